#pragma once
// Selection state and selection commands. The commands only set the
// per-position flags; the caller runs compute_selection_extents afterwards.
// Only live objects are ever selected.
//
//   anything_selected                         whether any object carries the selected flag
//   delete_selection_undoably                 removes the selection in a new step (an edit scope of its own)
//   delete_selected_objects                   frees the selected objects
//   deselect_all, deselect_all_quiet          drop the selection (with / without repaint)
//   set_repaint_rect_to_selection_box         the repaint area of the selection box
//   select_all                                every live object (the appended ones during a CAD import)
//   select_objects_in_window                  window selection with secondary marks
//   fix_selection, unfix_all_objects           the fixed flags: the drawing changes, no undo step
//   select_objects_on_sublayer, select_objects_on_layer
//   select_construction_lines ... select_filled_shapes    the categories
//   invert_selection
//   save_selection, restore_selection
//   offered_group_names, select_group_by_name, select_last_object
//   set_group_members_selected                the group around a position

#include <cstdint>
#include <string>
#include <vector>

#include "model/geometry/view_transform.h"

namespace zk {

// Any of positions 1..object_count selected (the flags, whatever
// something_selected says).
bool anything_selected();

// Removes the selection in a new undo step (an edit scope of its own);
// nothing selected: no step.
void delete_selection_undoably();
// Frees the selected objects, closes the gaps and drops the selection.
void delete_selected_objects();

// Drops the selection of every position, transient marks included, sets the
// repaint area it leaves and redraws.
void deselect_all();
// The same without repaint area and redraw.
void deselect_all_quiet();

// repaint_rect := selection_box in drawing-space pixels, grown by 10 each side.
void set_repaint_rect_to_selection_box();

void select_all();
// Two opposite window corners in view pixels.
void select_objects_in_window(const ViewTransform& view, double x1, double y1, double x2, double y2);

void fix_selection();
void unfix_all_objects();

void select_objects_on_sublayer(uint8_t sub_layer);
void select_objects_on_layer(uint8_t layer);

// The categories of the menus "Löschen aller" and "A&uswahl aller".
void select_construction_lines();   // "&Hilfslinien": lines of style 50..70
void select_plain_lines();          // "&Linien": lines of style below 50
void select_arcs();                 // "&Kreise && Ellipsen"
void select_curves();               // "S&plines && Bezíerkurven"
void select_flowing_texts();        // "&Texte"
void select_dimensions();           // "&Bemaßungen"
void select_bitmaps();              // "B&itmaps"
void select_metafiles();            // "&Metafiles"
void select_gradients();            // "&Verläufe"
void select_hatched_shapes();       // "&Schraffuren"
void select_textured_shapes();      // "Te&xturen"
void select_transparent_shapes();   // "T&ransparenzen"
void select_filled_shapes();        // "&Flächen"

void invert_selection();

void save_selection();
void restore_selection();

// The names of the groups "&Gruppe..." offers (outermost, drawn in the last
// redraw, on the current layer, not the walls' "Mauerlinien"), each once, in
// drawing order; select_group_by_name selects the first matching ones.
std::vector<std::string> offered_group_names();
void select_group_by_name(const std::string& name);
void select_last_object();

// For a position inside a group: the live objects of the group around it
// (count 1; a larger count reaches that many groups out) get the selected
// flag `value`, the position itself excepted; start receives the group start.
void set_group_members_selected(int32_t position, int32_t count, int32_t& start, uint8_t value);

}  // namespace zk
