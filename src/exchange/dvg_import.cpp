/*
 * Reads a drawing whose header is lines of text and whose elements are a stream of binary records,
 * and creates the matching objects through an ImportRun. import_dvg_bytes() builds one DvgReader;
 * its run() checks the first line, reads the header, then takes one code byte after another and
 * hands it to element(). Some codes only change the reading state that later shape and text codes
 * use, so the records have to be taken in file order. Running out of data throws DvgDefect: in the
 * header the import counts as damaged, inside an element the loop ends and the file is reported as
 * incomplete.
 */
#include "exchange/dvg_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>


#include "files/drawing_format.h"
#include "model/edits/creators.h"
#include "model/settings/list_helpers.h"
#include "model/settings/message_texts.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/message.h"

namespace zk {

namespace {

// 2 to the power 23, 8388608. coordinate() takes it off any larger three-byte value, so length()
// gives 0 to 8388.608 and nothing negative.
constexpr int64_t coordinate_limit = int64_t(1) << 23;
// read_layers() has to pass exactly this many names, since the element codes start right after the
// last one.
constexpr int file_layer_names = 250;

// The file ends inside the header or a record, or a header value is no number.
struct DvgDefect {};

// Paper sizes by code 0..16 (short side, long side); 0, 0 for codes without one.
constexpr std::array<std::array<int, 2>, 17> paper_sizes = {{{841, 1189},
                                                             {594, 841},
                                                             {420, 594},
                                                             {297, 420},
                                                             {210, 297},
                                                             {148, 210},
                                                             {0, 0},
                                                             {0, 0},
                                                             {0, 0},
                                                             {0, 0},
                                                             {0, 0},
                                                             {0, 0},
                                                             {216, 279},
                                                             {279, 432},
                                                             {432, 559},
                                                             {559, 864},
                                                             {864, 1118}}};

// The unit a file's unit code stands for: code, factor (units per mm). Code 0: keep the drawing's.
struct DvgUnit {
    uint8_t code;
    double factor;
};
// The factor turns millimetres into the unit: 25.4 mm times 1/25.4 is 1. Codes 2 and 3 share one
// unit, and so do 6 and 7.
DvgUnit dvg_unit(int64_t u) {
    switch (u) {
        case 0: return {1, 1};
        case 1: return {2, 0.1};
        case 2:
        case 3: return {3, 0.001};
        case 4: return {5, 1 / 25.4};
        case 5: return {6, 1 / 304.8};
        case 6:
        case 7: return {7, 1 / 914.4};
        case 9: return {4, 0.000001};
        case 10: return {8, 1 / 1852000.0};
        default: return {0, 0};  // 8, 11 and others name no unit of the program
    }
}

// Serves one import: pos_ only moves forward, and attributes, font and angles stay in force until
// a later code changes them. The data is held as a view, so the bytes must outlive the reader.
class DvgReader {
public:
    explicit DvgReader(std::string_view bytes)
        : data_(bytes), run_(system_texts.progress_import) {}
    ImportOutcome run();

private:
    // ---- header lines
    std::string line();
    double number_line();
    int64_t integer_line();
    void read_header(bool& elements_follow);
    void read_pens();
    void read_layers();

