#pragma once
// The message texts that start-up loads once from the string table into
// named variables, so that every part of the program, the start-up failures
// included, shows the same German wording.

#include <string>

namespace zk {

// A command that ran out of memory: it was stopped and taken back.
inline constexpr const char* msg_out_of_memory =
    "Nicht genügend Arbeitsspeicher! Der Befehl wurde abgebrochen, die Zeichnung ist so geblieben, wie sie vor "
    "dem Befehl war.";

// A command that failed after it saved the drawing (the save question of
// "Neu", a save followed by its redraw): the file is written and the
// drawing's change mark is off, and that is what the user is told.
inline constexpr const char* msg_out_of_memory_after_save =
    "Nicht genügend Arbeitsspeicher! Die Zeichnung wurde gespeichert; was der Befehl danach tun sollte, wurde "
    "abgebrochen.";

// A command that met a shortage after its change was in the drawing (a
// question box before it, the lists and the redraw after it, an undo): the
// change stands, and the user should save while the program still can.
inline constexpr const char* msg_out_of_memory_carried_out =
    "Nicht genügend Arbeitsspeicher! Der Befehl wurde ausgeführt, aber der Arbeitsspeicher ist knapp. Bitte "
    "speichern Sie die Zeichnung.";

// A save that wrote the drawing and ran to its end, with memory running
// short on the way: nothing was broken off.
inline constexpr const char* msg_out_of_memory_saved_in_full =
    "Nicht genügend Arbeitsspeicher! Die Zeichnung wurde gespeichert, aber der Arbeitsspeicher ist knapp.";

// Memory ran short while the program started, on a thread it set going
// beside the window: the program started all the same, and the user is
// told before the first command.
inline constexpr const char* msg_out_of_memory_at_start =
    "Nicht genügend Arbeitsspeicher! Das Programm wurde gestartet, aber der Arbeitsspeicher ist knapp.";

struct SystemTexts {
    std::string msg_save_drawing_question;  // 60000
    std::string msg_move_to_sub_layer_question;  // 60001
    std::string msg_print_pages_start;  // 60003
    std::string msg_print_pages_end;  // 60004
    std::string msg_delete_question_start;  // 60007
    std::string msg_current_sub_layer;  // 60008
    std::string msg_current_layer;  // 60009
    std::string msg_delete_question_end;  // 60010
    std::string msg_delete_hatch_question;  // 60011
    std::string caption_select_sub_layer;  // 60031
    std::string text_layer_prefix;  // 60042
    std::string text_sub_layer_prefix;  // 60043
    std::string text_pen;  // 60044
    std::string text_hairline;  // 60045
    std::string text_status_notice;  // 60046
    std::string label_length;  // 60048
    std::string label_angle;  // 60049
    std::string label_width;  // 60050
    std::string label_height;  // 60051
    std::string label_distance;  // 60052
    std::string label_radius;  // 60054
    std::string label_start_angle;  // 60055
    std::string label_end_angle;  // 60056
    std::string text_objects_suffix;  // 60057
    std::string caption_new_drawing;  // 60058
    std::string caption_program;  // 60059
    std::string caption_multi_copy_rotation;  // 60062
    std::string caption_multi_copy_radial;  // 60063
    std::string progress_multi_copy_linear;  // 60073
    std::string progress_multi_copy_matrix;  // 60074
    std::string progress_multi_copy_radial;  // 60075
    std::string progress_multi_copy_rotation;  // 60076
    std::string progress_open_drawing;  // 60077
    std::string progress_save_drawing;  // 60078
    std::string progress_import;  // 60082
    std::string progress_export;  // 60083
    std::string progress_convert_bitmap;  // 60084
    std::string progress_optimise_picture;  // 60085
    std::string progress_create_vectors;  // 60087
    std::string msg_converter_busy;  // 60090
    std::string msg_parallel_lines;  // 60100
    std::string msg_file_damaged;  // 60103
    std::string msg_exchange_file_damaged;  // 60104
    std::string msg_file_missing;  // 60105
    std::string msg_program_ends;  // 60106
    std::string msg_hatch_file_incompatible;  // 60107
    std::string msg_replace_file;  // 60108
    std::string msg_file_not_saved;  // 60109
    std::string msg_bitmap_memory;  // 64003
    std::string msg_invalid_palette;  // 64004
};
extern SystemTexts system_texts;

// Why a save failed, as far as the system says.
enum class SaveFailure {
    unknown,
    disk_full,
    read_only_file_system,
    read_only_folder,
    read_only_file,
    missing_folder,
    out_of_memory,
    name_too_long,  // the file's name is longer than the file system takes
    folder_at_name,  // a folder stands where the file would go
    too_large,       // larger than the system lets the program write a file (its file size limit)
};

// "Fehler beim Speichern aufgetreten!" with the cause (the folder or the
// file's name named where it is theirs) and what became of the file that was
// there: the save writes a copy beside it, so the old file is always as it was.
std::string save_failed_text(SaveFailure cause, const std::string& folder, bool old_file_exists,
                             const std::string& name = {});
// The cause alone, one sentence: "Der Datenträger ist voll."; a name too
// long is the sentence and the name on the next line.
std::string save_failure_reason(SaveFailure cause, const std::string& folder, const std::string& name = {});

// A catalogue archive whose entries could not all be written out: it stays,
// and the causes follow, each on its own line.
inline constexpr const char* msg_archive_not_unpacked =
    "Das Archiv wurde nicht vollständig ausgepackt und bleibt erhalten:";
// The name or names after it are longer than the file system takes a name.
inline constexpr const char* msg_name_too_long = "Dieser Name ist zu lang für das Dateisystem:";
inline constexpr const char* msg_names_too_long = "Diese Namen sind zu lang für das Dateisystem:";
// A folder holds the name after it; folders hold the names after it.
inline constexpr const char* msg_folder_at_name = "Ein Ordner trägt diesen Namen:";
inline constexpr const char* msg_folders_at_names = "Ordner tragen diese Namen:";

// The string table entry of that number; empty when there is none.
std::string load_string(int id);

// Fills system_texts from the string table; the first step of start-up.
void load_message_texts();

}  // namespace zk
