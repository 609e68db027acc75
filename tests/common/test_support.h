#pragma once
// Shared helpers of the test executables.

#include <string>

namespace zk::test {

// The fresh program folder ZELKORA_HOME points at for this test run.
std::string program_home();

// Restores the program-wide state and an empty store, as after start-up.
void reset_model();

}  // namespace zk::test
