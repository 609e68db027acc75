/*
 * Holds the load flags of state.ops for the length of one reading, and runs the gauge and the Esc
 * question meanwhile. begin_reading takes the reading flags, show_progress runs while they are
 * held, and end_reading gives them back after hiding the gauge; the destructor gives back what a
 * reading left half way still holds. The user's choice travels through the two discard flags,
 * which stop_requested reports to the reader.
 */
#include "files/load_session.h"

#include <cmath>
#include <string>

#include "files/drawing_file_hooks.h"
#include "model/state/state.h"
#include "model/store/object_store.h"

namespace zk {

LoadSession::LoadSession(ReadMode mode, Span span)
    : mode_(mode), span_(span), insert_mode_(state.ops.insert_mode, mode == ReadMode::merge ? 1 : 0) {
    if (span_ == Span::command) {
        busy_.emplace(state.ops.operation_busy);
        state.ops.load_failed = 0;
        state.ops.load_discard_all = 0;
    }
}

LoadSession::~LoadSession() {
    // load_failed has to be read before a command session ends, as it is cleared here;
    // operation_busy and insert_mode go back afterwards, with the members.
    release_reading();
    if (span_ == Span::command) state.ops.load_failed = 0;
}

void LoadSession::begin_reading() {
    // A second call during a reading keeps the guards and only restarts the gauge and clears
    // load_failed.
    if (!file_io_active_) {
        file_reading_.emplace(state.ops.file_reading);
        file_io_active_.emplace(state.ops.file_io_active);
        loading_objects_.emplace(state.ops.loading_objects);
    }
    last_percent_ = -1;
    state.ops.load_failed = 0;
}

void LoadSession::end_reading() {
    if (!file_io_active_) return;
    call_hook(drawing_file_hooks.status_text, std::string());
    call_hook(drawing_file_hooks.progress, 0, store.object_count, false);
    // Discarding everything counts as a failed load, discarding the rest does not.
    if (state.ops.load_discard_all) state.ops.load_failed = 1;
    loading_objects_.reset();
    file_reading_.reset();
    // The window catches up while the file still counts as open, so that
    // nothing it runs meanwhile touches the drawing.
    call_hook(drawing_file_hooks.process_events);
    file_io_active_.reset();
}

void LoadSession::release_reading() {
    loading_objects_.reset();
    file_reading_.reset();
    file_io_active_.reset();
}

void show_load_progress(size_t position, size_t size, int& last_percent) {
    const bool stop = state.ops.load_discard_rest || state.ops.load_discard_all;
    // An empty file counts as complete. In the default rounding mode halves go to the even number:
    // 1 of 8 is 12.5 and shows 12, 3 of 8 is 37.5 and shows 38.
    const int percent = size == 0 ? 100 : int(std::nearbyint(double(position) / double(size) * 100.0));
    if (percent == last_percent || stop) return;
    last_percent = percent;
    call_hook(drawing_file_hooks.progress, percent, store.object_count, true);
    call_hook(drawing_file_hooks.process_events);
    if (state.ops.escape_key_down) {
        // Cleared before the question, so that one key press asks once.
        state.ops.escape_key_down = 0;
        const LoadAbortChoice choice =
            drawing_file_hooks.ask_load_abort ? drawing_file_hooks.ask_load_abort() : LoadAbortChoice::continue_loading;
        if (choice == LoadAbortChoice::discard_rest) state.ops.load_discard_rest = 1;
        if (choice == LoadAbortChoice::discard_all) state.ops.load_discard_all = 1;
    }
}

void LoadSession::show_progress(size_t position, size_t size) { show_load_progress(position, size, last_percent_); }

bool LoadSession::stop_requested() const { return state.ops.load_discard_rest || state.ops.load_discard_all; }

}  // namespace zk
