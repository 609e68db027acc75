/*
 * Flips the program-wide display switches kept in `state` and `settings` and brings menu checks,
 * tool buttons and ruler panels into line with them. A table ties a menu item's name to a getter,
 * a setter and a button index, and most commands go through it by that name; switches without a
 * row are flipped in handlers of their own. The switch is written first and the controls are then
 * set from it, so a control never decides the value, except for the tool bar, whose height is its
 * only state. Installation has to come first, since checks are set on actions looked up by name.
 */
#include "mainwindow/display_switches.h"

#include <array>
#include <cmath>
#include <cstring>

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "mainwindow/fenster.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tool_dispatch.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "render/overlays.h"

namespace zk {

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Expands to two initialisers, the getter and the setter of a row. The lambdas capture nothing,
// which lets them convert to the plain function pointers of DisplaySwitchRow, so the expression
// may name globals only.
#define ZK_SWITCH(expr) [] { return (expr) != 0; }, [](bool on) { (expr) = on; }

// The names must match those in menu_rows(), and the array size must match the number of rows: a
// row left empty would hand a null name to strcmp in find_row.
const std::array<DisplaySwitchRow, 14> switch_rows = {{
    {"Vermaung1", ZK_SWITCH(state.display.show_dimensions), 6},
    {"Bitmaps1", ZK_SWITCH(state.display.show_bitmaps), 7},
    {"Flchen1", ZK_SWITCH(state.display.show_fills), 3},
    {"Hilfslinien2", ZK_SWITCH(state.display.show_guide_lines), 2},
    {"Schraffuren1", ZK_SWITCH(state.display.show_hatches), 4},
    {"Details1", ZK_SWITCH(state.display.show_symbols_groups), -1},
    {"Beschriftungen1", ZK_SWITCH(state.display.show_texts), 5},
    {"Farbverlufe1", ZK_SWITCH(state.display.show_gradients), 9},
    {"StiftbreitenFarben1", ZK_SWITCH(state.display.use_pen_widths), 8},
    {"Transparenz1", ZK_SWITCH(state.display.show_transparency), -1},
    {"EditierteVermaung1", ZK_SWITCH(settings.show_edited_dimensions), -1},
    {"Nullpunkt1", ZK_SWITCH(settings.show_user_origin), -1},
    {"Lineal1", ZK_SWITCH(state.display.rulers_on), 0},
    {"Raster3", ZK_SWITCH(state.snap.snap_to_grid), 1},
}};

#undef ZK_SWITCH

// The result points into the constant table and stays valid. Handlers that dereference it
// unchecked rely on their literal name having a row here.
const DisplaySwitchRow* find_row(const char* name) {
    for (const DisplaySwitchRow& r : switch_rows)
        if (std::strcmp(r.name, name) == 0) return &r;
    return nullptr;
}

// Qt ignores setChecked on an action that is not checkable, hence the order. A name without an
// action is passed over silently.
void set_check(TFenster& w, const char* name, bool on) {
    if (QAction* a = w.action(name)) {
        a->setCheckable(true);
        a->setChecked(on);
    }
}

// Reads the switch afresh, so call it after the last change to the value. Index -1, an index past
// the window's list and an empty slot all leave just the menu check to set.
void show_row(TFenster& w, const DisplaySwitchRow& row) {
    const bool on = row.get();
    set_check(w, row.name, on);
    if (row.button >= 0 && size_t(row.button) < w.display_buttons.size() && w.display_buttons[size_t(row.button)])
        w.display_buttons[size_t(row.button)]->setChecked(on);
}

// Guide lines stay visible while the guide-line tools are chosen.
bool guide_line_tools_chosen(TFenster& w) {
    const auto* b = w.findChild<QToolButton*>("Toolbutton160");
    return b && b->isChecked();
}

void show_rulers(TFenster& w) {
    w.linealobenpanel->setVisible(state.display.rulers_on);
    w.lineallinkspanel->setVisible(state.display.rulers_on);
}

void Symbolleiste1Click(TFenster& w) {
    QAction* a = w.action("Symbolleiste1");
    if (!a) return;
    // The bar's own state decides: the action toggles its check itself when
    // triggered, before this runs.
    const bool show = w.ToolBar1->maximumHeight() == 1;
    a->setCheckable(true);
    a->setChecked(show);
    // A one-pixel strip stands in for the hidden bar.
    w.ToolBar1->setMaximumHeight(show ? QWIDGETSIZE_MAX : 1);
    w.ToolBar1->setMinimumHeight(show ? 0 : 1);
}

// Unlike toggle_display_switch, this flips without asking for the guide-line tools, so F7 can hide
// the lines while those tools are chosen. The check belongs to the menu item Hilfslinien2, not to
// this shortcut's own action.
void Hilfslinie1Click(TFenster& w) {
    state.display.show_guide_lines = state.display.show_guide_lines ? 0 : 1;
    w.Figurzeichnen();
    show_row(w, *find_row("Hilfslinien2"));
}

void Winkelraster1Click(TFenster&) { settings.angle_grid_on = !settings.angle_grid_on; }

void Grenangaben1Click(TFenster& w) {
    state.display.show_sizes = state.display.show_sizes ? 0 : 1;
    set_check(w, "Grenangaben1", state.display.show_sizes);
}

using F = TFenster;
// F6 and F7 in the captions are text only: those rows have an empty shortcut field, and the keys
// sit on the shortcut rows Fadenkreuz2 and Hilfslinie1 at the end.
std::vector<MenuCommand> menu_rows() {
    // The returned lambda keeps the bare pointer, so pass string literals, which outlive every
    // menu.
    const auto toggle = [](const char* name) { return [name](F& w) { toggle_display_switch(w, name); }; };
    return {
        MenuCommand{"Elemente1", "Vermaung1", "&Bemaßungen", "", toggle("Vermaung1"), 14},
        MenuCommand{"Elemente1", "Bitmaps1", "B&itmaps", "", toggle("Bitmaps1"), 12},
        MenuCommand{"Elemente1", "Flchen1", "&Flächen", "", toggle("Flchen1"), 17},
        MenuCommand{"Elemente1", "Hilfslinien2", "&Hilfslinien                      F7", "", toggle("Hilfslinien2"), 10708},
        MenuCommand{"Elemente1", "Schraffuren1", "&Schraffuren", "", toggle("Schraffuren1"), 18},
        MenuCommand{"Elemente1", "Details1", "Symbole && Gr&uppen", "", toggle("Details1"), 5008},
        MenuCommand{"Elemente1", "Beschriftungen1", "&Texte", "", toggle("Beschriftungen1"), 13},
        MenuCommand{"Elemente1", "Farbverlufe1", "&Verläufe", "", toggle("Farbverlufe1"), 5007},
        MenuCommand{"Anzeige1", "StiftbreitenFarben1", "Stiftbrei&ten && Farben", "", toggle("StiftbreitenFarben1"),
                    10709},
        MenuCommand{"Anzeige1", "Transparenz1", "Transparenz", "", toggle("Transparenz1"), 10714},
        MenuCommand{"Anzeige1", "EditierteVermaung1", "&Editierte Bemaßung", "", toggle("EditierteVermaung1"), 10710},
        MenuCommand{"Anzeige1", "Symbolleiste1", "Symbolleiste", "", &Symbolleiste1Click, 10715},
        MenuCommand{"Zeichenhilfen1", "Blattrand1", "Blattran&d", "", &Blattrand1Click, 30200},
        MenuCommand{"Zeichenhilfen1", "Fadenkreuz1", "&Fadenkreuz                 F6", "",
                    [](F& w) { crosshair_toggle(w, false); }, 14000},
        MenuCommand{"Zeichenhilfen1", "Grenangaben1", "&Größenangaben", "", &Grenangaben1Click, 13900},
        MenuCommand{"Zeichenhilfen1", "kar1", "&Kartesisch", "", [](F& w) { coordinate_display_choice(w, 1); }, 13650,
                    true},
        MenuCommand{"Zeichenhilfen1", "polar1", "&Polar", "", [](F& w) { coordinate_display_choice(w, 2); }, 13700},
        MenuCommand{"Zeichenhilfen1", "Keine1", "K&eine", "", [](F& w) { coordinate_display_choice(w, 0); }, 13800},
        MenuCommand{"Zeichenhilfen1", "Lineal1", "&Lineal", "Ctrl+L", &Lineal1Click, 10, true},
        MenuCommand{"Zeichenhilfen1", "Nullpunkt1", "&Nullpunkt", "", toggle("Nullpunkt1"), 14100},
        MenuCommand{"Zeichenhilfen1", "Raster3", "&Raster", "Ctrl+R", &Raster3Click, 11},
        MenuCommand{"Zeichenhilfen1", "Referenzpunkt1", "Referenzpunkt", "", &Referenzpunkt1Click, 10713},
        // Shortcuts only.
        MenuCommand{nullptr, "Winkelraster1", "Winkelraster", "Ctrl+W", &Winkelraster1Click, 10712},
        MenuCommand{nullptr, "Fadenkreuz2", "Fadenkreuz", "F6", [](F& w) { crosshair_toggle(w, true); }, 10712},
        MenuCommand{nullptr, "Fangeneinaus1", "Fangen ein/aus", "F3", &snap_toggle, 10712},
        MenuCommand{nullptr, "Hilfslinie1", "Hilfslinie", "F7", &Hilfslinie1Click, 10712},
    };
}

QMenu* submenu(QMenu* parent, const char* name, const char* caption) {
    QMenu* m = parent->addMenu(q(caption));
    m->setObjectName(name);
    m->menuAction()->setObjectName(QString(name) + "_action");
    return m;
}

}  // namespace

