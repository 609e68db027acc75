#pragma once
// The drawing surface every drawing routine paints on: a stateful canvas in
// the manner of the Windows GDI (a current pen, brush and font, a current
// position, pen modes), in whole pixels with y growing downwards.
//
//   CanvasColor, canvas_rgb            Windows colour values (red in the low byte)
//   CanvasPoint, CanvasRect            whole-pixel points; rectangles with exclusive right/bottom
//   DrawTarget                         what the canvas stands for (the renderer's target rules)
//   PenStyle, PenMode, BrushStyle      pen and brush settings
//   CanvasFont                         a logical font: face, height, escapement, weight, ...
//   Canvas                             the abstract canvas
//     pen / brush / font state         set_pen_*, set_brush_*, set_font and their getters
//     lines                            move_to, line_to, polyline, poly_polyline, segments
//     areas                            polygon (even-odd), rectangle, fill_rect, ellipse, arc, pie
//     text                             text_out, text_width, text_height; paths of glyphs for clipping
//     pictures                         draw_picture (rectangle), draw_picture_parallelogram
//     pixels                           pixel, set_pixel, raster_image (scan-line access)
//     clipping and state               set_clip_rect, clear_clip, clip_to_path, save, restore,
//                                      settings / apply_settings (what a canvas carries)
//   set_xor_pen                        the pen of marks that a second drawing removes
//
// Implementations: QtCanvas (qt_canvas.h) on a QImage or any QPaintDevice,
// RecordingCanvas (recording_canvas.h) for tests.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QImage;

namespace zk {

// Windows colour value: red in the low byte, then green, then blue (the same
// layout as the model's TColor, so object colours pass straight through).
using CanvasColor = uint32_t;

constexpr CanvasColor canvas_rgb(uint8_t r, uint8_t g, uint8_t b) {
    return CanvasColor(r) | (CanvasColor(g) << 8) | (CanvasColor(b) << 16);
}
inline constexpr CanvasColor canvas_black = 0x000000;
inline constexpr CanvasColor canvas_white = 0xFFFFFF;

struct CanvasPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const CanvasPoint&) const = default;
};

// Left and top inclusive, right and bottom exclusive, as Windows counts
// rectangles, ellipses and boxes.
struct CanvasRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const CanvasRect&) const = default;
};

// The target a canvas stands for. The renderer and the drawers adapt colours,
// transparency, culling and filters to it; it is named by whoever makes the
// canvas, never guessed from the canvas itself.
enum class DrawTarget : uint8_t {
    surface,         // the drawing surface Zeichenflaeche (what the window shows)
    back_buffer,     // the main window's off-screen picture of the drawing
    printer,
    metafile,        // export_metafile_canvas of the metafile export
    preview,         // Vorschauimage: preview written into drawing and PLA files
    symbol_preview,  // Symbolimage: symbol file preview
    export_picture,  // PMultiImage1
    overview,        // the overview window's PaintBox1
    hatch_dialog_preview,  // vorschau_paintbox of the hatch pattern dialog
    hatch_list,      // the items of the main window's schraffurlistbox
    other,           // anything else (the clipboard's metafile, tool previews, ...)
};

// True for the two targets on which the draw colours (selection tint, grey of
// inactive layers) and the screen's transparency rule apply.
constexpr bool is_screen_target(DrawTarget t) {
    return t == DrawTarget::surface || t == DrawTarget::back_buffer;
}

enum class PenStyle : uint8_t { solid, dash, dot, dash_dot, dash_dot_dot, clear };

// Binary raster operations of the pen (and of brush fills). On canvases that
// cannot combine with the destination (printers, PDF, vector targets) every
// mode but white/black draws as copy.
enum class PenMode : uint8_t {
    copy,      // the pen colour
    xor_pen,   // pen colour XOR destination
    not_dest,  // NOT destination (the pen colour is ignored)
    not_xor,   // NOT (pen colour XOR destination)
    merge,     // pen colour OR destination
    mask,      // pen colour AND destination
    not_copy,  // NOT pen colour
    white,     // always white
    black,     // always black
};

enum class BrushStyle : uint8_t {
    solid,
    clear,
    horizontal,
    vertical,
    fdiagonal,  // "\\\\"
    bdiagonal,  // "////"
    cross,
    diag_cross,
    pattern,  // the picture set with set_brush_pattern, tiled from the brush origin
};

