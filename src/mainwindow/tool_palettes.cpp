/*
 * Builds the drawing window's tool palettes from static tables and carries out what a click on
 * them does. One table row describes one button; install_tool_palettes turns the tool, group and
 * command rows into widgets, and each click leads back to its row, where help mode is asked first.
 * A tool press sets the row's sub-modes, then the tool number and phase, and restarts the tool,
 * while a group press shows one panel and resumes the tool last used there. Widgets are found
 * again by object name through the global Fenster, so names in the tables must match those given
 * to the widgets. The shared state is the tool, curve, view and selection state, plus tool_work
 * and settings. Undo, redo and the icon lookup with its cache are here as well.
 */
#include "mainwindow/tool_palettes.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "mainwindow/command_guard.h"
#include "mainwindow/fenster.h"
#include "mainwindow/help.h"
#include "mainwindow/layer_tables.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/parameter_fields.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/selection/selection.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "platform/codepage.h"
#include "platform/diagnostics.h"
#include "platform/folders.h"

namespace zk {

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Finds the widget by object name anywhere below the window. With no window, or no widget of that
// name, the call does nothing, so sub-mode functions may name fields that have not been built.
void show_widget(const char* name, bool show) {
    if (!Fenster) return;
    if (QWidget* w = Fenster->findChild<QWidget*>(q(name))) w->setVisible(show);
}

// ---- sub-modes of the buttons
void line_single() { tool_work.multi_line_mode = 0; }
// Leaves multi_line_closed as it is, since a single line has no closed form; the polyline variants
// below set both values so that a closed setting cannot carry over from an earlier press.
void line_multi() { tool_work.multi_line_mode = 1; }
void poly_single() { tool_work.multi_line_mode = 0, tool_work.multi_line_closed = 0; }
void poly_multi_open() { tool_work.multi_line_mode = 1, tool_work.multi_line_closed = 0; }
void poly_multi_closed() { tool_work.multi_line_mode = 1, tool_work.multi_line_closed = 1; }
// Both trim buttons start the same tool number, so this setting is what tells them apart. The
// chamfer, fillet and circle variants work the same way.
void trim_first() { settings.trim_both_lines = 0; }
void trim_both() { settings.trim_both_lines = 1; }
void chamfer0() { settings.chamfer_trim_mode = 0; }
void chamfer1() { settings.chamfer_trim_mode = 1; }
void chamfer2() { settings.chamfer_trim_mode = 2; }
void fillet0() { settings.fillet_trim_mode = 0; }
void fillet1() { settings.fillet_trim_mode = 1; }
void fillet2() { settings.fillet_trim_mode = 2; }
void circle_first() { settings.trim_both_circles = 0; }
void circle_both() { settings.trim_both_circles = 1; }
// The two flags give three directions: 1/0 is horizontal, 0/1 vertical and 0/0 diagonal. Each
// variant writes both, so no order of presses can leave 1/1 behind.
void chain_h() { tool_work.dim_chain_horizontal = 1, tool_work.dim_chain_vertical = 0; }
void chain_v() { tool_work.dim_chain_horizontal = 0, tool_work.dim_chain_vertical = 1; }
void chain_d() { tool_work.dim_chain_horizontal = 0, tool_work.dim_chain_vertical = 0; }
// The three origin buttons share tool_origin and differ in which of the two flags are raised: user
// only, grid only or both. The angle panel is hidden because it belongs to the rotation tools.
void origin_user() {
    show_widget("kdrehpanel", false);
    tool_work.origin_sets_user_origin = 1, tool_work.origin_sets_grid_origin = 0;
}
void origin_grid() {
    show_widget("kdrehpanel", false);
    tool_work.origin_sets_user_origin = 0, tool_work.origin_sets_grid_origin = 1;
}
void origin_both() {
    show_widget("kdrehpanel", false);
    tool_work.origin_sets_user_origin = 1, tool_work.origin_sets_grid_origin = 1;
}
// Shared by the two axis rotation buttons, which use the same tool number. The angle panel serves
// both, so the field's tooltip is rewritten on each press to say which angle is being entered, and
// with_grid records whether the grid turns along.
void rotation_panel(const char* hint, bool with_grid) {
    show_widget("kdrehpanel", true);
    if (Fenster)
        if (QWidget* f = Fenster->findChild<QWidget*>("FSpinEdit4")) f->setToolTip(q(hint));
    tool_work.rotate_grid_with_axes = with_grid;
}
void rotate_axes() { rotation_panel("Koordinatenwinkel", false); }
void rotate_axes_grid() { rotation_panel("Koordinaten- und Rasterwinkel", true); }
// Clears both origin flags, so that neither origin stays marked for setting from an earlier origin
// button.
void reference_point() {
    show_widget("kdrehpanel", false);
    tool_work.origin_sets_user_origin = 0, tool_work.origin_sets_grid_origin = 0;
}
// Sets the visibility of all the architecture fields in one call. Each caller states all five
// choices, so the result does not depend on the tool used before: door_left passes false, true,
// false, true, false and leaves just ComboBox15 and ComboBox16 showing.
void arch_controls(bool thickness, bool pen, bool radios, bool door, bool window) {
    show_widget("ComboBox14", thickness);
    show_widget("ComboBox15", pen);
    show_widget("RadioButton5", radios);
    show_widget("RadioButton6", radios);
    show_widget("ComboBox16", door);
    show_widget("ComboBox17", window);
}
// A wall is drawn as a wall, never as a multiple line.
void wall() {
    tool_work.multi_line_mode = 0;
    arch_controls(true, true, true, false, false);
}
// Slot and niche share tool_niche; niche_mode separates them, 0 for the slot and 1 for the niche.
// Neither needs any of the architecture fields.
void slot_cut() { tool_work.niche_mode = 0, arch_controls(false, false, false, false, false); }
void niche() { tool_work.niche_mode = 1, arch_controls(false, false, false, false, false); }
void door_left() { tool_work.door_hinge_right = 0, arch_controls(false, true, false, true, false); }
void door_right() { tool_work.door_hinge_right = 1, arch_controls(false, true, false, true, false); }
void window_opening() { arch_controls(false, true, false, false, true); }
// A zoom button's sub-mode function runs twice per press, before and after startparameter, so
// these functions must stay plain assignments that give the same result when repeated.
void zoom0() { tool_work.zoom_tool_mode = 0; }
void zoom1() { tool_work.zoom_tool_mode = 1; }
void zoom2() { tool_work.zoom_tool_mode = 2; }
void zoom3() { tool_work.zoom_tool_mode = 3; }

// Short form for the table below: a row with this flag drops the curve points collected so far
// before its tool starts.
constexpr uint16_t P = tb_empty_points;

// Columns are panel, object name, icon file, tooltip, help topic, tool number, group slot, flags,
// sub-mode function, corner field and, where given, the start command. Slot -1 means that the tool
// is not remembered for a group. Several rows may share a tool number, as the two line trims do,
// but object names must be unique, since lookups stop at the first match. Within a panel the row
// order is the button order, and the first grouped button starts out checked. Names are compared
// with exact case: Toolbutton9, not ToolButton9.
const ToolButtonRow tool_buttons[] = {
    // Lines
    {"Linienpanel", "ToolButton119", "line.svg", "Linie ", 1301, tool_line, 0, 0, line_single, nullptr, "Werkzeug_Linie"},
    {"Linienpanel", "ToolButton20", "multiple_line.svg", "Mehrfachlinie", 1317, tool_line, 0, 0, line_multi, nullptr, "Werkzeug_Mehrfachlinie"},
    {"Linienpanel", "ToolButton122", "polyline.svg", "Polygonzug ", 1302, tool_polyline, 0, 0, poly_single, nullptr, "Werkzeug_Polygonzug"},
    {"Linienpanel", "ToolButton49", "multiple_polyline_open.svg", "Mehrfachpolygonzug offen", 1318, tool_polyline, 0, 0, poly_multi_open, nullptr, "Werkzeug_MehrfachpolygonzugOffen"},
    {"Linienpanel", "ToolButton123", "multiple_polyline_closed.svg", "Mehrfachpolygonzug geschlossen", 1319, tool_polyline, 0, tb_ends_help,
     poly_multi_closed, nullptr, "Werkzeug_MehrfachpolygonzugGeschlossen"},
    {"Linienpanel", "ToolButton125", "rectangle.svg", "Rechteck", 1303, tool_rectangle, 0, 0, nullptr, nullptr, "Werkzeug_Rechteck"},
    {"Linienpanel", "ToolButton48", "n_gon.svg", "Vieleck mit n Ecken ", 1304, tool_n_gon, 0, 0, nullptr, "Eckenpanel1", "Werkzeug_Vieleck"},
    {"Linienpanel", "ToolButton28", "circle_centre_radius.svg", "Kreis über Mittelpunkt und Radius", 1305, tool_circle_centre_radius, 0, 0, nullptr, nullptr, "Werkzeug_KreisMittelpunkt"},
    {"Linienpanel", "ToolButton29", "circle_two_points.svg", "Kreis über zwei Punkte", 1306, tool_circle_two_points, 0, 0, nullptr, nullptr, "Werkzeug_KreisZweiPunkte"},
    {"Linienpanel", "ToolButton34", "circle_three_points.svg", "Kreis durch drei Punkte", 1307, tool_circle_three_points, 0, 0, nullptr, nullptr, "Werkzeug_KreisDreiPunkte"},
    {"Linienpanel", "ToolButton33", "arc_ccw.svg", "Kreisbogen im Gegenuhrzeigersinn", 1308, tool_arc_ccw, 0, 0, nullptr, nullptr, "Werkzeug_KreisbogenGegenuhrzeigersinn"},
    {"Linienpanel", "ToolButton30", "arc_cw.svg", "Kreisbogen im Uhrzeigersinn", 1309, tool_arc_cw, 0, 0, nullptr, nullptr, "Werkzeug_KreisbogenUhrzeigersinn"},
    {"Linienpanel", "ToolButton37", "arc_three_points.svg", "Kreisbogen durch drei Punkte", 1310, tool_arc_three_points, 0, 0, nullptr, nullptr, "Werkzeug_KreisbogenDreiPunkte"},
    {"Linienpanel", "ToolButton52", "ellipse_centre_radii.svg", "Ellipse über Mittelpunkt und Radien", 1311, tool_ellipse_centre_radii, 0, 0, nullptr, nullptr, "Werkzeug_EllipseMittelpunkt"},
    {"Linienpanel", "ToolButton31", "ellipse_in_rectangle.svg", "Ellipse durch  umschreibendes Rechteck", 1312, tool_ellipse_in_rectangle, 0, 0, nullptr, nullptr, "Werkzeug_EllipseRechteck"},
    {"Linienpanel", "ToolButton81", "elliptic_arc_ccw.svg", "Ellipsenbogen im Gegenuhrzeigersinn", 1313, tool_elliptic_arc_ccw, 0, 0, nullptr, nullptr, "Werkzeug_EllipsenbogenGegenuhrzeigersinn"},
    {"Linienpanel", "ToolButton73", "elliptic_arc_cw.svg", "Ellipsenbogen im Uhrzeigersinn", 1314, tool_elliptic_arc_cw, 0, 0, nullptr, nullptr, "Werkzeug_EllipsenbogenUhrzeigersinn"},
    {"Linienpanel", "ToolButton82", "bezier_curve.svg", "Bezíerkurve", 1315, tool_bezier_curve, 0, P, nullptr, nullptr, "Werkzeug_Bezierkurve"},
    {"Linienpanel", "ToolButton85", "spline.svg", "Spline", 1316, tool_spline, 0, P, nullptr, nullptr, "Werkzeug_Spline"},
    // Guide lines
    {"Hilfslinienpanel", "ToolButton40", "guide_free.svg", "Beliebige Hilfslinie ziehen", 1251, tool_free_guide, 9, 0, nullptr, nullptr, "Werkzeug_BeliebigeHilfslinie"},
    {"Hilfslinienpanel", "ToolButton38", "guide_vertical.svg", "Vertikale Hilfslinie ziehen", 1252, tool_vertical_guide, 9, 0, nullptr, nullptr, "Werkzeug_VertikaleHilfslinie"},
    {"Hilfslinienpanel", "ToolButton39", "guide_horizontal.svg", "Horizontale Hilfslinie ziehen", 1253, tool_horizontal_guide, 9, 0, nullptr, nullptr, "Werkzeug_HorizontaleHilfslinie"},
    {"Hilfslinienpanel", "ToolButton41", "guide_parallel.svg", "Parallele Hilfslinie ziehen", 1254, tool_parallel_guide, 9, 0, nullptr, nullptr},
    {"Hilfslinienpanel", "ToolButton42", "guide_parallel_at_distance.svg", "Parallele Hilfslinie ziehen (Abstand fest)", 1255, tool_parallel_guide_at_distance, 9, 0, nullptr,
     nullptr},
    {"Hilfslinienpanel", "ToolButton78", "guide_middle.svg", "Mittige Hilfslinie ziehen", 1256, tool_middle_guide, 9, 0, nullptr, nullptr},
    {"Hilfslinienpanel", "ToolButton43", "guide_perpendicular.svg", "Senkrechte Hilfslinie ziehen", 1257, tool_perpendicular_guide, 9, 0, nullptr, nullptr},
    {"Hilfslinienpanel", "ToolButton51", "guide_angled.svg", "Winklige Hilfslinie ziehen", 1258, tool_angled_guide, 9, 0, nullptr, nullptr},
    // Areas
    {"Flaechen1panel", "ToolButton62", "area_polygon.svg", "Polygon", 1351, tool_area_polygon, 2, P, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton63", "area_rectangle.svg", "Rechteck", 1352, tool_area_rectangle, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton112", "area_n_gon.svg", "Vieleck", 1353, tool_area_n_gon, 2, 0, nullptr, "Eckenpanel2"},
    {"Flaechen1panel", "ToolButton64", "area_circle.svg", "Vollkreis", 1354, tool_area_circle, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton66", "area_circle_three_points.svg", "Kreis durch drei Punkte", 1355, tool_area_circle_three_points, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton65", "area_arc.svg", "Bogen", 1356, tool_area_arc, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton67", "area_arc_three_points.svg", "Bogen durch drei Punkte", 1357, tool_area_arc_three_points, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton114", "area_segment_three_points.svg", "Kreissegment durch drei Punkte", 1358, tool_area_segment_three_points, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton68", "area_ellipse.svg", "Ellipse", 1359, tool_area_ellipse, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton79", "area_elliptic_arc.svg", "Ellipsenbogen", 1360, tool_area_elliptic_arc, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton113", "area_ring.svg", "Ring", 1361, tool_area_ring, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton115", "area_ring_segment.svg", "Ringsegment", 1362, tool_area_ring_segment, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton126", "area_bezier_curve.svg", "Bezierkurve", 1363, tool_area_bezier_curve, 2, P, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton127", "area_spline.svg", "Splinekurve", 1364, tool_area_spline, 2, P, nullptr, nullptr},
    // Construction
    {"Konstruieren1panel", "ToolButton53", "construct_perpendicular.svg", "Lot fällen", 1401, tool_perpendicular, 6, 0, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton121", "construct_angle.svg", "Winkel konstruieren", 1402, tool_construct_angle, 6, 0, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton54", "construct_parallel.svg", "Parallele zu einer Linie", 1403, tool_parallel, 6, 0, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton55", "construct_parallel_at_distance.svg", "Parallele zu einer Linie über numerische Eingabe", 1404, tool_parallel_at_distance, 6, 0,
     nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton56", "construct_parallelogram.svg", "Linie zum Parallelogramm erweitern", 1405, tool_parallelogram, 6, 0, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton116", "construct_angle_bisector.svg", "Winkelhalbierende konstruieren", 1406, tool_angle_bisector, 6, 0, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton120", "construct_middle_line.svg", "Mittige Linie konstruieren", 1407, tool_middle_line, 6, 0, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton61", "construct_concentric.svg", "Konzentrischer Kreis/Bogen", 1408, tool_concentric, 6, 0, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton60", "complete_circle.svg", "Bogen zum Vollkreis erweitern", 1409, tool_complete_circle, 6, 0, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton57", "tangent_to_circle.svg", "Tangente an einen Kreis", 1410, tool_tangent_to_circle, 6, 0, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton58", "tangent_to_two_circles.svg", "Tangente an zwei Kreise", 1411, tool_tangent_to_two_circles, 6, 0, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton59", "tangent_arc.svg", "Tangentialer Bogen an zwei Kreise", 1412, tool_tangent_arc, 6, 0, nullptr, nullptr},
    // Modify
    {"werkzeug1panel", "ToolButton88", "trim_lines_first.svg", "Linien trimmen (erste)", 1451, tool_trim_lines, 5, 0, trim_first, nullptr},
    {"werkzeug1panel", "ToolButton89", "trim_lines_both.svg", "Linien trimmen (beide)", 1451, tool_trim_lines, 5, 0, trim_both, nullptr},
    {"werkzeug1panel", "ToolButton90", "chamfer_trim_none.svg", "Befasen, keine Linie trimmen", 1452, tool_chamfer, 5, 0, chamfer0, nullptr},
    {"werkzeug1panel", "ToolButton93", "chamfer_trim_first.svg", "Befasen, erste Linie trimmen", 1452, tool_chamfer, 5, 0, chamfer1, nullptr},
    {"werkzeug1panel", "ToolButton94", "chamfer_trim_both.svg", "Befasen, beide Linien trimmen", 1452, tool_chamfer, 5, 0, chamfer2, nullptr},
    {"werkzeug1panel", "ToolButton95", "fillet_trim_none.svg", "Abrunden, keine Linie trimmen", 1453, tool_fillet, 5, 0, fillet0, nullptr},
    {"werkzeug1panel", "ToolButton96", "fillet_trim_first.svg", "Abrunden, erste Linie trimmen", 1453, tool_fillet, 5, 0, fillet1, nullptr},
    {"werkzeug1panel", "ToolButton97", "fillet_trim_both.svg", "Abrunden, beide Linien trimmen", 1453, tool_fillet, 5, 0, fillet2, nullptr},
    {"werkzeug1panel", "ToolButton131", "delete_line_piece.svg", "Teilstück aus einer Linie löschen", 1454, tool_delete_line_piece, 5, 0, nullptr, nullptr},
    {"werkzeug1panel", "ToolButton132", "divide_line.svg", "Linie in gleiche Segmente teilen", 1455, tool_divide_line, 5, 0, nullptr, nullptr},
    {"werkzeug1panel", "ToolButton128", "trim_line_at_circle.svg", "Linie an Kreis/Ellipse trimmen", 1456, tool_trim_line_at_circle, 5, 0, nullptr, nullptr},
    {"werkzeug1panel", "ToolButton129", "trim_circles_first.svg", "Kreise trimmen (ersten)", 1457, tool_trim_circles, 5, 0, circle_first, nullptr},
    {"werkzeug1panel", "ToolButton130", "trim_circles_both.svg", "Kreise trimmen (beide)", 1457, tool_trim_circles, 5, 0, circle_both, nullptr},
    {"werkzeug1panel", "ToolButton133", "delete_circle_piece.svg", "Kreisausschnitt löschen", 1458, tool_delete_circle_piece, 5, 0, nullptr, nullptr},
    {"werkzeug1panel", "ToolButton5", "trim_circle_at_line.svg", "Kreis an Linie trimmen", 1459, tool_trim_circle_at_line, 5, 0, nullptr, nullptr},
    // Dimensions
    {"Messen1panel", "ToolButton92", "dimension_distance.svg", "Strecken messen", 1651, tool_measure_distance, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton98", "dimension_chain_horizontal.svg", "Maßkette horizontal", 1652, tool_dimension_chain, 8, 0, chain_h, nullptr},
    {"Messen1panel", "ToolButton99", "dimension_chain_vertical.svg", "Maßkette vertikal", 1652, tool_dimension_chain, 8, 0, chain_v, nullptr},
    {"Messen1panel", "ToolButton100", "dimension_chain_diagonal.svg", "Maßkette diagonal", 1652, tool_dimension_chain, 8, 0, chain_d, nullptr},
    {"Messen1panel", "ToolButton32", "dimension_multiple.svg", "Mehrfachbemaßung", 1653, tool_multiple_dimension, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton101", "dimension_radius.svg", "Radiusbemaßung", 1654, tool_radius_dimension, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton102", "dimension_diameter.svg", "Durchmesserbemaßung", 1655, tool_diameter_dimension, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton69", "dimension_arc_length.svg", "Bogenlänge messen", 1656, tool_arc_length_dimension, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton70", "dimension_arrow_length.svg", "Maßpfeil für Länge", 1657, tool_length_arrow, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton71", "dimension_arrow_radius.svg", "Maßpfeil für Radius", 1657, tool_radius_arrow, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton80", "dimension_arrow_diameter.svg", "Maßpfeil für Durchmesser", 1657, tool_diameter_arrow, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton103", "dimension_angle.svg", "Winkelbemaßung", 1658, tool_angle_dimension, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton156", "measure_area.svg", "Flächen messen", 1659, tool_measure_area, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton170", "height_mark_finished.svg", "Höhe bemaßen (Fertigkonstruktion)", 1660, tool_none, -1, tb_no_action, nullptr,
     nullptr},
    {"Messen1panel", "ToolButton171", "height_mark_shell.svg", "Höhe bemaßen (Rohbau)", 1660, tool_none, -1, tb_no_action, nullptr, nullptr},
    // Origin
    {"Nullpunktpanel", "ToolButton105", "origin_user.svg", "Ursprung setzen", 1201, tool_origin, 12, 0, origin_user, nullptr},
    {"Nullpunktpanel", "ToolButton106", "origin_grid.svg", "Rasterursprung setzen", 1202, tool_origin, 12,
     tb_tool_after_start | tb_keep_selection, origin_grid, nullptr},
    {"Nullpunktpanel", "ToolButton108", "origin_user_and_grid.svg", "Koordinaten- und Rasterursprung setzen", 1203, tool_origin, 12,
     tb_tool_after_start | tb_keep_selection, origin_both, nullptr},
    {"Nullpunktpanel", "ToolButton107", "rotate_axes.svg", "Koordinatensystem drehen", 1204, tool_rotate_axes, 12, 0, rotate_axes, nullptr, "Werkzeug_Koordinatensystem"},
    {"Nullpunktpanel", "ToolButton111", "rotate_axes_and_grid.svg", "Raster und Koordinatensystem drehen", 1205, tool_rotate_axes, 12, tb_tool_after_start,
     rotate_axes_grid, nullptr},
    {"Nullpunktpanel", "ToolButton109", "reference_point.svg", "Referenzpunkt setzen", 1206, tool_reference_point, 12, tb_tool_after_start | tb_keep_selection,
     reference_point, nullptr},
    // Gradients
    {"Verlaufpanel", "ToolButton86", "gradient_linear.svg", "Linearer Farbverlauf", 1501, tool_linear_gradient, 3, P, nullptr, nullptr},
    {"Verlaufpanel", "ToolButton117", "gradient_rectangular.svg", "Rechteckiger Farbverlauf", 1502, tool_rectangular_gradient, 3, P, nullptr, nullptr},
    {"Verlaufpanel", "ToolButton13", "gradient_n_gon.svg", "Verlauf mit n Ecken", 1503, tool_n_gon_gradient, 3, P, nullptr, "Eckenpanel3"},
    {"Verlaufpanel", "ToolButton141", "gradient_polygon.svg", "Polygonförmiger Farbverlauf", 1504, tool_polygon_gradient, 3, P, nullptr, nullptr},
    {"Verlaufpanel", "ToolButton149", "gradient_circular.svg", "Kreisförmiger Farbverlauf", 1505, tool_circular_gradient, 3, P, nullptr, nullptr},
    {"Verlaufpanel", "ToolButton150", "gradient_radial.svg", "Radialer Farbverlauf", 1506, tool_radial_gradient, 3, P, nullptr, nullptr},
    {"Verlaufpanel", "ToolButton151", "gradient_spline.svg", "Splineförmiger Farbverlauf", 1507, tool_spline_gradient, 3, P, nullptr, nullptr},
    // Pictures
    {"Bitmappanel", "ToolButton154", "picture_fit.svg", "Bitmap einpassen", 5017, tool_picture_fit, 4, P, nullptr, nullptr},
    {"Bitmappanel", "ToolButton155", "picture_crop.svg", "Bitmap bescheiden", 5018, tool_picture_crop, 4, P, nullptr, nullptr},
    // Text
    {"Textpanel", "ToolButton27", "flowing_text.svg", "Fließtext", 1601, tool_flowing_text, 7, 0, nullptr, nullptr},
    // Architecture
    {"Architekturpanel", "ToolButton135", "wall_single.svg", "Einzelne Wand", 1701, tool_single_wall, 1, 0, wall, nullptr},
    {"Architekturpanel", "ToolButton145", "wall_chain.svg", "Wandzug", 1702, tool_wall_chain, 1, 0, wall, nullptr},
    {"Architekturpanel", "ToolButton148", "wall_slot.svg", "Wandschlitz", 1703, tool_niche, 1, 0, slot_cut, nullptr},
    {"Architekturpanel", "ToolButton147", "wall_niche.svg", "Wandnische", 1704, tool_niche, 1, 0, niche, nullptr},
    {"Architekturpanel", "ToolButton153", "door_hinge_left.svg", "Tür links angeschlagen", 1705, tool_door, 1, 0, door_left, nullptr},
    {"Architekturpanel", "ToolButton157", "door_hinge_right.svg", "Tür rechts angeschlagen", 1705, tool_door, 1, 0, door_right, nullptr},
    {"Architekturpanel", "ToolButton168", "window.svg", "Fenster", 1706, tool_window, 1, 0, window_opening, nullptr},
    // Zoom
    {"Lupenpanel", "ToolButton7", "zoom_window.svg", "Auschnitt vergrößern", 1051, tool_zoom, -1, tb_zoom, zoom0, nullptr},
    {"Lupenpanel", "ToolButton87", "zoom_window_centred.svg", "Ausschnitt zentriert vergrößern", 1052, tool_zoom, -1, tb_zoom, zoom1, nullptr},
    {"Lupenpanel", "ToolButton91", "zoom_in.svg", "Vergrößern", 1053, tool_zoom, -1, tb_zoom, zoom2, nullptr},
    {"Lupenpanel", "ToolButton104", "zoom_out.svg", "Verkleinern", 1054, tool_zoom, -1, tb_zoom, zoom3, nullptr},
    // Select
    {"pfeilpanel", "Toolbutton9", "select.svg", "Markieren", 1101, tool_select, -1, 0, nullptr, nullptr},
    {"pfeilpanel", "Toolbutton36", "move.svg", "Verschieben", 1102, tool_move_panel, -1, 0, nullptr, nullptr, "Verschiebenpanel1"},
    {"pfeilpanel", "Toolbutton72", "scale.svg", "Skalieren", 1103, tool_scale_panel, -1, 0, nullptr, nullptr, "Skalierenpanel1"},
    {"pfeilpanel", "Toolbutton77", "rotate.svg", "Drehen", 10206, tool_rotate, -1, 0, nullptr, nullptr, "Drehpanel1"},
    {"pfeilpanel", "Toolbutton146", "mirror.svg", "Spiegeln", 1104, tool_mirror_panel, -1, 0, nullptr, nullptr, "Spiegelnpanel1"},
};

// Columns are object name, icon file, tooltip, help topic, panel, fixed tool and slot. A row needs
// either a nonzero fixed tool or a slot of 0 or more, because press_group_button uses the slot as
// an index when the fixed tool is 0. The slot must equal the one in the tool rows of the same
// panel: Linienpanel has 0 in both tables, Nullpunktpanel 12.
const ToolGroupRow group_buttons[] = {
    {"Toolbutton158", "group_edit.svg", "Bearbeitungsfunktionen", 1100, "pfeilpanel", 100, -1},
    {"Toolbutton23", "group_zoom.svg", "Zoomfunktionen", 1150, "Lupenpanel", 107, -1},
    {"Toolbutton165", "group_construct.svg", "Konstruktionsfunktionen", 1400, "Konstruieren1panel", 0, 6},
    {"Toolbutton166", "group_modify.svg", "Werkzeugfunktionen", 1450, "werkzeug1panel", 0, 5},
    {"Toolbutton161", "group_draw.svg", "Zeichenfunktionen", 1300, "Linienpanel", 0, 0},
    {"Toolbutton163", "group_areas.svg", "Flächenfunktionen", 1350, "Flaechen1panel", 0, 2},
    {"Toolbutton159", "group_origin.svg", "Nullpunktfunktionen", 1200, "Nullpunktpanel", 0, 12},
    {"Toolbutton160", "group_guides.svg", "Hilfslinienfunktionen", 1250, "Hilfslinienpanel", 0, 9},
    {"Toolbutton164", "group_gradients.svg", "Farbverlaufsfunktionen", 1500, "Verlaufpanel", 0, 3},
    {"Toolbutton35", "group_pictures.svg", "Bitmapfunktionen", 1550, "Bitmappanel", 0, 4},
    {"Toolbutton162", "group_text.svg", "Textfunktionen", 1600, "Textpanel", 0, 7},
    {"Toolbutton167", "group_dimensions.svg", "Bemaßungsfunktionen", 1650, "Messen1panel", 0, 8},
    {"Toolbutton76", "group_architecture.svg", "Architekturfunktionen", 1700, "Architekturpanel", 0, 1},
};

// Columns are panel, object name, icon file, tooltip, help topic, menu command, fallback command
// and right-click command. Saving, for example, falls back from Sichern1 to Sichernunter1 when the
// first is absent or disabled. The undo and redo rows carry no command because
// install_tool_palettes connects them directly, by their object names.
const CommandButtonRow command_buttons[] = {
    {"Panel3", "ToolButton1", "new_drawing.svg", "Neue Zeichnung", 10101, "Neu1", nullptr, "Projektoptionen1"},
    {"Panel3", "ToolButton2", "open_drawing.svg", "Laden", 10102, "ffnen1", nullptr, nullptr},
    {"Panel3", "toolbutton3", "save_drawing.svg", "Speichern", 10104, "Sichern1", "Sichernunter1",
     "Speichern1"},
    {"Panel3", "ToolButton4", "print.svg", "Drucken", 10112, "Drucken1", nullptr, "DruckerInstallation1"},
    {"Panel3", "ToolButton138", "cut.svg", "Ausschneiden", 10203, "Ausschneiden1", nullptr, "Zwischenablage1"},
    {"Panel3", "ToolButton139", "copy.svg", "Kopieren", 10204, "Kopieren1", nullptr, "Zwischenablage1"},
    {"Panel3", "ToolButton140", "paste.svg", "Einfügen", 10205, "Einfgen1", nullptr, "Zwischenablage1"},
    {"Panel3", "ToolButton21", "undo.svg", "Schritt zurück", 10201, nullptr, nullptr, nullptr},
    {"Panel3", "ToolButton22", "redo.svg", "Schritt vor", 10202, nullptr, nullptr, nullptr},
    {"Architekturpanel", "ToolButtonWaende", "walls_recompute.svg", "Wände berechnen", 1708, "Wndeberechnen1", nullptr, nullptr},
    {"Lupenpanel", "ToolButton8", "show_whole_sheet.svg", "Gesamtes Blatt zeigen", 10706, "GesamtesBlatt1", nullptr, nullptr},
    {"Lupenpanel", "ToolButton75", "show_all.svg", "Alles Zeigen", 10705, "AllesZeigen1", nullptr, nullptr},
    {"Lupenpanel", "ToolButton143", "drawing_overview.svg", "Zeichnungsübersicht", 10707, "GesamterPlan1", nullptr, nullptr},
    {"pfeilpanel", "Toolbutton144", "delete.svg", "Löschen", 10209, "MarkiertenBereich1", nullptr, nullptr},
    {"pfeilpanel", "toolbutton124", "bring_to_front.svg", "Nach vorne bringen", 10214, "Nachvornebringen1", nullptr, nullptr},
    {"pfeilpanel", "Toolbutton134", "send_to_back.svg", "Nach hinten bringen", 10214, "Nachhintenbringen1", nullptr, nullptr},
    {"pfeilpanel", "Toolbutton136", "group.svg", "Gruppieren", 10211, "Gruppieren1", nullptr, nullptr},
    {"pfeilpanel", "Toolbutton137", "ungroup.svg", "Gruppe auflösen", 10212, "Gruppeauflsen1", nullptr, nullptr},
    {"ToolBar15_tastatur", "ToolButton83", "numeric_input.svg", "Numerische Eingabe ", 3, "Tastatureingabeanaus1", nullptr, nullptr},
};

// Handed out through display_switch_rows; the builder below makes no buttons from it. The columns
// are tool bar, object name, icon file, tooltip and help topic.
const SwitchButtonRow display_switches[] = {
    {"ToolBar2_raster", "ToolButton10", "rulers.svg", "Randlineale", 10712},
    {"ToolBar2_raster", "ToolButton11", "grid.svg", "Raster", 527},
    {"ToolBar2", "ToolButton12", "show_guide_lines.svg", "Hilfslinien sichtbar", 10708},
    {"ToolBar2", "ToolButton14", "show_fills.svg", "Flächen sichtbar", 10708},
    {"ToolBar2", "ToolButton15", "show_hatches.svg", "Schraffuren sichtbar", 10708},
    {"ToolBar2", "ToolButton16", "show_texts.svg", "Text sichtbar", 10708},
    {"ToolBar2", "ToolButton17", "show_dimensions.svg", "Bemaßung sichtbar", 10708},
    {"ToolBar2", "ToolButton18", "show_pictures.svg", "Grafiken sichtbar", 10708},
    {"ToolBar2", "ToolButton19", "show_pen_widths.svg", "Stifteigenschaften sichtbar", 10709},
    {"ToolBar2", "ToolButton152", "show_gradients.svg", "Verläufe sichtbar", 10708},
};

const SwitchButtonRow snap_switches[] = {
    {"ToolBar5_fangen", "ToolButton24", "snap_end_points.svg", "Fangen auf Endpunkten", 507},
    {"ToolBar5_fangen", "ToolButton25", "snap_mid_points.svg", "Fangen auf Mittelpunkten", 507},
    {"ToolBar5_fangen", "ToolButton26", "snap_quadrant_points.svg", "Fangen auf Quadrantenpunkten", 507},
    {"ToolBar5_fangen", "ToolButton44", "snap_line_intersections.svg", "Fangen auf Schnittpunkten zwischen Linien", 507},
    {"ToolBar5_fangen", "ToolButton45", "snap_line_circle_intersections.svg",
     "Fangen auf Schnittpunkten zwischen Linien und Kreisen", 507},
    {"ToolBar5_fangen", "ToolButton46", "snap_circle_intersections.svg", "Fangen auf Schnittpunkten zwischen Kreisen", 507},
    {"ToolBar5_fangen", "ToolButton47", "snap_nearest_on_edge.svg", "Fangen auf Kanten", 507},
};

// The menu command of that name, nullptr when the window has none yet. By
// name, never by caption: captions repeat across menus ("&Ausschneiden" of the
// edit menu and of the frame cut-out).
const MenuCommand* command_named(const char* name) { return name ? find_menu_command(name) : nullptr; }

// A missing command or window counts as disabled. A command for which the window has no action
// counts as enabled, since there is nothing that could have switched it off.
bool command_enabled(const MenuCommand* c) {
    if (!c || !Fenster) return false;
    QAction* a = Fenster->action(c->name);
    return !a || a->isEnabled();
}

// Refers to the widgets of the installed palettes without owning them: they belong to the window.
// The QPointers turn null when Qt deletes a widget, so nothing here dangles if the window goes
// before uninstall_tool_palettes runs.
struct PaletteState {
    QPointer<QWidget> host;  // the row that holds the tool bar panels
    std::vector<QPointer<QWidget>> panels;
    QPointer<QButtonGroup> group_group;
};
PaletteState palettes;

// Searched anew on each call instead of being kept, so it holds good across a rebuild of the
// window. The result is nullptr when there is no window or no tool button of exactly that name;
// callers have to test it.
QToolButton* window_button(const char* name) {
    return Fenster ? Fenster->findChild<QToolButton*>(q(name)) : nullptr;
}

// In help mode a check button keeps the state it had before the click: the
// group's pressed button is noted when a button goes down.
class HelpModeGuard : public QObject {
public:
    using QObject::QObject;
    // Null when nothing in the group was checked before the press, or when the button has no
    // group; help_step then has no earlier button to put back.
    QPointer<QAbstractButton> checked_before;
    void watch(QAbstractButton* b) {
        // The pressed signal comes while the old button is still checked. By the time clicked
        // arrives, an exclusive group has already moved the check to the new button, so it would
        // be too late to ask there.
        QObject::connect(b, &QAbstractButton::pressed, this, [this, b] {
            checked_before = b->group() ? b->group()->checkedButton() : nullptr;
        });
    }
};
// Owned by the window it is created for; uninstall_tool_palettes just clears this pointer.
HelpModeGuard* help_guard = nullptr;

// Shows the topic of a button in help mode; true when the click ends there.
bool help_step(QAbstractButton* b, int32_t topic, bool ends_help) {
    // Recorded outside help mode too, so the current help context follows the button used last.
    state.tool.help_context_id = topic;
    if (!is_help_mode()) return false;
    // The click has already moved the check mark, so it goes back to the button noted at press
    // time. In an exclusive group checking that one also unchecks the clicked one.
    if (b && b->group() && help_guard) {
        if (help_guard->checked_before) help_guard->checked_before->setChecked(true);
    } else if (b && b->isCheckable()) {
        // A check button outside any group has simply toggled itself, so toggling it once more
        // restores it. The text bar's ToolButton27 is such a button.
        b->setChecked(!b->isChecked());
    }
    show_help_topic(topic);
    // Without ends_help the mode stays on and the next click explains another button. Of the tool
    // rows, the closed multiple polyline alone carries the flag.
    if (ends_help) end_help_mode();
    return true;
}

// At most one of the three fields is left visible. A null name hides them all, which is what rows
// without a corner field ask for.
void show_corner_field(const char* name) {
    for (const char* f : {"Eckenpanel1", "Eckenpanel2", "Eckenpanel3"})
        show_widget(f, name && std::strcmp(f, name) == 0);
}

// Right click on a button with a settings command opens it instead.
class RightClickFilter : public QObject {
public:
    // By the command's name: captions repeat across menus ("&Speichern...").
    RightClickFilter(QObject* parent, const char* command) : QObject(parent), command_(command) {}

protected:
    // Acts on the press of the right button and swallows it, so the button itself does not see it.
    // Other events, the left button's among them, pass through unchanged and the normal click
    // still works.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress) return false;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) return false;
        // Looked up at the time of the click, so the command need not exist yet when the filter is
        // installed. If there is none, the press is swallowed without effect.
        if (const MenuCommand* c = find_menu_command(command_); c && Fenster) run_menu_command(*Fenster, *c);
        return true;
    }

private:
    // Just the pointer is kept, so the text must outlive the filter. String literals and the table
    // entries above do.
    const char* command_;
};

}  // namespace

