// libFuzzer target: dimension settings files (".zkb") on arbitrary text.
// What is read, written again, must read back as itself.

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/dimension_settings_file.h"
#include "fuzz_support.h"

using namespace zk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The font list of the dialog: a few fonts, or none.
    const int font_count = size > 0 ? data[0] % 8 : 0;
    DimensionDialogValues values;
    if (!parse_dimension_settings_file(fuzz::as_text(data, size), font_count, values)) return 0;
    const std::string written = format_dimension_settings_file(values);
    DimensionDialogValues again;
    fuzz::require(parse_dimension_settings_file(written, font_count, again), "a written file does not read");
    fuzz::require(format_dimension_settings_file(again) == written, "a written file reads back different");
    return 0;
}
