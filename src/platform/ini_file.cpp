#include "platform/ini_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/codepage.h"
#include "platform/folders.h"

namespace zk {

// Plain loops rather than the set searches of string_view: those search the
// set for every byte they pass, and every name and value of a file passes here.
std::string_view trim_ini_text(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t first = 0, end = text.size();
    while (first < end && blank(text[first])) ++first;
    if (first == end) return {};
    while (blank(text[end - 1])) --end;
    return text.substr(first, end - first);
}

namespace {

// Case fold over ASCII and Latin-1, so that "Ä" and "ä" name the same key.
// Works on the UTF-8 bytes: U+00C0..U+00DE are C3 80..C3 9E and their small
// letters lie 0x20 higher; C3 is never a continuation byte. Gives the folded
// bytes one by one, so that names are compared and hashed without copies;
// a table per kind of byte, as every name of a file passes through here.
struct FoldTables {
    std::array<unsigned char, 256> plain{};     // a byte on its own
    std::array<unsigned char, 256> after_c3{};  // the byte after a C3
    constexpr FoldTables() {
        for (int c = 0; c < 256; ++c) {
            plain[size_t(c)] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
            // 0x97: "×" has no small letter
            after_c3[size_t(c)] = static_cast<unsigned char>(c >= 0x80 && c <= 0x9E && c != 0x97 ? c + 0x20 : c);
        }
    }
};
constexpr FoldTables fold_tables;

class FoldedBytes {
public:
    explicit FoldedBytes(std::string_view name) : name_(trim_ini_text(name)) {}
    std::string_view name() const { return name_; }
    std::size_t size() const { return name_.size(); }  // folding keeps the length
    bool done() const { return at_ == name_.size(); }
    unsigned char next() {
        const auto c = static_cast<unsigned char>(name_[at_++]);
        const bool after_c3 = after_c3_;
        after_c3_ = !after_c3 && c == 0xC3 && at_ < name_.size();
        return after_c3 ? fold_tables.after_c3[c] : fold_tables.plain[c];
    }

private:
    std::string_view name_;
    std::size_t at_ = 0;
    bool after_c3_ = false;
};

std::size_t folded_hash(std::string_view name) {
    // FNV-1a
    std::uint64_t hash = 14695981039346656037ull;
    for (FoldedBytes bytes(name); !bytes.done();) hash = (hash ^ bytes.next()) * 1099511628211ull;
    return static_cast<std::size_t>(hash);
}

}  // namespace

std::string fold_ini_name(std::string_view text) {
    FoldedBytes bytes(text);
    std::string out(bytes.size(), '\0');
    for (char& c : out) c = static_cast<char>(bytes.next());
    return out;
}

bool same_ini_name(std::string_view a, std::string_view b) {
    FoldedBytes left(a), right(b);
    if (left.size() != right.size()) return false;
    if (left.name() == right.name()) return true;  // mostly spelled alike
    while (!left.done())
        if (left.next() != right.next()) return false;
    return true;
}

namespace {

// Like Delphi's StrToIntDef: the whole value must be the number.
std::optional<int64_t> parse_integer(std::string_view text) {
    text = trim_ini_text(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    constexpr uint64_t max_positive = static_cast<uint64_t>(INT64_MAX);
    if (negative) {
        if (magnitude > max_positive + 1) return std::nullopt;
        return static_cast<int64_t>(0 - magnitude);
    }
    if (magnitude > max_positive) return std::nullopt;
    return static_cast<int64_t>(magnitude);
}


// Lists up to this long are searched in order; longer ones through an index.
constexpr std::size_t linear_search_limit = 4;
constexpr std::size_t no_position = std::string_view::npos;

// One line on disk per value: a line break inside a name or value becomes a
// blank. Copies only when there is one.
std::string_view single_line(std::string_view text, std::string& storage) {
    if (std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; })) return text;
    storage.assign(text);
    std::replace_if(storage.begin(), storage.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return storage;
}

}  // namespace

void IniFile::NameIndex::drop() {
    table.clear();
    used = 0;
    built = false;
}

template <class NameAt>
void IniFile::NameIndex::add(const IniFile& file, std::size_t position, std::size_t hash, NameAt name_at) {
    if ((used + 1) * 2 > table.size()) {
        // At most half full, so that a search always meets a free slot soon.
        const std::vector<Slot> old = std::move(table);
        table.assign(std::max<std::size_t>(32, old.size() * 2), Slot{});
        const std::size_t mask = table.size() - 1;
        for (const Slot& held : old) {
            if (held.position == 0) continue;
            std::size_t i = held.hash & mask;
            while (table[i].position != 0) i = (i + 1) & mask;
            table[i] = held;
        }
    }
    const std::string_view name = file.text(*name_at(position));
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (table[i].position == 0) {
            table[i] = {position + 1, hash};
            ++used;
            return;
        }
        if (table[i].hash == hash && same_ini_name(file.text(*name_at(table[i].position - 1)), name))
            return;  // the first of a name counts
    }
}

