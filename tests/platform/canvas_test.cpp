#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <QFont>
#include <QFontMetrics>

#include <QImage>
#include <QPainter>
#include <QPicture>

#include "platform/qt_canvas.h"
#include "platform/recording_canvas.h"

using namespace zk;

namespace {

constexpr CanvasColor red = canvas_rgb(255, 0, 0);
constexpr CanvasColor blue = canvas_rgb(0, 0, 255);

QImage white_image(int w = 40, int h = 30) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// A picture with some content so that XOR/NOT have something to work on.
QImage busy_image() {
    QImage img = white_image();
    QPainter p(&img);
    p.fillRect(5, 5, 20, 10, QColor(10, 200, 30));
    p.fillRect(15, 12, 20, 10, QColor(90, 20, 250));
    return img;
}

void draw_figure(Canvas& c) {
    const CanvasPoint star[] = {{20, 2}, {26, 27}, {3, 10}, {37, 10}, {14, 27}};
    c.polygon(star);
    const CanvasPoint zig[] = {{0, 0}, {39, 29}, {0, 29}, {39, 0}};
    c.polyline(zig);
    c.move_to(2, 15);
    c.line_to(38, 16);
    c.ellipse({4, 4, 30, 22});
    c.rectangle({1, 1, 39, 29});
}

}  // namespace

TEST(CanvasTest, WindowsColourOrderReachesThePicture) {
    QImage img = white_image();
    {
        QtCanvas c(img, DrawTarget::other);
        c.set_pen_colour(red);
        c.move_to(0, 5);
        c.line_to(10, 5);
    }
    EXPECT_EQ(img.pixel(3, 5), qRgb(255, 0, 0));
}

TEST(CanvasTest, LineToLeavesOutItsEndPixelAndMovesThePosition) {
    QImage img = white_image();
    QtCanvas c(img, DrawTarget::other);
    c.move_to(0, 5);
    c.line_to(10, 5);
    EXPECT_EQ(c.pixel(0, 5), canvas_black);
    EXPECT_EQ(c.pixel(9, 5), canvas_black);
    EXPECT_EQ(c.pixel(10, 5), canvas_white);
    EXPECT_EQ(c.pen_position(), (CanvasPoint{10, 5}));
}

TEST(CanvasTest, SameFigureTwiceInXorOrNotModeRestoresThePicture) {
    for (PenMode mode : {PenMode::xor_pen, PenMode::not_dest, PenMode::not_xor}) {
        SCOPED_TRACE(int(mode));
        QImage img = busy_image();
        const QImage before = img.copy();
        QtCanvas c(img, DrawTarget::surface);
        c.set_pen_mode(mode);
        c.set_pen_colour(canvas_rgb(200, 100, 50));
        c.set_brush_colour(canvas_rgb(20, 140, 250));
        c.set_pen_width(3);
        draw_figure(c);
        EXPECT_NE(img, before);
        draw_figure(c);
        EXPECT_EQ(img, before);
    }
}

TEST(CanvasTest, WhiteModeIgnoresThePenColour) {
    QImage img = busy_image();
    QtCanvas c(img, DrawTarget::surface);
    c.set_pen_mode(PenMode::white);
    c.set_pen_colour(red);
    c.move_to(0, 8);
    c.line_to(39, 8);
    EXPECT_EQ(c.pixel(10, 8), canvas_white);
}

TEST(CanvasTest, DevicesWithoutRasterOpsDrawXorAsCopy) {
    QPicture picture;
    {
        QtCanvas c(static_cast<QPaintDevice&>(picture), DrawTarget::printer);
        c.set_pen_mode(PenMode::xor_pen);
        c.set_pen_colour(blue);
        c.set_pen_width(3);
        c.move_to(0, 10);
        c.line_to(39, 10);
        EXPECT_EQ(c.raster_image(), nullptr);
        EXPECT_EQ(c.pixel(3, 10), canvas_white);  // nothing to read back
    }
    QImage img = white_image();
    QPainter p(&img);
    picture.play(&p);
    p.end();
    EXPECT_EQ(img.pixel(20, 10), qRgb(0, 0, 255));
}

