/*
 * Carries out the commands of the edit and selection menus, of the surface's popup menus and of
 * some shortcuts, and hooks them into the main window. install_edit_commands builds rows that tie
 * a menu, a name and a caption to a handler; the handlers call the model's edits and then bring
 * the view up to date. Selection commands such as Alles1Click end in selection_tail, which drops
 * closed objects, recomputes the extents and redraws. The handlers share the global state, so
 * order matters: a repaint rectangle is taken from the selection box before the edit deletes or
 * deselects anything.
 */
#include "selection/edit_commands.h"

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <string_view>
#include <utility>
#include <cmath>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QWidget>

#include "architecture/wall_family.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/fenster.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_palettes.h"
#include "model/edits/copy_edits.h"
#include "model/edits/drawing_order.h"
#include "model/edits/frame_cut.h"
#include "model/edits/transform_edits.h"
#include "model/edits/undo.h"
#include "model/selection/extents.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "render/overlays.h"
#include "selection/duplicate_removal_dialog.h"
#include "selection/group_choice_dialog.h"
#include "selection/multiple_copies_dialogs.h"
#include "selection/node_editing.h"
#include "selection/object_info/object_info.h"
#include "selection/replace_properties_dialog.h"
#include "selection/select_family.h"
#include "selection/text_properties_dialog.h"
#include "selection/transform_panels.h"
#include "tools/text/text_tool.h"