// The spans look into static tables, so they and the addresses of their rows stay valid for the
// whole run.
std::span<const ToolButtonRow> tool_button_rows() { return tool_buttons; }
std::span<const ToolGroupRow> tool_group_rows() { return group_buttons; }
std::span<const CommandButtonRow> command_button_rows() { return command_buttons; }
std::span<const SwitchButtonRow> display_switch_rows() { return display_switches; }
std::span<const SwitchButtonRow> snap_switch_rows() { return snap_switches; }

// Linear search with exact case, nullptr when no row has the name. The name itself must not be
// null, as it goes straight to strcmp.
const ToolButtonRow* find_tool_button_row(const char* name) {
    for (const ToolButtonRow& r : tool_buttons)
        if (std::strcmp(r.name, name) == 0) return &r;
    return nullptr;
}

// Starts a tool in one of two ways: through the row's menu command where one is registered,
// otherwise through the steps written out here. In both, sub-modes and the emptied curve points
// come before the start, so that the starting tool already sees them.
void press_tool_button(const ToolButtonRow& row) {
    if (help_step(window_button(row.name), row.help, row.flags & tb_ends_help)) return;
    if (row.flags & tb_no_action) return;
    // Taken from the flags, not from the tool number, because it steers the extra steps around
    // startparameter further down.
    const bool zoom = row.flags & tb_zoom;
    // Falls back to the steps below when the named command is not registered, so a row stays
    // usable without its menu entry.
    const MenuCommand* start = row.start_command ? find_menu_command(row.start_command) : nullptr;
    if (start && Fenster) {
        // The tool's own start routine, shared with its menu command.
        if (row.sub_modes) row.sub_modes();
        if (row.flags & tb_empty_points) state.curve.curve_point_count = 0;
        // The handler takes the place of the clr, phase and startparameter steps. The flags for
        // zooming, for a late tool number and for a kept selection are not looked at on this path,
        // so a row that needs them must not name a start command.
        start->handler(*Fenster);
        // Slot -1 has to be skipped, because the conversion to size_t would turn it into a huge
        // index. The remembered number is what press_group_button resumes.
        if (row.slot >= 0) state.tool.last_tool_per_group[size_t(row.slot)] = row.tool;
        show_corner_field(row.corner_field);
        return;
    }
    // The tool in use must be noted before tool_state is overwritten. The selection flag covers
    // the startparameter call and is taken back afterwards.
    if (zoom) {
        remember_tool_before_zoom();
        state.view.keep_selection_for_zoom = 1;
    }
    // The old tool erases its bands while its number is still set. Every
    // tool button does so: the area and gradient tools' bands are drawn from
    // their own tool number, and a clr after the switch would draw the new
    // tool's figure over the old band instead of erasing it.
    clr();
    // Comes after clr, so that the old tool still erases with the modes it drew with, and before
    // startparameter, so that the new tool starts with its own.
    if (row.sub_modes) row.sub_modes();
    if (row.flags & tb_empty_points) state.curve.curve_point_count = 0;
    // Rows flagged tb_tool_after_start keep the previous number here. For ToolButton106
    // startparameter therefore still runs under the old tool, and tool_origin is entered after it
    // returns.
    if (!(row.flags & tb_tool_after_start)) state.tool.tool_state = row.tool;
    set_only_phase(1);
    // Raised for this one start and cleared straight afterwards, so the next tool start is not
    // affected.
    if (row.flags & tb_keep_selection) state.tool.keep_selection_on_tool_start = 1;
    startparameter();
    state.tool.keep_selection_on_tool_start = 0;
    if (row.flags & tb_tool_after_start) state.tool.tool_state = row.tool;
    if (zoom) {
        state.view.keep_selection_for_zoom = 0;
        // Called without a null test, so each row flagged tb_zoom must have a sub-mode function,
        // as the four zoom rows do.
        row.sub_modes();  // the zoom action is set last
    }
    if (row.slot >= 0) state.tool.last_tool_per_group[size_t(row.slot)] = row.tool;
    const std::string panel = row.panel;
    // These three panels have a corner field. A button on another panel reaching this point leaves
    // the fields as they are; the start command path above updates them for whatever panel it
    // serves.
    if (panel == "Linienpanel" || panel == "Flaechen1panel" || panel == "Verlaufpanel")
        show_corner_field(row.corner_field);
}

