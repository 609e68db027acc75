// The dimension dialog on one dimension and with a selection: a number never
// moved shows where it stands and stays there when it is placed by hand, a
// value that is no number is refused with a message, and the spacing row of
// multiple dimensions goes as a whole.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <string>

#include "../mainwindow/surface_input_fixture.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_work.h"
#include "model/geometry/hit_tests.h"
#include "model/geometry/user_coordinates.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "platform/message.h"
#include "tools/dimension/dimension_dialog.h"
#include "tools/dimension/dimension_family.h"

using namespace zk;

namespace {

class DimensionObjectDialogTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        tool_work = ToolWorkState{};
        dimension_tool = DimensionToolState{};
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        state.display.show_reference_point = 0;
        state.view.zoom_factor = 0.5;
        state.view.view_origin = {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)};
        state.sheet.drawing_scale = 1;
        set_unit(1, "mm", 1);
        state.attributes.dimension_settings.number_format = 2;
        state.attributes.dimension_settings.auto_text_position = 0;
        window->Figurzeichnen();
    }

    // A horizontal distance dimension drawn with the tool.
    void draw_dimension() {
        auto* b = window->findChild<QToolButton*>("ToolButton92");
        ASSERT_NE(b, nullptr);
        b->click();
        click({100, 200});
        click({300, 200});
        click({200, 180});
        ASSERT_EQ(store.object_count, 1);
        ASSERT_EQ(get_object_kind(1), kind_dimension);
    }
    // The top-left corner of the number as drawn, drawing units.
    static TPointD number_corner(int32_t p) {
        TPointD p1, p2, p3, p4, offset;
        uint8_t kind = 0;
        EXPECT_TRUE(evaluate_dimension_points(current_view(), p, p1, p2, p3, p4, kind, offset));
        EXPECT_TRUE(compute_dimension_number_box(kind, p1, p2, p3, p4));
        return state.dimension.dimension_number_anchor;
    }
    // The object dialog on p; `act` works it while it is shown.
    static void open(int32_t p, const std::function<void(TVermassung&)>& act) {
        TVermassung* f = dimension_dialog();
        ASSERT_NE(f, nullptr);
        QTimer::singleShot(0, f, [f, act] {
            act(*f);
            if (f->isVisible()) f->reject();
        });
        ASSERT_TRUE(show_dimension_object_dialog(p));
    }
    static const tmessdaten& dimension(int32_t p) { return *record_at<tmessdaten>(p); }
};

TEST_F(DimensionObjectDialogTest, ANumberNeverMovedShowsItsPlaceAndKeepsItWhenPlacedByHand) {
    draw_dimension();
    ASSERT_EQ(dimension(1).text_offset.x, 0.0);
    ASSERT_EQ(dimension(1).text_offset.y, 0.0);
    const TPointD corner = number_corner(1);
    std::string shown_x, shown_y;
    format_user_coords_text(corner.x, corner.y, shown_x, shown_y);
    open(1, [&](TVermassung& f) {
        EXPECT_FALSE(f.RadioButton[8]->isChecked());
        EXPECT_EQ(f.HorVerschiebung_edit->text().toStdString(), shown_x);
        EXPECT_EQ(f.VertVerschiebung_edit->text().toStdString(), shown_y);
        EXPECT_FALSE(f.HorVerschiebung_edit->isEnabled());
        f.RadioButton[8]->click();  // "manuell positioniert"
        EXPECT_TRUE(f.HorVerschiebung_edit->isEnabled());
        f.BitBtn1->click();
    });
    const TPointD offset = dimension(1).text_offset;
    EXPECT_TRUE(offset.x != 0 || offset.y != 0) << "placed by hand now";
    // Where it stood, to the pixel.
    const double pixel = state.view.zoom_factor;
    const TPointD after = number_corner(1);
    EXPECT_NEAR(after.x, corner.x, pixel);
    EXPECT_NEAR(after.y, corner.y, pixel);
    expect_no_litter("the number placed by hand where it stood");
}

