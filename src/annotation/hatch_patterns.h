#pragma once
// Hatch patterns: the pattern record `TMBSchraffur` (six directions of up to
// five line families each), kept by name in "Schraffur.ini", the one shared
// current pattern, and the fill that draws a pattern inside an outline.
//
//   TSchraffurLinie, TSchraffurRichtung, TMBSchraffur   the pattern
//   create_hatch_pattern, reset_hatch_pattern, set_hatch_ini_file
//   load_hatch_pattern, save_hatch_pattern, hatch_pattern_name_fault, delete_hatch_pattern,
//   remove_ini_list_entry
//   HatchPatternsState, hatch_patterns, get_hatch_pattern   the shared current pattern
//
// The fill that draws a pattern is the renderer's (render/hatch_fill.h), with
// working storage of its own on each thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/store/records.h"
#include "platform/canvas.h"

namespace zk {

class IniFile;

struct TSchraffurLinie {
    uint8_t Aktiv = 0;     // 1: the line is drawn
    double Abstand = 5.0;  // millimetres from the previous active line of the direction
    uint8_t Art = 0;       // index into the line styles: drawn with code Art + 1
    uint8_t Stiftdicke = 0;  // pen 0..24
    bool operator==(const TSchraffurLinie&) const = default;
};

struct TSchraffurRichtung {
    int32_t Winkel = 0;  // whole degrees, anticlockwise on the screen from the horizontal
    std::array<TSchraffurLinie, 6> Linien{};  // 1..5; 0 unused
    bool operator==(const TSchraffurRichtung&) const = default;
};

inline constexpr int hatch_direction_count = 6;
inline constexpr int hatch_line_count = 5;
inline constexpr size_t hatch_name_max_chars = 255;
// Highest line-style index a pattern line can hold (line-style code 32).
inline constexpr uint8_t hatch_max_style_index = 31;

struct TMBSchraffur {
    std::string Name = "<Keine Angaben>";  // at most 255 characters
    uint8_t Masstab = 0;  // 1: spacings are lengths in nature, divided by the drawing scale
    std::array<TSchraffurRichtung, 7> Richtung = default_directions();  // 1..6; 0 unused
    std::string IniDatei;  // the file the pattern is read from and written to; empty: none

    static std::array<TSchraffurRichtung, 7> default_directions();
    bool operator==(const TMBSchraffur&) const = default;
};

// A pattern named "<Keine Angaben>": angles 0, 45, 90, 135, 30, 60, every line
// inactive with spacing 5, style 0 and pen 0, no file.
TMBSchraffur create_hatch_pattern();
// Gives the pattern a new name and the values of a newly named pattern (pens 0
// in direction 1, 1 in 2, 2 in 3, 3 in 4 to 6); the file stays.
void reset_hatch_pattern(TMBSchraffur& pattern, const std::string& name);
void set_hatch_ini_file(TMBSchraffur& pattern, const std::string& path);

// Reads the named pattern from the pattern's file ("Windows-Standard 1" when
// the name is not listed). False, nothing changed, when the file or the name
// is empty. Missing keys and list items take the defaults; an item that is no
// number ends its list there (the items before it are kept); a spacing that
// is not a positive number takes its line's default; pens above 24 and style
// indexes above 31 are held at those limits. Never throws.
bool load_hatch_pattern(TMBSchraffur& pattern, const std::string& name);
// Writes the pattern under its name (listed in "Schraffur-Namen"). False when
// the pattern has no file or the file cannot be written. A name the file
// cannot hold as written (see ini_name_fault; the file's own sections
// included) is refused with a message before anything is written.
bool save_hatch_pattern(const TMBSchraffur& pattern);
// Why `name` cannot name a pattern of the file (see ini_name_fault); empty
// when it can.
std::string hatch_pattern_name_fault(const std::string& name);
// Removes the name from the list, and the sections "<name>_Muster<d>" and
// "<name>_Muster<d>_Linie<j>"; nothing when it is not listed.
void delete_hatch_pattern(const TMBSchraffur& pattern, const std::string& name);
// Removes one key of a section that serves as a list, keeping the order of
// the others; false when the key is not in it.
bool remove_ini_list_entry(IniFile& ini, const std::string& section, const std::string& key);

// ---- the shared current pattern and the fill's working storage
struct HatchPatternsState {
    // The current hatch; none until the hatch dialog creates it at start-up.
    std::unique_ptr<TMBSchraffur> hatch_pattern;
    uint8_t hatch_pattern_loaded = 0;
    // The hatch dialog's preview shows only the direction of its current tab
    // (1..6) unless "Muster kombiniert darstellen" is checked.
    uint8_t preview_combined = 0;
    int32_t preview_tab = 1;
};
extern HatchPatternsState hatch_patterns;

// The shared pattern, or nullptr before the hatch dialog made it; handing it
// out sets hatch_pattern_loaded.
TMBSchraffur* get_hatch_pattern();

}  // namespace zk
