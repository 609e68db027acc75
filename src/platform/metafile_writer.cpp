/*
 * Records drawing calls as EMF or WMF records in a growing byte string, built with libuemf, and
 * hands back a complete metafile at the end. The constructor writes the opening records that set
 * up the mapping. Each drawing method then brings pen, brush or font into force through the
 * writer, which remembers what it last selected and leaves out repeated changes, and appends the
 * record of the shape, text or bitmap. Header values known only at the end, such as size and
 * record count, are filled in by finish(), after which further records are discarded.
 */
#include "platform/metafile_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTransform>

extern "C" {
#include <uemf.h>
#include <uwmf.h>
}

#include "platform/codepage.h"
#include "platform/fonts.h"

namespace zk {

namespace {

// Writes low byte first, whatever the host's byte order. The string must already reach at + 2;
// nothing is grown here.
void put16(std::string& s, size_t at, uint16_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}
void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
// Copies rather than casts, so the address need not be aligned. The value is read in the host's
// byte order.
uint32_t get32(const char* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// Holds a coordinate to the 16 bits of a WMF field instead of letting it wrap: 40000 becomes
// 32767, not -25536.
int16_t c16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); }

// The lowest byte of the canvas colour is red, then green, then blue, so 0x0000FF is pure red.
U_COLORREF colour_ref(CanvasColor c) { return colorref3_set(uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF)); }

uint32_t pen_style_code(PenStyle s) {
    switch (s) {
        case PenStyle::solid: return U_PS_SOLID;
        case PenStyle::dash: return U_PS_DASH;
        case PenStyle::dot: return U_PS_DOT;
        case PenStyle::dash_dot: return U_PS_DASHDOT;
        case PenStyle::dash_dot_dot: return U_PS_DASHDOTDOT;
        case PenStyle::clear: return U_PS_NULL;
    }
    // Reached only by a value outside the enumeration.
    return U_PS_SOLID;
}

// Brush style and hatch of the record.
void brush_codes(BrushStyle s, uint32_t& style, uint32_t& hatch) {
    // Hatched is the starting assumption, so the hatch cases below set only the hatch, while solid
    // and clear replace the style and leave the hatch 0.
    style = U_BS_HATCHED;
    hatch = 0;
    switch (s) {
        case BrushStyle::solid:
        case BrushStyle::pattern: style = U_BS_SOLID; break;
        case BrushStyle::clear: style = U_BS_NULL; break;
        case BrushStyle::horizontal: hatch = U_HS_HORIZONTAL; break;
        case BrushStyle::vertical: hatch = U_HS_VERTICAL; break;
        case BrushStyle::fdiagonal: hatch = U_HS_FDIAGONAL; break;
        case BrushStyle::bdiagonal: hatch = U_HS_BDIAGONAL; break;
        case BrushStyle::cross: hatch = U_HS_CROSS; break;
        case BrushStyle::diag_cross: hatch = U_HS_DIAGCROSS; break;
    }
}

// The font at the canvas's pixel size, for measuring.
QFont measuring_font(const CanvasFont& f) {
    // A negative height is the em size itself, a positive one is the cell height, of which about
    // 0.87 is taken as em, and 0 stands for a default of 13. So -20 gives 20 and 20 gives 17.4;
    // the caller's next step keeps the result at 1 or more.
    double em = f.height < 0 ? -f.height : (f.height > 0 ? f.height * 0.87 : 13);
    return make_font(f.face, std::max(1.0, em), f.weight >= 700, f.italic, f.underline);
}

// The pen in force, white or black where the pen mode says so.
CanvasColor effective_pen_colour(const CanvasSettings& s) {
    if (s.pen_mode == PenMode::white) return canvas_white;
    if (s.pen_mode == PenMode::black) return canvas_black;
    return s.pen_colour;
}

// A 24-bit bottom-up device-independent bitmap: header, then rows.
struct Dib {
    std::vector<char> info;  // BITMAPINFOHEADER, no colours
    std::vector<char> pixels;
    int32_t width = 0, height = 0;
};

