#pragma once
// The 20 user line styles kept across sessions in "Linien.ini", and the
// version test of the program's data files.

#include <array>
#include <string>

namespace zk {

inline constexpr int user_line_style_count = 20;

// One user style: a name and six whole lengths, read alternately as dash and
// gap; user style s is line-style code s + 11.
struct TUserLineStyle {
    std::string name;
    double total_length = 12;  // sum of the lengths
    double length_count = 6;
    std::array<double, 6> lengths{2, 2, 2, 2, 2, 2};
    bool operator==(const TUserLineStyle&) const = default;
};

// Slots 1..20; slot 0 is unused.
using UserLineStyles = std::array<TUserLineStyle, user_line_style_count + 1>;

// The start values: "Selbstdefiniert " and the slot number, six lengths of 2.
UserLineStyles start_user_line_styles();

// "Linien.ini" in the program folder.
std::string line_styles_file_path();

// True when `key` of `section` in the INI file reads exactly `expected`
// (a missing file, section or key reads "keine Version").
bool check_ini_version(const std::string& file_name, const std::string& section, const std::string& key,
                       const std::string& expected);

// Loads the named styles of the file into slots 1..n in file order; the other
// slots keep their values. False, with nothing changed, when the version is
// not "1.03"; true otherwise (a file naming more than 20 styles is ignored).
// A list that does not read gives its style the default lengths 2..7.
bool read_line_styles_file(UserLineStyles& styles, const std::string& path = line_styles_file_path());

// Rewrites the file whole with all 20 slots, atomically. A style's name is
// both a key and a section of the file, so names that the file cannot hold
// faithfully (empty, the same as another one apart from case, "Namen",
// or with "=", "]", a leading "[" or ";", a line break or a character outside
// the file's code page) are refused: the old file stays, the user is told,
// and false is returned. False too when the file cannot be written.
bool write_line_styles_file(const UserLineStyles& styles, const std::string& path = line_styles_file_path());

// Why `name` cannot become the name of user style `slot` beside the others
// (empty, held twice apart from case, or not holdable by the file); empty
// when it can.
std::string line_style_name_fault(const UserLineStyles& styles, int slot, const std::string& name);

}  // namespace zk
