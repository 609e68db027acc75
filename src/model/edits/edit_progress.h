#pragma once
// Progress of a long edit on the main window's gauge. The gauge is touched
// only when the rounded percentage changes; each change lets the pending
// window messages run. While the progress stands the edit is busy
// (operation_busy) and the user's input is held off (platform/input_gate.h):
// no other command can run in the middle of the edit's undo step; Esc sets
// abort_requested, which the edit polls.
//
//   EditProgress    status text and gauge at 0 on opening, gauge hidden on closing

#include <cstdint>
#include <memory>
#include <string>

namespace zk {

class InputGate;

class EditProgress {
public:
    explicit EditProgress(const std::string& status_text);
    ~EditProgress();
    EditProgress(const EditProgress&) = delete;
    EditProgress& operator=(const EditProgress&) = delete;

    // done of total (total > 0), rounded to a whole percent and held in 0..100.
    void update(double done, double total);
    // Hides the gauge and lets the input in again now (before a message,
    // say); closing again does nothing.
    void close();

private:
    int shown_ = 0;
    bool open_ = true;
    uint8_t busy_before_;
    std::unique_ptr<InputGate> gate_;
};

}  // namespace zk
