// libFuzzer target: the text editor's rich-text reader on arbitrary bytes.
// Whatever it reads, written again, must read back as the same text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/rtf_text.h"
#include "fuzz_support.h"

using namespace zk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    RtfText text;
    read_rtf_text(in, text, 300);
    const std::string written = write_rtf_text(text);
    RtfText again;
    fuzz::require(read_rtf_text(written, again), "what was written does not read as whole rich text");
    fuzz::require(again == text, "the written text reads back different");
    return 0;
}
