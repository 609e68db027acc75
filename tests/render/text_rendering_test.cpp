#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <QFont>
#include <QFontInfo>
#include <QImage>

#include "model/edits/creators.h"
#include "platform/fonts.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/qt_canvas.h"
#include "platform/recording_canvas.h"
#include "render/renderer.h"
#include "render/text_rendering.h"
#include "render_pass.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

// The height argument that gives a font of `px` pixels.
double height_for(int px) { return px / text_font_factor; }

class TextRenderingTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        services = Services{};
        state.attributes.flow_line_spacing = 100;
    }
    void TearDown() override { services = Services{}; }

    void set_lines(const std::vector<std::string>& lines, const std::vector<std::string>& styles = {}) {
        for (size_t i = 0; i < lines.size(); ++i) {
            state.text.text_lines[i + 1] = lines[i];
            state.text.text_line_styles[i + 1] = i < styles.size() ? styles[i] : std::string();
        }
        state.text.text_line_count = uint8_t(lines.size());
    }

    // A flowing text of the buffer's lines with its top-left corner at (x, y).
    void draw(Canvas& c, double x, double y, int px, double angle = 0, uint8_t alignment = 0, double box_width = 0,
              TColor colour = 0, TColor second = 0, uint8_t gradient = 0) {
        const TPointD p0{x, y}, p1{x + 100, y}, p2{x + 100, y + 50}, p3{x, y + 50};
        draw_flowing_text(passes.on(c), buffer(state.text.text_line_count), look(), x, y, p0, p1, p2, p3, box_width,
                          alignment, "Arial", height_for(px), angle, colour, second, gradient);
    }

    // Lines 1..count of the shared buffer; the look of the flow settings.
    static FlowingTextLines buffer(int count) { return {state.text.text_lines, state.text.text_line_styles, count}; }
    static FlowingTextLook look() {
        return {state.attributes.flow_line_spacing, state.attributes.flow_3d_direction, state.attributes.flow_3d_depth};
    }

    test::RenderPasses passes;

    static std::vector<CanvasCall> texts(const RecordingCanvas& c) {
        std::vector<CanvasCall> out;
        for (const CanvasCall& call : c.calls)
            if (call.op == CanvasOp::text_out) out.push_back(call);
        return out;
    }
};