    // ---- binary values
    uint8_t byte() {
        if (pos_ >= data_.size()) throw DvgDefect{};
        return uint8_t(data_[pos_++]);
    }
    // Compares with what is left instead of adding to pos_, which could overflow; pos_ does not
    // pass the size, so the subtraction cannot wrap.
    void skip(size_t n) {
        if (n > data_.size() - pos_) throw DvgDefect{};
        pos_ += n;
    }
    int64_t coordinate() {
        // Declarators are evaluated left to right, whereas byte() calls inside one sum would have
        // no fixed order. The low byte comes first: E8 03 00 gives 1000, which length() turns into
        // 1.0.
        const int64_t b0 = byte(), b1 = byte(), b2 = byte();
        int64_t v = b0 + 256 * b1 + 65536 * b2;
        if (v > coordinate_limit) v -= coordinate_limit;
        return v;
    }
    double length() { return double(coordinate()) / 1000.0; }
    TPointD point() {
        const double x = length();
        const double y = length();
        return {x + ox_, y + oy_};
    }
    // Points of outlines and gradients take four bytes per coordinate, low byte first and signed,
    // so unlike those of point() they can be negative: FFFFFC18 is -1000 and gives -1.0 before the
    // origin is added.
    TPointD list_point() {
        auto i32 = [this] {
            uint32_t v = 0;
            for (int k = 0; k < 4; ++k) v |= uint32_t(byte()) << (8 * k);
            return int32_t(v);
        };
        const double x = i32() / 1000.0;
        const double y = i32() / 1000.0;
        return {x + ox_, y + oy_};
    }
    int32_t u16_be() {
        // The high byte is read in a statement of its own, because two byte() calls in one sum
        // could run in either order.
        const int32_t hi = byte();
        return hi * 256 + byte();
    }
    int32_t i16_be() {
        const int32_t v = u16_be();
        // Two's complement by hand: FF38 is 65336 and becomes -200.
        return v > 0x7FFF ? v - 0x10000 : v;
    }
    TColor colour() {
        const uint8_t r = byte(), g = byte(), b = byte();
        return rgb(r, g, b);
    }

    // ---- elements
    void element(uint8_t code);
    void arc(bool filled);
    void point_list(uint8_t code);
    void gradient(uint8_t code);
    void group_or_text();
    void end_group_or_text();
    void style_flags(uint8_t t);
    int32_t filled(bool fill, const std::function<int32_t(const NewObjectAttributes&)>& create);

