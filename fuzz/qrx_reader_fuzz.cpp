// libFuzzer target: the QRX reader on arbitrary bytes, opened and then merged.

#include "exchange_fuzz_support.h"
#include "exchange/qrx_file.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_exchange_reader(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::open_and_merge(data, size, [](std::string_view bytes) { read_qrx_bytes(bytes, std::string()); });
    return 0;
}
