#pragma once
// Walls placed with the wall tool on the started window at 1:20, half a
// millimetre per pixel (a wall of 24 cm is 24 pixels thick), and their
// outlines read back as segments.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "../mainwindow/surface_input_fixture.h"
#include "architecture/wall_family.h"
#include "architecture/wall_geometry.h"
#include "architecture/wall_objects.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/tool_work.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"

namespace zk::test {

inline bool near(TPointD a, TPointD b) { return std::fabs(a.x - b.x) <= 1e-6 && std::fabs(a.y - b.y) <= 1e-6; }

// Whether a segment from a to b, in either direction, is among them.
inline bool has_segment(const std::vector<arch::Segment>& all, TPointD a, TPointD b) {
    return std::any_of(all.begin(), all.end(), [&](const arch::Segment& s) {
        return (near(s.a, a) && near(s.b, b)) || (near(s.a, b) && near(s.b, a));
    });
}

inline std::string describe(const std::vector<arch::Segment>& all) {
    std::string text;
    for (const arch::Segment& s : all)
        text += "(" + std::to_string(s.a.x) + "," + std::to_string(s.a.y) + ")-(" + std::to_string(s.b.x) + "," +
                std::to_string(s.b.y) + ") ";
    return text;
}

// The ends of outline lines that meet no end of another outline line.
inline std::vector<TPointD> open_ends(const std::vector<arch::Segment>& all) {
    std::vector<TPointD> open;
    constexpr double tolerance = 1e-6;
    for (size_t i = 0; i < all.size(); ++i)
        for (TPointD p : {all[i].a, all[i].b}) {
            bool met = false;
            for (size_t k = 0; k < all.size() && !met; ++k)
                if (k != i)
                    met = std::hypot(all[k].a.x - p.x, all[k].a.y - p.y) <= tolerance ||
                          std::hypot(all[k].b.x - p.x, all[k].b.y - p.y) <= tolerance;
            if (!met) open.push_back(p);
        }
    return open;
}

inline std::string describe(const std::vector<TPointD>& all) {
    std::string text;
    for (TPointD p : all) text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ") ";
    return text;
}

// The outline lines of every wall group, as the store holds them.
inline std::vector<arch::Segment> stored_outlines() {
    std::vector<arch::Segment> result;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        const auto g = arch::read_wall_group(p);
        if (!g) continue;
        for (int32_t q : g->outlines) {
            arch::Segment s;
            get_line_points(q, s.a.x, s.a.y, s.b.x, s.b.y);
            result.push_back(s);
        }
    }
    return result;
}

// The fill polygons of the walls, as the outline merge left them.
inline std::vector<std::vector<TPointD>> wall_bodies() {
    std::vector<std::vector<TPointD>> all;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        const auto g = arch::read_wall_group(p);
        if (!g || !g->polygon) continue;
        const Tpolygondaten* r = record_at<Tpolygondaten>(g->polygon);
        if (!r) continue;
        std::vector<TPointD> body;
        for (size_t i = 0; i < r->count; ++i) body.push_back({r->x[i], r->y[i]});
        all.push_back(body);
    }
    return all;
}

