/*
 * Holds the German message texts and builds the messages for a failed save. load_message_texts
 * runs once through the string table and copies each text into the member of system_texts that its
 * row points to; load_string gives the text for a number. Other code reads the members, so they
 * have to be loaded before the first message that uses them. The save messages do not use the
 * table: they are put together from fixed sentences at the call.
 */
#include "model/settings/message_texts.h"

#include "platform/desktop.h"

#include <array>

namespace zk {

// The members are empty strings until load_message_texts has run, so a message shown earlier from
// here would be blank.
SystemTexts system_texts;

namespace {

// Ties a number to a text and to the member of SystemTexts that receives it. The member pointer
// lets one loop fill fields of different names. The table below states its size of 50: with fewer
// rows the rest would be filled up with null pointers, and the loader would use them. A new text
// therefore needs a member, a row and a higher size.
struct StringTableEntry {
    int id;
    std::string SystemTexts::*variable;
    const char* text;
};

// The texts keep their leading and trailing blanks: callers join them
// with numbers and other texts as they stand.
constexpr std::array<StringTableEntry, 50> string_table = {{
    {60000, &SystemTexts::msg_save_drawing_question, "Wollen Sie die aktuelle Zeichnung jetzt speichern?"},
    {60001, &SystemTexts::msg_move_to_sub_layer_question, "Sollen die markierten Objekte auf die neu gewählte Unterebene verschoben werden?"},
    {60003, &SystemTexts::msg_print_pages_start, "Zelkora wird jetzt "},
    {60004, &SystemTexts::msg_print_pages_end, " Seiten drucken. Wollen Sie das wirklich?"},
    {60007, &SystemTexts::msg_delete_question_start, "Wollen Sie "},
    {60008, &SystemTexts::msg_current_sub_layer, "die aktuelle Unterebene"},
    {60009, &SystemTexts::msg_current_layer, "die aktuelle Ebene"},
    {60010, &SystemTexts::msg_delete_question_end, " wirklich löschen?"},
    {60011, &SystemTexts::msg_delete_hatch_question, "Soll die aktuelle Schraffur wirklich gelöscht werden?"},
    {60031, &SystemTexts::caption_select_sub_layer, "Unterebene selektieren"},
    {60042, &SystemTexts::text_layer_prefix, "Ebene "},
    {60043, &SystemTexts::text_sub_layer_prefix, "Unterebene "},
    {60044, &SystemTexts::text_pen, "Stift"},
    {60045, &SystemTexts::text_hairline, "Haarlinie"},
    {60046, &SystemTexts::text_status_notice, "Zelkora - Zeichnen und Konstruieren im Maßstab"},
    {60048, &SystemTexts::label_length, "Länge: "},
    {60049, &SystemTexts::label_angle, "Winkel: "},
    {60050, &SystemTexts::label_width, "Breite: "},
    {60051, &SystemTexts::label_height, "Höhe: "},
    {60052, &SystemTexts::label_distance, "Abstand: "},
    {60054, &SystemTexts::label_radius, "Radius: "},
    {60055, &SystemTexts::label_start_angle, "Anfangswinkel: "},
    {60056, &SystemTexts::label_end_angle, "Endwinkel: "},
    {60057, &SystemTexts::text_objects_suffix, " Objekte"},
    {60058, &SystemTexts::caption_new_drawing, "Zelkora - <Neue Zeichnung>"},
    {60059, &SystemTexts::caption_program, "Zelkora"},
    {60062, &SystemTexts::caption_multi_copy_rotation, "Mehrfachkopie Rotation"},
    {60063, &SystemTexts::caption_multi_copy_radial, "Mehrfachkopie radial"},
    {60073, &SystemTexts::progress_multi_copy_linear, "  Mehrfachkopie Linear"},
    {60074, &SystemTexts::progress_multi_copy_matrix, "  Mehrfachkopie Matrix"},
    {60075, &SystemTexts::progress_multi_copy_radial, "  Mehrfachkopie radial"},
    {60076, &SystemTexts::progress_multi_copy_rotation, "  Mehrfachkopie Rotation"},
    {60077, &SystemTexts::progress_open_drawing, "  Zeichnung öffnen... "},
    {60078, &SystemTexts::progress_save_drawing, "  Zeichnung speichern... "},
    {60082, &SystemTexts::progress_import, "  Importieren..."},
    {60083, &SystemTexts::progress_export, "  Exportieren..."},
    {60084, &SystemTexts::progress_convert_bitmap, " Bitmap umwandeln"},
    {60085, &SystemTexts::progress_optimise_picture, "Bild optimieren"},
    {60087, &SystemTexts::progress_create_vectors, "Vektoren erzeugen"},
    {60090, &SystemTexts::msg_converter_busy, "Konverter aktiv, bitte warten."},
    {60100, &SystemTexts::msg_parallel_lines, "Die gewählte Funktion kann bei parallel verlaufenden Linien nicht angewendet werden."},
    {60103, &SystemTexts::msg_file_damaged, "Die gewählte Datei ist defekt und kann nicht verwendet werden."},
    {60104, &SystemTexts::msg_exchange_file_damaged, "Die gewählte Austauschdatei ist fehlerhaft und kann nicht verwendet werden."},
    {60105, &SystemTexts::msg_file_missing, "Eine angegebene Datei existiert nicht oder ein Pfad ist fehlerhaft."},
    {60106, &SystemTexts::msg_program_ends, "Das Programm wird beendet!"},
    {60107, &SystemTexts::msg_hatch_file_incompatible, "Die Schraffur.ini ist nicht kompatibel zu diesem Programm."},
    {60108, &SystemTexts::msg_replace_file, "Bitte durch die richtige Datei ersetzen."},
    {60109, &SystemTexts::msg_file_not_saved, "Die Datei konnte nicht gespeichert werden:"},
    {64003, &SystemTexts::msg_bitmap_memory, "Der Speicher reicht nicht zum Durchführen dieser Funktion. Bitte versuchen Sie es mit einer kleineren Bitmapgröße."},
    {64004, &SystemTexts::msg_invalid_palette, "Die gewählte Datei ist keine gültige Farbpalette."},
}};

}  // namespace

// Searches from the front and returns the first match, so a number must stand in the table once
// only. With a number used twice, both members would be loaded with the text of the first row.
std::string load_string(int id) {
    for (const StringTableEntry& entry : string_table)
        if (entry.id == id) return entry.text;
    return {};
}

// Assigns over whatever the members hold, so a second call puts the table's texts back.
void load_message_texts() {
    for (const StringTableEntry& entry : string_table) system_texts.*entry.variable = load_string(entry.id);
}

// The switch names the enumerators one by one and has no default branch, so that a compiler can
// warn when a cause is added to SaveFailure without a sentence here. `folder` and `name` appear
// only in the causes that concern them.
std::string save_failure_reason(SaveFailure cause, const std::string& folder, const std::string& name) {
    switch (cause) {
        // The constant is a plain character pointer and has to become a std::string before "+" can
        // join it. The carriage return puts the name on a line of its own.
        case SaveFailure::name_too_long: return std::string(msg_name_too_long) + "\r" + name;
        case SaveFailure::disk_full: return "Der Datenträger ist voll.";
        case SaveFailure::read_only_file_system:
            return "Der Datenträger des Ordners \"" + folder + "\" ist schreibgeschützt.";
        case SaveFailure::read_only_folder: return "Der Ordner \"" + folder + "\" ist schreibgeschützt.";
        case SaveFailure::read_only_file: return "Die Datei ist schreibgeschützt.";
        case SaveFailure::missing_folder: return "Der Ordner \"" + folder + "\" existiert nicht.";
        case SaveFailure::out_of_memory: return "Der Arbeitsspeicher reicht nicht aus.";
        // This sentence comes from a function outside this namespace's message table, which is
        // given the full path, made of folder, slash and name.
        case SaveFailure::folder_at_name: return folder_at_target_text(folder + "/" + name);
        case SaveFailure::too_large: return "Die Datei wäre größer, als dieses System dem Programm zu schreiben erlaubt.";
        // Leaves the switch for the general sentence at the end, which also answers a value that
        // is no enumerator.
        case SaveFailure::unknown: break;
    }
    return "Die Datei konnte nicht geschrieben werden.";
}

// Joins three parts with blank lines between them: the headline, the cause, and what became of the
// file. The function does not look at the disk. The caller has to say through old_file_exists
// whether a file was there before the save; with false the user reads that no file was created.
std::string save_failed_text(SaveFailure cause, const std::string& folder, bool old_file_exists,
                             const std::string& name) {
    const std::string why = save_failure_reason(cause, folder, name);
    return "Fehler beim Speichern aufgetreten!\r\n\r\n" + why + "\r\n\r\n" +
           (old_file_exists ? "Die bisherige Datei ist unverändert." : "Es wurde keine Datei angelegt.");
}

}  // namespace zk