TEST(CanvasTest, PolygonFillsByTheEvenOddRule) {
    QImage img = white_image(60, 60);
    QtCanvas c(img, DrawTarget::other);
    c.set_brush_colour(red);
    c.set_pen_style(PenStyle::clear);
    // Two nested squares in one outline: the inner one is a hole.
    const CanvasPoint outline[] = {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}, {10, 10}, {40, 10}, {40, 40}, {10, 40}, {10, 10}};
    c.polygon(outline);
    EXPECT_EQ(c.pixel(5, 25), red);
    EXPECT_EQ(c.pixel(25, 25), canvas_white);
}

TEST(CanvasTest, ClearBrushLeavesTheInsideAndClearPenTheOutline) {
    QImage img = white_image();
    QtCanvas c(img, DrawTarget::other);
    c.set_brush_style(BrushStyle::clear);
    c.rectangle({5, 5, 30, 25});
    EXPECT_EQ(c.pixel(5, 10), canvas_black);
    EXPECT_EQ(c.pixel(29, 10), canvas_black);
    EXPECT_EQ(c.pixel(30, 10), canvas_white);
    EXPECT_EQ(c.pixel(15, 15), canvas_white);
    c.set_pen_style(PenStyle::clear);
    c.set_brush_style(BrushStyle::solid);
    c.set_brush_colour(blue);
    c.fill_rect({0, 0, 3, 3});
    EXPECT_EQ(c.pixel(2, 2), blue);
    EXPECT_EQ(c.pixel(3, 3), canvas_white);
}

TEST(CanvasTest, PixelsOutsideTheCanvasAreWhiteAndIgnored) {
    QImage img = white_image(4, 4);
    QtCanvas c(img, DrawTarget::other);
    c.set_pixel(1, 2, red);
    EXPECT_EQ(c.pixel(1, 2), red);
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 4}, {1 << 30, 1 << 30}}) {
        c.set_pixel(x, y, red);
        EXPECT_EQ(c.pixel(x, y), canvas_white);
    }
    ASSERT_NE(c.raster_image(), nullptr);
    EXPECT_EQ(c.raster_image()->pixel(1, 2), qRgb(255, 0, 0));
}

TEST(CanvasTest, ImagesOfOtherFormatsAreConvertedForThePenModes) {
    QImage img(10, 10, QImage::Format_RGB888);
    img.fill(Qt::white);
    QtCanvas c(img, DrawTarget::export_picture);
    EXPECT_EQ(img.format(), QImage::Format_RGB32);
    c.set_pen_mode(PenMode::not_dest);
    c.move_to(0, 1);
    c.line_to(9, 1);
    EXPECT_EQ(c.pixel(4, 1), canvas_black);
}

TEST(CanvasTest, SaveRestorePutsBackPenBrushFontAndClip) {
    QImage img = white_image();
    QtCanvas c(img, DrawTarget::other);
    c.set_pen_colour(red);
    c.set_clip_rect({0, 0, 10, 10});
    {
        CanvasStateGuard guard(c);
        c.set_pen_colour(blue);
        c.set_pen_mode(PenMode::xor_pen);
        c.set_brush_style(BrushStyle::clear);
        c.set_font(CanvasFont{"Courier New", -30, 900, 700, true, false, false});
        c.clear_clip();
        EXPECT_EQ(c.clip_rect(), (CanvasRect{0, 0, 40, 30}));
    }
    EXPECT_EQ(c.pen_colour(), red);
    EXPECT_EQ(c.pen_mode(), PenMode::copy);
    EXPECT_EQ(c.brush_style(), BrushStyle::solid);
    EXPECT_EQ(c.font(), CanvasFont{});
    EXPECT_EQ(c.clip_rect(), (CanvasRect{0, 0, 10, 10}));
    c.move_to(0, 5);
    c.line_to(30, 5);
    EXPECT_EQ(c.pixel(5, 5), red);
    EXPECT_EQ(c.pixel(20, 5), canvas_white);  // clipped again
}

