// What a metafile asks of the painter is bounded by the picture it is drawn
// into: no pen wider than the picture can show, no line reaching further
// than the pen's mark over the picture, and no more dashes in one play than
// a bound (past it dashed pens draw solid). A small file of a long polyline
// far out, drawn with a dashed pen two billion units wide, stays small work.

#include <gtest/gtest.h>

#include <QImage>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "emf_records.h"
#include "platform/metafile_player.h"
#include "platform/qt_canvas.h"
#include "platform/recording_canvas.h"

using namespace zk;

namespace {

using test::emf;
using test::put32;

// EMR_CREATEPEN into slot 1 and EMR_SELECTOBJECT of it.
std::string pen(uint32_t style, int32_t width) {
    std::string r;
    for (uint32_t v : {38u, 28u, 1u, style, uint32_t(width), 0u, 0u}) put32(r, v);
    for (uint32_t v : {37u, 12u, 1u}) put32(r, v);
    return r;
}

// EMR_POLYLINE of `points` points zigzagging between the far corners of
// the coordinate range: every segment crosses the picture.
std::string far_zigzag(uint32_t points) {
    std::string r;
    put32(r, 4);
    put32(r, 28 + 8 * points);
    for (uint32_t v : {0u, 0u, 99u, 99u}) put32(r, v);
    put32(r, points);
    for (uint32_t i = 0; i < points; ++i) {
        const bool odd = i % 2 != 0;
        const bool third = i % 3 == 0;
        put32(r, uint32_t(odd ? INT32_MIN : INT32_MAX));
        put32(r, uint32_t(third ? INT32_MAX : INT32_MIN + int32_t(i)));
    }
    return r;
}

// The crafted file: 8,000 points (64 KB) with a dashed pen 2·10^9 units wide.
std::string crafted(int32_t pen_width) { return emf(pen(1, pen_width) + far_zigzag(8000)); }

struct Work {
    int32_t widest_pen = 0;
    int32_t farthest = 0;  // pixels outside the picture, the farthest point drawn
    double dashes = 0;     // dashed length over the shortest dash period
    size_t lines = 0;
};

Work work_of(const RecordingCanvas& canvas, int32_t side) {
    Work w;
    for (const CanvasCall& c : canvas.calls) {
        if (c.op != CanvasOp::polyline) continue;
        ++w.lines;
        w.widest_pen = std::max(w.widest_pen, c.pen_width);
        double length = 0;
        for (size_t i = 0; i < c.points.size(); ++i) {
            const CanvasPoint p = c.points[i];
            w.farthest = std::max({w.farthest, -p.x, -p.y, p.x - side, p.y - side});
            if (i > 0) length += std::hypot(double(p.x) - c.points[i - 1].x, double(p.y) - c.points[i - 1].y);
        }
        if (c.pen_style != PenStyle::solid && c.pen_style != PenStyle::clear)
            w.dashes += length / (3.0 * std::max(c.pen_width, 1));
    }
    return w;
}

constexpr int32_t side = 1000;
const double diagonal = std::hypot(double(side), double(side));

TEST(MetafileWorkTest, AHugeDashedPenFarOutIsBoundedByThePicture) {
    const std::string data = crafted(2'000'000'000);
    ASSERT_LE(data.size(), 65u * 1024u);
    RecordingCanvas canvas(side, side);
    EXPECT_GT(play_metafile(canvas, data, {0, 0, side, side}), 0);
    const Work w = work_of(canvas, side);
    EXPECT_GT(w.lines, 0u);
    EXPECT_LE(w.widest_pen, int32_t(2 * diagonal + 3));
    // No point further out than the pen reaches over the picture.
    EXPECT_LE(w.farthest, w.widest_pen / 2 + 3);
    EXPECT_LE(w.dashes, double(1 << 19));
}

TEST(MetafileWorkTest, ThinDashedLinesAcrossThePictureStopDashingPastTheBound) {
    // 8,000 lines across a picture of 1000 by 1000 pixels with a pen of one
    // pixel: millions of dashes if each were drawn.
    RecordingCanvas canvas(side, side);
    play_metafile(canvas, crafted(0), {0, 0, side, side});
    const Work w = work_of(canvas, side);
    EXPECT_EQ(w.widest_pen, 1);
    EXPECT_LE(w.farthest, 3);
    EXPECT_LE(w.dashes, double(1 << 19));
    EXPECT_GT(w.dashes, 0);  // dashed as long as the bound allows
}

TEST(MetafileWorkTest, TheCraftedFileIsDrawnOntoAPicture) {
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QtCanvas canvas(picture, DrawTarget::other);
    EXPECT_GT(play_metafile(canvas, crafted(2'000'000'000), {0, 0, side, side}), 0);
    // The pen covers the whole picture in black.
    EXPECT_EQ(picture.pixel(side / 2, side / 2) | 0xFF000000, qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(3, side - 4) | 0xFF000000, qRgb(0, 0, 0));
}

// Inside the picture nothing changes: a line from corner to corner keeps
// its ends and its dashes.
TEST(MetafileWorkTest, ALineInsideThePictureIsDrawnAsItStands) {
    std::string line;
    for (uint32_t v : {27u, 16u, 10u, 20u}) put32(line, v);  // EMR_MOVETOEX (10, 20)
    for (uint32_t v : {54u, 16u, 90u, 70u}) put32(line, v);  // EMR_LINETO (90, 70)
    RecordingCanvas canvas(side, side);
    play_metafile(canvas, emf(pen(1, 2) + line), {0, 0, side, side});
    ASSERT_EQ(canvas.count(CanvasOp::polyline), 1u);
    const CanvasCall* call = nullptr;
    for (const CanvasCall& c : canvas.calls)
        if (c.op == CanvasOp::polyline) call = &c;
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->points.size(), 2u);
    // The frame's 100 units go onto pixels 0..999.
    EXPECT_EQ(call->points[0].x, 100);
    EXPECT_EQ(call->points[0].y, 200);
    EXPECT_EQ(call->points[1].x, 899);
    EXPECT_EQ(call->points[1].y, 699);
    EXPECT_EQ(call->pen_style, PenStyle::dash);
    EXPECT_EQ(call->pen_width, 20);
}

// A line that leaves the picture is cut where the pen's mark ends, along
// its own direction.
TEST(MetafileWorkTest, ALineLeavingThePictureIsCutAlongItsDirection) {
    std::string line;
    for (uint32_t v : {27u, 16u, 50u, 50u}) put32(line, v);                   // from the middle
    for (uint32_t v : {54u, 16u, 50u + 1000000u, 50u + 1000000u}) put32(line, v);  // far down right
    RecordingCanvas canvas(side, side);
    play_metafile(canvas, emf(pen(0, 0) + line), {0, 0, side, side});
    ASSERT_EQ(canvas.count(CanvasOp::polyline), 1u);
    for (const CanvasCall& c : canvas.calls) {
        if (c.op != CanvasOp::polyline) continue;
        ASSERT_EQ(c.points.size(), 2u);
        EXPECT_EQ(c.points[0].x, 500);
        EXPECT_EQ(c.points[0].y, 500);
        // The diagonal ends at the reach box's corner, still on the diagonal.
        EXPECT_EQ(c.points[1].x, c.points[1].y);
        EXPECT_GE(c.points[1].x, side);
        EXPECT_LE(c.points[1].x, side + 3);
    }
}

}  // namespace