// Switches the tool row to the group's panel, starts the group's fixed or remembered tool, and
// then brings the check mark inside the panel into line with that tool.
void press_group_button(const ToolGroupRow& row) {
    if (help_step(window_button(row.name), row.help, false)) return;
    // Goes through all groups and not just the previous one, so that one panel remains visible
    // whatever was shown before.
    for (const ToolGroupRow& g : group_buttons) show_widget(g.panel, std::strcmp(g.panel, row.panel) == 0);
    const std::string name = row.name;
    // While layers are being moved, the select tool is entered by its number alone: no clr, no
    // phase change and no restart, so the running state is left untouched.
    if (name == "Toolbutton158" && state.layers.layer_move_mode) {
        state.tool.tool_state = tool_select;
        return;
    }
    // Must come before tool_state changes, since it is the tool in use now that has to be noted.
    if (row.fixed_tool == tool_zoom) remember_tool_before_zoom();
    clr();
    // A nonzero fixed tool wins. Otherwise the slot supplies the number: if the rectangle was the
    // last tool stored in slot 0, pressing the drawing group starts tool_rectangle again.
    state.tool.tool_state = row.fixed_tool ? row.fixed_tool : uint16_t(state.tool.last_tool_per_group[size_t(row.slot)]);
    set_only_phase(1);
    startparameter();
    // The area group starts with an empty list of curve points, even when the resumed tool's own
    // row lacks the flag for it.
    if (name == "Toolbutton163") state.curve.curve_point_count = 0;
    // The group's tool button follows the remembered tool (the chain,
    // trim and zoom variants keep the button pressed last).
    if (row.slot >= 0 || row.fixed_tool == 107) {
        QAbstractButton* pressed = nullptr;
        // Several rows can match the tool number, and the first one with an existing button is
        // taken. It is a candidate only; the test below decides whether it gets checked.
        for (const ToolButtonRow& t : tool_buttons)
            if (std::strcmp(t.panel, row.panel) == 0 && t.tool == state.tool.tool_state)
                if (QToolButton* b = window_button(t.name); b && !pressed) pressed = b;
        // A checked button that already stands for this tool is kept. If ToolButton89 (trim both)
        // was pressed last, the loop finds ToolButton88 first, but both rows carry
        // tool_trim_lines, so 89 stays down and matches the setting still in force. The lookup
        // result is used without a null test: a panel's group may hold only buttons that come from
        // tool_buttons. setChecked does not emit clicked, so press_tool_button is not run a second
        // time.
        if (pressed && (!pressed->group() || !pressed->group()->checkedButton() ||
                        find_tool_button_row(from_qstring(pressed->group()->checkedButton()->objectName()).c_str())
                                ->tool != state.tool.tool_state))
            pressed->setChecked(true);
    }
}

