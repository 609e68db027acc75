/*
 * Sends a picked object to the window that shows its kind and reports whether the kind is one
 * handled here.
 */
#include "tools/text/info_entries.h"

#include "mainwindow/tool_dispatch.h"
#include "mainwindow/window_calls.h"
#include "model/selection/selection.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "tools/dimension/dimension_dialog.h"
#include "tools/text/text_tool.h"

namespace zk {

void note_text_info_request() {}

void show_dimension_info_dialog(int32_t p) {
    cursorclip(false);
    state.selection.first_picked_pos = p;
    show_dimension_object_dialog(p);
    deselect_all();
    redraw_main_window();
    state.tool.dialog_just_closed = 1;
}

bool show_info_entry(int32_t p) {
    // Valid positions run from 1 to object_positions_used inclusive; anything else is refused
    // before the store is asked for a kind.
    if (p <= 0 || p > store.object_positions_used) return false;
    switch (get_object_kind(p)) {
        case kind_flowing_text:
            // The edit call takes no argument, so the object has to be noted here first.
            state.text.edited_text_object = p;
            edit_picked_flowing_text();
            return true;
        case kind_dimension:
            show_dimension_info_dialog(p);
            return true;
        case kind_text:
            note_text_info_request();
            return true;
        default: return false;
    }
}

}  // namespace zk
