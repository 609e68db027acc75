#pragma once
// A canvas that draws nothing and records every drawing call with the pen and
// brush in force, for tests of what the drawing routines ask of a canvas.

#include <string>
#include <vector>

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

}  // namespace zk