namespace {

// Undo or redo from the file bar: a running rotation is cancelled first, and
// the selection and grip editing end, since their objects may have changed.
void step_button_click(void (*step)()) {
    // An open transform panel goes first: its preview shows the selection as
    // it was before the step.
    call_hook(dispatch_hooks.cancel_transform_panel, true);
    // Has to be read before the step, which may change the scale or the current layer itself.
    // Afterwards the old value could no longer be found.
    const double scale_before = layer_scale_or_drawing(state.layers.current_layer);
    step();
    // The step may have put back layers, sub-layers or the sheet's scale:
    // the menus and boxes show them, and the construction values keep
    // their real size in the scale the current layer now draws in.
    refresh_layer_combo();
    refresh_sublayer_combo();
    const double scale_after = layer_scale_or_drawing(state.layers.current_layer);
    // An untouched scale compares exactly equal, so after an ordinary step the construction values
    // and their four panels are left alone.
    if (scale_after != scale_before) {
        keep_construction_sizes(scale_before, scale_after);
        initabstandpanel();
        initabstandpanel2();
        initfasenpanel();
        initabrundenpanel();
    }
    // The frame is erased while the selection still exists, and only then are the objects
    // deselected.
    if (state.selection.something_selected) {
        call_hook(services.erase_selection_frame);
        deselect_all();
    }
    // Grip editing is turned into an ordinary selection first, by clearing its flag and raising
    // something_selected, so that deselect_all finds a state that says there is something to drop.
    // The block above may have dropped the selection just before, which is why the flag is set
    // again.
    if (state.selection.grip_edit_active) {
        state.selection.grip_edit_active = 0;
        state.selection.something_selected = 1;
        deselect_all();
    }
    // The whole drawing: the step may have brought back objects anywhere, far
    // from the area the dropped selection asked to repaint.
    state.view.partial_redraw_pending = 0;
    // Must come last, so that the drawing shows the restored objects, the new scale and the
    // dropped selection together.
    if (Fenster) Fenster->Figurzeichnen();
}

}  // namespace

