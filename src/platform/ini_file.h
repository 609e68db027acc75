#pragma once
// INI files as Windows reads and writes them: sections and keys compared
// without regard to case, defaults returned literally, Windows-1252 on disk,
// and writes that leave every other line of the file as it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// Blanks and tabs around the text dropped, as the file drops them.
std::string_view trim_ini_text(std::string_view text);
// Blanks around the name dropped, ASCII and Latin-1 letters without regard to
// case, as the file compares keys and sections.
std::string fold_ini_name(std::string_view name);
// Whether two names are the same to the file (fold_ini_name of both equal),
// without building either.
bool same_ini_name(std::string_view a, std::string_view b);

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
    // A stretch of text_. The lines read keep their bytes where the file had
    // them; a line written later is added at the end. One buffer for the whole
    // file instead of a few strings per line.
    struct Span {
        std::size_t begin = 0;
        std::size_t size = 0;
    };
    // One line of a section: a key with its value, or a line kept verbatim
    // (comment, blank, anything without '=').
    struct Line {
        Span text;
        bool is_entry = false;
        Span key;    // trimmed, as spelled in the file
        Span value;  // trimmed
    };
    // Positions (of lines or sections) by the folded name at each, the first
    // of a name kept: open addressing, each slot with the hash of its name so
    // that names are compared only where the hashes agree. Short lists are
    // searched in order; the index of a long one is built when first asked,
    // kept up to date while names are added, and dropped when names are taken
    // out (rebuilt when next asked, so that taking out many costs one rebuild,
    // not one each). NameAt gives the name at a position, null where a line
    // holds none.
    struct NameIndex {
        struct Slot {
            std::size_t position = 0;  // + 1; 0 marks a free slot
            std::size_t hash = 0;
        };
        std::vector<Slot> table;
        std::size_t used = 0;
        bool built = false;

        void drop();
        template <class NameAt>
        void add(const IniFile& file, std::size_t position, std::size_t hash, NameAt name_at);
        // The first of `count` positions named `name` (npos when none).
        template <class NameAt>
        std::size_t first(const IniFile& file, std::size_t count, std::string_view name, NameAt name_at);
    };
    struct Section {
        Span header;
        Span name;
        std::vector<Line> lines;
        mutable NameIndex entries;
    };

    std::string_view text(Span span) const { return std::string_view(text_).substr(span.begin, span.size); }
    void parse();
    std::size_t section_position(std::string_view name) const;
    const Section* find_section(std::string_view section) const;
    static auto key_at(const Section& section);
    std::size_t entry_position(const Section& section, std::string_view key) const;
    const Line* find_entry(const Section& section, std::string_view key) const;
    void add_section(Span header, Span name);

    std::string path_;
    std::string text_;            // every line's bytes, UTF-8
    std::vector<Span> preamble_;  // lines before the first section
    std::vector<Section> sections_;
    mutable NameIndex section_index_;
    bool modified_ = false;
};

}  // namespace zk
