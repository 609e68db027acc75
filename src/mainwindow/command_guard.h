#pragma once
// The one place where a menu command, a tool event or a timer tick that
// failed is caught before it reaches Qt's event loop, which cannot pass an
// exception on: the fault is recorded, and memory that ran out is told to the
// user. What the command had changed is taken back by its EditScope as the
// exception passes, so the drawing stands as it stood before the command.
//
//   run_guarded                 runs one command, event or tick; a failure ends there
//   report_command_failure      inside a catch block: records the fault, tells the user
//   msg_out_of_memory
//   install_termination_copy    the emergency copy on an unexpected end (std::terminate)
//   write_termination_copy      what that handler does before the program ends

namespace zk {

inline constexpr const char* msg_out_of_memory =
    "Nicht genügend Arbeitsspeicher! Der Befehl wurde abgebrochen, die Zeichnung ist so geblieben, wie sie vor "
    "dem Befehl war.";

void report_command_failure(const char* where) noexcept;

// What ends the program unexpectedly (an exception where none may pass, a
// failed allocation inside a container that may not fail) passes through the
// handler installed here: it writes the emergency copy before the program
// ends. Installed once, on the user-interface thread, whose drawing it saves.
void install_termination_copy();
// The handler's work without the end: the memory reserve goes back, then the
// emergency copy is written, once (a second call does nothing), and only on
// the user-interface thread (elsewhere the drawing may be in motion).
// True when this call wrote it.
bool write_termination_copy() noexcept;

template <class F>
void run_guarded(const char* where, F&& run) noexcept {
    try {
        run();
    } catch (...) {
        report_command_failure(where);
    }
}

}  // namespace zk
