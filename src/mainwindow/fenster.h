#pragma once
// The main window `TFenster` (instance `Fenster`): its controls, its life from
// creation to close, its timers and the redraw of its drawing surface.
//
//   TFenster
//     controls                           surface, rulers, scroll bars, status panel, menus, buttons, timers
//     activation, timers and the command line (fenster.cpp)
//                                        FormActivate, IsInCommandLine, FormClose,
//                                        the copies of the switch buttons
//     wiring (fenster_wiring.cpp)        controls and menus, FormCreate, prepare_main_window, FormShow,
//                                        ApplicationActivate, FormDeactivate, AppDeactivate, FormCloseQuery, Aufraeumen,
//                                        FormDestroy: everything that installs or calls the command modules
//     surface redraw (fenster_redraw.cpp)
//                                        Figurzeichnen, objektzeichnen, ZeichenflaechePaint,
//                                        repainttimerTimer, Timer5Timer, marker, rahmenzeichnen, ...
//     help and test menus (help.cpp)     ToolButton50Click, Hilfethemen1Click, Info1Click, ...
//     menus (main_menu.cpp)              built from the command table; help mode handled there
//   install_main_window_services         every hook of the model, renderer and files on this window

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <QMainWindow>
#include <QStringList>

#include "render/render_context.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QScrollBar;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;