// Returns a Dib with empty pixels when the picture cannot be converted; draw_picture tests for
// that.
Dib make_dib(const QImage& picture) {
    Dib d;
    // BGR888 has the byte order of a 24-bit bitmap row, so rows can be copied without touching
    // single pixels.
    const QImage img = picture.convertToFormat(QImage::Format_BGR888);
    if (img.isNull()) return d;
    d.width = img.width();
    d.height = img.height();
    // Bitmap rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and get a stride of
    // 16. The padding stays zero from the assign below.
    const int32_t stride = (d.width * 3 + 3) & ~3;
    d.pixels.assign(size_t(stride) * size_t(d.height), 0);
    // A positive height in the header means the bottom row comes first, so row y lands at height -
    // 1 - y. Source rows are fetched one by one because QImage has its own padding.
    for (int32_t y = 0; y < d.height; ++y)
        std::memcpy(d.pixels.data() + size_t(d.height - 1 - y) * size_t(stride), img.constScanLine(y),
                    size_t(d.width) * 3);
    d.info.assign(40, 0);
    std::string h(40, '\0');
    // Fields of the BITMAPINFOHEADER by byte offset: its own size, width, height, one plane, 24
    // bits per pixel, and at 20 the size of the pixel data. The fields left at zero include the
    // compression, which means plain RGB.
    put32(h, 0, 40);
    put32(h, 4, uint32_t(d.width));
    put32(h, 8, uint32_t(d.height));
    put16(h, 12, 1);
    put16(h, 14, 24);
    put32(h, 20, uint32_t(d.pixels.size()));
    std::memcpy(d.info.data(), h.data(), 40);
    return d;
}

}  // namespace

// The records and the objects in force. Pen, brush and font keep fixed
// handle slots: each change deletes the slot's object and creates the new
// one there.
struct MetafileCanvas::Writer {
    MetafileKind kind;
    std::string records;
    // Counts the EMF header and the end record too, as the EMF header's record count requires.
    uint32_t record_count = 0;
    // Length of the longest WMF record in 16-bit words, needed by the WMF header; not kept for
    // EMF.
    uint32_t largest_words = 0;
    bool finished = false;
    // True while a save record written for a clip has no matching restore yet.
    bool clip_saved = false;
    // What the records have selected.
    bool have_pen = false, have_brush = false, have_font = false;
    uint32_t pen_style = 0, brush_style = 0, brush_hatch = 0;
    int32_t pen_width = 0;
    // Black text on a white background is the state a metafile starts playing with, so these two
    // need no opening records.
    CanvasColor pen_colour = 0, brush_colour = 0, text_colour = canvas_black, bk_colour = canvas_white;
    // Must agree with the background mode the constructor records, because background() writes a
    // record only when the mode differs from this one. A device context starts out opaque, so the
    // opening record cannot be left out.
    int bk_mode = U_TRANSPARENT;
    CanvasFont font;

    bool emf() const { return kind == MetafileKind::emf; }

    // Takes ownership of a record allocated with malloc, copies it to the end of the stream and
    // frees it. A null record, or one that arrives after finish(), adds nothing and is not
    // counted.
    void add(char* rec) {
        if (!rec || finished) {
            std::free(rec);
            return;
        }
        // The record tells its own length: an EMF record in bytes at offset 4, a WMF record in
        // 16-bit words at offset 0. A WMF record starting with 5 is therefore 10 bytes long.
        size_t bytes = emf() ? get32(rec + 4) : size_t(get32(rec)) * 2;
        records.append(rec, bytes);
        if (!emf()) largest_words = std::max(largest_words, uint32_t(bytes / 2));
        ++record_count;
        std::free(rec);
    }

    void select(uint32_t slot) {
        if (emf())
            add(U_EMRSELECTOBJECT_set(slot));
        else
            add(U_WMRSELECTOBJECT_set(uint16_t(slot)));
    }
    // EMF slots 1..3, WMF 0..2.
    uint32_t slot(int n) const { return emf() ? uint32_t(n + 1) : uint32_t(n); }
    // Removes the object of slot n ahead of its replacement; does nothing when the slot was never
    // filled. For EMF a stock object is selected first, so that the object being deleted is not
    // the one in use.
    void drop(int n, uint32_t stock, bool had) {
        if (!had) return;
        if (emf()) {
            add(U_EMRSELECTOBJECT_set(stock));
            add(U_EMRDELETEOBJECT_set(slot(n)));
        } else {
            add(U_WMRDELETEOBJECT_set(uint16_t(slot(n))));
        }
    }

    // Writes nothing when the same pen is already in force. Otherwise the order is delete, create,
    // select, and the remembered values are updated last, since drop() needs to know whether there
    // was an earlier pen.
    void use_pen(uint32_t style, int32_t width, CanvasColor colour) {
        if (have_pen && style == pen_style && width == pen_width && colour == pen_colour) return;
        drop(0, U_BLACK_PEN, have_pen);
        if (emf()) {
            add(U_EMRCREATEPEN_set(slot(0), logpen_set(style, point32_set(width, 0), colour_ref(colour))));
        } else {
            add(U_WMRCREATEPENINDIRECT_set(U_PEN_set(uint16_t(style), uint16_t(std::clamp(width, 0, 32767)),
                                                     colour_ref(colour))));
        }
        select(slot(0));
        have_pen = true;
        pen_style = style;
        pen_width = width;
        pen_colour = colour;
    }

