/*
 * Replays Windows metafiles, EMF and WMF, from memory onto a Canvas, fitted to a destination
 * rectangle, and works out their frame and their size in millimetres without drawing.
 * play_metafile tells the format by its header and hands the bytes to play_emf or play_wmf, which
 * find the frame, build a Player on it and walk the records in file order. The record functions
 * decode fields and call the Player, which holds the device context, the object table and the open
 * path, and turns logical coordinates into pixels. It maps through cached matrices, so a change of
 * mapping must be followed by update_transform before the next drawing.
 */
#include "platform/metafile_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <map>
#include <vector>

#include <QImage>
#include <QString>
#include <QTransform>

#include <uemf.h>
#include <uemf_safe.h>

namespace zk {

namespace {

// ---- little-endian reads that never leave their record

struct Bytes {
    // A view that owns nothing: the memory behind it must outlive it.
    const unsigned char* p = nullptr;
    size_t n = 0;

    // Compares with what is left instead of adding offset and len, a sum that could wrap around.
    // With n = 10, offset 8 and len 4, two bytes are left and the answer is false.
    bool has(size_t offset, size_t len) const { return offset <= n && len <= n - offset; }
    uint32_t u32(size_t o) const {
        // A read past the end gives 0 without any sign of it. Code that must tell a missing field
        // from a zero one asks has() first.
        if (!has(o, 4)) return 0;
        // Put together byte by byte, so neither the alignment of the data nor the byte order of
        // the machine matters.
        return uint32_t(p[o]) | uint32_t(p[o + 1]) << 8 | uint32_t(p[o + 2]) << 16 | uint32_t(p[o + 3]) << 24;
    }
    int32_t i32(size_t o) const { return int32_t(u32(o)); }
    uint16_t u16(size_t o) const {
        if (!has(o, 2)) return 0;
        return uint16_t(p[o] | p[o + 1] << 8);
    }
    int16_t i16(size_t o) const { return int16_t(u16(o)); }
    uint8_t u8(size_t o) const { return has(o, 1) ? p[o] : 0; }
    float f32(size_t o) const {
        const uint32_t v = u32(o);
        float f = 0;
        std::memcpy(&f, &v, 4);
        // Infinity and NaN become 0 here, so that they do not get into the world transform, which
        // is built from these values.
        return std::isfinite(f) ? f : 0.0f;
    }
};

constexpr uint32_t emf_signature = 0x464D4520;  // " EMF"
constexpr uint32_t placeable_key = 0x9AC6CDD7;
// More points than this in one record are not drawn (no real picture needs them).
constexpr size_t max_points = 1u << 20;
// Largest bitmap a record may ask for.
constexpr int64_t max_bitmap_pixels = 40'000'000;
// Object slots a metafile may fill.
constexpr uint32_t max_objects = 65536;
// Dashes one play may have drawn (each costs the painter a stroked piece of
// its own); past them dashed pens draw solid. A real picture stays far below.
constexpr double max_dashes_per_play = double(1 << 19);

bool is_dashed(PenStyle s) {
    return s == PenStyle::dash || s == PenStyle::dot || s == PenStyle::dash_dot || s == PenStyle::dash_dot_dot;
}

// The part of the segment a-b inside box (Liang-Barsky); false when none.
bool clip_segment(QPointF& a, QPointF& b, const QRectF& box) {
    // t0 and t1 bound the part kept, 0 standing for a and 1 for b. For each edge, p is the
    // movement towards it and q the distance left to it. From (-10, 5) to (10, 5) with a box from
    // 0 to 100 both ways, the left edge gives p = -20 and q = -10, so t0 becomes 0.5 and a moves
    // to (0, 5), while b stays.
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs along this edge: it lies wholly outside it or is not cut by it, and a
        // division by p must not happen.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    const QPointF from = a;
    // An end is written only when it was really cut. stroke compares the ends with the original
    // points by equality to learn whether the line left the box, so an uncut end must stay exactly
    // as it was.
    if (t1 < 1) b = QPointF(from.x() + t1 * dx, from.y() + t1 * dy);
    if (t0 > 0) a = QPointF(from.x() + t0 * dx, from.y() + t0 * dy);
    return true;
}

// A width of 0 stays 0 under every scale, and apply_pen makes it a line of one pixel.
struct PenObject {
    CanvasColor colour = canvas_black;
    double width = 0;  // logical units
    PenStyle style = PenStyle::solid;
};
struct BrushObject {
    CanvasColor colour = canvas_white;
    BrushStyle style = BrushStyle::solid;
};
// As in GDI, a negative height is that of the characters and a positive one that of the cell, so
// the sign must survive scaling. The escapement is in tenths of a degree.
struct FontObject {
    int32_t height = -12;
    int32_t escapement = 0;
    int32_t weight = 400;
    bool italic = false, underline = false, strike_out = false;
    std::string face = "Arial";
};

enum class ObjectType : uint8_t { none, pen, brush, font, other };
// Only the part named by type means something. The parts are plain values: selecting an object
// copies its part into the device context.
struct GdiObject {
    ObjectType type = ObjectType::none;
    PenObject pen;
    BrushObject brush;
    FontObject font;
};

// Everything that a save and a restore must carry is in here, since both copy it whole. The
// Player's matrices are derived from it and have to be worked out again after a restore.
struct DcState {
    QTransform world;
    int map_mode = 1;  // MM_TEXT
    double window_org_x = 0, window_org_y = 0, window_ext_x = 1, window_ext_y = 1;
    double viewport_org_x = 0, viewport_org_y = 0, viewport_ext_x = 1, viewport_ext_y = 1;
    PenObject pen;
    BrushObject brush;
    FontObject font;
    CanvasColor text_colour = canvas_black;
    CanvasColor back_colour = canvas_white;
    bool transparent_background = false;
    uint32_t text_align = 0;
    bool winding = false;
    QPointF position;
    bool clipped = false;
    // Kept before the step to the destination, so apply_clip still has to take it through
    // to_dest_.
    QRectF clip;  // device units
};

PenStyle pen_style_of(uint32_t style) {
    // The low four bits hold the dash style; the bits above them carry caps, joins and the pen
    // type in extended pens. So 0x10201 is a plain dash. Styles not listed here draw solid.
    switch (style & 0x0F) {
        case 1: return PenStyle::dash;
        case 2: return PenStyle::dot;
        case 3: return PenStyle::dash_dot;
        case 4: return PenStyle::dash_dot_dot;
        case 5: return PenStyle::clear;
        default: return PenStyle::solid;
    }
}

BrushObject brush_of(uint32_t style, CanvasColor colour, uint32_t hatch) {
    BrushObject b;
    // Only the three colour bytes count; the top byte of a colour field is not part of the colour.
    b.colour = colour & 0xFFFFFF;
    if (style == 1) {
        b.style = BrushStyle::clear;
    } else if (style == 2) {
        static constexpr BrushStyle hatches[] = {BrushStyle::horizontal, BrushStyle::vertical, BrushStyle::fdiagonal,
                                                 BrushStyle::bdiagonal, BrushStyle::cross, BrushStyle::diag_cross};
        // The table follows GDI's hatch numbers 0 to 5, so its order matters. A number past them
        // gives a solid brush.
        b.style = hatch < 6 ? hatches[hatch] : BrushStyle::solid;
    } else {
        b.style = BrushStyle::solid;  // solid, and pattern brushes drawn in their colour
    }
    return b;
}

class Player {
public:
    Player(Canvas& canvas, const CanvasRect& dest, double frame_left, double frame_top, double frame_right,
           double frame_bottom)
        : canvas_(canvas) {
        const double fw = frame_right - frame_left, fh = frame_bottom - frame_top;
        // The frame holds its right and bottom edge (a border line drawn on
        // it belongs to the picture); dest leaves its right and bottom out.
        // So the frame's edges go onto the outermost pixels inside dest:
        // the first and the last column and row. In doubles: a destination
        // far out spans more than an int holds.
        const auto inner = [](int32_t from, int32_t to, double& first, double& last) {
            // A destination from 0 to 100 gives 0 and 99. A mirrored one from 100 to 0 gives 99
            // and 0, the same pixels the other way round, so the scale comes out negative and the
            // picture is flipped.
            first = from <= to ? double(from) : double(from) - 1;
            last = from <= to ? double(to) - 1 : double(to);
            if (from == to) last = first;
        };
        double left = 0, right = 0, top = 0, bottom = 0;
        inner(dest.left, dest.right, left, right);
        inner(dest.top, dest.bottom, top, bottom);
        // With a frame 200 units wide on a destination from 0 to 100 the scale is 99 / 200 =
        // 0.495. A frame without extent takes scale 1 instead of a division by zero.
        const double sx = fw != 0 ? (right - left) / fw : 1;
        const double sy = fh != 0 ? (bottom - top) / fh : 1;
        to_dest_ = QTransform(sx, 0, 0, sy, left - frame_left * sx, top - frame_top * sy);
        // A mirrored destination has its edges swapped; the clip needs them in order. It is then
        // cut to the clip the canvas already has, so the picture stays inside what the caller had
        // allowed.
        dest_clip_ = CanvasRect{std::min(dest.left, dest.right), std::min(dest.top, dest.bottom),
                                std::max(dest.left, dest.right), std::max(dest.top, dest.bottom)};
        const CanvasRect outer = canvas.clip_rect();
        dest_clip_.left = std::max(dest_clip_.left, outer.left);
        dest_clip_.top = std::max(dest_clip_.top, outer.top);
        dest_clip_.right = std::min(dest_clip_.right, outer.right);
        dest_clip_.bottom = std::min(dest_clip_.bottom, outer.bottom);
        canvas_.set_clip_rect(dest_clip_);
        // No pen is drawn wider than twice the picture's diagonal: wider
        // ones cover it the same way and only cost the painter more.
        const double cw = std::max(1, dest_clip_.right - dest_clip_.left);
        const double ch = std::max(1, dest_clip_.bottom - dest_clip_.top);
        // For a visible part of 300 by 400 pixels the diagonal is 500, so pens stop growing at
        // 1002 pixels.
        max_pen_px_ = std::min(10000.0, 2 * std::hypot(cw, ch) + 2);
        update_transform();
    }

