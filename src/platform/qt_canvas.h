#pragma once
// The canvas on QPainter: over a QImage (the back buffer, the surface image,
// preview and export pictures: every pen mode, pixel and scan-line access) or
// over any other paint device (QPrinter, PDF, SVG: pen modes draw as copy,
// pixels cannot be read back).

#include <array>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRawFont>

#include "platform/canvas.h"

class QPaintDevice;

namespace zk {

class QtCanvas final : public Canvas {
public:
    // Paints on `image` itself for the canvas's lifetime. An image that is
    // not 32 bits per pixel (RGB32 or premultiplied ARGB32) is converted in
    // place first, as the pen modes need.
    QtCanvas(QImage& image, DrawTarget target);
    // Paints on any device; `device` must outlive the canvas.
    QtCanvas(QPaintDevice& device, DrawTarget target);
    ~QtCanvas() override;

    // The painter, for platform code that needs more than the canvas offers.
    QPainter& painter() { return painter_; }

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
    void begin_path() override;
    void end_path() override;
    void clip_to_path() override;

    void draw_picture(const QImage& picture, const CanvasRect& dest, bool use_key = false,
                      CanvasColor key = 0) override;
    void draw_picture_parallelogram(const QImage& picture, CanvasPoint a, CanvasPoint b, CanvasPoint c,
                                    bool use_key = false, CanvasColor key = 0) override;

    CanvasColor pixel(int32_t x, int32_t y) override;
    void set_pixel(int32_t x, int32_t y, CanvasColor c) override;
    QImage* raster_image() override { return image_; }

protected:
    void clip_changed() override;
    void saved() override;
    void restored() override;

private:
    void begin();
    // Brings the painter's pen (and for fills its brush) and composition mode
    // in line with the canvas state; cheap when nothing changed.
    void sync_pen();
    void sync_fill();
    void sync_mode();
    // A canvas font as Qt holds it, with what measuring and drawing in it
    // need, resolved once per canvas: Qt looks a font's engine up under one
    // lock for the whole program at every call on a QFont or its metrics,
    // and the redraw's threads would wait on it at every text.
    struct ResolvedFont {
        CanvasFont font;  // escapement 0: the direction turns the painter, not the font
        QFont qfont;
        QRawFont raw;  // the face's own glyphs, drawn without Qt's shaping
        int32_t ascent = 0, height = 0;
        // Underline and strike-out: their tops below the baseline and thickness.
        double underline_top = 0, strike_out_top = 0, line_thickness = 1;
        std::string width_key;  // the font among the kept widths
        // The advances of the glyphs asked for so far, by glyph index (NaN:
        // not yet asked): the face loads a glyph to give its advance, and a
        // long text asks for the same few glyphs millions of times.
        mutable std::vector<double> glyph_advances;
    };
    void sync_font();
    // Lays the text out in the face's own glyphs, side by side without
    // kerning or ligatures (as Windows sets text) into glyphs_ and
    // positions_, and gives its width; false where the text needs more than
    // that (a character the face lacks, a script that joins or combines its
    // letters), which Qt's text layout then sets.
    bool lay_out_glyphs(const QString& text, double& width);
    // The glyphs of n characters side by side into glyphs_, their advances
    // into glyph_advances_; false as for lay_out_glyphs.
    bool side_by_side_glyphs(const QChar* text, int n);
    // The width of a text of any length, measured in pieces so that no
    // layout of the whole text is held: glyphs side by side where every
    // piece can be set so, else Qt's layout of each piece.
    double long_text_width(std::string_view utf8);
    // The underline and strike-out bars of a text `width` wide, in the
    // text's own coordinates (top-left of its cell at the origin).
    QPainterPath decoration_bars(double width) const;
    void invalidate_painter_state();
    const QPoint* to_qpoints(std::span<const CanvasPoint> points);

    QImage* image_ = nullptr;
    QPainter painter_;
    int32_t width_ = 0, height_ = 0;
    bool raster_ops_ = false;  // the device combines with the destination

    // What the painter holds now.
    bool pen_valid_ = false, brush_valid_ = false, mode_valid_ = false;
    CanvasColor applied_pen_colour_ = 0;
    int32_t applied_pen_width_ = 0;
    PenStyle applied_pen_style_ = PenStyle::solid;
    PenMode applied_pen_mode_ = PenMode::copy;  // also the mode the pen colour was made for
    // The pens made last, by what they were made of: a drawing that changes
    // between a few colours sets pens it has made before instead of making
    // each anew.
    struct MadePen {
        CanvasColor colour = 0;
        int32_t width = -1;
        PenStyle style = PenStyle::solid;
        PenMode mode = PenMode::copy;
        QPen pen;
    };
    std::array<MadePen, 8> made_pens_{};
    size_t next_made_pen_ = 0;
    CanvasColor applied_brush_colour_ = 0;
    BrushStyle applied_brush_style_ = BrushStyle::solid;
    CanvasPoint applied_brush_origin_;
    PenMode applied_brush_mode_ = PenMode::copy;
    PenMode applied_mode_ = PenMode::copy;

    QImage brush_pattern_;
    bool font_valid_ = false;
    CanvasFont applied_font_;
    std::array<ResolvedFont, 8> resolved_fonts_;
    size_t resolved_count_ = 0, next_resolved_ = 0;
    const ResolvedFont* font_ = nullptr;  // the one of applied_font_
    QList<quint32> glyphs_;
    std::vector<double> glyph_advances_;
    QList<QPointF> positions_;
    std::vector<quint32> unknown_glyphs_;
    QList<QPointF> unknown_advances_;

    bool in_path_ = false;
    QPainterPath path_;
    std::vector<QImage> saved_patterns_;  // the brush pattern of each save
    std::vector<QPoint> scratch_points_;
    std::vector<QLine> scratch_lines_;
};

// Conversions between Windows colour values and Qt's.
inline QColor to_qcolor(CanvasColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
inline CanvasColor from_qrgb(QRgb c) { return canvas_rgb(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))); }

}  // namespace zk
