#pragma once
// The tool numbers that state.tool.tool_state holds, by name. Names follow the
// tool buttons' hints; numbers no button starts carry their family and
// number. Ranges: 1-39 element and shape tools, 100-135 selection, modify,
// zoom and origin tools, 200-212 constructions, 300-315 measuring and
// dimensioning, 400-406 gradients, 450-451 pictures, 500-501 texts, 600-610
// transformations, 700-705 architecture, 800-808 guide lines.

#include <cstdint>

namespace zk {

// ---- no tool
inline constexpr uint16_t tool_none = 0;

// ---- lines, circles, arcs, curves (element family)
inline constexpr uint16_t tool_line = 1;                   // "Linie ", "Mehrfachlinie"
inline constexpr uint16_t tool_circle_centre_radius = 2;   // "Kreis über Mittelpunkt und Radius"
inline constexpr uint16_t tool_rectangle = 3;              // "Rechteck"
inline constexpr uint16_t tool_ellipse_centre_radii = 4;   // "Ellipse über Mittelpunkt und Radien"
inline constexpr uint16_t tool_arc_ccw = 5;                // "Kreisbogen im Gegenuhrzeigersinn"
inline constexpr uint16_t tool_elliptic_arc_ccw = 6;       // "Ellipsenbogen im Gegenuhrzeigersinn"
inline constexpr uint16_t tool_element_7 = 7;
inline constexpr uint16_t tool_polyline = 8;               // "Polygonzug ", "Mehrfachpolygonzug ..."
inline constexpr uint16_t tool_bezier_curve = 10;          // "Bezíerkurve"
inline constexpr uint16_t tool_arc_cw = 11;                // "Kreisbogen im Uhrzeigersinn"
inline constexpr uint16_t tool_elliptic_arc_cw = 12;       // "Ellipsenbogen im Uhrzeigersinn"
inline constexpr uint16_t tool_arc_three_points = 14;      // "Kreisbogen durch drei Punkte"
inline constexpr uint16_t tool_circle_three_points = 15;   // "Kreis durch drei Punkte"
inline constexpr uint16_t tool_spline = 25;                // "Spline"
inline constexpr uint16_t tool_circle_two_points = 26;     // "Kreis über zwei Punkte"
inline constexpr uint16_t tool_ellipse_in_rectangle = 28;  // "Ellipse durch  umschreibendes Rechteck"
inline constexpr uint16_t tool_element_29 = 29;
inline constexpr uint16_t tool_n_gon = 36;                 // "Vieleck mit n Ecken "
inline constexpr uint16_t tool_macro_point = 39;           // a click handed to the waiting macro

// ---- areas (shape family)
inline constexpr uint16_t tool_area_polygon = 9;                 // "Polygon"
inline constexpr uint16_t tool_area_rectangle = 16;              // "Rechteck"
inline constexpr uint16_t tool_area_circle = 17;                 // "Vollkreis"
inline constexpr uint16_t tool_area_ellipse = 18;                // "Ellipse"
inline constexpr uint16_t tool_area_arc = 19;                    // "Bogen"
inline constexpr uint16_t tool_shape_20 = 20;
inline constexpr uint16_t tool_area_elliptic_arc = 21;           // "Ellipsenbogen"
inline constexpr uint16_t tool_shape_22 = 22;                    // an elliptic arc as well
inline constexpr uint16_t tool_area_ring = 23;                   // "Ring"
inline constexpr uint16_t tool_area_ring_segment = 24;           // "Ringsegment"
inline constexpr uint16_t tool_area_circle_three_points = 30;    // "Kreis durch drei Punkte"
inline constexpr uint16_t tool_area_arc_three_points = 31;       // "Bogen durch drei Punkte"
inline constexpr uint16_t tool_shape_32 = 32;
inline constexpr uint16_t tool_shape_33 = 33;
inline constexpr uint16_t tool_area_bezier_curve = 34;           // "Bezierkurve"
inline constexpr uint16_t tool_area_spline = 35;                 // "Splinekurve"
inline constexpr uint16_t tool_area_n_gon = 37;                  // "Vieleck"
inline constexpr uint16_t tool_area_segment_three_points = 38;   // "Kreissegment durch drei Punkte"

// ---- selection, zoom, picks and origin (select family)
inline constexpr uint16_t tool_select = 100;            // "Markieren"
inline constexpr uint16_t tool_zoom = 107;              // the zoom bar's window and click zooms
inline constexpr uint16_t tool_select_108 = 108;
inline constexpr uint16_t tool_unrouted_109 = 109;  // routed to no family
inline constexpr uint16_t tool_grip_drag_first = 110;   // grip drags 110..118
inline constexpr uint16_t tool_grip_drag_111 = 111;
inline constexpr uint16_t tool_grip_drag_112 = 112;
inline constexpr uint16_t tool_grip_drag_114 = 114;
inline constexpr uint16_t tool_grip_drag_115 = 115;
inline constexpr uint16_t tool_grip_drag_116 = 116;
inline constexpr uint16_t tool_grip_drag_117 = 117;
inline constexpr uint16_t tool_grip_drag_last = 118;
inline constexpr uint16_t tool_move_selection = 119;    // dragging the selection
inline constexpr uint16_t tool_information_pick = 120;
inline constexpr uint16_t tool_colour_pick = 130;
inline constexpr uint16_t tool_property_pick = 131;
inline constexpr uint16_t tool_origin = 132;            // "Ursprung setzen", "Rasterursprung setzen"
inline constexpr uint16_t tool_select_133 = 133;
inline constexpr uint16_t tool_reference_point = 134;   // "Referenzpunkt setzen"
inline constexpr uint16_t tool_rotate_axes = 135;       // "Koordinatensystem drehen"

// ---- modify tools (modify family)
inline constexpr uint16_t tool_trim_lines = 101;             // "Linien trimmen (erste)", "(beide)"
inline constexpr uint16_t tool_fillet = 102;                 // "Abrunden, ..."
inline constexpr uint16_t tool_chamfer = 103;                // "Befasen, ..."
inline constexpr uint16_t tool_trim_line_at_circle = 104;    // "Linie an Kreis/Ellipse trimmen"
inline constexpr uint16_t tool_trim_circles = 105;           // "Kreise trimmen (ersten)", "(beide)"
inline constexpr uint16_t tool_trim_circle_at_line = 106;    // "Kreis an Linie trimmen"
inline constexpr uint16_t tool_modify_121 = 121;
inline constexpr uint16_t tool_divide_line = 123;            // "Linie in gleiche Segmente teilen"
inline constexpr uint16_t tool_complete_circle = 125;        // "Bogen zum Vollkreis erweitern"
inline constexpr uint16_t tool_delete_line_piece = 126;      // "Teilstück aus einer Linie löschen"
inline constexpr uint16_t tool_delete_circle_piece = 127;    // "Kreisausschnitt löschen"
inline constexpr uint16_t tool_modify_129 = 129;

// ---- constructions (construct family)
inline constexpr uint16_t tool_perpendicular = 200;             // "Lot fällen"
inline constexpr uint16_t tool_parallel = 201;                  // "Parallele zu einer Linie"
inline constexpr uint16_t tool_tangent_to_circle = 202;         // "Tangente an einen Kreis"
inline constexpr uint16_t tool_tangent_to_two_circles = 203;    // "Tangente an zwei Kreise"
inline constexpr uint16_t tool_parallelogram = 204;             // "Linie zum Parallelogramm erweitern"
inline constexpr uint16_t tool_tangent_arc = 205;               // "Tangentialer Bogen an zwei Kreise"
inline constexpr uint16_t tool_concentric = 206;                // "Konzentrischer Kreis/Bogen"
inline constexpr uint16_t tool_construct_207 = 207;
inline constexpr uint16_t tool_parallel_at_distance = 208;      // "Parallele zu einer Linie über numerische Eingabe"
inline constexpr uint16_t tool_construct_angle = 209;           // "Winkel konstruieren"
inline constexpr uint16_t tool_middle_line = 210;               // "Mittige Linie konstruieren"
inline constexpr uint16_t tool_construct_211 = 211;
inline constexpr uint16_t tool_angle_bisector = 212;            // "Winkelhalbierende konstruieren"

// ---- measuring and dimensioning (measure family)
inline constexpr uint16_t tool_measure_first = 300;
inline constexpr uint16_t tool_measure_distance = 301;          // "Strecken messen"
inline constexpr uint16_t tool_measure_303 = 303;
inline constexpr uint16_t tool_diameter_dimension = 304;        // "Durchmesserbemaßung"
inline constexpr uint16_t tool_radius_dimension = 305;          // "Radiusbemaßung"
inline constexpr uint16_t tool_arc_length_dimension = 306;      // "Bogenlänge messen"
inline constexpr uint16_t tool_length_arrow = 307;              // "Maßpfeil für Länge"
inline constexpr uint16_t tool_radius_arrow = 308;              // "Maßpfeil für Radius"
inline constexpr uint16_t tool_diameter_arrow = 309;            // "Maßpfeil für Durchmesser"
inline constexpr uint16_t tool_angle_dimension = 310;           // "Winkelbemaßung"
inline constexpr uint16_t tool_dimension_chain = 311;           // "Maßkette horizontal", "vertikal", "diagonal"
inline constexpr uint16_t tool_multiple_dimension = 312;        // "Mehrfachbemaßung"
inline constexpr uint16_t tool_measure_area = 313;              // "Flächen messen"
inline constexpr uint16_t tool_measure_314 = 314;
inline constexpr uint16_t tool_measure_last = 315;
// Every number from 300 to this one counts as a measuring tool for snapping.
inline constexpr uint16_t tool_measure_block_last = 399;

// ---- gradients (gradient family)
inline constexpr uint16_t tool_linear_gradient = 400;        // "Linearer Farbverlauf"
inline constexpr uint16_t tool_rectangular_gradient = 401;   // "Rechteckiger Farbverlauf"
inline constexpr uint16_t tool_polygon_gradient = 402;       // "Polygonförmiger Farbverlauf"
inline constexpr uint16_t tool_spline_gradient = 403;        // "Splineförmiger Farbverlauf"
inline constexpr uint16_t tool_circular_gradient = 404;      // "Kreisförmiger Farbverlauf"
inline constexpr uint16_t tool_radial_gradient = 405;        // "Radialer Farbverlauf"
inline constexpr uint16_t tool_n_gon_gradient = 406;         // "Verlauf mit n Ecken"

// ---- pictures (picture family)
inline constexpr uint16_t tool_picture_fit = 450;    // "Bitmap einpassen"
inline constexpr uint16_t tool_picture_crop = 451;   // "Bitmap bescheiden"

// ---- texts (text family)
inline constexpr uint16_t tool_flowing_text = 500;     // "Fließtext"
inline constexpr uint16_t tool_surface_text = 501;     // text typed on the drawing surface

// ---- transformations (select family) and the transform panels' modes
inline constexpr uint16_t tool_rotate = 600;           // "Drehen"
inline constexpr uint16_t tool_mirror_first = 601;     // mirror 601 and 602
inline constexpr uint16_t tool_mirror_second = 602;
inline constexpr uint16_t tool_radial_copy = 604;      // radial copy 604 and rotate 605
inline constexpr uint16_t tool_radial_rotate = 605;
inline constexpr uint16_t tool_node_drag = 606;
inline constexpr uint16_t tool_move_panel = 608;       // "Verschieben"
inline constexpr uint16_t tool_scale_panel = 609;      // "Skalieren"
inline constexpr uint16_t tool_mirror_panel = 610;     // "Spiegeln"

// ---- architecture (wall family)
inline constexpr uint16_t tool_room = 700;
inline constexpr uint16_t tool_single_wall = 701;      // "Einzelne Wand"
inline constexpr uint16_t tool_wall_chain = 702;       // "Wandzug"
inline constexpr uint16_t tool_niche = 703;            // "Wandschlitz", "Wandnische"
inline constexpr uint16_t tool_door = 704;             // "Tür links angeschlagen", "Tür rechts angeschlagen"
inline constexpr uint16_t tool_window = 705;           // "Fenster"
// Numbers up to this one are kept for the architecture tools.
inline constexpr uint16_t tool_wall_block_last = 750;

// ---- guide lines (element and construct families)
inline constexpr uint16_t tool_horizontal_guide = 800;           // "Horizontale Hilfslinie ziehen"
inline constexpr uint16_t tool_vertical_guide = 801;             // "Vertikale Hilfslinie ziehen"
inline constexpr uint16_t tool_free_guide = 802;                 // "Beliebige Hilfslinie ziehen"
inline constexpr uint16_t tool_perpendicular_guide = 803;        // "Senkrechte Hilfslinie ziehen"
inline constexpr uint16_t tool_angled_guide = 804;               // "Winklige Hilfslinie ziehen"
inline constexpr uint16_t tool_parallel_guide = 805;             // "Parallele Hilfslinie ziehen"
inline constexpr uint16_t tool_middle_guide = 806;               // "Mittige Hilfslinie ziehen"
inline constexpr uint16_t tool_parallel_guide_at_distance = 807; // "Parallele Hilfslinie ziehen (Abstand fest)"
inline constexpr uint16_t tool_guide_808 = 808;

}  // namespace zk
