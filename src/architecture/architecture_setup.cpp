#include <array>

#include "architecture/wall_family.h"
#include "architecture/wall_merge.h"
#include "mainwindow/fenster.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tool_families.h"
#include "model/edits/edit_scope.h"

namespace zk {

namespace {

// "Wände berechnen": the outlines of every layer that holds walls, one undo step.
void merge_all_walls(TFenster& window) {
    arch::mark_layers_with_walls();
    EditScope scope(EditKind::new_objects, false);
    if (!arch::merge_walls_of_flagged_layers()) {
        scope.abandon();
        return;
    }
    window.Figurzeichnen();
}

}  // namespace

void install_architecture_tools(TFenster& window) {
    register_tool_family(ToolFamilyId::wall, &arch::wall_family());
    // Ctrl+M ("Mauerseite wechseln") is a row of the edit commands.
    const std::array rows{
        MenuCommand{"Test1", "Wndeberechnen1", "Wände berechnen", "", &merge_all_walls, 1708},
    };
    add_menu_commands(window, rows);
}

void uninstall_architecture_tools() {
    if (tool_family(ToolFamilyId::wall) == &arch::wall_family()) register_tool_family(ToolFamilyId::wall, nullptr);
}

}  // namespace zk
