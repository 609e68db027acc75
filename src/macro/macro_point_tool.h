#pragma once
// Tool state 39: a macro asked for a point (GETCURSOR) or a line (GETLINE).
// The crosshair follows and snaps as before the first click of any drawing
// tool; the first click hands the snapped point (and for GETLINE the line
// nearest to it) to the waiting run with button 1; the right button, Esc and
// the abort button hand it button 2. The run goes on from the message loop
// once the handler has returned.
//
//   MacroPointFamily, macro_point_family   the TToolFamily of tool state 39

#include "mainwindow/tool_families.h"

namespace zk {

class MacroPointFamily : public TToolFamily {
public:
    void press(int phase, const ToolInput& in) override;
    std::optional<TPointD> track(int phase, const ToolInput& in) override;
    void end() override;
    void clear() override;
};
MacroPointFamily& macro_point_family();

}  // namespace zk
