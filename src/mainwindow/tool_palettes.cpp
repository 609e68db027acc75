#include "mainwindow/tool_palettes.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "mainwindow/command_guard.h"
#include "mainwindow/fenster.h"
#include "mainwindow/help.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tool_dispatch.h"
#include "model/selection.h"
#include "model/settings.h"
#include "model/services.h"
#include "model/state.h"
#include "model/undo.h"
#include "model/tool_numbers.h"
#include "platform/codepage.h"
#include "mainwindow/tool_work.h"

namespace zk {

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

void show_widget(const char* name, bool show) {
    if (!Fenster) return;
    if (QWidget* w = Fenster->findChild<QWidget*>(q(name))) w->setVisible(show);
}

// ---- sub-modes of the buttons
void line_single() { tool_work.multi_line_mode = 0; }
void line_multi() { tool_work.multi_line_mode = 1; }
void poly_single() { tool_work.multi_line_mode = 0, tool_work.multi_line_closed = 0; }
void poly_multi_open() { tool_work.multi_line_mode = 1, tool_work.multi_line_closed = 0; }
void poly_multi_closed() { tool_work.multi_line_mode = 1, tool_work.multi_line_closed = 1; }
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
void chain_h() { tool_work.dim_chain_horizontal = 1, tool_work.dim_chain_vertical = 0; }
void chain_v() { tool_work.dim_chain_horizontal = 0, tool_work.dim_chain_vertical = 1; }
void chain_d() { tool_work.dim_chain_horizontal = 0, tool_work.dim_chain_vertical = 0; }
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
void rotation_panel(const char* hint, bool with_grid) {
    show_widget("kdrehpanel", true);
    if (Fenster)
        if (QWidget* f = Fenster->findChild<QWidget*>("FSpinEdit4")) f->setToolTip(q(hint));
    tool_work.rotate_grid_with_axes = with_grid;
}
void rotate_axes() { rotation_panel("Koordinatenwinkel", false); }
void rotate_axes_grid() { rotation_panel("Koordinaten- und Rasterwinkel", true); }
void reference_point() {
    show_widget("kdrehpanel", false);
    tool_work.origin_sets_user_origin = 0, tool_work.origin_sets_grid_origin = 0;
}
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
void slot_cut() { tool_work.niche_mode = 0, arch_controls(false, false, false, false, false); }
void niche() { tool_work.niche_mode = 1, arch_controls(false, false, false, false, false); }
void door_left() { tool_work.door_hinge_right = 0, arch_controls(false, true, false, true, false); }
void door_right() { tool_work.door_hinge_right = 1, arch_controls(false, true, false, true, false); }
void window_opening() { arch_controls(false, true, false, false, true); }
void zoom0() { tool_work.zoom_tool_mode = 0; }
void zoom1() { tool_work.zoom_tool_mode = 1; }
void zoom2() { tool_work.zoom_tool_mode = 2; }
void zoom3() { tool_work.zoom_tool_mode = 3; }

constexpr uint16_t C = tb_cancels_first;
constexpr uint16_t P = tb_empty_points;

const ToolButtonRow tool_buttons[] = {
    // Lines
    {"Linienpanel", "ToolButton119", "Linie ", 1301, tool_line, 0, C, line_single, nullptr, "Werkzeug_Linie"},
    {"Linienpanel", "ToolButton20", "Mehrfachlinie", 1317, tool_line, 0, C, line_multi, nullptr, "Werkzeug_Mehrfachlinie"},
    {"Linienpanel", "ToolButton122", "Polygonzug ", 1302, tool_polyline, 0, C, poly_single, nullptr, "Werkzeug_Polygonzug"},
    {"Linienpanel", "ToolButton49", "Mehrfachpolygonzug offen", 1318, tool_polyline, 0, C, poly_multi_open, nullptr, "Werkzeug_MehrfachpolygonzugOffen"},
    {"Linienpanel", "ToolButton123", "Mehrfachpolygonzug geschlossen", 1319, tool_polyline, 0, C | tb_ends_help,
     poly_multi_closed, nullptr, "Werkzeug_MehrfachpolygonzugGeschlossen"},
    {"Linienpanel", "ToolButton125", "Rechteck", 1303, tool_rectangle, 0, C, nullptr, nullptr, "Werkzeug_Rechteck"},
    {"Linienpanel", "ToolButton48", "Vieleck mit n Ecken ", 1304, tool_n_gon, 0, C, nullptr, "Eckenpanel1", "Werkzeug_Vieleck"},
    {"Linienpanel", "ToolButton28", "Kreis über Mittelpunkt und Radius", 1305, tool_circle_centre_radius, 0, C, nullptr, nullptr, "Werkzeug_KreisMittelpunkt"},
    {"Linienpanel", "ToolButton29", "Kreis über zwei Punkte", 1306, tool_circle_two_points, 0, C, nullptr, nullptr, "Werkzeug_KreisZweiPunkte"},
    {"Linienpanel", "ToolButton34", "Kreis durch drei Punkte", 1307, tool_circle_three_points, 0, C, nullptr, nullptr, "Werkzeug_KreisDreiPunkte"},
    {"Linienpanel", "ToolButton33", "Kreisbogen im Gegenuhrzeigersinn", 1308, tool_arc_ccw, 0, C, nullptr, nullptr, "Werkzeug_KreisbogenGegenuhrzeigersinn"},
    {"Linienpanel", "ToolButton30", "Kreisbogen im Uhrzeigersinn", 1309, tool_arc_cw, 0, C, nullptr, nullptr, "Werkzeug_KreisbogenUhrzeigersinn"},
    {"Linienpanel", "ToolButton37", "Kreisbogen durch drei Punkte", 1310, tool_arc_three_points, 0, C, nullptr, nullptr, "Werkzeug_KreisbogenDreiPunkte"},
    {"Linienpanel", "ToolButton52", "Ellipse über Mittelpunkt und Radien", 1311, tool_ellipse_centre_radii, 0, C, nullptr, nullptr, "Werkzeug_EllipseMittelpunkt"},
    {"Linienpanel", "ToolButton31", "Ellipse durch  umschreibendes Rechteck", 1312, tool_ellipse_in_rectangle, 0, C, nullptr, nullptr, "Werkzeug_EllipseRechteck"},
    {"Linienpanel", "ToolButton81", "Ellipsenbogen im Gegenuhrzeigersinn", 1313, tool_elliptic_arc_ccw, 0, 0, nullptr, nullptr, "Werkzeug_EllipsenbogenGegenuhrzeigersinn"},
    {"Linienpanel", "ToolButton73", "Ellipsenbogen im Uhrzeigersinn", 1314, tool_elliptic_arc_cw, 0, 0, nullptr, nullptr, "Werkzeug_EllipsenbogenUhrzeigersinn"},
    {"Linienpanel", "ToolButton82", "Bezíerkurve", 1315, tool_bezier_curve, 0, P, nullptr, nullptr, "Werkzeug_Bezierkurve"},
    {"Linienpanel", "ToolButton85", "Spline", 1316, tool_spline, 0, P, nullptr, nullptr, "Werkzeug_Spline"},
    // Guide lines
    {"Hilfslinienpanel", "ToolButton40", "Beliebige Hilfslinie ziehen", 1251, tool_free_guide, 9, C, nullptr, nullptr, "Werkzeug_BeliebigeHilfslinie"},
    {"Hilfslinienpanel", "ToolButton38", "Vertikale Hilfslinie ziehen", 1252, tool_vertical_guide, 9, C, nullptr, nullptr, "Werkzeug_VertikaleHilfslinie"},
    {"Hilfslinienpanel", "ToolButton39", "Horizontale Hilfslinie ziehen", 1253, tool_horizontal_guide, 9, C, nullptr, nullptr, "Werkzeug_HorizontaleHilfslinie"},
    {"Hilfslinienpanel", "ToolButton41", "Parallele Hilfslinie ziehen", 1254, tool_parallel_guide, 9, C, nullptr, nullptr},
    {"Hilfslinienpanel", "ToolButton42", "Parallele Hilfslinie ziehen (Abstand fest)", 1255, tool_parallel_guide_at_distance, 9, C, nullptr,
     nullptr},
    {"Hilfslinienpanel", "ToolButton78", "Mittige Hilfslinie ziehen", 1256, tool_middle_guide, 9, C, nullptr, nullptr},
    {"Hilfslinienpanel", "ToolButton43", "Senkrechte Hilfslinie ziehen", 1257, tool_perpendicular_guide, 9, C, nullptr, nullptr},
    {"Hilfslinienpanel", "ToolButton51", "Winklige Hilfslinie ziehen", 1258, tool_angled_guide, 9, C, nullptr, nullptr},
    // Areas
    {"Flaechen1panel", "ToolButton62", "Polygon", 1351, tool_area_polygon, 2, P, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton63", "Rechteck", 1352, tool_area_rectangle, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton112", "Vieleck", 1353, tool_area_n_gon, 2, 0, nullptr, "Eckenpanel2"},
    {"Flaechen1panel", "ToolButton64", "Vollkreis", 1354, tool_area_circle, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton66", "Kreis durch drei Punkte", 1355, tool_area_circle_three_points, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton65", "Bogen", 1356, tool_area_arc, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton67", "Bogen durch drei Punkte", 1357, tool_area_arc_three_points, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton114", "Kreissegment durch drei Punkte", 1358, tool_area_segment_three_points, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton68", "Ellipse", 1359, tool_area_ellipse, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton79", "Ellipsenbogen", 1360, tool_area_elliptic_arc, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton113", "Ring", 1361, tool_area_ring, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton115", "Ringsegment", 1362, tool_area_ring_segment, 2, 0, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton126", "Bezierkurve", 1363, tool_area_bezier_curve, 2, P, nullptr, nullptr},
    {"Flaechen1panel", "ToolButton127", "Splinekurve", 1364, tool_area_spline, 2, P, nullptr, nullptr},
    // Construction
    {"Konstruieren1panel", "ToolButton53", "Lot fällen", 1401, tool_perpendicular, 6, C, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton121", "Winkel konstruieren", 1402, tool_construct_angle, 6, C, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton54", "Parallele zu einer Linie", 1403, tool_parallel, 6, C, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton55", "Parallele zu einer Linie über numerische Eingabe", 1404, tool_parallel_at_distance, 6, C,
     nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton56", "Linie zum Parallelogramm erweitern", 1405, tool_parallelogram, 6, C, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton116", "Winkelhalbierende konstruieren", 1406, tool_angle_bisector, 6, C, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton120", "Mittige Linie konstruieren", 1407, tool_middle_line, 6, C, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton61", "Konzentrischer Kreis/Bogen", 1408, tool_concentric, 6, C, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton60", "Bogen zum Vollkreis erweitern", 1409, tool_complete_circle, 6, C, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton57", "Tangente an einen Kreis", 1410, tool_tangent_to_circle, 6, C, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton58", "Tangente an zwei Kreise", 1411, tool_tangent_to_two_circles, 6, C, nullptr, nullptr},
    {"Konstruieren1panel", "ToolButton59", "Tangentialer Bogen an zwei Kreise", 1412, tool_tangent_arc, 6, C, nullptr, nullptr},
    // Modify
    {"werkzeug1panel", "ToolButton88", "Linien trimmen (erste)", 1451, tool_trim_lines, 5, C, trim_first, nullptr},
    {"werkzeug1panel", "ToolButton89", "Linien trimmen (beide)", 1451, tool_trim_lines, 5, C, trim_both, nullptr},
    {"werkzeug1panel", "ToolButton90", "Befasen, keine Linie trimmen", 1452, tool_chamfer, 5, C, chamfer0, nullptr},
    {"werkzeug1panel", "ToolButton93", "Befasen, erste Linie trimmen", 1452, tool_chamfer, 5, C, chamfer1, nullptr},
    {"werkzeug1panel", "ToolButton94", "Befasen, beide Linien trimmen", 1452, tool_chamfer, 5, C, chamfer2, nullptr},
    {"werkzeug1panel", "ToolButton95", "Abrunden, keine Linie trimmen", 1453, tool_fillet, 5, C, fillet0, nullptr},
    {"werkzeug1panel", "ToolButton96", "Abrunden, erste Linie trimmen", 1453, tool_fillet, 5, C, fillet1, nullptr},
    {"werkzeug1panel", "ToolButton97", "Abrunden, beide Linien trimmen", 1453, tool_fillet, 5, C, fillet2, nullptr},
    {"werkzeug1panel", "ToolButton131", "Teilstück aus einer Linie löschen", 1454, tool_delete_line_piece, 5, C, nullptr, nullptr},
    {"werkzeug1panel", "ToolButton132", "Linie in gleiche Segmente teilen", 1455, tool_divide_line, 5, C, nullptr, nullptr},
    {"werkzeug1panel", "ToolButton128", "Linie an Kreis/Ellipse trimmen", 1456, tool_trim_line_at_circle, 5, C, nullptr, nullptr},
    {"werkzeug1panel", "ToolButton129", "Kreise trimmen (ersten)", 1457, tool_trim_circles, 5, C, circle_first, nullptr},
    {"werkzeug1panel", "ToolButton130", "Kreise trimmen (beide)", 1457, tool_trim_circles, 5, C, circle_both, nullptr},
    {"werkzeug1panel", "ToolButton133", "Kreisausschnitt löschen", 1458, tool_delete_circle_piece, 5, C, nullptr, nullptr},
    {"werkzeug1panel", "ToolButton5", "Kreis an Linie trimmen", 1459, tool_trim_circle_at_line, 5, C, nullptr, nullptr},
    // Dimensions
    {"Messen1panel", "ToolButton92", "Strecken messen", 1651, tool_measure_distance, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton98", "Maßkette horizontal", 1652, tool_dimension_chain, 8, 0, chain_h, nullptr},
    {"Messen1panel", "ToolButton99", "Maßkette vertikal", 1652, tool_dimension_chain, 8, 0, chain_v, nullptr},
    {"Messen1panel", "ToolButton100", "Maßkette diagonal", 1652, tool_dimension_chain, 8, 0, chain_d, nullptr},
    {"Messen1panel", "ToolButton32", "Mehrfachbemaßung", 1653, tool_multiple_dimension, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton101", "Radiusbemaßung", 1654, tool_radius_dimension, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton102", "Durchmesserbemaßung", 1655, tool_diameter_dimension, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton69", "Bogenlänge messen", 1656, tool_arc_length_dimension, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton70", "Maßpfeil für Länge", 1657, tool_length_arrow, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton71", "Maßpfeil für Radius", 1657, tool_radius_arrow, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton80", "Maßpfeil für Durchmesser", 1657, tool_diameter_arrow, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton103", "Winkelbemaßung", 1658, tool_angle_dimension, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton156", "Flächen messen", 1659, tool_measure_area, 8, 0, nullptr, nullptr},
    {"Messen1panel", "ToolButton170", "Höhe bemaßen (Fertigkonstruktion)", 1660, tool_none, -1, tb_no_action, nullptr,
     nullptr},
    {"Messen1panel", "ToolButton171", "Höhe bemaßen (Rohbau)", 1660, tool_none, -1, tb_no_action, nullptr, nullptr},
    // Origin
    {"Nullpunktpanel", "ToolButton105", "Ursprung setzen", 1201, tool_origin, 12, 0, origin_user, nullptr},
    {"Nullpunktpanel", "ToolButton106", "Rasterursprung setzen", 1202, tool_origin, 12,
     tb_tool_after_start | tb_keep_selection, origin_grid, nullptr},
    {"Nullpunktpanel", "ToolButton108", "Koordinaten- und Rasterursprung setzen", 1203, tool_origin, 12,
     tb_tool_after_start | tb_keep_selection, origin_both, nullptr},
    {"Nullpunktpanel", "ToolButton107", "Koordinatensystem drehen", 1204, tool_rotate_axes, 12, 0, rotate_axes, nullptr, "Werkzeug_Koordinatensystem"},
    {"Nullpunktpanel", "ToolButton111", "Raster und Koordinatensystem drehen", 1205, tool_rotate_axes, 12, tb_tool_after_start,
     rotate_axes_grid, nullptr},
    {"Nullpunktpanel", "ToolButton109", "Referenzpunkt setzen", 1206, tool_reference_point, 12, tb_tool_after_start | tb_keep_selection,
     reference_point, nullptr},
    // Gradients
    {"Verlaufpanel", "ToolButton86", "Linearer Farbverlauf", 1501, tool_linear_gradient, 3, P, nullptr, nullptr},
    {"Verlaufpanel", "ToolButton117", "Rechteckiger Farbverlauf", 1502, tool_rectangular_gradient, 3, P, nullptr, nullptr},
    {"Verlaufpanel", "ToolButton13", "Verlauf mit n Ecken", 1503, tool_n_gon_gradient, 3, P, nullptr, "Eckenpanel3"},
    {"Verlaufpanel", "ToolButton141", "Polygonförmiger Farbverlauf", 1504, tool_polygon_gradient, 3, P, nullptr, nullptr},
    {"Verlaufpanel", "ToolButton149", "Kreisförmiger Farbverlauf", 1505, tool_circular_gradient, 3, P, nullptr, nullptr},
    {"Verlaufpanel", "ToolButton150", "Radialer Farbverlauf", 1506, tool_radial_gradient, 3, P, nullptr, nullptr},
    {"Verlaufpanel", "ToolButton151", "Splineförmiger Farbverlauf", 1507, tool_spline_gradient, 3, P, nullptr, nullptr},
    // Pictures
    {"Bitmappanel", "ToolButton154", "Bitmap einpassen", 5017, tool_picture_fit, 4, P, nullptr, nullptr},
    {"Bitmappanel", "ToolButton155", "Bitmap bescheiden", 5018, tool_picture_crop, 4, P, nullptr, nullptr},
    // Text
    {"Textpanel", "ToolButton27", "Fließtext", 1601, tool_flowing_text, 7, C, nullptr, nullptr},
    // Architecture
    {"Architekturpanel", "ToolButton135", "Einzelne Wand", 1701, tool_single_wall, 1, C, wall, nullptr},
    {"Architekturpanel", "ToolButton145", "Wandzug", 1702, tool_wall_chain, 1, C, wall, nullptr},
    {"Architekturpanel", "ToolButton148", "Wandschlitz", 1703, tool_niche, 1, C, slot_cut, nullptr},
    {"Architekturpanel", "ToolButton147", "Wandnische", 1704, tool_niche, 1, C, niche, nullptr},
    {"Architekturpanel", "ToolButton153", "Tür links angeschlagen", 1705, tool_door, 1, C, door_left, nullptr},
    {"Architekturpanel", "ToolButton157", "Tür rechts angeschlagen", 1705, tool_door, 1, C, door_right, nullptr},
    {"Architekturpanel", "ToolButton168", "Fenster", 1706, tool_window, 1, C, window_opening, nullptr},
    // Zoom
    {"Lupenpanel", "ToolButton7", "Auschnitt vergrößern", 1051, tool_zoom, -1, C | tb_zoom, zoom0, nullptr},
    {"Lupenpanel", "ToolButton87", "Ausschnitt zentriert vergrößern", 1052, tool_zoom, -1, C | tb_zoom, zoom1, nullptr},
    {"Lupenpanel", "ToolButton91", "Vergrößern", 1053, tool_zoom, -1, C | tb_zoom, zoom2, nullptr},
    {"Lupenpanel", "ToolButton104", "Verkleinern", 1054, tool_zoom, -1, C | tb_zoom, zoom3, nullptr},
    // Select
    {"pfeilpanel", "Toolbutton9", "Markieren", 1101, tool_select, -1, C, nullptr, nullptr},
    {"pfeilpanel", "Toolbutton36", "Verschieben", 1102, tool_move_panel, -1, 0, nullptr, nullptr, "Verschiebenpanel1"},
    {"pfeilpanel", "Toolbutton72", "Skalieren", 1103, tool_scale_panel, -1, 0, nullptr, nullptr, "Skalierenpanel1"},
    {"pfeilpanel", "Toolbutton77", "Drehen", 10206, tool_rotate, -1, C, nullptr, nullptr, "Drehpanel1"},
    {"pfeilpanel", "Toolbutton146", "Spiegeln", 1104, tool_mirror_panel, -1, 0, nullptr, nullptr, "Spiegelnpanel1"},
};

const ToolGroupRow group_buttons[] = {
    {"Toolbutton158", "Bearbeitungsfunktionen", 1100, "pfeilpanel", 100, -1},
    {"Toolbutton23", "Zoomfunktionen", 1150, "Lupenpanel", 107, -1},
    {"Toolbutton165", "Konstruktionsfunktionen", 1400, "Konstruieren1panel", 0, 6},
    {"Toolbutton166", "Werkzeugfunktionen", 1450, "werkzeug1panel", 0, 5},
    {"Toolbutton161", "Zeichenfunktionen", 1300, "Linienpanel", 0, 0},
    {"Toolbutton163", "Flächenfunktionen", 1350, "Flaechen1panel", 0, 2},
    {"Toolbutton159", "Nullpunktfunktionen", 1200, "Nullpunktpanel", 0, 12},
    {"Toolbutton160", "Hilfslinienfunktionen", 1250, "Hilfslinienpanel", 0, 9},
    {"Toolbutton164", "Farbverlaufsfunktionen", 1500, "Verlaufpanel", 0, 3},
    {"Toolbutton35", "Bitmapfunktionen", 1550, "Bitmappanel", 0, 4},
    {"Toolbutton162", "Textfunktionen", 1600, "Textpanel", 0, 7},
    {"Toolbutton167", "Bemaßungsfunktionen", 1650, "Messen1panel", 0, 8},
    {"Toolbutton76", "Architekturfunktionen", 1700, "Architekturpanel", 0, 1},
};

const CommandButtonRow command_buttons[] = {
    {"Panel3", "ToolButton1", "Neue Zeichnung", 10101, "&Neue Zeichnung ", nullptr, "&Zeichnungsoptionen..."},
    {"Panel3", "ToolButton2", "Laden", 10102, "Zeichnung &öffnen...", nullptr, nullptr},
    {"Panel3", "toolbutton3", "Speichern", 10104, "Zeichnung &speichern", "Zeichnung speichern &unter...",
     "&Speichern..."},
    {"Panel3", "ToolButton4", "Drucken", 10112, "&Drucken...", nullptr, "Drucker &einrichten..."},
    {"Panel3", "ToolButton138", "Ausschneiden", 10203, "&Ausschneiden", nullptr, "Zwischen&ablage..."},
    {"Panel3", "ToolButton139", "Kopieren", 10204, "&Kopieren", nullptr, "Zwischen&ablage..."},
    {"Panel3", "ToolButton140", "Einfügen", 10205, "&Einfügen", nullptr, "Zwischen&ablage..."},
    {"Panel3", "ToolButton21", "Schritt zurück", 10201, nullptr, nullptr, nullptr},
    {"Panel3", "ToolButton22", "Schritt vor", 10202, nullptr, nullptr, nullptr},
    {"Lupenpanel", "ToolButton8", "Gesamtes Blatt zeigen", 10706, "&Gesamtes Blatt", nullptr, nullptr},
    {"Lupenpanel", "ToolButton75", "Alles Zeigen", 10705, "Aktuelle &Ebene zeigen", nullptr, nullptr},
    {"Lupenpanel", "ToolButton143", "Zeichnungsübersicht", 10707, "&Zeichnungsübersicht...", nullptr, nullptr},
    {"pfeilpanel", "Toolbutton144", "Löschen", 10209, "&Löschen", nullptr, nullptr},
    {"pfeilpanel", "toolbutton124", "Nach vorne bringen", 10214, "Nach &vorne bringen", nullptr, nullptr},
    {"pfeilpanel", "Toolbutton134", "Nach hinten bringen", 10214, "Nach &hinten bringen", nullptr, nullptr},
    {"pfeilpanel", "Toolbutton136", "Gruppieren", 10211, "Gruppieren", nullptr, nullptr},
    {"pfeilpanel", "Toolbutton137", "Gruppe auflösen", 10212, "Gruppe auflösen", nullptr, nullptr},
    {"ToolBar15_tastatur", "ToolButton83", "Numerische Eingabe ", 3, "Tastatureingabe an/aus", nullptr, nullptr},
};

// The menu command of that caption, nullptr when the window has none yet.
const MenuCommand* command_by_caption(const char* caption) {
    if (!caption) return nullptr;
    for (const MenuCommand* c : main_menu_commands())
        if (std::strcmp(c->caption, caption) == 0) return c;
    return nullptr;
}

bool command_enabled(const MenuCommand* c) {
    if (!c || !Fenster) return false;
    QAction* a = Fenster->action(c->name);
    return !a || a->isEnabled();
}

void run_caption(const char* caption) {
    if (const MenuCommand* c = command_by_caption(caption); c && Fenster) run_menu_command(*Fenster, *c);
}

struct PaletteState {
    QPointer<QWidget> host;  // the row that holds the tool bar panels
    std::vector<QPointer<QWidget>> panels;
    QPointer<QButtonGroup> group_group;
};
PaletteState palettes;

QToolButton* window_button(const char* name) {
    return Fenster ? Fenster->findChild<QToolButton*>(q(name)) : nullptr;
}

// In help mode a check button keeps the state it had before the click: the
// group's pressed button is noted when a button goes down.
class HelpModeGuard : public QObject {
public:
    using QObject::QObject;
    QPointer<QAbstractButton> checked_before;
    void watch(QAbstractButton* b) {
        QObject::connect(b, &QAbstractButton::pressed, this, [this, b] {
            checked_before = b->group() ? b->group()->checkedButton() : nullptr;
        });
    }
};
HelpModeGuard* help_guard = nullptr;

// Shows the topic of a button in help mode; true when the click ends there.
bool help_step(QAbstractButton* b, int32_t topic, bool ends_help) {
    state.tool.help_context_id = topic;
    if (!is_help_mode()) return false;
    if (b && b->group() && help_guard) {
        if (help_guard->checked_before) help_guard->checked_before->setChecked(true);
    } else if (b && b->isCheckable()) {
        b->setChecked(!b->isChecked());
    }
    show_help_topic(topic);
    if (ends_help) end_help_mode();
    return true;
}

void show_corner_field(const char* name) {
    for (const char* f : {"Eckenpanel1", "Eckenpanel2", "Eckenpanel3"})
        show_widget(f, name && std::strcmp(f, name) == 0);
}

// Right click on a button with a settings command opens it instead.
class RightClickFilter : public QObject {
public:
    RightClickFilter(QObject* parent, const char* caption) : QObject(parent), caption_(caption) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress) return false;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) return false;
        run_caption(caption_);
        return true;
    }

private:
    const char* caption_;
};

}  // namespace