// The bounding box of every pixel that is not white.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};
Ink ink_of(const QImage& image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

// ---- measurement agrees with the drawn text

TEST_F(TextRenderingTest, ArialResolvesToAMetricCompatibleFace) {
    const QString family = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    EXPECT_TRUE(family.contains(QStringLiteral("Liberation Sans")) || family == QStringLiteral("Arial"))
        << family.toStdString();
}

TEST_F(TextRenderingTest, MeasuredWidthMatchesTheInkOfTheDrawnLine) {
    struct Case {
        const char* text;
        const char* styles;
        int px;
        double angle;
    };
    const Case cases[] = {
        {"Hallo Welt", "", 40, 0},
        {"Hallo Welt", "1111100000", 40, 0},
        {"MINIMUM", "0022211", 24, 0},
        {"Höhe Maß", "", 60, 0},
        {"Hallo Welt", "", 40, 90},
    };
    for (const Case& c : cases) {
        set_lines({c.text}, {c.styles});
        QImage image(700, 500, QImage::Format_RGB32);
        image.fill(Qt::white);
        int32_t measured = 0;
        {
            QtCanvas canvas(image, DrawTarget::export_picture);
            const double x = 40, y = 420;
            draw(canvas, x, y, c.px, c.angle);
            measured = measure_styled_text_line(canvas, 1, "Arial", c.px, int32_t(std::lround(c.angle * 10)));
            EXPECT_EQ(measured, measure_styled_text_line(measuring_canvas(), 1, "Arial", c.px,
                                                         int32_t(std::lround(c.angle * 10))));
        }
        const Ink ink = ink_of(image);
        ASSERT_GE(ink.right, 0) << c.text;
        // The ink lacks only the side bearings of the first and last glyphs.
        const double tolerance = std::max(3.0, 0.15 * c.px);
        if (c.angle == 0) {
            EXPECT_NEAR(ink.width(), measured, tolerance) << c.text << " " << c.styles;
            EXPECT_NEAR(ink.left, 40, tolerance) << c.text;
            EXPECT_GT(ink.top, 420);  // the anchor is the top-left corner
        } else {
            // Turned anticlockwise: the line runs upwards from the anchor.
            EXPECT_NEAR(ink.height(), measured, tolerance) << c.text;
            EXPECT_NEAR(ink.bottom, 420, tolerance) << c.text;
            EXPECT_GT(ink.left, 40);
        }
    }
}

TEST_F(TextRenderingTest, RightAlignedLineEndsAtTheBoxEdge) {
    set_lines({"Rechts"});
    QImage image(600, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QtCanvas canvas(image, DrawTarget::export_picture);
        draw(canvas, 20, 50, 40, 0, 2, 500);
    }
    EXPECT_NEAR(ink_of(image).right, 520, 6);
}

// ---- runs, sizes, alignment, spacing (recorded)

TEST_F(TextRenderingTest, StyleRunsAreWrittenOneAfterAnother) {
    set_lines({"AB\rC"}, {"1"});
    RecordingCanvas c(800, 600);
    const CanvasFont before = c.font();
    draw(c, 10, 20, 40, 0, 0, 0, rgb(1, 2, 3));
    const auto t = texts(c);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].text, "A");
    EXPECT_EQ(t[0].points[0], (CanvasPoint{10, 20}));
    EXPECT_EQ(t[0].font.weight, 700);
    EXPECT_EQ(t[0].font.height, -40);
    EXPECT_EQ(t[0].font.face, "Arial");
    EXPECT_EQ(t[0].colour, rgb(1, 2, 3));
    EXPECT_EQ(t[1].text, "BC");  // the carriage return is not drawn
    EXPECT_EQ(t[1].points[0], (CanvasPoint{30, 20}));  // after 20 pixels of "A"
    EXPECT_EQ(t[1].font.weight, 400);
    EXPECT_EQ(c.font(), before);
    EXPECT_EQ(c.brush_style(), BrushStyle::solid);
}

TEST_F(TextRenderingTest, TinyTextIsDrawnAsLinesInTheTextColour) {
    set_lines({"AB", "CDEF"});
    RecordingCanvas c(800, 600);
    draw(c, 10, 20, 4, 0, 0, 0, rgb(200, 0, 0));  // 1.38 × height = 4 pixels
    EXPECT_EQ(c.count(CanvasOp::text_out), 0u);
    std::vector<CanvasCall> lines;
    for (const CanvasCall& call : c.calls)
        if (call.op == CanvasOp::line_to) lines.push_back(call);
    ASSERT_EQ(lines.size(), 2u);
    // measured at 20 pixels (10 per byte) and scaled by 4 / 20
    EXPECT_EQ(lines[0].points[0], (CanvasPoint{10, 20}));
    EXPECT_EQ(lines[0].points[1], (CanvasPoint{14, 20}));
    EXPECT_EQ(lines[1].points[0], (CanvasPoint{10, 24}));
    EXPECT_EQ(lines[1].points[1], (CanvasPoint{18, 24}));
    EXPECT_EQ(lines[0].pen_colour, rgb(200, 0, 0));
    EXPECT_EQ(lines[0].pen_width, 1);
}

TEST_F(TextRenderingTest, AlignmentShiftsAlongTheTextDirection) {
    struct Case {
        uint8_t alignment;
        double angle;
        CanvasPoint start;
    };
    // "AB" is 40 pixels wide at 40 pixels; the box is 100 wide.
    const Case cases[] = {
        {0, 0, {10, 200}},  {2, 0, {70, 200}},   {1, 0, {40, 200}},
        {2, 90, {10, 140}},  // turned: along the text is upwards
        {1, 180, {-20, 200}},
    };
    for (const Case& k : cases) {
        set_lines({"AB"});
        RecordingCanvas c(800, 600);
        draw(c, 10, 200, 40, k.angle, k.alignment, 100);
        const auto t = texts(c);
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].points[0], k.start) << int(k.alignment) << " at " << k.angle;
        EXPECT_EQ(t[0].font.escapement, int32_t(k.angle * 10));
    }
}

