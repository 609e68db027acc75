// Metafiles played onto a canvas: enhanced metafiles written here with
// libuemf's writer, a hand-made Windows metafile, damaged and cut-off data,
// and metafile objects of the drawing through the renderer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <QImage>

#include <uemf.h>
#include <unistd.h>

#include "crafted_pictures.h"
#include "model/edits/creators.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/metafile_player.h"
#include "platform/qt_canvas.h"
#include "render/renderer.h"
#include "render_pass.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

constexpr QRgb white = qRgb(255, 255, 255);
constexpr QRgb red = qRgb(255, 0, 0);
constexpr QRgb blue = qRgb(0, 0, 255);
constexpr QRgb green = qRgb(0, 128, 0);

// An enhanced metafile of 100 by 100 device pixels (10 by 10 mm at 10 pixels
// per millimetre) built record by record with libuemf. Bounds and frame
// hold their right and bottom edge: pixels 0 to 99, 0 to 9.9 mm.
class EmfBuilder {
public:
    EmfBuilder() {
        // The writer opens a file of the given name; the records stay in memory.
        emf_start(scratch_file().c_str(), 4096, 4096, &track_);
        emf_htable_create(16, 16, &handles_);
        const U_RECTL bounds = rectl_set(pointl_set(0, 0), pointl_set(99, 99));
        const U_RECTL frame = rectl_set(pointl_set(0, 0), pointl_set(990, 990));
        append(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, sizel_set(1000, 1000), sizel_set(100, 100), 0));
    }
    ~EmfBuilder() {
        emf_free(&track_);
        emf_htable_free(&handles_);
        std::error_code ignored;
        std::filesystem::remove(scratch_file(), ignored);
    }
    static std::string scratch_file() {
        return (std::filesystem::temp_directory_path() / ("zk_metafile_test_" + std::to_string(::getpid()) + ".emf")).string();
    }
    void append(char* record) { emf_append(reinterpret_cast<U_ENHMETARECORD*>(record), track_, U_REC_FREE); }
    // A pen of width w and colour, selected.
    void pen(uint8_t r, uint8_t g, uint8_t b, int w = 1) {
        uint32_t ih = 0;
        append(createpen_set(&ih, handles_, logpen_set(U_PS_SOLID, point32_set(w, w), colorref3_set(r, g, b))));
        append(selectobject_set(ih, handles_));
    }
    void brush(uint8_t r, uint8_t g, uint8_t b) {
        uint32_t ih = 0;
        append(createbrushindirect_set(&ih, handles_, logbrush_set(U_BS_SOLID, colorref3_set(r, g, b), 0)));
        append(selectobject_set(ih, handles_));
    }
    void rectangle(int l, int t, int r, int b) {
        append(U_EMRRECTANGLE_set(rectl_set(pointl_set(l, t), pointl_set(r, b))));
    }
    void ellipse(int l, int t, int r, int b) {
        append(U_EMRELLIPSE_set(rectl_set(pointl_set(l, t), pointl_set(r, b))));
    }
    void polyline16(std::initializer_list<std::pair<int16_t, int16_t>> pts) {
        std::vector<U_POINT16> p;
        for (auto [x, y] : pts) p.push_back(point16_set(x, y));
        const U_RECTL bounds = rectl_set(pointl_set(0, 0), pointl_set(99, 99));
        append(U_EMRPOLYLINE16_set(bounds, uint32_t(p.size()), p.data()));
    }
    void polygon(std::initializer_list<std::pair<int32_t, int32_t>> pts) {
        std::vector<U_POINTL> p;
        for (auto [x, y] : pts) p.push_back(pointl_set(x, y));
        const U_RECTL bounds = rectl_set(pointl_set(0, 0), pointl_set(99, 99));
        append(U_EMRPOLYGON_set(bounds, uint32_t(p.size()), p.data()));
    }
    std::string finish() {
        append(U_EMREOF_set(0, nullptr, track_));
        return std::string(track_->buf, track_->used);
    }
    // The bytes so far, without the end record.
    std::string so_far() const { return std::string(track_->buf, track_->used); }

private:
    EMFTRACK* track_ = nullptr;
    EMFHANDLES* handles_ = nullptr;
};