std::span<const ToolButtonRow> tool_button_rows() { return tool_buttons; }
std::span<const ToolGroupRow> tool_group_rows() { return group_buttons; }
std::span<const CommandButtonRow> command_button_rows() { return command_buttons; }

const ToolButtonRow* find_tool_button_row(const char* name) {
    for (const ToolButtonRow& r : tool_buttons)
        if (std::strcmp(r.name, name) == 0) return &r;
    return nullptr;
}

void press_tool_button(const ToolButtonRow& row) {
    if (help_step(window_button(row.name), row.help, row.flags & tb_ends_help)) return;
    if (row.flags & tb_no_action) return;
    const bool zoom = row.flags & tb_zoom;
    const MenuCommand* start = row.start_command ? find_menu_command(row.start_command) : nullptr;
    if (start && Fenster) {
        // The tool's own start routine, shared with its menu command.
        if (row.sub_modes) row.sub_modes();
        if (row.flags & tb_empty_points) state.curve.curve_point_count = 0;
        start->handler(*Fenster);
        if (row.slot >= 0) state.tool.last_tool_per_group[size_t(row.slot)] = row.tool;
        show_corner_field(row.corner_field);
        return;
    }
    if (zoom) {
        remember_tool_before_zoom();
        state.view.keep_selection_for_zoom = 1;
    }
    // The old tool erases its bands while its number is still set.
    if (row.flags & tb_cancels_first) clr();
    if (row.sub_modes) row.sub_modes();
    if (row.flags & tb_empty_points) state.curve.curve_point_count = 0;
    if (!(row.flags & tb_tool_after_start)) state.tool.tool_state = row.tool;
    set_only_phase(1);
    if (row.flags & tb_keep_selection) state.tool.keep_selection_on_tool_start = 1;
    startparameter();
    state.tool.keep_selection_on_tool_start = 0;
    if (row.flags & tb_tool_after_start) state.tool.tool_state = row.tool;
    if (zoom) {
        state.view.keep_selection_for_zoom = 0;
        row.sub_modes();  // the zoom action is set last
    }
    if (row.slot >= 0) state.tool.last_tool_per_group[size_t(row.slot)] = row.tool;
    const std::string panel = row.panel;
    if (panel == "Linienpanel" || panel == "Flaechen1panel" || panel == "Verlaufpanel")
        show_corner_field(row.corner_field);
}

