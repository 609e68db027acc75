#include "model/ini_names.h"

#include "platform/codepage.h"

namespace zk {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string fold_ini_name(std::string_view name) {
    // On the UTF-8 bytes, U+00C0..U+00DE are C3 80..C3 9E with their small
    // letters 0x20 higher; U+00D7 (the multiplication sign) has none.
    std::string out(trimmed(name));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 0x20);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            const auto next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 0x20);
            ++i;
        }
    }
    return out;
}

std::string ini_name_fault(std::string_view raw, const IniNameTexts& texts,
                           std::initializer_list<std::string_view> reserved) {
    const std::string_view name = trimmed(raw);
    if (name.empty()) return std::string(texts.no_name);
    const std::string quoted = "\"" + std::string(raw) + "\"";
    // "]" or "=" ends the name early, a line break splits it, and a leading
    // "[" or ";" makes its line a section header or a comment.
    if (name.find_first_of("=]\r\n") != std::string_view::npos || name.front() == '[' || name.front() == ';')
        return "Der " + std::string(texts.name_label) + " " + quoted + " enthält ein unzulässiges Zeichen (= [ ] ;).";
    if (cp1252_to_utf8(utf8_to_cp1252(name)) != name)
        return "Der " + std::string(texts.name_label) + " " + quoted +
               " enthält ein Zeichen, das nicht gespeichert werden kann.";
    const std::string folded = fold_ini_name(name);
    for (std::string_view section : reserved)
        if (folded == fold_ini_name(section))
            return "Der Name " + quoted + " ist für " + std::string(texts.plural) + " nicht zulässig.";
    return {};
}

}  // namespace zk
