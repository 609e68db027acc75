// The freehand line options dialog on the started window: what it shows,
// what "&OK" stores and writes, that "A&bbrechen" leaves the values in force
// alone, and that the relative divisor can never become 0.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include "../mainwindow/main_window_fixture.h"
#include "mainwindow/main_menu.h"
#include "model/settings/settings.h"
#include "render/strokes.h"
#include "tools/common/freehand_dialog.h"

using namespace zk;

namespace {

class FreehandDialogTest : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        ASSERT_NE(freihand_form, nullptr);
        f = freihand_form;
    }
    // Runs the menu command; `act` works the modal dialog while it is shown.
    void run_command(std::function<void()> act) {
        QTimer::singleShot(0, f, [this, act] {
            EXPECT_TRUE(f->isVisible());
            act();
        });
        QAction* a = window->action("Linienstilbearbeiten1");
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_FALSE(f->isVisible());
    }
    Tfreihand_form* f = nullptr;
};

TEST_F(FreehandDialogTest, TheMenuCommandShowsTheDefaultsOfAFirstStart) {
    const MenuCommand* row = find_menu_command("Linienstilbearbeiten1");
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->caption, "&Freihandlinien...");
    EXPECT_EQ(row->help_topic, 511);
    EXPECT_EQ(line_styles.freehand, TFreehandOpt{});
    run_command([this] {
        EXPECT_EQ(f->windowTitle(), "Freihandlinien");
        EXPECT_EQ(f->ueb_val->value(), 10);
        EXPECT_EQ(f->ueb_val2->value(), 3);
        EXPECT_EQ(f->ausl_val->value(), 8);
        EXPECT_EQ(f->faktor_val->value(), 3);
        EXPECT_EQ(f->item_index(), 1) << "absolute overhang";
        EXPECT_TRUE(f->CheckBox1->isChecked());
        f->BitBtn2->click();
    });
    EXPECT_EQ(line_styles.freehand, TFreehandOpt{});
}

TEST_F(FreehandDialogTest, OkStoresTheFieldsAndWritesTheSectionAtOnce) {
    run_command([this] {
        f->relative_item->setChecked(true);
        f->ueb_val->setValue(12);
        f->ueb_val2->setValue(7);
        f->ausl_val->setValue(15);
        f->faktor_val->setValue(9);
        f->CheckBox1->setChecked(false);
        f->BitBtn1->click();
    });
    const TFreehandOpt expected{12, 7, 15, 9, true, false};
    EXPECT_EQ(line_styles.freehand, expected);
    // What the renderer and the writers read.
    EXPECT_TRUE(is_freehand_overhang_relative());
    EXPECT_EQ(get_freehand_overhang(), 12);
    EXPECT_EQ(get_freehand_deflection_count(), 15);
    EXPECT_EQ(get_freehand_deflection_factor(), 9);
    TFreehandOpt from_file;
    ASSERT_TRUE(read_ini_freehand_settings(from_file));
    EXPECT_EQ(from_file, expected);
    // The next show reloads the stored values.
    run_command([this] {
        EXPECT_EQ(f->item_index(), 0);
        EXPECT_EQ(f->ueb_val->value(), 12);
        f->BitBtn2->click();
    });
}

TEST_F(FreehandDialogTest, CancelKeepsTheValuesInForceButTheTickedDisplaySwitch) {
    const TFreehandOpt before = line_styles.freehand;
    run_command([this] {
        f->relative_item->setChecked(true);
        f->ueb_val->setValue(25);
        f->ausl_val->setValue(2);
        f->CheckBox1->click();  // off, at once
        f->BitBtn2->click();
    });
    TFreehandOpt expected = before;
    expected.accelerated_display = false;
    EXPECT_EQ(line_styles.freehand, expected);
    EXPECT_FALSE(is_freehand_overhang_relative()) << "the renderer never sees the cancelled fields";
    EXPECT_EQ(get_freehand_overhang(), 3);
    TFreehandOpt from_file;
    read_ini_freehand_settings(from_file);
    EXPECT_EQ(from_file.deflection, 8) << "nothing written";
    // Reopened, the fields show the stored values again.
    run_command([this] {
        EXPECT_EQ(f->ueb_val->value(), 10);
        EXPECT_EQ(f->ausl_val->value(), 8);
        EXPECT_EQ(f->item_index(), 1);
        f->BitBtn2->click();
    });
}

// The divisor of the relative overhang: a typed 0 (or less, or nothing
// numeric) never reaches the stored values; out-of-range stored values are
// shown within the fields' ranges.
TEST_F(FreehandDialogTest, TheRelativeDivisorIsNeverZero) {
    for (const char* typed : {"0", "-4", "abc", "", "31"}) {
        run_command([this, typed] {
            f->relative_item->setChecked(true);
            f->ueb_val->findChild<QLineEdit*>()->setText(typed);
            f->BitBtn1->click();
        });
        EXPECT_GE(line_styles.freehand.relative_overhang, 1) << typed;
        EXPECT_LE(line_styles.freehand.relative_overhang, 30) << typed;
    }
    line_styles.freehand.relative_overhang = 0;  // as a hand-edited settings file may give
    line_styles.freehand.deflection = 500;
    run_command([this] {
        EXPECT_EQ(f->ueb_val->value(), 1);
        EXPECT_EQ(f->ausl_val->value(), 20);
        f->BitBtn1->click();
    });
    EXPECT_EQ(line_styles.freehand.relative_overhang, 1);
}

}  // namespace
