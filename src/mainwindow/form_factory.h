#pragma once
// The windows of the program besides the main window: those created hidden at
// start-up, and the dialogs the form factory creates on demand by name, one
// at a time.
//
//   startup_window_names                  the 32 windows of the start-up, in their order
//   register_startup_window, create_startup_windows
//   dialog_names                          the names the factory knows, in table order
//   register_dialog_factory               how the dialog of a name is made (by the module that owns it)
//   create_dialog_by_name, free_current_dialog, current_dialog
//   free_all_dialogs                      at program end
//   note_file_opening                     has no effect
//
// A dialog that is still showing when the factory is called again (a dialog
// that opens another one from its own handler) is not freed under its own
// feet: it is freed by a later factory call once it has closed, or at the end.

#include <array>
#include <functional>
#include <string>

class QWidget;

namespace zk {

// Makes the window (hidden) with the given parent and stores it in its
// instance variable.
using WindowFactory = std::function<QWidget*(QWidget* parent)>;

extern const std::array<const char*, 32> startup_window_names;
void register_startup_window(const std::string& class_name, WindowFactory factory);
// Creates the registered start-up windows in their order.
void create_startup_windows(QWidget* main_window);

extern const std::array<const char*, 30> dialog_names;
void register_dialog_factory(const std::string& name, WindowFactory factory);

// Frees the current dialog and makes the named one (names compared in lower
// case). True when a dialog now exists. A name the table does not know, one
// whose window is not built yet, and "parallelinfos" make none.
bool create_dialog_by_name(const std::string& name);
bool free_current_dialog();
QWidget* current_dialog();
void free_all_dialogs();

void note_file_opening();

}  // namespace zk
