// The diagnostics log: what a caught fault leaves, read and cleared by tests.

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/diagnostics.h"

using namespace zk;

namespace {

TEST(Diagnostics, RecordsTheExceptionInFlightWithItsPlace) {
    clear_diagnostics();
    try {
        throw std::runtime_error("Stift fehlt");
    } catch (...) {
        record_current_exception("objektzeichnen");
    }
    try {
        // An int carries no message as a std::exception does, so the entry gets the fixed text
        // "unbekannte Ausnahme".
        throw 42;
    } catch (...) {
        record_current_exception("Figurzeichnen");
    }
    record_fault("startparameter", "Zustand ungültig");
    const std::vector<DiagnosticEntry> entries = take_diagnostic_entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].where, "objektzeichnen");
    EXPECT_EQ(entries[0].what, "Stift fehlt");
    EXPECT_EQ(entries[1].what, "unbekannte Ausnahme");
    EXPECT_EQ(entries[2].where, "startparameter");
    // Taking the entries empties the log and sets the count back to zero as well.
    EXPECT_TRUE(diagnostic_entries().empty());
    EXPECT_EQ(diagnostic_count(), 0u);
}

TEST(Diagnostics, KeepsTheLatestEntriesUpToItsCapacityAndCountsAll) {
    clear_diagnostics();
    // This setting outlasts the test, so it is turned on again at the end.
    set_diagnostics_echo(false);
    // With five entries too many, "0" to "4" drop out: the oldest one kept is "5", the newest
    // capacity + 4.
    for (size_t i = 0; i < diagnostics_capacity + 5; ++i) record_fault("draw_objects", std::to_string(i));
    const std::vector<DiagnosticEntry> entries = diagnostic_entries();
    ASSERT_EQ(entries.size(), diagnostics_capacity);
    EXPECT_EQ(entries.front().what, "5");
    EXPECT_EQ(entries.back().what, std::to_string(diagnostics_capacity + 4));
    // The count includes the five dropped entries, so it can exceed the size of the list.
    EXPECT_EQ(diagnostic_count(), diagnostics_capacity + 5);
    clear_diagnostics();
    set_diagnostics_echo(true);
}

}  // namespace
