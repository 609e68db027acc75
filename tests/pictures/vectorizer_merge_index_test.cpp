// The merge passes of the vectorizer find the vectors to join through an
// index of their ends. They give exactly what comparing every vector with
// every later one gives (that walk is kept here as the reference), on random
// vector sets dense with joins, chains and near misses, also when a pass is
// cut short; and the pairs they compare grow with the number of vectors.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>
#include <tuple>
#include <vector>

#include "pictures/vectorizer.h"

using namespace zk::pictures;

namespace {

// Every vector against every later one, pass by pass.
void reference_merge(VectorBuffer& buffer, const MergeStep& step) {
    using V = TPixelVector;
    struct Pass {
        uint8_t direction;
        bool (*fits)(const V& i, const V& j);
        bool takes_end;
    };
    static const std::array<Pass, 8> passes = {{
        {run_horizontal, [](const V& i, const V& j) { return (j.start_x == i.end_x || j.start_x == i.end_x + 1) && j.start_y == i.end_y + 1; }, false},
        {run_horizontal, [](const V& i, const V& j) { return (j.end_x == i.start_x || j.end_x == i.start_x - 1) && j.end_y == i.start_y + 1; }, true},
        {run_vertical, [](const V& i, const V& j) { return j.start_x == i.end_x + 1 && (j.start_y == i.end_y || j.start_y == i.end_y + 1); }, false},
        {run_vertical, [](const V& i, const V& j) { return j.start_x == i.end_x - 1 && (j.start_y == i.end_y || j.start_y == i.end_y + 1); }, false},
        {run_down_right, [](const V& i, const V& j) { return (j.start_x == i.end_x || j.start_x == i.end_x + 1) && (j.start_y == i.end_y || j.start_y == i.end_y + 1); }, false},
        {run_down_right, [](const V& i, const V& j) { return (j.start_x == i.end_x || j.start_x == i.end_x + 1) && (j.start_y == i.end_y || j.start_y == i.end_y - 1); }, false},
        {run_down_left, [](const V& i, const V& j) { return (j.start_x == i.end_x || j.start_x == i.end_x - 1) && (j.start_y == i.end_y || j.start_y == i.end_y + 1); }, false},
        {run_down_right, [](const V& i, const V& j) { return (j.start_x == i.end_x || j.start_x == i.end_x - 1) && (j.start_y == i.end_y || j.start_y == i.end_y - 1); }, false},
    }};
    std::vector<V>& v = buffer.pixel_vectors;
    const size_t count = v.size();
    for (int p = 0; p < 8; ++p) {
        const Pass& pass = passes[size_t(p)];
        for (size_t i = 0; i + 1 < count; ++i) {
            if (step && !step(p + 1, i, count)) return;
            V& a = v[i];
            if (a.direction != pass.direction || a.merged) continue;
            for (size_t k = i + 1; k < count; ++k) {
                V& b = v[k];
                if (b.direction != pass.direction || b.merged || b.colour != a.colour || std::abs(b.length - a.length) >= 3)
                    continue;
                if (!pass.fits(a, b)) continue;
                if (pass.takes_end) {
                    b.end_x = a.end_x;
                    b.end_y = a.end_y;
                } else {
                    b.start_x = a.start_x;
                    b.start_y = a.start_y;
                }
                if (!a.merged) ++buffer.merged_vector_count;
                a.merged = 1;
            }
        }
    }
}

auto fields(const TPixelVector& v) {
    return std::tuple(v.start_x, v.start_y, v.end_x, v.end_y, v.direction, v.length, v.colour, v.merged);
}

// Vectors on a small patch of pixels, so that most of them touch others:
// few colours, lengths close together, a few merged already.
VectorBuffer random_vectors(std::mt19937& rng, size_t count, int patch) {
    std::uniform_int_distribution<int> coordinate(0, patch - 1), direction(1, 4), colour(0, 2), length(0, 5),
        hundred(0, 99);
    VectorBuffer b;
    for (size_t i = 0; i < count; ++i) {
        TPixelVector v;
        v.start_x = coordinate(rng);
        v.start_y = coordinate(rng);
        // Mostly short runs from the start; now and then anywhere.
        v.end_x = hundred(rng) < 80 ? v.start_x + coordinate(rng) % 4 : coordinate(rng);
        v.end_y = hundred(rng) < 80 ? v.start_y + coordinate(rng) % 3 : coordinate(rng);
        v.direction = uint8_t(direction(rng));
        v.length = length(rng);
        v.colour = QRgb(0x102030u * uint32_t(colour(rng)));
        v.merged = hundred(rng) < 5 ? 1 : 0;
        b.pixel_vectors.push_back(v);
    }
    b.merged_vector_count = int32_t(count % 7);
    return b;
}

void expect_same(const VectorBuffer& got, const VectorBuffer& want, const std::string& what) {
    ASSERT_EQ(got.pixel_vectors.size(), want.pixel_vectors.size()) << what;
    EXPECT_EQ(got.merged_vector_count, want.merged_vector_count) << what;
    for (size_t i = 0; i < got.pixel_vectors.size(); ++i)
        ASSERT_EQ(fields(got.pixel_vectors[i]), fields(want.pixel_vectors[i])) << what << " vector " << i;
}

TEST(VectorizerMergeIndex, RandomVectorSetsMergeAsEveryPairComparedDoes) {
    std::mt19937 rng(20261216);
    int merges = 0;
    for (int round = 0; round < 400; ++round) {
        const size_t count = size_t(round % 50) * 6;
        const int patch = 3 + round % 17;
        const VectorBuffer start = random_vectors(rng, count, patch);
        VectorBuffer indexed = start, reference = start;
        merge_pixel_vectors(indexed, {});
        reference_merge(reference, {});
        expect_same(indexed, reference, "round " + std::to_string(round));
        if (HasFailure()) return;
        merges += reference.merged_vector_count - start.merged_vector_count;
    }
    // The sets were dense with joins.
    EXPECT_GT(merges, 5000);
}

TEST(VectorizerMergeIndex, ACutShortRunStopsWhereTheReferenceStopsAndAsksTheSameSteps) {
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        const VectorBuffer start = random_vectors(rng, 120, 6);
        const int stop_pass = 1 + round % 8;
        const size_t stop_at = size_t(round * 7) % 119;
        std::vector<std::pair<int, size_t>> asked_indexed, asked_reference;
        const auto stepper = [&](std::vector<std::pair<int, size_t>>& asked) {
            return [&asked, stop_pass, stop_at](int pass, size_t i, size_t count) {
                EXPECT_EQ(count, 120u);
                asked.emplace_back(pass, i);
                return !(pass == stop_pass && i == stop_at);
            };
        };
        VectorBuffer indexed = start, reference = start;
        merge_pixel_vectors(indexed, stepper(asked_indexed));
        reference_merge(reference, stepper(asked_reference));
        expect_same(indexed, reference, "round " + std::to_string(round));
        EXPECT_EQ(asked_indexed, asked_reference);
        if (HasFailure()) return;
    }
}

