/*
 * Keeps the drawing surface as two pictures in memory and finds out the printer's page size.
 * Drawing goes through a canvas into the back buffer or the surface picture; the first is copied
 * to the second, and the paint event only shows the second. A resize makes pictures anew, which
 * would pull a canvas away from running drawing code, so it waits while a PaintScope is open. For
 * the printer, a thread loads the libraries ahead, each query joins it first, and the answers are
 * cached per orientation.
 */
#include "mainwindow/surface.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include "model/geometry/clipping.h"
#include "model/settings/list_helpers.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/object_store.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/qt_canvas.h"
#include "platform/threads.h"
#include "render/filled_areas.h"
#include "render/overlays.h"
#include "render/printing.h"
#include "render/renderer.h"

namespace zk {

namespace {

// Replaces the picture by one of the given size that shows the old one at
// its top-left corner (white elsewhere); the canvas over it is made anew with
// the old canvas's settings.
void resize_picture(QImage& picture, std::unique_ptr<QtCanvas>& canvas, int w, int h, DrawTarget target) {
    // Pen, brush and font carry over; a pattern brush's picture does not.
    CanvasSettings settings;
    // Read before the canvas is released below, or the drawing settings would be lost with it.
    if (canvas) settings = canvas->settings();
    if (settings.brush_style == BrushStyle::pattern) settings.brush_style = BrushStyle::solid;
    // The canvas was made over the old picture, so it goes before that picture is replaced.
    canvas.reset();
    QImage next(w, h, QImage::Format_RGB32);
    next.fill(Qt::white);
    // The block ends the painter before the new picture is moved away from under it.
    if (!picture.isNull()) {
        QPainter p(&next);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), picture);
    }
    picture = std::move(next);
    canvas = std::make_unique<QtCanvas>(picture, target);
    canvas->apply_settings(settings);
}

int32_t rnd(double v) { return round_canvas_px(v); }

// Index 0 is portrait, 1 landscape. `valid` means the question was asked, `present` that it was
// answered with a page, so "no printer" is remembered as well.
struct PrinterCache {
    bool valid[2] = {false, false};
    bool present[2] = {false, false};
    PrinterPage page[2];
};
PrinterCache printer_cache;

// The print support's libraries loaded ahead: the thread that loads them.
// It runs none of Qt's code, only the system's loader, which reports a
// shortage as a failure: no refusal on it can unwind through the print
// support's own start and leave it half made. The questions are asked on
// the interface thread.
struct PrintSupportLoad {
    std::thread worker;
    // Destroying a thread that is still joinable would terminate the program.
    ~PrintSupportLoad() {
        if (worker.joinable()) worker.join();
    }
};
PrintSupportLoad print_support_load;
PrinterPageSource printer_source;

// The print support plugins' libraries, as Qt finds them: the "printsupport"
// folder of each of its library paths.
std::vector<std::string> print_support_libraries() {
    std::vector<std::string> out;
    for (const QString& root : QCoreApplication::libraryPaths()) {
        const QDir folder(root + "/printsupport");
        for (const QFileInfo& f : folder.entryInfoList({"*.so"}, QDir::Files))
            out.push_back(QFile::encodeName(f.absoluteFilePath()).toStdString());
    }
    return out;
}

}  // namespace

// ---- the surface widget

