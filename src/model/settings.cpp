/*
 * Moves the program's options between one ini file and memory, a group of keys at a time. Each
 * reader checks the values it gets and puts a default in place of what it cannot use, so an odd
 * entry costs that entry and not the whole group; the writers use the same section and key texts.
 * Readers and writers open the file through two small wrappers, which report false when there is
 * no file name. load_all_settings is the start-up path: it calls most of the readers in turn and
 * spreads the results over the two globals, settings and state. Values with no key in the file are
 * set there as constants.
 */
#include "model/settings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "model/list_helpers.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/ini_file.h"

namespace zk {

// The one instance that load_all_settings fills. It holds the options that have no place in state,
// so a group such as the drawing aids is spread over both globals.
SettingsStore settings;

namespace {

// ---- section names

constexpr std::string_view sec_project = "Projektoptionen";
// Section and key texts are the file format. They must stay letter for letter, odd spellings,
// colons and ampersands included, because a changed text no longer finds the saved value and the
// reader quietly takes its default.
constexpr std::string_view sec_pens = "Stiftbreiten";
constexpr std::string_view sec_tools = "Werkzeugeinstellungen";
constexpr std::string_view sec_dimensions = "Vermassung";
constexpr std::string_view sec_text = "Texteinstellungen";
constexpr std::string_view sec_files = "Dateien";
constexpr std::string_view sec_drawing_aids = "Zeichenhilfen";
constexpr std::string_view sec_import_unit = "Skalierungs-Maßstab oder Blattformat einstellen";
constexpr std::string_view sec_paths = "Standardpfade";
constexpr std::string_view sec_save = "Speichern";
// This section and the next are read together with "Speichern" by read_ini_save_options, one key
// from each.
constexpr std::string_view sec_pla_export = "PLA-Export";
constexpr std::string_view sec_print = "Drucken";
constexpr std::string_view sec_freehand = "FreihandLinien";
constexpr std::string_view sec_guide_lines = "Hilfslinien";
constexpr std::string_view sec_bitmap_export = "BitmapSpeichern";
constexpr std::string_view sec_undo = "Undoschritte";
constexpr std::string_view sec_grey = "Graueinstellungen";
constexpr std::string_view sec_clipboard = "Clipboard";
constexpr std::string_view sec_display = "Darstellung";
constexpr std::string_view sec_multi_lines = "Mehrfachlinien";
constexpr std::string_view sec_architecture = "Architektur";

// Pen numbers index the pen table, so this is the upper limit for every pen read here: dimension
// pens, multi-line pens and the last pen of the table itself.
constexpr int highest_pen = pen_count - 1;

// ---- value forms

template <class T>
bool in_range(int64_t value) {
    // Both limits are widened to int64_t before comparing. That keeps the test right for uint32_t
    // as well, where a comparison in the narrower type would turn negative values into large
    // positive ones.
    return value >= int64_t(std::numeric_limits<T>::min()) && value <= int64_t(std::numeric_limits<T>::max());
}

// A float key: the text, or the literal default when the key is missing or
// does not read as a number.
double read_float(const IniFile& ini, std::string_view section, std::string_view key, const char* default_text) {
    // The default goes in as the text for a missing key, so a missing key and a readable one take
    // the same path. The finite check turns away texts that convert to infinity or NaN, which
    // would otherwise spread through later calculations.
    double value = 0;
    if (try_convert_text_to_float(ini.read_string(section, key, default_text), value) && std::isfinite(value))
        return value;
    // Reached when the file's text is unusable. The result of this conversion is not tested, so
    // each caller has to pass a default text that reads as a number; the callers use both "1,5"
    // and "3.5" as forms.
    try_convert_text_to_float(default_text, value);
    return value;
}

// Single-precision fields take only what a float holds.
float read_single(const IniFile& ini, std::string_view section, std::string_view key, const char* default_text) {
    // Converting a double beyond the float range is undefined in C++, so the limit is tested
    // before the cast. A text such as 1e39 is a valid double but lies above FLT_MAX (about 3.4e38)
    // and gives the default.
    double value = read_float(ini, section, key, default_text);
    if (std::fabs(value) > FLT_MAX) try_convert_text_to_float(default_text, value);
    return static_cast<float>(value);
}

// An integer key read strictly from its text; the default when it is no
// 32-bit integer.
int32_t read_strict_int(const IniFile& ini, std::string_view section, std::string_view key, int32_t default_value) {
    // The default is turned into text and back for a missing key, which yields the same number.
    // The second return covers a text that is there but does not convert.
    int32_t value = 0;
    if (try_convert_text_to_int(ini.read_string(section, key, std::to_string(default_value)), value)) return value;
    return default_value;
}

// An integer key with an integer default; values beyond 32 bits give the default.
int32_t read_int(const IniFile& ini, std::string_view section, std::string_view key, int32_t default_value) {
    // The value is held in 64 bits until it has been checked. An entry of 5000000000 therefore
    // gives the default instead of being cut down to some unrelated 32-bit number.
    const int64_t value = ini.read_integer(section, key, default_value);
    return in_range<int32_t>(value) ? static_cast<int32_t>(value) : default_value;
}

// Codes and table indexes: the default unless the value is one of them.
int32_t in_range_or(int32_t value, int32_t low, int32_t high, int32_t default_value) {
    // Both ends belong to the range. A value outside is replaced and not moved to the nearer end:
    // 7 with the range 0 to 2 and default 0 gives 0, not 2. The default itself is not checked
    // against the range.
    return value >= low && value <= high ? value : default_value;
}

// Reads a small code as strict text and then limits it. The cast to a byte loses nothing as long
// as low, high and the default all lie within 0 to 255, which each caller must keep.
uint8_t read_strict_code(const IniFile& ini, std::string_view section, std::string_view key, int32_t default_value,
                         int32_t low, int32_t high) {
    const int32_t value = read_strict_int(ini, section, key, default_value);
    return static_cast<uint8_t>(in_range_or(value, low, high, default_value));
}

// Same limits as read_strict_code, but the number comes through read_integer of the ini class
// instead of the strict text conversion.
uint8_t read_code(const IniFile& ini, std::string_view section, std::string_view key, int32_t default_value,
                  int32_t low, int32_t high) {
    return static_cast<uint8_t>(in_range_or(read_int(ini, section, key, default_value), low, high, default_value));
}

// A colour is accepted in its signed and its unsigned 32-bit form. 4278190085 and -16777211 are
// the same bits, 0xFF000005, and both give that colour; a number that fits neither form gives the
// default.
TColor read_colour(const IniFile& ini, std::string_view section, std::string_view key, TColor default_value) {
    const int64_t value = ini.read_integer(section, key, static_cast<int32_t>(default_value));
    if (!in_range<int32_t>(value) && !in_range<uint32_t>(value)) return default_value;
    return static_cast<TColor>(value);
}

// Takes the signed 32-bit form only, so 4278190085 gives the default here, whereas read_colour
// accepts it.
TColor read_strict_colour(const IniFile& ini, std::string_view section, std::string_view key, TColor default_value) {
    return static_cast<TColor>(read_strict_int(ini, section, key, static_cast<int32_t>(default_value)));
}

// Writes through float_to_text, so that all floating-point keys go out in one form.
void write_float(IniFile& ini, std::string_view section, std::string_view key, double value) {
    ini.write_string(section, key, float_to_text(value));
}

// The signed cast makes a colour with its top bit set go out as a negative number. Both colour
// readers accept that form, so what is written here can be read back by either.
void write_colour(IniFile& ini, std::string_view section, std::string_view key, TColor colour) {
    ini.write_integer(section, key, static_cast<int32_t>(colour));
}

// System colours (high byte 0xFF) have no system to ask here; their low
// bytes are kept so that what is written is always a plain RGB value.
TColor colour_to_rgb(TColor colour) { return (colour >> 24) == 0xFF ? colour & 0xFFFFFF : colour; }

// ---- opening the file

template <class Body>
bool with_ini(Body body) {
    // Without a file name the body does not run, so the caller's variables keep what they held;
    // callers that ignore the result rely on having set them beforehand. True says only that the
    // body ran, not that any key was found.
    const std::string path = get_ini_file_name();
    if (path.empty()) return false;
    IniFile ini(path);
    body(ini);
    return true;
}

// The writing twin of with_ini. update_file runs once, after the body has set all its keys, and
// its result is passed on, so false means either no file name or a failed update.
template <class Body>
bool write_ini(Body body) {
    const std::string path = get_ini_file_name();
    if (path.empty()) return false;
    IniFile ini(path);
    body(ini);
    return ini.update_file();
}

// The working directory of the process, asked anew at each call. It depends on how the program was
// started and need not be the program's own folder.
std::string current_folder() { return from_qstring(QDir::currentPath()); }

}  // namespace

// An empty name is the sign for "no ini file"; with_ini and write_ini both test for it before they
// open anything.
std::string get_ini_file_name() { return program_ini_path(); }

// ---- "Projektoptionen" ----------------------------------------------------------

bool read_ini_project_options(TProjektopt& o) {
    // The default-constructed TProjektopt inside the body supplies the fallbacks for sheet size
    // and unit, so a change of its initial values changes the defaults here too. The sheet sides
    // must lie in 1 to 32767: an entry of 0 or 40000 gives the default side.
    return with_ini([&](const IniFile& ini) {
        const TProjektopt d;
        const auto sheet_size = [&](std::string_view key, int16_t default_value) {
            const int32_t size = read_strict_int(ini, sec_project, key, default_value);
            return static_cast<int16_t>(in_range_or(size, 1, INT16_MAX, default_value));
        };
        // The sheet keys end in a colon, which is part of the key text; the writer spells them the
        // same way.
        o.sheet_width = sheet_size("varBlattformatBreite:", d.sheet_width);
        o.sheet_height = sheet_size("varBlattformatHöhe:", d.sheet_height);
        o.unit_name = ini.read_string(sec_project, "Einheitenname", d.unit_name);
        // Only the index is limited. Name, index and factor of the unit are three separate keys
        // and are not compared with each other here.
        o.unit_index = in_range_or(read_strict_int(ini, sec_project, "Einheit", d.unit_index), 1, 9, d.unit_index);
        o.unit_factor = read_float(ini, sec_project, "Faktor", "0.001");
        // An older writer stored the metre factor one place too small.
        if (o.unit_factor == 0.0001) o.unit_factor = 0.001;
        o.scale = read_float(ini, sec_project, "Maßstab", "100");
    });
}

// Writes the fields as they are, without the range checks of the reader; a side or index outside
// its range would be replaced by the default at the next read.
bool write_ini_project_options(const TProjektopt& o) {
    return write_ini([&](IniFile& ini) {
        ini.write_integer(sec_project, "varBlattformatBreite:", o.sheet_width);
        ini.write_integer(sec_project, "varBlattformatHöhe:", o.sheet_height);
        ini.write_string(sec_project, "Einheitenname", o.unit_name);
        ini.write_integer(sec_project, "Einheit", o.unit_index);
        write_float(ini, sec_project, "Faktor", o.unit_factor);
        write_float(ini, sec_project, "Maßstab", o.scale);
    });
}

// ---- "Stiftbreiten" -------------------------------------------------------------

namespace {
// Indexed by pen number, in step with the colours below, so both arrays must keep the same length
// and order. Pen 3, for example, defaults to 0.35 and colour 0x00FFFF. The first text is only a
// placeholder, since pen 0 gets its width without looking here.
constexpr std::array<const char*, 9> din_widths{"0", "0.18", "0.25", "0.35", "0.5", "0.7", "1.0", "1.4", "2.0"};
constexpr std::array<TColor, 9> din_colours{8421504, 33023, 0, 65535, 255, 16711680, 16711935, 16776960, 65280};
}  // namespace

// Fills the table for pens 0 to last_pen and leaves the entries above as they were. Widths are
// held as whole ten-thousandths: "0.35" becomes 3500. din_pens is only passed back; it does not
// change which widths or colours are read.
bool read_ini_pen_table(std::array<int64_t, pen_count>& widths, std::array<TColor, pen_count>& colours, int last_pen,
                        bool& din_pens) {
    return with_ini([&](const IniFile& ini) {
        din_pens = ini.read_bool(sec_pens, "Normbreite", true);
        // The clamp keeps the loop inside both arrays whatever the caller passes; a negative
        // number still handles pen 0.
        const int last = std::clamp(last_pen, 0, highest_pen);
        // Pen 0 has width 0 whatever the file says. The writer does put out a "StiftBreite0", but
        // the loop below skips that key and reads only the pen's colour.
        widths[0] = 0;
        for (int pen = 0; pen <= last; ++pen) {
            const std::string n = std::to_string(pen);
            // The first nine pens have their own defaults. Later ones get width 1.0 and the colour
            // of pen 0, and the test also keeps the index inside the two short arrays.
            const bool din = pen < int(din_colours.size());
            if (pen > 0) {
                const char* default_width = din ? din_widths[size_t(pen)] : "1.0";
                // Rounding to a whole number first removes the small binary error of the product,
                // which the integer cast would otherwise cut downwards. The limit in the next test
                // lies just under the int64_t maximum, and its negated form would catch NaN as
                // well.
                double tenths = std::nearbyint(read_float(ini, sec_pens, "StiftBreite" + n, default_width) * 10000);
                // A width beyond any pen would not fit the table.
                if (!(std::fabs(tenths) < 9e18)) tenths = std::nearbyint(convert_text_to_float(default_width) * 10000);
                // The cast is defined only because the test above has brought the number within
                // the int64_t range.
                widths[size_t(pen)] = static_cast<int64_t>(tenths);
            }
            // Pens with their own default accept signed and unsigned colour numbers; the others go
            // through the strict reader and take the signed form only.
            colours[size_t(pen)] = din ? read_colour(ini, sec_pens, "StiftFarbe" + n, din_colours[size_t(pen)])
                                       : read_strict_colour(ini, sec_pens, "StiftFarbe" + n, 8421504);
        }
    });
}

// Stores pens 0 to last_pen; keys of higher pens are not written.
bool write_ini_pen_table(const std::array<int64_t, pen_count>& widths, const std::array<TColor, pen_count>& colours,
                         int last_pen, bool din_pens) {
    return write_ini([&](IniFile& ini) {
        ini.write_bool(sec_pens, "Normbreite", din_pens);
        const int last = std::clamp(last_pen, 0, highest_pen);
        for (int pen = 0; pen <= last; ++pen) {
            const std::string n = std::to_string(pen);
            // Undoes the factor of the reader, 3500 to 0.35. Both places must use the same factor,
            // or the widths would change with each save and load.
            write_float(ini, sec_pens, "StiftBreite" + n, double(widths[size_t(pen)]) / 10000);
            // Only the copy that is written loses a 0xFF high byte; the table in memory is const
            // and keeps its value.
            write_colour(ini, sec_pens, "StiftFarbe" + n, colour_to_rgb(colours[size_t(pen)]));
        }
    });
}

// ---- "Werkzeugeinstellungen" ----------------------------------------------------

bool read_ini_tool_settings(TToolSettingsOpt& o) {
    // Lengths take any finite number here; no lower limit is applied to the radius or the chamfer.
    return with_ini([&](const IniFile& ini) {
        o.fillet_radius = read_float(ini, sec_tools, "Abrundungsradius:", "5");
        o.chamfer_length = read_float(ini, sec_tools, "Fasenlänge:", "5");
        o.blink_mode = ini.read_bool(sec_tools, "Blinkmodus", false);
        // A plain "Farbe" key, as in the section for guide lines; only the section name keeps the
        // two apart.
        o.highlight_colour = read_colour(ini, sec_tools, "Farbe", 65280);
        o.only_active = ini.read_bool(sec_tools, "Nuraktive", false);
    });
}

// ---- "Vermassung" ---------------------------------------------------------------

bool read_ini_dimension_settings(TVermassOpt& o) {
    // The numeric codes are read strictly and fall back one by one, while the single-precision
    // sizes go through read_single, so a huge entry cannot overflow the float fields.
    return with_ini([&](const IniFile& ini) {
        const auto& s = sec_dimensions;
        o.number_format = read_strict_code(ini, s, "&architektengerechte Darstellung", 4, 0, 8);
        o.auto_text_position = read_strict_code(ini, s, "&Maßtext automatisch positionieren", 0, 0, 1);
        o.line_overshoot = read_single(ini, s, "MaßlinienÜberstand:", "1,5");
        // Pens are limited to the table, so the value can be used as an index into it.
        o.line_pen = read_strict_code(ini, s, "MaßlinienStift:", 3, 0, highest_pen);
        o.ext_line_pen = read_strict_code(ini, s, "MaßlinienHilfslinienstift", 3, 0, highest_pen);
        o.ext_line_length = read_single(ini, s, "MaßhilfslinienLänge:", "2,5");
        o.ext_line_overshoot = read_single(ini, s, "MaßhilfslinienÜberstand:", "2,5");
        o.terminator_size = read_single(ini, s, "MaßlinienbegrenzungenGröße:", "1,414");
        o.terminator_pen = read_strict_code(ini, s, "MaßlinienbegrenzungenStift:", 3, 0, highest_pen);
        o.symbol_length = read_float(ini, s, "Symbollänge:", "20");
        o.font_name = ini.read_string(s, "Font:", "Arial");
        o.text_height = read_single(ini, s, "Texthöhe:", "3.5");
        o.tolerance_text_height = read_single(ini, s, "tth", "2.5");
        // Kept as a plain 32-bit number and not as a TColor, which is why the writer casts it
        // before cleaning the colour.
        o.edit_colour = read_strict_int(ini, s, "EditFarbe", 8421504);
        o.edit_print = ini.read_bool(s, "EditDrucken", false);
        o.text_height_scaled = ini.read_bool(s, "mastexthoeheabhaengig", false);
        // Only a first reading: the "mlabstand" key at the end of this body sets the field again.
        // The writer puts the same spacing into both keys.
        o.line_spacing = read_float(ini, s, "Masslinienabstand", "10");
        o.text_position = read_strict_code(ini, s, "mtp", 0, 0, 2);
        // Eight switches packed into one byte, bit 0 first. 37 is 1 + 4 + 32 and switches on
        // show_unit, radius_prefix and degree_sign. An entry outside 0 to 255 gives 0, which is
        // all of them off.
        const uint8_t flags = read_strict_code(ini, s, "flags", 0, 0, 255);
        o.show_unit = flags & 1;
        o.decimal_imperial = (flags >> 1) & 1;
        o.radius_prefix = (flags >> 2) & 1;
        o.diameter_d_prefix = (flags >> 3) & 1;
        o.diameter_sign = (flags >> 4) & 1;
        o.degree_sign = (flags >> 5) & 1;
        o.m_prefix = (flags >> 6) & 1;
        o.filled_terminators = (flags >> 7) & 1;
        // Packed the same way, but only the lowest three bits are used: 5 means plus_minus_sign
        // and approx_sign. Higher bits are accepted and ignored.
        const uint8_t tolerance_flags = read_strict_code(ini, s, "tol", 0, 0, 255);
        o.plus_minus_sign = tolerance_flags & 1;
        o.tolerance_not_raised = (tolerance_flags >> 1) & 1;
        o.approx_sign = (tolerance_flags >> 2) & 1;
        o.terminator_kind = read_strict_code(ini, s, "ende", 0, 0, 3);
        // The tolerances stay text, so they come back exactly as entered and may be empty.
        o.upper_tolerance = ini.read_string(s, "tol1", "");
        o.lower_tolerance = ini.read_string(s, "tol2", "");
        // The second copy of the spacing is read last and prevails.
        o.line_spacing = read_float(ini, s, "mlabstand", "10");
    });
}

// Mirrors the reader key by key. A new field needs a line in both, with the same key text and, for
// a switch, the same bit.
bool write_ini_dimension_settings(const TVermassOpt& o) {
    return write_ini([&](IniFile& ini) {
        const auto& s = sec_dimensions;
        ini.write_integer(s, "&architektengerechte Darstellung", o.number_format);
        ini.write_integer(s, "&Maßtext automatisch positionieren", o.auto_text_position);
        write_float(ini, s, "MaßlinienÜberstand:", o.line_overshoot);
        ini.write_integer(s, "MaßlinienStift:", o.line_pen);
        ini.write_integer(s, "MaßlinienHilfslinienstift", o.ext_line_pen);
        write_float(ini, s, "MaßhilfslinienLänge:", o.ext_line_length);
        write_float(ini, s, "MaßhilfslinienÜberstand:", o.ext_line_overshoot);
        write_float(ini, s, "MaßlinienbegrenzungenGröße:", o.terminator_size);
        ini.write_integer(s, "MaßlinienbegrenzungenStift:", o.terminator_pen);
        write_float(ini, s, "Symbollänge:", o.symbol_length);
        ini.write_string(s, "Font:", o.font_name);
        write_float(ini, s, "Texthöhe:", o.text_height);
        write_float(ini, s, "tth", o.tolerance_text_height);
        // A system colour loses its high byte on the way out, so 0xFF000005 is stored as 5.
        ini.write_integer(s, "EditFarbe", static_cast<int32_t>(colour_to_rgb(static_cast<TColor>(o.edit_colour))));
        ini.write_bool(s, "EditDrucken", o.edit_print);
        ini.write_bool(s, "mastexthoeheabhaengig", o.text_height_scaled);
        write_float(ini, s, "Masslinienabstand", o.line_spacing);
        ini.write_integer(s, "mtp", o.text_position);
        // Any non-zero value counts as on and sets just its own bit; shifting the value itself
        // would let a 2 spill into the neighbouring switch.
        const auto bit = [](uint8_t on, int n) { return on ? 1 << n : 0; };
        // The bit numbers must match the shifts in the reader. show_unit, radius_prefix and
        // degree_sign together give 1 | 4 | 32 = 37.
        ini.write_integer(s, "flags",
                          bit(o.show_unit, 0) | bit(o.decimal_imperial, 1) | bit(o.radius_prefix, 2) |
                              bit(o.diameter_d_prefix, 3) | bit(o.diameter_sign, 4) | bit(o.degree_sign, 5) |
                              bit(o.m_prefix, 6) | bit(o.filled_terminators, 7));
        ini.write_integer(s, "tol", bit(o.plus_minus_sign, 0) | bit(o.tolerance_not_raised, 1) | bit(o.approx_sign, 2));
        ini.write_integer(s, "ende", o.terminator_kind);
        ini.write_string(s, "tol1", o.upper_tolerance);
        ini.write_string(s, "tol2", o.lower_tolerance);
        // The second copy of the spacing, the one the reader takes last. It has to be written
        // along with the first, or an outdated value here would win at the next read.
        write_float(ini, s, "mlabstand", o.line_spacing);
    });
}

// ---- tool button states and "Texteinstellungen" -----------------------------------

namespace {

// A button is known in the file only by its place in the span: the first is "Button0", the next
// "Button1". Reordering the buttons of a section therefore gives each the saved state of another.
// The span's length decides how many keys are asked for.
void read_buttons(const IniFile& ini, std::string_view section, std::span<uint8_t> down, bool default_down) {
    for (std::size_t i = 0; i < down.size(); ++i)
        down[i] = ini.read_bool(section, "Button" + std::to_string(i), default_down) ? 1 : 0;
}

// Uses the same numbering as read_buttons. Any non-zero state is stored as down, and keys beyond
// the span's length are not touched.
void write_buttons(IniFile& ini, std::string_view section, std::span<const uint8_t> down) {
    for (std::size_t i = 0; i < down.size(); ++i) ini.write_bool(section, "Button" + std::to_string(i), down[i] != 0);
}

}  // namespace

// The caller names the section of the buttons, while the two text defaults always come from
// "Texteinstellungen". Buttons without a key come back as up, the opposite of
// read_ini_button_states.
bool read_ini_snap_buttons_and_text(std::string_view section, std::span<uint8_t> buttons_down, TTextSettingsOpt& text) {
    return with_ini([&](const IniFile& ini) {
        read_buttons(ini, section, buttons_down, false);
        text.default_font = ini.read_string(sec_text, "DefFontName", "Arial");
        // The height stays text, so a decimal comma or point survives a read and a write
        // unchanged; it is not checked here for being a number.
        text.default_height_text = ini.read_string(sec_text, "DefTextHeigth", "3,5");
    });
}

// Both groups go out in one opening of the file, so they share a single result.
bool write_ini_snap_buttons_and_text(std::string_view section, std::span<const uint8_t> buttons_down,
                                     const TTextSettingsOpt& text) {
    return write_ini([&](IniFile& ini) {
        write_buttons(ini, section, buttons_down);
        ini.write_string(sec_text, "DefFontName", text.default_font);
        ini.write_string(sec_text, "DefTextHeigth", text.default_height_text);
    });
}

// A button without a key counts as down here, so a section that has never been saved starts with
// all its buttons pressed.
bool read_ini_button_states(std::string_view section, std::span<uint8_t> buttons_down) {
    return with_ini([&](const IniFile& ini) { read_buttons(ini, section, buttons_down, true); });
}

// Stores both states explicitly, so after the first save the default for missing keys no longer
// matters for these buttons.
bool write_ini_button_states(std::string_view section, std::span<const uint8_t> buttons_down) {
    return write_ini([&](IniFile& ini) { write_buttons(ini, section, buttons_down); });
}

// ---- "Dateien" ------------------------------------------------------------------

bool read_ini_recent_files(std::span<std::string> files) {
    // The loop stops at the shorter of the caller's span and recent_file_count. Empty slots stay
    // empty strings, so a file keeps its slot number; whether it still exists is tested later, in
    // load_all_settings.
    return with_ini([&](const IniFile& ini) {
        for (std::size_t i = 0; i < files.size() && i < recent_file_count; ++i)
            files[i] = ini.read_string(sec_files, "Datei" + std::to_string(i), "");
    });
}

// Empty names are written too, which wipes an entry that has been dropped from the list. A span
// shorter than recent_file_count leaves the keys after it alone.
bool write_ini_recent_files(std::span<const std::string> files) {
    return write_ini([&](IniFile& ini) {
        for (std::size_t i = 0; i < files.size() && i < recent_file_count; ++i)
            ini.write_string(sec_files, "Datei" + std::to_string(i), files[i]);
    });
}

// ---- "Zeichenhilfen" ------------------------------------------------------------

bool read_ini_drawing_aids(TDrawingAidsOpt& o) {
    // Fills only the caller's option struct; nothing takes effect until apply_drawing_aids is
    // called with it.
    return with_ini([&](const IniFile& ini) {
        const auto& s = sec_drawing_aids;
        o.coordinate_display = read_strict_code(ini, s, "Koordinaten in", 1, 0, 2);
        o.show_sizes = ini.read_bool(s, "Größenangaben", true);
        o.crosshair = ini.read_bool(s, "Fadenkreuz", true);
        o.reference_point_shown = ini.read_bool(s, "Refpoint", true);
        o.show_user_origin = ini.read_bool(s, "Nullpunkt sichtbar", true);
        o.sheet_border = ini.read_bool(s, "Blattrand", true);
        o.layout_mode = ini.read_bool(s, "Layoutmodus", true);
        o.grid_spacing_x = read_float(ini, s, "Rasterabstand", "10");
        o.grid_spacing_y = read_float(ini, s, "YRasterabstand", "10");
        // The angle is limited to the float range because state keeps it as a float, unlike the
        // two spacings.
        o.grid_angle = read_single(ini, s, "Rasterwinkel", "0");
        o.grid_follows_scale = ini.read_bool(s, "RasterMasstabsabhaengig", false);
        o.angle_grid_on = ini.read_bool(s, "WinkelRaster", false);
        o.angle_grid_step = read_float(ini, s, "Schrittweite", "15");
        o.angle_grid_always = ini.read_bool(s, "ImmerBenutzen", false);
        o.orthogonal = ini.read_bool(s, "Orthogonal", false);
        o.length_grid = ini.read_bool(s, "LaengenRaster", false);
        o.snap_on = ini.read_bool(s, "Fangaktiv", true);
        // Clamped instead of replaced, unlike the codes: 50 becomes 20 and 0 becomes 1, while a
        // text that is no integer gives 5. The result always fits the byte.
        o.snap_radius = static_cast<uint8_t>(std::clamp(read_strict_int(ini, s, "Fangradius", 5), 1, 20));
        o.snap_scope_sublayer = ini.read_bool(s, "Fangen_afap", true);
        o.snap_scope_layer = ini.read_bool(s, "Fangen_sfap", true);
        o.snap_scope_all_layers = ini.read_bool(s, "Fangen_sfsp", true);
        // The keys count from 1 while the array counts from 0, so "a1" belongs to element 0. "a4"
        // looks like part of the series but is a field of its own.
        o.selection_scope[0] = ini.read_bool(s, "a1", true);
        o.selection_scope[1] = ini.read_bool(s, "a2", true);
        o.selection_scope[2] = ini.read_bool(s, "a3", false);
        o.pick_activates_layer = ini.read_bool(s, "a4", true);
        o.edited_dimensions_shown = ini.read_bool(s, "EditierteVermassung", false);
        o.groups_shown = ini.read_bool(s, "Gruppen", true);
        o.placeholders_resolved = ini.read_bool(s, "Projektdaten", false);
        // Both colours accept signed and unsigned numbers, so the form written by write_colour
        // comes back unchanged.
        o.primary_colour = read_colour(ini, s, "Primärfarbe", 0);
        o.secondary_colour = read_colour(ini, s, "Sekundärfarbe", 16581375);
    });
}

// Expects a struct with every field filled, since it writes them all; current_drawing_aids
// supplies one from the running program.
bool write_ini_drawing_aids(const TDrawingAidsOpt& o) {
    return write_ini([&](IniFile& ini) {
        const auto& s = sec_drawing_aids;
        ini.write_integer(s, "Koordinaten in", o.coordinate_display);
        ini.write_bool(s, "Größenangaben", o.show_sizes);
        ini.write_bool(s, "Fadenkreuz", o.crosshair);
        ini.write_bool(s, "Refpoint", o.reference_point_shown);
        ini.write_bool(s, "Nullpunkt sichtbar", o.show_user_origin);
        ini.write_bool(s, "Blattrand", o.sheet_border);
        ini.write_bool(s, "Layoutmodus", o.layout_mode);
        write_float(ini, s, "Rasterabstand", o.grid_spacing_x);
        write_float(ini, s, "YRasterabstand", o.grid_spacing_y);
        write_float(ini, s, "Rasterwinkel", o.grid_angle);
        ini.write_bool(s, "RasterMasstabsabhaengig", o.grid_follows_scale);
        ini.write_bool(s, "WinkelRaster", o.angle_grid_on);
        write_float(ini, s, "Schrittweite", o.angle_grid_step);
        ini.write_bool(s, "ImmerBenutzen", o.angle_grid_always);
        ini.write_bool(s, "Orthogonal", o.orthogonal);
        ini.write_bool(s, "LaengenRaster", o.length_grid);
        ini.write_bool(s, "Fangaktiv", o.snap_on);
        ini.write_integer(s, "Fangradius", o.snap_radius);
        ini.write_bool(s, "Fangen_afap", o.snap_scope_sublayer);
        ini.write_bool(s, "Fangen_sfap", o.snap_scope_layer);
        ini.write_bool(s, "Fangen_sfsp", o.snap_scope_all_layers);
        ini.write_bool(s, "a1", o.selection_scope[0]);
        ini.write_bool(s, "a2", o.selection_scope[1]);
        ini.write_bool(s, "a3", o.selection_scope[2]);
        ini.write_bool(s, "a4", o.pick_activates_layer);
        ini.write_bool(s, "EditierteVermassung", o.edited_dimensions_shown);
        ini.write_bool(s, "Gruppen", o.groups_shown);
        ini.write_bool(s, "Projektdaten", o.placeholders_resolved);
        // Written without colour_to_rgb, so a colour with a 0xFF high byte keeps it and is stored
        // as a negative number.
        write_colour(ini, s, "Primärfarbe", o.primary_colour);
        write_colour(ini, s, "Sekundärfarbe", o.secondary_colour);
    });
}

// Collects the live values from state and settings into one struct, the reverse of
// apply_drawing_aids. A field added to the struct has to be added to both, or saving would store
// its initial value in place of the current one.
TDrawingAidsOpt current_drawing_aids() {
    TDrawingAidsOpt o;
    o.coordinate_display = state.display.coordinate_display;
    // State keeps such switches as numbers, the struct as yes or no. Any non-zero value is reduced
    // to true, so after a trip through the struct it comes back as 1.
    o.show_sizes = state.display.show_sizes != 0;
    o.crosshair = state.display.crosshair_mode != 0;
    o.show_user_origin = settings.show_user_origin;
    o.sheet_border = state.display.sheet_border_shown != 0;
    o.layout_mode = state.view.sheet_view_on != 0;
    o.grid_spacing_x = state.snap.grid_spacing_x;
    o.grid_spacing_y = state.snap.grid_spacing_y;
    o.grid_angle = state.snap.grid_angle;
    o.grid_follows_scale = settings.grid_follows_scale;
    o.angle_grid_on = settings.angle_grid_on;
    o.angle_grid_step = settings.angle_grid_step;
    o.angle_grid_always = settings.angle_grid_always;
    o.orthogonal = settings.orthogonal_mode;
    o.length_grid = settings.length_grid_on;
    o.snap_on = settings.snap_enabled;
    o.snap_radius = state.snap.snap_radius_px;
    o.snap_scope_sublayer = settings.snap_scope_sublayer;
    o.snap_scope_layer = settings.snap_scope_layer;
    o.snap_scope_all_layers = settings.snap_scope_all_layers;
    // The array in settings is used from index 1, the one in the struct from index 0. Element 0 of
    // the settings array takes no part in this.
    for (int i = 0; i < 3; ++i) o.selection_scope[size_t(i)] = settings.selection_scope[size_t(i) + 1];
    o.pick_activates_layer = settings.pick_activates_layer;
    o.edited_dimensions_shown = settings.show_edited_dimensions;
    o.groups_shown = state.display.show_symbols_groups != 0;
    o.placeholders_resolved = state.display.resolve_placeholders != 0;
    o.primary_colour = state.attributes.current_colour;
    o.secondary_colour = state.attributes.secondary_colour;
    o.reference_point_shown = state.display.show_reference_point != 0;
    return o;
}

// Only assigns the values: it neither redraws nor touches the ini file, so a caller that changes
// visible options while running has to see to the repaint.
void apply_drawing_aids(const TDrawingAidsOpt& o) {
    state.display.coordinate_display = o.coordinate_display;
    state.display.show_sizes = o.show_sizes;
    state.display.crosshair_mode = o.crosshair;
    settings.show_user_origin = o.show_user_origin;
    state.display.sheet_border_shown = o.sheet_border;
    state.view.sheet_view_on = o.layout_mode;
    state.snap.grid_spacing_x = o.grid_spacing_x;
    state.snap.grid_spacing_y = o.grid_spacing_y;
    state.snap.grid_angle = static_cast<float>(o.grid_angle);
    settings.grid_follows_scale = o.grid_follows_scale;
    settings.angle_grid_on = o.angle_grid_on;
    settings.angle_grid_step = o.angle_grid_step;
    settings.angle_grid_always = o.angle_grid_always;
    settings.orthogonal_mode = o.orthogonal;
    settings.length_grid_on = o.length_grid;
    settings.snap_enabled = o.snap_on;
    // Limited once more because the struct need not come from the reader; a caller may have filled
    // it with any byte. The int form of clamp keeps the limits and the value in one type.
    state.snap.snap_radius_px = static_cast<uint8_t>(std::clamp<int>(o.snap_radius, 1, 20));
    settings.snap_scope_sublayer = o.snap_scope_sublayer;
    settings.snap_scope_layer = o.snap_scope_layer;
    settings.snap_scope_all_layers = o.snap_scope_all_layers;
    // The same shift by one as in current_drawing_aids; the two loops must stay in step.
    for (int i = 0; i < 3; ++i) settings.selection_scope[size_t(i) + 1] = o.selection_scope[size_t(i)];
    settings.pick_activates_layer = o.pick_activates_layer;
    settings.show_edited_dimensions = o.edited_dimensions_shown;
    state.display.show_symbols_groups = o.groups_shown;
    state.display.resolve_placeholders = o.placeholders_resolved;
    state.attributes.current_colour = o.primary_colour;
    state.attributes.secondary_colour = o.secondary_colour;
    state.display.show_reference_point = o.reference_point_shown;
}

// ---- import scale ---------------------------------------------------------------

bool read_ini_import_unit(TImportUnitOpt& o) {
    // Index and factor are read independently; the factor is not looked up from the index, so both
    // have to be stored together.
    return with_ini([&](const IniFile& ini) {
        o.unit_index = read_int(ini, sec_import_unit, "Import-EinheitIndex", 0);
        o.factor = read_float(ini, sec_import_unit, "Import-EinheitFaktor", "1000");
    });
}

// Writes index and factor in one go, so the pair in the file belongs to the same choice.
bool write_ini_import_unit(const TImportUnitOpt& o) {
    return write_ini([&](IniFile& ini) {
        ini.write_integer(sec_import_unit, "Import-EinheitIndex", o.unit_index);
        write_float(ini, sec_import_unit, "Import-EinheitFaktor", o.factor);
    });
}

// ---- "Standardpfade" ------------------------------------------------------------

bool read_ini_default_paths(TDefaultPathsOpt& p) {
    // Two kinds of default are used: some folders fall back to the working directory, while
    // symbols and textures fall back to what p already holds. The caller must therefore pass a
    // struct with sensible values for those two.
    return with_ini([&](const IniFile& ini) {
        const auto& s = sec_paths;
        const std::string here = current_folder();
        // This default ends with a slash and names a subfolder, whereas import and bitmaps default
        // to the bare working directory without one.
        p.path_drawings = ini.read_string(s, "Standard_Zeichnung", here + "/Zeichnungen/");
        p.path_import = ini.read_string(s, "Standard_Import", here);
        p.path_bitmaps = ini.read_string(s, "Standard_Bitmaps", here);
        // The field is both default and target, so a missing key leaves it as it was.
        p.path_symbols = ini.read_string(s, "Standard_Symbole", p.path_symbols);
        // Elements 0 to 2 are stored under the numbers 1 to 3; the further texture folders below
        // follow the same rule.
        for (int i = 0; i < 3; ++i)
            p.path_libraries[size_t(i)] = ini.read_string(s, "Bibliothek_" + std::to_string(i + 1), "");
        p.path_textures = ini.read_string(s, "Texturen", p.path_textures);
        for (int i = 0; i < 3; ++i)
            p.path_textures_more[size_t(i)] = ini.read_string(s, "Texturen_" + std::to_string(i + 1), "");
        p.macro_folder = ini.read_string(s, "PSQ", "");
    });
}

// Also stores folders that were only defaults when read. From then on the file holds a fixed path,
// and a start from another working directory no longer changes it.
bool write_ini_default_paths(const TDefaultPathsOpt& p) {
    return write_ini([&](IniFile& ini) {
        const auto& s = sec_paths;
        ini.write_string(s, "Standard_Zeichnung", p.path_drawings);
        ini.write_string(s, "Standard_Import", p.path_import);
        ini.write_string(s, "Standard_Bitmaps", p.path_bitmaps);
        ini.write_string(s, "Standard_Symbole", p.path_symbols);
        for (int i = 0; i < 3; ++i)
            ini.write_string(s, "Bibliothek_" + std::to_string(i + 1), p.path_libraries[size_t(i)]);
        ini.write_string(s, "Texturen", p.path_textures);
        for (int i = 0; i < 3; ++i)
            ini.write_string(s, "Texturen_" + std::to_string(i + 1), p.path_textures_more[size_t(i)]);
        ini.write_string(s, "PSQ", p.macro_folder);
    });
}

// ---- "Speichern" ----------------------------------------------------------------

bool read_ini_save_options(TSaveOpt& o) {
    // Draws on three sections at once. The fields of the struct are not the only target: one value
    // goes straight into state.
    return with_ini([&](const IniFile& ini) {
        o.autosave_on = ini.read_bool(sec_save, "Automatisch speichern", true);
        // In milliseconds; the default of 600000 is ten minutes. Any 32-bit integer is accepted,
        // without a lower limit.
        o.autosave_interval_ms = read_strict_int(ini, sec_save, "Alle", 600000);
        o.backup_copy = ini.read_bool(sec_save, "Sicherheitskopie anlegen", true);
        o.delete_autosave = ini.read_bool(sec_save, "Autosave loeschen", false);
        o.at_exit_mode = read_strict_code(ini, sec_save, "bei Programmende", 1, 0, 2);
        o.pla_export_active = ini.read_bool(sec_pla_export, "aktiv", false);
        // Changes the global state even if the caller passes a temporary struct, so calling this
        // reader just to look at the save options also resets the print mode to the file's value.
        state.settings.print_mode = read_strict_code(ini, sec_print, "Funktion", 0, 0, 1);
    });
}

// Covers the keys of "Speichern" alone; the PLA export switch and the print mode are read above
// but not written here.
bool write_ini_save_options(const TSaveOpt& o) {
    return write_ini([&](IniFile& ini) {
        ini.write_bool(sec_save, "Automatisch speichern", o.autosave_on);
        ini.write_integer(sec_save, "Alle", o.autosave_interval_ms);
        ini.write_bool(sec_save, "Sicherheitskopie anlegen", o.backup_copy);
        ini.write_bool(sec_save, "Autosave loeschen", o.delete_autosave);
        ini.write_integer(sec_save, "bei Programmende", o.at_exit_mode);
    });
}

// ---- "FreihandLinien" -----------------------------------------------------------

bool read_ini_freehand_settings(TFreehandOpt& o) {
    // Both overhangs are always read, and overhang_relative tells which of them is meant, so
    // switching between the two does not lose the other value.
    return with_ini([&](const IniFile& ini) {
        o.relative_overhang = read_float(ini, sec_freehand, "Überstand relativ", "10");
        o.absolute_overhang = read_float(ini, sec_freehand, "Überstand absolut", "3");
        o.deflection = read_float(ini, sec_freehand, "Auslenkung", "8");
        o.factor = read_float(ini, sec_freehand, "Faktor", "3");
        o.overhang_relative = ini.read_bool(sec_freehand, "Relativer Überstand", false);
        o.accelerated_display = ini.read_bool(sec_freehand, "Beschleunigte Bildschirmdarstellung", true);
        // A hand-edited file may hold anything: the overhangs as the dialog's
        // fields allow them (the relative one divides the stroke's length).
        if (!(o.relative_overhang >= 1)) o.relative_overhang = 1;
        // Zero is allowed for the absolute overhang, and a negative entry such as -2 becomes 0.
        // The relative one has 1 as its lowest value because it is used as a divisor.
        if (!(o.absolute_overhang >= 0)) o.absolute_overhang = 0;
    });
}

// Writes the values without the lower limits; those are applied when the file is read.
bool write_ini_freehand_settings(const TFreehandOpt& o) {
    return write_ini([&](IniFile& ini) {
        write_float(ini, sec_freehand, "Überstand relativ", o.relative_overhang);
        write_float(ini, sec_freehand, "Überstand absolut", o.absolute_overhang);
        write_float(ini, sec_freehand, "Auslenkung", o.deflection);
        write_float(ini, sec_freehand, "Faktor", o.factor);
        ini.write_bool(sec_freehand, "Relativer Überstand", o.overhang_relative);
        ini.write_bool(sec_freehand, "Beschleunigte Bildschirmdarstellung", o.accelerated_display);
    });
}

// ---- "Hilfslinien" --------------------------------------------------------------

bool read_ini_guide_line_settings(TGuideLineOpt& o) {
    // The kind must be 1 to 5; an entry of 0 or 9 gives kind 5. Division and angle take any finite
    // number.
    return with_ini([&](const IniFile& ini) {
        o.kind = read_code(ini, sec_guide_lines, "Art", 5, 1, 5);
        o.movable = ini.read_bool(sec_guide_lines, "verschiebbar", true);
        o.colour = read_strict_colour(ini, sec_guide_lines, "Farbe", 0);
        o.division = read_float(ini, sec_guide_lines, "Teilung", "50.0");
        o.angle = read_float(ini, sec_guide_lines, "Winkel", "45.0");
    });
}

bool write_ini_guide_line_settings(const TGuideLineOpt& o) {
    return write_ini([&](IniFile& ini) {
        ini.write_integer(sec_guide_lines, "Art", o.kind);
        ini.write_bool(sec_guide_lines, "verschiebbar", o.movable);
        // The guide line colour is stored without a 0xFF high byte, while the reader passes
        // whatever colour it finds through unchanged.
        write_colour(ini, sec_guide_lines, "Farbe", colour_to_rgb(o.colour));
        write_float(ini, sec_guide_lines, "Teilung", o.division);
        write_float(ini, sec_guide_lines, "Winkel", o.angle);
    });
}

// ---- "BitmapSpeichern" ----------------------------------------------------------

bool read_ini_bitmap_export(TBitmapExportOpt& o) {
    // Width and height accept any 32-bit integer. The four codes are held to 0 to 255 only so that
    // they fit their byte: a "Qualitaet" of 300 gives the default 0, where a bare cast would make
    // it 44.
    return with_ini([&](const IniFile& ini) {
        o.width = read_int(ini, sec_bitmap_export, "Breite", 640);
        o.height = read_int(ini, sec_bitmap_export, "Hoehe", 480);
        o.resolution = read_code(ini, sec_bitmap_export, "Aufloesung", 4, 0, 255);
        o.format = read_code(ini, sec_bitmap_export, "Format", 0, 0, 255);
        o.colours = read_code(ini, sec_bitmap_export, "Farben", 0, 0, 255);
        o.quality = read_code(ini, sec_bitmap_export, "Qualitaet", 0, 0, 255);
    });
}

// All six values go out as plain integers, the form that the non-strict readers above expect.
bool write_ini_bitmap_export(const TBitmapExportOpt& o) {
    return write_ini([&](IniFile& ini) {
        ini.write_integer(sec_bitmap_export, "Breite", o.width);
        ini.write_integer(sec_bitmap_export, "Hoehe", o.height);
        ini.write_integer(sec_bitmap_export, "Aufloesung", o.resolution);
        ini.write_integer(sec_bitmap_export, "Format", o.format);
        ini.write_integer(sec_bitmap_export, "Farben", o.colours);
        ini.write_integer(sec_bitmap_export, "Qualitaet", o.quality);
    });
}

// ---- "Undoschritte", "Graueinstellungen", "Clipboard", "Darstellung" ---------------

bool read_ini_undo_steps(uint8_t& depth) {
    // Always yields 10, 50 or 100 when the file could be opened, so the caller needs no check of
    // its own.
    return with_ini([&](const IniFile& ini) {
        // The undo history knows three depths; anything else goes to the
        // next one up, and beyond the deepest to it.
        const int64_t steps = ini.read_integer(sec_undo, "Anzahl", 50);
        // 10 or less gives 10, negative numbers included; 11 gives 50, 51 gives 100, and so does
        // 500. The comparison is made on the 64-bit number, so nothing is cut off before it is
        // sorted into a step.
        depth = steps <= 10 ? 10 : steps <= 50 ? 50 : 100;
    });
}

// Stores the depth as passed; a number between the steps would be raised to the next one at the
// following read.
bool write_ini_undo_steps(uint8_t depth) {
    return write_ini([&](IniFile& ini) { ini.write_integer(sec_undo, "Anzahl", depth); });
}

// The outputs are bytes set from a bool, so they hold exactly 0 or 1. Both are left alone when
// there is no ini file.
bool read_ini_grey_settings(uint8_t& grey_layers, uint8_t& grey_sub_layers) {
    return with_ini([&](const IniFile& ini) {
        grey_layers = ini.read_bool(sec_grey, "Planteile", false);
        grey_sub_layers = ini.read_bool(sec_grey, "Folien", false);
    });
}

bool write_ini_grey_settings(bool grey_layers, bool grey_sub_layers) {
    return write_ini([&](IniFile& ini) {
        ini.write_bool(sec_grey, "Planteile", grey_layers);
        ini.write_bool(sec_grey, "Folien", grey_sub_layers);
    });
}

// Any 32-bit integer is passed on as the mode. Without a file name the variable is not touched, so
// the caller has to set it first, as load_all_settings does.
bool read_ini_clipboard_export(int32_t& mode) {
    return with_ini([&](const IniFile& ini) { mode = read_int(ini, sec_clipboard, "Clipboardexport", 0); });
}

bool write_ini_clipboard_export(int32_t mode) {
    return write_ini([&](IniFile& ini) { ini.write_integer(sec_clipboard, "Clipboardexport", mode); });
}

// Four choices, each 0 to 3 and each checked alone. "Fadenkreuz" here is a choice from several;
// the key of the same name in "Zeichenhilfen" is a yes/no switch in another section.
bool read_ini_display_settings(TDisplayOpt& o) {
    return with_ini([&](const IniFile& ini) {
        o.crosshair = read_code(ini, sec_display, "Fadenkreuz", 0, 0, 3);
        o.reference_point = read_code(ini, sec_display, "Referenzpunkt", 0, 0, 3);
        o.objects = read_code(ini, sec_display, "Objekte", 2, 0, 3);
        o.marking = read_code(ini, sec_display, "Markierung", 3, 0, 3);
    });
}

// Plain integers, as read_code expects them.
bool write_ini_display_settings(const TDisplayOpt& o) {
    return write_ini([&](IniFile& ini) {
        ini.write_integer(sec_display, "Fadenkreuz", o.crosshair);
        ini.write_integer(sec_display, "Referenzpunkt", o.reference_point);
        ini.write_integer(sec_display, "Objekte", o.objects);
        ini.write_integer(sec_display, "Markierung", o.marking);
    });
}

// ---- "Mehrfachlinien" -----------------------------------------------------------

namespace {

// One list key: a list that is short or does not read leaves the defaults.
template <class T, class Parse>
void read_list(const IniFile& ini, std::string_view key, const char* default_text, std::array<T, 6>& out,
               Parse parse) {
    // Parsed into a scratch array so that a list which fails halfway cannot leave a mix of new and
    // old elements in out. "1;1;1;" yields three values, not six, so the whole list is dropped.
    std::array<T, 6> values{};
    try {
        if (parse(ini.read_string(sec_multi_lines, key, default_text), std::span<T>(values)) == values.size()) {
            out = values;
            return;
        }
    } catch (const ConversionError&) {
    }
    // Outside the try block on purpose of need: this is the last resort, so an exception from here
    // reaches the caller. Each default text must therefore hold six values that its own parser
    // accepts.
    parse(default_text, std::span<T>(out));
}

}  // namespace

// The five lists describe the same six lines, element by element, but each is checked alone: a bad
// pen list resets the pens and leaves distances, styles and colours as read.
bool read_ini_multi_line_settings(TMultiLineOpt& o) {
    return with_ini([&](const IniFile& ini) {
        read_list(ini, "darstellen", "1;1;1;1;1;1;", o.multi_line_shown, parse_flag_list);
        read_list(ini, "Abstand", "0,00;5,00;10,00;15,00;20,00;25,00;", o.multi_line_distance,
                  [](std::string_view text, std::span<double> out) {
                      // The parser may accept a value that is infinite or NaN. Throwing the same
                      // error type as a failed conversion sends it down the same path in
                      // read_list, to the default list.
                      const std::size_t n = parse_float_list(text, out);
                      for (std::size_t i = 0; i < n; ++i)
                          if (!std::isfinite(out[i])) throw ConversionError("unendlicher Abstand");
                      return n;
                  });
        read_list(ini, "Stift", "1;1;1;1;1;1;", o.multi_line_pen, [](std::string_view text, std::span<uint8_t> out) {
            // Pens index the pen table.
            std::array<int32_t, 6> pens{};
            // Parsed as 32-bit integers first and narrowed only after the check, so 300 is refused
            // instead of turning into pen 44. One bad pen discards all six.
            const std::size_t n = parse_int_list(text, pens);
            for (std::size_t i = 0; i < n; ++i) {
                if (pens[i] < 0 || pens[i] > highest_pen) throw ConversionError("kein Stift");
                out[i] = static_cast<uint8_t>(pens[i]);
            }
            return n;
        });
        // Styles and colours need no extra test here, so the list parsers are passed in directly.
        read_list(ini, "Stil", "1;1;2;3;4;5;", o.multi_line_style, parse_byte_list);
        read_list(ini, "Farbe", "0;0;0;0;0;0;", o.multi_line_colour, parse_colour_list);
    });
}

// ---- "Architektur" --------------------------------------------------------------

bool read_ini_architecture(TArchitectureOpt& o) {
    // The measures are kept as text, just as typed, and are not checked for being numbers; whoever
    // calculates with them has to convert them.
    return with_ini([&](const IniFile& ini) {
        o.wall_thickness = ini.read_string(sec_architecture, "Wand", "36.5");
        o.door_width = ini.read_string(sec_architecture, "Tür", "101");
        o.window_width = ini.read_string(sec_architecture, "Fenster", "126");
        o.hatched = ini.read_bool(sec_architecture, "Schraffur", true);
    });
}

// Writes the texts back unchanged, so the user's way of writing a number is preserved.
bool write_ini_architecture(const TArchitectureOpt& o) {
    return write_ini([&](IniFile& ini) {
        ini.write_string(sec_architecture, "Wand", o.wall_thickness);
        ini.write_string(sec_architecture, "Tür", o.door_width);
        ini.write_string(sec_architecture, "Fenster", o.window_width);
        ini.write_bool(sec_architecture, "Schraffur", o.hatched);
    });
}

// ---- start-up ---------------------------------------------------------------

void place_sheet_and_user_origin() {
    // Halving as floating point keeps the half that integer division would lose, and nearbyint
    // then rounds once, with halves going to the even number by default. Space 1000 and sheet 297
    // give 500 - 148.5 = 351.5, so 352. A sheet larger than the space gets a negative origin.
    const auto centred = [](int32_t space, int32_t sheet) {
        return static_cast<int32_t>(std::nearbyint(space / 2.0 - sheet / 2.0));
    };
    state.sheet.sheet_origin_x = centred(state.view.drawing_space_width, state.sheet.sheet_width);
    state.sheet.sheet_origin_y = centred(state.view.drawing_space_height, state.sheet.sheet_height);
    // The user origin lies 20 units inside the left edge and 20 before the far end of the sheet's
    // height. With a sheet origin of 100 and a height of 210 the second coordinate is 290.
    state.sheet.user_origin_x = state.sheet.sheet_origin_x + 20;
    state.sheet.user_origin_y = state.sheet.sheet_origin_y + state.sheet.sheet_height - 20;
    // The grid starts at the user origin, so that one of its points falls on it. These lines must
    // follow the two above, whose results they copy.
    state.snap.grid_origin_x = state.sheet.user_origin_x;
    state.snap.grid_origin_y = state.sheet.user_origin_y;
}

// Runs the readers and ignores their results: without an ini file each target keeps the value it
// had, so values that matter are set before their reader is called. Project options, save options
// and undo depth are not loaded here.
void load_all_settings() {
    // Set first because the reader leaves the variable alone when there is no ini file.
    settings.clipboard_export_mode = 0;

    read_ini_default_paths(settings.paths);

    read_ini_dimension_settings(state.attributes.dimension_settings);

    // A starting unit only, with the same factor that read_ini_project_options uses as its
    // default; the project options themselves are not read in this function.
    set_unit(3, "m", 0.001);
    // The working set of the dimension drawing before any dimension is evaluated.
    state.dimension.current_dimension_settings.text_height = 3.5f;
    // Fixed starting values, independent of the terminator size and text height just read into
    // state.attributes.
    state.dimension.current_dimension_settings.terminator_size = 2.5f;
    state.dimension.current_dimension_settings.filled_terminators = 0;
    state.dimension.current_dimension_settings.dimension_leader_gap = 0;

    read_ini_recent_files(settings.recent_files);
    read_ini_clipboard_export(settings.clipboard_export_mode);
    // A temporary struct takes the values, and the four choices are then copied to their places in
    // state. Without an ini file its initial values are used.
    TDisplayOpt display;
    read_ini_display_settings(display);
    state.display.crosshair_colour_choice = display.crosshair;
    state.display.ref_point_colour_choice = display.reference_point;
    state.display.drawing_colour_choice = display.objects;
    state.display.marked_colour_choice = display.marking;
    // Emptied first, so that a second call does not list the same files twice.
    settings.recent_files_existing.clear();
    // A file that no longer exists is blanked in its slot but not removed, so the others keep
    // their numbers, while the second list is closed up. From A, B, C with B gone, recent_files
    // becomes A, empty, C and recent_files_existing becomes A, C.
    for (std::string& file : settings.recent_files) {
        if (file.empty()) continue;
        if (QFileInfo::exists(to_qstring(file)))
            settings.recent_files_existing.push_back(file);
        else
            file.clear();
    }

    // Preset in case the reader does not run; it matches the reader's own default.
    settings.din_pens = true;
    // Passing highest_pen loads the whole table, straight into state.
    read_ini_pen_table(state.sheet.pen_widths, state.sheet.pen_colours, highest_pen, settings.din_pens);
    state.attributes.current_pen = 3;

    TDrawingAidsOpt aids;
    read_ini_drawing_aids(aids);
    // Has to come after the reader, as this call is what makes the values effective. It overwrites
    // the current colours and the grid settings in state.
    apply_drawing_aids(aids);
    settings.rulers_at_scale = 1;
    settings.snap_search_busy = 1;
    settings.coordinate_panel_position = 1;
    state.sheet.user_axes_angle = 0;
    settings.trim_both_lines = settings.trim_both_circles = settings.fillet_trim_mode = settings.chamfer_trim_mode = 0;

    // Same pattern as above: read into a temporary struct, then copy each value to where the
    // program looks for it, three into settings and one more switch and colour beside them.
    TToolSettingsOpt tools;
    read_ini_tool_settings(tools);
    settings.fillet_radius = tools.fillet_radius;
    settings.chamfer_length = tools.chamfer_length;
    settings.picked_blink_mode = tools.blink_mode;
    state.display.picked_highlight_colour = tools.highlight_colour;

    state.display.show_curves = 1;
    settings.standard_text_heights = {18000, 25000, 35000, 50000, 70000, 100000, 140000, 200000};
    settings.default_text_height = 35000;
    settings.metafile_converter_setting = 1;
    settings.dxf_converter_setting = 0;

    // Uses the sheet and drawing-space sizes found in state at this moment, so both must be set by
    // then. It also moves the grid origin, and has to be called again if one of the sizes changes
    // later.
    place_sheet_and_user_origin();

    TGuideLineOpt guide;
    read_ini_guide_line_settings(guide);
    settings.guide_line_kind = guide.kind;
    settings.guide_lines_movable = guide.movable;
    settings.guide_line_colour = guide.colour;
    settings.guide_line_division = guide.division;
    settings.guide_line_angle = guide.angle;
    // Constants and not read from the file, although they equal the defaults of the guide line's
    // angle and division.
    settings.construction_angle = 45;
    settings.construction_division = 50;

    // Reads straight into settings. Lists that cannot be used have already been replaced by their
    // defaults, so the six lines are complete afterwards whenever the ini file could be opened.
    read_ini_multi_line_settings(settings.multi_line_settings);
    settings.text_editor_line_spacing = 100;

    read_ini_architecture(settings.architecture);
}

}  // namespace zk