// Red outline and blue filling of a rectangle, a green diagonal line and a
// green-filled triangle at the bottom.
std::string fixture_emf() {
    EmfBuilder emf;
    emf.pen(255, 0, 0);
    emf.brush(0, 0, 255);
    emf.rectangle(10, 10, 50, 40);
    emf.pen(0, 128, 0);
    emf.polyline16({{60, 10}, {90, 40}});
    emf.brush(0, 128, 0);
    emf.polygon({{10, 60}, {40, 60}, {10, 90}});
    return emf.finish();
}

QImage play(const std::string& data, CanvasRect dest = {0, 0, 100, 100}, int size = 100) {
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(white);
    QtCanvas canvas(img, DrawTarget::other);
    play_metafile(canvas, data, dest);
    return img;
}

QRgb at(const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) | 0xFF000000; }

TEST(MetafilePlayerTest, AnEnhancedMetafileDrawsItsLinesAndFillsAtTheirPlaces) {
    const std::string data = fixture_emf();
    ASSERT_EQ(metafile_kind(data), MetafileKind::emf);
    double l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(metafile_frame(data, l, t, r, b));
    EXPECT_DOUBLE_EQ(r - l, 99);
    const QImage img = play(data);
    EXPECT_EQ(at(img, 30, 25), blue) << "filled inside";
    EXPECT_EQ(at(img, 10, 25), red) << "outline left";
    EXPECT_EQ(at(img, 30, 10), red) << "outline top";
    EXPECT_EQ(at(img, 75, 25), green) << "the line";
    EXPECT_EQ(at(img, 80, 25), white) << "beside the line";
    EXPECT_EQ(at(img, 15, 65), green) << "the triangle";
    EXPECT_EQ(at(img, 35, 85), white) << "outside the triangle";
}

TEST(MetafilePlayerTest, TheMetafileStretchesIntoItsRectangleAndStaysInside) {
    const std::string data = fixture_emf();
    // Twice the size, shifted: the rectangle's inside moves to (60..100, 70..90) * ...
    const QImage img = play(data, {20, 20, 220, 220}, 240);
    EXPECT_EQ(at(img, 20 + 60, 20 + 50), blue);
    EXPECT_EQ(at(img, 20 + 20, 20 + 50), red);
    EXPECT_EQ(at(img, 20 + 150, 20 + 50), green);
    // Mirrored about a vertical axis: pixel x goes to 99 - x.
    const QImage mirrored = play(data, {100, 0, 0, 100});
    EXPECT_EQ(at(mirrored, 70, 25), blue);
    EXPECT_EQ(at(mirrored, 99 - 75, 25), green);
    // Nothing leaves the destination.
    const QImage small = play(data, {0, 0, 50, 50});
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (x >= 51 || y >= 51) {
                ASSERT_EQ(at(small, x, y), white) << x << "," << y;
            }
}

TEST(MetafilePlayerTest, ACutOffMetafileDrawsWhatItHolds) {
    EmfBuilder emf;
    emf.pen(255, 0, 0);
    emf.brush(0, 0, 255);
    emf.rectangle(10, 10, 50, 40);
    const size_t whole_records = emf.so_far().size();
    emf.pen(0, 128, 0);
    emf.polyline16({{60, 10}, {90, 40}});
    const std::string all = emf.so_far();
    // Every cut: never a read past the data, the rectangle whenever its
    // record is whole.
    for (size_t cut = 0; cut <= all.size(); ++cut) {
        const std::string part = all.substr(0, cut);
        const QImage img = play(part);
        if (cut >= whole_records) {
            ASSERT_EQ(at(img, 30, 25), blue) << cut;
        }
    }
    const QImage img = play(all.substr(0, all.size() - 6));
    EXPECT_EQ(at(img, 30, 25), blue);
    EXPECT_EQ(at(img, 75, 25), white) << "the cut-off line is not drawn";
}

