// libFuzzer target: the drawing file reader on arbitrary bytes. Every input
// is read into an empty drawing, as the open command does.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QGuiApplication>

#include "files/drawing_reader.h"
#include "model/fresh_start.h"
#include "model/object_store.h"
#include "platform/message.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Group boxes measure texts: fonts need the application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    set_message_headless(true);
    restore_fresh_store();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty drawing without rebuilding the store: the records of the last
    // input go, the tables and arrays stay. The program state is copied back
    // over its storage.
    clear_all_objects();
    store.undo_step_current = store.undo_step_newest = 0;
    reset_program_state();
    read_drawing_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    take_shown_messages();
    return 0;
}
