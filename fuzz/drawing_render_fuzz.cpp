// libFuzzer target: a drawing read from arbitrary bytes and then drawn onto
// a picture, once as a whole sheet and once zoomed in, as the window and the
// preview draw it (what a file asks the renderer to allocate shows here).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QApplication>
#include <QImage>

#include "files/drawing_reader.h"
#include "fuzz_support.h"
#include "model/object_store.h"
#include "model/state.h"
#include "model/view_transform.h"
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

namespace {

void draw_drawing() {
    constexpr int side = 96;
    QImage image(side, side, QImage::Format_RGB32);
    const double sheet = std::max(state.sheet.sheet_width, state.sheet.sheet_height) / double(side);
    const ViewTransform views[] = {
        ViewTransform{sheet > 0 ? sheet : 1, double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)},
        ViewTransform{0.05, double(state.sheet.sheet_origin_x) + 20, double(state.sheet.sheet_origin_y) + 20},
    };
    for (const ViewTransform& view : views) {
        image.fill(Qt::white);
        QtCanvas canvas(image, DrawTarget::back_buffer);
        RenderContext rc(canvas, view, side, side, {0, 0, side, side}, state.sheet.drawing_scale);
        draw_objects(rc, 0, store.object_count);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    read_drawing_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    take_shown_messages();
    if (store.object_count > 0) draw_drawing();
    // The drawing is emptied within the input that read it (the next one
    // starts from an empty drawing all the same): what an input allocates is
    // freed before it ends, so that libFuzzer does not take every input that
    // leaves its records behind for a leak and run it a second time.
    fuzz::empty_drawing();
    return 0;
}
