#include "model/edits/duplicate_search.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "model/edits/edit_progress.h"
#include "model/edits/undo.h"
#include "model/selection/closed_objects.h"
#include "model/selection/selection.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/message.h"

namespace zk {

namespace {

struct SearchTexts {
    const char* status;
    const char* none;
    const char* one;
    const char* many_start;
    const char* many_end;
};

const SearchTexts line_texts = {
    "Doppelte Linien suchen...",
    "Es wurden keine doppelte Linien gefunden",
    "Es wurde eine doppelte Linie gefunden. Soll diese Linie gelöscht werden?",
    "Es wurden ",
    " doppelte Linien gefunden. Sollen diese Linien nun gelöscht werden?",
};

const SearchTexts circle_texts = {
    "Doppelte Kreise und Ellipsen suchen...",
    "Es wurden keine doppelte Objekte gefunden",
    "Es wurde ein doppeltes Objekt gefunden. Soll dieses Objekt gelöscht werden?",
    "Es wurden ",
    " doppelte Objekte gefunden. Sollen diese Objekte nun gelöscht werden?",
};

bool in_scope(int32_t p, uint8_t scope) {
    switch (scope) {
        case duplicate_scope_layer: return get_object_layer(p) == state.layers.current_layer;
        case duplicate_scope_sub_layer:
            return get_object_layer(p) == state.layers.current_layer && get_object_sub_layer(p) == state.layers.current_sub_layer;
        default: return true;
    }
}

// A line's end points in a fixed order, so that a line and its reverse
// share one key.
struct LineKey {
    double ax, ay, bx, by;
    int8_t style;
    int32_t position;
    bool closed = false;
    auto value() const { return std::tie(style, ax, ay, bx, by); }
};

struct ArcKey {
    double cx, cy, rx, ry;
    float start, end, rotation;
    int8_t style;
    int32_t position;
    bool closed = false;
    auto value() const { return std::tie(style, cx, cy, rx, ry, start, end, rotation); }
};

// Equal objects sort next to each other, the lowest first: all of a run but
// its last (the highest in the drawing order) are duplicates and get
// selected. A closed one (on a closed layer, or in a group that holds a
// closed member) is never offered: it is the one kept of its run. Comparing
// whole sets at once keeps the search at n log n.
template <class Key>
int32_t select_duplicates(std::vector<Key>& keys) {
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.value() != b.value()) return a.value() < b.value();
        return a.position < b.position;
    });
    int32_t found = 0;
    for (size_t i = 0; i < keys.size();) {
        size_t end = i + 1;
        bool closed = keys[i].closed;
        for (; end < keys.size() && keys[end].value() == keys[i].value(); ++end) closed = closed || keys[end].closed;
        for (size_t k = i; k < end; ++k) {
            if (keys[k].closed || (!closed && k + 1 == end)) continue;
            set_object_selected(keys[k].position, 1);
            ++found;
        }
        i = end;
    }
    return found;
}

// Reports the number found and deletes on "Ja". Either way nothing stays
// selected afterwards.
void report(int32_t found, const SearchTexts& texts) {
    if (found == 0) {
        show_message(texts.none, MessageKind::Information, MessageButtons::Ok);
        return;
    }
    const std::string question = found == 1 ? std::string(texts.one)
                                             : texts.many_start + std::to_string(found) + texts.many_end;
    if (show_message(question, MessageKind::Confirmation, MessageButtons::YesNo) == MessageResult::Yes) {
        state.selection.something_selected = 1;
        delete_selection_undoably();
        deselect_all_quiet();
        call_hook(services.redraw);
    } else {
        deselect_all_quiet();
    }
    state.selection.something_selected = 0;
}

// The search's opening: the selection and its frame go. False for an empty
// drawing, which gets no message.
bool open_search() {
    deselect_all();
    call_hook(services.erase_selection_frame);
    return store.object_count > 0;
}

}  // namespace

int32_t find_duplicate_lines(uint8_t scope) {
    if (!open_search()) return 0;
    int32_t found = 0;
    {
        EditProgress progress(line_texts.status);
        const int32_t count = store.object_count;
        std::vector<LineKey> keys;
        // What the delete would let go of is not offered either.
        const std::vector<uint8_t> closed = closed_to_edits();
        for (int32_t p = 1; p <= count; ++p) {
            progress.update(p, count);
            if (get_object_kind(p) != kind_line || !is_object_live(p) || !in_scope(p, scope)) continue;
            const TLineData* r = record_at<TLineData>(p);
            if (!r || r->line_style >= 40) continue;
            LineKey key{r->x1, r->y1, r->x2, r->y2, r->line_style, p};
            if (std::tie(key.bx, key.by) < std::tie(key.ax, key.ay)) {
                std::swap(key.ax, key.bx);
                std::swap(key.ay, key.by);
            }
            key.closed = !closed.empty() && closed[size_t(p)];
            keys.push_back(key);
        }
        found = select_duplicates(keys);
    }
    report(found, line_texts);
    return found;
}

int32_t find_duplicate_circles(uint8_t scope) {
    if (!open_search()) return 0;
    int32_t found = 0;
    {
        EditProgress progress(circle_texts.status);
        const int32_t count = store.object_count;
        std::vector<ArcKey> keys;
        // What the delete would let go of is not offered either.
        const std::vector<uint8_t> closed = closed_to_edits();
        for (int32_t p = 1; p <= count; ++p) {
            progress.update(p, count);
            if (get_object_kind(p) != kind_arc || !is_object_live(p) || is_object_selected(p) || !in_scope(p, scope))
                continue;
            const tbogendaten* r = record_at<tbogendaten>(p);
            if (!r) continue;
            keys.push_back({r->centre_x, r->centre_y, r->radius_x, r->radius_y, r->start_angle, r->end_angle,
                            r->rotation, r->line_style, p, !closed.empty() && closed[size_t(p)]});
        }
        found = select_duplicates(keys);
    }
    report(found, circle_texts);
    return found;
}

}  // namespace zk
