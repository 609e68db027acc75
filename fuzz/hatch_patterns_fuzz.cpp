// libFuzzer target: hatch patterns read from an arbitrary "Schraffur.ini".
// A pattern saved and read back must be the pattern that was saved.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "annotation/hatch_patterns.h"
#include "fuzz_support.h"
#include "model/settings/list_helpers.h"
#include "platform/ini_file.h"

using namespace zk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the decimal separator the lists are written with.
    list_helpers.decimal_separator = (data[0] & 1) ? ',' : '.';
    const std::string in = fuzz::scratch_file("Schraffur.ini");
    const std::string out = fuzz::scratch_file("Gespeichert.ini");
    fuzz::write_file(in, fuzz::as_text(data + 1, size - 1));

    // The first listed name, as the pattern list offers it.
    std::string name = "Muster";
    {
        const IniFile ini(in);
        const std::vector<std::string> names = ini.read_section_keys("Schraffur-Namen");
        if (!names.empty() && !names.front().empty()) name = names.front();
    }
    TMBSchraffur loaded = create_hatch_pattern();
    set_hatch_ini_file(loaded, in);
    if (!load_hatch_pattern(loaded, name)) return 0;

    // Spacings are written with two decimals: a pattern saved once reads back
    // as itself from then on.
    std::filesystem::remove(out);
    set_hatch_ini_file(loaded, out);
    fuzz::require(save_hatch_pattern(loaded), "saving failed");
    TMBSchraffur first = create_hatch_pattern();
    set_hatch_ini_file(first, out);
    fuzz::require(load_hatch_pattern(first, loaded.Name), "the saved pattern does not load");
    fuzz::require(first.Name == loaded.Name, "the saved pattern reads back under another name");

    std::filesystem::remove(out);
    fuzz::require(save_hatch_pattern(first), "saving again failed");
    TMBSchraffur second = create_hatch_pattern();
    set_hatch_ini_file(second, out);
    fuzz::require(load_hatch_pattern(second, first.Name), "the pattern saved again does not load");
    fuzz::require(second == first, "the saved pattern reads back different");
    return 0;
}
