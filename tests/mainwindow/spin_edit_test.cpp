// The spin edit and the number checks of the fields: expressions, the comma,
// clamping, refused keys and Enter with its default button.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QToolButton>
#include <QKeyEvent>

#include "mainwindow/spin_edit.h"
#include "model/settings/list_helpers.h"
#include "platform/desktop.h"

namespace zk {
namespace {

// Drives spin edits, a line edit, an editable combo box and the folder dialog on their own,
// without the main window. Keys are sent with sendEvent, so a press and its release are fully
// handled before the next expectation runs. The number checks rewrite the field in place, so the
// tests set a text, run the check and read the text back. The decimal comma they expect comes from
// the shared list_helpers, which the fixture sets for each test. Folder dialogs take their answers
// from a script queued beforehand.
void key_click(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Letters get their Qt key code, so 'x' and 'X' both send Key_X; other characters send key 0 and
// are told apart by their text alone. The offset from 'A' holds only for the letters A to Z.
void key_clicks(QWidget* w, const QString& text) {
    for (QChar c : text) key_click(w, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : 0, QString(c));
}

class SpinEditTest : public ::testing::Test {
protected:
    void SetUp() override { list_helpers.decimal_separator = ','; }
    // list_helpers outlives the test, so it goes back to its defaults for the tests that follow.
    void TearDown() override { list_helpers = ListHelpersSettings{}; }
};

TEST_F(SpinEditTest, CheckSpinNumberEvaluatesAndClamps) {
    // min and max go to the call, spin_min and spin_max to the field itself, where 0 and 0 mean no
    // range of its own.
    struct Case {
        const char* typed;
        double min, max;
        float spin_min, spin_max;
        const char* shown;
    };
    const Case cases[] = {
        {"2*3,5", 0, 100, 0, 0, "7,00"},       // comma as decimal point inside an expression
        {"2*(3+4)", 0, 100, 0, 0, "14,00"},
        {"2,5", 0, 100, 0, 0, "2,50"},
        {"1.5", 0, 100, 0, 0, "1,50"},
        {"5", 0, 2, 0, 0, "2,00"},             // above the range of the call
        {"", 1, 60, 0, 0, "1,00"},             // empty is 0, then clamped
        {"3*", 1, 60, 0, 0, "1,00"},           // evaluator error is 0, then clamped
        {"200", -360, 360, 0, 180, "180,00"},  // the field's own range applies on top
        {"-", 5, 10, 0, 0, "0,00"},            // no number: 0, the call's range not applied
    };
    for (const Case& c : cases) {
        // A new field for each case, so neither range nor text carries over.
        TFSpinEdit spin;
        spin.MinValue = c.spin_min;
        spin.MaxValue = c.spin_max;
        spin.setText(QString::fromUtf8(c.typed));
        check_spin_number(&spin, c.min, c.max);
        EXPECT_EQ(spin.text().toStdString(), c.shown) << c.typed;
    }
}

TEST_F(SpinEditTest, CheckEditAndComboNumbers) {
    QLineEdit edit;
    edit.setText("2*3,5");
    check_edit_number(&edit, 0, 100);
    EXPECT_EQ(edit.text().toStdString(), "7");
    edit.setText("250");
    check_edit_number(&edit, 0.5, 100);
    EXPECT_EQ(edit.text().toStdString(), "100");
    edit.setText("-");
    check_edit_number(&edit, 1, 10);
    // The 0 stays although the call's range starts at 1, and a plain edit shows no padded
    // decimals.
    EXPECT_EQ(edit.text().toStdString(), "0");

    QComboBox combo;
    combo.setEditable(true);
    // Only the first entry names std::pair; the element type is deduced from it. Unlike "-" in the
    // edit, "x" ends at the lower limit, 0,5.
    for (auto [typed, shown] : {std::pair{"3.5", "3,5"}, {"0,2", "0,5"}, {"250", "100"}, {"x", "0,5"}, {"", "0,5"}}) {
        combo.setEditText(typed);
        check_combo_number(&combo, 0.5, 100);
        EXPECT_EQ(combo.currentText().toStdString(), shown) << typed;
    }
}

TEST_F(SpinEditTest, ValueRangeAndSpinSteps) {
    TFSpinEdit spin;
    EXPECT_EQ(spin.text().toStdString(), "0");
    spin.setValue(123456.0f);  // no range: any value
    EXPECT_EQ(spin.text().toStdString(), "123456,00");
    spin.MinValue = 0;
    spin.MaxValue = 2;
    spin.setText("abc");
    EXPECT_EQ(spin.Value(), 0.0f);  // no number reads as MinValue
    spin.setValue(2);
    int steps = 0;
    spin.OnUpDownClick = [&] { ++steps; };
    // Already at the upper limit: the value stays 2, yet the step is still reported. Down and the
    // button then give 1 and 0, three reports in all.
    key_click(&spin, Qt::Key_Up);
    EXPECT_EQ(spin.Value(), 2.0f);
    key_click(&spin, Qt::Key_Down);
    EXPECT_EQ(spin.Value(), 1.0f);
    spin.down_button()->click();
    EXPECT_EQ(spin.Value(), 0.0f);
    EXPECT_EQ(steps, 3);
    // Read-only stops the keys and the buttons alike, and nothing is reported.
    spin.setReadOnly(true);
    key_click(&spin, Qt::Key_Up);
    spin.up_button()->click();
    EXPECT_EQ(spin.Value(), 0.0f);
    EXPECT_EQ(steps, 3);
    // Eight digits before the comma switch to exponent form, while 123456 above is written out.
    EXPECT_EQ(TFSpinEdit::format_fixed(12345678.0, 2).find('E') != std::string::npos, true);
}

TEST_F(SpinEditTest, RefusedCharactersAreSwallowed) {
    TFSpinEdit spin;
    spin.setText("");
    // 'A', the blank and '^' are dropped; the small 'x' gets through.
    key_clicks(&spin, "2A ^*(3,5)x");
    EXPECT_EQ(spin.text().toStdString(), "2*(3,5)x");
    EXPECT_FALSE(spin.is_valid_spin_char(13));
    EXPECT_TRUE(spin.is_valid_spin_char(9));
    // With editing off even digits and backspace are refused, but Tab (9) still passes so that the
    // field can be left.
    spin.EditorEnabled = false;
    EXPECT_FALSE(spin.is_valid_spin_char(u'5'));
    EXPECT_FALSE(spin.is_valid_spin_char(8));
    EXPECT_TRUE(spin.is_valid_spin_char(9));
}

TEST_F(SpinEditTest, EnterChecksTheFieldBeforeTheDefaultButton) {
    QDialog form;
    auto* spin = new TFSpinEdit(&form);
    auto* ok = new QPushButton("OK", &form);
    ok->setDefault(true);
    auto* box = new QGroupBox(&form);
    auto* inner = new QPushButton("inner", box);
    inner->setProperty("Default", true);
    auto* cancel = new QPushButton("Abbrechen", &form);
    cancel->setProperty("Cancel", true);
    // Must run before the default button's click: 3*7 gives 21, is cut to 10, and OK reads "10,00"
    // instead of the typed expression.
    spin->OnExit = [spin] { check_spin_number(spin, 0, 10); };
    QString read_by_ok;
    int inner_clicks = 0, cancels = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { read_by_ok = spin->text(); });
    QObject::connect(inner, &QPushButton::clicked, [&] { ++inner_clicks; });
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancels; });
    spin->setText("3*7");
    key_click(spin, Qt::Key_Return);
    EXPECT_EQ(read_by_ok.toStdString(), "10,00");
    EXPECT_EQ(inner_clicks, 0);
    // Esc presses the button that carries the "Cancel" property.
    key_click(spin, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
}

// In a dialog, Esc in the field closes the dialog as cancelled and the
// Delete key (its character 127) deletes, as in every field of a dialog.
TEST_F(SpinEditTest, EscClosesTheDialogAndDeleteDeletes) {
    QDialog dialog;
    auto* spin = new TFSpinEdit(&dialog);
    auto* ok = new QPushButton("&OK", &dialog);
    ok->setDefault(true);
    dialog.show();
    spin->setFocus();
    spin->setText("123");
    // setText leaves the cursor at the end, where Delete would have nothing to remove.
    spin->setCursorPosition(0);
    key_click(spin, Qt::Key_Delete, QString(QChar(0x7f)));
    EXPECT_EQ(spin->text().toStdString(), "23");
    EXPECT_TRUE(spin->is_valid_spin_char(127));
    EXPECT_TRUE(dialog.isVisible());
    key_click(spin, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // A field that edits nothing refuses Delete as it refuses backspace.
    spin = new TFSpinEdit(&dialog);
    spin->EditorEnabled = false;
    EXPECT_FALSE(spin->is_valid_spin_char(127));
}

TEST_F(SpinEditTest, PathDialogKeepsThePathOnCancel) {
    script_file_dialog_answers({"", "/tmp/texturen"});
    // Empties the record of requests, so the two counted below are this test's own.
    take_file_dialog_requests();
    TPathDialog dialog;
    dialog.Title = "Ordner für Texturen auswählen";
    dialog.PathName = "/start";
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.PathName, "/start");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.PathName, "/tmp/texturen");
    // The cancelled call is recorded too, and it started from the path held at that time.
    const auto requests = take_file_dialog_requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, FileDialogKind::Folder);
    EXPECT_EQ(requests[0].start_name, "/start");
}

}  // namespace
}  // namespace zk