    // Same scheme as use_pen(), with hatch taking part in the comparison because two hatched
    // brushes may differ in nothing else.
    void use_brush(uint32_t style, uint32_t hatch, CanvasColor colour) {
        if (have_brush && style == brush_style && hatch == brush_hatch && colour == brush_colour) return;
        drop(1, U_WHITE_BRUSH, have_brush);
        if (emf())
            add(U_EMRCREATEBRUSHINDIRECT_set(slot(1), logbrush_set(style, colour_ref(colour), int32_t(hatch))));
        else
            add(U_WMRCREATEBRUSHINDIRECT_set(U_WLOGBRUSH_set(uint16_t(style), colour_ref(colour), uint16_t(hatch))));
        select(slot(1));
        have_brush = true;
        brush_style = style;
        brush_hatch = hatch;
        brush_colour = colour;
    }

    void use_font(const CanvasFont& f) {
        if (have_font && f == font) return;
        drop(2, U_SYSTEM_FONT, have_font);
        if (emf()) {
            // The face field holds 32 UTF-16 units including the terminating zero, hence the cut
            // to 31 below.
            std::vector<uint16_t> face(32, 0);
            const QString q = to_qstring(f.face).left(31);
            for (qsizetype i = 0; i < q.size(); ++i) face[size_t(i)] = q.at(i).unicode();
            U_LOGFONT lf = logfont_set(f.height, 0, f.escapement, f.escapement, f.weight, f.italic, f.underline,
                                       f.strike_out, U_ANSI_CHARSET, U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS,
                                       U_DEFAULT_QUALITY, U_DEFAULT_PITCH, face.data());
            add(U_EMREXTCREATEFONTINDIRECTW_set(slot(2), reinterpret_cast<const char*>(&lf), nullptr));
        } else {
            // WMF text is bytes, so the face name goes through code page 1252, matching the ANSI
            // character set asked for below, and is cut to leave room for the terminating zero in
            // 32 bytes.
            std::string face = utf8_to_cp1252(f.face).substr(0, 31);
            U_FONT* uf = U_FONT_set(c16(f.height), 0, c16(f.escapement), c16(f.escapement), c16(f.weight),
                                    f.italic, f.underline, f.strike_out, U_ANSI_CHARSET, U_OUT_DEFAULT_PRECIS,
                                    U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH, face.data());
            // The record holds its own copy of the font, so the block from U_FONT_set is still to
            // be freed here.
            add(U_WMRCREATEFONTINDIRECT_set(uf));
            std::free(uf);
        }
        select(slot(2));
        have_font = true;
        font = f;
    }

    // Pen and brush of an area.
    void area(const CanvasSettings& s);

    void text_colour_of(CanvasColor c) {
        if (c == text_colour) return;
        text_colour = c;
        add(emf() ? U_EMRSETTEXTCOLOR_set(colour_ref(c)) : U_WMRSETTEXTCOLOR_set(colour_ref(c)));
    }
    // The colour is recorded only for an opaque background, as it has no effect on transparent
    // text; a colour passed with opaque false is not remembered either.
    void background(bool opaque, CanvasColor c) {
        const int mode = opaque ? U_OPAQUE : U_TRANSPARENT;
        if (mode != bk_mode) {
            bk_mode = mode;
            add(emf() ? U_EMRSETBKMODE_set(uint32_t(mode)) : U_WMRSETBKMODE_set(uint16_t(mode)));
        }
        if (opaque && c != bk_colour) {
            bk_colour = c;
            add(emf() ? U_EMRSETBKCOLOR_set(colour_ref(c)) : U_WMRSETBKCOLOR_set(colour_ref(c)));
        }
    }

    // Fewer than two points record nothing. The caller has to set pen and brush first.
    void poly(std::span<const CanvasPoint> points, bool closed) {
        if (points.size() < 2) return;
        if (emf()) {
            std::vector<U_POINTL> p(points.size());
            // Starting from the opposite extremes lets the first point set all four bounds; the
            // size check above guarantees there is one.
            int32_t l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
            for (size_t i = 0; i < points.size(); ++i) {
                p[i] = point32_set(points[i].x, points[i].y);
                l = std::min(l, points[i].x);
                t = std::min(t, points[i].y);
                r = std::max(r, points[i].x);
                b = std::max(b, points[i].y);
            }
            const U_RECTL bounds = rectl_set(point32_set(l, t), point32_set(r, b));
            add(closed ? U_EMRPOLYGON_set(bounds, uint32_t(p.size()), p.data())
                       : U_EMRPOLYLINE_set(bounds, uint32_t(p.size()), p.data()));
            return;
        }
        // WMF counts points in 16 bits: long lines go in pieces that share their ends.
        constexpr size_t piece = 16000;
        if (!closed && points.size() > piece) {
            // Steps by 15999 so that the last point of one piece is the first of the next. With
            // 20000 points the pieces are 0 to 15999 and 15999 to 19999; the test on at + 1 avoids
            // a final piece of a single point.
            for (size_t at = 0; at + 1 < points.size(); at += piece - 1)
                poly(points.subspan(at, std::min(piece, points.size() - at)), false);
            return;
        }
        // A closed outline is not split, since each piece would be closed and filled by itself; at
        // most its first 16000 points are recorded.
        std::vector<U_POINT16> p(std::min(points.size(), piece));
        for (size_t i = 0; i < p.size(); ++i) p[i] = point16_set(c16(points[i].x), c16(points[i].y));
        add(closed ? U_WMRPOLYGON_set(uint16_t(p.size()), p.data()) : U_WMRPOLYLINE_set(uint16_t(p.size()), p.data()));
    }

