#pragma once
// The main window's whole input side, installed in one call: the surface's
// mouse routing, the keys, the status bar and the command states. It sits
// above the parts it installs, so that none of them needs another to be set
// up.
//
//   install_input_dispatch, uninstall_input_dispatch

class QWidget;

namespace zk {

// install_tool_dispatch, install_keyboard, install_status_bar and
// install_command_enabling on the window, and the model's
// services.cancel_construction. Call it once the window's controls and
// services exist.
void install_input_dispatch(QWidget* main_window);
void uninstall_input_dispatch();

}  // namespace zk