namespace zk {

class TZeichenflaeche;
class TLineal;

// How objektzeichnen paints: into the target of the refresh mode or
// straight onto the surface, with the pass's options (erase, highlight).
struct ObjectPaint {
    bool on_surface = false;
    RenderOptions options;
};

class TFenster : public QMainWindow {
    Q_OBJECT
public:
    // Creates the controls and runs FormCreate. `arguments`: the command
    // line, argument 0 the program.
    explicit TFenster(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TFenster() override;  // FormDestroy

    // ---- controls
    TZeichenflaeche* Zeichenflaeche = nullptr;  // the drawing surface
    TLineal* Linealoben = nullptr;               // top ruler (in linealobenpanel)
    TLineal* Lineallinks = nullptr;              // left ruler (in lineallinkspanel)
    QWidget* linealobenpanel = nullptr;
    QWidget* lineallinkspanel = nullptr;
    QScrollBar* hscrollbar = nullptr;
    QScrollBar* vscrollbar = nullptr;
    QFrame* Eckpanel = nullptr;
    QLabel* statusanzeige = nullptr;
    QProgressBar* Fortschrittsanzeige2 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton50 = nullptr;  // context help
    // ToolButton24, 25, 26, 44, 45, 46, 47 (snap bar) in the order of their
    // settings keys "Button0".."Button6".
    std::array<QToolButton*, 7> snap_buttons{};
    // ToolButton10, 11, 12, 14, 15, 16, 17, 18, 19, 152 (display switches)
    // in the order of their settings keys "Button0".."Button9".
    std::array<QToolButton*, 10> display_buttons{};
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* Timer5 = nullptr;
    QTimer* Timer6 = nullptr;
    QTimer* repainttimer = nullptr;
    QTimer* Debugtimer = nullptr;
    QMenu* Datei1 = nullptr;
    QMenu* Anzeige1 = nullptr;
    QMenu* Hilfe1 = nullptr;
    QMenu* Test1 = nullptr;

    // ---- start-up and shutdown
    // The file name of the save dialog SaveDialog1: the open drawing's name,
    // empty for a drawing never saved. The save command is enabled (Sichern1).
    std::string drawing_file_name;
    bool save_command_enabled = false;
    // Set by the save command when the user cancelled its file dialog.
    bool save_cancelled = false;
    // The start-up asked the program to end (settings that cannot be read, a
    // missing file on the command line).
    bool termination_requested = false;
    int activation_count = 0;
    bool opening_template = false;  // ringspeicher leaves the recent files alone

    void FormCreate();
    void prepare_main_window();
    void versionslayout();
    void InitFangenButtons();
    void InitSichtbarButtons();
    void FormShow();
    void FormActivate();
    void FormDeactivate();
    void ApplicationActivate();
    void AppDeactivate();
    // The save question; true when the window may close.
    bool FormCloseQuery();
    void Aufraeumen();
    void FormClose();
    // Index of the first argument equal to the text (case-sensitive), -1 when none.
    int IsInCommandLine(const std::string& text) const;
    void Beenden1Click();
    // The two further close commands: they close the window as "&Beenden" does.
    void Schlieen1Click();
    void Beenden2Click();

    // The copies of the switches into the buttons and back.
    void copy_display_buttons_to_switches();
    void copy_snap_buttons_to_switches();

    // ---- surface redraw
    // The full redraw: background, drawing, grid, rulers and marks.
    void Figurzeichnen();
    void objektzeichnen(int32_t position, bool final, const ObjectPaint& how = {});
    void ZeichenflaechePaint();
    void repainttimerTimer();
    void Timer5Timer();
    // Starts the blinking of the picked object; a stop asked for before (by a
    // cancel while nothing blinked) does not end the new blink.
    void start_picked_blink();
    // Ends the blink now: the blinking picks are drawn normally once and the
    // timer stops, also for the activation that would give it back its
    // state. A stop left to the next tick would paint whatever is picked by
    // then (another tool's pick, over its grips) straight onto the surface.
    void stop_picked_blink();
    // An X of 11 pixels in the surface's current pen; (x, y) drawing units
    // relative to the view origin.
    void marker(double x, double y);
    void rahmenzeichnen();
    void rahmenloeschen();
    void rasterzeichnen();
    void linealzeichnen();
    void Bildschirmrefresh1Click();
    void SchnellerRefresh1Click();
    void LangsamerRefresh1Click();

    // ---- timers
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void Timer6Timer();
    void DebugtimerTimer();
    // A dialog window closed: the surface rests its moves and drops the next
    // press until Timer1 ticks.
    void note_dialog_closed();

    // ---- help mode and the help and test menus. The menu handlers run
    // through run_menu_command (main_menu.h), which answers help mode.
    void ToolButton50Click();
    void Hilfethemen1Click();
    void Tastenbelegung1Click();
    void Kontexthilfe1Click();
    void Info1Click();
    void Debugger1Click();
    // A click on the drawing surface.
    void ZeichenflaecheClick();

    // The action of that objectName, nullptr when the window has none.
    QAction* action(const char* object_name) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The full redraw; from the paint handler (slow refresh) it keeps the crosshair.
    void full_redraw(bool from_paint);
    void create_controls();
    void create_menus();
    void create_timers();
    void end_application();
    void handle_command_line();
    void start_empty_drawing();
    bool open_by_name(const std::string& file_name);
    bool save_for_close();
    void remember_recent_file(const std::string& file_name);
    void set_checked(const char* object_name, bool on);

    QStringList command_line_;
    bool shown_once_ = false;
    bool in_command_line_ = false;  // an activation while a drawing of it loads changes nothing
    // Enabled states of Timer1, Timer2, Timer5 at the last form deactivation.
    bool timer_states_saved_ = false;
    std::array<bool, 3> saved_timer_states_{};
    // The blink timer off, no stop pending, and off after the next activation.
    void end_blink_timer();
};

extern TFenster* Fenster;

// The dynamic property of hscrollbar and vscrollbar that holds the step of a
// click beside the handle (drawing units); the page step sizes the handle.
inline constexpr const char* scroll_bar_large_step_property = "large_step";

// The macro language's part of the window, defined in src/macro: its menus,
// editor, macro bar and point requests (install_macros, with the window's
// other parts in FormCreate), and the user's macro menus, read from their
// file when the window is first shown and written back when it closes.
void install_macros(TFenster& window);
void uninstall_macros();
void Menstrukturladen1Click();
void Menspeichern1Click();

// Installs the hooks of the model (services), the renderer's drawers, the
// file reader and writer and the overlays on the window.
void install_main_window_services(TFenster& window);
// Removes what install_main_window_services put in (the window is going).
void uninstall_main_window_services();

}  // namespace zk
