#include "exchange/cad_import.h"
#include "exchange/cad_text_lines.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QFileInfo>

#include "exchange/dxf_reader.h"
#include "exchange/dxf_splines.h"
#include "exchange/fill_pieces.h"
#include "exchange/hpgl_reader.h"
#include "exchange/import_scale_dialog.h"
#include "exchange/outline_thinning.h"
#include "exchange/svg_reader.h"
#include "files/load_session.h"
#include "mainwindow/command_guard.h"
#include "mainwindow/fenster.h"
#include "mainwindow/layer_tables.h"
#include "mainwindow/property_bars.h"
#include "mainwindow/view_commands.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/step_tables.h"
#include "model/edits/transform_edits.h"
#include "model/edits/undo.h"
#include "model/geometry/drawing_range.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/settings/list_helpers.h"
#include "model/settings/message_texts.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/diagnostics.h"
#include "platform/large_block.h"
#include "platform/message.h"

namespace zk {

const std::array<const char*, 18> cad_extensions = {
    ".dxf", ".dwg", ".plt", ".hgl", ".rtl", ".hg",  ".plo", ".hp",  ".hp1",
    ".hp2", ".hpg", ".hpgl", ".hpgl2", ".gl2", ".prn", ".spl", ".svg", ".cgm",
};

namespace {

constexpr double deg = 180.0 / std::numbers::pi;
constexpr double text_font_factor = 1.38;

// DXF is what the dialog offers; the extensions of the other readers are
// taken when typed, and DWG or CGM names get the refusal.
const char* const import_title = "DXF importieren";
const char* const import_filter = "DXF-Dateien (*.DXF *.dxf)";

size_t characters_of(const std::string& text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); i += utf8_sequence_length(static_cast<unsigned char>(text[i]))) ++n;
    return n;
}

// Drawing units with y turned over: the reading view is the identity.
TPointD at(double x, double y) { return {x, -y}; }

// The arc a bulged segment from a to b stands for: theta is its included
// angle (counter-clockwise when positive); false for a segment of no length.
struct BulgeArc {
    double cx = 0, cy = 0, r = 0, theta = 0;
};
bool bulge_geometry(const CadVertex& a, const CadVertex& b, BulgeArc& arc) {
    arc.theta = 4 * std::atan(a.bulge);
    const double dx = b.x - a.x, dy = b.y - a.y, d = std::hypot(dx, dy);
    if (!(d > 0) || !std::isfinite(arc.theta)) return false;
    const double h = d / 2 / std::tan(arc.theta / 2);
    arc.cx = (a.x + b.x) / 2 - dy / d * h;
    arc.cy = (a.y + b.y) / 2 + dx / d * h;
    arc.r = std::hypot(a.x - arc.cx, a.y - arc.cy);
    return true;
}

// The points of a bulged outline, arcs taken in steps of at most 10 degrees.
std::vector<TPointD> outline_points(const std::vector<CadVertex>& v, bool closed) {
    std::vector<TPointD> out;
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        out.push_back({v[i].x, v[i].y});
        if (!closed && i + 1 == n) break;
        BulgeArc arc;
        if (v[i].bulge == 0 || !bulge_geometry(v[i], v[(i + 1) % n], arc)) continue;
        const double a0 = std::atan2(v[i].y - arc.cy, v[i].x - arc.cx);
        const int steps = std::max(1, int(std::ceil(std::abs(arc.theta) * deg / 10)));
        for (int k = 1; k < steps; ++k) {
            const double t = a0 + arc.theta * k / steps;
            out.push_back({arc.cx + arc.r * std::cos(t), arc.cy + arc.r * std::sin(t)});
        }
    }
    return out;
}

// A value beyond this cannot come inside the drawing's range at any factor
// the import offers: the entity holding it is left out before it is made,
// so that measuring and placing the import never meet a value whose
// arithmetic overflows.
constexpr double cad_value_limit = drawing_range / smallest_import_factor;

