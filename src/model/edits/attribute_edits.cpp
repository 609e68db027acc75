#include "model/edits/attribute_edits.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "model/edits/edit_scope.h"
#include "model/geometry/view_transform.h"
#include "model/selection/selection.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "model/store/record_visit.h"

namespace zk {

AttributeEditState attribute_edit_state;

AttributeEditBatch::AttributeEditBatch(Content content)
    : scope_(std::make_unique<EditScope>(EditKind::in_place)),
      suppressed_before_(attribute_edit_state.suppress_undo_snapshot),
      changed_(content == with_direct_changes),
      changes_before_(state.document.store_change_count) {
    attribute_edit_state.suppress_undo_snapshot = 1;
}

AttributeEditBatch::~AttributeEditBatch() {
    attribute_edit_state.suppress_undo_snapshot = suppressed_before_;
    // Every edit that changed something inside the batch closed a scope of
    // its own, which counted the change.
    if (!changed_ && state.document.store_change_count == changes_before_) scope_->abandon();
    scope_.reset();
}

namespace {

enum class Step { unless_batch, always };
enum class Finish { repaint_selection, none };

// Writes `value` into `field` when `write`; whether it differs.
template <class F, class V>
bool assign(F& field, const V& value, bool write) {
    if (field == F(value)) return false;
    if (write) field = F(value);
    return true;
}

template <class T, class... U>
constexpr bool is_one_of = (std::is_same_v<T, U> || ...);

template <class T>
constexpr bool is_shape_record = is_one_of<T, tbogendaten, Tpolygondaten, Tbezierdaten>;

template <class R>
using record_type = std::remove_cvref_t<R>;

bool is_gradient(int32_t p) { return get_object_kind(p) == kind_gradient; }
bool pen_not_negative(uint8_t pen) { return pen < 128; }

// The walk of every edit: first only asks whether any selected object would
// change (visit(p, false)); only then opens the undo step and writes
// (visit(p, true)). The positions move when the step keeps its copies, so
// the second walk finds the selection anew.
template <class Visit>
bool edit_selection(Step step, Finish finish, Visit visit, Tables tables = Tables::untouched,
                    Gather gather = Gather::by_kind) {
    bool any = false;
    for (int32_t p = 1; p <= store.object_count && !any; ++p)
        if (is_object_selected(p) && visit(p, false)) any = true;
    if (!any) return false;
    // Inside a batch (or an open object dialog) the edit joins the step
    // opened there, whose close redraws.
    const bool own_step = step == Step::always || !attribute_edit_state.suppress_undo_snapshot;
    EditScope scope(own_step ? EditKind::in_place : EditKind::no_step, own_step, tables, gather);
    // Everything it would have changed is closed: nothing changes.
    if (scope.abandoned()) return false;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_selected(p)) visit(p, true);
    if (finish == Finish::repaint_selection) {
        // The redraw that closes the edit takes the crosshair away with the
        // rest of the surface marks.
        state.view.crosshair_pos = {-1, -1};
        set_repaint_rect_to_selection_box();
        state.view.partial_redraw_pending = 1;
    }
    return true;
}

// Three-decimal comparison of heights (a float 1.8 is 1.8).
double round3(double v) { return std::round(v * 1000) / 1000; }

}  // namespace

// ---- attributes of lines and shapes

bool apply_pen_to_selection(uint8_t pen) {
    return edit_selection(Step::unless_batch, Finish::repaint_selection, [&](int32_t p, bool write) {
        bool changed = false;
        visit_record(p, [&](auto& r) {
            using T = record_type<decltype(r)>;
            if constexpr (std::is_same_v<T, TLineData>) {
                if (!is_guide_line(p)) changed = assign(r.pen, pen, write);
            } else if constexpr (is_shape_record<T>) {
                if (!is_gradient(p) && pen_not_negative(r.pen)) changed = assign(r.pen, pen, write);
            }
        });
        return changed;
    });
}

bool apply_line_style_to_selection(int8_t c, bool from_object_dialog) {
    return edit_selection(Step::unless_batch, Finish::repaint_selection, [&](int32_t p, bool write) {
        bool changed = false;
        visit_record(p, [&](auto& r) {
            using T = record_type<decltype(r)>;
            if constexpr (std::is_same_v<T, TLineData>) {
                if (from_object_dialog || !is_guide_line(p)) changed = assign(r.line_style, c, write);
            } else if constexpr (std::is_same_v<T, Tpolygondaten>) {
                const int s = r.line_style;
                if (is_gradient(p)) return;
                if (s > 0 || from_object_dialog) {
                    changed = assign(r.line_style, c, write);
                } else if (s < -100) {
                    // A hatched outline style beyond the hatched range cannot be
                    // coded: the shape keeps its style rather than wrap round.
                    if (c >= 0 && c <= max_hatched_outline_style) changed = assign(r.line_style, -100 - c, write);
                } else {
                    changed = assign(r.line_style, -c, write);
                }
            } else if constexpr (is_one_of<T, tbogendaten, Tbezierdaten>) {
                if (r.line_style > 0 || from_object_dialog) changed = assign(r.line_style, c, write);
            }
        });
        return changed;
    });
}

