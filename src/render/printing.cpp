/*
 * Prints the drawing or its selection by working out a layout and then painting page after page
 * onto one printer canvas. The global `printing` carries the running print: scale, page counts,
 * offsets and page size are stored there before the first page, and the page, frame and
 * joining-mark functions read them back. Scale is millimetres per printer pixel, so dividing by it
 * gives pixels and multiplying gives drawing units. A page's content goes out as vectors or as
 * pictures, with frame and marks drawn over it afterwards.
 */
#include "render/printing.h"

#include <algorithm>
#include <cmath>

#include <QPageLayout>
#include <QPrinter>

#include "model/geometry/curves.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/settings/message_texts.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/message.h"
#include "platform/qt_canvas.h"
#include "render/picture_drawing.h"
#include "render/renderer.h"

namespace zk {

PrintingState printing;

namespace {

// Pages needed for u pixels on pages of `page` pixels; an exact multiple
// needs no further, empty page.
int32_t pages_for(double u, int32_t page) {
    // A page without size counts as one, which avoids dividing by zero. Otherwise 2500 pixels on
    // pages of 1000 need 3 pages, and 2000 need 2.
    if (page <= 0) return 1;
    return std::max<int32_t>(1, int32_t(std::ceil(u / page)));
}

// Measuring changes the printer: it stays in the orientation asked for, so the caller must set the
// final one afterwards. Sizes are rounded down so that a partial pixel is not counted as
// printable.
PrinterPageSize printer_page(QPrinter& printer, QPageLayout::Orientation orientation) {
    printer.setPageOrientation(orientation);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    PrinterPageSize p;
    p.width = int32_t(std::floor(page.width()));
    p.height = int32_t(std::floor(page.height()));
    p.physical_width = int32_t(std::floor(paper.width()));
    p.physical_height = int32_t(std::floor(paper.height()));
    p.offset_left = int32_t(std::lround(page.left() - paper.left()));
    p.offset_top = int32_t(std::lround(page.top() - paper.top()));
    return p;
}

// The working values of the print and the hourglass, put back however it ends.
struct PrintRestore {
    // Only the two shifts are reset; scale, page counts and offsets of the last print remain in
    // `printing`.
    ~PrintRestore() {
        printing.print_area_shift_x = printing.print_area_shift_y = 0;
        if (services.wait_cursor) services.wait_cursor(false);
    }
};

// A pass over the whole store onto `canvas`, `w` by `h` pixels.
void print_pass(Canvas& canvas, const ViewTransform& view, int32_t w, int32_t h, bool selection_only) {
    RenderContext rc(canvas, view, w, h, {0, 0, w, h}, state.sheet.drawing_scale);
    rc.options.selection_only = selection_only;
    draw_objects(rc, 0, store.object_count);
}

void stroke(Canvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const CanvasPoint line[2] = {{x1, y1}, {x2, y2}};
    canvas.polyline(line);
}

// Renders the page (or one band of it) into the picture and places it.
void print_page_as_pictures(Canvas& canvas, const ViewTransform& view, bool selection_only) {
    // Bands keep the memory for one picture bounded. A page 4800 pixels wide gets bands of 4440
    // lines, so 6800 lines take (6800 + 4439) / 4440 = 2 bands, and the second reaches past the
    // page's lower edge.
    const int32_t pw = printing.page_width_px, ph = printing.page_height_px;
    const double s = printing.print_scale;
    const int32_t g = band_height(pw);
    if (g > ph) {
        QImage picture(pw, ph, QImage::Format_RGB32);
        if (picture.isNull()) return;
        picture.fill(Qt::white);
        {
            QtCanvas on(picture, DrawTarget::export_picture);
            print_pass(on, view, pw, ph, selection_only);
        }
        draw_bitmap_object(canvas, 0, 0, 0, picture, {0, 0}, {double(pw), 0}, {0, double(ph)});
        return;
    }
    QImage band(pw, g, QImage::Format_RGB32);
    if (band.isNull()) return;
    const int32_t bands = (ph + g - 1) / g;
    for (int32_t k = 0; k < bands; ++k) {
        band.fill(Qt::white);
        ViewTransform v = view;
        // Moves the view down by the lines of the earlier bands, turned into drawing units. It
        // starts from the page's view each time, so no error adds up.
        v.origin_y += double(k) * g * s;
        {
            QtCanvas on(band, DrawTarget::export_picture);
            print_pass(on, v, pw, g, selection_only);
        }
        // draw_bitmap_object may change the picture it is given, so it gets a copy and `band`
        // keeps its size and format for the next round.
        QImage placed = band;
        draw_bitmap_object(canvas, 0, 0, 0, placed, {0, double(k) * g}, {double(pw), double(k) * g},
                           {0, double(k) * g + g});
    }
}

void print_page(Canvas& canvas, int32_t column, int32_t row, bool selection_only) {
    const double s = printing.print_scale;
    ViewTransform view;
    view.zoom = s;
    // The origin is the drawing point at the page's top-left pixel: pages already passed in
    // drawing units, less the area's shift, plus the unprintable margin. It is rounded to whole
    // drawing units.
    view.origin_x = round_i32(printing.page_offset_px_x * s - printing.print_area_shift_x + printing.printer_offset_x);
    view.origin_y = round_i32(printing.page_offset_px_y * s - printing.print_area_shift_y + printing.printer_offset_y);
    const int32_t pw = printing.page_width_px, ph = printing.page_height_px;
    if (state.settings.print_mode == 0) {
        canvas.set_clip_rect({0, 0, pw, ph});
        print_pass(canvas, view, pw, ph, selection_only);
        canvas.clear_clip();
    } else if (state.settings.print_mode == 1) {
        print_page_as_pictures(canvas, view, selection_only);
    }
    // Comes after the content because the opaque pictures of mode 1 would cover the frame and
    // marks.
    draw_sheet_frame(canvas);
    if (printing.print_join_marks && printing.print_pages_x * printing.print_pages_y > 1 &&
        !printing.print_fit_to_page)
        draw_join_marks(canvas, column, row);
}

}  // namespace

PrintLayout compute_print_layout(int32_t w, int32_t h, int32_t sheet_width, int32_t sheet_height, bool fit,
                                 const PrinterPageSize& portrait, const PrinterPageSize& landscape, double dpi,
                                 bool ignore_offsets) {
    PrintLayout l;
    if (fit) {
        l.landscape = h < w;
        const PrinterPageSize& p = l.landscape ? landscape : portrait;
        // The larger scale makes both sides fit, with 2 units to spare. An area of 420 by 297 on
        // 6800 by 4700 pixels gives 299 / 4700 = 0.0636 and 422 / 6800 = 0.0621, so the height
        // decides.
        l.scale = std::max(double(h + 2) / std::max(1, p.height), double(w + 2) / std::max(1, p.width));
        return l;
    }
    l.landscape = sheet_width > sheet_height;
    // True scale: at 600 dpi a pixel is 25.4 / 600 = 0.0423 mm. An unknown resolution is taken as
    // 600.
    l.scale = 25.4 / (dpi > 0 ? dpi : 600);
    const double u = round_i32(w / l.scale), v = round_i32(h / l.scale);
    const PrinterPageSize& p = l.landscape ? landscape : portrait;
    // The test uses the whole paper, not the printable area, so a sheet of exactly the paper's
    // size stays on one page. The offsets then line its edges up with the paper's, and what falls
    // in the unprintable margin is lost.
    if (u <= p.physical_width && v <= p.physical_height) {
        if (!ignore_offsets) {
            l.printer_offset_x = p.offset_left * l.scale;
            l.printer_offset_y = p.offset_top * l.scale;
        }
        return l;
    }
    const int32_t px = pages_for(u, portrait.width), py = pages_for(v, portrait.height);
    const int32_t lx = pages_for(u, landscape.width), ly = pages_for(v, landscape.height);
    // One orientation holds everything on a single page; the area's own shape then picks the
    // orientation, and the page counts stay at 1.
    if (px * py <= 1 || lx * ly <= 1) {
        l.landscape = h < w;
        return l;
    }
    // Fewer pages win, and a tie goes to portrait. For 9921 by 7016 pixels, portrait pages of 4800
    // by 6800 need 3 by 2 and landscape ones of 6800 by 4800 need 2 by 2, so landscape is chosen.
    l.landscape = lx * ly < px * py;
    l.pages_x = l.landscape ? lx : px;
    l.pages_y = l.landscape ? ly : py;
    return l;
}

// Positions are millimetres from the start of the long side and are not sorted: the last one in
// the longer ranges halves the gap before the one at L - 190. A length of 841 gives 210, 400, 651
// and 525.5.
std::vector<double> fold_positions(int32_t L) {
    if (L >= 320 && L <= 429) return {125, 230};
    if (L >= 431 && L <= 609) return {210, 402};
    if (L >= 610 && L <= 949) return {210, 400, double(L - 190), double(float(L - 190 + 400) / 2.0f)};
    if (L >= 950 && L <= 1329)
        return {210, 400, 590, 780, double(L - 190), double(float(L - 190 + 780) / 2.0f)};
    return {};
}

bool binding_edge_left(bool landscape, int32_t sheet_width, int32_t sheet_height) {
    // The comparison works as an exclusive or: 420 by 297 binds on the left, 297 by 210 at the
    // top, 210 by 297 on the left.
    return landscape != (sheet_width < 300 && sheet_height < 300);
}

int32_t band_height(int32_t page_width) {
    if (page_width <= 0) return 1;
    // A multiple of 8 lines, chosen so that width times lines times 3 stays within 64,000,000. A
    // width of 4800 gives 8 * 555 = 4440.
    return 8 * int32_t(std::trunc(8000000.0 / page_width / 3.0));
}

void draw_sheet_frame(Canvas& canvas) {
    if (!state.display.sheet_border_shown) return;
    const PrintingState& p = printing;
    const double s = p.print_scale;
    // The scale is 0 until a print has set it, and everything below divides by it.
    if (!(s > 0)) return;
    const double W = p.print_area_width, H = p.print_area_height;
    const double ox = -p.printer_offset_x / s, oy = -p.printer_offset_y / s;
    // Half the 0.25 mm pen in pixels. Lines are moved inwards by this much so that the stroke's
    // full width stays inside the edge.
    const double k = 0.25 / s / 2;
    // A point of the print area (millimetres, plus pixels) on the page.
    auto px = [&](double x_mm, double add) { return round_i32(x_mm / s + add) + round_i32(ox) - p.page_offset_px_x; };
    auto py = [&](double y_mm, double add) { return round_i32(y_mm / s + add) + round_i32(oy) - p.page_offset_px_y; };
    CanvasStateGuard guard(canvas);
    canvas.set_pen_colour(canvas_black);
    canvas.set_pen_style(PenStyle::solid);
    canvas.set_pen_mode(PenMode::copy);
    canvas.set_pen_width(round_i32(0.25 / s));
    auto closed = [&](double l, double t, double r, double b) {
        const CanvasPoint pts[5] = {{px(l, k), py(t, k)}, {px(r, -k), py(t, k)}, {px(r, -k), py(b, -k)},
                                    {px(l, k), py(b, -k)}, {px(l, k), py(t, k)}};
        canvas.polyline(pts);
    };
    closed(0, 0, W, H);
    const bool landscape = W > H;
    if (binding_edge_left(landscape, state.sheet.sheet_width, state.sheet.sheet_height))
        closed(20, 5, W - 5, H - 5);
    else
        closed(5, 20, W - 5, H - 5);
    // A square area has no long side to fold along.
    if (W == H) return;
    // Strokes of 5 mm inwards from both opposite edges.
    auto vertical_marks = [&](double x) {
        stroke(canvas, px(x, 0), py(0, k), px(x, 0), py(5, k));
        stroke(canvas, px(x, 0), py(H, -k), px(x, 0), py(H - 5, -k));
    };
    auto horizontal_marks = [&](double y) {
        stroke(canvas, px(0, k), py(y, 0), px(5, k), py(y, 0));
        stroke(canvas, px(W, -k), py(y, 0), px(W - 5, -k), py(y, 0));
    };
    if (landscape) {
        for (double x : fold_positions(int32_t(W))) vertical_marks(x);
        // Counted up from the bottom edge in steps of 297: a height of 594 gives marks at 297 and
        // 0.
        if (H > 300)
            for (double y = H - 297; y >= 0; y -= 297) horizontal_marks(y);
    } else {
        for (double y : fold_positions(int32_t(H))) horizontal_marks(y);
        if (W > 300) {
            double x0 = W;
            // On a print one page high whose width comes within 50 mm of the paper's height or
            // exceeds it, the steps start from that height instead. A width of 841 with 880 mm
            // gives 583 and 286 rather than 544 and 247.
            if (p.print_pages_y == 1 && W + 50 > p.physical_height_mm) x0 = p.physical_height_mm;
            for (double x = x0 - 297; x >= 0; x -= 297) vertical_marks(x);
        }
    }
}

// Column and row count from 1. Marks 10 mm long go only on edges with a neighbouring page: in a
// print of 2 by 1, page 1 is marked on its right edge and page 2 on its left.
void draw_join_marks(Canvas& canvas, int32_t c, int32_t r) {
    const PrintingState& p = printing;
    const int32_t PW = p.page_width_px, PH = p.page_height_px;
    const int32_t L = round_i32(10 / p.print_scale);
    CanvasStateGuard guard(canvas);
    canvas.set_pen_colour(canvas_black);
    canvas.set_pen_style(PenStyle::solid);
    canvas.set_pen_mode(PenMode::copy);
    canvas.set_pen_width(1);
    if (c > 1) {
        stroke(canvas, 1, L, 1, 1);
        stroke(canvas, 1, PH - L, 1, PH - 1);
    }
    if (r > 1) {
        stroke(canvas, 1, 1, L, 1);
        stroke(canvas, PW - 1, 1, PW - L, 1);
    }
    if (c < p.print_pages_x) {
        stroke(canvas, PW - 1, L, PW - 1, 1);
        stroke(canvas, PW - 1, PH - L, PW - 1, PH - 1);
    }
    if (r < p.print_pages_y) {
        stroke(canvas, 1, PH - 1, L, PH - 1);
        stroke(canvas, PW - 1, PH - 1, PW - L, PH - 1);
    }
}

int32_t print_drawing(QPrinter& printer, const std::string& document_name, bool selection_only) {
    if (store.object_count == 0) return 0;
    PrintRestore restore;
    PrintingState& p = printing;
    int32_t w = 0, h = 0;
    if (selection_only) {
        compute_selection_extents();
        const TBox& b = state.selection.selection_box;
        // A box with its minimum above its maximum holds nothing to print.
        if (b.min_x > b.max_x || b.min_y > b.max_y) return 0;
        w = round_i32(b.max_x - b.min_x + 1);
        h = round_i32(b.max_y - b.min_y + 1);
        // Puts the box one unit inside the area: from 10 to 109 the width is 100 and the shift -9,
        // so the view starts at 9.
        p.print_area_shift_x = 1 - b.min_x;
        p.print_area_shift_y = 1 - b.min_y;
    } else {
        w = state.sheet.sheet_width;
        h = state.sheet.sheet_height;
        p.print_area_shift_x = -state.sheet.sheet_origin_x;
        p.print_area_shift_y = -state.sheet.sheet_origin_y;
    }
    if (w <= 0 || h <= 0) return 0;
    p.print_area_width = w;
    p.print_area_height = h;

    const PrinterPageSize portrait = printer_page(printer, QPageLayout::Portrait);
    const PrinterPageSize landscape = printer_page(printer, QPageLayout::Landscape);
    const double dpi = printer.resolution();
    const PrintLayout layout = compute_print_layout(w, h, state.sheet.sheet_width, state.sheet.sheet_height,
                                                    p.print_fit_to_page != 0, portrait, landscape, dpi,
                                                    state.settings.ignore_printer_offsets != 0);
    // Set again because measuring left the printer in landscape, and before the canvas starts
    // painting.
    printer.setPageOrientation(layout.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const PrinterPageSize& page = layout.landscape ? landscape : portrait;
    p.print_scale = layout.scale;
    p.print_pages_x = layout.pages_x;
    p.print_pages_y = layout.pages_y;
    p.printer_offset_x = layout.printer_offset_x;
    p.printer_offset_y = layout.printer_offset_y;
    p.page_width_px = page.width;
    p.page_height_px = page.height;
    p.physical_height_mm = dpi > 0 ? page.physical_height / dpi * 25.4 : 0;

    const int32_t n = p.print_pages_x * p.print_pages_y;
    // Asked before painting begins, so declining leaves no started job behind.
    if (n > 1) {
        const std::string question = system_texts.msg_print_pages_start + std::to_string(n) +
                                     system_texts.msg_print_pages_end;
        if (show_message(question, MessageKind::Confirmation, MessageButtons::YesNo) != MessageResult::Yes)
            return 0;
    }
    if (services.wait_cursor) services.wait_cursor(true);
    printer.setDocName(QString::fromStdString(document_name));
    QtCanvas canvas(printer, DrawTarget::printer);
    if (!canvas.painter().isActive()) return 0;  // the printer refused the job
    int32_t printed = 0;
    p.page_offset_px_x = 0;
    for (int32_t c = 1; c <= p.print_pages_x; ++c) {
        p.page_offset_px_y = 0;
        for (int32_t r = 1; r <= p.print_pages_y; ++r) {
            // Called only between pages: the first exists once painting starts, and a call after
            // the last would add an empty one.
            if (printed > 0) printer.newPage();
            print_page(canvas, c, r, selection_only);
            ++printed;
            p.page_offset_px_y += p.page_height_px;
        }
        // Pages go out column by column, so a print of 2 by 2 runs down the left column before the
        // right.
        p.page_offset_px_x += p.page_width_px;
    }
    return printed;
}

}  // namespace zk
