// The hooks through which the model, the renderer, the overlays and the file
// reader and writer reach the main window, all installed in one place.

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QToolButton>

#include "annotation/dimension_evaluation.h"
#include "annotation/dimension_layout.h"
#include "annotation/dimension_services.h"
#include "files/drawing_file_hooks.h"
#include "files/drawing_writer.h"
#include "mainwindow/fenster.h"
#include "mainwindow/layer_commands.h"
#include "mainwindow/surface.h"
#include "mainwindow/tool_dispatch.h"
#include "model/selection/extents.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "platform/codepage.h"
#include "render/flowing_text_reach.h"
#include "render/gradient_fills.h"
#include "render/overlays.h"
#include "render/text_line_buffer.h"
#include "render/text_rendering.h"
#include "render/view.h"

namespace zk {

namespace {

// The main window's hourglass: nested calls need as many releases.
int wait_cursor_depth = 0;

}  // namespace

// Most hooks capture the plain window pointer and own nothing, so the window must outlive them:
// uninstall_main_window_services has to run before it goes. Installing again simply overwrites the
// hooks.
void install_main_window_services(TFenster& w) {
    TFenster* window = &w;

    // ---- redraw and painting
    services.redraw = [window] { window->Figurzeichnen(); };
    services.paint_object = [window](int32_t position, bool final) { window->objektzeichnen(position, final); };
    services.copy_back_buffer_to_surface = [window] { window->Zeichenflaeche->copy_back_buffer_to_surface(); };
    services.draw_selection_frame = [window] { window->rahmenzeichnen(); };
    services.erase_selection_frame = [window] { window->rahmenloeschen(); };
    services.erase_grip_marks = [] { erase_grip_marks(); };
    services.surface_size = [window] {
        return SurfaceSize{window->Zeichenflaeche->width(), window->Zeichenflaeche->height()};
    };
    // The position is relative to the surface's top-left corner and is not clipped: with the
    // pointer left of or above the surface it is negative.
    services.pointer_surface_pos = [window](int32_t& x, int32_t& y) {
        const QPoint p = window->Zeichenflaeche->mapFromGlobal(QCursor::pos());
        x = p.x();
        y = p.y();
        return true;
    };
    services.set_scroll_bars = [window](const ScrollBarSetting& h, const ScrollBarSetting& v) {
        // The bars count drawing units; a page shows page_size of them. Qt
        // sizes the handle by the page step, so the page step stays the page
        // and the large step is applied when a page action runs (fenster_wiring.cpp).
        const auto apply = [](QScrollBar* bar, const ScrollBarSetting& s, int32_t space) {
            const int page = std::max(1, s.page_size);
            // The largest position is the one at which the last page ends with the space: a space
            // of 1000 and a page of 300 give 0 to 700. A page larger than the space gives 0 to 0,
            // which leaves nothing to scroll.
            bar->setRange(0, std::max(0, space - page));
            bar->setPageStep(page);
            bar->setSingleStep(std::max(1, s.small_step));
            bar->setProperty(scroll_bar_large_step_property, std::max(1, s.large_step));
            // Comes after setRange, because QScrollBar clamps a value to the range it has at that
            // moment; set earlier, a valid new position could be cut to the old range.
            bar->setValue(s.position);
        };
        apply(window->hscrollbar, h, state.view.drawing_space_width);
        apply(window->vscrollbar, v, state.view.drawing_space_height);
    };
    services.show_render_progress = [window](int percent) {
        window->Fortschrittsanzeige2->setValue(percent);
        window->Fortschrittsanzeige2->show();
    };
    // Puts the bar back to 0 while hidden, so that the next drawing does not start with the old
    // fill. The status text goes with it.
    services.end_render_progress = [window] {
        window->statusanzeige->clear();
        window->Fortschrittsanzeige2->hide();
        window->Fortschrittsanzeige2->setValue(0);
    };

    // ---- the corner panel, the cursor, the message loop
    services.corner_panel_hint = [window](const std::string& hint) {
        window->Eckpanel->setToolTip(to_qstring(hint));
    };
    services.corner_panel_red = [window] {
        QPalette p = window->Eckpanel->palette();
        p.setColor(QPalette::Window, QColor(255, 0, 0));
        window->Eckpanel->setPalette(p);
    };
    services.wait_cursor = [window](bool on) {
        // Two nested calls take the depth through 1, 2, 1, 0: the cursor is set at the first and
        // removed at the last. A release at depth 0 stops at the first test, so the count cannot
        // turn negative and swallow a later request.
        if (on) {
            if (wait_cursor_depth++ == 0) window->setCursor(Qt::WaitCursor);
        } else if (wait_cursor_depth > 0 && --wait_cursor_depth == 0) {
            window->unsetCursor();
        }
    };
    // Waits while events go on being handled, so clicks, timers and repaints can run, and change
    // state, before it returns. Zero or a negative time returns at once without handling any.
    services.pause = [](int32_t milliseconds) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    services.close_program = [window] {
        // Queued, so the close runs from the event loop after the caller has returned, not in the
        // middle of the command that asked for it. With the window as context, the call is dropped
        // if the window is destroyed first.
        QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
    };

    // ---- the drawing
    services.drawing_file_name = [window] { return window->drawing_file_name; };
    services.activate_arrow_tool = [] { pfeilaktiv(); };
    services.activate_layer = [](uint8_t layer) {
        // The flag is read when the hook is called, not when it is installed, so it must be set
        // before the layer is activated.
        PlanteilaktivierenClick(layer, picking_state.skip_layer_switch_redraw != 0);
    };
    // Measures by borrowing the selection: the current one is saved, the objects in question are
    // selected and measured, then the saved one is restored. The box is filled as min x, min y,
    // max x, max y even when nothing was found, so the caller has to check the result before using
    // it.
    services.zoom_extents_box = [](bool current_layer_only, bool recompute_extents, double box[4]) {
        save_selection();
        // Kept apart from save_selection and written back by hand after restore_selection, since
        // the selecting and measuring in between change this flag.
        const uint8_t was_selected = state.selection.something_selected;
        if (current_layer_only)
            select_objects_on_layer(state.layers.current_layer);
        else
            select_all();
        // Holds for this one measurement and is then set to 0, whatever it was before; the
        // optional recompute further down already runs without it.
        state.render.guide_lines_unclipped = 1;
        compute_selection_extents();
        state.render.guide_lines_unclipped = 0;
        // The result and the box must be copied out before restore_selection, while the state
        // still describes the measured objects.
        const bool found = state.selection.something_selected != 0;
        box[0] = state.selection.selection_box.min_x;
        box[1] = state.selection.selection_box.min_y;
        box[2] = state.selection.selection_box.max_x;
        box[3] = state.selection.selection_box.max_y;
        restore_selection();
        state.selection.something_selected = was_selected;
        // Measures the restored selection anew. Without this request no extents are computed here
        // for it after the restore.
        if (recompute_extents) compute_selection_extents();
        return found;
    };
    // The drawing-information table: its values travel with the file. The
    // variable names (columns 0 and 2) are those of the drawing-information
    // window; none are known without it, so no text line names a variable.

    // ---- the renderer's drawers and the file writer
    install_text_services();
    // This and the flowing text hooks have their counterparts at the end of
    // uninstall_main_window_services.
    install_dimension_services();
    install_flowing_text_services();
    install_drawing_file_services();

    drawing_file_hooks.status_text = [window](const std::string& text) {
        window->statusanzeige->setText(to_qstring(text));
    };
    drawing_file_hooks.progress = [window](int percent, int32_t, bool visible) {
        // Values beyond the ends are pulled in, 130 to 100 and -5 to 0, because QProgressBar
        // ignores a value outside its range and would keep the old one. The bar is the one the
        // renderer's progress uses, so the last caller decides what it shows.
        window->Fortschrittsanzeige2->setValue(std::clamp(percent, 0, 100));
        window->Fortschrittsanzeige2->setVisible(visible);
    };
    // Lets the label and the bar repaint during a long load, as their setters merely schedule it.
    // User input is handled too, so commands can run in the middle of the work.
    drawing_file_hooks.process_events = [] { QApplication::processEvents(); };
    services.status_text = [window](const std::string& text) { window->statusanzeige->setText(to_qstring(text)); };
    services.progress_gauge = [window](int percent, bool visible) {
        window->Fortschrittsanzeige2->setValue(std::clamp(percent, 0, 100));
        window->Fortschrittsanzeige2->setVisible(visible);
    };
    services.process_events = [] { QApplication::processEvents(); };

    // ---- the overlays
    overlay_targets.surface_changed = [window] { window->Zeichenflaeche->show_surface(); };
    // The addresses are taken once, so the rulers must keep the same picture objects for as long
    // as the targets are installed.
    overlay_targets.ruler_top = &window->Linealoben->picture();
    overlay_targets.ruler_left = &window->Lineallinks->picture();
    overlay_targets.ruler_top_origin = window->Linealoben->origin();
    overlay_targets.rulers_changed = [window] {
        const QPoint surface = window->Zeichenflaeche->mapToGlobal(QPoint(0, 0));
        // The distance from the ruler's zero point to the surface's left edge, taken through
        // screen coordinates because the two are separate widgets: a surface at 130 and a zero
        // point at 100 give 30. Both offsets are renewed before the rulers are asked to repaint.
        overlay_targets.surface_offset_x =
            surface.x() - window->Linealoben->mapToGlobal(QPoint(window->Linealoben->origin(), 0)).x();
        overlay_targets.surface_offset_y = surface.y() - window->Lineallinks->mapToGlobal(QPoint(0, 0)).y();
        window->Linealoben->update();
        window->Lineallinks->update();
    };
    overlay_targets.coord_entry_visible = [window] {
        // Looked up at each call, so the panel may be created or destroyed at any time; without
        // one the answer is false.
        const QWidget* panel = window->findChild<QWidget*>(QStringLiteral("Koordinateneingabe"));
        return panel && panel->isVisible();
    };
    overlay_targets.set_status_text = [window](const std::string& text) {
        window->statusanzeige->setText(to_qstring(text));
        // Paints at once, where setText alone would wait for the event loop; the text thus appears
        // even while a long operation keeps the loop from running.
        window->statusanzeige->repaint();
    };
    // Must precede the two lines below, which keep pointers to the canvases.
    window->Zeichenflaeche->ensure_pictures();
    overlay_targets.surface = &window->Zeichenflaeche->surface_canvas();
    overlay_targets.back_buffer = &window->Zeichenflaeche->back_buffer_canvas();
}

void uninstall_main_window_services() {
    // One loop can clear these because they share one type; the hooks with other signatures follow
    // singly.
    for (auto* hook : {&services.redraw, &services.copy_back_buffer_to_surface, &services.draw_selection_frame,
                       &services.erase_selection_frame, &services.erase_grip_marks,
                       &services.close_program, &services.corner_panel_red, &services.end_render_progress, &services.activate_arrow_tool})
        *hook = nullptr;
    services.paint_object = nullptr;
    services.surface_size = nullptr;
    services.pointer_surface_pos = nullptr;
    services.set_scroll_bars = nullptr;
    services.show_render_progress = nullptr;
    services.corner_panel_hint = nullptr;
    services.wait_cursor = nullptr;
    services.pause = nullptr;
    services.drawing_file_name = nullptr;
    services.activate_layer = nullptr;
    services.zoom_extents_box = nullptr;
    drawing_file_hooks.status_text = nullptr;
    drawing_file_hooks.progress = nullptr;
    drawing_file_hooks.process_events = nullptr;
    services.status_text = nullptr;
    services.progress_gauge = nullptr;
    services.process_events = nullptr;
    // Drops the pointers to the ruler pictures and canvases together with the overlay hooks, since
    // they point into the window's widgets.
    overlay_targets = OverlayTargets{};
    // A count left above 0 would make the next window's first request look nested, and its
    // hourglass would not appear.
    wait_cursor_depth = 0;
    uninstall_dimension_services();
    uninstall_flowing_text_services();
}

}  // namespace zk
