/*
 * Carries out the main window's view and print commands: the menu handlers switch between sheet
 * and normal view, zoom and print, while the wheel and scroll bars move the picture. Both scroll
 * bars go through scroll_bar_change, which moves the view origin, shifts the pixels already drawn
 * and marks the uncovered strip for Figurzeichnen, falling back to a full redraw where shifting
 * will not do. The print handlers share the one printer from program_printer. One key travels
 * between GesamtesBlatt1 and GesamteZeichnung2 with each view switch, so take_whole_sheet_shortcut
 * has to run before either switch touches a shortcut.
 */
#include "mainwindow/view_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QScrollBar>

#include "mainwindow/command_enabling.h"
#include "mainwindow/fenster.h"
#include "mainwindow/surface.h"
#include "model/geometry/view_transform.h"
#include "model/settings/message_texts.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/folders.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/diagnostics.h"
#include "platform/ini_file.h"
#include "platform/message.h"
#include "render/printing.h"
#include "render/view.h"

namespace zk {

ViewCommandsState view_commands;

namespace {

// The design-time shortcut of GesamtesBlatt1, taken once.
std::string& whole_sheet_shortcut() {
    static std::string s;
    return s;
}

// An empty key string takes the shortcut away. An action the window does not return is passed
// over, as in the helpers below.
void set_shortcut(TFenster& window, const char* name, const std::string& keys) {
    if (QAction* a = window.action(name)) a->setShortcut(QKeySequence(QString::fromStdString(keys)));
}

void set_enabled(TFenster& window, const char* name, bool on) {
    if (QAction* a = window.action(name)) a->setEnabled(on);
}

void set_checked(TFenster& window, const char* name, bool on) {
    if (QAction* a = window.action(name)) {
        // Only a checkable action shows a check mark, so this comes before setChecked.
        a->setCheckable(true);
        a->setChecked(on);
    }
}

void set_tool_button_enabled(TFenster& window, const char* name, bool on) {
    if (QWidget* w = window.findChild<QWidget*>(QString::fromUtf8(name))) w->setEnabled(on);
}

void take_whole_sheet_shortcut(TFenster& window) {
    // A key once stored is kept: after the first switch the action's own shortcut may be cleared,
    // and reading it again would lose the key.
    if (!whole_sheet_shortcut().empty()) return;
    if (const QAction* a = window.action("GesamtesBlatt1"))
        whole_sheet_shortcut() = a->shortcut().toString(QKeySequence::PortableText).toStdString();
}

void sheet_view_off(TFenster& window) {
    take_whole_sheet_shortcut(window);
    state.view.sheet_view_on = 0;
    set_checked(window, "Layoutansicht1", false);
    set_enabled(window, "GesamtesBlatt1", false);
    set_enabled(window, "GesamteZeichnung2", true);
    // Cleared before the key goes to GesamteZeichnung2, so that the two actions do not hold it at
    // the same time.
    set_shortcut(window, "GesamtesBlatt1", "");
    set_shortcut(window, "GesamteZeichnung2", whole_sheet_shortcut());
    window.Figurzeichnen();
    set_tool_button_enabled(window, "ToolButton8", false);
}

// All objects, or the sheet with a full redraw when there are none.
void show_all(TFenster& window, bool current_layer_only) {
    if (store.object_count == 0) {
        zoom_to_sheet();
        window.Figurzeichnen();
        return;
    }
    zoom_to_extents(current_layer_only);
}

// Shifts the picture of the target by `shift` pixels (positive: the view
// moved right or down) along one axis, within the surface's w by h pixels.
// The back buffer's picture carries a one-pixel black frame: its edge on the
// side away from the uncovered strip is drawn again.
void shift_picture(QImage& img, int32_t shift, bool horizontal, int32_t w, int32_t h, bool framed) {
    // The surface may be larger than the image; the smaller size keeps the copies inside the scan
    // lines.
    w = std::min(w, img.width());
    h = std::min(h, img.height());
    const int32_t n = std::abs(shift);
    // Pixels are moved as 32-bit words, so an image of another depth is left as it is.
    if (img.depth() != 32 || n <= 0 || w <= 0 || h <= 0) return;
    if (horizontal) {
        // Nothing of the old picture stays in view; the caller's strip then covers the full width.
        if (n >= w) return;
        const int32_t edge = shift > 0 ? 0 : w - 1;
        for (int32_t y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<uint32_t*>(img.scanLine(y));
            // With w 100 and shift 30, columns 30 to 99 go to 0 to 69, and 70 to 99 wait for the
            // repaint. Source and target overlap within the line, hence memmove.
            if (shift > 0)
                std::memmove(line, line + n, size_t(w - n) * 4);
            else
                std::memmove(line + n, line, size_t(w - n) * 4);
            // The shift has put inner pixels on this edge, in the example column 30 on column 0,
            // so the frame there is gone.
            if (framed) line[edge] = 0xFF000000u;
        }
    } else {
        if (n >= h) return;
        const size_t row = size_t(w) * 4;
        const int32_t edge = shift > 0 ? 0 : h - 1;
        if (shift > 0) {
            // Rows are copied from the top down here and from the bottom up in the other branch,
            // so that each source row is read before it is overwritten.
            for (int32_t y = 0; y + n < h; ++y) std::memcpy(img.scanLine(y), img.scanLine(y + n), row);
        } else {
            for (int32_t y = h - 1; y - n >= 0; --y) std::memcpy(img.scanLine(y), img.scanLine(y - n), row);
        }
        if (framed) {
            auto* line = reinterpret_cast<uint32_t*>(img.scanLine(edge));
            std::fill(line, line + w, 0xFF000000u);
        }
    }
}

void scroll_bar_change(TFenster& window, int position, bool horizontal) {
    // The switch swallows a single vertical change and is cleared by it; horizontal changes pass.
    if (!horizontal && view_commands.wheel_scroll_suppress) {
        view_commands.wheel_scroll_suppress = 0;
        view_commands.scroll_redraw_suppressed = 0;
        return;
    }
    // A copy from before the move: the pixel shift is worked out later against this old origin.
    const ViewTransform before = current_view();
    const int32_t old_px = round_i32(horizontal ? before.origin_pixels_x() : before.origin_pixels_y());
    int32_t origin = position;
    const SurfaceSize s = services.surface_size ? services.surface_size() : SurfaceSize{};
    // Keeps the far edge of the surface within 10000 units: if the surface spans 400 units, a
    // position of 9800 is cut to 9600.
    const int32_t limit = round_i32(10000 - before.units(horizontal ? s.width : s.height));
    if (origin > limit) origin = limit;
    int32_t shift = 0;
    move_view_origin(horizontal ? origin : before.origin_x, horizontal ? before.origin_y : origin, [&] {
        if (view_commands.scroll_redraw_suppressed) return;
        call_hook(services.show_first_named_view);
        update_transparency_present();
        const ViewTransform after = current_view();
        const int32_t new_px = round_i32(horizontal ? after.origin_pixels_x() : after.origin_pixels_y());
        // The difference of two rounded origins, not a rounded difference, so that many small
        // scrolls do not add up to a drift between the shifted picture and newly drawn parts.
        shift = new_px - old_px;
        // With hatches shown or transparency present no pixels are shifted. The pending flag is
        // cleared first so that the redraw is not marked as partial.
        if (state.display.show_hatches || state.document.transparency_present) {
            state.view.partial_redraw_pending = 0;
            window.Figurzeichnen();
            return;
        }
        if (shift == 0) return;
        TZeichenflaeche& zf = *window.Zeichenflaeche;
        QImage* img = state.view.draw_to_back_buffer ? zf.back_buffer_canvas().raster_image()
                                                : zf.surface_canvas().raster_image();
        const int32_t w = zf.surface_image().width(), h = zf.surface_image().height();
        // Without a raster image there are no pixels to shift, so everything is drawn again.
        if (!img) {
            state.view.partial_redraw_pending = 0;
            window.Figurzeichnen();
            return;
        }
        shift_picture(*img, shift, horizontal, w, h, state.view.draw_to_back_buffer != 0);
        // The uncovered strip, in pixels from the drawing origin.
        const int32_t n = std::min(std::abs(shift), horizontal ? w : h);
        const int32_t ox = round_i32(after.origin_pixels_x()), oy = round_i32(after.origin_pixels_y());
        // For w 800 and h 600, a shift of 30 gives {770, 0, 800, 600} and a shift of -30 gives {0,
        // 0, 30, 600}. A shift larger than the surface was cut to its size, which makes the strip
        // the whole surface.
        TRectI strip;
        if (horizontal)
            strip = shift > 0 ? TRectI{w - n, 0, w, h} : TRectI{0, 0, n, h};
        else
            strip = shift > 0 ? TRectI{0, h - n, w, h} : TRectI{0, 0, w, n};
        state.view.repaint_rect = {strip.left + ox, strip.top + oy, strip.right + ox, strip.bottom + oy};
        state.view.partial_redraw_pending = 1;
        window.Figurzeichnen();
    });
}

}  // namespace

std::string print_job_name(const std::string& drawing_file_name) {
    if (drawing_file_name.empty()) return system_texts.caption_new_drawing;
    return QFileInfo(QString::fromStdString(drawing_file_name)).fileName().toStdString();
}

QPrinter& program_printer() {
    // The print support is set up by one thread at a time.
    finish_printer_page_query();
    // Built at the first call, not at program start, because a QPrinter needs the application
    // object to exist.
    static std::unique_ptr<QPrinter> printer;
    if (!printer) printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

void install_view_commands(TFenster& window) {
    QMenu* menu = window.Datei1;
    if (!menu) return;
    QAction* before = window.action("N2");
    if (!before) before = window.action("Beenden1");
    if (!before || before->parent() == nullptr) return;
    // The menu as it stood before the loop moves anything; actions that are not in it are left
    // where they are.
    const QList<QAction*> items = menu->actions();
    if (!items.contains(before)) return;
    QAction* separator = nullptr;
    for (const char* name : {"Drucken1", "Angepastdrucken1", "DruckerInstallation1"}) {
        QAction* a = window.action(name);
        if (!a || !items.contains(a)) continue;
        menu->removeAction(a);
        // Made only when the first print command is found, so no separator stands alone.
        // Everything goes in front of the same action, which keeps the commands in the order of
        // the list. A further call would add another separator.
        if (!separator) separator = menu->insertSeparator(before);
        menu->insertAction(before, a);
    }
}

void Layoutansicht1Click(TFenster& window) {
    take_whole_sheet_shortcut(window);
    if (state.view.sheet_view_on) {
        sheet_view_off(window);
        return;
    }
    state.view.sheet_view_on = 1;
    set_checked(window, "Layoutansicht1", true);
    set_enabled(window, "GesamtesBlatt1", true);
    set_tool_button_enabled(window, "ToolButton8", true);
    window.Figurzeichnen();
    set_enabled(window, "GesamteZeichnung2", false);
    // As in sheet_view_off, the key is taken from one action before the other gets it.
    set_shortcut(window, "GesamteZeichnung2", "");
    set_shortcut(window, "GesamtesBlatt1", whole_sheet_shortcut());
}

void Normalansicht1Click(TFenster& window) {
    sheet_view_off(window);
    set_checked(window, "Normalansicht1", true);
}

void Vergrern1Click(TFenster&) { zoom_in_centred(); }
void Verkleinern1Click(TFenster&) { zoom_out_centred(); }
// This handler and the next differ in name only by a capital and a number: this one limits the
// zoom to the current layer, the next does not.
void AllesZeigen1Click(TFenster& window) { show_all(window, true); }
void Alleszeigen2Click(TFenster& window) { show_all(window, false); }
void GesamteZeichnung2Click(TFenster& window) { show_all(window, false); }
void GesamtesBlatt1Click(TFenster&) { zoom_to_sheet(); }
void Vollbild() { zoom_to_sheet(); }

void Drucken1Click(TFenster& window, bool fitted) {
    QPrinter& printer = program_printer();
    bool selection = state.selection.something_selected != 0;
    if (ask_print(printer, selection)) {
        // Written at every print, so that a fitted print does not carry over to the next plain
        // one.
        printing.print_fit_to_page = fitted ? 1 : 0;
        printing.print_join_marks = 1;
        state.ops.printing_active = 1;
        if (print_drawing(printer, print_job_name(window.drawing_file_name), selection) > 0) note_output_made();
        state.ops.printing_active = 0;
    }
    // Runs after a cancelled dialog too.
    window.Figurzeichnen();
}

void DruckerInstallation1Click(TFenster&) { ask_page_setup(program_printer()); }

void AlternativeDruckroutineeinschalten1Click(TFenster& window) {
    // Any value other than 1 becomes 1. The status text counts from one: mode 0 shows as
    // "Druckfunktion 1", mode 1 as "Druckfunktion 2".
    state.settings.print_mode = state.settings.print_mode == 1 ? 0 : 1;
    if (window.statusanzeige)
        window.statusanzeige->setText(state.settings.print_mode == 0 ? "Druckfunktion 1 aktiviert" : "Druckfunktion 2 aktiviert");
    const std::string path = get_ini_file_name();
    // The new mode is already in force for this session; without a path it is just not stored.
    if (path.empty()) return;
    IniFile ini(path);
    ini.write_integer("Drucken", "Funktion", state.settings.print_mode);
    if (!ini.update_file()) record_fault("AlternativeDruckroutineeinschalten1Click", "INI file not written: " + path);
}

void FormMouseWheel(int delta) {
    view_commands.scroll_redraw_suppressed = 1;
    view_commands.wheel_scroll_suppress = 1;
    const int64_t now = tick_ms();
    // After a zoom at tick 100, an event at 105 is dropped and one at 106 zooms. Dropped events
    // leave last_wheel_tick alone, so a fast stream of them cannot hold off zooming for good.
    if (now - view_commands.last_wheel_tick > wheel_filter_ms) {
        if (delta > 0)
            zoom_in_at_cursor(2.0);
        else
            zoom_out_at_cursor(2.0);
        view_commands.last_wheel_tick = now;
    }
    view_commands.scroll_redraw_suppressed = 0;
    // The scroll bars are set without running their change handlers here, so
    // no change of theirs follows that would clear the switch: it goes now,
    // and the next scroll by the user is not lost.
    view_commands.wheel_scroll_suppress = 0;
}

void hScrollBarChange(TFenster& window, int position) { scroll_bar_change(window, position, true); }
void vScrollBarChange(TFenster& window, int position) { scroll_bar_change(window, position, false); }

}  // namespace zk
