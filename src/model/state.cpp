/*
 * Holds the one shared program state and restarts its autosave count.
 */
#include "model/state.h"

namespace zk {

ProgramState state;

void reset_autosave_count() { state.autosave_count = 0; }

}  // namespace zk
