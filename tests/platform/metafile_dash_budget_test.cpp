// The dashes of one metafile play come out of one budget that every dashed
// stroke of the play spends: lines, polylines and outlines, each far below
// the budget, together past it. Once it is spent, dashed pens draw solid to
// the end of the play; the next play has a budget of its own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "emf_records.h"
#include "platform/metafile_player.h"
#include "platform/recording_canvas.h"

using namespace zk;

namespace {

using test::emf;
using test::put32;

// A dashed pen (PS_DASH) of one pixel into slot 1, selected.
std::string dashed_pen() {
    std::string r;
    for (uint32_t v : {38u, 28u, 1u, 1u, 0u, 0u, 0u}) put32(r, v);
    for (uint32_t v : {37u, 12u, 1u}) put32(r, v);
    return r;
}

// 2,000 dashed strokes of three kinds, each a few hundred dashes: EMR_MOVETOEX
// and EMR_LINETO pairs, two-point EMR_POLYLINEs and EMR_RECTANGLE outlines,
// at places and lengths of their own.
std::string many_short_dashed_strokes() {
    std::string r = dashed_pen();
    for (uint32_t k = 0; k < 2000; ++k) {
        const uint32_t x = 3 + k % 91, top = 2 + k % 7, bottom = 85 + k % 13;
        switch (k % 4) {
            case 0:
            case 1:
                for (uint32_t v : {27u, 16u, x, top}) put32(r, v);
                for (uint32_t v : {54u, 16u, x + k % 5, bottom}) put32(r, v);
                break;
            case 2:
                for (uint32_t v : {4u, 28u + 16u, x, top, x + 3, bottom, 2u, x, top, x + 3, bottom}) put32(r, v);
                break;
            default:
                for (uint32_t v : {43u, 24u, x, top + 10, x + 4 + k % 3, bottom - 10}) put32(r, v);
        }
    }
    return emf(r);
}

constexpr double budget = double(1 << 19);

struct Stroke {
    bool dashed;
    double dashes;  // the stroke's length over the shortest dash period, three pen widths
};

std::vector<Stroke> strokes_of(const RecordingCanvas& canvas) {
    std::vector<Stroke> out;
    for (const CanvasCall& c : canvas.calls) {
        double length = 0;
        if (c.op == CanvasOp::polyline) {
            for (size_t i = 1; i < c.points.size(); ++i)
                length += std::hypot(double(c.points[i].x) - c.points[i - 1].x,
                                     double(c.points[i].y) - c.points[i - 1].y);
        } else if (c.op == CanvasOp::polygon) {
            for (size_t i = 0; i < c.points.size(); ++i) {
                const CanvasPoint a = c.points[i], b = c.points[(i + 1) % c.points.size()];
                length += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
            }
        } else if (c.op == CanvasOp::rectangle || c.op == CanvasOp::line_to) {
            length = c.op == CanvasOp::rectangle
                         ? 2.0 * (std::fabs(double(c.rect.right) - c.rect.left) +
                                  std::fabs(double(c.rect.bottom) - c.rect.top))
                         : std::hypot(double(c.points[1].x) - c.points[0].x, double(c.points[1].y) - c.points[0].y);
        } else {
            continue;
        }
        const bool dashed = c.pen_style != PenStyle::solid && c.pen_style != PenStyle::clear;
        out.push_back({dashed, length / (3.0 * std::max(c.pen_width, 1))});
    }
    return out;
}

TEST(MetafileDashBudget, ThousandsOfShortDashedStrokesShareOneBudget) {
    const std::string data = many_short_dashed_strokes();
    RecordingCanvas canvas(1000, 1000);
    ASSERT_GT(play_metafile(canvas, data, {0, 0, 1000, 1000}), 2000);
    const std::vector<Stroke> strokes = strokes_of(canvas);
    ASSERT_EQ(strokes.size(), 2000u);
    double total = 0, dashed = 0, largest = 0;
    size_t first_solid = strokes.size();
    for (size_t k = 0; k < strokes.size(); ++k) {
        const Stroke& s = strokes[k];
        total += s.dashes;
        largest = std::max(largest, s.dashes);
        if (s.dashed) {
            dashed += s.dashes;
            // Once a stroke was drawn solid, none after it is dashed.
            EXPECT_EQ(first_solid, strokes.size()) << "stroke " << k << " dashed after stroke " << first_solid;
        } else if (first_solid == strokes.size()) {
            first_solid = k;
        }
    }
    // Each stroke alone is far below the budget, all together far beyond it.
    EXPECT_LT(largest, budget / 500);
    EXPECT_GT(total, 1.1 * budget);
    EXPECT_TRUE(strokes.front().dashed);
    EXPECT_FALSE(strokes.back().dashed);
    // The budget is spent to the last stroke that fits it.
    EXPECT_LE(dashed, budget);
    EXPECT_GT(dashed, budget - largest);
    ASSERT_LT(first_solid, strokes.size());
    EXPECT_GT(dashed + strokes[first_solid].dashes, budget);

    // The next play has a budget of its own.
    RecordingCanvas next(1000, 1000);
    play_metafile(next, data, {0, 0, 1000, 1000});
    const std::vector<Stroke> again = strokes_of(next);
    ASSERT_EQ(again.size(), strokes.size());
    for (size_t k = 0; k < again.size(); ++k) ASSERT_EQ(again[k].dashed, strokes[k].dashed) << k;
}

}  // namespace
