#include "platform/ini_file.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "platform/codepage.h"
#include "platform/folders.h"

namespace zk {

std::string_view trim_ini_text(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Case fold over ASCII and Latin-1, so that "Ä" and "ä" name the same key.
// Works on the UTF-8 bytes: U+00C0..U+00DE are C3 80..C3 9E and their small
// letters lie 0x20 higher; C3 is never a continuation byte.
std::string fold_ini_name(std::string_view text) {
    std::string out = std::string(trim_ini_text(text));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 0x20);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            const auto next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97)  // 0x97: "×" has no small letter
                out[i + 1] = static_cast<char>(next + 0x20);
            ++i;
        }
    }
    return out;
}

namespace {

// A line break inside a name or value would split it into two lines on disk.
std::string single_line(std::string_view text) {
    std::string out(text);
    std::replace_if(out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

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

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    QFile file(to_qstring(path_));
    if (!path_.empty() && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        parse(cp1252_to_utf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    }
}

IniFile::~IniFile() {
    if (modified_) update_file();
}

void IniFile::parse(std::string_view text) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);

        const std::string_view content = trim_ini_text(line);
        if (content.starts_with('[')) {
            const std::string_view name = trim_ini_text(content.substr(1, content.find(']', 1) - 1));
            add_section({std::string(line), std::string(name), fold_ini_name(name), {}, {}});
            continue;
        }
        if (sections_.empty()) {
            preamble_.emplace_back(line);
            continue;
        }
        Line entry;
        entry.text = line;
        const auto equals = line.find('=');
        if (!content.starts_with(';') && equals != std::string_view::npos) {
            const std::string_view key = trim_ini_text(line.substr(0, equals));
            if (!key.empty()) {
                entry.is_entry = true;
                entry.key = key;
                entry.folded_key = fold_ini_name(key);
                entry.value = trim_ini_text(line.substr(equals + 1));
            }
        }
        Section& s = sections_.back();
        s.lines.push_back(std::move(entry));
        s.index_entry(s.lines.size() - 1);
    }
}

void IniFile::Section::index_entry(size_t line) {
    const Line& l = lines[line];
    if (l.is_entry && !index_stale) first_entry.emplace(l.folded_key, line);
}

const std::unordered_map<std::string, size_t>& IniFile::Section::entry_index() const {
    if (index_stale) {
        first_entry.clear();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].is_entry) first_entry.emplace(lines[i].folded_key, i);
        index_stale = false;
    }
    return first_entry;
}

void IniFile::add_section(Section section) {
    if (!sections_stale_) first_section_.emplace(section.folded_name, sections_.size());
    sections_.push_back(std::move(section));
}

const std::unordered_map<std::string, size_t>& IniFile::section_index() const {
    if (sections_stale_) {
        first_section_.clear();
        for (size_t i = 0; i < sections_.size(); ++i) first_section_.emplace(sections_[i].folded_name, i);
        sections_stale_ = false;
    }
    return first_section_;
}

const IniFile::Section* IniFile::find_section(std::string_view section) const {
    const auto& index = section_index();
    const auto found = index.find(fold_ini_name(section));
    return found == index.end() ? nullptr : &sections_[found->second];
}

IniFile::Section* IniFile::find_section(std::string_view section) {
    return const_cast<Section*>(std::as_const(*this).find_section(section));
}

const IniFile::Line* IniFile::find_entry(const Section& section, std::string_view key) {
    const auto& index = section.entry_index();
    const auto found = index.find(fold_ini_name(key));
    return found == index.end() ? nullptr : &section.lines[found->second];
}

std::string IniFile::read_string(std::string_view section, std::string_view key,
                                 const std::string& default_value) const {
    const Section* s = find_section(section);
    const Line* entry = s ? find_entry(*s, key) : nullptr;
    return entry ? entry->value : default_value;
}

int64_t IniFile::read_integer(std::string_view section, std::string_view key, int64_t default_value) const {
    const Section* s = find_section(section);
    const Line* entry = s ? find_entry(*s, key) : nullptr;
    if (!entry) return default_value;
    return parse_integer(entry->value).value_or(default_value);
}