TEST(VectorizerMergeIndex, LongChainsCollapseIntoTheirLastVectorInEachPass) {
    // A staircase of 2000 horizontal steps, each one row lower, starting
    // where the last one ended: pass 1 joins them all into the last.
    VectorBuffer b;
    int x = 0;
    for (int step = 0; step < 2000; ++step) {
        TPixelVector v;
        v.start_x = x;
        v.start_y = step;
        v.end_x = x + 4;
        v.end_y = step;
        v.length = 4;
        v.colour = 0x112233u;
        b.pixel_vectors.push_back(v);
        x += 5;
    }
    VectorBuffer reference = b;
    merge_pixel_vectors(b, {});
    reference_merge(reference, {});
    expect_same(b, reference, "staircase");
    ASSERT_EQ(b.merged_vector_count, 1999);
    const TPixelVector& last = b.pixel_vectors.back();
    EXPECT_EQ(std::tuple(last.start_x, last.start_y, last.end_x, last.end_y), std::tuple(0, 0, 9999, 1999));
}

TEST(VectorizerMergeIndex, ThePairsComparedGrowWithTheNumberOfVectors) {
    // 30,000 vectors of a picture's size: every vector of a pass would meet
    // every later one of its class, some 10^8 pairs, if each were compared.
    std::mt19937 rng(3);
    VectorBuffer b = random_vectors(rng, 30000, 400);
    merge_pixel_vectors(b, {});
    EXPECT_GT(b.merged_vector_count, 0);
    EXPECT_LT(b.merge_pairs_examined, int64_t(8) * 30000);
}

}  // namespace