template <class NameAt>
std::size_t IniFile::NameIndex::first(const IniFile& file, std::size_t count, std::string_view name,
                                      NameAt name_at) {
    if (!built && count <= linear_search_limit) {
        for (std::size_t i = 0; i < count; ++i)
            if (const Span* at = name_at(i); at && same_ini_name(file.text(*at), name)) return i;
        return no_position;
    }
    if (!built) {
        drop();
        for (std::size_t i = 0; i < count; ++i)
            if (const Span* at = name_at(i)) add(file, i, folded_hash(file.text(*at)), name_at);
        built = true;
    }
    if (table.empty()) return no_position;
    const std::size_t hash = folded_hash(name);
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = hash & mask; table[i].position != 0; i = (i + 1) & mask)
        if (table[i].hash == hash && same_ini_name(file.text(*name_at(table[i].position - 1)), name))
            return table[i].position - 1;
    return no_position;
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    if (path_.empty()) return;
    // Read with the system's calls directly: a file object asks about the file
    // several times before it reads, and these files are read often (a hatch
    // pattern while painting, whenever the pattern changes).
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::string bytes;
    std::array<char, 16384> chunk;
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    text_ = cp1252_to_utf8(bytes);
    parse();
}

IniFile::~IniFile() {
    if (modified_) update_file();
}

namespace {

// The lines of a text one after the other, without their line breaks.
class LineReader {
public:
    explicit LineReader(std::string_view text, std::size_t at = 0) : text_(text), at_(at) {}
    bool done() const { return at_ >= text_.size(); }
    std::size_t position() const { return at_; }
    std::string_view next() {
        const std::size_t end = std::min(text_.find('\n', at_), text_.size());
        std::string_view line = text_.substr(at_, end - at_);
        at_ = end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        return line;
    }

private:
    std::string_view text_;
    std::size_t at_;
};

bool is_section_header(std::string_view line) { return trim_ini_text(line).starts_with('['); }

}  // namespace

void IniFile::parse() {
    const std::string_view all = text_;
    // The span of a part of `all`; an empty part may point anywhere.
    const auto span_of = [&all](std::string_view part) {
        return part.empty() ? Span{} : Span{static_cast<std::size_t>(part.data() - all.data()), part.size()};
    };
    // Every list is given its size before it is filled: one allocation each
    // instead of one per doubling.
    std::size_t section_count = 0;
    for (LineReader lines(all); !lines.done();) section_count += is_section_header(lines.next());
    sections_.reserve(section_count);

    for (LineReader lines(all); !lines.done();) {
        const std::string_view line = lines.next();
        const std::string_view content = trim_ini_text(line);
        if (content.starts_with('[')) {
            const std::string_view name = trim_ini_text(content.substr(1, content.find(']', 1) - 1));
            add_section(span_of(line), span_of(name));
            std::size_t line_count = 0;
            for (LineReader ahead(all, lines.position()); !ahead.done() && !is_section_header(ahead.next());)
                ++line_count;
            sections_.back().lines.reserve(line_count);
            continue;
        }
        if (sections_.empty()) {
            preamble_.push_back(span_of(line));
            continue;
        }
        Line entry;
        entry.text = span_of(line);
        const auto equals = line.find('=');
        if (!content.starts_with(';') && equals != std::string_view::npos) {
            const std::string_view key = trim_ini_text(line.substr(0, equals));
            if (!key.empty()) {
                entry.is_entry = true;
                entry.key = span_of(key);
                entry.value = span_of(trim_ini_text(line.substr(equals + 1)));
            }
        }
        sections_.back().lines.push_back(entry);
    }
}