    // Rectangle, ellipse, arc or pie of a box.
    enum class Shape { rectangle, ellipse, arc, pie };
    // The points a and b matter only for arc and pie, where they give the directions of start and
    // end. The WMF helpers take them before the box, the EMF ones after it.
    void shape(Shape s, const CanvasRect& r, CanvasPoint a = {}, CanvasPoint b = {}) {
        if (emf()) {
            const U_RECTL box = rectl_set(point32_set(r.left, r.top), point32_set(r.right, r.bottom));
            switch (s) {
                case Shape::rectangle: add(U_EMRRECTANGLE_set(box)); break;
                case Shape::ellipse: add(U_EMRELLIPSE_set(box)); break;
                case Shape::arc: add(U_EMRARC_set(box, point32_set(a.x, a.y), point32_set(b.x, b.y))); break;
                case Shape::pie: add(U_EMRPIE_set(box, point32_set(a.x, a.y), point32_set(b.x, b.y))); break;
            }
            return;
        }
        const U_RECT16 box = U_RECT16_set(point16_set(c16(r.left), c16(r.top)), point16_set(c16(r.right), c16(r.bottom)));
        const U_POINT16 pa = point16_set(c16(a.x), c16(a.y)), pb = point16_set(c16(b.x), c16(b.y));
        switch (s) {
            case Shape::rectangle: add(U_WMRRECTANGLE_set(box)); break;
            case Shape::ellipse: add(U_WMRELLIPSE_set(box)); break;
            case Shape::arc: add(U_WMRARC_set(pa, pb, box)); break;
            case Shape::pie: add(U_WMRPIE_set(pa, pb, box)); break;
        }
    }
};

