#pragma once
// The drawing of the rendering and printing benchmarks: 100,000 lines of
// mixed pens, colours and line styles, the same every run, scattered over an A3 sheet
// in the middle of the drawing space, and the frame that fits the sheet into
// a picture as "zoom to sheet" fits it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "creator_attributes.h"
#include "empty_drawing.h"
#include "model/edits/creators.h"
#include "model/state/state.h"
#include "model/store/object_store.h"

namespace zk::bench {

inline constexpr int image_width = 1920, image_height = 1080;
inline constexpr int32_t line_objects = 100'000;

// Pen widths of a usual pen table, ten-thousandths of a millimetre.
inline constexpr int64_t pen_table[] = {0,    1300, 1800, 2500, 3500, 5000, 7000, 10000, 14000, 20000, 1300, 1800, 2500,
                                 3500, 5000, 7000, 10000, 1300, 1800, 2500, 3500, 5000, 7000, 10000, 14000};
inline constexpr TColor colours[] = {rgb(0, 0, 0),   rgb(200, 0, 0),   rgb(0, 128, 0),   rgb(0, 0, 200),
                              rgb(128, 64, 0), rgb(0, 128, 128), rgb(128, 0, 128), rgb(90, 90, 90)};

// Adds `count` lines of a length between the two given, at random places on the
// sheet and at random angles, in the eight colours; `each` finishes every line.
template <class Each>
void scatter_lines(std::mt19937& random, int32_t count, double min_length, double max_length, Each&& each) {
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    for (int32_t i = 0; i < count; ++i) {
        const double x1 = state.sheet.sheet_origin_x + uniform(0, state.sheet.sheet_width);
        const double y1 = state.sheet.sheet_origin_y + uniform(0, state.sheet.sheet_height);
        const double length = uniform(min_length, max_length), angle = uniform(0, 6.283185307179586);
        each(add_line_object(bench::line_in(colours[random() % 8]), x1, y1, x1 + length * std::cos(angle),
                             y1 + length * std::sin(angle)));
    }
}

struct Frame {
    double zoom = 1;
    int32_t origin_x = 0, origin_y = 0;
};

// An A3 sheet in the middle of the drawing space, fitted into the picture as
// "zoom to sheet" fits it: 15 units of margin left and right, 10 above and below.
inline Frame make_drawing() {
    start_empty_drawing();
    state.display.use_pen_widths = 1;
    std::copy(std::begin(pen_table), std::end(pen_table), state.sheet.pen_widths.begin());
    place_a3_sheet();

    std::mt19937 random(4711);
    scatter_lines(random, line_objects, 1, 60, [&](int32_t p) {
        TLineData* l = record_at<TLineData>(p);
        const unsigned kind = random() % 10;  // half solid, the rest dashed, some in user styles
        l->line_style = int8_t(kind < 5 ? 1 : kind < 9 ? 2 + random() % 8 : 12 + random() % 20);
        l->pen = uint8_t(random() % pen_count);
        stamp_new_object(p);
    });

    Frame f;
    const double w = state.sheet.sheet_width + 30.0, h = state.sheet.sheet_height + 20.0;
    f.zoom = std::max(w / image_width, h / image_height);
    f.origin_x = int32_t(std::lround(state.sheet.sheet_origin_x - 15 - (image_width * f.zoom - w) / 2));
    f.origin_y = int32_t(std::lround(state.sheet.sheet_origin_y - 10 - (image_height * f.zoom - h) / 2));
    return f;
}

}  // namespace zk::bench
