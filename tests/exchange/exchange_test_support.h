/*
 * Puts the global store and state into a known condition for exchange tests, fills them with
 * sample objects and turns the result into lists and text that tests can compare. The fixtures
 * build on each other: the base one resets the drawing, the next fixes the view and adds a
 * temporary folder, the last runs the importer and remembers where its objects begin. Drawing and
 * describing both work on the same globals, so a description reads whatever was drawn or imported
 * last. Describing also calls loaders that share the point buffer and the text line arrays, so a
 * test should not expect its own contents there to survive.
 */
#pragma once
// Helpers of the exchange tests: a fresh drawing, the fixture files, the
// objects of the store as a list of kinds, a drawing with one object of
// every kind.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "../files/file_test_support.h"
#include "exchange/cad_import.h"
#include "files/drawing_file_hooks.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/settings/list_helpers.h"
#include "model/settings/message_texts.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "platform/picture.h"
#include "view_lines.h"
#include "test_paths.h"

namespace zk::test {

inline std::string exchange_fixture(const std::string& name) {
    return std::string(ZK_FIXTURES_DIR) + "/exchange/" + name;
}

inline std::string exchange_folder() { return std::string(ZK_FIXTURES_DIR) + "/exchange"; }

inline std::string file_bytes(const std::string& path) {
    QFile f(to_qstring(path));
    // A file that cannot be opened gives the same empty string as an empty file, so a test should
    // check for emptiness before comparing two results.
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), size_t(b.size()));
}

// The kinds of the live objects in drawing order.
inline std::vector<int> live_kinds() {
    std::vector<int> kinds;
    // Positions count from 1 up to and including object_count. Positions that are not live are
    // skipped, so an index in the result is not a store position.
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p)) kinds.push_back(get_object_kind(p));
    return kinds;
}

// The live positions of one kind.
inline std::vector<int32_t> positions_of(TObjectKind kind) {
    std::vector<int32_t> out;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p) && get_object_kind(p) == kind) out.push_back(p);
    return out;
}

// A fresh drawing as the exchange tests start from: one layer, the reader's
// hooks empty, no message waiting, "." as decimal separator.
class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_drawing();
        load_message_texts();
        drawing_file_hooks = DrawingFileHooks{};
        list_helpers.decimal_separator = '.';
        state.display.use_pen_widths = 1;
        // Drained last, so messages raised by the reset steps above do not count as the test's
        // own.
        take_shown_messages();
    }
    void TearDown() override {
        drawing_file_hooks = DrawingFileHooks{};
        list_helpers.decimal_separator = '.';
        // A test may leave the insert mode set in the global state, which outlives the fixture
        // object; clearing it here keeps it from the next test.
        state.ops.insert_mode = 0;
        take_shown_messages();
    }
};

// Files brought into a fresh drawing seen at zoom 1 from the origin, so that
// drawing units are view pixels; the files lie in a folder of their own.
class UnitViewImportTest : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        // Cleared before and after each test, because the flag lives in the global state and would
        // otherwise carry over from one import to the next.
        state.selection.cad_import_pending = 0;
        state.view.zoom_factor = 1;
        state.view.view_origin = {0, 0};
    }
    void TearDown() override {
        state.selection.cad_import_pending = 0;
        ExchangeTest::TearDown();
    }
    // The folder belongs to the fixture object, so files written under this path vanish with it
    // after the test.
    std::string path(const std::string& name) const { return from_qstring(dir.path()) + "/" + name; }
    QTemporaryDir dir;
};

// The CAD import's reading alone, without the scale dialog and the placing:
// import() reads a file, added() lists what the last one brought of a kind.
class CadReadingTest : public UnitViewImportTest {
protected:
    bool import(const std::string& file) {
        // Taken before reading, so that added() can start at the next position: with 4 objects
        // before the import it looks from 5 on. The mark moves on a failed import too, and it
        // holds only while the objects already there keep their positions.
        before = store.object_count;
        return importer.importieren(file);
    }
    std::vector<int32_t> added(TObjectKind kind) const {
        std::vector<int32_t> out;
        for (int32_t p = before + 1; p <= store.object_count; ++p)
            if (is_object_live(p) && get_object_kind(p) == kind) out.push_back(p);
        return out;
    }
    Tdwgdialog importer;
    int32_t before = 0;
};

// A small picture as PNG data.
inline std::string tiny_png() {
    // The width of 3 is what describe_object prints for this picture, as "png 3".
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return encode_png(image, 9);
}

