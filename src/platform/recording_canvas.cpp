/*
 * Stands in for a real drawing surface in two ways, turning drawing calls into data instead of
 * pixels. In the recorder, drawing calls pass through record, which snapshots the pen, brush and
 * font, and the method then fills in its own geometry. In the extent keeper, shapes, text and
 * pictures are reduced to points that add merges into one box, which grows until forget_extent
 * starts a new one. Both work from the drawing state in now_, so pens, brushes and fonts must be
 * set before the call they are meant for.
 */
#include "platform/recording_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QPointF>
#include <QTransform>

#include "platform/qt_canvas.h"

namespace zk {

RecordingCanvas::RecordingCanvas(int32_t width, int32_t height, DrawTarget target)
    : Canvas(target), width_(width), height_(height) {}

size_t RecordingCanvas::count(CanvasOp op) const {
    return size_t(std::count_if(calls.begin(), calls.end(), [op](const CanvasCall& c) { return c.op == op; }));
}

// The initialisers follow CanvasCall's field order, so a field added there must be added here in
// the same place. The reference points into calls and holds only until the next record, which may
// move the vector's storage.
CanvasCall& RecordingCanvas::record(CanvasOp op) {
    calls.push_back(CanvasCall{op, {}, {}, {}, {}, now_.pen_colour, now_.pen_width, now_.pen_style, now_.pen_mode, now_.brush_colour,
                               now_.brush_style, now_.font, 0});
    return calls.back();
}

// Leaves no call of its own and drops the picture: the pattern shows only as the brush_style of
// later calls.
void RecordingCanvas::set_brush_pattern(const QImage&) { now_.brush_style = BrushStyle::pattern; }

// Any style other than pattern is left alone; a pattern gives way to solid, not to the style that
// was in force before it.
void RecordingCanvas::clear_brush_pattern() {
    if (now_.brush_style == BrushStyle::pattern) now_.brush_style = BrushStyle::solid;
}

// The start is the current position, so it must be recorded before the position moves to the end.
void RecordingCanvas::line_to(int32_t x, int32_t y) {
    record(CanvasOp::line_to).points = {now_.position, {x, y}};
    now_.position = {x, y};
}

void RecordingCanvas::polyline(std::span<const CanvasPoint> points) {
    record(CanvasOp::polyline).points.assign(points.begin(), points.end());
}

void RecordingCanvas::poly_polyline(std::span<const CanvasPoint> points, std::span<const int32_t> counts) {
    CanvasCall& c = record(CanvasOp::poly_polyline);
    c.points.assign(points.begin(), points.end());
    c.counts.assign(counts.begin(), counts.end());
}

void RecordingCanvas::segments(std::span<const CanvasPoint> points) {
    record(CanvasOp::segments).points.assign(points.begin(), points.end());
}

void RecordingCanvas::polygon(std::span<const CanvasPoint> points) {
    record(CanvasOp::polygon).points.assign(points.begin(), points.end());
}

void RecordingCanvas::rectangle(const CanvasRect& r) { record(CanvasOp::rectangle).rect = r; }
void RecordingCanvas::fill_rect(const CanvasRect& r) { record(CanvasOp::fill_rect).rect = r; }
void RecordingCanvas::ellipse(const CanvasRect& box) { record(CanvasOp::ellipse).rect = box; }

void RecordingCanvas::arc(const CanvasRect& box, CanvasPoint start, CanvasPoint end) {
    CanvasCall& c = record(CanvasOp::arc);
    c.rect = box;
    c.points = {start, end};
}

void RecordingCanvas::pie(const CanvasRect& box, CanvasPoint start, CanvasPoint end) {
    CanvasCall& c = record(CanvasOp::pie);
    c.rect = box;
    c.points = {start, end};
}

void RecordingCanvas::text_out(int32_t x, int32_t y, std::string_view utf8) {
    CanvasCall& c = record(CanvasOp::text_out);
    c.points = {{x, y}};
    c.text.assign(utf8);
    c.colour = now_.font_colour;
}

// Counts bytes, not characters: at font height -12, five ASCII letters give 5 * 6 = 30, and a
// two-byte letter counts twice. The floor of 1 keeps text from having no width at heights of 0 or
// 1.
int32_t RecordingCanvas::text_width(std::string_view utf8) {
    return int32_t(utf8.size()) * std::max(1, std::abs(now_.font.height) / 2);
}

int32_t RecordingCanvas::text_height(std::string_view) { return std::max(1, std::abs(now_.font.height)); }

void RecordingCanvas::clip_to_path() { record(CanvasOp::clip_to_path); }

// The key is kept whether or not it is in use, so a colour of 0 may mean a black key or none.
void RecordingCanvas::draw_picture(const QImage&, const CanvasRect& dest, bool, CanvasColor key) {
    CanvasCall& c = record(CanvasOp::draw_picture);
    c.rect = dest;
    c.colour = key;
}

void RecordingCanvas::draw_picture_parallelogram(const QImage&, CanvasPoint a, CanvasPoint b, CanvasPoint c, bool,
                                                 CanvasColor key) {
    CanvasCall& call = record(CanvasOp::draw_picture_parallelogram);
    call.points = {a, b, c};
    call.colour = key;
}

CanvasColor RecordingCanvas::pixel(int32_t, int32_t) { return canvas_white; }

void RecordingCanvas::set_pixel(int32_t x, int32_t y, CanvasColor c) {
    CanvasCall& call = record(CanvasOp::set_pixel);
    call.points = {{x, y}};
    call.colour = c;
}

// A recorded call does not carry the clip, so its place in calls after these entries is what tells
// which clip it was drawn under.
void RecordingCanvas::clip_changed() {
    if (clipped())
        record(CanvasOp::set_clip_rect).rect = clip();
    else
        record(CanvasOp::clear_clip);
}

// ---- the extent of what was drawn

ExtentCanvas::ExtentCanvas(int32_t width, int32_t height, DrawTarget target)
    : Canvas(target), width_(width), height_(height) {}

// Defined here, where QtCanvas is a complete type, because the header only declares it and the
// unique_ptr must be able to delete it.
ExtentCanvas::~ExtentCanvas() = default;

// The edges keep their old values until the next add, so they mean something only while drew() is
// true.
void ExtentCanvas::forget_extent() { drew_ = false; }

void ExtentCanvas::add(double x, double y, double grow) {
    // The first point replaces the edges outright, else the initial zeros would pull the box to
    // the origin. A first add(100, 50, 2.5) gives 97.5 to 102.5 across and 47.5 to 52.5 down.
    if (!drew_) {
        left_ = right_ = x;
        top_ = bottom_ = y;
        drew_ = true;
    }
    left_ = std::min(left_, x - grow);
    right_ = std::max(right_, x + grow);
    top_ = std::min(top_, y - grow);
    bottom_ = std::max(bottom_, y + grow);
}

// Half the pen and the pixel a wide pen's round cap or a rounding adds.
double ExtentCanvas::pen_reach() const { return double(std::max(now_.pen_width, 1)) / 2 + 2; }

void ExtentCanvas::add_points(std::span<const CanvasPoint> points) {
    const double grow = pen_reach();
    for (const CanvasPoint& p : points) add(p.x, p.y, grow);
}

// Two opposite corners are enough, and as add takes minima and maxima, a rectangle with its sides
// swapped gives the same box.
void ExtentCanvas::add_box(const CanvasRect& r) {
    const double grow = pen_reach();
    add(r.left, r.top, grow);
    add(r.right, r.bottom, grow);
}

void ExtentCanvas::set_brush_pattern(const QImage&) { now_.brush_style = BrushStyle::pattern; }

void ExtentCanvas::clear_brush_pattern() {
    if (now_.brush_style == BrushStyle::pattern) now_.brush_style = BrushStyle::solid;
}

void ExtentCanvas::line_to(int32_t x, int32_t y) {
    const CanvasPoint ends[] = {now_.position, {x, y}};
    add_points(ends);
    now_.position = {x, y};
}

void ExtentCanvas::polyline(std::span<const CanvasPoint> points) { add_points(points); }
// The counts do not matter here: where one line ends and the next begins does not change the box.
void ExtentCanvas::poly_polyline(std::span<const CanvasPoint> points, std::span<const int32_t>) {
    add_points(points);
}
void ExtentCanvas::segments(std::span<const CanvasPoint> points) { add_points(points); }
void ExtentCanvas::polygon(std::span<const CanvasPoint> points) { add_points(points); }
void ExtentCanvas::rectangle(const CanvasRect& r) { add_box(r); }
void ExtentCanvas::fill_rect(const CanvasRect& r) { add_box(r); }
void ExtentCanvas::ellipse(const CanvasRect& box) { add_box(box); }
// The box of the full ellipse is taken, so the extent may be larger than the arc drawn but does
// not depend on its ends.
void ExtentCanvas::arc(const CanvasRect& box, CanvasPoint, CanvasPoint) { add_box(box); }
void ExtentCanvas::pie(const CanvasRect& box, CanvasPoint, CanvasPoint) { add_box(box); }

QtCanvas& ExtentCanvas::measure() {
    // Made at the first text only. The canvas paints on measuring_picture_ itself, so the picture
    // is set first and must outlive it, which the order of the members ensures.
    if (!measuring_) {
        measuring_picture_ = QImage(1, 1, QImage::Format_RGB32);
        measuring_ = std::make_unique<QtCanvas>(measuring_picture_, target());
    }
    // Set at each call because now_.font may have changed since the last measurement.
    measuring_->set_font(now_.font);
    return *measuring_;
}

int32_t ExtentCanvas::text_width(std::string_view utf8) { return measure().text_width(utf8); }
int32_t ExtentCanvas::text_height(std::string_view utf8) { return measure().text_height(utf8); }

void ExtentCanvas::text_out(int32_t x, int32_t y, std::string_view utf8) {
    // Without this an empty text would still widen the box by the margin around its corners.
    if (utf8.empty()) return;
    const double w = text_width(utf8), h = text_height(utf8);
    // The cell turned about its top-left corner as the text is; glyphs may
    // stand out of their cell (slant, accents) by part of its height.
    QTransform t;
    t.translate(x, y);
    // Escapement is in tenths of a degree counter-clockwise, while Qt turns clockwise with y
    // pointing down, hence the minus. At (100, 50) with escapement 900, w 40 and h 16, the corner
    // (40, 0) lands on (100, 10) and (0, 16) on (116, 50); with grow 10 the box is 90 to 126
    // across and 0 to 60 down.
    t.rotate(-(now_.font.escapement / 10.0));
    const double grow = h / 2 + 2;
    for (const QPointF corner : {QPointF(0, 0), QPointF(w, 0), QPointF(0, h), QPointF(w, h)}) {
        const QPointF p = t.map(corner);
        add(p.x(), p.y(), grow);
    }
}

void ExtentCanvas::draw_picture(const QImage&, const CanvasRect& dest, bool, CanvasColor) { add_box(dest); }

void ExtentCanvas::draw_picture_parallelogram(const QImage&, CanvasPoint a, CanvasPoint b, CanvasPoint c, bool,
                                              CanvasColor) {
    // The fourth corner lies opposite a: a (10, 10), b (30, 10) and c (10, 20) give d (30, 20). In
    // a slanted picture it can reach beyond the other three.
    const CanvasPoint d{b.x + c.x - a.x, b.y + c.y - a.y};
    const CanvasPoint corners[] = {a, b, c, d};
    add_points(corners);
}

CanvasColor ExtentCanvas::pixel(int32_t, int32_t) { return canvas_white; }

void ExtentCanvas::set_pixel(int32_t x, int32_t y, CanvasColor) { add(x, y, 1); }

}  // namespace zk