void press_group_button(const ToolGroupRow& row) {
    if (help_step(window_button(row.name), row.help, false)) return;
    for (const ToolGroupRow& g : group_buttons) show_widget(g.panel, std::strcmp(g.panel, row.panel) == 0);
    const std::string name = row.name;
    if (name == "Toolbutton158" && state.layers.layer_move_mode) {
        state.tool.tool_state = tool_select;
        return;
    }
    if (row.fixed_tool == tool_zoom) remember_tool_before_zoom();
    clr();
    state.tool.tool_state = row.fixed_tool ? row.fixed_tool : uint16_t(state.tool.last_tool_per_group[size_t(row.slot)]);
    set_only_phase(1);
    startparameter();
    if (name == "Toolbutton163") state.curve.curve_point_count = 0;
    // The group's tool button follows the remembered tool (the chain,
    // trim and zoom variants keep the button pressed last).
    if (row.slot >= 0 || row.fixed_tool == 107) {
        QAbstractButton* pressed = nullptr;
        for (const ToolButtonRow& t : tool_buttons)
            if (std::strcmp(t.panel, row.panel) == 0 && t.tool == state.tool.tool_state)
                if (QToolButton* b = window_button(t.name); b && !pressed) pressed = b;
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
    if (state.tool.tool_state == tool_rotate) run_caption("Drehung abbrechen");
    step();
    if (state.selection.something_selected) {
        call_hook(services.erase_selection_frame);
        deselect_all();
    }
    if (state.tool.grip_edit_active) {
        state.tool.grip_edit_active = 0;
        state.selection.something_selected = 1;
        deselect_all();
    }
    if (Fenster) Fenster->Figurzeichnen();
}

}  // namespace