bool apply_colour_to_selection(TColor colour) {
    return edit_selection(Step::unless_batch, Finish::repaint_selection, [&](int32_t p, bool write) {
        bool changed = false;
        visit_record(p, [&](auto& r) {
            using T = record_type<decltype(r)>;
            if constexpr (is_one_of<T, TLineData, tbogendaten, Tbezierdaten, tmessdaten, Ttextdaten,
                                    Tfliestextdaten>) {
                changed = assign(r.colour, colour, write);
            } else if constexpr (std::is_same_v<T, Tpolygondaten>) {
                if (!is_gradient(p)) changed = assign(r.colour, colour, write);
            }
        });
        return changed;
    });
}

bool apply_border_colour_to_selection(TColor colour) {
    return edit_selection(Step::unless_batch, Finish::repaint_selection, [&](int32_t p, bool write) {
        bool changed = false;
        visit_record(p, [&](auto& r) {
            if constexpr (is_shape_record<record_type<decltype(r)>>)
                if (!is_gradient(p)) changed = assign(r.border_colour, colour, write);
        });
        return changed;
    });
}

bool swap_selection_colours() {
    return edit_selection(Step::unless_batch, Finish::repaint_selection, [&](int32_t p, bool write) {
        bool changed = false;
        visit_record(p, [&](auto& r) {
            using T = record_type<decltype(r)>;
            if constexpr (is_shape_record<T>) {
                if constexpr (std::is_same_v<T, Tpolygondaten>) {
                    if (is_gradient(p)) {
                        changed = r.colour != r.second_colour;
                        if (write) std::swap(r.colour, r.second_colour);
                        return;
                    }
                }
                if (r.border != 1) return;
                changed = r.colour != r.border_colour;
                if (write) std::swap(r.colour, r.border_colour);
            }
        });
        return changed;
    });
}

bool apply_transparency_to_selection(uint8_t transparency) {
    const bool changed = edit_selection(Step::always, Finish::repaint_selection, [&](int32_t p, bool write) {
        bool c = false;
        visit_record(p, [&](auto& r) {
            if constexpr (is_shape_record<record_type<decltype(r)>>) c = assign(r.transparency, transparency, write);
        });
        return c;
    });
    if (changed) update_transparency_present();
    return changed;
}

bool apply_gradient_colours_to_selection(std::optional<TColor> first, std::optional<TColor> second) {
    return edit_selection(Step::unless_batch, Finish::none, [&](int32_t p, bool write) {
        bool changed = false;
        visit_record(p, [&](auto& r) {
            using T = record_type<decltype(r)>;
            if constexpr (is_one_of<T, Tpolygondaten, Tfliestextdaten>) {
                if (std::is_same_v<T, Tpolygondaten> && !is_gradient(p)) return;
                if (first) changed = assign(r.colour, *first, write) || changed;
                if (second) changed = assign(r.second_colour, *second, write) || changed;
            }
        });
        return changed;
    });
}

bool apply_texture_to_selection(int16_t texture, uint8_t percent, bool include_untextured) {
    return edit_selection(Step::unless_batch, Finish::none, [&](int32_t p, bool write) {
        bool changed = false;
        visit_record(p, [&](auto& r) {
            if constexpr (is_shape_record<record_type<decltype(r)>>) {
                if (is_gradient(p) || (r.texture == 0 && !include_untextured)) return;
                if (texture >= 0) changed = assign(r.texture, texture, write) || changed;
                if (percent != 0) changed = assign(r.texture_percent, percent, write) || changed;
            }
        });
        return changed;
    });
}

bool apply_hatch_to_selection(const std::string& pattern_name) {
    if (pattern_name.empty()) return false;
    return edit_selection(Step::unless_batch, Finish::repaint_selection, [&](int32_t p, bool write) {
        const TObjectKind k = get_object_kind(p);
        if (k < kind_arc || k > kind_spline) return false;
        const std::string current = get_shape_hatch(p);
        if (current.empty() || current == pattern_name) return false;
        if (write) set_shape_hatch(p, pattern_name);
        return true;
    });
}