TEST_F(TextRenderingTest, LineSpacingPlacesTheFollowingLines) {
    set_lines({"a", "b", "c"});
    state.attributes.flow_line_spacing = 150;
    RecordingCanvas c(800, 600);
    draw(c, 10, 20, 40);
    const auto t = texts(c);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].points[0], (CanvasPoint{10, 80}));
    EXPECT_EQ(t[2].points[0], (CanvasPoint{10, 140}));

    // Turned by 90 degrees the lines advance to the right.
    RecordingCanvas r(800, 600);
    draw(r, 10, 20, 40, 90);
    EXPECT_EQ(texts(r)[1].points[0], (CanvasPoint{70, 20}));
}

TEST_F(TextRenderingTest, ThreeDFanStepsFromTheSecondColourTowardsTheTextColour) {
    set_lines({"A"});
    state.attributes.flow_3d_direction = 1;  // "0°": shifted to the right
    state.attributes.flow_3d_depth = 10;
    RecordingCanvas c(800, 600);
    // height argument 20 pixels: depth 2
    draw_flowing_text(passes.on(c), buffer(1), look(), 10, 20, {}, {}, {}, {}, 0, 0, "Arial", 20, 0, rgb(0, 0, 0), rgb(255, 255, 255), 0);
    const auto t = texts(c);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].points[0], (CanvasPoint{12, 20}));
    EXPECT_EQ(t[0].colour, rgb(255, 255, 255));
    EXPECT_EQ(t[1].points[0], (CanvasPoint{11, 20}));
    EXPECT_EQ(t[1].colour, rgb(128, 128, 128));  // 127.5 rounded half to even

    // "135°": up and to the left; a deep fan has as many passes as pixels.
    state.attributes.flow_3d_direction = 4;
    state.attributes.flow_3d_depth = 50;
    RecordingCanvas d(800, 600);
    draw_flowing_text(passes.on(d), buffer(1), look(), 10, 20, {}, {}, {}, {}, 0, 0, "Arial", 20, 0, 0, 0, 0);
    const auto u = texts(d);
    ASSERT_EQ(u.size(), 10u);
    EXPECT_EQ(u[0].points[0], (CanvasPoint{0, 10}));
    EXPECT_EQ(u[9].points[0], (CanvasPoint{9, 19}));

    // A direction code beyond the table draws one plain pass.
    state.attributes.flow_3d_direction = 200;
    RecordingCanvas e(800, 600);
    draw_flowing_text(passes.on(e), buffer(1), look(), 10, 20, {}, {}, {}, {}, 0, 0, "Arial", 20, 0, 0, 0, 0);
    EXPECT_EQ(texts(e).size(), 1u);
}

TEST_F(TextRenderingTest, GradientFillsTheGlyphOutlinesAcrossOrAlongTheBox) {
    struct Case {
        uint8_t code;
        uint8_t hls, wrap;
        TPointD last_strip_end;  // where the strips end up
    };
    // box: p0 (10, 20), p1 (110, 20), p2 (110, 70), p3 (10, 70)
    const Case cases[] = {
        {1, 0, 0, {110, 20}},  // "Horizontal": the colour runs along the lines
        {2, 0, 0, {10, 70}},   // "Vertikal": across them
        {51, 1, 0, {110, 20}},
        {102, 1, 1, {10, 70}},
    };
    for (const Case& k : cases) {
        set_lines({"Text"});
        RecordingCanvas c(800, 600);
        draw(c, 10, 20, 40, 0, 0, 0, rgb(0, 0, 0), rgb(0, 0, 255), k.code);
        bool hls = false, wrap = false;
        decode_text_gradient_code(k.code, hls, wrap);
        EXPECT_EQ(hls, k.hls != 0) << int(k.code);
        EXPECT_EQ(wrap, k.wrap != 0) << int(k.code);
        size_t clip_at = c.calls.size(), first_polygon = c.calls.size(), last_polygon = 0;
        for (size_t i = 0; i < c.calls.size(); ++i) {
            if (c.calls[i].op == CanvasOp::clip_to_path) clip_at = std::min(clip_at, i);
            if (c.calls[i].op == CanvasOp::polygon) {
                first_polygon = std::min(first_polygon, i);
                last_polygon = i;
            }
        }
        ASSERT_LT(clip_at, first_polygon) << int(k.code);
        ASSERT_LT(first_polygon, c.calls.size()) << int(k.code);
        const CanvasCall& first = c.calls[first_polygon];
        EXPECT_EQ(first.points[0], (CanvasPoint{10, 20})) << int(k.code);
        if (k.hls == 0) {
            EXPECT_EQ(first.brush_colour, rgb(0, 0, 0)) << int(k.code);
        }
        const CanvasCall& last = c.calls[last_polygon];
        EXPECT_EQ(last.points[1], (CanvasPoint{int32_t(k.last_strip_end.x), int32_t(k.last_strip_end.y)}))
            << int(k.code);
        EXPECT_EQ(c.brush_style(), BrushStyle::solid);
    }
}