void undo_button_click() { step_button_click(&undo_step); }

void redo_button_click() { step_button_click(&redo_step); }

// ---- icons

namespace {

void draw_tool_glyph(QPainter& p, uint16_t tool, const std::string& name) {
    const QPen ink(QColor(30, 30, 30), 1.6);
    const QPen guide(QColor(0, 90, 200), 1.4, Qt::DashLine);
    const QBrush fill(QColor(120, 170, 230));
    p.setPen(ink);
    p.setBrush(Qt::NoBrush);
    const bool area = tool >= tool_area_polygon && tool <= tool_area_segment_three_points &&
                      tool != tool_bezier_curve && tool != tool_arc_cw && tool != tool_elliptic_arc_cw &&
                      tool != tool_arc_three_points && tool != tool_circle_three_points && tool != tool_spline &&
                      tool != tool_circle_two_points && tool != tool_ellipse_in_rectangle;
    if (area) p.setBrush(fill);
    switch (tool) {
        case tool_line: p.drawLine(4, 19, 19, 4); return;
        case tool_polyline: p.drawPolyline(QPolygon({QPoint(3, 19), QPoint(8, 6), QPoint(14, 15), QPoint(20, 4)})); return;
        case tool_rectangle: case tool_area_rectangle: p.drawRect(4, 6, 15, 11); return;
        case tool_n_gon: case tool_area_n_gon: case tool_n_gon_gradient: {
            QPolygonF hex;
            for (int i = 0; i < 6; ++i)
                hex << QPointF(12 + 8 * std::cos(i * M_PI / 3), 12 + 8 * std::sin(i * M_PI / 3));
            if (tool == tool_n_gon_gradient) p.setBrush(QLinearGradient(0, 0, 24, 24));
            p.drawPolygon(hex);
            return;
        }
        case tool_circle_centre_radius: case tool_circle_three_points: case tool_circle_two_points: case tool_area_circle: case tool_area_circle_three_points: p.drawEllipse(QPointF(12, 12), 8, 8); return;
        case tool_arc_ccw: case tool_arc_cw: case tool_arc_three_points: p.drawArc(4, 4, 16, 16, 20 * 16, 200 * 16); return;
        case tool_area_arc: case tool_area_arc_three_points: case tool_area_segment_three_points: p.drawChord(4, 4, 16, 16, 20 * 16, 200 * 16); return;
        case tool_area_ring: case tool_area_ring_segment:
            p.drawEllipse(QPointF(12, 12), 9, 9);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(12, 12), 4, 4);
            return;
        case tool_ellipse_centre_radii: case tool_ellipse_in_rectangle: case tool_area_ellipse: p.drawEllipse(QPointF(12, 12), 9, 5); return;
        case tool_elliptic_arc_ccw: case tool_elliptic_arc_cw: case tool_area_elliptic_arc: p.drawArc(2, 7, 20, 10, 0, 200 * 16); return;
        case tool_area_polygon: p.drawPolygon(QPolygon({QPoint(3, 19), QPoint(8, 5), QPoint(20, 9), QPoint(15, 20)})); return;
        case tool_bezier_curve: case tool_spline: case tool_area_bezier_curve: case tool_area_spline: case tool_spline_gradient: {
            QPainterPath path(QPointF(3, 19));
            path.cubicTo(6, 2, 17, 22, 21, 5);
            if (tool == tool_spline_gradient) p.setPen(QPen(QColor(200, 90, 0), 2.4));
            p.drawPath(path);
            return;
        }
        default: break;
    }
    if (tool >= tool_horizontal_guide && tool <= tool_guide_808) {
        p.setPen(guide);
        if (tool == tool_horizontal_guide) p.drawLine(2, 12, 22, 12);
        else if (tool == tool_vertical_guide) p.drawLine(12, 2, 12, 22);
        else if (tool == tool_perpendicular_guide) { p.drawLine(2, 18, 22, 18); p.drawLine(12, 2, 12, 18); }
        else if (tool == tool_angled_guide) { p.setPen(ink); p.drawLine(2, 19, 22, 19); p.setPen(guide); p.drawLine(4, 19, 18, 3); }
        else if (tool >= tool_parallel_guide) { p.setPen(ink); p.drawLine(3, 17, 21, 9); p.setPen(guide); p.drawLine(3, 11, 21, 3); }
        else p.drawLine(3, 20, 21, 4);
        return;
    }
    if (tool >= tool_perpendicular && tool <= tool_angle_bisector) {
        p.drawLine(2, 19, 22, 19);
        p.setPen(QPen(QColor(200, 40, 40), 1.6));
        if (tool == tool_perpendicular) p.drawLine(12, 4, 12, 19);
        else if (tool == tool_parallel || tool == tool_parallel_at_distance || tool == tool_parallelogram) p.drawLine(2, 9, 22, 9);
        else if (tool == tool_tangent_to_circle || tool == tool_tangent_to_two_circles || tool == tool_tangent_arc || tool == tool_concentric) { p.setPen(ink); p.drawEllipse(8, 5, 10, 10); }
        else p.drawLine(4, 19, 20, 5);
        return;
    }
    if ((tool >= tool_trim_lines && tool <= tool_trim_circle_at_line) || (tool >= tool_divide_line && tool <= tool_delete_circle_piece)) {
        p.drawLine(3, 17, 21, 17);
        p.drawLine(12, 3, 12, 21);
        p.setPen(QPen(QColor(200, 40, 40), 2));
        if (tool == tool_fillet) p.drawArc(12, 9, 16, 16, 90 * 16, 90 * 16);
        else if (tool == tool_chamfer) p.drawLine(12, 11, 17, 17);
        else p.drawLine(14, 14, 21, 21);
        return;
    }
    if (tool >= tool_measure_first && tool <= tool_measure_last) {
        p.drawLine(3, 14, 21, 14);
        p.drawLine(3, 8, 3, 19);
        p.drawLine(21, 8, 21, 19);
        p.drawText(QRect(0, 0, 24, 13), Qt::AlignCenter, tool == tool_measure_area ? "m²" : tool == tool_angle_dimension ? "°" : "12");
        return;
    }
    if (tool == tool_origin || tool == tool_reference_point || tool == tool_rotate_axes) {
        p.drawLine(12, 3, 12, 21);
        p.drawLine(3, 12, 21, 12);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (tool == tool_rotate_axes) p.drawArc(4, 4, 16, 16, 0, 80 * 16);
        return;
    }
    if (tool >= tool_linear_gradient && tool <= tool_n_gon_gradient) {
        QLinearGradient g(3, 0, 21, 0);
        g.setColorAt(0, QColor(250, 230, 40));
        g.setColorAt(1, QColor(200, 30, 30));
        p.setBrush(g);
        if (tool == tool_circular_gradient || tool == tool_radial_gradient) p.drawEllipse(3, 3, 18, 18);
        else p.drawRect(3, 5, 18, 14);
        return;
    }
    if (tool == tool_picture_fit || tool == tool_picture_crop) {
        p.drawRect(3, 4, 18, 16);
        p.setBrush(QColor(60, 160, 60));
        p.drawPolygon(QPolygon({QPoint(4, 19), QPoint(10, 10), QPoint(15, 16), QPoint(20, 19)}));
        return;
    }
    if (tool == tool_flowing_text) {
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(16);
        p.setFont(f);
        p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, "A");
        return;
    }
    if (tool >= tool_room && tool <= tool_window) {
        p.setBrush(QColor(170, 170, 170));
        if (tool == tool_door) { p.drawRect(2, 16, 20, 4); p.drawArc(2, 2, 28, 28, 90 * 16, 90 * 16); }
        else if (tool == tool_window) { p.drawRect(2, 10, 20, 5); p.drawLine(2, 12, 22, 12); }
        else if (tool == tool_niche) { p.drawRect(2, 9, 20, 6); p.setBrush(Qt::white); p.drawRect(8, 9, 8, 3); }
        else p.drawRect(2, 9, 20, 6);
        return;
    }
    if (tool == tool_zoom) {
        p.setPen(QPen(QColor(30, 30, 30), 2.2));
        p.drawEllipse(3, 3, 12, 12);
        p.drawLine(14, 14, 21, 21);
        return;
    }
    if (tool == tool_select || name == "Toolbutton158") {
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygon({QPoint(6, 3), QPoint(6, 19), QPoint(10, 15), QPoint(14, 21), QPoint(16, 20),
                                QPoint(12, 14), QPoint(18, 14)}));
        return;
    }
    if (tool >= tool_rotate && tool <= tool_mirror_panel) {
        const QPolygon shape({QPoint(5, 17), QPoint(11, 7), QPoint(17, 17)});
        p.setPen(QPen(QColor(150, 150, 150), 1.2, Qt::DashLine));
        p.drawPolygon(shape);
        p.setPen(ink);
        if (tool == tool_move_panel) p.drawPolygon(shape.translated(4, -3));
        else if (tool == tool_scale_panel) p.drawPolygon(QPolygon({QPoint(3, 21), QPoint(12, 3), QPoint(21, 21)}));
        else if (tool == tool_rotate) { p.drawArc(3, 3, 18, 18, 30 * 16, 120 * 16); p.drawLine(19, 7, 20, 3); }
        else { p.drawLine(12, 2, 12, 22); p.drawPolygon(QPolygon({QPoint(14, 17), QPoint(20, 7), QPoint(20, 17)})); }
        return;
    }
    // Anything else: a rounded box.
    p.setBrush(QColor(235, 235, 235));
    p.drawRoundedRect(2, 2, 20, 20, 4, 4);
}

