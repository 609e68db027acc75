// The drawing information form on the started window: values from the model
// into the controls and back, the change history's locks, the placeholder switch.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include "main_window_fixture.h"
#include "mainwindow/drawing_info_form.h"

using namespace zk;
using zk::test::MainWindowTest;

namespace {

// Drives the form through its own widgets on a started window. A case puts values into the model
// with set_drawing_info_value, shows the form, checks or edits the controls found by object name,
// and ends with Button1Click to store or Button2Click to discard; drawing_info_cell then reads the
// result back. The numbers of the edits are not the rows of the model: Edit1 belongs to row 9,
// Edit17 to row 19, Edit25 to row 35.
class DrawingInfoFormTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        // An existing global form is reused, so the cases and the menu command work on the same
        // object.
        if (!Projektdaten) Projektdaten = new TProjektdaten(window.get());
        form = Projektdaten;
    }
    // The result is null for a number without an edit, and the callers use it unchecked.
    QLineEdit* edit(int k) const { return form->findChild<QLineEdit*>(QString("Edit%1").arg(k)); }
    // Both signs are needed: a field that is disabled but not bold counts as not locked.
    bool locked(int k) const { return !edit(k)->isEnabled() && edit(k)->font().bold(); }
    // Shows the form as the menu command does, and runs what_then on it.
    void show_and(const std::function<void()>& what_then) {
        // Values must be in the model before this call; hiding the form at the end makes the next
        // call a new show that takes up later changes.
        form->show();
        what_then();
        form->hide();
    }
    TProjektdaten* form = nullptr;
    const std::string today = QDate::currentDate().toString("dd.MM.yyyy").toStdString();
};

TEST_F(DrawingInfoFormTest, ValuesGoIntoTheControlsAndBackOnOk) {
    set_drawing_info_value(9, "Neubau");           // "$ProjName"
    set_drawing_info_value(10, "01.02.2026");      // "$ProjDatum"
    set_drawing_info_value(0, "Müller");           // "$BauhName"
    set_drawing_info_value(1, "Frau");             // "$BauhAnrede"
    // The model parts lines with CR LF, the text control with LF alone, so the same text is
    // compared in two forms below.
    set_drawing_info_value(18, "Zeile 1\r\nZeile 2");  // "$ProjBem"
    show_and([&] {
        EXPECT_EQ(edit(1)->text(), "Neubau");
        EXPECT_EQ(form->findChild<QLabel*>("Label11")->text(), "01.02.2026");
        EXPECT_EQ(edit(9)->text(), QString::fromUtf8("Müller"));
        EXPECT_EQ(form->findChild<QComboBox*>("ComboBox1")->currentText(), "Frau");
        EXPECT_EQ(form->findChild<QPlainTextEdit*>("Edit8")->toPlainText(), "Zeile 1\nZeile 2");
        EXPECT_EQ(drawing_info_cell(34, 1), today);
        edit(1)->setText("Umbau");
        edit(17)->setText("Schmidt");
        form->findChild<QPlainTextEdit*>("Edit24")->setPlainText("a\nb");
        form->Button1Click();
    });
    EXPECT_EQ(drawing_info_cell(9, 1), "Umbau");
    EXPECT_EQ(drawing_info_cell(19, 1), "Schmidt");
    EXPECT_EQ(drawing_info_cell(27, 1), "a\r\nb");
    EXPECT_EQ(drawing_info_cell(10, 1), "01.02.2026");  // not edited here
    // Row 34 held today's date while the form was shown; after OK its column 1 must equal column 0
    // again, like the rows before it.
    for (int row = 28; row <= 34; ++row) EXPECT_EQ(drawing_info_cell(row, 1), drawing_info_cell(row, 0));

    // Cancel stores nothing.
    show_and([&] {
        edit(1)->setText("verworfen");
        form->Button2Click();
    });
    EXPECT_EQ(drawing_info_cell(9, 1), "Umbau");
}

TEST_F(DrawingInfoFormTest, TheChangeHistoryLocksNamesAndOpensOneGroupAfterTheOther) {
    const auto visible_groups = [&] {
        int n = 0;
        for (QGroupBox* g : form->change_groups) n += g->isHidden() ? 0 : 1;  // on a page that may not be the current one
        return n;
    };
    show_and([&] {
        // One group more than there are stored names is open: 1 with none, 2 after "Erster", 3
        // after "Zweiter".
        EXPECT_EQ(visible_groups(), 1);
        EXPECT_FALSE(locked(25));
        EXPECT_FALSE(locked(17));
        edit(25)->setText("Erster");
        form->Button1Click();
    });
    EXPECT_EQ(drawing_info_cell(35, 1), "Erster");
    EXPECT_EQ(drawing_info_cell(37, 1), today);

    // A later OK keeps the first date of the change.
    set_drawing_info_value(37, "03.03.2025");
    show_and([&] {
        EXPECT_TRUE(locked(25));
        EXPECT_EQ(visible_groups(), 2);
        EXPECT_FALSE(locked(26));
        EXPECT_EQ(form->findChild<QLabel*>("Label39")->text(), "03.03.2025");
        edit(26)->setText("Zweiter");
        form->Button1Click();
    });
    EXPECT_EQ(drawing_info_cell(37, 1), "03.03.2025");
    EXPECT_EQ(drawing_info_cell(38, 1), "Zweiter");
    EXPECT_EQ(drawing_info_cell(40, 1), today);
    show_and([&] {
        EXPECT_EQ(visible_groups(), 3);
        EXPECT_TRUE(locked(26));
        form->Button2Click();
    });
}

TEST_F(DrawingInfoFormTest, TheMenuCommandsShowTheFormAndSwitchThePlaceholders) {
    bool shown = false;
    // Queued before the trigger, since the command must run events while the form is open; the
    // click then ends it. Without that, shown stays false.
    QTimer::singleShot(0, [&] {
        shown = Projektdaten && Projektdaten->isVisible();
        if (Projektdaten) Projektdaten->Button2Click();
    });
    window->action("Projektdatenbearbeiten1")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(window->action("Projektdatenbearbeiten1")->shortcut(), QKeySequence("Ctrl+I"));

    const uint8_t before = state.display.resolve_placeholders;
    window->action("Projektdaten1")->trigger();
    EXPECT_EQ(state.display.resolve_placeholders, before ? 0 : 1);
    // The menu item is checked while the placeholders are not resolved, the reverse of the flag.
    EXPECT_EQ(window->action("Projektdaten1")->isChecked(), state.display.resolve_placeholders == 0);
    window->action("Projektdaten1")->trigger();
    EXPECT_EQ(state.display.resolve_placeholders, before);
}

}  // namespace
