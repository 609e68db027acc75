#include "tools/tool_setup.h"

#include <vector>

#include "mainwindow/fenster.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_families.h"
#include "model/state.h"
#include "selection/select_family.h"
#include "tools/element/element_family.h"
#include "tools/common/number_input_dialog.h"
#include "tools/snapping/snap_engine.h"
#include "tools/common/tool_state.h"

namespace zk {

const std::array<ToolStartCommand, 9> tool_start_commands = {{
    {1, "Werkzeug_Linie", "Linie ", "Ctrl+Alt+L", 2, 0, 1301},
    {3, "Werkzeug_Rechteck", "Rechteck", "Ctrl+Alt+R", 2, 0, 1303},
    {36, "Werkzeug_Vieleck", "Vieleck mit n Ecken ", "Ctrl+Alt+N", 2, 0, 1304},
    {800, "Werkzeug_HorizontaleHilfslinie", "Horizontale Hilfslinie ziehen", "Ctrl+Alt+H", 2, 0, 1253},
    {801, "Werkzeug_VertikaleHilfslinie", "Vertikale Hilfslinie ziehen", "Ctrl+Alt+V", 2, 0, 1252},
    {802, "Werkzeug_BeliebigeHilfslinie", "Beliebige Hilfslinie ziehen", "Ctrl+Alt+B", 2, 0, 1251},
    {802, "Werkzeug_Hilfstrecken", "Hilfstrecken", "", 0, 0, 1251},
    {135, "Werkzeug_Koordinatensystem", "Koordinatensystem drehen", "Ctrl+Alt+K", 2, 0, 1204},
    {135, "Werkzeug_RasterKoordinatensystem", "Raster und Koordinatensystem drehen", "", 2, 1, 1205},
}};

void install_tools(TFenster& window) {
    register_tool_family(ToolFamilyId::element, &element_family());
    install_select_tool();
    register_number_input_dialog();
    main_window_hooks.create_test_objects = [] { create_test_objects(); };

    std::vector<MenuCommand> rows;
    for (const ToolStartCommand& c : tool_start_commands)
        rows.push_back(MenuCommand{"Test1", c.object_name, c.caption, c.shortcut, [c](TFenster&) {
                                       // The running construction goes first, with the band it has now.
                                       clr();
                                       if (c.tool == 1) tool_work.multi_line_mode = 0;
                                       if (c.tool == 135) tool_work.rotate_grid_with_axes = c.rotate_grid_with_axes;
                                       if (c.guide_line_mode != 2) state.guide_line_mode = c.guide_line_mode;
                                       start_tool(c.tool);
                                   },
                                   c.help_topic});
    add_menu_commands(window, rows);
}

void uninstall_tools() {
    if (tool_family(ToolFamilyId::element) == &element_family()) register_tool_family(ToolFamilyId::element, nullptr);
    uninstall_select_tool();
    main_window_hooks.create_test_objects = nullptr;
    remove_added_menu_commands();
}

}  // namespace zk