    std::string_view data_;
    size_t pos_ = 0;
    ImportRun run_;
    double ox_ = 0, oy_ = 0;
    // With 256 entries any byte is a valid index for code 0x04; entries the header does not fill
    // stay empty.
    std::array<std::string, 256> fonts_{};
    // Reading state of the elements.
    std::string font_;
    double text_height_ = 3.5;
    double text_angle_ = 0;
    bool bold_ = false, italic_ = false, underline_ = false;
    int64_t rotation_ = 0;  // tenths of a degree
    uint8_t previous_ = 0;
    // True from a 0xC8 record of kind 100 to the next 0xC9. It decides whether characters are kept
    // and whether 0xC9 ends a text or a group.
    bool collecting_ = false;
    std::string text_;
    int32_t carriage_returns_ = 0;  // texts whose CRs a flowing text could not take
    TPointD text_at_;
    TColor text_colour_ = 0;
};

// ---- header -----------------------------------------------------------------------

std::string DvgReader::line() {
    // Only a read with nothing left is a defect; a last line without its CR is accepted.
    if (pos_ >= data_.size()) throw DvgDefect{};
    std::string out;
    while (pos_ < data_.size() && data_[pos_] != '\r') {
        const char c = data_[pos_++];
        if (c != '\n' && c != '"') out.push_back(c);
    }
    if (pos_ < data_.size()) ++pos_;                              // the CR
    if (pos_ < data_.size()) ++pos_;                              // the byte after it (the LF)
    return out;
}

double DvgReader::number_line() {
    double v = 0;
    // Infinities and NaN count as defects too. Header lines read through here must hold a number
    // even where the value is then dropped, while those read with line() may hold anything.
    if (!try_convert_text_to_float(line(), v) || !std::isfinite(v)) throw DvgDefect{};
    return v;
}

// Codes, sizes and counts: a number past any of them is a damaged line.
int64_t DvgReader::integer_line() {
    const double v = std::nearbyint(number_line());
    // The bound keeps the conversion to int64_t defined, and whole numbers up to it are exact in a
    // double.
    if (std::fabs(v) > 1e15) throw DvgDefect{};
    return int64_t(v);
}

void DvgReader::read_header(bool& elements_follow) {
    // When merging, the same lines are still read to keep the position right, but sheet, scale and
    // unit of the drawing stay as they are.
    const bool open = !run_.merging();
    line();  // not used
    // Brought into 0 to 255 whatever the sign, so the loop stays inside fonts_: 300 gives 44 and
    // -1 gives 255.
    const int n = int(std::fmod(std::nearbyint(number_line()), 256.0) + 256) % 256;
    for (int k = 0; k < n; ++k) fonts_[size_t(k)] = dvg_font_name(line());
    const int64_t code = integer_line() - 100;
    const int64_t orientation = integer_line();
    int64_t short_side = 0, long_side = 0;
    if (code >= 0 && code <= 16 && paper_sizes[size_t(code)][0] != 0) {
        short_side = paper_sizes[size_t(code)][0];
        long_side = paper_sizes[size_t(code)][1];
    }
    // Codes 6 to 11 and those from 17 up bring their size in two further lines, long side first.
    // The other codes have no such lines, and reading them would shift everything that follows.
    if (code > 5 && (code < 12 || code > 16)) {
        long_side = integer_line();
        short_side = integer_line();
    }
    int64_t m[4];
    for (int64_t& v : m) v = integer_line();
    if (open) {
        // A paper code below 0 names no size: the A4 sheet stands in.
        if (short_side <= 0 || long_side <= 0) {
            short_side = 210;
            long_side = 297;
        }
        if (orientation == 0)
            place_sheet(long_side - m[2] - m[3], short_side - m[0] - m[1]);
        else
            place_sheet(short_side - m[2] - m[3], long_side - m[0] - m[1]);
    }
    // A negative number ends the header here: pens and layers are not read, and run() creates no
    // elements.
    elements_follow = number_line() >= 0;
    if (!elements_follow) return;
    number_line();
    const double s = number_line() * 1000000.0;  // the file gives the scale in millionths
    line();
    number_line();
    const int64_t unit = integer_line();
    if (open) {
        if (s > 0 && std::isfinite(s)) state.sheet.drawing_scale = s;
        const DvgUnit u = dvg_unit(unit);
        if (u.code != 0) set_unit(u.code, unit_name_of(u.code), u.factor);
    }
    read_pens();
    read_layers();
}

void DvgReader::read_pens() {
    const bool open = !run_.merging();
    number_line();
    number_line();
    const int64_t form = integer_line();
    // Both forms take 14 lines after this one, so the layer part starts at the same place either
    // way.
    if (form == 8) {
        std::array<double, 8> widths{};
        for (double& w : widths) w = number_line();
        const double m = number_line();
        number_line();  // the width of dimension and extension lines, which the drawing takes from its pens
        const double text_height = number_line();
        const double tolerance_height = number_line();
        number_line();
        number_line();
        if (!open) return;
        // A file value of 250 becomes 250 / 1000 * 10000 = 2500. Values outside the range leave
        // the pen's width alone, and the upper bound keeps the conversion to an integer defined.
        // File index 0 is pen 1.
        for (int k = 0; k < 8; ++k)
            if (widths[size_t(k)] >= 0 && widths[size_t(k)] < 1e9)
                state.sheet.pen_widths[size_t(k + 1)] = int64_t(std::nearbyint(widths[size_t(k)] / 1000 * 10000));
        TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
        // The file's two text heights count only when m has exactly this value; otherwise 3.5 and
        // 2.5 are set.
        const bool own = m == 123456789;
        c.text_height = float(own ? text_height / 1000 : 3.5);
        c.tolerance_text_height = float(own ? tolerance_height / 1000 : 2.5);
        return;
    }
    for (int k = 0; k < 14; ++k) line();
    if (!open) return;
    const int64_t widths[4] = {2500, 3500, 5000, 7000};
    for (int k = 0; k < 4; ++k) state.sheet.pen_widths[size_t(k + 1)] = widths[k];
}

void DvgReader::read_layers() {
    number_line();
    for (int k = 0; k < file_layer_names; ++k) {
        // A name runs up to a byte 0xFF; the names are not used.
        while (byte() != 0xFF) {
        }
    }
    const bool merging = run_.merging();
    // Only an opened drawing has its layer names cleared first; a merge must not wipe those of the
    // drawing it goes into.
    if (!merging) {
        for (int l = 1; l <= layer_count; ++l) {
            state.layers.layer_names[size_t(l)].clear();
            for (int s = 1; s <= sub_layer_count; ++s) state.layers.sub_layer_names[size_t(l)][size_t(s)].clear();
        }
        state.layers.layer_display_mode = 1;
    }
    for (int l = 1; l <= layer_count; ++l) {
        // When name_layer() returns false, the layer keeps its visibility, scale and active
        // sub-layer.
        if (!name_layer(l, system_texts.text_layer_prefix + std::to_string(l), merging)) continue;
        state.layers.layer_visible[size_t(l)] = 1;
        state.layers.layer_scales[size_t(l)] = 0;
        name_sub_layer(l, 1, system_texts.text_sub_layer_prefix + "1", false);
        state.layers.sub_layer_visible[size_t(l)][1] = 1;
        state.layers.layer_active_sub_layer[size_t(l)] = 1;
    }
}

// ---- elements -------------------------------------------------------------------------------

// The element codes that make a line, arc, outline or gradient area.
bool makes_shape(uint8_t code) {
    // Has to list the codes for which element() creates a shape: run() uses it to count a shape
    // cut off by the end of the data. Texts are counted separately there.
    switch (code) {
        case 0x4C:
        case 0x46:
        case 0x23:
        case 0x4B:
        case 0x16:
        case 0x67:
        case 0x65:
        case 0x66:
        case 0x06:
        case 0x69:
        case 0x6A:
        case 0x6B:
        case 0x6E:
        case 0x6F: return true;
        default: return false;
    }
}

void DvgReader::style_flags(uint8_t t) {
    // The values 17 to 23 are 16 plus 1 for bold, 2 for italic and 4 for underlined, so 19 is bold
    // italic; anything else clears all three.
    bold_ = t == 17 || t == 19 || t == 21 || t == 23;
    italic_ = t == 18 || t == 19 || t == 22 || t == 23;
    underline_ = t >= 20 && t <= 23;
}

// Creates with the line style negated for a filled area.
int32_t DvgReader::filled(bool fill, const std::function<int32_t(const NewObjectAttributes&)>& create) {
    // Works on a copy, so that the negated line style applies to this object only and not to the
    // elements after it.
    NewObjectAttributes a = run_.attributes;
    if (fill) a.line_style = int8_t(std::clamp(-int(a.line_style), -128, 127));
    const int32_t p = create(a);
    run_.stamp(p);
    // Applied only if an object was created, and to unfilled shapes as well as filled ones.
    if (p > 0 && get_object_kind(p) != kind_gradient) {
        set_shape_border_flag(p, 0);
        set_shape_hatch(p, std::string());
        set_shape_texture(p, 0, 0);
    }
    return p;
}

void DvgReader::arc(bool fill) {
    const TPointD c = point();
    const double rx = length();
    const double ry = length();
    const int64_t a = i16_be();
    const int64_t b = i16_be();
    // The angles are mirrored and so change places: a = 0 and b = 900 give start 2700 and end
    // 3600, that is 270 to 360 degrees. The end is then raised by full turns until it is not below
    // the start.
    const int64_t start = 3600 - b;
    int64_t end = 3600 - a;
    while (end < start) end += 3600;
    filled(fill, [&](const NewObjectAttributes& a) {
        return add_arc_object(a, c.x, c.y, rx, ry, float(start / 10.0), float(end / 10.0), float(rotation_ / 10.0));
    });
}

void DvgReader::point_list(uint8_t code) {
    skip(12);  // four coordinates not used
    const uint8_t c0 = byte(), c1 = byte();
    byte();
    // The file stores the count less one: bytes 03 00 mean four points, and there is at least one.
    const int32_t n = c0 + 256 * c1 + 1;
    const bool fits = n <= point_buffer_capacity;
    for (int32_t i = 0; i < n; ++i) {
        const TPointD q = list_point();
        // Points that do not fit are still read, otherwise the next element code would be taken
        // from the middle of the list.
        if (!fits) continue;
        store.point_buffer_x[size_t(i)] = q.x;
        store.point_buffer_y[size_t(i)] = q.y;
    }
    if (!fits) return;  // more points than a shape holds: the element is left out
    store.point_count = uint16_t(n);
    // Of the three codes 0x67 makes a polygon and the other two splines; 0x65 alone is not filled.
    filled(code != 0x65, [code](const NewObjectAttributes& a) {
        return code == 0x67 ? add_polygon_object(a) : add_spline_object(a);
    });
    // The point buffer is shared through the store, so the count is reset once the shape has been
    // made.
    store.point_count = 0;
}

void DvgReader::gradient(uint8_t code) {
    skip(12);
    const uint8_t c0 = byte(), c1 = byte();
    byte();
    const int32_t n = c0 + 256 * c1 + 1;
    skip(3);
    // The record holds only the first colour; the second is the current one, set by the last 0x64.
    const TColor first = colour();
    const bool fits = n <= point_buffer_capacity;
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TPointD q = list_point();
        // Code 0x6A loses its fifth and tenth points, so ten points become eight. kept counts
        // apart from i to leave no gaps in the buffer.
        if (!fits || (code == 0x6A && (i == 4 || i == 9))) continue;
        store.point_buffer_x[size_t(kept)] = q.x;
        store.point_buffer_y[size_t(kept)] = q.y;
        ++kept;
    }
    if (!fits || kept == 0) return;
    const uint8_t type = code == 0x69 ? 1 : code == 0x6A ? 2 : code == 0x6B ? 6 : code == 0x6E ? 3 : 4;
    store.point_count = uint16_t(kept);
    run_.stamp(add_gradient_object(run_.attributes, type, first, run_.attributes.colour, false, false));
    store.point_count = 0;
}

void DvgReader::group_or_text() {
    TBox box;
    box.min_x = length() + ox_;
    box.min_y = length() + oy_;
    box.max_x = length() + ox_;
    box.max_y = length() + oy_;
    // Taken as a raw number, not a length: 100 starts a text, 500 a group with a name, and any
    // other value a group without one.
    const int64_t k = coordinate();
    const std::string_view name = data_.substr(pos_, std::min<size_t>(9, data_.size() - pos_));
    skip(9);
    if (k == 100) {
        collecting_ = true;
        text_.clear();
        return;
    }
    std::string group_name;
    if (k == 500) {
        const std::string raw(name);
        // The name ends at its first zero byte; without one all nine bytes count.
        group_name = cp1252_to_utf8(raw.substr(0, raw.find('\0')));
    }
    run_.group_start(box, group_name);
}

void DvgReader::end_group_or_text() {
    if (!collecting_) {
        run_.group_end(true);  // an end without a group is left out
        return;
    }
    collecting_ = false;
    if (text_.empty()) return;
    std::string text = cp1252_to_utf8(text_);
    // One digit for bold 1, italic 2 and underlined 4, so bold underlined gives 5. The string is
    // built after the conversion to UTF-8, because it needs one digit per byte of the converted
    // text.
    const char digit = char('0' + (bold_ ? 1 : 0) + (italic_ ? 2 : 0) + (underline_ ? 4 : 0));
    std::string styles(text_.size(), digit);
    // The text comes in as a flowing text: its CRs cannot.
    carriage_returns_ += take_out_carriage_returns(text, &styles, false);
    // Neither call below is handed the text itself, so it has to be in the shared text state
    // before them.
    state.text.text_lines[1] = std::move(text);
    state.text.text_line_styles[1] = std::move(styles);
    const float width = float(flowing_text_box_width(1, font_, text_height_, text_angle_, 1.38));
    NewObjectAttributes a = run_.attributes;
    // Colour and position are those of the first character, while font, height, angle and styles
    // are those in force when the text ends.
    a.colour = text_colour_;
    run_.stamp(add_flowing_text_object(a, font_, 1, text_at_.x, text_at_.y, width, float(text_height_),
                                       float(text_angle_), 0, 0, 0, 0, 0, 0));
}

void DvgReader::element(uint8_t code) {
    NewObjectAttributes& at = run_.attributes;
    switch (code) {
        case 0x01: style_flags(byte()); break;
        case 0x6C:
            style_flags(byte());
            skip(3);
            break;
        case 0x02: {
            // 270 becomes 90 and then 450, the same direction as 90 degrees; the result is never
            // negative.
            double a = double(u16_be()) - 180;
            if (a < 360) a += 360;
            text_angle_ = a;
            break;
        }
        case 0x03:
        case 0x15:
        case 0x1A: skip(1); break;
        case 0x47: skip(2); break;
        case 0x04: font_ = fonts_[byte()]; break;
        case 0x05: {
            // High byte first, the reverse of coordinate(): 00 0D AC is 3500 and gives a height of
            // 3.5.
            const int64_t b2 = byte(), b1 = byte(), b0 = byte();
            text_height_ = double(b2 * 65536 + b1 * 256 + b0) / 1000.0;
            break;
        }
        case 0x45: at.layer = uint8_t(std::clamp<int>(byte(), 1, layer_count)); break;
        case 0x53: {
            const uint8_t s = byte();
            // Values 0 to 8 become styles 1 to 9; a larger one leaves the current style in force.
            if (s < 9) at.line_style = int8_t(s + 1);
            break;
        }
        case 0x42: {
            const uint8_t b = byte();
            at.pen = b > 8 ? 0 : b;
            break;
        }
        case 0x57: {
            const int64_t w = i16_be();
            const int64_t before = rotation_;
            rotation_ = w * 10;
            // Two 0x57 records in a row form one angle, tenths first and then whole degrees: 3
            // gives 30, then 45 gives 450 + 3 = 453, or 45.3 degrees. A single record is whole
            // degrees.
            if (previous_ == 0x57) rotation_ += int64_t(std::nearbyint(double(before) / 10.0));
            break;
        }
        case 0x64: at.colour = colour(); break;
        case 0x4C:
        case 0x46:
        case 0x23: {
            const TPointD a = point();
            const TPointD b = point();
            // The other two codes carry three more bytes. They are passed before the line is
            // created, so a record cut off there leaves no object behind.
            if (code != 0x4C) skip(3);
            settle_line_style(at);
            run_.stamp(add_line_object(at, a.x, a.y, b.x, b.y));
            break;
        }
        case 0x4B: arc(false); break;
        case 0x16: arc(true); break;
        case 0x67:
        case 0x65:
        case 0x66: point_list(code); break;
        case 0x06: {
            TPointD q[3];
            // The record gives the last point of the curve second and the middle one third, hence
            // the order of the indexes.
            q[0] = point();
            q[2] = point();
            q[1] = point();
            for (int i = 0; i < 3; ++i) {
                store.point_buffer_x[size_t(i)] = q[i].x;
                store.point_buffer_y[size_t(i)] = q[i].y;
            }
            store.point_count = 3;
            filled(false, [](const NewObjectAttributes& a) { return add_spline_object(a); });
            store.point_count = 0;
            break;
        }
        case 0x69:
        case 0x6A:
        case 0x6B:
        case 0x6E:
        case 0x6F: gradient(code); break;
        case 0x4D: skip(3 * 8); break;
        case 0x6D: skip(6 + 7); break;
        case 0x54: {
            // Position and character are read even outside a text, so that the reader gets past
            // the record before dropping it.
            const TPointD p = point();
            const uint8_t c = byte();
            if (!collecting_) break;
            if (text_.empty()) {
                text_at_ = p;
                text_colour_ = at.colour;
            }
            text_.push_back(char(c));
            break;
        }
        case 0xC8: group_or_text(); break;
        case 0xC9: end_group_or_text(); break;
        default: break;  // no element: the byte alone is skipped
    }
    // Set for unknown codes too, so any byte between two 0x57 records breaks the pair.
    previous_ = code;
}

ImportOutcome DvgReader::run() {
    if (!is_dvg_file(data_)) {
        state.ops.load_failed = 1;
        show_message(msg_not_a_drawing, MessageKind::Error);
        return ImportOutcome::not_this_format;
    }
    bool defect = false, cut = false;
    LeftOut left_out;
    try {
        line();  // the magic
        bool elements_follow = false;
        read_header(elements_follow);
        run_.attributes.sub_layer = 1;
        if (!run_.merging()) run_.keep_layers(1, 1);
        if (elements_follow) {
            // Taken after the header, which in an opened drawing has placed the sheet by then;
            // points read later are shifted by this origin.
            ox_ = state.sheet.sheet_origin_x;
            oy_ = state.sheet.sheet_origin_y;
            run_.begin_objects();
            while (pos_ < data_.size()) {
                run_.progress(pos_, data_.size());
                if (run_.stop_now()) break;
                const uint8_t code = byte();
                try {
                    element(code);
                } catch (const DvgDefect&) {
                    // The elements hold no numbers as text: the data ends
                    // inside this one, and a shape it would make is cut off.
                    cut = true;
                    if (makes_shape(code)) ++left_out.cut_short;
                    break;
                }
            }
            // A text whose characters came but not its end: cut off too.
            if (collecting_ && !text_.empty() && !run_.stop_now()) {
                cut = true;
                ++left_out.cut_short;
            }
        }
    } catch (const DvgDefect&) {
        defect = true;
    }
    // A group left open is closed at the end of the drawing.
    std::string told = left_out_message(left_out, "importiert");
    if (carriage_returns_ > 0) told += (told.empty() ? "" : "\r") + carriage_returns_text(carriage_returns_);
    // A cut file gets one message with the details appended; otherwise they are shown on their own
    // after finish(), unless the import was discarded.
    if (cut) {
        return run_.finish(true, std::string(msg_file_incomplete) + (told.empty() ? "" : "\r" + told),
                           MessageKind::Warning);
    }
    const ImportOutcome outcome = run_.finish(defect, system_texts.msg_file_damaged);
    if (!told.empty() && outcome != ImportOutcome::discarded) show_message(told, MessageKind::Warning);
    return outcome;
}

}  // namespace

