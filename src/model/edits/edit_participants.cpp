/*
 * Selects extra objects for a short time and deselects exactly those again, using one flag per
 * selected position in ascending order. Since release() matches flags to selected positions by
 * order alone, positions may shift between the calls, but the selected objects must keep their
 * number and sequence.
 */
#include "model/edits/edit_participants.h"

#include "model/store/object_store.h"

namespace zk {

int32_t TemporarySelection::include(const std::function<bool(int32_t)>& takes_part) {
    // The flags are written directly: the snapshot that follows must not be
    // taken for a new one of the same drag because of them.
    ObjectStore& s = store;
    const int32_t n = s.object_count;
    bool any = false;
    int32_t selected = 0;
    for (int32_t p = 1; p <= n; ++p) {
        if (s.object_selected[size_t(p)])
            ++selected;
        else if (takes_part(p))
            any = true;
    }
    added_.clear();
    if (!any) return selected;
    added_.reserve(size_t(selected) + 16);
    selected = 0;
    // Asks takes_part a second time, so its answers must not change between the passes. With 2
    // selected and 4 taking part, added_ becomes {0, 1}.
    for (int32_t p = 1; p <= n; ++p) {
        if (s.object_selected[size_t(p)]) {
            added_.push_back(0);
        } else if (takes_part(p)) {
            s.object_selected[size_t(p)] = 1;
            added_.push_back(1);
        } else {
            continue;
        }
        ++selected;
    }
    return selected;
}

void TemporarySelection::release() {
    if (added_.empty()) return;
    ObjectStore& s = store;
    size_t k = 0;
    for (int32_t p = 1; p <= s.object_count && k < added_.size(); ++p) {
        if (!s.object_selected[size_t(p)]) continue;
        // k also advances past objects selected beforehand, which keeps the flags in step.
        if (added_[k++]) s.object_selected[size_t(p)] = 0;
    }
    added_.clear();
}

int32_t selection_rank(int32_t p) {
    if (p < 1 || p > store.object_count || !store.object_selected[size_t(p)]) return 0;
    int32_t rank = 0;
    for (int32_t q = 1; q <= p; ++q)
        if (store.object_selected[size_t(q)]) ++rank;
    return rank;
}

// Inverse of selection_rank(): with 2 and 5 selected, rank 2 gives 5 and rank 3 gives 0.
int32_t nth_selected_position(int32_t rank) {
    if (rank < 1) return 0;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (store.object_selected[size_t(p)] && --rank == 0) return p;
    return 0;
}

}  // namespace zk
