#include "files/drawing_file_hooks.h"

namespace zk {

DrawingFileHooks drawing_file_hooks;

void DrawingFileHooks::for_each_hook(const HookVisitor& visit) const {
    visit("status_text", bool(status_text));
    visit("progress", bool(progress));
    visit("process_events", bool(process_events));
    visit("ask_load_abort", bool(ask_load_abort));
    visit("sheet_view_changed", bool(sheet_view_changed));
    visit("pens_changed", bool(pens_changed));
    visit("layers_changed", bool(layers_changed));
    visit("named_views_changed", bool(named_views_changed));
    visit("palette_changed", bool(palette_changed));
    visit("line_styles_changed", bool(line_styles_changed));
    visit("textures_changed", bool(textures_changed));
    visit("text_typing_refresh", bool(text_typing_refresh));
}
// Every member is a hook: one added without its line above fails here.
static_assert(sizeof(DrawingFileHooks) == 12 * sizeof(std::function<void()>));

}  // namespace zk
