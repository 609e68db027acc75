#include "model/edits/step_tables.h"

#include <algorithm>
#include <vector>

#include "model/store/object_store.h"
#include "platform/diagnostics.h"

namespace zk {

namespace {

// What one step changed of the tables: the layers' entries it changed and
// the head, each as it stood before and after.
struct TableChange {
    int8_t step = 0;
    uint64_t image = 0;  // the serial of the image "before" was taken from
    std::vector<uint8_t> layers;
    std::vector<LayerSlot> before, after;
    TablesHead head_before, head_after;
};

struct TableHistory {
    std::vector<TableChange> changes;
    // Per step number, the serial of its beginning (0: none): a command
    // finds whether the current step was begun after it kept the tables.
    std::array<uint64_t, 128> step_begun{};
    uint64_t steps_begun = 0;
    uint64_t images = 0;
    TablesKept* newest_kept = nullptr;  // the list of images kept and not yet handed over
};

TableHistory& history() {
    static TableHistory h;
    return h;
}

size_t step_index(int8_t step) { return size_t(std::clamp<int>(step, 0, 127)); }

LayerSlot read_slot(size_t l) {
    const LayersPart& t = state.layers;
    LayerSlot s;
    s.name = t.layer_names[l];
    s.scale = t.layer_scales[l];
    s.visible = t.layer_visible[l];
    s.active_sub_layer = t.layer_active_sub_layer[l];
    s.sub_layer_display_mode = t.sub_layer_display_modes[l];
    s.protect = t.layer_protect[l];
    s.sub_visible = t.sub_layer_visible[l];
    for (size_t k = 0; k < s.sub_names.size(); ++k)
        if (!t.sub_layer_names[l][k].empty()) s.sub_names[k] = t.sub_layer_names[l][k];
    return s;
}

void write_slot(size_t l, const LayerSlot& s) {
    LayersPart& t = state.layers;
    t.layer_names[l] = s.name;
    t.layer_scales[l] = s.scale;
    t.layer_visible[l] = s.visible;
    t.layer_active_sub_layer[l] = s.active_sub_layer;
    t.sub_layer_display_modes[l] = s.sub_layer_display_mode;
    t.layer_protect[l] = s.protect;
    t.sub_layer_visible[l] = s.sub_visible;
    for (size_t k = 0; k < s.sub_names.size(); ++k) {
        std::string& to = t.sub_layer_names[l][k];
        if (!to.empty() || !s.sub_names[k].empty()) to = s.sub_names[k];
    }
}

TablesHead read_head() {
    TablesHead h;
    h.current_layer = state.layers.current_layer;
    h.current_sub_layer = state.layers.current_sub_layer;
    const SheetPart& s = state.sheet;
    h.sheet_width = s.sheet_width;
    h.sheet_height = s.sheet_height;
    h.sheet_origin_x = s.sheet_origin_x;
    h.sheet_origin_y = s.sheet_origin_y;
    h.drawing_scale = s.drawing_scale;
    h.display_unit = s.display_unit;
    h.display_unit_factor = s.display_unit_factor;
    h.display_unit_name = s.display_unit_name;
    return h;
}

// Writes what `to` holds where it differs from `other`: what the step did not
// change stays as the user has it now.
void write_head(const TablesHead& to, const TablesHead& other) {
    const auto put = [](auto& field, const auto& value, const auto& other_value) {
        if (value != other_value) field = value;
    };
    put(state.layers.current_layer, to.current_layer, other.current_layer);
    put(state.layers.current_sub_layer, to.current_sub_layer, other.current_sub_layer);
    SheetPart& s = state.sheet;
    put(s.sheet_width, to.sheet_width, other.sheet_width);
    put(s.sheet_height, to.sheet_height, other.sheet_height);
    put(s.sheet_origin_x, to.sheet_origin_x, other.sheet_origin_x);
    put(s.sheet_origin_y, to.sheet_origin_y, other.sheet_origin_y);
    put(s.drawing_scale, to.drawing_scale, other.drawing_scale);
    if (to.display_unit != other.display_unit || to.display_unit_factor != other.display_unit_factor ||
        to.display_unit_name != other.display_unit_name)
        set_unit(to.display_unit, to.display_unit_name, to.display_unit_factor);
}

// The current layer and sub-layer name entries in use: a layer put back or
// taken away by a step may leave them pointing at an empty slot.
void keep_current_layer_in_use() {
    LayersPart& t = state.layers;
    if (t.current_layer > layer_count) t.current_layer = 0;
    if (t.current_layer >= 1 && t.layer_names[t.current_layer].empty()) {
        uint8_t last = 0;
        for (int l = 1; l <= layer_count && !t.layer_names[size_t(l)].empty(); ++l) last = uint8_t(l);
        t.current_layer = std::min(t.current_layer, last);
        if (t.current_layer >= 1) t.current_sub_layer = std::max<uint8_t>(1, t.layer_active_sub_layer[t.current_layer]);
    }
    if (t.current_layer == 0) {
        t.current_sub_layer = 0;
        return;
    }
    const auto& subs = t.sub_layer_names[t.current_layer];
    if (t.current_sub_layer < 1 || t.current_sub_layer > sub_layer_count || subs[t.current_sub_layer].empty()) {
        uint8_t s = std::max<uint8_t>(1, t.layer_active_sub_layer[t.current_layer]);
        if (s > sub_layer_count || subs[s].empty()) s = 1;
        t.current_sub_layer = s;
    }
}

TableChange* change_of(int8_t step) {
    for (TableChange& c : history().changes)
        if (c.step == step) return &c;
    return nullptr;
}

void apply(const TableChange& c, bool to_before) {
    const std::vector<LayerSlot>& entries = to_before ? c.before : c.after;
    for (size_t i = 0; i < c.layers.size(); ++i) write_slot(c.layers[i], entries[i]);
    write_head(to_before ? c.head_before : c.head_after, to_before ? c.head_after : c.head_before);
    keep_current_layer_in_use();
}

// What changed from `image` to the tables as they stand is held by `step`;
// a change the step holds already is joined: each entry keeps the older of
// the two states it was known in before the step.
void hold_change(int8_t step, const DrawingTables& image, uint64_t image_serial) {
    TableChange next;
    next.step = step;
    next.image = image_serial;
    TableChange* held = change_of(step);
    // The image that is older tells how an entry stood before the step.
    const bool image_older = !held || image_serial < held->image;
    for (size_t l = 1; l <= size_t(layer_count); ++l) {
        const LayerSlot* before = &image.layers[l];
        if (held && !image_older) {
            const auto it = std::find(held->layers.begin(), held->layers.end(), uint8_t(l));
            if (it != held->layers.end()) before = &held->before[size_t(it - held->layers.begin())];
        }
        LayerSlot now = read_slot(l);
        if (now == *before) continue;
        next.layers.push_back(uint8_t(l));
        next.before.push_back(*before);
        next.after.push_back(std::move(now));
    }
    next.head_before = held && !image_older ? held->head_before : image.head;
    next.head_after = read_head();
    if (held) next.image = std::min(held->image, image_serial);
    const bool changed = !next.layers.empty() || next.head_before != next.head_after;
    std::vector<TableChange>& all = history().changes;
    // Its place, taken before the room is made: making room moves the entries.
    const std::ptrdiff_t held_at = held ? held - all.data() : -1;
    all.reserve(all.size() + 1);  // nothing is changed before it fits
    if (held_at >= 0) all.erase(all.begin() + held_at);
    if (changed) all.push_back(std::move(next));
}

}  // namespace

DrawingTables take_drawing_tables() {
    DrawingTables t;
    t.head = read_head();
    for (size_t l = 1; l <= size_t(layer_count); ++l) t.layers[l] = read_slot(l);
    return t;
}

void put_drawing_tables(const DrawingTables& tables) {
    for (size_t l = 1; l <= size_t(layer_count); ++l) write_slot(l, tables.layers[l]);
    const TablesHead& h = tables.head;
    state.layers.current_layer = h.current_layer;
    state.layers.current_sub_layer = h.current_sub_layer;
    SheetPart& s = state.sheet;
    s.sheet_width = h.sheet_width;
    s.sheet_height = h.sheet_height;
    s.sheet_origin_x = h.sheet_origin_x;
    s.sheet_origin_y = h.sheet_origin_y;
    s.drawing_scale = h.drawing_scale;
    set_unit(h.display_unit, h.display_unit_name, h.display_unit_factor);
}

TablesKept::TablesKept()
    : before_(std::make_unique<DrawingTables>(take_drawing_tables())),
      taken_(history().steps_begun),
      image_(++history().images) {
    TableHistory& h = history();
    older_ = h.newest_kept;
    if (older_) older_->newer_ = this;
    h.newest_kept = this;
}

TablesKept::~TablesKept() {
    if (!done_) {
        try {
            hold();
        } catch (...) {
            note_current_exception("undo: the tables' change");
        }
    }
    if (newer_) newer_->older_ = older_;
    else history().newest_kept = older_;
    if (older_) older_->newer_ = newer_;
}

void TablesKept::hold() {
    if (done_) return;
    done_ = true;
    const ObjectStore& s = store;
    const int8_t c = s.undo_step_current;
    const bool own_step = c >= 1 && c == s.undo_step_newest && history().step_begun[step_index(c)] > taken_;
    if (!own_step) {
        put_drawing_tables(*before_);
        return;
    }
    hold_change(c, *before_, image_);
}

void TablesKept::put_back() {
    done_ = true;
    put_drawing_tables(*before_);
}

void tables_step_begun(int8_t step) {
    TableHistory& h = history();
    std::erase_if(h.changes, [step](const TableChange& c) { return c.step >= step; });
    const size_t i = step_index(step);
    for (size_t k = i; k < h.step_begun.size(); ++k) h.step_begun[k] = 0;
    h.step_begun[i] = ++h.steps_begun;
}

void tables_steps_forgotten(int count) {
    TableHistory& h = history();
    std::erase_if(h.changes, [count](const TableChange& c) { return c.step <= count; });
    for (TableChange& c : h.changes) c.step = int8_t(c.step - count);
    const size_t n = h.step_begun.size();
    for (size_t k = 1; k < n; ++k) h.step_begun[k] = k + size_t(count) < n ? h.step_begun[k + size_t(count)] : 0;
}

void tables_step_abandoned(int8_t step) {
    TableHistory& h = history();
    if (const TableChange* c = change_of(step)) {
        apply(*c, true);
        std::erase_if(h.changes, [step](const TableChange& x) { return x.step == step; });
    }
    h.step_begun[step_index(step)] = 0;
}

void tables_step_taken_back(int8_t step) {
    TableHistory& h = history();
    const size_t at = step_index(step);
    const uint64_t begun = h.step_begun[at];
    tables_step_abandoned(step);
    if (begun == 0) return;
    // An image kept before the step began shows the tables as they stood
    // before it, unless a step begun in between is still in the history:
    // that one may have ended, and its change stays. (A step begun in
    // between and abandoned left the tables as they were.) The oldest such
    // image goes back: the commands that kept the later ones changed nothing
    // before them that is not part of this step.
    const auto spans_another_step = [&h, at, begun](uint64_t taken) {
        for (size_t i = 1; i < h.step_begun.size(); ++i)
            if (i != at && h.step_begun[i] > taken && h.step_begun[i] < begun) return true;
        return false;
    };
    const TablesKept* before = nullptr;
    for (const TablesKept* k = h.newest_kept; k != nullptr; k = k->older_)
        if (!k->done_ && k->taken_ < begun && !spans_another_step(k->taken_)) before = k;
    if (before) put_drawing_tables(*before->before_);
}

void tables_step_undone(int8_t step) {
    if (const TableChange* c = change_of(step)) apply(*c, true);
}

void tables_step_redone(int8_t step) {
    if (const TableChange* c = change_of(step)) apply(*c, false);
}

void forget_table_changes() {
    TableHistory& h = history();
    // The memory goes with the drawing whose history it held.
    std::vector<TableChange>().swap(h.changes);
    h.step_begun.fill(0);
}

int table_changes_held() { return int(history().changes.size()); }

}  // namespace zk
