#pragma once
// Geometry, texts and picture data of one object, in drawing units. Each
// routine serves the kinds that share one record; the readers answer false
// (outputs unchanged) and the writers do nothing for a position of another
// kind. None marks the drawing modified: the command's edit scope does.
//
//   lines            get_line_points, set_line_points, is_line_guide_line
//   arcs             get_arc_geometry, set_arc_geometry, set_arc_angles
//   polygons         load_polygon_to_point_buffer, load_polygon_points_with_colour,
//                    load_polygon_to_second_buffer, set_polygon_points_from_buffer
//   Bezier curves    get_bezier_points, set_bezier_points
//   dimensions       get_dimension_kind, move_dimension_base_points, set_dimension_points
//   groups           get_group_name, set_group_name, get_group_box
//   texts            get_text_position_and_string, get_text_attributes, get_text_corners
//   flowing texts    get_flowing_text_lines(_second_buffers), get_flowing_text_attributes,
//                    get_flowing_text_corners, flowing_text_corners, flowing_text_placeholder_row,
//                    set_flowing_text_width,
//                    update_flowing_text_object; FlowingTextLines; StoredFlowingText, read_flowing_text
//   pictures         get/set_bitmap_corners, set_bitmap_mode, get_bitmap_object, get_bitmap_image,
//                    get_bitmap_object_stream, set_bitmap_image
//   metafiles        get/set_metafile_corners, get_metafile_object, copy_metafile_object
//   selection window is_point_in_selection_window

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <QImage>

#include "model/edits/creators.h"
#include "model/state/state.h"
#include "model/store/records.h"

