// libFuzzer target: compiled macro programs (".MAK" files, one item a line)
// read from a file and run on a host without windows. Such a file comes from
// outside the compiler, so its items need not be what the compiler writes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "macro_fuzz_support.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_macro_target(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::scratch_file("run.mak");
    fuzz::write_file(path, fuzz::as_text(data, size));
    MacroProgram program;
    if (read_macro_program_file(path, program)) fuzz::run_macro_program(program);
    return 0;
}