// ---- layers

bool apply_sublayer_to_selection(uint8_t sub_layer) {
    return edit_selection(Step::unless_batch, Finish::none, [&](int32_t p, bool write) {
        bool changed = false;
        visit_record(p, [&](auto& r) { changed = assign(r.sub_layer, sub_layer, write); });
        return changed;
    });
}

namespace {

// The sub-layer of target layer t that carries the name of sub-layer s of
// layer l; an unnamed one on the way is given that name (when `name_it`).
uint8_t sub_layer_by_name(uint8_t l, uint8_t s, uint8_t t, bool name_it) {
    auto& names = state.layers.sub_layer_names;
    const std::string& old_name = names[l][s];
    if (names[t][s] == old_name) return s;
    for (int j = 1; j <= sub_layer_count; ++j) {
        if (names[t][size_t(j)] == old_name) return uint8_t(j);
        if (names[t][size_t(j)].empty()) {
            if (name_it) names[t][size_t(j)] = old_name;
            return uint8_t(j);
        }
    }
    return sub_layer_count;
}

uint8_t layer_number(uint8_t v) { return v == 0 ? 1 : std::min<uint8_t>(v, layer_count); }

}  // namespace

bool move_selection_to_layer(uint8_t layer, uint8_t sub_layer, bool keep_sub_layer_name) {
    // Single-line texts move too: every selected object ends on the layer.
    return edit_selection(Step::unless_batch, Finish::none, [&](int32_t p, bool write) {
        bool changed = false;
        visit_record(p, [&](auto& r) {
            const uint8_t target_sub = keep_sub_layer_name
                                           ? sub_layer_by_name(layer_number(r.layer), layer_number(r.sub_layer),
                                                               layer_number(layer), write)
                                           : sub_layer;
            const bool a = assign(r.layer, layer, write);
            const bool b = assign(r.sub_layer, target_sub, write);
            changed = a || b;
        });
        return changed;
    },
    // A sub-layer named after the objects' own is made where the layer has none.
    // A group that holds a member the display leaves out is not carried
    // apart: it stays where it is, as for every other command.
    keep_sub_layer_name ? Tables::kept : Tables::untouched, Gather::selection);
}

// ---- texts

bool rewrap_flowing_text(int32_t p) {
    Tfliestextdaten* r = record_at<Tfliestextdaten>(p);
    if (!r || !services.rewrap_text_buffer) return false;
    double x = 0, y = 0;
    int n = 0;
    if (!get_flowing_text_lines(p, x, y, n)) return false;
    const ViewTransform view = current_view();
    state.text.text_line_count = uint8_t(n);
    state.text.text_wrap_width = round_i32(view.pixels(double(r->box_width)));
    const int16_t height_px = int16_t(std::clamp(round_i32(view.pixels(1.38 * double(r->height))), 1, 32767));
    if (!services.rewrap_text_buffer(height_px, r->font_name)) return false;
    const int count = std::clamp<int>(state.text.text_line_count, 0, max_flowing_text_lines);
    r->take_lines(count, state.text.text_lines, state.text.text_line_styles);
    return true;
}

bool apply_text_format_to_selection(const TextFormat& f) {
    if (!std::isfinite(f.height) || !std::isfinite(f.angle)) return false;
    return edit_selection(Step::unless_batch, Finish::none, [&](int32_t p, bool write) {
        bool c = false;
        visit_record(p, [&](auto& r) {
            using T = record_type<decltype(r)>;
            if constexpr (std::is_same_v<T, Ttextdaten>) {
                // Every field is assigned, whichever changed first.
                c = assign(r.bold, f.bold ? 1 : 0, write);
                c |= assign(r.italic, f.italic ? 1 : 0, write);
                c |= assign(r.underline, f.underline ? 1 : 0, write);
                c |= assign(r.font_name, f.font_name, write);
                c |= assign(r.height, f.height, write);
            } else if constexpr (std::is_same_v<T, Tfliestextdaten>) {
                if (f.font_changed) c = assign(r.font_name, f.font_name, write) || c;
                if (f.height_changed) c = assign(r.height, f.height, write) || c;
                if (f.angle_changed) c = assign(r.angle, f.angle, write) || c;
            }
        });
        // Laid out anew within the same undo step, in its new font and height.
        if (c && write && get_object_kind(p) == kind_flowing_text) rewrap_flowing_text(p);
        return c;
    });
}