namespace zk {

// ---- lines (kinds 1, 11, 12, 14, 15)

bool get_line_points(int32_t p, double& x1, double& y1, double& x2, double& y2);
void set_line_points(int32_t p, double x1, double y1, double x2, double y2);
bool is_line_guide_line(int32_t p);  // a line of kind 1 in line style 50..69

// ---- arcs, circles and ellipses (kind 2)

bool get_arc_geometry(int32_t p, double& centre_x, double& centre_y, double& radius_x, double& radius_y,
                      float& start_angle, float& end_angle, float& rotation);
// Radii stored as absolute values, angles normalised as at creation.
void set_arc_geometry(int32_t p, double centre_x, double centre_y, double radius_x, double radius_y,
                      float start_angle, float end_angle, float rotation);
// Stored unchanged.
void set_arc_angles(int32_t p, float start_angle, float end_angle, float rotation);

// ---- polygons, splines and gradient areas (kinds 3, 5, 6)

// Points into point buffer entries 0..count-1; the count (0 for another kind).
int load_polygon_to_point_buffer(int32_t p);
// The same, and current_polygon_colour := the object's colour.
int load_polygon_points_with_colour(int32_t p);
// Into point_buffer_2 entries 0..count-1; also sets current_polygon_colour.
int load_polygon_to_second_buffer(int32_t p);
// New point arrays of n + 1 entries from point buffer entries 0..n-1; count n.
void set_polygon_points_from_buffer(int32_t p, int n);

// ---- Bezier curves (kind 4)

bool get_bezier_points(int32_t p, TPointD& p1, TPointD& p2, TPointD& p3, TPointD& p4);
void set_bezier_points(int32_t p, TPointD p1, TPointD p2, TPointD p3, TPointD p4);

// ---- dimensions (kind 7)

uint8_t get_dimension_kind(int32_t p);  // 0 for another kind
// The dimension measures (xa, ya)-(xb, yb) and keeps the distance of its
// dimension line; angle_offset turns the direction in which it lies.
void move_dimension_base_points(int32_t p, double xa, double ya, double xb, double yb, float angle_offset);
// The same with the dimension line at `distance` from the measured points.
void move_dimension_base_points(int32_t p, double xa, double ya, double xb, double yb, float angle_offset,
                                double distance);
// The four stored points as given.
void set_dimension_points(int32_t p, TPointD p1, TPointD p2, TPointD p3, TPointD p4);

// ---- groups (kind 8)

std::string get_group_name(int32_t p);
void set_group_name(int32_t p, const std::string& name);
// Also copies the name into queried_group_name.
bool get_group_box(int32_t p, TBox& box);

// ---- single-line texts (kind 10)

bool get_text_position_and_string(int32_t p, double& x, double& y, std::string& text);
bool get_text_attributes(int32_t p, std::string& font_name, float& height, float& second_size, float& angle,
                         TextStyleBytes& style);

// Corners P0 (anchor), P1 (along the text), P2 (P1 moved across the lines),
// P3 (P0 moved across the lines).
using TTextCorners = std::array<TPointD, 4>;
bool get_text_corners(int32_t p, TTextCorners& corners);

// ---- flowing texts (kind 17)

struct TFlowingTextAttributes {
    std::string font_name;
    float height = 0;
    float box_width = 0;
    float angle = 0;
    uint8_t alignment = 0;
    uint8_t gradient_code = 0;
    uint8_t direction_3d = 0;
    uint8_t depth_3d = 0;
    uint8_t line_spacing = 100;  // a stored 0 is delivered as 100
};
bool get_flowing_text_attributes(int32_t p, TFlowingTextAttributes& attributes);
// Lines 1..n with their style strings into text_lines / text_line_styles.
bool get_flowing_text_lines(int32_t p, double& x, double& y, int& n);
// The same into text_lines_2 / text_line_styles_2.
bool get_flowing_text_lines_second_buffers(int32_t p, double& x, double& y, int& n);
// Lines 1..count of a flowing text and their style strings where they are
// kept (entries past the end read as empty): a text's own lines, read while
// the drawing does not change, or the shared buffer.
struct FlowingTextLines {
    std::span<const std::string> lines, styles;
    int count = 0;
    std::string_view line(int i) const { return i >= 0 && size_t(i) < lines.size() ? lines[size_t(i)] : std::string_view(); }
    std::string_view styles_of(int i) const {
        return i >= 0 && size_t(i) < styles.size() ? styles[size_t(i)] : std::string_view();
    }
};
// The text's own lines, without copying them into a buffer.
bool get_flowing_text_lines(int32_t p, double& x, double& y, FlowingTextLines& lines);
// A flowing text as it stands, read where it is kept: the shared text
// buffers and flow settings stay as the tools left them.
struct StoredFlowingText {
    TFlowingTextAttributes attributes;
    TTextCorners corners{};
    double x = 0, y = 0;  // the anchor
    FlowingTextLines lines;
};
bool read_flowing_text(int32_t p, StoredFlowingText& text);
// Reads the text's lines into text_lines and its line spacing and gradient
// code into flow_line_spacing and flow_gradient_code on the way.
bool get_flowing_text_corners(int32_t p, TTextCorners& corners);
// The corners of the text with attributes `a`, the shared buffers and
// settings left alone.
bool flowing_text_corners(int32_t p, const TFlowingTextAttributes& a, TTextCorners& corners);
// The row of the drawing-information field a flowing text's first line
// names (it then shows the field's value), -1 for none.
int flowing_text_placeholder_row(std::string_view first_line);
void set_flowing_text_width(int32_t p, int32_t width);  // the box width; the signed width stays
// Rewrites the text in place with the arguments of add_flowing_text_object
// (drawing units, as every creator takes); lines from text_lines as
// they stand. Layer and sub-layer stay.
void update_flowing_text_object(int32_t p, const std::string& font_name, int line_count, double x, double y,
                                float width, float height, float angle, uint8_t alignment, TColor colour,
                                TColor second_colour, uint8_t gradient_code, uint8_t direction_3d, uint8_t depth_3d,
                                uint8_t line_spacing);

// ---- pictures (kind 16)

bool get_bitmap_corners(int32_t p, TPointD& a, TPointD& b, TPointD& c);
void set_bitmap_corners(int32_t p, TPointD a, TPointD b, TPointD c);
void set_bitmap_mode(int32_t p, uint8_t mode);
// The picture is decoded once per change and kept in the record; data that is
// no picture gives a null image.
bool get_bitmap_object(int32_t p, QImage& image, TPointD& a, TPointD& b, TPointD& c, uint8_t& mode);
bool get_bitmap_image(int32_t p, QImage& image, uint8_t& mode);
// A copy of the stored PNG data.
bool get_bitmap_object_stream(int32_t p, std::string& png_data, TPointD& a, TPointD& b, TPointD& c, uint8_t& mode);
// Stores the image as PNG at compression level 9 and drops the decoded copy.
void set_bitmap_image(int32_t p, const QImage& image);

// ---- metafiles (kind 38)

bool get_metafile_corners(int32_t p, TPointD& a, TPointD& b, TPointD& c);
void set_metafile_corners(int32_t p, TPointD a, TPointD b, TPointD c);
bool get_metafile_object(int32_t p, std::string& metafile_data, TPointD& a, TPointD& b, TPointD& c);
// A new metafile object with the same corners and a copy of the data; its
// position, or 0.
int32_t copy_metafile_object(int32_t p);

// ---- selection window

// Strictly inside stretch_window.
bool is_point_in_selection_window(double x, double y);

}  // namespace zk
