/*
 * Builds fonts and pen widths for laying out text without a drawing target. A text's size, angle
 * and style become a logical font, which is then copied field by field into a canvas font. The
 * measuring canvas is made on first use and shared by later callers.
 */
#include "annotation/layout_measures.h"

#include <algorithm>

#include <QImage>

#include "model/geometry/curves.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "platform/qt_canvas.h"

namespace zk {

namespace {

constexpr size_t max_face_name_chars = 31;

// Counts UTF-8 sequences, not bytes, so a face name with umlauts is not cut inside a letter.
std::string cut_to_chars(const std::string& s, size_t max_chars) {
    size_t pos = 0, chars = 0;
    while (pos < s.size() && chars < max_chars) {
        // The minimum keeps pos within the string when the last sequence is incomplete.
        pos += std::min(utf8_sequence_length(static_cast<unsigned char>(s[pos])), s.size() - pos);
        ++chars;
    }
    return s.substr(0, pos);
}

}  // namespace

TLogFont text_logfont_of(int32_t size, int32_t width, int32_t angle_tenths, bool bold, bool italic, bool underline,
                         const std::string& face_name) {
    TLogFont f;
    f.height = -size;
    f.width = width;
    f.escapement = angle_tenths;
    f.orientation = angle_tenths;
    f.weight = bold ? 700 : 400;
    f.italic = italic ? 1 : 0;
    f.underline = underline ? 1 : 0;
    f.out_precision = 0;
    f.clip_precision = 2;
    f.quality = 2;
    f.pitch_and_family = 2;
    f.face_name = cut_to_chars(face_name, max_face_name_chars);
    return f;
}

CanvasFont canvas_font_from_logfont(const TLogFont& f) {
    CanvasFont c;
    c.face = f.face_name;
    c.height = f.height;
    c.escapement = f.escapement;
    c.weight = f.weight;
    c.italic = f.italic != 0;
    c.underline = f.underline != 0;
    c.strike_out = f.strike_out != 0;
    return c;
}

Canvas& measuring_canvas() {
    // Made once and kept to the end: fonts must not outlive the application
    // object, which static destruction would not guarantee.
    static QtCanvas* canvas = [] {
        auto* image = new QImage(1, 1, QImage::Format_RGB32);
        return new QtCanvas(*image, DrawTarget::other);
    }();
    return *canvas;
}

int32_t scaled_pen_width(int pen, double zoom) {
    if (pen < 1 || pen >= pen_count) return 1;
    // A stored width of 2500 at zoom 0.05 gives 2500 / 0.05 / 10000 = 5 pixels. At zoom 1 it gives
    // 0.25, which rounds to 0, not to the one pixel of pen 0.
    const double w = double(state.sheet.pen_widths[size_t(pen)]) / zoom / 10000.0;
    return std::clamp(round_px(w), 0, 32767);
}

}  // namespace zk
