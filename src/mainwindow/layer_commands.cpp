/*
 * Switches, deletes and moves the current layer or sub-layer, and builds the menus that start
 * these commands. The shared state is state.layers, whose tables count from 1; an empty name marks
 * a free slot, and current_layer 0 means that there is no layer. Menu rows and generated entries
 * lead to the functions here. Switching and deleting change the tables first, then bring the
 * combos, the drawing and the command states up to date. A deletion hands its table change to
 * delete_layer_number as a callback, so that it shares one undo step with the objects.
 */
#include "mainwindow/layer_commands.h"

#include <algorithm>
#include <deque>
#include <vector>
#include <cmath>
#include <string>

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>

#include "mainwindow/command_enabling.h"
#include "mainwindow/fenster.h"
#include "mainwindow/layer_dialogs.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/edits/attribute_edits.h"
#include "model/edits/drawing_order.h"
#include "model/edits/edit_scope.h"
#include "model/edits/transform_edits.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/settings/message_texts.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/object_layer.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/message.h"

namespace zk {

namespace {

void full_redraw() {
    if (Fenster && !state.ops.insert_mode) Fenster->Figurzeichnen();
}

// A running grip edit counts as a selection, so both switch commands deal with it as they do with
// selected objects.
bool selection_or_grips() { return state.selection.something_selected || state.selection.grip_edit_active; }

// The layer's tables slot k takes those of slot k + 1 (k < 64); slot 64 is emptied.
void close_layer_gap(size_t from) {
    LayersPart& t = state.layers;
    // Ascending order matters, since each slot must be read before it is overwritten. With from =
    // 3, slot 3 takes slot 4, and so on up to slot 63, which takes slot 64. With from = 64 the
    // loop does not run and only the names below are cleared.
    for (size_t k = from; k < size_t(layer_count); ++k) {
        t.layer_names[k] = t.layer_names[k + 1];
        t.sub_layer_names[k] = t.sub_layer_names[k + 1];
        t.sub_layer_visible[k] = t.sub_layer_visible[k + 1];
        t.layer_protect[k] = t.layer_protect[k + 1];
        t.layer_active_sub_layer[k] = t.layer_active_sub_layer[k + 1];
        t.layer_scales[k] = t.layer_scales[k + 1];
        t.layer_visible[k] = t.layer_visible[k + 1];
        t.sub_layer_display_modes[k] = t.sub_layer_display_modes[k + 1];
    }
    // Clearing the names is enough to free the slot; its scale, visibility and protection values
    // stay behind.
    t.layer_names[size_t(layer_count)].clear();
    for (std::string& name : t.sub_layer_names[size_t(layer_count)]) name.clear();
}

// Expects the tables and the current numbers to be final, because the combos and the drawing are
// rebuilt from them.
void after_layer_change() {
    refresh_layer_combo();
    refresh_sublayer_combo();
    full_redraw();
    command_state_pass();
}

void step_layer(int direction) {
    // Calculated as int, so that a step down from 0 gives -1 and is refused by the range test
    // instead of wrapping to a high number. There is no wrap-around at the ends: a step onto an
    // unnamed slot does nothing.
    const int layer = int(state.layers.current_layer) + direction;
    if (layer < 1 || layer > layer_count || state.layers.layer_names[size_t(layer)].empty()) return;
    PlanteilaktivierenClick(uint8_t(layer));
}

void step_display_mode(uint8_t& mode) {
    // The mode runs 0, 1, 2 and back to 0. Hidden objects leave the selection before the redraw,
    // so that the picture already shows the reduced selection.
    mode = uint8_t((mode + 1) % 3);
    let_go_of_hidden_objects();
    if (Fenster) Fenster->Figurzeichnen();
}

// Layer commands that work on the drawing need one.
template <class F>
auto with_layer(F f) {
    // f is captured by value because the returned lambda lives on in the menu tables. The test
    // runs at each click, so a layer created or deleted later is taken into account.
    return [f](TFenster&) {
        if (state.layers.current_layer >= 1) f();
    };
}

// The rows of each menu are split into a head and a tail so that install_layer_commands can put
// the generated submenu between them.
const MenuCommand layer_rows_head[] = {
    {"Planteile1", "NeueEbene1", "&Neue Ebene...", "", [](TFenster&) { new_layer_command(); }, 521},
};
// The two step rows need no with_layer, since step_layer checks its target itself; from layer 0 a
// step forward can still reach layer 1.
const MenuCommand layer_rows_tail[] = {
    {"Planteile1", "SichtbareEbenen1", "&Sichtbare Ebenen...", "Ctrl+B", with_layer([] { show_visible_layers_dialog(false); }),
     520},
    {"Planteile1", "AktuelleEbenelschen1", "Aktuelle Ebene &löschen", "", with_layer([] { delete_current_layer(true); }),
     10302, true},
    {"Planteile1", "AktuelleEbeneverschieben1", "Aktuelle Ebene &verschieben", "Ctrl+T",
     with_layer([] { move_current_layer(false); }), 10303},
    {"Planteile1", "AktuelleEbenebearbeiten1", "Aktuelle Ebene &bearbeiten...", "", with_layer([] { edit_layer_command(); }),
     519},
    {"Planteile1", "NchsterEbene1", "Nächster Ebene", "", [](TFenster&) { step_layer(1); }, 1},
    {"Planteile1", "VorherigeEbene1", "Vorherige Ebene", "", [](TFenster&) { step_layer(-1); }, 1},
    {"Planteile1", "Sichtbarkeitwechseln1", "Sichtbarkeit wechseln", "Ctrl+H",
     with_layer([] { step_display_mode(state.layers.layer_display_mode); }), 1},
};
const MenuCommand sub_layer_rows_head[] = {
    {"Ebenen1", "NeueUnterebene1", "&Neue Unterebene...", "", with_layer([] { new_sub_layer_command(); }), 510},
};
// The display mode of sub-layers is kept per layer. The index is read at the click, and with_layer
// keeps it from being 0.
const MenuCommand sub_layer_rows_tail[] = {
    {"Ebenen1", "SichtbareUnterebenen1", "&Sichtbare Unterebenen...", "Ctrl+F",
     with_layer([] { show_visible_layers_dialog(true); }), 509},
    {"Ebenen1", "AktuelleUnterebenelschen1", "Aktuelle Unterebene &löschen", "",
     with_layer([] { delete_current_sub_layer(); }), 10402, true},
    {"Ebenen1", "AktuelleUnterebeneverschieben1", "Aktuelle Unterebene &verschieben", "Ctrl+K",
     with_layer([] { move_current_layer(true); }), 10403},
    {"Ebenen1", "AktuelleUnterebenebearbeiten1", "Aktuelle Unterebene &bearbeiten...", "",
     with_layer([] { edit_sub_layer_command(); }), 508},
    {"Ebenen1", "Sichtbarkeitwechseln2", "Sichtbarkeit wechseln ", "Ctrl+J",
     with_layer([] { step_display_mode(state.layers.sub_layer_display_modes[state.layers.current_layer]); }), 1},
};

// The submenu with its 64 generated entries, rows of the menu table that
// start hidden and empty; entry 33 starts a new column (Qt lays a long menu
// out in columns by itself).
void make_generated_menu(TFenster& window, const char* menu_name, const char* submenu_name, const char* caption,
                         const char* entry_prefix, int32_t topic, void (*click)(int)) {
    // Without the parent menu neither the submenu nor its entries are made.
    auto* parent = window.findChild<QMenu*>(menu_name);
    if (!parent) return;
    QMenu* sub = parent->addMenu(QString::fromUtf8(caption));
    // Named before add_menu_commands runs, because the rows below refer to the submenu by this
    // name.
    sub->setObjectName(submenu_name);
    sub->menuAction()->setObjectName(QString(submenu_name) + "_action");
    // The rows keep pointers to their names: the names live as long as the program.
    static std::deque<std::string> names;
    std::vector<MenuCommand> rows;
    for (int n = 1; n <= layer_count; ++n) {
        // A deque leaves its elements in place while it grows at the end, so the c_str() pointers
        // taken earlier stay valid. A vector could move the strings, and a short string keeps its
        // text inside the moved object. Prefix "Planteil" with n = 7 gives the action "Planteil7",
        // whose click passes 7 on.
        const std::string& name = names.emplace_back(entry_prefix + std::to_string(n));
        rows.push_back({submenu_name, name.c_str(), "", "", [click, n](TFenster&) { click(n); }, topic});
    }
    add_menu_commands(window, rows);
    for (int n = 1; n <= layer_count; ++n)
        if (QAction* a = window.action((entry_prefix + std::to_string(n)).c_str())) {
            a->setCheckable(true);
            a->setVisible(false);
        }
}

}  // namespace

// Makes a named layer current; an unnamed or out-of-range number changes nothing. With from_pick
// the transfer dialog and the redraw are left out, but a selection is still dropped. Choosing the
// layer that is already current runs through the same steps.
void PlanteilaktivierenClick(uint8_t layer, bool from_pick) {
    LayersPart& t = state.layers;
    if (layer < 1 || layer > layer_count || t.layer_names[layer].empty()) return;
    // The old layer's scale and the grid's real size must be taken before current_layer changes;
    // they are the basis for the conversion further down.
    const double s1 = layer_scale_or_drawing(t.current_layer);
    const double real_grid = state.snap.grid_spacing_x * s1;
    // The layer being left remembers its sub-layer, so that a later return finds it again. The
    // range test covers the state without a layer.
    if (t.current_layer >= 1 && t.current_layer <= layer_count) t.layer_active_sub_layer[t.current_layer] = t.current_sub_layer;
    t.current_layer = layer;
    // A layer with no remembered sub-layer (0) starts on sub-layer 1.
    t.current_sub_layer = std::max<uint8_t>(1, t.layer_active_sub_layer[layer]);
    refresh_layer_combo();
    refresh_sublayer_combo();
    // The dialog runs when the new layer is already current and before the selection is dropped,
    // as it would otherwise have nothing to transfer.
    if (selection_or_grips()) {
        if (!from_pick) show_transfer_dialog();
        deselect_all_quiet();
    }
    refresh_sublayer_combo();
    const double s2 = layer_scale_or_drawing(layer);
    // Keeps the real grid size across the scales: a spacing of 10 at scale 50 is 500, which at
    // scale 100 becomes a spacing of 5. With grid_follows_scale the spacing number itself stays,
    // and a scale of 0 is never divided by.
    if (!settings.grid_follows_scale && s2 != 0) state.snap.grid_spacing_x = real_grid / s2;
    state.snap.grid_spacing_y = state.snap.grid_spacing_x;
    if (!from_pick) full_redraw();
    keep_construction_sizes(s1, s2);
    command_state_pass();
}

// Makes a named sub-layer of the current layer current; without a layer, or for an unnamed slot,
// nothing happens and no question is asked.
void folieaktivierenClick(uint8_t sub_layer) {
    LayersPart& t = state.layers;
    const uint8_t layer = t.current_layer;
    if (layer < 1 || layer > layer_count || sub_layer < 1 || sub_layer > sub_layer_count ||
        t.sub_layer_names[layer][sub_layer].empty())
        return;
    // The selection moves over while the sub-layer it lies on is still shown:
    // a group the switch would hide from the user goes whole (one that holds
    // what the display leaves out stays, as for every edit).
    if (selection_or_grips()) {
        const MessageResult answer =
            show_message(system_texts.msg_move_to_sub_layer_question, MessageKind::Confirmation, MessageButtons::YesNo);
        // The selection is dealt with while the old sub-layer is still current. Any answer other
        // than Yes drops it; the switch itself takes place either way.
        if (answer == MessageResult::Yes)
            apply_sublayer_to_selection(sub_layer);
        else
            deselect_all();
    }
    // Both numbers change together: the second is what PlanteilaktivierenClick reads when the user
    // comes back to this layer.
    t.current_sub_layer = sub_layer;
    t.layer_active_sub_layer[layer] = sub_layer;
    refresh_sublayer_combo();
    // What stayed selected where the display no longer shows goes.
    let_go_of_hidden_objects();
    full_redraw();
    command_state_pass();
}

namespace {

// The layer table's side of deleting the current layer: the slots above it
// move down, and the layer after it (the one before, when it was the last)
// becomes current.
void close_current_layer_gap() {
    LayersPart& t = state.layers;
    const uint8_t layer = t.current_layer;
    close_layer_gap(layer);
    // With layers 1 to 5, deleting 3 leaves the old 4 in slot 3, so the number stays; deleting 5
    // leaves slot 5 empty, so 4 becomes current. Deleting the only layer gives 0, and the
    // sub-layer then becomes 0 too. The active sub-layer is read after the shift, so it is that of
    // the layer now in the slot.
    if (t.layer_names[layer].empty()) --t.current_layer;
    if (t.current_layer >= 1)
        t.current_sub_layer = std::max<uint8_t>(1, t.layer_active_sub_layer[t.current_layer]);
    else
        t.current_sub_layer = 0;
}

// Deletes the current layer, objects and table entry, in one undo step.
void delete_layer_now() {
    state.document.symbol_just_inserted = 0;
    // The 0 stands for the whole layer; delete_current_sub_layer passes a sub-layer number from 1
    // up in its place.
    delete_layer_number(state.layers.current_layer, 0, &close_current_layer_gap);
    after_layer_change();
}

}  // namespace

void delete_current_layer(bool ask) {
    LayersPart& t = state.layers;
    const uint8_t layer = t.current_layer;
    // Tested before the question, so that the user is not asked about a layer that does not exist.
    if (layer < 1 || layer > layer_count) return;
    if (ask && show_message(system_texts.msg_delete_question_start + system_texts.msg_current_layer +
                                system_texts.msg_delete_question_end,
                            MessageKind::Confirmation, MessageButtons::YesNo) != MessageResult::Yes)
        return;
    delete_layer_now();
}

void delete_current_sub_layer() {
    LayersPart& t = state.layers;
    const uint8_t layer = t.current_layer, sub = t.current_sub_layer;
    if (layer < 1 || layer > layer_count || sub < 1 || sub > sub_layer_count) return;
    if (show_message(system_texts.msg_delete_question_start + system_texts.msg_current_sub_layer +
                         system_texts.msg_delete_question_end,
                     MessageKind::Confirmation, MessageButtons::YesNo) != MessageResult::Yes)
        return;
    // The layer's only sub-layer: the layer goes with it, in the same one step.
    int named = 0;
    // Counts up to the first empty name, which relies on the named sub-layers lying without gaps
    // from 1; closing the gap after each deletion keeps them so.
    for (int k = 1; k <= sub_layer_count && !t.sub_layer_names[layer][size_t(k)].empty(); ++k) ++named;
    if (named <= 1 && sub == 1) {
        // The user has already confirmed, so this goes past delete_current_layer and its question.
        delete_layer_now();
        return;
    }
    state.document.symbol_just_inserted = 0;
    // Only this layer's rows move up. The numbers are captured by value, so the callback works on
    // the sub-layer that was confirmed.
    delete_layer_number(layer, sub, [layer, sub] {
        LayersPart& t = state.layers;
        for (size_t k = sub; k < size_t(sub_layer_count); ++k) {
            t.sub_layer_names[layer][k] = t.sub_layer_names[layer][k + 1];
            t.sub_layer_visible[layer][k] = t.sub_layer_visible[layer][k + 1];
            t.layer_protect[layer][k] = t.layer_protect[layer][k + 1];
        }
        t.sub_layer_names[layer][size_t(sub_layer_count)].clear();
        // Of three sub-layers, deleting 2 leaves the old 3 in slot 2 and the number stays;
        // deleting 3 leaves slot 3 empty and 2 becomes current.
        if (t.sub_layer_names[layer][sub].empty()) --t.current_sub_layer;
        t.current_sub_layer = std::max<uint8_t>(1, t.current_sub_layer);
        // Without this the layer could remember a number whose slot is now empty.
        t.layer_active_sub_layer[layer] = t.current_sub_layer;
    });
    after_layer_change();
}

// Prepares the move by selecting what lies on the current layer or, with sub_layer_only, on the
// current sub-layer. Partial moving, a running construction and the earlier selection are ended
// first, so that they do not mix with it.
void move_current_layer(bool sub_layer_only) {
    state.selection.partial_move_mode = 0;
    state.display.show_selection_window = 0;
    if (Fenster)
        if (QAction* a = Fenster->action("Verschiebenteilmarkierter1")) a->setChecked(false);
    clr();
    deselect_all_quiet();
    // Guide lines stay where they are.
    state.layers.exclude_guide_lines = 1;
    if (sub_layer_only)
        select_objects_on_sublayer(state.layers.current_sub_layer);
    else
        select_objects_on_layer(state.layers.current_layer);
    state.layers.exclude_guide_lines = 0;
    state.layers.layer_move_sub_layer_only = sub_layer_only ? 1 : 0;
    compute_selection_extents();
    // An empty layer, or one with nothing but guide lines, selects nothing: the move mode is not
    // switched on, and only pfeilaktiv() follows.
    if (state.selection.something_selected) {
        state.layers.layer_move_mode = 1;
        bereichsfunktionen_aktiv();
        if (Fenster) {
            Fenster->Figurzeichnen();
            Fenster->rahmenzeichnen();
        }
    }
    pfeilaktiv();
}

void install_layer_commands(TFenster& window) {
    add_menu_commands(window, layer_rows_head);
    make_generated_menu(window, "Planteile1", "AktuelleEbene1", "&Aktuelle Ebene", "Planteil", 10301,
                        [](int n) { PlanteilaktivierenClick(uint8_t(n)); });
    add_menu_commands(window, layer_rows_tail);
    add_menu_commands(window, sub_layer_rows_head);
    make_generated_menu(window, "Ebenen1", "AktuelleUnterebene1", "&Aktuelle Unterebene", "Folie", 10401,
                        [](int n) { folieaktivierenClick(uint8_t(n)); });
    add_menu_commands(window, sub_layer_rows_tail);
    // These rows must exist before they can be found by name, so they are hidden only after both
    // tails have been added.
    for (const char* hidden : {"NchsterEbene1", "VorherigeEbene1", "Sichtbarkeitwechseln1", "Sichtbarkeitwechseln2"})
        if (QAction* a = window.action(hidden)) a->setVisible(false);
    refresh_layer_combo();
    refresh_sublayer_combo();
}

// Frees the dialogs only; the menu entries are not touched here.
void uninstall_layer_commands() { free_layer_dialogs(); }

}  // namespace zk
