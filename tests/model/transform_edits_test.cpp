/*
 * Checks the operations that move, stretch, scale and align objects, and the one that places a
 * dimension's number, against coordinates worked out by hand. Two sets of functions are driven:
 * the edit_ commands, which return whether they did anything and can be undone, and the plain
 * functions, which change the records where they lie. After a plain function a test keeps using
 * the position it got on creation; after a command it finds the objects again through live(n),
 * because copies kept for undo take up positions too. Selection, marks, settings and layers are
 * shared state that must be set before the operation runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "edit_fixtures.h"
#include "model/edits/transform_edits.h"
#include "model/geometry/curves.h"
#include "model/selection/extents.h"
#include "model/store/accessors.h"
#include "render/text_line_buffer.h"

using namespace zk;

namespace {

using TransformEditsTest = test::EditFixture;

TEST_F(TransformEditsTest, MoveAndScaleEveryKindAsExpectedUndoneAndRedoneWhole) {
    struct Op {
        const char* name;
        std::function<bool()> command;
        std::function<TPointD(TPointD)> expected;
    };
    // The expected functions multiply the raw coordinates, so scaling is about the origin and not
    // about the middle of the selection: (3, 4) under "scale -2, 3" goes to (-6, 12). The factors
    // cover a mirror in x alone, in y alone and in both.
    const std::vector<Op> ops = {
        {"move", [] { return edit_move_selection(3, -4); }, [](TPointD q) { return TPointD{q.x + 3, q.y - 4}; }},
        {"scale 2, 3", [] { return edit_scale_selection(2, 3); }, [](TPointD q) { return TPointD{2 * q.x, 3 * q.y}; }},
        {"scale -2, 3", [] { return edit_scale_selection(-2, 3); },
         [](TPointD q) { return TPointD{-2 * q.x, 3 * q.y}; }},
        {"scale 2, -0.5", [] { return edit_scale_selection(2, -0.5); },
         [](TPointD q) { return TPointD{2 * q.x, -0.5 * q.y}; }},
        {"scale -1.5, -1.5", [] { return edit_scale_selection(-1.5, -1.5); },
         [](TPointD q) { return TPointD{-1.5 * q.x, -1.5 * q.y}; }},
    };
    for (const Op& op : ops) {
        for (const KindCase& k : every_kind()) {
            // Without a new drawing for each pair, the object of the previous pair would still be
            // there, already moved or scaled.
            fresh_drawing();
            k.make();
            check_command(op.command, op.expected, (std::string(op.name) + " / " + k.name).c_str());
        }
    }
}

TEST_F(TransformEditsTest, MoveObjectMovesOnePositionWithTheDimensionRules) {
    // An angle dimension keeps a radius in p4, so adding the distance there would change its size.
    // Its real points and its text offset do move: p1 goes from (5, 5) to (15, 25), the offset
    // from (9, 9) to (19, 29).
    const int32_t angle = dimension(10, {5, 5}, {15, 5}, {5, 15}, {7, 0}, {9, 9});
    // Here p4 is a real point and goes from (20, -5) to (30, 15). The text offset is (0, 0) and
    // has to stay so, because a moved offset would no longer read as automatic placement.
    const int32_t automatic = dimension(2, {0, 0}, {20, 0}, {0, -5}, {20, -5});
    const int32_t other = line(0, 0, 1, 1);
    move_object(angle, 10, 20);
    move_object(automatic, 10, 20);
    move_object(store.object_count + 1, 10, 20);  // out of range: nothing
    const tmessdaten& a = *record_at<tmessdaten>(angle);
    EXPECT_EQ(a.p1, (TPointD{15, 25}));
    EXPECT_EQ(a.p3, (TPointD{15, 35}));
    EXPECT_EQ(a.p4, (TPointD{7, 0})) << "the radius of an angle dimension is a length";
    EXPECT_EQ(a.text_offset, (TPointD{19, 29}));
    EXPECT_EQ(record_at<tmessdaten>(automatic)->text_offset, (TPointD{0, 0}));
    EXPECT_EQ(record_at<tmessdaten>(automatic)->p4, (TPointD{30, 15}));
    // Had the line been moved as well, x2 would be 11.
    EXPECT_EQ(record_at<TLineData>(other)->x2, 1);
}

TEST_F(TransformEditsTest, GuideLinesMoveOnlyWhenAllowedAndNeverWithTheLayer) {
    const int32_t guide = line(0, 0, 10, 0, 55);
    const int32_t plain = line(0, 5, 10, 5);
    select(guide);
    select(plain);
    for (bool movable : {true, false}) {
        settings.guide_lines_movable = movable;
        // Read again in each round, because the first round has already moved the guide line from
        // 0 to 1.
        const double before = record_at<TLineData>(guide)->y1;
        move_selection(0, 1);
        EXPECT_EQ(record_at<TLineData>(guide)->y1, movable ? before + 1 : before) << movable;
    }
    // Switched on again so that the layer mode is the one thing left that can hold the guide line
    // back, although it is selected.
    settings.guide_lines_movable = true;
    state.layers.layer_move_mode = 1;
    const double before = record_at<TLineData>(guide)->y1;
    move_selection(0, 1);
    EXPECT_EQ(record_at<TLineData>(guide)->y1, before);
    // The plain line followed all three moves, from 5 over 6 and 7 to 8.
    EXPECT_EQ(record_at<TLineData>(plain)->y1, 8);
}

TEST_F(TransformEditsTest, LayerMoveTakesTheCurrentLayerOrSubLayerAlongAndUndoBringsItBack) {
    const int32_t chosen = line(0, 0, 1, 0);
    const int32_t same_layer = line(0, 2, 1, 2);
    // A new line takes the layer and sub-layer that are current when it is made, so the order of
    // these assignments and calls decides which line belongs where. Both are set back to 1 before
    // the move, since the layer move goes by the current layer.
    state.layers.current_sub_layer = 2;
    const int32_t other_sub_layer = line(0, 4, 1, 4);
    state.layers.current_layer = 2;
    const int32_t other_layer = line(0, 6, 1, 6);
    state.layers.current_layer = 1;
    state.layers.current_sub_layer = 1;
    select(chosen);
    state.layers.layer_move_mode = 1;

    struct Row {
        uint8_t sub_layer_only;
        std::vector<double> want_y;  // chosen, same layer, other sub-layer, other layer
    };
    for (const Row& row : {Row{0, {10, 12, 14, 6}}, Row{1, {10, 12, 4, 6}}}) {
        // The lines start at y = 0, 2, 4 and 6 and move by 10. With 0 the whole layer goes along,
        // giving 10, 12, 14, while the line on layer 2 stays at 6. With 1 the line on the other
        // sub-layer stays at 4 as well. The undo at the end of each round restores the starting
        // values for the next.
        state.layers.layer_move_sub_layer_only = row.sub_layer_only;
        const std::string before = dump_live();
        ASSERT_TRUE(edit_move_selection(0, 10));
        std::vector<double> y;
        for (int n = 1; n <= 4; ++n) y.push_back(record_at<TLineData>(live(n))->y1);
        EXPECT_EQ(y, row.want_y) << int(row.sub_layer_only);
        // The selection after the command must be the user's own again: just the chosen line, not
        // the ones that went along with the layer.
        EXPECT_TRUE(is_object_selected(live(1)));
        for (int n = 2; n <= 4; ++n) EXPECT_FALSE(is_object_selected(live(n))) << "the layer was selected only for the undo copies";
        undo_step();
        EXPECT_EQ(dump_live(), before) << "the objects moved with the layer come back too";
    }
    (void)same_layer, (void)other_sub_layer, (void)other_layer;
}

TEST_F(TransformEditsTest, StretchMovesThePointsInsideTheWindowAndMarkedObjectsWhole) {
    const int32_t rect = polygon({{0, 0}, {10, 0}, {10, 6}, {0, 6}});
    const int32_t half_in = line(2, 3, 8, 3);
    const int32_t picture = bitmap();
    select(rect);
    select(half_in);
    // The picture is marked but not selected, so the command has to take marked objects into both
    // the move and the undo copies.
    set_object_mark(picture, 1);
    // The window spans x 5 to 12 and y -1 to 7. It holds the corners (10, 0) and (10, 6) of the
    // rectangle and the end (8, 3) of the line. These move by (4, 1) to (14, 1), (14, 7) and (12,
    // 4), and the other points stay.
    state.selection.stretch_window = TBox{5, -1, 12, 7};

    const std::string before = dump_live();
    ASSERT_TRUE(edit_stretch_selection(4, 1));
    const Tpolygondaten& r = *record_at<Tpolygondaten>(live(1));
    EXPECT_EQ((std::vector<double>{r.x[0], r.x[1], r.x[2], r.x[3]}), (std::vector<double>{0, 14, 14, 0}));
    EXPECT_EQ((std::vector<double>{r.y[0], r.y[1], r.y[2], r.y[3]}), (std::vector<double>{0, 1, 7, 6}));
    const TLineData& l = *record_at<TLineData>(live(2));
    EXPECT_EQ((std::vector<double>{l.x1, l.y1, l.x2, l.y2}), (std::vector<double>{2, 3, 12, 4}));
    EXPECT_EQ(record_at<TBitmapData>(live(3))->corner_a, (TPointD{34, 41}));
    // The window travels with the stretch, from min_x 5 to 9 and from max_y 7 to 8, so it still
    // encloses the points it has just moved.
    EXPECT_EQ(state.selection.stretch_window.min_x, 9);
    EXPECT_EQ(state.selection.stretch_window.max_y, 8);
    EXPECT_FALSE(is_object_selected(live(3))) << "the marked picture stays unselected";
    EXPECT_EQ(get_object_mark(live(3)), 1);
    undo_step();
    EXPECT_EQ(dump_live(), before) << "the marked picture comes back too";
}

TEST_F(TransformEditsTest, AnInvertedStretchWindowEnclosesNoPointButWholeObjectsStillMove) {
    const int32_t l = line(2, 3, 8, 3);
    const int32_t t = text(4, 4);
    select(l);
    select(t);
    // The minimum lies beyond the maximum on both axes, and no x is both at least 12 and at most
    // 0. If the window were put in order first, it would span 0 to 12 and -1 to 7 and catch both
    // ends of the line. The text has no separate points to test, so it moves whole, from x = 4 to
    // 5.
    state.selection.stretch_window = TBox{12, 7, 0, -1};
    move_points_in_window(1, 1);
    EXPECT_EQ(record_at<TLineData>(l)->x1, 2);
    EXPECT_EQ(record_at<TLineData>(l)->x2, 8);
    EXPECT_EQ(record_at<Ttextdaten>(t)->x, 5);
}

TEST_F(TransformEditsTest, ScalingArcs) {
    const int32_t circle = arc(10, 20, 5, 5, 0, 360, 0);
    const int32_t quarter = arc(10, 20, 6, 3, 0, 90, 0);
    select(circle);
    select(quarter);
    scale_selection(2, 2);
    const tbogendaten& c = *record_at<tbogendaten>(circle);
    EXPECT_EQ((std::vector<double>{c.centre_x, c.centre_y, c.radius_x, c.radius_y}),
              (std::vector<double>{20, 40, 10, 10}));
    EXPECT_EQ(c.start_angle, 0);
    EXPECT_EQ(c.end_angle, 360);

    // A negative factor mirrors the arc: the outline points are the mirrored ones.
    for (auto [sx, sy] : {std::pair{-1.0, 1.0}, std::pair{1.0, -2.0}, std::pair{-3.0, -1.0}}) {
        // A copy and not a reference: scaling overwrites the record in place, and the outline from
        // before is needed for the comparison. The rounds build on each other, each starting from
        // the arc the last one left.
        const tbogendaten before = *record_at<tbogendaten>(quarter);
        deselect_everything();
        select(quarter);
        scale_selection(sx, sy);
        const tbogendaten& a = *record_at<tbogendaten>(quarter);
        // The sign of a factor has to end up in the angles; a negative radius would be a broken
        // record.
        ASSERT_GT(a.radius_x, 0);
        ASSERT_GT(a.radius_y, 0);
        // Offsets from the start angle: the start, a point in between and the end of the quarter.
        // The one in between tells the right arc from another that merely shares its ends.
        for (double t : {0.0, 30.0, 90.0}) {
            double x = 0, y = 0;
            ellipse_point(before.centre_x, before.centre_y, before.radius_x, before.radius_y, 0,
                          before.start_angle + t, x, y);
            // Somewhere on the new arc between its ends.
            bool found = false;
            // A mirror reverses the sense of the arc, so a point need not lie at the same offset
            // as before; the whole arc is searched in half-degree steps. The small allowance keeps
            // the end point in reach despite rounding. An end angle below the start angle would
            // leave the loop without a step and fail the test.
            for (double u = a.start_angle; u <= a.end_angle + 1e-3 && !found; u += 0.5) {
                double ax = 0, ay = 0;
                ellipse_point(a.centre_x, a.centre_y, a.radius_x, a.radius_y, 0, u, ax, ay);
                found = std::hypot(ax - sx * x, ay - sy * y) < 1e-3;
            }
            EXPECT_TRUE(found) << sx << ", " << sy << " at " << t;
        }
    }
}

TEST_F(TransformEditsTest, ATurnedEllipseBecomesASplineOfItsShapeWithItsAttributes) {
    const int32_t p = arc(10, 20, 8, 4, 0, 360, 30);
    record_at<tbogendaten>(p)->texture = 3;
    record_at<tbogendaten>(p)->transparency = 40;
    record_at<tbogendaten>(p)->hatch_name = "ANSI31";
    // Five degrees long, less than the 10-degree step of the spline points, so just its two ends
    // remain.
    const int32_t short_arc = arc(0, 0, 5, 5, 10, 15, 45);
    select(p);
    select(short_arc);
    const int32_t arcs_before = store.arc_records.occupied(1) + store.arc_records.occupied(2);
    ASSERT_EQ(arcs_before, 2);
    ASSERT_TRUE(edit_scale_selection(1, 1) == false) << "(1, 1) changes nothing";
    // The plain function does not refuse (1, 1) as the command does. It turns the arcs into
    // splines without changing their size, so the points can be compared directly with the old
    // ellipse.
    scale_selection(1, 1);
    // The object keeps its position while its kind and record change, so p still finds it.
    ASSERT_EQ(get_object_kind(p), kind_spline);
    const Tpolygondaten& s = *record_at<Tpolygondaten>(p);
    ASSERT_EQ(s.count, 37) << "every 10 degrees and the end point";
    for (int i = 0; i < s.count; ++i) {
        double x = 0, y = 0;
        ellipse_point(10, 20, 8, 4, 30, i == 36 ? 360.0 : 10.0 * i, x, y);
        EXPECT_NEAR(s.x[size_t(i)], x, 1e-4) << i;
        EXPECT_NEAR(s.y[size_t(i)], y, 1e-4) << i;
    }
    EXPECT_EQ(s.texture, 3);
    EXPECT_EQ(s.transparency, 40);
    EXPECT_EQ(s.hatch_name, "ANSI31");
    EXPECT_EQ(s.layer, 1);
    // An arc shorter than one step keeps to its ends.
    ASSERT_EQ(get_object_kind(short_arc), kind_spline);
    EXPECT_EQ(record_at<Tpolygondaten>(short_arc)->count, 2);
    // The arc records must be given back once the objects have polygon records, or they would stay
    // occupied with no object using them.
    EXPECT_FALSE(store.arc_records.occupied(1));
    EXPECT_FALSE(store.arc_records.occupied(2));
}

TEST_F(TransformEditsTest, TurnedArcToSplineIsUndoneWhole) {
    arc(10, 20, 8, 4, 0, 270, 30);
    check_command([] { return edit_scale_selection(2, 0.5); }, [](TPointD q) { return q; }, "turned arc");
    // The check leaves the command applied, so one undo from here must bring the arc back, kind
    // and all.
    EXPECT_EQ(get_object_kind(live(1)), kind_spline);
    undo_step();
    EXPECT_EQ(get_object_kind(live(1)), kind_arc);
}

TEST_F(TransformEditsTest, ScalingDimensionNumbers) {
    struct Row {
        std::string number;
        double sx, sy;
        std::string want;
    };
    for (const Row& row : {Row{"12,5", 2, 2, "25"}, Row{"12,5", 2, 3, "12,5"}, Row{"abc", 2, 2, "abc"},
                           Row{"", 2, 2, ""}, Row{"3", -1, -1, "-3"}}) {
        // A typed number follows only when both factors are equal: "12,5" with its decimal comma
        // becomes "25" under 2, 2, but stays under 2, 3, where no single factor fits. Text that is
        // no number stays, and a factor of -1 carries its sign into "-3".
        fresh_drawing();
        const int32_t d = dimension(2, {0, 0}, {20, 0}, {0, -5}, {20, -5});
        record_at<tmessdaten>(d)->number_text = row.number;
        // Placed behind the dimension on purpose: it would miss its scaling if the walk over the
        // objects stopped at a number it cannot convert.
        const int32_t after = line(1, 1, 2, 2);
        select(d);
        select(after);
        scale_selection(row.sx, row.sy);
        EXPECT_EQ(record_at<tmessdaten>(d)->number_text, row.want) << row.number;
        EXPECT_EQ(record_at<TLineData>(after)->x2, 2 * row.sx) << "the walk goes on past the dimension";
        EXPECT_EQ(record_at<tmessdaten>(d)->p2, (TPointD{20 * row.sx, 0}));
    }
}

TEST_F(TransformEditsTest, DimensionTextHeightsFollowOnlyForAScaleChange) {
    const int32_t d = dimension(2, {0, 0}, {20, 0}, {0, -5}, {20, -5});
    const float h = record_at<tmessdaten>(d)->text_height;
    select(d);
    // The setting alone is not enough: without the scale-change flag set further down, the height
    // stays as it is even under 2, 3.
    state.attributes.dimension_settings.text_height_scaled = true;
    scale_selection(2, 3);
    EXPECT_EQ(record_at<tmessdaten>(d)->text_height, h);
    state.ops.rescaling_for_scale_change = 1;
    // The height doubles and stays positive although the factor is -2.
    scale_selection(1, -2);
    EXPECT_FLOAT_EQ(record_at<tmessdaten>(d)->text_height, 2 * h);
}

TEST_F(TransformEditsTest, ScalingSingleLineTexts) {
    const int32_t t = text(10, 10, 0);
    select(t);
    // Equal factors change the height alone, so second_size stays 0; it is needed only once width
    // and height part ways, as in the next call.
    scale_selection(2, 2);
    EXPECT_FLOAT_EQ(record_at<Ttextdaten>(t)->height, 10);
    EXPECT_EQ(record_at<Ttextdaten>(t)->second_size, 0);
    // Stretched along the text: as high as before, twice as wide.
    scale_selection(2, 1);
    // The reference stays good for the checks after the next scaling too, because the record is
    // changed in place.
    const Ttextdaten& r = *record_at<Ttextdaten>(t);
    EXPECT_EQ(r.x, 40);
    EXPECT_NEAR(r.height, 10, 1e-4);
    EXPECT_NEAR(r.second_size, 200, 1e-3);
    EXPECT_EQ(r.angle, 0);
    // A negative factor on both axes turns it half round, its height stays positive.
    scale_selection(-1, -1);
    // The three calls take x from 10 to 20, to 40 and then to -40.
    EXPECT_NEAR(r.height, 10, 1e-4);
    EXPECT_EQ(r.angle, 180);
    EXPECT_EQ(r.x, -40);
}

TEST_F(TransformEditsTest, ScalingFlowingTextsRewrapsToTheNewWidth) {
    // Connects the service to the real wrapping code, so the line counts below come from an actual
    // re-wrap.
    services.rewrap_text_buffer = [](int16_t height_px, const std::string& face) {
        return set_text_font_and_rewrap(height_px, face);
    };
    const int32_t f = flowing_text(0, 0, 30, 0, {"eins ", "zwei ", "drei"});
    select(f);
    scale_selection(2, 2);
    const Tfliestextdaten& r = *record_at<Tfliestextdaten>(f);
    EXPECT_FLOAT_EQ(r.height, 8);
    EXPECT_NEAR(r.box_width, 60, 1e-4);
    EXPECT_EQ(r.count, 3) << "equal factors keep the lines";

    scale_selection(20, 1);
    EXPECT_FLOAT_EQ(r.height, 8);
    // The width goes from 30 to 60 and now by 20 to 1200, while the height keeps the 8 it got from
    // the first scaling. All three words fit on one line, which is lines[1] since the lines count
    // from 1.
    EXPECT_NEAR(r.box_width, 1200, 1e-3);
    EXPECT_EQ(r.angle, 0);
    ASSERT_EQ(r.count, 1) << "the lines flow into the wider box";
    EXPECT_EQ(r.lines[1], "eins zwei drei");

    // Without a re-wrap the lines stay as they are.
    services.rewrap_text_buffer = nullptr;
    // The box shrinks from 1200 back to 60, where the text had three lines before, yet the count
    // stays 1 because nothing wraps it again.
    scale_selection(0.05, 1);
    EXPECT_EQ(r.count, 1);
    EXPECT_NEAR(r.box_width, 60, 1e-3);
}

TEST_F(TransformEditsTest, NegativeFactorsKeepGroupBoxesInOrder) {
    const int32_t g = group_of_line(3, 4, 9, 12);
    select_all_live();
    scale_selection(-1, -2);
    const tgruppendaten& b = *record_at<tgruppendaten>(g);
    // Multiplying turns x 3 and 9 into -3 and -9, and y 4 and 12 into -8 and -24. The smaller
    // value is then the former maximum, so the two must be exchanged to keep min below max.
    EXPECT_EQ((std::vector<double>{b.min_x, b.min_y, b.max_x, b.max_y}), (std::vector<double>{-9, -24, -3, -8}));
}

TEST_F(TransformEditsTest, AlignBringsEachObjectToTheSideOfTheSelectionBox) {
    struct Row {
        uint8_t code;
        std::vector<double> want_min_x, want_min_y;  // of the three lines
    };
    // Three lines: boxes (0..4, 0..2), (10..12, 5..9), (3..9, 20..21).
    for (const Row& row : {Row{align_left, {0, 0, 0}, {0, 5, 20}}, Row{align_top, {0, 10, 3}, {0, 0, 0}},
                           Row{align_right, {8, 10, 6}, {0, 5, 20}}, Row{align_bottom, {0, 10, 3}, {19, 17, 20}},
                           Row{align_horizontal_centre, {4, 5, 3}, {0, 5, 20}},
                           Row{align_vertical_centre, {0, 10, 3}, {9.5, 8.5, 10}}}) {
        // The selection box spans x 0 to 12 and y 0 to 21. Aligned right, the first line starts at
        // 12 - 4 = 8; aligned at the bottom, at 21 - 2 = 19. The centres are 6 and 10.5, which
        // gives it 6 - 2 = 4 and 10.5 - 1 = 9.5. The other axis never changes.
        fresh_drawing();
        line(0, 0, 4, 2);
        line(10, 5, 12, 9);
        line(3, 20, 9, 21);
        select_all_live();
        const std::string before = dump_live();
        ASSERT_TRUE(edit_align_selection(row.code)) << int(row.code);
        std::vector<double> min_x, min_y;
        for (int n = 1; n <= 3; ++n) {
            const TLineData& l = *record_at<TLineData>(live(n));
            min_x.push_back(std::min(l.x1, l.x2));
            min_y.push_back(std::min(l.y1, l.y2));
        }
        EXPECT_EQ(min_x, row.want_min_x) << int(row.code);
        EXPECT_EQ(min_y, row.want_min_y) << int(row.code);
        undo_step();
        EXPECT_EQ(dump_live(), before);
    }
}

TEST_F(TransformEditsTest, AlignMovesAGroupWithItsNestedGroupsAsOnePiece) {
    // The group start takes its box from the selection box, so this must be set before the group
    // is inserted.
    state.selection.selection_box = TBox{20, 0, 40, 10};
    insert_group_start();
    stamp_new_object(store.object_count);
    line(20, 0, 25, 5);
    // The inner group takes three positions: its start, the line and its end. With the outer end
    // at 6, the lone line is live(7) and the text live(8).
    group_of_line(30, 5, 40, 10);
    stamp_new_object(insert_group_end());
    const int32_t alone = line(0, 30, 5, 35);
    const int32_t t = text(8, 50);
    select_all_live();
    ASSERT_TRUE(edit_align_selection(align_left));
    // The outer group: its box and every member moved by 20 to the left.
    const tgruppendaten& outer = *record_at<tgruppendaten>(live(1));
    EXPECT_EQ(outer.min_x, 0);
    EXPECT_EQ(outer.max_x, 20);
    EXPECT_EQ(record_at<TLineData>(live(2))->x1, 0);
    // The inner group moves from 30 to 10 with the outer one. Aligned for itself it would land at
    // 0 and lose its place within the group.
    EXPECT_EQ(record_at<tgruppendaten>(live(3))->min_x, 10);
    EXPECT_EQ(record_at<TLineData>(live(4))->x1, 10);
    EXPECT_EQ(record_at<TLineData>(live(7))->x1, 0);
    // A text has a box like any other object.
    EXPECT_NEAR(record_at<Ttextdaten>(live(8))->x, 0, 1e-9);
    (void)alone, (void)t;

    // Already aligned: nothing moves, and no step is left behind.
    const int8_t step = store.undo_step_current;
    EXPECT_FALSE(edit_align_selection(align_left));
    EXPECT_EQ(store.undo_step_current, step);
}

TEST_F(TransformEditsTest, DimensionNumberPlacedByHandIsOneUndoStep) {
    const int32_t d = dimension(2, {0, 0}, {20, 0}, {0, -5}, {20, -5});
    const int32_t l = line(0, 0, 1, 1);
    select(l);  // the dimension itself is not selected
    const std::string before = dump_live();
    EXPECT_FALSE(edit_set_dimension_text_offset(l, 3, 4)) << "only dimensions have a number";
    // The command goes by the position it is given and not by the selection, so it must neither
    // select the dimension nor drop the line from the selection.
    ASSERT_TRUE(edit_set_dimension_text_offset(d, 12, -9));
    EXPECT_EQ(record_at<tmessdaten>(live(1))->text_offset, (TPointD{12, -9}));
    EXPECT_FALSE(is_object_selected(live(1)));
    EXPECT_TRUE(is_object_selected(live(2)));
    undo_step();
    EXPECT_EQ(dump_live(), before);
    set_dimension_text_offset(live(2), 5, 5);  // a line: left alone
    EXPECT_EQ(dump_live(), before);
}

TEST_F(TransformEditsTest, CommandsRefuseWhatChangesNothingOrIsNoNumber) {
    line(0, 0, 10, 10);
    const double nan = std::nan(""), inf = INFINITY;
    struct Row {
        const char* name;
        std::function<bool()> command;
    };
    const std::vector<Row> rows = {
        {"move nan", [=] { return edit_move_selection(nan, 1); }},
        {"move inf", [=] { return edit_move_selection(1, inf); }},
        {"move 0", [] { return edit_move_selection(0, 0); }},
        {"stretch nan", [=] { return edit_stretch_selection(nan, 0); }},
        {"scale nan", [=] { return edit_scale_selection(2, nan); }},
        {"scale inf", [=] { return edit_scale_selection(inf, 1); }},
        {"scale 1", [] { return edit_scale_selection(1, 1); }},
        {"align 0", [] { return edit_align_selection(0); }},
        {"align 7", [] { return edit_align_selection(7); }},
        {"offset nan", [=] { return edit_set_dimension_text_offset(1, nan, 0); }},
    };
    // The refusals must hold with and without a selection. The round without one comes last,
    // because the checks after the loop rely on nothing being selected.
    for (bool selected : {true, false}) {
        deselect_everything();
        if (selected) select_all_live();
        // Taken once for all rows: since no row may change anything, a change by one would also
        // show up in those after it.
        const std::string before = dump_live();
        const int8_t step = store.undo_step_current;
        state.document.drawing_modified = 0;
        for (const Row& row : rows) {
            EXPECT_FALSE(row.command()) << row.name;
            EXPECT_EQ(dump_live(), before) << row.name;
            EXPECT_EQ(store.undo_step_current, step) << row.name;
            EXPECT_EQ(state.document.drawing_modified, 0) << row.name;
        }
    }
    // Nothing selected: nothing to move, stretch, scale or align.
    EXPECT_FALSE(edit_move_selection(1, 1));
    EXPECT_FALSE(edit_stretch_selection(1, 1));
    EXPECT_FALSE(edit_scale_selection(2, 2));
    EXPECT_FALSE(edit_align_selection(align_left));
}

}  // namespace
