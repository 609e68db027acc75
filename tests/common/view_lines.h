#pragma once
// Objects laid out in view pixels of the surface's view, as the pointer gives
// them: the creators take drawing units, and fixtures drawn "on the screen"
// convert through the view of the moment.

#include <cstdint>
#include <string>
#include <utility>

#include "model/edits/creators.h"
#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "tools/dimension/dimension_family.h"

#include "creator_attributes.h"

namespace zk::test {

// A line of the creator's kind between view pixels, in the current attributes with the given colour.
inline int32_t add_view_line_of(int32_t (*create)(const NewObjectAttributes&, double, double, double, double),
                                TColor colour, double x1, double y1, double x2, double y2) {
    const ViewTransform view = current_view();
    return create(line_in(colour), view.drawing_x(x1), view.drawing_y(y1), view.drawing_x(x2), view.drawing_y(y2));
}

inline int32_t add_view_line(TColor colour, double x1, double y1, double x2, double y2) {
    return add_view_line_of(add_line_object, colour, x1, y1, x2, y2);
}
inline int32_t add_view_wall_line(TColor colour, double x1, double y1, double x2, double y2) {
    return add_view_line_of(add_wall_line_object, colour, x1, y1, x2, y2);
}
inline int32_t add_view_wall_aux_line(TColor colour, double x1, double y1, double x2, double y2) {
    return add_view_line_of(add_wall_aux_line_object, colour, x1, y1, x2, y2);
}
inline int32_t add_view_hatch_line(TColor colour, double x1, double y1, double x2, double y2) {
    return add_view_line_of(add_hatch_line_object, colour, x1, y1, x2, y2);
}
inline int32_t add_view_line_variant(TColor colour, double x1, double y1, double x2, double y2) {
    return add_view_line_of(add_line_variant_object, colour, x1, y1, x2, y2);
}

// A box of four lines between view pixels, in the current line attributes,
// on a layer's first sub-layer, each line stamped as a new object.
inline void add_view_box(double x1, double y1, double x2, double y2, uint8_t layer) {
    const ViewTransform v = current_view();
    NewObjectAttributes a = current_line_attributes();
    a.layer = layer;
    a.sub_layer = 1;
    const auto edge = [&](double ax, double ay, double bx, double by) {
        stamp_new_object(add_line_object(a, v.drawing_x(ax), v.drawing_y(ay), v.drawing_x(bx), v.drawing_y(by)));
    };
    edge(x1, y1, x2, y1);
    edge(x2, y1, x2, y2);
    edge(x2, y2, x1, y2);
    edge(x1, y2, x1, y1);
}

inline int32_t add_view_arc(TColor colour, double centre_x, double centre_y, double radius_x, double radius_y,
                            float start_angle, float end_angle, float rotation) {
    const ViewTransform view = current_view();
    return add_arc_object(current_in(colour), view.drawing_x(centre_x), view.drawing_y(centre_y), view.units(radius_x),
                          view.units(radius_y), start_angle, end_angle, rotation);
}

inline int32_t add_view_bezier(TColor colour, TPointD p1, TPointD p2, TPointD p3, TPointD p4) {
    const ViewTransform view = current_view();
    return add_bezier_object(current_in(colour), view.drawing(p1), view.drawing(p2), view.drawing(p3),
                             view.drawing(p4));
}

inline int32_t add_view_text(const std::string& text, const std::string& font_name, double x, double y, float height,
                             float second_size, float angle, const TextStyleBytes& style, TColor colour) {
    const ViewTransform view = current_view();
    return add_text_object(current_in(colour), text, font_name, view.drawing_x(x), view.drawing_y(y), height,
                           second_size, angle, style);
}

inline int32_t add_view_flowing_text(const std::string& font_name, int line_count, double x, double y, float width,
                                     float height, float angle, uint8_t alignment, TColor colour, TColor second_colour,
                                     uint8_t gradient_code, uint8_t direction_3d, uint8_t depth_3d,
                                     uint8_t line_spacing) {
    const ViewTransform view = current_view();
    return add_flowing_text_object(current_in(colour), font_name, line_count, view.drawing_x(x), view.drawing_y(y),
                                   width, height, angle, alignment, second_colour, gradient_code, direction_3d,
                                   depth_3d, line_spacing);
}

// Picture corners as absolute pixels (drawing units divided by the zoom).
inline int32_t add_view_bitmap(int32_t reserved, const QImage& image, TPointD a, TPointD b, TPointD c, uint8_t mode) {
    const ViewTransform view = current_view();
    return add_bitmap_object(current_object_attributes(), reserved, image, view.drawing_of_absolute(a),
                             view.drawing_of_absolute(b), view.drawing_of_absolute(c), mode);
}

inline int32_t add_view_bitmap_from_stream(int32_t reserved, std::string png_data, TPointD a, TPointD b, TPointD c,
                                           uint8_t mode) {
    const ViewTransform view = current_view();
    return add_bitmap_object_from_stream(current_object_attributes(), reserved, std::move(png_data),
                                         view.drawing_of_absolute(a), view.drawing_of_absolute(b),
                                         view.drawing_of_absolute(c), mode);
}

inline int32_t add_view_metafile(int32_t reserved, std::string metafile_data, TPointD a, TPointD b, TPointD c) {
    const ViewTransform view = current_view();
    return add_metafile_object(current_object_attributes(), reserved, std::move(metafile_data),
                               view.drawing_of_absolute(a), view.drawing_of_absolute(b), view.drawing_of_absolute(c));
}

// As the dimension tools make it. p4 of an angle dimension is a vector of
// pixels, and the current measure value of the length kinds a length in pixels.
inline int32_t add_view_dimension(uint8_t dimension_kind, TColor colour, TPointD p1, TPointD p2, TPointD p3, TPointD p4,
                                  TPointD p5) {
    const ViewTransform view = current_view();
    const bool angle = dimension_kind == 10;
    if (!angle && dimension_kind != 11) state.tool.current_measure_value = view.units(state.tool.current_measure_value);
    const TPointD v4 = angle ? TPointD{view.units(p4.x), view.units(p4.y)} : view.drawing(p4);
    const TPointD number = p5.x == 0 || p5.y == 0 ? TPointD{} : view.drawing(p5);
    return add_tool_dimension(current_in(colour), dimension_kind, view.drawing(p1), view.drawing(p2), view.drawing(p3),
                              v4, number);
}

// The point buffer's first point_count points from view pixels into drawing
// units, for the creators that read the buffer.
inline void view_buffer_to_drawing() {
    const ViewTransform view = current_view();
    for (size_t i = 0; i < size_t(store.point_count); ++i) {
        store.point_buffer_x[i] = view.drawing_x(store.point_buffer_x[i]);
        store.point_buffer_y[i] = view.drawing_y(store.point_buffer_y[i]);
    }
}

inline int32_t add_view_polygon() {
    view_buffer_to_drawing();
    return add_polygon_object(current_object_attributes());
}

inline int32_t add_view_spline() {
    view_buffer_to_drawing();
    return add_spline_object(current_object_attributes());
}

inline int32_t add_view_gradient(uint8_t gradient_type, TColor first_colour, TColor second_colour, bool hls,
                                 bool hue_other_way) {
    view_buffer_to_drawing();
    return add_gradient_object(current_object_attributes(), gradient_type, first_colour, second_colour, hls,
                               hue_other_way);
}

}  // namespace zk::test
