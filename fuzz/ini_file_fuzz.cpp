// libFuzzer target: the INI reader on arbitrary bytes. What it saves must
// read back with the same sections, keys and values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "platform/ini_file.h"

using namespace zk;

namespace {

using Entries = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

Entries entries_of(const IniFile& ini) {
    Entries all;
    for (const std::string& section : ini.read_sections()) {
        auto& keys = all.emplace_back(section, std::vector<std::pair<std::string, std::string>>{}).second;
        for (const std::string& key : ini.read_section_keys(section))
            keys.emplace_back(key, ini.read_string(section, key, "\x01missing"));
    }
    return all;
}

bool has_line_break(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::scratch_file("fuzz.ini");
    fuzz::write_file(path, fuzz::as_text(data, size));
    Entries before;
    {
        IniFile ini(path);
        before = entries_of(ini);
        // A write into the file keeps everything else; the first section's
        // first key is rewritten with the value it has. (Not where a name or
        // the value holds a line break: writes make texts single-line, so
        // such a section or key is not found by its own name and a second is
        // added, and such a value changes.)
        if (!before.empty() && !before.front().second.empty()) {
            const std::string& section = before.front().first;
            const auto& [key, value] = before.front().second.front();
            if (!has_line_break(section) && !has_line_break(key) && !has_line_break(value)) ini.write_string(section, key, value);
        }
        fuzz::require(ini.update_file(), "the file could not be written");
    }
    const IniFile again(path);
    fuzz::require(entries_of(again) == before, "sections, keys or values differ after saving");
    return 0;
}
