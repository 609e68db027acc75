// libFuzzer target: the drawing file reader on arbitrary bytes. Every input
// is read into an empty drawing, as the open command does.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QGuiApplication>

#include "files/drawing_reader.h"
#include "model/object_store.h"
#include "model/services.h"
#include "model/state.h"
#include "platform/message.h"

using namespace zk;

namespace {

void install_group_operations() {
    services.insert_group_start = [] {
        const int32_t slot = find_free_slot(store.group_records, 1);
        const int32_t p = insert_position(kind_group_start);
        tgruppendaten& g = store.group_records.emplace(slot);
        store.object_record_index[size_t(p)] = slot;
        g.min_x = state.selection_box.min_x;
        g.min_y = state.selection_box.min_y;
        g.max_x = state.selection_box.max_x;
        g.max_y = state.selection_box.max_y;
        g.layer = state.current_layer;
        g.sub_layer = state.current_sub_layer;
        g.name = state.next_group_name;
    };
    services.insert_group_end = [] {
        const int32_t p = insert_position(kind_group_end);
        store.object_record_index[size_t(p)] = 0;
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Group boxes measure texts: fonts need the application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    set_message_headless(true);
    install_group_operations();
    reset_object_store();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    clear_all_objects();
    store.undo_step_current = store.undo_step_newest = 0;
    state = ProgramState{};
    read_drawing_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    take_shown_messages();
    return 0;
}
