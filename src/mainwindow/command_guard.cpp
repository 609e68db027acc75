#include "mainwindow/command_guard.h"

#include <cstdio>
#include <new>

#include "model/state/state.h"
#include "platform/diagnostics.h"
#include "platform/message.h"

namespace zk {

void report_command_failure(const char* where) noexcept {
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            record_fault(where, "Arbeitsspeicher erschöpft");
            // After the emergency save its own message has said what happens
            // (the program ends); a second box would only stack on it.
            if (!state.ops.skip_preview_picture) show_message(msg_out_of_memory, MessageKind::Error, MessageButtons::Ok);
        } catch (...) {
            record_current_exception(where);
        }
    } catch (...) {
        // Not even the report could be made (memory is that short): stderr
        // needs none.
        std::fprintf(stderr, "zelkora: %s failed and could not be reported\n", where);
    }
}

}  // namespace zk
