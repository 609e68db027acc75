/*
 * Reports an edit's progress through the service hooks: the constructor starts the gauge at 0,
 * update moves it and close ends it once.
 */
#include "model/edit_progress.h"

#include <algorithm>
#include <cmath>

#include "model/services.h"

namespace zk {

EditProgress::EditProgress(const std::string& status_text) {
    call_hook(services.status_text, status_text);
    call_hook(services.progress_gauge, 0, true);
}

// 1 of 3 gives 33. Only a changed percentage reaches the hooks, so small steps cost little.
void EditProgress::update(double done, double total) {
    if (!open_ || !(total > 0)) return;
    const int percent = int(std::clamp(std::lround(done / total * 100.0), 0L, 100L));
    if (percent == shown_) return;
    shown_ = percent;
    call_hook(services.progress_gauge, percent, true);
    call_hook(services.process_events);
}

void EditProgress::close() {
    if (!open_) return;
    open_ = false;
    call_hook(services.progress_gauge, 0, false);
}

}  // namespace zk
