#include "tools/tool_setup.h"

#include <vector>

#include "mainwindow/fenster.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_families.h"
#include "model/state.h"
#include "tools/element/circles_arcs.h"
#include "tools/element/curves.h"
#include "tools/element/element_family.h"
#include "tools/element/polylines.h"
#include "tools/common/freehand_dialog.h"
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

const std::array<ElementStartCommand, 16> element_start_commands = {{
    {1, "Werkzeug_Mehrfachlinie", "Mehrfachlinie", 1317, [] { start_multi_line_tool(); }},
    {8, "Werkzeug_Polygonzug", "Polygonzug ", 1302, [] { start_polyline_tool(false, false); }},
    {8, "Werkzeug_MehrfachpolygonzugOffen", "Mehrfachpolygonzug offen", 1318, [] { start_polyline_tool(true, false); }},
    {8, "Werkzeug_MehrfachpolygonzugGeschlossen", "Mehrfachpolygonzug geschlossen", 1319,
     [] { start_polyline_tool(true, true); }},
    {2, "Werkzeug_KreisMittelpunkt", "Kreis über Mittelpunkt und Radius", 1305, [] { start_circle_arc_tool(2); }},
    {26, "Werkzeug_KreisZweiPunkte", "Kreis über zwei Punkte", 1306, [] { start_circle_arc_tool(26); }},
    {15, "Werkzeug_KreisDreiPunkte", "Kreis durch drei Punkte", 1307, [] { start_circle_arc_tool(15); }},
    {5, "Werkzeug_KreisbogenGegenuhrzeigersinn", "Kreisbogen im Gegenuhrzeigersinn", 1308,
     [] { start_circle_arc_tool(5); }},
    {11, "Werkzeug_KreisbogenUhrzeigersinn", "Kreisbogen im Uhrzeigersinn", 1309, [] { start_circle_arc_tool(11); }},
    {14, "Werkzeug_KreisbogenDreiPunkte", "Kreisbogen durch drei Punkte", 1310, [] { start_circle_arc_tool(14); }},
    {4, "Werkzeug_EllipseMittelpunkt", "Ellipse über Mittelpunkt und Radien", 1311, [] { start_circle_arc_tool(4); }},
    {28, "Werkzeug_EllipseRechteck", "Ellipse durch  umschreibendes Rechteck", 1312,
     [] { start_circle_arc_tool(28); }},
    {6, "Werkzeug_EllipsenbogenGegenuhrzeigersinn", "Ellipsenbogen im Gegenuhrzeigersinn", 1313,
     [] { start_circle_arc_tool(6); }},
    {12, "Werkzeug_EllipsenbogenUhrzeigersinn", "Ellipsenbogen im Uhrzeigersinn", 1314,
     [] { start_circle_arc_tool(12); }},
    {10, "Werkzeug_Bezierkurve", "Bezíerkurve", 1315, [] { start_bezier_tool(); }},
    {25, "Werkzeug_Spline", "Spline", 1316, [] { start_spline_tool(); }},
}};

void install_tools(TFenster& window) {
    register_tool_family(ToolFamilyId::element, &element_family());
    register_number_input_dialog();
    register_freehand_dialog();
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
    for (const ElementStartCommand& c : element_start_commands)
        rows.push_back(MenuCommand{"Test1", c.object_name, c.caption, "", [c](TFenster&) { c.start(); }, c.help_topic});
    // The options menu is not built yet: the command waits in the test menu.
    rows.push_back(MenuCommand{"Test1", "Linienstilbearbeiten1", "&Freihandlinien...", "",
                               [](TFenster&) { show_freehand_options(); }, 511});
    add_menu_commands(window, rows);
}

void uninstall_tools() {
    if (tool_family(ToolFamilyId::element) == &element_family()) register_tool_family(ToolFamilyId::element, nullptr);
    main_window_hooks.create_test_objects = nullptr;
    remove_added_menu_commands();
}

}  // namespace zk
