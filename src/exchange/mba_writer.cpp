/*
 * Turns the drawing in the store into MBA text and, on request, puts that text on disk. One pass
 * writes the header, the layer block and the dimension settings, then walks the objects in store
 * order and ends with "Z". Colour, layer, sub-layer, pen and line style go out as records of their
 * own only when they change, so the `last_..._` members must match what was written last. Layers
 * in use are marked before the layer block is written, because that block and the layer numbers of
 * the objects both rest on the marks. Texts and curves pass through shared buffers in `state` and
 * `store`, which the export overwrites.
 */
#include "exchange/mba_writer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

#include <QFileInfo>

#include "exchange/dimension_export.h"
#include "exchange/import_run.h"
#include "files/drawing_file_hooks.h"
#include "files/drawing_writer.h"
#include "model/geometry/curves.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/message.h"

namespace zk {

namespace {

constexpr double deg = std::numbers::pi / 180.0;

// Gives nullptr for a kind without a text of its own, a wall's outline line among them. write_all
// still counts such an object as failed but shows no message for it.
const char* kind_message(TObjectKind kind) {
    switch (kind) {
        case kind_line: return "Fehler beim Exportieren von Linien aufgetreten!";
        case kind_arc: return "Fehler beim Exportieren von Bögen aufgetreten!";
        case kind_polygon: return "Fehler beim Exportieren von Polygonen aufgetreten!";
        case kind_spline: return "Fehler beim Exportieren von Splines aufgetreten!";
        case kind_bezier: return "Fehler beim Exportieren von Bezier-Splines aufgetreten!";
        case kind_dimension: return "Fehler beim Exportieren von Vermaßungen aufgetreten!";
        case kind_text: return "Fehler beim Exportieren von Text aufgetreten!";
        case kind_flowing_text: return "Fehler beim Exportieren von FliesText aufgetreten!";
        default: return nullptr;
    }
}

// Counts characters, not bytes, because a style string holds one digit per character: "Bö" has
// three bytes in UTF-8 but needs two digits.
size_t character_count(std::string_view utf8) {
    size_t n = 0;
    for (size_t i = 0; i < utf8.size(); i += utf8_sequence_length(static_cast<unsigned char>(utf8[i]))) ++n;
    return n;
}

// Removes the character that starts at byte `at` of the line and its style digit.
void remove_character(std::string& line, std::string& style, size_t at) {
    // The byte position has to become a character position before the style digit can be found. In
    // "aö\r" the CR lies at byte 3 but is character 2, so style digit 2 goes with it.
    size_t index = 0;
    for (size_t i = 0; i < at; i += utf8_sequence_length(static_cast<unsigned char>(line[i]))) ++index;
    // Erases a single byte, so `at` must point at a one-byte character; the callers here pass the
    // position of a CR.
    line.erase(at, 1);
    if (index < style.size()) style.erase(index, 1);
}

// Sets a program-wide flag for the time of the writing.
class FlagScope {
public:
    FlagScope(uint8_t& flag, uint8_t value) : flag_(flag), saved_(flag) { flag = value; }
    // Puts back the value found at the start rather than 0, so a flag that was already set stays
    // set. As a destructor it also runs when an exception leaves write_all.
    ~FlagScope() { flag_ = saved_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    uint8_t& flag_;
    uint8_t saved_;
};

}  // namespace

MbaWriter::MbaWriter(MbaExportScope scope, bool utf8)
    : scope_(scope), origin_x_(state.sheet.sheet_origin_x), origin_y_(state.sheet.sheet_origin_y) {
    // Has to be set before the first line is written, since MbaText chooses the coding line by
    // line.
    out_.keep_utf8 = utf8;
}

// ---- header -----------------------------------------------------------------------------

void MbaWriter::write_header() {
    out_.line("MB");
    out_.line("V 2.00");
    out_.line("Blattformat");
    out_.integer(state.sheet.sheet_width);
    out_.integer(state.sheet.sheet_height);
    out_.line("Stifte");
    out_.integer(24);
    // The widths are stored as ten-thousandths and counted from 1: a stored 2500 goes out as 0.25.
    for (int k = 1; k <= 24; ++k) out_.exact(double(state.sheet.pen_widths[size_t(k)]) / 10000.0);
}

// Notes which layers and sub-layers hold live objects. Only the whole-drawing export needs this,
// since the other scopes write one layer and do not leave out unused entries. It must run before
// write_layer_entries, written_layer and written_sub_layer, which all read the marks.
void MbaWriter::mark_used_layers() {
    if (scope_ != MbaExportScope::whole_drawing) return;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        // A group end does not make its layer count as used; write_all gives it the layer of the
        // object before it.
        if (!is_object_live(p) || get_object_kind(p) == kind_group_end) continue;
        const uint8_t l = get_object_layer(p), s = get_object_sub_layer(p);
        // Numbers outside the tables are passed over, as they would index beyond the mark arrays.
        if (l < 1 || l > layer_count || s < 1 || s > sub_layer_count) continue;
        layer_used_[l] = true;
        sub_layer_used_[l][s] = true;
    }
}

void MbaWriter::write_layer_entries() {
    const LayersPart& t = state.layers;
    out_.line("Planteile");
    out_.integer(t.layer_display_mode);
    auto layer_head = [&](int l) {
        out_.line(t.layer_names[size_t(l)]);
        out_.boolean(t.layer_visible[size_t(l)] != 0);
        const double own = t.layer_scales[size_t(l)];
        // A layer scale of 0 stands for no scale of its own; the drawing's scale is written in its
        // place.
        out_.exact(own != 0 ? own : state.sheet.drawing_scale);
        out_.integer(t.sub_layer_display_modes[size_t(l)]);
    };
    if (scope_ == MbaExportScope::whole_drawing) {
        // Only a list of all 64 entries ends without its empty line: a
        // drawing that names every layer but leaves some unused needs it too.
        int layers_written = 0;
        bool layers_ended = false;
        for (int l = 1; l <= layer_count; ++l) {
            const std::string& name = t.layer_names[size_t(l)];
            // A named layer without objects is left out and the later ones move up. written_layer
            // must skip the same layers, or objects would land on the wrong entry.
            if (!layer_used_[size_t(l)] && !name.empty()) continue;
            if (name.empty()) {
                out_.line("");
                layers_ended = true;
                break;
            }
            layer_head(l);
            // Always the first entry: the stored active sub-layer is a number in the full list and
            // need not fit the shortened one written here.
            out_.integer(1);
            int subs_written = 0;
            bool subs_ended = false;
            for (int s = 1; s <= sub_layer_count; ++s) {
                const std::string& sub = t.sub_layer_names[size_t(l)][size_t(s)];
                // Same rule as for the layers: a named but unused sub-layer is dropped, and
                // written_sub_layer counts without it.
                if (!sub_layer_used_[size_t(l)][size_t(s)] && !sub.empty()) continue;
                out_.line(sub);
                if (sub.empty()) {
                    subs_ended = true;
                    break;
                }
                out_.boolean(t.sub_layer_visible[size_t(l)][size_t(s)] != 0);
                ++subs_written;
            }
            // The empty line closes the sub-layer list. It is left out when an empty name has
            // already served as that line, or when the list is full and needs no end mark.
            if (!subs_ended && subs_written < sub_layer_count) out_.line("");
            ++layers_written;
        }
        if (!layers_ended && layers_written < layer_count) out_.line("");
        return;
    }
    // The clamp keeps the index inside the tables even if the current layer is out of range, 0 for
    // example.
    const int l = std::clamp<int>(t.current_layer, 1, layer_count);
    layer_head(l);
    out_.integer(t.layer_active_sub_layer[size_t(l)]);
    if (scope_ == MbaExportScope::current_layer) {
        // Here every sub-layer up to the first empty name is written, used or not, so the objects
        // keep their sub-layer numbers unchanged.
        for (int s = 1; s <= sub_layer_count; ++s) {
            const std::string& sub = t.sub_layer_names[size_t(l)][size_t(s)];
            out_.line(sub);
            if (sub.empty()) break;
            out_.boolean(t.sub_layer_visible[size_t(l)][size_t(s)] != 0);
        }
        // Ends the layer list after its one entry. The sub-layer list was closed by its empty name
        // or is full.
        out_.line("");
        return;
    }
    const int s = std::clamp<int>(t.current_sub_layer, 1, sub_layer_count);
    out_.line(t.sub_layer_names[size_t(l)][size_t(s)]);
    out_.boolean(t.sub_layer_visible[size_t(l)][size_t(s)] != 0);
    // Two empty lines: the first closes the list of one sub-layer, the second the list of one
    // layer.
    out_.line("");
    out_.line("");
}

void MbaWriter::write_settings() {
    const TCurrentDimensionSettings& d = state.dimension.current_dimension_settings;
    out_.integer(1);
    out_.integer(1);
    out_.line("Bemassung");
    // The unit is taken as a signed byte, so a value of 255 goes out as -1.
    out_.integer(int8_t(state.sheet.display_unit));
    out_.exact(state.sheet.display_unit_factor);
    out_.boolean(d.plus_minus_sign);
    out_.boolean(d.tolerance_not_raised);
    out_.boolean(d.approx_sign);
    out_.number(state.sheet.drawing_scale);
    out_.boolean(d.show_unit);
    out_.boolean(d.decimal_imperial);
    out_.boolean(d.radius_prefix);
    out_.boolean(d.diameter_d_prefix);
    out_.boolean(d.diameter_sign);
    out_.boolean(d.degree_sign);
    out_.line("***Daten***");
}

// ---- layer numbers as written --------------------------------------------------------------

uint8_t MbaWriter::written_layer(uint8_t layer) const {
    // The position of a layer in the written list: its own number less the unused layers before
    // it. With layers 1, 3 and 5 in use, layer 5 loses 2 and 4 and becomes 3. A scope of one layer
    // has one entry, hence 1.
    if (scope_ != MbaExportScope::whole_drawing) return 1;
    int n = layer;
    for (int l = 1; l < layer && l <= layer_count; ++l)
        if (!layer_used_[size_t(l)]) --n;
    // Layer 0 would otherwise go out as 0, while the entries count from 1.
    return uint8_t(std::max(n, 1));
}

uint8_t MbaWriter::written_sub_layer(uint8_t layer, uint8_t sub_layer) const {
    if (scope_ == MbaExportScope::current_sub_layer) return 1;
    // For a single layer the list was written without gaps, so the number stands. A layer outside
    // the tables has no marks to look up, and its sub-layer number is passed on as it is.
    if (scope_ == MbaExportScope::current_layer || layer < 1 || layer > layer_count) return sub_layer;
    int n = sub_layer;
    for (int s = 1; s < sub_layer && s <= sub_layer_count; ++s)
        if (!sub_layer_used_[layer][size_t(s)]) --n;
    return uint8_t(std::max(n, 1));
}

// ---- record writers ------------------------------------------------------------------------

void MbaWriter::write_pen_and_style_marker(uint8_t pen) {
    // The pen passed in may differ from the object's own. Keeping `last_pen_` up to date makes
    // write_all write the pen again when the next object needs another one.
    if (pen != last_pen_) {
        out_.line("P");
        out_.integer(pen);
        last_pen_ = pen;
    }
    if (last_style_marker_ != 0) {
        out_.line("S");
        out_.integer(object_style_);
        last_style_marker_ = 0;
    }
}

void MbaWriter::write_mba_line(uint8_t pen, double x1, double y1, double x2, double y2) {
    write_pen_and_style_marker(pen);
    out_.line("L");
    out_.number(sx(x1));
    out_.number(sy(y1));
    out_.number(sx(x2));
    out_.number(sy(y2));
}

void MbaWriter::move_anchor(double& x, double& y, double height, double angle) const {
    // Shifts the anchor of a turned text; the angle is in degrees, and 0 changes nothing. For
    // height 10 and 90 degrees, x grows by 10 and y shrinks by (0.7071 + 1) × 10 × 0.7071, about
    // 12.07.
    if (angle == 0) return;
    const double a = angle * deg;
    const double half = std::sin(a / 2);
    x += height * std::sin(a);
    y -= (half + 1) * height * half;
}

void MbaWriter::write_text_line(std::string line, std::string style, bool own_carriage_returns) {
    if (line == "G") {
        // A line "G" would start a group where a reader resynchronises.
        line = "G ";
        // The added blank needs a digit too, since the style holds one per character.
        style += '0';
    }
    if (own_carriage_returns) {
        // A one-line text's CRs are characters of its own: they go as their
        // escapes (the readers say that a flowing text cannot keep them).
    } else if (!line.empty() && line.back() == '\r') {
        // At most one CR is removed per line, the one at the end before any other: "a\rb\r"
        // becomes "a\rb".
        remove_character(line, style, line.size() - 1);
    } else if (const size_t cr = line.find('\r'); cr != std::string::npos) {
        remove_character(line, style, cr);
    }
    out_.styled_line(line, std::move(style));
}

void MbaWriter::write_mba_text(const std::string& text, const std::string& font_name, double x, double y,
                               double height, double angle) {
    state.text.text_lines[1] = text;
    state.text.text_line_styles[1] = std::string(character_count(text), '0');
    // The width a reader gives a left-aligned text, so that others keep their place too.
    const int32_t width = flowing_text_box_width(1, font_name, height, angle, 1.57, 1.1);
    move_anchor(x, y, height, angle);
    out_.line("D");
    out_.number(sx(x));
    out_.number(sy(y));
    out_.number(height);
    out_.number(width);
    out_.number(angle);
    out_.line(font_name);
    // The alignment is no parameter: whatever `state.text` holds at the time of the call is
    // written.
    out_.integer(state.text.text_alignment);
    out_.integer(1);
    write_text_line(state.text.text_lines[1], state.text.text_line_styles[1], true);
}

// Only a full circle from exactly 0 to 360 with equal radii becomes a "B" record. Ellipses,
// partial arcs and full turns that start elsewhere are written as an "F" polyline of chords.
void MbaWriter::write_mba_arc(uint8_t pen, bool filled, double cx, double cy, double rx, double ry, double start,
                              double end, double rotation) {
    write_pen_and_style_marker(pen);
    if (start == 0 && end == 360 && rx == ry) {
        out_.line("B");
        out_.number(sx(cx));
        out_.number(sy(cy));
        out_.number(four_decimals_inside(rx));
        out_.number(four_decimals_inside(ry));
        out_.number(start);
        out_.number(end);
        out_.number(rotation);
        return;
    }
    const double r = rotation * deg;
    // The point at angle t, with y growing downwards. Without rotation, t = 90 gives (cx, cy −
    // ry); with a rotation of 90, t = 0 gives (cx, cy − rx).
    auto at = [&](double t, double& x, double& y) {
        const double c = std::cos(t * deg), s = std::sin(t * deg);
        x = cx + std::cos(r) * rx * c + std::sin(r) * (-ry * s);
        y = cy + std::cos(r) * (-ry * s) - std::sin(r) * rx * c;
    };
    // π(rx + ry) approximates the circumference, so the step aims at chords about one unit long.
    // Radius 10 gives 62.8 and a step of 5.7 degrees; radius 100 would give 0.57 and is held at 1.
    // A tiny or non-finite length ends at 20 degrees, so the loop below always has a usable step.
    const double length = std::numbers::pi * (std::fabs(rx) + std::fabs(ry));
    double step = length < 1 || !std::isfinite(length) ? 360.0 : 360.0 / length;
    step = std::clamp(step, 1.0, 20.0);
    const bool whole_turn = end - start == 360;
    std::vector<TPointD> points;
    points.reserve(size_t(std::min(400.0, 360.0 / step + 6)));
    // A filled part of a turn is a slice: its outline starts at the centre and returns there at
    // the end.
    if (filled && !whole_turn) points.push_back({cx, cy});
    TPointD q;
    at(start, q.x, q.y);
    points.push_back(q);
    // Inner points up to and including the first one not below end − step.
    // An arc shorter than one step has none: its end follows its start, so
    // that no point lies beyond the end.
    for (int k = 1; k <= 400 && start + step < end; ++k) {
        // From 0 to 90 in steps of 20 this gives 20, 40, 60 and 80; 80 is not below 70, so the
        // loop stops and 90 follows as the end. Multiplying by k keeps rounding errors from adding
        // up.
        const double t = start + k * step;
        at(t, q.x, q.y);
        points.push_back(q);
        if (!(t < end - step)) break;
    }
    at(end, q.x, q.y);
    points.push_back(q);
    // A filled full turn repeats its first point exactly, as the sine and cosine of 0 and 360
    // degrees can differ in the last digits.
    if (filled) points.push_back(whole_turn ? points.front() : TPointD{cx, cy});
    out_.line("F");
    out_.integer(int64_t(points.size()));
    for (const TPointD& p : points) {
        out_.number(sx(p.x));
        out_.number(sy(p.y));
    }
}

// ---- objects --------------------------------------------------------------------------------

void MbaWriter::write_point_buffer(int n) {
    // The caller must have loaded at least n points into the store's point buffer, which counts
    // from 0.
    out_.line("F");
    out_.integer(n);
    for (int i = 0; i < n; ++i) {
        out_.number(sx(store.point_buffer_x[size_t(i)]));
        out_.number(sy(store.point_buffer_y[size_t(i)]));
    }
}

namespace {

// The share of a curve's size its exported chords keep to: with the four
// decimals of the file and the steps of a fine drawing, well within 0.1 %.
constexpr double export_curve_share = 0.5e-3;

}  // namespace

// Writes a spline or Bezier curve as an "F" polyline. Both kinds put their control points into the
// shared point buffer, four for a Bezier, and the same calculation turns them into curve points.
// If it yields nothing, a curve without points counts as done with no record, while one with
// points is reported as failed.
bool MbaWriter::write_sampled_curve(int32_t p, bool bezier) {
    int32_t count = 0;
    if (bezier) {
        TPointD q[4];
        if (!get_bezier_points(p, q[0], q[1], q[2], q[3])) return false;
        for (int i = 0; i < 4; ++i) {
            store.point_buffer_x[size_t(i)] = q[i].x;
            store.point_buffer_y[size_t(i)] = q[i].y;
        }
        count = 4;
    } else {
        if (!record_at<Tpolygondaten>(p)) return false;
        count = load_polygon_to_point_buffer(p);
    }
    // The curve as the renderer draws it, each arc in steps by its own
    // bend, from its first point to its last.
    if (!compute_quadratic_curve_within(count, export_curve_share)) return count == 0;
    // As the file holds them: a point that rounds to the one before it
    // would stand twice.
    curve_points_.clear();
    // The curve points count from 1, unlike the point buffer.
    for (int32_t i = 1; i <= state.curve.curve_point_count; ++i) {
        const TPointD q{sx(state.curve.curve_points_x[size_t(i)]), sy(state.curve.curve_points_y[size_t(i)])};
        // Only neighbours are compared, so a closed curve keeps its last point although it equals
        // the first.
        if (curve_points_.empty() || !(q == curve_points_.back())) curve_points_.push_back(q);
    }
    // A curve that is one point keeps its place as a polyline of no length.
    if (curve_points_.size() == 1) curve_points_.push_back(curve_points_.front());
    out_.line("F");
    out_.integer(int64_t(curve_points_.size()));
    for (const TPointD& q : curve_points_) {
        out_.number(q.x);
        out_.number(q.y);
    }
    return true;
}

bool MbaWriter::write_single_line_text(int32_t p) {
    double x = 0, y = 0;
    std::string text, font;
    float height = 0, second = 0, angle = 0;
    TextStyleBytes style;
    // Everything is read before the first line goes out, so a text that cannot be read leaves no
    // half record behind.
    if (!get_text_position_and_string(p, x, y, text) || !get_text_attributes(p, font, height, second, angle, style))
        return false;
    out_.line("T");
    out_.number(sx(x));
    out_.number(sy(y));
    out_.number(height);
    out_.number(second);
    out_.number(angle);
    out_.boolean(style.bold);
    out_.boolean(style.italic);
    out_.boolean(style.underline);
    for (uint8_t b : style.extra) out_.boolean(b);
    out_.line(text);
    out_.line(font);
    return true;
}

bool MbaWriter::write_flowing_text(int32_t p) {
    TFlowingTextAttributes a;
    double x = 0, y = 0;
    int n = 0;
    // get_flowing_text_lines leaves the lines and their styles in the shared text buffer, from
    // which the loop below writes them.
    if (!get_flowing_text_attributes(p, a) || !get_flowing_text_lines(p, x, y, n)) return false;
    // An empty text gets no record but counts as written, so no error is shown for it.
    if (n <= 1 && state.text.text_lines[1].empty()) return true;
    move_anchor(x, y, a.height, a.angle);
    out_.line("D");
    out_.number(sx(x));
    out_.number(sy(y));
    out_.number(a.height);
    out_.number(a.box_width);
    out_.number(a.angle);
    out_.line(a.font_name);
    out_.integer(a.alignment);
    out_.integer(n);
    // write_text_line takes copies, so removing a CR or adding a blank leaves the buffer as it
    // was. The loop must write exactly the n lines announced above.
    for (int i = 1; i <= n; ++i) write_text_line(state.text.text_lines[size_t(i)], state.text.text_line_styles[size_t(i)]);
    return true;
}

// Returns false when an object's data cannot be read, which write_all counts as a failure. Kinds
// without a record return true, so they raise no error.
bool MbaWriter::write_object(int32_t p) {
    switch (get_object_kind(p)) {
        // A wall's outline lines are what the wall looks like: the DXF needs them.
        case kind_wall_line:
        case kind_line: {
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (!get_line_points(p, x1, y1, x2, y2)) return false;
            out_.line("L");
            out_.number(sx(x1));
            out_.number(sy(y1));
            out_.number(sx(x2));
            out_.number(sy(y2));
            return true;
        }
        case kind_arc: {
            double cx = 0, cy = 0, rx = 0, ry = 0;
            float start = 0, end = 0, rotation = 0;
            if (!get_arc_geometry(p, cx, cy, rx, ry, start, end, rotation)) return false;
            // A negative line style marks the arc as filled.
            write_mba_arc(get_object_pen(p), get_object_line_style(p) < 0, cx, cy, rx, ry, start, end, rotation);
            return true;
        }
        case kind_polygon: {
            if (!record_at<Tpolygondaten>(p)) return false;
            write_point_buffer(load_polygon_to_point_buffer(p));
            return true;
        }
        case kind_spline: return write_sampled_curve(p, false);
        case kind_bezier: return write_sampled_curve(p, true);
        case kind_dimension: return write_dimension_mba(*this, p);
        case kind_text: return write_single_line_text(p);
        case kind_flowing_text: return write_flowing_text(p);
        default: return true;  // no record of its own
    }
}

int MbaWriter::write_all() {
    FlagScope io(state.ops.file_io_active, 1);
    FlagScope dxf(state.ops.dxf_export_running, 1);
    int failed = 0;
    write_header();
    mark_used_layers();
    write_layer_entries();
    write_settings();
    call_hook(drawing_file_hooks.status_text, std::string("  Exportieren..."));
    call_hook(drawing_file_hooks.progress, 0, 0, true);
    int last_percent = -1;
    // Kept outside the loop for the group ends, which take the layer and sub-layer of the live
    // object before them, or the current ones if none came yet.
    uint8_t layer = state.layers.current_layer, sub_layer = state.layers.current_sub_layer;
    const int32_t n = store.object_count;
    for (int32_t p = 1; p <= n; ++p) {
        position_ = p;
        if (!is_object_live(p)) continue;
        const TObjectKind kind = get_object_kind(p);
        if (kind != kind_group_end) {
            layer = get_object_layer(p);
            sub_layer = get_object_sub_layer(p);
            if (scope_ != MbaExportScope::whole_drawing && layer != state.layers.current_layer) continue;
            if (scope_ == MbaExportScope::current_sub_layer && sub_layer != state.layers.current_sub_layer) continue;
        }
        const int percent = int(std::nearbyint(double(p) / double(n) * 100.0));
        // The hooks run only when the whole percentage changes, so even a very large drawing
        // causes about a hundred calls. Objects outside the scope have already been passed over
        // and do not move the display.
        if (percent != last_percent) {
            last_percent = percent;
            call_hook(drawing_file_hooks.progress, percent, p, true);
            call_hook(drawing_file_hooks.process_events);
        }
        const TColor colour = get_object_draw_colour(p);
        if (int64_t(colour) != last_colour_) {
            out_.line("C");
            out_.integer(colour);
            last_colour_ = colour;
        }
        const int e = written_sub_layer(layer, sub_layer);
        if (e != last_sub_layer_) {
            out_.line("E");
            out_.integer(e);
            last_sub_layer_ = e;
        }
        const int h = written_layer(layer);
        if (h != last_layer_) {
            out_.line("H");
            out_.integer(h);
            last_layer_ = h;
        }
        const uint8_t pen = get_object_pen(p);
        if (pen != last_pen_) {
            out_.line("P");
            out_.integer(pen);
            last_pen_ = pen;
        }
        // Must be set before write_object, because write_pen_and_style_marker reads it while the
        // object is being written.
        object_style_ = get_object_line_style(p);
        if (object_style_ != last_style_marker_) {
            out_.line("S");
            out_.integer(object_style_);
            last_style_marker_ = object_style_;
        }
        bool ok = false;
        // An exception from one object makes only that object fail; the loop goes on with the
        // next.
        try {
            ok = write_object(p);
        } catch (const std::exception&) {
            ok = false;
        }
        if (!ok) {
            ++failed;
            if (const char* m = kind_message(kind)) show_message(m, MessageKind::Error);
        }
    }
    out_.line("Z");
    call_hook(drawing_file_hooks.status_text, std::string());
    call_hook(drawing_file_hooks.progress, 0, 0, false);
    return failed;
}

// Gives back the text even when objects failed; the caller learns their number through
// `failed_objects`.
std::string encode_mba(MbaExportScope scope, int& failed_objects, bool utf8) {
    MbaWriter writer(scope, utf8);
    failed_objects = writer.write_all();
    return writer.bytes();
}

bool write_mba_file(const std::string& path, MbaExportScope scope) {
    int failed = 0;
    // Asked before the writing, so that the failure message can tell whether a file stood there
    // beforehand.
    const bool old_file_exists = QFileInfo::exists(to_qstring(path));
    // The whole text is built in memory first, so an exception during the export leaves an
    // existing file untouched.
    const std::string bytes = encode_mba(scope, failed);
    int error = 0;
    if (!write_file_atomically(path, bytes, &error)) {
        show_message(save_failed_text_of(path, error, old_file_exists), MessageKind::Error);
        return false;
    }
    // True means that the file was written. Objects that failed do not change this; write_all has
    // shown its messages for them.
    return true;
}

}  // namespace zk
