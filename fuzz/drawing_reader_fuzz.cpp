// libFuzzer target: the drawing file reader on arbitrary bytes. Every input
// is read into an empty drawing, as the open command does.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QGuiApplication>

#include "files/drawing_reader.h"
#include "fuzz_support.h"
#include "model/store/fresh_start.h"
#include "model/store/object_store.h"
#include "platform/message.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Group boxes measure texts: fonts need the application object.
    fuzz::start_application<QGuiApplication>(argc, argv);
    set_message_headless(true);
    restore_fresh_store();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::empty_drawing();
    read_drawing_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    take_shown_messages();
    return 0;
}