TEST(CanvasTest, PicturesWithKeyColourAndParallelogram) {
    QImage pic(4, 4, QImage::Format_RGB32);
    pic.fill(QColor(0, 0, 255));
    pic.setPixel(0, 0, qRgb(0, 255, 0));
    QImage img = white_image();
    QtCanvas c(img, DrawTarget::other);
    c.draw_picture(pic, {0, 0, 8, 8}, true, canvas_rgb(0, 255, 0));
    EXPECT_EQ(c.pixel(0, 0), canvas_white);
    EXPECT_EQ(c.pixel(5, 5), blue);
    // Mirrored destination: the key corner lands on the right.
    c.draw_picture(pic, {28, 0, 20, 8});
    EXPECT_EQ(c.pixel(27, 0), canvas_rgb(0, 255, 0));
    // Turned by 90 degrees: top edge runs down from (30, 10).
    c.draw_picture_parallelogram(pic, {38, 10}, {38, 18}, {30, 10});
    EXPECT_EQ(c.pixel(34, 14), blue);
    EXPECT_EQ(c.pixel(25, 14), canvas_white);
}

TEST(CanvasTest, TextIsMeasuredAndDrawnTurnedByTheEscapement) {
    QImage img = white_image(200, 200);
    QtCanvas c(img, DrawTarget::other);
    c.set_font(CanvasFont{"Arial", -20, 0, 400, false, false, false});
    c.set_brush_style(BrushStyle::clear);
    const int w = c.text_width("Hallo Welt");
    const int h = c.text_height("Hallo Welt");
    EXPECT_GT(w, 40);
    EXPECT_GE(h, 20);
    c.set_font(CanvasFont{"Arial", -20, 900, 400, false, false, false});
    c.text_out(100, 150, "Hallo Welt");
    // Turned a quarter anticlockwise: the ink runs upwards from the anchor.
    auto ink = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (c.pixel(x, y) != canvas_white) return true;
        return false;
    };
    EXPECT_TRUE(ink(100, 150 - w, 100 + h, 150));
    EXPECT_FALSE(ink(0, 151, 200, 200));
    EXPECT_FALSE(ink(0, 0, 99, 200));
}

// An escapement played from a file may be any integer: the text is set
// turned by it within one turn, on the picture and on the canvas that keeps
// the box of what is drawn.
TEST(CanvasTest, TextTurnedByTheLargestEscapementsIsSetWithinOneTurn) {
    // -2147483648 tenths are -84.8 degrees within one turn (ink below the
    // anchor), 2147483647 are 84.7 (ink above it).
    for (const int32_t escapement : {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(escapement);
        const bool down = escapement < 0;
        QImage img = white_image(200, 300);
        QtCanvas c(img, DrawTarget::other);
        c.set_brush_style(BrushStyle::clear);
        c.set_font(CanvasFont{"Arial", -20, escapement, 400, false, false, false});
        c.text_out(100, 150, "Hallo Welt");
        int top = 300, bottom = -1;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 200; ++x)
                if (c.pixel(x, y) != canvas_white) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(bottom, 0) << "drawn";
        // the text is more than 40 pixels long
        if (down) {
            EXPECT_GT(bottom, 190);
            EXPECT_GE(top, 140);
        } else {
            EXPECT_LT(top, 110);
            EXPECT_LE(bottom, 160);
        }
        ExtentCanvas e(200, 300, DrawTarget::other);
        e.set_font(CanvasFont{"Arial", -20, escapement, 400, false, false, false});
        e.text_out(100, 150, "Hallo Welt");
        EXPECT_LE(e.top(), top);
        EXPECT_GE(e.bottom(), bottom);
    }
}

