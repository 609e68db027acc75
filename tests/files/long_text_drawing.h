#pragma once
// A drawing whose long text keeps its rest in an addition before its own
// record, between plain records: a line, the long text, a short text, a
// line. And what a reading brought in, in the store's order.

#include <string>
#include <vector>

#include "creator_attributes.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"

namespace zk::test {

// 250 letters fit in the text's field; the six Cyrillic letters (seven
// bytes each in the file) go on in the addition.
inline const std::string long_text_head(250, 'a');
inline const std::string long_text = long_text_head + "ЖЖЖЖЖЖ";

// The four objects in one step, selected. The drawing is the caller's. The
// last line differs from the text before it in colour, pen and line style:
// the records that set them stand between the two.
inline void make_long_text_objects() {
    begin_undo_step();
    stamp_new_object(add_line_object(current_in(0), 4800, 4800, 4900, 4800));
    stamp_new_object(add_text_object(current_in(0), long_text, "Arial", 4800, 4900, 3.5f, 0, 0, {}));
    stamp_new_object(add_text_object(current_in(0), "Kurz", "Arial", 4800, 4950, 3.5f, 0, 0, {}));
    NewObjectAttributes last = current_in(0xFF0000);
    last.pen = 7;
    last.line_style = 3;
    stamp_new_object(add_line_object(last, 4800, 4850, 4900, 4850));
    end_undo_step(store.undo_step_current);
    select_all();
}

// The live objects from position `from` on: a line as "Linie", a text as
// its text, a flowing text as its lines (a reader may make one of a text).
inline std::vector<std::string> contents_from(int32_t from = 1) {
    std::vector<std::string> out;
    for (int32_t p = from; p <= store.object_count; ++p) {
        if (!is_object_live(p)) continue;
        const TObjectKind kind = get_object_kind(p);
        if (kind == kind_text) {
            out.push_back(record_at<Ttextdaten>(p)->text);
        } else if (kind == kind_flowing_text) {
            const auto* r = record_at<Tfliestextdaten>(p);
            std::string lines;
            for (int k = 1; k <= r->count; ++k) lines += (k > 1 ? "\n" : "") + std::string(r->line(k));
            out.push_back(lines);
        } else if (kind == kind_line) {
            out.push_back("Linie");
        } else {
            out.push_back("Art " + std::to_string(int(kind)));
        }
    }
    return out;
}

}  // namespace zk::test
