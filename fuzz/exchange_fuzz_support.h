#pragma once
// Shared by the fuzz targets of the exchange readers: the application object
// the text measuring needs, and one input read into an empty drawing as the
// open command does, then merged into what it read.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QGuiApplication>

#include "model/settings/message_texts.h"
#include "model/state/state.h"
#include "model/store/fresh_start.h"
#include "model/store/object_store.h"
#include "platform/message.h"

namespace zk::fuzz {

inline void start_exchange_reader(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    set_message_headless(true);
    load_message_texts();
    restore_fresh_store();
}

template <class Read>
void open_and_merge(const uint8_t* data, size_t size, Read read) {
    // An empty drawing without rebuilding the store: the records of the last
    // input go, the tables and arrays stay.
    clear_all_objects();
    store.undo_step_current = store.undo_step_newest = 0;
    reset_program_state();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    read(bytes);
    state.ops.insert_mode = 1;
    read(bytes);
    state.ops.insert_mode = 0;
    take_shown_messages();
}

}  // namespace zk::fuzz