bool set_flowing_text_alignment(uint8_t alignment) {
    return edit_selection(Step::unless_batch, Finish::none, [&](int32_t p, bool write) {
        bool changed = false;
        visit_record(p, [&](auto& r) {
            if constexpr (std::is_same_v<record_type<decltype(r)>, Tfliestextdaten>)
                changed = assign(r.alignment, alignment, write);
        });
        return changed;
    });
}

bool set_flowing_text_line_spacing(uint8_t percent) {
    return edit_selection(Step::unless_batch, Finish::none, [&](int32_t p, bool write) {
        bool changed = false;
        visit_record(p, [&](auto& r) {
            if constexpr (std::is_same_v<record_type<decltype(r)>, Tfliestextdaten>)
                changed = assign(r.line_spacing, percent, write);
        });
        return changed;
    });
}

// ---- dimensions

bool apply_dimension_dialog_to_selection(const DimensionTransfer& t) {
    return edit_selection(Step::unless_batch, Finish::none, [&](int32_t p, bool write) {
        tmessdaten* d = get_object_kind(p) == kind_dimension ? record_at<tmessdaten>(p) : nullptr;
        if (!d) return false;
        bool c = false;
        auto take = [&](auto& field, const auto& value) {
            if (value) c = assign(field, *value, write) || c;
        };
        take(d->text_position, t.text_position);
        if (t.text_position && t.reset_text_offsets) c = assign(d->text_offset, TPointD{0, 0}, write) || c;
        take(d->number_format, t.number_format);
        take(d->terminator_kind, t.terminator_kind);
        take(d->filled_terminators, t.filled_terminators);
        take(d->radius_prefix, t.radius_prefix);
        take(d->diameter_d_prefix, t.diameter_d_prefix);
        take(d->m_prefix, t.m_prefix);
        take(d->diameter_sign, t.diameter_sign);
        take(d->show_unit, t.show_unit);
        take(d->degree_sign, t.degree_sign);
        take(d->plus_minus_sign, t.plus_minus_sign);
        take(d->tolerance_not_raised, t.tolerance_not_raised);
        take(d->approx_sign, t.approx_sign);
        take(d->decimal_imperial, t.decimal_imperial);
        take(d->line_pen, t.line_pen);
        take(d->ext_line_pen, t.ext_line_pen);
        take(d->terminator_pen, t.terminator_pen);
        take(d->font_name, t.font_name);
        take(d->line_overshoot, t.line_overshoot);
        take(d->terminator_size, t.terminator_size);
        take(d->ext_line_overshoot, t.ext_line_overshoot);
        take(d->ext_line_length, t.ext_line_length);
        take(d->text_height, t.text_height);
        take(d->tolerance_text_height, t.tolerance_text_height);
        // The angle dimension keeps its symbol size in its fourth point.
        if (d->dimension_kind == dim_kind_angle) take(d->p4.x, t.symbol_length);
        take(d->upper_tolerance, t.upper_tolerance);
        take(d->lower_tolerance, t.lower_tolerance);
        return c;
    });
}

// ---- property replacement

namespace {

// The one walk of the pen and the line style replacement: lines and wall
// lines, and the curves and arcs of the chosen categories, where `field`
// (the pen or the line style) equals the old value, or everywhere with
// `all` where `all_reaches` lets it (shapes whose pen or style codes a fill
// keep it).
template <class V, class Field, class AllReaches>
bool replace_in_categories(V old_value, V new_value, const PenStyleCategories& k, bool all, Field field,
                           AllReaches all_reaches) {
    return edit_selection(Step::unless_batch, Finish::none, [&](int32_t p, bool write) {
        bool changed = false;
        const TObjectKind kind = get_object_kind(p);
        visit_record(p, [&](auto& r) {
            using T = record_type<decltype(r)>;
            if constexpr (std::is_same_v<T, TLineData> || is_shape_record<T>) {
                bool on = false, reached = all;
                if constexpr (std::is_same_v<T, TLineData>) {
                    on = (kind == kind_line && k.plain_lines && !is_guide_line(p)) ||
                         (kind == kind_wall_line && k.wall_lines);
                } else {
                    on = (kind == kind_bezier || kind == kind_spline) ? k.curves : kind == kind_arc && k.arcs;
                    reached = all && all_reaches(kind, field(r));
                }
                if (on && (field(r) == old_value || reached)) changed = assign(field(r), new_value, write);
            }
        });
        return changed;
    });
}

}  // namespace

