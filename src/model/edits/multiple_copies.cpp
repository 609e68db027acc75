/*
 * Makes a ring of copies step by step: each pass copies the current selection, which is then the
 * copy before it, and turns or moves the new objects by one further angle. The sources are saved
 * before the first pass and selected again after the last.
 */
#include "model/edits/multiple_copies.h"

#include <cmath>

#include "model/edits/copy_edits.h"
#include "model/edits/edit_progress.h"
#include "model/edits/edit_scope.h"
#include "model/edits/rotate_mirror.h"
#include "model/edits/transform_edits.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/settings/message_texts.h"
#include "model/state/state.h"
#include "model/store/object_store.h"

namespace zk {

void copy_selection_radial(int32_t count, double angle, double cx, double cy, bool rotate) {
    // Written as !(angle > 0) so that NaN is refused too.
    if (count < 1 || !(angle > 0) || !std::isfinite(angle) || !std::isfinite(cx) || !std::isfinite(cy) ||
        !anything_selected())
        return;
    EditScope scope(EditKind::new_objects, true, Tables::untouched, Gather::selection);
    if (scope.abandoned()) return;
    // Saved only after the scope has let go of closed objects, so the restore does not bring them
    // back.
    save_selection();
    // A stop left over from an earlier run would end this one after its first copy.
    state.ops.abort_requested = 0;
    EditProgress progress(rotate ? system_texts.progress_multi_copy_rotation
                                 : system_texts.progress_multi_copy_radial);
    const TTurn turn = make_turn(cx, cy, angle);
    for (int32_t k = 1; k <= count; ++k) {
        progress.update(k, count);
        const int32_t made = append_copies_of_selection();
        if (made == 0) {
            // On a later pass the copies already made stay in the step.
            if (k == 1) scope.abandon();  // nothing that could be copied
            break;
        }
        compute_selection_extents();
        const TBox& b = state.selection.selection_box;
        const double mx = (b.min_x + b.max_x) / 2, my = (b.min_y + b.max_y) / 2;
        // A centre within a thousandth of a unit of the turning centre cannot go round it.
        const bool on_centre = std::fabs(mx - cx) < 1e-3 && std::fabs(my - cy) < 1e-3;
        if (rotate || on_centre) {
            // One angle, not k times it, since the turns add up: at 30 degrees the third copy
            // stands at 90.
            rotate_selection(cx, cy, angle);
        } else {
            double tx = mx, ty = my;
            turn_point(turn, tx, ty);
            // New copies lie at the end of the store: with 12 objects and 3 made, positions 10 to
            // 12.
            for (int32_t p = store.object_count - made + 1; p <= store.object_count; ++p)
                move_object(p, tx - mx, ty - my);
        }
        compute_selection_extents();
        // Tested once the copy is in place, so a stop leaves none lying on its source.
        if (state.ops.abort_requested) break;
    }
    progress.close();
    restore_selection();
    compute_selection_extents();
}

}  // namespace zk
