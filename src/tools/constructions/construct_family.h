#pragma once
// The construction tools: new lines built on lines and circles already in
// the drawing. A perpendicular dropped on a line, a parallel through a point
// or at a typed distance, the parallelogram closed on a line, a line at a set
// angle to a line, the perpendicular through a division point of a segment,
// the bisector of two lines; on circles the tangent from a point, the outer
// tangent and the joining half circle of two circles and the concentric
// copy; and the guide-line forms of the line constructions, as endless guide
// lines or as guide segments. Points are view pixels; the picked reference
// line and the points built on it are kept in drawing units, so that the
// bands can be drawn again exactly from the recorded pointer position.
//
//   ConstructFamily, construct_family   the TToolFamily of tools 200..212 and 803..808
//   register_construct_coord_entries    their rows of the coordinate-entry table (typed
//                                       lengths of 200 and 209, the radius of 206)

#include "mainwindow/tool_families.h"

namespace zk {

class ConstructFamily : public TToolFamily {
public:
    void press(int phase, const ToolInput& in) override;
    std::optional<TPointD> track(int phase, const ToolInput& in) override;
    void end() override;
    void clear() override;
    TToolPoints* points() override;
};
ConstructFamily& construct_family();
void register_construct_coord_entries();

}  // namespace zk