// Every point and length of the entity, each value given to f.
template <class F>
void for_each_cad_value(const CadEntity& e, F&& f) {
    const auto point = [&f](TPointD p) {
        f(p.x);
        f(p.y);
    };
    const auto vertices = [&f](const std::vector<CadVertex>& v) {
        for (const CadVertex& q : v) {
            f(q.x);
            f(q.y);
        }
    };
    for (const TPointD& p : e.points) point(p);
    vertices(e.vertices);
    for (const std::vector<CadVertex>& loop : e.loops) vertices(loop);
    point(e.centre);
    f(e.radius);
    point(e.major_axis);
    f(e.radius * e.ratio);
    point(e.anchor);
    f(e.height);
    // A text's glyphs are set as wide as its width factor makes them.
    f(e.height * e.width_factor);
    f(e.span);
    f(e.wrap_width);
}

// Whether an entity can be made: every value a finite number, and none that
// no import factor brings inside the range.
enum class CadValues : uint8_t { usable, unreadable, beyond_range };
CadValues check_cad_values(const CadEntity& e) {
    bool finite = true, inside = true;
    for_each_cad_value(e, [&](double v) {
        finite = finite && std::isfinite(v);
        inside = inside && v >= -cad_value_limit && v <= cad_value_limit;
    });
    if (!finite) return CadValues::unreadable;
    return inside ? CadValues::usable : CadValues::beyond_range;
}

// Whether an import of this width and height, scaled by f and put at the
// sheet's bottom-left corner, stays inside the drawing's range.
bool placed_import_fits(double width, double height, double f) {
    const double left = state.sheet.sheet_origin_x, bottom = state.sheet.sheet_origin_y + state.sheet.sheet_height;
    return inside_drawing_range(left + width * f) && inside_drawing_range(bottom - height * f);
}

// At factor f the import would reach beyond the drawing's range: the user
// may take the largest of the dialog's fixed factors below f at which it
// fits. Returns the factor to use.
double offer_smaller_factor(double width, double height, double f) {
    if (placed_import_fits(width, height, f)) return f;
    // The largest first.
    for (auto it = import_fixed_factors.rbegin(); it != import_fixed_factors.rend(); ++it) {
        const double smaller = *it;
        if (smaller >= f || !placed_import_fits(width, height, smaller)) continue;
        const std::string text = "Die importierte Zeichnung reicht beim Faktor " + float_to_text(f) +
                                 " über den Zeichenbereich hinaus.\rMit dem Faktor " + float_to_text(smaller) +
                                 " importieren?";
        if (show_message(text, MessageKind::Confirmation, MessageButtons::YesNo) == MessageResult::Yes) return smaller;
        return f;
    }
    return f;
}

std::string file_name_part(const std::string& path) { return from_qstring(QFileInfo(to_qstring(path)).fileName()); }

// The layer lists show the layers; a refresh that finds no memory is
// recorded, it does not end the import.
void list_layers() noexcept {
    try {
        refresh_layer_lists();
    } catch (...) {
        note_current_exception("import: layer lists");
    }
}

// The layers as they were come back, and the lists show them, unless the
// import brought objects: a refused or failed import leaves no layer behind,
// whatever way it ends.
struct LayersBack {
    LayersPart before = state.layers;
    bool keep = false;
    ~LayersBack() {
        if (keep) return;
        state.layers = std::move(before);
        list_layers();
    }
};

// cad_import_pending is set for the whole command and cleared however it ends.
struct PendingImport {
    PendingImport() {
        state.selection.cad_import_pending = 1;
        state.selection.count_before_cad_import = store.object_count;
    }
    ~PendingImport() { state.selection.cad_import_pending = 0; }
};

}  // namespace

CadFileKind cad_file_kind(const std::string& file_name) {
    const std::string suffix = from_qstring(QFileInfo(to_qstring(file_name)).suffix().toLower());
    const std::string ext = "." + suffix;
    for (size_t i = 0; i < cad_extensions.size(); ++i) {
        if (ext != cad_extensions[i]) continue;
        if (i == 0) return CadFileKind::dxf;
        if (i == 1) return CadFileKind::dwg;
        if (i <= 15) return CadFileKind::hpgl;
        if (i == 16) return CadFileKind::svg;
        return CadFileKind::cgm;
    }
    return CadFileKind::unknown;
}