std::span<const DisplaySwitchRow> display_switch_menu_rows() { return switch_rows; }

void toggle_display_switch(TFenster& w, const char* name) {
    const DisplaySwitchRow* row = find_row(name);
    if (!row) return;
    row->set(!row->get());
    // Must follow the flip and precede the redraw and show_row. With the lines on and a guide-line
    // tool chosen, the flip gives 0, this puts back 1, and the check is set again.
    if (std::strcmp(name, "Hilfslinien2") == 0 && guide_line_tools_chosen(w)) state.display.show_guide_lines = 1;
    w.Figurzeichnen();
    show_row(w, *row);
}

// Changes controls only; the caller redraws the drawing if it needs to.
void sync_display_switch_controls(TFenster& w) {
    for (const DisplaySwitchRow& row : switch_rows) show_row(w, row);
    set_check(w, "Blattrand1", state.display.sheet_border_shown);
    // show_row sets just the check and button of the rulers, so their panels are shown or hidden
    // here.
    show_rulers(w);
}

void Blattrand1Click(TFenster& w) {
    state.display.sheet_border_shown = state.display.sheet_border_shown ? 0 : 1;
    set_check(w, "Blattrand1", state.display.sheet_border_shown);
    // Centres the sheet in the drawing space, whether the border was switched on or off. A space
    // 1000 wide and a sheet 600 wide give 500 - 300 = 200; a sheet wider than the space gives a
    // negative origin.
    state.sheet.sheet_origin_x =
        int32_t(std::nearbyint(state.view.drawing_space_width / 2.0 - state.sheet.sheet_width / 2.0));
    state.sheet.sheet_origin_y =
        int32_t(std::nearbyint(state.view.drawing_space_height / 2.0 - state.sheet.sheet_height / 2.0));
    if (state.view.sheet_view_on) w.Figurzeichnen();
}

