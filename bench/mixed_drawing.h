#pragma once
// The mixed drawing the picking, snapping and drawing benchmarks measure on:
// lines, arcs and circles, rectangles and polylines, curves, texts,
// dimensions, pictures and groups of lines, scattered at random (the same
// drawing every run) over a square of `extent` drawing units. Creator
// arguments are view pixels: the view must stand at zoom 1 and origin (0, 0)
// while it is built.

#include <cstdint>
#include <random>
#include <string>

#include <QImage>

#include "model/edits/creators.h"
#include "model/state/state.h"
#include "model/store/object_store.h"

#include "creator_attributes.h"

namespace zk::bench {

// numbered_texts: every text carries its position number ("Raum 17"), else "Raum".
inline void add_mixed_objects(int32_t object_target, double extent, bool numbered_texts) {
    const auto stamp = [](int32_t p) { stamp_new_object(p); };
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> pos(0, extent);
    std::uniform_real_distribution<double> size(20, 400);
    std::uniform_int_distribution<int> pick(0, 99);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::gray);

    while (store.object_count < object_target) {
        const double x = pos(rng), y = pos(rng), s = size(rng);
        const int k = pick(rng);
        if (k < 50) {
            state.attributes.current_line_style = int8_t(1 + k % 3);
            stamp(add_line_object(bench::line_in(0), x, y, x + s, y + s / 3));
        } else if (k < 62) {
            state.attributes.current_line_style = k % 2 ? -1 : 1;
            stamp(add_arc_object(bench::current_in(0), x, y, s / 2, s / 3, 0, k % 3 ? 360 : 120, 0));
        } else if (k < 74) {
            point_buffer_clear();
            point_buffer_append(x, y);
            point_buffer_append(x + s, y);
            point_buffer_append(x + s, y + s / 2);
            point_buffer_append(x, y + s / 2);
            if (k % 2) point_buffer_append(x, y);  // closed outline; else an open polyline
            state.attributes.current_line_style = k % 4 == 0 ? -1 : 1;
            stamp(add_polygon_object(current_object_attributes()));
        } else if (k < 79) {
            state.attributes.current_line_style = 1;
            stamp(add_bezier_object(bench::current_in(0), {x, y}, {x + s / 3, y - s / 2}, {x + 2 * s / 3, y + s / 2},
                                    {x + s, y}));
        } else if (k < 82) {
            point_buffer_clear();
            for (int i = 0; i < 6; ++i) point_buffer_append(x + i * s / 5, y + (i % 2) * s / 4);
            state.attributes.current_line_style = 1;
            stamp(add_spline_object(current_object_attributes()));
        } else if (k < 87) {
            const std::string text = numbered_texts ? "Raum " + std::to_string(store.object_count) : "Raum";
            stamp(
                add_text_object(bench::current_in(0), text, "Arial", x, y, 50, 0, float(k % 4) * 30, TextStyleBytes{}));
        } else if (k < 90) {
            state.tool.measure_text.clear();
            stamp(add_dimension_object(bench::current_in(0), state.attributes.dimension_settings,
                                       {state.tool.measure_text}, 2, {x, y}, {x + s, y}, {x, y + 30}, {x + s, y + 30},
                                       {0, 0}));
        } else if (k < 91) {
            stamp(add_bitmap_object(current_object_attributes(), 0, image, {x, y}, {x + s, y}, {x, y + s}, 0));
        } else {
            // A small group of lines, as a symbol would be.
            const int32_t slot = find_free_slot(store.group_records, 1);
            const int32_t g = insert_position(kind_group_start);
            tgruppendaten& rec = store.group_records.emplace(slot);
            store.object_record_index[size_t(g)] = slot;
            rec.layer = 1;
            rec.sub_layer = 1;
            rec.min_x = x;
            rec.min_y = y;
            rec.max_x = x + s;
            rec.max_y = y + s;
            stamp(g);
            state.attributes.current_line_style = 1;
            for (int i = 0; i < 4; ++i)
                stamp(add_line_object(bench::line_in(0), x + i * s / 4, y, x + i * s / 4, y + s));
            stamp(insert_position(kind_group_end));
        }
    }
}

}  // namespace zk::bench