bool IniFile::read_bool(std::string_view section, std::string_view key, bool default_value) const {
    const Section* s = find_section(section);
    const Line* entry = s ? find_entry(*s, key) : nullptr;
    if (!entry) return default_value;
    const auto number = parse_integer(entry->value);
    return number ? *number != 0 : default_value;
}

void IniFile::write_string(std::string_view section, std::string_view key, std::string_view value) {
    const std::string name = single_line(trim_ini_text(section));
    const std::string key_text = single_line(trim_ini_text(key));
    // Stored as a later read of the file would give it back.
    const std::string value_text = single_line(trim_ini_text(value));
    if (key_text.empty()) return;

    Section* s = find_section(name);
    if (!s) {
        // A blank line keeps the new section apart from what precedes it.
        const std::string* last = nullptr;
        if (!sections_.empty())
            last = sections_.back().lines.empty() ? &sections_.back().header : &sections_.back().lines.back().text;
        else if (!preamble_.empty())
            last = &preamble_.back();
        if (last && !trim_ini_text(*last).empty()) {
            if (sections_.empty())
                preamble_.emplace_back();
            else
                sections_.back().lines.push_back({});
        }
        add_section({"[" + name + "]", name, fold_ini_name(name), {}, {}});
        s = &sections_.back();
    }

    if (Line* entry = const_cast<Line*>(find_entry(*s, key_text))) {
        if (entry->value == value_text) return;
        entry->value = value_text;
        entry->text = entry->key + "=" + value_text;  // the key keeps its spelling in the file
    } else {
        // After the last line with content, so that blank lines stay between
        // sections. Only blank lines move up, and they are no entries: the
        // index of the entries stays as it is.
        auto at = s->lines.end();
        while (at != s->lines.begin() && trim_ini_text(std::prev(at)->text).empty()) --at;
        const auto line = s->lines.insert(
            at, Line{key_text + "=" + value_text, true, key_text, fold_ini_name(key_text), value_text});
        s->index_entry(size_t(line - s->lines.begin()));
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
    // The first line of each key, in the file's order.
    const auto& index = s->entry_index();
    for (size_t i = 0; i < s->lines.size(); ++i) {
        const Line& line = s->lines[i];
        if (line.is_entry && index.at(line.folded_key) == i) keys.push_back(line.key);
    }
    return keys;
}

std::vector<std::string> IniFile::read_sections() const {
    std::vector<std::string> names;
    const auto& index = section_index();
    for (size_t i = 0; i < sections_.size(); ++i)
        if (index.at(sections_[i].folded_name) == i) names.push_back(sections_[i].name);
    return names;
}

void IniFile::erase_section(std::string_view section) {
    const std::string wanted = fold_ini_name(section);
    const auto erased = std::erase_if(sections_, [&](const Section& s) { return s.folded_name == wanted; });
    if (erased > 0) {
        // Rebuilt when next asked: erasing every section in turn stays linear
        // in the lookups.
        sections_stale_ = true;
        first_section_.clear();
        modified_ = true;
    }
}

void IniFile::delete_key(std::string_view section, std::string_view key) {
    // Every section and line of that name, so that no duplicate shows through afterwards.
    const std::string wanted_section = fold_ini_name(section);
    const std::string wanted_key = fold_ini_name(key);
    for (Section& s : sections_) {
        if (s.folded_name != wanted_section) continue;
        const auto erased = std::erase_if(
            s.lines, [&](const Line& line) { return line.is_entry && line.folded_key == wanted_key; });
        if (erased > 0) {
            s.index_stale = true;
            s.first_entry.clear();
            modified_ = true;
        }
    }
}

bool IniFile::update_file() {
    std::string text;
    const auto add_line = [&text](const std::string& line) {
        text += line;
        text += "\r\n";
    };
    for (const std::string& line : preamble_) add_line(line);
    for (const Section& s : sections_) {
        add_line(s.header);
        for (const Line& line : s.lines) add_line(line.text);
    }
    if (!write_file_atomically(path_, utf8_to_cp1252(text))) return false;
    modified_ = false;
    return true;
}

}  // namespace zk
