// libFuzzer target: the symbol converter on an older symbol file of
// arbitrary bytes (".SY2" or ".DET" by the first byte), written as a symbol
// of the current format and read back.

#include <cstddef>
#include <cstdint>
#include <string>

#include <QApplication>

#include "fuzz_support.h"
#include "model/edits/undo.h"
#include "model/settings/message_texts.h"
#include "platform/message.h"
#include "symbols/symbol_converter.h"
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
    static const std::string sy2 = fuzz::scratch_file("in.SY2"), det = fuzz::scratch_file("in.DET");
    static const std::string target = fuzz::scratch_file("in.ZKS");
    const std::string& source = (data[0] & 1) ? det : sy2;
    fuzz::write_file(source, fuzz::as_text(data + 1, size - 1));
    if (convert_symbol_file(source, target)) {
        // What the converter wrote is a symbol file the reader takes whole.
        begin_undo_step();
        const SymbolReadResult r = insert_symbol_file(target);
        fuzz::require(r.status == SymbolReadStatus::ok, "a converted symbol that does not read back");
    }
    take_shown_messages();
    fuzz::empty_drawing();
    return 0;
}
