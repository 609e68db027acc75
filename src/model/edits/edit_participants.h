#pragma once
// What an edit command changes must be selected when its undo step takes
// its copies: the undo history keeps copies of the selected objects only.
// Some edits reach further (the current layer in layer_move_mode, the marked
// objects of a stretch) or name one position. TemporarySelection selects
// those for the time of the snapshot and finds positions again afterwards,
// since the snapshot inserts its copies between the objects.
//
//   TemporarySelection::include       selects the objects a test names, remembering them
//   TemporarySelection::rank_of       the position's place among the selected ones
//   TemporarySelection::release       drops the selection of the included objects again
//   nth_selected_position             the position of the n-th selected object

#include <cstdint>
#include <functional>
#include <vector>

namespace zk {

class TemporarySelection {
public:
    // Selects every position 1..object_count for which `takes_part` holds and
    // that is not selected yet. Returns the number of positions that are
    // selected afterwards.
    int32_t include(const std::function<bool(int32_t)>& takes_part);
    // Drops the selection of the positions include() selected; to be called
    // once the snapshot has been taken (the positions may have moved).
    void release();

private:
    std::vector<uint8_t> added_;  // one entry per selected position, in order
};

// 1 for the first selected position, ...; 0 when p is not selected.
int32_t selection_rank(int32_t p);
// The position of the rank-th selected object, or 0.
int32_t nth_selected_position(int32_t rank);

}  // namespace zk
