/*
 * Connects the tools to the started main window and takes them off again. Installing hands the
 * tool families to the dispatcher, enters their coordinate-entry rows, registers the tools'
 * dialogs and turns two constant tables into commands for the tool buttons. The order matters for
 * coordinate entry, where the row registered first for a tool is the one that stays. Uninstalling
 * takes a family out of the dispatcher only while it is still the registered one.
 */
#include "tools/tool_setup.h"

#include <vector>

#include "mainwindow/fenster.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_families.h"
#include "mainwindow/tool_work.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "tools/common/freehand_dialog.h"
#include "tools/common/number_input_dialog.h"
#include "tools/constructions/construct_family.h"
#include "tools/coordinate_entry/coord_entry_panel.h"
#include "tools/coordinate_entry/coordinate_replay.h"
#include "tools/dimension/dimension_dialog.h"
#include "tools/dimension/dimension_family.h"
#include "tools/element/circles_arcs.h"
#include "tools/element/curves.h"
#include "tools/element/element_common.h"
#include "tools/element/element_family.h"
#include "tools/element/polylines.h"
#include "tools/modify/modify_family.h"
#include "tools/shapes/gradient_family.h"
#include "tools/shapes/shape_family.h"
#include "tools/snapping/snap_engine.h"
#include "tools/styles/style_commands.h"
#include "tools/text/text_editor.h"
#include "tools/text/text_tool.h"