// Widths are kept once measured: each font and text keeps its own, on every
// canvas, whatever was measured before (a font that differs only in one
// field, or a face and text that join to the same characters, is another).
TEST(CanvasTest, KeptTextWidthsAreThoseOfTheirFontAndText) {
    const CanvasFont arial{"Arial", -20, 0, 400, false, false, false};
    auto with = [&](auto change) {
        CanvasFont f = arial;
        change(f);
        return f;
    };
    const struct {
        CanvasFont font;
        std::string text;
    } cases[] = {
        {arial, "Raum 1.01"},
        {with([](CanvasFont& f) { f.height = -40; }), "Raum 1.01"},
        {with([](CanvasFont& f) { f.height = 20; }), "Raum 1.01"},
        {with([](CanvasFont& f) { f.weight = 700; }), "Raum 1.01"},
        {with([](CanvasFont& f) { f.italic = true; }), "Raum 1.01"},
        {with([](CanvasFont& f) { f.face = "Courier New"; }), "Raum 1.01"},
        {with([](CanvasFont& f) { f.face = "Arial R"; }), "aum 1.01"},
        {arial, "R"},
        {arial, ""},
    };
    // What the font's metrics give, measured before anything was kept.
    std::vector<int> fresh;
    for (const auto& c : cases) {
        QImage img = white_image();
        QtCanvas canvas(img, DrawTarget::other);
        canvas.set_font(c.font);
        fresh.push_back(canvas.text_width(c.text + "\x01"));  // a text measured nowhere else
    }
    for (int round = 0; round < 2; ++round)
        for (size_t k = 0; k < std::size(cases); ++k) {
            const size_t i = round == 0 ? k : std::size(cases) - 1 - k;
            QImage img = white_image();
            QtCanvas canvas(img, DrawTarget::other);
            canvas.set_font(cases[i].font);
            EXPECT_EQ(canvas.text_width(cases[i].text + "\x01"), fresh[i]) << i;
        }
    // The direction changes no width.
    QImage img = white_image();
    QtCanvas canvas(img, DrawTarget::other);
    canvas.set_font(with([](CanvasFont& f) { f.escapement = 450; }));
    EXPECT_EQ(canvas.text_width(std::string("Raum 1.01") + "\x01"), fresh[0]);
    EXPECT_NE(fresh[0], fresh[1]);
    EXPECT_NE(fresh[0], fresh[3]);
    EXPECT_NE(fresh[0], fresh[5]);
    EXPECT_NE(fresh[0], fresh[6]);
}

// Text set from the face's glyphs side by side draws and measures as Qt's
// text layout draws and measures the same font without kerning: the same
// pixels (hinting, antialiasing, subpixel places) and the same widths, turned
// or not; texts the face cannot set alone (marks, joining scripts, missing
// glyphs) are Qt's layout's in any case.
TEST(CanvasTest, TextDrawsAndMeasuresAsQtsLayoutWithoutKerning) {
    struct Case {
        const char* face;
        int32_t height;  // as CanvasFont: negative em, positive cell
        int32_t weight;
        bool italic;
        int32_t escapement;
        const char* text;
    };
    const Case cases[] = {
        {"Arial", -13, 400, false, 0, "Raum 1.01"},
        {"Arial", -9, 400, false, 0, "Fl\xC3\xA4" "che 12,5 m\xC2\xB2"},
        {"Arial", -20, 700, false, 0, "AVATAR To Wave Te"},  // kerning pairs, set without
        {"Arial", -17, 400, true, 150, "\xC3\x98 120 \xC2\xB1" "0,5 90\xC2\xBA"},
        {"Arial", 35, 400, false, 900, "Kellerraum"},
        {"Arial", -47, 700, true, -300, "Wohnen / Essen"},
        {"Times New Roman", -23, 400, false, 1800, "Schlafzimmer 3"},
        {"Courier New", -15, 400, false, 450, "x = 1.250,00"},
        {"Arial", -16, 400, false, 0, "fi ff fl"},
        {"Arial", -16, 400, false, 0, "e\xCC\x81t\xC3\xA9"},  // a combining accent
        {"Arial", -16, 400, false, 200, "\xE6\xBC\xA2\xE5\xAD\x97 Plan"},  // glyphs from another face
        {"Arial", -16, 400, false, 0, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},  // a joining script
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CanvasFont font{c.face, c.height, c.escapement, c.weight, c.italic, false, false};
        QImage ours = white_image(240, 240);
        int32_t width = 0;
        {
            QtCanvas canvas(ours, DrawTarget::other);
            canvas.set_font(font);
            canvas.set_font_colour(canvas_rgb(20, 40, 200));
            canvas.set_brush_style(BrushStyle::clear);
            canvas.text_out(120, 120, c.text);
            width = canvas.text_width(c.text);
        }
        // The same font for Qt's layout, made as a Windows font of that height is.
        QFont q(QString::fromUtf8(c.face));
        q.setStyleStrategy(QFont::PreferMatch);
        q.setKerning(false);
        int px = -c.height;
        if (c.height > 0) {
            q.setPixelSize(c.height);
            px = int(std::lround(double(c.height) * c.height / std::max(1, QFontMetrics(q).height())));
        }
        q.setPixelSize(px);
        q.setWeight(QFont::Weight(c.weight));
        q.setItalic(c.italic);
        QImage qts = white_image(240, 240);
        {
            QPainter painter(&qts);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            painter.translate(120, 120);
            painter.rotate(-c.escapement / 10.0);
            painter.setFont(q);
            painter.setPen(QColor(20, 40, 200));
            painter.drawText(0, QFontMetrics(q).ascent(), QString::fromUtf8(c.text));
        }
        EXPECT_EQ(width, QFontMetrics(q).horizontalAdvance(QString::fromUtf8(c.text)));
        EXPECT_TRUE(ours == qts);
        EXPECT_FALSE(ours == white_image(240, 240));
    }
}

