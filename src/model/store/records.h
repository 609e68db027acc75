#pragma once
// Object kinds and the record types of the object store.

#include <cstdint>
#include <memory>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>

#include "platform/picture.h"

namespace zk {

// Windows colour value: red in the low byte, then green, then blue.
using TColor = uint32_t;

constexpr TColor rgb(uint8_t r, uint8_t g, uint8_t b) {
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
constexpr uint8_t colour_red(TColor c) { return uint8_t(c & 0xFF); }
constexpr uint8_t colour_green(TColor c) { return uint8_t((c >> 8) & 0xFF); }
constexpr uint8_t colour_blue(TColor c) { return uint8_t((c >> 16) & 0xFF); }

struct TPointD {
    double x = 0;
    double y = 0;
    bool operator==(const TPointD&) const = default;
};

// ---- object kinds -----------------------------------------------------------

using TObjectKind = uint8_t;

inline constexpr TObjectKind kind_line = 1;
inline constexpr TObjectKind kind_arc = 2;  // arc, circle or ellipse
inline constexpr TObjectKind kind_polygon = 3;
inline constexpr TObjectKind kind_bezier = 4;
inline constexpr TObjectKind kind_spline = 5;
inline constexpr TObjectKind kind_gradient = 6;
inline constexpr TObjectKind kind_dimension = 7;
inline constexpr TObjectKind kind_group_start = 8;
inline constexpr TObjectKind kind_group_end = 9;
inline constexpr TObjectKind kind_text = 10;  // single-line text
inline constexpr TObjectKind kind_wall_aux_line = 11;
inline constexpr TObjectKind kind_wall_line = 12;
inline constexpr TObjectKind kind_hatch_line = 14;
inline constexpr TObjectKind kind_line_variant = 15;
inline constexpr TObjectKind kind_bitmap = 16;
inline constexpr TObjectKind kind_flowing_text = 17;
inline constexpr TObjectKind kind_metafile = 38;

constexpr bool is_line_kind(TObjectKind k) {
    return k == kind_line || k == kind_wall_aux_line || k == kind_wall_line || k == kind_hatch_line ||
           k == kind_line_variant;
}
constexpr bool is_closed_shape_kind(TObjectKind k) { return k >= kind_arc && k <= kind_gradient; }
constexpr bool is_polygon_record_kind(TObjectKind k) {
    return k == kind_polygon || k == kind_spline || k == kind_gradient;
}
constexpr bool is_valid_kind(TObjectKind k) {
    return (k >= 1 && k <= 12) || k == 14 || k == 15 || k == 16 || k == 17 || k == 38;
}

// ---- records ---------------------------------------------------------------

struct TLineData {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    TColor colour = 0;
    int8_t line_style = 0;
    uint8_t pen = 0;
    uint8_t sub_layer = 0;
    uint8_t layer = 0;
};

// Arcs, circles and ellipses.
struct tbogendaten {
    double centre_x = 0, centre_y = 0;
    double radius_x = 0, radius_y = 0;
    float start_angle = 0, end_angle = 0;
    float rotation = 0;
    int8_t line_style = 0;
    uint8_t pen = 0;
    TColor colour = 0;
    uint8_t sub_layer = 0, layer = 0;
    std::string hatch_name;
    uint8_t border = 0;
    TColor border_colour = 0;
    int16_t texture = 0;
    uint8_t texture_percent = 0;
    uint8_t transparency = 0;
};

// Polygons, splines and gradient areas; the point arrays keep one spare
// entry so that a filled outline can be closed in place.
struct Tpolygondaten {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<uint8_t> point_bytes;
    uint16_t count = 0;
    TColor colour = 0;
    TColor second_colour = 0;
    uint8_t gradient_code = 0;
    uint8_t sub_layer = 0, layer = 0;
    uint8_t pen = 0;
    int8_t line_style = 0;
    std::string hatch_name;
    uint8_t border = 0;
    TColor border_colour = 0;
    int16_t texture = 0;
    uint8_t texture_percent = 0;
    uint8_t transparency = 0;
};

struct Tbezierdaten {
    TPointD p[4];
    int8_t line_style = 0;
    uint8_t pen = 0;
    TColor colour = 0;
    uint8_t sub_layer = 0, layer = 0;
    std::string hatch_name;
    uint8_t border = 0;
    TColor border_colour = 0;
    int16_t texture = 0;
    uint8_t texture_percent = 0;
    uint8_t transparency = 0;
};

// A dimension with the snapshot of the dimension settings in force when it was made.
struct tmessdaten {
    TPointD p1, p2, p3, p4;
    double measure_value = 0;
    TPointD text_offset;  // (0, 0): placed automatically
    uint8_t dimension_kind = 0;
    TColor colour = 0;
    uint8_t sub_layer = 0, layer = 0;
    std::string number_text;
    std::string upper_tolerance, lower_tolerance;
    uint8_t terminator_kind = 0, text_position = 0;
    std::string font_name;
    float text_height = 0, tolerance_text_height = 0;
    uint8_t number_format = 0, line_pen = 0, ext_line_pen = 0;
    float terminator_size = 0;
    uint8_t terminator_pen = 0;
    float line_overshoot = 0, ext_line_overshoot = 0, ext_line_length = 0;
    uint8_t filled_terminators = 0, radius_prefix = 0, diameter_d_prefix = 0, m_prefix = 0,
            diameter_sign = 0, show_unit = 0, degree_sign = 0, plus_minus_sign = 0,
            tolerance_not_raised = 0, approx_sign = 0, decimal_imperial = 0;
};

struct tgruppendaten {
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    uint8_t sub_layer = 0, layer = 0;
    std::string name;
};

// A text of one line.
struct Ttextdaten {
    double x = 0, y = 0;
    std::string text;
    std::string font_name;
    float height = 0;
    float second_size = 0;
    float angle = 0;
    uint8_t bold = 0, italic = 0, underline = 0;
    uint8_t style_extra[3] = {0, 0, 0};
    TColor colour = 0;
    uint8_t sub_layer = 0, layer = 0;
};

inline constexpr int max_flowing_text_lines = 255;

// A block of text lines. Lines and their style strings are used from index 1
// and held as the text has them: the vectors have at most count + 1 entries
// (entry 0 unused, none at all for a text without lines), and a line past
// their end reads empty.
struct Tfliestextdaten {
    double x = 0, y = 0;
    std::vector<std::string> lines;
    std::vector<std::string> styles;  // one style digit per character
    uint8_t count = 0;
    float box_width = 0;
    uint8_t alignment = 0;  // 0 left, 1 centred, 2 right
    std::string font_name;
    float height = 0;
    float width = 0;
    float angle = 0;
    TColor colour = 0, second_colour = 0;
    uint8_t gradient_code = 0;
    uint8_t direction_3d = 0, depth_3d = 0;
    uint8_t line_spacing = 0;
    uint8_t sub_layer = 0, layer = 0;

    std::string_view line(int k) const {
        return k >= 1 && size_t(k) < lines.size() ? std::string_view(lines[size_t(k)]) : std::string_view();
    }
    std::string_view style(int k) const {
        return k >= 1 && size_t(k) < styles.size() ? std::string_view(styles[size_t(k)]) : std::string_view();
    }
    // Lines 1..n and their styles from arrays used from index 1 (the text-line
    // buffer), held tight: nothing is kept for lines the text does not have.
    template <class Lines>
    void take_lines(int n, const Lines& from_lines, const Lines& from_styles) {
        std::vector<std::string> l, st;
        if (n > 0) {
            l.reserve(size_t(n) + 1);
            st.reserve(size_t(n) + 1);
            l.emplace_back();
            st.emplace_back();
            for (size_t k = 1; k <= size_t(n); ++k) {
                l.emplace_back(std::string_view(from_lines[k]));
                st.emplace_back(std::string_view(from_styles[k]));
            }
        }
        lines = std::move(l);
        styles = std::move(st);
        count = uint8_t(std::max(n, 0));
    }
};

struct TBitmapData {
    TPointD corner_a, corner_b, corner_c;  // top-left, top-right, bottom-left
    int32_t reserved = 0;
    std::string png_data;
    DecodedPicture decoded;  // made on the first draw, within the program's budget for decoded pictures
    uint8_t sub_layer = 0, layer = 0;
    uint8_t mode = 0;  // 1: the bottom-left pixel's colour is transparent
};

struct TMetafileData {
    TPointD corner_a, corner_b, corner_c;
    int32_t reserved = 0;
    std::string metafile_data;
    uint8_t sub_layer = 0, layer = 0;
};

}  // namespace zk
