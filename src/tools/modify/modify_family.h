#pragma once
// The modify tools: they change lines and circles already in the drawing by
// picking them. Trim two lines at their crossing, round (fillet) or bevel
// (chamfer) their corner, trim a line at an arc, circles at each other or an
// arc at a line (two picks each, the first pick blinks until the second);
// divide a line into equal pieces and close an arc into its circle (one
// pick); cut a piece out of a line or out of a circle or circular arc (two
// clicks marking the piece). The geometry is the store's constructions
// (model/edits/constructions.h); this family picks, tracks the crosshair and
// passes the clicks on.
//
//   ModifyFamily, modify_family       the TToolFamily of tools 101..106, 123, 125..127
//   register_modify_coord_entries     their rows of the coordinate-entry table

#include "mainwindow/tool_families.h"

namespace zk {

class ModifyFamily : public TToolFamily {
public:
    void press(int phase, const ToolInput& in) override;
    std::optional<TPointD> track(int phase, const ToolInput& in) override;
    void end() override;
    void clear() override;
};
ModifyFamily& modify_family();
void register_modify_coord_entries();

}  // namespace zk