MetafileLayout metafile_layout_of(double width_mm, double height_mm, double& units_per_logical) {
    // The longer side gets 32000 units. For 160 by 80 mm a unit is 0.005 mm, giving a logical size
    // of 32000 by 16000 and a frame of 16000 by 8000 hundredths of a millimetre.
    units_per_logical = std::max(width_mm, height_mm) / 32000;
    MetafileLayout layout;
    // Written as a negated comparison so that NaN is caught as well as zero and negative sizes.
    // The layout returned is all zeros, which the canvas constructor raises to 1.
    if (!(units_per_logical > 0) || !std::isfinite(units_per_logical)) return layout;
    auto whole = [](double v) { return int32_t(std::clamp(std::nearbyint(v), 0.0, 2147483647.0)); };
    layout.width = whole(width_mm / units_per_logical);
    layout.height = whole(height_mm / units_per_logical);
    layout.frame_width = whole(width_mm * 100);
    layout.frame_height = whole(height_mm * 100);
    // Stands in when there is no primary screen. It gives 1792 × 31 / 20160, about 2.756 pixels
    // per millimetre, so 160 by 80 mm becomes a viewport of 441 by 220.
    QSize screen(1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->size();
    const double k = double(screen.width() + screen.height()) * 31.0 / 20160.0;
    layout.viewport_width = whole(k * width_mm);
    layout.viewport_height = whole(k * height_mm);
    return layout;
}

MetafileCanvas::MetafileCanvas(MetafileKind kind, const MetafileLayout& layout, DrawTarget target)
    : Canvas(target), layout_(layout), writer_(std::make_unique<Writer>()) {
    Writer& w = *writer_;
    // A kind other than wmf, including none, records an EMF.
    w.kind = kind == MetafileKind::wmf ? MetafileKind::wmf : MetafileKind::emf;
    // Extents of at least 1 keep the mapping from dividing by zero, and finish() divides by the
    // frame width.
    layout_.width = std::max(1, layout_.width);
    layout_.height = std::max(1, layout_.height);
    if (!w.emf()) {
        layout_.width = std::min(layout_.width, 32767);
        layout_.height = std::min(layout_.height, 32767);
    }
    layout_.viewport_width = std::max(1, layout_.viewport_width);
    layout_.viewport_height = std::max(1, layout_.viewport_height);
    layout_.frame_width = std::max(1, layout_.frame_width);
    layout_.frame_height = std::max(1, layout_.frame_height);
    if (w.emf()) {
        const U_RECTL bounds = rectl_set(point32_set(0, 0), point32_set(layout_.viewport_width - 1, layout_.viewport_height - 1));
        // Both rectangles hold their right and bottom edge, as players read
        // them: the frame's last hundredth is the picture's last, not the
        // first one beyond it (which would play the picture a pixel small).
        const U_RECTL frame =
            rectl_set(point32_set(0, 0), point32_set(layout_.frame_width - 1, layout_.frame_height - 1));
        // Must be the first record, because finish() patches size, record count and handle count
        // at fixed offsets from the start. The reference device is given as exactly the picture's
        // viewport in pixels and its frame in whole millimetres, so a player converting the frame
        // to pixels arrives at about the viewport size.
        w.add(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr,
                              sizel_set(layout_.viewport_width, layout_.viewport_height),
                              sizel_set(std::max(1, layout_.frame_width / 100), std::max(1, layout_.frame_height / 100)), 0));
        // The order matters: extents are ignored until the mapping mode allows them, and in
        // isotropic mode the window extent has to be set before the viewport extent, which is
        // adjusted to it.
        w.add(U_EMRSETMAPMODE_set(U_MM_ISOTROPIC));
        w.add(U_EMRSETWINDOWORGEX_set(point32_set(0, 0)));
        w.add(U_EMRSETWINDOWEXTEX_set(sizel_set(layout_.width, layout_.height)));
        w.add(U_EMRSETVIEWPORTORGEX_set(point32_set(0, 0)));
        w.add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(layout_.viewport_width, layout_.viewport_height)));
        w.add(U_EMRSETTEXTALIGN_set(U_TA_TOP | U_TA_LEFT | U_TA_NOUPDATECP));
        w.add(U_EMRSETBKMODE_set(U_TRANSPARENT));
        w.add(U_EMRSETPOLYFILLMODE_set(U_ALTERNATE));
    } else {
        w.add(U_WMRSETMAPMODE_set(U_MM_ISOTROPIC));
        w.add(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
        w.add(U_WMRSETWINDOWEXT_set(point16_set(c16(layout_.width), c16(layout_.height))));
        w.add(U_WMRSETVIEWPORTORG_set(point16_set(0, 0)));
        // Written by hand: libuemf's helper for this record gives it the
        // function number of SetWindowExt.
        {
            // Five words: a length of 5, the function number, then height before width, as WMF
            // stores parameters in reverse order.
            std::string r(10, '\0');
            put32(r, 0, 5);
            put16(r, 4, 0x020E);
            put16(r, 6, uint16_t(c16(layout_.viewport_height)));
            put16(r, 8, uint16_t(c16(layout_.viewport_width)));
            // Allocated with malloc because add() releases it with free; a failed allocation
            // passes on as null, which add() ignores.
            char* rec = static_cast<char*>(std::malloc(r.size()));
            if (rec) std::memcpy(rec, r.data(), r.size());
            w.add(rec);
        }
        w.add(U_WMRSETTEXTALIGN_set(U_TA_TOP | U_TA_LEFT | U_TA_NOUPDATECP));
        w.add(U_WMRSETBKMODE_set(U_TRANSPARENT));
        w.add(U_WMRSETPOLYFILLMODE_set(U_ALTERNATE));
    }
}

MetafileCanvas::~MetafileCanvas() = default;

// Sets both objects even when the pen is clear: the record of an area draws outline and fill
// together, so the null pen has to be selected to suppress the outline.
void MetafileCanvas::Writer::area(const CanvasSettings& s) {
    use_pen(pen_style_code(s.pen_style), s.pen_width, effective_pen_colour(s));
    uint32_t style = 0, hatch = 0;
    brush_codes(s.brush_style, style, hatch);
    use_brush(style, hatch, s.brush_colour);
}

