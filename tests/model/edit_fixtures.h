/*
 * Builds small drawings in the global store, runs an edit on them and checks what became of the
 * objects. The builders pass their shapes to the test helpers and stamp what comes back, and the
 * fixture then reads records directly to collect points or raw bytes. check_command ties this
 * together: it selects what is live, notes points and a dump, runs the edit, compares, and takes
 * the edit back and forth through undo and redo. Builders and checks share the globals store,
 * state and services, so these have to be reset before a test builds anything.
 */
#pragma once
// Drawings for the tests of the edits that change the selection in place:
// one object of every kind, zoom 1 and view origin (0, 0) so that creator
// pixels are drawing units, layer 1 and sub-layer 1 current, an undo history
// that starts empty. A dump of the live objects compares stores bit for bit.

#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/geometry/curves.h"
#include "model/geometry/hit_tests.h"
#include "model/selection/pick_search.h"
#include "model/selection/picking.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "test_support.h"
#include "view_lines.h"

namespace zk::test {

// The builders and dump functions are static and work on globals, which lets the lambdas in
// every_kind() call them without capturing a fixture object.
class EditFixture : public ::testing::Test {
protected:
    // fresh_drawing has to come second, because it sets the layers and opens the undo step the
    // tests start from. A test that loops over several kinds can call it again by itself between
    // two drawings.
    void SetUp() override {
        reset_model();
        fresh_drawing();
    }
    // An empty drawing again, the store's tables kept (cheaper than a new store).
    void fresh_drawing() {
        clear_all_objects();
        // Replacing the globals with default values drops what an earlier drawing left in them,
        // callbacks in services included. The layer and attribute settings further down must
        // follow this, or they would be wiped with the rest.
        state = ProgramState();
        services = Services{};
        settings = SettingsStore{};
        picking_state = PickingState{};
        hit_test_state = HitTestState{};
        undo_state = UndoState{};
        reset_undo_history();
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
        state.attributes.current_line_style = 1;
        // Layers count from 1 up to and including layer_count, so entry 0 of the table is left
        // alone.
        for (int l = 1; l <= layer_count; ++l) state.layers.layer_active_sub_layer[size_t(l)] = 1;
        state.layers.layer_visible[1] = 1;
        state.tool.tool_state = 100;
        // Objects built from here on belong to this step. The edit under test is expected to open
        // the next one, which check_command verifies as the step number plus one.
        begin_undo_step();  // the step the drawing is made in
    }
    // Callbacks can capture locals of a test body by reference. Those are gone once the body ends,
    // so the callbacks are dropped here before other code could call them.
    void TearDown() override {
        services = Services{};
        settings = SettingsStore{};
    }

