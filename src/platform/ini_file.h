#pragma once
// INI files as Windows reads and writes them: sections and keys compared
// without regard to case, defaults returned literally, Windows-1252 on disk,
// and writes that leave every other line of the file as it was.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zk {

// Blanks and tabs around the text dropped, as the file drops them.
std::string_view trim_ini_text(std::string_view text);
// Blanks around the name dropped, ASCII and Latin-1 letters without regard to
// case, as the file compares keys and sections.
std::string fold_ini_name(std::string_view name);

class IniFile {
public:
    // Loads the file when it exists; a missing or unreadable file reads as empty.
    explicit IniFile(std::string path);
    // Saves unsaved writes, ignoring failure; callers that care call update_file.
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    std::string read_string(std::string_view section, std::string_view key,
                            const std::string& default_value) const;
    // Decimal, "0x" or "$" hexadecimal; anything else gives the default.
    int64_t read_integer(std::string_view section, std::string_view key, int64_t default_value) const;
    // Non-zero integer is true; a value that is no integer gives the default.
    bool read_bool(std::string_view section, std::string_view key, bool default_value) const;

    void write_string(std::string_view section, std::string_view key, std::string_view value);
    void write_integer(std::string_view section, std::string_view key, int64_t value);
    void write_bool(std::string_view section, std::string_view key, bool value);

    bool section_exists(std::string_view section) const;
    bool value_exists(std::string_view section, std::string_view key) const;
    std::vector<std::string> read_section_keys(std::string_view section) const;
    std::vector<std::string> read_sections() const;
    void erase_section(std::string_view section);
    void delete_key(std::string_view section, std::string_view key);

    // Writes the whole file atomically (CRLF, Windows-1252); false when it
    // cannot, with the old file left in place.
    bool update_file();

private:
    // One line of a section: a key with its value, or a line kept verbatim
    // (comment, blank, anything without '=').
    struct Line {
        std::string text;
        bool is_entry = false;
        std::string key;
        std::string folded_key;
        std::string value;
    };
    struct Section {
        std::string header;
        std::string name;
        std::string folded_name;
        std::vector<Line> lines;
        // Folded key -> the line of its first entry (the one that counts).
        // Rebuilt when next asked after lines were taken out (stale), so that
        // taking out many keys costs one rebuild, not one each.
        mutable std::unordered_map<std::string, size_t> first_entry;
        mutable bool index_stale = false;

        void index_entry(size_t line);
        const std::unordered_map<std::string, size_t>& entry_index() const;
    };

    void parse(std::string_view text);
    const Section* find_section(std::string_view section) const;
    Section* find_section(std::string_view section);
    static const Line* find_entry(const Section& section, std::string_view key);
    void add_section(Section section);
    const std::unordered_map<std::string, size_t>& section_index() const;

    std::string path_;
    std::vector<std::string> preamble_;  // lines before the first section
    std::vector<Section> sections_;
    // Folded name -> the first section of that name (the one that counts);
    // stale after sections were taken out, rebuilt when next asked.
    mutable std::unordered_map<std::string, size_t> first_section_;
    mutable bool sections_stale_ = false;
    bool modified_ = false;
};

}  // namespace zk