TZeichenflaeche::TZeichenflaeche(QWidget* parent) : QWidget(parent) {
    setObjectName("Zeichenflaeche");
    // Qt no longer clears the background, so paintEvent has to fill every pixel of the area it is
    // asked for.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

TZeichenflaeche::~TZeichenflaeche() = default;

// Scopes may nest; the counter lets only the outermost one carry out a postponed resize.
TZeichenflaeche::PaintScope::PaintScope(TZeichenflaeche& surface) : surface_(surface) { ++surface_.paint_depth_; }

TZeichenflaeche::PaintScope::~PaintScope() {
    if (--surface_.paint_depth_ > 0 || !surface_.resize_pending_) return;
    surface_.resize_pending_ = false;
    TZeichenflaeche* s = &surface_;
    // Queued, so the pictures change from the event loop and not inside the destructor, whose
    // callers may still be at work. With the widget as context, Qt drops the call if the widget is
    // gone by then.
    QMetaObject::invokeMethod(
        s,
        [s] {
            // Another scope may be open when the queued call runs. The flag is set again, and the
            // end of that scope queues the next attempt.
            if (s->paint_depth_ > 0) {
                s->resize_pending_ = true;
                return;
            }
            s->ensure_pictures();
            emit s->resized();
        },
        Qt::QueuedConnection);
}

void TZeichenflaeche::ensure_pictures() {
    // Existing pictures stay untouched inside a scope; a differing size is only noted. Missing
    // ones are made even then, since there is nothing to draw on.
    if (paint_depth_ > 0 && !back_buffer_.isNull() && !surface_image_.isNull()) {
        if (surface_image_.size() != QSize(std::max(1, width()), std::max(1, height()))) resize_pending_ = true;
        return;
    }
    // At least one pixel each way, because an image with a side of 0 would be a null image.
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    QSize screen_size(w, h);
    if (const QScreen* s = screen()) screen_size = s->size();
    bool replaced = false;
    // The back buffer only grows and covers at least the screen, so most resizes leave it alone.
    // On a 1920 x 1080 screen an 800 x 600 widget gets 1920 x 1080, and a widget 2000 wide makes
    // it 2000 x 1080. The surface picture below follows the widget's size exactly.
    if (back_buffer_.isNull() || back_buffer_.width() < w || back_buffer_.height() < h) {
        replaced = true;
        resize_picture(back_buffer_, back_buffer_canvas_, std::max({w, screen_size.width(), back_buffer_.width()}),
                       std::max({h, screen_size.height(), back_buffer_.height()}), DrawTarget::back_buffer);
    }
    if (surface_image_.isNull() || surface_image_.width() != w || surface_image_.height() != h) {
        replaced = true;
        resize_picture(surface_image_, surface_canvas_, w, h, DrawTarget::surface);
    }
    if (replaced) emit pictures_replaced();
}

// The reference holds only until the pictures are replaced; pictures_replaced tells holders to
// fetch it again.
Canvas& TZeichenflaeche::back_buffer_canvas() {
    if (!back_buffer_canvas_) ensure_pictures();
    return *back_buffer_canvas_;
}

Canvas& TZeichenflaeche::surface_canvas() {
    if (!surface_canvas_) ensure_pictures();
    return *surface_canvas_;
}

Canvas& TZeichenflaeche::target_canvas() {
    return state.view.draw_to_back_buffer ? back_buffer_canvas() : surface_canvas();
}

void TZeichenflaeche::copy_back_buffer_to_surface() {
    // The pictures are not made anew here: callers may hold their canvases.
    if (!surface_canvas_ || !back_buffer_canvas_) ensure_pictures();
    QPainter& p = surface_canvas_->painter();
    // The painter is shared with the drawing code, whose clip and transform would cut or shift the
    // copy. Both are put aside for it and restored afterwards.
    p.save();
    p.setClipping(false);
    p.resetTransform();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), back_buffer_, QRect(0, 0, surface_image_.width(), surface_image_.height()));
    p.restore();
    show_surface();
}

void TZeichenflaeche::show_surface() { update(); }

void TZeichenflaeche::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect r = event->rect();
    if (surface_image_.isNull()) {
        p.fillRect(r, Qt::white);
        return;
    }
    p.drawImage(r.topLeft(), surface_image_, r);
    // With a resize postponed the widget can be larger than its picture: 1000 wide over a picture
    // of 800 leaves a strip of 200, filled white here.
    const QRegion beyond = QRegion(r).subtracted(QRect(QPoint(0, 0), surface_image_.size()));
    for (const QRect& part : beyond) p.fillRect(part, Qt::white);
}

void TZeichenflaeche::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (paint_depth_ > 0) {
        resize_pending_ = true;
        return;
    }
    ensure_pictures();
    emit resized();
}

