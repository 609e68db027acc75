#pragma once
// The object records of the drawing file's record stream and the state
// records before them: one structure per record, written without its tag's
// marker (the caller closes each record) and read from just after its tag.
// Coordinates are drawing units.
//
//   StateRecordWriter                 'N' 'C' 'H' 'E' 'P' 'S' only where a value changed
//   ShapeExtras, needs_long_form      hatch, border, texture, transparency; short or long form
//   textures    'X' 'x'
//   lines       'L' 'R' 'W' 'O'
//   arcs        'B' 'b'
//   point lists 'F' 'f' 'A' 'a'       polygons and splines
//   Bezier      'K' 'k'               written P1, P4, P2, P3
//   gradient    'V'
//   texts       'T'; flowing texts 'd' then 'D'
//   groups      'G' 'Y'
//   pictures    'I' 'Ö' (PNG or, in symbol files, raw rows), legacy 'i' 'ö' (raw rows); metafiles 'J' 'j'
//   dimensions  'ä' 'l' 'e', legacy 'M'

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <QImage>

#include "files/drawing_format.h"
#include "model/edits/creators.h"
#include "model/settings/dimension_settings.h"
#include "model/store/records.h"

namespace zk {

// ---- state records ----------------------------------------------------------------

struct ObjectAttributes {
    uint8_t fixed = 0;
    TColor colour = 0;
    bool has_colour = true;
    uint8_t layer = 1, sub_layer = 1, pen = 1;
    int8_t line_style = 1;
};

// Remembers the values written last: fixed 0, colour -1, layer 0, sub-layer 0,
// pen 127, line style 127 at the start of the stream. Without `layers` only
// colour, pen and line style are written (a symbol goes into the layer it is
// inserted into).
class StateRecordWriter {
public:
    explicit StateRecordWriter(bool layers = true) : layers_(layers) {}
    void write(ByteWriter& out, const ObjectAttributes& a);

private:
    bool layers_ = true;
    uint8_t fixed_ = 0;
    TColor colour_ = TColor(-1);
    uint8_t layer_ = 0, sub_layer_ = 0, pen_ = 127;
    int8_t line_style_ = 127;
};

// ---- closed-shape extras ----------------------------------------------------------

struct ShapeExtras {
    std::string hatch_name;
    uint8_t border = 0;
    TColor border_colour = 0;
    int16_t texture = 0;
    uint8_t texture_percent = 0;  // a stored 0 is written as 100
    uint8_t transparency = 0;
    bool operator==(const ShapeExtras&) const = default;
};
bool needs_long_form(const ShapeExtras& e);

// ---- textures -------------------------------------------------------------------------

// 'X' or 'x' (texture_tag_for the name), the name and the picture's bytes.
void write_texture_record(ByteWriter& out, uint8_t tag, const std::string& name, const std::string& data);

// ---- object records ---------------------------------------------------------------

struct LineRecord {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
void write_line_record(ByteWriter& out, uint8_t tag, const LineRecord& r);
bool read_line_record(ByteReader& in, LineRecord& r);

struct ArcRecord {
    double centre_x = 0, centre_y = 0, radius_x = 0, radius_y = 0;
    float start_angle = 0, end_angle = 0, rotation = 0;
    ShapeExtras extras;
};
// Tag included: 'B' or 'b' by the extras.
void write_arc_record(ByteWriter& out, const ArcRecord& r, const FileFormat& f);
bool read_arc_record(ByteReader& in, bool long_form, ArcRecord& r, const FileFormat& f);

// Polygons ('F', 'f') and splines ('A', 'a'), tag included.
void write_point_list_record(ByteWriter& out, bool spline, std::span<const double> x, std::span<const double> y,
                             const ShapeExtras& extras, const FileFormat& f);
// Points into x[0..n-1], y[0..n-1]; false when the count exceeds their size.
bool read_point_list_record(ByteReader& in, bool long_form, std::span<double> x, std::span<double> y, uint16_t& n,
                            ShapeExtras& extras, const FileFormat& f);

// Control points in the order the store keeps them.
struct BezierRecord {
    TPointD p[4];
    ShapeExtras extras;
};
void write_bezier_record(ByteWriter& out, const BezierRecord& r, const FileFormat& f);
bool read_bezier_record(ByteReader& in, bool long_form, BezierRecord& r, const FileFormat& f);

struct GradientRecord {
    uint8_t gradient_code = 0;
    TColor colour_1 = 0, colour_2 = 0;
    uint8_t transparency = 0;
};
void write_gradient_record(ByteWriter& out, const GradientRecord& r, std::span<const double> x,
                           std::span<const double> y, const FileFormat& f);
bool read_gradient_record(ByteReader& in, GradientRecord& r, std::span<double> x, std::span<double> y, uint16_t& n,
                          const FileFormat& f);

struct TextRecord {
    double x = 0, y = 0;
    float height = 0, second_size = 0, angle = 0;
    TextStyleBytes style;
    std::string text, font_name;
};
void write_text_record(ByteWriter& out, const TextRecord& r);
bool read_text_record(ByteReader& in, TextRecord& r);

struct FlowingTextAttributesRecord {
    TColor second_colour = 0;
    uint8_t gradient_code = 0, direction_3d = 0, depth_3d = 0;
    uint8_t line_spacing = 0;  // a stored 0 is written as 100
};
void write_flowing_text_attributes_record(ByteWriter& out, const FlowingTextAttributesRecord& r);
bool read_flowing_text_attributes_record(ByteReader& in, FlowingTextAttributesRecord& r);

struct FlowingTextRecord {
    double x = 0, y = 0;
    float height = 0, box_width = 0, angle = 0;
    uint8_t alignment = 0;
    std::string font_name;
};
// Lines and styles 1..n from the given buffers (entry 0 unused).
void write_flowing_text_record(ByteWriter& out, const FlowingTextRecord& r, int n, std::span<const std::string> lines,
                               std::span<const std::string> styles);
// Lines 1..n into the buffers; n at most 255 and the buffers' size.
bool read_flowing_text_record(ByteReader& in, FlowingTextRecord& r, int& n, std::span<std::string> lines,
                              std::span<std::string> styles);

struct GroupRecord {
    TBox box;
    std::string name;
};
void write_group_record(ByteWriter& out, const GroupRecord& r);
bool read_group_record(ByteReader& in, GroupRecord& r);

// Pictures and metafiles: corners A (top-left), B (top-right), C (bottom-left).
struct PictureRecord {
    TPointD a, b, c;
    std::string data;  // PNG, or the metafile's bytes
    uint8_t mode = 0;
};
// The axis-parallel form stores x1, y1, x2, y3.
bool is_axis_parallel(const TPointD& a, const TPointD& b, const TPointD& c);
// 'I' or 'Ö', tag included. Without `turned_form` every picture goes in the
// axis-parallel form, by its corners A, B and C (files that know no other).
void write_picture_record(ByteWriter& out, const PictureRecord& r, const FileFormat& f, bool turned_form = true);
bool read_picture_record(ByteReader& in, bool axis_parallel, PictureRecord& r, const FileFormat& f);
// Versions before "NB1.00": 'I' with a PNG file name instead of the picture.
bool read_picture_name_record(ByteReader& in, PictureRecord& r, std::string& file_name);
// The picture's pixels in raw rows, bottom row first, tag included ('I' or
// 'Ö' by `axis_parallel`), then the mode when the format has it. Rows are at
// most 32768 bytes: a wider picture is written at 10922 pixels across.
void write_raw_picture_record(ByteWriter& out, bool axis_parallel, const PictureRecord& r, QImage image,
                              const FileFormat& f);
// Legacy raw rows, bottom row first; a null image for an empty size.
bool read_raw_picture_record(ByteReader& in, bool axis_parallel, PictureRecord& r, QImage& image);
// 'J' or 'j', tag included; `turned_form` as for pictures.
void write_metafile_record(ByteWriter& out, const PictureRecord& r, bool turned_form = true);
bool read_metafile_record(ByteReader& in, bool axis_parallel, PictureRecord& r);
// A picture's or a metafile's corners: three, or where `axis_parallel` the
// first corner and the far x and y.
void read_corners(ByteReader& in, bool axis_parallel, PictureRecord& r);
// The bytes start like a Windows or enhanced metafile (its first 44 bytes
// tell it).
bool looks_like_metafile(std::string_view data);

// A dimension with its own settings.
struct DimensionRecord {
    TPointD p1, p2, p3, p4;
    uint8_t dimension_kind = 0;
    TPointD text_position;
    std::string measure_text;
    uint8_t terminator_kind = 0, text_position_mode = 0;
    std::string font_name;
    float text_height = 0;
    uint8_t number_format = 0;
    float terminator_size = 0;
    uint8_t terminator_pen = 0;
    float line_overshoot = 0, ext_line_overshoot = 0, ext_line_length = 0;
    std::string tolerance_1, tolerance_2;
    float tolerance_text_height = 0;
    // Switches 7, 2, 3, 4, 0, 5, tolerance switches 0, 1, 2, switch 1.
    std::array<uint8_t, 10> switches{};
    uint8_t switch_6 = 0;
    uint8_t line_pen = 0, ext_line_pen = 0;
};
DimensionRecord dimension_record_of(const tmessdaten& d);
// Writes 'ä', marker, 'l', marker, 'e' and the fields of 'e'; the markers
// only with `markers`.
void write_dimension_records(ByteWriter& out, const DimensionRecord& r, bool markers = true);
// 'e' and its fields alone, or the legacy 'M' with the fields up to the
// extension line length.
void write_dimension_record(ByteWriter& out, const DimensionRecord& r, bool legacy = false);
bool read_dimension_switch_record(ByteReader& in, uint8_t& switch_6);
bool read_dimension_pens_record(ByteReader& in, uint8_t& line_pen, uint8_t& ext_line_pen);
// 'e', or the legacy 'M' with the fields up to the extension line length.
bool read_dimension_record(ByteReader& in, bool legacy, DimensionRecord& r);
// The fields of 'e' into dimension settings ('ä' and 'l' are applied as read);
// the legacy record has no tolerances and switches.
void apply_dimension_record(const DimensionRecord& r, bool legacy, TVermassOpt& settings);

}  // namespace zk
