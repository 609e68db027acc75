/*
 * Turns an HPGL plot into an EMF metafile in memory and places it on the sheet as a picture
 * object. The reader goes over the same bytes twice: the first pass collects the extent in a Box,
 * the second draws through a PlotDrawer whose scale and origin come from that Box. Both passes
 * take a label's position from label_corners(), so what is measured and what is drawn agree.
 * import_plot_file() loads the file, has it rendered, works out the size in millimetres, inserts
 * the object and reports what went wrong or was left out.
 */
#include "exchange/plot_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "exchange/cad_import.h"
#include "exchange/hpgl_reader.h"
#include "exchange/import_run.h"
#include "model/geometry/drawing_range.h"
#include "model/geometry/geometry.h"
#include "model/state/state.h"
#include "pictures/picture_commands.h"
#include "platform/message.h"
#include "platform/metafile_writer.h"

namespace zk {

namespace {

const char* const plot_dialog_title = "HPGL-Plotdateien importieren";
const char* const plot_dialog_filter =
    "Plotdateien (*.plt *.hgl *.rtl *.hg *.plo *.hp *.hp1 *.hp2 *.hpg *.hpgl *.hpgl2 *.gl2 *.prn *.spl)";

// A factor, not a unit: an angle in degrees times this gives radians for sin and cos.
constexpr double degrees = std::numbers::pi / 180;

// A label's extent along its base line, estimated from its height (the
// reader knows no font metrics).
double label_length(const CadEntity& e) {
    size_t chars = 0;
    // Counts characters, not bytes, by passing over UTF-8 continuation bytes (binary 10xxxxxx);
    // the longest line decides. "Maß" has four bytes but counts 3, so at height 10 its length is
    // 0.7 * 10 * 3 = 21. Without lines the length is 0.
    for (const std::string& line : e.text_lines)
        chars = std::max(chars, size_t(std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; })));
    return 0.7 * e.height * double(chars);
}

// Starts inside out, with the minimum above the maximum, so the first point added sets all four
// sides and a box without points reports empty(). A box with a single point is not empty, though
// its width and height are 0.
struct Box {
    double min_x = HUGE_VAL, min_y = HUGE_VAL, max_x = -HUGE_VAL, max_y = -HUGE_VAL;
    bool empty() const { return !(min_x <= max_x); }
    void add(double x, double y) {
        // A point with one bad coordinate is dropped whole; an infinite one would make the extent,
        // and with it the scale, useless.
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        min_x = std::min(min_x, x);
        min_y = std::min(min_y, y);
        max_x = std::max(max_x, x);
        max_y = std::max(max_y, y);
    }
};

// The arc's end points and the quadrant points it passes.
void add_arc(Box& box, const CadEntity& e) {
    const double a0 = e.start_angle, a1 = e.end_angle;
    auto at = [&](double a) { box.add(e.centre.x + e.radius * std::cos(a * degrees), e.centre.y + e.radius * std::sin(a * degrees)); };
    at(a0);
    at(a1);
    // A full turn or more passes every quadrant point (counted from its
    // angle, a sweep of many turns would take as many steps).
    if (!(a1 - a0 < 360)) {
        // The negated test brings NaN angles here as well; the four quadrant points bound the
        // whole circle.
        for (int q = 0; q < 360; q += 90) at(q);
        return;
    }
    // The first multiple of 90 at or after the start. From 30 to 200 degrees this is 1, so 90 and
    // 180 are added and 270 ends the loop; from -100 to 10 it is -1, which adds -90 and 0. A sweep
    // below 360 passes at most four such points, hence the limit on i.
    const double first = std::ceil(a0 / 90);
    for (int i = 0; i < 4 && (first + i) * 90 < a1; ++i) at((first + i) * 90);
}

// The corners of a label's box: the base line's left end, the top above it,
// both carried along the direction of the text.
std::array<TPointD, 4> label_corners(const CadEntity& e) {
    // The order of the corners matters to draw(), which takes number 2, the top left: base line
    // left, base line right, top left, top right. With the anchor at (0, 0), length 21, height 10
    // and a rotation of 90 they are (0, 0), (0, 21), (-10, 0) and (-10, 21).
    const double c = std::cos(e.rotation * degrees), s = std::sin(e.rotation * degrees);
    const double len = label_length(e), h = e.height;
    const TPointD a = e.anchor;
    return {TPointD{a.x, a.y}, TPointD{a.x + len * c, a.y + len * s}, TPointD{a.x - h * s, a.y + h * c},
            TPointD{a.x + len * c - h * s, a.y + len * s + h * c}};
}

