/*
 * Draws lines, shapes, text and pictures with a QPainter on an image or another paint device. The
 * wanted state sits in now_; before drawing, a sync method compares it with the values last
 * applied and touches the painter where they differ. The syncs are chained: fill calls pen, and
 * pen calls mode. Methods that change the painter on their own save and restore it, then mark the
 * applied state stale. Text goes through a resolved font, as glyphs set side by side where that
 * works and by Qt's layout otherwise, and is added to a path while one is open.
 */
#include "platform/qt_canvas.h"

#include "platform/fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QString>
#include <QTransform>

namespace zk {

namespace {

// Widths of texts in the fonts canvases made, kept once measured. The width
// depends on the font's face, size and style (not on its direction) and the
// text.
KeptTextWidths kept_text_widths(1 << 16);

// A text longer than this is measured in pieces: its layout as a whole
// would hold some 40 bytes per character.
constexpr size_t long_text_piece_bytes = 64 * 1024;

// The font's key among the kept widths.
std::string text_width_key(const CanvasFont& f) {
    // The raw bytes of height and weight and the one style character have a fixed length, so the
    // face can follow without a separator and different fonts cannot run into the same key. Italic
    // with strike-out gives 1 + 4, the character '5'.
    const int32_t fields[2] = {f.height, f.weight};
    std::string key(reinterpret_cast<const char*>(fields), sizeof fields);
    key.push_back(char('0' + (f.italic ? 1 : 0) + (f.underline ? 2 : 0) + (f.strike_out ? 4 : 0)));
    key.append(f.face);
    return key;
}

constexpr double pi = 3.14159265358979323846;

QPainter::CompositionMode composition_of(PenMode m) {
    switch (m) {
        case PenMode::xor_pen: return QPainter::RasterOp_SourceXorDestination;
        case PenMode::not_dest: return QPainter::RasterOp_NotDestination;
        case PenMode::not_xor: return QPainter::RasterOp_NotSourceXorDestination;
        case PenMode::merge: return QPainter::RasterOp_SourceOrDestination;
        case PenMode::mask: return QPainter::RasterOp_SourceAndDestination;
        case PenMode::not_copy: return QPainter::RasterOp_NotSource;
        case PenMode::copy:
        case PenMode::white:
        case PenMode::black: break;
    }
    // White and black need no raster operation: effective_colour has already replaced the colour,
    // which is then painted as in copy mode.
    return QPainter::CompositionMode_SourceOver;
}

// The colour that reaches the device: white and black modes replace the pen
// colour, and devices without raster operations draw NOT-copy as its result.
QColor effective_colour(CanvasColor c, PenMode m, bool raster_ops) {
    if (m == PenMode::white) return Qt::white;
    if (m == PenMode::black) return Qt::black;
    // Red, 0x0000FF, becomes 0xFFFF00. With raster operations the composition mode does the
    // inverting, and doing it here as well would cancel it out.
    if (!raster_ops && m == PenMode::not_copy) return to_qcolor(~c & 0xFFFFFF);
    return to_qcolor(c);
}

// The Windows cosmetic pen patterns, in pixels: dash 18/6, dot 3/3, dash-dot
// 9/6/3/6, dash-dot-dot 9/3/3/3/3/3.
void apply_pen_style(QPen& pen, PenStyle s) {
    // Qt counts dash lengths in pen widths, so under a pen 3 wide the 18/6 dash becomes 54 on and
    // 18 off.
    switch (s) {
        case PenStyle::solid: pen.setStyle(Qt::SolidLine); break;
        case PenStyle::clear: pen.setStyle(Qt::NoPen); break;
        case PenStyle::dash: pen.setDashPattern({18, 6}); break;
        case PenStyle::dot: pen.setDashPattern({3, 3}); break;
        case PenStyle::dash_dot: pen.setDashPattern({9, 6, 3, 6}); break;
        case PenStyle::dash_dot_dot: pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
    }
}

Qt::BrushStyle qt_brush_style(BrushStyle s) {
    switch (s) {
        case BrushStyle::solid: return Qt::SolidPattern;
        case BrushStyle::clear: return Qt::NoBrush;
        case BrushStyle::horizontal: return Qt::HorPattern;
        case BrushStyle::vertical: return Qt::VerPattern;
        case BrushStyle::fdiagonal: return Qt::FDiagPattern;
        case BrushStyle::bdiagonal: return Qt::BDiagPattern;
        case BrushStyle::cross: return Qt::CrossPattern;
        case BrushStyle::diag_cross: return Qt::DiagCrossPattern;
        case BrushStyle::pattern: return Qt::TexturePattern;
    }
    return Qt::SolidPattern;
}

QString to_qstring(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Angle of the ray from the box centre towards p, degrees anticlockwise on the screen.
double ray_angle(const QRectF& box, CanvasPoint p) {
    const QPointF c = box.center();
    if (p.x == c.x() && p.y == c.y()) return 0;
    // Screen y grows downwards, so it is negated to make angles grow anticlockwise. From centre
    // (10, 10), the point (10, 0) gives atan2(10, 0), which is 90 degrees. The centre itself has
    // no direction and was given 0 above.
    return std::atan2(-(p.y - c.y()), p.x - c.x()) * 180.0 / pi;
}

// Start angle and anticlockwise span in sixteenths of a degree; equal rays make a full turn.
void arc_angles(const QRectF& box, CanvasPoint start, CanvasPoint end, int& a16, int& span16) {
    const double a = ray_angle(box, start);
    // A start at 90 and an end at 0 degrees give -90, raised to 270: the results are 1440 and 4320
    // sixteenths. Equal rays give 0, raised to 360, hence the full turn.
    double span = ray_angle(box, end) - a;
    while (span <= 0) span += 360;
    while (span > 360) span -= 360;
    a16 = int(std::lround(a * 16));
    span16 = int(std::lround(span * 16));
}

// GDI boxes exclude their right and bottom edge; a stroked Qt rectangle
// covers its size plus the pen.
QRectF box_of(const CanvasRect& r) {
    const int l = std::min(r.left, r.right), rr = std::max(r.left, r.right);
    const int t = std::min(r.top, r.bottom), b = std::max(r.top, r.bottom);
    // Edges 10 and 20 give a width of 9, which a one-pixel pen strokes over pixels 10 to 19.
    // Swapped edges were sorted above, and an extent of 0 or 1 gives 0 instead of a negative size.
    return QRectF(l, t, std::max(0, rr - l - 1), std::max(0, b - t - 1));
}

QImage keyed(const QImage& picture, CanvasColor key) {
    // Unpremultiplied pixels keep their colour whatever their alpha, so the comparison below works
    // on translucent ones too. The work is done on a copy; the caller's picture keeps its pixels.
    QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    // The key holds red in its low byte while QRgb holds it in the third, so the bytes are
    // rebuilt, not copied. Alpha is masked off here and in the comparison.
    const QRgb k = qRgb(int(key & 0xFF), int((key >> 8) & 0xFF), int((key >> 16) & 0xFF)) & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0xFFFFFF) == k) row[x] = 0;
    }
    return img;
}

}  // namespace