// Whether the point lies inside the polygon, further than `margin` from its edges.
inline bool deep_inside(const std::vector<TPointD>& polygon, TPointD p, double margin) {
    bool in = false;
    const size_t n = polygon.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const TPointD a = polygon[i], b = polygon[j];
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        const double k = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
        if (std::hypot(a.x + k * dx - p.x, a.y + k * dy - p.y) <= margin) return false;
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Outline lines whose middle lies inside a wall's body.
inline std::string lines_inside(const std::vector<arch::Segment>& all) {
    std::string text;
    const auto bodies = wall_bodies();
    for (const arch::Segment& s : all) {
        const TPointD m{(s.a.x + s.b.x) / 2, (s.a.y + s.b.y) / 2};
        for (const auto& body : bodies)
            if (deep_inside(body, m, 1e-3)) text += describe({s});
    }
    return text;
}

// A wall as the user clicked it: from `a` to `b`, its faces `lo` and `hi`
// (drawing units) across the clicked line, measured towards the right of
// the direction as seen on the screen (y grows down it). Centred walls lie
// from -t/2 to t/2, walls beside their line from 0 to t or from -t to 0.
struct ClickedWall {
    TPointD a, b;
    double lo = 0, hi = 0;
};

inline ClickedWall clicked_wall(TPointD a, TPointD b, double thickness, arch::WallSide side) {
    switch (side) {
    case arch::WallSide::right: return {a, b, 0, thickness};
    case arch::WallSide::left: return {a, b, -thickness, 0};
    case arch::WallSide::centred: break;
    }
    return {a, b, -thickness / 2, thickness / 2};
}

// A point in the wall's own frame: along the clicked line from a, and
// across it towards the right.
struct AlongAcross {
    double along, across;
};
inline AlongAcross frame_of(const ClickedWall& w, TPointD p) {
    const double dx = w.b.x - w.a.x, dy = w.b.y - w.a.y, l = std::hypot(dx, dy);
    const double ux = dx / l, uy = dy / l;
    // Right of (ux, uy) on a screen whose y grows downwards: (-uy, ux).
    return {(p.x - w.a.x) * ux + (p.y - w.a.y) * uy, (p.x - w.a.x) * -uy + (p.y - w.a.y) * ux};
}
inline TPointD point_of(const ClickedWall& w, double along, double across) {
    const double dx = w.b.x - w.a.x, dy = w.b.y - w.a.y, l = std::hypot(dx, dy);
    const double ux = dx / l, uy = dy / l;
    return {w.a.x + along * ux - across * uy, w.a.y + along * uy + across * ux};
}

// The stretch of the segment inside the wall's rectangle shrunk by
// `margin` on every side, as parameters (0..1 along it); nothing when it
// stays outside.
inline std::optional<std::pair<double, double>> stretch_inside(const arch::Segment& s, const ClickedWall& w,
                                                               double margin) {
    const AlongAcross p = frame_of(w, s.a), q = frame_of(w, s.b);
    const double l = std::hypot(w.b.x - w.a.x, w.b.y - w.a.y);
    double k0 = 0, k1 = 1;
    const auto clip = [&](double from, double delta, double low, double high) {
        if (std::fabs(delta) < 1e-300) return from > low && from < high;
        double e0 = (low - from) / delta, e1 = (high - from) / delta;
        if (e0 > e1) std::swap(e0, e1);
        k0 = std::max(k0, e0);
        k1 = std::min(k1, e1);
        return k0 < k1;
    };
    if (!clip(p.along, q.along - p.along, margin, l - margin)) return std::nullopt;
    if (!clip(p.across, q.across - p.across, w.lo + margin, w.hi - margin)) return std::nullopt;
    return std::make_pair(k0, k1);
}

// Whether the point lies on a face of the wall as clicked (its clicked line
// moved across to `lo` or `hi`, as a line without ends).
inline bool on_face_line(const ClickedWall& w, TPointD p, double tolerance) {
    const double across = frame_of(w, p).across;
    return std::fabs(across - w.lo) <= tolerance || std::fabs(across - w.hi) <= tolerance;
}

// Outline lines that run through the inside of a clicked wall (more than
// `margin` from its sides, over more than `margin`), other than a corner cut
// at the joint: a stretch along a face of another of the walls, or along one
// of the `mitres` (as lines without ends), lying within `reach` of the
// point `meeting` where the walls meet. That is where the face of a thinner
// wall cuts the corner off a thicker one.
inline std::string lines_inside_clicked(const std::vector<arch::Segment>& all, const std::vector<ClickedWall>& walls,
                                        double margin, TPointD meeting, double reach,
                                        const std::vector<arch::Segment>& mitres) {
    std::string text;
    for (const arch::Segment& s : all)
        for (size_t k = 0; k < walls.size(); ++k) {
            const auto in = stretch_inside(s, walls[k], margin);
            const double l = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
            if (!in || (in->second - in->first) * l <= margin) continue;
            const auto at = [&](double f) { return TPointD{s.a.x + f * (s.b.x - s.a.x), s.a.y + f * (s.b.y - s.a.y)}; };
            const TPointD from = at(in->first), to = at(in->second);
            const auto near_meeting = [&](TPointD p) { return std::hypot(p.x - meeting.x, p.y - meeting.y) <= reach + margin; };
            const auto on_line = [&](const arch::Segment& m, TPointD p) {
                const double dx = m.b.x - m.a.x, dy = m.b.y - m.a.y;
                return std::fabs((p.x - m.a.x) * dy - (p.y - m.a.y) * dx) / std::hypot(dx, dy) <= 1e-6;
            };
            bool cut_corner = false;
            for (size_t j = 0; j < walls.size() && !cut_corner; ++j)
                cut_corner = j != k && on_face_line(walls[j], from, 1e-6) && on_face_line(walls[j], to, 1e-6);
            for (const arch::Segment& m : mitres) cut_corner = cut_corner || (on_line(m, from) && on_line(m, to));
            if (!cut_corner || !near_meeting(from) || !near_meeting(to))
                text += "wall " + std::to_string(k + 1) + ": " + describe({s});
        }
    return text;
}

// Points of a grid over each clicked wall (`spacing` apart along it, 6
// steps across, each `margin` in from the sides) that no fill polygon
// covers, edges included.
inline std::vector<TPointD> unfilled_points(const std::vector<ClickedWall>& walls, double spacing, double margin) {
    const auto bodies = wall_bodies();
    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (const auto& b : bodies) {
        Box x{1e300, 1e300, -1e300, -1e300};
        for (TPointD p : b) x = {std::min(x.x0, p.x), std::min(x.y0, p.y), std::max(x.x1, p.x), std::max(x.y1, p.y)};
        boxes.push_back({x.x0 - margin, x.y0 - margin, x.x1 + margin, x.y1 + margin});
    }
    const double near2 = margin * margin / 4;
    // Inside (even-odd) or within half the margin of a side.
    const auto covers = [&](const std::vector<TPointD>& poly, TPointD p) {
        bool in = false;
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            const TPointD a = poly[i], b = poly[j];
            const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
            const double k = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
            const double ex = a.x + k * dx - p.x, ey = a.y + k * dy - p.y;
            if (ex * ex + ey * ey <= near2) return true;
            if ((a.y > p.y) != (b.y > p.y) && p.x < dx * (p.y - a.y) / dy + a.x) in = !in;
        }
        return in;
    };
    std::vector<TPointD> bare;
    for (const ClickedWall& w : walls) {
        const double l = std::hypot(w.b.x - w.a.x, w.b.y - w.a.y);
        const int steps = std::max(1, int(std::ceil(l / spacing)));
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; j <= 6; ++j) {
                const TPointD p = point_of(w, margin + (l - 2 * margin) * i / steps,
                                           w.lo + margin + (w.hi - w.lo - 2 * margin) * j / 6);
                bool filled = false;
                for (size_t k = 0; k < bodies.size() && !filled; ++k)
                    filled = p.x >= boxes[k].x0 && p.x <= boxes[k].x1 && p.y >= boxes[k].y0 && p.y <= boxes[k].y1 &&
                             covers(bodies[k], p);
                if (!filled) bare.push_back(p);
            }
    }
    return bare;
}