uint8_t find_nearest_pen(double weight_mm) {
    if (!(weight_mm > 0)) return 0;
    const double w = weight_mm * 10000;
    uint8_t best = 1;
    double best_distance = 1e300;
    for (int p = 1; p < pen_count; ++p) {
        const double d = std::abs(double(state.sheet.pen_widths[size_t(p)]) - w);
        if (d < best_distance) {
            best_distance = d;
            best = uint8_t(p);
        }
    }
    return best;
}

// ---- the import ------------------------------------------------------------------------

bool Tdwgdialog::importieren(const std::string& file_name) {
    const CadFileKind kind = cad_file_kind(file_name);
    // Formats no reader here knows are refused before anything changes.
    if (kind == CadFileKind::dwg || kind == CadFileKind::cgm) {
        show_message(kind == CadFileKind::dwg ? msg_dwg_refused : msg_cgm_refused, MessageKind::Error);
        return false;
    }
    if (kind == CadFileKind::unknown) return false;
    state.selection.cad_import_pending = 1;
    state.selection.count_before_cad_import = store.object_count;
    LayersBack layers_back;
    // A failure the reading library swallowed (a number it then took as
    // zero), or one the memory reserve covered, counts as well: from here on,
    // the import's step takes back what memory was short for.
    const unsigned long shortages_before = memory_shortages();

    // The layer after the last of the named ones counted from layer 1.
    int named = 0;
    while (named < layer_count && !state.layers.layer_names[size_t(named + 1)].empty()) ++named;
    if (named >= layer_count) {
        show_message(msg_no_free_layer, MessageKind::Error);
        return false;
    }
    import_layer_ = uint8_t(named + 1);
    LayersPart& layers = state.layers;
    layers.layer_names[import_layer_] = file_name_part(file_name);
    layers.layer_visible[import_layer_] = 1;
    layers.sub_layer_display_modes[import_layer_] = 1;
    layers.current_layer = import_layer_;
    layers.current_sub_layer = std::max<uint8_t>(1, layers.layer_active_sub_layer[import_layer_]);
    layers.layer_active_sub_layer[import_layer_] = layers.current_sub_layer;
    refresh_layer_lists();

    std::string error;
    CadLoad loaded = CadLoad::read;
    bool out_of_memory = false;
    {
        const LoadSession session(ReadMode::merge);  // the import adds a step to the user's history
        ImportRun run(system_texts.progress_import);
        run_ = &run;
        struct RunEnds {
            Tdwgdialog& d;
            ~RunEnds() { d.run_ = nullptr; }
        } run_ends{*this};
        run.begin_objects();
        // Taken once the step is open: opening it drops the objects of undone steps.
        first_new_ = run.first_new();
        state.selection.count_before_cad_import = first_new_ - 1;
        CadWalk walk;
        walk.entity = [this](const CadEntity& e) { convert_cad_entity(e); };
        walk.left_out = [this](CadLeftOut why) { count_left_out(left_out_, why); };
        walk.progress = [&run](size_t position, size_t size) {
            run.progress(position, size);
            return !run.stop_now();
        };
        try {
            switch (kind) {
                case CadFileKind::dxf: loaded = read_dxf_file(file_name, walk, error); break;
                case CadFileKind::hpgl: loaded = read_hpgl_file(file_name, walk, error); break;
                case CadFileKind::svg: loaded = read_svg_file(file_name, walk, error); break;
                default: break;
            }
        } catch (const std::bad_alloc&) {
            note_current_exception("import");
            out_of_memory = true;
        }
        if (memory_shortages() != shortages_before) out_of_memory = true;
        // A file that asks for more than the budget is refused whole: what
        // came before the reference that went past it goes too; and one that
        // memory did not suffice for is not brought in by half.
        const bool refused = loaded == CadLoad::unreadable && error == msg_dxf_references_too_large;
        if (refused || out_of_memory) {
            run.discard_objects();
        } else {
            run.keep_layers(import_layer_, run.attributes.sub_layer);
        }
        run.finish(!out_of_memory && loaded == CadLoad::unreadable, error);
        incomplete_ = loaded == CadLoad::incomplete;
    }
    // Objects taken back (the user discarded the import) do not count.
    for (int32_t p = first_new_; p <= store.object_count; ++p) {
        if (!is_object_live(p)) continue;
        layers_back.keep = true;
        list_layers();
        return true;
    }
    if (out_of_memory) {
        // After the emergency copy its own message has said what happens.
        // Told here, a shortage the memory reserve covered is told with it.
        take_memory_shortage();
        tell_memory_shortage(drawings_saved(), true, true);
        return false;
    }
    // A file read whole that holds nothing the import brings over (points,
    // pictures, paper space only) is no drawing for it: said, not passed over;
    // so is what was left out of it, and the end that came too soon.
    if ((loaded == CadLoad::read || loaded == CadLoad::incomplete) && !state.ops.load_discard_all) {
        std::string told = left_out_message(left_out_, "importiert");
        if (incomplete_) told = std::string(msg_file_incomplete) + (told.empty() ? "" : "\r" + told);
        show_message(told.empty() ? std::string(msg_not_a_drawing) : told, MessageKind::Error);
    }
    return false;
}

