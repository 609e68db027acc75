#include "files/drawing_file_hooks.h"

namespace zk {

DrawingFileHooks drawing_file_hooks;

void DrawingFileHooks::for_each_hook(const HookVisitor& visit) const {
    visit("status_text", bool(status_text));
    visit("progress", bool(progress));
    visit("process_events", bool(process_events));
    visit("ask_load_abort", bool(ask_load_abort));
}
// Every member is a hook: one added without its line above fails here.
static_assert(sizeof(DrawingFileHooks) == 4 * sizeof(std::function<void()>));

}  // namespace zk
