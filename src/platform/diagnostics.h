#pragma once
// The diagnostics log: faults the program caught and got over (a tool, a
// drawer or a redraw that threw) are recorded here and printed to stderr,
// never swallowed silently. Tests read and clear it; a test that leaves
// entries caused a fault.
//
//   DiagnosticEntry
//   record_fault                 one entry with its place and text
//   record_current_exception     the exception being handled, inside a catch block
//   note_current_exception       the same where nothing may throw (a destructor, a failure path)
//   diagnostic_entries, take_diagnostic_entries, clear_diagnostics
//   set_diagnostics_echo         stderr on or off

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

struct DiagnosticEntry {
    std::string where;  // the routine that caught the fault
    std::string what;   // the exception's text
    bool operator==(const DiagnosticEntry&) const = default;
};

// The log keeps the latest entries up to this count; a fault that repeats on
// every redraw does not grow it without end.
inline constexpr size_t diagnostics_capacity = 1000;

void record_fault(std::string_view where, std::string_view what);
// Records the exception in flight (std::exception's what(), else "unbekannte
// Ausnahme"). Only inside a catch block.
void record_current_exception(std::string_view where);
// The same for a catch block that must not throw itself: when memory is too
// short even for the entry, one plain line goes to stderr instead.
void note_current_exception(const char* where) noexcept;

// Entries since the last clear, oldest first.
std::vector<DiagnosticEntry> diagnostic_entries();
std::vector<DiagnosticEntry> take_diagnostic_entries();
void clear_diagnostics();
// Entries recorded since the last clear, those dropped for the capacity included.
size_t diagnostic_count();
// Whether entries are printed to stderr as well (on unless switched off).
void set_diagnostics_echo(bool on);

}  // namespace zk