void Tdwgdialog::select_cad_sub_layer(const std::string& name) {
    LayersPart& layers = state.layers;
    const uint8_t l = import_layer_;
    for (int s = 1; s <= sub_layer_count; ++s) {
        std::string& n = layers.sub_layer_names[l][size_t(s)];
        if (n == name) {
            run_->attributes.sub_layer = uint8_t(s);
            return;
        }
        if (n.empty()) {
            n = name;
            layers.sub_layer_visible[l][size_t(s)] = 1;
            run_->attributes.sub_layer = uint8_t(s);
            layers.layer_active_sub_layer[l] = uint8_t(s);
            return;
        }
    }
    // All 64 carry other names: the sub-layer of the entity before stays.
}

void Tdwgdialog::convert_cad_entity(const CadEntity& e) {
    switch (check_cad_values(e)) {
        case CadValues::unreadable: ++left_out_.unreadable; return;
        case CadValues::beyond_range: ++left_out_.beyond_range; return;
        case CadValues::usable: break;
    }
    select_cad_sub_layer(e.layer.empty() ? std::string("0") : e.layer);
    static constexpr int8_t styles[4] = {1, 2, 4, 6};
    run_->attributes.line_style = styles[std::min<uint8_t>(e.dash_class, 3)];
    run_->attributes.colour = e.colour;
    switch (e.kind) {
        case CadEntityKind::ellipse:
        case CadEntityKind::arc:
        case CadEntityKind::circle:
        case CadEntityKind::spline:
        case CadEntityKind::polyline:
        case CadEntityKind::line:
        case CadEntityKind::hatch: run_->attributes.pen = find_nearest_pen(e.line_weight); break;
        default: break;
    }
    switch (e.kind) {
        case CadEntityKind::ellipse: convert_cad_ellipse(e); break;
        case CadEntityKind::arc: convert_cad_arc(e); break;
        case CadEntityKind::circle: convert_cad_circle(e); break;
        case CadEntityKind::spline: convert_cad_spline(e); break;
        case CadEntityKind::polyline: convert_cad_polyline(e); break;
        case CadEntityKind::attribute_definition: break;
        case CadEntityKind::text: convert_cad_text(e); break;
        case CadEntityKind::solid: convert_cad_solid(e); break;
        case CadEntityKind::line: convert_cad_line(e); break;
        case CadEntityKind::hatch: convert_cad_hatch(e); break;
        case CadEntityKind::arc_length_dimension: convert_cad_arc_length_dimension(e); break;
    }
}

void Tdwgdialog::plain_shape(int32_t p) {
    if (p <= 0) return;
    set_shape_border_flag(p, 0);
    set_shape_border_colour(p, 0);
    set_shape_hatch(p, std::string());
    set_shape_texture(p, 0, 0);
    set_shape_transparency(p, 0);
}

