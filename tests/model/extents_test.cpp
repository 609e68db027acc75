/*
 * Checks the boxes, counts and flags that the extents functions write into state.selection. A test
 * places objects, sets their selected flag or mark, calls one of the three compute functions and
 * reads the global results; callbacks in services record which commands were switched. The results
 * are recomputed by each call, so a test can change flags and call again. Tests that run through a
 * table reset the model before each case, because objects left over would widen the next box.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/selection/extents.h"
#include "model/store/accessors.h"
#include "pick_fixtures.h"

using namespace zk;

namespace {

class Extents : public test::PickFixture {
protected:
    // The order is left, top, right, bottom in the sense of a y axis that points down. Curved
    // shapes need a wider tolerance than the default.
    static void expect_box(const TBox& b, double x0, double y0, double x1, double y1, double tolerance = 1e-9) {
        EXPECT_NEAR(b.min_x, x0, tolerance);
        EXPECT_NEAR(b.min_y, y0, tolerance);
        EXPECT_NEAR(b.max_x, x1, tolerance);
        EXPECT_NEAR(b.max_y, y1, tolerance);
    }
    // An empty box is inside out, so that the first point added replaces all four sides. Exact
    // comparison is right here, because sides that no point has touched still hold these very
    // constants.
    static bool empty(const TBox& b) { return b.min_x == 1e9 && b.min_y == 1e9 && b.max_x == -1e9 && b.max_y == -1e9; }
};

TEST_F(Extents, ATextAloneHasItsCornersAsBox) {
    const int32_t t = text("Zelkora", 100, 200, 10, 30);
    set_object_selected(t, 1);
    compute_selection_extents();
    TTextCorners c;
    ASSERT_TRUE(get_text_corners(t, c));
    // The expected box is built from the text's own corners, starting inside out so that the first
    // corner sets every side.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const TPointD& q : c) {
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    expect_box(state.selection.selection_box, x0, y0, x1, y1);
    // Without this, corners that all fell on one spot would still agree with the box.
    EXPECT_GT(x1 - x0, 10);
    EXPECT_EQ(state.selection.something_selected, 1);
    EXPECT_EQ(state.selection.selected_count, 1);
    EXPECT_EQ(state.selection.first_picked_pos, t);
}

TEST_F(Extents, CountsItemsAndTheSingleGroup) {
    const int32_t before = line(0, 0, 10, 10);
    const int32_t g = group_start("g");
    const int32_t a = line(20, 20, 30, 40);
    const int32_t inner = group_start("i");
    const int32_t b = line(50, -5, 60, 0);
    const int32_t inner_end = group_end();
    const int32_t end = group_end();
    // Markers are selected along with the lines. That makes six selected positions, two starts,
    // two ends and two lines, but only one item, since everything lies within the outer group.
    for (int32_t p : {g, a, inner, b, inner_end, end}) set_object_selected(p, 1);
    compute_selection_extents();
    EXPECT_EQ(state.selection.selected_count, 6);
    EXPECT_EQ(state.selection.selected_item_count, 1);
    EXPECT_EQ(state.selection.first_picked_pos, g);
    EXPECT_NE(state.selection.selected_single_group, 0);
    // The union of (20, 20) to (30, 40) and (50, -5) to (60, 0), so the line in the inner group
    // counts too.
    expect_box(state.selection.selection_box, 20, -5, 60, 40);
    // A second item before the group: no single group any more.
    set_object_selected(before, 1);
    compute_selection_extents();
    EXPECT_EQ(state.selection.selected_item_count, 2);
    EXPECT_EQ(state.selection.selected_single_group, 0);
    // This line was created before the group and has the lower position; the first picked object
    // is the first selected one in store order, not the one selected first.
    EXPECT_EQ(state.selection.first_picked_pos, before);
    // Nothing selected: the empty box.
    for (int32_t p = 1; p <= store.object_count; ++p) set_object_selected(p, 0);
    compute_selection_extents();
    EXPECT_TRUE(empty(state.selection.selection_box));
    EXPECT_EQ(state.selection.something_selected, 0);
    EXPECT_EQ(state.selection.first_picked_pos, 0);
}

TEST_F(Extents, APartlyCaughtArcGoesIntoTheSecondaryBoxWhole) {
    const int32_t a = arc(100, 100, 50, 20, 0, 180);
    // Only the mark is set, not the selected flag, so the normal box has to stay empty and the arc
    // goes to the secondary one.
    set_object_mark(a, 1);
    compute_selection_extents();
    EXPECT_TRUE(empty(state.selection.selection_box));
    EXPECT_EQ(state.selection.marked_objects_present, 1);
    // Angles run anticlockwise on a screen with y pointing down, so 0 to 180 is the upper half: y
    // from 100 - 20 = 80 to 100, x from 50 to 150.
    expect_box(state.selection.secondary_box, 50, 80, 150, 100, 0.01);
    EXPECT_EQ(state.selection.something_selected, 0);
    // With partial moves on, the marked objects count as a selection.
    bool enabled = false;
    // The variable starts as false, so a true at the end can only have come through this callback.
    services.selection_commands_enabled = [&](bool on) { enabled = on; };
    state.selection.partial_move_mode = 1;
    compute_selection_extents();
    EXPECT_EQ(state.selection.something_selected, 1);
    EXPECT_TRUE(enabled);
}

TEST_F(Extents, ShapesByKind) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing and
        // call static builders.
        int32_t (*make)();
        TBox box;
    };
    // The picture's fourth corner is (100, 50) + (-50, 100) - (0, 0) = (50, 150), which sets the
    // lower side. The arrow's left side, 10, is halfway between (0, 0) and (20, 0). The height
    // mark takes x 60 from its last point but not y 40. The markers' empty braces expect the box a
    // TBox starts with.
    const Case cases[] = {
        {"filled sector adds its centre", [] { return arc(100, 100, 50, 50, 0, 90, -1); }, {100, 50, 150, 100}},
        {"polygon", [] { return polygon({{0, 0}, {40, -10}, {30, 20}}); }, {0, -10, 40, 20}},
        {"Bezier from end to end", [] { return bezier({0, 0}, {30, 0}, {70, 0}, {100, 0}); }, {0, 0, 100, 0}},
        {"picture's fourth corner", [] { return picture({0, 0}, {100, 50}, {-50, 100}); }, {-50, 0, 100, 150}},
        {"dimension arrow", [] { return dimension(7, {0, 0}, {20, 0}, {50, 50}, {90, 40}); }, {10, 0, 90, 50}},
        {"height mark", [] { return dimension(12, {0, 0}, {0, 10}, {10, 10}, {60, 40}); }, {0, 0, 60, 10}},
        {"arc length", [] { return dimension(11, {50, 0}, {100, 0}, {0, -50}, {0, -100}); }, {0, -100, 100, 0}},
        {"group markers alone: nothing", [] { return group_start("g", {0, 0, 50, 50}); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both calls are needed for each case: the store is emptied, then the fixture's own
        // preparation is repeated on it.
        test::reset_model();
        SetUp();
        set_object_selected(c.make(), 1);
        compute_selection_extents();
        expect_box(state.selection.selection_box, c.box.min_x, c.box.min_y, c.box.max_x, c.box.max_y, 0.5);
    }
}

// A turned elliptic arc whose furthest point lies midway between two of the
// walk's samples: the box reaches that point, not only the samples beside
// it (which fall short by the arc's sag there, a tenth of a unit and more).
// The furthest reach of an ellipse turned by r with half axes a, b is
// sqrt(a² cos² r + b² sin² r) across x and sqrt(a² sin² r + b² cos² r)
// across y; the angle where it lies is found here by a fine scan of the
// ellipse's points, independently of how the extents find it.
TEST_F(Extents, ATurnedEllipticArcReachesItsFurthestPointBetweenTwoSamples) {
    enum Side { left, right, top, bottom };
    struct Case {
        const char* what;
        float rotation;
        double rx, ry;
        Side side;
    };
    const Case cases[] = {
        {"turned 35 degrees, right", 35, 40, 15, right},
        {"turned 35 degrees, left", 35, 40, 15, left},
        {"turned 120 degrees, top", 120, 40, 15, top},
        {"turned 290 degrees, bottom", 290, 40, 15, bottom},
        {"turned 200 degrees, taller than wide, right", 200, 12, 45, right},
        {"turned 71 degrees, flat, bottom", 71, 60, 4, bottom},
    };
    // Degrees in one radian, so dividing an angle by it gives radians.
    constexpr double deg = 180.0 / 3.14159265358979323846;
    const double cx = 300, cy = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::reset_model();
        SetUp();
        // The point of the ellipse at parameter angle t, as the walk places
        // it (anticlockwise on the screen, whose y axis points down).
        const double sr = std::sin(c.rotation / deg), cr = std::cos(c.rotation / deg);
        const auto at = [&](double t) {
            const double u = c.rx * std::cos(t / deg), v = -c.ry * std::sin(t / deg);
            // The sines enter with the sign that turns upwards on the screen. For a rotation of 90
            // and t = 0, u is rx and v is 0, which gives (cx, cy - rx), the point straight above
            // the centre.
            return TPointD{cx + u * cr + v * sr, cy + v * cr - u * sr};
        };
        // Left and top are negated so that a larger value means further out on every side, and one
        // search for a maximum serves all four.
        const auto reach = [&](TPointD q) {
            switch (c.side) {
                case left: return -q.x;
                case right: return q.x;
                case top: return -q.y;
                case bottom: return q.y;
            }
            return 0.0;
        };
        // The scan goes in steps of a thousandth of a degree. The reach is flat around its
        // maximum, so being half a step off costs far less than the 1e-6 allowed at the end.
        double furthest = 0;
        for (int k = 0; k < 360000; ++k)
            if (reach(at(k / 1000.0)) > reach(at(furthest))) furthest = k / 1000.0;
        // The arc starts two and a half samples before that angle and runs five samples on.
        const double step = arc_walk_step(c.rx, c.ry);
        // With a small step the samples would lie so close together that their shortfall could not
        // be told from rounding.
        ASSERT_GT(step, 5);
        // Samples fall at start plus whole steps, so the second and third step land half a step
        // before and behind the furthest point. The extra 0.3 keeps the end of the arc from
        // coinciding with a sample.
        const float start = float(furthest - 2.5 * step), end = float(furthest + 2.5 * step + 0.3);
        const int32_t p = stamped(test::add_view_arc(0, cx, cy, c.rx, c.ry, start, end, c.rotation));
        set_object_selected(p, 1);
        compute_selection_extents();
        const TBox& b = state.selection.selection_box;
        const double across_x = std::sqrt(c.rx * c.rx * cr * cr + c.ry * c.ry * sr * sr);
        const double across_y = std::sqrt(c.rx * c.rx * sr * sr + c.ry * c.ry * cr * cr);
        const double want = c.side == left ? cx - across_x : c.side == right ? cx + across_x
                          : c.side == top  ? cy - across_y : cy + across_y;
        const double got = c.side == left ? b.min_x : c.side == right ? b.max_x : c.side == top ? b.min_y : b.max_y;
        // The samples either side fall short by the sag; the box holds the point itself.
        const double sag = reach(at(furthest)) - std::max(reach(at(furthest - step / 2)), reach(at(furthest + step / 2)));
        // The sag must be far above the tolerance of the next check. A box made from the samples
        // alone then misses by more than 0.05 and fails it.
        ASSERT_GT(sag, 0.05);
        EXPECT_NEAR(got, want, 1e-4) << "sag between the samples " << sag;
        // Tests the test itself: the formula and the scan must agree. The sign is turned for left
        // and top because reach() negates those.
        EXPECT_NEAR(reach(at(furthest)), c.side == left || c.side == top ? -want : want, 1e-6);
    }
}

TEST_F(Extents, FlagsAndCommandStates) {
    // Every call is recorded with its value, so a callback that comes twice or not at all shows up
    // as well as a wrong state.
    std::vector<bool> selection_calls, bitmap_calls;
    int shortcuts = 0;
    services.selection_commands_enabled = [&](bool on) { selection_calls.push_back(on); };
    services.bitmap_commands_enabled = [&](bool on) { bitmap_calls.push_back(on); };
    services.set_delete_shortcut = [&] { ++shortcuts; };
    const int32_t pic = picture({0, 0}, {10, 0}, {0, 10});
    set_object_selected(pic, 1);
    compute_selection_extents();
    EXPECT_EQ(selection_calls, std::vector<bool>{true});
    EXPECT_EQ(bitmap_calls, std::vector<bool>{true});
    EXPECT_EQ(state.selection.selected_bitmap_object, pic);
    EXPECT_EQ(shortcuts, 1);

    // The picture stays selected while gradient and filled arc join it, so it is no longer alone
    // and the bitmap commands must go off.
    const int32_t g = gradient({{0, 0}, {10, 0}, {10, 10}}, 1);
    const int32_t filled = arc(0, 0, 5, 5, 0, 360, -1);
    set_object_selected(g, 1);
    set_object_selected(filled, 1);
    compute_selection_extents();
    EXPECT_EQ(bitmap_calls.back(), false);
    EXPECT_EQ(state.selection.gradient_in_selection, 1);
    EXPECT_EQ(state.selection.fillable_in_selection, 1);

    // A busy operation or a layer move leaves the menus alone.
    selection_calls.clear();
    bitmap_calls.clear();
    state.ops.operation_busy = 1;
    compute_selection_extents();
    EXPECT_TRUE(selection_calls.empty());
    EXPECT_TRUE(bitmap_calls.empty());
    // The busy flag is cleared before layer move mode is set, so that each condition is tested by
    // itself.
    state.ops.operation_busy = 0;
    state.layers.layer_move_mode = 1;
    compute_selection_extents();
    EXPECT_TRUE(selection_calls.empty());
    // Layer move mode holds back only the selection callback; the bitmap callback still gets its
    // one call.
    EXPECT_EQ(bitmap_calls.size(), 1u);
}

TEST_F(Extents, LargeSelectionsSwitchToFramePreviews) {
    // Exactly 1000 objects still keep the previews off; the line added afterwards makes 1001 and
    // turns on all three flags.
    for (int i = 0; i < 1000; ++i) set_object_selected(line(i, 0, i, 10), 1);
    compute_selection_extents();
    EXPECT_EQ(state.selection.large_selection_previews, (std::array<uint8_t, 3>{0, 0, 0}));
    set_object_selected(line(0, 0, 1, 1), 1);
    compute_selection_extents();
    EXPECT_EQ(state.selection.large_selection_previews, (std::array<uint8_t, 3>{1, 1, 1}));
    EXPECT_EQ(state.selection.selected_count, 1001);
}

TEST_F(Extents, EndlessGuideLinesCountWithTheirVisiblePiece) {
    // The guide's own ends reach only from x 10 to 20. The box has to span the whole surface
    // width, 0 to 200, at the guide's height.
    services.surface_size = [] { return SurfaceSize{200, 100}; };
    const int32_t guide = line(10, 50, 20, 50, 65);
    set_object_selected(guide, 1);
    compute_selection_extents();
    expect_box(state.selection.selection_box, 0, 50, 200, 50);
    EXPECT_EQ(state.render.guide_line_clipped, 1);
    // After an import guide lines add nothing.
    const int32_t plain = line(30, 30, 40, 70);
    set_object_selected(plain, 1);
    // Both lines are still selected, yet the box is that of the plain one alone, unlike the result
    // of compute_selection_extents above.
    compute_drawing_extents();
    expect_box(state.selection.selection_box, 30, 30, 40, 70);
}

TEST_F(Extents, DrawingExtentsNoteMetafiles) {
    const int32_t m = metafile({0, 0}, {10, 0}, {0, 10});
    set_object_selected(m, 1);
    // An arbitrary count that has to survive: compute_drawing_extents sets box and flags but
    // leaves the number of selected objects alone.
    state.selection.selected_count = 77;
    compute_drawing_extents();
    EXPECT_EQ(state.selection.metafile_in_selection, 1);
    EXPECT_EQ(state.selection.something_selected, 1);
    EXPECT_EQ(state.selection.selected_count, 77);
    expect_box(state.selection.selection_box, 0, 0, 10, 10);
}

TEST_F(Extents, EditedObjectBounds) {
    state.view.zoom_factor = 2;
    const int32_t circle = arc(50, 50, 20, 20, 0, 360, -1);
    // No selected flag is set here; the function finds its object through first_picked_pos.
    state.selection.first_picked_pos = circle;
    state.selection.grip_count = 2;
    state.selection.grip_points = {{10, 20}, {30, 5}};
    compute_edited_object_bounds();
    // The box is in screen pixels and comes from the grips: at zoom 2, (10, 20) and (30, 5) become
    // (20, 40) and (60, 10).
    expect_box(state.selection.selection_box, 20, 10, 60, 40);
    EXPECT_EQ(state.selection.fillable_in_selection, 0);  // arcs are not marked fillable here

    // A dimension adds its layout: here what the renderer side reports.
    std::vector<uint8_t> laid_out;
    // The callback widens the box itself, as a layout routine would, and notes the kind it was
    // called with. Only the minimum moves to -100; the maximum stays at 60, 40 from the grips,
    // which are still set.
    services.dimension_extents = [&](const ViewTransform&, uint8_t kind, TPointD, TPointD, TPointD, TPointD) {
        laid_out.push_back(kind);
        extend_selection_bounds(-100, -100);
    };
    state.selection.first_picked_pos = dimension(4, {0, 0}, {0, 100}, {10, 0}, {10, 100});
    compute_edited_object_bounds();
    EXPECT_EQ(laid_out, std::vector<uint8_t>{4});
    expect_box(state.selection.selection_box, -100, -100, 60, 40);
}

}  // namespace
