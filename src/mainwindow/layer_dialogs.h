#pragma once
// The modal dialogs of the layer commands, made by the form factory under
// their names: "planteilneu" (new layer), "planteilneu1" (edit layer),
// "folieneu" / "folieneu1" (new / edit sub-layer), "planteile" / "folien"
// (visible layers / sub-layers), and the transfer dialog TPlanteilaktivieren,
// made once at start-up, which keeps its choice from one layer change to the
// next. Each copies its fields through a DialogBinding and writes its result
// into state.layers.
//
//   install_layer_dialogs, free_layer_dialogs
//   new_layer_command, edit_layer_command          "&Neue Ebene...", "Aktuelle Ebene &bearbeiten..."
//   new_sub_layer_command, edit_sub_layer_command  "&Neue Unterebene...", "Aktuelle Unterebene &bearbeiten..."
//   show_visible_layers_dialog                     "&Sichtbare Ebenen..." / "&Sichtbare Unterebenen..."
//   show_transfer_dialog                           the layer activation with a selection
//   scale_of_choice                                the scale a radio button of the scale group gives

namespace zk {

class TFenster;

void install_layer_dialogs(TFenster& window);
void free_layer_dialogs();

void new_layer_command();
void edit_layer_command();
void new_sub_layer_command();
void edit_sub_layer_command();
void show_visible_layers_dialog(bool sub_layers);
void show_transfer_dialog();

// Radio buttons 0..5 ("Maßstab 1:1" .. "Maßstab 1:1000"); 6 ("beliebiger
// Maßstab") gives `free_scale`.
double scale_of_choice(int choice, double free_scale);

}  // namespace zk