void Tdwgdialog::line(TPointD a, TPointD b) {
    const TPointD p = at(a.x, a.y), q = at(b.x, b.y);
    settle_line_style(run_->attributes);
    run_->stamp(add_line_object(run_->attributes, p.x, p.y, q.x, q.y));
}

void Tdwgdialog::convert_cad_line(const CadEntity& e) {
    if (e.points.size() >= 2) line(e.points[0], e.points[1]);
}

void Tdwgdialog::convert_cad_ellipse(const CadEntity& e) {
    // The major axis lies along the object's turned y axis, so the angles
    // run a quarter turn on from the file's parameters.
    const TPointD c = at(e.centre.x, e.centre.y);
    const double rotation = std::atan2(e.major_axis.y, e.major_axis.x) * deg - 90;
    const int32_t p = add_arc_object(run_->attributes, c.x, c.y, e.radius * e.ratio, e.radius,
                                     float(e.start_angle + 90), float(e.end_angle + 90), float(rotation));
    run_->stamp(p);
    plain_shape(p);
}

void Tdwgdialog::convert_cad_arc(const CadEntity& e) {
    const TPointD c = at(e.centre.x, e.centre.y);
    const int32_t p =
        add_arc_object(run_->attributes, c.x, c.y, e.radius, e.radius, float(e.start_angle), float(e.end_angle), 0);
    run_->stamp(p);
    plain_shape(p);
}

void Tdwgdialog::convert_cad_circle(const CadEntity& e) {
    const TPointD c = at(e.centre.x, e.centre.y);
    const int32_t p = add_arc_object(run_->attributes, c.x, c.y, e.radius, e.radius, 0, 360, 0);
    run_->stamp(p);
    plain_shape(p);
}

void Tdwgdialog::convert_cad_spline(const CadEntity& e) {
    if (e.degree > 0) {
        convert_cad_curve(e);
        return;
    }
    const size_t n = e.points.size();
    if (n <= 2) return;
    // A longer point list than the point buffer holds is thinned evenly.
    const size_t m = std::min<size_t>(n, point_buffer_capacity);
    for (size_t i = 0; i < m; ++i) {
        const size_t k = m == n ? i : (i * (n - 1)) / (m - 1);
        const TPointD p = at(e.points[k].x, e.points[k].y);
        store.point_buffer_x[i] = p.x;
        store.point_buffer_y[i] = p.y;
    }
    store.point_count = uint16_t(m);
    const int32_t p = add_spline_object(run_->attributes);
    store.point_count = 0;
    run_->stamp(p);
    plain_shape(p);
}

// A curve with knots and weights as one object of the program's spline kind
// whose drawing lies within 0.1 % of the curve's size (the fit holds it to
// a little less: it is measured at samples), more only where the curve
// turns a corner or is too long for one; a curve of degree 1 as lines.
void Tdwgdialog::convert_cad_curve(const CadEntity& e) {
    NurbsCurve curve;
    curve.degree = e.degree;
    curve.points = e.points;
    curve.knots = e.knots;
    curve.weights = e.weights;
    const size_t n = curve.points.size();
    if (n < size_t(curve.degree) + 1 || curve.knots.size() != n + size_t(curve.degree) + 1 || curve.weights.size() != n)
        return;
    const DrawnSplines drawn = curve_as_drawn_splines(curve, 0.85e-3);
    for (const std::vector<TPointD>& points : drawn.objects) {
        if (drawn.straight) {
            for (size_t i = 1; i < points.size(); ++i) line(points[i - 1], points[i]);
            continue;
        }
        for (size_t i = 0; i < points.size(); ++i) {
            const TPointD p = at(points[i].x, points[i].y);
            store.point_buffer_x[i] = p.x;
            store.point_buffer_y[i] = p.y;
        }
        store.point_count = uint16_t(points.size());
        settle_line_style(run_->attributes);
        const int32_t p = add_spline_object(run_->attributes);
        store.point_count = 0;
        run_->stamp(p);
        plain_shape(p);
    }
}