TEST(MetafilePlayerTest, UnknownAndDamagedRecordsAreSkipped) {
    std::string data = fixture_emf();
    // An unknown record (type 250) in front of the first pen.
    const uint32_t header_size = uint32_t(uint8_t(data[4])) | uint32_t(uint8_t(data[5])) << 8;
    std::string unknown(12, '\0');
    unknown[0] = char(250);
    unknown[4] = 12;
    std::string with_unknown = data.substr(0, header_size) + unknown + data.substr(header_size);
    EXPECT_EQ(at(play(with_unknown), 30, 25), blue);

    // A polygon claiming far more points than its record holds.
    EmfBuilder emf;
    emf.brush(0, 0, 255);
    emf.polygon({{10, 10}, {90, 10}, {10, 90}});
    std::string bad = emf.finish();
    const size_t polygon_at = bad.find(std::string("\x03\x00\x00\x00", 4), size_t(header_size));
    ASSERT_NE(polygon_at, std::string::npos);
    bad[polygon_at + 24] = char(0xFF);
    bad[polygon_at + 25] = char(0xFF);
    const QImage img = play(bad);
    EXPECT_EQ(at(img, 20, 20), white);

    // Bytes flipped everywhere: whatever is drawn, nothing is read outside.
    for (size_t i = 8; i < data.size(); i += 7) {
        std::string damaged = data;
        damaged[i] = char(damaged[i] ^ 0xA5);
        play(damaged);
    }
    QImage one(10, 10, QImage::Format_RGB32);
    QtCanvas canvas(one, DrawTarget::other);
    EXPECT_EQ(play_metafile(canvas, "not a metafile at all", {0, 0, 10, 10}), 0);
}

TEST(MetafilePlayerTest, AWindowsMetafileDrawsInItsPlaceableBox) {
    const std::string data = test::one_inch_wmf();
    ASSERT_EQ(metafile_kind(data), MetafileKind::wmf);
    const QImage img = play(data);
    EXPECT_EQ(at(img, 30, 25), blue);
    EXPECT_EQ(at(img, 10, 25), qRgb(0, 0, 0)) << "the default black pen";
    EXPECT_EQ(at(img, 60, 25), white);
    for (size_t cut = 0; cut < data.size(); ++cut) play(data.substr(0, cut));
}

// A placeable Windows metafile whose box runs from (0, 0) to (100, 100), with
// the default black pen drawing the lines through the points. Written as
// little-endian words: the placeable header (key, handle, box, 96 units per
// inch, reserved, checksum), the header, MoveTo then LineTo records (five
// words: size, function, y, x) and the end record.
std::string wmf_lines(std::initializer_list<std::pair<int16_t, int16_t>> points) {
    std::vector<uint16_t> words = {0xCDD7, 0x9AC6, 0, 0, 0, 100, 100, 96, 0, 0, 0, 1, 9, 0x300, 0, 0, 0, 0, 0, 0};
    uint16_t function = 0x0214;
    for (auto [x, y] : points) {
        words.insert(words.end(), {5, 0, function, uint16_t(y), uint16_t(x)});
        function = 0x0213;
    }
    words.insert(words.end(), {3, 0, 0});
    std::string d;
    for (uint16_t w : words) d += {char(w & 0xFF), char(w >> 8)};
    return d;
}

// The frame of a metafile holds its right and bottom edge: a border drawn
// there is part of the picture and is seen in the destination, on its last
// column and row, whichever way round the destination lies; nothing falls
// outside it.
TEST(MetafilePlayerTest, LinesOnTheFramesRightAndBottomEdgeAreDrawnInsideTheDestination) {
    EmfBuilder emf;
    emf.pen(0, 0, 0);
    emf.polyline16({{99, 0}, {99, 99}, {0, 99}});
    const std::string files[] = {emf.finish(), wmf_lines({{100, 0}, {100, 100}, {0, 100}})};
    const QRgb black = qRgb(0, 0, 0);
    for (const std::string& data : files) {
        SCOPED_TRACE(metafile_kind(data) == MetafileKind::emf ? "EMF" : "WMF");
        struct Case {
            CanvasRect dest;
            int edge_column, edge_row;  // where the frame's right and bottom edge land
        };
        for (const Case c : {Case{{10, 10, 110, 110}, 109, 109}, Case{{110, 10, 10, 110}, 10, 109},
                             Case{{10, 110, 110, 10}, 109, 10}, Case{{10, 10, 40, 70}, 39, 69}}) {
            const QImage img = play(data, c.dest, 130);
            const int left = std::min(c.dest.left, c.dest.right), right = std::max(c.dest.left, c.dest.right);
            const int top = std::min(c.dest.top, c.dest.bottom), bottom = std::max(c.dest.top, c.dest.bottom);
            const int mid_x = (left + right) / 2, mid_y = (top + bottom) / 2;
            EXPECT_EQ(at(img, c.edge_column, mid_y), black) << "the right edge, dest left " << c.dest.left;
            EXPECT_EQ(at(img, mid_x, c.edge_row), black) << "the bottom edge, dest left " << c.dest.left;
            for (int y = 0; y < 130; ++y)
                for (int x = 0; x < 130; ++x)
                    if (x < left || x >= right || y < top || y >= bottom) {
                        ASSERT_EQ(at(img, x, y), white) << x << "," << y << ", dest left " << c.dest.left;
                    }
        }
    }
}

