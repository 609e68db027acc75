/*
 * Keeps one process-wide log of caught faults and echoes them to stderr. Both exception functions
 * end in record_fault, which alone adds entries. Readers get copies, so clearing the log leaves
 * their results intact.
 */
#include "platform/diagnostics.h"

#include <cstdio>
#include <deque>
#include <exception>

namespace zk {

namespace {

struct DiagnosticsLog {
    std::deque<DiagnosticEntry> entries;
    size_t count = 0;
    bool echo = true;
};

// Built on the first call, so static initialisers elsewhere can already record faults.
DiagnosticsLog& log() {
    static DiagnosticsLog instance;
    return instance;
}

}  // namespace

void record_fault(std::string_view where, std::string_view what) {
    DiagnosticsLog& l = log();
    // A string_view need not end in a null byte, so the precision bounds each text.
    if (l.echo) std::fprintf(stderr, "zelkora: %.*s: %.*s\n", int(where.size()), where.data(), int(what.size()), what.data());
    // Counted before storing, so dropped or unstorable entries still count: 1001 faults leave 1000
    // entries and a count of 1001.
    ++l.count;
    try {
        if (l.entries.size() >= diagnostics_capacity) l.entries.pop_front();
        l.entries.push_back({std::string(where), std::string(what)});
    } catch (const std::exception&) {
        // Out of memory for the entry: stderr has it, the count shows it.
    }
}

void record_current_exception(std::string_view where) {
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        record_fault(where, "Fehler ohne Ausnahme");
        return;
    }
    // An exception_ptr shows its type only when rethrown and caught again.
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        record_fault(where, e.what());
    } catch (...) {
        record_fault(where, "unbekannte Ausnahme");
    }
}

void note_current_exception(const char* where) noexcept {
    try {
        record_current_exception(where);
    } catch (...) {
        std::fprintf(stderr, "zelkora: %s: fault not recorded\n", where);
    }
}

std::vector<DiagnosticEntry> diagnostic_entries() { return {log().entries.begin(), log().entries.end()}; }

std::vector<DiagnosticEntry> take_diagnostic_entries() {
    std::vector<DiagnosticEntry> out = diagnostic_entries();
    clear_diagnostics();
    return out;
}

void clear_diagnostics() {
    log().entries.clear();
    log().count = 0;
}

size_t diagnostic_count() { return log().count; }

void set_diagnostics_echo(bool on) { log().echo = on; }

}  // namespace zk
