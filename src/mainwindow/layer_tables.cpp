/*
 * Looks up slots and scales in the layer tables, brings the menus, boxes and scale label into line
 * with them, and rescales objects when a scale changes. An empty name marks a free slot, and the
 * list code relies on the used slots forming a run from 1. Widgets are filled from state.layers,
 * so callers write the tables first and refresh afterwards. A change of scale goes through
 * rescale_stays_inside_drawing_range, which can leave the selection empty, then
 * select_rescaled_layers, then rescale_selection.
 */
#include "mainwindow/layer_tables.h"

#include <cmath>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

#include "mainwindow/fenster.h"
#include "mainwindow/tool_work.h"
#include "mainwindow/widget_fills.h"
#include "model/edits/edit_scope.h"
#include "model/edits/transform_edits.h"
#include "model/geometry/drawing_range.h"
#include "model/selection/extents.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/settings/settings.h"
#include "model/settings/list_helpers.h"
#include "model/state/state.h"
#include "platform/codepage.h"

namespace zk {

namespace {

QString q(const std::string& text) { return to_qstring(text); }

// Null without a main window, which makes the menu refresh skip the entry.
QAction* layer_entry(int n) { return Fenster ? Fenster->action(("Planteil" + std::to_string(n)).c_str()) : nullptr; }
QAction* sub_layer_entry(int n) { return Fenster ? Fenster->action(("Folie" + std::to_string(n)).c_str()) : nullptr; }

// The entries under "&Aktuelle Ebene" and "&Aktuelle Unterebene" from the tables.
void refresh_layer_menus() {
    const size_t layer = state.layers.current_layer;
    for (int n = 1; n <= layer_count; ++n) {
        if (QAction* a = layer_entry(n)) {
            const std::string& name = state.layers.layer_names[size_t(n)];
            a->setText(q(name));
            // The entries exist for all slots; those of free slots are hidden.
            a->setVisible(!name.empty());
            a->setChecked(!name.empty() && size_t(n) == layer);
        }
        if (QAction* a = sub_layer_entry(n)) {
            const std::string name =
                layer >= 1 && layer <= size_t(layer_count) ? state.layers.sub_layer_names[layer][size_t(n)] : std::string();
            a->setText(q(name));
            a->setVisible(!name.empty());
            a->setChecked(!name.empty() && n == state.layers.current_sub_layer);
        }
    }
}

// unterebenen_ein / unterebenen_aus: the sub-layer commands only while the
// current layer has a second sub-layer. The sub-layer box stays: hiding and
// showing it would make the file bar overflow into its extension menu.
void show_sub_layer_controls(bool on) {
    if (!Fenster) return;
    for (const char* name : {"AktuelleUnterebene1_action", "SichtbareUnterebenen1", "AktuelleUnterebenelschen1",
                             "AktuelleUnterebeneverschieben1", "AktuelleUnterebenebearbeiten1",
                             "AktuelleFoliespeichern1", "AktiveUnterebene1"})
        if (QAction* a = Fenster->findChild<QAction*>(name)) a->setVisible(on);
    // The separators that open the delete and the export group go with them.
    if (auto* menu = Fenster->findChild<QMenu*>("Ebenen1")) {
        const QList<QAction*> items = menu->actions();
        // Starts at 1 because the separator looked for is the item before the command.
        for (qsizetype i = 1; i < items.size(); ++i) {
            const QString name = items[i]->objectName();
            if ((name == "AktuelleUnterebenelschen1" || name == "AktuelleFoliespeichern1") && items[i - 1]->isSeparator())
                items[i - 1]->setVisible(on);
        }
    }
}

template <typename T>
T* child(const char* name) {
    return Fenster ? Fenster->findChild<T*>(q(name)) : nullptr;
}

}  // namespace

// Returns 0 when all slots are taken. Slots count from 1, so 0 cannot be mistaken for a layer.
uint8_t first_free_layer() {
    for (int n = 1; n <= layer_count; ++n)
        if (state.layers.layer_names[size_t(n)].empty()) return uint8_t(n);
    return 0;
}

// Also returns 0 when the current layer is out of range; a result above 0 thus vouches for the
// layer index too.
uint8_t first_free_sub_layer() {
    const size_t layer = state.layers.current_layer;
    if (layer < 1 || layer > size_t(layer_count)) return 0;
    for (int n = 1; n <= sub_layer_count; ++n)
        if (state.layers.sub_layer_names[layer][size_t(n)].empty()) return uint8_t(n);
    return 0;
}

// A layer that stores 0 follows the drawing scale, and so does a layer number out of range.
double layer_scale_or_drawing(uint8_t layer) {
    const double s = layer >= 1 && layer <= layer_count ? state.layers.layer_scales[layer] : 0;
    return s == 0 ? state.sheet.drawing_scale : s;
}

void refresh_layer_combo() {
    refresh_layer_menus();
    refresh_layer_lists();
}

void refresh_sublayer_combo() {
    refresh_layer_menus();
    refresh_layer_lists();
    const size_t layer = state.layers.current_layer;
    // Sub-layers are filled from 1 upwards, so a name in slot 2 is enough to show that there is
    // more than one.
    show_sub_layer_controls(layer >= 1 && layer <= size_t(layer_count) &&
                            !state.layers.sub_layer_names[layer][2].empty());
}

// Clears the names in the tables themselves, not just the menu entries, after which all slots
// count as free. Scales, protection and visibility are left as they are.
void clear_layer_menus() {
    for (std::string& name : state.layers.layer_names) name.clear();
    for (auto& names : state.layers.sub_layer_names)
        for (std::string& name : names) name.clear();
    refresh_layer_menus();
}

void let_go_of_hidden_objects() {
    // If nothing had to be released, the extents are still right and the rest is skipped.
    if (!release_closed_objects_from_selection(Closed::protected_or_hidden)) return;
    compute_selection_extents();
    if (!anything_selected()) deselect_all_quiet();
}

// Scales the selection about the sheet origin, by moving the origin to 0, scaling and moving back.
// From 1:100 to 1:50 f is 2; with ox = 10 a point at x = 30 goes to 20, 40 and finally 50.
void rescale_selection(double old_scale, double new_scale) {
    const double f = old_scale / new_scale;
    // A scale that gives no usable factor leaves the objects as they are.
    if (!std::isfinite(f) || f <= 0 || f == 1 || !state.selection.something_selected) return;
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    const OperationFlag rescaling(state.ops.rescaling_for_scale_change);
    move_selection(-ox, -oy);
    scale_selection(f, f);
    move_selection(ox, oy);
    compute_selection_extents();
}

// Replaces the current selection: what was selected before is dropped even if `rescaled` accepts
// no layer.
void select_rescaled_layers(const std::function<bool(uint8_t)>& rescaled) {
    deselect_all_quiet();
    for (int l = 1; l <= layer_count; ++l)
        if (rescaled(uint8_t(l))) select_objects_on_layer(uint8_t(l));
}

// Selects the affected objects on trial and clears the selection again, so the user's selection is
// lost unless the factor is 1 or unusable; in that case nothing is touched and the answer is true.
bool rescale_stays_inside_drawing_range(const std::function<bool(uint8_t)>& rescaled, double old_scale,
                                        double new_scale, double ox, double oy) {
    const double f = old_scale / new_scale;
    if (!std::isfinite(f) || f <= 0 || f == 1) return true;
    // What the rescaling would select: groups whole, guide lines as it takes them.
    select_rescaled_layers(rescaled);
    // The same mapping as in rescale_selection, written as f * x + (ox - f * ox). With f = 2, ox =
    // 10 and x = 30 this gives 60 - 10 = 50.
    const bool inside = selection_stays_inside_drawing_range(f, ox - f * ox, f, oy - f * oy);
    deselect_all_quiet();
    return inside;
}

// Keeps these lengths in proportion to rescaled objects: going from 1:100 to 1:50 turns a fillet
// radius of 5 into 10. An unusable factor leaves them unchanged.
void keep_construction_sizes(double old_scale, double new_scale) {
    const double f = old_scale / new_scale;
    if (!std::isfinite(f) || f <= 0 || f == 1) return;
    settings.fillet_radius *= f;
    settings.chamfer_length *= f;
    tool_work.parallel_distance *= f;
    tool_work.parallel_distance2 *= f;
}

namespace {

// The layer box, the sub-layer box and the scale label, each made whole
// before it is shown. Protected layers and sub-layers are listed in red.
void fill_layer_lists() {
    const uint8_t l = state.layers.current_layer;
    const bool layer_set = l >= 1 && l <= layer_count;
    // The used layers form the run 1..n: line i - 1 is layer i.
    std::vector<ComboItem> layers, subs;
    for (int i = 1; i <= layer_count && !state.layers.layer_names[size_t(i)].empty(); ++i)
        layers.push_back({to_qstring(state.layers.layer_names[size_t(i)]), QIcon(),
                          state.layers.layer_protect[size_t(i)][0] ? QColor(Qt::red) : QColor()});
    if (layer_set)
        for (int s = 1; s <= sub_layer_count && !state.layers.sub_layer_names[l][size_t(s)].empty(); ++s)
            subs.push_back({to_qstring(state.layers.sub_layer_names[l][size_t(s)]), QIcon(),
                            state.layers.layer_protect[l][size_t(s)] ? QColor(Qt::red) : QColor()});
    // The scale the current layer draws in; the drawing's while it has none of its own.
    const QString scale_text = layer_set ? to_qstring("M 1:" + float_to_text(layer_scale_or_drawing(l))) : QString();

    if (auto* scale = child<QLabel>("Panel1")) scale->setText(scale_text);
    if (auto* box = child<QComboBox>("ComboBox5")) set_combo_items(box, layers, l >= 1 ? l - 1 : -1);
    if (auto* box = child<QComboBox>("ComboBox8"))
        set_combo_items(box, subs, layer_set && state.layers.current_sub_layer >= 1 ? state.layers.current_sub_layer - 1 : -1);
}

}  // namespace

// Both boxes and the label are filled by one function under one key, so they change together.
void refresh_layer_lists() { fill_widgets(WidgetFill::layer_lists, &fill_layer_lists); }

}  // namespace zk
