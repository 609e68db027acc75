// libFuzzer target: a symbol file read from arbitrary bytes into an empty
// drawing, its preview decoded, the objects it made drawn at a window's size
// and written back as a symbol. The first byte picks the extension, and with
// it the header the reader expects.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QApplication>

#include "fuzz_support.h"
#include "model/edits/undo.h"
#include "model/settings/message_texts.h"
#include "platform/message.h"
#include "symbols/symbol_file.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application<QApplication>(argc, argv);
    set_message_headless(true);
    load_message_texts();
    restore_fresh_store();
    set_decoded_picture_budget(8 << 20);
    fuzz::empty_drawing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static constexpr std::string_view extensions[] = {".ZKS", ".DET", ".SY1", ".SY2", ".TMP"};
    const std::string_view ext = extensions[data[0] % 5];
    const std::string_view bytes = fuzz::as_text(data + 1, size - 1);
    symbol_preview_of(bytes, ext);
    begin_undo_step();
    const SymbolReadResult r = insert_symbol_bytes(bytes, ext);
    if (r.objects_created > 0) {
        fuzz::draw_drawing();
        render_symbol_preview();
        symbol_bytes_of_selection(r.scale);
    }
    take_shown_messages();
    fuzz::empty_drawing();
    return 0;
}
