/*
 * Defines the one program-wide state object and the few functions that work on its display unit
 * and drawing information. The unit is written and read as three sheet fields that belong
 * together. Drawing information is a table of 47 rows, where the row number alone ties a fixed
 * name and description to a value held in the document part.
 */
#include "model/state/state.h"


namespace zk {

// The order in which globals of different source files are constructed is not fixed, so no other
// global's initializer may rely on this one.
ProgramState state;

void reset_autosave_count() { state.document.autosave_count = 0; }

UnitOfMeasure current_unit() { return {state.sheet.display_unit, state.sheet.display_unit_factor, state.sheet.display_unit_name}; }

// Takes the name before the factor, whereas UnitOfMeasure lists the factor before the name.
// Nothing is checked or converted; centimetres would be 2, "cm", 0.1.
void set_unit(uint8_t code, const std::string& name, double factor) {
    state.sheet.display_unit = code;
    state.sheet.display_unit_name = name;
    state.sheet.display_unit_factor = factor;
}

namespace {

// Row order must match the descriptions below and the stored values: row 30 is "$MaszStab" here
// and "Maßstab" there. A missing entry would still compile and leave a null pointer at the end.
constexpr const char* drawing_info_names[drawing_info_row_count] = {
    "$BauhName", "$BauhAnrede", "$BauhAdresse1", "$BauhAdresse2", "$BauhAdresse3", "$BauhZusatz1",
    "$BauhZusatz2", "$BauhZusatz3", "$BauhBem",
    "$ProjName", "$ProjDatum", "$ProjDateiName", "$ProjAdresse1", "$ProjAdresse2", "$ProjAdresse3",
    "$ProjZusatz1", "$ProjZusatz2", "$ProjZusatz3", "$ProjBem",
    "$ArchName", "$ArchAnrede", "$ArchAdresse1", "$ArchAdresse2", "$ArchAdresse3", "$ArchZusatz1",
    "$ArchZusatz2", "$ArchZusatz3", "$ArchBem",
    "$DateiName", "$GeschossName", "$MaszStab", "$FreiText", "$FreigabeStatus", "$LetzteAenderungBenutzer",
    "$LetzteAenderungDatum",
    "$ErsteAenderungName", "$ErsteAenderungAnrede", "$ErsteAenderungDatum", "$ZweiteAenderungName",
    "$ZweiteAenderungAnrede", "$ZweiteAenderungDatum", "$DritteAenderungName", "$DritteAenderungAnrede",
    "$DritteAenderungDatum", "$VierteAenderungName", "$VierteAenderungAnrede", "$VierteAenderungDatum"};

constexpr const char* drawing_info_descriptions[drawing_info_row_count] = {
    "Auftraggeber Name", "Auftraggeber Anrede", "Auftraggeber Straße", "Auftraggeber Ort", "Auftraggeber Land",
    "Auftraggeber Zusatz 1", "Auftraggeber Zusatz 2", "Auftraggeber Zusatz 3", "Auftraggeber Bemerkung",
    "Projekt Name", "Projekt Datum", "Projekt Dateiname", "Projekt Straße", "Projekt Ort", "Projekt Land",
    "Projekt Zusatz 1", "Projekt Zusatz 2", "Projekt Zusatz 3", "Projekt Bemerkung",
    "Zeichner Name", "Zeichner Anrede", "Zeichner Straße", "Zeichner Ort", "Zeichner Land", "Zeichner Zusatz 1",
    "Zeichner Zusatz 2", "Zeichner Zusatz 3", "Zeichner Bemerkung",
    "Dateiname", "Name der Ebene", "Maßstab", "Freitext", "Freigabestatus", "Letzte Änderung Name",
    "Letzte Änderung Datum",
    "Erste Anderung Name", "Erste Änderung Anrede", "Erste Änderung Datum", "Zweite Änderung Name",
    "Zweite Änderung Anrede", "Zweite Änderung Datum", "Dritte Änderung Name", "Dritte Änderung Anrede",
    "Dritte Änderung Datum", "Vierte Änderung Name", "Vierte Änderung Anrede", "Vierte Änderung Datum"};

}  // namespace

std::string drawing_info_cell(int row, int column) {
    // Must come first, as the array accesses below are unchecked.
    if (row < 0 || row >= drawing_info_row_count) return {};
    switch (column) {
        case 0: return drawing_info_names[row];
        case 1: return state.document.drawing_info_values[size_t(row)];
        case 2: return drawing_info_descriptions[row];
        default: return {};
    }
}

void set_drawing_info_value(int row, const std::string& value) {
    // A row outside 0..46 is ignored silently; drawing_modified is left untouched either way.
    if (row >= 0 && row < drawing_info_row_count) state.document.drawing_info_values[size_t(row)] = value;
}

}  // namespace zk