void IniFile::add_section(Span header, Span name) {
    sections_.push_back(Section{header, name, {}, {}});
    if (section_index_.built)
        section_index_.add(*this, sections_.size() - 1, folded_hash(text(name)),
                           [this](std::size_t i) { return &sections_[i].name; });
}

std::size_t IniFile::section_position(std::string_view name) const {
    return section_index_.first(*this, sections_.size(), name, [this](std::size_t i) { return &sections_[i].name; });
}

const IniFile::Section* IniFile::find_section(std::string_view section) const {
    const std::size_t at = section_position(section);
    return at == no_position ? nullptr : &sections_[at];
}

// The lines of a section that hold a key, for its index.
auto IniFile::key_at(const Section& section) {
    return [&section](std::size_t i) {
        const Line& line = section.lines[i];
        return line.is_entry ? &line.key : nullptr;
    };
}

std::size_t IniFile::entry_position(const Section& section, std::string_view key) const {
    return section.entries.first(*this, section.lines.size(), key, key_at(section));
}

const IniFile::Line* IniFile::find_entry(const Section& section, std::string_view key) const {
    const std::size_t at = entry_position(section, key);
    return at == no_position ? nullptr : &section.lines[at];
}

std::string IniFile::read_string(std::string_view section, std::string_view key,
                                 const std::string& default_value) const {
    const Section* s = find_section(section);
    const Line* entry = s ? find_entry(*s, key) : nullptr;
    return entry ? std::string(text(entry->value)) : default_value;
}

int64_t IniFile::read_integer(std::string_view section, std::string_view key, int64_t default_value) const {
    const Section* s = find_section(section);
    const Line* entry = s ? find_entry(*s, key) : nullptr;
    if (!entry) return default_value;
    return parse_integer(text(entry->value)).value_or(default_value);
}

bool IniFile::read_bool(std::string_view section, std::string_view key, bool default_value) const {
    const Section* s = find_section(section);
    const Line* entry = s ? find_entry(*s, key) : nullptr;
    if (!entry) return default_value;
    const auto number = parse_integer(text(entry->value));
    return number ? *number != 0 : default_value;
}

