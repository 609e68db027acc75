#pragma once
// The drawing surface `Zeichenflaeche` and the two rulers: widgets that show
// a picture they keep. The surface keeps two pictures, the back buffer (the
// drawing, at least as large as the screen) and the surface picture (what the
// window shows: the back buffer's copy plus the XOR and NOT marks); its paint
// event only copies the surface picture to the screen.
//
//   TZeichenflaeche      the surface: pictures, their long-lived canvases, the copy between them
//   TLineal              a ruler: one picture painted by draw_rulers
//   PrinterPage, query_printer_page, invalidate_printer_page
//                        the default printer's paper and printable area in millimetres
//   start_printer_page_query, finish_printer_page_query
//                        the same asked ahead on a helper thread at start-up
//   set_printer_page_source   test seam: a printer of the test's own

#include <cstdint>
#include <functional>
#include <memory>

#include <QImage>
#include <QWidget>

#include "platform/canvas.h"

namespace zk {

class QtCanvas;

class TZeichenflaeche : public QWidget {
    Q_OBJECT
public:
    explicit TZeichenflaeche(QWidget* parent = nullptr);
    ~TZeichenflaeche() override;

    // Pictures of at least the surface's size; the back buffer is at least
    // as large as the screen. Resizing keeps what they show.
    void ensure_pictures();

    QImage& back_buffer() { return back_buffer_; }
    QImage& surface_image() { return surface_image_; }
    Canvas& back_buffer_canvas();
    Canvas& surface_canvas();
    // The canvas of a redraw: the back buffer in fast refresh, else the surface.
    Canvas& target_canvas();

    // While a scope lives the pictures keep their size (a redraw holds their
    // canvases): a resize that arrives meanwhile is carried out after it.
    class PaintScope {
    public:
        explicit PaintScope(TZeichenflaeche& surface);
        ~PaintScope();
        PaintScope(const PaintScope&) = delete;
        PaintScope& operator=(const PaintScope&) = delete;

    private:
        TZeichenflaeche& surface_;
    };

    // Copies the surface-sized area of the back buffer over the surface
    // picture (which wipes every mark) and shows it.
    void copy_back_buffer_to_surface();
    // The surface picture changed: the window shows it anew.
    void show_surface();

signals:
    void clicked();
    void resized();
    // The pictures were made anew (their canvases with them).
    void pictures_replaced();
    // The wheel turned by delta (eighths of a degree, up positive); the
    // window zooms at the pointer (view_commands.h).
    void wheel_turned(int delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A vertical turn of the wheel: wheel_turned.
    void wheelEvent(QWheelEvent* event) override;

private:
    QImage back_buffer_, surface_image_;
    std::unique_ptr<QtCanvas> back_buffer_canvas_, surface_canvas_;
    bool press_inside_ = false;
    int paint_depth_ = 0;
    bool resize_pending_ = false;
};

class TLineal : public QWidget {
    Q_OBJECT
public:
    // origin: columns of the picture left of the ruler's own x 0 (the corner
    // of the top ruler that shows the unit name).
    TLineal(Qt::Orientation orientation, int32_t origin, QWidget* parent = nullptr);

    QImage& picture() { return picture_; }
    int32_t origin() const { return origin_; }

signals:
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage picture_;
    int32_t origin_ = 0;
};

// Paper and printable area of the default printer in whole millimetres.
struct PrinterPage {
    int32_t paper_width = 0, paper_height = 0;
    int32_t printable_width = 0, printable_height = 0;
    int32_t offset_x = 0, offset_y = 0;
};
// False when no printer is installed. The answer is kept per orientation
// until invalidate_printer_page. Waits for a query started ahead.
bool query_printer_page(bool landscape, PrinterPage& page);
void invalidate_printer_page();

// Asking the printer first loads the print support and its printer system,
// which takes a good part of the first redraw: the start-up loads their
// libraries on a helper thread while the window is built, and the first
// query waits only for what has not come yet. The questions themselves are
// asked on the interface thread, which sets the print support up: a helper
// runs none of its code. Nothing when the answers are kept already or a
// load runs.
void start_printer_page_query();
// Waits for the libraries loaded ahead. Whatever uses the print support
// calls it first.
void finish_printer_page_query();

// Where the answers come from: the default printer, or for tests a source
// of their own (empty: the default printer again). Waits for a running
// query and forgets the answers kept.
using PrinterPageSource = std::function<bool(bool landscape, PrinterPage& page)>;
void set_printer_page_source(PrinterPageSource source);

}  // namespace zk