// An arc length's number stands on its own beside the middle of its arc; its
// place shows in the two offset fields as a linear dimension's does. The
// arc: centre (200, 200), from 0 to 90 degrees on the screen, radius 120.
TEST_F(DimensionObjectDialogTest, AnArcLengthNeverMovedShowsWhereItsNumberStands) {
    begin_undo_step();
    const int32_t p = test::add_view_dimension(11, 0, {300, 200}, {200, 200}, {200, 100}, {200, 80}, {0, 0});
    stamp_new_object(p);
    ASSERT_EQ(get_object_kind(p), kind_dimension);
    ASSERT_EQ(dimension(p).dimension_kind, 11);
    ASSERT_EQ(dimension(p).text_offset.x, 0.0);
    window->Figurzeichnen();
    std::string shown_x, shown_y;
    bool manual = true, enabled = true;
    open(p, [&](TVermassung& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Bogenlängenbemaßung"));
        shown_x = f.HorVerschiebung_edit->text().toStdString();
        shown_y = f.VertVerschiebung_edit->text().toStdString();
        manual = f.RadioButton[8]->isChecked();
        enabled = f.HorVerschiebung_edit->isEnabled();
    });
    EXPECT_FALSE(manual);
    EXPECT_FALSE(enabled);
    ASSERT_FALSE(shown_x.empty());
    ASSERT_FALSE(shown_y.empty());
    double x = 0, y = 0;
    parse_user_coords_text(shown_x, shown_y, x, y);
    // The number's corner, in view pixels: outside the arc, at most a few
    // text heights beyond it, and beside its middle (45 degrees up right;
    // the corner lies half the number's width back along the text).
    const TPointD corner = current_view().pixel({x, y});
    const double dx = corner.x - 200, dy = 200 - corner.y;
    const double r = std::hypot(dx, dy), a = std::atan2(dy, dx) * 180 / M_PI;
    EXPECT_GT(r, 120);
    EXPECT_LT(r, 120 + 60);
    EXPECT_GT(a, 45);
    EXPECT_LT(a, 90);
    // Cancel changed nothing.
    EXPECT_EQ(dimension(p).text_offset.x, 0.0);
    EXPECT_EQ(dimension(p).text_offset.y, 0.0);
}

TEST_F(DimensionObjectDialogTest, AValueThatIsNoNumberIsRefusedWithAMessage) {
    draw_dimension();
    const tmessdaten before = dimension(1);
    take_shown_messages();
    bool stayed_open = false;
    open(1, [&](TVermassung& f) {
        f.Edit6->setText("zwölf");
        f.BitBtn1->click();
        stayed_open = f.isVisible();
        // Corrected, it is taken.
        f.Edit6->setText("12,5");
        f.BitBtn1->click();
    });
    EXPECT_TRUE(stayed_open);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"'zwölf' ist kein gültiger Gleitkommawert."});
    EXPECT_EQ(dimension(1).number_text, "12.5");
    EXPECT_EQ(dimension(1).text_offset.x, before.text_offset.x);
}

TEST_F(DimensionObjectDialogTest, WithASelectionTheSpacingRowIsHiddenWholeAndShownAgainWithout) {
    draw_dimension();
    const QString caption = QString::fromUtf8("Abstand der Maßlinien bei Mehrfachbemaßungen:");
    const auto run = [&](bool& label_visible, bool& field_visible) {
        TVermassung* f = dimension_dialog();
        QTimer::singleShot(0, f, [&, f] {
            QLabel* label = nullptr;
            for (QLabel* l : f->findChildren<QLabel*>())
                if (l->text() == caption) label = l;
            EXPECT_NE(label, nullptr);
            label_visible = label && label->isVisible();
            field_visible = f->FSpinEdit2->isVisible();
            f->reject();
        });
        show_dimension_settings();
    };
    select_all();
    compute_selection_extents();
    ASSERT_TRUE(state.selection.something_selected);
    bool label_visible = true, field_visible = true;
    run(label_visible, field_visible);
    EXPECT_FALSE(label_visible);
    EXPECT_FALSE(field_visible);
    deselect_all_quiet();
    state.selection.something_selected = 0;
    run(label_visible, field_visible);
    EXPECT_TRUE(label_visible);
    EXPECT_TRUE(field_visible);
}

}  // namespace
