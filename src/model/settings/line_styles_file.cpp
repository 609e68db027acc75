/*
 * Loads and saves the user line styles as an INI file. One section lists the style names as its
 * keys, and each name is in turn a section holding that style's six lengths, which is why names
 * must be unique as the file compares them. Reading depends on an exact version match; writing
 * checks all names first and then rebuilds the file from the array.
 */
#include "model/settings/line_styles_file.h"

#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "model/settings/ini_names.h"
#include "model/settings/list_helpers.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/message.h"

namespace zk {

namespace {

constexpr const char* sec_lines = "Linien";
// Reserved as a style name: its lengths key would otherwise land in this list and be read back as
// one more style.
constexpr const char* sec_names = "Namen";
constexpr const char* key_version = "Version";
constexpr const char* key_lengths = "Abstand";
constexpr const char* file_version = "1.03";
// Used when a style has no lengths entry and again when its text cannot be parsed. It must itself
// parse, because the second attempt has no handler of its own.
constexpr const char* default_lengths = "2,00;3,00;4,00;5,00;6,00;7,00;";

constexpr IniNameTexts style_name_texts{"Linienstil-Name", "Ein Linienstil hat keinen Namen.", "Linienstile"};

// Why a name cannot be a key of "Namen" and a section of its own; empty when it can.
std::string name_fault(std::string_view name) { return ini_name_fault(name, style_name_texts, {sec_names}); }

}  // namespace

UserLineStyles start_user_line_styles() {
    UserLineStyles styles;
    for (int s = 1; s <= user_line_style_count; ++s) styles[size_t(s)].name = "Selbstdefiniert " + std::to_string(s);
    return styles;
}

std::string line_styles_file_path() { return program_folder() + "/Linien.ini"; }

namespace {

bool has_ini_version(const IniFile& ini, const std::string& section, const std::string& key,
                     const std::string& expected) {
    // A missing key yields the fallback text, which differs from the expected number, so it counts
    // as a mismatch.
    return ini.read_string(section, key, "keine Version") == expected;
}

}  // namespace

bool check_ini_version(const std::string& file_name, const std::string& section, const std::string& key,
                       const std::string& expected) {
    if (file_name.empty()) return false;
    return has_ini_version(IniFile(file_name), section, key, expected);
}

// On false the styles are untouched, so the caller's start values survive.
bool read_line_styles_file(UserLineStyles& styles, const std::string& path) {
    if (path.empty()) return false;
    // The version and the styles from one reading of the file.
    const IniFile ini(path);
    if (!has_ini_version(ini, sec_lines, key_version, file_version)) return false;
    const std::vector<std::string> names = ini.read_section_keys(sec_names);
    // Too many names would run past the last slot, so the list is ignored as a whole; the result
    // is still true because the version matched.
    if (names.size() > static_cast<std::size_t>(user_line_style_count)) return true;
    for (std::size_t k = 0; k < names.size(); ++k) {
        // Slots start at 1 and follow the key order. A file with three names fills slots 1..3 and
        // leaves the others as passed in.
        TUserLineStyle& style = styles[k + 1];
        style.name = names[k];
        // Lengths missing from a short list are 0.
        std::array<double, 6> buffer{};
        try {
            parse_float_list(ini.read_string(names[k], key_lengths, default_lengths), buffer);
        } catch (const ConversionError&) {
            // Clears whatever the failed parse may have stored before the defaults go in.
            buffer = {};
            parse_float_list(default_lengths, buffer);
        }
        style.total_length = 0;
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            // Only rounds, so 2.6 becomes 3; the limits of 0..100 are applied in
            // set_user_line_styles.
            style.lengths[i] = std::nearbyint(buffer[i]);
            style.total_length += style.lengths[i];
        }
        style.length_count = 6;
    }
    return true;
}

// Skips the given slot, so a style may keep its own name or change only what the folding ignores.
std::string line_style_name_fault(const UserLineStyles& styles, int slot, const std::string& name) {
    if (std::string fault = name_fault(name); !fault.empty()) return fault;
    const std::string key = fold_ini_name(name);
    for (int s = 1; s <= user_line_style_count; ++s)
        if (s != slot && fold_ini_name(styles[size_t(s)].name) == key)
            return "Der Linienstil-Name \"" + name + "\" ist schon vergeben.";
    return {};
}

bool write_line_styles_file(const UserLineStyles& styles, const std::string& path) {
    if (path.empty()) return false;
    for (int s = 1; s <= user_line_style_count; ++s) {
        const std::string& name = styles[size_t(s)].name;
        std::string fault = name_fault(name);
        // Comparing with earlier slots alone covers each pair once: slot 5 is checked against
        // 1..4.
        for (int other = 1; other < s && fault.empty(); ++other)
            if (same_ini_name(styles[size_t(other)].name, name))
                fault = "Der Linienstil-Name \"" + name + "\" kommt mehrfach vor.";
        if (!fault.empty()) {
            show_message(fault + "\rDie Linienstile wurden nicht gespeichert.");
            return false;
        }
    }

    // Rewritten whole, so that renamed styles leave no section behind; the
    // old file stays until the new one is complete.
    IniFile ini(path);
    for (const std::string& section : ini.read_sections()) ini.erase_section(section);
    ini.write_string(sec_lines, key_version, file_version);
    // Written in slot order because the reader assigns slots by key position; it uses only the
    // keys of this section.
    for (int s = 1; s <= user_line_style_count; ++s) ini.write_string(sec_names, styles[size_t(s)].name, "");
    for (int s = 1; s <= user_line_style_count; ++s)
        ini.write_string(styles[size_t(s)].name, key_lengths, format_float_list(styles[size_t(s)].lengths));
    // A failed write is reported here, unlike an empty path, which returns false without a
    // message.
    if (ini.update_file()) return true;
    show_message("Die Datei \"Linien.ini\" konnte nicht geschrieben werden.");
    return false;
}

}  // namespace zk
