#include "mainwindow/command_guard.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>

#include <QCoreApplication>
#include <QPointer>

#include "files/drawing_file_hooks.h"
#include "model/state/services.h"

#include "model/state/state.h"
#include "model/store/integrity.h"
#include "model/edits/edit_scope.h"
#include "model/store/object_store.h"
#include "model/geometry/view_transform.h"
#include "platform/diagnostics.h"
#include "platform/folders.h"
#include "platform/large_block.h"
#include "platform/message.h"
#include "render/overlays.h"

namespace zk {

namespace {

std::atomic<unsigned long> saves_counted{0};

// What tells a command's change apart from the drawing it found: every
// finished edit counts a change, an open clears the store, a merge adds a
// step of its own, an automatic save counts its copy. A step taken back
// leaves all of them as they were (its objects may stay in the store's
// positions, taken out, until the store closes up).
struct DrawingMark {
    uint32_t changes = 0;
    int8_t step = 0;
    int32_t autosaves = 0;
    bool operator==(const DrawingMark&) const = default;
};

DrawingMark drawing_mark() noexcept {
    return {state.document.store_change_count, store.undo_step_current, state.document.autosave_count};
}

DrawingMark command_began;
unsigned long refusals_at_begin = 0;
unsigned long taken_back_at_begin = 0;
unsigned long saves_at_begin = 0;
// What a command makes beside the drawing: files written, prints; and the view.
unsigned long outputs_at_begin = 0;
ViewTransform view_at_begin;
// No command has begun since the program started: a shortage met meanwhile
// (on a thread the start-up set going) is the start's.
bool before_first_command = true;
// A button held on the drawing surface: the press, the moves and the
// release are one command (a drag, a rubber band), told as one.
bool gesture_under_way = false;
// Within it, the shortage met so far waits for the release; whether the
// command was broken off by it on the way.
bool shortage_pending = false;
bool pending_stopped = false;
// The event loop has turned since the last command ended: what it met
// since ended with it.
bool event_loop_turned = true;
// A shortage has been told, and it lasts: no command, event or tick has
// ended since without meeting a refusal, with the handler's part of the
// reserve held.
bool shortage_told = false;
// A shortage whose message found no memory to be shown, or came while
// another was being shown: shown at the next safe point that has it.
const char* untold = nullptr;
// A shortage's box is being built or shown: whatever Qt delivers meanwhile
// (the box's own loop, a library's set-up inside its making) opens no
// second one, and ends no shortage told.
bool telling = false;

bool show_shortage(const char* text) noexcept {
    if (telling) return false;
    telling = true;
    // Said where a log is kept too: what the user was told.
    std::fputs("zelkora: told: ", stderr);
    std::fputs(text, stderr);
    std::fputs("\n", stderr);
    bool shown = false;
    try {
        show_message(text, MessageKind::Error, MessageButtons::Ok);
        shown = true;
    } catch (...) {
    }
    telling = false;
    return shown;
}

// The sentence for the shortage of the command that began at the marks
// above, as the drawing stands now.
const char* shortage_text(unsigned long saves_before, bool stopped, bool taken_back) noexcept {
    if (before_first_command) return msg_out_of_memory_at_start;
    if (drawings_saved() != saves_before) return stopped ? msg_out_of_memory_after_save : msg_out_of_memory_saved_in_full;
    if (!taken_back && edit_steps_taken_back() == taken_back_at_begin && drawing_mark() != command_began)
        return msg_out_of_memory_carried_out;
    // The drawing as it was, but the command's file written, its print
    // made, its view shown: it was carried out.
    if (!taken_back && (outputs_made() != outputs_at_begin || !(current_view() == view_at_begin)))
        return msg_out_of_memory_carried_out;
    return msg_out_of_memory;
}

}  // namespace

namespace {

void note_marks() noexcept {
    before_first_command = false;
    command_began = drawing_mark();
    refusals_at_begin = memory_shortages();
    taken_back_at_begin = edit_steps_taken_back();
    saves_at_begin = drawings_saved();
    outputs_at_begin = outputs_made();
    view_at_begin = current_view();
}

}  // namespace

void note_command_begun(bool command) noexcept {
    // A shortage met since the last command ended, once the event loop has
    // turned (in what the caller of that command did after it, or on a
    // thread it set going), is that command's, or the start's: told now,
    // before this command does anything. Met since, before the event loop
    // turned, it is this command's: what started it took the memory. An
    // event that is no command leaves the start's shortage to its end.
    const bool left_over = memory_shortage_marked() || (shortage_pending && !gesture_under_way);
    if (left_over && (event_loop_turned || (before_first_command && command)))
        memory_shortage_safe_point("after the command", saves_at_begin);
    // The moves and the release of a gesture go on the command its press began.
    if (command && !gesture_under_way) note_marks();
}

void note_event_loop_turned() noexcept { event_loop_turned = true; }

void gesture_pressed() noexcept {
    if (gesture_under_way) {
        // A press while a gesture is under way: its release never came (a
        // dialog took it). That gesture ends here, and this one begins.
        gesture_under_way = false;
        memory_shortage_safe_point("gesture", saves_at_begin);
        note_marks();
    }
    gesture_under_way = true;
}

void gesture_released() noexcept { gesture_under_way = false; }

void tell_memory_shortage(unsigned long saves_before, bool stopped, bool taken_back) noexcept {
    // After the emergency save its own message has said what happens (the
    // program ends); a second box would only stack on it.
    if (state.ops.skip_preview_picture || shortage_told) return;
    // Within a gesture it is told with the release, as the gesture leaves the drawing.
    if (gesture_under_way && !taken_back) {
        shortage_pending = true;
        pending_stopped = pending_stopped || stopped;
        return;
    }
    shortage_told = true;
    shortage_pending = false;
    pending_stopped = false;
    const char* text = shortage_text(saves_before, stopped, taken_back);
    if (!show_shortage(text)) {
        untold = text;
        std::fputs("zelkora: the shortage of memory is told once there is memory for the message\n", stderr);
    }
}

void note_drawing_saved() noexcept { ++saves_counted; }

void forget_drawings_saved() noexcept {
    saves_counted = 0;
    shortage_told = false;
    untold = nullptr;
    // Nor a gesture held: a press the last program never released would
    // keep every shortage of the next one waiting for that release.
    gesture_under_way = false;
    shortage_pending = false;
    pending_stopped = false;
}

unsigned long drawings_saved() noexcept { return saves_counted.load(); }

void report_command_failure(const char* where, unsigned long saves_before) noexcept {
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            // Told here: a shortage the reserve covered before is part of it.
            take_memory_shortage();
            record_fault(where, "Arbeitsspeicher erschöpft");
            tell_memory_shortage(saves_before, true);
        } catch (...) {
            record_current_exception(where);
        }
    } catch (...) {
        // Not even the report could be made (memory is that short): stderr
        // needs none.
        std::fprintf(stderr, "zelkora: %s failed and could not be reported\n", where);
    }
}

