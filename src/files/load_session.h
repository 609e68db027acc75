#pragma once
// One reading of a drawing file into the current drawing, from the command
// that asks for it to the end of its follow-up. The session owns the load
// flags of the operations part and puts them back on every way out, an
// exception included; it also runs the progress and abort loop the readers
// call between their records.
//
//   ReadMode                      open (the drawing is replaced) or merge (read into it)
//   LoadSession                   the flags of one open or merge, released by its end
//     begin_reading, end_reading  the span in which the file is read (file_io_active and its kin)
//     release_reading             the same flags back without asking the window (no memory left)
//     show_progress               gauge, window messages and the Esc question
//     stop_requested              the user chose to discard the rest or everything
//   show_load_progress            that loop for any reader: gauge, messages, the Esc question
//
// The mode is published as state.ops.insert_mode for the readers of other
// formats, which still look it up there.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "model/state/state.h"

namespace zk {

enum class ReadMode : uint8_t { open, merge };

// The gauge at the read position (only when its percentage moved), window
// messages, and Esc's question whether to discard the rest or everything.
// Quiet once the user has chosen.
void show_load_progress(size_t position, size_t size, int& last_percent);

class LoadSession {
public:
    // command: the session of an open or merge command; it holds
    // operation_busy and starts with no failure recorded, and leaves
    // load_failed clear. Without it the session covers only the reading
    // itself and leaves the outcome flags to the caller.
    enum class Span : uint8_t { reading, command };

    explicit LoadSession(ReadMode mode, Span span = Span::reading);
    ~LoadSession();
    LoadSession(const LoadSession&) = delete;
    LoadSession& operator=(const LoadSession&) = delete;

    ReadMode mode() const { return mode_; }
    bool merging() const { return mode_ == ReadMode::merge; }

    // The file is being read: the window lets messages through meanwhile, and
    // whatever must not run then sees file_io_active. Clears load_failed.
    void begin_reading();
    // Hides the gauge, lets the window catch up and puts the flags back.
    void end_reading();
    void release_reading();

    // The gauge at the read position; window messages; Esc asks whether to
    // discard the rest or everything. Quiet once the user has chosen.
    void show_progress(size_t position, size_t size);
    bool stop_requested() const;

private:
    ReadMode mode_;
    Span span_;
    // Each flag held by its guard: a reader that throws gives them all back.
    const OperationFlag insert_mode_;
    std::optional<OperationFlag> busy_;
    std::optional<OperationFlag> file_io_active_, file_reading_, loading_objects_;
    int last_percent_ = -1;
};

}  // namespace zk