// One object of every kind in one undo step, all on layer 1, sub-layer 1,
// drawn in their own colours (positions in drawing units; view at identity).
inline void draw_every_kind() {
    state.view.zoom_factor = 1;
    state.view.view_origin = {0, 0};
    // All positions below are offsets from the sheet's corner, so the objects land on the sheet
    // wherever its origin lies.
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    // Opened once before the first object; every object below is then stamped into this one step.
    begin_undo_step();
    auto stamp = [](int32_t p) { stamp_new_object(p); };
    // The current attributes are set before the first stamp, so that no object picks up values
    // left by an earlier test.
    state.attributes.current_colour = 0x0000FF;
    state.attributes.current_pen = 2;
    state.attributes.current_line_style = 1;
    stamp(test::add_view_line(0x0000FF, ox + 10, oy + 10, ox + 110, oy + 10));
    // One arc runs the full 0 to 360 with equal radii, the other 0 to 180 with radii 10 and 5, so
    // both the closed and the open elliptical form occur.
    stamp(test::add_view_arc(0x00FF00, ox + 50, oy + 50, 10, 10, 0, 360, 0));
    stamp(test::add_view_arc(0x00FF00, ox + 80, oy + 50, 10, 5, 0, 180, 0));
    // The point buffer is shared and appending continues at point_count, so it goes back to 0
    // before each outline; otherwise the spline would begin with the polygon's three corners.
    store.point_count = 0;
    for (TPointD q : {TPointD{20, 80}, TPointD{40, 80}, TPointD{40, 100}})
        point_buffer_append(ox + q.x, oy + q.y);
    stamp(test::add_view_polygon());
    store.point_count = 0;
    for (TPointD q : {TPointD{60, 80}, TPointD{70, 90}, TPointD{80, 80}, TPointD{90, 95}})
        point_buffer_append(ox + q.x, oy + q.y);
    stamp(test::add_view_spline());
    stamp(test::add_view_bezier(0xFF0000, {ox + 100, oy + 80}, {ox + 110, oy + 70}, {ox + 120, oy + 70},
                            {ox + 130, oy + 80}));
    store.point_count = 0;
    for (TPointD q : {TPointD{140, 80}, TPointD{160, 80}, TPointD{160, 100}, TPointD{140, 100}})
        point_buffer_append(ox + q.x, oy + q.y);
    stamp(test::add_view_gradient(1, 0x0000FF, 0x00FF00, false, false));
    // Emptied so that text left from an earlier dimension does not end up in this one.
    state.tool.measure_text.clear();
    stamp(test::add_view_dimension(2, 0, {ox + 10, oy + 150}, {ox + 60, oy + 150}, {ox + 10, oy + 140},
                               {ox + 60, oy + 140}, {0, 0}));
    stamp(test::add_view_text("Einzeilig", "Arial", ox + 10, oy + 170, 3.5f, 0, 0, TextStyleBytes{}, 0x0000FF));
    // Text lines are filled from index 1. Each style string has one character per letter: eleven
    // for "Erste Zeile", six for "Zweite". A changed text needs a style string of the new length.
    state.text.text_lines[1] = "Erste Zeile";
    state.text.text_line_styles[1] = std::string(11, '0');
    state.text.text_lines[2] = "Zweite";
    state.text.text_line_styles[2] = "111111";
    stamp(test::add_view_flowing_text("Arial", 2, ox + 10, oy + 180, 60, 3.5f, 0, 2, 0x0000FF, 0, 0, 0, 0, 100));
    // Box and name are handed over through the global state, so both must be set before the group
    // start is inserted. The box spans the same corners as the line inside the group.
    state.selection.selection_box = TBox{ox + 200, oy + 10, ox + 220, oy + 30};
    state.attributes.next_group_name = "Gruppe";
    stamp(insert_group_start());
    stamp(test::add_view_line(0x0000FF, ox + 200, oy + 10, ox + 220, oy + 30));
    stamp(insert_group_end());
    // Comes after the group end is in place, since the position passed is the last one in the
    // store.
    update_group_box(store.object_count);
    const int32_t wall = test::add_view_line(0x0000FF, ox + 10, oy + 200, ox + 100, oy + 200);
    // Wall, auxiliary and hatch lines are made as plain lines and given their kind before
    // stamping, so the stamp already sees the final kind.
    set_object_kind(wall, kind_wall_line);
    stamp(wall);
    const int32_t aux = test::add_view_line(0x0000FF, ox + 10, oy + 205, ox + 100, oy + 205);
    set_object_kind(aux, kind_wall_aux_line);
    stamp(aux);
    const int32_t hatch = test::add_view_line(0x0000FF, ox + 10, oy + 210, ox + 100, oy + 210);
    set_object_kind(hatch, kind_hatch_line);
    stamp(hatch);
    // The three corners span 30 by 20 units, the same 3:2 proportion as the picture.
    stamp(test::add_view_bitmap_from_stream(0, tiny_png(), {ox + 150, oy + 150}, {ox + 180, oy + 150},
                                        {ox + 150, oy + 170}, 0));
    // The name stays in the global state until cleared, and a group made later in the test would
    // find it there.
    state.attributes.next_group_name.clear();
}

}  // namespace zk::test