void draw_command_glyph(QPainter& p, const std::string& n) {
    const QPen ink(QColor(30, 30, 30), 1.5);
    p.setPen(ink);
    p.setBrush(Qt::white);
    const auto page = [&p](int dx, int dy) {
        p.drawPolygon(QPolygon({QPoint(5 + dx, 2 + dy), QPoint(14 + dx, 2 + dy), QPoint(18 + dx, 6 + dy),
                                QPoint(18 + dx, 21 + dy), QPoint(5 + dx, 21 + dy)}));
    };
    const auto arrow = [&p](bool back) {
        QPainterPath path;
        if (back) {
            path.moveTo(19, 17);
            path.cubicTo(19, 6, 8, 6, 6, 11);
            p.drawPath(path);
            p.drawLine(6, 11, 4, 6);
            p.drawLine(6, 11, 11, 10);
        } else {
            path.moveTo(5, 17);
            path.cubicTo(5, 6, 16, 6, 18, 11);
            p.drawPath(path);
            p.drawLine(18, 11, 20, 6);
            p.drawLine(18, 11, 13, 10);
        }
    };
    if (n == "ToolButton1") page(0, 0);
    else if (n == "ToolButton2") {
        p.setBrush(QColor(240, 200, 90));
        p.drawPolygon(QPolygon({QPoint(2, 6), QPoint(9, 6), QPoint(11, 8), QPoint(21, 8), QPoint(21, 19), QPoint(2, 19)}));
    } else if (n == "toolbutton3") {
        p.setBrush(QColor(70, 110, 190));
        p.drawRect(3, 3, 18, 18);
        p.setBrush(Qt::white);
        p.drawRect(7, 3, 10, 7);
        p.drawRect(6, 14, 12, 7);
    } else if (n == "ToolButton4") {
        p.drawRect(7, 2, 10, 7);
        p.setBrush(QColor(190, 190, 190));
        p.drawRect(3, 9, 18, 8);
        p.setBrush(Qt::white);
        p.drawRect(7, 14, 10, 7);
    } else if (n == "ToolButton138") {
        p.drawEllipse(4, 15, 6, 6);
        p.drawEllipse(14, 15, 6, 6);
        p.drawLine(9, 15, 17, 3);
        p.drawLine(15, 15, 7, 3);
    } else if (n == "ToolButton139") {
        page(-2, -1);
        page(3, 2);
    } else if (n == "ToolButton140") {
        p.setBrush(QColor(200, 160, 100));
        p.drawRect(4, 4, 16, 18);
        p.setBrush(Qt::white);
        p.drawRect(8, 2, 8, 4);
        p.drawRect(8, 9, 9, 10);
    } else if (n == "ToolButton21") arrow(true);
    else if (n == "ToolButton22") arrow(false);
    else if (n == "ToolButton8") {
        p.drawRect(3, 5, 18, 14);
        p.drawRect(6, 8, 12, 8);
    } else if (n == "ToolButton75") {
        p.drawRect(3, 3, 18, 18);
        p.setBrush(QColor(120, 170, 230));
        p.drawEllipse(7, 7, 10, 10);
    } else if (n == "ToolButton143") {
        p.drawRect(2, 4, 20, 16);
        p.setBrush(QColor(120, 170, 230));
        p.drawRect(12, 12, 8, 6);
    } else if (n == "Toolbutton144") {
        p.setPen(QPen(QColor(200, 30, 30), 2.5));
        p.drawLine(5, 5, 19, 19);
        p.drawLine(19, 5, 5, 19);
    } else if (n == "toolbutton124" || n == "Toolbutton134") {
        const bool front = n == "toolbutton124";
        p.setBrush(front ? QColor(190, 190, 190) : QColor(120, 170, 230));
        p.drawRect(3, 3, 12, 12);
        p.setBrush(front ? QColor(120, 170, 230) : QColor(190, 190, 190));
        p.drawRect(9, 9, 12, 12);
    } else if (n == "Toolbutton136" || n == "Toolbutton137") {
        p.setPen(QPen(QColor(60, 60, 60), 1, n == "Toolbutton136" ? Qt::SolidLine : Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(2, 2, 20, 20);
        p.setPen(ink);
        p.setBrush(QColor(120, 170, 230));
        p.drawEllipse(5, 5, 7, 7);
        p.drawRect(12, 12, 7, 7);
    } else {
        p.drawRoundedRect(2, 2, 20, 20, 4, 4);
    }
}

}  // namespace

QIcon tool_button_icon(const char* name, uint16_t tool) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const std::string n = name;
    // Group buttons show the picture of their group's first tool.
    static const std::map<std::string, uint16_t> group_tool = {
        {"Toolbutton158", 100}, {"Toolbutton23", 107}, {"Toolbutton165", 200}, {"Toolbutton166", 101},
        {"Toolbutton161", 1},   {"Toolbutton163", 9},  {"Toolbutton159", 132}, {"Toolbutton160", 802},
        {"Toolbutton164", 400}, {"Toolbutton35", 450}, {"Toolbutton162", 500}, {"Toolbutton167", 301},
        {"Toolbutton76", 701}};
    if (const auto it = group_tool.find(n); it != group_tool.end()) tool = it->second;
    if (tool) {
        draw_tool_glyph(p, tool, n);
        return QIcon(pm);
    }
    draw_command_glyph(p, n);
    return QIcon(pm);
}