// Paints on the caller's image, which must outlive the canvas because a pointer to it is kept. The
// image may be converted in place, and that has to come before the painter begins on it. A null
// image leaves the painter inactive: drawing then does nothing, while text can still be measured.
QtCanvas::QtCanvas(QImage& image, DrawTarget target) : Canvas(target), image_(&image) {
    const auto f = image.format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    width_ = image.width();
    height_ = image.height();
    raster_ops_ = true;
    if (!image.isNull()) painter_.begin(&image);
    begin();
}

QtCanvas::QtCanvas(QPaintDevice& device, DrawTarget target) : Canvas(target) {
    width_ = device.width();
    height_ = device.height();
    // An image handed in as a plain device is still recognised, so that pixels can be read back.
    // It keeps its format, and raster operations are used if that is already one of the two the
    // other constructor converts to.
    if (device.devType() == QInternal::Image) {
        image_ = static_cast<QImage*>(&device);
        raster_ops_ = image_->format() == QImage::Format_RGB32 ||
                      image_->format() == QImage::Format_ARGB32_Premultiplied;
    }
    painter_.begin(&device);
    begin();
}

QtCanvas::~QtCanvas() {
    if (painter_.isActive()) painter_.end();
}

void QtCanvas::begin() {
    if (!painter_.isActive()) return;
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    // Gaps in dashed lines and hatched brushes leave what is beneath them visible.
    painter_.setBackgroundMode(Qt::TransparentMode);
    invalidate_painter_state();
}

