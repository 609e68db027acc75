#include "render/text_rendering.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QDate>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QString>

#include "model/geometry/geometry.h"
#include "model/geometry/view_transform.h"
#include "model/settings/list_helpers.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/qt_canvas.h"
#include "render/gradient_fills.h"
#include "render/render_context.h"

namespace zk {

namespace {

constexpr int drawing_info_rows = 47;
constexpr int row_last_change_date = 34;
constexpr int row_file_name = 28;
constexpr int row_layer_name = 29;
constexpr int row_scale = 30;
constexpr uint8_t no_style = 255;
constexpr int max_fan_depth = 4096;


// An angle brought into one turn before anything is added to it: a float
// far beyond one turn (1e15) has no room left for the quarter turn added to
// it, and its baseline would point a quarter turn off.
double degrees_in_turn(double degrees) { return std::isfinite(degrees) ? std::fmod(degrees, 360.0) : 0; }

bool style_bold(uint8_t s) { return s & 1; }
bool style_italic(uint8_t s) { return s & 2; }
bool style_underline(uint8_t s) { return s & 4; }

// Texts drawn at once in several tiles each make their font here, so the
// shared text_logfont is left alone.
void select_style_font(Canvas& canvas, uint8_t style, int32_t size, int32_t angle_tenths, const std::string& face) {
    canvas.set_font(canvas_font_from_logfont(
        text_logfont_of(size, 0, angle_tenths, style_bold(style), style_italic(style), style_underline(style), face)));
}

// Red, green and blue of a colour value; system colours (high byte set) by
// their low bytes.
struct Channels {
    double r, g, b;
};
Channels channels_of(TColor c) {
    return {double(colour_red(c)), double(colour_green(c)), double(colour_blue(c))};
}
TColor colour_of(double r, double g, double b) {
    auto ch = [](double v) { return uint8_t(std::clamp(round_i32(v), 0, 255)); };
    return rgb(ch(r), ch(g), ch(b));
}

// Initial shift of the first 3D copy per direction code, screen directions.
constexpr int fan_dx[9] = {0, 1, 1, 0, -1, -1, -1, 0, 1};
constexpr int fan_dy[9] = {0, 0, -1, -1, -1, 0, 1, 1, 1};

}  // namespace

// ---- fonts

void set_text_logfont(int32_t size, int32_t width, int32_t angle_tenths, bool bold, bool italic, bool underline,
                      const std::string& face_name) {
    state.text.text_logfont = text_logfont_of(size, width, angle_tenths, bold, italic, underline, face_name);
}

// ---- styles and measurement

uint8_t char_style_at(std::string_view styles, size_t index) {
    if (index >= styles.size()) return 0;
    char c = styles[index];
    if (c < '0' || c > '7') return 0;
    return uint8_t(c - '0');
}

void for_each_style_run(std::string_view text, std::string_view styles, size_t max_chars,
                        const std::function<void(std::string_view run, uint8_t style)>& run) {
    // A run is passed as it stands in the text; only one that holds a CR
    // is copied, without it.
    std::string pending;
    uint8_t current = no_style;
    size_t pos = 0, index = 0, run_start = 0;
    bool has_cr = false;
    const auto pass_on = [&](size_t end) {
        if (current == no_style) return;
        const std::string_view r = text.substr(run_start, end - run_start);
        if (!has_cr) {
            run(r, current);
            return;
        }
        pending.clear();
        for (const char c : r)
            if (c != '\r') pending.push_back(c);
        run(pending, current);
    };
    while (pos < text.size() && index < max_chars) {
        const size_t len = std::min(utf8_sequence_length(static_cast<unsigned char>(text[pos])), text.size() - pos);
        const uint8_t s = char_style_at(styles, index);
        if (s != current) {
            pass_on(pos);
            run_start = pos;
            has_cr = false;
            current = s;
        }
        if (text[pos] == '\r') has_cr = true;
        pos += len;
        ++index;
    }
    pass_on(pos);
}

int32_t styled_text_width(Canvas& canvas, std::string_view text, std::string_view styles, size_t max_chars,
                          const std::string& face_name, int32_t size, int32_t angle_tenths) {
    const CanvasFont previous = canvas.font();
    int64_t sum = 0;
    for_each_style_run(text, styles, max_chars, [&](std::string_view run, uint8_t style) {
        select_style_font(canvas, style, size, angle_tenths, face_name);
        if (!run.empty()) sum += canvas.text_width(run);
    });
    canvas.set_font(previous);
    return int32_t(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
}

int32_t measure_styled_text_line(Canvas& canvas, int line_index, const std::string& face_name, int32_t size,
                                 int32_t angle_tenths) {
    if (line_index < 1 || line_index >= text_buffer_lines) return 0;
    return styled_text_width(canvas, state.text.text_lines[size_t(line_index)], state.text.text_line_styles[size_t(line_index)],
                             std::numeric_limits<size_t>::max(), face_name, size, angle_tenths);
}

// ---- gradient code and placeholders

uint8_t decode_text_gradient_code(uint8_t code, bool& hls, bool& hue_wrap) {
    hls = code > 50;
    hue_wrap = code > 100;
    if (code > 100) return uint8_t(code - 100);
    if (code > 50) return uint8_t(code - 50);
    return code;
}

namespace {

bool names_a_variable(std::string_view line) {
    if (line.empty()) return false;
    for (int row = 0; row < drawing_info_rows; ++row)
        if (drawing_info_cell(row, 0) == line) return true;
    return false;
}

}  // namespace

std::string placeholder_line_shown(std::string_view first, const Canvas& canvas) {
    std::string line(first);
    const bool show_values = state.display.resolve_placeholders == 1 || canvas.target() != DrawTarget::back_buffer;
    for (int row = 0; row < drawing_info_rows; ++row) {
        const std::string name = drawing_info_cell(row, 0);
        if (name.empty() || name != line) continue;
        if (!show_values) {
            const std::string key = drawing_info_cell(row, 2);
            line = "$" + key + "$";
        } else if (row == row_last_change_date) {
            // As every other date of the drawing information.
            line = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")).toStdString();
        } else if (row == row_file_name) {
            const std::string path = services.drawing_file_name ? services.drawing_file_name() : std::string();
            line = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
        } else if (row == row_layer_name) {
            line = state.layers.current_layer <= layer_count ? state.layers.layer_names[state.layers.current_layer] : std::string();
        } else if (row == row_scale) {
            double scale = state.layers.current_layer <= layer_count ? state.layers.layer_scales[state.layers.current_layer] : 0;
            if (scale == 0) scale = state.sheet.drawing_scale;
            line = "M 1:" + float_to_text(scale);
        } else {
            line = drawing_info_cell(row, 1);
        }
        // The first match decides: a value that names another variable is
        // shown as it stands.
        break;
    }
    return line;
}

void resolve_placeholder_line(const Canvas& canvas) {
    state.text.text_lines[1] = placeholder_line_shown(state.text.text_lines[1], canvas);
}

// ---- flowing texts

namespace {

// A one-line text (or a flowing text's run of one style) longer than this is measured and drawn only where it
// meets the target: laying out and drawing a text of megabytes whole costs
// seconds and hundreds of megabytes, for the few hundred characters a
// target can show. Shorter texts are drawn whole, as they always were.
constexpr size_t long_text_bytes = 4096;
// The pieces a long text is measured in, cut between characters. They lie
// the same way at every view, so a text scrolled keeps its letters' places.
constexpr size_t measured_piece_bytes = 1024;

// Where a long text meets the target, along its baseline from its start
// (pixels of the target): the part [from, to) of its bytes and where that
// part starts. Empty when the text misses the target.
struct ShownPart {
    size_t from = 0, to = 0;
    double start = 0, end = 0;
};

// ux, uy: the baseline's direction; vx, vy: down the text's cell; cell: its
// height; scale: target pixels per measured pixel.
ShownPart shown_part(Canvas& canvas, std::string_view text, double x, double y, double ux, double uy, double vx,
                     double vy, double cell, double scale) {
    ShownPart part;
    const double w = canvas.width(), h = canvas.height();
    // Glyphs reach beyond their cell (italic slant, accents): a margin of
    // two cells around the target keeps every pixel they touch.
    const double m = 2 * cell + 2;
    double t_lo = INFINITY, t_hi = -INFINITY, s_lo = INFINITY, s_hi = -INFINITY;
    for (const double cx : {-m, w + m})
        for (const double cy : {-m, h + m}) {
            const double t = (cx - x) * ux + (cy - y) * uy, s = (cx - x) * vx + (cy - y) * vy;
            t_lo = std::min(t_lo, t);
            t_hi = std::max(t_hi, t);
            s_lo = std::min(s_lo, s);
            s_hi = std::max(s_hi, s);
        }
    if (s_hi < 0 || s_lo > cell || t_hi < 0) return part;
    double at = 0;
    size_t pos = 0;
    bool started = false;
    while (pos < text.size() && at < t_hi) {
        size_t end = std::min(text.size(), pos + measured_piece_bytes);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        const double next = at + scale * canvas.text_width(text.substr(pos, end - pos));
        if (!started && next >= t_lo) {
            started = true;
            part.from = pos;
            part.start = at;
        }
        at = next;
        pos = end;
    }
    if (!started) return part;
    part.to = pos;
    part.end = at;
    return part;
}

}  // namespace

void draw_flowing_text(RenderContext& rc, const FlowingTextLines& text, const FlowingTextLook& look, double x,
                       double y, TPointD p0, TPointD p1, TPointD p2, TPointD p3, double box_width, uint8_t alignment,
                       const std::string& face_name, double height, double angle, TColor text_colour,
                       TColor second_colour, uint8_t gradient_code) {
    Canvas& canvas = rc.canvas;
    const int line_count = std::clamp(text.count, 0, text_buffer_lines - 1);
    // Only a first line that names a variable of the drawing is copied.
    std::string first_value;
    std::string_view first_line = line_count >= 1 ? text.line(1) : std::string_view();
    if (names_a_variable(first_line)) {
        first_value = placeholder_line_shown(first_line, canvas);
        first_line = first_value;
    }
    auto line_text = [&](int i) { return i == 1 ? first_line : text.line(i); };

    const CanvasFont previous_font = canvas.font();
    const double hpx = text_font_factor * height;
    const bool as_lines = !(hpx > 6);
    const int32_t fs = as_lines ? 20 : round_i32(hpx);
    if (as_lines) {
        canvas.set_pen_colour(text_colour & 0xFFFFFF);
        canvas.set_pen_width(1);
    }
    const int32_t a10 = angle_tenths_in_turn(angle);
    const float fangle = float(degrees_in_turn(angle));
    const double ux = sin_deg(fangle + 90), uy = cos_deg(fangle + 90);
    const double vx = sin_deg(fangle), vy = cos_deg(fangle);
    canvas.set_brush_style(BrushStyle::clear);

    // The gradient is painted through the glyph outlines of every pass.
    const bool gradient = gradient_code != 0;
    if (gradient) {
        canvas.save();
        canvas.begin_path();
    }

    // Passes of the 3D fan: the first d pixels away in the second colour, the
    // last one pixel away, the colour stepping towards the text colour.
    const uint8_t direction = look.direction_3d <= 8 ? look.direction_3d : 0;
    int passes = 1, depth = 0;
    Channels from = channels_of(text_colour), to = channels_of(second_colour);
    if (direction != 0) {
        // A fan deeper than any surface is wide shows nothing more; the bound
        // keeps a corrupt height from drawing without end.
        depth = std::clamp(round_i32(height / 100 * look.depth_3d), 2, max_fan_depth);
        passes = depth;
        from = channels_of(second_colour);
        to = channels_of(text_colour);
    }
    const double spacing = look.line_spacing;
    const int32_t start_x = round_i32(x), start_y = round_i32(y);

    uint8_t current_style = no_style;
    for (int k = 1; k <= passes; ++k) {
        const int shift = direction != 0 ? depth - k + 1 : 0;
        const int32_t pass_x = round_i32(double(start_x) + fan_dx[direction] * shift);
        const int32_t pass_y = round_i32(double(start_y) + fan_dy[direction] * shift);
        TColor pass_colour = text_colour & 0xFFFFFF;
        if (direction != 0) {
            const double t = double(k - 1) / depth;
            pass_colour = colour_of(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                                    from.b + (to.b - from.b) * t);
        }
        canvas.set_font_colour(pass_colour);

        for (int i = 1; i <= line_count; ++i) {
            int32_t X = round_i32(pass_x + vx * (i - 1) * hpx / 100 * spacing);
            int32_t Y = round_i32(pass_y + vy * (i - 1) * hpx / 100 * spacing);
            if (alignment == 1 || alignment == 2) {
                const int32_t w = styled_text_width(canvas, line_text(i), text.styles_of(i),
                                                    std::numeric_limits<size_t>::max(), face_name, fs, a10);
                double shift_along = box_width - double(w) * hpx / fs;
                if (alignment == 1) shift_along /= 2;
                X = round_i32(X + ux * shift_along);
                Y = round_i32(Y + uy * shift_along);
            }
            for_each_style_run(
                line_text(i), text.styles_of(i), std::numeric_limits<size_t>::max(),
                [&](std::string_view run, uint8_t style) {
                    if (style != current_style) {
                        select_style_font(canvas, style, fs, a10, face_name);
                        current_style = style;
                    }
                    if (run.empty()) return;
                    const int32_t tw = canvas.text_width(run);
                    if (!as_lines && run.size() > long_text_bytes && canvas.width() > 0 && canvas.height() > 0) {
                        const ShownPart p = shown_part(canvas, run, X, Y, ux, uy, vx, vy, double(fs), 1);
                        if (p.to > p.from)
                            canvas.text_out(round_i32(X + ux * p.start), round_i32(Y + uy * p.start),
                                            run.substr(p.from, p.to - p.from));
                        X = round_i32(X + ux * tw);
                        Y = round_i32(Y + uy * tw);
                    } else if (!as_lines) {
                        canvas.text_out(X, Y, run);
                        X = round_i32(X + ux * tw);
                        Y = round_i32(Y + uy * tw);
                    } else {
                        const int32_t ex = round_i32(X + ux * tw * hpx / fs);
                        const int32_t ey = round_i32(Y + uy * tw * hpx / fs);
                        canvas.move_to(X, Y);
                        canvas.line_to(ex, ey);
                        X = ex;
                        Y = ey;
                    }
                });
        }
    }

    if (gradient) {
        canvas.end_path();
        canvas.clip_to_path();
        const uint8_t kind = decode_text_gradient_code(gradient_code, rc.gradient_in_hls, rc.gradient_hue_wrap);
        const TPointD second = kind == 1 ? p1 : p3;
        store.point_buffer_x[0] = p0.x;
        store.point_buffer_y[0] = p0.y;
        store.point_buffer_x[1] = second.x;
        store.point_buffer_y[1] = second.y;
        store.point_buffer_x[2] = p2.x;
        store.point_buffer_y[2] = p2.y;
        store.point_count = 3;
        draw_linear_gradient(rc, 3, colour_of(from.r, from.g, from.b), colour_of(to.r, to.g, to.b));
        canvas.restore();
    }

    canvas.set_font(previous_font);
    canvas.set_brush_style(BrushStyle::solid);
}

// ---- single-line texts

void draw_single_line_text(Canvas& canvas, double x, double y, const std::string& text, const std::string& face_name,
                           double height, double angle, bool bold, bool italic, bool underline, TColor colour) {
    if (text.empty()) return;
    const uint8_t style = uint8_t((bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0));
    const std::string styles(1, char('0' + style));
    const double hpx = text_font_factor * height;
    const bool as_line = !(hpx > 6);
    const int32_t fs = as_line ? 20 : round_i32(hpx);
    const int32_t a10 = angle_tenths_in_turn(angle);
    const float fangle = float(degrees_in_turn(angle));
    const double ux = sin_deg(fangle + 90), uy = cos_deg(fangle + 90);

    const CanvasFont previous_font = canvas.font();
    select_style_font(canvas, style, fs, a10, face_name);
    canvas.set_brush_style(BrushStyle::clear);
    canvas.set_font_colour(colour & 0xFFFFFF);
    // Line breaks are not drawn: only a text that holds one is copied without them.
    std::string without_breaks;
    std::string_view shown = text;
    if (text.find_first_of("\r\n") != std::string::npos) {
        without_breaks.reserve(text.size());
        for (char c : text)
            if (c != '\r' && c != '\n') without_breaks.push_back(c);
        shown = without_breaks;
    }
    const int32_t X = round_i32(x), Y = round_i32(y);
    // The part of a long text the target shows, and where it starts.
    std::string_view part = shown;
    double part_start = 0, part_end = -1;
    if (shown.size() > long_text_bytes && canvas.width() > 0 && canvas.height() > 0) {
        const double scale = as_line ? hpx / fs : 1;
        const ShownPart p = shown_part(canvas, shown, X, Y, ux, uy, sin_deg(fangle), cos_deg(fangle),
                                       as_line ? hpx : double(fs), scale);
        part = shown.substr(p.from, p.to - p.from);
        part_start = p.start;
        part_end = p.end;
    }
    if (!part.empty() && !as_line) {
        canvas.text_out(round_i32(X + ux * part_start), round_i32(Y + uy * part_start), part);
    } else if (!part.empty()) {
        // Along the whole text's width, or from where its shown part starts to where it ends.
        double along_x = 0, along_y = 0;
        if (part_end >= 0) {
            along_x = ux * part_end;
            along_y = uy * part_end;
        } else {
            const int32_t tw = canvas.text_width(part);
            along_x = ux * tw * hpx / fs;
            along_y = uy * tw * hpx / fs;
        }
        canvas.set_pen_colour(colour & 0xFFFFFF);
        canvas.set_pen_width(1);
        // Summed as doubles: a text at the edge of the coordinate range
        // would leave the range of int32_t.
        canvas.move_to(round_i32(double(X) + round_i32(ux * part_start)),
                       round_i32(double(Y) + round_i32(uy * part_start)));
        canvas.line_to(round_i32(double(X) + round_i32(along_x)), round_i32(double(Y) + round_i32(along_y)));
    }
    canvas.set_font(previous_font);
    canvas.set_brush_style(BrushStyle::solid);
}

}  // namespace zk
