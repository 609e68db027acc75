#pragma once
// HPGL plot files brought into the drawing as one metafile object: the plot
// is read by the HPGL reader, drawn into an enhanced metafile kept in memory
// (its longer side 800000 units, no scratch file) and placed at the sheet's
// top-left corner, fitted to the sheet as an imported picture is.
//
//   plot_units_per_inch    the resolution that turns the metafile's units into its physical size
//   PlotMetafile           the metafile's bytes and its size in units
//   render_plot_metafile   a plot's bytes drawn into a metafile
//   plot_object_size       millimetres of the placed plot
//   import_plot_file       a plot file as a metafile object at the sheet's corner, one undo step
//   HPGLPlotdatei1Click    the menu command ("HPGL-Plotdateien...") with its dialog
//   DXF3Click              the hidden "DXF importieren...": the CAD import command

#include <cstdint>
#include <string>
#include <string_view>

#include "model/store/records.h"

namespace zk {

class TFenster;

// The metafile's units are screen pixels of the reference screen.
inline constexpr double plot_units_per_inch = 96;
// The length of the plot's longer side in metafile units.
inline constexpr int32_t plot_long_side_units = 800000;

inline constexpr const char* msg_plot_unreadable = "Die Plotdatei kann nicht gelesen werden:\r";
inline constexpr const char* msg_plot_empty = "Die Plotdatei enthält keine Zeichnung:\r";

struct PlotMetafile {
    std::string data;  // an enhanced metafile; empty when the plot gave nothing
    int32_t width = 0, height = 0;  // units
    // The message naming what the plot held and the picture does not show
    // (the file cut short, commands left out); empty when it shows all.
    std::string left_out;
};

// The plot drawn into a metafile whose longer side is plot_long_side_units
// long, its y axis downwards, half a percent of that side left free around
// it. Empty data when the bytes hold no HPGL drawing or it draws
// nothing; `empty_plot` tells the second from the first.
PlotMetafile render_plot_metafile(std::string_view bytes, bool& empty_plot);

// The metafile's physical size (units at plot_units_per_inch) shrunk by the
// factor an imported picture of unit_width by unit_height pixels gets.
TPointD plot_object_size(int32_t unit_width, int32_t unit_height, double sheet_width, double sheet_height);

// The new object's position; 0 when the file gave nothing (the user has been
// told why) and the drawing is unchanged.
int32_t import_plot_file(const std::string& path);

void HPGLPlotdatei1Click(TFenster& window);
void DXF3Click(TFenster& window);

}  // namespace zk
