// The binding table of dialogs: controls filled from their variables on show,
// variables written back on OK, and nothing written while a number is wrong.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QButtonGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include <stdexcept>

#include "mainwindow/colour_swatch.h"
#include "mainwindow/dialog_binding.h"
#include "mainwindow/spin_edit.h"

namespace zk {
namespace {

// Ties plain variables to named Qt controls and checks both directions of the copy. copy_in()
// writes the variables into the controls and copy_out() reads them back; if a number field cannot
// be read, it returns false, changes no variable and leaves the field's name in invalid_control().
// Binding looks each control up at once, so the controls must exist before it. The variables are
// written through the binding later on, so they have to outlive it. The first tests share one
// dialog layout with these values, and the last builds its own for the remaining kinds of control.
struct Values {
    double width = 2.5;
    float angle = 45;
    int32_t count = 7;
    std::string name = "Wand ä";
    uint8_t filled = 1;
    bool snap = false;
    int unit = 2;
    int copies = 3;
    int direction = 1;
};

class DialogBindingTest : public ::testing::Test {
protected:
    // Runs before each test, so bind() finds every name it asks for. The four list entries allow
    // the indices 0 to 3, and the spin box takes 1 to 99; the range test goes beyond both.
    DialogBindingTest() {
        for (const char* n : {"Edit1", "Edit2", "Edit3", "Edit4"}) make<QLineEdit>(n);
        make<QCheckBox>("CheckBox1");
        make<QCheckBox>("CheckBox2");
        auto* combo = make<QComboBox>("ComboBox1");
        combo->addItems({"mm", "cm", "m", "km"});
        auto* spin = make<QSpinBox>("SpinEdit1");
        spin->setRange(1, 99);
        for (const char* n : {"RadioButton1", "RadioButton2", "RadioButton3"}) make<QRadioButton>(n);
    }
    // The dialog becomes the parent and deletes the control, so the returned pointer is valid as
    // long as the dialog is.
    template <class W>
    W* make(const char* name) {
        auto* w = new W(&dialog);
        w->setObjectName(name);
        return w;
    }
    // Gives null if the name exists only on a control of another class, so the type has to match
    // the one used in make().
    template <class W>
    W* get(const char* name) {
        return dialog.findChild<W*>(name);
    }
    // Keeps v bound after returning, so v must live as long as the binding. A radio group stores
    // the place in the list, counted from 0: direction 1 means RadioButton2.
    DialogBinding bind(Values& v) {
        DialogBinding b(&dialog);
        b.number("Edit1", v.width)
            .number("Edit2", v.angle)
            .integer("Edit3", v.count)
            .text("Edit4", v.name)
            .check("CheckBox1", v.filled)
            .check("CheckBox2", v.snap)
            .combo_index("ComboBox1", v.unit)
            .spin("SpinEdit1", v.copies)
            .radio_group({"RadioButton1", "RadioButton2", "RadioButton3"}, v.direction);
        return b;
    }
    QDialog dialog;
};

TEST_F(DialogBindingTest, CopyInFillsEveryControlAndCopyOutReadsThemBack) {
    Values v;
    DialogBinding b = bind(v);
    b.copy_in();
    EXPECT_EQ(get<QLineEdit>("Edit3")->text(), "7");
    EXPECT_EQ(get<QLineEdit>("Edit4")->text(), QString::fromUtf8("Wand ä"));
    EXPECT_TRUE(get<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_FALSE(get<QCheckBox>("CheckBox2")->isChecked());
    EXPECT_EQ(get<QComboBox>("ComboBox1")->currentIndex(), 2);
    EXPECT_EQ(get<QSpinBox>("SpinEdit1")->value(), 3);
    EXPECT_FALSE(get<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_TRUE(get<QRadioButton>("RadioButton2")->isChecked());

    // Unchanged controls give the values back exactly.
    const Values before = v;
    // The checks after this compare exactly, not within a tolerance: going through the field's
    // text must not shift a value the user never touched.
    ASSERT_TRUE(b.copy_out());
    EXPECT_EQ(v.width, before.width);
    EXPECT_EQ(v.angle, before.angle);
    EXPECT_EQ(v.name, before.name);

    // Comma and point both work as the decimal sign, and blanks around the number are ignored.
    get<QLineEdit>("Edit1")->setText("0,125");
    get<QLineEdit>("Edit2")->setText(" 12.5 ");
    // A leading $ marks a hexadecimal number, so $10 reads as 16.
    get<QLineEdit>("Edit3")->setText("$10");
    get<QLineEdit>("Edit4")->setText("Tür");
    get<QCheckBox>("CheckBox1")->setChecked(false);
    get<QCheckBox>("CheckBox2")->setChecked(true);
    get<QComboBox>("ComboBox1")->setCurrentIndex(0);
    get<QSpinBox>("SpinEdit1")->setValue(12);
    get<QRadioButton>("RadioButton3")->setChecked(true);
    ASSERT_TRUE(b.copy_out());
    EXPECT_DOUBLE_EQ(v.width, 0.125);
    EXPECT_FLOAT_EQ(v.angle, 12.5f);
    EXPECT_EQ(v.count, 16);
    EXPECT_EQ(v.name, "Tür");
    EXPECT_EQ(v.filled, 0);
    EXPECT_TRUE(v.snap);
    EXPECT_EQ(v.unit, 0);
    EXPECT_EQ(v.copies, 12);
    EXPECT_EQ(v.direction, 2);
    // After a successful copy no field may be left marked as wrong.
    EXPECT_TRUE(b.invalid_control().empty());
}

TEST_F(DialogBindingTest, AFieldThatHoldsNoNumberChangesNothing) {
    struct Case {
        const char* field;
        const char* text;
    };
    // The cases are a number with a trailing letter, a word, a fraction in an integer field, an
    // empty field, and a value far above the int32_t limit of 2147483647.
    for (const Case& c : {Case{"Edit1", "2,5x"}, Case{"Edit2", "abc"}, Case{"Edit3", "1.5"}, Case{"Edit3", ""},
                          Case{"Edit3", "99999999999"}}) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
        // Fresh values and a new copy_in() overwrite the bad text of the case before, so just one
        // field is wrong each time.
        Values v;
        DialogBinding b = bind(v);
        b.copy_in();
        get<QCheckBox>("CheckBox2")->setChecked(true);  // a change that must not land
        get<QLineEdit>(c.field)->setText(QString::fromUtf8(c.text));
        EXPECT_FALSE(b.copy_out());
        EXPECT_EQ(b.invalid_control(), c.field);
        EXPECT_FALSE(v.snap);
        EXPECT_EQ(v.width, 2.5);
        EXPECT_EQ(v.count, 7);
    }
}

TEST_F(DialogBindingTest, OutOfRangeValuesShowAsNoneOrClamped) {
    Values v;
    v.unit = 9;        // no such entry: none shown, read back as -1
    v.direction = -1;  // no button checked
    v.copies = 500;    // the spin box keeps its range
    DialogBinding b = bind(v);
    // Checked beforehand so that copy_in() has to clear it actively. Radio buttons of one parent
    // exclude each other, and Qt does not let the checked one simply be unchecked.
    get<QRadioButton>("RadioButton1")->setChecked(true);
    b.copy_in();
    EXPECT_EQ(get<QComboBox>("ComboBox1")->currentIndex(), -1);
    for (const char* n : {"RadioButton1", "RadioButton2", "RadioButton3"}) EXPECT_FALSE(get<QRadioButton>(n)->isChecked());
    // Reading back stores what the controls show, so values out of range are lost even without
    // user input: unit 9 becomes -1 and copies 500 becomes 99.
    ASSERT_TRUE(b.copy_out());
    EXPECT_EQ(v.unit, -1);
    EXPECT_EQ(v.direction, -1);
    EXPECT_EQ(v.copies, 99);
}

TEST_F(DialogBindingTest, AMisspeltControlIsReportedWhenBound) {
    Values v;
    DialogBinding b(&dialog);
    // The error comes from the binding call itself, before any copy, so a wrong name shows up as
    // soon as the dialog is set up.
    EXPECT_THROW(b.number("Edit9", v.width), std::logic_error);
    EXPECT_THROW(b.check("Edit1", v.filled), std::logic_error);  // right name, wrong kind of control
}

// The kinds of the dialogs' other controls, each copied in and back out.
TEST(DialogBindingKinds, EveryKindOfControlCopiesInAndOut) {
    QDialog dialog;
    // Takes over a control created without a parent; setParent() hands its ownership to the
    // dialog.
    const auto make = [&dialog](auto* w, const char* name) {
        w->setParent(&dialog);
        w->setObjectName(name);
        return w;
    };
    auto* spin = make(new TFSpinEdit, "FSpinEdit1");
    spin->Precision = 1;
    spin->MinValue = 0;
    spin->MaxValue = 50;
    auto* decided = make(new QLineEdit, "edit1");
    auto* words = make(new QLineEdit, "Edit7");
    auto* tri = make(new QCheckBox, "CheckBox1");
    auto* toggle = make(new QToolButton, "SpeedButton1");
    // A tool button ignores setChecked() unless it is checkable, so this has to precede copy_in().
    toggle->setCheckable(true);
    auto* classes = make(new QComboBox, "ComboBox3");
    // The data differ from the entry's place: class 11 sits at index 2. combo_data() has to go by
    // the data, not by the index.
    classes->addItem("keinem Objekt", 0);
    classes->addItem("Linien", 1);
    classes->addItem("Texten", 11);
    auto* fonts = make(new QComboBox, "ComboBox10");
    fonts->addItems({"Arial", "Courier New"});
    fonts->setEditable(true);
    auto* memo = make(new QPlainTextEdit, "Edit8");
    auto* swatch = new TColourSwatch("Shape1", &dialog);
    auto* caption = make(new QLabel, "Label9");
    auto* box = make(new QSpinBox, "ueb_val");
    // The bound value 99.6 lies above this range and is shown as 30.
    box->setRange(1, 30);
    QToolButton* align[3];
    auto* group = new QButtonGroup(&dialog);
    for (int i = 0; i < 3; ++i) {
        // The temporary string lives until the end of the statement, and setObjectName() makes its
        // own QString from it, so the pointer need not last longer.
        align[i] = make(new QToolButton, ("SpeedButton" + std::to_string(4 + i)).c_str());
        align[i]->setCheckable(true);
        group->addButton(align[i]);
    }

    // An empty optional stands for "not decided": an empty field or a partially checked box. The
    // plain members always have a value to show.
    struct {
        double spacing = 12.34;
        std::optional<double> overshoot;
        std::optional<std::string> tolerance = std::string("+0,1");
        std::optional<uint8_t> filled;
        bool bold = true;
        int object_class = 11;
        std::string font = "courier new";
        std::string remark = "Zeile 1\r\nZeile 2";
        TColor colour = 0x0000FF;
        std::string resolution = "Auflösung: 2*2 Pixel";
        double overhang = 99.6;
        int alignment = 2;
    } v;
    DialogBinding b(&dialog);
    b.spin_edit("FSpinEdit1", v.spacing)
        .decided_number("edit1", v.overshoot)
        .decided_text("Edit7", v.tolerance)
        .check("CheckBox1", v.filled)
        .check("SpeedButton1", v.bold)
        .combo_data("ComboBox3", v.object_class)
        .combo_text("ComboBox10", v.font)
        .memo("Edit8", v.remark)
        .colour("Shape1", v.colour)
        .label("Label9", v.resolution)
        .spin("ueb_val", v.overhang)
        .radio_group({"SpeedButton4", "SpeedButton5", "SpeedButton6"}, v.alignment);
    b.copy_in();
    // The decimal sign is made uniform first, so the check holds for either one. Precision 1 cuts
    // 12.34 to 12.3 in the display.
    EXPECT_EQ(spin->text().replace(',', '.'), "12.3");  // the field's one decimal
    EXPECT_TRUE(decided->text().isEmpty());
    EXPECT_FALSE(DialogBinding::is_decided(decided));
    EXPECT_TRUE(DialogBinding::is_decided(words));
    EXPECT_EQ(words->text(), "+0,1");
    EXPECT_EQ(tri->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(classes->currentText(), "Texten");
    EXPECT_EQ(fonts->currentIndex(), 1);  // the entry of that name, case aside
    EXPECT_EQ(memo->toPlainText(), "Zeile 1\nZeile 2");
    EXPECT_EQ(swatch->colour(), TColor(0x0000FF));
    EXPECT_EQ(caption->text(), QString::fromUtf8("Auflösung: 2*2 Pixel"));
    EXPECT_EQ(box->value(), 30);  // a stored value beyond the range shows at its end
    EXPECT_TRUE(align[2]->isChecked());

    // Unchanged controls give back what they show.
    ASSERT_TRUE(b.copy_out());
    // Undecided fields must come back empty, not as 0 or unchecked.
    EXPECT_FALSE(v.overshoot.has_value());
    EXPECT_FALSE(v.filled.has_value());
    EXPECT_EQ(v.object_class, 11);
    // The stored "courier new" matched the list entry regardless of case, and what is read back is
    // the entry's own spelling.
    EXPECT_EQ(v.font, "Courier New");
    // The control works with plain line feeds, so copy_out() has to put the carriage returns back.
    EXPECT_EQ(v.remark, "Zeile 1\r\nZeile 2");
    EXPECT_EQ(v.overhang, 30);

    // The expression is evaluated on reading: 2 * 3.5 = 7, which lies within the field's 0 to 50.
    spin->setText("2*3,5");  // an expression
    decided->setText("1,5");
    DialogBinding::set_decided(decided, true);  // the user entered the field
    // The field still shows "+0,1", but the undecided mark outweighs the text and the optional
    // becomes empty.
    DialogBinding::set_decided(words, false);
    tri->setCheckState(Qt::Checked);
    toggle->setChecked(false);
    classes->setCurrentIndex(1);
    // This matches no list entry, so the typed text itself has to be stored.
    fonts->setEditText("Meine Schrift");
    memo->setPlainText("eins\nzwei\ndrei");
    swatch->set_colour(0x00FF00);
    box->setValue(7);
    // The group is exclusive, so this click also releases the third button, and the alignment goes
    // from 2 to 0.
    align[0]->click();
    ASSERT_TRUE(b.copy_out());
    EXPECT_DOUBLE_EQ(v.spacing, 7);
    EXPECT_EQ(v.overshoot, 1.5);
    EXPECT_FALSE(v.tolerance.has_value());
    EXPECT_EQ(v.filled, std::optional<uint8_t>(1));
    EXPECT_FALSE(v.bold);
    EXPECT_EQ(v.object_class, 1);
    EXPECT_EQ(v.font, "Meine Schrift");
    EXPECT_EQ(v.remark, "eins\r\nzwei\r\ndrei");
    EXPECT_EQ(v.colour, TColor(0x00FF00));
    EXPECT_EQ(v.overhang, 7);
    EXPECT_EQ(v.alignment, 0);

    // Copied in again, an exclusive group can show none checked; a spin
    // edit's text that is no number reads as 0.
    v.alignment = -1;
    // An exclusive group refuses to release its last checked button. copy_in() must get round that
    // and still leave the group exclusive, which the check after the loop confirms.
    b.copy_in();
    for (QToolButton* t : align) EXPECT_FALSE(t->isChecked());
    EXPECT_TRUE(group->exclusive());
    // A spin edit differs from number() here: text that is no number does not make copy_out() fail
    // but stores 0.
    spin->setText("abc");
    ASSERT_TRUE(b.copy_out());
    EXPECT_EQ(v.spacing, 0);
}

}  // namespace
}  // namespace zk