void QtCanvas::invalidate_painter_state() {
    // The font has no flag here because sync_font does not touch the painter; text_out sets the
    // painter's font between its own save and restore.
    pen_valid_ = brush_valid_ = mode_valid_ = false;
}

void QtCanvas::sync_mode() {
    if (mode_valid_ && applied_mode_ == now_.pen_mode) return;
    applied_mode_ = now_.pen_mode;
    mode_valid_ = true;
    if (!painter_.isActive()) return;
    // A device without raster operations gets plain painting in every mode; what can be imitated
    // there is done through the colour.
    painter_.setCompositionMode(raster_ops_ ? composition_of(now_.pen_mode) : QPainter::CompositionMode_SourceOver);
}

void QtCanvas::sync_pen() {
    // The mode comes first and is compared below as well, since the pen's colour depends on it: a
    // change from copy to white needs a new pen even when now_.pen_colour stays the same.
    sync_mode();
    if (pen_valid_ && applied_pen_colour_ == now_.pen_colour && applied_pen_width_ == now_.pen_width &&
        applied_pen_style_ == now_.pen_style && applied_pen_mode_ == now_.pen_mode)
        return;
    applied_pen_colour_ = now_.pen_colour;
    applied_pen_width_ = now_.pen_width;
    applied_pen_style_ = now_.pen_style;
    applied_pen_mode_ = now_.pen_mode;
    pen_valid_ = true;
    if (!painter_.isActive()) return;
    // A pen made earlier for the same four values is used again, which helps drawings that switch
    // between a few pens.
    for (const MadePen& m : made_pens_)
        if (m.width == now_.pen_width && m.colour == now_.pen_colour && m.style == now_.pen_style &&
            m.mode == now_.pen_mode) {
            painter_.setPen(m.pen);
            return;
        }
    QPen pen(effective_colour(now_.pen_colour, now_.pen_mode, raster_ops_));
    if (now_.pen_width <= 1) {
        // One-pixel cosmetic pen; the flat cap leaves out the end pixel, as
        // Windows line drawing does and stored drawings expect.
        pen.setWidth(0);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        pen.setWidth(now_.pen_width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    apply_pen_style(pen, now_.pen_style);
    painter_.setPen(pen);
    // The slots are used as a ring, so once they are full the pen made longest ago is overwritten.
    made_pens_[next_made_pen_] = {now_.pen_colour, now_.pen_width, now_.pen_style, now_.pen_mode, pen};
    next_made_pen_ = (next_made_pen_ + 1) % made_pens_.size();
}

void QtCanvas::sync_fill() {
    // Shapes are filled and outlined in one painter call, so the pen and mode must be current too.
    sync_pen();
    if (brush_valid_ && applied_brush_colour_ == now_.brush_colour && applied_brush_style_ == now_.brush_style &&
        applied_brush_origin_ == now_.brush_origin && applied_brush_mode_ == now_.pen_mode)
        return;
    applied_brush_colour_ = now_.brush_colour;
    applied_brush_style_ = now_.brush_style;
    applied_brush_origin_ = now_.brush_origin;
    applied_brush_mode_ = now_.pen_mode;
    brush_valid_ = true;
    if (!painter_.isActive()) return;
    // A picture brush ignores the brush colour and mode. Pattern style without a picture falls to
    // the next branch and fills solid with the brush colour.
    if (now_.brush_style == BrushStyle::pattern && !brush_pattern_.isNull()) {
        painter_.setBrush(QBrush(brush_pattern_));
    } else if (now_.brush_style == BrushStyle::pattern) {
        painter_.setBrush(QBrush(effective_colour(now_.brush_colour, now_.pen_mode, raster_ops_)));
    } else {
        painter_.setBrush(QBrush(effective_colour(now_.brush_colour, now_.pen_mode, raster_ops_), qt_brush_style(now_.brush_style)));
    }
    painter_.setBrushOrigin(now_.brush_origin.x, now_.brush_origin.y);
}

void QtCanvas::sync_font() {
    // font_ still points at the right slot here, because slots are overwritten further down in
    // this method alone, which then moves font_ to the new one.
    if (font_valid_ && applied_font_ == now_.font) return;
    applied_font_ = now_.font;
    font_valid_ = true;
    CanvasFont wanted = now_.font;
    // The turn is left out of the lookup, so level and turned text share one resolved font;
    // text_out takes the angle from now_.font.
    wanted.escapement = 0;
    for (size_t i = 0; i < resolved_count_; ++i)
        if (resolved_fonts_[i].font == wanted) {
            font_ = &resolved_fonts_[i];
            return;
        }
    ResolvedFont& r = resolved_fonts_[next_resolved_];
    next_resolved_ = (next_resolved_ + 1) % resolved_fonts_.size();
    // The count follows next_resolved_ until the ring first wraps. With four slots, say, the
    // fourth font sets next_resolved_ to 0 and the count to 4, and the maximum keeps it there.
    resolved_count_ = std::max(resolved_count_, next_resolved_ == 0 ? resolved_fonts_.size() : next_resolved_);
    r.font = wanted;
    QFont f(QString::fromStdString(wanted.face));
    f.setStyleStrategy(QFont::PreferMatch);
    // Windows sets text without kerning pairs; the glyphs laid out side by
    // side and Qt's layout of the rest then agree.
    f.setKerning(false);
    int px = 13;
    if (wanted.height < 0) {
        // A negative height is the em size itself. Zero keeps the 13 pixels set above.
        px = -wanted.height;
    } else if (wanted.height > 0) {
        // A cell height: scale the em size by the face's em / cell ratio.
        f.setPixelSize(wanted.height);
        const QFontMetrics m(f);
        const int cell = std::max(1, m.height());
        // For a wanted cell of 20, a face that measures 24 high at 20 pixels gets 20 * 20 / 24,
        // rounded to 17. The font is measured first because the ratio differs between faces.
        px = int(std::lround(double(wanted.height) * wanted.height / cell));
    }
    // QFont refuses a pixel size of zero or less, so a result rounded down to 0 becomes 1.
    f.setPixelSize(std::clamp(px, 1, 32000));
    f.setWeight(QFont::Weight(std::clamp(wanted.weight <= 0 ? 400 : wanted.weight, 100, 900)));
    f.setItalic(wanted.italic);
    // Underline and strike-out are drawn as bars of the canvas's own, not
    // antialiased like its other lines: Qt's antialiased bars of a turned
    // text come out a shade apart when drawn clipped to a band.
    r.qfont = f;
    const QFontMetrics metrics(f);
    r.ascent = metrics.ascent();
    r.height = metrics.height();
    const QFontMetricsF exact(f);
    r.line_thickness = std::max(1.0, std::round(exact.lineWidth()));
    // Both bars are placed from the top of the text, hence the ascent, and moved up by half their
    // thickness to centre them. With ascent 12, underline position 1.2 and thickness 1 the bar
    // starts at 12 + 2 - 0.5 = 13.5.
    r.underline_top = r.ascent + std::ceil(exact.underlinePos()) - r.line_thickness / 2;
    r.strike_out_top = r.ascent - std::round(exact.strikeOutPos()) - r.line_thickness / 2;
    r.raw = QRawFont::fromFont(f);
    // The slot may have held another font, whose advances would give wrong widths under this one's
    // glyph numbers.
    r.glyph_advances.clear();
    r.width_key = text_width_key(wanted);
    font_ = &r;
}

QPainterPath QtCanvas::decoration_bars(double width) const {
    QPainterPath bars;
    if (font_->font.underline) bars.addRect(QRectF(0, font_->underline_top, width, font_->line_thickness));
    if (font_->font.strike_out) bars.addRect(QRectF(0, font_->strike_out_top, width, font_->line_thickness));
    return bars;
}

// Fills glyphs_ and glyph_advances_ for the current font, so sync_font must have run. On false the
// two may be half filled, and the callers turn to Qt's layout.
bool QtCanvas::side_by_side_glyphs(const QChar* text, int n) {
    const ResolvedFont& f = *font_;
    glyphs_.resize(n);
    glyph_advances_.resize(size_t(n));
    int count = n;
    // The count differs from n when characters and glyphs do not pair one to one, as with a
    // surrogate pair, where two code units give one glyph.
    if (!f.raw.glyphIndexesForChars(text, n, glyphs_.data(), &count) || count != n) return false;
    // Glyph indexes of a face stay below 65536; a larger one is asked for each time.
    constexpr quint32 kept_glyphs = 1u << 16;
    std::vector<double>& known = f.glyph_advances;
    unknown_glyphs_.clear();
    for (int i = 0; i < n; ++i) {
        const quint32 g = glyphs_[i];
        if (g == 0) return false;  // not in the face: Qt's layout finds another
        if (g < known.size() && !std::isnan(known[g]))
            glyph_advances_[size_t(i)] = known[g];
        else
            unknown_glyphs_.push_back(g);
    }
    if (unknown_glyphs_.empty()) return true;
    // Sorted without repeats, a glyph is measured once however often the text holds it, and the
    // binary search below can find it.
    std::sort(unknown_glyphs_.begin(), unknown_glyphs_.end());
    unknown_glyphs_.erase(std::unique(unknown_glyphs_.begin(), unknown_glyphs_.end()), unknown_glyphs_.end());
    unknown_advances_.resize(qsizetype(unknown_glyphs_.size()));
    if (!f.raw.advancesForGlyphIndexes(unknown_glyphs_.data(), unknown_advances_.data(), int(unknown_glyphs_.size()),
                                       QRawFont::SeparateAdvances))
        return false;
    for (size_t k = 0; k < unknown_glyphs_.size(); ++k) {
        const quint32 g = unknown_glyphs_[k];
        if (g >= kept_glyphs) continue;
        // NAN marks a glyph not yet measured. The table grows to at least g + 1 and otherwise
        // doubles up to the cap: with size 100, glyph 150 gives max(151, 200) = 200.
        if (g >= known.size()) known.resize(std::max<size_t>(g + 1, std::min<size_t>(kept_glyphs, known.size() * 2)), NAN);
        known[g] = unknown_advances_[qsizetype(k)].x();
    }
    // The first pass left gaps at the unknown glyphs, so the advances are filled again. A glyph
    // too large for the table is looked up among those just measured.
    for (int i = 0; i < n; ++i) {
        const quint32 g = glyphs_[i];
        if (g < known.size() && !std::isnan(known[g])) {
            glyph_advances_[size_t(i)] = known[g];
        } else {
            const auto at = std::lower_bound(unknown_glyphs_.begin(), unknown_glyphs_.end(), g);
            glyph_advances_[size_t(i)] = unknown_advances_[qsizetype(at - unknown_glyphs_.begin())].x();
        }
    }
    return true;
}

// Leaves the glyphs and their positions in member buffers that the next text overwrites, so a
// caller must draw them before laying out another. The width is not rounded here.
bool QtCanvas::lay_out_glyphs(const QString& text, double& width) {
    const ResolvedFont& f = *font_;
    if (!f.raw.isValid() || !sets_side_by_side(text)) return false;
    const int n = int(text.size());
    if (!side_by_side_glyphs(text.constData(), n)) return false;
    positions_.resize(n);
    double x = 0;
    for (int i = 0; i < n; ++i) {
        positions_[i] = QPointF(x, 0);
        x += glyph_advances_[size_t(i)];
    }
    width = x;
    return true;
}

double QtCanvas::long_text_width(std::string_view utf8) {
    // Pieces cut between characters; the glyphs' advances are summed in
    // the order a whole layout sums them, so the width is the same.
    constexpr size_t piece_bytes = 16 * 1024;
    const auto pieces = [&](auto&& measure) {
        for (size_t pos = 0; pos < utf8.size();) {
            // A cut inside a character moves on past its continuation bytes (10xxxxxx). If a
            // three-byte character starts at byte 16383, the end goes from 16384 to 16386.
            size_t end = std::min(utf8.size(), pos + piece_bytes);
            while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
            if (!measure(to_qstring(utf8.substr(pos, end - pos)))) return false;
            pos = end;
        }
        return true;
    };
    const ResolvedFont& f = *font_;
    double x = 0;
    // All pieces must succeed. If a later one fails, the sum so far is dropped and the whole text
    // is measured again with Qt's metrics, so the two ways are not mixed in one width.
    const bool side_by_side = f.raw.isValid() && pieces([&](const QString& piece) {
        if (!sets_side_by_side(piece) || !side_by_side_glyphs(piece.constData(), int(piece.size()))) return false;
        for (const double a : glyph_advances_) x += a;
        return true;
    });
    if (side_by_side) return x;
    const QFontMetrics metrics(f.qfont);
    double sum = 0;
    pieces([&](const QString& piece) {
        sum += metrics.horizontalAdvance(piece);
        return true;
    });
    return sum;
}

void QtCanvas::set_brush_pattern(const QImage& picture) {
    brush_pattern_ = picture;
    now_.brush_style = BrushStyle::pattern;
    // sync_fill compares the style but not the picture, so a second picture would go unnoticed
    // without this.
    brush_valid_ = false;
}

void QtCanvas::clear_brush_pattern() {
    brush_pattern_ = QImage();
    if (now_.brush_style == BrushStyle::pattern) now_.brush_style = BrushStyle::solid;
    brush_valid_ = false;
}

const QPoint* QtCanvas::to_qpoints(std::span<const CanvasPoint> points) {
    // The buffer grows but does not shrink, so it may hold old points past the end: callers pass
    // their own count with the pointer, and use it before the next call.
    if (scratch_points_.size() < points.size()) scratch_points_.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) scratch_points_[i] = QPoint(points[i].x, points[i].y);
    return scratch_points_.data();
}

void QtCanvas::line_to(int32_t x, int32_t y) {
    if (painter_.isActive() && now_.pen_style != PenStyle::clear) {
        sync_pen();
        painter_.drawLine(now_.position.x, now_.position.y, x, y);
    }
    // The position moves even when a clear pen or an inactive painter drew nothing, so the next
    // line starts at the right point.
    now_.position = {x, y};
}

void QtCanvas::polyline(std::span<const CanvasPoint> points) {
    if (!painter_.isActive() || points.size() < 2 || now_.pen_style == PenStyle::clear) return;
    sync_pen();
    if (points.size() == 2) {
        painter_.drawLine(points[0].x, points[0].y, points[1].x, points[1].y);
        return;
    }
    painter_.drawPolyline(to_qpoints(points), int(points.size()));
}

void QtCanvas::poly_polyline(std::span<const CanvasPoint> points, std::span<const int32_t> counts) {
    size_t at = 0;
    for (int32_t n : counts) {
        if (n <= 0) continue;
        // A count that reaches past the points ends the drawing: counts 3 and 4 with five points
        // draw the first three points and stop.
        if (at + size_t(n) > points.size()) break;
        polyline(points.subspan(at, size_t(n)));
        at += size_t(n);
    }
}

void QtCanvas::segments(std::span<const CanvasPoint> points) {
    if (!painter_.isActive() || points.size() < 2 || now_.pen_style == PenStyle::clear) return;
    sync_pen();
    // Points are taken in pairs, and an odd last one is left out: five points make two lines.
    const size_t n = points.size() / 2;
    if (scratch_lines_.size() < n) scratch_lines_.resize(n);
    for (size_t i = 0; i < n; ++i)
        scratch_lines_[i] = QLine(points[2 * i].x, points[2 * i].y, points[2 * i + 1].x, points[2 * i + 1].y);
    painter_.drawLines(scratch_lines_.data(), int(n));
}

void QtCanvas::polygon(std::span<const CanvasPoint> points) {
    // A clear pen does not end this early, as it does for lines, because the inside may still be
    // filled.
    if (!painter_.isActive() || points.size() < 2) return;
    sync_fill();
    painter_.drawPolygon(to_qpoints(points), int(points.size()), Qt::OddEvenFill);
}

void QtCanvas::rectangle(const CanvasRect& r) {
    if (!painter_.isActive()) return;
    sync_fill();
    painter_.drawRect(box_of(r));
}

void QtCanvas::fill_rect(const CanvasRect& r) {
    if (!painter_.isActive() || now_.brush_style == BrushStyle::clear) return;
    sync_fill();
    const int l = std::min(r.left, r.right), t = std::min(r.top, r.bottom);
    // No outline is drawn here, so the full size is used, unlike box_of: edges 10 and 20 fill
    // pixels 10 to 19, the same ones that rectangle covers with a one-pixel pen.
    painter_.fillRect(QRect(l, t, std::abs(r.width()), std::abs(r.height())), painter_.brush());
}

void QtCanvas::ellipse(const CanvasRect& box) {
    if (!painter_.isActive()) return;
    sync_fill();
    painter_.drawEllipse(box_of(box));
}

void QtCanvas::arc(const CanvasRect& box, CanvasPoint start, CanvasPoint end) {
    if (!painter_.isActive() || now_.pen_style == PenStyle::clear) return;
    sync_pen();
    const QRectF b = box_of(box);
    int a16 = 0, span16 = 0;
    // The two points count as directions from the centre of the box, so they need not lie on the
    // curve.
    arc_angles(b, start, end, a16, span16);
    painter_.drawArc(b, a16, span16);
}

void QtCanvas::pie(const CanvasRect& box, CanvasPoint start, CanvasPoint end) {
    if (!painter_.isActive()) return;
    sync_fill();
    const QRectF b = box_of(box);
    int a16 = 0, span16 = 0;
    arc_angles(b, start, end, a16, span16);
    painter_.drawPie(b, a16, span16);
}

void QtCanvas::text_out(int32_t x, int32_t y, std::string_view utf8) {
    if (!painter_.isActive() || utf8.empty()) return;
    sync_font();
    const ResolvedFont& f = *font_;
    const QString text = to_qstring(utf8);
    double laid_out_width = 0;
    const bool laid_out = lay_out_glyphs(text, laid_out_width);
    // Rounded the same way as in text_width, so the background and the bars match the width a
    // caller measured.
    const int width = laid_out ? qRound(laid_out_width) : QFontMetrics(f.qfont).horizontalAdvance(text);
    const bool decorated = f.font.underline || f.font.strike_out;
    // Negated as a double: an escapement played from a file may be any integer.
    const double angle = -(now_.font.escapement / 10.0);
    if (in_path_) {
        QPainterPath glyphs;
        if (laid_out) {
            for (qsizetype i = 0; i < glyphs_.size(); ++i)
                glyphs.addPath(f.raw.pathForGlyph(glyphs_[i]).translated(positions_[i].x(), f.ascent));
        } else {
            glyphs.addText(0, f.ascent, f.qfont, text);
        }
        if (decorated) glyphs.addPath(decoration_bars(width));
        // The operation added last acts first: the text turns about its own top left corner and
        // then moves to (x, y). An escapement of 900 is an angle of -90, anticlockwise in Qt's
        // clockwise degrees.
        QTransform t;
        t.translate(x, y);
        t.rotate(angle);
        path_.addPath(t.map(glyphs));
        return;
    }
    painter_.save();
    // Text is painted plainly whatever the pen mode; the save above lets the restore bring the old
    // mode, pen and transform back.
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.translate(x, y);
    if (angle != 0) painter_.rotate(angle);
    // Any brush style but clear puts a plain box in the brush colour behind the text. It must come
    // before the glyphs, or it would cover them.
    if (now_.brush_style != BrushStyle::clear)
        painter_.fillRect(QRect(0, 0, width, f.height), to_qcolor(now_.brush_colour));
    painter_.setPen(to_qcolor(now_.font_colour));
    if (laid_out) {
        QGlyphRun run;
        run.setRawFont(f.raw);
        // The run refers to these arrays without copying them, so they must stay unchanged until
        // it is drawn.
        run.setRawData(glyphs_.constData(), positions_.constData(), int(glyphs_.size()));
        painter_.drawGlyphRun(QPointF(0, f.ascent), run);
    } else {
        painter_.setFont(f.qfont);
        painter_.drawText(0, f.ascent, text);
    }
    if (decorated) painter_.fillPath(decoration_bars(width), to_qcolor(now_.font_colour));
    painter_.restore();
    invalidate_painter_state();
}

int32_t QtCanvas::text_width(std::string_view utf8) {
    sync_font();
    const ResolvedFont& f = *font_;
    // The kept widths are shared by all canvases, and a hit needs neither layout nor painter. The
    // key leaves out the escapement, which does not change a width.
    if (const auto kept = kept_text_widths.find(f.width_key, utf8)) return int32_t(kept->width);
    int32_t width = 0;
    if (utf8.size() > long_text_piece_bytes) {
        width = qRound(long_text_width(utf8));
    } else {
        const QString text = to_qstring(utf8);
        double laid_out_width = 0;
        width = lay_out_glyphs(text, laid_out_width) ? qRound(laid_out_width) : QFontMetrics(f.qfont).horizontalAdvance(text);
    }
    kept_text_widths.keep(f.width_key, utf8, {double(width), 0});
    return width;
}

int32_t QtCanvas::text_height(std::string_view) {
    sync_font();
    // The height belongs to the font, so empty text has it too.
    return font_->height;
}

void QtCanvas::begin_path() {
    path_ = QPainterPath();
    in_path_ = true;
}

// The path itself stays, since clip_to_path may use it afterwards; begin_path is what empties it.
void QtCanvas::end_path() { in_path_ = false; }

void QtCanvas::clip_to_path() {
    if (!painter_.isActive()) return;
    // An existing clip is narrowed, not replaced. A later clip_changed sets its own rectangle or
    // turns clipping off, and the path no longer counts.
    painter_.setClipPath(path_, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void QtCanvas::draw_picture(const QImage& picture, const CanvasRect& dest, bool use_key, CanvasColor key) {
    if (!painter_.isActive() || picture.isNull() || dest.width() == 0 || dest.height() == 0) return;
    // Swapped edges ask for a mirrored picture: left 50 and right 10 flip it sideways and draw it
    // from 10, 40 wide. The image is flipped because the target rectangle is then made with
    // positive sizes.
    const bool mirror_x = dest.right < dest.left, mirror_y = dest.bottom < dest.top;
    QImage img = use_key ? keyed(picture, key) : picture;
    if (mirror_x || mirror_y) img = img.mirrored(mirror_x, mirror_y);
    const QRect r(std::min(dest.left, dest.right), std::min(dest.top, dest.bottom), std::abs(dest.width()),
                  std::abs(dest.height()));
    painter_.save();
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.drawImage(r, img);
    painter_.restore();
    invalidate_painter_state();
}

void QtCanvas::draw_picture_parallelogram(const QImage& picture, CanvasPoint a, CanvasPoint b, CanvasPoint c,
                                          bool use_key, CanvasColor key) {
    if (!painter_.isActive() || picture.isNull()) return;
    const double w = picture.width(), h = picture.height();
    // Maps the picture's top left corner to a, top right to b and bottom left to c; the fourth
    // corner follows. With a picture 100 wide, a at x 10 and b at x 210, the scale is 2 and column
    // 50 lands at x 110 if c is straight below a.
    const QTransform t((b.x - a.x) / w, (b.y - a.y) / w, (c.x - a.x) / h, (c.y - a.y) / h, a.x, a.y);
    // Corners on one line leave no area to draw.
    if (!t.isInvertible()) return;
    painter_.save();
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.setTransform(t, true);
    painter_.drawImage(0, 0, use_key ? keyed(picture, key) : picture);
    painter_.restore();
    invalidate_painter_state();
}

CanvasColor QtCanvas::pixel(int32_t x, int32_t y) {
    // White also stands for devices that cannot be read back.
    if (!image_ || x < 0 || y < 0 || x >= width_ || y >= height_) return canvas_white;
    return from_qrgb(image_->pixel(x, y));
}

void QtCanvas::set_pixel(int32_t x, int32_t y, CanvasColor c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (image_) {
        // An image takes the colour directly, without the clip or the pen mode. Other devices get
        // a point drawn by the painter.
        image_->setPixel(x, y, to_qcolor(c).rgb());
        return;
    }
    if (!painter_.isActive()) return;
    painter_.save();
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.setPen(QPen(to_qcolor(c), 0));
    painter_.drawPoint(x, y);
    painter_.restore();
    invalidate_painter_state();
}

void QtCanvas::clip_changed() {
    if (!painter_.isActive()) return;
    if (clipped()) {
        const CanvasRect& r = clip();
        // An inside-out clip becomes an empty rectangle, which hides everything, unlike having no
        // clip at all.
        painter_.setClipRect(QRect(r.left, r.top, std::max(0, r.width()), std::max(0, r.height())));
    } else {
        painter_.setClipping(false);
    }
}

void QtCanvas::saved() {
    // The picture is kept outside now_, so it needs a stack of its own. It is pushed even without
    // an active painter, and calls must pair with restored().
    saved_patterns_.push_back(brush_pattern_);
    if (painter_.isActive()) painter_.save();
}

void QtCanvas::restored() {
    if (!saved_patterns_.empty()) {
        brush_pattern_ = std::move(saved_patterns_.back());
        saved_patterns_.pop_back();
    }
    if (painter_.isActive()) painter_.restore();
    // The painter is back to an older pen, brush and mode, so the values noted as applied no
    // longer describe it.
    invalidate_painter_state();
}

}  // namespace zk