// ---- building the bars

void install_tool_palettes(TFenster& window) {
    help_guard = new HelpModeGuard(&window);
    const QSize icon_size(24, 24);

    // The group bar on the left edge.
    auto* left = new QToolBar(q("Werkzeuggruppen"), &window);
    left->setObjectName("Hauptmenue");
    left->setMovable(false);
    window.addToolBar(Qt::LeftToolBarArea, left);
    auto* panel21 = new QWidget(left);
    panel21->setObjectName("Panel21");
    auto* column = new QVBoxLayout(panel21);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(1);
    left->addWidget(panel21);
    auto* groups = new QButtonGroup(&window);
    groups->setObjectName("group_793");
    groups->setExclusive(true);
    palettes.group_group = groups;
    for (const ToolGroupRow& row : group_buttons) {
        auto* b = new QToolButton(panel21);
        b->setObjectName(row.name);
        b->setToolTip(q(row.hint));
        b->setProperty("Tag", row.help);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setIcon(tool_button_icon(row.name, 0));
        b->setIconSize(icon_size);
        help_guard->watch(b);
        groups->addButton(b);
        column->addWidget(b);
        const ToolGroupRow* r = &row;
        QObject::connect(b, &QToolButton::clicked, &window, [r] { run_guarded(r->name, [r] { press_group_button(*r); }); });
        if (std::strcmp(row.name, "Toolbutton158") == 0) b->installEventFilter(new RightClickFilter(b, "Aus&wahl..."));
    }
    column->addStretch(1);

    // The row of tool bar panels: one shown at a time.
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
    tool_row->addWidget(host);
    palettes.host = host;

    std::map<std::string, QWidget*> panels;
    std::map<std::string, QButtonGroup*> panel_groups;
    const auto panel_for = [&](const char* name) {
        if (auto it = panels.find(name); it != panels.end()) return it->second;
        auto* p = new QWidget(host);
        p->setObjectName(name);
        auto* l = new QHBoxLayout(p);
        l->setContentsMargins(2, 1, 2, 1);
        l->setSpacing(1);
        host_layout->addWidget(p);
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
        auto* b = new QToolButton(panel);
        b->setObjectName(row.name);
        b->setToolTip(q(row.hint));
        b->setProperty("Tag", row.help);
        b->setProperty("tool", row.tool);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setIcon(tool_button_icon(row.name, row.tool));
        b->setIconSize(icon_size);
        help_guard->watch(b);
        // The text bar's only button is a check button of its own.
        if (std::strcmp(row.name, "ToolButton27") != 0) panel_groups[row.panel]->addButton(b);
        if (panel_groups[row.panel]->buttons().size() == 1) b->setChecked(true);
        panel->layout()->addWidget(b);
        const ToolButtonRow* r = &row;
        QObject::connect(b, &QToolButton::clicked, &window, [r] { run_guarded(r->name, [r] { press_tool_button(*r); }); });
        if (std::strcmp(row.name, "Toolbutton9") == 0) b->installEventFilter(new RightClickFilter(b, "Aus&wahl..."));
    }
    if (QButtonGroup* g = panel_groups["pfeilpanel"]) g->setObjectName("group_753");

    // The file bar's command buttons at the front of ToolBar1, the zoom and
    // select bars' command buttons behind their tool buttons.
    auto* panel3 = new QWidget(window.ToolBar1);
    panel3->setObjectName("Panel3");
    auto* file_layout = new QHBoxLayout(panel3);
    file_layout->setContentsMargins(0, 0, 0, 0);
    file_layout->setSpacing(1);
    const QList<QAction*> first = window.ToolBar1->actions();
    window.ToolBar1->insertWidget(first.isEmpty() ? nullptr : first.front(), panel3);
    // The keyboard bar: the switch of the coordinate-entry panel.
    QToolBar* keyboard_bar = window.addToolBar(q("Tastatur"));
    keyboard_bar->setObjectName("ToolBar15_tastatur");
    auto* keyboard_panel = new QWidget(keyboard_bar);
    (new QHBoxLayout(keyboard_panel))->setContentsMargins(0, 0, 0, 0);
    keyboard_bar->addWidget(keyboard_panel);
    for (const CommandButtonRow& row : command_buttons) {
        QWidget* panel = std::strcmp(row.panel, "Panel3") == 0                ? panel3
                         : std::strcmp(row.panel, "ToolBar15_tastatur") == 0 ? keyboard_panel
                                                                               : panel_for(row.panel);
        auto* b = new QToolButton(panel);
        b->setObjectName(row.name);
        b->setToolTip(q(row.hint));
        b->setProperty("Tag", row.help);
        b->setAutoRaise(true);
        b->setIcon(tool_button_icon(row.name, 0));
        b->setIconSize(icon_size);
        panel->layout()->addWidget(b);
        const CommandButtonRow* r = &row;
        const std::string name = row.name;
        if (name == "ToolButton21" || name == "ToolButton22") {
            QObject::connect(b, &QToolButton::clicked, &window, [b, r, name] {
                if (help_step(b, r->help, false)) return;
                name == "ToolButton21" ? undo_button_click() : redo_button_click();
            });
            continue;
        }
        // A command that does not exist yet leaves its button disabled.
        b->setEnabled(command_by_caption(row.command) || command_by_caption(row.fallback));
        QObject::connect(b, &QToolButton::clicked, &window, [b, r] {
            if (help_step(b, r->help, false)) return;
            const MenuCommand* c = command_by_caption(r->command);
            if ((!c || !command_enabled(c)) && r->fallback) c = command_by_caption(r->fallback);
            if (c && Fenster) run_menu_command(*Fenster, *c);
        });
        if (row.right_click) b->installEventFilter(new RightClickFilter(b, row.right_click));
    }
    // The shown bar keeps its natural width at the left.
    host_layout->addStretch(1);

    dispatch_hooks.press_select_button = [] {
        for (const ToolGroupRow& g : group_buttons) show_widget(g.panel, std::strcmp(g.panel, "pfeilpanel") == 0);
        if (QToolButton* b = window_button("Toolbutton158")) b->setChecked(true);
        if (QToolButton* b = window_button("Toolbutton9")) b->setChecked(true);
    };
    show_widget("pfeilpanel", true);
    if (QToolButton* b = window_button("Toolbutton158")) b->setChecked(true);
}

void uninstall_tool_palettes() {
    dispatch_hooks.press_select_button = nullptr;
    help_guard = nullptr;
    palettes = PaletteState{};
}

}  // namespace zk