void Tdwgdialog::bulge_arc(const CadVertex& a, const CadVertex& b) {
    BulgeArc arc;
    if (!bulge_geometry(a, b, arc)) return;
    const double from = std::atan2(a.y - arc.cy, a.x - arc.cx) * deg, to = std::atan2(b.y - arc.cy, b.x - arc.cx) * deg;
    const TPointD c = at(arc.cx, arc.cy);
    // counter-clockwise from a to b for a positive bulge, else from b to a
    const double start = arc.theta > 0 ? from : to, end = arc.theta > 0 ? to : from;
    const int32_t p =
        add_arc_object(run_->attributes, c.x, c.y, arc.r, arc.r, float(start), float(end < start ? end + 360 : end), 0);
    run_->stamp(p);
    plain_shape(p);
}

void Tdwgdialog::convert_cad_polyline(const CadEntity& e) {
    const std::vector<CadVertex>& v = e.vertices;
    const size_t n = v.size();
    if (n < 2) return;
    // Every segment, the closing one of a closed polyline too; bulged
    // segments become arcs.
    const size_t segments = e.closed ? n : n - 1;
    for (size_t i = 1; i <= segments; ++i) {
        const CadVertex& from = v[i - 1];
        const CadVertex& to = v[i % n];
        if (from.bulge != 0)
            bulge_arc(from, to);
        else
            line({to.x, to.y}, {from.x, from.y});
    }
}

namespace {

// The height a text of the file is given: glyphs are set at the width their
// font draws them, so a text the file stretches or squeezes along its base
// line (a width factor, or "aligned" and "fit" between two points) takes the
// height at which its lines are as long as there. Its lines are in the
// text-line buffer.
double height_for_length(const CadEntity& e, int n, const std::string& font) {
    if (e.span > 0) {
        // measured large: the box width is a whole number of units
        constexpr double large = 100;
        const double width = double(flowing_text_box_width(n, font, large, e.rotation, text_font_factor));
        return width > 0 ? large * e.span / width : e.height;
    }
    return e.height * e.width_factor;
}

}  // namespace

void Tdwgdialog::convert_cad_text(const CadEntity& e) {
    if (e.text_lines.empty()) return;
    // A text no higher than nothing has no size a drawing could give it
    // (the reader gives one of height 0 the height readers of its format
    // give it).
    if (!(e.height > 0)) {
        ++left_out_.damaged;
        return;
    }
    const std::string font = e.font_name.empty() ? std::string("Arial") : e.font_name;
    // A CR of the file's text cannot stand in a flowing text's line: it is
    // taken out, and the import says so.
    std::vector<std::string> without_cr;
    const bool has_cr = std::any_of(e.text_lines.begin(), e.text_lines.end(),
                                    [](const std::string& p) { return p.find('\r') != std::string::npos; });
    if (has_cr) {
        without_cr = e.text_lines;
        for (std::string& p : without_cr) take_out_carriage_returns(p, nullptr, false);
    }
    // The lines the text shows: its paragraphs broken at its width, and
    // held to what a line holds; as many flowing texts as they fill, one
    // below the other.
    const std::vector<std::string> lines =
        cad_text_lines(has_cr ? without_cr : e.text_lines, e.wrap_width, e.height * e.width_factor, font);
    if (std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return l.empty() || l == "\r"; })) {
        carriage_returns_ += has_cr;  // nothing but its CRs
        return;
    }
    const size_t total = lines.size();
    const auto fill = [&lines](size_t first) {
        const int n = int(std::min<size_t>(lines.size() - first, max_flowing_text_lines));
        for (int i = 1; i <= n; ++i) {
            const std::string& line = lines[first + size_t(i - 1)];
            state.text.text_line_styles[size_t(i)] = std::string(characters_of(line), '0');
            state.text.text_lines[size_t(i)] = line;
        }
        return n;
    };
    const double a = e.rotation;
    const double h = height_for_length(e, fill(0), font);
    const double line_height = text_font_factor * h;
    // A height that no import factor brings into the range (or that the
    // width factor makes one) is told as lying beyond it, as its glyphs would.
    const auto placeable = [](double v) { return std::isfinite(v) && std::abs(v) <= cad_value_limit; };
    if (!(h > 0) || !placeable(line_height)) {
        ++left_out_.beyond_range;
        return;
    }
    const double sa = std::sin(a / deg), ca = std::cos(a / deg);
    // The anchor as the left end of the top line's top edge.
    double x = e.anchor.x, y = e.anchor.y;
    if (!e.top_anchor) {
        static constexpr double up[4] = {1, 1, 0.5, 0};  // base line, bottom, middle, top
        const double rise = line_height * up[std::min<uint8_t>(e.v_align, 3)];
        x -= rise * sa;
        y += rise * ca;
    } else if (e.v_align != 0) {
        // The middle or the bottom of all lines, each a line height high.
        const double rise = line_height * double(total) * (e.v_align == 1 ? 0.5 : 1.0);
        x -= rise * sa;
        y += rise * ca;
    }
    for (size_t first = 0; first < total; first += max_flowing_text_lines) {
        const int n = first == 0 ? int(std::min<size_t>(total, max_flowing_text_lines)) : fill(first);
        const double box = double(flowing_text_box_width(n, font, h, a, text_font_factor));
        const double shift = e.h_align == 1 ? box / 2 : (e.h_align == 2 ? box : 0);
        // Each further text begins a line below the one before it ends.
        const double down = line_height * double(first);
        const double tx = x - shift * ca + down * sa, ty = y - shift * sa - down * ca;
        if (!placeable(box) || !placeable(tx) || !placeable(ty)) {
            ++left_out_.beyond_range;
            continue;
        }
        const TPointD p = at(tx, ty);
        run_->stamp(add_flowing_text_object(run_->attributes, font, n, p.x, p.y, float(box), float(h), float(a), 0, 0,
                                            0, 0, 0, 0));
        if (has_cr && first == 0) ++carriage_returns_;
    }
}

