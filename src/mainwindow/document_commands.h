#pragma once
// The document commands of the "Datei" menu: new drawing, open (dialog,
// name, recent files), merge, close, save, save as, the automatic save with
// its backup, the recent-files ring and the clean-up at exit.
//
// No command loses a drawing: a save that fails or is cancelled stops the
// command that asked for it (new, open, close and exit keep the drawing), the
// target is replaced atomically, and the backup copy is made only from a
// complete previous file.
//
//   DocumentState, document_state     the open dialog's name, the automatic save running
//   install_document_commands         rows of the "Datei" menu and the hooks these commands serve
//   document_commands_for_macro_run   new, open, save and the recent files held off while a macro runs
//   menu handlers                     Neu1Click, ffnen1Click, Zuladen1Click, PlanSchlieen1Click,
//                                     Sichern1Click, Sichernunter1Click, Datei11Click..Datei61Click,
//                                     Speichern1Click, SpeichernbeimBeenden1Click
//   routines                          new_drawing, open_drawing_by_name, open_drawing_with_dialog,
//                                     save_drawing_file, save_drawing_as, ringspeicher, autosave,
//                                     restart_autosave_timer, delete_temp_files_at_exit

#include <cstdint>
#include <string>

#include "files/load_session.h"

namespace zk {

class TFenster;

struct DocumentState {
    std::string open_dialog_file_name;  // OpenPLADialog1's file name
    bool autosave_in_progress = false;
};
extern DocumentState document_state;

inline constexpr const char* drawing_open_filter =
    "Zelkora Zeichnungen (*.ZKZ *.zkz *.ZEI *.zei);;PLA-Dateien (*.PLA *.pla);;QRX-Dateien  (*.QRX *.qrx);;"
    "DVG-Dateien  (*.DVG *.dvg);;MBA-Dateien  (*.MBA *.mba);;DXF-Dateien  (*.DXF *.dxf);;Backup-Dateien (*.BAK *.bak);;"
    "Alle geeigneten Dateien (*.zkz *.ZKZ *.zei *.ZEI *.pla *.PLA *.qrx *.QRX *.dvg *.DVG *.mba *.MBA *.dxf *.DXF *.bak *.BAK)";
inline constexpr const char* drawing_save_filter = "Zelkora Zeichnung (*.ZKZ)";

// Adds the rows of the "Datei" menu, sets the recent-file items and
// installs the document hooks of the main window, the tool start's automatic
// save and the reader's load-abort question.
void install_document_commands(TFenster& window);
void uninstall_document_commands();

// While a macro runs or waits for a point (state.ops.macro_run_active), the
// commands that would replace or write the drawing it works in ("Neu",
// "Zeichnung öffnen...", "Zeichnung speichern", "Zeichnung speichern
// unter...", the recent files) are disabled; called anyway (a shortcut, a
// button, the command line), they change nothing and say why in the status
// line. running false gives them back their states.
void document_commands_for_macro_run(TFenster& window, bool running);

// ---- menu commands
void Neu1Click(TFenster& window);
void ffnen1Click(TFenster& window);
void Zuladen1Click(TFenster& window);
void PlanSchlieen1Click(TFenster& window);
void Sichern1Click(TFenster& window);
void Sichernunter1Click(TFenster& window);
void open_recent_file(TFenster& window, int entry);  // Datei11Click (1) .. Datei61Click (6)
void Speichern1Click(TFenster& window);
void SpeichernbeimBeenden1Click(TFenster& window);

// ---- routines
void new_drawing(TFenster& window);
// False when the file could not be read, or a macro runs. A file whose reading cannot even
// begin (no drawing, damaged header or settings) leaves the drawing as it was;
// one given up while reading (the user's "discard all") leaves a new drawing.
bool open_drawing_by_name(TFenster& window, const std::string& file_name);
// Open (the drawing is replaced) or merge (read into it) through the open
// dialog. True when the drawing on the screen was replaced or merged into.
bool open_drawing_with_dialog(TFenster& window, ReadMode mode);
// True when the drawing was written; a failure has been reported and leaves
// the drawing modified.
bool save_drawing_file(TFenster& window);
// True when saved; sets window.save_cancelled when the dialog was cancelled.
bool save_drawing_as(TFenster& window);
void ringspeicher(TFenster& window, const std::string& file_name);
void autosave(TFenster& window);
void restart_autosave_timer();
void delete_temp_files_at_exit();

}  // namespace zk
