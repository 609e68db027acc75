/*
 * Appends copies of the selected objects to the store, once in place, in a row or in a grid. The
 * work rests on append_copies, which moves the selection from the sources to their copies, so that
 * the next round can copy the copies. The row and grid edits therefore save the selection before
 * they start and restore it afterwards. They find the new objects as the positions past the old
 * object count, and abandon their scope when nothing could be copied.
 */
#include "model/edits/copy_edits.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "model/edits/creators.h"
#include "model/edits/edit_progress.h"
#include "model/edits/edit_scope.h"
#include "model/edits/transform_edits.h"
#include "model/selection/selection.h"
#include "model/settings/message_texts.h"
#include "model/state/state.h"
#include "model/store/object_store.h"

namespace zk {

namespace {

// Does nothing when first is greater than last, which is the range left after a round that made no
// copies.
void offset_range(int32_t first, int32_t last, double dx, double dy) {
    for (int32_t p = first; p <= last; ++p) move_object(p, dx, dy);
}

}  // namespace

int32_t append_object_copy(int32_t p) {
    if (p < 1 || p > store.object_count) return 0;
    const TObjectKind k = get_object_kind(p);
    if (k == kind_bitmap) return copy_picture_object(p);
    if (!is_valid_kind(k)) return 0;
    // The record first: a failed copy leaves no position without its record.
    const int32_t slot = clone_object_record(p);
    // A group end is the one kind that may go without a record; for the others slot 0 means the
    // copy failed.
    if (slot == 0 && k != kind_group_end) return 0;
    int32_t q = 0;
    try {
        q = insert_position(k);
    } catch (...) {
        // The positions could not grow: the record copied for it goes again.
        if (slot != 0) free_record_slot(k, slot);
        throw;
    }
    store.object_record_index[size_t(q)] = slot;
    // The record is looked up through the new position, so this must follow the assignment above.
    // Only the copy loses its hatch, border and texture, and only when its line style is not
    // negative.
    if (k == kind_spline) {
        Tpolygondaten* r = record_at<Tpolygondaten>(q);
        if (r && r->line_style >= 0) {
            r->hatch_name.clear();
            r->border = 0;
            r->border_colour = 0;
            r->texture = 0;
        }
    }
    return q;
}

namespace {

// Copies of the selected objects among positions first..last; the number made.
int32_t append_copies(int32_t first, int32_t last) {
    // The caller fixes last before the call, so the copies added behind it are not walked and
    // copied again. A source is deselected even when its copy fails.
    int32_t made = 0;
    for (int32_t p = first; p <= last; ++p) {
        if (!is_object_selected(p)) continue;
        const int32_t q = append_object_copy(p);
        set_object_selected(p, 0);
        if (q == 0) continue;
        set_object_selected(q, 1);
        stamp_new_object(q);
        ++made;
    }
    if (made > 0) state.selection.something_selected = 1;
    return made;
}

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

}  // namespace

int32_t copy_picture_object(int32_t position) {
    if (position < 1 || position > store.object_count || get_object_kind(position) != kind_bitmap) return 0;
    const TBitmapData* source = record_at<TBitmapData>(position);
    if (!source) return 0;
    TBitmapData copy;
    copy.corner_a = source->corner_a;
    copy.corner_b = source->corner_b;
    copy.corner_c = source->corner_c;
    copy.png_data = source->png_data;
    copy.sub_layer = source->sub_layer;
    copy.layer = source->layer;
    copy.mode = source->mode;
    // The table may grow while a slot is found: the source is read before.
    const int32_t slot = find_free_slot(store.bitmap_records, 1);
    const int32_t q = insert_position(kind_bitmap);
    // The slot is filled only after the position exists, so an exception from insert_position
    // leaves no record without an object.
    store.bitmap_records.emplace(slot) = std::move(copy);
    store.object_record_index[size_t(q)] = slot;
    return q;
}

int32_t append_copies_of_selection() { return append_copies(1, store.object_count); }

void duplicate_selection() {
    if (!anything_selected()) return;
    EditScope scope(EditKind::new_objects, true, Tables::untouched, Gather::selection);
    // The copies lie exactly on their sources and stay selected in their place, ready to be moved.
    if (!scope.abandoned() && append_copies_of_selection() == 0) scope.abandon();
}

void copy_selection_linear(int32_t count, double dx, double dy) {
    // Tests the offset of the farthest copy, so a step that is finite by itself but overflows
    // after count rounds is refused.
    if (count < 1 || !finite(dx * count, dy * count) || !anything_selected()) return;
    EditScope scope(EditKind::new_objects, true, Tables::untouched, Gather::selection);
    if (scope.abandoned()) return;
    save_selection();
    // A request left over from an earlier operation would otherwise end the loop after the first
    // copy.
    state.ops.abort_requested = 0;
    EditProgress progress(system_texts.progress_multi_copy_linear);
    // Each copy is made from the one before, so only the last copies are walked.
    int32_t first = 1, last = store.object_count;
    for (int32_t k = 1; k <= count; ++k) {
        progress.update(k, count);
        const int32_t before = store.object_count;
        if (append_copies(first, last) == 0) {
            if (k == 1) scope.abandon();  // nothing that could be copied
            break;
        }
        first = before + 1;
        last = store.object_count;
        // One step is enough because the objects copied were already moved: with dx = 10 the
        // copies end up at 10, 20 and 30.
        offset_range(first, last, dx, dy);
        // Tested after the copies have been moved, so stopping leaves complete copies in place and
        // none lying on its source.
        if (state.ops.abort_requested) break;
    }
    progress.close();
    restore_selection();
}

void copy_selection_matrix(int32_t x_count, int32_t y_count, double dx, double dy) {
    if (x_count < 0 || y_count < 0 || (x_count == 0 && y_count == 0) || !finite(dx * x_count, dy * y_count) ||
        !finite(dx, dy) || !anything_selected())
        return;
    EditScope scope(EditKind::new_objects, true, Tables::untouched, Gather::selection);
    if (scope.abandoned()) return;
    save_selection();
    state.ops.abort_requested = 0;
    EditProgress progress(system_texts.progress_multi_copy_matrix);
    const int32_t sources = store.object_count;
    // Every set but the source counts, so the gauge reaches 100 with the last one.
    const double total = (double(x_count) + 1) * (double(y_count) + 1) - 1;
    double done = 0;
    for (int32_t r = 0; r <= y_count && !state.ops.abort_requested; ++r) {
        int32_t first = 1, last = sources;
        if (r > 0) {
            progress.update(++done, total);
            const int32_t before = store.object_count;
            // Each further row starts from the original objects, so its offset is the full r * dy;
            // the columns then go from copy to copy by dx alone. The source itself is the first
            // set of row 0.
            append_copies(first, last);
            first = before + 1;
            last = store.object_count;
            offset_range(first, last, 0, r * dy);
        }
        for (int32_t c = 1; c <= x_count && !state.ops.abort_requested; ++c) {
            progress.update(++done, total);
            const int32_t before = store.object_count;
            if (append_copies(first, last) == 0) break;
            first = before + 1;
            last = store.object_count;
            offset_range(first, last, dx, 0);
        }
        // The row left its last copies selected. The next row copies from positions 1 to sources
        // and needs the original objects selected again.
        restore_selection();
    }
    progress.close();
    if (store.object_count == sources) scope.abandon();  // nothing that could be copied
}

}  // namespace zk