    // Counted up by play_emf and play_wmf for the records handed on, and returned to the caller of
    // play_metafile.
    int records = 0;

    // ---- object table: only the slots the records fill are held (a slot
    // number from the file demands no table of that size)
    void set_object(uint32_t i, GdiObject o) {
        // A slot number from 65536 up is dropped without a word. A filled slot is overwritten, so
        // a file may use the same number again without deleting first.
        if (i < max_objects && (objects_.size() < max_objects || objects_.count(i))) objects_[i] = std::move(o);
    }
    // WMF puts a new object into the lowest free slot.
    void add_object_lowest(GdiObject o) {
        // The map runs in order of slot number, so the first gap shows as soon as a key differs
        // from the counter: with slots 0, 1 and 3 filled the answer is 2. Later WMF records name
        // objects by these numbers, so the rule must match the one the file was recorded under.
        uint32_t free_slot = 0;
        for (const auto& [slot, object] : objects_) {
            if (slot != free_slot) break;
            ++free_slot;
        }
        set_object(free_slot, std::move(o));
    }
    void delete_object(uint32_t i) { objects_.erase(i); }
    void select_object(uint32_t i) {
        // The top bit marks one of the system's stock objects: 0x80000005 asks for stock object 5,
        // the empty brush. Numbers without it are slots of the table.
        if (i & 0x80000000u) {
            select_stock(i & 0x7FFFFFFFu);
            return;
        }
        const auto found = objects_.find(i);
        // Selecting an empty slot leaves the pen, brush and font in force as they were.
        if (found == objects_.end()) return;
        const GdiObject& o = found->second;
        // The object is copied, not referred to, so deleting it or filling its slot anew does not
        // change what is already selected.
        switch (o.type) {
            case ObjectType::pen: dc_.pen = o.pen; break;
            case ObjectType::brush: dc_.brush = o.brush; break;
            case ObjectType::font: dc_.font = o.font; break;
            default: break;
        }
    }
    // The numbers are those of GDI's GetStockObject. Stock pens have width 0, hence one pixel at
    // every scale, and the stock fonts all become the default font. Numbers not handled change
    // nothing.
    void select_stock(uint32_t i) {
        switch (i) {
            case 0: dc_.brush = {canvas_white, BrushStyle::solid}; break;
            case 1: dc_.brush = {canvas_rgb(192, 192, 192), BrushStyle::solid}; break;
            case 2: dc_.brush = {canvas_rgb(128, 128, 128), BrushStyle::solid}; break;
            case 3: dc_.brush = {canvas_rgb(64, 64, 64), BrushStyle::solid}; break;
            case 4: dc_.brush = {canvas_black, BrushStyle::solid}; break;
            case 5: dc_.brush = {canvas_white, BrushStyle::clear}; break;
            case 6: dc_.pen = {canvas_white, 0, PenStyle::solid}; break;
            case 7: dc_.pen = {canvas_black, 0, PenStyle::solid}; break;
            case 8: dc_.pen = {canvas_black, 0, PenStyle::clear}; break;
            default:
                if (i >= 10 && i <= 17) dc_.font = FontObject{};
                break;
        }
    }

    // ---- mapping
    DcState& dc() { return dc_; }
    // Rebuilds the matrices and the length scale from the device context. With a window of 1000 at
    // origin 100 and a viewport of 500 at origin 0, the scale is 0.5 and the shift -50, so logical
    // 100 lands on 0 and 1100 on 500. An extent of zero in the window gives scale 1 instead of a
    // division by zero.
    void update_transform() {
        QTransform page;
        if (dc_.map_mode == 7 || dc_.map_mode == 8) {  // anisotropic, isotropic
            double sx = dc_.window_ext_x != 0 ? dc_.viewport_ext_x / dc_.window_ext_x : 1;
            double sy = dc_.window_ext_y != 0 ? dc_.viewport_ext_y / dc_.window_ext_y : 1;
            // Isotropic mapping uses the smaller scale on both axes, each keeping its own
            // direction: 0.5 and -0.2 become 0.2 and -0.2.
            if (dc_.map_mode == 8) {
                const double s = std::min(std::fabs(sx), std::fabs(sy));
                sx = sx < 0 ? -s : s;
                sy = sy < 0 ? -s : s;
            }
            page = QTransform(sx, 0, 0, sy, dc_.viewport_org_x - dc_.window_org_x * sx,
                              dc_.viewport_org_y - dc_.window_org_y * sy);
        } else {
            // In the other modes one logical unit is one device unit; the origins count and the
            // extents do not.
            page = QTransform::fromTranslate(dc_.viewport_org_x - dc_.window_org_x,
                                             dc_.viewport_org_y - dc_.window_org_y);
        }
        // Qt's matrices apply the left factor first: the world transform, then window to viewport,
        // and last the device to the destination. Swapping factors would scale the shifts wrongly.
        device_ = dc_.world * page;
        total_ = device_ * to_dest_;
        // Length scale: the mean of the axes' stretch.
        length_scale_ = std::sqrt(std::fabs(total_.determinant()));
    }
    CanvasPoint map(double x, double y) const {
        const QPointF p = total_.map(QPointF(x, y));
        return {clamp_px(p.x()), clamp_px(p.y())};
    }
    static int32_t clamp_px(double v) {
        // Written as a negation so that NaN, for which every comparison is false, also ends here
        // and does not reach lround. The bound of 1e8 leaves room in an int32_t for the difference
        // of two clamped values.
        if (!(v > -1e8)) return -100000000;
        if (v > 1e8) return 100000000;
        return int32_t(std::lround(v));
    }
    CanvasRect map_box(double l, double t, double r, double b) const {
        // All four corners are needed, since a rotation or a mirrored axis can make any of them
        // the outermost. The box that comes out has left <= right and top <= bottom, even for
        // reversed input.
        const CanvasPoint p[4] = {map(l, t), map(r, t), map(l, b), map(r, b)};
        CanvasRect box{p[0].x, p[0].y, p[0].x, p[0].y};
        for (const CanvasPoint& q : p) {
            box.left = std::min(box.left, q.x);
            box.top = std::min(box.top, q.y);
            box.right = std::max(box.right, q.x);
            box.bottom = std::max(box.bottom, q.y);
        }
        return box;
    }

