#pragma once
// The program's start: the message texts, the two checks of the hatch file,
// the user line styles of "Linien.ini", the main window and the windows
// created with it, the freehand settings. What follows is the
// message loop (the caller's).
//
//   hatch_file_path     "Schraffur.ini" in the program folder
//   check_hatch_file    both checks with their messages
//   load_qt_translations  Qt's own dialogs and key names in German
//   StartOptions, start_program

#include <string>

#include <QStringList>

namespace zk {

class TFenster;

std::string hatch_file_path();

// False, after the message, when the file is missing or not of version "2".
bool check_hatch_file();

// Installs Qt's German translations ("qtbase_de" of the system's Qt), so that
// the file, print and colour dialogs read "Speichern", "Abbrechen" and key
// names "Strg+S". Once per application; false when they cannot be loaded
// (Qt's texts then stay English).
bool load_qt_translations();

struct StartOptions {
    // Where the files shipped with the program lie; what the program folder
    // lacks is copied from there first, and the button icons are read from
    // its "icons" folder. Empty: nothing is copied.
    std::string shipped_data;
    // The command line, argument 0 the program.
    QStringList arguments;
    // Show the main window (and so create the empty drawing and handle the
    // command line at its first activation).
    bool show = true;
};

// Runs the start sequence. Returns the main window, or nullptr when the
// program must end (the reason has been shown).
TFenster* start_program(const StartOptions& options);

}  // namespace zk
