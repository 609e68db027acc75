// The vectorizer's tracers and merge passes on small drawn pictures.

#include <gtest/gtest.h>

#include <QImage>

#include "pictures/vectorizer.h"

using namespace zk::pictures;

namespace {

// Draws small black figures on white, traces them and checks the vectors that come out. The run
// tracer and the area tracer each fill a buffer from a picture, and the share of covered pixels
// decides which of them suits it. Merging works on an already traced buffer and marks joined
// vectors instead of removing them, so tests that merge filter the buffer before counting.
QImage white_picture(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

void dot(QImage& image, int x, int y, QRgb c = qRgb(0, 0, 0)) { image.setPixel(x, y, c); }

// Copies the vectors not marked as merged, in buffer order; the buffer's own size still includes
// the joined ones.
std::vector<TPixelVector> live(const VectorBuffer& b) {
    std::vector<TPixelVector> out;
    for (const TPixelVector& v : b.pixel_vectors)
        if (!v.merged) out.push_back(v);
    return out;
}

// Gives the raw runs, before any merge pass; the empty step lets the trace run to its end.
VectorBuffer runs_of(const QImage& image) {
    VectorBuffer b;
    trace_pixel_runs(image, b, {});
    return b;
}

VectorBuffer areas_of(const QImage& image) {
    VectorBuffer b;
    trace_colour_areas(image, b, {});
    return b;
}

}  // namespace

TEST(Vectorizer, CoverageDecidesTheTracer) {
    QImage image = white_picture(10, 10);
    EXPECT_EQ(covered_pixel_count(image, {}), 0);
    EXPECT_FALSE(uses_area_tracer(0, image.size()));
    EXPECT_FALSE(uses_area_tracer(25, image.size()));
    // Of 100 pixels, 25 still go to the run tracer and 26 to the area tracer: the share must
    // exceed a quarter.
    EXPECT_TRUE(uses_area_tracer(26, image.size()));
    EXPECT_TRUE(runs_of(image).pixel_vectors.empty());
    // A stop during the count gives no count.
    EXPECT_FALSE(covered_pixel_count(image, [](int row, int) { return row < 3; }).has_value());
}

TEST(Vectorizer, RunTracerLinesAndDots) {
    QImage line = white_picture(20, 10);
    for (int x = 3; x < 13; ++x) dot(line, x, 5);
    const auto h = runs_of(line);
    ASSERT_EQ(h.pixel_vectors.size(), 1u);
    EXPECT_EQ(h.pixel_vectors[0].direction, run_horizontal);
    // Length is the distance between the end pixels, not their number: ten pixels from 3 to 12
    // give 9, and the lone dot below gives 0.
    EXPECT_EQ(h.pixel_vectors[0].length, 9);
    EXPECT_EQ(h.pixel_vectors[0].end_x, 12);

    QImage diagonal = white_picture(20, 20);
    for (int i = 2; i < 12; ++i) dot(diagonal, i, i);
    const auto d = runs_of(diagonal);
    ASSERT_EQ(d.pixel_vectors.size(), 1u);
    EXPECT_EQ(d.pixel_vectors[0].direction, run_down_right);

    QImage lone = white_picture(10, 10);
    dot(lone, 4, 4);
    const auto l = runs_of(lone);
    ASSERT_EQ(l.pixel_vectors.size(), 1u);
    EXPECT_EQ(l.pixel_vectors[0].start_x, l.pixel_vectors[0].end_x);
    EXPECT_EQ(l.pixel_vectors[0].length, 0);

    // The first row and column are never traced; a down-left run stops before column 1.
    QImage edges = white_picture(10, 10);
    dot(edges, 0, 5);
    dot(edges, 5, 0);
    // Draws (5,3), (4,4), (3,5), (2,6) and (1,7). The run ends at (2,6), which leaves (1,7) to
    // make the second vector; the two edge dots add none.
    for (int i = 0; i < 5; ++i) dot(edges, 5 - i, 3 + i);
    const auto e = runs_of(edges);
    ASSERT_EQ(e.pixel_vectors.size(), 2u);
    EXPECT_EQ(e.pixel_vectors[0].direction, run_down_left);
    EXPECT_EQ(e.pixel_vectors[0].end_x, 2);
}

TEST(Vectorizer, RectangleOutlineGivesFourRuns) {
    QImage image = white_picture(40, 30);
    for (int x = 5; x <= 30; ++x) {
        dot(image, x, 4);
        dot(image, x, 20);
    }
    for (int y = 4; y <= 20; ++y) {
        dot(image, 5, y);
        dot(image, 30, y);
    }
    // The four sides are counted after merging, so the test does not depend on how many pieces the
    // tracer first makes of them.
    VectorBuffer b = runs_of(image);
    merge_pixel_vectors(b, {});
    const auto v = live(b);
    ASSERT_EQ(v.size(), 4u);
}

TEST(Vectorizer, ShallowStepsMergeIntoOneLine) {
    QImage image = white_picture(40, 12);
    // Each step starts one pixel right of and one row below the end of the one before. The run
    // lengths are 4, 3, 5, 4 and 3, so neighbours differ by at most 2, close enough to be joined.
    const int widths[] = {5, 4, 6, 5, 4};
    int x = 2;
    for (int step = 0; step < 5; ++step) {
        for (int i = 0; i < widths[step]; ++i) dot(image, x + i, 2 + step);
        x += widths[step];
    }
    VectorBuffer b = runs_of(image);
    ASSERT_EQ(b.pixel_vectors.size(), 5u);
    int passes = 0;
    merge_pixel_vectors(b, [&](int pass, size_t, size_t) {
        passes = std::max(passes, pass);
        // Passes count from 1, so the first question of pass 2 is answered with false and ends the
        // merge there.
        return pass == 1;  // only the first pass
    });
    const auto v = live(b);
    ASSERT_EQ(v.size(), 1u);
    // Each run hands its start to the next one, so the survivor is the last run, reaching from
    // (2,2) down to row 6, and the four before it are marked.
    EXPECT_EQ(v[0].start_x, 2);
    EXPECT_EQ(v[0].start_y, 2);
    EXPECT_EQ(v[0].end_y, 6);
    EXPECT_EQ(b.merged_vector_count, 4);
}

TEST(Vectorizer, AreaTracerRowsCrossingsStubsAndDiagonals) {
    QImage filled = white_picture(20, 20);
    for (int y = 4; y < 9; ++y)
        for (int x = 4; x < 12; ++x) dot(filled, x, y);
    const auto f = areas_of(filled);
    // One horizontal vector for each of the rows 4 to 8.
    ASSERT_EQ(f.pixel_vectors.size(), 5u);
    for (const TPixelVector& v : f.pixel_vectors) EXPECT_EQ(v.direction, run_horizontal);

    QImage cross = white_picture(20, 20);
    for (int x = 4; x < 15; ++x) dot(cross, x, 9);
    for (int y = 4; y < 15; ++y) dot(cross, 9, y);
    const auto c = areas_of(cross);
    int horizontal = 0, vertical = 0;
    // Adds to whichever counter the direction selects; anything not horizontal counts as vertical.
    // The shared pixel (9,9) must not split either bar.
    for (const TPixelVector& v : c.pixel_vectors) (v.direction == run_horizontal ? horizontal : vertical)++;
    EXPECT_EQ(horizontal, 1);
    EXPECT_EQ(vertical, 1);

    QImage stub = white_picture(20, 20);
    for (int x = 4; x < 12; ++x) dot(stub, x, 6);
    dot(stub, 4, 7);
    const auto s = areas_of(stub);
    ASSERT_EQ(s.pixel_vectors.size(), 2u);
    EXPECT_EQ(s.pixel_vectors[1].direction, run_vertical);
    // The single pixel under the line's left end becomes a vertical vector of its own, starting
    // and ending in the same row.
    EXPECT_EQ(s.pixel_vectors[1].start_y, s.pixel_vectors[1].end_y);

    QImage diagonal = white_picture(20, 20);
    for (int i = 4; i < 14; ++i) dot(diagonal, i, i);
    // The area tracer makes nothing of a pure diagonal, while the run tracer turns a similar one
    // into a single down-right vector.
    EXPECT_TRUE(areas_of(diagonal).pixel_vectors.empty());
}

TEST(Vectorizer, AreaTracerReadsNothingOutsideThePicture) {
    // Colour up to the last row and column: the sanitizers watch the reads.
    QImage image(6, 5, QImage::Format_ARGB32);
    // With every pixel black, runs reach the last column and row, where a look at the next pixel
    // would leave the image. The assertion itself just shows that something was traced.
    image.fill(Qt::black);
    const auto b = areas_of(image);
    EXPECT_FALSE(b.pixel_vectors.empty());
}
