// Hostile macros against the run's one memory budget: whatever a run makes
// live (stack, variables, the texts, names and points of the objects it
// draws, the dialog it defines) is counted, so each of them ends with the
// limit's error or stays under the budget. Measured as bytes actually held,
// counted here from what the run left in its tables, its dialog and the
// store, sampled between slices of the run; and as work, in items executed.

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime has it; GCC ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "macro_test_support.h"
#include "model/store/object_store.h"

namespace zk::test {
namespace {

// Texts, names and points of one object, in bytes (without its record).
size_t object_content_bytes(int32_t p) {
    switch (get_object_kind(p)) {
        case kind_arc: return record_at<tbogendaten>(p)->hatch_name.size();
        case kind_polygon:
        case kind_spline: {
            const Tpolygondaten& r = *record_at<Tpolygondaten>(p);
            return (r.x.size() + r.y.size()) * sizeof(double) + r.hatch_name.size();
        }
        case kind_flowing_text: {
            const Tfliestextdaten& r = *record_at<Tfliestextdaten>(p);
            size_t n = r.font_name.size();
            for (size_t k = 1; k <= r.count && k < r.lines.size(); ++k) n += r.lines[k].size() + r.styles[k].size();
            return n;
        }
        case kind_group_start: return record_at<tgruppendaten>(p)->name.size();
        default: return 0;
    }
}

// The dialog's texts, in bytes.
size_t dialog_content_bytes(const MacroDialog& d) {
    size_t n = d.caption.size() + d.help_file.size();
    for (const MacroDialogControl& c : d.controls) {
        n += c.text.size();
        for (const std::string& e : c.entries) n += e.size() + sizeof(std::string);
    }
    return n;
}

// A plain host that also measures each dialog it is shown, and answers it
// with the first button.
class MeasuringHost : public MacroHost {
public:
    size_t largest_dialog = 0;
    std::vector<std::string> alerts;
    void show_error(const std::string&) override {}
    void alert(const std::string& text) override { alerts.push_back(text); }
    MacroDialogResult show_dialog(const MacroDialog& d) override {
        largest_dialog = std::max(largest_dialog, dialog_content_bytes(d));
        MacroDialogResult r;
        r.button = 1;
        return r;
    }
    void paint_object(int32_t) override {}
};

class MacroRunBudgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_macro_model();
        take_shown_messages();
        m.set_host(&host);
    }
    void TearDown() override {
        take_shown_messages();
        list_helpers.decimal_separator = system_decimal_separator();
    }

    // Runs the source in slices of `slice` items, at most max_steps in all;
    // between slices, counts what the run holds (the objects as they come).
    // Returns the most it held.
    size_t run_measured(const std::string& source, int64_t max_steps, int64_t slice = 4096) {
        m.set_program(compile_macro_source(QString::fromUtf8(source.c_str())));
        m.start(1);
        size_t objects = 0, peak = 0;
        int32_t counted = store.object_count;
        MacroRunStatus status = MacroRunStatus::sliced;
        while (status == MacroRunStatus::sliced && m.steps() < max_steps) {
            status = m.run(slice);
            for (; counted < store.object_count; ++counted) objects += object_content_bytes(counted + 1);
            size_t held = objects + dialog_content_bytes(m.dialog);
            for (const std::string& v : m.stack()) held += v.size() + sizeof(std::string);
            for (const auto& [name, value] : m.variables()) held += name.size() + value.size() + 2 * sizeof(std::string);
            peak = std::max(peak, held);
        }
        ended = status == MacroRunStatus::ended;
        return peak;
    }

    MeasuringHost host;
    MacroInterpreter m;
    bool ended = false;
};

// A text of 2^20 characters in the variable t.
const std::string megabyte = "(x) 20 { DUP STRADD } /t EXCH DEF ";

