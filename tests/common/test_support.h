#pragma once
// Shared helpers of the test executables.

#include <functional>
#include <string>

namespace zk::test {

// The fresh program folder ZELKORA_HOME points at for this test run.
std::string program_home();

// Restores the program-wide state and an empty store, as after start-up.
void reset_model();

// Run before every test (test_main.cpp): what the tests before it left goes
// back to what the run's start left. The desktop's scripted side answers
// nothing and holds no request, the clipboard is empty, the scripted clock
// released; the program state, settings, hooks and the window's variables
// (WindowGlobals) are those of the run's start, with no main window; the
// program folder holds the shipped files and nothing else. A fixture that
// takes a started window sets it up from there.
void begin_test();

// Copies the shipped data into the program folder once per test run, where a
// file of that name is missing. The program's own install writes and syncs
// every file on its own, which costs a started window about a second of CPU;
// a throwaway folder needs no sync, and the start then finds every file there.
void fill_program_home();

// After a start that ended the program (QCoreApplication::exit with no loop
// running) every later event loop returns at once: a modal dialog would
// never open. Lets the loops run again when that happened.
void let_event_loops_run_again();

// Runs `done` at the end of the test run, before the application goes: what
// a test program keeps across its tests (a started window) ends with it.
void at_end_of_run(std::function<void()> done);

}  // namespace zk::test
