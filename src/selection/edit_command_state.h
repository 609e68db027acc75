#pragma once
// What the edit commands keep between uses, as plain data, so that the
// dialogs they open read and write it without reaching back to them.
//
//   EditCommandState, edit_commands     group name of "&Gruppe...", the F9 cycle

#include <cstdint>
#include <string>

#include "model/state/state.h"

namespace zk {

struct EditCommandState {
    std::string chosen_group_name;  // "&Gruppe...": kept between uses
    uint16_t pick_hit_cycle = 1;    // F9: 1-based entry of the last pick's hits
    TPointI cycle_pick_point{-1, -1};  // the pick the cycle belongs to
};
inline EditCommandState edit_commands;

}  // namespace zk