    // ---- canvas state from the DC
    void apply_pen() {
        canvas_.set_pen_colour(dc_.pen.colour);
        // Once the play's dashes are used up, dashed pens are set solid here. count_dashes reads
        // the style and width set by this method, so apply_pen has to come before it.
        canvas_.set_pen_style(dashes_left_ > 0 || !is_dashed(dc_.pen.style) ? dc_.pen.style : PenStyle::solid);
        const double w = dc_.pen.width * length_scale_;
        // Rounds to whole pixels and never below one: 1.4 gives 1, 1.5 gives 2 and 2.4 gives 2.
        // The negated test also turns a negative or NaN width into 1.
        pen_px_ = !(w >= 1.5) ? 1 : int32_t(std::min(w, max_pen_px_) + 0.5);
        canvas_.set_pen_width(pen_px_);
        canvas_.set_pen_mode(PenMode::copy);
    }
    // A stroke of about this many pixels is going to be drawn with the pen in
    // force: its dashes are counted against the play's, and once those are
    // spent the pen draws solid.
    void count_dashes(double length_px) {
        if (!is_dashed(canvas_.pen_style())) return;
        // The shortest period of the dash styles is three pen widths.
        const double dashes = length_px / (3.0 * std::max(pen_px_, 1));
        // The stroke that would go past the budget is itself drawn solid, and the budget drops to
        // 0, so the dashed pens after it are solid too. A NaN length ends here as well.
        if (!(dashes <= dashes_left_)) {
            dashes_left_ = 0;
            canvas_.set_pen_style(PenStyle::solid);
            return;
        }
        dashes_left_ -= dashes;
    }
    // The box outside which a line drawn with the pen in force leaves no mark.
    QRectF reach() const {
        // Half the pen's width on each side and two pixels to spare: a pen of 10 pixels gives 7. A
        // line whose centre runs just outside the picture can still colour its edge.
        const double m = pen_px_ / 2.0 + 2;
        return QRectF(QPointF(dest_clip_.left - m, dest_clip_.top - m), QPointF(dest_clip_.right + m, dest_clip_.bottom + m));
    }
    // A polyline in destination pixels, cut to the pen's reach over the
    // picture: a line thousands of pictures long draws only what shows,
    // and its dashes are counted for that part only.
    void stroke(const std::vector<QPointF>& pts) {
        // Splits the line into runs that lie inside the box and draws each one by itself. The
        // points must be in destination pixels, not yet rounded or clamped, so that the cuts fall
        // on the true line.
        if (pts.size() < 2) return;
        const QRectF box = reach();
        run_.clear();
        auto flush = [&] {
            if (run_.size() >= 2) {
                double length = 0;
                for (size_t i = 1; i < run_.size(); ++i)
                    length += std::hypot(double(run_[i].x) - run_[i - 1].x, double(run_[i].y) - run_[i - 1].y);
                // Counting comes before drawing because it may switch the pen to solid for this
                // very run.
                count_dashes(length);
                canvas_.polyline(run_);
            }
            run_.clear();
        };
        for (size_t i = 1; i < pts.size(); ++i) {
            QPointF a = pts[i - 1], b = pts[i];
            // Tested before the clipping, whose comparisons would let NaN slip through. A segment
            // that is not finite, or lies outside, ends the run.
            if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()) ||
                !clip_segment(a, b, box)) {
                flush();
                continue;
            }
            const CanvasPoint ca = {clamp_px(a.x()), clamp_px(a.y())}, cb = {clamp_px(b.x()), clamp_px(b.y())};
            // A piece that starts where the last one ended goes on with it.
            if (run_.empty() || a != pts[i - 1] || run_.back().x != ca.x || run_.back().y != ca.y) {
                flush();
                run_.push_back(ca);
            }
            run_.push_back(cb);
            // The far end was cut, so the line leaves the box here. Without ending the run, the
            // place where it leaves and the place where it comes back would be joined by a line
            // the picture does not have.
            if (b != pts[i]) flush();
        }
        flush();
    }
    // Neither rounded nor clamped, unlike map: stroke clips these points, and clamping a far one
    // first would bend the line.
    QPointF map_f(double x, double y) const { return total_.map(QPointF(x, y)); }
    void count_polygon(std::span<const CanvasPoint> pts) {
        double length = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            // The modulo joins the last point back to the first, since the closing side is drawn
            // as well.
            const CanvasPoint a = pts[i], b = pts[(i + 1) % pts.size()];
            length += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
        }
        count_dashes(length);
    }
    // The outline of a closed shape with this box: its dashes counted.
    void count_outline(const CanvasRect& box) {
        // The box's perimeter, also for ellipses and arcs: a circle 100 pixels wide counts as 400
        // instead of about 314. Counting too much only makes the dashes run out sooner.
        count_dashes(2.0 * (std::fabs(double(box.right) - box.left) + std::fabs(double(box.bottom) - box.top)));
    }
    void apply_brush() {
        canvas_.set_brush_colour(dc_.brush.colour);
        canvas_.set_brush_style(dc_.brush.style);
    }
    void apply_clip() {
        // Starts from the destination's own clip, so a clip from the file can narrow the picture's
        // area but not widen it.
        CanvasRect r = dest_clip_;
        if (dc_.clipped) {
            const QRectF c = to_dest_.mapRect(dc_.clip);
            r.left = std::max(r.left, clamp_px(c.left()));
            r.top = std::max(r.top, clamp_px(c.top()));
            r.right = std::min(r.right, clamp_px(c.right()));
            r.bottom = std::min(r.bottom, clamp_px(c.bottom()));
            // Where the two areas do not meet, the edges would come out crossed; this makes them
            // an empty rectangle instead.
            if (r.right < r.left) r.right = r.left;
            if (r.bottom < r.top) r.bottom = r.top;
        }
        canvas_.set_clip_rect(r);
    }
    void intersect_clip(double l, double t, double r, double b) {
        // Mapped with the transform in force now and stored in device units, so a later change of
        // window or world transform does not move it. The corners may come in either order, hence
        // the normalising.
        const QRectF c = device_.mapRect(QRectF(QPointF(l, t), QPointF(r, b)).normalized());
        // The first clip is taken as it is, since clip holds nothing until clipped is set; those
        // after it can only make the area smaller.
        dc_.clip = dc_.clipped ? dc_.clip.intersected(c) : c;
        dc_.clipped = true;
        apply_clip();
    }
    void save_dc() {
        // The limit keeps a file full of save records from piling up copies without end; saves
        // past it are not stored.
        if (saved_.size() < 1024) saved_.push_back(dc_);
    }
    void restore_dc(int32_t relative) {
        if (saved_.empty()) return;
        // -1 goes back to the last save, -2 to the one before it, dropping both. With three states
        // saved and -2, the second becomes current and one stays on the stack. Zero and positive
        // values go back one step, and a number beyond the stack goes to its oldest state. The
        // negation is done in 64 bits, where the smallest int32_t has a positive counterpart.
        size_t back = relative < 0 ? size_t(-int64_t(relative)) : 1;
        if (back > saved_.size()) back = saved_.size();
        dc_ = saved_[saved_.size() - back];
        saved_.resize(saved_.size() - back);
        // The matrices and the canvas's clip are not part of the saved state, so both are made
        // again from it.
        update_transform();
        apply_clip();
    }

    // ---- paths: figures collected between begin and end, drawn by fill/stroke
    void begin_path() {
        in_path_ = true;
        path_points_.clear();
        path_counts_.clear();
        path_closed_.clear();
    }
    // Stops the collecting but keeps the figures: the fill or stroke record that draws them comes
    // after the end of the path.
    void end_path() { in_path_ = false; }
    void close_figure() {
        // Only marks the figure. draw_path adds the closing line when it strokes; a filled figure
        // is closed anyway.
        if (!path_closed_.empty()) path_closed_.back() = true;
    }

    // ---- drawing in logical units
    void move_to(double x, double y) {
        dc_.position = {x, y};
        // In a path each move opens a new figure, even if no line follows; draw_path leaves out a
        // figure of a single point.
        if (in_path_) start_figure();
    }
    void line_to(double x, double y) {
        if (in_path_) {
            // A path may begin with a line and no move before it; the figure then starts at the
            // current position. The position is updated last, because both branches still need the
            // old one as the start of the line.
            if (path_counts_.empty()) start_figure();
            path_points_.push_back(map(x, y));
            ++path_counts_.back();
        } else {
            apply_pen();
            stroke({map_f(dc_.position.x(), dc_.position.y()), map_f(x, y)});
        }
        dc_.position = {x, y};
    }
    // The points of a polyline; `from_position` starts at the current position.
    void polyline(const std::vector<QPointF>& pts, bool from_position, bool update_position) {
        if (pts.empty()) return;
        // In a path the points go through move_to and line_to, which collect instead of drawing.
        // With from_position the figure goes on from where it was and pts[0] is already the end of
        // a line; without it pts[0] opens a new figure.
        if (in_path_) {
            if (!from_position) move_to(pts[0].x(), pts[0].y());
            for (size_t i = from_position ? 0 : 1; i < pts.size(); ++i) line_to(pts[i].x(), pts[i].y());
            return;
        }
        stroke_points_.clear();
        if (from_position) stroke_points_.push_back(map_f(dc_.position.x(), dc_.position.y()));
        for (const QPointF& p : pts) stroke_points_.push_back(map_f(p.x(), p.y()));
        apply_pen();
        stroke(stroke_points_);
        if (update_position) dc_.position = pts.back();
    }
    void polygon(const std::vector<QPointF>& pts) {
        if (pts.empty()) return;
        if (in_path_) {
            // Recorded as a figure of its own and marked closed at once, so stroking the path
            // draws its last side too.
            polyline(pts, false, true);
            close_figure();
            return;
        }
        scratch_.clear();
        for (const QPointF& p : pts) scratch_.push_back(map(p.x(), p.y()));
        // The order counts: the pen first, then the dashes counted against it, then the drawing,
        // which fills and outlines in one call.
        apply_pen();
        apply_brush();
        count_polygon(scratch_);
        canvas_.polygon(scratch_);
    }
    // Cubic Bézier pieces (start + 3 points each), flattened.
    static void flatten_bezier(QPointF start, const std::vector<QPointF>& pts, std::vector<QPointF>& out) {
        QPointF p0 = start;
        // Three points make a piece, which begins where the last one ended; one or two left over
        // at the end are ignored. Each piece gives 16 points, the last exactly p3, so the pieces
        // meet without a gap. The start is not written out: the caller puts it in front.
        for (size_t i = 0; i + 2 < pts.size(); i += 3) {
            const QPointF p1 = pts[i], p2 = pts[i + 1], p3 = pts[i + 2];
            for (int k = 1; k <= 16; ++k) {
                const double t = k / 16.0, u = 1 - t;
                out.push_back(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
            }
            p0 = p3;
        }
    }
    void rectangle(double l, double t, double r, double b) {
        if (in_path_) {
            polygon({{l, t}, {r, t}, {r, b}, {l, b}});
            return;
        }
        apply_pen();
        apply_brush();
        // A plain scale keeps the sides parallel to the axes, so the canvas's own rectangle will
        // do. Turned or sheared, the shape is drawn as a polygon through its four mapped corners;
        // a mapping that only shifts takes that way as well.
        if (total_.isScaling() && !total_.isRotating()) {
            CanvasRect box = map_box(l, t, r, b);
            count_outline(box);
            canvas_.rectangle(box);
        } else {
            polygon({{l, t}, {r, t}, {r, b}, {l, b}});
        }
    }
    void ellipse(double l, double t, double r, double b) {
        apply_pen();
        apply_brush();
        const CanvasRect box = map_box(l, t, r, b);
        count_outline(box);
        canvas_.ellipse(box);
    }
    // kind is 0 for an arc and 2 for a pie; other values mean a chord, for which the record
    // functions pass 1. The dashes are counted for the whole outline even though only a part of it
    // is drawn.
    void arc(int kind, double l, double t, double r, double b, double sx, double sy, double ex, double ey) {
        apply_pen();
        apply_brush();
        const CanvasRect box = map_box(l, t, r, b);
        const CanvasPoint s = map(sx, sy), e = map(ex, ey);
        count_outline(box);
        if (kind == 0) {
            canvas_.arc(box, s, e);
        } else if (kind == 2) {
            canvas_.pie(box, s, e);
        } else {  // chord: the arc and its closing segment
            canvas_.arc(box, s, e);
            stroke({QPointF(s.x, s.y), QPointF(e.x, e.y)});
        }
    }
    void text(double x, double y, const QString& s) {
        if (s.isEmpty()) return;
        CanvasFont f;
        f.face = dc_.font.face.empty() ? "Arial" : dc_.font.face;
        const double h = dc_.font.height * length_scale_;
        // Adding a half with the sign rounds away from zero, since the conversion cuts off: -12.6
        // becomes -13.1 and then -13. The clamp keeps the value well inside an int32_t.
        f.height = int32_t(std::clamp(h, -5000.0, 5000.0) + (h < 0 ? -0.5 : 0.5));
        // Text scaled down to nothing keeps a height of one, with the font's sign, so that the
        // canvas is not handed a height of 0.
        if (f.height == 0) f.height = dc_.font.height < 0 ? -1 : 1;
        f.escapement = dc_.font.escapement;
        f.weight = dc_.font.weight;
        f.italic = dc_.font.italic;
        f.underline = dc_.font.underline;
        f.strike_out = dc_.font.strike_out;
        // Must be set before the width and height are asked for below, as both depend on the font.
        canvas_.set_font(f);
        canvas_.set_font_colour(dc_.text_colour);
        // The background behind the text is painted with the canvas's brush, so the brush of the
        // device context is no longer the one set there. That is why the filling methods call
        // apply_brush for themselves.
        canvas_.set_brush_colour(dc_.back_colour);
        canvas_.set_brush_style(dc_.transparent_background ? BrushStyle::clear : BrushStyle::solid);
        const std::string utf8 = s.toStdString();
        CanvasPoint p = map(x, y);
        // Each mask cuts out a whole field because the values overlap: centred is 6 and contains
        // the 2 of right-aligned, baseline is 24 and contains the 8 of bottom. Testing single bits
        // would take centred text for right-aligned.
        const uint32_t horizontal = dc_.text_align & 6, vertical = dc_.text_align & 24;
        if (horizontal == 2) p.x -= canvas_.text_width(utf8);       // TA_RIGHT
        if (horizontal == 6) p.x -= canvas_.text_width(utf8) / 2;   // TA_CENTER
        if (vertical == 8) p.y -= canvas_.text_height(utf8);        // TA_BOTTOM
        // The baseline is taken to lie four fifths down the text: with a height of 20 the text
        // moves up by 16.
        if (vertical == 24) p.y -= canvas_.text_height(utf8) * 4 / 5;  // TA_BASELINE, near enough
        canvas_.text_out(p.x, p.y, utf8);
    }
    void picture(const QImage& img, double x, double y, double w, double h) {
        if (img.isNull()) return;
        const CanvasPoint a = map(x, y), b = map(x + w, y), c = map(x, y + h);
        // With the top edge level and the left edge upright the three corners describe a
        // rectangle. It is passed on as mapped, so a mirrored picture has right < left or bottom <
        // top. Any other position needs the parallelogram.
        if (a.y == b.y && a.x == c.x)
            canvas_.draw_picture(img, CanvasRect{a.x, a.y, b.x, c.y});
        else
            canvas_.draw_picture_parallelogram(img, a, b, c);
    }
    void fill_box(double x, double y, double w, double h) {
        apply_brush();
        canvas_.fill_rect(map_box(x, y, x + w, y + h));
    }

    // Draws the collected path: fill and/or stroke.
    void draw_path(bool fill, bool stroke) {
        // Drawing also ends the collecting, should the file have left out the end of the path.
        in_path_ = false;
        size_t at = 0;
        for (size_t f = 0; f < path_counts_.size(); ++f) {
            const size_t n = path_counts_[f];
            if (at + n > path_points_.size()) break;
            std::span<const CanvasPoint> pts(path_points_.data() + at, n);
            // Moved on before the short figures are skipped, so that the next figure still finds
            // its own points.
            at += n;
            if (n < 2) continue;
            if (fill) {
                // apply_pen sets the style anew for each figure, so the clear pen for a fill
                // without outline has to be set after it. With both fill and stroke the polygon
                // call draws the outline too.
                apply_pen();
                if (!stroke) canvas_.set_pen_style(PenStyle::clear);
                apply_brush();
                count_polygon(pts);
                canvas_.polygon(pts);
            } else if (stroke) {
                apply_pen();
                // The points were mapped when they were collected, so they go to stroke as they
                // are; mapping them again would move them.
                stroke_points_.clear();
                for (const CanvasPoint& q : pts) stroke_points_.emplace_back(q.x, q.y);
                if (path_closed_[f]) stroke_points_.emplace_back(pts.front().x, pts.front().y);
                // The parameter of the same name hides the method here, hence this->.
                this->stroke(stroke_points_);
            }
        }
        // Drawing uses the path up: a second fill or stroke record finds nothing until new figures
        // are collected.
        path_points_.clear();
        path_counts_.clear();
        path_closed_.clear();
    }

private:
    void start_figure() {
        // The count begins at 1 for the starting point, which is stored right below. The three
        // path vectors have to grow together.
        path_counts_.push_back(1);
        path_closed_.push_back(false);
        path_points_.push_back(map(dc_.position.x(), dc_.position.y()));
    }

    // Held by reference and changed freely (pen, brush, font, clip), so it must outlive the Player
    // and its state has to be kept by whoever starts the play.
    Canvas& canvas_;
    DcState dc_;
    std::vector<DcState> saved_;
    std::map<uint32_t, GdiObject> objects_;
    // to_dest_ is fixed by the constructor. device_ goes from logical to device units and total_
    // on to destination pixels; both follow the device context.
    QTransform to_dest_, device_, total_;
    double length_scale_ = 1;
    CanvasRect dest_clip_;
    double max_pen_px_ = 10000;
    int32_t pen_px_ = 1;  // the width apply_pen last set
    double dashes_left_ = max_dashes_per_play;
    // These three buffers are members to keep their memory from one record to the next. stroke
    // reads stroke_points_ while it fills run_, so the two must not be merged.
    std::vector<CanvasPoint> scratch_;
    std::vector<CanvasPoint> run_;
    std::vector<QPointF> stroke_points_;
    bool in_path_ = false;
    // The points of all figures one after another, already in destination pixels, so a change of
    // mapping inside the path does not move earlier points. path_counts_ and path_closed_ hold one
    // entry per figure, and the counts add up to the number of points.
    std::vector<CanvasPoint> path_points_;
    std::vector<size_t> path_counts_;
    std::vector<bool> path_closed_;
};

