#pragma once
// The tracing half of the vectorizer: which tracer a picture goes to, the
// run tracer for line drawings, the area tracer for fuller pictures, and the
// eight passes that join runs continuing each other into longer vectors.
// Vectors are in pixel coordinates of the picture (x to the right, y
// downwards, from 0); coordinates are 32-bit, so pictures of any size the
// decoder gives are traced without overflow. Neighbours outside the picture
// are never read: a missing neighbour is no neighbour of the pixel's colour.
//
//   TPixelVector, VectorBuffer, add_pixel_vector   the traced vectors
//   colours_similar, colour_distance
//   covered_pixel_count                           non-white pixels, with progress
//   uses_area_tracer                              more than a quarter covered
//   trace_pixel_runs                              the run tracer (no abort)
//   trace_colour_areas                            smoothing, horizontal and vertical runs
//   merge_pixel_vectors                           the eight merge passes

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QImage>

#include "pictures/raster_operations.h"

namespace zk::pictures {

enum : uint8_t { run_horizontal = 1, run_vertical = 2, run_down_right = 3, run_down_left = 4 };

struct TPixelVector {
    int32_t start_x = 0, start_y = 0, end_x = 0, end_y = 0;
    uint8_t direction = run_horizontal;
    int32_t length = 0;   // run tracer: the truncated Euclidean length; area tracer: 0
    QRgb colour = 0;      // RGB of the run's first pixel, no alpha
    uint8_t merged = 0;   // joined into a later vector
};

struct VectorBuffer {
    std::vector<TPixelVector> pixel_vectors;
    int32_t merged_vector_count = 0;
    // Pairs of vectors the merge passes compared: the passes look only at
    // vectors waiting next to a vector's end, so this grows with the number
    // of vectors, not with its square.
    int64_t merge_pairs_examined = 0;
};

void add_pixel_vector(VectorBuffer& buffer, int32_t start_x, int32_t start_y, int32_t end_x, int32_t end_y,
                      int32_t length, uint8_t direction, QRgb colour);

bool colours_similar(QRgb a, QRgb b);
int colour_distance(QRgb a, QRgb b);

// Pixels that are not exactly white; nothing when `row` stopped the count.
std::optional<int64_t> covered_pixel_count(const QImage& picture, const RowStep& row);
bool uses_area_tracer(int64_t covered, QSize size);

void trace_pixel_runs(const QImage& picture, VectorBuffer& buffer, const RowStep& row);
// `row` false ends the phase in progress after its row; each phase after it
// asks again after its first row.
void trace_colour_areas(const QImage& picture, VectorBuffer& buffer, const RowStep& row);

// step(pass, i, count) before vector i of a pass; false skips the passes left.
using MergeStep = std::function<bool(int pass, size_t i, size_t count)>;
void merge_pixel_vectors(VectorBuffer& buffer, const MergeStep& step);

}  // namespace zk::pictures