void memory_shortage_safe_point(const char* where, unsigned long saves_before) noexcept {
    const bool shortage = take_memory_shortage();
    // Taken again first, so that the message has its cover; not while the
    // emergency save runs or after it: its copy wants every byte.
    if (!state.ops.skip_preview_picture && !shortage_reserve_held()) hold_shortage_reserve();
    if (shortage) {
        try {
            record_fault(where, "Arbeitsspeicher knapp: die Reserve des Befehls ist aufgebraucht");
        } catch (...) {
            std::fprintf(stderr, "zelkora: %s: the shortage of memory could not be recorded\n", where);
        }
        tell_memory_shortage(saves_before, false);
    } else if (shortage_pending && !gesture_under_way) {
        // The gesture that met it has ended: told now, as it left the drawing.
        tell_memory_shortage(saves_before, pending_stopped);
    }
    // One that waits: not within a gesture, nor inside another's box.
    if (untold && !state.ops.skip_preview_picture && !gesture_under_way && show_shortage(untold)) untold = nullptr;
    // A command that ended without a refusal, the reserve held again (and
    // the last shortage told): the next shortage is a new one, and told.
    // Not what Qt delivers while a box is being shown: its shortage lasts.
    if (!telling && shortage_reserve_held() && !untold && !shortage_pending && memory_shortages() == refusals_at_begin)
        shortage_told = false;
}

void command_ended(const char* where, unsigned long saves_before) noexcept {
    // Still the command's work: a shortage met here is the command's too.
    try {
        draw_rulers_if_stale();
    } catch (...) {
        record_current_exception("linealzeichnen");
    }
    memory_shortage_safe_point(where, saves_before);
    event_loop_turned = false;
}

