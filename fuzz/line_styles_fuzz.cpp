// libFuzzer target: the user line styles read from an arbitrary "Linien.ini".
// What is saved must read back as the styles that were saved.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "model/settings/line_styles_file.h"
#include "model/settings/list_helpers.h"
#include "platform/message.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Names the file cannot hold are refused with a message box.
    set_message_headless(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    list_helpers.decimal_separator = (data[0] & 1) ? ',' : '.';
    const std::string in = fuzz::scratch_file("Linien.ini");
    const std::string out = fuzz::scratch_file("Gespeichert.ini");
    fuzz::write_file(in, fuzz::as_text(data + 1, size - 1));

    UserLineStyles styles = start_user_line_styles();
    const bool read = read_line_styles_file(styles, in);
    take_shown_messages();
    if (!read) return 0;
    // The save rewrites the whole file: the previous input's file would only
    // be read and thrown away.
    std::filesystem::remove(out);
    const bool written = write_line_styles_file(styles, out);
    take_shown_messages();
    if (!written) return 0;  // a name the file cannot hold: refused, as it should be
    // Lengths are written with two decimals (past seven digits in the
    // exponent form): styles saved once read back as themselves from then on.
    UserLineStyles first = start_user_line_styles();
    fuzz::require(read_line_styles_file(first, out), "the saved file does not read");
    fuzz::require(write_line_styles_file(first, out), "saving again failed");
    UserLineStyles second = start_user_line_styles();
    fuzz::require(read_line_styles_file(second, out), "the file saved again does not read");
    fuzz::require(second == first, "the saved styles read back different");
    take_shown_messages();
    return 0;
}
