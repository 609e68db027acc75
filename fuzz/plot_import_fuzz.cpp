// libFuzzer target: a plot file of arbitrary bytes imported as the menu's
// plot import does (drawn into a metafile object at the sheet's corner), then
// the drawing drawn at a window's size, which plays that metafile.

#include <cstddef>
#include <cstdint>
#include <string>

#include <QApplication>

#include "exchange/plot_import.h"
#include "fuzz_support.h"
#include "model/settings/message_texts.h"
#include "platform/message.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application<QApplication>(argc, argv);
    set_message_headless(true);
    load_message_texts();
    restore_fresh_store();
    fuzz::empty_drawing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = fuzz::scratch_file("in.plt");
    fuzz::write_file(file, fuzz::as_text(data, size));
    if (import_plot_file(file) > 0) fuzz::draw_drawing();
    take_shown_messages();
    fuzz::empty_drawing();
    return 0;
}
