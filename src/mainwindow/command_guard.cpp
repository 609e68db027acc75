#include "mainwindow/command_guard.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "model/state/state.h"
#include "model/store/integrity.h"
#include "platform/diagnostics.h"
#include "platform/large_block.h"
#include "platform/message.h"

namespace zk {

namespace {

std::atomic<unsigned long> saves_counted{0};

}  // namespace

void note_drawing_saved() noexcept { ++saves_counted; }

unsigned long drawings_saved() noexcept { return saves_counted.load(); }

void report_command_failure(const char* where, unsigned long saves_before) noexcept {
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            record_fault(where, "Arbeitsspeicher erschöpft");
            // After the emergency save its own message has said what happens
            // (the program ends); a second box would only stack on it.
            const bool saved = drawings_saved() != saves_before;
            if (!state.ops.skip_preview_picture)
                show_message(saved ? msg_out_of_memory_after_save : msg_out_of_memory, MessageKind::Error,
                             MessageButtons::Ok);
        } catch (...) {
            record_current_exception(where);
        }
    } catch (...) {
        // Not even the report could be made (memory is that short): stderr
        // needs none.
        std::fprintf(stderr, "zelkora: %s failed and could not be reported\n", where);
    }
}

namespace {

std::atomic<bool> termination_copy_started{false};
pthread_t interface_thread{};
std::atomic<bool> interface_thread_known{false};

[[noreturn]] void end_with_copy() noexcept {
    std::fputs("zelkora: unexpected end of the program\n", stderr);
    write_termination_copy();
    std::abort();
}

}  // namespace

bool write_termination_copy() noexcept {
    if (!interface_thread_known.load() || !pthread_equal(pthread_self(), interface_thread)) return false;
    if (termination_copy_started.exchange(true)) return false;
    // Memory may be what ran out: the reserve goes back before anything is asked of it.
    release_memory_reserve();
    // An emergency save that ran already wrote the copy.
    if (state.ops.skip_preview_picture) return false;
    try {
        // The step under way may be half done: it is rolled back first.
        emergency_save();
    } catch (...) {
        std::fputs("zelkora: the emergency copy failed\n", stderr);
        return false;
    }
    return true;
}

void install_termination_copy() {
    interface_thread = pthread_self();
    interface_thread_known = true;
    std::set_terminate(&end_with_copy);
}

}  // namespace zk