// ---- EMF

bool emf_header_frame(const Bytes& d, double& l, double& t, double& r, double& b) {
    // 88 bytes reach to the end of the device's size in millimetres, the last field read here.
    if (!d.has(0, 88) || d.u32(0) != U_EMR_HEADER || d.u32(40) != emf_signature) return false;
    const double dev_x = d.i32(72), dev_y = d.i32(76), mm_x = d.i32(80), mm_y = d.i32(84);
    const double fl = d.i32(24), ft = d.i32(28), fr = d.i32(32), fb = d.i32(36);
    if (dev_x > 0 && dev_y > 0 && mm_x > 0 && mm_y > 0 && fr > fl && fb > ft) {
        // The frame is in hundredths of a millimetre of the reference device.
        const double px = dev_x / (mm_x * 100.0), py = dev_y / (mm_y * 100.0);
        l = fl * px;
        t = ft * py;
        r = fr * px;
        b = fb * py;
        return true;
    }
    // Without a usable frame the bounds of the drawing serve instead. They include their last
    // pixel, hence the added 1, which is added as a double so that the largest int cannot
    // overflow.
    l = d.i32(8);
    t = d.i32(12);
    r = d.i32(16) + 1.0;
    b = d.i32(20) + 1.0;
    return r > l && b > t;
}