// A logical font in the Windows manner (face, height, weight, escapement).
struct CanvasFont {
    std::string face = "Arial";
    // Negative: character (em) height in pixels; positive: cell height
    // (ascent + descent); 0: a default size.
    int32_t height = -13;
    int32_t escapement = 0;  // text direction, tenths of a degree anticlockwise
    int32_t weight = 400;    // 700 and above is bold
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    bool operator==(const CanvasFont&) const = default;
};

// The pen, brush, font and position a canvas carries between calls.
struct CanvasSettings {
    CanvasColor pen_colour = canvas_black;
    int32_t pen_width = 1;
    PenStyle pen_style = PenStyle::solid;
    PenMode pen_mode = PenMode::copy;
    CanvasColor brush_colour = canvas_white;
    BrushStyle brush_style = BrushStyle::solid;
    CanvasPoint brush_origin;
    CanvasFont font;
    CanvasColor font_colour = canvas_black;
    CanvasPoint position;
};

class Canvas {
public:
    explicit Canvas(DrawTarget target = DrawTarget::other) : target_(target) {}
    virtual ~Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    DrawTarget target() const { return target_; }
    void set_target(DrawTarget t) { target_ = t; }

    // Size of the drawing area in pixels.
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;

    // ---- pen: width 0 and 1 both mean one pixel; styles other than solid
    // and clear are the platform's cosmetic patterns.
    void set_pen_colour(CanvasColor c) { now_.pen_colour = c; }
    void set_pen_width(int32_t w) { now_.pen_width = w < 0 ? 0 : w; }
    void set_pen_style(PenStyle s) { now_.pen_style = s; }
    void set_pen_mode(PenMode m) { now_.pen_mode = m; }
    CanvasColor pen_colour() const { return now_.pen_colour; }
    int32_t pen_width() const { return now_.pen_width; }
    PenStyle pen_style() const { return now_.pen_style; }
    PenMode pen_mode() const { return now_.pen_mode; }

    // ---- brush. A pattern brush tiles the picture (kept by the canvas) from
    // the brush origin; clear_brush_pattern drops it and goes back to solid.
    void set_brush_colour(CanvasColor c) { now_.brush_colour = c; }
    void set_brush_style(BrushStyle s) { now_.brush_style = s; }
    CanvasColor brush_colour() const { return now_.brush_colour; }
    BrushStyle brush_style() const { return now_.brush_style; }
    virtual void set_brush_pattern(const QImage& picture) = 0;
    virtual void clear_brush_pattern() = 0;
    void set_brush_origin(CanvasPoint origin) { now_.brush_origin = origin; }
    CanvasPoint brush_origin() const { return now_.brush_origin; }

    // ---- font
    void set_font(const CanvasFont& f) { now_.font = f; }
    const CanvasFont& font() const { return now_.font; }
    void set_font_colour(CanvasColor c) { now_.font_colour = c; }
    CanvasColor font_colour() const { return now_.font_colour; }

    // ---- lines in the current pen; line_to leaves out its end pixel
    void move_to(int32_t x, int32_t y) { now_.position = {x, y}; }
    CanvasPoint pen_position() const { return now_.position; }
    virtual void line_to(int32_t x, int32_t y) = 0;
    virtual void polyline(std::span<const CanvasPoint> points) = 0;
    // Several polylines in one call: counts[i] points each, taken in order.
    virtual void poly_polyline(std::span<const CanvasPoint> points, std::span<const int32_t> counts) = 0;
    // Independent segments: points 0-1, 2-3, ... (a trailing odd point is ignored).
    virtual void segments(std::span<const CanvasPoint> points) = 0;

    // ---- areas: filled with the brush, outlined with the pen
    virtual void polygon(std::span<const CanvasPoint> points) = 0;  // even-odd rule
    virtual void rectangle(const CanvasRect& r) = 0;
    virtual void fill_rect(const CanvasRect& r) = 0;  // brush only, no outline
    virtual void ellipse(const CanvasRect& box) = 0;
    // The elliptic arc of the box from the ray towards `start` anticlockwise
    // to the ray towards `end`; pie closes it to the centre and fills it.
    virtual void arc(const CanvasRect& box, CanvasPoint start, CanvasPoint end) = 0;
    virtual void pie(const CanvasRect& box, CanvasPoint start, CanvasPoint end) = 0;

