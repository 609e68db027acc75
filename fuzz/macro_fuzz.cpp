// libFuzzer target: macro sources compiled and run on a host without
// windows. Each input is a source.

#include <cstddef>
#include <cstdint>
#include <string>

#include <QString>

#include "macro_fuzz_support.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_macro_target(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const MacroProgram program = compile_macro_source(QString::fromUtf8(text.data(), qsizetype(text.size())));
    fuzz::require(program.items.size() >= 2 && program.items[program.items.size() - 1] == "#",
                  "the program list does not end with its markers");
    fuzz::run_macro_program(program);
    return 0;
}