namespace {

pthread_t interface_thread{};
std::atomic<bool> interface_thread_known{false};

bool on_interface_thread() noexcept {
    return interface_thread_known.load() && pthread_equal(pthread_self(), interface_thread);
}

// ---- the fatal signals
//
// What a handler does here is plain system calls (write, sigaction, raise,
// alarm, sleep, pthread_kill) and atomics, except the copy itself, which is
// the drawing writer's ordinary work: allocation, Qt's files, stdio. That
// part is not async-signal-safe: it runs while the interrupted code may hold
// a lock or have left the store half changed. It is the last resort of a
// program that ends anyway: it may fail or hang, never take more than the
// end that was coming. A hang is cut short by the watchdog below, and every
// way out ends the program with the signal's own status.

constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// How long the copy may take before the program ends without it.
constexpr unsigned watchdog_seconds = 60;

// Who writes the copy: nobody yet, a thread that asked the interface thread,
// the interface thread itself.
enum Phase : int { phase_idle = 0, phase_forwarded = 1, phase_writing = 2 };
std::atomic<int> phase{phase_idle};
// The signal the program ends with: the first fatal one.
std::atomic<int> ending_signal{0};

// The interface thread writes the copy on a stack of its own, so that a
// stack that overflowed can still be written from.
constexpr size_t handler_stack_bytes = size_t(1) << 20;
alignas(16) char handler_stack[handler_stack_bytes];

void say(const char* text) noexcept {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0) return;
        text += n;
        left -= size_t(n);
    }
}

// The signal's own end: its default action, as though it had not been caught.
[[noreturn]] void end_with_signal(int sig) noexcept {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(sig, &plain, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

int signal_to_end_with(int fallback) noexcept {
    const int sig = ending_signal.load();
    return sig != 0 ? sig : fallback;
}

void on_watchdog(int) {
    say("zelkora: the emergency copy took too long\n");
    end_with_signal(signal_to_end_with(SIGABRT));
}

// Whoever writes the copy is held to the watchdog.
void arm_watchdog() noexcept {
    struct sigaction a {};
    a.sa_handler = &on_watchdog;
    sigemptyset(&a.sa_mask);
    ::sigaction(SIGALRM, &a, nullptr);
    ::alarm(watchdog_seconds);
}

// Until the program ends: the thread that writes the copy ends it.
[[noreturn]] void wait_for_the_end(int sig, unsigned seconds) noexcept {
    for (unsigned i = 0; i < seconds; ++i) ::sleep(1);
    end_with_signal(sig);
}

// Set once the program's end has begun (exit's handlers run): the
// drawing and the names the copy needs are being torn down, so a fault now
// ends the program without a copy.
std::atomic<bool> exit_begun{false};
// main's own end has begun: an exit() before it is a library's.
std::atomic<bool> program_ending{false};

void on_fatal_signal(int sig, siginfo_t*, void*) {
    if (exit_begun.load()) end_with_signal(sig);
    int expected = phase_idle;
    if (on_interface_thread()) {
        // The first fatal end, or one another thread handed over: the copy
        // is written here, once. Anything else is a fault while it was
        // written (or after the copy of std::terminate): the program ends.
        const bool first = phase.compare_exchange_strong(expected, phase_writing);
        if (first || (expected == phase_forwarded && phase.compare_exchange_strong(expected, phase_writing))) {
            int none = 0;
            ending_signal.compare_exchange_strong(none, sig);
            arm_watchdog();
            say("zelkora: fatal signal, writing the emergency copy\n");
            write_termination_copy(true);
        }
        end_with_signal(signal_to_end_with(sig));
    }
    // Another thread: the interface thread writes the copy while this one
    // waits, so that nothing writes the drawing while it changes.
    if (phase.compare_exchange_strong(expected, phase_forwarded)) {
        ending_signal.store(sig);
        if (interface_thread_known.load() && ::pthread_kill(interface_thread, sig) == 0)
            wait_for_the_end(sig, watchdog_seconds + 5);
        end_with_signal(sig);
    }
    // The copy is on its way already; its writer ends the program.
    wait_for_the_end(signal_to_end_with(sig), watchdog_seconds + 5);
}

// What stood before the first installation, for remove_termination_copy.
struct Previous {
    bool kept = false;
    stack_t stack{};
    struct sigaction actions[std::size(fatal_signals)]{};
    std::terminate_handler terminate = nullptr;
};
Previous previous;

void install_fatal_signal_handlers() {
    stack_t stack{};
    stack.ss_sp = handler_stack;
    stack.ss_size = handler_stack_bytes;
    ::sigaltstack(&stack, previous.kept ? nullptr : &previous.stack);
    struct sigaction a {};
    a.sa_sigaction = &on_fatal_signal;
    a.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&a.sa_mask);
    for (size_t i = 0; i < std::size(fatal_signals); ++i)
        ::sigaction(fatal_signals[i], &a, previous.kept ? nullptr : &previous.actions[i]);
}

// ---- exit() called by a library
//
// A library that cannot go on calls exit() (Qt's connection to the display,
// lost when memory runs out). The drawing is not the library's to drop:
// the copy is written on the interface thread first, as at a fatal signal.
void on_exit() {
    if (!program_ending.load() && interface_thread_known.load() && phase.load() == phase_idle) {
        if (on_interface_thread()) {
            int expected = phase_idle;
            if (phase.compare_exchange_strong(expected, phase_writing)) {
                say("zelkora: ended by exit(), writing the emergency copy\n");
                arm_watchdog();
                // No window is touched: the program is ending.
                write_termination_copy(true);
                ::alarm(0);
            }
        } else {
            // Another thread: the interface thread writes it and ends the program.
            int expected = phase_idle;
            if (phase.compare_exchange_strong(expected, phase_forwarded)) {
                say("zelkora: ended by exit() on another thread, the emergency copy follows\n");
                ending_signal.store(SIGABRT);
                if (::pthread_kill(interface_thread, SIGABRT) == 0) wait_for_the_end(SIGABRT, watchdog_seconds + 5);
            }
        }
    }
    exit_begun.store(true);
}

// ---- std::terminate

[[noreturn]] void end_with_copy() noexcept {
    std::fputs("zelkora: unexpected end of the program\n", stderr);
    int expected = phase_idle;
    if (on_interface_thread() && phase.compare_exchange_strong(expected, phase_writing)) {
        int none = 0;
        ending_signal.compare_exchange_strong(none, SIGABRT);
        arm_watchdog();
    }
    // Written here on the interface thread; on any other nothing is, and the
    // abort's signal hands the copy to the interface thread.
    write_termination_copy();
    std::abort();
}

}  // namespace

