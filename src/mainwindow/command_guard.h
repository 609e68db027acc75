#pragma once
// The one place where a menu command, a tool event or a timer tick that
// failed is caught before it reaches Qt's event loop, which cannot pass an
// exception on: the fault is recorded, and memory that ran out is told to the
// user. What the command had changed is taken back by its EditScope as the
// exception passes, so the drawing stands as it stood before the command.
//
//   run_guarded                 runs one command, event or tick; a failure ends there
//   report_command_failure      inside a catch block: records the fault, tells the user
//   memory_shortage_safe_point  a shortage the reserve covered is told, the reserve taken again
//   command_ended               the end of the outermost command: the safe point, the rulers brought up to date
//   tell_memory_shortage        a shortage told as what it left of the drawing, once while it lasts
//   note_command_begun          the drawing as the outermost command finds it (run_guarded marks it)
//   note_program_ending         main's own end, apart from an exit() a library calls
//   gesture_pressed, gesture_released   a gesture on the surface is one command
//   msg_out_of_memory, msg_out_of_memory_after_save   (the string table: model/settings/message_texts.h)
//   note_drawing_saved, drawings_saved, forget_drawings_saved   the saves of the drawing's file, counted
//   install_termination_copy    the emergency copy on an unexpected end (std::terminate, a fatal signal)
//   remove_termination_copy     the handlers that stood before, the end's state forgotten
//   write_termination_copy      what that handler does before the program ends

#include <utility>

#include "model/settings/message_texts.h"

namespace zk {

// Every save that wrote the drawing's own file counts here, so that a
// failure after it is not told as one that left the drawing unsaved.
void note_drawing_saved() noexcept;
unsigned long drawings_saved() noexcept;
// The count back to none, no shortage told, no gesture under way: a
// program started afresh in the same process.
void forget_drawings_saved() noexcept;

// saves_before: drawings_saved() when the command began.
void report_command_failure(const char* where, unsigned long saves_before) noexcept;

// What the drawing is as the outermost command, event or tick begins, so
// that a shortage met on the way is told as what it left: a command whose
// change stands (the shortage met in a question before it, in the lists or
// the redraw after it, in an undo) is not told as taken back; a command
// that wrote its file, printed or changed the view is not told as taken
// back either. A shortage met since the last command's end (after its safe
// point, or on another thread meanwhile) is told first, as that command's
// (or, before the first command, as the start's): never by a later
// command. `command`: the user gave a command (input, a menu row, a tick);
// an event Qt delivers of its own (a paint, a layout, the window shown)
// begins none, and a shortage met in it before the first command is the
// start's.
void note_command_begun(bool command = true) noexcept;

// The event loop turned (it is about to wait, or woke): a shortage met
// after the last command's end and before it is that command's.
void note_event_loop_turned() noexcept;

// A button pressed on the drawing surface, and let go: a gesture (press,
// moves, release) is one command, whose shortage is told once, at the
// release, as the gesture leaves the drawing.
void gesture_pressed() noexcept;
void gesture_released() noexcept;

// Tells the running command's shortage of memory with the sentence that
// says what the drawing is now: taken back (or never changed) and as before
// the command; carried out with memory short; saved. stopped: the command
// was broken off by the failure (the rest of it did not run). Told once
// while the shortage lasts: until a command, event or tick ends without a
// refusal and with the new handler's part of the reserve held again, a
// further shortage goes on quietly (it is recorded), so that no box follows
// every mouse move or timer tick. Nothing is told after the emergency
// save, whose own message said what happens. A message that finds no memory
// to be shown is shown at the next safe point that has it. taken_back: the
// caller has put the drawing back as it was (an import or merge refused whole).
void tell_memory_shortage(unsigned long saves_before, bool stopped, bool taken_back = false) noexcept;

// What ends the program unexpectedly passes through the handlers installed
// here, which write the emergency copy before the program ends: an exception
// where none may pass or a failed allocation inside a container that may not
// fail (std::terminate), and, as a last resort, a fatal signal (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT). The copy is written on the
// user-interface thread, whose drawing it is: a fatal end on another thread
// hands the signal to that thread and waits, so that the drawing is never
// written while the interface thread goes on changing it. Installed on the
// user-interface thread.
void install_termination_copy();
// The handlers that stood before the first install_termination_copy back in
// place, and no end begun: the process goes on without the program (a test
// after one that started it).
void remove_termination_copy();
// The handlers' work without the end: the memory reserve goes back, then the
// emergency copy is written, once (a second call does nothing), and only on
// the user-interface thread (elsewhere the drawing may be in motion). Every
// finished edit is in it; only an edit under way is taken back. from_signal:
// inside a signal handler, where no box is shown and no window touched.
// True when this call wrote it.
bool write_termination_copy(bool from_signal = false) noexcept;

// The end of a command, event or tick: a refused allocation that the new
// handler's part of the memory reserve let through (platform/large_block.h)
// is told here, once, as what it left of the drawing (an edit it met inside
// its step has been taken back by its EditScope), and the handler's part is
// taken again when the system has it to give.
void memory_shortage_safe_point(const char* where, unsigned long saves_before) noexcept;

// The end of the outermost command, event or tick: what follows the view
// shows it (the rulers, when a paint was skipped while the command was busy
// or the view changed without one), then the safe point above.
void command_ended(const char* where, unsigned long saves_before) noexcept;

// Commands, events and ticks under way (one runs inside another while a
// dialog's loop lets events through): only the outermost ends the command.
inline int guarded_runs_under_way = 0;
// Within the outermost run, a command has begun (an event Qt delivers of
// its own may hold one: a menu row chosen, a timer's tick).
inline bool command_in_run = false;

// recover: what a failure leaves to be put right (a gesture's preview
// cleared), run after the report; it must not throw. `command`: false for
// an event Qt delivers of its own, which begins no command itself.
template <class F, class Recover>
void run_guarded(const char* where, F&& run, Recover&& recover, bool command = true) noexcept {
    const unsigned long saves_before = drawings_saved();
    const bool outermost = guarded_runs_under_way++ == 0;
    if (outermost) command_in_run = false;
    if (command && !command_in_run) {
        note_command_begun(true);
        command_in_run = true;
    } else if (outermost) {
        note_command_begun(false);
    }
    try {
        run();
    } catch (...) {
        report_command_failure(where, saves_before);
        recover();
    }
    if (--guarded_runs_under_way == 0) command_ended(where, saves_before);
}

template <class F>
void run_guarded(const char* where, F&& run) noexcept {
    run_guarded(where, std::forward<F>(run), [] {});
}

// The program's own end has begun (its event loop ends, main returns, the
// start fails): an end through exit() before it is a library's, and leaves
// the emergency copy.
void note_program_ending() noexcept;

}  // namespace zk
