#include "tools/text/info_entries.h"

#include "model/object_store.h"
#include "model/state.h"
#include "tools/text/text_tool.h"

namespace zk {

void note_text_info_request() {}

bool show_info_entry(int32_t p) {
    if (p <= 0 || p > store.object_positions_used) return false;
    switch (get_object_kind(p)) {
        case kind_flowing_text:
            state.edited_text_object = p;
            edit_picked_flowing_text();
            return true;
        case kind_text:
            note_text_info_request();
            return true;
        default: return false;
    }
}

}  // namespace zk
