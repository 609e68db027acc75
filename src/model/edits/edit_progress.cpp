/*
 * Ties the busy flag, input gate and gauge to one object's lifetime. The former busy value is put
 * back at the end, so a progress opened inside a busy edit leaves it busy.
 */
#include "model/edits/edit_progress.h"

#include <algorithm>
#include <cmath>

#include "model/state/services.h"
#include "model/state/state.h"
#include "platform/input_gate.h"

namespace zk {

EditProgress::EditProgress(const std::string& status_text)
    : busy_before_(state.ops.operation_busy),
      gate_(std::make_unique<InputGate>([] { state.ops.abort_requested = 1; })) {
    state.ops.operation_busy = 1;
    call_hook(services.status_text, status_text);
    call_hook(services.progress_gauge, 0, true);
}

EditProgress::~EditProgress() { close(); }

void EditProgress::update(double done, double total) {
    if (!open_ || !(total > 0)) return;
    // 2 of 3 gives 67; done beyond total stays at 100.
    const int percent = int(std::clamp(std::lround(done / total * 100.0), 0L, 100L));
    if (percent == shown_) return;
    // Stored before the events run, so a nested update with the same percentage returns at once.
    shown_ = percent;
    call_hook(services.progress_gauge, percent, true);
    call_hook(services.process_events);
}

void EditProgress::close() {
    if (!open_) return;
    open_ = false;
    call_hook(services.progress_gauge, 0, false);
    gate_.reset();
    state.ops.operation_busy = busy_before_;
}

}  // namespace zk