void IniFile::write_string(std::string_view section, std::string_view key, std::string_view value) {
    std::string name_storage, key_storage, value_storage;
    const std::string_view name = single_line(trim_ini_text(section), name_storage);
    const std::string_view key_text = single_line(trim_ini_text(key), key_storage);
    // Stored as a later read of the file would give it back.
    const std::string_view value_text = single_line(trim_ini_text(value), value_storage);
    if (key_text.empty()) return;

    std::size_t at = section_position(name);
    if (at == no_position) {
        // A blank line keeps the new section apart from what precedes it.
        const Span* last = nullptr;
        if (!sections_.empty())
            last = sections_.back().lines.empty() ? &sections_.back().header : &sections_.back().lines.back().text;
        else if (!preamble_.empty())
            last = &preamble_.back();
        if (last && !trim_ini_text(text(*last)).empty()) {
            if (sections_.empty())
                preamble_.emplace_back();
            else
                sections_.back().lines.emplace_back();
        }
        const std::size_t begin = text_.size();
        text_.append(1, '[').append(name).append(1, ']');
        add_section({begin, name.size() + 2}, {begin + 1, name.size()});
        at = sections_.size() - 1;
    }

    Section& s = sections_[at];
    const std::size_t begin = text_.size();
    if (const std::size_t found = entry_position(s, key_text); found != no_position) {
        Line& entry = s.lines[found];
        if (text(entry.value) == value_text) return;
        // The key keeps its spelling in the file.
        const Span key_span = entry.key;
        text_.append(text_, key_span.begin, key_span.size).append(1, '=').append(value_text);
        entry.text = {begin, text_.size() - begin};
        entry.key = {begin, key_span.size};
        entry.value = {begin + key_span.size + 1, value_text.size()};
    } else {
        text_.append(key_text).append(1, '=').append(value_text);
        const Line line{{begin, text_.size() - begin},
                        true,
                        {begin, key_text.size()},
                        {begin + key_text.size() + 1, value_text.size()}};
        // After the last line with content, so that blank lines stay between
        // sections. Only blank lines move up, and they are no entries: the
        // index of the entries stays as it is.
        auto where = s.lines.end();
        while (where != s.lines.begin() && trim_ini_text(text(std::prev(where)->text)).empty()) --where;
        const auto inserted = s.lines.insert(where, line);
        if (s.entries.built)
            s.entries.add(*this, static_cast<std::size_t>(inserted - s.lines.begin()), folded_hash(key_text),
                          key_at(s));
    }
    modified_ = true;
}

void IniFile::write_integer(std::string_view section, std::string_view key, int64_t value) {
    write_string(section, key, std::to_string(value));
}

void IniFile::write_bool(std::string_view section, std::string_view key, bool value) {
    write_string(section, key, value ? "1" : "0");
}

bool IniFile::section_exists(std::string_view section) const { return find_section(section) != nullptr; }

bool IniFile::value_exists(std::string_view section, std::string_view key) const {
    const Section* s = find_section(section);
    return s && find_entry(*s, key);
}

std::vector<std::string> IniFile::read_section_keys(std::string_view section) const {
    std::vector<std::string> keys;
    const Section* s = find_section(section);
    if (!s) return keys;
    keys.reserve(s->lines.size());
    // The first line of each key, in the file's order.
    for (std::size_t i = 0; i < s->lines.size(); ++i) {
        const Line& line = s->lines[i];
        if (line.is_entry && entry_position(*s, text(line.key)) == i) keys.emplace_back(text(line.key));
    }
    return keys;
}

std::vector<std::string> IniFile::read_sections() const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const std::string_view name = text(sections_[i].name);
        if (section_position(name) == i) names.emplace_back(name);
    }
    return names;
}

void IniFile::erase_section(std::string_view section) {
    const auto erased =
        std::erase_if(sections_, [&](const Section& s) { return same_ini_name(text(s.name), section); });
    if (erased > 0) {
        // Rebuilt when next asked: erasing every section in turn stays linear
        // in the lookups.
        section_index_.drop();
        modified_ = true;
    }
}

void IniFile::delete_key(std::string_view section, std::string_view key) {
    // Every section and line of that name, so that no duplicate shows through afterwards.
    for (Section& s : sections_) {
        if (!same_ini_name(text(s.name), section)) continue;
        const auto erased = std::erase_if(
            s.lines, [&](const Line& line) { return line.is_entry && same_ini_name(text(line.key), key); });
        if (erased > 0) {
            s.entries.drop();
            modified_ = true;
        }
    }
}

bool IniFile::update_file() {
    std::string out;
    out.reserve(text_.size() + 2 * preamble_.size() + 64);
    const auto add_line = [this, &out](Span line) { out.append(text(line)).append("\r\n"); };
    for (const Span line : preamble_) add_line(line);
    for (const Section& s : sections_) {
        add_line(s.header);
        for (const Line& line : s.lines) add_line(line.text);
    }
    if (!write_file_atomically(path_, utf8_to_cp1252(out))) return false;
    modified_ = false;
    return true;
}

}  // namespace zk