    // Hands its argument back so that it can be wrapped around an add call and the position still
    // reaches the caller.
    static int32_t stamped(int32_t p) {
        stamp_new_object(p);
        return p;
    }
    // The flag on the object and the global something_selected have to agree, so both are set
    // here. Counts and the selection box are not updated.
    static void select(int32_t p) {
        set_object_selected(p, 1);
        state.selection.something_selected = 1;
    }
    // Group start and end markers are live positions too, so a group is selected along with its
    // markers and members.
    static void select_all_live() {
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p)) select(p);
    }
    // Dead positions are cleared as well, so that no old flag is left on one that undo brings back
    // to life.
    static void deselect_everything() {
        for (int32_t p = 1; p <= store.object_count; ++p) set_object_selected(p, 0);
        state.selection.something_selected = 0;
    }
    // The n-th live position (from 1).
    static int32_t live(int n) {
        // The count goes down only at live positions, because && stops at a dead one. With
        // positions 1 and 3 live, live(2) makes n 1 at position 1, skips 2 and returns 3.
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && --n == 0) return p;
        // Fewer than n live objects gives 0, which is no position since they count from 1.
        return 0;
    }

    // ---- one object of each kind

    static int32_t line(double x1, double y1, double x2, double y2, int8_t style = 1) {
        // The style reaches the new line through the global attribute, so it must be set before
        // the add. Afterwards the attribute is 1 again, the value fresh_drawing gives it, and
        // later builders are not affected.
        state.attributes.current_line_style = style;
        const int32_t p = stamped(test::add_view_line(0, x1, y1, x2, y2));
        state.attributes.current_line_style = 1;
        return p;
    }
    static int32_t arc(double cx, double cy, double rx, double ry, float s, float e, float rotation) {
        return stamped(test::add_view_arc(0, cx, cy, rx, ry, s, e, rotation));
    }
    // Polygon, spline and gradient builders pass no points to their add call; the outline travels
    // in the global point buffer. Clearing it first keeps the points of an earlier shape out of
    // the new one.
    static void fill_buffer(std::initializer_list<TPointD> pts) {
        point_buffer_clear();
        for (TPointD q : pts) point_buffer_append(q.x, q.y);
    }
    static int32_t polygon(std::initializer_list<TPointD> pts) {
        fill_buffer(pts);
        return stamped(test::add_view_polygon());
    }
    static int32_t spline(std::initializer_list<TPointD> pts) {
        fill_buffer(pts);
        return stamped(test::add_view_spline());
    }
    static int32_t gradient(std::initializer_list<TPointD> pts) {
        fill_buffer(pts);
        return stamped(test::add_view_gradient(1, 0, 255, false, false));
    }
    // In each of the four points x and y differ, so an edit that swaps the axes cannot go
    // unnoticed.
    static int32_t bezier() { return stamped(test::add_view_bezier(0, {1, 2}, {5, 9}, {11, 3}, {17, 8})); }
    // A linear dimension; a number position other than (0, 0) is hand-placed.
    static int32_t dimension(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, TPointD number = {0, 0}) {
        return stamped(test::add_view_dimension(kind, 0, p1, p2, p3, p4, number));
    }
    static int32_t text(double x, double y, float angle = 0, const std::string& s = "Zelkora") {
        return stamped(test::add_view_text(s, "Arial", x, y, 5, 0, angle, TextStyleBytes{}, 0));
    }
    static int32_t flowing_text(double x, double y, float width, float angle = 0,
                                std::vector<std::string> lines = {"eins zwei drei", "vier"}) {
        // Only the number of lines is passed on below; the texts themselves go through state.text,
        // counted from 1. Each line gets a style string with one '0' per byte, so "vier" goes with
        // "0000".
        for (size_t i = 0; i < lines.size(); ++i) {
            state.text.text_lines[i + 1] = lines[i];
            state.text.text_line_styles[i + 1] = std::string(lines[i].size(), '0');
        }
        return stamped(test::add_view_flowing_text("Arial", int(lines.size()), x, y, width, 4, angle, 0, 0, 0, 0, 0,
                                               0, 100));
    }
    static int32_t bitmap() {
        // A new QImage has uninitialised pixels, so the fill is what gives the picture defined
        // content.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        return stamped(test::add_view_bitmap(0, image, {30, 40}, {50, 40}, {30, 60}, 0));
    }
    static int32_t metafile() { return stamped(test::add_view_metafile(0, "EMF", {60, 10}, {80, 10}, {60, 25})); }
    // A group of one line, its box set to the line's.
    static int32_t group_of_line(double x1, double y1, double x2, double y2) {
        // The box must be in place before the start marker is inserted. Taking min and max keeps
        // it upright for a line drawn backwards: (7, 5) to (1, 2) gives 1, 2, 7, 5. The selection
        // box keeps this value afterwards.
        state.selection.selection_box = TBox{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
        // Start marker, member, end marker: membership is a matter of lying between the two
        // markers in the store, so this order makes the line part of the group. The start's
        // position stands for the whole group.
        const int32_t start = stamped(insert_group_start());
        line(x1, y1, x2, y2);
        stamped(insert_group_end());
        return start;
    }

    // One object of each kind of the store's, by name.
    struct KindCase {
        const char* name;
        std::function<int32_t()> make;
    };
    // Some kinds appear in more than one form where an edit may treat them differently: arcs as
    // full circle, quarter and turned ellipse, dimensions with a hand-placed number and, for the
    // arrow, without one.
    static std::vector<KindCase> every_kind() {
        return {
            {"line", [] { return line(1, 2, 7, 5); }},
            {"wall aux line", [] { return stamped(test::add_view_wall_aux_line(0, 1, 2, 7, 5)); }},
            {"wall line", [] { return stamped(test::add_view_wall_line(0, 3, 2, 7, 11)); }},
            {"hatch line", [] { return stamped(test::add_view_hatch_line(0, 1, 9, 4, 5)); }},
            {"line variant", [] { return stamped(test::add_view_line_variant(0, 6, 2, 1, 5)); }},
            {"circle", [] { return arc(20, 30, 5, 5, 0, 360, 0); }},
            {"arc", [] { return arc(20, 30, 8, 4, 0, 90, 0); }},
            {"turned ellipse", [] { return arc(20, 30, 8, 4, 0, 360, 30); }},
            {"polygon", [] { return polygon({{0, 0}, {10, 0}, {10, 5}, {0, 5}}); }},
            {"bezier", [] { return bezier(); }},
            {"spline", [] { return spline({{0, 0}, {4, 6}, {9, 2}, {13, 8}}); }},
            {"gradient", [] { return gradient({{2, 2}, {12, 2}, {7, 9}}); }},
            {"linear dimension", [] { return dimension(2, {0, 0}, {20, 0}, {0, -5}, {20, -5}, {10, -8}); }},
            {"angle dimension", [] { return dimension(10, {5, 5}, {15, 5}, {5, 15}, {7, 0}, {9, 9}); }},
            {"arrow", [] { return dimension(7, {0, 0}, {4, 4}, {10, 10}, {16, 10}); }},
            {"text", [] { return text(12, 14, 20); }},
            {"flowing text", [] { return flowing_text(8, 3, 40); }},
            {"picture", [] { return bitmap(); }},
            {"metafile", [] { return metafile(); }},
            {"group", [] { return group_of_line(3, 4, 9, 12); }},
        };
    }

    // The positions an object stands at, read field by field: line ends,
    // arc centre, outline and Bezier points, dimension points p1..p3, text
    // anchors, picture corners; a group start contributes its members.
    static std::vector<TPointD> position_points(int32_t p) {
        std::vector<TPointD> v;
        // The kind decides which record type may be read at this position, so each branch must
        // name the type that belongs to its kind. A kind without a branch, such as a group end,
        // yields no points.
        const TObjectKind k = get_object_kind(p);
        if (is_line_kind(k)) {
            const auto& r = *record_at<TLineData>(p);
            v = {{r.x1, r.y1}, {r.x2, r.y2}};
        } else if (k == kind_arc) {
            const auto& r = *record_at<tbogendaten>(p);
            // Radii, angles and rotation are no positions and are left out; check_command tests
            // the radii for their sign, and the dump holds all of them.
            v = {{r.centre_x, r.centre_y}};
        } else if (is_polygon_record_kind(k)) {
            const auto& r = *record_at<Tpolygondaten>(p);
            for (size_t i = 0; i < r.count; ++i) v.push_back({r.x[i], r.y[i]});
        } else if (k == kind_bezier) {
            const auto& r = *record_at<Tbezierdaten>(p);
            v.assign(std::begin(r.p), std::end(r.p));
        } else if (k == kind_dimension) {
            const auto& r = *record_at<tmessdaten>(p);
            v = {r.p1, r.p2, r.p3};
        } else if (k == kind_text) {
            const auto& r = *record_at<Ttextdaten>(p);
            v = {{r.x, r.y}};
        } else if (k == kind_flowing_text) {
            const auto& r = *record_at<Tfliestextdaten>(p);
            v = {{r.x, r.y}};
        } else if (k == kind_bitmap) {
            const auto& r = *record_at<TBitmapData>(p);
            v = {r.corner_a, r.corner_b, r.corner_c};
        } else if (k == kind_metafile) {
            const auto& r = *record_at<TMetafileData>(p);
            v = {r.corner_a, r.corner_b, r.corner_c};
        } else if (k == kind_group_start) {
            // Members start right behind the marker and the walk stops at the first group end,
            // which suits the flat groups of group_of_line. Dead members are passed over.
            for (int32_t q = p + 1; q <= store.object_count && get_object_kind(q) != kind_group_end; ++q)
                if (is_object_live(q))
                    for (TPointD m : position_points(q)) v.push_back(m);
        }
        return v;
    }
    // A group start is left out because its members are selected and listed themselves. For a
    // group of one line this gives two points; with the start included it would give four.
    static std::vector<TPointD> position_points_of_selection() {
        std::vector<TPointD> v;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && is_object_selected(p) && get_object_kind(p) != kind_group_start)
                for (TPointD m : position_points(p)) v.push_back(m);
        return v;
    }

    // Runs a command on the whole store and checks it against the expected
    // map of every position point, then that undo gives the store back bit
    // for bit and redo the edited state.
    void check_command(const std::function<bool()>& command, const std::function<TPointD(TPointD)>& expected,
                       const char* what) {
        // Selecting comes before the points are gathered, since the list covers selected objects
        // only. The command has to keep the selection too, or the second list comes out shorter.
        select_all_live();
        const std::vector<TPointD> before = position_points_of_selection();
        // An edit may turn the first object into another kind. Its points then no longer
        // correspond one to one, and the comparison further down is skipped.
        const TObjectKind kind_before = get_object_kind(live(1));
        const std::string dump_before = dump_live();
        const int8_t step = store.undo_step_current;
        // ASSERT leaves this function at once on failure, since the checks that follow make sense
        // only after an edit that took place. It does not end the calling test.
        ASSERT_TRUE(command()) << what;
        EXPECT_EQ(store.undo_step_current, step + 1) << what;
        EXPECT_EQ(state.document.drawing_modified, 1) << what;
        // An empty expected function also skips the point check, leaving the step number, the
        // signs, undo and redo to be tested.
        if (expected && get_object_kind(live(1)) == kind_before) {
            const std::vector<TPointD> after = position_points_of_selection();
            // The loop indexes both lists by the size of the first, so unequal sizes must stop
            // here.
            ASSERT_EQ(after.size(), before.size()) << what;
            for (size_t i = 0; i < before.size(); ++i) {
                const TPointD want = expected(before[i]);
                // Points may carry rounding from the edit's arithmetic, hence a tolerance; undo
                // and redo have none and are compared byte for byte.
                EXPECT_NEAR(after[i].x, want.x, 1e-9) << what << " point " << i;
                EXPECT_NEAR(after[i].y, want.y, 1e-9) << what << " point " << i;
            }
        }
        // A mirroring edit that carries its sign into a radius or a text height would still put
        // centre and anchor in the right place. This loop catches that for arcs, texts and flowing
        // texts.
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (!is_object_live(p)) continue;
            if (get_object_kind(p) == kind_arc) {
                EXPECT_GT(record_at<tbogendaten>(p)->radius_x, 0) << what;
                EXPECT_GT(record_at<tbogendaten>(p)->radius_y, 0) << what;
            }
            if (get_object_kind(p) == kind_text) {
                EXPECT_GT(record_at<Ttextdaten>(p)->height, 0) << what;
            }
            if (get_object_kind(p) == kind_flowing_text) {
                EXPECT_GT(record_at<Tfliestextdaten>(p)->height, 0) << what;
            }
        }
        const std::string dump_after = dump_live();
        // If the edit changed nothing, the undo and redo comparisons below would pass without
        // proving anything.
        EXPECT_NE(dump_after, dump_before) << what;
        undo_step();
        EXPECT_EQ(dump_live(), dump_before) << what << ": undo";
        redo_step();
        EXPECT_EQ(dump_live(), dump_after) << what << ": redo";
    }

    // ---- the live objects, bit for bit

    template <class T>
    static void put(std::string& out, const T& v) {
        // The raw bytes are copied, so T must be trivially copyable. The comparison is stricter
        // than ==: 0.0 and -0.0 count as different.
        char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        out.append(bytes, sizeof(T));
    }
    // Being no template, this overload wins for strings, whose raw bytes would hold a pointer and
    // not the text. The length in front keeps neighbours apart: "ab", "c" and "a", "bc" give
    // different dumps.
    static void put(std::string& out, const std::string& s) {
        put(out, s.size());
        out += s;
    }
    // The coordinates are written one by one, so no padding bytes of the struct can get into the
    // dump.
    static void put(std::string& out, TPointD q) {
        put(out, q.x);
        put(out, q.y);
    }
    static std::string dump_object(int32_t p) {
        std::string o;
        const TObjectKind k = get_object_kind(p);
        // Writing the kind first means that a kind without a branch below, such as a group end,
        // still leaves a trace in the dump.
        put(o, k);
        if (is_line_kind(k)) {
            const auto& r = *record_at<TLineData>(p);
            for (double v : {r.x1, r.y1, r.x2, r.y2}) put(o, v);
            put(o, r.colour), put(o, r.line_style), put(o, r.pen), put(o, r.layer), put(o, r.sub_layer);
        } else if (k == kind_arc) {
            const auto& r = *record_at<tbogendaten>(p);
            for (double v : {r.centre_x, r.centre_y, r.radius_x, r.radius_y}) put(o, v);
            for (float v : {r.start_angle, r.end_angle, r.rotation}) put(o, v);
            put(o, r.hatch_name), put(o, r.texture), put(o, r.transparency), put(o, r.layer);
        } else if (is_polygon_record_kind(k)) {
            const auto& r = *record_at<Tpolygondaten>(p);
            put(o, r.count);
            for (size_t i = 0; i < r.count; ++i) put(o, TPointD{r.x[i], r.y[i]});
            put(o, r.colour), put(o, r.line_style), put(o, r.hatch_name), put(o, r.texture), put(o, r.layer);
        } else if (k == kind_bezier) {
            const auto& r = *record_at<Tbezierdaten>(p);
            for (TPointD q : r.p) put(o, q);
        } else if (k == kind_dimension) {
            const auto& r = *record_at<tmessdaten>(p);
            // The fourth point and the text offset are included here although position_points
            // leaves them out, so undo is held to them even where the expected map is not.
            for (TPointD q : {r.p1, r.p2, r.p3, r.p4, r.text_offset}) put(o, q);
            put(o, r.dimension_kind), put(o, r.number_text), put(o, r.text_height);
        } else if (k == kind_group_start) {
            const auto& r = *record_at<tgruppendaten>(p);
            for (double v : {r.min_x, r.min_y, r.max_x, r.max_y}) put(o, v);
            put(o, r.name);
        } else if (k == kind_text) {
            const auto& r = *record_at<Ttextdaten>(p);
            put(o, r.x), put(o, r.y), put(o, r.text), put(o, r.height), put(o, r.second_size), put(o, r.angle);
        } else if (k == kind_flowing_text) {
            const auto& r = *record_at<Tfliestextdaten>(p);
            put(o, r.x), put(o, r.y), put(o, r.count), put(o, r.box_width), put(o, r.height), put(o, r.angle);
            // Lines and styles are stored from index 1, as flowing_text fills them, so the loop
            // runs up to and including the count.
            for (int i = 1; i <= r.count; ++i) put(o, r.lines[size_t(i)]), put(o, r.styles[size_t(i)]);
        } else if (k == kind_bitmap) {
            const auto& r = *record_at<TBitmapData>(p);
            for (TPointD q : {r.corner_a, r.corner_b, r.corner_c}) put(o, q);
            put(o, r.png_data);
        } else if (k == kind_metafile) {
            const auto& r = *record_at<TMetafileData>(p);
            for (TPointD q : {r.corner_a, r.corner_b, r.corner_c}) put(o, q);
            put(o, r.metafile_data);
        }
        return o;
    }
    // Objects follow each other in store order and their positions are not written. Dead positions
    // between live ones therefore make no difference, but a changed order of objects does.
    static std::string dump_live() {
        std::string o;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p)) o += dump_object(p);
        return o;
    }
};

}  // namespace zk::test
