// libFuzzer target: the preview picture in a drawing file's header, as the
// open dialog shows it, on arbitrary bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include <QGuiApplication>

#include "files/document_files.h"
#include "fuzz_support.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application<QGuiApplication>(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = fuzz::scratch_file("vorschau.zkz");
    fuzz::write_file(file, fuzz::as_text(data, size));
    if (const auto picture = read_preview_picture(file)) fuzz::require(!picture->isNull(), "a preview without picture");
    return 0;
}
