// libFuzzer target: a drawing read from arbitrary bytes and then drawn onto
// a picture of a window's size, once as a whole sheet and once zoomed in, as
// the window draws it (what a file asks the renderer to allocate shows here).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QApplication>
#include <QImage>

#include "files/drawing_reader.h"
#include "fuzz_support.h"
#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/message.h"
#include "platform/picture.h"
#include "platform/qt_canvas.h"
#include "render/renderer.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application<QApplication>(argc, argv);
    set_message_headless(true);
    restore_fresh_store();
    set_decoded_picture_budget(8 << 20);
    fuzz::empty_drawing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    read_drawing_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    take_shown_messages();
    if (store.object_count > 0) fuzz::draw_drawing();
    // The drawing is emptied within the input that read it (the next one
    // starts from an empty drawing all the same): what an input allocates is
    // freed before it ends, so that libFuzzer does not take every input that
    // leaves its records behind for a leak and run it a second time.
    fuzz::empty_drawing();
    return 0;
}
