// The select tool as the window starts it: the family, and with it the edit
// and selection commands, their dialogs and the object information.

#include "mainwindow/fenster.h"
#include "mainwindow/tool_families.h"
#include "selection/edit_commands.h"
#include "selection/multiple_copies_dialogs.h"
#include "selection/object_info/object_info.h"
#include "selection/select_family.h"
#include "selection/small_dialogs.h"
#include "selection/transform_panels.h"

namespace zk {

void install_select_tool() {
    install_select_family();
    if (Fenster) {
        register_multiple_copies_dialogs();
        install_edit_commands(*Fenster);
        install_small_dialogs(*Fenster);
    }
    install_object_info();
}

void install_select_bar_panels() { install_transform_panels(); }

void uninstall_select_tool() {
    uninstall_select_family();
    uninstall_edit_commands();
    uninstall_small_dialogs();
    uninstall_object_info();
}

}  // namespace zk
