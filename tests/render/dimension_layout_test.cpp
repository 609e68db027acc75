/*
 * Checks that what the renderer paints for a dimension agrees with the geometry the model computes
 * for picking and selecting it. A test creates a dimension from view pixels, paints it into an
 * image, and compares the coloured pixels with the number box or the selection box. Settings,
 * state, store and services are globals shared by the tests and the code under test, so the
 * fixture sets them up before a dimension is created and clears them afterwards. The model works
 * in drawing units, so values are converted with the zoom and the view origin before they are
 * compared.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "annotation/dimension_services.h"
#include "fresh_drawing.h"
#include "model/edits/creators.h"
#include "model/geometry/hit_tests.h"
#include "model/selection/extents.h"
#include "model/selection/pick_search.h"
#include "model/selection/picking.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/qt_canvas.h"
#include "render/dimension_drawing.h"
#include "render/renderer.h"
#include "render_pass.h"
#include "test_support.h"
#include "view_lines.h"

namespace zk {
namespace {

constexpr TColor blue = rgb(0, 0, 255);
constexpr TColor red = rgb(255, 0, 0);
// Drawing units per view pixel: a model coordinate is origin + pixel * zoom, so a 2.5 mm
// terminator spans 2.5 / 0.25 = 10 px.
constexpr double zoom = 0.25;  // th = 19 px for 3.5 mm

// A position in view pixels with y growing downwards; fractions are kept so that turned boxes lose
// no precision.
struct Px {
    double x, y;
};

// Dimensions drawn through the renderer and measured through the model's
// hooks, on a 400 × 300 view at zoom 0.25.
class DimensionLayoutTest : public ::testing::Test {
protected:
    // The flag is a global that outlives the test, so its old value is kept for TearDown. It has
    // to be on for a typed number such as "1234" to be shown instead of the measured value.
    void SetUp() override {
        saved_show_edited_ = settings.show_edited_dimensions;
        settings.show_edited_dimensions = true;
        start();
    }
    // A fresh drawing and view.
    static void start() {
        // Static and repeatable: the box test calls it again for each case, so no object or view
        // origin carries over from the case before.
        test::start_fresh_drawing();
        install_dimension_services();
        state.tool.last_modify_tool = -1;
        state.tool.last_construction_tool = -1;
        state.view.zoom_factor = zoom;
        state.sheet.drawing_scale = 1;
        state.display.use_pen_widths = 1;
        state.sheet.pen_widths.fill(2500);  // one pixel
        // A dimension takes a snapshot of these settings when it is created, so they must be in
        // place before dimension() is called; later changes do not reach it.
        TVermassOpt& d = state.attributes.dimension_settings;
        d.number_format = 0;
        d.text_height = 3.5f;
        d.terminator_size = 2.5f;     // 10 px
        d.line_overshoot = 1.5f;      // 6 px
        d.ext_line_overshoot = 2.5f;  // 10 px
        d.ext_line_length = 2.5f;
        d.filled_terminators = 1;
        // Red sets a typed number apart from the blue lines, which is what reddish() relies on.
        d.edit_colour = int32_t(red);
    }
    void TearDown() override {
        uninstall_dimension_services();
        services = Services{};
        picking_state = PickingState{};
        settings.show_edited_dimensions = saved_show_edited_;
    }

    // Points in view pixels; an edited number is drawn in the edit colour.
    static int32_t dimension(uint8_t kind, Px p1, Px p2, Px p3, Px p4, const std::string& number = {},
                             Px text_offset = {0, 0}) {
        // The number text is handed over through shared state, and is cleared after creation so
        // that it does not leak into the next dimension. An empty text leaves the measured value.
        state.tool.measure_text = number;
        const int32_t p = test::add_view_dimension(kind, blue, {p1.x, p1.y}, {p2.x, p2.y}, {p3.x, p3.y},
                                               {p4.x, p4.y}, {text_offset.x, text_offset.y});
        state.tool.measure_text.clear();
        stamp_new_object(p);
        return p;
    }

    static QImage draw(int32_t p) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner scope destroys the canvas, and so ends painting, before the image is
            // returned and read. Passing p as both first and last object limits the pass to this
            // one dimension.
            QtCanvas canvas(image, DrawTarget::other);
            test::draw_pass(canvas, p, p, ViewTransform{zoom, state.view.view_origin.x, state.view.view_origin.y}, 400,
                            300, {0, 0, 400, 300}, state.sheet.drawing_scale);
        }
        return image;
    }

    // The number box of the dimension at p through the model, in view pixels.
    static std::array<Px, 5> number_box(int32_t p) {
        TPointD p1, p2, p3, p4, offset;
        uint8_t kind = 0;
        std::array<Px, 5> box{};
        // The order matters: evaluation fills the points and the kind that the box computation
        // takes, and that in turn leaves its outline in the store's point buffer. On failure the
        // test is marked as failed but goes on with an all-zero box, because a fatal assertion
        // cannot be used in a function that returns a value.
        if (!evaluate_dimension_points(current_view(), p, p1, p2, p3, p4, kind, offset) ||
            !compute_dimension_number_box(kind, p1, p2, p3, p4) || store.point_count != 5) {
            ADD_FAILURE() << "no number box";
            return box;
        }
        // Undoes the view transform: with origin 40, a buffer x of 65 becomes (65 - 40) / 0.25 =
        // 100 px.
        for (int i = 0; i < 5; ++i)
            box[size_t(i)] = {(store.point_buffer_x[size_t(i)] - state.view.view_origin.x) / zoom,
                              (store.point_buffer_y[size_t(i)] - state.view.view_origin.y) / zoom};
        return box;
    }

    // Calls visit with the centre of each pixel that keep accepts, hence the added 0.5, and
    // returns how many there were.
    template <class Keep, class Visit>
    static int for_ink(const QImage& image, Keep keep, Visit visit) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (keep(image.pixel(x, y))) {
                    ++n;
                    visit(x + 0.5, y + 0.5);
                }
        return n;
    }
    // The margin of 60 keeps softened red edges such as (255, 180, 180), but drops blue, white and
    // very faint pink.
    static bool reddish(QRgb c) { return qRed(c) > qBlue(c) + 60; }
    // The mask removes the alpha byte, so only the colour is compared with white.
    static bool inked(QRgb c) { return (c & 0xFFFFFF) != 0xFFFFFF; }

    bool saved_show_edited_ = false;
};

// One placement of a linear dimension. Points and text offset are in pixels, unlike the origin:
// (40, -20) moves the view by 160 and -80 px.
struct BoxCase {
    const char* name;
    Px p1, p2;
    Px text_offset;
    TPointD origin;  // drawing units
};

TEST_F(DimensionLayoutTest, TheNumberBoxHoldsTheDrawnNumber) {
    // The legs of a 200 px line at 30 degrees, about 173.2 across and 100 up, so the sloping case
    // is as long as the level one.
    const double r30 = 200 * std::cos(std::numbers::pi / 6), s30 = 100;
    const BoxCase cases[] = {
        {"inside", {100, 150}, {300, 150}, {0, 0}, {0, 0}},
        {"30 degrees, view moved", {100, 250}, {100 + r30, 250 - s30}, {0, 0}, {40, -20}},
        {"turned text", {300, 150}, {100, 150}, {0, 0}, {0, 0}},
        {"outside", {150, 150}, {180, 150}, {0, 0}, {0, 0}},
        {"steep, turned", {200, 50}, {150, 250}, {0, 0}, {0, 0}},
        {"hand-placed", {100, 150}, {300, 150}, {60, 40}, {0, 0}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        // Set after start() and before the dimension is created, so that creating, drawing and
        // measuring all use the same origin.
        state.view.view_origin = c.origin;
        const int32_t p = dimension(2, c.p1, c.p2, {c.p1.x, c.p1.y + 50}, {c.p2.x, c.p2.y + 50}, "1234",
                                    c.text_offset);
        const QImage image = draw(p);
        const std::array<Px, 5> box = number_box(p);
        // The outline is closed: the fifth point repeats the first exactly, so no tolerance is
        // needed.
        EXPECT_EQ(box[4].x, box[0].x);
        EXPECT_EQ(box[4].y, box[0].y);
        EXPECT_NEAR(state.dimension.dimension_number_anchor.x, box[0].x * zoom + c.origin.x, 1e-9);

        // Every inked pixel of the number lies in the box (within two pixels),
        // and the ink reaches across most of it.
        const double w = std::hypot(box[1].x - box[0].x, box[1].y - box[0].y);
        const double h = std::hypot(box[3].x - box[0].x, box[3].y - box[0].y);
        // Fatal on purpose: w and h are divisors below, and the zero box of a failed number_box()
        // must stop here.
        ASSERT_GT(w, 20);
        ASSERT_GT(h, 15);
        // Unit vectors along the text and down its height. Projecting a pixel on them gives its
        // place within the box, so the same limits work for level, sloping and upside-down
        // numbers.
        const Px u{(box[1].x - box[0].x) / w, (box[1].y - box[0].y) / w};
        const Px down{(box[3].x - box[0].x) / h, (box[3].y - box[0].y) / h};
        // Start far below any real distance, so that a picture without red ink fails the reach
        // checks.
        double max_along = -1e9, max_down = -1e9;
        int outside = 0;
        const int n = for_ink(image, reddish, [&](double x, double y) {
            const double along = (x - box[0].x) * u.x + (y - box[0].y) * u.y;
            const double below = (x - box[0].x) * down.x + (y - box[0].y) * down.y;
            if (along < -2 || along > w + 2 || below < -2 || below > h + 2) ++outside;
            max_along = std::max(max_along, along);
            max_down = std::max(max_down, below);
        });
        // Without enough ink, the zero count of outside pixels would prove nothing.
        EXPECT_GT(n, 40);
        EXPECT_EQ(outside, 0);
        EXPECT_GT(max_along, 0.75 * w);
        EXPECT_GT(max_down, 0.5 * h);
    }
}

TEST_F(DimensionLayoutTest, AClickInTheNumberBoxPicksTheDimension) {
    const int32_t d = dimension(2, {100, 150}, {300, 150}, {100, 200}, {300, 200}, "1234");
    const std::array<Px, 5> box = number_box(d);
    // Corners 0 and 2 lie opposite each other, so their mean is the centre of the box even when it
    // is turned.
    const int32_t cx = int32_t(std::lround((box[0].x + box[2].x) / 2));
    const int32_t cy = int32_t(std::lround((box[0].y + box[2].y) / 2));
    ASSERT_LT(cy, 150 - 6);  // clear of the dimension line

    // Neither 0 nor a position, so the 0 expected after the first click must have been written by
    // the search. That click is 90 px above the line and must leave the text drag flag unset, so
    // the flag seen later comes from hitting the number.
    int32_t result = -1;
    find_object_at_point(current_view(), 200, 60, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(state.selection.dimension_text_drag, 0);

    find_object_at_point(current_view(), cx, cy, result);
    EXPECT_EQ(state.selection.dimension_text_drag, 1);
    EXPECT_EQ(state.selection.first_picked_pos, d);
    EXPECT_EQ(state.layers.layer_move_mode, 1);
    EXPECT_LE(state.selection.selection_box.min_x, box[0].x * zoom);
    EXPECT_GE(state.selection.selection_box.max_x, box[1].x * zoom);
}

// The selection box of a dimension holds everything drawn of it and reaches
// the number box, the overshoots and the extension lines.
TEST_F(DimensionLayoutTest, SelectionExtentsHoldTheDrawnLinearDimension) {
    const int32_t d = dimension(2, {100, 150}, {300, 150}, {100, 200}, {300, 200}, "1234");
    const std::array<Px, 5> box = number_box(d);
    const QImage image = draw(d);
    set_object_selected(d, 1);
    compute_selection_extents();
    // A copy, because the extents are computed again at the end of the test.
    const TBox b = state.selection.selection_box;
    EXPECT_DOUBLE_EQ(b.min_x, (100 - 6) * zoom);  // the line's overshoot
    EXPECT_DOUBLE_EQ(b.max_x, (300 + 6) * zoom);
    // The extension lines start 2.5 / 0.25 = 10 px below the dimension line, so the box ends at
    // 160 px and does not reach the measured points at 200.
    EXPECT_DOUBLE_EQ(b.max_y, (150 + 10) * zoom);  // the extension lines' start
    EXPECT_DOUBLE_EQ(b.min_y, std::min(box[0].y, box[1].y) * zoom);  // the number box's top

    int outside = 0;
    for_ink(image, inked, [&](double x, double y) {
        if (x < b.min_x / zoom - 1 || x > b.max_x / zoom + 1 || y < b.min_y / zoom - 1 || y > b.max_y / zoom + 1)
            ++outside;
    });
    EXPECT_EQ(outside, 0);

    // Without the layout the box is only the dimension line.
    uninstall_dimension_services();
    // The same selection is measured again with the hooks gone, which shows that the number's
    // share of the box comes from them.
    compute_selection_extents();
    EXPECT_DOUBLE_EQ(state.selection.selection_box.min_y, 150 * zoom);
}

TEST_F(DimensionLayoutTest, AngleExtentsHoldVertexLegsAndNumber) {
    // A right angle measured at (50, 250); its symbol at (200, 150) with legs of 80 px.
    const int32_t d = dimension(10, {50, 250}, {150, 250}, {50, 150}, {80, 0}, {}, {200, 150});
    const QImage image = draw(d);
    set_object_selected(d, 1);
    compute_selection_extents();
    const TBox b = state.selection.selection_box;
    EXPECT_NEAR(b.min_x, 200 * zoom, 1e-9);  // the vertex
    EXPECT_NEAR(b.max_x, 280 * zoom, 1e-9);  // the end of the first leg
    EXPECT_NEAR(b.min_y, 70 * zoom, 1e-9);   // the end of the second leg
    EXPECT_GT(b.max_y, 151 * zoom);          // the number's box below the first leg
    EXPECT_LT(b.max_y, 156 * zoom);
    EXPECT_EQ(state.dimension.current_dimension_settings.measure_value, 0);

    int outside = 0;
    // No number was typed, so there is no red text to look for; all ink is tested, with one pixel
    // of tolerance around the box.
    const int n = for_ink(image, inked, [&](double x, double y) {
        if (x < b.min_x / zoom - 1 || x > b.max_x / zoom + 1 || y < b.min_y / zoom - 1 || y > b.max_y / zoom + 1)
            ++outside;
    });
    EXPECT_GT(n, 100);
    EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace zk