bool write_termination_copy(bool from_signal) noexcept {
    if (!on_interface_thread()) return false;
    if (state.ops.termination_copy_started) return false;
    state.ops.termination_copy_started = 1;
    // Memory may be what ran out: the reserve goes back before anything is asked of it.
    release_memory_reserve();
    release_shortage_reserve();
    // An emergency save that ran already wrote the copy.
    if (state.ops.skip_preview_picture) return false;
    try {
        if (from_signal) {
            // The window may be in any state: nothing of it is touched while
            // the copy is written, not even its progress.
            Services kept;
            kept.drawing_file_name = services.drawing_file_name;
            kept.write_emergency_file = services.write_emergency_file;
            services = kept;
            drawing_file_hooks = DrawingFileHooks{};
        }
        // Only an edit under way is taken back; every finished one is kept.
        emergency_save_at_unexpected_end(from_signal);
    } catch (...) {
        std::fputs("zelkora: the emergency copy failed\n", stderr);
        return false;
    }
    return true;
}

void install_termination_copy() {
    interface_thread = pthread_self();
    interface_thread_known = true;
    const std::terminate_handler before = std::set_terminate(&end_with_copy);
    install_fatal_signal_handlers();
    if (!previous.kept) previous.terminate = before;
    previous.kept = true;
    static const bool exit_watched = [] { return std::atexit(&on_exit) == 0; }();
    (void)exit_watched;
    // The event loop's own end is the program's: what exits after it is no library's.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        static QPointer<QCoreApplication> watched;
        if (watched != app) {
            watched = app;
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { note_program_ending(); });
        }
    }
}

void note_program_ending() noexcept { program_ending.store(true); }

void remove_termination_copy() {
    phase = phase_idle;
    ending_signal = 0;
    interface_thread_known = false;
    program_ending = false;
    if (!previous.kept) return;
    for (size_t i = 0; i < std::size(fatal_signals); ++i) ::sigaction(fatal_signals[i], &previous.actions[i], nullptr);
    // The stack in use before, unless it was none (the flag then says so).
    ::sigaltstack(&previous.stack, nullptr);
    std::set_terminate(previous.terminate);
    previous = Previous{};
}

}  // namespace zk