    // ---- text in the current font and font colour, (x, y) the top-left
    // corner of the unrotated text, turned about it by the escapement. The
    // background is filled with the brush colour unless the brush is clear.
    virtual void text_out(int32_t x, int32_t y, std::string_view utf8) = 0;
    // Extent of the text in the current font, unrotated.
    virtual int32_t text_width(std::string_view utf8) = 0;
    virtual int32_t text_height(std::string_view utf8) = 0;
    // Between begin_path and end_path, text_out adds glyph outlines to a path
    // instead of drawing; clip_to_path then intersects the clip with it.
    virtual void begin_path() = 0;
    virtual void end_path() = 0;
    virtual void clip_to_path() = 0;

    // ---- pictures. The rectangle may be mirrored (right < left, bottom <
    // top). Pixels of `key` colour stay transparent when use_key is set.
    virtual void draw_picture(const QImage& picture, const CanvasRect& dest, bool use_key = false,
                              CanvasColor key = 0) = 0;
    // The picture's top-left, top-right and bottom-left corners go to a, b, c.
    virtual void draw_picture_parallelogram(const QImage& picture, CanvasPoint a, CanvasPoint b, CanvasPoint c,
                                            bool use_key = false, CanvasColor key = 0) = 0;

    // ---- pixels. Outside the canvas pixel() answers white and set_pixel does
    // nothing. raster_image() is the QImage the canvas paints on (32 bits per
    // pixel; rows may be read and written directly between drawing calls), or
    // nullptr on targets without pixels (printer, vector, recording).
    virtual CanvasColor pixel(int32_t x, int32_t y) = 0;
    virtual void set_pixel(int32_t x, int32_t y, CanvasColor c) = 0;
    virtual QImage* raster_image() { return nullptr; }

    // ---- clipping and state
    void set_clip_rect(const CanvasRect& r) {
        clipped_ = true;
        clip_ = r;
        clip_changed();
    }
    void clear_clip() {
        clipped_ = false;
        clip_changed();
    }
    // The clip rectangle in force; the whole canvas when none is set.
    CanvasRect clip_rect() const { return clipped_ ? clip_ : CanvasRect{0, 0, width(), height()}; }
    // Saves pen, brush, font, position and clip; restore puts the last saved back.
    void save() {
        saved_.push_back({settings(), clipped_, clip_});
        saved();
    }
    void restore() {
        if (saved_.empty()) return;
        const Saved s = saved_.back();
        saved_.pop_back();
        apply_settings(s.settings);
        clipped_ = s.clipped;
        clip_ = s.clip;
        restored();
    }
    const CanvasSettings& settings() const { return now_; }
    void apply_settings(const CanvasSettings& s) {
        now_ = s;
        if (now_.pen_width < 0) now_.pen_width = 0;
    }

protected:
    // What an implementation adds: the clip set or cleared (clipped(),
    // clip_), a save (after the settings are kept) and a restore (after
    // they are back).
    virtual void clip_changed() = 0;
    virtual void saved() {}
    virtual void restored() {}
    bool clipped() const { return clipped_; }
    const CanvasRect& clip() const { return clip_; }

    DrawTarget target_;
    // The pen, brush, font and position in force.
    CanvasSettings now_;

private:
    struct Saved {
        CanvasSettings settings;
        bool clipped;
        CanvasRect clip;
    };
    bool clipped_ = false;
    CanvasRect clip_;
    std::vector<Saved> saved_;
};

// The pen of marks drawn so that drawing them again removes them (rubber
// bands, crosshair, markers): XOR mode, one pixel, solid, no fill. The pen
// colour stays.
inline void set_xor_pen(Canvas& c) {
    c.set_pen_mode(PenMode::xor_pen);
    c.set_pen_width(1);
    c.set_pen_style(PenStyle::solid);
    c.set_brush_style(BrushStyle::clear);
}

// Puts pen, brush and font back as they were when the guard was made, however
// the scope is left (drawers that change the canvas and may throw).
class CanvasStateGuard {
public:
    explicit CanvasStateGuard(Canvas& c) : canvas_(c) { canvas_.save(); }
    ~CanvasStateGuard() { canvas_.restore(); }
    CanvasStateGuard(const CanvasStateGuard&) = delete;
    CanvasStateGuard& operator=(const CanvasStateGuard&) = delete;

private:
    Canvas& canvas_;
};

}  // namespace zk
