/*
 * Installs the window's input parts in a fixed order and removes them in the reverse one; the
 * cancel hook is set last and cleared first, so it is set only while the parts are installed.
 */
#include "mainwindow/input_dispatch.h"

#include "mainwindow/command_enabling.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/status_bar.h"
#include "mainwindow/tool_dispatch.h"
#include "model/state/services.h"

namespace zk {

void install_input_dispatch(QWidget* main_window) {
    install_tool_dispatch(main_window);
    install_keyboard(main_window);
    install_status_bar(main_window);
    install_command_enabling(main_window);
    services.cancel_construction = [] { clr(); };
}

void uninstall_input_dispatch() {
    services.cancel_construction = nullptr;
    uninstall_command_enabling();
    uninstall_status_bar();
    uninstall_keyboard();
    uninstall_tool_dispatch();
}

}  // namespace zk