void TZeichenflaeche::mousePressEvent(QMouseEvent* event) {
    // A click needs press and release of the left button inside the widget. Pressing another
    // button in between clears the flag, and so does any release.
    press_inside_ = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TZeichenflaeche::mouseReleaseEvent(QMouseEvent* event) {
    if (press_inside_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    press_inside_ = false;
    QWidget::mouseReleaseEvent(event);
}

void TZeichenflaeche::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // A purely horizontal turn has a delta of 0 and is not reported. The event is accepted either
    // way, so it does not reach the parent.
    if (delta != 0) emit wheel_turned(delta);
    event->accept();
}

// ---- rulers

TLineal::TLineal(Qt::Orientation orientation, int32_t origin, QWidget* parent)
    : QWidget(parent), origin_(origin) {
    setObjectName(orientation == Qt::Horizontal ? "Linealoben" : "Lineallinks");
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (orientation == Qt::Horizontal)
        setFixedHeight(26);
    else
        setFixedWidth(26);
}

void TLineal::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect r = event->rect();
    if (picture_.isNull())
        p.fillRect(r, palette().window());
    else
        p.drawImage(r.topLeft(), picture_, r);
}

void TLineal::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QImage next(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    next.fill(palette().window().color());
    // The old picture is dropped, not scaled. The signal comes once the blank one is in place, so
    // whoever draws the ruler can fill it.
    picture_ = std::move(next);
    emit resized();
}

// ---- the printer

namespace {

bool ask_default_printer(bool landscape, PrinterPage& p) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return false;
    QPrinter printer(info);
    // Set before the layout is read, since it swaps the sides: A4 gives 210 x 297 upright and 297
    // x 210 in landscape.
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QPageLayout layout = printer.pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    p.paper_width = rnd(full.width());
    p.paper_height = rnd(full.height());
    p.printable_width = rnd(paint.width());
    p.printable_height = rnd(paint.height());
    // The offsets are the left and top margins: a printable area starting 5 mm from both edges
    // gives 5 and 5.
    p.offset_x = rnd(paint.left());
    p.offset_y = rnd(paint.top());
    return p.paper_width > 0 && p.paper_height > 0;
}

bool ask_printer(const PrinterPageSource& source, bool landscape, PrinterPage& p) {
    p = PrinterPage{};
    // A source that is set replaces the default printer entirely; when it returns false, the
    // printer is not asked instead.
    return source ? source(landscape, p) : ask_default_printer(landscape, p);
}

}  // namespace

void start_printer_page_query() {
    // Nothing to do while a load is not yet joined or when both orientations are already answered.
    if (print_support_load.worker.joinable() || (printer_cache.valid[0] && printer_cache.valid[1])) return;
    // The print support needs the application; without one the first query loads it.
    if (!QCoreApplication::instance()) return;
    // The thread never outlives the application.
    static bool joined_at_exit = false;
    if (!joined_at_exit) qAddPostRoutine([] { finish_printer_page_query(); });
    joined_at_exit = true;
    std::vector<std::string> libraries = print_support_libraries();
    if (libraries.empty()) return;
    // The list is moved into the thread's function, so the thread shares no data with the caller.
    const bool started = start_thread(print_support_load.worker, [libraries = std::move(libraries)]() noexcept {
        // Kept loaded for the program's life: the print support takes them from here.
        for (const std::string& library : libraries) ::dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
    });
    // No thread to be had: the first redraw loads them itself.
    if (!started) record_fault("start_printer_page_query", "no thread for loading the print support");
}

void finish_printer_page_query() {
    // Blocks until the libraries are loaded. After the join the thread is no longer joinable, so
    // further calls return at once.
    if (print_support_load.worker.joinable()) print_support_load.worker.join();
}

bool query_printer_page(bool landscape, PrinterPage& page) {
    finish_printer_page_query();
    const int k = landscape ? 1 : 0;
    if (!printer_cache.valid[k]) {
        // Marked whatever the answer is: a missing printer is not asked for again at every redraw,
        // only after invalidate_printer_page.
        printer_cache.valid[k] = true;
        printer_cache.present[k] = ask_printer(printer_source, landscape, printer_cache.page[k]);
    }
    page = printer_cache.page[k];
    return printer_cache.present[k];
}

void invalidate_printer_page() {
    finish_printer_page_query();
    printer_cache = PrinterCache{};
}

void set_printer_page_source(PrinterPageSource source) {
    // Clears the answers of the former source, which would otherwise still be returned for the new
    // one.
    invalidate_printer_page();
    printer_source = std::move(source);
}

}  // namespace zk
