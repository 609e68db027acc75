#pragma once
// The information entries that show a picked object in a window of its
// own: a dimension in the dimension window "Bemaßung" in object mode, a
// flowing text in the text editor; a single-line text shows nothing.
//
//   show_info_entry             the entry of a picked object; false for kinds served elsewhere
//   show_dimension_info_dialog  a dimension in object mode, then the selection dropped and a redraw
//   note_text_info_request      a single-line text: nothing to show

#include <cstdint>

namespace zk {

// Runs the entry of the object at p (its kind decides): true when the kind
// is one of these entries, false when another window serves it.
bool show_info_entry(int32_t p);

void show_dimension_info_dialog(int32_t p);
void note_text_info_request();

}  // namespace zk
