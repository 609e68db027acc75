#pragma once
// A canvas that records what is drawn on it as a metafile, written with
// libuemf: an enhanced metafile (EMF, the clipboard's metafile) or a Windows
// metafile with the placeable header (WMF, the metafile export). Logical
// units are the canvas's pixels; the isotropic mapping puts the logical
// size onto a viewport of device pixels, and the frame gives the picture
// its physical size.
//
//   MetafileLayout       logical size, viewport extent, physical size
//   metafile_layout_of   the layout of a picture of a size in millimetres
//   MetafileCanvas       the recording canvas; finish() gives the file's bytes
//
// Pen modes other than white and black draw as copy (a vector target cannot
// combine with what lies below); pattern brushes fill solid in the brush
// colour; glyph paths for clipping are not recorded.

#include <memory>
#include <string>

#include "platform/canvas.h"
#include "platform/metafile_player.h"

namespace zk {

struct MetafileLayout {
    int32_t width = 0, height = 0;                    // logical units (the canvas's pixels)
    int32_t viewport_width = 0, viewport_height = 0;  // device pixels of the isotropic mapping
    int32_t frame_width = 0, frame_height = 0;        // physical size, 0.01 mm
};

// A picture width by height millimetres: its longer side 32000 logical
// units of `units_per_logical` millimetres each, the viewport sized by the
// screen as reference device ((screen width + height) × 31 /
// 20160 pixels per millimetre), the frame the physical size.
MetafileLayout metafile_layout_of(double width_mm, double height_mm, double& units_per_logical);

class MetafileCanvas final : public Canvas {
public:
    // kind: wmf or emf. WMF coordinates are 16 bits: the logical size must
    // stay within 32767 (larger sizes are held to it).
    MetafileCanvas(MetafileKind kind, const MetafileLayout& layout, DrawTarget target = DrawTarget::metafile);
    ~MetafileCanvas() override;

    // The file's bytes; the canvas records nothing after it.
    std::string finish();

    int32_t width() const override { return layout_.width; }
    int32_t height() const override { return layout_.height; }

    void set_brush_pattern(const QImage&) override {}
    void clear_brush_pattern() override {}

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

    CanvasColor pixel(int32_t, int32_t) override { return canvas_white; }
    void set_pixel(int32_t x, int32_t y, CanvasColor c) override;

protected:
    void clip_changed() override;

private:
    struct Writer;
    MetafileLayout layout_;
    std::unique_ptr<Writer> writer_;
};

}  // namespace zk