TEST_F(MacroRunBudgetTest, HostileMacrosEndWithTheLimitsErrorOrStayUnderTheBudget) {
    struct Case {
        const char* what;
        std::string source;
        int error;  // 12, or 0 when the run stays under the budget
    };
    const Case cases[] = {
        // The stack and the variables.
        {"stack", "(x) 20 { DUP STRADD } 300 { DUP }", 12},
        {"variables", megabyte + "/n 0 DEF 300 { t (/v) n STRADD EXCH DEF n 1 ADD /n EXCH DEF }", 12},
        // Objects: a long text into every flowing text (with 30 MiB on the
        // stack already), as hatch name into every filled shape, as font
        // name into every text; outlines of many points.
        {"SHOW", "(x) 20 { DUP STRADD } 29 { DUP } (y) 8 { DUP STRADD } /s EXCH DEF 100000 { 0 0 MOVETO s SHOW }", 12},
        {"SETPATTERN", "(x) 20 { DUP STRADD } SETPATTERN 120000 { 0 0 MOVETO 1 1 FBOX }", 12},
        {"SETFONT", "(x) 20 { DUP STRADD } SETFONT 20000 { 0 0 MOVETO (a) SHOW }", 0},
        {"AREA", "100000 { 0 0 1 1 4 MULTIDUP 8 MULTIDUP 16 MULTIDUP 32 MULTIDUP 64 MULTIDUP 128 MULTIDUP 256 MULTIDUP "
                 "512 MULTIDUP 1024 MULTIDUP 2048 MULTIDUP 4096 MULTIDUP 4096 AREA }", 12},
        // Dialogs: a megabyte on each of a hundred labels, dialog after dialog;
        // combo boxes of many entries.
        {"LABEL", megabyte + "10 { (D) 100 100 BEGINDIALOG 100 { t 0 0 LABEL } ENDDIALOG }", 0},
        {"COMBOBOX", megabyte + "(D) 100 100 BEGINDIALOG 20 { 25 { t } 10 0 0 25 COMBOBOX } ENDDIALOG", 0},
        {"COMBOBOX entries", "(D) 100 100 BEGINDIALOG 20 { 60000 { (abcdefgh) } 10 0 0 60000 COMBOBOX } ENDDIALOG", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_macro_model();
        host.largest_dialog = 0;
        const size_t peak = run_measured(c.source, 5'000'000);
        ASSERT_TRUE(ended) << "still running after " << m.steps() << " items";
        EXPECT_EQ(m.last_error().code, c.error) << m.last_error().message;
        if (c.error == 12) {
            EXPECT_TRUE(m.last_error().message.starts_with("Speichergrenze überschritten b"));
        }
        // What it held, sampled and counted here, and each dialog it showed;
        // beyond the budget at most by the object that overdrew it, which stays.
        const size_t last = store.object_count > 0 ? object_content_bytes(store.object_count) : 0;
        EXPECT_LE(peak, MacroInterpreter::max_run_bytes + last);
        EXPECT_LE(host.largest_dialog, MacroInterpreter::max_run_bytes);
        EXPECT_LE(m.run_bytes(), MacroInterpreter::max_run_bytes + last);
        m.finish();
    }
}

// The objects stay counted after the run has let go of the stack, with
// everything they hold.
TEST_F(MacroRunBudgetTest, ObjectsTextsAndNamesAreCountedAndCutToWhatTheFileHolds) {
    run_measured("(abc) SHOW", 100);
    EXPECT_EQ(m.run_bytes(), m.held_bytes() + object_held_bytes(store.object_count));
    const size_t short_text = m.run_bytes() - m.held_bytes();
    EXPECT_GE(short_text, sizeof(Tfliestextdaten)) << "the record itself";
    run_measured("(" + std::string(40, 'x') + ") SHOW", 100);
    // Forty characters and their forty style digits, no longer kept inside the strings.
    EXPECT_GE(m.run_bytes() - m.held_bytes(), short_text + 2 * 41);
    reset_macro_model();
    const std::string long_name(300, 'n');
    run_measured("(" + long_name + ") SETFONT (" + long_name + ") SETPATTERN (" + long_name + ") BEGINGROUP 0 0 MOVETO (" +
                     long_name + ") SHOW 1 1 FBOX ENDGROUP",
                 100);
    EXPECT_EQ(m.last_error().code, 0);
    const std::string cut(max_name_chars, 'n');
    int checked = 0;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        switch (get_object_kind(p)) {
            case kind_flowing_text:
                EXPECT_EQ(record_at<Tfliestextdaten>(p)->font_name, cut);
                EXPECT_EQ(record_at<Tfliestextdaten>(p)->lines[1], cut);
                ++checked;
                break;
            case kind_polygon:
                EXPECT_EQ(record_at<Tpolygondaten>(p)->hatch_name, cut);
                ++checked;
                break;
            case kind_group_start:
                EXPECT_EQ(record_at<tgruppendaten>(p)->name, cut);
                ++checked;
                break;
            default: break;
        }
    }
    EXPECT_EQ(checked, 3);
    // The font name twice (its text, the style digits) and the names.
    EXPECT_GE(m.run_bytes(), m.held_bytes() + 5 * max_name_chars);
}

// The memory the allocator holds for the program's objects now.
size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// A made object counts what it really holds: an endless loop of texts of one
// character (each a few bytes of text, far more of record, arrays and
// entries) ends with the limit's error, and the memory the run took is no
// more than its count said.
TEST_F(MacroRunBudgetTest, MadeObjectsCountWhatTheyReallyHold) {
    // A first text sets up what every later one shares (fonts, the measuring canvas).
    run_measured("0 0 MOVETO (a) SHOW", 100);
    m.set_program(compile_macro_source(QStringLiteral("1000000 { 0 0 MOVETO (a) SHOW }")));
    m.start(1);
    const size_t heap_before = heap_in_use();
    const int32_t objects_before = store.object_count;
    size_t taken = 0;
    MacroRunStatus status = MacroRunStatus::sliced;
    while (status == MacroRunStatus::sliced && taken <= 2 * MacroInterpreter::max_run_bytes) {
        status = m.run(4096);
        const size_t now = heap_in_use();
        taken = now > heap_before ? now - heap_before : 0;
    }
    ASSERT_EQ(status, MacroRunStatus::ended) << "still running with " << taken << " bytes taken, "
                                             << store.object_count - objects_before << " texts made";
    EXPECT_EQ(m.last_error().code, 12) << m.last_error().message;
    const int32_t made = store.object_count - objects_before;
    EXPECT_GT(made, 1000);
    // What the texts took (their records in the table's chunks, the arrays of
    // their positions, their strings) is within what the run counted.
    EXPECT_LE(taken, m.run_bytes()) << made << " texts";
    m.finish();
}