// Goes straight to the step without asking for help mode; the button's own click handler does that
// before calling here.
void undo_button_click() { step_button_click(&undo_step); }

void redo_button_click() { step_button_click(&redo_step); }

// ---- icons

namespace {

// Held in a function so that the string is constructed at its first use, whoever asks first. An
// empty string means that no folder was set and the shipped one applies.
std::string& icon_folder() {
    static std::string folder;
    return folder;
}

// The coordinate-entry panel's switch shows whether the panel is open, however
// it was opened or closed (the button, F2, a tool).
QWidget* coord_entry_panel() {
    return Fenster ? Fenster->findChild<QWidget*>(QStringLiteral("Koordinateneingabe")) : nullptr;
}

// isVisibleTo asks whether the panel would show if its parent did, so the answer is right even
// while the window is still being built and nothing is on screen. A missing panel counts as
// closed.
void sync_coord_entry_switch(QToolButton* b) {
    const QWidget* panel = coord_entry_panel();
    b->setChecked(panel && panel->isVisibleTo(panel->parentWidget()));
}

// Watches the panel on behalf of the button. It is a child of the button, so it goes with it, and
// Qt then drops the event filter from the panel by itself.
class PanelSwitchFollower : public QObject {
public:
    PanelSwitchFollower(QToolButton* button, QWidget* panel) : QObject(button), button_(button) {
        panel->installEventFilter(this);
        // Needed for the starting state: a panel that is open already sends no further show event.
        sync_coord_entry_switch(button);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type t = event->type();
        // The two ToParent events cover a panel that is shown or hidden while its parent is
        // invisible; no plain show or hide event is sent then.
        if (button_ && (t == QEvent::Show || t == QEvent::Hide || t == QEvent::ShowToParent || t == QEvent::HideToParent))
            sync_coord_entry_switch(button_);
        // The filter merely observes, and the panel must still receive its events.
        return false;
    }

private:
    // May turn null while the button is being destroyed and the panel still sends hide events,
    // hence the test in eventFilter.
    QPointer<QToolButton> button_;
};

}  // namespace

