#pragma once
// The main window's view commands: zoom menu items, the mouse wheel, the two
// scroll bars (which carry the construction in progress along), the switch
// between normal and sheet view, and the print commands.
//
//   ViewCommandsState, view_commands   wheel filter, scroll-redraw switch
//   install_view_commands              the print commands in their place in the file menu
//   menu handlers                      Layoutansicht1Click ... AlternativeDruckroutineeinschalten1Click
//   Vollbild                           the whole sheet
//   print_job_name                     the job name of a print
//   FormMouseWheel                     zoom at the pointer by 2
//   hScrollBarChange, vScrollBarChange move the view; strip repaint where it can

#include <cstdint>
#include <string>

class QPrinter;

namespace zk {

class TFenster;

struct ViewCommandsState {
    uint8_t scroll_redraw_suppressed = 0;
    uint8_t wheel_scroll_suppress = 0;
    int64_t last_wheel_tick = -1000;
};
extern ViewCommandsState view_commands;

// Wheel events closer than this are dropped.
inline constexpr int64_t wheel_filter_ms = 5;

// After the document commands: the print commands go below the save
// commands, in front of the recent files.
void install_view_commands(TFenster& window);

void Layoutansicht1Click(TFenster& window);
void Normalansicht1Click(TFenster& window);
void Vergrern1Click(TFenster& window);
void Verkleinern1Click(TFenster& window);
void AllesZeigen1Click(TFenster& window);
void Alleszeigen2Click(TFenster& window);
void GesamteZeichnung2Click(TFenster& window);
void GesamtesBlatt1Click(TFenster& window);
void Drucken1Click(TFenster& window, bool fitted);
void DruckerInstallation1Click(TFenster& window);
void AlternativeDruckroutineeinschalten1Click(TFenster& window);

void Vollbild();

void FormMouseWheel(int delta);
void hScrollBarChange(TFenster& window, int position);
void vScrollBarChange(TFenster& window, int position);

// The printer of the print commands (kept for the program's life, so that
// the set-up dialog's choices hold for the next print).
QPrinter& program_printer();

// The name of a print job: the drawing's file name without its folder, or
// the caption of a drawing never saved ("Zelkora - <Neue Zeichnung>").
std::string print_job_name(const std::string& drawing_file_name);

}  // namespace zk