// Gives the bytes once; a second call returns an empty string.
std::string MetafileCanvas::finish() {
    Writer& w = *writer_;
    if (w.finished) return {};
    // Closes the save left open by the last clip, so that saves and restores balance before the
    // end record.
    if (w.clip_saved) w.add(w.emf() ? U_EMRRESTOREDC_set(-1) : U_WMRRESTOREDC_set(-1));
    std::string out;
    if (w.emf()) {
        EMFTRACK track{};
        w.add(U_EMREOF_set(0, nullptr, &track));
        out = std::move(w.records);
        // The header was written before these were known: total bytes, number of records, and the
        // handle count, which is 4 for slots 1 to 3 plus the reserved handle 0.
        put32(out, 48, uint32_t(out.size()));
        put32(out, 52, w.record_count);
        put16(out, 56, 4);
    } else {
        w.add(U_WMREOF_set());
        // 22 bytes of placeable header followed by the 18 bytes of the standard WMF header. The
        // box's left and top stay 0.
        std::string head(22 + 18, '\0');
        put32(head, 0, 0x9AC6CDD7u);
        put16(head, 10, uint16_t(layout_.width));
        put16(head, 12, uint16_t(layout_.height));
        // Logical units per inch, from 2540 hundredths of a millimetre to the inch. A width of
        // 32000 over a frame of 16000 gives 5080, and 32000 / 5080 inches is the 160 mm again.
        const int64_t inch = std::llround(double(layout_.width) * 2540.0 / layout_.frame_width);
        put16(head, 14, uint16_t(std::clamp<int64_t>(inch, 1, 65535)));
        uint16_t sum = 0;
        // The checksum is the XOR of the ten 16-bit words before it, so it has to come after the
        // other fields of the placeable header.
        for (size_t i = 0; i < 10; ++i) sum ^= uint16_t(uint8_t(head[2 * i]) | (uint8_t(head[2 * i + 1]) << 8));
        put16(head, 20, sum);
        const size_t m = 22;
        put16(head, m + 0, 1);
        put16(head, m + 2, 9);
        put16(head, m + 4, 0x0300);
        // File size in words, counted without the placeable header.
        put32(head, m + 6, uint32_t((18 + w.records.size()) / 2));
        // Number of object slots: pen, brush and font.
        put16(head, m + 10, 3);
        put32(head, m + 12, std::max<uint32_t>(w.largest_words, 9));
        put16(head, m + 16, 0);
        out = head + w.records;
    }
    // Set only now, since add() would have thrown away the end record otherwise.
    w.finished = true;
    w.records.clear();
    return out;
}

// Recorded as a polyline of its own, so the stream does not depend on a current position. The
// position moves on even when a clear pen records nothing.
void MetafileCanvas::line_to(int32_t x, int32_t y) {
    const CanvasPoint p[2] = {pen_position(), {x, y}};
    polyline(p);
    move_to(x, y);
}

void MetafileCanvas::polyline(std::span<const CanvasPoint> points) {
    Writer& w = *writer_;
    // A line without a pen leaves no mark, so neither the pen nor the points are recorded.
    if (now_.pen_style == PenStyle::clear) return;
    w.use_pen(pen_style_code(now_.pen_style), now_.pen_width, effective_pen_colour(now_));
    w.poly(points, false);
}

void MetafileCanvas::poly_polyline(std::span<const CanvasPoint> points, std::span<const int32_t> counts) {
    size_t at = 0;
    for (int32_t n : counts) {
        // A count that is not positive or reaches past the points ends the drawing; the lines
        // before it stay recorded.
        if (n <= 0 || at + size_t(n) > points.size()) break;
        polyline(points.subspan(at, size_t(n)));
        at += size_t(n);
    }
}

void MetafileCanvas::segments(std::span<const CanvasPoint> points) {
    // Takes the points in pairs; an odd one at the end is left out.
    for (size_t i = 0; i + 1 < points.size(); i += 2) polyline(points.subspan(i, 2));
}

void MetafileCanvas::polygon(std::span<const CanvasPoint> points) {
    writer_->area(now_);
    writer_->poly(points, true);
}

void MetafileCanvas::rectangle(const CanvasRect& r) {
    writer_->area(now_);
    writer_->shape(Writer::Shape::rectangle, r);
}

void MetafileCanvas::fill_rect(const CanvasRect& r) {
    Writer& w = *writer_;
    uint32_t style = 0, hatch = 0;
    brush_codes(now_.brush_style, style, hatch);
    // Fixed width and colour for the null pen, so that fills in a row find the same pen in force
    // and write no new pen records.
    w.use_pen(U_PS_NULL, 0, 0);
    w.use_brush(style, hatch, now_.brush_colour);
    // Without a pen the rectangle leaves out its right and bottom edge.
    w.shape(Writer::Shape::rectangle, {r.left, r.top, r.right + 1, r.bottom + 1});
}

void MetafileCanvas::ellipse(const CanvasRect& box) {
    writer_->area(now_);
    writer_->shape(Writer::Shape::ellipse, box);
}

