// Polylines longer than a Windows metafile record can count: the pieces
// share their ends, so every segment of the line is in the file once, and
// nothing is lost at a piece's border. Checked on the records themselves.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/metafile_writer.h"

using namespace zk;

namespace {

struct Point16 {
    int16_t x, y;
    bool operator==(const Point16&) const = default;
};

// The points of every record of one function in a placeable WMF.
std::vector<std::vector<Point16>> wmf_point_records(const std::string& wmf, uint16_t function) {
    auto u16 = [&](size_t at) {
        uint16_t v = 0;
        std::memcpy(&v, wmf.data() + at, 2);
        return v;
    };
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, wmf.data() + at, 4);
        return v;
    };
    std::vector<std::vector<Point16>> out;
    EXPECT_GE(wmf.size(), 40u);
    if (wmf.size() < 40) return out;
    // The placeable header (22 bytes), then the header of its size in words.
    size_t at = 22 + size_t(u16(22 + 2)) * 2;
    while (at + 6 <= wmf.size()) {
        const size_t size = size_t(u32(at)) * 2;
        const uint16_t f = u16(at + 4);
        if (size < 6 || at + size > wmf.size()) {
            ADD_FAILURE() << "record out of the file at " << at;
            break;
        }
        if (f == function) {
            const size_t n = u16(at + 6);
            EXPECT_LE(8 + n * 4, size);
            std::vector<Point16> p(n);
            for (size_t i = 0; i < n; ++i) {
                p[i].x = int16_t(u16(at + 8 + 4 * i));
                p[i].y = int16_t(u16(at + 10 + 4 * i));
            }
            out.push_back(std::move(p));
        }
        if (f == 0) break;  // the end record
        at += size;
    }
    return out;
}

constexpr uint16_t meta_polyline = 0x0325;

// A zigzag of n distinct points inside the 16-bit range.
std::vector<CanvasPoint> zigzag(size_t n) {
    std::vector<CanvasPoint> p(n);
    for (size_t i = 0; i < n; ++i) p[i] = {int32_t(i % 4000) * 8, int32_t(i / 4000) * 100 + int32_t(i % 2) * 40};
    return p;
}

TEST(MetafileWriterChunks, LongPolylinesGoInPiecesThatShareTheirEnds) {
    struct Case {
        size_t points;
        std::vector<size_t> pieces;  // points per record
    };
    const Case cases[] = {
        {2, {2}},
        {16000, {16000}},                  // just one record
        {16001, {16000, 2}},               // one beyond: a second piece of one segment
        {31999, {16000, 16000}},           // two pieces exactly
        {40000, {16000, 16000, 8002}},     // the middle piece shares both its ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        const std::vector<CanvasPoint> line = zigzag(c.points);
        MetafileCanvas canvas(MetafileKind::wmf, {32000, 32000, 3200, 3200, 10000, 10000});
        canvas.polyline(line);
        const auto records = wmf_point_records(canvas.finish(), meta_polyline);
        std::vector<size_t> sizes;
        for (const auto& r : records) sizes.push_back(r.size());
        EXPECT_EQ(sizes, c.pieces);
        // Joined at their shared ends, the pieces give the line back point by point.
        std::vector<Point16> joined;
        for (const auto& r : records) {
            if (!joined.empty() && !r.empty()) {
                EXPECT_EQ(joined.back(), r.front()) << "a piece starts where the last one ended";
                joined.pop_back();
            }
            joined.insert(joined.end(), r.begin(), r.end());
        }
        ASSERT_EQ(joined.size(), line.size());
        for (size_t i = 0; i < line.size(); ++i) {
            if (joined[i].x != line[i].x || joined[i].y != line[i].y) {
                ADD_FAILURE() << "point " << i << " differs";
                break;
            }
        }
    }
}

TEST(MetafileWriterChunks, TheEnhancedMetafileKeepsALongPolylineInOneRecord) {
    const std::vector<CanvasPoint> line = zigzag(40000);
    MetafileCanvas canvas(MetafileKind::emf, {32000, 32000, 3200, 3200, 10000, 10000});
    canvas.polyline(line);
    const std::string emf = canvas.finish();
    // EMR_POLYLINE (4): type, size, bounds (16 bytes), count, then the points.
    size_t at = 0, records = 0;
    while (at + 8 <= emf.size()) {
        uint32_t type = 0, size = 0;
        std::memcpy(&type, emf.data() + at, 4);
        std::memcpy(&size, emf.data() + at + 4, 4);
        if (size < 8) break;
        if (type == 4) {
            ++records;
            uint32_t n = 0;
            std::memcpy(&n, emf.data() + at + 24, 4);
            EXPECT_EQ(n, 40000u);
            int32_t bounds[4];
            std::memcpy(bounds, emf.data() + at + 8, 16);
            EXPECT_EQ(bounds[0], 0);
            EXPECT_EQ(bounds[1], 0);
            EXPECT_EQ(bounds[2], 3999 * 8);
            EXPECT_EQ(bounds[3], 9 * 100 + 40);
            int32_t middle[2];
            std::memcpy(middle, emf.data() + at + 28 + 8 * 20001, 8);
            EXPECT_EQ(middle[0], line[20001].x);
            EXPECT_EQ(middle[1], line[20001].y);
        }
        at += size;
    }
    EXPECT_EQ(records, 1u);
}

}  // namespace