// ---- placeholders

class PlaceholderTest : public TextRenderingTest {
protected:
    void SetUp() override {
        TextRenderingTest::SetUp();
        // The drawing's own information table: a name, and a value that
        // names another variable.
        state.document.drawing_info_values = {};
        set_drawing_info_value(0, "Müller");     // "$BauhName"
        set_drawing_info_value(5, "$BauhName");  // "$BauhZusatz1"
        state.layers.current_layer = 2;
        state.layers.layer_names[2] = "Erdgeschoss";
        state.sheet.drawing_scale = 50;
    }
    // What the first line shows on the target; the buffer keeps the line as it was.
    std::string first_line_drawn(DrawTarget target, const std::string& line) {
        set_lines({line, "zweite"});
        RecordingCanvas c(800, 600, target);
        draw(c, 0, 0, 40);
        EXPECT_EQ(state.text.text_lines[1], line);
        std::string shown;
        for (const CanvasCall& t : texts(c))
            if (t.points[0].y == 0) shown += t.text;
        return shown;
    }
};

TEST_F(PlaceholderTest, VariablesShowTheirValuesOrTheirPlaceholders) {
    struct Case {
        std::string line;
        DrawTarget target;
        uint8_t resolve;
        std::string shown;
    };
    const Case cases[] = {
        {"$MaszStab", DrawTarget::printer, 0, "M 1:50"},
        {"$MaszStab", DrawTarget::back_buffer, 0, "$Maßstab$"},
        {"$MaszStab", DrawTarget::back_buffer, 1, "M 1:50"},
        {"$BauhName", DrawTarget::surface, 0, "Müller"},
        {"$bauhname", DrawTarget::printer, 0, "$bauhname"},  // case-sensitive
        {"$BauhName ", DrawTarget::printer, 0, "$BauhName "},  // whole line only
        {"$GeschossName", DrawTarget::export_picture, 0, "Erdgeschoss"},
        {"$DateiName", DrawTarget::printer, 0, ""},  // not yet saved
        {"$BauhZusatz1", DrawTarget::printer, 0, "$BauhName"},  // a value is not looked up again
        {"", DrawTarget::printer, 0, ""},
    };
    for (const Case& k : cases) {
        state.display.resolve_placeholders = k.resolve;
        EXPECT_EQ(first_line_drawn(k.target, k.line), k.shown) << k.line;
    }
    EXPECT_EQ(state.text.text_lines[2], "zweite");

    services.drawing_file_name = [] { return std::string("/home/anna/Pläne/Haus.zkz"); };
    EXPECT_EQ(first_line_drawn(DrawTarget::printer, "$DateiName"), "Haus.zkz");
    state.layers.layer_scales[2] = 20;
    EXPECT_EQ(first_line_drawn(DrawTarget::printer, "$MaszStab"), "M 1:20");
    EXPECT_FALSE(first_line_drawn(DrawTarget::printer, "$LetzteAenderungDatum").empty());
}

// ---- fonts and single-line texts

