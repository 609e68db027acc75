// A one-line text of a megabyte is drawn where it meets the target and
// nowhere else: the part drawn covers the target, stands where the whole
// text would put it, and is short; glyphs that reach into the target from
// beside it show as in the whole text's drawing. (The recording canvas sets
// |height| / 2 pixels per byte: at 30 pixels, 15 pixels a byte.)

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <string>

#include "model/state/state.h"
#include "platform/qt_canvas.h"
#include "platform/recording_canvas.h"
#include "render/text_rendering.h"
#include "test_support.h"

namespace zk {
namespace {

double height_for(int px) { return px / text_font_factor; }

// A megabyte of digits, each byte telling its place: "0123456789" over and over.
std::string megabyte() {
    std::string s(size_t(1) << 20, '0');
    for (size_t i = 0; i < s.size(); ++i) s[i] = char('0' + i % 10);
    return s;
}

TEST(LongTextDrawing, OnlyThePartThatMeetsTheTargetIsDrawnWhereTheWholeTextWouldPutIt) {
    test::reset_model();
    const std::string text = megabyte();
    const struct {
        const char* name;
        double x, y, angle;
        bool drawn;
    } cases[] = {
        {"starting in the target", 100, 100, 0, true},
        {"starting 150,000 pixels left of it", -150000, 100, 0, true},
        {"starting 15 million pixels left of it (its last part shows)", -15'000'000, 100, 0, true},
        {"starting right of it", 900, 100, 0, false},
        {"running above it", -150000, -200, 0, false},
        {"turned a quarter, running up into it from below", 300, 150000, 90, true},
        {"turned half, running left into it", 150000, 300, 180, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCanvas canvas(800, 600);
        draw_single_line_text(canvas, c.x, c.y, text, "Arial", height_for(30), c.angle, false, false, false, 0);
        ASSERT_EQ(canvas.count(CanvasOp::text_out), c.drawn ? 1u : 0u);
        if (!c.drawn) continue;
        const CanvasCall& t = canvas.calls.back();
        ASSERT_EQ(t.op, CanvasOp::text_out);
        EXPECT_LE(t.text.size(), 8192u);
        // The part is the text from some byte k on, placed k × 15 pixels along its baseline.
        const CanvasPoint start = t.points[0];
        const double along = c.angle == 0 ? start.x - c.x : c.angle == 90 ? c.y - start.y : c.x - start.x;
        ASSERT_EQ(std::fmod(along, 15.0), 0) << along;
        const double end = along + 15.0 * double(t.text.size());
        EXPECT_EQ(text.substr(size_t(along / 15), t.text.size()), t.text);
        // It covers the target along the baseline.
        const double target_from = c.angle == 0 ? -c.x : c.angle == 90 ? c.y - 600 : c.x - 800;
        const double target_to = c.angle == 0 ? 800 - c.x : c.angle == 90 ? c.y : c.x;
        EXPECT_LE(along, std::max(0.0, target_from));
        EXPECT_GE(end, std::min(target_to, 15.0 * double(text.size())));
    }
}

TEST(LongTextDrawing, ASmallLongTextDrawnAsALineCoversTheTargetAndStopsAtItsEnd) {
    test::reset_model();
    const std::string text = megabyte();
    // 3 pixels high: a line as long as the text, measured at 20 pixels (10 a byte), times 3 / 20.
    RecordingCanvas start(800, 600);
    draw_single_line_text(start, 100, 100, text, "Arial", height_for(3), 0, false, false, false, 0);
    ASSERT_EQ(start.count(CanvasOp::line_to), 1u);
    EXPECT_EQ(start.calls.back().points[0], (CanvasPoint{100, 100}));
    EXPECT_GE(start.calls.back().points[1].x, 800);
    EXPECT_LT(start.calls.back().points[1].x, 10'000) << "not the whole text's 1.5 million pixels";

    RecordingCanvas end(800, 600);
    const double length = 1.5 * double(text.size());  // 1.5 pixels a byte
    draw_single_line_text(end, 400 - length, 100, text, "Arial", height_for(3), 0, false, false, false, 0);
    ASSERT_EQ(end.count(CanvasOp::line_to), 1u);
    EXPECT_LE(end.calls.back().points[0].x, 0);
    EXPECT_EQ(end.calls.back().points[1], (CanvasPoint{400, 100}));
}

// Glyphs reach beyond their cells (a descender below it, an italic letter's
// slant past its advance): where a long text runs just outside the target,
// what its glyphs put into the target is drawn as the same text drawn whole
// puts it there.
TEST(LongTextDrawing, GlyphsReachingIntoTheTargetFromBesideItAreDrawnAsTheWholeTextDrawsThem) {
    test::reset_model();
    const auto picture = [](const std::string& text, double x, double y, bool italic) {
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        QtCanvas canvas(image, DrawTarget::other);
        draw_single_line_text(canvas, x, y, text, "Arial", height_for(40), 0, false, italic, false, 0);
        return image;
    };
    const auto differing = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    // Descenders, and an italic "f" that leans past its advance at the end
    // of the first kilobyte (the pieces the text is measured in).
    std::string text;
    while (text.size() < 8000) text += "gjpq fff";
    QImage measured(1, 1, QImage::Format_RGB32);
    QtCanvas measuring(measured, DrawTarget::other);
    const double first_kilobyte = styled_text_width(measuring, text.substr(0, 1024), std::string(1024, '2'),
                                                    std::string::npos, "Arial", 40, 0);
    const QImage empty = picture("", 0, 0, false);
    const struct {
        const char* name;
        double x, y;
        bool italic;
        size_t beside;  // bytes whose cells lie outside the target
        size_t whole;   // bytes of the text drawn whole: all the target can show
    } cases[] = {
        // The cells end 2 pixels above the target; descenders reach 3 below them.
        {"its cells just above the target", 10, -42, false, 200, 200},
        {"its cells just above the target, italic", 10, -42, true, 200, 200},
        {"its first kilobyte ending 2 pixels left of the target, italic", -first_kilobyte - 2, 100, true, 1024, 1224},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(differing(picture(text.substr(0, c.beside), c.x, c.y, c.italic), empty), 0)
            << "glyphs from beside the target reach into it";
        const QImage whole = picture(text.substr(0, c.whole), c.x, c.y, c.italic);
        EXPECT_EQ(differing(picture(text, c.x, c.y, c.italic), whole), 0);
    }
}

}  // namespace
}  // namespace zk