bool replace_pen_in_selection(uint8_t old_pen, uint8_t new_pen, const PenStyleCategories& k, bool all) {
    return replace_in_categories(
        old_pen, new_pen, k, all, [](auto& r) -> auto& { return r.pen; },
        [](TObjectKind kind, uint8_t pen) { return kind == kind_bezier || pen_not_negative(pen); });
}

bool replace_line_style_in_selection(int8_t old_style, int8_t new_style, const PenStyleCategories& k, bool all) {
    return replace_in_categories(
        old_style, new_style, k, all, [](auto& r) -> auto& { return r.line_style; },
        [](TObjectKind, int8_t style) { return style >= 0; });
}

bool replace_colours_in_selection(TColor o, TColor n, const ColourCategories& cats, bool all) {
    ColourCategories k = cats;
    if (k.all_fills) k.filled_polygons = k.filled_arcs = k.filled_curves = true;
    return edit_selection(Step::unless_batch, Finish::none, [&](int32_t p, bool write) {
        bool changed = false;
        const TObjectKind kind = get_object_kind(p);
        auto replace = [&](TColor& field, bool condition_for_all) {
            if (field == o || (all && condition_for_all)) changed = assign(field, n, write) || changed;
        };
        visit_record(p, [&](auto& r) {
            using T = record_type<decltype(r)>;
            if constexpr (std::is_same_v<T, TLineData>) {
                const bool guide = is_guide_line(p);
                if ((kind == kind_line && !guide && k.lines) || (kind == kind_line && guide && k.guide_lines) ||
                    (kind == kind_wall_line && k.wall_lines))
                    replace(r.colour, true);
            } else if constexpr (is_shape_record<T>) {
                if (kind == kind_gradient) return;
                const bool negative = r.line_style < 0;
                const bool hatched = !r.hatch_name.empty();
                if (kind == kind_arc && k.unfilled_arcs) replace(r.colour, !negative);
                if (kind == kind_bezier && k.unfilled_curves && !negative) replace(r.colour, true);
                if (kind == kind_spline && k.unfilled_curves) replace(r.colour, !negative);
                if (!hatched && (((kind == kind_polygon || kind == kind_spline) && k.filled_polygons) ||
                                 (kind == kind_arc && k.filled_arcs) || (kind == kind_bezier && k.filled_curves)))
                    replace(r.colour, negative);
                if (hatched && k.all_hatches) replace(r.colour, negative);
                if (k.all_borders) replace(r.border_colour, negative);
            } else if constexpr (std::is_same_v<T, Tfliestextdaten>) {
                if (k.texts) replace(r.colour, true);
            } else if constexpr (std::is_same_v<T, tmessdaten>) {
                if (k.dimensions) replace(r.colour, true);
            }
        });
        return changed;
    });
}

bool replace_text_height_in_selection(bool all, bool flowing_texts, double old_height, double new_height,
                                      bool dimensions) {
    if (!std::isfinite(new_height) || new_height < 0 || !std::isfinite(old_height)) return false;
    const double wanted = round3(old_height);
    return edit_selection(Step::unless_batch, Finish::none, [&](int32_t p, bool write) {
        bool changed = false;
        visit_record(p, [&](auto& r) {
            using T = record_type<decltype(r)>;
            if constexpr (std::is_same_v<T, Tfliestextdaten>) {
                if (!flowing_texts || !(all || round3(r.height) == wanted)) return;
                if (float(new_height) == r.height) return;
                changed = true;
                if (!write) return;
                // The box grows with the height; a text of no height has no
                // proportion to keep and keeps its box.
                if (r.height > 0 && std::isfinite(r.height)) {
                    const double width = double(r.box_width) * new_height / double(r.height);
                    if (std::isfinite(width)) r.box_width = float(width);
                }
                r.height = float(new_height);
            } else if constexpr (std::is_same_v<T, tmessdaten>) {
                if (dimensions && (all || round3(r.text_height) == wanted))
                    changed = assign(r.text_height, float(new_height), write);
            }
        });
        return changed;
    });
}

bool replace_font_in_selection(const std::string& old_font, const std::string& new_font, bool dimensions,
                               bool flowing_texts, bool all) {
    return edit_selection(Step::unless_batch, Finish::none, [&](int32_t p, bool write) {
        bool changed = false;
        visit_record(p, [&](auto& r) {
            using T = record_type<decltype(r)>;
            if constexpr (is_one_of<T, Tfliestextdaten, tmessdaten>) {
                const bool on = std::is_same_v<T, Tfliestextdaten> ? flowing_texts : dimensions;
                if (on && (all || r.font_name == old_font)) changed = assign(r.font_name, new_font, write);
            }
        });
        return changed;
    });
}

}  // namespace zk
