// libFuzzer target: a catalogue archive of arbitrary bytes unpacked into a
// folder of its own, as opening a symbol folder does. The first byte picks
// the kind (symbols or textures).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <QGuiApplication>

#include "fuzz_support.h"
#include "symbols/catalogue_archive.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application<QGuiApplication>(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int kind = data[0] & 1;
    static const std::string folder = fuzz::scratch_file("katalog");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    fuzz::write_file(folder + "/" + archive_name(kind), fuzz::as_text(data + 1, size - 1));
    const ArchiveResult r = auspacken(kind, folder);
    // Nothing may come out beside the folder: every entry stays inside it.
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::scratch_folder(), ignored))
        fuzz::require(entry.path().filename() == "katalog" || entry.path().filename().string().rfind("in.", 0) == 0,
                      "an archive entry left its folder");
    if (r.ok) fuzz::require(r.refused.empty(), "refused entries in an archive unpacked whole");
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