namespace zk {

// These tools need no more than their number to start; install_tools wraps each row in a command
// that calls start_tool with it. The array size is repeated in the header's declaration, so a new
// row means changing both.
const std::array<ToolStartCommand, 7> tool_start_commands = {{
    {tool_line, "Werkzeug_Linie", "Linie ", 1301},
    {tool_rectangle, "Werkzeug_Rechteck", "Rechteck", 1303},
    {tool_n_gon, "Werkzeug_Vieleck", "Vieleck mit n Ecken ", 1304},
    {tool_horizontal_guide, "Werkzeug_HorizontaleHilfslinie", "Horizontale Hilfslinie ziehen", 1253},
    {tool_vertical_guide, "Werkzeug_VertikaleHilfslinie", "Vertikale Hilfslinie ziehen", 1252},
    {tool_free_guide, "Werkzeug_BeliebigeHilfslinie", "Beliebige Hilfslinie ziehen", 1251},
    {tool_rotate_axes, "Werkzeug_Koordinatensystem", "Koordinatensystem drehen", 1204},
}};

// Here the tool number alone does not settle the variant: tool_polyline stands in three rows, told
// apart by the two flags (false, false), (true, false) and (true, true) that their start routines
// receive. The lambdas must stay without captures, since the field is a plain function pointer.
const std::array<ElementStartCommand, 16> element_start_commands = {{
    {tool_line, "Werkzeug_Mehrfachlinie", "Mehrfachlinie", 1317, [] { start_multi_line_tool(); }},
    {tool_polyline, "Werkzeug_Polygonzug", "Polygonzug ", 1302, [] { start_polyline_tool(false, false); }},
    {tool_polyline, "Werkzeug_MehrfachpolygonzugOffen", "Mehrfachpolygonzug offen", 1318, [] { start_polyline_tool(true, false); }},
    {tool_polyline, "Werkzeug_MehrfachpolygonzugGeschlossen", "Mehrfachpolygonzug geschlossen", 1319,
     [] { start_polyline_tool(true, true); }},
    {tool_circle_centre_radius, "Werkzeug_KreisMittelpunkt", "Kreis über Mittelpunkt und Radius", 1305, [] { start_circle_arc_tool(tool_circle_centre_radius); }},
    {tool_circle_two_points, "Werkzeug_KreisZweiPunkte", "Kreis über zwei Punkte", 1306, [] { start_circle_arc_tool(tool_circle_two_points); }},
    {tool_circle_three_points, "Werkzeug_KreisDreiPunkte", "Kreis durch drei Punkte", 1307, [] { start_circle_arc_tool(tool_circle_three_points); }},
    {tool_arc_ccw, "Werkzeug_KreisbogenGegenuhrzeigersinn", "Kreisbogen im Gegenuhrzeigersinn", 1308,
     [] { start_circle_arc_tool(tool_arc_ccw); }},
    {tool_arc_cw, "Werkzeug_KreisbogenUhrzeigersinn", "Kreisbogen im Uhrzeigersinn", 1309, [] { start_circle_arc_tool(tool_arc_cw); }},
    {tool_arc_three_points, "Werkzeug_KreisbogenDreiPunkte", "Kreisbogen durch drei Punkte", 1310, [] { start_circle_arc_tool(tool_arc_three_points); }},
    {tool_ellipse_centre_radii, "Werkzeug_EllipseMittelpunkt", "Ellipse über Mittelpunkt und Radien", 1311, [] { start_circle_arc_tool(tool_ellipse_centre_radii); }},
    {tool_ellipse_in_rectangle, "Werkzeug_EllipseRechteck", "Ellipse durch  umschreibendes Rechteck", 1312,
     [] { start_circle_arc_tool(tool_ellipse_in_rectangle); }},
    {tool_elliptic_arc_ccw, "Werkzeug_EllipsenbogenGegenuhrzeigersinn", "Ellipsenbogen im Gegenuhrzeigersinn", 1313,
     [] { start_circle_arc_tool(tool_elliptic_arc_ccw); }},
    {tool_elliptic_arc_cw, "Werkzeug_EllipsenbogenUhrzeigersinn", "Ellipsenbogen im Uhrzeigersinn", 1314,
     [] { start_circle_arc_tool(tool_elliptic_arc_cw); }},
    {tool_bezier_curve, "Werkzeug_Bezierkurve", "Bezíerkurve", 1315, [] { start_bezier_tool(); }},
    {tool_spline, "Werkzeug_Spline", "Spline", 1316, [] { start_spline_tool(); }},
}};

// Expects the main window to exist already, as the commands are added to it. The families are
// registered before the commands that start their tools.
void install_tools(TFenster& window) {
    register_tool_family(ToolFamilyId::element, &element_family());
    // Shapes and gradients are registered twice: as tool groups of the element code here, and as
    // families of their own with the dispatcher just below. Uninstalling has to undo both.
    element::register_element_tool_group(&shape_tool_group());
    element::register_element_tool_group(&gradient_tool_group());
    register_tool_family(ToolFamilyId::shape, &shape_tools_family());
    register_tool_family(ToolFamilyId::gradient, &gradient_tools_family());
    register_tool_family(ToolFamilyId::modify, &modify_family());
    register_tool_family(ToolFamilyId::construct, &construct_family());
    register_tool_family(ToolFamilyId::measure, &dimension_family());
    // The groups' rows go in before the program's own ones, which never
    // override a row registered first; uninstall_tools empties the table.
    register_modify_coord_entries();
    register_construct_coord_entries();
    register_shape_coord_entries();
    register_dimension_coord_entries();
    register_number_input_dialog();
    register_freehand_dialog();
    register_text_editor();
    install_style_commands(window);
    // Comes after the groups' coordinate rows and adds its own only if the flowing-text tool has
    // none yet.
    install_text_tool(window);
    // The snap engine's test drawing: a hidden command of the test menu.
    std::vector<MenuCommand> rows{MenuCommand{nullptr, "Testobjekteerzeugen1", "Testobjekte erzeugen", "",
                                              [](TFenster& w) {
                                                  // The objects are created first and the window drawn
                                                  // after, so that they appear at once.
                                                  create_test_objects();
                                                  w.Figurzeichnen();
                                              },
                                              11002}};
    // The tools' start routines, which their tool buttons run: no menu entry.
    for (const ToolStartCommand& c : tool_start_commands)
        rows.push_back(MenuCommand{nullptr, c.object_name, c.caption, "", [c](TFenster&) {
                                       // The running construction goes first, with the band it has now.
                                       clr();
                                       // The plain line shares its tool number with the multiple
                                       // line of the other table. Without this reset a line
                                       // started after a multiple line would run in that mode
                                       // still. The row is captured by copy, so the command does
                                       // not depend on the loop variable.
                                       if (c.tool == tool_line) tool_work.multi_line_mode = 0;
                                       // Likewise clears a variant flag left from an earlier
                                       // start, so this command turns the axes without the grid.
                                       if (c.tool == tool_rotate_axes) tool_work.rotate_grid_with_axes = 0;
                                       // Last, because the running construction must be cleared
                                       // and the variant flags set before the new tool begins.
                                       start_tool(c.tool);
                                   },
                                   c.help_topic});
    // These commands call the row's own start routine and not start_tool, as the routine also
    // chooses the variant.
    for (const ElementStartCommand& c : element_start_commands)
        rows.push_back(MenuCommand{nullptr, c.object_name, c.caption, "", [c](TFenster&) { c.start(); }, c.help_topic});
    // Unlike the rows above, this one and the next name a parent menu, "Optionen1", and so show up
    // as menu entries.
    rows.push_back(MenuCommand{"Optionen1", "Linienstilbearbeiten1", "&Freihandlinien...", "",
                               [](TFenster&) { show_freehand_options(); }, 511});
    rows.push_back(MenuCommand{"Optionen1", "Vermaung2", "&Bemaßung...", "", [](TFenster&) { show_dimension_settings(); }, 534});
    // All rows go in with one call, once the list is complete; a row pushed after it would not
    // reach the window.
    add_menu_commands(window, rows);
    // Left to the end, when the rows of the tool groups and of the text tool are already in place
    // and can take precedence.
    install_coordinate_entry(window);
}

void uninstall_tools() {
    // Comparing with our own family first keeps a replacement registered by other code from being
    // thrown out. The same test guards each of the families below.
    if (tool_family(ToolFamilyId::element) == &element_family()) register_tool_family(ToolFamilyId::element, nullptr);
    if (tool_family(ToolFamilyId::shape) == &shape_tools_family()) register_tool_family(ToolFamilyId::shape, nullptr);
    if (tool_family(ToolFamilyId::gradient) == &gradient_tools_family())
        register_tool_family(ToolFamilyId::gradient, nullptr);
    // The groups leave the element code only after the element family itself has been taken from
    // the dispatcher.
    element::unregister_element_tool_group(&shape_tool_group());
    element::unregister_element_tool_group(&gradient_tool_group());
    if (tool_family(ToolFamilyId::modify) == &modify_family()) register_tool_family(ToolFamilyId::modify, nullptr);
    if (tool_family(ToolFamilyId::construct) == &construct_family()) register_tool_family(ToolFamilyId::construct, nullptr);
    if (tool_family(ToolFamilyId::measure) == &dimension_family()) register_tool_family(ToolFamilyId::measure, nullptr);
    // The text tool checks and removes its own family and also clears its hook, which is why no
    // test for it stands here.
    uninstall_text_tool();
    uninstall_style_commands();
    uninstall_coordinate_entry();
    // Takes back the commands added at installation, the start commands without a menu entry among
    // them.
    remove_added_menu_commands();
}

}  // namespace zk