void MetafileCanvas::arc(const CanvasRect& box, CanvasPoint start, CanvasPoint end) {
    if (now_.pen_style == PenStyle::clear) return;
    writer_->use_pen(pen_style_code(now_.pen_style), now_.pen_width, effective_pen_colour(now_));
    writer_->shape(Writer::Shape::arc, box, start, end);
}

void MetafileCanvas::pie(const CanvasRect& box, CanvasPoint start, CanvasPoint end) {
    writer_->area(now_);
    writer_->shape(Writer::Shape::pie, box, start, end);
}

void MetafileCanvas::text_out(int32_t x, int32_t y, std::string_view utf8) {
    if (utf8.empty()) return;
    Writer& w = *writer_;
    w.use_font(now_.font);
    w.text_colour_of(now_.font_colour);
    // A clear brush means transparent text; otherwise the brush colour fills the text's
    // background.
    w.background(now_.brush_style != BrushStyle::clear, now_.brush_colour);
    const QString text = to_qstring(std::string(utf8));
    const QFontMetricsF metrics(measuring_font(now_.font));
    if (w.emf()) {
        std::vector<uint16_t> units(size_t(text.size()));
        std::vector<uint32_t> dx(units.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            units[size_t(i)] = text.at(i).unicode();
            // Records the advance of each UTF-16 unit, so a player spaces the text as measured
            // here even when it substitutes another font.
            dx[size_t(i)] = uint32_t(std::max<long>(0, std::lround(metrics.horizontalAdvance(text.at(i)))));
        }
        // Right and bottom below left and top mark an empty rectangle: no bounds and no clipping
        // are given.
        const U_RECTL none = rectl_set(point32_set(0, 0), point32_set(-1, -1));
        char* t = emrtext_set(point32_set(x, y), uint32_t(units.size()), 2, units.data(), U_ETO_NONE, none, dx.data());
        if (t) {
            w.add(U_EMREXTTEXTOUTW_set(none, U_GM_COMPATIBLE, 1.0f, 1.0f, reinterpret_cast<PU_EMRTEXT>(t)));
            std::free(t);
        }
        return;
    }
    std::string bytes = utf8_to_cp1252(utf8).substr(0, 16000);
    std::vector<int16_t> dx(bytes.size());
    // Measures the bytes converted back, not the input, so that the advances belong to the
    // characters actually stored after conversion and cutting.
    const QString back = to_qstring(cp1252_to_utf8(bytes));
    for (size_t i = 0; i < dx.size() && qsizetype(i) < back.size(); ++i)
        dx[i] = c16(std::lround(metrics.horizontalAdvance(back.at(qsizetype(i)))));
    const U_RECT16 none = U_RECT16_set(point16_set(0, 0), point16_set(0, 0));
    w.add(U_WMREXTTEXTOUT_set(point16_set(c16(x), c16(y)), int16_t(bytes.size()), 0, bytes.data(), dx.data(), none));
}

int32_t MetafileCanvas::text_width(std::string_view utf8) {
    // A positive height is a cell height and is measured as such; the 0.87 estimate of
    // measuring_font() is not used here.
    if (now_.font.height > 0)
        return int32_t(std::lround(measure_text_at_cell_height(now_.font.face, now_.font.height, now_.font.weight >= 700,
                                                                now_.font.italic, std::string(utf8))
                                       .width()));
    return int32_t(std::lround(QFontMetricsF(measuring_font(now_.font)).horizontalAdvance(to_qstring(std::string(utf8)))));
}

int32_t MetafileCanvas::text_height(std::string_view) {
    if (now_.font.height > 0) return now_.font.height;
    return std::max(1, int32_t(std::lround(QFontMetricsF(measuring_font(now_.font)).height())));
}

// The key colour is ignored: the picture is recorded opaque.
void MetafileCanvas::draw_picture(const QImage& picture, const CanvasRect& dest, bool, CanvasColor) {
    if (picture.isNull()) return;
    // Large pictures go in at a size the records can carry.
    QImage image = picture;
    // Keeps the proportions, so 8192 by 2048 becomes 4096 by 1024. Only the stored pixels shrink;
    // dest is unchanged.
    if (image.width() > 4096 || image.height() > 4096) image = image.scaled(4096, 4096, Qt::KeepAspectRatio);
    const Dib dib = make_dib(image);
    if (dib.pixels.empty()) return;
    Writer& w = *writer_;
    auto* bmi = reinterpret_cast<const U_BITMAPINFO*>(dib.info.data());
    char* px = const_cast<char*>(dib.pixels.data());
    if (w.emf()) {
        // The bounds are put in order because dest may be mirrored, while the record's own
        // position and extent keep dest's direction.
        const U_RECTL bounds = rectl_set(point32_set(std::min(dest.left, dest.right), std::min(dest.top, dest.bottom)),
                                         point32_set(std::max(dest.left, dest.right), std::max(dest.top, dest.bottom)));
        w.add(U_EMRSTRETCHDIBITS_set(bounds, point32_set(dest.left, dest.top), point32_set(dest.width(), dest.height()),
                                     point32_set(0, 0), point32_set(dib.width, dib.height), U_DIB_RGB_COLORS,
                                     U_SRCCOPY, const_cast<PU_BITMAPINFO>(bmi), uint32_t(dib.pixels.size()), px));
    } else {
        w.add(U_WMRSTRETCHDIB_set(point16_set(c16(dest.left), c16(dest.top)),
                                  point16_set(c16(dest.width()), c16(dest.height())), point16_set(0, 0),
                                  point16_set(c16(dib.width), c16(dib.height)), U_DIB_RGB_COLORS, U_SRCCOPY, bmi,
                                  uint32_t(dib.pixels.size()), px));
    }
}