// Affects icons looked up from now on. Buttons already made keep theirs, and cached icons stay
// valid because the cache is keyed by the full path.
void set_icon_folder(const std::string& folder) { icon_folder() = folder; }

std::string icon_file_path(const char* file) {
    // For line.svg the first candidate is the set folder plus /line.svg or, with none set, the
    // shipped data folder plus /icons/line.svg.
    const std::string shipped = (icon_folder().empty() ? shipped_data_folder() + "/icons" : icon_folder()) + "/" + file;
    if (QFileInfo::exists(to_qstring(shipped))) return shipped;
    // Without the shipped folder, the copy the start-up made into the
    // program folder.
    const std::string copied = program_folder() + "/icons/" + file;
    // When neither file exists the first path is returned, so the fault recorded by button_icon
    // names the place where the icon was expected. The result therefore does not prove that the
    // file is there.
    return QFileInfo::exists(to_qstring(copied)) ? copied : shipped;
}

// Gives the icon for a file name, loading each path once. A missing file is recorded as a fault
// and yields an empty icon, so the button is still built. That failure is not cached, so a file
// that turns up later is found.
QIcon button_icon(const char* file) {
    const QString path = to_qstring(icon_file_path(file));
    if (!QFileInfo::exists(path)) {
        record_fault("button icons", "Symboldatei fehlt: " + from_qstring(path));
        return QIcon();
    }
    // Every window builds its bars from the same few hundred SVG files:
    // each is read and parsed once per program run (the cache empties with
    // the application, before the pictures it drew go).
    static QHash<QString, QIcon>* loaded = nullptr;
    if (!loaded) {
        loaded = new QHash<QString, QIcon>;
        // Runs while the application object is being destroyed, since pixmaps must not outlive it.
        // Resetting the pointer lets a later application in the same process start with a fresh
        // cache and register this routine again.
        qAddPostRoutine([] {
            delete loaded;
            loaded = nullptr;
        });
    }
    // Copies of a QIcon share their data, so handing one out by value costs little.
    const auto it = loaded->constFind(path);
    if (it != loaded->constEnd()) return it.value();
    const QIcon icon(path);
    loaded->insert(path, icon);
    return icon;
}

