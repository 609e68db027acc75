#pragma once
// The display switches and drawing aids of the menu "A&nsicht": what the
// surface shows ("Sichtbare &Elemente"), the drawing aids ("Zeichen&hilfen":
// sheet border, crosshair, sizes, coordinates, rulers, origin, grid,
// reference point), the display modes, and the shortcut-only toggles of the
// angle grid (Ctrl+W), crosshair (F6), snapping (F3) and guide lines (F7).
// Each command flips its program-wide switch, refreshes what shows it and
// sets its menu check and the down state of its tool button.
//
//   DisplaySwitchRow, display_switch_menu_rows   the switches with menu item and button
//   toggle_display_switch                        one of them by its menu item's name
//   sync_display_switch_controls                 checks and button states from the switches
//   Blattrand1Click, Lineal1Click, Raster3Click, Referenzpunkt1Click, crosshair_toggle,
//   snap_toggle, coordinate_display_choice       the drawing aids
//   install_display_switches

#include <cstdint>
#include <span>

namespace zk {

class TFenster;

struct DisplaySwitchRow {
    const char* name;  // the menu item
    bool (*get)();
    void (*set)(bool on);
    int button;  // index in TFenster::display_buttons, -1 none
};
std::span<const DisplaySwitchRow> display_switch_menu_rows();

// Toggles the switch of that menu item, redraws, sets check and button.
void toggle_display_switch(TFenster& window, const char* name);
// Every menu check and display button from the switches in force (after a
// named view set several at once).
void sync_display_switch_controls(TFenster& window);

void Blattrand1Click(TFenster& window);
void Lineal1Click(TFenster& window);
void Raster3Click(TFenster& window);
void Referenzpunkt1Click(TFenster& window);
// F6 also keeps the tool when the pointer leaves the surface.
void crosshair_toggle(TFenster& window, bool keep_tool_on_leave);
void snap_toggle(TFenster& window);
void coordinate_display_choice(TFenster& window, uint8_t mode);

void install_display_switches(TFenster& window);

}  // namespace zk
