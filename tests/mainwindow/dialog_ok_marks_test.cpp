// OK in the dialogs whose values the drawing file holds marks the drawing
// changed only when the user changed one of them: "&Stifte..." when a pen
// width changed, "Zeichnungsinformationen" when a field was touched. An
// untouched OK neither marks the drawing nor rewrites a stored value (a
// memo's LF line ends, an empty salutation, a salutation in its own case).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "main_window_fixture.h"
#include "mainwindow/spin_edit.h"
#include "model/settings/list_helpers.h"

namespace zk::test {
namespace {

class DialogOkMarks : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        state.document.drawing_modified = 0;
    }
    void trigger(const char* name) {
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    static void ok(QWidget* d) { d->findChild<QPushButton*>("Button1")->click(); }
};

TEST_F(DialogOkMarks, PenOkMarksTheDrawingOnlyWhenAWidthChanged) {
    settings.din_pens = false;
    state.sheet.pen_widths[24] = 1;  // 0.0001 mm in the last slot, shown rounded
    state.sheet.pen_widths[1] = 1;
    const auto widths = state.sheet.pen_widths;
    uint32_t changes = state.document.store_change_count;

    // Untouched: nothing changes, nothing is marked.
    on_dialog([](QWidget* d) {
        d->findChild<TFSpinEdit*>("edit24")->OnExit();  // passing through the field
        ok(d);
    });
    trigger("Zeichenstifte1");
    EXPECT_EQ(state.sheet.pen_widths, widths);
    EXPECT_EQ(state.document.drawing_modified, 0);
    EXPECT_EQ(state.document.store_change_count, changes);

    // The last pen's width typed: the drawing is changed.
    on_dialog([](QWidget* d) {
        d->findChild<TFSpinEdit*>("edit24")->setText(to_qstring(float_to_text(0.35)));
        ok(d);
    });
    trigger("Zeichenstifte1");
    EXPECT_EQ(state.sheet.pen_widths[24], 3500);
    EXPECT_EQ(state.document.drawing_modified, 1);
    EXPECT_EQ(state.document.store_change_count, changes + 1);

    // "Normstifte" sets pens 1 to 8: pen 1 was 0.0001 mm, so that is a change too.
    state.document.drawing_modified = 0;
    changes = state.document.store_change_count;
    on_dialog([](QWidget* d) {
        d->findChild<QCheckBox*>("CheckBox1")->click();
        ok(d);
    });
    trigger("Zeichenstifte1");
    EXPECT_NE(state.sheet.pen_widths[1], 1);
    EXPECT_EQ(state.document.drawing_modified, 1);
    EXPECT_EQ(state.document.store_change_count, changes + 1);

    // The changed drawing is not given up without the question.
    script_message_answers({MessageResult::Cancel});
    trigger("Neu1");
    EXPECT_EQ(take_shown_messages().size(), 1u);
    EXPECT_EQ(state.sheet.pen_widths[24], 3500);
    state.document.drawing_modified = 0;
    settings.din_pens = false;
}

TEST_F(DialogOkMarks, DrawingInformationOkWithoutATouchStoresAndMarksNothing) {
    auto& info = state.document.drawing_info_values;
    info[18] = "Zeile 1\nZeile 2\n";   // "$ProjBem", LF line ends as another program wrote them
    info[8] = "erste\r\nzweite\ndritte";  // mixed ends
    info[1] = "";                     // client's salutation: none stored, the form shows its last one
    info[20] = "";
    info[36] = "herr";                // a salutation in a case of its own
    info[9] = "Neubau";
    const auto before = info;
    const uint32_t changes = state.document.store_change_count;
    const auto same_outside_computed = [&](const auto& expected) {
        for (int row = 0; row < int(expected.size()); ++row)
            if (row < 28 || row > 34) EXPECT_EQ(info[size_t(row)], expected[size_t(row)]) << "row " << row;
    };

    on_dialog([](QWidget* d) { ok(d); });
    trigger("Projektdatenbearbeiten1");
    same_outside_computed(before);
    EXPECT_EQ(state.document.drawing_modified, 0);
    EXPECT_EQ(state.document.store_change_count, changes);

    // One field touched: only that one is stored, the rest stays as it was.
    on_dialog([](QWidget* d) {
        d->findChild<QLineEdit*>("Edit1")->setText("Umbau");
        ok(d);
    });
    trigger("Projektdatenbearbeiten1");
    auto expected = before;
    expected[9] = "Umbau";
    same_outside_computed(expected);
    EXPECT_EQ(state.document.drawing_modified, 1);
    EXPECT_EQ(state.document.store_change_count, changes + 1);

    // A memo retyped with other lines is stored, with the file's line ends.
    state.document.drawing_modified = 0;
    on_dialog([](QWidget* d) {
        d->findChild<QPlainTextEdit*>("Edit8")->setPlainText("Zeile 1\nZeile 3");
        d->findChild<QComboBox*>("ComboBox1")->setEditText("Firma");
        ok(d);
    });
    trigger("Projektdatenbearbeiten1");
    expected[18] = "Zeile 1\r\nZeile 3";
    expected[1] = "Firma";
    same_outside_computed(expected);
    EXPECT_EQ(state.document.drawing_modified, 1);
    state.document.drawing_modified = 0;
}

}  // namespace
}  // namespace zk::test
