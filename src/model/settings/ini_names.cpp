#include "model/settings/ini_names.h"

#include "platform/codepage.h"
#include "platform/ini_file.h"

namespace zk {

std::string ini_name_fault(std::string_view raw, const IniNameTexts& texts,
                           std::initializer_list<std::string_view> reserved) {
    const std::string_view name = trim_ini_text(raw);
    if (name.empty()) return std::string(texts.no_name);
    const auto quoted = [raw] { return std::string(1, '"').append(raw).append(1, '"'); };
    // "]" or "=" ends the name early, a line break splits it, and a leading
    // "[" or ";" makes its line a section header or a comment.
    if (name.find_first_of("=]\r\n") != std::string_view::npos || name.front() == '[' || name.front() == ';')
        return "Der " + std::string(texts.name_label) + " " + quoted() + " enthält ein unzulässiges Zeichen (= [ ] ;).";
    if (!fits_cp1252(name))
        return "Der " + std::string(texts.name_label) + " " + quoted() +
               " enthält ein Zeichen, das nicht gespeichert werden kann.";
    for (std::string_view section : reserved)
        if (same_ini_name(name, section))
            return "Der Name " + quoted() + " ist für " + std::string(texts.plural) + " nicht zulässig.";
    return {};
}

}  // namespace zk
