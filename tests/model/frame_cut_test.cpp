/*
 * Checks how copying and cutting with a rectangular frame treat lines, arcs, curves, polygons,
 * pictures and texts, and how an open path is clipped to such a frame. A test puts objects into
 * the global store, runs copy_inside_frame or cut_inside_frame, and reads the result back as
 * strings or as records. New pieces are stored behind the objects already there and deleted
 * objects keep their positions, so the numbers used in the checks follow from the order of
 * creation. What a call produces inside the frame ends up selected, and the tests use that to tell
 * inner pieces from outer ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "copy_fixtures.h"
#include "model/edits/frame_cut.h"
#include "model/store/attributes.h"
#include "view_lines.h"

using namespace zk;
using zk::test::CopyFixture;

namespace {

// The frame of every test: (0, 0) to (10, 10).
constexpr double fx1 = 0, fy1 = 0, fx2 = 10, fy2 = 10;

// Rounding to six decimals keeps calculation noise out of the compared strings. Adding 0.0 turns a
// negative zero into a plain one: -1e-9 rounds to -0 and would otherwise print as "-0".
std::string num(double v) {
    std::ostringstream o;
    o << std::round(v * 1e6) / 1e6 + 0.0;
    return o.str();
}

class FrameCutTest : public CopyFixture {
protected:
    // Live lines as "x1,y1-x2,y2" with "*" when selected, in store order.
    static std::vector<std::string> live_lines() {
        std::vector<std::string> v;
        // Positions start at 1, and object_count still includes deleted objects, so each position
        // has to be tested for being live.
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (!is_object_live(p) || get_object_kind(p) != kind_line) continue;
            const TLineData& r = *record_at<TLineData>(p);
            v.push_back(num(r.x1) + "," + num(r.y1) + "-" + num(r.x2) + "," + num(r.y2) +
                        (is_object_selected(p) ? "*" : ""));
        }
        return v;
    }
    static std::vector<int32_t> live_of_kind(TObjectKind kind) {
        std::vector<int32_t> v;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && get_object_kind(p) == kind) v.push_back(p);
        return v;
    }
    // Half the absolute shoelace sum, so the direction of the points does not matter. The loop
    // adds no edge from the last point back to the first: the point list has to repeat its first
    // point at the end, or that edge's term is missing.
    static double area(int32_t p) {
        const Tpolygondaten& r = *record_at<Tpolygondaten>(p);
        double twice = 0;
        for (int i = 0; i + 1 < r.count; ++i)
            twice += r.x[size_t(i)] * r.y[size_t(i + 1)] - r.x[size_t(i + 1)] * r.y[size_t(i)];
        return std::fabs(twice) / 2;
    }
    // Makes objects on layer 2 pickable beside those of the current layer.
    static void all_layers_pickable() {
        settings.selection_scope[3] = true;
        state.layers.layer_display_mode = 1;
        for (int l = 1; l <= layer_count; ++l) state.layers.sub_layer_display_modes[size_t(l)] = 1;
    }
};

TEST_F(FrameCutTest, CopyingAFrameThatHalvesALineKeepsTheLinesAttributes) {
    // The source is made while pen 4 and style 7 are current, and both are changed before the
    // copy. A piece that took the current values instead of the source's would show pen 0 and
    // style 1.
    state.attributes.current_pen = 4;
    state.attributes.current_line_style = 7;
    const int32_t source = stamped(test::add_view_line(rgb(9, 8, 7), 5, 5, 20, 5));
    state.attributes.current_pen = 0;
    state.attributes.current_line_style = 1;
    select({source});
    const std::vector<std::string> before = live_objects();

    copy_inside_frame(fx2, fy2, fx1, fy1);  // corners in either order

    // Has to stop the test on failure, because the next lines read record 2.
    ASSERT_EQ(store.object_count, 2);
    const TLineData& piece = *record_at<TLineData>(2);
    const TLineData& whole = *record_at<TLineData>(1);
    // The frame ends at x = 10, so 5 to 10 is copied out of 5 to 20. The source stays whole but
    // loses its selection to the piece.
    EXPECT_EQ(live_lines(), (std::vector<std::string>{"5,5-20,5", "5,5-10,5*"}));
    EXPECT_EQ(piece.colour, whole.colour);
    EXPECT_EQ(piece.line_style, 7);
    EXPECT_EQ(piece.pen, 4);
    EXPECT_EQ(piece.layer, whole.layer);
    EXPECT_EQ(piece.sub_layer, whole.sub_layer);
    EXPECT_EQ(get_object_step(2), store.undo_step_current);
    EXPECT_EQ(state.selection.something_selected, 1);
    expect_undo_redo(before, live_objects());
}

TEST_F(FrameCutTest, CopyingAFrameAcrossAFilledShapeKeepsItsOwnLayerTextureAndTransparency) {
    all_layers_pickable();
    const int32_t source = polygon({{5, 5}, {20, 5}, {20, 20}, {5, 20}}, -2);
    move_to_layer(source, 2, 3);
    // The attributes are written straight into the record, with differing values, so that a field
    // copied into the wrong place shows up.
    Tpolygondaten& r = *record_at<Tpolygondaten>(source);
    r.pen = 6;
    r.texture = 5;
    r.texture_percent = 80;
    r.transparency = 50;
    r.border = 1;
    r.border_colour = rgb(4, 5, 6);

    copy_inside_frame(fx1, fy1, fx2, fy2);

    ASSERT_EQ(live_of_kind(kind_polygon), (std::vector<int32_t>{1, 2}));
    const Tpolygondaten& piece = *record_at<Tpolygondaten>(2);
    EXPECT_EQ(piece.layer, 2);
    EXPECT_EQ(piece.sub_layer, 3);
    EXPECT_EQ(piece.pen, 6);
    EXPECT_EQ(piece.line_style, -2);
    EXPECT_EQ(piece.texture, 5);
    EXPECT_EQ(piece.texture_percent, 80);
    EXPECT_EQ(piece.transparency, 50);
    EXPECT_EQ(piece.border, 1);
    EXPECT_EQ(piece.border_colour, rgb(4, 5, 6));
    // The shape and the frame overlap from 5 to 10 both ways: 5 * 5 = 25.
    EXPECT_DOUBLE_EQ(area(2), 25);
    EXPECT_TRUE(is_object_selected(2));
    EXPECT_FALSE(is_object_selected(1));
}

TEST_F(FrameCutTest, ObjectsTheFrameContainsAreCopiedWholeKindAndAll) {
    const int32_t circle = arc(5, 5, 2, 2, 0, 360);
    const int32_t curve = spline({{2, 2}, {5, 8}, {8, 2}});
    copy_inside_frame(fx1, fy1, fx2, fy2);
    ASSERT_EQ(store.object_count, 4);
    // The copies are stored in the order of their sources, and an equal description means that
    // neither was turned into a polygon or into lines.
    EXPECT_EQ(describe(3), describe(circle));
    EXPECT_EQ(describe(4), describe(curve));
    EXPECT_EQ(selected_objects().size(), 2u);
}

TEST_F(FrameCutTest, CuttingSplitsLinesIntoOnePieceForEachRegionTheyCross) {
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        std::vector<std::string> lines;  // live afterwards, in store order
    };
    // The outer pieces are stored first and the selected inner one last. In the second case y = 5
    // + (x + 5) / 2, so the line meets x = 0 at 7.5, y = 10 at x = 5 and x = 10 at 12.5. The last
    // of these splits it although it is already below the frame: the region on the right reaches
    // past the frame's height. A line on the edge x = 10 counts as inside and gives no second
    // piece on the right.
    const std::vector<Case> cases = {
        {"straight across", -10, 5, 20, 5, {"10,5-20,5", "-10,5-0,5", "0,5-10,5*"}},
        {"left, frame, below, right", -5, 5, 25, 20, {"5,10-10,12.5", "10,12.5-25,20", "-5,5-0,7.5", "0,7.5-5,10*"}},
        {"along the frame's edge", 10, -5, 10, 15, {"10,10-10,15", "10,-5-10,0", "10,0-10,10*"}},
        {"beyond the drawing space", -500, 5, 20000, 5, {"10,5-20000,5", "-500,5-0,5", "0,5-10,5*"}},
        {"wholly inside", 2, 2, 8, 8, {"2,2-8,8*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp once for this test. Running it again makes
        // positions start at 1, which the check of object 1 below relies on.
        SetUp();  // a fresh drawing for each case
        line(c.x1, c.y1, c.x2, c.y2);
        const std::vector<std::string> before = live_objects();
        cut_inside_frame(fx1, fy1, fx2, fy2);
        EXPECT_EQ(live_lines(), c.lines);
        // The original goes even when it lies wholly inside; an equal new line then takes its
        // place.
        EXPECT_FALSE(is_object_live(1));
        expect_store_sound();
        const std::vector<std::string> after = live_objects();
        expect_undo_redo(before, after);
    }
}

// Lines are cut without being selected, as the test above shows, but a text inside the frame is
// taken only when it is selected.
TEST_F(FrameCutTest, CuttingLeavesWhatTheFrameMissesAndReplacesSelectedWholeObjects) {
    const int32_t outside = line(20, 20, 30, 30);
    const int32_t shown = picture({2, 2}, {6, 2}, {2, 5});
    const int32_t label = text("Tür", 8, 5, 4);
    const int32_t other = text("Fenster", 3, 3, 4);  // not selected: stays where it is
    select({outside, shown, label});
    // Taken before the cut, since the originals are no longer live after it.
    const std::string picture_before = describe(shown), label_before = describe(label);

    cut_inside_frame(fx1, fy1, fx2, fy2);

    EXPECT_TRUE(is_object_live(outside));
    EXPECT_TRUE(is_object_selected(outside));  // the cut leaves other selections alone
    EXPECT_TRUE(is_object_live(other));
    EXPECT_FALSE(is_object_live(shown));
    EXPECT_FALSE(is_object_live(label));
    // Four originals, two of them deleted but still counted, and two replacements at positions 5
    // and 6.
    ASSERT_EQ(store.object_count, 6);
    EXPECT_EQ(describe(5), picture_before);
    EXPECT_EQ(describe(6), label_before);
    EXPECT_TRUE(is_object_selected(5));
    EXPECT_TRUE(is_object_selected(6));
    expect_store_sound();
}

TEST_F(FrameCutTest, OutlineArcsAreCutAsOpenPathsWithoutEdgesAlongTheFrame) {
    state.attributes.current_pen = 5;
    // The centre lies on the frame's right edge, so the circle spans x from 7 to 13 and meets the
    // frame at (10, 2) and (10, 8) alone.
    const int32_t circle = arc(10, 5, 3, 3, 0, 360);
    state.attributes.current_pen = 0;
    record_at<tbogendaten>(circle)->hatch_name = "ANSI31";  // left over; the outline shows none

    cut_inside_frame(fx1, fy1, fx2, fy2);

    EXPECT_FALSE(is_object_live(circle));
    const std::vector<int32_t> pieces = live_of_kind(kind_polygon);
    ASSERT_EQ(pieces.size(), 2u);  // the half inside and the half right of the frame, each one path
    for (int32_t p : pieces) {
        const Tpolygondaten& r = *record_at<Tpolygondaten>(p);
        SCOPED_TRACE(describe(p));
        EXPECT_EQ(r.pen, 5);
        EXPECT_EQ(r.line_style, 1);
        EXPECT_EQ(r.hatch_name, "");
        // The selection tells which half this is, so the loop does not depend on the order of the
        // pieces: inner points must have x below 10 in the selected half and above 10 in the
        // other.
        const bool inside = is_object_selected(p);
        // The ends lie on the frame's edge, no other point does, and the
        // path is not closed along it.
        EXPECT_DOUBLE_EQ(r.x[0], 10);
        EXPECT_DOUBLE_EQ(r.x[size_t(r.count - 1)], 10);
        EXPECT_NE(r.y[0], r.y[size_t(r.count - 1)]);
        for (int i = 1; i + 1 < r.count; ++i) {
            EXPECT_NE(r.x[size_t(i)], 10);
            EXPECT_EQ(r.x[size_t(i)] < 10, inside);
        }
    }
    expect_store_sound();
}

TEST_F(FrameCutTest, FilledPolygonsAreCutIntoAreasThatKeepTheirAttributes) {
    all_layers_pickable();
    const int32_t source = polygon({{-5, 2}, {5, 2}, {5, 8}, {-5, 8}}, -1);
    move_to_layer(source, 2, 3);
    record_at<Tpolygondaten>(source)->texture = 9;
    record_at<Tpolygondaten>(source)->transparency = 20;

    cut_inside_frame(fx1, fy1, fx2, fy2);

    const std::vector<int32_t> pieces = live_of_kind(kind_polygon);
    // The 10 by 6 rectangle is split at x = 0 into two areas of 5 * 6 = 30. The checks by index
    // rely on the inner piece being stored last.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_FALSE(is_object_selected(pieces[0]));  // left of the frame
    EXPECT_TRUE(is_object_selected(pieces[1]));   // inside
    for (int32_t p : pieces) {
        const Tpolygondaten& r = *record_at<Tpolygondaten>(p);
        EXPECT_DOUBLE_EQ(area(p), 30);
        EXPECT_EQ(r.layer, 2);
        EXPECT_EQ(r.sub_layer, 3);
        EXPECT_EQ(r.texture, 9);
        EXPECT_EQ(r.transparency, 20);
        EXPECT_EQ(r.line_style, -1);
    }
    expect_store_sound();
}

TEST_F(FrameCutTest, AnOutlineAroundTheFrameIsNotCutAndLeavesNoStep) {
    // The outline passes 5 units outside the frame on each side, so none of its edges enters it,
    // and the area it encloses does not count as something to cut.
    polygon({{-5, -5}, {15, -5}, {15, 15}, {-5, 15}, {-5, -5}});
    line(20, 20, 30, 30);
    const std::vector<std::string> before = live_objects();
    // Cleared once the objects exist, so a value other than 0 later on comes from the frame calls.
    state.document.drawing_modified = 0;
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "copy");
        if (cut)
            cut_inside_frame(fx1, fy1, fx2, fy2);
        else
            copy_inside_frame(fx1, fy1, fx2, fy2);
        EXPECT_EQ(live_objects(), before);
        EXPECT_EQ(store.object_count, 2);
        EXPECT_EQ(store.undo_step_current, 1);
        EXPECT_EQ(state.document.drawing_modified, 0);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A proper frame would cut this line. That the count stays at 3 shows that a corner which is
    // not a finite number makes both calls do nothing.
    line(5, 5, 20, 5);
    cut_inside_frame(nan, 0, 10, 10);
    copy_inside_frame(0, 0, 10, std::numeric_limits<double>::infinity());
    EXPECT_EQ(store.object_count, 3);
    EXPECT_EQ(store.undo_step_current, 1);
}

TEST_F(FrameCutTest, CutInsideAGroupKeepsTheGroupsBalanced) {
    group_start("G", {-10, -10, 20, 20});
    // The cut takes one object out from between the group's start and end and makes three new
    // ones. The pieces must be the same as for a line outside a group.
    line(-10, 5, 20, 5);
    group_end();
    cut_inside_frame(fx1, fy1, fx2, fy2);
    EXPECT_EQ(live_lines(), (std::vector<std::string>{"10,5-20,5", "-10,5-0,5", "0,5-10,5*"}));
    expect_store_sound();
}

TEST_F(FrameCutTest, OpenPathsAreClippedIntoSeparateRuns) {
    struct Case {
        const char* name;
        std::vector<TPointD> path;
        bool ring;
        std::vector<std::vector<TPointD>> pieces;
    };
    // The first path enters at (0, 2), leaves at (5, 0) and comes back at (8, 0), which gives two
    // runs. A closed path that starts inside also gives two, broken at its start point; with the
    // ring flag the last run is joined to the first, and (5, 5) appears once as an inner point.
    // Meeting the frame in a single corner gives no run, while a stretch along an edge counts as
    // inside.
    const std::vector<Case> cases = {
        {"in and out twice",
         {{-5, 2}, {5, 2}, {5, -5}, {8, -5}, {8, 5}},
         false,
         {{{0, 2}, {5, 2}, {5, 0}}, {{8, 0}, {8, 5}}}},
        {"a ring starting inside, open",
         {{5, 5}, {15, 5}, {15, 8}, {5, 8}, {5, 5}},
         false,
         {{{5, 5}, {10, 5}}, {{10, 8}, {5, 8}, {5, 5}}}},
        {"the same ring", {{5, 5}, {15, 5}, {15, 8}, {5, 8}, {5, 5}}, true, {{{10, 8}, {5, 8}, {5, 5}, {10, 5}}}},
        {"touching a corner only", {{-5, 5}, {5, -5}}, false, {}},
        {"along an edge", {{0, -5}, {0, 15}}, false, {{{0, 0}, {0, 10}}}},
        {"a repeated point inside", {{2, 2}, {4, 4}, {4, 4}, {6, 2}}, false, {{{2, 2}, {4, 4}, {6, 2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> xs, ys;
        for (TPointD q : c.path) {
            xs.push_back(q.x);
            ys.push_back(q.y);
        }
        EXPECT_EQ(clip_open_path_to_rect(xs.data(), ys.data(), int(xs.size()), fx1, fy1, fx2, fy2, c.ring),
                  c.pieces);
    }
}

}  // namespace