std::vector<QPointF> read_points(const Bytes& rec, size_t at, size_t count, bool small) {
    std::vector<QPointF> pts;
    const size_t step = small ? 4 : 8;
    // The limit is tested first, which also keeps the product small. An empty result stands for no
    // points as well as for refused ones; callers draw nothing in either case.
    if (count > max_points || !rec.has(at, count * step)) return pts;
    pts.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t o = at + i * step;
        if (small)
            pts.emplace_back(rec.i16(o), rec.i16(o + 2));
        else
            pts.emplace_back(rec.i32(o), rec.i32(o + 4));
    }
    return pts;
}

QImage dib_picture(const Bytes& rec, uint32_t off_bmi, uint32_t cb_bmi, uint32_t off_bits, uint32_t cb_bits) {
    // Both parts must lie inside the record, and the header must have at least the 40 bytes of a
    // BITMAPINFOHEADER, before libuemf is given pointers into them.
    if (cb_bmi == 0 || !rec.has(off_bmi, cb_bmi) || !rec.has(off_bits, cb_bits) || cb_bmi < 40) return {};
    const char* record = reinterpret_cast<const char*>(rec.p);
    const char* px = nullptr;
    const U_RGBQUAD* ct = nullptr;
    uint32_t num_ct = 0, width = 0, height = 0, colortype = 0, invert = 0;
    if (get_DIB_params(record, off_bits, off_bmi, &px, &ct, &num_ct, &width, &height, &colortype, &invert) != 0)
        return {};
    // Multiplied in 64 bits: 70000 by 70000 is 4.9 thousand million and would wrap in 32.
    if (width == 0 || height == 0 || int64_t(width) * int64_t(height) > max_bitmap_pixels) return {};
    // Compressed bitmaps (JPEG, PNG inside the record) decode through Qt.
    if (colortype == U_BI_JPEG || colortype == U_BI_PNG) {
        return QImage::fromData(reinterpret_cast<const uchar*>(px), int(cb_bits));
    }
    // The pixel rows must fit in what the record holds.
    const uint32_t bits = colortype;
    // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, rounded up to 8 words, so
    // 32 bytes. libuemf is not told the length of the pixel data, so this test has to come before
    // the conversion.
    const uint64_t row = ((uint64_t(width) * bits + 31) / 32) * 4;
    if (bits == 0 || bits > 32 || row * height > cb_bits) return {};
    char* rgba = nullptr;
    if (DIB_to_RGBA(px, ct, int(num_ct), &rgba, int(width), int(height), colortype, num_ct ? 1 : 0, int(invert)) != 0 ||
        !rgba) {
        // The buffer is the caller's to free, also when the conversion failed half way; free takes
        // a null pointer.
        std::free(rgba);
        return {};
    }
    QImage img(int(width), int(height), QImage::Format_RGB32);
    // The image is null when its memory could not be had; the copying is then skipped and the
    // buffer still freed below.
    if (!img.isNull()) {
        const auto* s = reinterpret_cast<const unsigned char*>(rgba);
        for (uint32_t y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
            // The fourth byte, the alpha value, is dropped: the picture is drawn opaque.
            for (uint32_t x = 0; x < width; ++x, s += 4) line[x] = qRgb(s[0], s[1], s[2]);
        }
    }
    std::free(rgba);
    return img;
}

QString utf16_text(const Bytes& rec, size_t at, size_t chars) {
    if (chars > 65536 || !rec.has(at, chars * 2)) return {};
    QString s;
    s.reserve(int(chars));
    // Copied unit by unit; a character outside the basic plane stays a pair of surrogates, which
    // is how QString holds it.
    for (size_t i = 0; i < chars; ++i) s.append(QChar(rec.u16(at + i * 2)));
    return s;
}

