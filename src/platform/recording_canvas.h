#pragma once
// Canvases that draw nothing: one records every drawing call with the pen and
// brush in force, for tests of what the drawing routines ask of a canvas; one
// keeps the box of everything drawn, for the redraw to know where an object
// reaches before it draws it.
//
//   RecordingCanvas   every call, text extents made up
//   ExtentCanvas      the box of what was drawn, text measured in real fonts

#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "platform/canvas.h"

namespace zk {

enum class CanvasOp : uint8_t {
    line_to,
    polyline,
    poly_polyline,
    segments,
    polygon,
    rectangle,
    fill_rect,
    ellipse,
    arc,
    pie,
    text_out,
    draw_picture,
    draw_picture_parallelogram,
    set_pixel,
    set_clip_rect,
    clear_clip,
    clip_to_path,
};

struct CanvasCall {
    CanvasOp op;
    std::vector<CanvasPoint> points;  // line_to: from, to; arc/pie: start, end; parallelogram: a, b, c
    std::vector<int32_t> counts;      // poly_polyline
    CanvasRect rect;                  // boxes, picture destinations, clip rectangles
    std::string text;
    CanvasColor pen_colour;
    int32_t pen_width;
    PenStyle pen_style;
    PenMode pen_mode;
    CanvasColor brush_colour;
    BrushStyle brush_style;
    CanvasFont font;
    CanvasColor colour;  // set_pixel's colour, text's font colour
};

class RecordingCanvas : public Canvas {
public:
    RecordingCanvas(int32_t width, int32_t height, DrawTarget target = DrawTarget::other);

    std::vector<CanvasCall> calls;
    // Number of recorded calls of one kind.
    size_t count(CanvasOp op) const;

    int32_t width() const override { return width_; }
    int32_t height() const override { return height_; }

    void set_brush_pattern(const QImage& picture) override;
    void clear_brush_pattern() override;

    void line_to(int32_t x, int32_t y) override;
    void polyline(std::span<const CanvasPoint> points) override;
    void poly_polyline(std::span<const CanvasPoint> points, std::span<const int32_t> counts) override;
    void segments(std::span<const CanvasPoint> points) override;
    void polygon(std::span<const CanvasPoint> points) override;
    void rectangle(const CanvasRect& r) override;
    void fill_rect(const CanvasRect& r) override;
    void ellipse(const CanvasRect& box) override;
    void arc(const CanvasRect& box, CanvasPoint start, CanvasPoint end) override;
    void pie(const CanvasRect& box, CanvasPoint start, CanvasPoint end) override;

    // Text extents are made up but fixed: |height| / 2 pixels per byte wide,
    // |height| high.
    void text_out(int32_t x, int32_t y, std::string_view utf8) override;
    int32_t text_width(std::string_view utf8) override;
    int32_t text_height(std::string_view utf8) override;
    void begin_path() override {}
    void end_path() override {}
    void clip_to_path() override;

    void draw_picture(const QImage& picture, const CanvasRect& dest, bool use_key = false,
                      CanvasColor key = 0) override;
    void draw_picture_parallelogram(const QImage& picture, CanvasPoint a, CanvasPoint b, CanvasPoint c,
                                    bool use_key = false, CanvasColor key = 0) override;

    // Reads back white everywhere.
    CanvasColor pixel(int32_t x, int32_t y) override;
    void set_pixel(int32_t x, int32_t y, CanvasColor c) override;

protected:
    void clip_changed() override;

private:
    CanvasCall& record(CanvasOp op);

    int32_t width_, height_;
};

class QtCanvas;

// Keeps the box (pixels) that holds everything drawn since forget_extent:
// every line grown by its pen, every text by its cell turned with the font,
// every box and picture whole, clipping left out. Text is measured as a
// picture canvas measures it. Reads back white and has no pixels.
class ExtentCanvas final : public Canvas {
public:
    ExtentCanvas(int32_t width, int32_t height, DrawTarget target);
    ~ExtentCanvas() override;

    void forget_extent();
    // False when nothing was drawn since forget_extent.
    bool drew() const { return drew_; }
    double left() const { return left_; }
    double top() const { return top_; }
    double right() const { return right_; }
    double bottom() const { return bottom_; }

    int32_t width() const override { return width_; }
    int32_t height() const override { return height_; }

    void set_brush_pattern(const QImage& picture) override;
    void clear_brush_pattern() override;

    void line_to(int32_t x, int32_t y) override;
    void polyline(std::span<const CanvasPoint> points) override;
    void poly_polyline(std::span<const CanvasPoint> points, std::span<const int32_t> counts) override;
    void segments(std::span<const CanvasPoint> points) override;
    void polygon(std::span<const CanvasPoint> points) override;
    void rectangle(const CanvasRect& r) override;
    void fill_rect(const CanvasRect& r) override;
    void ellipse(const CanvasRect& box) override;
    void arc(const CanvasRect& box, CanvasPoint start, CanvasPoint end) override;
    void pie(const CanvasRect& box, CanvasPoint start, CanvasPoint end) override;

    void text_out(int32_t x, int32_t y, std::string_view utf8) override;
    int32_t text_width(std::string_view utf8) override;
    int32_t text_height(std::string_view utf8) override;
    void begin_path() override {}
    void end_path() override {}
    void clip_to_path() override {}

    void draw_picture(const QImage& picture, const CanvasRect& dest, bool use_key = false,
                      CanvasColor key = 0) override;
    void draw_picture_parallelogram(const QImage& picture, CanvasPoint a, CanvasPoint b, CanvasPoint c,
                                    bool use_key = false, CanvasColor key = 0) override;

    CanvasColor pixel(int32_t x, int32_t y) override;
    void set_pixel(int32_t x, int32_t y, CanvasColor c) override;

protected:
    void clip_changed() override {}

private:
    void add(double x, double y, double grow);
    void add_points(std::span<const CanvasPoint> points);
    void add_box(const CanvasRect& r);
    double pen_reach() const;
    QtCanvas& measure();

    int32_t width_, height_;
    bool drew_ = false;
    double left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    QImage measuring_picture_;
    std::unique_ptr<QtCanvas> measuring_;
};

}  // namespace zk
