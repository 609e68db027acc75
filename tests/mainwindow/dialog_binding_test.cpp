// The binding table of dialogs: controls filled from their variables on show,
// variables written back on OK, and nothing written while a number is wrong.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <stdexcept>

#include "mainwindow/dialog_binding.h"

namespace zk {
namespace {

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
    template <class W>
    W* make(const char* name) {
        auto* w = new W(&dialog);
        w->setObjectName(name);
        return w;
    }
    template <class W>
    W* get(const char* name) {
        return dialog.findChild<W*>(name);
    }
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
    ASSERT_TRUE(b.copy_out());
    EXPECT_EQ(v.width, before.width);
    EXPECT_EQ(v.angle, before.angle);
    EXPECT_EQ(v.name, before.name);

    get<QLineEdit>("Edit1")->setText("0,125");
    get<QLineEdit>("Edit2")->setText(" 12.5 ");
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
    EXPECT_TRUE(b.invalid_control().empty());
}

TEST_F(DialogBindingTest, AFieldThatHoldsNoNumberChangesNothing) {
    struct Case {
        const char* field;
        const char* text;
    };
    for (const Case& c : {Case{"Edit1", "2,5x"}, Case{"Edit2", "abc"}, Case{"Edit3", "1.5"}, Case{"Edit3", ""},
                          Case{"Edit3", "99999999999"}}) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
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
    get<QRadioButton>("RadioButton1")->setChecked(true);
    b.copy_in();
    EXPECT_EQ(get<QComboBox>("ComboBox1")->currentIndex(), -1);
    for (const char* n : {"RadioButton1", "RadioButton2", "RadioButton3"}) EXPECT_FALSE(get<QRadioButton>(n)->isChecked());
    ASSERT_TRUE(b.copy_out());
    EXPECT_EQ(v.unit, -1);
    EXPECT_EQ(v.direction, -1);
    EXPECT_EQ(v.copies, 99);
}

TEST_F(DialogBindingTest, AMisspeltControlIsReportedWhenBound) {
    Values v;
    DialogBinding b(&dialog);
    EXPECT_THROW(b.number("Edit9", v.width), std::logic_error);
    EXPECT_THROW(b.check("Edit1", v.filled), std::logic_error);  // right name, wrong kind of control
}

}  // namespace
}  // namespace zk
