// libFuzzer target: a colour palette file (".ZKP") of arbitrary bytes, read,
// written back and read again: the same colours come back.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <QGuiApplication>

#include "fuzz_support.h"
#include "mainwindow/colour_palette.h"

using namespace zk;

// Bytes that are no palette, and a palette that cannot be written, end the input without a
// failure. What was written must load again, and its colours are compared by position with those
// first read.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application<QGuiApplication>(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = fuzz::scratch_file("in.zkp"), again = fuzz::scratch_file("again.zkp");
    fuzz::write_file(file, fuzz::as_text(data, size));
    const auto colours = read_palette_file(file);
    if (!colours) return 0;
    fuzz::require(colours->size() <= 45, "more colours than a palette holds");
    // Slot 0 keeps its default and colour k goes to slot k + 1, so 45 colours end at slot 45; the
    // size check above keeps the copy within the array.
    std::array<TColor, 46> entries{};
    for (size_t k = 0; k < colours->size(); ++k) entries[k + 1] = (*colours)[k];
    if (write_palette_file(again, entries)) {
        const auto back = read_palette_file(again);
        fuzz::require(back.has_value(), "a written palette that does not read back");
        for (size_t k = 0; k < colours->size() && back && k < back->size(); ++k)
            fuzz::require((*back)[k] == (*colours)[k], "a colour changed on the way");
    }
    return 0;
}