// Common form of the palette buttons. The parent owns the result, and the object name is what
// window_button and show_widget later search for.
QToolButton* make_icon_button(QWidget* parent, const char* name, const char* icon, const char* hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(q(hint));
    b->setIcon(button_icon(icon));
    // Keeps the bare file name on the button, because a QIcon cannot tell which file it came from.
    b->setProperty("icon_file", QString::fromUtf8(icon));
    b->setIconSize(QSize(tool_icon_size, tool_icon_size));
    b->setAutoRaise(true);
    // A click must not take the keyboard focus away from the field or drawing that has it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The filter is a child of the button and is deleted with it. A null button is ignored. The
// command text is not copied, so pass one that lasts as long as the button.
void open_command_on_right_click(QWidget* button, const char* command) {
    if (button) button->installEventFilter(new RightClickFilter(button, command));
}

// ---- building the bars

void install_tool_palettes(TFenster& window) {
    // Must exist before the first button is made, since each checkable palette button is handed to
    // its watch method below.
    help_guard = new HelpModeGuard(&window);

    // The group bar on the left edge.
    auto* left = new QToolBar(q("Werkzeuggruppen"), &window);
    left->setObjectName("Hauptmenue");
    left->setMovable(false);
    window.addToolBar(Qt::LeftToolBarArea, left);
    auto* panel21 = new QWidget(left);
    panel21->setObjectName("Panel21");
    auto* column = new QVBoxLayout(panel21);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    left->addWidget(panel21);
    // Exclusive, so one group button at a time is down. The select group is checked at the end of
    // this function.
    auto* groups = new QButtonGroup(&window);
    groups->setObjectName("group_793");
    groups->setExclusive(true);
    palettes.group_group = groups;
    for (const ToolGroupRow& row : group_buttons) {
        QToolButton* b = make_icon_button(panel21, row.name, row.icon, row.hint);
        // The help topic is stored on the widget too, so it can be read from the button without
        // its table row.
        b->setProperty("Tag", row.help);
        b->setCheckable(true);
        help_guard->watch(b);
        groups->addButton(b);
        column->addWidget(b);
        // The click handler outlives this loop, so it captures the address of the static row and
        // not the loop variable.
        const ToolGroupRow* r = &row;
        // The window is the connection's context object, so the handler is disconnected once the
        // window is gone.
        QObject::connect(b, &QToolButton::clicked, &window, [r] { run_guarded(r->name, [r] { press_group_button(*r); }); });
        if (std::strcmp(row.name, "Toolbutton158") == 0) b->installEventFilter(new RightClickFilter(b, "Auswahl2"));
    }
    // Takes up the spare height, so the group buttons stay together at the top.
    column->addStretch(1);

    // The first line holds the file bar and the switches (built with the
    // window); the keyboard bar closes it.
    QToolBar* keyboard_bar = window.addToolBar(q("Tastatur"));
    // Also serves as the panel name of the numeric input row in command_buttons, which is matched
    // against it below.
    keyboard_bar->setObjectName("ToolBar15_tastatur");
    keyboard_bar->setMovable(false);
    auto* keyboard_panel = new QWidget(keyboard_bar);
    (new QHBoxLayout(keyboard_panel))->setContentsMargins(0, 0, 0, 0);
    keyboard_bar->addWidget(keyboard_panel);

    // The second line: the tool bar panels, one shown at a time.
    window.addToolBarBreak(Qt::TopToolBarArea);
    auto* tool_row = new QToolBar(q("Werkzeuge"), &window);
    tool_row->setObjectName("Werkzeugleiste");
    tool_row->setMovable(false);
    window.addToolBar(Qt::TopToolBarArea, tool_row);
    auto* host = new QWidget(tool_row);
    host->setObjectName("Werkzeugpanels");
    auto* host_layout = new QHBoxLayout(host);
    host_layout->setContentsMargins(0, 0, 0, 0);
    host_layout->setSpacing(0);
    // In a window narrower than the shown bar the bar's end is cut off
    // rather than the window being held wide.
    host->setMinimumWidth(1);
    tool_row->addWidget(host);
    // Kept for later access; the window's tool row owns the widget.
    palettes.host = host;

    // Needed during the building alone. Both maps are filled by panel_for and share its keys, so a
    // panel in one has its button group in the other.
    std::map<std::string, QWidget*> panels;
    std::map<std::string, QButtonGroup*> panel_groups;
    // Returns the panel of that name and creates it on first request, so the panels stand in the
    // row in the order in which the tables first mention them. A new panel gets a layout and an
    // exclusive button group of its own.
    const auto panel_for = [&](const char* name) {
        if (auto it = panels.find(name); it != panels.end()) return it->second;
        auto* p = new QWidget(host);
        p->setObjectName(name);
        auto* l = new QHBoxLayout(p);
        l->setContentsMargins(2, 1, 2, 1);
        l->setSpacing(1);
        host_layout->addWidget(p);
        // Hidden explicitly, so that showing the host does not bring up all the panels side by
        // side.
        p->hide();
        panels[name] = p;
        palettes.panels.push_back(p);
        auto* g = new QButtonGroup(p);
        g->setExclusive(true);
        panel_groups[name] = g;
        return p;
    };
    for (const ToolButtonRow& row : tool_buttons) {
        QWidget* panel = panel_for(row.panel);
        QToolButton* b = make_icon_button(panel, row.name, row.icon, row.hint);
        b->setProperty("Tag", row.help);
        b->setProperty("tool", row.tool);
        b->setCheckable(true);
        help_guard->watch(b);
        // The text bar's only button is a check button of its own.
        if (std::strcmp(row.name, "ToolButton27") != 0) panel_groups[row.panel]->addButton(b);
        // True just after the first button has joined the group: the count is 1 then and 2 for the
        // next one. Each grouped panel thus starts with its first tool checked. The text panel's
        // group stays at 0, so its lone button starts unchecked.
        if (panel_groups[row.panel]->buttons().size() == 1) b->setChecked(true);
        panel->layout()->addWidget(b);
        const ToolButtonRow* r = &row;
        QObject::connect(b, &QToolButton::clicked, &window, [r] { run_guarded(r->name, [r] { press_tool_button(*r); }); });
        if (std::strcmp(row.name, "Toolbutton9") == 0) b->installEventFilter(new RightClickFilter(b, "Auswahl2"));
    }
    // Gives the select bar's group a name of its own by which it can be found. The test is there
    // because operator[] would insert a null entry if no row had created that panel.
    if (QButtonGroup* g = panel_groups["pfeilpanel"]) g->setObjectName("group_753");

    // The file bar's command buttons at the front of ToolBar1, the zoom and
    // select bars' command buttons behind their tool buttons.
    auto* panel3 = new QWidget(window.ToolBar1);
    panel3->setObjectName("Panel3");
    auto* file_layout = new QHBoxLayout(panel3);
    file_layout->setContentsMargins(0, 0, 0, 0);
    file_layout->setSpacing(1);
    // A null action makes insertWidget append, so this also works on a bar that is still empty.
    const QList<QAction*> first = window.ToolBar1->actions();
    window.ToolBar1->insertWidget(first.isEmpty() ? nullptr : first.front(), panel3);
    for (const CommandButtonRow& row : command_buttons) {
        // The file and keyboard panels were made by hand above; other names go through panel_for.
        // As the tool rows have been processed by now, command buttons land behind the tool
        // buttons of their panel.
        QWidget* panel = std::strcmp(row.panel, "Panel3") == 0                ? panel3
                         : std::strcmp(row.panel, "ToolBar15_tastatur") == 0 ? keyboard_panel
                                                                               : panel_for(row.panel);
        QToolButton* b = make_icon_button(panel, row.name, row.icon, row.hint);
        b->setProperty("Tag", row.help);
        panel->layout()->addWidget(b);
        const CommandButtonRow* r = &row;
        const std::string name = row.name;
        // Recognised by name, because these two rows have no menu command. The continue also skips
        // the setEnabled test below, which would disable them for that reason.
        if (name == "ToolButton21" || name == "ToolButton22") {
            QObject::connect(b, &QToolButton::clicked, &window, [b, r, name] {
                if (help_step(b, r->help, false)) return;
                name == "ToolButton21" ? undo_button_click() : redo_button_click();
            });
            continue;
        }
        // The coordinate-entry switch is down while its panel is open.
        const bool panel_switch = name == "ToolButton83";
        if (panel_switch) {
            b->setCheckable(true);
            // The follower can be attached only if the panel exists by now. Without it the switch
            // is brought up to date just by clicks on itself.
            if (QWidget* panel = coord_entry_panel()) new PanelSwitchFollower(b, panel);
        }
        // A command that does not exist yet leaves its button disabled.
        b->setEnabled(command_named(row.command) || command_named(row.fallback));
        QObject::connect(b, &QToolButton::clicked, &window, [b, r, panel_switch] {
            if (!help_step(b, r->help, false)) {
                // The select bar's commands act on the selection an open transform panel previews.
                if (std::strcmp(r->panel, "pfeilpanel") == 0) call_hook(dispatch_hooks.cancel_transform_panel, true);
                const MenuCommand* c = command_named(r->command);
                // The fallback steps in when the main command is missing or disabled at this
                // moment. With Sichern1 disabled, the save button runs Sichernunter1.
                if ((!c || !command_enabled(c)) && r->fallback) c = command_named(r->fallback);
                if (c && Fenster) run_menu_command(*Fenster, *c);
            }
            // The click has toggled the check mark by itself, whether or not the panel opened or
            // closed, so it is set again from the panel's real state. This also holds after a
            // click in help mode.
            if (panel_switch) sync_coord_entry_switch(b);
        });
        if (row.right_click) b->installEventFilter(new RightClickFilter(b, row.right_click));
    }
    // The shown bar keeps its natural width at the left.
    host_layout->addStretch(1);

    // Lets the dispatcher show the select bar with its arrow button down. It captures nothing and
    // finds the widgets when it is called. The check marks are set without a clicked signal, so no
    // tool is started from here; that is left to the caller.
    dispatch_hooks.press_select_button = [] {
        for (const ToolGroupRow& g : group_buttons) show_widget(g.panel, std::strcmp(g.panel, "pfeilpanel") == 0);
        if (QToolButton* b = window_button("Toolbutton158")) b->setChecked(true);
        if (QToolButton* b = window_button("Toolbutton9")) b->setChecked(true);
    };
    // The select bar is the one shown at the start. show_widget works through the global Fenster,
    // not the window parameter, so Fenster must already point to this window. Toolbutton9 needs no
    // step here, as it is the first button of its group and was checked while building.
    show_widget("pfeilpanel", true);
    if (QToolButton* b = window_button("Toolbutton158")) b->setChecked(true);
}

// Forgets the widgets without deleting them, since the window owns them. The hook is cleared as
// well, so the dispatcher no longer calls into palettes that are gone, and another install can
// follow.
void uninstall_tool_palettes() {
    dispatch_hooks.press_select_button = nullptr;
    help_guard = nullptr;
    palettes = PaletteState{};
}

}  // namespace zk