TEST_F(TextRenderingTest, LogfontTakesTheDescribedValues) {
    set_text_logfont(33, 5, 450, true, false, true, std::string(40, 'F'));
    const TLogFont& f = state.text.text_logfont;
    EXPECT_EQ(f.height, -33);
    EXPECT_EQ(f.width, 5);
    EXPECT_EQ(f.escapement, 450);
    EXPECT_EQ(f.orientation, 450);
    EXPECT_EQ(f.weight, 700);
    EXPECT_EQ(f.italic, 0);
    EXPECT_EQ(f.underline, 1);
    EXPECT_EQ(f.clip_precision, 2);
    EXPECT_EQ(f.quality, 2);
    EXPECT_EQ(f.pitch_and_family, 2);
    EXPECT_EQ(f.char_set, 0);
    EXPECT_EQ(f.face_name, std::string(31, 'F'));
    set_text_logfont(10, 0, 0, false, true, false, std::string(30, 'a') + "äöü");
    EXPECT_EQ(state.text.text_logfont.face_name, std::string(30, 'a') + "ä");  // cut by characters
    EXPECT_EQ(state.text.text_logfont.weight, 400);
    EXPECT_EQ(state.text.text_logfont.italic, 1);
}

TEST_F(TextRenderingTest, SingleLineTextIsDrawnWithItsOwnAttributes) {
    RecordingCanvas c(800, 600);
    draw_single_line_text(c, 10.4, 20.6, "Schnitt A-A", "Times New Roman", height_for(30), 30, true, true, false,
                          rgb(0, 128, 0));
    const auto t = texts(c);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].text, "Schnitt A-A");
    EXPECT_EQ(t[0].points[0], (CanvasPoint{10, 21}));
    EXPECT_EQ(t[0].font.face, "Times New Roman");
    EXPECT_EQ(t[0].font.height, -30);
    EXPECT_EQ(t[0].font.escapement, 300);
    EXPECT_EQ(t[0].font.weight, 700);
    EXPECT_TRUE(t[0].font.italic);
    EXPECT_FALSE(t[0].font.underline);
    EXPECT_EQ(t[0].colour, rgb(0, 128, 0));
    EXPECT_EQ(c.brush_style(), BrushStyle::solid);

    RecordingCanvas tiny(800, 600);
    draw_single_line_text(tiny, 10, 20, "abcd", "Arial", height_for(3), 0, false, false, true, rgb(1, 1, 1));
    EXPECT_EQ(tiny.count(CanvasOp::text_out), 0u);
    ASSERT_EQ(tiny.count(CanvasOp::line_to), 1u);
    EXPECT_EQ(tiny.calls[0].points[1], (CanvasPoint{16, 20}));  // 40 × 3 / 20
}

TEST_F(TextRenderingTest, TinyTextAtTheEdgeOfTheCoordinateRangeEndsThere) {
    // The line that stands for the text would end beyond int32_t.
    constexpr int32_t edge = std::numeric_limits<int32_t>::max();
    const struct {
        double x, y, angle;
        CanvasPoint end;
    } cases[] = {
        {double(edge), 20, 0, {edge, 20}},
        {10, -double(edge) - 1, 90, {10, std::numeric_limits<int32_t>::min()}},
    };
    for (const auto& k : cases) {
        RecordingCanvas c(800, 600);
        draw_single_line_text(c, k.x, k.y, "abcd", "Arial", height_for(3), k.angle, false, false, false, rgb(1, 1, 1));
        ASSERT_EQ(c.count(CanvasOp::line_to), 1u);
        EXPECT_EQ(c.calls[0].points[1], k.end);
    }
}