void Lineal1Click(TFenster& w) {
    state.display.rulers_on = state.display.rulers_on ? 0 : 1;
    show_row(w, *find_row("Lineal1"));
    show_rulers(w);
}

void Raster3Click(TFenster& w) {
    state.snap.snap_to_grid = state.snap.snap_to_grid ? 0 : 1;
    show_row(w, *find_row("Raster3"));
    w.Figurzeichnen();
}

void Referenzpunkt1Click(TFenster& w) {
    // XOR: drawn once more it goes; drawn after the switch it comes.
    draw_reference_point_marker();
    // The flip has to stand between the two calls: two XOR drawings under the same switch value
    // would cancel out.
    state.display.show_reference_point = state.display.show_reference_point ? 0 : 1;
    set_check(w, "Referenzpunkt1", state.display.show_reference_point);
    draw_reference_point_marker();
}

// The menu item and F6 both end here, and both set the check of Fadenkreuz1. clr() runs while the
// old mode is still in force.
void crosshair_toggle(TFenster& w, bool keep_tool_on_leave) {
    clr();
    state.display.crosshair_mode = state.display.crosshair_mode ? 0 : 1;
    set_check(w, "Fadenkreuz1", state.display.crosshair_mode);
    if (keep_tool_on_leave) keep_tool_on_leaving_surface();
}

void snap_toggle(TFenster& w) {
    settings.snap_enabled = !settings.snap_enabled;
    // The snap-mode buttons work only while snapping is on with a scope.
    w.copy_snap_buttons_to_switches();
}

// Mode 1 is Cartesian, 2 polar, 0 none. All three checks are rewritten, so exactly one stays set,
// even when the entry already active is chosen again; a mode above 2 would clear them all.
void coordinate_display_choice(TFenster& w, uint8_t mode) {
    state.display.coordinate_display = mode;
    set_check(w, "kar1", mode == 1);
    set_check(w, "polar1", mode == 2);
    set_check(w, "Keine1", mode == 0);
}

void install_display_switches(TFenster& window) {
    if (window.Anzeige1) {
        window.Anzeige1->addSeparator();
        submenu(window.Anzeige1, "Elemente1", "Sichtbare &Elemente");
        submenu(window.Anzeige1, "Zeichenhilfen1", "Zeichen&hilfen");
    }
    // Built at the first call and kept until the program ends. The submenus these rows name as
    // parents are created before the rows are added.
    static const std::vector<MenuCommand> rows = menu_rows();
    add_menu_commands(window, rows);
    set_check(window, "Symbolleiste1", true);
    set_check(window, "Transparenz1", state.display.show_transparency);
}

}  // namespace zk