namespace zk {

// Closes the gap by moving the later nodes down one place; nodes are numbered from 1. With n = 5
// and g = 2, entries 3, 4 and 5 move to 2, 3 and 4 and the count becomes 4. A list of 3 nodes or
// fewer is refused, so at least 3 are left after a removal. A false result means that nothing was
// changed.
bool remove_grabbed_node(NodeList& nodes) {
    if (!nodes.count || !nodes.xs || !nodes.ys) return false;
    int32_t& n = *nodes.count;
    const int32_t g = nodes.grabbed;
    if (n <= 3 || g < 1 || g > n) return false;
    for (int32_t i = g; i < n; ++i) {
        nodes.xs[i] = nodes.xs[i + 1];
        nodes.ys[i] = nodes.ys[i + 1];
    }
    --n;
    return true;
}

// Puts a copy of the grabbed node right behind it, at the same position. With n = 4 and g = 2,
// entry 4 goes to 5, 3 to 4 and 2 to 3, so nodes 2 and 3 coincide until one is dragged away; this
// needs a capacity of at least 6.
bool duplicate_grabbed_node(NodeList& nodes) {
    if (!nodes.count || !nodes.xs || !nodes.ys) return false;
    int32_t& n = *nodes.count;
    const int32_t g = nodes.grabbed;
    // Index 0 is unused: n + 1 nodes need n + 2 entries.
    if (g < 1 || g > n || n + 2 > nodes.capacity) return false;
    // Runs from the end downwards so that each entry is copied before its place is overwritten.
    // Upwards, node g would be copied into all the later places.
    for (int32_t i = n; i >= g; --i) {
        nodes.xs[i + 1] = nodes.xs[i];
        nodes.ys[i + 1] = nodes.ys[i];
    }
    ++n;
    return true;
}

namespace {

using F = TFenster;

void redraw_full(TFenster& w) {
    // Figurzeichnen keeps to repaint_rect while this flag is set. Clearing it makes the redraw
    // cover the whole surface, whatever area an earlier command left there.
    state.view.partial_redraw_pending = 0;
    w.Figurzeichnen();
}

// Drawing the XOR crosshair a second time at the same place removes it. The position (-1, -1)
// means that none is on the surface, so a second call in a row draws nothing and cannot bring the
// crosshair back.
void erase_crosshair() {
    if (state.view.crosshair_pos.x >= 0 || state.view.crosshair_pos.y >= 0) {
        draw_xor_crosshair(std::round(state.view.crosshair_pos.x), std::round(state.view.crosshair_pos.y));
        state.view.crosshair_pos = {-1.0, -1.0};
    }
}

// A redraw that the model asked for while a command held it back, because the
// command redraws afterwards anyway: the area it would have repainted, or all.
struct HeldRedraw {
    bool asked = false;
    // Once one request asks for everything this stays set, and the noted area no longer limits the
    // redraw.
    bool whole = false;
    TRectI area{};
};

// The smallest rectangle that holds both: {0, 0, 10, 10} and {5, -5, 20, 8} give {0, -5, 20, 10}.
// Both must have left <= right and top <= bottom.
TRectI united(const TRectI& a, const TRectI& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Runs body with the model's redraw requests noted instead of done. What a
// skipped redraw resets is reset all the same: the XOR frame and grip squares
// it would have painted over are painted over by the command's own redraw,
// whose area takes in the noted one.
HeldRedraw run_with_redraw_held(const std::function<void()>& body) {
    HeldRedraw held;
    struct Restore {
        std::function<void()> saved;
        // Puts the real redraw hook back on every way out, also when body throws. Otherwise the
        // hook would go on writing to held after this function has ended.
        ~Restore() { services.redraw = std::move(saved); }
    } restore{std::exchange(services.redraw, [&held] {
        const TRectI& r = state.view.repaint_rect;
        // The flag tells a partial request from a full one, so it is read before it is cleared
        // below. The first area is taken as it is: joined with the empty rectangle {0, 0, 0, 0} it
        // would stretch to the surface's top-left corner.
        if (!state.view.partial_redraw_pending)
            held.whole = true;
        else
            held.area = held.asked ? united(held.area, r) : r;
        held.asked = true;
        state.view.partial_redraw_pending = 0;
        state.selection.selection_frame_shown = 0;
        state.selection.grip_marks_shown = 0;
    })};
    body();
    return held;
}

// compute_selection_extents, stretch_window, the redraw and the frame. The
// redraw also repaints what a held redraw would have.
void selection_tail(TFenster& w, bool box_redraw, const HeldRedraw& held = {}) {
    // The selection commands take nothing the user may not change or does not see.
    release_closed_objects_from_selection(Closed::protected_or_hidden);
    // Comes after the release above, so that the box spans the objects that stay selected.
    // something_selected is tested only afterwards, because the release may have left nothing.
    compute_selection_extents();
    state.selection.stretch_window = state.selection.selection_box;
    if (state.selection.something_selected) {
        set_repaint_rect_to_selection_box();
        // A box redraw is possible only when the caller allows it and no held request wanted the
        // whole surface. The held area is then joined to the selection box, so that marks of the
        // old selection outside the new box are painted over as well.
        state.view.partial_redraw_pending = box_redraw && !held.whole ? 1 : 0;
        if (held.asked && state.view.partial_redraw_pending)
            state.view.repaint_rect = united(state.view.repaint_rect, held.area);
        w.Figurzeichnen();
        // The redraw leaves the frame out in some states (information pick,
        // a CAD import); drawn already, this does nothing.
        w.rahmenzeichnen();
    } else if (held.asked) {
        // Nothing is selected now, but the held redraw is still owed: without it the marks of the
        // previous selection would stay on the surface.
        state.view.repaint_rect = held.area;
        state.view.partial_redraw_pending = held.whole ? 0 : 1;
        w.Figurzeichnen();
    }
    pfeilaktiv();
}

// In node editing the node commands act on the grabbed node of a polygon,
// spline or gradient area; true when the command ends there.
bool node_command(bool duplicate) {
    // The result says whether node editing is active, not whether a node changed. A delete in node
    // editing therefore never falls through to delete_selection_command, even when the polygon has
    // only 3 nodes left or no node is grabbed.
    if (state.tool.tool_state != tool_node_drag) return false;
    int32_t kind = 0;
    NodeList nodes;
    if (lend_node_list(kind, nodes) &&
        (kind == kind_polygon || kind == kind_spline || kind == kind_gradient)) {
        // Both edits work on the lent list in place. take_back_node_list is called only after a
        // real change; a refused edit leaves the list as it was lent.
        const bool changed = duplicate ? duplicate_grabbed_node(nodes) : remove_grabbed_node(nodes);
        if (changed && !duplicate) state.view.crosshair_pos = {-1.0, -1.0};
        if (changed) take_back_node_list();
    }
    set_only_phase(2);
    return true;
}

void Duplizieren1Click(TFenster&) {
    if (node_command(true)) return;
    duplicate_selection();
}

void MarkiertenBereich1Click(TFenster&) {
    if (node_command(false)) return;
    delete_selection_command();
}

// A running panel transformation goes first.
void end_panel_transform() { cancel_open_transform_panel(true); }

void Gruppieren1Click(TFenster& w) {
    end_panel_transform();
    // The grouping is left to the naming dialog when there is one. Only when it cannot be made
    // does this handler group the selection itself, and then it clears next_group_name first so
    // that a name from an earlier use is not given to the new group.
    if (create_dialog_by_name("gruppendialog")) {
        if (auto* d = qobject_cast<QDialog*>(current_dialog())) d->exec();
    } else {
        // Without the naming dialog the group takes no name.
        state.attributes.next_group_name.clear();
        compute_selection_extents();
        group_selection_command();
    }
    (void)w;
    pfeilaktiv();
}

void Gruppeauflsen1Click(TFenster& w) {
    end_panel_transform();
    compute_selection_extents();
    ungroup_selection_command();
    wartecursor(false);
    redraw_full(w);
    pfeilaktiv();
}

void align(TFenster& w, uint8_t code) {
    compute_selection_extents();
    edit_align_selection(code);
    // Aligning moves objects, so the box from before no longer fits them. It is computed again
    // before the redraw.
    compute_selection_extents();
    redraw_full(w);
}

void Fixieren1Click(TFenster& w) {
    // In grip editing the selection box has to be brought to the edited object first, because the
    // repaint rectangle below is taken from it. The grip squares are erased while their flags
    // still stand; both flags are cleared further down.
    if (state.selection.grip_edit_active) {
        compute_edited_object_bounds();
        erase_grip_marks();
    }
    // Taken while the objects are still selected. After fix_selection and deselect_all the box
    // could no longer be relied on to show where they were.
    set_repaint_rect_to_selection_box();
    fix_selection();
    deselect_all();
    state.selection.grip_edit_active = 0;
    state.selection.grip_marks_shown = 0;
    state.view.partial_redraw_pending = 1;
    w.Figurzeichnen();
}

void Farbeauswhlen1Click(TFenster&) {
    funktionaus();
    set_running_tool(tool_colour_pick);
    startparameter();
}

// The property pick: each object clicked gives its attributes to the next objects.
void Eigenschaftenbernehmen1Click(TFenster&) {
    funktionaus();
    set_running_tool(tool_property_pick);
    startparameter();
}

void mirror_command(bool copy) {
    if (state.selection.grip_marks_shown) compute_edited_object_bounds();
    start_mirror_tool(copy);
}

void Drehen1Click(TFenster& w) {
    // Shows pfeilpanel in place of Lupenpanel if it is not visible yet, and checks the button that
    // goes with it. Each widget is looked up by name and passed over when it is not found; the
    // rotate panel is opened in any case.
    if (QWidget* bar = w.findChild<QWidget*>("pfeilpanel"); bar && !bar->isVisible()) {
        if (QWidget* zoom = w.findChild<QWidget*>("Lupenpanel")) zoom->hide();
        bar->show();
        if (auto* group = w.findChild<QAbstractButton*>("Toolbutton158")) group->setChecked(true);
    }
    open_transform_panel(TransformPanel::rotate);
    if (auto* rotate = w.findChild<QAbstractButton*>("Toolbutton77")) rotate->setChecked(true);
}

void Alles1Click(TFenster& w) {
    clr();
    // Deselecting the old selection would repaint its area at once, and the
    // new selection a second time: one redraw does both.
    const HeldRedraw held = run_with_redraw_held([] { select_all(); });
    selection_tail(w, true, held);
}

void Auswahlaufheben1Click(TFenster& w) {
    clr();
    deselect_all();
    redraw_full(w);
    pfeilaktiv();
}

void Auswahlumkehren1Click(TFenster& w) {
    invert_selection();
    // Inverting can take in objects on protected or hidden layers that were not selected before,
    // so they are released again before the extents are computed.
    release_closed_objects_from_selection(Closed::protected_or_hidden);
    compute_selection_extents();
    erase_grip_marks();
    redraw_full(w);
    if (state.selection.something_selected) w.rahmenzeichnen();
    pfeilaktiv();
}

void AktiveEbene1Click(TFenster& w) {
    clr();
    select_objects_on_layer(state.layers.current_layer);
    compute_selection_extents();
    erase_grip_marks();
    selection_tail(w, false);
}

void AktiveUnterebene1Click(TFenster& w) {
    clr();
    select_objects_on_sublayer(state.layers.current_sub_layer);
    compute_selection_extents();
    erase_grip_marks();
    selection_tail(w, false);
}

void Gruppe1Click(TFenster& w) {
    if (create_dialog_by_name("gruppenauswahl")) {
        clr();
        erase_grip_marks();
        if (auto* d = qobject_cast<QDialog*>(current_dialog())) {
            d->setWindowTitle(QString::fromUtf8("Gruppe auswählen"));
            d->exec();
        }
    }
    // The dialog and this command share the name through edit_commands, where it stays between
    // uses. An empty name means that no group has been chosen, and the command ends without
    // selecting.
    if (edit_commands.chosen_group_name.empty()) return;
    select_group_by_name(edit_commands.chosen_group_name);
    selection_tail(w, true);
}

// One table for two submenus, "Löschen aller" and "Auswahl aller": the suffix goes into the object
// names, the caption is shown in both, and the function selects the objects of that kind. The menu
// handlers keep references to these entries, so the table must live as long as the window. A new
// kind needs the array size raised with it.
const std::array<KindCommand, 13> kinds = {{
    {"Bemaungen", "&Bemaßungen", &select_dimensions},
    {"Bitmaps", "B&itmaps", &select_bitmaps},
    {"Flchen", "&Flächen", &select_filled_shapes},
    {"Hilfslinien", "&Hilfslinien", &select_construction_lines},
    {"KreiseEllipsen", "&Kreise && Ellipsen", &select_arcs},
    {"Linien", "&Linien", &select_plain_lines},
    {"Metafiles", "&Metafiles", &select_metafiles},
    {"Schraffuren", "&Schraffuren", &select_hatched_shapes},
    {"SplinesBezerkurven", "S&plines && Bezíerkurven", &select_curves},
    {"Texte", "&Texte", &select_flowing_texts},
    {"Texturen", "Te&xturen", &select_textured_shapes},
    {"Transparenzen", "T&ransparenzen", &select_transparent_shapes},
    {"Verlufe", "&Verläufe", &select_gradients},
}};

void delete_all_of_kind(TFenster& w, const KindCommand& k) {
    k.select();
    // What lies on protected or hidden layers is not deleted.
    release_closed_objects_from_selection(Closed::protected_or_hidden);
    compute_selection_extents();
    // Tested after the release: when all objects of the kind lie on closed layers there is nothing
    // to delete, and only the redraw below is done.
    if (state.selection.something_selected) {
        erase_crosshair();
        delete_selection_undoably();
        deselect_all_quiet();
    }
    redraw_full(w);
}

void select_all_of_kind(TFenster& w, const KindCommand& k) {
    clr();
    erase_grip_marks();
    k.select();
    selection_tail(w, false);
}

// Names of the rows made from the kind table live as long as the program.
std::deque<std::string>& kind_row_names() {
    // A deque because push_back leaves its existing strings where they are, so the c_str()
    // pointers stored in earlier rows stay valid. In a vector, growth would move the strings and
    // leave those pointers dangling.
    static std::deque<std::string> names;
    return names;
}

// The name goes to the menu and to its action, so that a search for either type finds it. The rows
// refer to the submenu by this name, which is why install_edit_commands makes each submenu before
// it adds the rows that belong in it.
QMenu* submenu(QMenu* parent, const char* name, const char* caption) {
    QMenu* m = parent->addMenu(QString::fromUtf8(caption));
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    return m;
}

MenuCommand row(const char* menu, const char* name, const char* caption, const char* shortcut,
                std::function<void(TFenster&)> handler, int32_t topic, bool separator = false) {
    return MenuCommand{menu, name, caption, shortcut, std::move(handler), topic, separator};
}

// The entries of "&Rahmen heraustrennen" act only while their submenu is
// enabled: their shortcuts, and buttons that find a command by its caption,
// reach them otherwise too.
bool frame_cut_available() { return state.selection.something_selected && state.display.show_selection_window; }

}  // namespace

void delete_selection_command() {
    // During file input or output nothing is deleted, but the tool still goes back to phase 1 at
    // the end.
    if (!state.ops.file_io_active) {
        erase_crosshair();
        if (state.selection.grip_edit_active) {
            // An object in grip editing need not count as selected. Its bounds are computed and it
            // is marked as the selection, so that the repaint rectangle and the delete below apply
            // to it.
            compute_edited_object_bounds();
            state.selection.something_selected = 1;
            state.selection.grip_edit_active = 0;
        }
        // The rectangle must be fixed before the delete, since the redraw has to cover the place
        // where the objects were.
        set_repaint_rect_to_selection_box();
        state.view.partial_redraw_pending = 1;
        // What lies on closed layers is not deleted, nor any of a group that
        // holds such an object: the delete's scope lets go of them.
        delete_selection_undoably();
        deselect_all_quiet();
        if (Fenster) Fenster->Figurzeichnen();
    }
    set_only_phase(1);
}

// The span only points into the static table, so callers may keep it for the program's run.
std::span<const KindCommand> select_kind_commands() { return kinds; }

void toggle_partial_move(TFenster& w) {
    clr();
    // The menu's check mark and show_selection_window both follow this mode. Since
    // frame_cut_available asks for show_selection_window, the entries of "&Rahmen heraustrennen"
    // act only while it is set.
    state.selection.partial_move_mode = state.selection.partial_move_mode ? 0 : 1;
    // A checkable action flips its own mark when it is triggered. Setting the mark from the mode
    // keeps the two equal, also when this function is called without the menu.
    if (QAction* a = w.action("Verschiebenteilmarkierter1")) a->setChecked(state.selection.partial_move_mode != 0);
    state.display.show_selection_window = state.selection.partial_move_mode;
    compute_selection_extents();
    set_repaint_rect_to_selection_box();
    state.view.partial_redraw_pending = 1;
    w.Figurzeichnen();
    if (state.selection.something_selected)
        bereichsfunktionen_aktiv();
    else
        bereichsfunktionen_inaktiv();
}

void frame_cut(TFenster& w, bool cut) {
    // While the selection window is shown its rectangle counts, otherwise the box around the
    // selection.
    const TBox frame = state.display.show_selection_window ? state.selection.stretch_window : state.selection.selection_box;
    // The corners may be stored in either order, so they are sorted here: min_x = 120 and max_x =
    // 40 give x1 = 40 and x2 = 120.
    const double x1 = std::min(frame.min_x, frame.max_x), x2 = std::max(frame.min_x, frame.max_x);
    const double y1 = std::min(frame.min_y, frame.max_y), y2 = std::max(frame.min_y, frame.max_y);
    if (cut)
        cut_inside_frame(x1, y1, x2, y2);
    else
        copy_inside_frame(x1, y1, x2, y2);
    compute_selection_extents();
    // Cutting or copying ends the partial move mode. Mode, window and check mark are reset
    // together, as toggle_partial_move keeps them in step; the full redraw then removes the window
    // from the surface.
    state.selection.partial_move_mode = 0;
    state.display.show_selection_window = 0;
    if (QAction* a = w.action("Verschiebenteilmarkierter1")) a->setChecked(false);
    redraw_full(w);
}

void next_picked_object(TFenster& w) {
    // The candidates are numbered from 1 and the stored count is one higher than their number: a
    // value of 4 stands for entries 1, 2 and 3. With fewer than two hits there is nothing to step
    // through.
    const int count = int(picking_state.pick_candidate_count) - 1;
    if (count < 2) return;
    // A pick at another point starts again at the first hit. Further presses of F9 at the same
    // point carry on where the last one stopped.
    if (!(picking_state.last_pick_point == edit_commands.cycle_pick_point)) {
        edit_commands.cycle_pick_point = picking_state.last_pick_point;
        edit_commands.pick_hit_cycle = 1;
    }
    compute_selection_extents();
    deselect_all();
    w.rahmenloeschen();
    // Keeps the index inside the current hit list, for the case that the list is shorter than when
    // the index was stored.
    if (edit_commands.pick_hit_cycle < 1 || edit_commands.pick_hit_cycle > count) edit_commands.pick_hit_cycle = 1;
    const int32_t p = picking_state.pick_candidates[size_t(edit_commands.pick_hit_cycle)];
    state.selection.first_picked_pos = p;
    // Only positions from 1 to object_count exist in the store. Any other selects nothing, but the
    // cycle still moves on, so the next press reaches the next hit.
    if (p >= 1 && p <= store.object_count) set_object_selected(p, 1);
    // Steps on and wraps round at the end: with three hits 1 becomes 2, 2 becomes 3, and 3 becomes
    // 3 % 3 + 1 = 1.
    edit_commands.pick_hit_cycle = uint16_t(edit_commands.pick_hit_cycle % count + 1);
    // Lines, polygons, curves, dimensions and the gradient areas with nodes
    // go to node editing, as a click pick takes them.
    bool nodes = false;
    if (p >= 1 && p <= store.object_count) {
        switch (get_object_kind(p)) {
            case kind_line:
            case kind_polygon:
            case kind_bezier:
            case kind_spline:
            case kind_dimension: nodes = true; break;
            // Of the gradient areas only types 3 to 5 go to node editing. When the gradient's data
            // cannot be read, nodes stays false and the object is simply selected.
            case kind_gradient: {
                TGradientKind g;
                nodes = get_gradient_kind(p, g) && g.type >= 3 && g.type <= 5;
                break;
            }
            default: break;
        }
    }
    if (nodes)
        begin_node_editing();
    else
        compute_selection_extents();
    redraw_full(w);
    if (state.selection.something_selected) w.rahmenzeichnen();
}

// The wall tools own the side and erase their preview before it changes.
void change_wall_side() { arch::switch_wall_side(); }

// The entries of the surface's popup menus. Those of Kontextmenu and
// Kontextmenu2 end the popup's state before their command.
std::vector<MenuCommand> popup_rows() {
    // The separator argument does two jobs: a name puts a separator at the entry and also names
    // it, while null means that there is none.
    const auto popup = [](const char* menu, const char* name, const char* caption, int32_t topic,
                          std::function<void(F&)> handler, const char* separator = nullptr) {
        // The entries of bereichpopup run without close_surface_context_menu; for the other two
        // menus it is called before the handler, so that a command never starts with the popup's
        // state still set.
        const bool edit_menu = std::string_view(menu) != "bereichpopup";
        return MenuCommand{menu, name, caption, "",
                           [edit_menu, handler = std::move(handler)](F& win) {
                               if (edit_menu) close_surface_context_menu();
                               handler(win);
                           },
                           topic, separator != nullptr, separator};
    };
    // The command is looked up by name at the click and not here, so it may be installed later
    // than these rows. A name that is not found does nothing. The lambda keeps only the pointer,
    // so the name must be a string literal or live equally long.
    const auto run = [](const char* name) {
        return [name](F& win) {
            if (const MenuCommand* c = find_menu_command(name)) run_menu_command(win, *c);
        };
    };
    // Like run, but calls pfeilaktiv afterwards, also when the command was not found.
    const auto run_then_arrow = [](const char* name) {
        return [name](F& win) {
            if (const MenuCommand* c = find_menu_command(name)) run_menu_command(win, *c);
            pfeilaktiv();
        };
    };
    return {
        popup("Kontextmenu", "Ausschneiden2", "Ausschneiden", 10203, run_then_arrow("Ausschneiden1")),
        popup("Kontextmenu", "Kopieren2", "Kopieren", 10204, run_then_arrow("Kopieren1")),
        popup("Kontextmenu", "Einfgen2", "Einfügen", 10205, run("Einfgen1")),
        popup("Kontextmenu", "Drehen2", "Drehen", 10206, &Drehen1Click, "N_Kontext1"),
        popup("Kontextmenu", "SpiegelnmitKopie1", "Spiegeln mit Kopie", 1104, [](F&) { mirror_command(true); }),
        popup("Kontextmenu", "SpiegelnohneKopie1", "Spiegeln ohne Kopie", 1104, [](F&) { mirror_command(false); }),
        popup("Kontextmenu", "Duplizieren2", "Duplizieren", 10208, &Duplizieren1Click),
        // The same checks as the menu's "&Löschen".
        popup("Kontextmenu", "Lschen2", "Löschen", 10209, [](F&) { delete_selection_command(); }),
        popup("Kontextmenu", "Information1", "Information...", 516, [](F&) { Information1Click(); }, "N_Kontext2"),
        popup("Kontextmenu", "Gruppieren2", "Gruppieren...", 10211, &Gruppieren1Click),
        popup("Kontextmenu", "Gruppeauflsen2", "Gruppe auflösen", 10212,
              [](F& win) {
                  compute_selection_extents();
                  ungroup_selection_command();
                  redraw_full(win);
              }),
        popup("Kontextmenu", "Texteditieren1", "Text editieren", 512,
              [](F&) {
                  // The text editor takes its object from edited_text_object, so the picked
                  // position has to be stored there before the call.
                  state.text.edited_text_object = state.selection.first_picked_pos;
                  edit_picked_flowing_text();
              },
              "N_Texteditieren"),
        popup("Kontextmenu2", "Einfgen3", "Einfügen", 10205, run("Einfgen1")),
        popup("bereichpopup", "Ausschneiden4", "&Ausschneiden", 30100, [](F& win) { frame_cut(win, true); }),
        popup("bereichpopup", "Kopieren4", "&Kopieren", 30100, [](F& win) { frame_cut(win, false); }),
    };
}

void install_edit_commands(TFenster& w) {
    QMenu* edit = w.findChild<QMenu*>("Bearbeiten1");
    QMenu* select = w.findChild<QMenu*>("Auswahl1");
    // Without both menus nothing at all is installed, neither the popup entries nor the group
    // choice dialog.
    if (!edit || !select) return;
    std::vector<MenuCommand> rows = {
        row("Bearbeiten1", "Undo1", "&Undo", "Ctrl+Z", [](F&) { undo_button_click(); }, 10201),
        row("Bearbeiten1", "Redo1", "&Redo", "Ctrl+Y", [](F&) { redo_button_click(); }, 10202),
        row("Bearbeiten1", "Drehen1", "&Drehen", "", &Drehen1Click, 10206, true),
    };
    // Added now and not collected, because submenu appends its entry at once. Adding the rows in
    // between gives the menu its order: Drehen, then Spiegeln, then Duplizieren. The same
    // alternation runs through the rest of this function.
    add_menu_commands(w, rows);
    QMenu* mirror = submenu(edit, "Spiegeln1", "S&piegeln");
    (void)mirror;
    rows = {
        row("Spiegeln1", "MitKopie1", "&Mit Kopie", "", [](F&) { mirror_command(true); }, 1),
        row("Spiegeln1", "OhneKopie1", "&Ohne Kopie", "", [](F&) { mirror_command(false); }, 1),
        row("Bearbeiten1", "Duplizieren1", "D&uplizieren", "Ctrl+D", &Duplizieren1Click, 10208),
        row("Bearbeiten1", "MarkiertenBereich1", "&Löschen", "Del", &MarkiertenBereich1Click, 10209),
    };
    add_menu_commands(w, rows);
    submenu(edit, "Mehrfachkopie1", "&Mehrfachkopie");
    rows = {
        row("Mehrfachkopie1", "Linear1", "&Linear...", "", [](F&) { run_multiple_copies(MultipleCopies::linear); }, 515),
        row("Mehrfachkopie1", "Matrix1", "&Matrix...", "", [](F&) { run_multiple_copies(MultipleCopies::matrix); }, 517),
        row("Mehrfachkopie1", "Radial1", "&Radial...", "", [](F&) { run_multiple_copies(MultipleCopies::radial); }, 535),
        row("Mehrfachkopie1", "Rotation1", "R&otation...", "",
            [](F&) { run_multiple_copies(MultipleCopies::rotation); }, 535),
    };
    add_menu_commands(w, rows);
    QMenu* delete_all = submenu(edit, "Lschenaller1", "Löschen aller");
    (void)delete_all;
    rows.clear();
    auto& names = kind_row_names();
    // k refers to an entry of the static table and not to a loop copy, so the reference captured
    // by each handler stays valid after this function has returned.
    for (const KindCommand& k : kinds) {
        names.push_back(kind_menu_item(false, k.suffix));
        rows.push_back(row("Lschenaller1", names.back().c_str(), k.caption, "",
                           [&k](F& win) { delete_all_of_kind(win, k); }, 1));
    }
    rows.push_back(row("Bearbeiten1", "DoppeltenLinien1", "&Doppelten Linien...", "",
                       [](F&) { run_duplicate_search(false); }, 10210));
    rows.push_back(row("Bearbeiten1", "DoppeltenKreiseEllipsen1", "D&oppelten Kreise && Ellipsen...", "",
                       [](F&) { run_duplicate_search(true); }, 10210));
    rows.push_back(row("Bearbeiten1", "Gruppieren1", "Gruppieren", "Ctrl+G", &Gruppieren1Click, 10211, true));
    rows.push_back(row("Bearbeiten1", "Gruppeauflsen1", "Gruppe auflösen", "", &Gruppeauflsen1Click, 10212));
    rows.push_back(row("Bearbeiten1", "Verschiebenteilmarkierter1", "&Verschieben teilmarkierter Objekte", "Ctrl+F4",
                       &toggle_partial_move, 30300, true));
    add_menu_commands(w, rows);
    // The check mark set by toggle_partial_move and frame_cut shows only on a checkable action,
    // and the action exists only after the rows have been added.
    if (QAction* a = w.action("Verschiebenteilmarkierter1")) a->setCheckable(true);
    submenu(edit, "Rahmenheraustrennen1", "&Rahmen heraustrennen");
    rows = {
        row("Rahmenheraustrennen1", "Ausschneiden5", "&Ausschneiden", "Ctrl+F5",
            [](F& win) {
                if (frame_cut_available()) frame_cut(win, true);
            },
            30100),
        row("Rahmenheraustrennen1", "Kopieren5", "&Kopieren", "Ctrl+F6",
            [](F& win) {
                if (frame_cut_available()) frame_cut(win, false);
            },
            30100),
    };
    add_menu_commands(w, rows);
    submenu(edit, "Ausrichten1", "Au&srichten");
    rows = {
        row("Ausrichten1", "Links1", "&Links", "", [](F& win) { align(win, align_left); }, 10213),
        row("Ausrichten1", "Rechts1", "&Rechts", "", [](F& win) { align(win, align_right); }, 10213),
        row("Ausrichten1", "Oben1", "&Oben", "", [](F& win) { align(win, align_top); }, 10213),
        row("Ausrichten1", "Unten1", "&Unten", "", [](F& win) { align(win, align_bottom); }, 10213),
        row("Ausrichten1", "Horizontalzentriert1", "&Horizontal zentriert", "",
            [](F& win) { align(win, align_horizontal_centre); }, 10213),
        row("Ausrichten1", "Vertikalzentriert1", "&Vertikal zentriert", "",
            [](F& win) { align(win, align_vertical_centre); }, 10213),
    };
    add_menu_commands(w, rows);
    submenu(edit, "Ordnen1", "&Ordnen");
    rows = {
        row("Ordnen1", "Nachvornebringen1", "Nach &vorne bringen", "",
            [](F& win) {
                bring_selection_to_front_command();
                redraw_full(win);
            },
            10214),
        row("Ordnen1", "Nachhintenbringen1", "Nach &hinten bringen", "",
            [](F& win) {
                send_selection_to_back_command();
                redraw_full(win);
            },
            10214),
        row("Bearbeiten1", "Farbeauswhlen1", "Farbe aus&wählen", "", &Farbeauswhlen1Click, 10215, true),
        row("Bearbeiten1", "Eigenschaftenbernehmen1", "&Eigenschaften übernehmen", "", &Eigenschaftenbernehmen1Click,
            10215),
        row("Bearbeiten1", "Eigenschaftenersetzen1", "Eigenschaften ersetzen...", "",
            [](F&) { show_replace_properties_dialog(); }, 506),
        row("Bearbeiten1", "Fixieren1", "&Fixieren", "", &Fixieren1Click, 10216, true),
        row("Bearbeiten1", "Fixierungaufheben1", "Fixierung auf&heben", "", [](F&) { unfix_all_objects(); }, 10217),
        // The selection menu.
        row("Auswahl1", "Alles1", "&Alles", "Ctrl+A", &Alles1Click, 10601),
        row("Auswahl1", "Auswahlaufheben1", "Auswahl auf&heben", "Ctrl+E", &Auswahlaufheben1Click, 10602),
        row("Auswahl1", "Auswahlumkehren1", "Auswahl &umkehren", "Ctrl+U", &Auswahlumkehren1Click, 10603),
        row("Auswahl1", "AktiveEbene1", "Aktive &Ebene", "", &AktiveEbene1Click, 10604, true),
        row("Auswahl1", "AktiveUnterebene1", "A&ktive Unterebene", "", &AktiveUnterebene1Click, 10605),
        row("Auswahl1", "Gruppe1", "&Gruppe...", "", &Gruppe1Click, 513),
    };
    add_menu_commands(w, rows);
    submenu(select, "Auswahlaller1", "A&uswahl aller");
    rows.clear();
    for (const KindCommand& k : kinds) {
        // Same suffixes as for "Löschen aller", with the flag true to get this menu's names. They
        // go into the same deque, behind the names already in use.
        names.push_back(kind_menu_item(true, k.suffix));
        rows.push_back(row("Auswahlaller1", names.back().c_str(), k.caption, "",
                           [&k](F& win) { select_all_of_kind(win, k); }, 10606));
    }
    rows.push_back(row("Optionen1", "Texteigenschaften1", "Texteigenschaften...", "",
                       [](F&) { show_text_properties_dialog(0); }, 543));
    // A null menu makes a command without a menu entry. It is reached by its shortcut, as here
    // with F9, or by its name, as with the panel commands below.
    rows.push_back(row(nullptr, "NchstesObjektsuchen1", "Nächstes Objekt suchen", "F9", &next_picked_object, 1));
    rows.push_back(row(nullptr, "Mauerseitewechsell1", "Mauerseite wechseln", "Ctrl+M",
                       [](F&) { change_wall_side(); }, 1));
    // The select bar's transform buttons open their panels through these.
    rows.push_back(row(nullptr, "Drehpanel1", "Drehen", "", [](F&) { open_transform_panel(TransformPanel::rotate); },
                       10206));
    rows.push_back(row(nullptr, "Verschiebenpanel1", "Verschieben", "",
                       [](F&) { open_transform_panel(TransformPanel::move); }, 1102));
    rows.push_back(row(nullptr, "Skalierenpanel1", "Skalieren", "",
                       [](F&) { open_transform_panel(TransformPanel::scale); }, 1103));
    rows.push_back(row(nullptr, "Spiegelnpanel1", "Spiegeln", "",
                       [](F&) { open_transform_panel(TransformPanel::mirror); }, 1104));
    add_menu_commands(w, rows);
    add_menu_commands(w, popup_rows());
    // Pasting over a picked object is not offered.
    if (QAction* paste = w.action("Einfgen2")) paste->setVisible(false);
    register_group_choice_dialog();
}

void uninstall_edit_commands() { uninstall_transform_panels(); }

}  // namespace zk