void Tdwgdialog::polygon(const std::vector<TPointD>& outline, bool filled) {
    // An outline longer than the point buffer is thinned, never cut short:
    // cut, it would close early and bound another area.
    const std::vector<TPointD> thinned = outline.size() > size_t(point_buffer_capacity)
                                             ? thin_outline(outline, point_buffer_capacity)
                                             : std::vector<TPointD>();
    const std::vector<TPointD>& points = thinned.empty() ? outline : thinned;
    const size_t n = std::min<size_t>(points.size(), point_buffer_capacity);
    if (n < 3) return;
    for (size_t i = 0; i < n; ++i) {
        const TPointD p = at(points[i].x, points[i].y);
        store.point_buffer_x[i] = p.x;
        store.point_buffer_y[i] = p.y;
    }
    store.point_count = uint16_t(n);
    NewObjectAttributes a = run_->attributes;
    if (filled) a.line_style = int8_t(-std::abs(int(a.line_style)));
    const int32_t p = add_polygon_object(a);
    store.point_count = 0;
    run_->stamp(p);
    plain_shape(p);
}

void Tdwgdialog::convert_cad_solid(const CadEntity& e) {
    // A solid is a filled area in every CAD program (arrow heads, filled marks).
    polygon(e.points, true);
}

void Tdwgdialog::convert_cad_hatch(const CadEntity& e) {
    if (!e.filled) {
        for (const std::vector<CadVertex>& loop : e.loops) polygon(outline_points(loop, true), false);
        return;
    }
    // The islands stay empty: the fill in pieces without holes.
    std::vector<std::vector<TPointD>> outlines;
    for (const std::vector<CadVertex>& loop : e.loops) outlines.push_back(outline_points(loop, true));
    for (const std::vector<TPointD>& piece : even_odd_pieces(outlines)) polygon(piece, true);
}

void Tdwgdialog::convert_cad_arc_length_dimension(const CadEntity& e) {
    if (e.points.size() != 4) return;
    const TPointD p1 = at(e.points[0].x, e.points[0].y), p2 = at(e.points[1].x, e.points[1].y);
    const TPointD p3 = at(e.points[2].x, e.points[2].y), p4 = at(e.points[3].x, e.points[3].y);
    const int32_t p = add_dimension_object(run_->attributes, run_->dimension_settings, DimensionNumber{},
                                           dim_kind_arc_length, p1, p2, p3, p4, TPointD{0, 0});
    if (p == 0) {
        ++left_out_.unshown;
        return;
    }
    run_->stamp(p);
}

