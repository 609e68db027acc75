#pragma once
// Names that the program's own INI data files ("Linien.ini", "Schraffur.ini")
// use both as a key of their list section and as a section of their own.
//
//   fold_ini_name     a name as the file compares it (platform/ini_file.h)
//   same_ini_name     two names the file takes for one (platform/ini_file.h)
//   IniNameTexts      the words a refusal uses for one kind of name
//   ini_name_fault    why a name would not come back from the file as written

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/ini_file.h"

namespace zk {

struct IniNameTexts {
    std::string_view name_label;  // "Linienstil-Name"
    std::string_view no_name;     // "Ein Linienstil hat keinen Namen."
    std::string_view plural;      // "Linienstile"
};

// The German message for a name the file cannot hold faithfully: empty (after
// the blanks the file drops), with "=", "]" or a line break, starting with "["
// or ";", with a character outside the file's code page, or one of the file's
// own sections (`reserved`, compared as the file compares). Empty when the
// name is fine.
std::string ini_name_fault(std::string_view name, const IniNameTexts& texts,
                           std::initializer_list<std::string_view> reserved);

}  // namespace zk
