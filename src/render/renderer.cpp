#include "platform/diagnostics.h"
#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/mman.h>

#include "annotation/dimension_evaluation.h"
#include "model/geometry/clipping.h"
#include "model/state/services.h"
#include "model/store/attributes.h"
#include "model/store/layer_visibility.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"
#include "platform/qt_canvas.h"
#include "platform/recording_canvas.h"
#include "render/curves.h"
#include "render/dimension_drawing.h"
#include "render/filled_areas.h"
#include "render/gradient_fills.h"
#include "render/render_threads.h"
#include "render/strokes.h"
#include "render/text_rendering.h"

namespace zk {

namespace {

bool is_guide_style(int8_t s) { return s >= 50 && s <= 69; }
bool is_endless_guide_style(int8_t s) { return s >= 60 && s <= 69; }

// The work picture lives only during a pass, however the pass ends.
struct WorkPictureScope {
    RenderContext& rc;
    ~WorkPictureScope() {
        rc.work_picture_due = false;
        rc.work_canvas.reset();
        rc.work_bitmap = QImage();
    }
};

// What one object's drawing may leave changed when it fails half-way: the
// canvas's pen and brush. Taken once per pass, put back only after a failure.
struct DrawFaultSnapshot {
    CanvasColor pen_colour, brush_colour;
    int32_t pen_width;
    PenStyle pen_style;
    PenMode pen_mode;
    BrushStyle brush_style;

    explicit DrawFaultSnapshot(const Canvas& c)
        : pen_colour(c.pen_colour()),
          brush_colour(c.brush_colour()),
          pen_width(c.pen_width()),
          pen_style(c.pen_style()),
          pen_mode(c.pen_mode()),
          brush_style(c.brush_style()) {}

