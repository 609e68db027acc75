/*
 * Checks turning and mirroring of selected objects: whole kinds, groups, dimensions, arcs, texts,
 * grip marks and the cases that are refused. The edit_ commands form the undoable layer and return
 * whether they did anything; rotate_selection, mirror_selection and rotate_object are called
 * directly where only the geometry matters. The commands work on the selection held in the shared
 * model, so a test makes objects, selects them and then turns them. An edit_ command leaves undo
 * copies in the store, so results after it are read through live(n), counted in drawing order, and
 * not through the position returned at creation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "edit_fixtures.h"
#include "model/edits/rotate_mirror.h"
#include "model/store/accessors.h"

using namespace zk;

namespace {

using RotateMirrorTest = test::EditFixture;

constexpr double deg = 3.14159265358979323846 / 180;

// The turn of the screen's convention (y down, positive angles anticlockwise)
// written out on its own.
TPointD turned(TPointD q, TPointD c, double angle) {
    const double a = angle * deg;
    const double dx = q.x - c.x, dy = q.y - c.y;
    // For the point (10, 0) turned by 90 about the origin, dx is 10 and the sine 1, so the result
    // is (0, -10): above the centre on a screen whose y grows downwards.
    return {c.x + dx * std::cos(a) + dy * std::sin(a), c.y - dx * std::sin(a) + dy * std::cos(a)};
}

// Mirroring hands the anchor of these two kinds to another corner so that the text stays readable.
// Their anchor is then not the mirror image of the old anchor.
bool is_text_kind(const std::string& name) { return name == "text" || name == "flowing text"; }

// std::fmod keeps the sign of its first argument, so -110 stays -110 and needs the added 360 to
// become 250.
float angle_mod_360(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360 : a;
}

TEST_F(RotateMirrorTest, RotateAndMirrorEveryKindAsExpectedUndoneAndRedoneWhole) {
    struct Op {
        const char* name;
        std::function<bool()> command;
        std::function<TPointD(TPointD)> expected;
        bool texts;  // whether text anchors map like points
    };
    // Quarter turns and mirrorings are expected through plain sums, independent of any sine: a
    // turn by 90 about (10, 20) takes (13, 20) to (10, 17), and the mirror line x = 10 takes x to
    // 20 - x. 765 is two full turns and 45, so its expectation is the turn by 45.
    const std::vector<Op> ops = {
        {"rotate 90", [] { return edit_rotate_selection(10, 20, 90); },
         [](TPointD q) { return TPointD{10 + (q.y - 20), 20 - (q.x - 10)}; }, true},
        {"rotate -30", [] { return edit_rotate_selection(-4, 7, -30); },
         [](TPointD q) { return turned(q, {-4, 7}, -30); }, true},
        {"rotate 765", [] { return edit_rotate_selection(0, 0, 765); },
         [](TPointD q) { return turned(q, {0, 0}, 45); }, true},
        {"mirror x = 10", [] { return edit_mirror_selection(10, 0, 10, 50); },
         [](TPointD q) { return TPointD{20 - q.x, q.y}; }, false},
        {"mirror y = -3", [] { return edit_mirror_selection(0, -3, 8, -3); },
         [](TPointD q) { return TPointD{q.x, -6 - q.y}; }, false},
        {"mirror diagonal", [] { return edit_mirror_selection(0, 0, 10, 10); },
         [](TPointD q) { return TPointD{q.y, q.x}; }, false},
    };
    for (const Op& op : ops) {
        for (const KindCase& k : every_kind()) {
            fresh_drawing();
            k.make();
            // An empty function goes to check_command when a text is mirrored, because no point
            // map describes its anchor. MirroredTextsStayReadable checks those anchors by corner.
            const bool skip_points = !op.texts && is_text_kind(k.name);
            check_command(op.command, skip_points ? std::function<TPointD(TPointD)>() : op.expected,
                          (std::string(op.name) + " / " + k.name).c_str());
        }
    }
}

TEST_F(RotateMirrorTest, FourQuarterTurnsAndTwoMirrorsGiveBackTheStart) {
    for (const KindCase& k : every_kind()) {
        fresh_drawing();
        k.make();
        select_all_live();
        const std::vector<TPointD> start = position_points_of_selection();
        // The centre lies off the objects' whole-number coordinates, so the sums really round;
        // 1e-9 allows for that rounding and nothing more.
        for (int i = 0; i < 4; ++i) rotate_selection(3.7, -1.3, 90);
        std::vector<TPointD> now = position_points_of_selection();
        // The loops below index both lists with one counter, so a differing count has to end the
        // test here.
        ASSERT_EQ(now.size(), start.size()) << k.name;
        for (size_t i = 0; i < start.size(); ++i) {
            EXPECT_NEAR(now[i].x, start[i].x, 1e-9) << k.name << " turned, point " << i;
            EXPECT_NEAR(now[i].y, start[i].y, 1e-9) << k.name << " turned, point " << i;
        }
        if (is_text_kind(k.name)) continue;
        // A reflection is its own inverse, so mirroring twice about one slanted line must lead
        // back. The comparison is still with the points taken before the four turns.
        for (int i = 0; i < 2; ++i) mirror_selection(-2.5, 1, 7, 4.25);
        now = position_points_of_selection();
        for (size_t i = 0; i < start.size(); ++i) {
            EXPECT_NEAR(now[i].x, start[i].x, 1e-9) << k.name << " mirrored, point " << i;
            EXPECT_NEAR(now[i].y, start[i].y, 1e-9) << k.name << " mirrored, point " << i;
        }
    }
}

TEST_F(RotateMirrorTest, TurnAnglesAreReducedAndArcRotationsKeepTheirSign) {
    struct Row {
        float rotation;
        double by;
        float want_rotation;
        TPointD want_centre;  // of the centre (10, 0) turned about (0, 0)
    };
    // The sum is reduced only beyond a full turn and keeps its sign: 450 gives 90, -450 gives -90
    // and not 270, 300 + 90 gives 30. A sum of 720 ends at 360, not at 0, so a rotation of exactly
    // one full turn is a legal stored value.
    for (const Row& row : {Row{0, 450, 90, {0, -10}}, Row{0, -450, -90, {0, 10}}, Row{0, -90, -90, {0, 10}},
                           Row{300, 90, 30, {0, -10}}, Row{350, 20, 10, turned({10, 0}, {0, 0}, 20)},
                           Row{0, 720, 360, {10, 0}}}) {
        fresh_drawing();
        const int32_t a = arc(10, 0, 5, 3, 0, 180, row.rotation);
        const int32_t t = text(10, 0, row.rotation);
        select(a);
        select(t);
        // The direct call is needed for the row with 720: edit_rotate_selection refuses multiples
        // of 360 as no change.
        rotate_selection(0, 0, row.by);
        const tbogendaten& r = *record_at<tbogendaten>(a);
        EXPECT_EQ(r.rotation, row.want_rotation) << row.by;
        EXPECT_EQ(record_at<Ttextdaten>(t)->angle, row.want_rotation) << row.by;
        EXPECT_NEAR(r.centre_x, row.want_centre.x, 1e-12) << row.by;
        EXPECT_NEAR(r.centre_y, row.want_centre.y, 1e-12) << row.by;
    }
}

TEST_F(RotateMirrorTest, AGroupGetsTheBoxOfItsTurnedMembers) {
    // Outer group: a line and an inner group of one line; the stored boxes
    // are stale on purpose.
    state.selection.selection_box = TBox{-100, -100, 100, 100};
    const int32_t outer = stamped(insert_group_start());
    line(0, 0, 10, 0);
    const int32_t inner = group_of_line(10, 0, 10, 4);
    stamped(insert_group_end());
    const int32_t outside = line(50, 50, 60, 60);
    select_all_live();
    set_object_selected(outside, 0);
    ASSERT_TRUE(edit_rotate_selection(0, 0, 90));
    const tgruppendaten& o = *record_at<tgruppendaten>(live(1));
    // A turn by 90 takes (x, y) to (y, -x): the first line ends at (0, -10), the inner one runs
    // from (0, -10) to (4, -10). The doubles are compared exactly, so the quarter turn may not
    // leave a remainder such as the 6e-16 that 10 times the cosine of 90 degrees gives.
    EXPECT_EQ((std::vector<double>{o.min_x, o.min_y, o.max_x, o.max_y}), (std::vector<double>{0, -10, 4, 0}));
    const tgruppendaten& i = *record_at<tgruppendaten>(live(3));
    EXPECT_EQ((std::vector<double>{i.min_x, i.min_y, i.max_x, i.max_y}), (std::vector<double>{0, -10, 4, -10}));
    EXPECT_EQ(record_at<TLineData>(live(7))->x1, 50) << "not selected";
    EXPECT_TRUE(is_object_selected(live(2))) << "the selection stays";
    (void)outer, (void)inner;

    // The line y = 5 takes y to 10 - y, so the range -10..0 becomes 10..20 while x stays. The box
    // must be refreshed by mirroring as well as by turning.
    ASSERT_TRUE(edit_mirror_selection(0, 5, 1, 5));
    EXPECT_EQ((std::vector<double>{o.min_x, o.min_y, o.max_x, o.max_y}), (std::vector<double>{0, 10, 4, 20}));
}

TEST_F(RotateMirrorTest, DimensionsTurnWithTheirRules) {
    const int32_t arrow = dimension(7, {0, 0}, {4, 4}, {10, 10}, {16, 10});
    const int32_t linear = dimension(2, {0, 0}, {20, 0}, {0, -5}, {20, -5}, {10, -8});
    const int32_t angle = dimension(10, {5, 5}, {15, 5}, {5, 15}, {7, 0}, {9, 9});
    select_all_live();
    rotate_selection(0, 0, 90);
    const tmessdaten& a = *record_at<tmessdaten>(arrow);
    // p3 turns as a point, but p4 does not: turned it would be (10, -16). It is set again from the
    // new p3, 6 units to the right as before.
    EXPECT_EQ(a.p3, (TPointD{10, -10}));
    EXPECT_EQ(a.p4, (TPointD{16, -10})) << "the shoulder stays horizontal, as long, on the same side";
    const tmessdaten& l = *record_at<tmessdaten>(linear);
    // Both ends of a linear dimension and its dimension line turn as points; only the hand-placed
    // number offset is given up.
    EXPECT_EQ(l.p2, (TPointD{0, -20}));
    EXPECT_EQ(l.p4, (TPointD{-5, -20}));
    EXPECT_EQ(l.text_offset, (TPointD{0, 0})) << "the number goes back to its automatic place";
    // Here p4 holds a length in its x, so turning it as a point would spoil it. The text offset of
    // this kind is turned like a point and is not reset.
    const tmessdaten& g = *record_at<tmessdaten>(angle);
    EXPECT_EQ(g.p1, (TPointD{5, -5}));
    EXPECT_EQ(g.p4, (TPointD{7, 0})) << "a length";
    EXPECT_EQ(g.text_offset, (TPointD{9, -9}));

    // Mirroring about the y axis negates x only. The shoulder of the arrow now points left, from
    // -10 to -16, while the length in p4 keeps its positive sign.
    mirror_selection(0, 0, 0, 10);
    EXPECT_EQ(g.p1, (TPointD{-5, -5}));
    EXPECT_EQ(g.p4, (TPointD{7, 0}));
    EXPECT_EQ(g.text_offset, (TPointD{-9, -9}));
    EXPECT_EQ(a.p4, (TPointD{-16, -10}));
}

TEST_F(RotateMirrorTest, RotateObjectTurnsOneSelectedObjectButNoPicture) {
    const int32_t picture = bitmap();
    const int32_t unselected = line(0, 0, 10, 0);
    const int32_t chosen = line(0, 0, 10, 0);
    const int32_t other = line(0, 0, 10, 0);
    select(picture);
    select(chosen);
    select(other);
    // The dump covers the live objects, so one comparison shows that a refused command touched
    // neither its target nor the other objects.
    const std::string before = dump_live();
    EXPECT_FALSE(edit_rotate_object(unselected, 0, 0, 90));
    EXPECT_FALSE(edit_rotate_object(picture, 0, 0, 90));
    // The refusal of pictures also holds below the edit_ layer, in the direct call.
    rotate_object(picture, 0, 0, 90);
    EXPECT_EQ(dump_live(), before);

    ASSERT_TRUE(edit_rotate_object(chosen, 0, 0, 90));
    // Found again behind the undo copies: the third live line, nothing else.
    EXPECT_EQ(record_at<TLineData>(live(3))->y2, -10);
    // The unselected line and the other selected one are equal to the chosen line, so a command
    // that looked its object up by content or turned the whole selection would show here.
    EXPECT_EQ(record_at<TLineData>(live(2))->y2, 0);
    EXPECT_EQ(record_at<TLineData>(live(4))->y2, 0);
    undo_step();
    EXPECT_EQ(dump_live(), before);
}

TEST_F(RotateMirrorTest, ShownGripMarksFollowOutsideTheTurnCommands) {
    const int32_t l = line(0, 0, 10, 0);
    select(l);
    // Grip points are drawing coordinates divided by the zoom factor, so a drawing x of 4 is 2
    // among the grips.
    state.view.zoom_factor = 2;
    state.selection.grip_marks_shown = 1;
    state.selection.grip_count = 2;
    state.selection.grip_points = {{0, 0}, {5, 0}};
    // In tool states 604 and 605 the turn must leave the marks alone; in the ordinary state 100
    // the mark at (5, 0) goes to (0, -5). The mark is reset in each round because the round before
    // may have moved it.
    for (uint16_t tool : {100, 604, 605}) {
        state.tool.tool_state = tool;
        state.selection.grip_points[1] = {5, 0};
        rotate_selection(0, 0, 90);
        EXPECT_EQ(state.selection.grip_points[1], (tool == 100 ? TPointD{0, -5} : TPointD{5, 0})) << tool;
    }
    // The tool state is still 605 from the loop, and the mark moves all the same: mirroring has no
    // such exception. About x = 2, the mark at 5 goes to 4 - 5 = -1.
    state.selection.grip_points[1] = {5, 0};
    mirror_selection(4, 0, 4, 10);  // x = 2 in grip units
    EXPECT_EQ(state.selection.grip_points[1], (TPointD{-1, 0}));
}

TEST_F(RotateMirrorTest, MirrorPointAboutLines) {
    struct Row {
        TPointD p, a, b, want;
    };
    // Besides upright, level and slanted lines there are two edge cases: a point on the line
    // stays, and a line whose two points coincide counts as vertical, so (12, 5) about (10, 2)
    // gives x = 8.
    for (const Row& row : {Row{{12, 5}, {10, 0}, {10, 9}, {8, 5}}, Row{{10, 0}, {0, 0}, {10, 10}, {0, 10}},
                           Row{{4, 7}, {-1, 3}, {6, 3}, {4, -1}}, Row{{3, 3}, {0, 0}, {10, 10}, {3, 3}},
                           Row{{12, 5}, {10, 2}, {10, 2}, {8, 5}}, Row{{0, 0}, {0, 2}, {2, 0}, {2, 2}}}) {
        double x = row.p.x, y = row.p.y;
        mirror_point_about_line(x, y, row.a.x, row.a.y, row.b.x, row.b.y);
        EXPECT_NEAR(x, row.want.x, 1e-12) << row.p.x << ", " << row.p.y;
        EXPECT_NEAR(y, row.want.y, 1e-12) << row.p.x << ", " << row.p.y;
    }
}

TEST_F(RotateMirrorTest, MirroredArcsRunTheOtherWayRound) {
    struct Row {
        float start, end, rotation;
        TPointD a, b;  // the mirror line
        float want_start, want_end, want_rotation;
    };
    // Start and end swap and are taken from 360: 30..120 becomes 240..330. For 200..400 this gives
    // -40 and 160, lifted together to 320 and 520, so the span of 200 survives. The rotation
    // becomes twice the direction of the line minus the old one: the diagonal runs at -45 with y
    // down, and -90 - 20 = -110 is 250.
    for (const Row& row : {Row{0, 90, 0, {0, 5}, {10, 5}, 270, 360, 0}, Row{30, 120, 0, {3, 0}, {3, 9}, 240, 330, 180},
                           Row{0, 360, 20, {0, 0}, {10, 10}, 0, 360, 250},
                           Row{200, 400, 0, {0, 0}, {1, 0}, 320, 520, 0}}) {
        fresh_drawing();
        const int32_t p = arc(10, 0, 5, 3, row.start, row.end, row.rotation);
        select(p);
        // A copy, not a reference: the mirroring rewrites this record, and the old ellipse is
        // needed afterwards for the expected point.
        tbogendaten before = *record_at<tbogendaten>(p);
        mirror_selection(row.a.x, row.a.y, row.b.x, row.b.y);
        const tbogendaten& r = *record_at<tbogendaten>(p);
        EXPECT_EQ(r.start_angle, row.want_start) << row.start << ".." << row.end;
        EXPECT_EQ(r.end_angle, row.want_end) << row.start << ".." << row.end;
        EXPECT_NEAR(angle_mod_360(r.rotation), row.want_rotation, 1e-4) << row.start << ".." << row.end;
        // The mirrored start point is the new end point.
        double x = 0, y = 0, mx = 0, my = 0;
        zk::ellipse_point(before.centre_x, before.centre_y, before.radius_x, before.radius_y, before.rotation,
                          before.start_angle, x, y);
        mirror_point_about_line(x, y, row.a.x, row.a.y, row.b.x, row.b.y);
        zk::ellipse_point(r.centre_x, r.centre_y, r.radius_x, r.radius_y, r.rotation, r.end_angle, mx, my);
        EXPECT_NEAR(mx, x, 1e-4);
        EXPECT_NEAR(my, y, 1e-4);
    }
}

TEST_F(RotateMirrorTest, MirroredTextsStayReadable) {
    // A flowing text along the x axis mirrored about a vertical line keeps
    // its angle; its anchor is the image of its top-right corner.
    const int32_t f = flowing_text(10, 10, 40);
    TTextCorners c;
    // The corners have to be read before each mirroring, since the expected anchor is the image of
    // a corner in the old position.
    ASSERT_TRUE(get_flowing_text_corners(f, c));
    select(f);
    mirror_selection(0, 0, 0, 10);
    const Tfliestextdaten& r = *record_at<Tfliestextdaten>(f);
    EXPECT_EQ(r.angle, 0);
    EXPECT_NEAR(r.x, -c[1].x, 1e-9);
    EXPECT_NEAR(r.y, c[1].y, 1e-9);
    // About a horizontal line: the image of its bottom-left corner.
    ASSERT_TRUE(get_flowing_text_corners(f, c));
    mirror_selection(0, 0, 10, 0);
    EXPECT_EQ(r.angle, 0);
    EXPECT_NEAR(r.x, c[3].x, 1e-9);
    EXPECT_NEAR(r.y, -c[3].y, 1e-9);
    // About a slanted line the text is turned.
    mirror_selection(0, 0, 10, -10);
    // The line rises to the right at 45 degrees, and twice 45 minus the old angle 0 gives 90.
    EXPECT_NEAR(r.angle, 90, 1e-4);

    deselect_everything();
    const int32_t t = text(10, 10, 30);
    ASSERT_TRUE(get_text_corners(t, c));
    select(t);
    // About y = 20 a height y goes to 40 - y and the angle 30 to -30, stored as 330. As with the
    // flowing text, the bottom-left corner supplies the new anchor.
    mirror_selection(0, 20, 10, 20);
    const Ttextdaten& s = *record_at<Ttextdaten>(t);
    EXPECT_NEAR(s.angle, 330, 1e-4);
    EXPECT_NEAR(s.x, c[3].x, 1e-9);
    EXPECT_NEAR(s.y, 40 - c[3].y, 1e-9);
}

TEST_F(RotateMirrorTest, CommandsRefuseWhatChangesNothingOrIsNoNumber) {
    const int32_t l = line(0, 0, 10, 10);
    const double nan = std::nan(""), inf = INFINITY;
    const std::vector<std::pair<const char*, std::function<bool()>>> rows = {
        {"rotate nan", [=] { return edit_rotate_selection(nan, 0, 90); }},
        {"rotate inf", [=] { return edit_rotate_selection(0, 0, inf); }},
        {"rotate 0", [] { return edit_rotate_selection(1, 2, 0); }},
        {"rotate 360", [] { return edit_rotate_selection(1, 2, -720); }},
        {"rotate object nan", [=] { return edit_rotate_object(l, 0, nan, 90); }},
        {"mirror nan", [=] { return edit_mirror_selection(0, 0, nan, 1); }},
        {"mirror about no line", [] { return edit_mirror_selection(3, 4, 3, 4); }},
    };
    // The round without a selection comes last on purpose: the three calls after the loop have
    // valid numbers and must fail only because nothing is selected.
    for (bool selected : {true, false}) {
        deselect_everything();
        if (selected) select(l);
        const std::string before = dump_live();
        // A refused command may not open an undo step either, or the next undo would appear to do
        // nothing.
        const int8_t step = store.undo_step_current;
        for (const auto& [name, command] : rows) {
            EXPECT_FALSE(command()) << name;
            EXPECT_EQ(dump_live(), before) << name;
            EXPECT_EQ(store.undo_step_current, step) << name;
        }
    }
    EXPECT_FALSE(edit_rotate_selection(0, 0, 90));
    EXPECT_FALSE(edit_mirror_selection(0, 0, 1, 1));
    EXPECT_FALSE(edit_rotate_object(l, 0, 0, 90));
}

}  // namespace