// Underline and strike-out are solid bars in the font colour (no shades at
// their edges) across the text's width: below the baseline, and through the
// middle of the small letters.
TEST(CanvasTest, UnderlineAndStrikeOutAreBarsAcrossTheText) {
    const auto drawn = [](bool underline, bool strike_out) {
        QImage img = white_image(200, 60);
        QtCanvas canvas(img, DrawTarget::other);
        canvas.set_font(CanvasFont{"Arial", -30, 0, 400, false, underline, strike_out});
        canvas.set_font_colour(blue);
        canvas.set_brush_style(BrushStyle::clear);
        canvas.text_out(10, 5, "nun");
        return img;
    };
    const QImage plain = drawn(false, false);
    QImage img = white_image(200, 60);
    QtCanvas measuring(img, DrawTarget::other);
    measuring.set_font(CanvasFont{"Arial", -30, 0, 400, false, false, false});
    const int width = measuring.text_width("nun");
    // The rows where the decorated text has ink the plain one lacks, and
    // whether every such pixel is the font colour.
    const auto added_rows = [&](const QImage& decorated, bool& solid) {
        std::vector<int> rows;
        solid = true;
        for (int y = 0; y < decorated.height(); ++y) {
            int added = 0;
            for (int x = 0; x < decorated.width(); ++x)
                if (decorated.pixel(x, y) != plain.pixel(x, y)) {
                    ++added;
                    solid = solid && decorated.pixel(x, y) == qRgb(0, 0, 255);
                }
            if (added > 0) {
                EXPECT_GE(added, width - 12) << y;  // across the text, the letters' own ink left out
                rows.push_back(y);
            }
        }
        return rows;
    };
    bool solid = false;
    const std::vector<int> under = added_rows(drawn(true, false), solid);
    EXPECT_TRUE(solid);
    ASSERT_FALSE(under.empty());
    EXPECT_GT(under.front(), 5 + 26);  // below the baseline (ascent about 27 of 30)
    const std::vector<int> through = added_rows(drawn(false, true), solid);
    ASSERT_FALSE(through.empty());
    EXPECT_GT(through.front(), 5 + 12);
    EXPECT_LT(through.back(), 5 + 27);
}

TEST(CanvasTest, RecordingCanvasKeepsCallsWithTheirPen) {
    RecordingCanvas c(100, 50, DrawTarget::printer);
    c.set_pen_colour(red);
    c.set_pen_width(3);
    const CanvasPoint pts[] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    c.segments(pts);
    c.move_to(1, 1);
    c.line_to(9, 9);
    c.set_pen_mode(PenMode::xor_pen);
    c.ellipse({0, 0, 10, 10});
    ASSERT_EQ(c.calls.size(), 3u);
    EXPECT_EQ(c.calls[0].op, CanvasOp::segments);
    EXPECT_EQ(c.calls[0].points.size(), 4u);
    EXPECT_EQ(c.calls[0].pen_colour, red);
    EXPECT_EQ(c.calls[0].pen_width, 3);
    EXPECT_EQ(c.calls[1].points, (std::vector<CanvasPoint>{{1, 1}, {9, 9}}));
    EXPECT_EQ(c.calls[2].pen_mode, PenMode::xor_pen);
    EXPECT_EQ(c.count(CanvasOp::ellipse), 1u);
    EXPECT_EQ(c.target(), DrawTarget::printer);
    EXPECT_EQ(c.width(), 100);
}