void play_emf_record(Player& pl, uint32_t type, const Bytes& r) {
    DcState& dc = pl.dc();
    // Offsets count from the start of the record, whose type and size fill the first 8 bytes.
    // Cases that change the mapping leave with break and reach update_transform at the end; the
    // others return. A new case that touches the window, the viewport or the world transform has
    // to break.
    switch (type) {
        case U_EMR_POLYBEZIER:
        case U_EMR_POLYGON:
        case U_EMR_POLYLINE:
        case U_EMR_POLYBEZIERTO:
        case U_EMR_POLYLINETO:
        case U_EMR_POLYBEZIER16:
        case U_EMR_POLYGON16:
        case U_EMR_POLYLINE16:
        case U_EMR_POLYBEZIERTO16:
        case U_EMR_POLYLINETO16: {
            const bool small = type >= U_EMR_POLYBEZIER16;
            // The 16-bit types follow in the same order as the 32-bit ones, so one subtraction
            // pairs them: U_EMR_POLYLINE16 is 87, and 87 - 85 + 2 = 4 is U_EMR_POLYLINE.
            const uint32_t base = small ? type - U_EMR_POLYBEZIER16 + U_EMR_POLYBEZIER : type;
            // The bounds take bytes 8 to 23; the count follows at 24 and the points at 28.
            std::vector<QPointF> pts = read_points(r, 28, r.u32(24), small);
            if (pts.empty()) return;
            if (base == U_EMR_POLYGON) {
                pl.polygon(pts);
            } else if (base == U_EMR_POLYLINE) {
                pl.polyline(pts, false, false);
            } else if (base == U_EMR_POLYLINETO) {
                pl.polyline(pts, true, true);
            } else {
                // Bézier: POLYBEZIER starts at its first point, POLYBEZIERTO at the position.
                std::vector<QPointF> flat;
                QPointF start = dc.position;
                size_t first = 0;
                if (base == U_EMR_POLYBEZIER) {
                    start = pts[0];
                    first = 1;
                }
                std::vector<QPointF> rest(pts.begin() + long(first), pts.end());
                Player::flatten_bezier(start, rest, flat);
                // flatten_bezier leaves the start out, and a polyline needs it: four points of a
                // POLYBEZIER give 16 flattened ones and the start, 17 in all.
                flat.insert(flat.begin(), start);
                pl.polyline(flat, false, false);
                if (base == U_EMR_POLYBEZIERTO) dc.position = flat.back();
            }
            return;
        }
        case U_EMR_POLYPOLYLINE:
        case U_EMR_POLYPOLYGON:
        case U_EMR_POLYPOLYLINE16:
        case U_EMR_POLYPOLYGON16: {
            const bool small = type >= U_EMR_POLYPOLYLINE16;
            const bool closed = type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYGON16;
            const uint32_t n = r.u32(24), total = r.u32(28);
            // The lengths of the figures stand at 32, four bytes apiece, and the points of all
            // figures after them: with two figures the points begin at 40.
            if (n > max_points || !r.has(32, size_t(n) * 4)) return;
            std::vector<QPointF> pts = read_points(r, 32 + size_t(n) * 4, total, small);
            size_t at = 0;
            for (uint32_t i = 0; i < n; ++i) {
                const size_t c = r.u32(32 + size_t(i) * 4);
                // at never passes pts.size(), so the subtraction cannot wrap. A length that asks
                // for more points than are left ends the record; the figures before it stay drawn.
                if (c > pts.size() - at) break;
                std::vector<QPointF> one(pts.begin() + long(at), pts.begin() + long(at + c));
                at += c;
                if (closed)
                    pl.polygon(one);
                else
                    pl.polyline(one, false, false);
            }
            return;
        }
        case U_EMR_SETWINDOWEXTEX:
            dc.window_ext_x = r.i32(8);
            dc.window_ext_y = r.i32(12);
            break;
        case U_EMR_SETWINDOWORGEX:
            dc.window_org_x = r.i32(8);
            dc.window_org_y = r.i32(12);
            break;
        case U_EMR_SETVIEWPORTEXTEX:
            dc.viewport_ext_x = r.i32(8);
            dc.viewport_ext_y = r.i32(12);
            break;
        case U_EMR_SETVIEWPORTORGEX:
            dc.viewport_org_x = r.i32(8);
            dc.viewport_org_y = r.i32(12);
            break;
        case U_EMR_SETMAPMODE: dc.map_mode = int(r.u32(8)); break;
        case U_EMR_SETBKMODE: dc.transparent_background = r.u32(8) == 1; return;
        case U_EMR_SETPOLYFILLMODE: dc.winding = r.u32(8) == 2; return;
        case U_EMR_SETTEXTALIGN: dc.text_align = r.u32(8); return;
        case U_EMR_SETTEXTCOLOR: dc.text_colour = r.u32(8) & 0xFFFFFF; return;
        case U_EMR_SETBKCOLOR: dc.back_colour = r.u32(8) & 0xFFFFFF; return;
        case U_EMR_MOVETOEX: pl.move_to(r.i32(8), r.i32(12)); return;
        case U_EMR_LINETO: pl.line_to(r.i32(8), r.i32(12)); return;
        case U_EMR_INTERSECTCLIPRECT: pl.intersect_clip(r.i32(8), r.i32(12), r.i32(16), r.i32(20)); return;
        case U_EMR_SAVEDC: pl.save_dc(); return;
        case U_EMR_RESTOREDC: pl.restore_dc(r.i32(8)); return;
        case U_EMR_SETWORLDTRANSFORM:
            // The six floats come in the order QTransform takes them, the four factors and then
            // the two shifts.
            dc.world = QTransform(r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28));
            break;
        case U_EMR_MODIFYWORLDTRANSFORM: {
            const QTransform x(r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28));
            // 1 resets the transform, 2 applies the new one before the current, 3 after it, and 4
            // replaces it. As the left factor acts first, cases 2 and 3 differ only in the order
            // of the product.
            switch (r.u32(32)) {
                case 1: dc.world = QTransform(); break;
                case 2: dc.world = x * dc.world; break;
                case 3: dc.world = dc.world * x; break;
                case 4: dc.world = x; break;
                default: break;
            }
            break;
        }
        case U_EMR_SELECTOBJECT: pl.select_object(r.u32(8)); return;
        case U_EMR_DELETEOBJECT: pl.delete_object(r.u32(8)); return;
        case U_EMR_CREATEPEN: {
            GdiObject o;
            o.type = ObjectType::pen;
            o.pen.style = pen_style_of(r.u32(12));
            // The width is stored as a point whose y, at 20, has no meaning, so the colour follows
            // at 24.
            o.pen.width = r.i32(16);
            o.pen.colour = r.u32(24) & 0xFFFFFF;
            pl.set_object(r.u32(8), o);
            return;
        }
        case U_EMR_EXTCREATEPEN: {
            GdiObject o;
            o.type = ObjectType::pen;
            o.pen.style = pen_style_of(r.u32(28));
            // The width is unsigned here; the cap keeps a huge value from the file within bounds
            // before it is scaled.
            o.pen.width = r.u32(32) > 100000 ? 100000 : r.u32(32);
            o.pen.colour = r.u32(40) & 0xFFFFFF;
            if (r.u32(36) == 1) o.pen.style = PenStyle::clear;  // null brush: an invisible pen
            pl.set_object(r.u32(8), o);
            return;
        }
        case U_EMR_CREATEBRUSHINDIRECT: {
            GdiObject o;
            o.type = ObjectType::brush;
            o.brush = brush_of(r.u32(12), r.u32(16), r.u32(20));
            pl.set_object(r.u32(8), o);
            return;
        }
        case U_EMR_CREATEDIBPATTERNBRUSHPT:
        case U_EMR_CREATEMONOBRUSH: {
            GdiObject o;
            o.type = ObjectType::brush;
            // The pattern is not read; a middle grey stands in for it.
            o.brush = {canvas_rgb(128, 128, 128), BrushStyle::solid};
            pl.set_object(r.u32(8), o);
            return;
        }
        case U_EMR_EXTCREATEFONTINDIRECTW: {
            GdiObject o;
            o.type = ObjectType::font;
            o.font.height = r.i32(12);
            o.font.escapement = r.i32(20);
            o.font.weight = r.i32(28);
            o.font.italic = r.u8(32) != 0;
            o.font.underline = r.u8(33) != 0;
            o.font.strike_out = r.u8(34) != 0;
            QString face;
            // The face name is a field of 32 UTF-16 units that ends early at a zero. If it is
            // empty, the default face stays.
            for (size_t i = 0; i < 32; ++i) {
                const uint16_t ch = r.u16(40 + i * 2);
                if (ch == 0) break;
                face.append(QChar(ch));
            }
            if (!face.isEmpty()) o.font.face = face.toStdString();
            pl.set_object(r.u32(8), o);
            return;
        }
        case U_EMR_ELLIPSE: pl.ellipse(r.i32(8), r.i32(12), r.i32(16), r.i32(20)); return;
        case U_EMR_RECTANGLE: pl.rectangle(r.i32(8), r.i32(12), r.i32(16), r.i32(20)); return;
        // The size of the corners is not read: the shape is drawn with square corners.
        case U_EMR_ROUNDRECT: pl.rectangle(r.i32(8), r.i32(12), r.i32(16), r.i32(20)); return;
        case U_EMR_ARC:
        case U_EMR_ARCTO:
        case U_EMR_CHORD:
        case U_EMR_PIE: {
            const int kind = type == U_EMR_PIE ? 2 : type == U_EMR_CHORD ? 1 : 0;
            pl.arc(kind, r.i32(8), r.i32(12), r.i32(16), r.i32(20), r.i32(24), r.i32(28), r.i32(32), r.i32(36));
            if (type == U_EMR_ARCTO) dc.position = QPointF(r.i32(32), r.i32(36));
            return;
        }
        case U_EMR_BEGINPATH: pl.begin_path(); return;
        case U_EMR_ENDPATH: pl.end_path(); return;
        case U_EMR_CLOSEFIGURE: pl.close_figure(); return;
        case U_EMR_FILLPATH: pl.draw_path(true, false); return;
        case U_EMR_STROKEANDFILLPATH: pl.draw_path(true, true); return;
        case U_EMR_STROKEPATH: pl.draw_path(false, true); return;
        // Beginning a path clears the old figures, and ending it at once turns the collecting off
        // again.
        case U_EMR_ABORTPATH: pl.begin_path(); pl.end_path(); return;
        case U_EMR_EXTTEXTOUTA:
        case U_EMR_EXTTEXTOUTW: {
            // The offset counts from the start of the record, so it can be used as it stands. It
            // comes from the file, and both branches test it together with the length before
            // reading.
            const uint32_t chars = r.u32(44), offset = r.u32(48);
            QString s;
            if (type == U_EMR_EXTTEXTOUTW) {
                s = utf16_text(r, offset, chars);
            } else if (chars <= 65536 && r.has(offset, chars)) {
                s = QString::fromLatin1(reinterpret_cast<const char*>(r.p + offset), int(chars));
            }
            pl.text(r.i32(36), r.i32(40), s);
            return;
        }
        case U_EMR_STRETCHDIBITS: {
            const QImage img = dib_picture(r, r.u32(48), r.u32(52), r.u32(56), r.u32(60));
            // In 64 bits, so that the sum of start and size below cannot overflow.
            const int64_t sx = r.i32(32), sy = r.i32(36), sw = r.i32(40), sh = r.i32(44);
            if (img.isNull() || sw <= 0 || sh <= 0) return;
            // The source rectangle is the file's word: only the part of it
            // that the bitmap holds is taken (never a picture of its size),
            // and the destination shrinks with it.
            const int64_t x0 = std::max<int64_t>(sx, 0), y0 = std::max<int64_t>(sy, 0);
            const int64_t x1 = std::min<int64_t>(sx + sw, img.width()), y1 = std::min<int64_t>(sy + sh, img.height());
            if (x0 >= x1 || y0 >= y1) return;
            const bool whole = x0 == 0 && y0 == 0 && x1 == img.width() && y1 == img.height();
            const QImage part = whole ? img : img.copy(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
            // Destination units for each source pixel. With sx = -10, sw = 100, a bitmap 50 wide
            // and a destination 200 wide, columns 0 to 50 are taken and kx is 2, so the picture
            // moves right by 20 and is 100 wide. A negative destination size makes the factor
            // negative and mirrors the picture.
            const double kx = double(r.i32(72)) / double(sw), ky = double(r.i32(76)) / double(sh);
            pl.picture(part, r.i32(24) + double(x0 - sx) * kx, r.i32(28) + double(y0 - sy) * ky,
                       double(x1 - x0) * kx, double(y1 - y0) * ky);
            return;
        }
        case U_EMR_BITBLT:
        case U_EMR_STRETCHBLT: {
            const double x = r.i32(24), y = r.i32(28), w = r.i32(32), h = r.i32(36);
            if (r.u32(88) == 0) {  // no source bitmap: a fill with the brush
                pl.fill_box(x, y, w, h);
                return;
            }
            pl.picture(dib_picture(r, r.u32(84), r.u32(88), r.u32(92), r.u32(96)), x, y, w, h);
            return;
        }
        default: return;  // records without a picture of their own, and unknown ones
    }
    pl.update_transform();
}