// ---- the command -----------------------------------------------------------------------

bool import_cad_file(const std::string& file_name) {
    // The import's layer with its sub-layers, the layer made current and the
    // scale the dialog gives it belong to the import's undo step.
    TablesKept tables;
    PendingImport pending;
    // An import whose placing fails is not kept unplaced: its step goes,
    // and the layers and the change mark are as before the command.
    struct TakeBack {
        LayersPart layers = state.layers;
        const int8_t step = store.undo_step_current;
        const uint8_t modified = state.document.drawing_modified;
        bool armed = false;
        ~TakeBack() {
            if (!armed) return;
            try {
                if (store.undo_step_current != step) abandon_current_step();
            } catch (...) {
                note_current_exception("import: taking back");
            }
            state.layers = std::move(layers);
            state.document.drawing_modified = modified;
            list_layers();
        }
    } take_back;
    bool added = false;
    int32_t first_new = 0;
    LeftOut left_out;
    int32_t carriage_returns = 0;
    bool incomplete = false;
    {
        const OperationFlag busy(state.ops.operation_busy);
        Tdwgdialog importer;
        added = importer.importieren(file_name);
        first_new = importer.first_new();
        left_out = importer.left_out();
        carriage_returns = importer.carriage_returns();
        incomplete = importer.incomplete();
    }
    state.ops.wall_merge_running = 0;
    if (added) {
        take_back.armed = true;
        deselect_all_quiet();
        select_objects_on_layer(state.layers.current_layer);
        compute_selection_extents();
        compute_drawing_extents();
        state.selection.something_selected = 1;
        show_import_scale_dialog();
        {
            // Scaling and placing belong to the import's own undo step.
            EditScope scope(EditKind::no_step);
            const TBox drawn = state.selection.selection_box;
            const double f = offer_smaller_factor(drawn.max_x - drawn.min_x, drawn.max_y - drawn.min_y,
                                                  import_scale_factor != 0 ? import_scale_factor : 1);
            if (f != 1) scale_selection(f, f);
            // At that factor the strays go first, so that the placing goes
            // by what is left: a few far objects never push the rest out.
            left_out.beyond_range += leave_out_strays(first_new);
            compute_selection_extents();
            const TBox box = state.selection.selection_box;
            // The sheet's bottom-left corner, or as near to it as the range
            // lets the drawing go: what lies inside the range stays inside.
            double dx = state.sheet.sheet_origin_x - box.min_x;
            double dy = state.sheet.sheet_origin_y + state.sheet.sheet_height - box.max_y;
            hold_move_inside_range(first_new, dx, dy);
            move_selection(dx, dy);
            left_out.beyond_range += leave_out_new_objects_beyond_range(first_new);
            compute_selection_extents();
        }
        take_back.armed = false;
        std::string told = left_out_message(left_out, "importiert");
        if (carriage_returns > 0) told += (told.empty() ? "" : "\r") + carriage_returns_text(carriage_returns);
        if (incomplete) told = std::string(msg_file_incomplete) + (told.empty() ? "" : "\r" + told);
        if (!told.empty()) show_message(told, MessageKind::Warning);
        deselect_all_quiet();
        state.selection.something_selected = 0;
    }
    tables.hold();
    // The drawing is complete: a view that finds no memory is recorded, not
    // told as a command that failed.
    try {
        Vollbild();
    } catch (...) {
        note_current_exception("import: view");
    }
    return added;
}

void DXFDWG1Click(TFenster& w) {
    const std::string chosen = ask_file_name(FileDialogKind::Open, import_title, std::string(), import_filter);
    if (chosen.empty()) return;
    import_cad_file(chosen);
    // The import ends with its layers listed and the drawing drawn: placing
    // it at the sheet's corner may leave the view where it was, with
    // nothing to redraw it.
    refresh_sublayer_combo();
    w.Figurzeichnen();
}

}  // namespace zk
