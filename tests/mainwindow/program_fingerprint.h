/*
 * Turns the state of the program into text, so that a test can take it before and after a command
 * and compare the two strings. The first function writes the shared state, the object store, the
 * window's checkable actions and the open top-level windows; the second begins with that same text
 * and adds the drawing attributes and one line for each named control. The third takes two such
 * texts and gives the lines that differ, for use in a failure message. The line breaks are
 * therefore part of the design: the finer the lines, the closer a difference points to its cause.
 */
#pragma once
// What a command could change that the user sees or the drawing holds, as
// one text: two texts equal means nothing changed. The help window is left
// out: showing a page is what help mode does.

#include <sstream>
#include <string>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

#include "mainwindow/display_switches.h"
#include "mainwindow/fenster.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/help_window.h"
#include "mainwindow/tool_work.h"
#include "model/selection/selection.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"

namespace zk::test {

// Everything a command could change that the user sees or the drawing holds.
inline std::string program_fingerprint(TFenster& w) {
    // A stream writes a one-byte integer as a character, so the small fields go through int here
    // and below to come out as digits.
    std::ostringstream s;
    const DisplayPart& d = state.display;
    s << "display " << int(d.show_lines) << int(d.show_dimensions) << int(d.show_fills) << int(d.show_curves)
      << int(d.show_hatches) << int(d.show_texts) << int(d.show_bitmaps) << int(d.show_gradients)
      << int(d.show_guide_lines) << int(d.show_symbols_groups) << int(d.use_pen_widths) << int(d.sheet_border_shown)
      << int(d.show_reference_point) << int(d.show_selection_window) << int(d.show_transparency)
      << int(d.coordinate_display) << int(d.show_sizes) << int(d.crosshair_mode) << int(d.rulers_on) << "\n";
    for (const DisplaySwitchRow& row : display_switch_menu_rows()) s << row.name << "=" << row.get() << " ";
    s << "\nsnap " << int(state.snap.snap_to_grid) << int(state.snap.snap_end_points) << int(state.snap.snap_mid_points)
      << " " << state.snap.grid_spacing_x << " " << state.snap.grid_origin_x << " snap on " << settings.snap_enabled
      << " angle grid " << settings.angle_grid_on << " origin shown " << settings.show_user_origin << "\n";
    // Floating-point values go out with the stream's default of six significant digits: 1234.561
    // and 1234.564 both read 1234.56.
    s << "view " << state.view.zoom_factor << " " << state.view.view_origin.x << "," << state.view.view_origin.y << " "
      << int(state.view.sheet_view_on) << " " << int(state.view.draw_to_back_buffer) << "\n";
    s << "store " << store.object_count << " step " << int(store.undo_step_current) << "/" << int(store.undo_step_newest)
      << " modified " << int(state.document.drawing_modified) << " changes " << state.document.store_change_count << ":";
    // Positions run from 1 to object_count inclusive, and records that are no longer live are
    // listed too. A selected object of kind 3 made in step 2 reads "3/2s". Coordinates are not
    // written, so a move shows through the steps and counts.
    for (int32_t p = 1; p <= store.object_count; ++p)
        s << " " << int(get_object_kind(p)) << "/" << int(get_object_step(p)) << (is_object_selected(p) ? "s" : "");
    s << "\nselection " << int(state.selection.something_selected) << " " << state.selection.selected_count << " "
      << state.selection.first_picked_pos << " grips " << int(state.selection.grip_edit_active) << " picture "
      << state.selection.selected_bitmap_object << "\n";
    s << "tool " << state.tool.tool_state << " layer " << int(state.layers.current_layer) << "/"
      << int(state.layers.current_sub_layer) << " colour " << state.attributes.current_colour << "\n";
    // The dialog is written as 0 or 1, not as a pointer, whose value would differ between two
    // dialogs of the same kind.
    s << "title " << w.windowTitle().toStdString() << " file " << w.drawing_file_name << " bar "
      << w.ToolBar1->maximumHeight() << " dialog " << (current_dialog() != nullptr) << "\n";
    for (QAction* a : w.findChildren<QAction*>())
        if (a->isCheckable() && !a->objectName().isEmpty())
            s << a->objectName().toStdString() << (a->isChecked() ? "+" : "-") << " ";
    // Each open window starts a line of its own, so one that a command opened stands out in the
    // comparison. Menus are passed over.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &w && top != help_window() && top->isVisible() && !qobject_cast<QMenu*>(top)) s << "\nshown " << top->objectName().toStdString();
    return s.str();
}

// The same with the state of every control of the window: check marks,
// chosen entries, field texts, slider positions, what is shown.
inline std::string window_fingerprint(TFenster& w) {
    std::ostringstream s;
    const AttributesPart& a = state.attributes;
    s << program_fingerprint(w) << "\nattributes " << int(a.current_line_style) << " " << int(a.current_pen) << " "
      << int(a.fill_mode) << " " << int(a.guide_line_mode) << " " << int(a.gradient_in_hls) << int(a.gradient_hue_wrap)
      << " tools " << int(tool_work.multi_line_mode) << int(tool_work.multi_line_closed) << int(tool_work.niche_mode)
      << int(tool_work.door_hinge_right) << int(tool_work.zoom_tool_mode) << int(tool_work.dim_chain_horizontal)
      << int(tool_work.dim_chain_vertical) << " " << int(tool_work.polygon_corner_count) << " gradient "
      << int(gradient_tool_settings.gradient_hls_mode) << int(gradient_tool_settings.gradient_hue_counterclockwise)
      << " " << gradient_tool_settings.transparency_position << " undo depth " << state.settings.undo_depth_setting
      << "\ncontrols";
    // A control without a name could not be told apart in the text, so it is left out. isVisible
    // is false as soon as a parent is hidden, so hiding a panel changes the lines of the controls
    // on it as well.
    for (QWidget* c : w.findChildren<QWidget*>()) {
        if (c->objectName().isEmpty()) continue;
        s << "\n" << c->objectName().toStdString() << (c->isVisible() ? " shown" : " hidden")
          << (c->isEnabled() ? "" : " off");
        if (auto* b = qobject_cast<QAbstractButton*>(c)) s << " " << b->isChecked() << b->isDown();
        // The text is written beside the index because an editable box can hold typed text that
        // matches no entry.
        if (auto* box = qobject_cast<QComboBox*>(c)) s << " " << box->currentIndex() << " " << box->currentText().toStdString();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(c)) s << " " << spin->text().toStdString();
        if (auto* slider = qobject_cast<QAbstractSlider*>(c)) s << " " << slider->value();
        if (auto* edit = qobject_cast<QLineEdit*>(c)) s << " " << edit->text().toStdString();
    }
    return s.str();
}

// The lines of `after` that differ from those of `before`: what changed.
inline std::string changed_lines(const std::string& before, const std::string& after) {
    std::istringstream a(before), b(after);
    std::string x, y, out;
    while (true) {
        // Both reads happen in each pass, so the loop goes on to the end of the longer text. Lines
        // are paired by position: one line inserted in the middle makes the lines after it count
        // as changed too, unless they happen to match.
        const bool more_a = bool(std::getline(a, x)), more_b = bool(std::getline(b, y));
        if (!more_a && !more_b) break;
        if (x != y) out += "\n  was: " + (more_a ? x : "") + "\n  now: " + (more_b ? y : "");
        // getline leaves its string untouched once the stream has ended. Without the clearing, "a"
        // against "a" followed by a second "a" would compare the stale "a" with the new one and
        // miss the added line.
        x.clear();
        y.clear();
    }
    // Empty when no pair of lines differs.
    return out;
}

}  // namespace zk::test
