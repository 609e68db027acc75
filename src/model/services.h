#pragma once
// Hooks through which the model reaches up to the main window and the file
// writer. The main window installs them at start-up; tests install their own.
// An empty hook does nothing.

#include <functional>
#include <string>

namespace zk {

struct Services {
    // Full redraw of the drawing surface (the main window's Figurzeichnen).
    std::function<void()> redraw;
    // Paint of one object (objektzeichnen): position, final paint flag.
    std::function<void(int32_t, bool)> paint_object;
    // Enable or disable the commands that act on a selection / on a picture.
    std::function<void(bool)> selection_commands_enabled;
    std::function<void(bool)> bitmap_commands_enabled;
    // Enable or disable the undo and the redo commands.
    std::function<void(bool undo, bool redo)> undo_commands_enabled;
    // Forget the user's named views (new drawing).
    std::function<void()> clear_named_views;
    // Writes the drawing to the given file as the emergency copy; false on failure.
    std::function<bool(const std::string& path)> write_emergency_file;
    // The file name of the open drawing (empty for a new one).
    std::function<std::string()> drawing_file_name;
    // Closes the program after a fault of the store.
    std::function<void()> close_program;
};

extern Services services;

template <class F, class... Args>
void call_hook(const F& hook, Args&&... args) {
    if (hook) hook(std::forward<Args>(args)...);
}

}  // namespace zk
