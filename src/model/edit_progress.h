#pragma once
// Progress of a long edit on the main window's gauge. The gauge is touched
// only when the rounded percentage changes; each change lets the pending
// window messages run, which is when Esc can set abort_requested.
//
//   EditProgress    status text and gauge at 0 on opening, gauge hidden on closing

#include <string>

namespace zk {

class EditProgress {
public:
    explicit EditProgress(const std::string& status_text);
    ~EditProgress() { close(); }
    EditProgress(const EditProgress&) = delete;
    EditProgress& operator=(const EditProgress&) = delete;

    // done of total (total > 0), rounded to a whole percent and held in 0..100.
    void update(double done, double total);
    // Hides the gauge now (before a message, say); closing again does nothing.
    void close();

private:
    int shown_ = 0;
    bool open_ = true;
};

}  // namespace zk