TEST_F(TextRenderingTest, TheRendererDrawsBothTextKindsThroughTheInstalledDrawers) {
    store.undo_step_current = 1;
    state.layers.current_layer = 1;
    state.layers.current_sub_layer = 1;
    state.layers.layer_active_sub_layer[1] = 1;
    state.view.zoom_factor = 1;
    state.view.view_origin = {0, 0};
    TextStyleBytes bold;
    bold.bold = 1;
    stamp_new_object(test::add_view_text("Schnitt A-A", "Arial", 100, 50, 10, 0, 0, bold, rgb(0, 0, 255)));
    set_lines({"Zeile"});
    stamp_new_object(test::add_view_flowing_text("Arial", 1, 200, 100, 50, 10, 0, 0, rgb(255, 0, 0), 0, 0, 0, 0, 100));

    RecordingCanvas c(800, 600, DrawTarget::export_picture);
    RenderContext rc(c, ViewTransform{2.0}, 800, 600, {0, 0, 800, 600}, 100);
    draw_objects(rc, 0, store.object_count);

    const auto t = texts(c);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].text, "Schnitt A-A");
    EXPECT_EQ(t[0].points[0], (CanvasPoint{50, 25}));
    EXPECT_EQ(t[0].font.height, -7);  // 10 mm × 1.38 / 2
    EXPECT_EQ(t[0].font.weight, 700);
    EXPECT_EQ(t[0].colour, rgb(0, 0, 255));
    EXPECT_EQ(t[1].text, "Zeile");
    EXPECT_EQ(t[1].points[0], (CanvasPoint{100, 50}));
    EXPECT_EQ(t[1].colour, rgb(255, 0, 0));
}

}  // namespace

// ---- long texts: measured in pieces, kept under a digest, drawn where they meet the target

namespace {

// Two long texts that differ only in their last bytes are two texts: each
// keeps its own width (a long text is kept under a digest of itself), in
// the measure of the extents and in a canvas's.
TEST_F(TextRenderingTest, LongTextsThatDifferOnlyInTheirLastBytesKeepTheirOwnWidths) {
    const std::string head(3000, 'a');
    QImage image(64, 64, QImage::Format_RGB32);
    QtCanvas canvas(image, DrawTarget::export_picture);
    CanvasFont font;
    font.face = "Arial";
    font.height = -40;
    canvas.set_font(font);
    for (int k = 1; k <= 7; ++k) {
        SCOPED_TRACE(k);
        const std::string narrow = head + std::string(size_t(k), 'i'), wide = head + std::string(size_t(k), 'W');
        const double measured_narrow = measure_text_at_cell_height("Arial", 40, false, false, narrow).width();
        const double measured_wide = measure_text_at_cell_height("Arial", 40, false, false, wide).width();
        EXPECT_GT(measured_wide, measured_narrow);
        EXPECT_GT(canvas.text_width(wide), canvas.text_width(narrow));
    }
}

// A long text of characters of three bytes is measured in pieces cut
// between its characters: 6,000 "€" are as wide as 6,000 times one.
TEST_F(TextRenderingTest, ALongTextOfCharactersOfSeveralBytesIsMeasuredWhole) {
    std::string euros;
    for (int k = 0; k < 6000; ++k) euros += "€";
    ASSERT_EQ(euros.size(), 18000u);
    const double one = measure_text_at_cell_height("Arial", 40, false, false, "€").width();
    EXPECT_NEAR(measure_text_at_cell_height("Arial", 40, false, false, euros).width(), 6000 * one, 6000 * one * 1e-9);
}

// A flowing text's run of 20,000 characters whose start lies 150,000
// pixels left of the target: the part drawn is the part the target shows,
// each of its letters where the whole run would put it.
TEST_F(TextRenderingTest, ALongRunScrolledFarIntoViewIsDrawnFromWhereItsLettersLie) {
    std::string line;
    for (int k = 0; line.size() < 20000; ++k) line += char('A' + k % 26);
    set_lines({line});
    RecordingCanvas c(800, 600);
    const int px = 40;
    draw(c, -150000, 20, px);
    const auto t = texts(c);
    ASSERT_EQ(t.size(), 1u);
    // Each letter takes half the font's height on the recording canvas: the
    // place drawn at says which letter of the run stands there.
    const int32_t step = px / 2, x = t[0].points[0].x;
    ASSERT_EQ((x + 150000) % step, 0);
    const size_t from = size_t((x + 150000) / step);
    EXPECT_EQ(t[0].text, line.substr(from, t[0].text.size()));
    // And they reach over the whole target.
    EXPECT_LE(x, 0);
    EXPECT_GE(x + int32_t(t[0].text.size()) * step, 800);
}

}  // namespace

