/*
 * Builds small drawings object by object for tests that click on them, search them or measure
 * them. SetUp puts the shared globals (model, services, settings, picking and hit test state) into
 * one known condition, then the builders add an object each, stamp it with the current undo step
 * and return its position in the store. That position is the handle for the other helpers, which
 * move an object to another layer, make it undone or list what is selected or marked. The builders
 * read the current layer, line style and point buffer from global state, so a test that changes
 * these must do it before it builds.
 */
#pragma once
// Drawings for the tests of hit tests, picking, searches, extents and the
// selection: zoom 1 and view origin (0, 0) unless a test changes them, so
// creator pixels are drawing units; layer 1, sub-layer 1 current.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "model/edits/creators.h"
#include "model/geometry/hit_tests.h"
#include "model/selection/pick_search.h"
#include "model/selection/picking.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "test_support.h"
#include "view_lines.h"

namespace zk::test {

// The builders are static so that lambdas without captures, such as those in a test's case table,
// can call them through plain function pointers.
class PickFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The model reset has to come first, since the lines below write their own values into the
        // state and store that it resets.
        reset_model();
        services = Services{};
        settings = SettingsStore{};
        picking_state = PickingState{};
        hit_test_state = HitTestState{};
        // Objects are stamped with step 1 as the current step, so undo_object gives them step 2,
        // which lies above it.
        store.undo_step_current = 1;
        store.undo_step_newest = 1;
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
        // Layers count from 1. Sub-layer 1 is the active one on all of them, so an object moved to
        // layer 5 with the default sub-layer lies on that layer's active sub-layer.
        for (int l = 1; l <= layer_count; ++l) state.layers.layer_active_sub_layer[size_t(l)] = 1;
        state.layers.layer_visible[1] = 1;
        state.snap.snap_radius_px = 5;
        state.tool.tool_state = 100;
        // No palette tool was chosen: tool state 0 must not match them.
        state.tool.last_modify_tool = -1;
        state.tool.last_construction_tool = -1;
    }
    // Tests install hooks that capture their local variables by reference. Those locals are gone
    // once the test body ends, so the hooks are dropped here before other code can call them.
    void TearDown() override {
        services = Services{};
        settings = SettingsStore{};
        picking_state = PickingState{};
    }

    // Returns the position it was given, so a creator call can be wrapped directly.
    static int32_t stamped(int32_t p) {
        stamp_new_object(p);
        return p;
    }
    static int32_t line(double x1, double y1, double x2, double y2, int8_t style = 1) {
        // The style is passed to the creator through the current attribute, not as an argument. It
        // goes back to 1 afterwards, or the next object built without a style would inherit it.
        state.attributes.current_line_style = style;
        const int32_t p = stamped(test::add_view_line(0, x1, y1, x2, y2));
        state.attributes.current_line_style = 1;
        return p;
    }
    static int32_t wall_line(double x1, double y1, double x2, double y2) {
        return stamped(test::add_view_wall_line(0, x1, y1, x2, y2));
    }
    static int32_t wall_aux_line(double x1, double y1, double x2, double y2) {
        return stamped(test::add_view_wall_aux_line(0, x1, y1, x2, y2));
    }
    static int32_t arc(double cx, double cy, double rx, double ry, float start, float end, int8_t style = 1) {
        state.attributes.current_line_style = style;
        const int32_t p = stamped(test::add_view_arc(0, cx, cy, rx, ry, start, end, 0));
        state.attributes.current_line_style = 1;
        // The style is also written into the finished record, so the arc carries the requested
        // value, -101 for instance, whatever the creator made of the attribute.
        if (auto* r = record_at<tbogendaten>(p)) r->line_style = style;
        return p;
    }
    static void fill_buffer(std::initializer_list<TPointD> points) {
        // The buffer is shared by polygons, splines and gradients. Without the clear, points left
        // by an earlier shape would become part of this one.
        point_buffer_clear();
        for (TPointD q : points) point_buffer_append(q.x, q.y);
    }
    static int32_t polygon(std::initializer_list<TPointD> points, int8_t style = 1) {
        fill_buffer(points);
        state.attributes.current_line_style = style;
        const int32_t p = stamped(test::add_view_polygon());
        state.attributes.current_line_style = 1;
        return p;
    }
    static int32_t spline(std::initializer_list<TPointD> points, int8_t style = 1) {
        fill_buffer(points);
        state.attributes.current_line_style = style;
        const int32_t p = stamped(test::add_view_spline());
        state.attributes.current_line_style = 1;
        return p;
    }
    static int32_t gradient(std::initializer_list<TPointD> points, uint8_t type) {
        fill_buffer(points);
        return stamped(test::add_view_gradient(type, rgb(1, 1, 1), rgb(2, 2, 2), false, false));
    }
    static int32_t bezier(TPointD a, TPointD b, TPointD c, TPointD d, int8_t style = 1) {
        state.attributes.current_line_style = style;
        const int32_t p = stamped(test::add_view_bezier(0, a, b, c, d));
        state.attributes.current_line_style = 1;
        if (auto* r = record_at<Tbezierdaten>(p)) r->line_style = style;
        return p;
    }
    // A dimension with its points stored as given.
    static int32_t dimension(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4,
                             TPointD text_offset = {}) {
        // Fills the record by hand instead of using a creator. The slot and the position are
        // separate numbers, and the object is complete only once object_record_index ties the
        // position to the slot; stamping comes last.
        const int32_t slot = find_free_slot(store.dimension_records, 1);
        const int32_t p = insert_position(kind_dimension);
        tmessdaten& d = store.dimension_records.emplace(slot);
        store.object_record_index[size_t(p)] = slot;
        d.dimension_kind = kind;
        d.p1 = p1;
        d.p2 = p2;
        d.p3 = p3;
        d.p4 = p4;
        d.text_offset = text_offset;
        // No creator has set the layer here, so it is copied from the current one, as a record
        // left on its default layer would fall under different picking rules.
        d.layer = state.layers.current_layer;
        d.sub_layer = state.layers.current_sub_layer;
        return stamped(p);
    }
    static int32_t text(const std::string& s, double x, double y, float height, float angle = 0) {
        return stamped(test::add_view_text(s, "Arial", x, y, height, 0, angle, TextStyleBytes{}, 0));
    }
    static int32_t picture(TPointD a, TPointD b, TPointD c) {
        QImage image(4, 3, QImage::Format_RGB32);
        // QImage leaves the pixels of a new image uninitialised, so they are filled before the
        // image is used.
        image.fill(Qt::red);
        return stamped(test::add_view_bitmap(0, image, a, b, c, 0));
    }
    static int32_t metafile(TPointD a, TPointD b, TPointD c) {
        return stamped(test::add_view_metafile(0, std::string("EMF"), a, b, c));
    }
    // A group start with its stored box.
    static int32_t group_start(const std::string& name = "", TBox box = {}) {
        // The members of the group are the objects added between this call and the matching
        // group_end, so the caller has to pair the two. The box is stored as passed and is not
        // computed from the members.
        const int32_t slot = find_free_slot(store.group_records, 1);
        const int32_t p = insert_position(kind_group_start);
        tgruppendaten& g = store.group_records.emplace(slot);
        store.object_record_index[size_t(p)] = slot;
        g.layer = state.layers.current_layer;
        g.sub_layer = state.layers.current_sub_layer;
        g.name = name;
        g.min_x = box.min_x;
        g.min_y = box.min_y;
        g.max_x = box.max_x;
        g.max_y = box.max_y;
        return stamped(p);
    }
    // A group end is only a position of its kind. It has no record, so no slot is searched or
    // linked.
    static int32_t group_end() { return stamped(insert_position(kind_group_end)); }

    // Moves an object to another layer and sub-layer.
    static void move_to_layer(int32_t p, uint8_t layer, uint8_t sub_layer = 1);
    // Makes an object dead the way undo does: its step above the current one.
    static void undo_object(int32_t p) { set_object_step(p, int8_t(store.undo_step_current + 1)); }

    // Walks the positions upwards, so the result is in ascending order and can be compared with a
    // literal list.
    static std::vector<int32_t> selected_positions() {
        std::vector<int32_t> v;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_selected(p)) v.push_back(p);
        return v;
    }
    static std::vector<int32_t> marked_positions() {
        std::vector<int32_t> v;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (get_object_mark(p)) v.push_back(p);
        return v;
    }
};