    void put_back(Canvas& c) const {
        if (c.brush_style() == BrushStyle::pattern) c.clear_brush_pattern();
        c.set_pen_colour(pen_colour);
        c.set_pen_width(pen_width);
        c.set_pen_style(pen_style);
        c.set_pen_mode(pen_mode);
        c.set_brush_colour(brush_colour);
        c.set_brush_style(brush_style);
    }
};

struct FillAttributes {
    std::string hatch_name;
    uint8_t border = 0;
    TColor border_colour = 0;
    uint8_t transparency = 0;
};

bool drawn_in_marking_colour(int32_t p) {
    return (is_object_selected(p) || (get_object_mark(p) != 0 && state.display.show_selection_window)) &&
           state.display.marked_colour_choice != 3 && !state.selection.dimension_text_drag &&
           !state.ops.dxf_export_running && !state.ops.symbol_file_writing;
}

// Transparency rule of closed shapes and gradient areas.
uint8_t transparency_in_force(int32_t p, DrawTarget target, uint8_t t) {
    if (target == DrawTarget::metafile) return 0;
    if (is_screen_target(target) &&
        ((is_object_selected(p) && state.display.marked_colour_choice < 3) || !state.display.show_transparency))
        return 0;
    return t;
}

// Fill attributes and texture hand-over of a closed shape (kinds 2..5).
FillAttributes closed_shape_attributes(RenderContext& rc, int32_t p, bool with_fill) {
    FillAttributes f;
    if (!with_fill) return f;
    f.hatch_name = get_shape_hatch(p);
    f.border = get_shape_border_flag(p);
    f.border_colour = get_shape_border_draw_colour(p);
    f.transparency = transparency_in_force(p, rc.target, get_shape_transparency(p));
    // Shapes shown in the marking colour are shown without their texture;
    // only the screen shows the marking colour.
    if (rc.screen() && drawn_in_marking_colour(p)) {
        rc.shape_texture_number = 0;
    } else {
        int16_t texture = 0;
        uint8_t percent = 100;
        get_shape_texture(p, texture, percent);
        rc.shape_texture_number = uint16_t(std::max<int16_t>(texture, 0));
        rc.shape_texture_percent = percent;
    }
    return f;
}

// The object's colour on the target: on the screen its draw colour (or the
// picked highlight while the pass shows it), elsewhere its own colour.
TColor colour_for_target(const RenderContext& rc, int32_t p) {
    if (rc.screen())
        return rc.options.highlight_picked ? state.display.picked_highlight_colour : get_object_draw_colour(p);
    TColor c = 0;
    get_object_colour(p, c);
    return c;
}

void convert_point_buffer(int n, const ViewTransform& v) {
    n = std::clamp(n, 0, point_buffer_capacity);
    for (int i = 0; i < n; ++i) {
        store.point_buffer_x[size_t(i)] = v.pixel_x(store.point_buffer_x[size_t(i)]);
        store.point_buffer_y[size_t(i)] = v.pixel_y(store.point_buffer_y[size_t(i)]);
    }
}

void draw_line_object(RenderContext& rc, int32_t p, TObjectKind kind) {
    if (kind == kind_hatch_line && !state.display.show_hatches) return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!get_line_points(p, x1, y1, x2, y2)) return;
    const int8_t style = get_object_line_style(p);
    const ViewTransform& v = rc.view;
    x1 = v.pixel_x(x1);
    y1 = v.pixel_y(y1);
    x2 = v.pixel_x(x2);
    y2 = v.pixel_y(y2);
    const TColor colour = rc.screen() && rc.options.erase ? canvas_white : colour_for_target(rc, p);
    if (is_endless_guide_style(style)) {
        extend_line_to_rect(x1, y1, 0, 0, rc.target_width, rc.target_height, x2, y2);
        draw_styled_line(rc, 0, x1, y1, x2, y2, style, colour);
        return;
    }
    const CanvasRect& clip = rc.clip;
    if (rc.target != DrawTarget::printer &&
        !segment_box_visible(clip.left, clip.top, x1, y1, x2, y2, clip.right, clip.bottom))
        return;
    draw_styled_line(rc, get_object_pen(p), x1, y1, x2, y2, style, colour);
}

void draw_arc_object(RenderContext& rc, int32_t p) {
    const ViewTransform& v = rc.view;
    const CanvasRect& clip = rc.clip;
    double cx = 0, cy = 0, rx = 0, ry = 0;
    float start = 0, end = 0, rotation = 0;
    if (!get_arc_geometry(p, cx, cy, rx, ry, start, end, rotation)) return;
    cx = v.pixel_x(cx);
    cy = v.pixel_y(cy);
    rx = v.pixels(rx);
    ry = v.pixels(ry);
    if (!circle_box_visible(clip.left, clip.top, cx, cy, rx, ry, clip.right, clip.bottom)) return;
    const int8_t style = get_object_line_style(p);
    const FillAttributes f = closed_shape_attributes(rc, p, style < 0);
    draw_styled_arc(rc, get_object_pen(p), cx, cy, rx, ry, start, end, rotation, style, colour_for_target(rc, p),
                    f.hatch_name, f.border, f.border_colour, f.transparency);
}

void draw_polygon_object(RenderContext& rc, int32_t p) {
    const CanvasRect& clip = rc.clip;
    const int n = load_polygon_to_point_buffer(p);
    convert_point_buffer(n, rc.view);
    if (!polygon_visible(n, clip.left, clip.top, clip.right, clip.bottom)) return;
    const int8_t style = get_object_line_style(p);
    const FillAttributes f = closed_shape_attributes(rc, p, true);
    draw_filled_polygon(rc, n, get_object_pen(p), style, colour_for_target(rc, p), f.hatch_name, f.border,
                        f.border_colour, f.transparency);
}

void draw_spline_object(RenderContext& rc, int32_t p) {
    const CanvasRect& clip = rc.clip;
    const int n = load_polygon_to_point_buffer(p);
    convert_point_buffer(n, rc.view);
    if (!polygon_visible(n, clip.left, clip.top, clip.right, clip.bottom)) return;
    const int8_t style = get_object_line_style(p);
    const FillAttributes f = closed_shape_attributes(rc, p, style < 0);
    draw_spline_curve(rc, n, 3, get_object_pen(p), style, colour_for_target(rc, p), f.hatch_name, f.border,
                      f.border_colour, f.transparency);
}

void draw_bezier_object(RenderContext& rc, int32_t p) {
    const CanvasRect& clip = rc.clip;
    TPointD q[4];
    if (!get_bezier_points(p, q[0], q[1], q[2], q[3])) return;
    for (TPointD& pt : q) pt = rc.view.pixel(pt);
    if (!bezier_box_visible(clip.left, clip.top, q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y,
                            clip.right, clip.bottom))
        return;
    const int8_t style = get_object_line_style(p);
    const FillAttributes f = closed_shape_attributes(rc, p, style < 0);
    draw_bezier_curve(rc, get_object_pen(p), q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y, style,
                      colour_for_target(rc, p), f.hatch_name, f.border, f.border_colour, f.transparency);
}

void draw_gradient_object(RenderContext& rc, int32_t p) {
    const CanvasRect& clip = rc.clip;
    const int n = load_polygon_to_point_buffer(p);
    convert_point_buffer(n, rc.view);
    if (!polygon_visible(n, clip.left, clip.top, clip.right, clip.bottom)) return;
    TColor first = 0, second = 0;
    if (rc.screen())
        get_gradient_draw_colours(p, first, second);
    else
        get_gradient_colours(p, first, second);
    TGradientKind kind;
    if (!get_gradient_kind(p, kind)) return;
    rc.gradient_in_hls = kind.hls != 0;
    rc.gradient_hue_wrap = kind.hue_other_way != 0;
    const uint8_t t = transparency_in_force(p, rc.target, get_shape_transparency(p));
    if (t != 0) {
        draw_transparent_gradient(rc, kind.type, n, first, second, t);
        return;
    }
    if (kind.type >= 1 && kind.type <= 6) draw_gradient_of_type(rc, kind.type, n, first, second);
}

void draw_dimension_object(RenderContext& rc, int32_t p, uint8_t layer) {
    const ViewTransform& v = rc.view;
    TPointD q[4];
    uint8_t dimension_kind = 0;
    // A working set of its own: the program's stays as the tools and dialogs
    // left it, and dimensions in other bands draw at the same time.
    DimensionWorkingSet own;
    const DimensionInForce w = own.in_force();
    if (!evaluate_dimension(w, p, v.origin_x, v.origin_y, q[0], q[1], q[2], q[3], dimension_kind)) return;
    double scale_in_force = layer <= layer_count ? state.layers.layer_scales[layer] : 0;
    if (scale_in_force == 0) scale_in_force = rc.scale;
    const uint8_t pen = get_object_pen(p);
    const double pen_mm = double(state.sheet.pen_widths[pen < pen_count ? pen : 0]) / 10000.0;
    prepare_dimension_drawing(w.settings, v.zoom, pen_mm, double(pen));
    for (int i = 0; i < 3; ++i) q[i] = v.pixel(q[i]);
    if (dimension_kind == 10)
        q[3] = {v.pixels(q[3].x), v.pixels(q[3].y)};  // a direction, not a position
    else
        q[3] = v.pixel(q[3]);
    draw_dimension_of_kind(rc, w, dimension_kind, q[0], q[1], q[2], q[3], pen, colour_for_target(rc, p),
                           scale_in_force);
}

void draw_picture_object(RenderContext& rc, int32_t p) {
    const ViewTransform& v = rc.view;
    const CanvasRect& clip = rc.clip;
    TPointD a, b, c;
    if (!get_bitmap_corners(p, a, b, c)) return;
    a = v.pixel(a);
    b = v.pixel(b);
    c = v.pixel(c);
    const TPointD d{c.x + b.x - a.x, c.y + b.y - a.y};
    if (quad_outside_rect(clip.left, clip.top, clip.right, clip.bottom, a, b, c, d)) return;
    QImage picture;
    uint8_t mode = 0;
    if (!get_bitmap_image(p, picture, mode)) return;
    TColor transparent = 0;
    if (!picture.isNull()) transparent = from_qrgb(picture.pixel(0, picture.height() - 1));
    draw_bitmap_object(rc.canvas, p, transparent, mode, picture, a, b, c);
}

void draw_metafile_object_at(RenderContext& rc, int32_t p) {
    const ViewTransform& v = rc.view;
    const CanvasRect& clip = rc.clip;
    std::string data;
    TPointD a, b, c;
    if (!get_metafile_object(p, data, a, b, c)) return;
    a = v.pixel(a);
    b = v.pixel(b);
    c = v.pixel(c);
    const TPointD d{c.x + b.x - a.x, c.y + b.y - a.y};
    if (quad_outside_rect(clip.left, clip.top, clip.right, clip.bottom, a, b, c, d)) return;
    draw_metafile_object(rc.canvas, p, data, a, b, c);
}

void draw_flowing_text_object(RenderContext& rc, int32_t p) {
    const ViewTransform& v = rc.view;
    if (p == state.text.edited_text_object && state.tool.text_typing_active) return;
    // The text's own lines and attributes, read where they are stored: the
    // shared text buffer and flow settings stay as the tools left them, and
    // texts in other bands draw at the same time.
    StoredFlowingText text;
    if (!read_flowing_text(p, text)) return;
    const TFlowingTextAttributes& attributes = text.attributes;
    TTextCorners corners = text.corners;
    const double x = text.x, y = text.y;
    const FlowingTextLines& lines = text.lines;
    const FlowingTextLook look{attributes.line_spacing, attributes.direction_3d, attributes.depth_3d};
    TColor first = 0, second = 0;
    if (rc.screen())
        get_gradient_draw_colours(p, first, second);
    else
        get_gradient_colours(p, first, second);
    for (TPointD& c : corners) c = v.pixel(c);
    draw_flowing_text(rc, lines, look, v.pixel_x(x), v.pixel_y(y), corners[0], corners[1], corners[2], corners[3],
                      v.pixels(attributes.box_width), attributes.alignment, attributes.font_name,
                      v.pixels(attributes.height), attributes.angle, first, second, attributes.gradient_code);
}

void draw_single_line_text_object(RenderContext& rc, int32_t p) {
    const ViewTransform& v = rc.view;
    // The text as the store holds it: a long one is never copied to be drawn.
    const Ttextdaten* r = get_object_kind(p) == kind_text ? record_at<Ttextdaten>(p) : nullptr;
    if (!r) return;
    draw_single_line_text(rc.canvas, v.pixel_x(r->x), v.pixel_y(r->y), r->text, r->font_name, v.pixels(r->height),
                          r->angle, r->bold != 0, r->italic != 0, r->underline != 0, colour_for_target(rc, p));
}

void dispatch_object(RenderContext& rc, int32_t p, uint8_t layer, TObjectKind kind) {
    switch (kind) {
        case kind_line:
        case kind_wall_line:
        case kind_hatch_line: draw_line_object(rc, p, kind); break;
        case kind_arc: draw_arc_object(rc, p); break;
        case kind_polygon: draw_polygon_object(rc, p); break;
        case kind_bezier: draw_bezier_object(rc, p); break;
        case kind_spline: draw_spline_object(rc, p); break;
        case kind_gradient: draw_gradient_object(rc, p); break;
        case kind_dimension: draw_dimension_object(rc, p, layer); break;
        case kind_text: draw_single_line_text_object(rc, p); break;
        case kind_bitmap: draw_picture_object(rc, p); break;
        case kind_metafile: draw_metafile_object_at(rc, p); break;
        case kind_flowing_text: draw_flowing_text_object(rc, p); break;
        default: break;  // group markers, wall auxiliary lines, line variants: nothing to draw
    }
}

// Step 4a of the filter: the group walk. False when the object lies in a
// hidden group.
bool group_walk_shows(RenderContext& r, int32_t p, TObjectKind kind) {
    if (kind == kind_group_start) {
        ++r.group_draw_depth;
        if (r.group_draw_depth == 1) {
            TBox box;
            bool outside = false;
            if (get_group_box(p, box) && r.view.usable()) {
                const ViewTransform& v = r.view;
                outside = !group_box_visible(0, 0, v.pixel_x(box.min_x), v.pixel_y(box.min_y), v.pixel_x(box.max_x),
                                             v.pixel_y(box.max_y), r.target_width, r.target_height);
            }
            if (outside && r.target == DrawTarget::back_buffer)
                r.group_draw_visible = 0;
            else
                r.group_draw_visible = (state.display.show_symbols_groups || get_group_name(p).empty()) ? 1 : 0;
        }
    } else if (kind == kind_group_end) {
        if (r.group_draw_depth > 0) --r.group_draw_depth;
    }
    return !(r.group_draw_depth > 0 && r.group_draw_visible != 1);
}

bool display_switch_shows(int32_t p, TObjectKind kind, int8_t style) {
    switch (kind) {
        case kind_dimension: return state.display.show_dimensions;
        case kind_bezier:
        case kind_spline:
            if (!state.display.show_curves) return false;
            break;
        case kind_bitmap: return state.display.show_bitmaps;
        case kind_gradient: return state.display.show_gradients;
        case kind_text:
        case kind_flowing_text: return state.display.show_texts;
        case kind_line: return is_guide_style(style) ? state.display.show_guide_lines : state.display.show_lines;
        default: break;
    }
    if (kind >= kind_arc && kind <= kind_spline) {
        if (style < 0) {
            if (get_shape_hatch(p).empty()) return state.display.show_fills;
            if (!state.display.show_hatches) return state.display.show_borders_of_hidden_hatches;
        } else if (style > 0) {
            return state.display.show_lines;
        }
    }
    return true;
}

// ---- the redraw in bands

// A plain stroke of its box's geometry: it reaches no farther than half the
// widest pen beyond its box. The freehand look wanders off its line. An
// outlined polygon is the polyline through its points; an open curve draws
// pieces of the polyline through its curve points, which lie within the hull
// of its control points, and so within its box, whatever its line style.
bool plain_stroke(int32_t p, TObjectKind kind) {
    switch (kind) {
        case kind_line:
        case kind_wall_line:
        case kind_hatch_line: return get_object_line_style(p) != 10;
        case kind_arc: {
            const int8_t style = get_object_line_style(p);
            return style >= 0 && style != 10;
        }
        case kind_polygon: return get_object_line_style(p) > 0;
        case kind_bezier:
        case kind_spline: return get_object_line_style(p) >= 0;
        default: return false;
    }
}

// Faults are recorded one at a time.
std::mutex fault_log;

struct FoundObject {
    int32_t position;
    uint8_t layer;
    // plain_stroke
    bool stroke;
};

FoundObject found_object(int32_t p, uint8_t layer) {
    const TObjectKind kind = get_object_kind(p);
    return {p, layer, plain_stroke(p, kind)};
}

// A picture of the target's size and format for one band, its memory taken
// from the system as it is touched: a band writes only its own rows and the
// rows its objects reach, so only those take memory. A small one (a file's
// preview) comes from the heap, cleared as the system clears its pages:
// mapping and unmapping it would cost more than the band's drawing.
QImage band_picture(int32_t w, int32_t h, QImage::Format format) {
    const size_t row_bytes = size_t(w) * 4;
    const size_t bytes = row_bytes * size_t(h);
    if (bytes <= (size_t(1) << 20)) {
        QImage small(w, h, format);
        if (!small.isNull()) small.fill(0);
        return small;
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return QImage();
    struct Mapping {
        void* memory;
        size_t bytes;
    };
    auto* mapping = new Mapping{memory, bytes};
    return QImage(
        static_cast<uchar*>(memory), w, h, qsizetype(row_bytes), format,
        [](void* info) {
            auto* m = static_cast<Mapping*>(info);
            munmap(m->memory, m->bytes);
            delete m;
        },
        mapping);
}

// How the target picture is cut into horizontal bands: band k holds rows
// starts[k] .. starts[k + 1] - 1 (those of the picture), the bands one after
// the other from row 0 on.
struct BandLayout {
    std::vector<int32_t> starts{0, 1};
    // The band of each row from 0 to rows_end() - 1.
    std::vector<int32_t> band_of_row{0};

    int32_t count() const { return int32_t(starts.size()) - 1; }
    int32_t rows_end() const { return starts.back(); }
    int32_t top(int32_t k) const { return starts[size_t(k)]; }
    int32_t bottom(int32_t k) const { return starts[size_t(k) + 1]; }  // the row after the band

    void set_starts(std::vector<int32_t> s) {
        starts = std::move(s);
        band_of_row.assign(size_t(rows_end()), 0);
        for (int32_t k = 0; k < count(); ++k)
            std::fill(band_of_row.begin() + top(k), band_of_row.begin() + bottom(k), k);
    }
};

// Bands of equal height.
BandLayout band_layout(int32_t picture_height) {
    const int threads = redraw_thread_count();
    // An object across a band's edge is drawn in both bands: few bands, and
    // the threads share them as they come free.
    const int32_t wanted = std::clamp(threads + threads / 2, 1, std::max(1, picture_height / 16));
    const int32_t height = std::max(1, (picture_height + wanted - 1) / wanted);
    const int32_t count = std::max(1, (picture_height + height - 1) / height);
    std::vector<int32_t> starts(size_t(count) + 1);
    for (int32_t k = 0; k <= count; ++k) starts[size_t(k)] = k * height;
    BandLayout b;
    b.set_starts(std::move(starts));
    return b;
}

// The file's preview: a small picture, drawn while a save writes the records
// on another thread. One band for each thread but the one the records take,
// each with about as many objects as the next (the rows of the objects'
// centres counted over the walk), so that no thread waits for another.
BandLayout preview_band_layout(const RenderContext& rc, const std::vector<int32_t>& visit, int32_t first,
                               int32_t last, int32_t picture_height) {
    const int threads = redraw_thread_count();
    const int32_t wanted =
        std::clamp(threads > 2 ? threads - 1 : threads, 1, std::max(1, picture_height / 8));
    std::vector<int64_t> at_row(size_t(std::max(picture_height, 1)), 0);
    int64_t total = 0;
    // Every object's centre, or a sample of them: only the shares matter.
    const size_t stride = std::max<size_t>(1, visit.size() / 16384);
    for (size_t i = 0; i < visit.size(); i += stride) {
        const int32_t p = visit[i];
        IndexBox box;
        if (p < first || p > last || kept_index_place(p, box) != IndexPlace::boxed) continue;
        const double y = rc.view.pixel_y((double(box.min_y) + double(box.max_y)) / 2);
        if (!(y >= 0 && y < picture_height)) continue;
        ++at_row[size_t(y)];
        ++total;
    }
    if (total == 0) return band_layout(picture_height);
    std::vector<int32_t> starts{0};
    int64_t passed = 0;
    for (int32_t row = 0; row < picture_height && int32_t(starts.size()) < wanted; ++row) {
        passed += at_row[size_t(row)];
        // The band ends after the row that completes its share.
        if (passed * wanted >= total * int64_t(starts.size()) && row + 1 < picture_height) starts.push_back(row + 1);
    }
    starts.push_back(picture_height);
    BandLayout b;
    b.set_starts(std::move(starts));
    return b;
}

// What one slice of the walk found, by band: each object in the bands its
// box (grown by how far it may draw beyond it) meets, in drawing order.
struct SliceFound {
    std::vector<std::vector<FoundObject>> bands;
    int32_t last_position = -1;  // the last object found, -1 none
    // Objects found in three bands or more whose rows their drawing tells
    // (narrowed_by_drawing), in drawing order, with the rows it told.
    struct ToNarrow {
        FoundObject object;
        int32_t first_band, last_band;
        bool known = false;
        double top = 0, bottom = 0;
    };
    std::vector<ToNarrow> to_narrow;
};

// Kinds whose box the index keeps wide (a flowing text everywhere, as its
// layout decides its size; a dimension with room for any number beside it)
// and whose drawing is dear (every text laid out and measured): drawn once
// on an extent canvas before the bands start, they go only to the bands they
// reach instead of costing every band their layout.
bool narrowed_by_drawing(TObjectKind kind) { return kind == kind_dimension || kind == kind_flowing_text; }

// The walk of the whole-view redraw over `visit` (ascending positions, the
// group markers around them included), cut into slices that the redraw
// threads filter at once. Each slice starts with the group walk as the walk
// from the top leaves it there: the markers are replayed first, on the
// calling thread. `margin`: how far (pixels) an object may draw beyond its
// box, `stroke_margin` the same for a plain stroke.
std::vector<SliceFound> collect_in_slices(RenderContext& rc, const std::vector<int32_t>& visit, int32_t first,
                                          int32_t last, const IndexBox& shown, const BandLayout& layout,
                                          double margin, double stroke_margin) {
    const size_t lo = size_t(std::lower_bound(visit.begin(), visit.end(), first) - visit.begin());
    const size_t hi = size_t(std::upper_bound(visit.begin(), visit.end(), last) - visit.begin());
    const size_t total = hi > lo ? hi - lo : 0;
    // Slices enough for every thread twice over, of a size worth a task.
    const size_t threads = size_t(redraw_thread_count());
    const size_t slice_size = std::clamp<size_t>((total + 2 * threads - 1) / (2 * threads), 1 << 12, 1 << 15);
    const size_t slice_count = std::max<size_t>(1, (total + slice_size - 1) / slice_size);

    // The group walk's state at the start of each slice.
    struct GroupWalk {
        int32_t depth;
        uint8_t visible;
    };
    std::vector<GroupWalk> walk_at(slice_count);
    for (size_t c = 0, i = lo; c < slice_count; ++c) {
        walk_at[c] = {rc.group_draw_depth, rc.group_draw_visible};
        const size_t end = std::min(hi, lo + (c + 1) * slice_size);
        for (; i < end; ++i) {
            const int32_t p = visit[i];
            const TObjectKind kind = get_object_kind(p);
            if (kind != kind_group_start && kind != kind_group_end) continue;
            try {
                uint8_t layer = 0;
                filter_object_for_drawing(rc, p, layer);
            } catch (...) {
                record_current_exception("draw_objects: object");
            }
        }
    }

    std::vector<SliceFound> slices(slice_count);
    const bool screen = rc.screen();
    const ViewTransform view = rc.view;
    run_redraw_tasks(int(slice_count), [&](int c) {
        SliceFound& out = slices[size_t(c)];
        out.bands.resize(size_t(layout.count()));
        RenderContext walk(rc.canvas, rc);
        walk.group_draw_depth = walk_at[size_t(c)].depth;
        walk.group_draw_visible = walk_at[size_t(c)].visible;
        const size_t from = lo + size_t(c) * slice_size, to = std::min(hi, from + slice_size);
        for (auto& b : out.bands) b.reserve((to - from) / size_t(layout.count()) + 16);
        for (size_t i = from; i < to; ++i) {
            const int32_t p = visit[i];
            try {
                uint8_t layer = 0;
                if (!filter_object_for_drawing(walk, p, layer)) continue;
                if (screen) set_object_drawn(p, 1);
                if (!index_may_reach(p, shown)) continue;
                const FoundObject f = found_object(p, layer);
                IndexBox box;
                int32_t top_band = 0, bottom_band = layout.count() - 1;
                if (kept_index_place(p, box) == IndexPlace::boxed) {
                    const double a = view.pixel_y(double(box.min_y)), b = view.pixel_y(double(box.max_y));
                    const double m = f.stroke ? stroke_margin : margin;
                    const double top = std::floor(std::min(a, b) - m);
                    const double bottom = std::floor(std::max(a, b) + m);
                    if (!(bottom >= 0) || !(top < double(layout.rows_end()))) continue;  // no row of the picture
                    top_band = layout.band_of_row[size_t(std::max(top, 0.0))];
                    bottom_band = layout.band_of_row[size_t(std::min(bottom, double(layout.rows_end() - 1)))];
                }
                if (bottom_band - top_band >= 2 && narrowed_by_drawing(get_object_kind(p)))
                    out.to_narrow.push_back({f, top_band, bottom_band});
                for (int32_t k = top_band; k <= bottom_band; ++k) out.bands[size_t(k)].push_back(f);
                out.last_position = p;
            } catch (...) {
                const std::lock_guard<std::mutex> one(fault_log);
                record_current_exception("draw_objects: object");
            }
        }
    });
    return slices;
}

// Draws each object to narrow once on an extent canvas, the objects shared
// out among the redraw threads, and takes it out of the bands its rows (grown
// by `margin`) miss. An object whose drawing fails or draws nothing stays in
// every band it was found in: its band draws it and records the fault.
void narrow_by_drawing(RenderContext& rc, std::vector<SliceFound>& slices, const BandLayout& layout, double margin) {
    std::vector<SliceFound::ToNarrow*> all;
    for (SliceFound& s : slices)
        for (SliceFound::ToNarrow& n : s.to_narrow) all.push_back(&n);
    parallel_redraw.last_narrowed = int32_t(all.size());
    if (all.empty()) return;
    constexpr size_t chunk = 128;
    const CanvasSettings start = rc.canvas.settings();
    const int32_t w = rc.canvas.width(), h = rc.canvas.height();
    run_redraw_tasks(int((all.size() + chunk - 1) / chunk), [&](int t) {
        ExtentCanvas extent(w, h, rc.target);
        RenderContext erc(extent, rc);
        const size_t from = size_t(t) * chunk, to = std::min(all.size(), from + chunk);
        for (size_t i = from; i < to; ++i) {
            SliceFound::ToNarrow& n = *all[i];
            try {
                extent.apply_settings(start);
                extent.forget_extent();
                dispatch_object(erc, n.object.position, n.object.layer, get_object_kind(n.object.position));
                n.known = extent.drew();
                n.top = extent.top() - margin;
                n.bottom = extent.bottom() + margin;
            } catch (...) {
                n.known = false;
            }
        }
    });
    run_redraw_tasks(layout.count(), [&](int k) {
        const double band_top = layout.top(k), band_bottom = layout.bottom(k);
        for (SliceFound& s : slices) {
            if (s.to_narrow.empty()) continue;
            const auto& narrowed = s.to_narrow;
            std::erase_if(s.bands[size_t(k)], [&](const FoundObject& f) {
                const auto at = std::lower_bound(
                    narrowed.begin(), narrowed.end(), f.position,
                    [](const SliceFound::ToNarrow& n, int32_t p) { return n.object.position < p; });
                if (at == narrowed.end() || at->object.position != f.position || !at->known) return false;
                if (at->bottom >= band_top && at->top < band_bottom) return false;
                // One that reaches no band's rows stays in its first: the
                // canvas hands on the pen of the last object drawn.
                const double first_top = layout.top(at->first_band);
                const double last_bottom = layout.bottom(at->last_band);
                const bool reaches_none = !(at->bottom >= first_top && at->top < last_bottom);
                return !(reaches_none && k == at->first_band);
            });
        }
    });
}

// Draws what the slices found in horizontal bands of the target picture on
// the redraw threads. Each band draws every object that may reach its rows,
// in drawing order, clipped to its rows, on a picture of its own of the
// target's size (every stroke stepped in the target's coordinates) that
// holds the target's rows of the band, and copies those rows back: the
// picture is the one a single thread draws, and no drawer that writes the
// picture's rows directly reaches another band's. The canvas afterwards
// carries the pen and brush the last object left.
void draw_in_bands(RenderContext& rc, const std::vector<SliceFound>& slices, const BandLayout& layout) {
    Canvas& canvas = rc.canvas;
    QImage& picture = *canvas.raster_image();
    const int32_t w = picture.width(), h = picture.height();
    int32_t last_position = -1;
    for (const SliceFound& s : slices) last_position = std::max(last_position, s.last_position);
    if (w <= 0 || h <= 0 || last_position < 0) return;
    uchar* const bits = picture.bits();
    const qsizetype row_bytes = picture.bytesPerLine();
    const QImage::Format format = picture.format();
    const int32_t band_count = layout.count();
    parallel_redraw.last_band_count = band_count;
    // The band that draws the last object hands its pen and brush on.
    int32_t handing_band = -1;
    for (int32_t k = band_count - 1; k >= 0 && handing_band < 0; --k)
        for (size_t c = slices.size(); c-- > 0;) {
            const std::vector<FoundObject>& list = slices[c].bands[size_t(k)];
            if (list.empty()) continue;
            if (list.back().position == last_position) handing_band = k;
            break;
        }
    CanvasSettings handed = canvas.settings();

    const CanvasSettings start = canvas.settings();
    const CanvasRect clip = canvas.clip_rect();
    const size_t copied_bytes = size_t(w) * 4;
    run_redraw_tasks(band_count, [&](int k) {
        bool any = false, transparent_gradient = false;
        for (const SliceFound& s : slices)
            for (const FoundObject& f : s.bands[size_t(k)]) {
                any = true;
                transparent_gradient = transparent_gradient || (!f.stroke && get_object_kind(f.position) == kind_gradient &&
                                                                get_shape_transparency(f.position) != 0);
            }
        if (!any) return;
        const int32_t top = layout.top(k), bottom = std::min(h, layout.bottom(k));
        try {
            QImage own = band_picture(w, h, format);
            if (own.isNull()) throw std::bad_alloc();
            for (int32_t y = top; y < bottom; ++y)
                std::memcpy(own.scanLine(y), bits + qsizetype(y) * row_bytes, copied_bytes);
            {
                QtCanvas band(own, rc.target);
                band.apply_settings(start);
                // Only the band's rows are painted; the clip keeps the
                // rasterizer from filling the rest.
                band.set_clip_rect({clip.left, std::max(clip.top, top), clip.right, std::min(clip.bottom, bottom)});
                RenderContext brc(band, rc);
                // Transparent gradients blend through a work picture like the pass's.
                const WorkPictureScope work_scope{brc};
                if (transparent_gradient) make_work_picture(brc);
                const DrawFaultSnapshot snapshot(band);
                for (const SliceFound& s : slices)
                    for (const FoundObject& f : s.bands[size_t(k)]) {
                        try {
                            dispatch_object(brc, f.position, f.layer, get_object_kind(f.position));
                        } catch (...) {
                            {
                                const std::lock_guard<std::mutex> one(fault_log);
                                record_current_exception("draw_objects: object");
                            }
                            snapshot.put_back(band);
                        }
                    }
                if (k == handing_band) handed = band.settings();
            }
            for (int32_t y = top; y < bottom; ++y)
                std::memcpy(bits + qsizetype(y) * row_bytes, own.constScanLine(y), copied_bytes);
        } catch (...) {
            const std::lock_guard<std::mutex> one(fault_log);
            record_current_exception("draw_objects: band");
        }
    });
    canvas.apply_settings(handed);
}

}  // namespace

void draw_flowing_text_at(RenderContext& rc, int32_t position) { draw_flowing_text_object(rc, position); }

bool filter_object_for_drawing(RenderContext& rc, int32_t p, uint8_t& layer) {
    const DrawTarget target = rc.target;
    layer = 0;
    if (p < 1 || p > store.object_positions_used) return false;
    const int8_t step = get_object_step(p);
    if (step <= 0 || step > store.undo_step_current) return false;
    layer = get_object_layer(p);

    if (target == DrawTarget::symbol_preview || rc.options.selection_only) return is_object_selected(p);
    if (state.ops.metafile_export_running && state.ops.save_current_layer_running) return layer == state.layers.current_layer;
    if (state.ops.metafile_export_running && state.ops.save_current_sub_layer_running)
        return layer == state.layers.current_layer && get_object_sub_layer(p) == state.layers.current_sub_layer;

    const TObjectKind kind = get_object_kind(p);
    if (!group_walk_shows(rc, p, kind)) return false;
    const int8_t style = get_object_line_style(p);
    const bool guide = is_guide_style(style);  // is_guide_line without reading the style again
    if (!layer_and_sub_layer_shown(layer, get_object_sub_layer(p), guide)) return false;
    return display_switch_shows(p, kind, style);
}

void draw_objects(RenderContext& rc, int32_t first, int32_t last) {
    const ViewTransform& view = rc.view;
    if (!view.usable()) return;  // no view to draw in
    Canvas& canvas = rc.canvas;
    const bool range = first != last;
    const DrawTarget target = rc.target;
    first = std::max(first, 0);
    last = std::min(last, store.object_positions_used);

    WorkPictureScope work_scope{rc};
    if (range) {
        parallel_redraw.last_band_count = 0;
        parallel_redraw.last_narrowed = 0;
    }
    const bool work_picture_wanted =
        range || (first >= 1 && first <= last && get_shape_transparency(first) != 0);
    rc.group_draw_depth = 0;
    rc.group_draw_visible = 0;

    const CanvasRect& clip = rc.clip;
    // Only what the index finds within the clip, grown by the widest pen and
    // a margin for terminators and for the snap radius around a pointer at
    // the edge, is walked, with every group marker for the group walk: what
    // lies beyond draws nothing there. The printer does not clip its lines,
    // so it walks every object.
    // Between the two boxes objects pass the filter (their drawn flags are
    // what snapping reads around a pointer at the edge) but draw nothing.
    const bool cull = target != DrawTarget::printer;
    IndexBox reach, shown;
    int32_t widest_pen = 0;
    if (cull) {
        refresh_spatial_index();
        int32_t& widest = widest_pen;
        for (const int32_t w : rc.scaled_pen_widths) widest = std::max(widest, w);
        const auto grown = [&](double margin) {
            const double ax = view.drawing_x(double(clip.left) - margin);
            const double bx = view.drawing_x(double(clip.right) + margin);
            const double ay = view.drawing_y(double(clip.top) - margin);
            const double by = view.drawing_y(double(clip.bottom) + margin);
            return outward_index_box(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
        };
        // The margin covers the pixels objects show beyond their index boxes.
        static_assert(max_index_pixels < 32);
        reach = grown(std::max(160.0, 32.0 + double(widest)));
        shown = grown(32.0 + double(widest));
    }
    const DrawFaultSnapshot snapshot(canvas);
    const bool screen = is_screen_target(target);
    const int32_t refresh_every = int32_t(std::lround(double(last - first) / 5.0));
    int32_t drawn_since_refresh = 0;
    int last_progress = -1;

    const auto progress_at = [&](int32_t p) {
        const int v = int(std::lround(double(p) / double(last) * 100.0));
        if (v != last_progress) {
            if (last_progress < 0) call_hook(services.show_render_progress, 0);
            call_hook(services.show_render_progress, v);
            last_progress = v;
        }
    };
    // The progress of a walk over positions from..to: over 200 positions
    // neighbours differ by half a percent at most, so every percent between
    // is reached and shown.
    const auto progress_over = [&](int32_t from, int32_t to) {
        if (!range || last <= 0 || from > to) return;
        if (last < 200 || to - from < 2) {
            for (int32_t k = from; k <= to; ++k) progress_at(k);
            return;
        }
        progress_at(from);
        const int v = int(std::lround(double(to) / double(last) * 100.0));
        for (int u = last_progress + 1; u <= v; ++u) call_hook(services.show_render_progress, u);
        last_progress = std::max(last_progress, v);
    };
    const auto draw_position = [&](int32_t p) {
        try {
            uint8_t layer = 0;
            if (filter_object_for_drawing(rc, p, layer)) {
                ++drawn_since_refresh;
                if (screen) set_object_drawn(p, 1);
                if (!cull || index_may_reach(p, shown)) dispatch_object(rc, p, layer, get_object_kind(p));
            }
        } catch (...) {
            record_current_exception("draw_objects: object");
            // One object that cannot be drawn must not cost the rest of the picture.
            snapshot.put_back(canvas);
        }
        if (range && drawn_since_refresh > refresh_every) {
            if (target == DrawTarget::back_buffer) call_hook(services.copy_back_buffer_to_surface);
            drawn_since_refresh = 0;
        }
    };

    if (!cull) {
        rc.work_picture_due = work_picture_wanted;
        for (int32_t p = first; p <= last; ++p) {
            progress_over(p, p);
            draw_position(p);
        }
    } else {
        // A group with nothing found inside is passed over whole, its
        // markers too: the group walk stands as it stood before it.
        const std::vector<int32_t> visit = with_enclosing_groups(
            spatial_candidates(reach.min_x, reach.min_y, reach.max_x, reach.max_y), true);
        // A whole-view redraw of many objects on a picture draws in bands on
        // several threads; the walk itself is shared out first. So does the
        // file's preview, which a save waits for.
        const bool banded_target = screen || target == DrawTarget::preview;
        const bool in_bands = range && banded_target && canvas.raster_image() &&
                              canvas.raster_image()->depth() == 32 &&
                              redraw_thread_count() > 1 &&
                              int64_t(visit.size()) >= int64_t(parallel_redraw.min_objects);
        if (in_bands) {
            try {
                const int32_t rows = canvas.raster_image()->height();
                const BandLayout layout = target == DrawTarget::preview
                                              ? preview_band_layout(rc, visit, first, last, rows)
                                              : band_layout(rows);
                std::vector<SliceFound> slices =
                    collect_in_slices(rc, visit, first, last, shown, layout, 32.0 + double(widest_pen),
                                      2.0 + double(widest_pen) / 2.0);
                narrow_by_drawing(rc, slices, layout, 32.0 + double(widest_pen));
                progress_over(first, last);
                draw_in_bands(rc, slices, layout);
            } catch (...) {
                record_current_exception("draw_objects: bands");
                snapshot.put_back(canvas);
            }
        } else {
            rc.work_picture_due = work_picture_wanted;
            int32_t passed = first - 1;
            for (const int32_t p : visit) {
                if (p < first || p > last) continue;
                progress_over(passed + 1, p);
                passed = p;
                draw_position(p);
            }
            progress_over(passed + 1, last);
        }
    }

    if (target == DrawTarget::back_buffer) {
        canvas.set_pen_colour(canvas_black);
        canvas.set_pen_width(1);
        canvas.set_pen_style(PenStyle::solid);
        canvas.set_pen_mode(PenMode::copy);
        canvas.set_brush_colour(canvas_white);
        canvas.set_brush_style(BrushStyle::clear);
        // The frame of the surface the back buffer is shown on.
        const bool sized = rc.target_width > 0 && rc.target_height > 0;
        canvas.rectangle({0, 0, sized ? rc.target_width : canvas.width(), sized ? rc.target_height : canvas.height()});
    }
    if (range) call_hook(services.end_render_progress);
}

// ---- box tests

bool segment_box_visible(int32_t l, int32_t t, double x1, double y1, double x2, double y2, int32_t r, int32_t b) {
    if (y1 < t && y2 < t) return false;
    if (y1 > b && y2 > b) return false;
    if (x1 < l && x2 < l) return false;
    if (x1 > r && x2 > r) return false;
    return true;
}

bool circle_box_visible(int32_t l, int32_t t, double cx, double cy, double rx, double ry, int32_t r, int32_t b) {
    const double m = std::max(std::fabs(rx), std::fabs(ry));
    return cy - m <= b && cy + m >= t && cx - m <= r && cx + m >= l;
}

bool polygon_visible(int32_t count, int32_t l, int32_t t, int32_t r, int32_t b) {
    count = std::clamp(count, 0, point_buffer_capacity);
    bool above = false, below = false, left = false, right = false;
    for (int32_t i = 0; i < count; ++i) {
        const double x = store.point_buffer_x[size_t(i)], y = store.point_buffer_y[size_t(i)];
        if (x >= l && x <= r && y >= t && y <= b) return true;
        above = above || y < t;
        below = below || y > b;
        left = left || x < l;
        right = right || x > r;
    }
    return (above && below) || (left && right);
}

bool bezier_box_visible(int32_t l, int32_t t, double x1, double y1, double x2, double y2, double x3, double y3,
                        double x4, double y4, int32_t r, int32_t b) {
    if (y1 < t && y2 < t && y3 < t && y4 < t) return false;
    if (y1 > b && y2 > b && y3 > b && y4 > b) return false;
    if (x1 < l && x2 < l && x3 < l && x4 < l) return false;
    if (x1 > r && x2 > r && x3 > r && x4 > r) return false;
    return true;
}

bool quad_outside_rect(int32_t l, int32_t t, int32_t r, int32_t b, TPointD a, TPointD bb, TPointD c, TPointD d) {
    return (a.x < l && bb.x < l && c.x < l && d.x < l) || (a.x > r && bb.x > r && c.x > r && d.x > r) ||
           (a.y < t && bb.y < t && c.y < t && d.y < t) || (a.y > b && bb.y > b && c.y > b && d.y > b);
}

bool quad_inside_rect(int32_t l, int32_t t, int32_t r, int32_t b, TPointD a, TPointD bb, TPointD c, TPointD d) {
    auto in = [&](TPointD p) { return p.x >= l && p.x <= r && p.y >= t && p.y <= b; };
    return in(a) && in(bb) && in(c) && in(d);
}

}  // namespace zk
