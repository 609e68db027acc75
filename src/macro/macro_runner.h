#pragma once
// A macro run in the started program. The run executes in slices from the
// message loop, so the window stays painted and Esc or the abort button
// "Makro ausführung abbrechen" can stop any run, an endless one too; while a
// slice runs, the window takes no other input. A point request (GETCURSOR,
// GETLINE) parks the run in tool state 39: the surface's next click, the
// right button or Esc answer it through the point tool (macro_point_tool.h),
// and the run goes on from the message loop, never inside the mouse handler.
//
// While a run lasts, the main window shows the macro bar with "Makro läuft..."
// and the abort button, and its tool groups, file buttons and menus are
// locked.
//
//   MacroWaitState, macro_wait        the cursor-wait hand-off between the run and the point tool
//   MacroRunOptions                   how a run was started and what it gives back at its end
//   MacroRunner, macro_runner         start, stop, answer a point request, the run's state
//   macro_abort                       the abort button's handler
//   MacroPanels, macro_panels         the main window's macro bar, its abort button and hint panel

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QPointer>

#include "macro/macro_interpreter.h"

class QLabel;
class QObject;
class QPushButton;
class QWidget;

namespace zk {

// The cursor wait: the tool state before the request and what the answer
// carries. Owner: the runner (request) and the point tool (answer).
struct MacroWaitState {
    bool macro_waiting = false;
    bool macro_waiting_line = false;
    uint8_t macro_mouse_button = 0;  // 1 left button, 2 right button, Esc or abort
    uint16_t saved_tool_state = 0;
};
extern MacroWaitState macro_wait;

struct MacroRunOptions {
    bool from_file = false;    // a macro menu entry's ".MAK" file
    bool keep_editor = false;  // "Debugmodus": the editor stays on screen
    // The macro folder comes back to this at the end (a menu run works in
    // the folder of its file meanwhile).
    std::string restore_macro_folder;
    bool restore_folder = false;
};

class MacroRunner {
public:
    MacroRunner();
    ~MacroRunner();

    MacroInterpreter interpreter;

    // Starts the program; false when a run is going on already.
    bool start(MacroProgram program, const MacroRunOptions& options);
    // A run exists: it runs, or it waits for a point.
    bool active() const { return active_; }
    bool waiting() const { return active_ && interpreter.waiting(); }
    // The abort button: the run ends; a waiting one is answered with button 2 first.
    void abort();
    // Esc while a slice runs: the run ends at its next item.
    void request_stop() { interpreter.request_stop(); }
    // The point tool's answer (at: the view pixel taken); the run goes on
    // from the message loop.
    void answer_point(uint8_t button, TPointD at, int32_t picked_line);
    // Runs the message loop until the run has ended or waits (tests).
    bool settle(int timeout_ms = 10000);
    // Ends a run at once (the window closes).
    void end_now();
    // The window is asked to close: a run ends first (end_now). A run in the
    // middle of a slice (the window's messages ran inside one of its
    // commands) cannot end there: it stops at its next item, closes the
    // window again once it has ended, and false is returned.
    bool end_for_close();

    // Seconds the last run took, as the editor's "Laufzeit" shows it.
    double last_run_seconds() const { return last_seconds_; }
    const MacroRunOptions& options() const { return options_; }

    // Called when a run has ended (the editor's end steps).
    std::function<void()> on_run_ended;
    // Called when a run parks for a point (the editor closes) and resumes.
    std::function<void()> on_point_request;
    // The editor, shown during a run in debug mode: only watched for Esc.
    QPointer<QWidget> editor_window;

private:
    void slice();
    void schedule();
    void finish_run();
    void present();
    void guard_input(bool on);

    bool active_ = false;
    bool resume_pending_ = false;
    bool slice_scheduled_ = false;
    bool in_slice_ = false;
    bool close_when_ended_ = false;
    MacroRunOptions options_;
    int64_t start_tick_ = 0;
    double last_seconds_ = 0;
    std::unique_ptr<MacroHost> host_;
    std::unique_ptr<QObject> driver_;  // owns the slice timer and the input guard
};

MacroRunner& macro_runner();

// `MakroAbbruchbuttonClick`: stops the run; a waiting run is answered as by the right button.
void macro_abort();

// The macro bar of the main window: "Makro läuft..." with the abort button,
// and the hint panel of SHOWHINT. Made by install_macros.
struct MacroPanels {
    QPointer<QWidget> Makro1panel;  // the bar among the tool bars
    QPointer<QWidget> Makropanel;   // "Makro läuft..."
    QPointer<QPushButton> MakroAbbruchbutton;
    QPointer<QWidget> Hintpanel;
    QPointer<QLabel> Label1;        // the hint text
};
extern MacroPanels macro_panels;

}  // namespace zk
