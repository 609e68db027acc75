// libFuzzer target: the DVG import on arbitrary bytes, opened and then merged.

#include "exchange_fuzz_support.h"
#include "exchange/dvg_import.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_exchange_reader(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::open_and_merge(data, size, [](std::string_view bytes) { import_dvg_bytes(bytes); });
    return 0;
}
