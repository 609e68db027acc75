#pragma once
// What the drawing file reader and writer ask of the main window while they
// run: progress and the load-abort question. The main window installs them
// at start-up (install_main_window_services); an empty hook does nothing. The
// panels that show what a file brought are refreshed by the main window
// itself once the reader returns.

#include <cstdint>
#include <functional>
#include <string>

#include "model/state/services.h"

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

    // Calls visit(name, installed) for every hook above.
    void for_each_hook(const HookVisitor& visit) const;
};

extern DrawingFileHooks drawing_file_hooks;

}  // namespace zk
