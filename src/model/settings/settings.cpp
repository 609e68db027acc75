/*
 * Moves the program's options between its INI file and the records and variables in memory. A
 * section is described by one table of rows, and the same table drives reading and writing, so the
 * name, default and range of a key stand in one place. read_section and write_section open the
 * file, run a table over a record and close it again; the public functions mostly pair a table
 * with a record. load_all_settings calls the readers at start-up and spreads the results over the
 * shared `settings` and `state`, adding fixed values that are not read from the file.
 */
#include "model/settings/settings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

#include "model/settings/list_helpers.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/ini_file.h"

namespace zk {

// Shared by the whole program. load_all_settings fills it, and the drawing aids are copied out of
// it and back by the pair of functions further down.
SettingsStore settings;

namespace {

// ---- section names

constexpr std::string_view sec_project = "Projektoptionen";
// The section names belong to the file format, spelling and umlauts included. With a changed name
// the values stored under the old one would no longer be found and the defaults would come
// instead.
constexpr std::string_view sec_pens = "Stiftbreiten";
constexpr std::string_view sec_tools = "Werkzeugeinstellungen";
constexpr std::string_view sec_dimensions = "Vermassung";
constexpr std::string_view sec_text = "Texteinstellungen";
constexpr std::string_view sec_files = "Dateien";
constexpr std::string_view sec_drawing_aids = "Zeichenhilfen";
constexpr std::string_view sec_import_unit = "Skalierungs-Maßstab oder Blattformat einstellen";
constexpr std::string_view sec_paths = "Standardpfade";
constexpr std::string_view sec_save = "Speichern";
// Has no table of its own: one switch of this section is read together with the save options, and
// the save options' writer leaves it alone.
constexpr std::string_view sec_pla_export = "PLA-Export";
// As with the PLA section, a single key is read from here by the table of the save options.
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

// Upper bound for the pen keys: a pen number is an index into tables of pen_count elements.
constexpr int highest_pen = pen_count - 1;

// ---- value forms

template <class T>
bool in_range(int64_t value) {
    // Both limits are widened to 64 bits before comparing, so the same test works for signed and
    // unsigned 32-bit types.
    return value >= int64_t(std::numeric_limits<T>::min()) && value <= int64_t(std::numeric_limits<T>::max());
}

// A float key: the text, or the literal default when the key is missing or
// does not read as a number.
double read_float(const IniFile& ini, std::string_view section, std::string_view key, const char* default_text) {
    // The default goes in as text, so a missing key takes the same path as a stored one. Defaults
    // may be written "1,5" or "3.5", since the reader accepts both separators under either locale.
    // An empty text counts as 0 and not as the default.
    double value = 0;
    if (try_convert_text_to_float(ini.read_string(section, key, default_text), value) && std::isfinite(value))
        return value;
    try_convert_text_to_float(default_text, value);
    return value;
}

// Single-precision fields take only what a float holds.
float read_single(const IniFile& ini, std::string_view section, std::string_view key, const char* default_text) {
    // A value such as 1e39 is a good double but has no place in a float, and the cast of it would
    // be undefined. It is replaced by the default before the cast.
    double value = read_float(ini, section, key, default_text);
    if (std::fabs(value) > FLT_MAX) try_convert_text_to_float(default_text, value);
    return static_cast<float>(value);
}

// An integer key read strictly from its text; the default when it is no
// 32-bit integer.
int32_t read_strict_int(const IniFile& ini, std::string_view section, std::string_view key, int32_t default_value) {
    // The whole text must be an integer: "12 mm" gives the default and not 12. Hexadecimal texts
    // such as "$1F" are accepted.
    int32_t value = 0;
    if (try_convert_text_to_int(ini.read_string(section, key, std::to_string(default_value)), value)) return value;
    return default_value;
}

// An integer key with an integer default; values beyond 32 bits give the default.
int32_t read_int(const IniFile& ini, std::string_view section, std::string_view key, int32_t default_value) {
    // Here the INI class does the reading, and only the result is tested. 3000000000 gives the
    // default instead of wrapping to a negative number.
    const int64_t value = ini.read_integer(section, key, default_value);
    return in_range<int32_t>(value) ? static_cast<int32_t>(value) : default_value;
}

// Codes and table indexes: the default unless the value is one of them.
int32_t in_range_or(int32_t value, int32_t low, int32_t high, int32_t default_value) {
    // Replaces, does not clamp: with the range 1..9 and the default 3, a 12 becomes 3 and not 9.
    // For codes the nearest valid number would be an arbitrary other choice.
    return value >= low && value <= high ? value : default_value;
}

TColor read_colour(const IniFile& ini, std::string_view section, std::string_view key, TColor default_value) {
    // A colour with its high bit set may stand in the file as a negative or as a large positive
    // number. 0xFF000005 is -16777211 in the one form and 4278190085 in the other, so both ranges
    // are let through and the cast brings them together.
    const int64_t value = ini.read_integer(section, key, static_cast<int32_t>(default_value));
    if (!in_range<int32_t>(value) && !in_range<uint32_t>(value)) return default_value;
    return static_cast<TColor>(value);
}

// Goes through the strict integer reader, so "$00FF00" reads as 65280, and a text with anything
// behind the number gives the default.
TColor read_strict_colour(const IniFile& ini, std::string_view section, std::string_view key, TColor default_value) {
    return static_cast<TColor>(read_strict_int(ini, section, key, static_cast<int32_t>(default_value)));
}

void write_float(IniFile& ini, std::string_view section, std::string_view key, double value) {
    // Writes with the separator of the current locale. As the readers take either separator, the
    // file can still be read after the locale has changed.
    ini.write_string(section, key, float_to_text(value));
}

// System colours (high byte 0xFF) have no system to ask here; their low
// bytes are kept so that what is written is always a plain RGB value.
TColor colour_to_rgb(TColor colour) { return (colour >> 24) == 0xFF ? colour & 0xFFFFFF : colour; }

// ---- one row per key
//
// A section is a table of rows; each row names its key, reads it into the
// record (with the key's literal default and range rule) and writes it from
// the record. A reader runs the rows in order (a later row of the same
// field prevails), a writer writes them in the same order; a row without a
// writer is read only.

template <class R>
struct KeyRow {
    // The key is stored in the row and also handed to the two functions at the call. They do not
    // hold it themselves, which lets a special row borrow the function of an ordinary one built
    // with an empty key.
    std::string key;
    std::function<void(const IniFile&, std::string_view section, const std::string& key, R&)> read;
    std::function<void(IniFile&, std::string_view section, const std::string& key, const R&)> write;
    std::string_view section = {};  // empty: the table's section
};

// Binds rows to the section they stand in by default. A row that names a section of its own is
// looked up there instead, in both directions.
template <class R>
struct SectionRows {
    std::string_view section;
    std::vector<KeyRow<R>> rows;