namespace zk::test {

// One line per live object: its kind, layer, pen, line style, colour and
// geometry (drawing units, four decimals), for comparing two drawings.
inline std::string describe_object(int32_t p, bool with_sub_layer = true) {
    char buffer[512];
    TColor colour = 0;
    // An object without a colour of its own prints -1, which keeps it apart from black, whose
    // value is 0.
    const bool coloured = get_object_colour(p, colour);
    std::string s;
    // Without sub-layers a 0 is printed instead, so two drawings that differ only there compare
    // equal.
    std::snprintf(buffer, sizeof buffer, "kind %d layer %d sub %d pen %d style %d colour %lld", get_object_kind(p),
                  get_object_layer(p), with_sub_layer ? get_object_sub_layer(p) : 0, get_object_pen(p),
                  get_object_line_style(p), coloured ? (long long)colour : -1LL);
    s = buffer;
    auto add = [&](double v) {
        // Rounding to four decimals hides small conversion differences: 12.34561 and 12.34564 both
        // print as 12.3456.
        std::snprintf(buffer, sizeof buffer, " %.4f", v);
        s += buffer;
    };
    double a = 0, b = 0, c = 0, d = 0;
    float f1 = 0, f2 = 0, f3 = 0;
    TPointD q[4];
    switch (get_object_kind(p)) {
        case kind_line:
        case kind_hatch_line:
        case kind_wall_line:
        case kind_wall_aux_line:
            get_line_points(p, a, b, c, d);
            for (double v : {a, b, c, d}) add(v);
            break;
        case kind_arc:
            get_arc_geometry(p, a, b, c, d, f1, f2, f3);
            for (double v : {a, b, c, d, double(f1), double(f2), double(f3)}) add(v);
            s += " hatch " + get_shape_hatch(p);
            break;
        case kind_polygon:
        case kind_spline:
        case kind_gradient: {
            // The loader replaces the contents of the shared point buffer and returns the number
            // of points, which are read from index 0.
            const int n = load_polygon_to_point_buffer(p);
            for (int i = 0; i < n; ++i) {
                add(store.point_buffer_x[size_t(i)]);
                add(store.point_buffer_y[size_t(i)]);
            }
            s += " hatch " + get_shape_hatch(p);
            break;
        }
        case kind_bezier:
            get_bezier_points(p, q[0], q[1], q[2], q[3]);
            for (const TPointD& r : q) {
                add(r.x);
                add(r.y);
            }
            break;
        case kind_dimension:
            // If no dimension record is found, the line ends after the common attributes.
            if (const tmessdaten* m = record_at<tmessdaten>(p)) {
                for (double v : {m->p1.x, m->p1.y, m->p2.x, m->p2.y, m->p3.x, m->p3.y, m->p4.x, m->p4.y}) add(v);
                s += " kind " + std::to_string(m->dimension_kind) + " text " + m->number_text;
            }
            break;
        case kind_text: {
            std::string text;
            get_text_position_and_string(p, a, b, text);
            add(a);
            add(b);
            s += " " + text;
            break;
        }
        case kind_flowing_text: {
            int n = 0;
            TFlowingTextAttributes t;
            get_flowing_text_attributes(p, t);
            // Puts the lines into the shared text arrays, from index 1, and their number into n;
            // the loop below must read them before another call replaces them.
            get_flowing_text_lines(p, a, b, n);
            add(a);
            add(b);
            add(t.height);
            add(t.box_width);
            add(t.angle);
            s += " " + t.font_name + " align " + std::to_string(t.alignment);
            for (int i = 1; i <= n; ++i)
                s += " [" + state.text.text_lines[size_t(i)] + "|" + state.text.text_line_styles[size_t(i)] + "]";
            break;
        }
        case kind_group_start: {
            TBox box;
            get_group_box(p, box);
            for (double v : {box.min_x, box.min_y, box.max_x, box.max_y}) add(v);
            // The name is read from the state straight after the box query, before another query
            // can replace it.
            s += " " + state.selection.queried_group_name;
            break;
        }
        case kind_bitmap: {
            std::string png;
            uint8_t mode = 0;
            get_bitmap_object_stream(p, png, q[0], q[1], q[2], mode);
            for (int i = 0; i < 3; ++i) {
                add(q[i].x);
                add(q[i].y);
            }
            // Only the decoded width stands for the picture, so re-encoded data of the same width
            // compares equal, and so would another picture that wide.
            s += " png " + std::to_string(decode_picture(png).width());
            break;
        }
        // Kinds without a case are described by their common attributes alone.
        default: break;
    }
    return s;
}

inline std::vector<std::string> describe_drawing(bool with_sub_layer = true) {
    std::vector<std::string> out;
    // Store order is kept and dead positions drop out, so two drawings match even when one has
    // gaps from deleted objects.
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p)) out.push_back(describe_object(p, with_sub_layer));
    return out;
}

}  // namespace zk::test
