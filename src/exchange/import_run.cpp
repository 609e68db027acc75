#include "exchange/import_run.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QByteArray>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "files/drawing_file_hooks.h"
#include "files/load_session.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "model/settings/message_texts.h"
#include "model/state/services.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "model/store/record_visit.h"
#include "platform/codepage.h"
#include "platform/diagnostics.h"
#include "platform/message.h"
#include "platform/picture.h"
#include "render/text_rendering.h"

namespace zk {

// ---- the run ----------------------------------------------------------------------

ImportRun::ImportRun(const std::string& status)
    : merging_(state.ops.insert_mode != 0),
      layer_after_(state.layers.current_layer),
      sub_layer_after_(state.layers.current_sub_layer),
      saved_group_name_(state.attributes.next_group_name),
      saved_measure_text_(state.tool.measure_text) {
    state.ops.load_failed = 0;
    state.ops.load_discard_rest = 0;
    state.ops.load_discard_all = 0;
    state.ops.escape_key_down = 0;
    call_hook(drawing_file_hooks.status_text, status);
    call_hook(drawing_file_hooks.progress, 0, 0, true);
    call_hook(drawing_file_hooks.process_events);
}

ImportRun::~ImportRun() {
    // The scope closes first: it marks the drawing and asks for the redraw
    // of what was read, or, after an exception, takes the step back.
    scope_.reset();
    state.attributes.next_group_name.swap(saved_group_name_);
    state.tool.measure_text.swap(saved_measure_text_);
    state.layers.current_layer = layer_after_;
    state.layers.current_sub_layer = sub_layer_after_;
    store.point_count = 0;
    if (state.ops.load_discard_all) state.ops.load_failed = 1;
    // Run while a failure may be passing: what fails here is recorded; the
    // flags go back with their guards however this ends.
    try {
        deselect_all_quiet();
        state.selection.something_selected = 0;
        call_hook(drawing_file_hooks.status_text, std::string());
        call_hook(drawing_file_hooks.progress, 0, store.object_count, false);
    } catch (...) {
        note_current_exception("import: end of the run");
    }
}

void ImportRun::begin_objects() {
    if (scope_) return;
    // Opening starts a fresh history; a merge adds one step to the user's.
    if (!merging_) reset_undo_history();
    scope_.emplace(EditKind::new_objects);
    // Every reader leaves out what lies beyond the range itself, and says
    // how much; a CAD drawing is placed only after the run.
    scope_->range_kept_by_caller();
    first_new_ = store.object_count + 1;
}

void ImportRun::stamp(int32_t position) {
    if (position <= 0) return;
    set_object_step(position, store.undo_step_current);
    set_object_prev_step(position, 0);
}

void ImportRun::progress(size_t position, size_t size) { show_load_progress(position, size, last_percent_); }

// Each object widens the box of the innermost group open when it was made,
// measured in the unit view like every group box of the store; the group
// markers themselves have no extent. Every position is measured once in a
// run, so deep nesting costs no more than flat groups.
void ImportRun::measure_new_objects() {
    const int32_t last = store.object_count;
    if (group_boxes_.any_open()) {
        const ViewTransform view = unit_view();
        for (int32_t p = measured_up_to_ + 1; p <= last; ++p) {
            if (!is_object_live(p)) continue;
            const TObjectKind kind = get_object_kind(p);
            if (kind != kind_group_start && kind != kind_group_end) group_boxes_.add(view, p);
        }
    }
    measured_up_to_ = last;
}

int32_t ImportRun::group_start(const TBox& box, const std::string& name) {
    measure_new_objects();
    state.selection.selection_box = box;
    state.attributes.next_group_name = name;
    // Stamped and counted open before anything else may fail: a failure
    // then takes it back with the step, or closes it.
    group_boxes_.make_room();
    const int32_t p = insert_group_start(attributes.layer, attributes.sub_layer);
    stamp(p);
    ++depth_;
    group_boxes_.open(p);
    measured_up_to_ = p;
    return p;
}

// Without recompute_box the start keeps the box the file gave; the members
// still count in the groups around it.
int32_t ImportRun::group_end(bool recompute_box) {
    if (depth_ <= 0) return 0;
    measure_new_objects();
    const int32_t p = insert_group_end();
    stamp(p);
    --depth_;
    measured_up_to_ = p;
    const TBox box = group_boxes_.close(recompute_box);
    // The selection box holds the new box afterwards, as after a group box update.
    if (recompute_box) state.selection.selection_box = box;
    return p;
}

void ImportRun::close_open_groups() {
    while (depth_ > 0) group_end(true);
}

void ImportRun::discard_objects() {
    if (!scope_ || discarded_) return;
    scope_->abandon();
    discarded_ = true;
    depth_ = 0;
    group_boxes_ = GroupBoxes{};
}

ImportOutcome ImportRun::finish(bool defect, const std::string& defect_message, MessageKind kind) {
    store.point_count = 0;
    if (state.ops.load_discard_all) {
        discard_objects();
        return ImportOutcome::discarded;
    }
    close_open_groups();
    name_layers_in_use();
    if (!defect) return ImportOutcome::read;
    state.ops.load_failed = 1;
    show_message(defect_message, kind);
    return ImportOutcome::damaged;
}

ImportOutcome read_import_file(const std::string& path,
                               const std::function<ImportOutcome(std::string_view bytes, const std::string& folder)>& read) {
    QFile file(to_qstring(path));
    if (!file.open(QIODevice::ReadOnly)) {
        state.ops.load_failed = 1;
        show_message(msg_not_a_drawing, MessageKind::Error);
        return ImportOutcome::not_this_format;
    }
    const QByteArray bytes = file.readAll();
    return read(std::string_view(bytes.constData(), size_t(bytes.size())), from_qstring(QFileInfo(file).absolutePath()));
}

void ImportRun::keep_layers(uint8_t layer, uint8_t sub_layer) {
    layer_after_ = layer;
    sub_layer_after_ = sub_layer;
}

void ImportRun::name_layers_in_use() {
    if (!scope_ || discarded_) return;
    const int32_t first = std::max(first_new_, 1);
    LayersPart& t = state.layers;
    // What the objects from before the run occupy, and what the new ones use.
    std::array<bool, layer_count + 1> occupied{}, used{};
    std::array<std::array<bool, sub_layer_count + 1>, layer_count + 1> sub_occupied{}, sub_used{};
    auto layers_of = [](int32_t p, uint8_t& l, uint8_t& s) {
        if (!is_object_live(p) || get_object_kind(p) == kind_group_end) return false;
        l = get_object_layer(p);
        s = get_object_sub_layer(p);
        return l >= 1 && l <= layer_count && s >= 1 && s <= sub_layer_count;
    };
    uint8_t l = 0, s = 0;
    for (int32_t p = 1; p < first; ++p) {
        if (!layers_of(p, l, s)) continue;
        occupied[l] = true;
        sub_occupied[l][s] = true;
    }
    for (int32_t p = first; p <= store.object_count; ++p)
        if (layers_of(p, l, s)) used[l] = true;

    // A layer the new objects lie on without a name takes the lowest number
    // without a name (and without objects of the drawing): the named layers
    // stay a run without gaps, which every drawing file keeps as it is.
    std::array<uint8_t, layer_count + 1> layer_to{};
    for (int from = 1; from <= layer_count; ++from) {
        if (!used[size_t(from)] || !t.layer_names[size_t(from)].empty()) continue;
        int to = 1;
        while (to < from && !(t.layer_names[size_t(to)].empty() && !occupied[size_t(to)])) ++to;
        layer_to[size_t(from)] = uint8_t(to);
        t.layer_names[size_t(to)] = system_texts.text_layer_prefix + std::to_string(to);
        t.layer_visible[size_t(to)] = 1;
    }
    for (int32_t p = first; p <= store.object_count; ++p) {
        if (!layers_of(p, l, s)) continue;
        if (const uint8_t to = layer_to[l]; to != 0 && to != l) visit_record(p, [to](auto& r) { r.layer = to; });
        sub_used[get_object_layer(p)][s] = true;
    }
    if (layer_to[layer_after_ <= layer_count ? layer_after_ : 0] != 0) layer_after_ = layer_to[layer_after_];

    // The same for the sub-layers within each layer.
    std::array<std::array<uint8_t, sub_layer_count + 1>, layer_count + 1> sub_to{};
    bool any_sub_moved = false;
    for (int layer = 1; layer <= layer_count; ++layer) {
        for (int from = 1; from <= sub_layer_count; ++from) {
            std::string& name = t.sub_layer_names[size_t(layer)][size_t(from)];
            if (!sub_used[size_t(layer)][size_t(from)] || !name.empty()) continue;
            int to = 1;
            while (to < from && !(t.sub_layer_names[size_t(layer)][size_t(to)].empty() &&
                                  !sub_occupied[size_t(layer)][size_t(to)]))
                ++to;
            sub_to[size_t(layer)][size_t(from)] = uint8_t(to);
            any_sub_moved = any_sub_moved || to != from;
            t.sub_layer_names[size_t(layer)][size_t(to)] = system_texts.text_sub_layer_prefix + std::to_string(to);
            t.sub_layer_visible[size_t(layer)][size_t(to)] = 1;
        }
    }
    if (!any_sub_moved) return;
    for (int32_t p = first; p <= store.object_count; ++p) {
        if (!layers_of(p, l, s)) continue;
        if (const uint8_t to = sub_to[l][s]; to != 0 && to != s) visit_record(p, [to](auto& r) { r.sub_layer = to; });
    }
    if (layer_after_ >= 1 && layer_after_ <= layer_count && sub_layer_after_ >= 1 &&
        sub_layer_after_ <= sub_layer_count && sub_to[layer_after_][sub_layer_after_] != 0)
        sub_layer_after_ = sub_to[layer_after_][sub_layer_after_];
}

// ---- sheet and layers -------------------------------------------------------------------

void place_sheet(int64_t width, int64_t height) {
    const int32_t w = int32_t(std::clamp<int64_t>(width, 1, 32767));
    const int32_t h = int32_t(std::clamp<int64_t>(height, 1, 32767));
    SheetPart& s = state.sheet;
    s.sheet_width = w;
    s.sheet_height = h;
    s.sheet_origin_x = int32_t(std::nearbyint(state.view.drawing_space_width / 2.0 - w / 2.0));
    s.sheet_origin_y = int32_t(std::nearbyint(state.view.drawing_space_height / 2.0 - h / 2.0));
    s.user_origin_x = s.sheet_origin_x + 20;
    s.user_origin_y = s.sheet_origin_y + s.sheet_height - 20;
    state.snap.grid_origin_x = s.user_origin_x;
    state.snap.grid_origin_y = s.user_origin_y;
    set_current_view(current_view().zoom, {0, 0});
}

bool name_layer(int l, const std::string& name, bool merging) {
    if (l < 1 || l > layer_count) return false;
    std::string& n = state.layers.layer_names[size_t(l)];
    if (merging && !n.empty()) return false;
    n = name;
    return true;
}

bool name_sub_layer(int l, int s, const std::string& name, bool merging) {
    if (l < 1 || l > layer_count || s < 1 || s > sub_layer_count) return false;
    std::string& n = state.layers.sub_layer_names[size_t(l)][size_t(s)];
    if (merging && !n.empty()) return false;
    n = name;
    return true;
}

// ---- texts and pictures -------------------------------------------------------------------

int32_t flowing_text_box_width(int n, const std::string& font_name, double height, double angle,
                               double font_factor, double stretch) {
    const double size = std::nearbyint(font_factor * height * 100.0);
    if (!std::isfinite(size) || !std::isfinite(angle)) return 0;
    const int32_t font_size = int32_t(std::clamp(size, 1.0, 1e6));
    const int32_t angle_tenths = int32_t(std::nearbyint(std::fmod(std::nearbyint(angle), 360.0))) * 10;
    Canvas& canvas = measuring_canvas();
    int32_t widest = 0;
    for (int i = 1; i <= n && i < text_buffer_lines; ++i)
        widest = std::max(widest, measure_styled_text_line(canvas, i, font_name, font_size, angle_tenths));
    return int32_t(std::nearbyint(std::nearbyint(double(widest) * stretch) / 100.0));
}

std::string carriage_returns_text(int32_t texts) {
    if (texts <= 0) return {};
    if (texts == 1)
        return "Aus 1 Text wurde das Steuerzeichen CR (Wagenrücklauf) entfernt, das ein Fließtext nicht enthalten "
               "kann.";
    return "Aus " + grouped_count(texts) +
           " Texten wurde das Steuerzeichen CR (Wagenrücklauf) entfernt, das ein Fließtext nicht enthalten kann.";
}

bool take_out_carriage_returns(std::string& line, std::string* styles, bool paragraph_end) {
    const size_t kept_end = paragraph_end && !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
    if (line.find('\r') >= kept_end) return false;
    std::string out, out_styles;
    out.reserve(line.size());
    size_t index = 0;  // the character's number
    for (size_t i = 0; i < line.size(); ++index) {
        const size_t n = std::min(utf8_sequence_length(static_cast<unsigned char>(line[i])), line.size() - i);
        const bool taken = line[i] == '\r' && i < kept_end;
        if (!taken) {
            out.append(line, i, n);
            if (styles && index < styles->size()) out_styles += (*styles)[index];
        }
        i += n;
    }
    line = std::move(out);
    if (styles) *styles = std::move(out_styles);
    return true;
}

std::string load_picture_file(const std::string& path) {
    QFile file(to_qstring(path));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    const std::string data(bytes.constData(), size_t(bytes.size()));
    if (QFileInfo(file).suffix().toUpper() == "PNG") {
        return decode_picture(data).isNull() ? std::string() : data;
    }
    QImage image;
    if (!image.loadFromData(bytes, "BMP")) return {};
    return encode_png(image);
}

}  // namespace zk
