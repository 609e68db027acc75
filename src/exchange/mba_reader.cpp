/*
 * Reads a line-based drawing that starts with "MB" into the shared drawing state. The header comes
 * first and fills sheet, layers and dimension settings; then run takes one record letter at a time
 * and hands it to record, whose readers consume the lines that belong to it. Some letters only
 * change run_.attributes, which later objects are made with. Object readers take in all their
 * lines before they decide whether to create anything, so the position in the file stays right. A
 * file that ends early or has an impossible count reaches run as an exception and ends in its
 * report.
 */
#include "exchange/mba_reader.h"

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QFileInfo>

#include "exchange/mba_text.h"
#include "model/edits/creators.h"
#include "model/settings/message_texts.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/message.h"

namespace zk {

namespace {

// These two header texts change how records are read: the first lets record_dimension keep a
// dimension's text, the second gives empty lines in record_flowing_text a special form.
const char* const version_2 = "V 2.00";
const char* const version_parameter = "***Parameter***";

// Static, so the text outlives the reader and mba_version_text can hand out a reference to it. The
// next header read overwrites it.
std::string& version_text() {
    static std::string v;
    return v;
}

// Exactly one character is required: "L" is a record, "L1" is not, and run skips such a line.
bool is_record_letter(const std::string& line) {
    return line.size() == 1 && mba_record_letters.find(line[0]) != std::string_view::npos;
}

// Clamping comes before the narrowing: 200 becomes 127, where a bare conversion to eight bits
// would give -56.
int8_t clamp_style(int64_t v) { return int8_t(std::clamp<int64_t>(v, -128, 127)); }

// The line name part of a picture path written on any system.
std::string name_part(const std::string& path) {
    // Both separators are looked for, whatever system this runs on: "plans\logo.bmp" and
    // "plans/logo.bmp" both give "logo.bmp".
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

class MbaReader {
public:
    MbaReader(std::string_view bytes, std::string folder)
        : in_(bytes), folder_(std::move(folder)), run_(system_texts.progress_import) {
        in_.whole_lines_only();
    }

    ImportOutcome run();

private:
    void read_header();
    void read_layer_block();
    void read_settings_block();
    bool record(const std::string& letter);

    // A length or angle of a record. One that is NaN or infinite, or lies
    // beyond the drawing's range, leaves the record's object out: the record
    // is read to its end and counted (a value that is no number at all
    // still marks the file as damaged).
    double value() { return checked(0, true); }
    // A coordinate: the file's value from the sheet's corner, checked where
    // it lands in the drawing.
    double coordinate(double origin) { return checked(origin, true); }
    // A value the record carries but nothing here uses: read, not checked.
    void unused_number() {
        double v = 0;
        in_.number(v);
    }
    // Reads one number, shifts it by origin and notes a fault instead of stopping, so the caller
    // can read on to the record's end. An unreadable value replaces an earlier beyond_range, but
    // not the other way round, so each object is counted under one reason. With in_range false the
    // caller must test the range itself.
    double checked(double origin, bool in_range) {
        double v = 0;
        if (in_.number(v) == MbaNumber::not_finite) {
            fault_ = Fault::unreadable;
            return 0;
        }
        v += origin;
        if (in_range && !usable_coordinate(v) && fault_ == Fault::none) fault_ = Fault::beyond_range;
        return v;
    }
    // The object of the record just read is left out when one of its values
    // was; true then, and it is counted.
    bool left_out() {
        // The fault is cleared here, so a reader that uses value or coordinate must call this once
        // after its last line. Otherwise the fault would pass to the next record and drop a sound
        // object.
        const Fault f = fault_;
        fault_ = Fault::none;
        if (f == Fault::unreadable) ++left_out_.unreadable;
        if (f == Fault::beyond_range) ++left_out_.beyond_range;
        return f != Fault::none;
    }
    // A header number that is none, or infinite, counts as not given.
    double header_number(double otherwise) {
        double v = 0;
        return in_.number(v) == MbaNumber::finite ? v : otherwise;
    }
    TPointD point() {
        const double x = coordinate(ox_);
        const double y = coordinate(oy_);
        return {x, y};
    }
    void read_points(int64_t n);
    // Called before the points are read, because read_points writes to the shared buffer without a
    // test of its own. A count equal to the capacity is accepted, since the indexes run from 0 to
    // n - 1.
    void check_count(int64_t n) const {
        if (n < 0 || n > int64_t(point_buffer_capacity)) throw MbaDefect("count out of range");
    }
    // The lines that end the filled variants. The defaults stand for records that do not carry
    // them.
    struct FillLines {
        std::string hatch;
        bool border = false;
        TColor border_colour = 0;
    };
    FillLines fill_lines() {
        FillLines f;
        f.hatch = in_.text();
        f.border = in_.boolean();
        f.border_colour = TColor(in_.integer());
        return f;
    }
    void plain_shape(int32_t p);
    void filled_shape(int32_t p, const FillLines& f);
    void record_line(char letter);
    void record_point_list(char letter);
    void record_arc(bool filled);
    void record_bezier(bool filled);
    void record_dimension();
    void record_text();
    void record_flowing_text();
    void record_picture();
    void record_group();
    void record_gradient();

    MbaLines in_;
    std::string folder_;
    ImportRun run_;
    double ox_ = 0, oy_ = 0;
    enum class Fault : uint8_t { none, beyond_range, unreadable };
    Fault fault_ = Fault::none;  // of the record being read
    LeftOut left_out_;
    int32_t carriage_returns_ = 0;  // texts whose CRs a flowing text could not take
    uint8_t header_layer_ = 1, header_sub_layer_ = 1;
};

// ---- header ---------------------------------------------------------------------------

void MbaReader::read_header() {
    // When merging, the header is read line by line just the same, but the sheet, display mode,
    // unit and dimension settings of the open drawing stay.
    const bool open = !run_.merging();
    version_text() = in_.text();
    // Lines read with raw in this header are headings or unused entries; they are passed over
    // without a look at their content.
    in_.raw();  // "Blattformat"
    const int32_t width = in_.integer();
    const int32_t height = in_.integer();
    if (open) place_sheet(width, height);
    in_.raw();  // "Stifte"
    const int32_t pens = in_.integer();
    // The count decides how many lines are skipped, so an impossible one ends the import instead
    // of swallowing the records.
    if (pens < 0 || pens > 255) throw MbaDefect("pen count");
    for (int32_t k = 0; k < pens; ++k) in_.raw();
    in_.raw();  // "Planteile"
    const int32_t mode = in_.integer();
    if (open) state.layers.layer_display_mode = uint8_t(mode >= 0 && mode <= 2 ? mode : 1);
    // Must run before the header layer is judged below, since that test looks for its name in
    // layer_names.
    read_layer_block();
    const int32_t layer = in_.integer();
    const int32_t sub_layer = in_.integer();
    // A header layer outside the table, or one the file did not name, gives way to layer 1.
    header_layer_ = uint8_t(layer >= 1 && layer <= layer_count && !state.layers.layer_names[size_t(layer)].empty()
                                ? layer
                                : 1);
    header_sub_layer_ = uint8_t(sub_layer >= 1 && sub_layer <= sub_layer_count ? sub_layer : 1);
    if (open) run_.keep_layers(header_layer_, header_sub_layer_);
    read_settings_block();
}

void MbaReader::read_layer_block() {
    const bool merging = run_.merging();
    LayersPart& t = state.layers;
    if (!merging) {
        // On opening, names and visibility are cleared first; the file lists just the layers it
        // uses, and the others must not keep entries of the previous drawing.
        for (int l = 1; l <= layer_count; ++l) {
            t.layer_names[size_t(l)].clear();
            t.layer_visible[size_t(l)] = 0;
            for (int s = 1; s <= sub_layer_count; ++s) {
                t.sub_layer_names[size_t(l)][size_t(s)].clear();
                t.sub_layer_visible[size_t(l)][size_t(s)] = 0;
            }
        }
    }
    for (int l = 1; l <= layer_count; ++l) {
        const std::string name = in_.text();
        // An empty name ends the list early. When all layer_count places are named, the loop ends
        // without reading such a line.
        if (name.empty()) break;
        const bool visible = in_.boolean();
        const double scale = header_number(0);
        const int32_t sub_mode = in_.integer();
        const int32_t active = in_.integer();
        // A layer that is not taken still has its lines and sub-layers read; only the storing is
        // skipped.
        const bool taken = name_layer(l, name, merging);
        if (taken) {
            t.layer_visible[size_t(l)] = visible ? 1 : 0;
            // A scale that is missing, negative or not finite is stored as 0.
            t.layer_scales[size_t(l)] = scale > 0 ? scale : 0;
            t.sub_layer_display_modes[size_t(l)] = uint8_t(sub_mode >= 0 && sub_mode <= 2 ? sub_mode : 1);
            t.layer_active_sub_layer[size_t(l)] = uint8_t(active >= 1 && active <= sub_layer_count ? active : 1);
        }
        for (int s = 1; s <= sub_layer_count; ++s) {
            const std::string sub = in_.text();
            if (sub.empty()) break;
            // The visibility line may be missing: then the line is the next name.
            std::string next;
            bool sub_visible = true;
            if (in_.next(next)) {
                // Only "0", "1" and "-1" count as visibility. If "Doors" is followed by "0", it is
                // hidden; if it is followed by "Windows", that line is pushed back, becomes the
                // next sub-layer's name, and "Doors" is visible.
                if (next == "0" || next == "1" || next == "-1")
                    sub_visible = next != "0";
                else
                    in_.push_back(std::move(next));
            }
            if (taken && name_sub_layer(l, s, sub, merging))
                t.sub_layer_visible[size_t(l)][size_t(s)] = sub_visible ? 1 : 0;
        }
    }
}

void MbaReader::read_settings_block() {
    const bool open = !run_.merging();
    in_.raw();  // "Bemassung"
    const int32_t unit = in_.integer();
    double factor = header_number(0);
    if (factor == 0.0001) factor = 0.001;
    // Works on a copy of the current settings: members the file has no line for keep their values,
    // and nothing changes until the copy is written back at the end.
    TCurrentDimensionSettings d = state.dimension.current_dimension_settings;
    d.plus_minus_sign = in_.boolean();
    d.tolerance_not_raised = in_.boolean();
    d.approx_sign = in_.boolean();
    double scale = header_number(0);
    // The negated test also catches NaN; a scale that is not given becomes 1:100.
    if (!(scale > 0)) scale = 100;
    d.show_unit = in_.boolean();
    d.decimal_imperial = in_.boolean();
    d.radius_prefix = in_.boolean();
    d.diameter_d_prefix = in_.boolean();
    d.diameter_sign = in_.boolean();
    d.degree_sign = in_.boolean();
    in_.raw();  // "***Daten***"
    // Stands after the last header line, so that a merge also leaves the position at the first
    // record.
    if (!open) return;
    UnitOfMeasure u = current_unit();
    static const char* const names[] = {"", "mm", "cm", "m", "", "in", "ft", "yd"};
    // Code and name are taken separately. Unit 2 gives code 2 and "cm"; units 4, 8 and 9 give
    // their code but keep the current name. The test for 7 must stand before names[unit], because
    // the table ends there.
    if (unit >= 1 && unit <= 9) {
        u.code = uint8_t(unit);
        if (unit <= 7 && *names[unit]) u.name = names[unit];
    }
    if (factor > 0) u.factor = factor;
    set_unit(u.code, u.name, u.factor);
    state.sheet.drawing_scale = scale;
    state.dimension.current_dimension_settings = d;
}

// ---- records --------------------------------------------------------------------------

void MbaReader::plain_shape(int32_t p) {
    // The creators return a number above 0 for an object they made; with anything else there is
    // nothing to set.
    if (p <= 0) return;
    set_shape_border_flag(p, 0);
    set_shape_border_colour(p, 0);
    set_shape_hatch(p, std::string());
    set_shape_texture(p, 0, 0);
    set_shape_transparency(p, 0);
}

void MbaReader::filled_shape(int32_t p, const FillLines& f) {
    if (p <= 0) return;
    set_shape_hatch(p, f.hatch);
    set_shape_border_flag(p, f.border ? 1 : 0);
    set_shape_border_colour(p, f.border_colour);
    // The record has no lines for texture and transparency, so both are set to none.
    set_shape_texture(p, 0, 0);
    set_shape_transparency(p, 0);
}

void MbaReader::record_line(char letter) {
    const TPointD a = point();
    const TPointD b = point();
    if (left_out()) return;
    settle_line_style(run_.attributes);
    const int32_t p = add_line_object(run_.attributes, a.x, a.y, b.x, b.y);
    run_.stamp(p);
    if (p > 0) {
        // The four line letters share one layout and one creator, and differ in the kind set
        // afterwards. "L" keeps the kind the creator gave.
        if (letter == 'R') set_object_kind(p, kind_hatch_line);
        if (letter == 'W') set_object_kind(p, kind_wall_line);
        if (letter == 'O') set_object_kind(p, kind_wall_aux_line);
    }
}

void MbaReader::read_points(int64_t n) {
    // Fills the shared buffer from index 0 and needs check_count first. Points with a fault are
    // stored too, but left_out then keeps them from being used.
    for (int64_t i = 0; i < n; ++i) {
        const TPointD q = point();
        store.point_buffer_x[size_t(i)] = q.x;
        store.point_buffer_y[size_t(i)] = q.y;
    }
}

void MbaReader::record_point_list(char letter) {
    const bool spline = letter == 'A' || letter == 'a';
    const bool fill = letter == 'f' || letter == 'a';
    const int64_t n = in_.leading_integer();
    check_count(n);
    read_points(n);
    FillLines f;
    if (fill) f = fill_lines();
    // Asked after the fill lines, not straight after the points: returning earlier would leave
    // those lines to be searched for record letters.
    if (left_out()) return;
    // The fill variants are made hatched (style 1 → -101) or filled (-1 → -99);
    // a polygon without hatch name keeps the current style.
    NewObjectAttributes a = run_.attributes;
    const bool restyle = fill && (spline || !f.hatch.empty());
    // Only the copy is changed, so the next record starts from the style the file set. The sum can
    // leave eight bits: style 40 gives -140, which is held at -128.
    if (restyle) a.line_style = clamp_style(-int64_t(a.line_style) - 100);
    // The creators take no points as arguments but find them in the store's buffer, so the count
    // must be set before the call. It goes back to 0 afterwards, so that no later code takes the
    // rest for points of its own. A list without points makes no object.
    store.point_count = uint16_t(n);
    const int32_t p = n > 0 ? (spline ? add_spline_object(a) : add_polygon_object(a)) : 0;
    store.point_count = 0;
    run_.stamp(p);
    if (fill)
        filled_shape(p, f);
    else
        plain_shape(p);
}

void MbaReader::record_arc(bool filled) {
    const TPointD c = point();
    const double rx = value();
    const double ry = value();
    const double start = value();
    const double end = value();
    const double rotation = value();
    FillLines f;
    if (filled) f = fill_lines();
    if (left_out()) return;
    NewObjectAttributes a = run_.attributes;
    // The same turn to a filled style as in record_point_list, but here it does not depend on a
    // hatch name.
    if (filled) a.line_style = clamp_style(-int64_t(a.line_style) - 100);
    const int32_t p = add_arc_object(a, c.x, c.y, rx, ry, float(start), float(end), float(rotation));
    run_.stamp(p);
    if (filled)
        filled_shape(p, f);
    else
        plain_shape(p);
}

void MbaReader::record_bezier(bool filled) {
    const TPointD start = point();
    const TPointD end = point();
    const TPointD c1 = point();
    const TPointD c2 = point();
    FillLines f;
    if (filled) f = fill_lines();
    if (left_out()) return;
    NewObjectAttributes a = run_.attributes;
    if (filled) a.line_style = clamp_style(-int64_t(a.line_style) - 100);
    // The file gives start, end and then the two control points, while the creator wants the
    // control points between the ends. Passing them in file order would bend the curve wrongly.
    const int32_t p = add_bezier_object(a, start, c1, c2, end);
    run_.stamp(p);
    if (p <= 0) return;
    if (filled) {
        filled_shape(p, f);
    } else {
        // Unlike plain_shape, this leaves hatch and border as the creator made them.
        set_shape_texture(p, 0, 0);
        set_shape_transparency(p, 0);
    }
}

void MbaReader::record_dimension() {
    const TPointD p1 = point(), p2 = point(), p3 = point();
    // Read without origin and range test, because the kind, which decides whether the fourth point
    // is shifted, comes on a later line.
    const double v4x = checked(0, false), v4y = checked(0, false);
    const int32_t kind = in_.integer();
    const double tx = checked(0, false), ty = checked(0, false);
    const std::string text = in_.text();
    const int32_t terminator = in_.integer();
    const int32_t position_mode = in_.integer();
    const std::string font = in_.text();
    const double height = value();
    const int32_t style = in_.integer();
    const double terminator_size = value();
    const int32_t terminator_pen = in_.integer();
    const double line_overshoot = value();
    const double ext_overshoot = value();
    const double ext_length = value();
    // An angle dimension's fourth point is a vector; 0, 0 places the number automatically.
    const TPointD p4 = kind == dim_kind_angle ? TPointD{v4x, v4y} : TPointD{v4x + ox_, v4y + oy_};
    // The zero test must use the file's values. With the origin at (10, 10), a position of 0, 0
    // would become 10, 10 and pass for a place chosen by hand.
    const TPointD at = tx == 0 || ty == 0 ? TPointD{tx, ty} : TPointD{tx + ox_, ty + oy_};
    // The range test put off above is made up for here, on the values as they will be used.
    for (double v : {p4.x, p4.y, at.x, at.y})
        if (!usable_coordinate(v) && fault_ == Fault::none) fault_ = Fault::beyond_range;
    if (left_out()) return;
    // The ten settings go where the file's next dimensions take them from.
    TVermassOpt& d = run_.dimension_settings;
    // Numbers outside a setting's range are held at its nearest end, so a terminator of 7 becomes
    // 3. These settings are stored before the kind is tested, so a record of an unknown kind still
    // changes them.
    d.terminator_kind = uint8_t(std::clamp(terminator, 0, 3));
    d.text_position = uint8_t(std::clamp(position_mode, 0, 2));
    d.font_name = font.empty() ? std::string("Arial") : font;
    d.text_height = float(height);
    d.number_format = uint8_t(std::clamp(style, 0, 8));
    d.terminator_size = float(terminator_size);
    d.terminator_pen = uint8_t(std::clamp(terminator_pen, 0, pen_count - 1));
    d.line_overshoot = float(line_overshoot);
    d.ext_line_overshoot = float(ext_overshoot);
    d.ext_line_length = float(ext_length);
    // Files with another version text get an empty measure text; the text line was read all the
    // same.
    state.tool.measure_text = version_text() == version_2 ? text : std::string();
    if (kind < 2 || kind > 13) return;  // no dimension of that kind exists
    settle_dimension_pens(d);
    run_.stamp(add_dimension_object(run_.attributes, d, {state.tool.measure_text}, uint8_t(kind), p1, p2, p3, p4, at));
}

void MbaReader::record_text() {
    const TPointD at = point();
    const double height = value();
    unused_number();  // the second size
    const double angle = value();
    // Six lines stand between the angle and the text. They are not used, but must be consumed to
    // reach it.
    for (int k = 0; k < 6; ++k) in_.boolean();
    std::string text = in_.text();
    const std::string font = in_.text();
    if (left_out()) return;
    // The one-line text comes in as a flowing text: its CRs cannot.
    carriage_returns_ += take_out_carriage_returns(text, nullptr, false);
    state.text.text_lines[1] = text;
    size_t characters = 0;
    // The style string has one '0' for each character, not for each byte: "Tür" has four bytes in
    // UTF-8 but gets "000". It is counted after the carriage returns are out, so that both strings
    // match.
    for (size_t i = 0; i < text.size(); i += utf8_sequence_length(static_cast<unsigned char>(text[i]))) ++characters;
    state.text.text_line_styles[1] = std::string(characters, '0');
    // The width call gets a line count and no text, so the line has to be in state.text first.
    const float width = float(flowing_text_box_width(1, font, height, angle, 1.38));
    run_.stamp(add_flowing_text_object(run_.attributes, font, 1, at.x, at.y, width, float(height), float(angle), 0, 0,
                                       0, 0, 0, 0));
}

void MbaReader::record_flowing_text() {
    const TPointD at = point();
    const double height = value();
    const double box_width = value();
    const double angle = value();
    const std::string font = in_.text();
    const int32_t alignment = in_.integer();
    const int32_t n = in_.integer();
    // Tested before the loop, which writes to the fixed line tables at 1 to n.
    if (n < 0 || n > max_flowing_text_lines) throw MbaDefect("line count");
    const bool parameter_file = version_text() == version_parameter;
    // One flag for the whole text, since the report counts texts and not lines. In the loop the
    // call stands before ||, so that each line is still treated after the first hit.
    bool lost_cr = false;
    for (int32_t i = 1; i <= n; ++i) {
        std::string line = in_.raw();
        std::string style;
        if (parameter_file && line.empty()) {
            // In these files an empty text line stands for a blank paragraph: a space with a
            // break. The two lines after it are consumed, and the style is "0".
            line = std::string(" \r");
            style = std::string("0");
            in_.raw();
            in_.raw();
        } else {
            style = in_.raw();
            // An empty style line after a text line marks a hard line break:
            // the style follows on the next line.
            const bool hard_break = style.empty() && !line.empty() && i < n;
            // For a text line "Hall", an empty line and then "0000", the empty line marks the
            // break and "0000" is the style. The last line is exempt, so its empty style line does
            // not take the line that follows the text.
            if (hard_break) style = in_.raw();
            line = in_.styled_text(line, style);
            // A CR in the text is the text's own (a line of the file holds
            // none); the paragraph's end is the empty style line.
            lost_cr = take_out_carriage_returns(line, &style, false) || lost_cr;
            // Added after the carriage returns were taken out, or this break would be lost with
            // them.
            if (hard_break) line += '\r';
        }
        state.text.text_lines[size_t(i)] = std::move(line);
        state.text.text_line_styles[size_t(i)] = std::move(style);
    }
    if (left_out()) return;
    carriage_returns_ += lost_cr;
    const uint8_t align = uint8_t(alignment >= 0 && alignment <= 2 ? alignment : 0);
    const int32_t p = add_flowing_text_object(run_.attributes, font, n, at.x, at.y, float(box_width), float(height),
                                              float(angle), align, 0, 0, 0, 0, 0);
    run_.stamp(p);
    // Alignments 1 and 2 keep the box width from the file; only 0 has its width worked out anew.
    if (p > 0 && align == 0) {
        // The lines as stored (line breaks taken out) decide the width.
        int count = 0;
        double x = 0, y = 0;
        if (get_flowing_text_lines(p, x, y, count))
            set_flowing_text_width(p, flowing_text_box_width(count, font, height, angle, 1.57, 1.1));
    }
}

void MbaReader::record_picture() {
    const TPointD a = point();
    const TPointD c = point();
    const std::string name = in_.text();
    if (left_out()) return;
    if (name.empty()) return;
    std::string data;
    const QFileInfo given(to_qstring(name));
    // Places are tried in turn: the absolute path as given, a relative path below the drawing's
    // folder, then the bare file name in that folder. The last finds pictures moved along with the
    // drawing. Without a folder only an absolute path can succeed, and if nothing loads, no object
    // is made.
    if (given.isAbsolute() && given.isFile()) data = load_picture_file(name);
    if (data.empty() && !folder_.empty()) {
        if (!given.isAbsolute()) data = load_picture_file(folder_ + "/" + name);
        if (data.empty()) data = load_picture_file(folder_ + "/" + name_part(name));
    }
    if (data.empty()) return;
    // The file holds two opposite corners, the creator wants three. From (0, 0) and (40, 30) come
    // (0, 0), (40, 0) and (0, 30), an upright picture.
    run_.stamp(
        add_bitmap_object_from_stream(run_.attributes, 0, std::move(data), a, TPointD{c.x, a.y}, TPointD{a.x, c.y}, 0));
}

void MbaReader::record_group() {
    TBox box;
    box.min_x = coordinate(ox_);
    box.min_y = coordinate(oy_);
    box.max_x = coordinate(ox_);
    box.max_y = coordinate(oy_);
    const std::string name = in_.text();
    // A group marker is no object of its own: one whose box cannot be held
    // still opens its group, with an empty box that its members make.
    if (fault_ != Fault::none) box = TBox{};
    // Cleared by hand, because left_out would also add the group to the count.
    fault_ = Fault::none;
    run_.group_start(box, name);
}

void MbaReader::record_gradient() {
    // Nothing of this record is kept, but its length depends on n, so it is read through to find
    // the next record. The pairs go through unused_number, which leaves fault_ alone.
    const int64_t n = in_.leading_integer();
    check_count(n);
    in_.integer();  // gradient type
    in_.integer();  // colour 1
    in_.integer();  // colour 2
    for (int64_t i = 0; i < n; ++i) {
        unused_number();
        unused_number();
    }
}

// True after the record "Z".
bool MbaReader::record(const std::string& letter) {
    const char c = letter[0];
    // The letters C, P, S, H and E make no object; they set attributes that hold for the following
    // objects until the same letter comes again. Values outside a table are clamped, so a pen or
    // layer from the file can serve as an index.
    switch (c) {
        case 'C': run_.attributes.colour = TColor(uint32_t(in_.leading_integer())); break;
        case 'P': run_.attributes.pen = uint8_t(std::clamp<int64_t>(in_.leading_integer(), 0, pen_count - 1)); break;
        case 'S': run_.attributes.line_style = clamp_style(in_.leading_integer()); break;
        case 'H': run_.attributes.layer = uint8_t(std::clamp<int64_t>(in_.leading_integer(), 1, layer_count)); break;
        case 'E':
            run_.attributes.sub_layer = uint8_t(std::clamp<int64_t>(in_.leading_integer(), 1, sub_layer_count));
            break;
        case 'L':
        case 'R':
        case 'W':
        case 'O': record_line(c); break;
        case 'F':
        case 'f':
        case 'A':
        case 'a': record_point_list(c); break;
        case 'B': record_arc(false); break;
        case 'b': record_arc(true); break;
        case 'K': record_bezier(false); break;
        case 'k': record_bezier(true); break;
        case 'M': record_dimension(); break;
        case 'T': record_text(); break;
        case 'D': record_flowing_text(); break;
        case 'I': record_picture(); break;
        case 'G': record_group(); break;
        case 'Y': run_.group_end(true); break;
        // Both letters end a group, but "X" has one more line, which must be read first.
        case 'X':
            in_.raw();
            run_.group_end(false);
            break;
        case 'V': record_gradient(); break;
        case 'Z': return true;
        default: break;
    }
    return false;
}

ImportOutcome MbaReader::run() {
    std::string first;
    // Decided before anything in the drawing is touched, so another kind of file leaves it as it
    // was.
    if (!in_.next(first) || first != "MB") {
        show_message(msg_not_a_drawing, MessageKind::Error);
        return ImportOutcome::not_this_format;
    }
    // Declared outside the try block so that the handlers can see which record was being read. It
    // is still empty during the header.
    std::string letter;
    bool defect = false, cut = false;
    try {
        read_header();
        // Objects before the first "H" lie on layer 0 of the file: the header's layer here.
        run_.attributes.layer = header_layer_;
        run_.attributes.sub_layer = header_sub_layer_;
        // Taken after the header, since on opening place_sheet has then set up the sheet. Each
        // coordinate that follows is shifted by this origin.
        ox_ = state.sheet.sheet_origin_x;
        oy_ = state.sheet.sheet_origin_y;
        run_.begin_objects();
        for (;;) {
            run_.progress(in_.position(), in_.size());
            if (run_.stop_now()) break;
            letter.clear();
            std::string line;
            if (!in_.next(line)) {
                // The writer ends every file with "Z": this one was cut off
                // between two records.
                cut = true;
                break;
            }
            // Lines that are no record letter are skipped one by one, so reading finds its way
            // again after surplus lines.
            if (!is_record_letter(line)) continue;
            letter = line;
            if (record(letter)) break;
        }
    } catch (const MbaFileEnds&) {
        // Cut off inside a record: its object is counted, what came before stays.
        cut = true;
        // Only letters that make objects count: a file cut inside "C" has lost an attribute, not
        // an object.
        if (!letter.empty() && mba_object_letters.find(letter[0]) != std::string_view::npos) ++left_out_.cut_short;
    } catch (const MbaDefect&) {
        defect = true;
    }
    std::string told = left_out_message(left_out_, "importiert");
    // The parts of the message are joined with "\r", set only where something stands before it.
    if (carriage_returns_ > 0) told += (told.empty() ? "" : "\r") + carriage_returns_text(carriage_returns_);
    if (defect || cut) {
        std::string message = defect ? system_texts.msg_exchange_file_damaged + " CodeFeld: " + letter
                                     : std::string(msg_file_incomplete);
        if (!told.empty()) message += "\r" + told;
        return run_.finish(true, message, defect ? MessageKind::Error : MessageKind::Warning);
    }
    const ImportOutcome outcome = run_.finish(false, std::string());
    // After a discarded import, the objects left out no longer matter, so nothing is told.
    if (!told.empty() && outcome != ImportOutcome::discarded) show_message(told, MessageKind::Warning);
    return outcome;
}

}  // namespace

bool is_mba_file(std::string_view bytes) {
    MbaLines in(bytes);
    std::string first;
    return in.next(first) && first == "MB";
}

ImportOutcome read_mba_bytes(std::string_view bytes, const std::string& folder) {
    // Each import gets its own reader, so attributes, faults and counts start afresh. The folder
    // is used for finding pictures.
    MbaReader reader(bytes, folder);
    return reader.run();
}

ImportOutcome read_mba_file(const std::string& path) { return read_import_file(path, &read_mba_bytes); }

const std::string& mba_version_text() { return version_text(); }

}  // namespace zk