    // Runs the rows from first to last, and each assigns its field whether the key exists or not.
    // What the record held before survives only where a row's reader uses it as the default.
    void read(const IniFile& ini, R& record) const {
        for (const KeyRow<R>& row : rows) row.read(ini, row.section.empty() ? section : row.section, row.key, record);
    }
    void write(IniFile& ini, const R& record) const {
        for (const KeyRow<R>& row : rows)
            if (row.write) row.write(ini, row.section.empty() ? section : row.section, row.key, record);
    }
};

// The field a row reads and writes: a member pointer or a function giving
// the field of the record.
template <class R, class F>
decltype(auto) field(R& record, const F& f) {
    // The result is a reference, so that a reader can assign through it and a writer can use the
    // same accessor on a const record. An accessor given as a lambda has to return a reference
    // too, hence the "-> auto&" in the tables.
    if constexpr (std::is_member_object_pointer_v<F>)
        return (record.*f);
    else
        return f(record);
}

// The row kinds of the settings file.
template <class R>
struct Keys {
    using Row = KeyRow<R>;

    // A decimal number; written in the settings' own form.
    template <class F>
    static Row real(std::string key, F f, const char* default_text) {
        // Only the pointer to the default text is captured, so it has to be a string literal or
        // something else that outlives the table. The accessor is copied into both functions.
        return {std::move(key),
                [f, default_text](const IniFile& ini, std::string_view s, const std::string& k, R& r) {
                    field(r, f) = read_float(ini, s, k, default_text);
                },
                [f](IniFile& ini, std::string_view s, const std::string& k, const R& r) {
                    write_float(ini, s, k, double(field(r, f)));
                }};
    }
    // A number held in single precision.
    template <class F>
    static Row single(std::string key, F f, const char* default_text) {
        // Takes over the writer of a decimal number and exchanges the reader. The float is widened
        // for writing: 1.414 goes out as 1,41400003433228 and reads back as the same float.
        Row row = real(std::move(key), f, default_text);
        row.read = [f, default_text](const IniFile& ini, std::string_view s, const std::string& k, R& r) {
            field(r, f) = read_single(ini, s, k, default_text);
        };
        return row;
    }
    // An integer; values beyond 32 bits give the default.
    template <class F>
    static Row integer(std::string key, F f, int32_t default_value) {
        // With the limits of int32_t the range test lets everything pass, so the default comes
        // only for what read_int itself rejects.
        return ranged(std::move(key), f, default_value, INT32_MIN, INT32_MAX, false);
    }
    // An integer read strictly from its text.
    template <class F>
    static Row strict_integer(std::string key, F f, int32_t default_value) {
        return ranged(std::move(key), f, default_value, INT32_MIN, INT32_MAX, true);
    }
    // A code or index in low..high; the default otherwise.
    template <class F>
    static Row code(std::string key, F f, int32_t default_value, int32_t low, int32_t high) {
        return ranged(std::move(key), f, default_value, low, high, false);
    }
    // The same, read strictly from its text.
    template <class F>
    static Row strict_code(std::string key, F f, int32_t default_value, int32_t low, int32_t high) {
        return ranged(std::move(key), f, default_value, low, high, true);
    }
    // A switch: non-zero is on.
    template <class F>
    static Row flag(std::string key, F f, bool default_value) {
        // Reading assigns a bool and writing compares with 0, so fields of type bool and fields of
        // a byte or integer type can both be used.
        return {std::move(key),
                [f, default_value](const IniFile& ini, std::string_view s, const std::string& k, R& r) {
                    field(r, f) = ini.read_bool(s, k, default_value);
                },
                [f](IniFile& ini, std::string_view s, const std::string& k, const R& r) {
                    ini.write_bool(s, k, field(r, f) != 0);
                }};
    }
    // A colour as the file holds it.
    template <class F>
    static Row colour(std::string key, F f, TColor default_value) {
        // Written as a signed 32-bit number, high byte included; read_colour turns the negative
        // form back.
        return {std::move(key),
                [f, default_value](const IniFile& ini, std::string_view s, const std::string& k, R& r) {
                    field(r, f) = read_colour(ini, s, k, default_value);
                },
                [f](IniFile& ini, std::string_view s, const std::string& k, const R& r) {
                    ini.write_integer(s, k, static_cast<int32_t>(field(r, f)));
                }};
    }
    // A colour read strictly and written as plain RGB.
    template <class F>
    static Row rgb_colour(std::string key, F f, TColor default_value) {
        // Writing and reading differ: the writer clears a high byte of 0xFF, the reader keeps what
        // the file holds. 0xFF000005 in the record is written as 5.
        return {std::move(key),
                [f, default_value](const IniFile& ini, std::string_view s, const std::string& k, R& r) {
                    using T = std::remove_reference_t<decltype(field(r, f))>;
                    field(r, f) = static_cast<T>(read_strict_colour(ini, s, k, default_value));
                },
                [f](IniFile& ini, std::string_view s, const std::string& k, const R& r) {
                    ini.write_integer(s, k, static_cast<int32_t>(colour_to_rgb(static_cast<TColor>(field(r, f)))));
                }};
    }
    template <class F>
    static Row text(std::string key, F f, std::string default_text) {
        // The default is captured as a std::string of its own, so unlike the number rows this one
        // may be given a temporary text.
        return {std::move(key),
                [f, default_text](const IniFile& ini, std::string_view s, const std::string& k, R& r) {
                    field(r, f) = ini.read_string(s, k, default_text);
                },
                [f](IniFile& ini, std::string_view s, const std::string& k, const R& r) {
                    ini.write_string(s, k, field(r, f));
                }};
    }
    // Bits 0, 1, ... of one integer key, each held in a field of its own.
    template <class F>
    static Row bits(std::string key, std::vector<F> fields) {
        // The position of a field in the list is its bit, so the order is part of the file format
        // and a new field belongs at the end.
        return {std::move(key),
                [fields](const IniFile& ini, std::string_view s, const std::string& k, R& r) {
                    // Whatever lies outside 0..255 counts as 0 and switches the fields off. The
                    // limit leaves room for eight fields; a ninth would be written as bit 8 and
                    // make the whole number unreadable here.
                    const int32_t v = in_range_or(read_strict_int(ini, s, k, 0), 0, 255, 0);
                    // A stored 5 is binary 101: fields 0 and 2 are set, the others cleared.
                    for (size_t i = 0; i < fields.size(); ++i) field(r, fields[i]) = (v >> i) & 1;
                },
                [fields](IniFile& ini, std::string_view s, const std::string& k, const R& r) {
                    int32_t v = 0;
                    for (size_t i = 0; i < fields.size(); ++i)
                        if (field(r, fields[i])) v |= 1 << i;
                    ini.write_integer(s, k, v);
                }};
    }
    // Read from another section and never written.
    static Row read_only(Row row, std::string_view section = {}) {
        // The row comes in by value, so the changes touch only this copy. With the writer emptied,
        // SectionRows::write passes over the row and the key stays as it is.
        row.write = nullptr;
        row.section = section;
        return row;
    }

private:
    // Common ground of the four integer rows: they differ in the limits and in which reader gives
    // the number. The limits have to fit the type of the field, because the cast after the test
    // does not check again. The default is not tested by itself and should lie within the limits.
    template <class F>
    static Row ranged(std::string key, F f, int32_t default_value, int32_t low, int32_t high, bool strict) {
        return {std::move(key),
                [=](const IniFile& ini, std::string_view s, const std::string& k, R& r) {
                    using T = std::remove_reference_t<decltype(field(r, f))>;
                    const int32_t v = strict ? read_strict_int(ini, s, k, default_value) : read_int(ini, s, k, default_value);
                    field(r, f) = static_cast<T>(in_range_or(v, low, high, default_value));
                },
                write_integer(f)};
    }
    // The value is widened to 64 bits before it is handed on, so byte fields are written as
    // numbers.
    template <class F>
    static auto write_integer(F f) {
        return [f](IniFile& ini, std::string_view s, const std::string& k, const R& r) {
            ini.write_integer(s, k, static_cast<int64_t>(field(r, f)));
        };
    }
};

// ---- opening the file

template <class Body>
bool with_ini(Body body) {
    // The file object lives for this one call, so nothing read is kept for the next section. False
    // means that there is no path; the body has not run then and the record is untouched.
    const std::string path = get_ini_file_name();
    if (path.empty()) return false;
    IniFile ini(path);
    body(ini);
    return true;
}

// Like with_ini, but the object may be changed, and the result is that of update_file, so a caller
// learns whether the body's changes reached the file.
template <class Body>
bool write_ini(Body body) {
    const std::string path = get_ini_file_name();
    if (path.empty()) return false;
    IniFile ini(path);
    body(ini);
    return ini.update_file();
}

// True says that a path existed, not that the keys were found: missing ones have been given their
// defaults.
template <class R>
bool read_section(const SectionRows<R>& table, R& record) {
    return with_ini([&](const IniFile& ini) { table.read(ini, record); });
}

template <class R>
bool write_section(const SectionRows<R>& table, const R& record) {
    return write_ini([&](IniFile& ini) { table.write(ini, record); });
}

// Asked for at the moment of reading, so it follows a change of the working directory.
std::string current_folder() { return from_qstring(QDir::currentPath()); }

// ---- the sections

const SectionRows<TProjektopt>& project_rows() {
    using K = Keys<TProjektopt>;
    // As in the other fixed tables, a static local is built on the first call and reused, which
    // spares building the rows for every access and avoids any dependence on the order of static
    // initialisation.
    static const SectionRows<TProjektopt> t{
        sec_project,
        {
            K::strict_code("varBlattformatBreite:", &TProjektopt::sheet_width, 390, 1, INT16_MAX),
            K::strict_code("varBlattformatHöhe:", &TProjektopt::sheet_height, 270, 1, INT16_MAX),
            K::text("Einheitenname", &TProjektopt::unit_name, "m"),
            K::strict_code("Einheit", &TProjektopt::unit_index, 3, 1, 9),
            {"Faktor",
             [](const IniFile& ini, std::string_view s, const std::string& k, TProjektopt& o) {
                 // A stored "0,0001" converts to exactly the double of the literal in the next
                 // statement, so comparing with == works. The writer below is borrowed from a
                 // plain decimal row and gets the real key at the call.
                 o.unit_factor = read_float(ini, s, k, "0.001");
                 // An older writer stored the metre factor one place too small.
                 if (o.unit_factor == 0.0001) o.unit_factor = 0.001;
             },
             K::real("", &TProjektopt::unit_factor, "0.001").write},
            K::real("Maßstab", &TProjektopt::scale, "100"),
        }};
    return t;
}

const SectionRows<TToolSettingsOpt>& tool_rows() {
    using K = Keys<TToolSettingsOpt>;
    using O = TToolSettingsOpt;
    static const SectionRows<TToolSettingsOpt> t{sec_tools,
                                                 {
                                                     K::real("Abrundungsradius:", &O::fillet_radius, "5"),
                                                     K::real("Fasenlänge:", &O::chamfer_length, "5"),
                                                     K::flag("Blinkmodus", &O::blink_mode, false),
                                                     K::colour("Farbe", &O::highlight_colour, 65280),
                                                     K::flag("Nuraktive", &O::only_active, false),
                                                 }};
    return t;
}

const SectionRows<TVermassOpt>& dimension_rows() {
    using K = Keys<TVermassOpt>;
    using O = TVermassOpt;
    // The two spacing keys share one field, so both are written with the same value and a file
    // from this writer reads alike through either. Pen numbers outside the pen table fall back to
    // pen 3. In "flags" and "tol" the order of the members gives the bits: a "flags" value of 5
    // turns on show_unit and radius_prefix.
    static const SectionRows<TVermassOpt> t{
        sec_dimensions,
        {
            K::strict_code("&architektengerechte Darstellung", &O::number_format, 4, 0, 8),
            K::strict_code("&Maßtext automatisch positionieren", &O::auto_text_position, 0, 0, 1),
            K::single("MaßlinienÜberstand:", &O::line_overshoot, "1,5"),
            K::strict_code("MaßlinienStift:", &O::line_pen, 3, 0, highest_pen),
            K::strict_code("MaßlinienHilfslinienstift", &O::ext_line_pen, 3, 0, highest_pen),
            K::single("MaßhilfslinienLänge:", &O::ext_line_length, "2,5"),
            K::single("MaßhilfslinienÜberstand:", &O::ext_line_overshoot, "2,5"),
            K::single("MaßlinienbegrenzungenGröße:", &O::terminator_size, "1,414"),
            K::strict_code("MaßlinienbegrenzungenStift:", &O::terminator_pen, 3, 0, highest_pen),
            K::real("Symbollänge:", &O::symbol_length, "20"),
            K::text("Font:", &O::font_name, "Arial"),
            K::single("Texthöhe:", &O::text_height, "3.5"),
            K::single("tth", &O::tolerance_text_height, "2.5"),
            K::rgb_colour("EditFarbe", &O::edit_colour, 8421504),
            K::flag("EditDrucken", &O::edit_print, false),
            K::flag("mastexthoeheabhaengig", &O::text_height_scaled, false),
            K::real("Masslinienabstand", &O::line_spacing, "10"),
            K::strict_code("mtp", &O::text_position, 0, 0, 2),
            K::bits("flags", std::vector{&O::show_unit, &O::decimal_imperial, &O::radius_prefix, &O::diameter_d_prefix,
                                         &O::diameter_sign, &O::degree_sign, &O::m_prefix, &O::filled_terminators}),
            K::bits("tol", std::vector{&O::plus_minus_sign, &O::tolerance_not_raised, &O::approx_sign}),
            K::strict_code("ende", &O::terminator_kind, 0, 0, 3),
            K::text("tol1", &O::upper_tolerance, ""),
            K::text("tol2", &O::lower_tolerance, ""),
            // The second copy of the spacing is read last and prevails.
            K::real("mlabstand", &O::line_spacing, "10"),
        }};
    return t;
}

const SectionRows<TTextSettingsOpt>& text_rows() {
    using K = Keys<TTextSettingsOpt>;
    // The text height stays a text here and is not checked as a number. The spelling of its key is
    // the one in the file and must stay as it is.
    static const SectionRows<TTextSettingsOpt> t{
        sec_text,
        {
            K::text("DefFontName", &TTextSettingsOpt::default_font, "Arial"),
            K::text("DefTextHeigth", &TTextSettingsOpt::default_height_text, "3,5"),
        }};
    return t;
}

const SectionRows<TDrawingAidsOpt>& drawing_aids_rows() {
    using K = Keys<TDrawingAidsOpt>;
    using O = TDrawingAidsOpt;
    // Gives an accessor for one element of the array, as a member pointer can name only the whole
    // array. The generic parameter lets it serve the const record of the writer too.
    const auto scope = [](size_t i) { return [i](auto& o) -> auto& { return o.selection_scope[i]; }; };
    // "a1" to "a3" are the elements 0 to 2 of the selection scope, while "a4" is a separate
    // switch. The snap radius differs from the coded rows in that a number out of range is
    // clamped: 25 gives 20 and 0 gives 1, but a text that is no integer gives 5.
    static const SectionRows<TDrawingAidsOpt> t{
        sec_drawing_aids,
        {
            K::strict_code("Koordinaten in", &O::coordinate_display, 1, 0, 2),
            K::flag("Größenangaben", &O::show_sizes, true),
            K::flag("Fadenkreuz", &O::crosshair, true),
            K::flag("Refpoint", &O::reference_point_shown, true),
            K::flag("Nullpunkt sichtbar", &O::show_user_origin, true),
            K::flag("Blattrand", &O::sheet_border, true),
            K::flag("Layoutmodus", &O::layout_mode, true),
            K::real("Rasterabstand", &O::grid_spacing_x, "10"),
            K::real("YRasterabstand", &O::grid_spacing_y, "10"),
            K::single("Rasterwinkel", &O::grid_angle, "0"),
            K::flag("RasterMasstabsabhaengig", &O::grid_follows_scale, false),
            K::flag("WinkelRaster", &O::angle_grid_on, false),
            K::real("Schrittweite", &O::angle_grid_step, "15"),
            K::flag("ImmerBenutzen", &O::angle_grid_always, false),
            K::flag("Orthogonal", &O::orthogonal, false),
            K::flag("LaengenRaster", &O::length_grid, false),
            K::flag("Fangaktiv", &O::snap_on, true),
            {"Fangradius",
             [](const IniFile& ini, std::string_view s, const std::string& k, O& o) {
                 // Out of range is held to the nearest radius the snap knows.
                 o.snap_radius = static_cast<uint8_t>(std::clamp(read_strict_int(ini, s, k, 5), 1, 20));
             },
             K::integer("", &O::snap_radius, 5).write},
            K::flag("Fangen_afap", &O::snap_scope_sublayer, true),
            K::flag("Fangen_sfap", &O::snap_scope_layer, true),
            K::flag("Fangen_sfsp", &O::snap_scope_all_layers, true),
            K::flag("a1", scope(0), true),
            K::flag("a2", scope(1), true),
            K::flag("a3", scope(2), false),
            K::flag("a4", &O::pick_activates_layer, true),
            K::flag("EditierteVermassung", &O::edited_dimensions_shown, false),
            K::flag("Gruppen", &O::groups_shown, true),
            K::flag("Projektdaten", &O::placeholders_resolved, false),
            K::colour("Primärfarbe", &O::primary_colour, 0),
            K::colour("Sekundärfarbe", &O::secondary_colour, 16581375),
        }};
    return t;
}

const SectionRows<TImportUnitOpt>& import_unit_rows() {
    using K = Keys<TImportUnitOpt>;
    static const SectionRows<TImportUnitOpt> t{
        sec_import_unit,
        {
            K::integer("Import-EinheitIndex", &TImportUnitOpt::unit_index, 0),
            K::real("Import-EinheitFaktor", &TImportUnitOpt::factor, "1000"),
        }};
    return t;
}

const SectionRows<TDefaultPathsOpt>& default_path_rows() {
    using K = Keys<TDefaultPathsOpt>;
    using O = TDefaultPathsOpt;
    // Defaults under the current folder, or the record's value as passed in.
    const auto path = [](std::string key, std::string O::*m, std::function<std::string(const O&)> default_of) {
        // Starts as a text row for its writer, then gets a reader that works out the default at
        // each reading. A default fixed in the row would be frozen at the first call, because the
        // table is built only once.
        KeyRow<O> row = K::text(std::move(key), m, "");
        row.read = [m, default_of](const IniFile& ini, std::string_view s, const std::string& k, O& o) {
            o.*m = ini.read_string(s, k, default_of(o));
        };
        return row;
    };
    // With the working directory /home/u and the tail "/Zeichnungen/" a missing key gives
    // "/home/u/Zeichnungen/".
    const auto here = [](const char* tail) { return [tail](const O&) { return current_folder() + tail; }; };
    // The default is what the record holds at that moment, so a missing key leaves the field as
    // the caller set it.
    const auto kept = [](std::string O::*m) { return [m](const O& o) { return o.*m; }; };
    const auto library = [](size_t i) { return [i](auto& o) -> auto& { return o.path_libraries[i]; }; };
    const auto texture = [](size_t i) { return [i](auto& o) -> auto& { return o.path_textures_more[i]; }; };
    static const SectionRows<TDefaultPathsOpt> t{
        sec_paths,
        {
            path("Standard_Zeichnung", &O::path_drawings, here("/Zeichnungen/")),
            path("Standard_Import", &O::path_import, here("")),
            path("Standard_Bitmaps", &O::path_bitmaps, here("")),
            path("Standard_Symbole", &O::path_symbols, kept(&O::path_symbols)),
            K::text("Bibliothek_1", library(0), ""),
            K::text("Bibliothek_2", library(1), ""),
            K::text("Bibliothek_3", library(2), ""),
            path("Texturen", &O::path_textures, kept(&O::path_textures)),
            K::text("Texturen_1", texture(0), ""),
            K::text("Texturen_2", texture(1), ""),
            K::text("Texturen_3", texture(2), ""),
            K::text("PSQ", &O::macro_folder, ""),
        }};
    return t;
}

const SectionRows<TSaveOpt>& save_rows() {
    using K = Keys<TSaveOpt>;
    using O = TSaveOpt;
    // Two rows reach into other sections and have no writer, so saving these options does not
    // touch them. The last one does not use the record at all.
    static const SectionRows<TSaveOpt> t{
        sec_save,
        {
            K::flag("Automatisch speichern", &O::autosave_on, true),
            K::strict_integer("Alle", &O::autosave_interval_ms, 600000),
            K::flag("Sicherheitskopie anlegen", &O::backup_copy, true),
            K::flag("Autosave loeschen", &O::delete_autosave, false),
            K::strict_code("bei Programmende", &O::at_exit_mode, 1, 0, 2),
            K::read_only(K::flag("aktiv", &O::pla_export_active, false), sec_pla_export),
            // The print routine's choice is read with the save options into the state.
            {"Funktion",
             [](const IniFile& ini, std::string_view s, const std::string& k, O&) {
                 // A side effect on the shared state: whoever reads the save options, into
                 // whatever record, also sets the print mode. Anything but 0 and 1 becomes 0.
                 state.settings.print_mode = static_cast<uint8_t>(in_range_or(read_strict_int(ini, s, k, 0), 0, 1, 0));
             },
             nullptr, sec_print},
        }};
    return t;
}

const SectionRows<TFreehandOpt>& freehand_rows() {
    using K = Keys<TFreehandOpt>;
    using O = TFreehandOpt;
    // The rows take over any finite number; the lower bounds of the two overhangs are applied
    // afterwards in read_ini_freehand_settings.
    static const SectionRows<TFreehandOpt> t{
        sec_freehand,
        {
            K::real("Überstand relativ", &O::relative_overhang, "10"),
            K::real("Überstand absolut", &O::absolute_overhang, "3"),
            K::real("Auslenkung", &O::deflection, "8"),
            K::real("Faktor", &O::factor, "3"),
            K::flag("Relativer Überstand", &O::overhang_relative, false),
            K::flag("Beschleunigte Bildschirmdarstellung", &O::accelerated_display, true),
        }};
    return t;
}

const SectionRows<TGuideLineOpt>& guide_line_rows() {
    using K = Keys<TGuideLineOpt>;
    using O = TGuideLineOpt;
    // The kind is a code from 1 to 5, so a stored 0 gives the default 5. The colour row writes
    // plain RGB.
    static const SectionRows<TGuideLineOpt> t{sec_guide_lines,
                                              {
                                                  K::code("Art", &O::kind, 5, 1, 5),
                                                  K::flag("verschiebbar", &O::movable, true),
                                                  K::rgb_colour("Farbe", &O::colour, 0),
                                                  K::real("Teilung", &O::division, "50.0"),
                                                  K::real("Winkel", &O::angle, "45.0"),
                                              }};
    return t;
}

const SectionRows<TBitmapExportOpt>& bitmap_export_rows() {
    using K = Keys<TBitmapExportOpt>;
    using O = TBitmapExportOpt;
    // The range 0..255 only makes the four codes fit a byte; which of them mean something is not
    // decided here. Width and height are taken over the whole 32-bit range.
    static const SectionRows<TBitmapExportOpt> t{sec_bitmap_export,
                                                 {
                                                     K::integer("Breite", &O::width, 640),
                                                     K::integer("Hoehe", &O::height, 480),
                                                     K::code("Aufloesung", &O::resolution, 4, 0, 255),
                                                     K::code("Format", &O::format, 0, 0, 255),
                                                     K::code("Farben", &O::colours, 0, 0, 255),
                                                     K::code("Qualitaet", &O::quality, 0, 0, 255),
                                                 }};
    return t;
}

// A record around a single number, because the tables work on the fields of a record. The grey and
// clipboard settings below are wrapped for the same reason.
struct UndoSteps {
    uint8_t depth = 50;
};

const SectionRows<UndoSteps>& undo_rows() {
    using K = Keys<UndoSteps>;
    static const SectionRows<UndoSteps> t{
        sec_undo,
        {
            {"Anzahl",
             [](const IniFile& ini, std::string_view s, const std::string& k, UndoSteps& u) {
                 // The undo history knows three depths; anything else goes to
                 // the next one up, and beyond the deepest to it.
                 const int64_t steps = ini.read_integer(s, k, 50);
                 // 5 gives 10, 11 gives 50, 51 gives 100. The comparison is made on the 64-bit
                 // number: cut to a byte first, 266 would have become 10.
                 u.depth = steps <= 10 ? 10 : steps <= 50 ? 50 : 100;
             },
             K::integer("", &UndoSteps::depth, 50).write},
        }};
    return t;
}

// Bytes that hold 0 or 1, filled by two switch rows and copied to the caller's variables
// afterwards.
struct GreySettings {
    uint8_t layers = 0, sub_layers = 0;
};

const SectionRows<GreySettings>& grey_rows() {
    using K = Keys<GreySettings>;
    static const SectionRows<GreySettings> t{sec_grey,
                                             {
                                                 K::flag("Planteile", &GreySettings::layers, false),
                                                 K::flag("Folien", &GreySettings::sub_layers, false),
                                             }};
    return t;
}

struct ClipboardExport {
    int32_t mode = 0;
};

const SectionRows<ClipboardExport>& clipboard_rows() {
    using K = Keys<ClipboardExport>;
    static const SectionRows<ClipboardExport> t{sec_clipboard,
                                                {K::integer("Clipboardexport", &ClipboardExport::mode, 0)}};
    return t;
}

const SectionRows<TDisplayOpt>& display_rows() {
    using K = Keys<TDisplayOpt>;
    using O = TDisplayOpt;
    // Four colour choices from 0 to 3. The key "Fadenkreuz" also stands in the section of the
    // drawing aids, where it is a switch; only the section keeps the two apart.
    static const SectionRows<TDisplayOpt> t{sec_display,
                                            {
                                                K::code("Fadenkreuz", &O::crosshair, 0, 0, 3),
                                                K::code("Referenzpunkt", &O::reference_point, 0, 0, 3),
                                                K::code("Objekte", &O::objects, 2, 0, 3),
                                                K::code("Markierung", &O::marking, 3, 0, 3),
                                            }};
    return t;
}

// One list key: a list that is short or does not read leaves the defaults.
template <class T, class Parse>
KeyRow<TMultiLineOpt> list_key(std::string key, std::array<T, 6> TMultiLineOpt::*m, const char* default_text,
                               Parse parse) {
    // A list is taken whole or not at all. It is parsed into a local array first, since a parser
    // that throws has already stored the entries before the bad one, and these must not be mixed
    // with the record's old values.
    return {std::move(key),
            [m, default_text, parse](const IniFile& ini, std::string_view s, const std::string& k, TMultiLineOpt& o) {
                std::array<T, 6> values{};
                try {
                    // "1;2;3;" fills three elements of six and is dropped in favour of the
                    // default. Entries after the sixth are ignored by the parser, so a longer list
                    // passes.
                    if (parse(ini.read_string(s, k, default_text), std::span<T>(values)) == values.size()) {
                        o.*m = values;
                        return;
                    }
                } catch (const ConversionError&) {
                }
                // Runs outside the try block, so a default text has to be a valid list of six
                // entries; a faulty one would throw out of the reader.
                parse(default_text, std::span<T>(o.*m));
            },
            nullptr};
}

const SectionRows<TMultiLineOpt>& multi_line_rows() {
    using O = TMultiLineOpt;
    // The parser given to each row decides what counts as readable. A parser refuses its list by
    // throwing ConversionError, which list_key answers with the default text. The rows have no
    // writer, so this section is only read.
    static const SectionRows<TMultiLineOpt> t{
        sec_multi_lines,
        {
            list_key("darstellen", &O::multi_line_shown, "1;1;1;1;1;1;", parse_flag_list),
            list_key("Abstand", &O::multi_line_distance, "0,00;5,00;10,00;15,00;20,00;25,00;",
                     [](std::string_view text, std::span<double> out) {
                         const std::size_t n = parse_float_list(text, out);
                         for (std::size_t i = 0; i < n; ++i)
                             if (!std::isfinite(out[i])) throw ConversionError("unendlicher Abstand");
                         return n;
                     }),
            list_key("Stift", &O::multi_line_pen, "1;1;1;1;1;1;",
                     [](std::string_view text, std::span<uint8_t> out) {
                         // Pens index the pen table.
                         std::array<int32_t, 6> pens{};
                         // Read as 32-bit integers first so that the range can be tested before
                         // narrowing; as a byte, 257 would already have become pen 1.
                         const std::size_t n = parse_int_list(text, pens);
                         for (std::size_t i = 0; i < n; ++i) {
                             // A single pen outside the table drops the whole list, and all six
                             // pens then come from the default.
                             if (pens[i] < 0 || pens[i] > highest_pen) throw ConversionError("kein Stift");
                             out[i] = static_cast<uint8_t>(pens[i]);
                         }
                         return n;
                     }),
            list_key("Stil", &O::multi_line_style, "1;1;2;3;4;5;", parse_byte_list),
            list_key("Farbe", &O::multi_line_colour, "0;0;0;0;0;0;", parse_colour_list),
        }};
    return t;
}

const SectionRows<TArchitectureOpt>& architecture_rows() {
    using K = Keys<TArchitectureOpt>;
    using O = TArchitectureOpt;
    // The three sizes are kept as the texts that stand in the file, without a check that they are
    // numbers.
    static const SectionRows<TArchitectureOpt> t{sec_architecture,
                                                 {
                                                     K::text("Wand", &O::wall_thickness, "36.5"),
                                                     K::text("Tür", &O::door_width, "101"),
                                                     K::text("Fenster", &O::window_width, "126"),
                                                     K::flag("Schraffur", &O::hatched, true),
                                                 }};
    return t;
}

// ---- numbered keys: "StiftBreite0".., "Button0".., "Datei0"..

constexpr std::array<const char*, 9> din_widths{"0", "0.18", "0.25", "0.35", "0.5", "0.7", "1.0", "1.4", "2.0"};
// Belongs to the widths above by index: element i of both arrays is the default of pen i. pen_rows
// takes its bound from this array and uses it for both, so they must stay equally long.
constexpr std::array<TColor, 9> din_colours{8421504, 33023, 0, 65535, 255, 16711680, 16711935, 16776960, 65280};

// Widths are whole ten-thousandths of the number in the file, so 0.35 there is 3500 here.
struct PenTable {
    std::array<int64_t, pen_count> widths{};
    std::array<TColor, pen_count> colours{};
    bool din = true;
};

// Pens 0..last: the norm switch, then width and colour of each pen (pen 0's
// width is 0 and not read).
SectionRows<PenTable> pen_rows(int last) {
    using K = Keys<PenTable>;
    // Built anew at each call, as the number of rows depends on `last`; that is why this table is
    // not a static like those above. `last` must be below pen_count, because the rows index the
    // arrays of the record without a check.
    SectionRows<PenTable> t{sec_pens, {K::flag("Normbreite", &PenTable::din, true)}};
    for (int pen = 0; pen <= last; ++pen) {
        const size_t i = size_t(pen);
        // Pens 0 to 8 have a width and a colour of their own as defaults; the pens after them
        // share the width 1.0 and the colour 8421504.
        const bool din = i < din_colours.size();
        const char* default_width = din ? din_widths[i] : "1.0";
        t.rows.push_back({"StiftBreite" + std::to_string(pen),
                          [i, default_width](const IniFile& ini, std::string_view s, const std::string& k, PenTable& p) {
                              // Pen 0 is set to 0 whatever the file says. Its row still has a
                              // writer, so the key is present in a file written here.
                              if (i == 0) {
                                  p.widths[0] = 0;
                                  return;
                              }
                              // Rounding is needed because a decimal fraction times 10000 may miss
                              // the whole number slightly, and the cast alone would cut 3499.9999
                              // down to 3499. The bound 9e18 below lies just under the largest
                              // int64_t, about 9.22e18; a cast beyond that would be undefined.
                              double tenths = std::nearbyint(read_float(ini, s, k, default_width) * 10000);
                              // A width beyond any pen would not fit the table.
                              if (!(std::fabs(tenths) < 9e18))
                                  tenths = std::nearbyint(convert_text_to_float(default_width) * 10000);
                              p.widths[i] = static_cast<int64_t>(tenths);
                          },
                          [i](IniFile& ini, std::string_view s, const std::string& k, const PenTable& p) {
                              // The inverse of the reading: 3500 is divided by 10000 and written
                              // as 0.35 with the locale's separator.
                              write_float(ini, s, k, double(p.widths[i]) / 10000);
                          }});
        const auto colour = [i](auto& p) -> auto& { return p.colours[i]; };
        KeyRow<PenTable> c = K::rgb_colour("StiftFarbe" + std::to_string(pen), colour, 8421504);
        // The pens with a default colour of their own take over just the reader of a colour row:
        // it accepts the unsigned form as well and falls back to that pen's colour. The writer
        // stays the one that gives plain RGB.
        if (din) c.read = K::colour("", colour, din_colours[i]).read;
        t.rows.push_back(std::move(c));
    }
    return t;
}

using ButtonStates = std::vector<uint8_t>;
using FileList = std::vector<std::string>;

// "Button0".. of a section: whether each tool button is down.
SectionRows<ButtonStates> button_rows(std::string_view section, size_t count, bool default_down) {
    // The accessor indexes the vector without a check, so the record passed to read or write needs
    // at least `count` elements. The callers below build both from the same span.
    SectionRows<ButtonStates> t{section, {}};
    for (size_t i = 0; i < count; ++i)
        t.rows.push_back(Keys<ButtonStates>::flag(
            "Button" + std::to_string(i), [i](auto& down) -> auto& { return down[i]; }, default_down));
    return t;
}

SectionRows<FileList> recent_file_rows(size_t count) {
    SectionRows<FileList> t{sec_files, {}};
    // Stops at recent_file_count even when the caller has more entries; those beyond it are
    // neither read nor written.
    for (size_t i = 0; i < count && i < size_t(recent_file_count); ++i)
        t.rows.push_back(
            Keys<FileList>::text("Datei" + std::to_string(i), [i](auto& files) -> auto& { return files[i]; }, ""));
    return t;
}

}  // namespace

std::string get_ini_file_name() { return program_ini_path(); }

// ---- the readers and writers of the sections -------------------------------------

bool read_ini_project_options(TProjektopt& o) { return read_section(project_rows(), o); }
bool write_ini_project_options(const TProjektopt& o) { return write_section(project_rows(), o); }

bool read_ini_pen_table(std::array<int64_t, pen_count>& widths, std::array<TColor, pen_count>& colours, int last_pen,
                        bool& din_pens) {
    // Starts from the caller's values, so pens above last_pen, which have no rows, come back
    // unchanged.
    PenTable p{widths, colours, din_pens};
    // The clamp keeps the rows inside the arrays: -1 reads pen 0 only, a number too high reads the
    // whole table. On failure the caller's three variables have not been touched yet.
    if (!read_section(pen_rows(std::clamp(last_pen, 0, highest_pen)), p)) return false;
    widths = p.widths;
    colours = p.colours;
    din_pens = p.din;
    return true;
}

bool write_ini_pen_table(const std::array<int64_t, pen_count>& widths, const std::array<TColor, pen_count>& colours,
                         int last_pen, bool din_pens) {
    // Pens above last_pen are not written, so what the file holds for them is not replaced here.
    return write_section(pen_rows(std::clamp(last_pen, 0, highest_pen)), PenTable{widths, colours, din_pens});
}

bool read_ini_tool_settings(TToolSettingsOpt& o) { return read_section(tool_rows(), o); }

bool read_ini_dimension_settings(TVermassOpt& o) { return read_section(dimension_rows(), o); }
bool write_ini_dimension_settings(const TVermassOpt& o) { return write_section(dimension_rows(), o); }

bool read_ini_snap_buttons_and_text(std::string_view section, std::span<uint8_t> buttons_down, TTextSettingsOpt& text) {
    // Works on a copy as long as the span, which reaches the caller only when the file could be
    // opened.
    ButtonStates down(buttons_down.size());
    if (!with_ini([&](const IniFile& ini) {
            // Two tables run on one open file. Buttons without a stored state are up here, whereas
            // read_ini_button_states takes them as down.
            button_rows(section, down.size(), false).read(ini, down);
            text_rows().read(ini, text);
        }))
        return false;
    std::copy(down.begin(), down.end(), buttons_down.begin());
    return true;
}

bool write_ini_snap_buttons_and_text(std::string_view section, std::span<const uint8_t> buttons_down,
                                     const TTextSettingsOpt& text) {
    const ButtonStates down(buttons_down.begin(), buttons_down.end());
    // Both sections go out with a single update_file, so one result covers the buttons and the
    // text settings together.
    return write_ini([&](IniFile& ini) {
        button_rows(section, down.size(), false).write(ini, down);
        text_rows().write(ini, text);
    });
}

bool read_ini_button_states(std::string_view section, std::span<uint8_t> buttons_down) {
    ButtonStates down(buttons_down.size());
    // The last argument makes a button without a stored state count as down.
    if (!read_section(button_rows(section, down.size(), true), down)) return false;
    std::copy(down.begin(), down.end(), buttons_down.begin());
    return true;
}

bool write_ini_button_states(std::string_view section, std::span<const uint8_t> buttons_down) {
    // The default passed here plays no part in writing; it only completes the row.
    return write_section(button_rows(section, buttons_down.size(), true),
                         ButtonStates(buttons_down.begin(), buttons_down.end()));
}

bool read_ini_recent_files(std::span<std::string> files) {
    // Filled from the caller's list, so entries beyond recent_file_count survive the copy back.
    // The others are replaced, by an empty text when the key is missing.
    FileList list(files.begin(), files.end());
    if (!read_section(recent_file_rows(list.size()), list)) return false;
    std::copy(list.begin(), list.end(), files.begin());
    return true;
}

bool write_ini_recent_files(std::span<const std::string> files) {
    return write_section(recent_file_rows(files.size()), FileList(files.begin(), files.end()));
}

bool read_ini_drawing_aids(TDrawingAidsOpt& o) { return read_section(drawing_aids_rows(), o); }
bool write_ini_drawing_aids(const TDrawingAidsOpt& o) { return write_section(drawing_aids_rows(), o); }

bool read_ini_import_unit(TImportUnitOpt& o) { return read_section(import_unit_rows(), o); }
bool write_ini_import_unit(const TImportUnitOpt& o) { return write_section(import_unit_rows(), o); }

// What `p` holds on entry matters: its symbol and texture paths are the defaults for their keys.
bool read_ini_default_paths(TDefaultPathsOpt& p) { return read_section(default_path_rows(), p); }
bool write_ini_default_paths(const TDefaultPathsOpt& p) { return write_section(default_path_rows(), p); }

// Also sets the print mode in the shared state, through the last row of the table.
bool read_ini_save_options(TSaveOpt& o) { return read_section(save_rows(), o); }
bool write_ini_save_options(const TSaveOpt& o) { return write_section(save_rows(), o); }

bool read_ini_freehand_settings(TFreehandOpt& o) {
    // The bounds below are applied only after a reading; without a path the record stays as it was
    // passed in.
    if (!read_section(freehand_rows(), o)) return false;
    // A hand-edited file may hold anything: the overhangs as the dialog's
    // fields allow them (the relative one divides the stroke's length).
    if (!(o.relative_overhang >= 1)) o.relative_overhang = 1;
    // Written as "not at least 0", the test would catch a NaN too, which "less than 0" would let
    // through. -2 becomes 0.
    if (!(o.absolute_overhang >= 0)) o.absolute_overhang = 0;
    return true;
}
bool write_ini_freehand_settings(const TFreehandOpt& o) { return write_section(freehand_rows(), o); }

bool read_ini_guide_line_settings(TGuideLineOpt& o) { return read_section(guide_line_rows(), o); }
bool write_ini_guide_line_settings(const TGuideLineOpt& o) { return write_section(guide_line_rows(), o); }

bool read_ini_bitmap_export(TBitmapExportOpt& o) { return read_section(bitmap_export_rows(), o); }
bool write_ini_bitmap_export(const TBitmapExportOpt& o) { return write_section(bitmap_export_rows(), o); }

bool read_ini_undo_steps(uint8_t& depth) {
    // The old depth serves only as a start value: after a successful reading it is 10, 50 or 100.
    UndoSteps u{depth};
    if (!read_section(undo_rows(), u)) return false;
    depth = u.depth;
    return true;
}
// Writes the depth as given; the mapping to the three depths takes place at the next reading.
bool write_ini_undo_steps(uint8_t depth) { return write_section(undo_rows(), UndoSteps{depth}); }

bool read_ini_grey_settings(uint8_t& grey_layers, uint8_t& grey_sub_layers) {
    // Both values travel in a local record and are handed back together, after the reading has
    // succeeded.
    GreySettings g{grey_layers, grey_sub_layers};
    if (!read_section(grey_rows(), g)) return false;
    grey_layers = g.layers;
    grey_sub_layers = g.sub_layers;
    return true;
}
bool write_ini_grey_settings(bool grey_layers, bool grey_sub_layers) {
    return write_section(grey_rows(), GreySettings{grey_layers, grey_sub_layers});
}

bool read_ini_clipboard_export(int32_t& mode) {
    // The caller's mode is replaced by 0 when the key is missing; it is kept only when there is no
    // path.
    ClipboardExport c{mode};
    if (!read_section(clipboard_rows(), c)) return false;
    mode = c.mode;
    return true;
}
bool write_ini_clipboard_export(int32_t mode) { return write_section(clipboard_rows(), ClipboardExport{mode}); }

bool read_ini_display_settings(TDisplayOpt& o) { return read_section(display_rows(), o); }
bool write_ini_display_settings(const TDisplayOpt& o) { return write_section(display_rows(), o); }

// Reading replaces the lists one by one: a list that cannot be used gets its default while the
// others keep what the file gave.
bool read_ini_multi_line_settings(TMultiLineOpt& o) { return read_section(multi_line_rows(), o); }

bool read_ini_architecture(TArchitectureOpt& o) { return read_section(architecture_rows(), o); }
bool write_ini_architecture(const TArchitectureOpt& o) { return write_section(architecture_rows(), o); }

// ---- the drawing aids between the record and the variables in force ----------

TDrawingAidsOpt current_drawing_aids() {
    // Gathers the values in force into a record that write_ini_drawing_aids can take. It is the
    // mirror of apply_drawing_aids, so a new field has to be added to both and to the table. The
    // comparisons with 0 reduce numbers to switches: a crosshair mode of 2 is recorded as on and
    // comes back as 1.
    TDrawingAidsOpt o;
    o.coordinate_display = state.display.coordinate_display;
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
    // The record counts the three scopes from 0, the store from 1: "a1" in the file is element 0
    // here and element 1 there. Element 0 of the store is not part of the exchange.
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

// Puts a record into force by assigning the fields in `state` and `settings`. It redraws nothing
// and writes no file, so a caller has to see to both itself.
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
    // Clamped again, since a record need not come from the file reader, which keeps to 1..20 on
    // its own.
    state.snap.snap_radius_px = static_cast<uint8_t>(std::clamp<int>(o.snap_radius, 1, 20));
    settings.snap_scope_sublayer = o.snap_scope_sublayer;
    settings.snap_scope_layer = o.snap_scope_layer;
    settings.snap_scope_all_layers = o.snap_scope_all_layers;
    // The same shift by one as in current_drawing_aids, in the other direction.
    for (int i = 0; i < 3; ++i) settings.selection_scope[size_t(i) + 1] = o.selection_scope[size_t(i)];
    settings.pick_activates_layer = o.pick_activates_layer;
    settings.show_edited_dimensions = o.edited_dimensions_shown;
    state.display.show_symbols_groups = o.groups_shown;
    state.display.resolve_placeholders = o.placeholders_resolved;
    state.attributes.current_colour = o.primary_colour;
    state.attributes.secondary_colour = o.secondary_colour;
    state.display.show_reference_point = o.reference_point_shown;
}


// ---- start-up ---------------------------------------------------------------

void place_sheet_and_user_origin() {
    // Half the free space lies on either side: a space of 1000 and a sheet of 390 give 500 - 195 =
    // 305. Dividing by 2.0 keeps the half of odd sizes until the rounding. A sheet larger than the
    // space gets a negative origin.
    const auto centred = [](int32_t space, int32_t sheet) {
        return static_cast<int32_t>(std::nearbyint(space / 2.0 - sheet / 2.0));
    };
    // Takes the drawing space and the sheet size as they stand, so both have to be set before the
    // call and the function has to run again when one changes.
    state.sheet.sheet_origin_x = centred(state.view.drawing_space_width, state.sheet.sheet_width);
    state.sheet.sheet_origin_y = centred(state.view.drawing_space_height, state.sheet.sheet_height);
    // The user origin lies 20 in from the sheet's origin in x and 20 short of its far edge in y.
    // With a sheet of 390 by 270 at (305, 265) that is (325, 515).
    state.sheet.user_origin_x = state.sheet.sheet_origin_x + 20;
    state.sheet.user_origin_y = state.sheet.sheet_origin_y + state.sheet.sheet_height - 20;
    // The grid starts at the user origin, so it moves with it and an origin set earlier is lost
    // here.
    state.snap.grid_origin_x = state.sheet.user_origin_x;
    state.snap.grid_origin_y = state.sheet.user_origin_y;
}

void load_all_settings() {
    // The results of the readers are not looked at in this function. Without an INI path a
    // variable keeps what it had, which is why values like this one are set before the call that
    // may replace them.
    settings.clipboard_export_mode = 0;

    // Symbol and texture paths that are already in settings.paths stay when the file has no key
    // for them, so they have to be set before this call.
    read_ini_default_paths(settings.paths);

    read_ini_dimension_settings(state.attributes.dimension_settings);

    // The same unit as the defaults of the project section: index 3, "m" and 0.001. The project
    // section itself is not read in this function.
    set_unit(3, "m", 0.001);
    // The working set of the dimension drawing before any dimension is evaluated.
    state.dimension.current_dimension_settings.text_height = 3.5f;
    // Fixed start values of the working set; the dimension settings read above went into a
    // different record.
    state.dimension.current_dimension_settings.terminator_size = 2.5f;
    state.dimension.current_dimension_settings.filled_terminators = 0;
    state.dimension.current_dimension_settings.dimension_leader_gap = 0;

    read_ini_recent_files(settings.recent_files);
    read_ini_clipboard_export(settings.clipboard_export_mode);
    // The record is read as a whole and its four choices are then spread over the state; without a
    // path they keep the initial values of TDisplayOpt.
    TDisplayOpt display;
    read_ini_display_settings(display);
    state.display.crosshair_colour_choice = display.crosshair;
    state.display.ref_point_colour_choice = display.reference_point;
    state.display.drawing_colour_choice = display.objects;
    state.display.marked_colour_choice = display.marking;
    // Emptied first, so that calling the function again does not list the files twice.
    settings.recent_files_existing.clear();
    // A file that no longer exists is blanked in its slot, and the others keep their positions.
    // With A, a missing B and C the list becomes A, "", C, and the second list holds A and C.
    for (std::string& file : settings.recent_files) {
        if (file.empty()) continue;
        if (QFileInfo::exists(to_qstring(file)))
            settings.recent_files_existing.push_back(file);
        else
            file.clear();
    }

    // Set before the reading because din_pens goes in as the start value and would stay as it is
    // without a path.
    settings.din_pens = true;
    read_ini_pen_table(state.sheet.pen_widths, state.sheet.pen_colours, highest_pen, settings.din_pens);
    // Starts with pen 3, whatever the file holds for the pens; the number of the current pen is
    // not among the keys read here.
    state.attributes.current_pen = 3;

    // The drawing aids go through a local record, so apply_drawing_aids stays the one place that
    // knows which variable belongs to which field.
    TDrawingAidsOpt aids;
    read_ini_drawing_aids(aids);
    apply_drawing_aids(aids);
    settings.rulers_at_scale = 1;
    settings.snap_search_busy = 1;
    settings.coordinate_panel_position = 1;
    state.sheet.user_axes_angle = 0;
    // The four trim settings start switched off at each start and are not taken from the file.
    settings.trim_both_lines = settings.trim_both_circles = settings.fillet_trim_mode = settings.chamfer_trim_mode = 0;

    // Of the tool record four fields are passed on below: radius, length, blink mode and colour.
    TToolSettingsOpt tools;
    read_ini_tool_settings(tools);
    settings.fillet_radius = tools.fillet_radius;
    settings.chamfer_length = tools.chamfer_length;
    settings.picked_blink_mode = tools.blink_mode;
    state.display.picked_highlight_colour = tools.highlight_colour;

    state.display.show_curves = 1;
    settings.standard_text_heights = {18000, 25000, 35000, 50000, 70000, 100000, 140000, 200000};
    // The same number as the third of the standard heights set just before.
    settings.default_text_height = 35000;
    settings.metafile_converter_setting = 1;
    settings.dxf_converter_setting = 0;

    // Comes after the drawing aids have been applied and sets the origins of sheet, user axes and
    // grid. It works with the sheet size and drawing space that are in the state at this point.
    place_sheet_and_user_origin();

    // Read into a local record and copied field by field, because the store keeps the guide line
    // values as separate variables.
    TGuideLineOpt guide;
    read_ini_guide_line_settings(guide);
    settings.guide_line_kind = guide.kind;
    settings.guide_lines_movable = guide.movable;
    settings.guide_line_colour = guide.colour;
    settings.guide_line_division = guide.division;
    settings.guide_line_angle = guide.angle;
    // The construction angle and division are fixed at start; they equal the defaults of the guide
    // line keys but do not follow the file.
    settings.construction_angle = 45;
    settings.construction_division = 50;

    // Read straight into the store, since its field has the type of the record; the architecture
    // settings at the end are treated alike.
    read_ini_multi_line_settings(settings.multi_line_settings);
    settings.text_editor_line_spacing = 100;

    read_ini_architecture(settings.architecture);
}

}  // namespace zk