void add_entity(Box& box, const CadEntity& e) {
    switch (e.kind) {
        case CadEntityKind::polyline:
            for (const CadVertex& v : e.vertices) box.add(v.x, v.y);
            break;
        case CadEntityKind::circle:
            box.add(e.centre.x - e.radius, e.centre.y - e.radius);
            box.add(e.centre.x + e.radius, e.centre.y + e.radius);
            break;
        case CadEntityKind::arc: add_arc(box, e); break;
        case CadEntityKind::text:
            for (const TPointD& p : label_corners(e)) box.add(p.x, p.y);
            break;
        // Other kinds do not widen the box, and draw() passes over them too; a kind added to one
        // switch belongs in the other.
        default: break;
    }
}

PenStyle pen_style_of(uint8_t dash_class) {
    switch (dash_class) {
        case 1: return PenStyle::dash;
        case 2: return PenStyle::dot;
        case 3: return PenStyle::dash_dot;
        default: return PenStyle::solid;
    }
}

// Draws the entities of the plot onto the canvas: x from the box's left
// edge, y downwards from its top edge, k units per millimetre, the margin
// added on both.
class PlotDrawer {
public:
    PlotDrawer(Canvas& canvas, const Box& box, double k, int32_t margin)
        : c_(canvas), box_(box), k_(k), margin_(margin) {
        // Set once for all entities: with a clear brush, ellipse() leaves only the circle's
        // outline and does not cover what was drawn before.
        c_.set_brush_style(BrushStyle::clear);
    }

    void draw(const CadEntity& e) {
        c_.set_pen_colour(e.colour);
        c_.set_pen_style(pen_style_of(e.dash_class));
        switch (e.kind) {
            case CadEntityKind::polyline: {
                points_.clear();
                for (const CadVertex& v : e.vertices) points_.push_back(at(v.x, v.y));
                c_.polyline(points_);
                break;
            }
            case CadEntityKind::circle: c_.ellipse(box_of(e)); break;
            case CadEntityKind::arc:
                c_.arc(box_of(e), on_circle(e, e.start_angle), on_circle(e, e.end_angle));
                break;
            case CadEntityKind::text: {
                // front() below needs at least one line. The negated comparison also turns away a
                // NaN height.
                if (e.text_lines.empty() || !(e.height > 0)) break;
                CanvasFont font;
                font.face = e.font_name.empty() ? "Arial" : e.font_name;
                // By the Windows font convention a negative height means the characters' height
                // without the internal leading, and 0 asks for a default size. The lower limit of
                // 1 keeps tiny labels from rounding to 0.
                font.height = -std::max(1, whole(e.height * k_));
                font.escapement = angle_tenths_in_turn(e.rotation);
                c_.set_font(font);
                c_.set_font_colour(e.colour);
                // The anchor lies on the base line but the text is put out from its top-left
                // corner, so the corner already turned with the text is used.
                const TPointD top_left = label_corners(e)[2];
                const CanvasPoint p = at(top_left.x, top_left.y);
                c_.text_out(p.x, p.y, e.text_lines.front());
                break;
            }
            default: break;
        }
    }

private:
    // The limit lies below the int32_t maximum on purpose: at() still adds the margin to the
    // result, and the sum has to fit.
    static int32_t whole(double v) { return int32_t(std::clamp(std::nearbyint(v), -2.0e9, 2.0e9)); }
    CanvasPoint at(double x, double y) const {
        // With min_x 10, max_y 30, k 4 and margin 50, the point (20, 20) lands at (90, 90): 10 to
        // the right of the left edge and 10 below the top edge.
        return {margin_ + whole((x - box_.min_x) * k_), margin_ + whole((box_.max_y - y) * k_)};
    }
    CanvasRect box_of(const CadEntity& e) const {
        const CanvasPoint a = at(e.centre.x - e.radius, e.centre.y + e.radius);
        const CanvasPoint b = at(e.centre.x + e.radius, e.centre.y - e.radius);
        return {a.x, a.y, b.x, b.y};
    }
    CanvasPoint on_circle(const CadEntity& e, double angle) const {
        return at(e.centre.x + e.radius * std::cos(angle * degrees), e.centre.y + e.radius * std::sin(angle * degrees));
    }

    Canvas& c_;
    // Held by reference, so the box has to outlive the drawer and stay unchanged while it draws.
    const Box& box_;
    double k_;
    int32_t margin_;
    std::vector<CanvasPoint> points_;
};

}  // namespace

