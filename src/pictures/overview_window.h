#pragma once
// The overview window "Zeichnungsübersicht": the whole sheet (in sheet view)
// or the whole drawing space at a scale that fits, rulers along its top and
// left edges, and the main view as a red rectangle. Dragging the rectangle
// with the right button scrolls the main view; spanning a rectangle with any
// other press zooms the main view to it.
//
//   OverviewState, overview               its fit, its drag and whether it is shown
//   fit_overview                          the scale and the window's client size for a paint box size
//   overview_view_rectangle               the main view in overview pixels
//   ruler_spacings, overview_ruler_label  the rulers' spacings and label texts in the display unit
//   TUebersicht                           the window (PaintBox1, linealoben, lineallinks, Image1);
//                                         objektzeichnen mirrors a new object of the surface
//   uebersicht, show_overview, free_overview, GesamterPlan1Click

#include <cstdint>
#include <string>

#include <QImage>
#include <QWidget>

#include "model/state/state.h"
#include "model/store/records.h"

namespace zk {

class TFenster;

struct OverviewRect {
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct OverviewState {
    double overview_zoom = 1;           // drawing units per overview pixel
    TPointD overview_origin;            // drawing position of the paint box's top-left pixel
    OverviewRect overview_view_rect;          // the main view in overview pixels, taken at a press
    TPointI overview_drag_start;
    TPointI overview_drag_last{-1, -1};
    bool overview_dragging_view = false;
    bool overview_spanning = false;
    bool overview_visible = false;
    // Set when the window is shown (which paints it), cleared when it loses
    // the focus: the activation that follows a show paints nothing again.
    bool overview_skip_activation_paint = false;
};
inline OverviewState overview;

struct OverviewFit {
    double zoom = 1;
    TPointD origin;
    int client_width = 0, client_height = 0;  // the window's client size that keeps the proportions
};
// W, H: the paint box; ruler: the rulers' breadth; the current window's
// client size, one side of which is replaced.
OverviewFit fit_overview(int W, int H, int client_width, int client_height, int ruler);
OverviewRect overview_view_rectangle(double overview_zoom, TPointD overview_origin);

struct RulerSpacings {
    double minor = 0, middle = 0, label = 0, value_step = 0;
    int minors_per_label = 10, minors_per_middle = 5;  // 16 and 8 in binary fractions
};
RulerSpacings ruler_spacings(double overview_zoom);
// The label of `value` (display units): metric units in their shortest
// decimal form, the other units to three decimals or as a binary fraction.
std::string overview_ruler_label(double value);

class TUebersicht : public QWidget {
public:
    explicit TUebersicht(QWidget* parent);

    QWidget* PaintBox1 = nullptr;
    QWidget* linealoben = nullptr;
    QWidget* lineallinks = nullptr;
    QWidget* Image1 = nullptr;

    static constexpr int ruler = 23;

    // Repaints the overview (fit, objects, view rectangle, rulers).
    void PaintBox1Paint();
    // The paint box as it shows now.
    const QImage& picture() const { return surface_; }

    // The right button alone, no Shift, Ctrl or Alt with it, inside the view
    // rectangle drags the view; any other press spans a zoom rectangle.
    void PaintBox1MouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {},
                            Qt::MouseButtons buttons = {});
    void PaintBox1MouseMove(int x, int y);
    void PaintBox1MouseUp(int x, int y);

    // Object `index` drawn into the overview at its scale; erase paints it white.
    void objektzeichnen(int32_t index, bool erase);

    void FormActivate();
    void FormDeactivate();
    // Shift, Ctrl or Alt held alone set the main window's modifier flags.
    void FormKeyDown(Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rubber_band(TPointI to);
    void paint_ruler(QWidget* ruler_widget, bool top);
    QImage back_;     // the overview drawn
    QImage surface_;  // the overview with the rubber band
    bool fitting_ = false;
};

TUebersicht* uebersicht();
void free_overview();
// "&Zeichnungsübersicht...": shows the window, or closes it when it shows.
void GesamterPlan1Click(TFenster& window);

}  // namespace zk