int play_emf(Canvas& canvas, const Bytes& d, const CanvasRect& dest) {
    double l = 0, t = 0, r = 0, b = 0;
    if (!emf_header_frame(d, l, t, r, b)) return 0;
    Player pl(canvas, dest, l, t, r, b);
    std::vector<uint32_t> aligned;
    size_t at = 0;
    while (d.has(at, 8)) {
        const uint32_t type = d.u32(at), size = d.u32(at + 4);
        // A size below 8 must stop the loop: a size of 0 would leave it at the same record for
        // ever.
        if (size < 8 || size % 4 != 0 || !d.has(at, size)) break;  // truncated or damaged: stop here
        // The record is copied so that libuemf's check and the reads see an
        // aligned record of exactly its own length.
        aligned.resize(size / 4);
        std::memcpy(aligned.data(), d.p + at, size);
        const char* rec = reinterpret_cast<const char*>(aligned.data());
        // Moved on before the record is judged, so one that is skipped below is simply passed over
        // and the play goes on with the next.
        at += size;
        if (type == U_EMR_EOF) break;
        if (type < U_EMR_MIN || type > U_EMR_MAX || !U_emf_record_safe(rec)) continue;
        // Points into the buffer that the next record overwrites, so nothing may keep this view
        // past the call.
        const Bytes rb{reinterpret_cast<const unsigned char*>(rec), size};
        play_emf_record(pl, type, rb);
        ++pl.records;
    }
    return pl.records;
}

// ---- WMF

size_t wmf_header_start(const Bytes& d, bool& placeable) {
    placeable = d.u32(0) == placeable_key;
    // The placeable header is 22 bytes long and stands before the standard one. Data too short for
    // the key reads as 0 and counts as not placeable.
    return placeable ? 22 : 0;
}

bool wmf_frame(const Bytes& d, double& l, double& t, double& r, double& b) {
    bool placeable = false;
    const size_t h = wmf_header_start(d, placeable);
    // The standard header: type 1 or 2, and its own length of 9 words, which are the 18 bytes
    // asked for.
    if (!d.has(h, 18) || (d.u16(h) != 1 && d.u16(h) != 2) || d.u16(h + 2) != 9) return false;
    if (placeable) {
        l = d.i16(6);
        t = d.i16(8);
        r = d.i16(10);
        b = d.i16(12);
        // Reversed edges are let through and mirror the picture; only a box without width or
        // height sends the search on to the records.
        if (r != l && b != t) return true;
    }
    // The first window origin and extent set the frame.
    bool has_org = false, has_ext = false;
    double ox = 0, oy = 0, ex = 0, ey = 0;
    size_t at = h + 18;
    // Only the first 64 records are looked at. They are read here without being played; play_wmf
    // later goes through them again.
    for (int i = 0; i < 64 && d.has(at, 6); ++i) {
        // Sizes count 16-bit words. Doubled in 64 bits, the largest value cannot wrap round to a
        // small one that would pass the test below.
        const uint64_t size = uint64_t(d.u32(at)) * 2;
        const uint16_t fn = d.u16(at + 4);
        if (size < 6 || !d.has(at, size)) break;
        // Sets the window's origin, y before x. The 10 bytes are the 6 of the record's head and
        // two numbers.
        if (fn == 0x020B && size >= 10) {
            oy = d.i16(at + 6);
            ox = d.i16(at + 8);
            has_org = true;
        } else if (fn == 0x020C && size >= 10) {
            ey = d.i16(at + 6);
            ex = d.i16(at + 8);
            has_ext = true;
        }
        if (has_org && has_ext) break;
        at += size_t(size);
    }
    // An origin may be missing and is then 0, but without an extent there is nothing to scale by.
    // A negative extent is kept: it stands for an axis that runs the other way.
    if (!has_ext || ex == 0 || ey == 0) return false;
    l = ox;
    t = oy;
    r = ox + ex;
    b = oy + ey;
    return true;
}

std::vector<QPointF> wmf_points(const Bytes& rec, size_t at, size_t count) {
    std::vector<QPointF> pts;
    if (count > max_points || !rec.has(at, count * 4)) return pts;
    pts.reserve(count);
    // Points are stored x before y, unlike the reversed arguments of the other records.
    for (size_t i = 0; i < count; ++i) pts.emplace_back(rec.i16(at + i * 4), rec.i16(at + i * 4 + 2));
    return pts;
}

void play_wmf_record(Player& pl, uint16_t fn, const Bytes& r) {
    DcState& dc = pl.dc();
    // Parameters start at byte 6, in reverse order of the call's arguments.
    switch (fn) {
        // As with EMF, the cases that change the mapping break and reach update_transform, the
        // others return.
        case 0x020B: dc.window_org_y = r.i16(6); dc.window_org_x = r.i16(8); break;
        case 0x020C: dc.window_ext_y = r.i16(6); dc.window_ext_x = r.i16(8); break;
        case 0x020D: dc.viewport_org_y = r.i16(6); dc.viewport_org_x = r.i16(8); break;
        case 0x020E: dc.viewport_ext_y = r.i16(6); dc.viewport_ext_x = r.i16(8); break;
        case 0x0103: dc.map_mode = r.u16(6); break;
        case 0x0102: dc.transparent_background = r.u16(6) == 1; return;
        case 0x0106: dc.winding = r.u16(6) == 2; return;
        case 0x012E: dc.text_align = r.u16(6); return;
        case 0x0209: dc.text_colour = r.u32(6) & 0xFFFFFF; return;
        case 0x0201: dc.back_colour = r.u32(6) & 0xFFFFFF; return;
        case 0x0214: pl.move_to(r.i16(8), r.i16(6)); return;
        case 0x0213: pl.line_to(r.i16(8), r.i16(6)); return;
        // An example of the reversed order: the call has left, top, right, bottom, so bottom
        // stands at 6, right at 8, top at 10 and left at 12.
        case 0x0416: pl.intersect_clip(r.i16(12), r.i16(10), r.i16(8), r.i16(6)); return;
        case 0x001E: pl.save_dc(); return;
        case 0x0127: pl.restore_dc(r.i16(6)); return;
        case 0x0325: pl.polyline(wmf_points(r, 8, r.u16(6)), false, false); return;
        case 0x0324: pl.polygon(wmf_points(r, 8, r.u16(6))); return;
        case 0x0538: {
            const size_t n = r.u16(6);
            if (!r.has(8, n * 2)) return;
            // The counts come first, two bytes apiece, then the points of all polygons. For two
            // polygons of 4 and 3 points, the points start at 12 and those of the second at 12 +
            // 16 = 28.
            size_t at = 8 + n * 2;
            for (size_t i = 0; i < n; ++i) {
                const size_t c = r.u16(8 + i * 2);
                std::vector<QPointF> pts = wmf_points(r, at, c);
                // Fewer points than asked for means that the record is too short or the count too
                // large. The rest is given up, while polygons before it stay drawn.
                if (pts.size() != c) return;
                pl.polygon(pts);
                at += c * 4;
            }
            return;
        }
        case 0x041B: pl.rectangle(r.i16(12), r.i16(10), r.i16(8), r.i16(6)); return;
        // The corner's height and width come first, at 6 and 8, so the box begins at 10.
        case 0x061C: pl.rectangle(r.i16(16), r.i16(14), r.i16(12), r.i16(10)); return;  // round rectangle
        case 0x0418: pl.ellipse(r.i16(12), r.i16(10), r.i16(8), r.i16(6)); return;
        case 0x0817:    // arc
        case 0x081A:    // pie
        case 0x0830: {  // chord
            const int kind = fn == 0x081A ? 2 : fn == 0x0830 ? 1 : 0;
            // The end point stands at 6 and 8, the start point at 10 and 12, and the box from 14
            // on.
            pl.arc(kind, r.i16(20), r.i16(18), r.i16(16), r.i16(14), r.i16(12), r.i16(10), r.i16(8), r.i16(6));
            return;
        }
        case 0x02FA: {
            GdiObject o;
            o.type = ObjectType::pen;
            o.pen.style = pen_style_of(r.u16(6));
            // The width is a point here too; its y at 10 is passed over and the colour follows at
            // 12.
            o.pen.width = r.i16(8);
            o.pen.colour = r.u32(12) & 0xFFFFFF;
            pl.add_object_lowest(o);
            return;
        }
        case 0x02FC: {
            GdiObject o;
            o.type = ObjectType::brush;
            o.brush = brush_of(r.u16(6), r.u32(8), r.u16(12));
            pl.add_object_lowest(o);
            return;
        }
        case 0x02FB: {
            GdiObject o;
            o.type = ObjectType::font;
            o.font.height = r.i16(6);
            o.font.escapement = r.i16(10);
            o.font.weight = r.i16(14);
            o.font.italic = r.u8(16) != 0;
            o.font.underline = r.u8(17) != 0;
            o.font.strike_out = r.u8(18) != 0;
            std::string face;
            // The face name is single bytes, up to 32 of them, and ends at a zero or at the end of
            // the record.
            for (size_t i = 24; i < 24 + 32 && r.has(i, 1) && r.u8(i) != 0; ++i) face.push_back(char(r.u8(i)));
            if (!face.empty()) o.font.face = QString::fromLatin1(face.c_str()).toStdString();
            pl.add_object_lowest(o);
            return;
        }
        case 0x00F7:  // palette, region, pattern brushes: they take a slot
        case 0x06FF:
        case 0x01F9:
        case 0x0142: {
            GdiObject o;
            // Palettes and regions are not drawn with, and selecting one changes nothing. Yet they
            // must fill a slot: left out, the next pen would take their number and later records
            // would select the wrong objects.
            o.type = fn == 0x0142 || fn == 0x01F9 ? ObjectType::brush : ObjectType::other;
            if (o.type == ObjectType::brush) o.brush = {canvas_rgb(128, 128, 128), BrushStyle::solid};
            pl.add_object_lowest(o);
            return;
        }
        // A 16-bit number cannot carry the stock bit, so from WMF this reaches the table only.
        case 0x012D: pl.select_object(r.u16(6)); return;
        case 0x01F0: pl.delete_object(r.u16(6)); return;
        case 0x0521: {  // TextOut: length, string (padded to even), y, x
            const size_t len = r.u16(6);
            // A text of 5 bytes fills 6, so y stands at 14 and x at 16.
            const size_t padded = (len + 1) & ~size_t(1);
            if (!r.has(8, padded + 4)) return;
            const QString s = QString::fromLatin1(reinterpret_cast<const char*>(r.p + 8), int(len));
            pl.text(r.i16(8 + padded + 2), r.i16(8 + padded), s);
            return;
        }
        case 0x0A32: {  // ExtTextOut: y, x, length, options, [rect], string
            const size_t len = r.u16(10);
            const uint16_t options = r.u16(12);
            // Options 2 and 4, an opaque or a clipping rectangle, put 8 bytes of rectangle before
            // the text, which then begins at 22 instead of 14.
            const size_t at = (options & 0x0006) ? 22 : 14;
            if (!r.has(at, len)) return;
            const QString s = QString::fromLatin1(reinterpret_cast<const char*>(r.p + at), int(len));
            pl.text(r.i16(8), r.i16(6), s);
            return;
        }
        default: return;
    }
    pl.update_transform();
}

