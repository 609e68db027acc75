#pragma once
// What the drawing file reader and writer ask of the main window while they
// run: progress, the load-abort question and the refresh of the menus and
// panels that show the settings a file brings. The main window installs them
// at start-up; an empty hook does nothing.

#include <cstdint>
#include <functional>
#include <string>

#include "model/services.h"

namespace zk {

// The answers of the load-abort dialog "Zeichnung öffnen abbrechen?".
enum class LoadAbortChoice : uint8_t { continue_loading, discard_rest, discard_all };

struct DrawingFileHooks {
    // Status panel text ("" clears it).
    std::function<void(const std::string& text)> status_text;
    // Gauge at `percent` and the object counter; visible false hides both.
    std::function<void(int percent, int32_t objects, bool visible)> progress;
    // Lets the window handle pending messages.
    std::function<void()> process_events;
    // Shown modally when Esc is down during loading; unset: loading goes on.
    std::function<LoadAbortChoice()> ask_load_abort;

    // Refreshes after reading: the page view switch (sheet_view_on changed),
    // the current-pen box, layer and sub-layer menus and boxes, the named-view
    // tabs, the palette panels, the user line-style previews, the texture list.
    std::function<void()> sheet_view_changed;
    std::function<void()> pens_changed;
    std::function<void()> layers_changed;
    std::function<void()> named_views_changed;
    std::function<void()> palette_changed;
    std::function<void()> line_styles_changed;
    std::function<void()> textures_changed;
    // After a save while text is being typed on the surface: re-check the
    // text boxes and re-wrap the typed text.
    std::function<void()> text_typing_refresh;

    // Calls visit(name, installed) for every hook above.
    void for_each_hook(const HookVisitor& visit) const;
};

extern DrawingFileHooks drawing_file_hooks;

}  // namespace zk
