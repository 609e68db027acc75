#pragma once
// The measure and dimension tools (tool numbers 301, 304..313): linear,
// diameter, radius, arc-length, arrow and angle dimensions, chains and
// multiple dimensions, and the area text. One press entry per click phase,
// the mouse-move entries with their XOR bands, the end and the clear entry.
//
// Points: dimension_tool.measure_points[1..5] hold the snapped cursor of each phase in
// view pixels (what the dispatcher hands to the press entries and the status
// line shows); the construction itself is kept in drawing units in
// `dimension_tool`, so that a zoom or scroll between two clicks changes
// nothing of what was clicked.
//
//   DimensionToolState, dimension_tool      the family's working values
//   DimensionFamily, dimension_family       the TToolFamily of 300..315
//   handle_measure_first_click .. fifth     the press entries (typed-point replay calls them too)
//   track_measure_before_first_click .. after_fourth   the mouse-move entries
//   end_measure_tool, clear_measure_overlays
//   create_dimension                        one dimension object in one undo step (0: nothing made)
//   start_dimension_tool                    as a measure tool button does it
//   dimension_status_measures               the status line's measures of a phase
//   register_dimension_coord_entries        the tools' rows of the coordinate-entry table

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mainwindow/tool_families.h"
#include "model/edits/creators.h"
#include "model/store/records.h"

namespace zk {

// One band on the surface: the crosshair and the lines of a phase, in whole
// view pixels, kept so that drawing it again erases exactly what was drawn.
struct MeasureBand {
    bool shown = false;
    TPointD cross{-1, -1};
    std::vector<std::array<int32_t, 4>> segments;
    std::vector<std::vector<std::array<int32_t, 2>>> paths;
    // The dimension arc of the arc-length tool: centre, radius, angles.
    bool arc = false;
    int32_t arc_left = 0, arc_top = 0, arc_right = 0, arc_bottom = 0;
    std::array<int32_t, 4> arc_ends{};
};

// A dimension that waits for its number to be placed by hand.
struct PendingDimension {
    uint8_t kind = 0;
    TPointD p1, p2, p3, p4;  // drawing units (p4 of the angle kind: a vector in pixels)
    bool chain = false;      // a chain or multiple dimension goes on in phase 4
};

struct DimensionToolState {
    // Points of the construction, drawing units.
    TPointD first, second, knee, end_point;
    TPointD foot;                 // foot of the cursor on the measured line
    TPointD offset1, offset2;     // measured points less the foot
    TPointD position;             // the dimension line's position
    double distance = 0;          // dimension line from the measured line; leader length
    TPointD centre;               // picked circle's centre, or the angle's vertex
    double radius = 0;            // picked radius
    double arc_radius = 0;        // radius of the dimension arc
    float arc_start = 0, arc_end = 0, arc_rotation = 0;
    TPointD a1, a2, b1, b2;       // picked line ends, circle points, rays, chain line
    TPointD leader_start;
    float angle_start = 0, angle_end = 0, chain_angle = 0, text_angle = 0;
    double chain_extension_base = 0;
    TPointD chain_previous;       // the end of the previous chain segment
    bool snapped_to_object = false;
    // Number placed by hand.
    PendingDimension pending;
    int32_t chain_pending = 0;
    TPointD text_foot;            // pixels
    std::string area_text;
    // Corners of the area tool, drawing units; at most point_buffer_capacity - 1.
    std::vector<TPointD> area_corners;
    MeasureBand band;
    // The snapped cursor of each phase 1..5 (index 1..5), view pixels.
    std::array<TPointD, 6> measure_points{};
    // The dimensions the multiple dimension has made since its first click:
    // each one's extension lines are one line spacing longer than the one before.
    uint16_t multi_dimension_counter = 0;
};
extern DimensionToolState dimension_tool;

class DimensionFamily : public TToolFamily {
public:
    void press(int phase, const ToolInput& in) override;
    std::optional<TPointD> track(int phase, const ToolInput& in) override;
    void end() override;
    void clear() override;
    std::array<TPointD, 6>* phase_points() override { return &dimension_tool.measure_points; }
};
DimensionFamily& dimension_family();

// Press entries; x, y are the phase's point in view pixels, as snapped.
// The presses that pick a line, a circle or an arc look for it under
// `pointer`, the view pixel the user pressed before the snap moved it.
void handle_measure_first_click(double x, double y, TPointD pointer);
void handle_measure_second_click(double x, double y, TPointD pointer);
void handle_measure_third_click(double x, double y);
void handle_measure_fourth_click(double x, double y);
void handle_measure_fifth_click(double x, double y);

// Mouse-move entries: X, Y the cursor in surface pixels.
void track_measure_before_first_click(int32_t X, int32_t Y);
void track_measure_after_first_click(int32_t X, int32_t Y);
void track_measure_after_second_click(int32_t X, int32_t Y);
void track_measure_after_third_click(int32_t X, int32_t Y);
void track_measure_after_fourth_click(int32_t X, int32_t Y);

void end_measure_tool();
void clear_measure_overlays();

// A dimension of `kind` over p1..p4 (drawing units; for the angle kind p4 is
// the symbol vector in pixels) with the hand-placed number at p5 (view
// pixels; (0, 0) automatic), in the current colour, one undo step, painted.
// Returns its position, or 0 when the store refused it (p1 equal to p2):
// then no undo step is left behind and nothing is stamped.
int32_t create_dimension(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, TPointD p5);

// While the multiple dimension is the tool, each dimension made gets
// extension lines one line spacing longer than the one before: the step for
// the next one (0 while another tool is active), and the count taken on once
// it is made.
double multiple_dimension_step(double line_spacing);
void count_multiple_dimension();

// A dimension as the dimension tools make it (drawing units; p4 of the angle
// kind a vector, p5 the hand-placed number, (0, y) or (x, 0) automatic): the
// current dimension settings (whose pens are brought into range), the number
// text in force and the measured value the construction left (then cleared);
// the multiple dimension steps its extension lines. Not stamped; 0 when the
// store refused it (p1 equal to p2).
int32_t add_tool_dimension(const NewObjectAttributes& attributes, uint8_t kind, TPointD p1, TPointD p2, TPointD p3,
                           TPointD p4, TPointD p5);

// The number text of a finished construction as the tools compose it.
std::string compose_number_for(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4);

// The common start of a measure tool (chain: horizontal, vertical or neither).
void start_dimension_tool(uint16_t tool, uint8_t chain_horizontal = 0, uint8_t chain_vertical = 0);

// The status line's measures of the construction in click phase 2..4
// (fields 3 and 4): lengths and distances in the current unit.
void dimension_status_measures(int phase);
// Rows of the coordinate-entry table for 301 and 304..313: the standard
// layout and replay, these tools' status measures.
void register_dimension_coord_entries();

}  // namespace zk
