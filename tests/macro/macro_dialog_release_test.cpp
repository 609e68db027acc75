// A run's dialogs are released once shown: a run that shows many large
// dialogs one after another, together far beyond the run's budget, ends
// without the limit's error, and what the run holds after them is what it
// held before them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro_test_support.h"

namespace zk::test {
namespace {

// Answers each dialog with its first button; notes the run's byte count at
// each ALERT.
class CountingHost : public MacroHost {
public:
    explicit CountingHost(const MacroInterpreter& m) : m_(m) {}
    void show_error(const std::string& message) override { errors.push_back(message); }
    void alert(const std::string&) override { bytes_at_alerts.push_back(m_.run_bytes()); }
    MacroDialogResult show_dialog(const MacroDialog& d) override {
        ++dialogs;
        size_t bytes = 0;
        for (const MacroDialogControl& c : d.controls)
            for (const std::string& e : c.entries) bytes += MacroInterpreter::entry_bytes(e);
        largest = std::max(largest, bytes);
        MacroDialogResult r;
        r.button = 1;
        return r;
    }
    void paint_object(int32_t) override {}

    int dialogs = 0;
    size_t largest = 0;  // the bytes of the largest dialog's list entries
    std::vector<size_t> bytes_at_alerts;
    std::vector<std::string> errors;

private:
    const MacroInterpreter& m_;
};

class MacroDialogReleaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_macro_model();
        take_shown_messages();
        m.set_host(&host);
    }
    void TearDown() override {
        m.finish();
        take_shown_messages();
        list_helpers.decimal_separator = system_decimal_separator();
    }
    MacroInterpreter m;
    CountingHost host{m};
};

TEST_F(MacroDialogReleaseTest, ThreeHundredDialogsOf200KilobytesEndWithoutTheLimitsError) {
    // Each dialog lists 5000 entries of 8 characters, 200 KB as the run
    // counts them (the texts of labels and buttons are cut to a readable
    // length; list entries are not): 300 of them together 60 MB, the budget
    // 32 MB.
    const std::string dialog = "(Frage) 300 100 BEGINDIALOG 5000 { (abcdefgh) } 100 10 10 5000 COMBOBOX "
                               "(OK) 10 40 BUTTON ENDDIALOG ";
    const std::string source = dialog + "(vorher) ALERT 299 { " + dialog + "} (nachher) ALERT";
    const size_t dialog_bytes = 5000 * MacroInterpreter::entry_bytes("abcdefgh");
    EXPECT_GE(dialog_bytes, size_t(200) * 1000);
    EXPECT_GT(300 * dialog_bytes, MacroInterpreter::max_run_bytes);
    ASSERT_EQ(run_source(m, source), MacroRunStatus::ended);
    EXPECT_EQ(m.last_error().code, 0) << m.last_error().message;
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.dialogs, 300);
    EXPECT_EQ(host.largest, dialog_bytes);
    // Before the 299 dialogs and after them (the first one shown before, so
    // that its answers are variables on both sides): the same bytes held.
    ASSERT_EQ(host.bytes_at_alerts.size(), 2u);
    EXPECT_EQ(host.bytes_at_alerts[1], host.bytes_at_alerts[0]);
    EXPECT_EQ(m.variable("psbutton"), "1");
}

}  // namespace
}  // namespace zk::test
