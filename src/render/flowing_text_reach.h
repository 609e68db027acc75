#pragma once
// Where a flowing text's drawing reaches at any zoom, for the spatial index:
// the text drawn once by the renderer at a large font on a canvas that keeps
// the box of what is drawn, widened for what fonts set differently at other
// sizes.
//
//   compute_flowing_text_reach       the box and the pixels beyond it (IndexReach)
//   install_flowing_text_services    the index's hook

#include <cstdint>

#include "model/state/services.h"

namespace zk {

// False when the text may show anywhere: a line that shows a
// drawing-information value (it changes without the text), a size that is
// no number, or nothing drawn.
bool compute_flowing_text_reach(int32_t position, IndexReach& reach);

void install_flowing_text_services();
void uninstall_flowing_text_services();

}  // namespace zk