void MetafileCanvas::draw_picture_parallelogram(const QImage& picture, CanvasPoint a, CanvasPoint b, CanvasPoint c,
                                                bool use_key, CanvasColor key) {
    if (picture.isNull()) return;
    // a, b and c are where the picture's top left, top right and bottom left corners go. With a
    // level top and a vertical left side the shape is a plain, perhaps mirrored, rectangle.
    const bool upright = a.y == b.y && a.x == c.x;
    if (upright) {
        draw_picture(picture, {a.x, a.y, b.x, c.y}, use_key, key);
        return;
    }
    // A turned or sheared picture: the picture turned into its bounding box.
    const double w = picture.width(), h = picture.height();
    // Maps the picture's width onto a to b and its height onto a to c. No offset is needed, as
    // transformed() returns just the bounding box of the result and the box below places it.
    const QTransform t(double(b.x - a.x) / w, double(b.y - a.y) / w, double(c.x - a.x) / h, double(c.y - a.y) / h, 0, 0);
    QImage turned = picture.convertToFormat(QImage::Format_ARGB32).transformed(t, Qt::SmoothTransformation);
    if (turned.isNull()) return;
    // The corners outside the turned picture are transparent, which a 24-bit bitmap cannot hold,
    // so they are laid over white.
    QImage on_white(turned.size(), QImage::Format_RGB32);
    on_white.fill(Qt::white);
    {
        QPainter p(&on_white);
        p.drawImage(0, 0, turned);
    }
    // The fourth corner, opposite a. For a (10,0), b (20,10), c (0,10) it is (10,20), and the box
    // runs from (0,0) to (20,20).
    const int32_t d = b.x + c.x - a.x;
    const int32_t e = b.y + c.y - a.y;
    const CanvasRect box{std::min({a.x, b.x, c.x, d}), std::min({a.y, b.y, c.y, e}), std::max({a.x, b.x, c.x, d}),
                         std::max({a.y, b.y, c.y, e})};
    draw_picture(on_white, box);
}

void MetafileCanvas::set_pixel(int32_t x, int32_t y, CanvasColor c) {
    Writer& w = *writer_;
    w.use_pen(U_PS_NULL, 0, 0);
    w.use_brush(U_BS_SOLID, 0, c);
    // Two units wide and high, since a rectangle without a pen loses its right and bottom edge: x
    // = 5 gives a box from 5 to 7 that covers only 5.
    w.shape(Writer::Shape::rectangle, {x, y, x + 2, y + 2});
}

// Intersecting can only shrink a clip, so the earlier one is undone by a restore before the new
// one is set inside a fresh save. At most one save is open at a time, which finish() relies on
// when it writes a single restore.
void MetafileCanvas::clip_changed() {
    Writer& w = *writer_;
    if (w.clip_saved) {
        w.add(w.emf() ? U_EMRRESTOREDC_set(-1) : U_WMRRESTOREDC_set(-1));
        w.clip_saved = false;
        // The restore brought back the objects selected at the save; the
        // slots hold the objects in force, so they are selected anew.
        if (w.have_pen) w.select(w.slot(0));
        if (w.have_brush) w.select(w.slot(1));
        if (w.have_font) w.select(w.slot(2));
    }
    if (!clipped()) return;
    const CanvasRect r = clip();
    w.add(w.emf() ? U_EMRSAVEDC_set() : U_WMRSAVEDC_set());
    w.clip_saved = true;
    if (w.emf())
        w.add(U_EMRINTERSECTCLIPRECT_set(rectl_set(point32_set(r.left, r.top), point32_set(r.right, r.bottom))));
    else
        w.add(U_WMRINTERSECTCLIPRECT_set(
            U_RECT16_set(point16_set(c16(r.left), c16(r.top)), point16_set(c16(r.right), c16(r.bottom)))));
}

}  // namespace zk