PlotMetafile render_plot_metafile(std::string_view bytes, bool& empty_plot) {
    empty_plot = false;
    // The first pass finds the plot's extent, the second draws it.
    Box box;
    CadWalk measure;
    measure.entity = [&](const CadEntity& e) { add_entity(box, e); };
    std::string error;
    const CadLoad measured = read_hpgl_bytes(bytes, measure, error);
    // An incomplete plot goes on with the entities that were read; the user learns of it from
    // left_out at the end.
    if (measured != CadLoad::read && measured != CadLoad::incomplete) return {};
    const double w = box.max_x - box.min_x, h = box.max_y - box.min_y;
    // Only the longer side must be above 0: a single horizontal line has height 0 and is still
    // drawn, while a lone point counts as empty. The flag lets the caller tell this case from an
    // unreadable file, since both return no data.
    if (box.empty() || !(std::max(w, h) > 0)) {
        empty_plot = true;
        return {};
    }
    // The plot lies a margin inside the metafile: lines on its outline would
    // fall on the metafile's exclusive right and bottom edge and vanish.
    constexpr int32_t margin = plot_long_side_units / 200;
    // The longer side fills the long side less a margin at each end. If that were 20000 units, the
    // margin would be 100, and a plot of 400 by 200 would get k = 19800 / 400 = 49.5 and a
    // metafile of 20000 by 10100.
    const double k = (plot_long_side_units - 2 * margin) / std::max(w, h);
    PlotMetafile out;
    out.width = int32_t(std::lround(w * k)) + 2 * margin;
    out.height = int32_t(std::lround(h * k)) + 2 * margin;

    MetafileLayout layout;
    layout.width = layout.viewport_width = out.width;
    layout.height = layout.viewport_height = out.height;
    // An EMF frame is given in hundredths of a millimetre, 2540 to the inch.
    layout.frame_width = int32_t(std::lround(out.width * 2540.0 / plot_units_per_inch));
    layout.frame_height = int32_t(std::lround(out.height * 2540.0 / plot_units_per_inch));
    MetafileCanvas canvas(MetafileKind::emf, layout, DrawTarget::other);
    PlotDrawer drawer(canvas, box, k, margin);
    CadWalk draw;
    draw.entity = [&](const CadEntity& e) { drawer.draw(e); };
    LeftOut left_out;
    // Set for the drawing pass alone; counting in the measuring pass too would report each
    // omission twice.
    draw.left_out = [&left_out](CadLeftOut why) { count_left_out(left_out, why); };
    const CadLoad drawn = read_hpgl_bytes(bytes, draw, error);
    if (drawn != CadLoad::read && drawn != CadLoad::incomplete) return {};
    out.data = canvas.finish();
    out.left_out = left_out_message(left_out, "importiert");
    if (drawn == CadLoad::incomplete)
        out.left_out = std::string(msg_file_incomplete) + (out.left_out.empty() ? "" : "\r" + out.left_out);
    return out;
}

TPointD plot_object_size(int32_t unit_width, int32_t unit_height, double sheet_width, double sheet_height) {
    // imported_picture_size gives pixels / 3 / f millimetres.
    const TPointD fitted = pictures::imported_picture_size(unit_width, unit_height, sheet_width, sheet_height);
    const double mm_per_unit = 25.4 / plot_units_per_inch;
    // The factor 3 undoes the division by 3 in imported_picture_size, leaving units already fitted
    // to the sheet, which are then turned into millimetres. At 1000 units per inch, 3000 units
    // with f = 1 come back as 1000, and 1000 * 3 * 0.0254 gives 76.2 mm.
    return {fitted.x * 3 * mm_per_unit, fitted.y * 3 * mm_per_unit};
}

int32_t import_plot_file(const std::string& path) {
    std::string bytes, error;
    if (!load_hpgl_file(path, bytes, error)) {
        show_message(msg_plot_unreadable + path + "\r" + error, MessageKind::Error);
        return 0;
    }
    bool empty_plot = false;
    PlotMetafile plot = render_plot_metafile(bytes, empty_plot);
    // Missing data is the sign of failure; empty_plot only selects the message.
    if (plot.data.empty()) {
        show_message((empty_plot ? msg_plot_empty : msg_plot_unreadable) + path, MessageKind::Error);
        return 0;
    }
    const TPointD size = plot_object_size(plot.width, plot.height, state.sheet.sheet_width, state.sheet.sheet_height);
    const int32_t p = pictures::add_metafile_at_sheet_corner(std::move(plot.data), size.x, size.y);
    // The warning waits until the object exists, so a failed insertion does not report omissions.
    // Moving plot.data away has left plot.left_out untouched.
    if (p > 0 && !plot.left_out.empty()) show_message(plot.left_out, MessageKind::Warning);
    return p;
}

void HPGLPlotdatei1Click(TFenster& window) {
    // The helper gets the import as a function from a path to the new object's position, 0 meaning
    // that nothing was added.
    pictures::import_file_at_sheet_corner(window, plot_dialog_title, plot_dialog_filter, &import_plot_file);
}

void DXF3Click(TFenster& window) { DXFDWG1Click(window); }

}  // namespace zk
