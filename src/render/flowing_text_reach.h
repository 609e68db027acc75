#pragma once
// Where a flowing text's drawing reaches at any zoom, for the spatial index:
// the text drawn once by the renderer at a large font on a canvas that keeps
// the box of what is drawn, widened for what fonts set differently at other
// sizes.
//
//   FlowingTextReach, compute_flowing_text_reach   the box and the pixels beyond it
//   install_flowing_text_services                  the index's hook

#include <cstdint>

namespace zk {

struct FlowingTextReach {
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;  // drawing units
    double pixels = 0;                                  // view pixels beyond the box at any zoom
};

// False when the text may show anywhere: a line that shows a
// drawing-information value (it changes without the text), a size that is
// no number, or nothing drawn.
bool compute_flowing_text_reach(int32_t position, FlowingTextReach& reach);

void install_flowing_text_services();
void uninstall_flowing_text_services();

}  // namespace zk