int play_wmf(Canvas& canvas, const Bytes& d, const CanvasRect& dest) {
    double l = 0, t = 0, r = 0, b = 0;
    if (!wmf_frame(d, l, t, r, b)) return 0;
    bool placeable = false;
    const size_t h = wmf_header_start(d, placeable);
    Player pl(canvas, dest, l, t, r, b);
    // The window (logical units) is mapped onto the frame; the frame onto dest.
    auto frame_viewport = [&] {
        DcState& dc = pl.dc();
        // Anisotropic mapping, with the frame as the viewport: whatever window the file sets is
        // stretched over the frame. With a frame from 0 to 1000 and a window of 2000, a logical
        // unit is half a frame unit.
        dc.map_mode = 7;
        dc.viewport_org_x = l;
        dc.viewport_org_y = t;
        dc.viewport_ext_x = r - l;
        dc.viewport_ext_y = b - t;
    };
    // Until the file sets a window of its own the window equals the frame, so logical units are
    // frame units.
    pl.dc().window_org_x = l;
    pl.dc().window_org_y = t;
    pl.dc().window_ext_x = r - l;
    pl.dc().window_ext_y = b - t;
    frame_viewport();
    pl.update_transform();
    // The header states its own length in words: 9 words put the first record 18 bytes after its
    // start.
    size_t at = h + size_t(d.u16(h + 2)) * 2;
    while (d.has(at, 6)) {
        const uint64_t size = uint64_t(d.u32(at)) * 2;
        const uint16_t fn = d.u16(at + 4);
        if (size < 6 || !d.has(at, size)) break;
        // Looked at in place, without a copy: Bytes reads byte by byte and needs no alignment.
        const Bytes rb{d.p + at, size_t(size)};
        at += size_t(size);
        // Function 0 marks the end of the file. It is not counted as a record played.
        if (fn == 0) break;
        // The mapping mode and the viewport stay those of the frame.
        if (fn == 0x0103 || fn == 0x020D || fn == 0x020E) continue;
        play_wmf_record(pl, fn, rb);
        // Set again after each record, so that the next one is mapped onto the frame whatever this
        // one did to the device context.
        frame_viewport();
        pl.update_transform();
        ++pl.records;
    }
    return pl.records;
}

Bytes bytes_of(std::string_view data) {
    return Bytes{reinterpret_cast<const unsigned char*>(data.data()), data.size()};
}

}  // namespace

MetafileKind metafile_kind(std::string_view data) {
    const Bytes d = bytes_of(data);
    // Looks at the signature and no further. An EMF is recognised from 44 bytes, but
    // emf_header_frame needs 88, so a recognised file can still have no frame and play nothing.
    if (d.has(0, 44) && d.u32(0) == U_EMR_HEADER && d.u32(40) == emf_signature) return MetafileKind::emf;
    bool placeable = false;
    const size_t h = wmf_header_start(d, placeable);
    if (d.has(h, 18) && (d.u16(h) == 1 || d.u16(h) == 2) && d.u16(h + 2) == 9) return MetafileKind::wmf;
    return MetafileKind::none;
}

// On false the four values may have been written in part and must not be used.
bool metafile_frame(std::string_view data, double& left, double& top, double& right, double& bottom) {
    const Bytes d = bytes_of(data);
    switch (metafile_kind(data)) {
        case MetafileKind::emf: return emf_header_frame(d, left, top, right, bottom);
        case MetafileKind::wmf: return wmf_frame(d, left, top, right, bottom);
        default: return false;
    }
}

int play_metafile(Canvas& canvas, std::string_view data, const CanvasRect& dest) {
    // A mirrored destination is allowed, one without width or height is not. The result 0 also
    // stands for data that is no metafile or has no frame.
    if (dest.right == dest.left || dest.bottom == dest.top) return 0;
    const Bytes d = bytes_of(data);
    const MetafileKind kind = metafile_kind(data);
    if (kind == MetafileKind::none) return 0;
    // Has to stand before the Player is made, whose constructor already changes the clip.
    CanvasStateGuard guard(canvas);
    return kind == MetafileKind::emf ? play_emf(canvas, d, dest) : play_wmf(canvas, d, dest);
}


namespace {

uint32_t size_le32(std::string_view d, size_t at) {
    uint32_t v = 0;
    // Does not test the length, unlike Bytes: the caller must have made sure that at + 4 bytes are
    // there. memcpy is used since the field need not be aligned.
    std::memcpy(&v, d.data() + at, 4);
    return v;
}
int16_t size_le16(std::string_view d, size_t at) {
    int16_t v = 0;
    std::memcpy(&v, d.data() + at, 2);
    return v;
}

}  // namespace

bool metafile_size_mm(std::string_view data, double& width, double& height) {
    // Both are cleared first, so a file refused for its header or its missing frame leaves zeros.
    width = height = 0;
    if (data.size() >= 22 && size_le32(data, 0) == 0x9AC6CDD7u) {
        // The placeable header: the box in units of which `inch` make an inch.
        const int left = size_le16(data, 6), top = size_le16(data, 8), right = size_le16(data, 10), bottom = size_le16(data, 12);
        // The helper reads a signed number; the cast back keeps a value above 32767 positive.
        const int inch = uint16_t(size_le16(data, 14));
        if (inch == 0) return false;
        // A box 2880 units wide with 1440 units to the inch is 2 inches, 50.8 mm. The distance is
        // taken without its sign, so a mirrored box has the same size.
        width = std::abs(right - left) * 25.4 / inch;
        height = std::abs(bottom - top) * 25.4 / inch;
    } else if (metafile_kind(data) == MetafileKind::emf && data.size() >= 40) {
        // The frame in hundredths of a millimetre, its right and bottom
        // hundredth included.
        width = (std::abs(double(int32_t(size_le32(data, 32))) - double(int32_t(size_le32(data, 24)))) + 1) / 100.0;
        // From 0 to 9999 the frame holds 10000 hundredths, which is 100 mm. The difference is
        // taken in doubles, since two ints far apart would overflow.
        height = (std::abs(double(int32_t(size_le32(data, 36))) - double(int32_t(size_le32(data, 28)))) + 1) / 100.0;
    } else {
        // Here come WMF files without the placeable header. The window they set is measured at 96
        // pixels to the inch, so 960 units make 254 mm.
        double l = 0, t = 0, r = 0, b = 0;
        if (!metafile_frame(data, l, t, r, b)) return false;
        // A metafile without a stated size: its units taken as screen pixels.
        width = std::fabs(r - l) * 25.4 / 96.0;
        height = std::fabs(b - t) * 25.4 / 96.0;
    }
    // A size of zero in either direction counts as no size, so a caller who gets true can divide
    // by both.
    return width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height);
}

}  // namespace zk