inline void PickFixture::move_to_layer(int32_t p, uint8_t layer, uint8_t sub_layer) {
    // One generic lambda serves all the record types, as each has fields named layer and
    // sub_layer. A null record is left alone.
    auto set = [&](auto* r) {
        if (!r) return;
        r->layer = layer;
        r->sub_layer = sub_layer;
    };
    // The record type has to fit the kind, and several kinds share one: splines and gradients are
    // stored as polygon records, wall and hatch lines as line records. A kind not listed here
    // stays on its old layer without any error, as a group end does.
    switch (get_object_kind(p)) {
        case kind_line:
        case kind_wall_aux_line:
        case kind_wall_line:
        case kind_hatch_line:
        case kind_line_variant: set(record_at<TLineData>(p)); break;
        case kind_arc: set(record_at<tbogendaten>(p)); break;
        case kind_polygon:
        case kind_spline:
        case kind_gradient: set(record_at<Tpolygondaten>(p)); break;
        case kind_bezier: set(record_at<Tbezierdaten>(p)); break;
        case kind_dimension: set(record_at<tmessdaten>(p)); break;
        case kind_group_start: set(record_at<tgruppendaten>(p)); break;
        case kind_text: set(record_at<Ttextdaten>(p)); break;
        case kind_flowing_text: set(record_at<Tfliestextdaten>(p)); break;
        case kind_bitmap: set(record_at<TBitmapData>(p)); break;
        case kind_metafile: set(record_at<TMetafileData>(p)); break;
        default: break;
    }
}

}  // namespace zk::test
