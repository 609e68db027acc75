/*
 * Keeps hatch patterns as sections of an INI file and turns them into pattern records and back. A
 * list section holds the pattern names as keys, and each pattern has a section of its own with one
 * angle list and, per direction, four parallel lists with one item per line. Loading starts from
 * default arrays and lays the parsed items over them, then limits what it stores; saving writes
 * the record's values as they stand. Both need the record's file path set first and apply the same
 * name rule. The shared current pattern is handed out at the end.
 */
#include "annotation/hatch_patterns.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "model/settings/ini_names.h"
#include "model/settings/list_helpers.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/ini_file.h"
#include "platform/message.h"

namespace zk {

HatchPatternsState hatch_patterns;

namespace {

// These section and key texts are the stored format: after a change to one, load_hatch_pattern no
// longer finds the values of files already written and takes the defaults.
constexpr const char* sec_names = "Schraffur-Namen";
constexpr const char* key_scale = "Masstab";
constexpr const char* key_angles = "Richtung";
constexpr const char* key_active = "Aktiv";
constexpr const char* key_spacing = "Abstand";
constexpr const char* key_style = "Art";
constexpr const char* key_pen = "Stiftdicke";
constexpr const char* standard_pattern_name = "Windows-Standard 1";

// Item 0 belongs to direction 1. The list serves both new records and sections whose angle list is
// missing or short.
constexpr std::array<int32_t, 6> default_angles{0, 45, 90, 135, 30, 60};
// What a pattern section without the key reads.
constexpr std::array<double, 5> default_spacings{1.5, 5, 5, 5, 5};
// Chosen by line and alike for each direction, whereas reset_hatch_pattern chooses pens by
// direction.
constexpr std::array<int32_t, 5> default_pens{1, 0, 0, 0, 0};

// At most `max_chars` characters of a UTF-8 text.
std::string cut_to_chars(const std::string& text, size_t max_chars) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only the others are counted and a
        // cut falls in front of one. With a limit of 2, "aäb" stops at the "b" and returns the
        // three bytes of "aä".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == max_chars) return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

// Parses a ';' list into `out` (prefilled with the defaults). An item that is
// no number ends the list: the items before it are kept, the rest keep their
// defaults. Patterns are read while shapes are painted, where nothing may throw.
template <class T, class Parser>
void parse_list_keeping_defaults(const std::string& text, std::span<T> out, Parser parser) {
    // With the default angles, "10;x;60" gives 10, 45, 90, 135, 30, 60: the 60 after the bad item
    // is not reached, and the last 60 is the default.
    try {
        parser(text, out);
    } catch (const ConversionError&) {
        // the elements stored before the bad item stand
    }
}

// Neither read nor written here; it is named so that the name check can keep patterns from taking
// this section.
constexpr const char* sec_file = "Schraffuren";
constexpr IniNameTexts pattern_name_texts{"Schraffur-Name", "Eine Schraffur hat keinen Namen.", "Schraffuren"};

std::string numbered_key(const char* stem, int d) { return stem + std::to_string(d); }

}  // namespace

std::array<TSchraffurRichtung, 7> TMBSchraffur::default_directions() {
    std::array<TSchraffurRichtung, 7> dirs{};
    // Records count directions from 1 and the defaults from 0, so direction 4 takes item 3, which
    // is 135 degrees.
    for (int d = 1; d <= hatch_direction_count; ++d) dirs[size_t(d)].Winkel = default_angles[size_t(d - 1)];
    return dirs;
}

TMBSchraffur create_hatch_pattern() { return TMBSchraffur{}; }

void reset_hatch_pattern(TMBSchraffur& pattern, const std::string& name) {
    // Copied out first, because the assignment below replaces the whole record, path included.
    const std::string file = pattern.IniDatei;
    pattern = TMBSchraffur{};
    pattern.Name = cut_to_chars(name, hatch_name_max_chars);
    pattern.IniDatei = file;
    for (int d = 1; d <= hatch_direction_count; ++d) {
        const uint8_t pen = uint8_t(std::min(d - 1, 3));
        for (int j = 1; j <= hatch_line_count; ++j) pattern.Richtung[size_t(d)].Linien[size_t(j)].Stiftdicke = pen;
    }
}

void set_hatch_ini_file(TMBSchraffur& pattern, const std::string& path) { pattern.IniDatei = path; }

bool load_hatch_pattern(TMBSchraffur& pattern, const std::string& name) {
    if (pattern.IniDatei.empty() || name.empty()) return false;
    const IniFile ini(pattern.IniDatei);
    // One rule for loading and saving: a name that saving refuses (it cannot
    // be a section of the file) names no pattern of the file either, and
    // reads as a name that is not listed.
    const bool holdable = ini_name_fault(name, pattern_name_texts, {sec_names, sec_file}).empty();
    // Names are listed as keys with empty values, so the key's presence is tested and not its
    // text. The fallback is not looked up: if its section is missing too, the reads below yield
    // defaults.
    const std::string read_name = holdable && ini.value_exists(sec_names, name) ? name : standard_pattern_name;
    const std::string& sec = read_name;

    // After a fallback the record carries the standard name, so a later save goes to that section
    // and not to the name asked for. The result is still true; comparing the names shows the
    // difference.
    pattern.Name = cut_to_chars(read_name, hatch_name_max_chars);
    pattern.Masstab = uint8_t(ini.read_integer(sec, key_scale, 0));

    std::array<int32_t, 6> angles = default_angles;
    parse_list_keeping_defaults<int32_t>(ini.read_string(sec, key_angles, ""), angles,
                                         [](const std::string& t, std::span<int32_t> o) { parse_int_list(t, o); });
    for (int d = 1; d <= hatch_direction_count; ++d) {
        auto& dir = pattern.Richtung[size_t(d)];
        dir.Winkel = angles[size_t(d - 1)];

        // Set up afresh for each direction, so that a missing key takes the defaults and not the
        // values of the direction before.
        std::array<int32_t, 5> active{};
        std::array<double, 5> spacing = default_spacings;
        std::array<int32_t, 5> style{};
        std::array<int32_t, 5> pen = default_pens;
        auto ints = [](const std::string& t, std::span<int32_t> o) { parse_int_list(t, o); };
        parse_list_keeping_defaults<int32_t>(ini.read_string(sec, numbered_key(key_active, d), ""), active, ints);
        parse_list_keeping_defaults<double>(ini.read_string(sec, numbered_key(key_spacing, d), ""), spacing,
                                            [](const std::string& t, std::span<double> o) { parse_float_list(t, o); });
        parse_list_keeping_defaults<int32_t>(ini.read_string(sec, numbered_key(key_style, d), ""), style, ints);
        parse_list_keeping_defaults<int32_t>(ini.read_string(sec, numbered_key(key_pen, d), ""), pen, ints);

        for (int j = 1; j <= hatch_line_count; ++j) {
            auto& line = dir.Linien[size_t(j)];
            const size_t i = size_t(j - 1);
            line.Aktiv = uint8_t(active[i]);
            // A spacing of zero or less would give a family that never ends.
            line.Abstand = (std::isfinite(spacing[i]) && spacing[i] > 0) ? spacing[i] : default_spacings[i];
            // The limits keep the indexes within the style and pen ranges of the record: a stored
            // style of 40 becomes 31.
            line.Art = std::min(uint8_t(style[i]), hatch_max_style_index);
            line.Stiftdicke = std::min(uint8_t(pen[i]), uint8_t(pen_count - 1));
        }
    }
    return true;
}

std::string hatch_pattern_name_fault(const std::string& name) {
    // load_hatch_pattern makes the same check with the same arguments; the two must change
    // together, or a name could be saved that loading then refuses.
    return ini_name_fault(name, pattern_name_texts, {sec_names, sec_file});
}

bool save_hatch_pattern(const TMBSchraffur& pattern) {
    if (pattern.IniDatei.empty()) return false;
    // The name is a key of the list and a section of its own: one the file
    // cannot hold would save and then read back as another pattern.
    if (const std::string fault = hatch_pattern_name_fault(pattern.Name); !fault.empty()) {
        show_message(fault + "\rDie Schraffur wurde nicht gespeichert.");
        return false;
    }
    IniFile ini(pattern.IniDatei);
    const std::string& sec = pattern.Name;
    // The key alone is the entry, and loading finds the pattern by it; without it the section
    // written below would never be read under this name.
    ini.write_string(sec_names, pattern.Name, "");
    ini.write_integer(sec, key_scale, pattern.Masstab);
    std::array<int32_t, 6> angles{};
    for (int d = 1; d <= hatch_direction_count; ++d) angles[size_t(d - 1)] = pattern.Richtung[size_t(d)].Winkel;
    ini.write_string(sec, key_angles, format_int_list(std::span<const int32_t>(angles)));
    for (int d = 1; d <= hatch_direction_count; ++d) {
        const auto& dir = pattern.Richtung[size_t(d)];
        std::array<uint8_t, 5> active{}, style{}, pen{};
        std::array<double, 5> spacing{};
        for (int j = 1; j <= hatch_line_count; ++j) {
            const auto& line = dir.Linien[size_t(j)];
            const size_t i = size_t(j - 1);
            active[i] = line.Aktiv;
            spacing[i] = line.Abstand;
            style[i] = line.Art;
            pen[i] = line.Stiftdicke;
        }
        ini.write_string(sec, numbered_key(key_active, d), format_int_list(std::span<const uint8_t>(active)));
        ini.write_string(sec, numbered_key(key_spacing, d), format_float_list(std::span<const double>(spacing)));
        ini.write_string(sec, numbered_key(key_style, d), format_int_list(std::span<const uint8_t>(style)));
        ini.write_string(sec, numbered_key(key_pen, d), format_int_list(std::span<const uint8_t>(pen)));
    }
    return ini.update_file();
}

// Works by erasing the section and writing the remaining keys back with empty values, so it suits
// only sections whose keys carry no values. Writing the file is left to the caller.
bool remove_ini_list_entry(IniFile& ini, const std::string& section, const std::string& key) {
    const std::vector<std::string> keys = ini.read_section_keys(section);
    size_t found = keys.size();
    // Stops at the first match; found equal to the number of keys means none, which also covers an
    // empty section.
    for (size_t i = 0; i < keys.size() && found == keys.size(); ++i)
        if (same_ini_name(keys[i], key)) found = i;
    if (found == keys.size()) return false;
    ini.erase_section(section);
    for (size_t i = 0; i < keys.size(); ++i)
        if (i != found) ini.write_string(section, keys[i], "");
    return true;
}

void delete_hatch_pattern(const TMBSchraffur& pattern, const std::string& name) {
    if (pattern.IniDatei.empty() || name.empty()) return;
    IniFile ini(pattern.IniDatei);
    // A name that is not listed ends the call here, before a section is erased or the file
    // written.
    if (!remove_ini_list_entry(ini, sec_names, name)) return;
    for (int d = 1; d <= hatch_direction_count; ++d) {
        const std::string muster = name + "_Muster" + std::to_string(d);
        ini.erase_section(muster);
        for (int j = 1; j <= hatch_line_count; ++j) ini.erase_section(muster + "_Linie" + std::to_string(j));
    }
    ini.update_file();
}

TMBSchraffur* get_hatch_pattern() {
    // The flag is set only when there is a pattern to hand out. The pointer remains owned by
    // hatch_patterns, so callers must not delete it or use it after the pattern is replaced.
    if (hatch_patterns.hatch_pattern) hatch_patterns.hatch_pattern_loaded = 1;
    return hatch_patterns.hatch_pattern.get();
}

}  // namespace zk