// The same outline lines, in any order and direction.
inline bool same_outlines(const std::vector<arch::Segment>& a, const std::vector<arch::Segment>& b) {
    if (a.size() != b.size()) return false;
    std::vector<bool> used(b.size(), false);
    for (const arch::Segment& s : a) {
        bool found = false;
        for (size_t k = 0; k < b.size() && !found; ++k)
            if (!used[k] && has_segment({b[k]}, s.a, s.b)) used[k] = found = true;
        if (!found) return false;
    }
    return true;
}

class WallWindowTest : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        tool_work = ToolWorkState{};
        arch::wall_tool = arch::WallToolState{};
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        set_view();
        window->Figurzeichnen();
    }

    static void set_view() {
        state.display.show_reference_point = 0;
        // Half a millimetre per pixel; at 1:20 a wall of 24 cm is 12 mm (24
        // pixels) thick, one of 11.5 cm 5.75 mm (11.5 pixels).
        state.view.zoom_factor = 0.5;
        state.view.view_origin = {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)};
        state.sheet.drawing_scale = 20;
        state.layers.layer_scales[state.layers.current_layer] = 0;
    }

    // A new, empty drawing in the same view.
    void fresh() {
        new_drawing(*window);
        set_view();
        window->Figurzeichnen();
        settle();
    }

    // A button of the window clicked as the user does: it must be there and
    // enabled.
    void press(const char* name) {
        auto* b = window->findChild<QToolButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
        settle();
    }

    // Undo of the last wall gives back `before`, redo `after`, and the
    // surface equals a clean redraw after each.
    void expect_undo_and_redo(const std::vector<arch::Segment>& before, const std::vector<arch::Segment>& after) {
        press("ToolButton21");
        EXPECT_TRUE(same_outlines(all_outlines(), before)) << describe(all_outlines());
        expect_no_litter("undo");
        press("ToolButton22");
        EXPECT_TRUE(same_outlines(all_outlines(), after)) << describe(all_outlines());
        expect_no_litter("redo");
    }

    static TPointD world(double x, double y) {
        return {x * state.view.zoom_factor + state.view.view_origin.x, y * state.view.zoom_factor + state.view.view_origin.y};
    }
    static std::vector<arch::Segment> all_outlines() { return stored_outlines(); }
    // One wall of the thickness (cm, as typed into the box) from a to b.
    void wall(const char* thickness, QPoint a, QPoint b) {
        auto* box = window->findChild<QComboBox*>("ComboBox14");
        ASSERT_NE(box, nullptr);
        box->setEditText(QString::fromUtf8(thickness));
        auto* button = window->findChild<QToolButton*>("ToolButton135");
        ASSERT_NE(button, nullptr);
        button->click();
        settle();
        click(a);
        click(b);
        settle();
    }
};

}  // namespace zk::test