// Both fixtures with a few bytes overwritten at random, the same every run: no read
// outside the data, no endless play, whatever the records now claim.
TEST(MetafilePlayerTest, RandomlyDamagedMetafilesPlaySafely) {
    std::mt19937 random(19);
    const std::string fixtures[] = {fixture_emf(), test::one_inch_wmf()};
    for (int round = 0; round < 1500; ++round) {
        std::string data = fixtures[round % 2];
        const int changes = 1 + int(random() % 6);
        for (int i = 0; i < changes; ++i) {
            const size_t at = random() % data.size();
            data[at] = char(random() % 4 == 0 ? 0xFF : random());
        }
        play(data, round % 3 ? CanvasRect{0, 0, 100, 100} : CanvasRect{90, 5, 10, 95});
    }
}

class MetafileObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        store.undo_step_current = 1;
        state.layers.current_layer = 1;
        state.layers.layer_active_sub_layer[1] = 1;
    }
    QImage render(DrawTarget kind = DrawTarget::export_picture) {
        QImage img(200, 200, QImage::Format_RGB32);
        img.fill(white);
        QtCanvas canvas(img, kind);
        test::draw_pass(canvas, 0, store.object_count, ViewTransform{1, 0, 0, 0}, 200, 200, {0, 0, 200, 200}, 1);
        return img;
    }
};

TEST_F(MetafileObjectTest, UprightAndTurnedMetafileObjectsAreDrawn) {
    // Upright, 100 by 100 at (50, 50).
    int32_t p = test::add_view_metafile(0, fixture_emf(), {50, 50}, {150, 50}, {50, 150});
    stamp_new_object(p);
    QImage img = render();
    EXPECT_EQ(at(img, 50 + 30, 50 + 25), blue);
    EXPECT_EQ(at(img, 50 + 75, 50 + 25), green);

    // Turned by 90 degrees: the picture's x runs down the drawing, its y to the left.
    test::reset_model();
    store.undo_step_current = 1;
    state.layers.current_layer = 1;
    state.layers.layer_active_sub_layer[1] = 1;
    p = test::add_view_metafile(0, fixture_emf(), {150, 50}, {150, 150}, {50, 50});
    stamp_new_object(p);
    img = render();
    // Picture (30, 25) lands at (150 - 25, 50 + 30).
    EXPECT_EQ(at(img, 125, 80), blue);
    // The white background stays transparent: the picture's empty corner.
    EXPECT_EQ(at(img, 150 - 80, 50 + 80), white);
}

TEST_F(MetafileObjectTest, ASelectedMetafileIsTintedOnTheScreenOnly) {
    const int32_t p = test::add_view_metafile(0, fixture_emf(), {50, 50}, {150, 50}, {50, 150});
    stamp_new_object(p);
    store.object_selected[size_t(p)] = 1;
    state.selection.something_selected = 1;
    state.display.marked_colour_choice = 0;
    // Blue (0, 0, 255) has the grey value 27: the red ramp makes it (54, 0, 0).
    QImage screen = render(DrawTarget::back_buffer);
    EXPECT_EQ(at(screen, 50 + 30, 50 + 25), qRgb(54, 0, 0));
    EXPECT_EQ(at(screen, 20, 20), white) << "around it the picture stays";
    EXPECT_EQ(at(render(DrawTarget::printer), 50 + 30, 50 + 25), blue);
    state.display.marked_colour_choice = 3;
    EXPECT_EQ(at(render(DrawTarget::back_buffer), 50 + 30, 50 + 25), blue);
}

}  // namespace