// Values taken off the stack leave the count: a long loop of exchanges,
// copies and pops ends where it began, and the count is what the stack and
// variables hold.
TEST_F(MacroRunBudgetTest, ValuesTakenOffTheStackLeaveTheCount) {
    run_measured("(a) (b)", 100);
    const size_t two_values = m.run_bytes();
    struct Case {
        const char* source;
        int64_t steps;
    };
    const Case cases[] = {
        {"(a) (b) 400000 { EXCH POP (b) }", 2'000'000},
        {"(a) (b) 200000 { EXCH DUP POP }", 1'000'000},
        {"(a) (b) 100000 { 2 MULTIDUP POP POP EXCH }", 1'000'000},
        {"(a) (b) 100000 { (c) (d) CLEAR (a) (b) }", 1'000'000},
        {"(a) (b) 100000 { 1 2 ADD POP (xy) (z) STRADD POP }", 1'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        run_measured(c.source, c.steps, 1 << 20);
        EXPECT_TRUE(ended);
        EXPECT_EQ(m.last_error().code, 0) << m.last_error().message;
        EXPECT_EQ(m.stack().size(), 2u);
        EXPECT_EQ(m.run_bytes(), two_values);
    }
}

// Error 12 names the command, or the pushing of a value; other errors quote
// a long value by its ends only.
TEST_F(MacroRunBudgetTest, MessagesNameTheCommandAndQuoteLongValuesShort) {
    // The stack full of values pushed as words: no command to name.
    run_measured("70000 { 1 }", 1'000'000);
    EXPECT_EQ(m.last_error().message, "Speichergrenze überschritten beim Ablegen eines Werts");
    run_measured("(x) 20 { DUP STRADD } 40 { DUP }", 1'000'000);
    EXPECT_EQ(m.last_error().message, "Speichergrenze überschritten bei DUP");
    // A procedure name of half a megabyte.
    run_measured("(x) 19 { DUP STRADD } (y) STRADD CALL", 1'000);
    const std::string& message = m.last_error().message;
    EXPECT_LT(message.size(), 200u);
    EXPECT_TRUE(message.starts_with("Unterprogramm \"xxxxxxxx")) << message;
    EXPECT_TRUE(message.ends_with("xxy\" nicht gefunden")) << message;
    EXPECT_NE(message.find("\xE2\x80\xA6"), std::string::npos);
    // Short values are quoted whole.
    run_measured("(abc) CALL", 100);
    EXPECT_EQ(m.last_error().message, "Unterprogramm \"abc\" nicht gefunden");
}

// What a window shows is cut to a readable length, by characters and by
// lines, before it reaches the window.
TEST_F(MacroRunBudgetTest, WindowTextsAreCutToAReadableLength) {
    run_measured("(x) 20 { DUP STRADD } ALERT (ä) 11 { DUP STRADD } ALERT (kurz) ALERT", 100'000);
    ASSERT_EQ(host.alerts.size(), 3u);
    EXPECT_EQ(host.alerts[0], std::string(max_readable_chars, 'x') + "\xE2\x80\xA6");
    std::string umlauts;
    for (size_t i = 0; i < max_readable_chars; ++i) umlauts += "ä";
    EXPECT_EQ(host.alerts[1], umlauts + "\xE2\x80\xA6");
    EXPECT_EQ(host.alerts[2], "kurz");
    // Lines: the 41st goes.
    std::string lines;
    for (int i = 0; i < 45; ++i) lines += "z\r";
    EXPECT_EQ(readable_text(lines), lines.substr(0, 2 * max_readable_lines - 1) + "\xE2\x80\xA6");
    EXPECT_EQ(readable_text(std::string(max_readable_chars, 'x')), std::string(max_readable_chars, 'x'));
    // A dialog's label and entries reach the window cut too.
    reset_macro_model();
    run_measured("(D) 100 100 BEGINDIALOG (x) 20 { DUP STRADD } DUP 0 0 LABEL 10 0 0 1 COMBOBOX ENDDIALOG", 1000);
    EXPECT_EQ(m.last_error().code, 0);
    EXPECT_LE(host.largest_dialog, 2 * (max_readable_chars + 3) + sizeof(std::string) + 1);
}

}  // namespace
}  // namespace zk::test
