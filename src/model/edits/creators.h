#pragma once
// The creation operations: each inserts one new object after the cursor with
// its record, stamped with the attributes it is given, and returns its
// position (the new object_count), or 0 when it created nothing.
//
// The attributes travel as a value: a tool passes current_object_attributes(),
// a reader the ones its file has set so far, a construction those of the
// object it works on. No creator reads or changes the current attributes.
//
// Geometry arguments are drawing units: converting the pointer's pixels is
// the tools' business, and no creator reads the view. The caller stamps the
// undo step of a created object (stamp_new_object) and usually selects it; it
// creates inside its edit scope, which marks the drawing modified (the file reader
// creates while it loads).

#include <cstdint>
#include <string>

#include <QImage>

#include "model/settings/dimension_settings.h"
#include "model/store/records.h"

namespace zk {

// What a new object takes besides its geometry. A line style below 1 is the
// outline style of a filled shape, negated (0: filled without outline).
struct NewObjectAttributes {
    TColor colour = 0;
    int8_t line_style = 1;
    uint8_t pen = 0;
    uint8_t layer = 0, sub_layer = 0;
};

// The attributes the user has chosen: current colour, line style and pen,
// current layer and sub-layer.
NewObjectAttributes current_object_attributes();

// The current attributes for a new line. A line has no fill: a filled
// shape's style (below 1) chosen as the current one becomes style 1, for
// what is drawn after the line too.
NewObjectAttributes current_line_attributes();

// A line has no fill: a style below 1 draws it with style 1. The line
// creators apply this to their record; who keeps attributes running over
// several objects applies it to them after a line as well.
void settle_line_style(NewObjectAttributes& attributes);

// The dimension pens run 0..24; one beyond becomes pen 3. The dimension
// creator applies this to its record.
void settle_dimension_pens(TVermassOpt& settings);

int32_t add_line_object(const NewObjectAttributes& attributes, double x1, double y1, double x2, double y2);
int32_t add_wall_aux_line_object(const NewObjectAttributes& attributes, double x1, double y1, double x2, double y2);
int32_t add_wall_line_object(const NewObjectAttributes& attributes, double x1, double y1, double x2, double y2);
int32_t add_hatch_line_object(const NewObjectAttributes& attributes, double x1, double y1, double x2, double y2);
int32_t add_line_variant_object(const NewObjectAttributes& attributes, double x1, double y1, double x2, double y2);

// Refuses a zero radius.
int32_t add_arc_object(const NewObjectAttributes& attributes, double centre_x, double centre_y, double radius_x,
                       double radius_y, float start_angle, float end_angle, float rotation);

// From the first point_count entries of the point buffer; refuse an empty buffer.
int32_t add_polygon_object(const NewObjectAttributes& attributes);
int32_t add_spline_object(const NewObjectAttributes& attributes);
// Takes its layers from `attributes`, its colours from the arguments.
int32_t add_gradient_object(const NewObjectAttributes& attributes, uint8_t gradient_type, TColor first_colour,
                            TColor second_colour, bool hls, bool hue_other_way);

int32_t add_bezier_object(const NewObjectAttributes& attributes, TPointD p1, TPointD p2, TPointD p3, TPointD p4);

// What a dimension shows besides its geometry and settings.
struct DimensionNumber {
    std::string text;           // the number as written by hand; empty: the measured one
    double measured_value = 0;  // a length in drawing units, an angle for angle and arc-length dimensions
    // A multiple dimension's extension lines grow by this from one dimension
    // to the next; 0 keeps the settings' length.
    double ext_line_offset = 0;
};

// For angle dimensions p4 is a vector, not a position. Refuses
// p1 == p2. p5 is the hand-placed number position, (0, y) or (x, 0) for
// automatic. The look comes from `settings`, the layers and colour from
// `attributes`.
int32_t add_dimension_object(const NewObjectAttributes& attributes, const TVermassOpt& settings,
                             const DimensionNumber& number, uint8_t dimension_kind, TPointD p1, TPointD p2, TPointD p3,
                             TPointD p4, TPointD p5);

struct TextStyleBytes {
    uint8_t bold = 0, italic = 0, underline = 0;
    uint8_t extra[3] = {0, 0, 0};
};
int32_t add_text_object(const NewObjectAttributes& attributes, const std::string& text, const std::string& font_name,
                        double x, double y, float height, float second_size, float angle, const TextStyleBytes& style);

// Lines 1..line_count come from the shared text-line buffer.
int32_t add_flowing_text_object(const NewObjectAttributes& attributes, const std::string& font_name, int line_count,
                                double x, double y, float width, float height, float angle, uint8_t alignment,
                                TColor second_colour, uint8_t gradient_code, uint8_t direction_3d, uint8_t depth_3d,
                                uint8_t line_spacing);

// Pictures take their layers from `attributes`.
int32_t add_bitmap_object(const NewObjectAttributes& attributes, int32_t reserved, const QImage& image, TPointD a,
                          TPointD b, TPointD c, uint8_t mode);
int32_t add_bitmap_object_from_stream(const NewObjectAttributes& attributes, int32_t reserved, std::string png_data,
                                      TPointD a, TPointD b, TPointD c, uint8_t mode);
int32_t add_metafile_object(const NewObjectAttributes& attributes, int32_t reserved, std::string metafile_data,
                            TPointD a, TPointD b, TPointD c);

// Stamps a created object with the current undo step; does nothing for 0.
void stamp_new_object(int32_t position);

// Arc angle normalisation shared with the geometry setters: afterwards
// 0 <= end - start <= 360 and start < 360 or end < 360. Equal angles and an
// angle that is not a finite number give the whole turn 0..360; angles of a
// million degrees and more are first taken into one turn.
void normalise_arc_angles(float& start, float& end);

// Gradient code: type + 50 for HLS + 100 more for HLS the other way about.
uint8_t encode_gradient_code(uint8_t gradient_type, bool hls, bool hue_other_way);

}  // namespace zk