bool is_dvg_file(std::string_view bytes) {
    std::string first;
    // Drops quotes and line feeds just as line() does, so a quoted first line matches too. At most
    // 64 bytes are looked at, which keeps the test short for data without a CR.
    for (size_t i = 0; i < bytes.size() && bytes[i] != '\r' && i < 64; ++i)
        if (bytes[i] != '\n' && bytes[i] != '"') first.push_back(bytes[i]);
    return first == "Quarvel DVG" || first == "Quarvel 2.0 DVG";
}

std::string dvg_font_name(std::string_view file_name) {
    const size_t dot = file_name.find('.');
    // A name without a dot gives an empty font name; otherwise only the part before the first dot
    // counts.
    if (dot == std::string_view::npos) return {};
    std::string name(file_name.substr(0, dot));
    std::string upper = name;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const char* n : {"STANDARD", "CHICAGO", "HELVETIC", "REVUE", "FUTURA"})
        if (upper == n) return "Arial";
    for (const char* n : {"ANTIQUA", "CASUAL", "CELTIC", "KLARDON", "LUBALIN", "QUADRATA", "SCRIPT", "TEXAS", "TIMES"})
        if (upper == n) return "Times New Roman";
    if (upper == "DRAFT") return "Courier New";
    if (upper == "GREEK") return "Symbol";
    // Upper case serves the comparison only: an unlisted name keeps its spelling, so Swiss.fnt
    // gives Swiss.
    return cp1252_to_utf8(name);
}

ImportOutcome import_dvg_bytes(std::string_view bytes) {
    DvgReader reader(bytes);
    return reader.run();
}

ImportOutcome import_dvg_file(const std::string& path) {
    return read_import_file(path, [](std::string_view bytes, const std::string&) { return import_dvg_bytes(bytes); });
}

}  // namespace zk
