#pragma once
// Fails the test that leaves entries in the diagnostics log: a fault caught
// and recorded by the program is a fault of the test that caused it. Tests
// that cause one on purpose read and clear the log before they end.

#include <gtest/gtest.h>

#include "platform/diagnostics.h"

namespace zk::test {

class DiagnosticsListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { clear_diagnostics(); }
    // Runs before the result printer (end events go to listeners in reverse
    // order), so the failure is shown under the test.
    void OnTestEnd(const ::testing::TestInfo&) override {
        const size_t count = diagnostic_count();
        if (count == 0) return;
        std::string list;
        for (const DiagnosticEntry& e : take_diagnostic_entries()) list += "\n  " + e.where + ": " + e.what;
        ADD_FAILURE() << "the test left " << count << " diagnostics entries:" << list;
        clear_diagnostics();
    }
};

}  // namespace zk::test
