#include "architecture/wall_merge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "architecture/wall_objects.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"
#include "platform/diagnostics.h"
#include "platform/message.h"

namespace zk::arch {

std::array<bool, 65> walls_changed{};

namespace {

constexpr double same_tolerance = 1e-9;
// Walls running within this many degrees of each other continue each other.
const double parallel_sine = std::sin(5.0 * 3.14159265358979323846 / 180.0);

struct Wall {
    WallGroup g;
    double t = 0;  // thickness: face 1 start to face 2 start
    TLineData look;  // colour, style, pen, layers of face 1
    WallEnd start, end;
    // The wall each end was mitred with, the end of it met there, and the
    // mitre: from the crossing of face 1 with the other wall's face to that of face 2.
    std::array<std::optional<std::pair<size_t, bool>>, 2> mitred_with;
    std::array<std::optional<Segment>, 2> mitre;
    std::vector<TPointD> body;  // the fill outline after the ends were closed
    std::vector<Segment> outlines;
};

TPointD point_of(const Segment& s, bool at_end) { return at_end ? s.b : s.a; }

// Both coordinate differences below half the thickness.
bool same_point(TPointD a, TPointD b, double t) {
    constexpr double limit = 200000;
    for (double v : {a.x, a.y, b.x, b.y})
        if (!(v >= -limit && v <= limit)) return false;
    return std::fabs(a.x - b.x) < t / 2 && std::fabs(a.y - b.y) < t / 2;
}

// Whether p lies in the wall's body as its construction lines give it.
bool inside_body(const Wall& v, TPointD p, double tolerance) {
    const TPointD d = v.g.mid.b - v.g.mid.a;
    const double l = length(d);
    if (!(l > 0)) return false;
    const TPointD u = (1.0 / l) * d;
    const double along = dot(p - v.g.mid.a, u);
    const double across = std::fabs(cross(u, p - v.g.mid.a));
    return along >= -tolerance && along <= l + tolerance && across <= v.t / 2 + tolerance;
}

bool parallel(const Segment& a, const Segment& b) {
    const TPointD da = a.b - a.a, db = b.b - b.a;
    const double la = length(da), lb = length(db);
    if (!(la > 0) || !(lb > 0)) return true;
    return std::fabs(cross(da, db)) < parallel_sine * la * lb;
}

class LayerMerge {
public:
    explicit LayerMerge(uint8_t layer) : layer_(layer) {}

    void collect() {
        refresh_spatial_index();
        for (int32_t p : group_marker_positions()) {
            if (get_object_kind(p) != kind_group_start || !is_object_live(p) || get_object_layer(p) != layer_) continue;
            std::optional<WallGroup> g = read_wall_group(p);
            if (!g) continue;
            Wall w;
            w.g = *g;
            w.t = distance(g->f1.a, g->f2.a);
            if (const TLineData* r = record_at<TLineData>(g->face1)) w.look = *r;
            const size_t i = walls_.size();
            for (int32_t q : {g->face1, g->face2, g->middle}) wall_of_line_[q] = i;
            for (int32_t q : g->outlines) member_outlines_.insert(q);
            max_t_ = std::max(max_t_, w.t);
            walls_.push_back(std::move(w));
        }
    }

    void compute() {
        for (size_t i = 0; i < walls_.size(); ++i) {
            Wall& w = walls_[i];
            w.start = WallEnd{w.g.f1.a, w.g.f2.a, w.g.f1.b, w.g.f2.b, midpoint(w.g.f1.a, w.g.f2.a)};
            close_end(i, false);
            w.end = WallEnd{w.g.f1.b, w.g.f2.b, w.start.e1, w.start.e2, midpoint(w.g.f1.b, w.g.f2.b)};
            close_end(i, true);
            w.body = body_of(w);
        }
        double reach = 0;
        // How far a body reaches beyond its construction lines (a mitre
        // carries a face on to the other wall's face), so that the search
        // for the bodies an edge meets misses none.
        for (const Wall& w : walls_) {
            const std::vector<TPointD> lines{w.g.f1.a, w.g.f1.b, w.g.f2.a, w.g.f2.b, w.g.mid.a, w.g.mid.b};
            const TBox b = box_of(w.body), g = box_of(lines);
            body_box_.push_back(b);
            max_growth_ = std::max({max_growth_, g.min_x - b.min_x, g.min_y - b.min_y, b.max_x - g.max_x, b.max_y - g.max_y});
            for (const std::vector<TPointD>* pts : {&w.body, &lines})
                for (TPointD p : *pts) reach = std::max({reach, std::fabs(p.x), std::fabs(p.y)});
        }
        // Well above the rounding of crossings far out (even of lines a
        // degree apart), well below any sliver two walls leave between them.
        probe_ = std::max(1e-9, 1e-10 * reach);
        for (size_t i = 0; i < walls_.size(); ++i) cut_outlines(i);
        open_ends_leaving_walls_bare();
    }

    // Changes the store; true when anything changed.
    bool apply() {
        struct Job {
            int32_t position;
            size_t wall;  // walls_.size(): a stray outline line
        };
        std::vector<Job> jobs;
        for (size_t i = 0; i < walls_.size(); ++i) jobs.push_back({walls_[i].g.start, i});
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (get_object_kind(p) == kind_wall_line && is_object_live(p) && get_object_layer(p) == layer_ &&
                !member_outlines_.contains(p))
                jobs.push_back({p, walls_.size()});
        std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.position > b.position; });
        bool changed = false;
        for (const Job& j : jobs) {
            if (j.wall == walls_.size()) {
                remove_in_current_step(j.position);
                changed = true;
            } else {
                changed = apply_wall(walls_[j.wall]) || changed;
            }
        }
        return changed;
    }

private:
    // The other walls with a construction line near the points, in store order.
    std::vector<size_t> walls_near(size_t self, std::initializer_list<TPointD> points, double reach) {
        std::vector<TPointD> pts(points);
        const TBox b = box_of(pts);
        std::vector<int32_t> found = spatial_candidates(b.min_x - reach, b.min_y - reach, b.max_x + reach, b.max_y + reach);
        std::vector<size_t> result;
        for (int32_t p : found) {
            auto it = wall_of_line_.find(p);
            if (it == wall_of_line_.end() || it->second == self) continue;
            if (std::find(result.begin(), result.end(), it->second) == result.end()) result.push_back(it->second);
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    void close_end(size_t self, bool at_end) {
        Wall& w = walls_[self];
        WallEnd& e = at_end ? w.end : w.start;
        const TPointD e3 = point_of(w.g.mid, at_end);
        const double t = w.t;
        std::optional<size_t> corner, abutted, continued;
        bool corner_other_end = false;
        // walls sharing the end, not running on with this one, with the end they share
        std::vector<std::pair<size_t, bool>> crossing;
        for (size_t k : walls_near(self, {e.e1, e.e2, e3}, t + 1)) {
            const Wall& v = walls_[k];
            bool shared = false, other_at_end = false;
            for (bool vend : {false, true}) {
                for (TPointD p : {e.e1, e.e2, e3})
                    for (TPointD q : {point_of(v.g.f1, vend), point_of(v.g.f2, vend), point_of(v.g.mid, vend)})
                        if (!shared && same_point(p, q, t)) {
                            shared = true;
                            other_at_end = vend;
                        }
            }
            if (shared) {
                if (!parallel(w.g.mid, v.g.mid)) {
                    crossing.push_back({k, other_at_end});
                    if (!corner) corner = k, corner_other_end = other_at_end;
                } else if (!continued) {
                    continued = k;
                }
                continue;
            }
            const double tol = std::min(t, v.t) / 20;
            if (!abutted && (inside_body(v, e3, tol) || inside_body(v, e.e1, tol) || inside_body(v, e.e2, tol)))
                abutted = k;
        }
        // A wall that runs on through this end makes the joint a straight
        // run: the end is no corner of a wall meeting the run there.
        if (continued) corner.reset();
        // Two walls continuing each other at this end form a straight run
        // that this wall meets as a plain T does: it joins the near face only.
        if (corner) {
            for (size_t a = 0; a < crossing.size() && corner; ++a)
                for (size_t b = a + 1; b < crossing.size(); ++b)
                    if (parallel(walls_[crossing[a].first].g.mid, walls_[crossing[b].first].g.mid)) {
                        close_on_run(e, t, {crossing[a].first, crossing[b].first}, {{crossing[a], crossing[b]}});
                        return;
                    }
        }
        if (corner) {
            const Wall& v = walls_[*corner];
            // Walls running into and out of the point pair like faces;
            // two walls both starting (or both ending) there pair crosswise.
            const bool straight = at_end != corner_other_end;
            const Segment& p1 = straight ? v.g.f1 : v.g.f2;
            const Segment& p2 = straight ? v.g.f2 : v.g.f1;
            // A long mitre is cut off only where the walls enclose an acute
            // angle: at an obtuse one, walls of different thickness have their
            // face crossings far apart without any tip sticking out. Both
            // walls cut it at the same place, also where their thicknesses
            // differ, so that the caps of the two ends meet.
            const TPointD own_away = point_of(w.g.mid, !at_end) - point_of(w.g.mid, at_end);
            const TPointD other_away = point_of(v.g.mid, !corner_other_end) - point_of(v.g.mid, corner_other_end);
            const std::optional<TPointD> i1 = line_crossing(w.g.f1.a, w.g.f1.b, p1.a, p1.b),
                                         i2 = line_crossing(w.g.f2.a, w.g.f2.b, p2.a, p2.b);
            mitre_wall_end(e, i1, i2, std::max(t, v.t), dot(own_away, other_away) > 0,
                           {e.e1, e.e2, point_of(v.g.f1, corner_other_end), point_of(v.g.f2, corner_other_end)});
            w.mitred_with[at_end] = std::make_pair(*corner, corner_other_end);
            if (i1 && i2 && distance(*i1, *i2) > 0) w.mitre[at_end] = Segment{*i1, *i2};
            return;
        }
        // A wall running on through this end leaves it open: where the run
        // changes its thickness (or shifts to one side) the step between the
        // faces is what of the end's side the other wall's body does not
        // cover (cut_outlines).
        if (continued) return;
        if (abutted) {
            // The wall abutted and the walls continuing it form the run this end meets.
            std::vector<size_t> run{*abutted};
            std::vector<std::pair<std::pair<size_t, bool>, std::pair<size_t, bool>>> joints;
            for (bool v_end : {false, true})
                if (const std::optional<std::pair<size_t, bool>> next = continuing(*abutted, v_end, self)) {
                    run.push_back(next->first);
                    joints.push_back({{*abutted, v_end}, *next});
                }
            close_on_run(e, t, run, joints);
        }
        // Otherwise the end meets nothing and keeps its cap.
    }

    // The wall that runs on from v's start or end (sharing that end, parallel
    // to v), with the end it has there; never `skip`.
    std::optional<std::pair<size_t, bool>> continuing(size_t v, bool v_end, size_t skip) {
        const Wall& w = walls_[v];
        const TPointD at = point_of(w.g.mid, v_end);
        for (size_t k : walls_near(v, {at}, w.t + 1)) {
            if (k == skip) continue;
            const Wall& x = walls_[k];
            if (!parallel(w.g.mid, x.g.mid)) continue;
            for (bool x_end : {false, true})
                if (same_point(at, point_of(x.g.mid, x_end), std::min(w.t, x.t))) return std::make_pair(k, x_end);
        }
        return std::nullopt;
    }

    // The body of a wall as its faces give it.
    std::vector<TPointD> face_body(size_t k) const {
        const WallGroup& g = walls_[k].g;
        return {g.f1.a, g.f1.b, g.f2.b, g.f2.a};
    }

    // Where the face from its far point through its end reaches the walls'
    // bodies for good: the start of the stretch inside them that holds the
    // end (a face may cross a notch of the run before it), else of the last
    // stretch before the end, else of the first one after it (a shallow
    // branch thicker than the run reaches the run only beyond its end).
    std::optional<TPointD> entry(TPointD far_point, TPointD end_point, const std::vector<size_t>& into, double t) const {
        const TPointD d = end_point - far_point;
        const double l = length(d);
        if (!(l > 0)) return std::nullopt;
        const double reach = l + 20 * (t + max_t_);
        const Segment ray{far_point, far_point + (reach / l) * d};
        std::vector<std::pair<double, double>> inside;
        for (size_t k : into)
            if (const std::optional<std::pair<double, double>> in = convex_cut(ray, face_body(k), t / 1000))
                inside.push_back({in->first * reach, in->second * reach});
        std::sort(inside.begin(), inside.end());
        // Stretches that touch are one.
        std::vector<std::pair<double, double>> stretches;
        for (const auto& in : inside) {
            if (!stretches.empty() && in.first <= stretches.back().second + t / 1000)
                stretches.back().second = std::max(stretches.back().second, in.second);
            else
                stretches.push_back(in);
        }
        std::optional<double> at;
        for (const auto& [from, to] : stretches) {
            if (from <= l + t / 1000 || !at) at = from;
            if (to >= l - t / 1000) break;
        }
        // A far point inside the walls gives no entry.
        if (!at || !(*at > t / 1000)) return std::nullopt;
        return far_point + (*at / l) * d;
    }

    // The end meets a straight run of walls (a T): each face ends where it
    // reaches the run for good coming from its far end (see entry), on the
    // near face of a run wall, on the step where the run changes its
    // thickness, or on a run wall's cap. At a joint of the run (each joint: two walls with the ends
    // they meet at), the inner corner of the step, where it lies between the
    // two face ends and behind the line joining them, becomes the end's
    // middle point: the body stays convex and covers the corner between the
    // step and the thinner wall. What of the wall would lie beyond the run
    // is left out.
    void close_on_run(WallEnd& e, double t, const std::vector<size_t>& run,
                      const std::vector<std::pair<std::pair<size_t, bool>, std::pair<size_t, bool>>>& joints) {
        const std::optional<TPointD> i1 = entry(e.f1, e.e1, run, t), i2 = entry(e.f2, e.e2, run, t);
        if (!i1 || !i2) return;
        e.e1 = *i1;
        e.e2 = *i2;
        e.mid = midpoint(e.e1, e.e2);
        const TPointD far_mid = midpoint(e.f1, e.f2);
        const TPointD chord = e.e2 - e.e1;
        const double chord_length = length(chord);
        if (!(chord_length > 0)) return;
        const double outward = cross(chord, far_mid - e.e1) > 0 ? 1 : -1;
        double deepest = t / 1000;
        for (const auto& [u, x] : joints) {
            const Wall& wu = walls_[u.first];
            const TPointD joint = point_of(wu.g.mid, u.second);
            const TPointD along = wu.g.mid.b - wu.g.mid.a;
            const double side = cross(along, far_mid - joint) > 0 ? 1 : -1;
            // Each wall's face on the side the end comes from, at the joint,
            // and how far out it lies.
            const auto near_corner = [&](std::pair<size_t, bool> k) {
                const WallGroup& g = walls_[k.first].g;
                const TPointD c1 = point_of(g.f1, k.second), c2 = point_of(g.f2, k.second);
                const double o1 = side * cross(along, c1 - joint), o2 = side * cross(along, c2 - joint);
                return o1 > o2 ? std::make_pair(c1, o1) : std::make_pair(c2, o2);
            };
            const auto cu = near_corner(u), cx = near_corner(x);
            // The inner corner: that of the wall whose near face lies further in.
            const TPointD corner = cu.second < cx.second ? cu.first : cx.first;
            // Only a corner between the wall's two faces.
            const TPointD run_of_face = e.f1 - e.e1;
            if (!(cross(run_of_face, corner - e.e1) * cross(run_of_face, corner - e.e2) < 0)) continue;
            const double behind = -outward * cross(chord, corner - e.e1) / chord_length;
            if (behind > deepest) {
                deepest = behind;
                e.mid = corner;
            }
        }
    }

    static std::vector<TPointD> body_of(const Wall& w) {
        return {w.start.e1, w.end.e1, w.end.mid, w.end.e2, w.start.e2, w.start.mid};
    }

    static WallEnd& end_of(Wall& w, bool at_end) { return at_end ? w.end : w.start; }
    // Whether the end is as the wall was clicked: square across its faces.
    static bool square_end(const Wall& w, bool at_end) {
        const WallEnd& e = at_end ? w.end : w.start;
        const TPointD a = point_of(w.g.f1, at_end), b = point_of(w.g.f2, at_end);
        return e.e1 == a && e.e2 == b && e.mid == midpoint(a, b);
    }

    // The walls' ends decide their bodies. A mitre between walls of
    // different thickness leaves a corner of the thicker wall as it was
    // clicked (its faces from end to end) outside both bodies: the thinner
    // wall's face cuts it off like a chamfer, and the outline runs along
    // that face (at three walls a mitre may cut a sliver the same way). That
    // is the joint as drawn. Where the ends as closed leave more of a wall
    // bare (a part reaching farther than the thicker wall's thickness from
    // the point where the walls meet, or one cut off by a cap or by the cut
    // across a long mitre), that part would be neither filled nor outlined,
    // and the outline would run through the wall. This happens where a mitre
    // does not fit the walls: walls of different thickness at a sharp corner
    // or a slight bend, a wall shorter than its thickness, walls drawn over
    // each other. The ends bordering such a part go back to square ends: the
    // two walls then overlap as clicked and the outline runs around both.
    // Every round squares at least one end, and walls with square ends only
    // leave nothing bare, so the rounds end.
    void open_ends_leaving_walls_bare() {
        std::vector<size_t> check(walls_.size());
        for (size_t i = 0; i < check.size(); ++i) check[i] = i;
        while (!check.empty()) {
            std::vector<std::pair<size_t, bool>> bare;
            for (size_t i : check) ends_leaving_bare(i, bare);
            std::vector<size_t> changed;
            std::vector<TBox> boxes;
            for (const auto& [k, at_end] : bare) {
                Wall& w = walls_[k];
                if (square_end(w, at_end)) continue;
                end_of(w, at_end) = WallEnd{point_of(w.g.f1, at_end), point_of(w.g.f2, at_end), {}, {},
                                            midpoint(point_of(w.g.f1, at_end), point_of(w.g.f2, at_end))};
                w.mitred_with[at_end].reset();
                w.mitre[at_end].reset();
                if (std::find(changed.begin(), changed.end(), k) == changed.end()) {
                    changed.push_back(k);
                    boxes.push_back(body_box_[k]);
                }
            }
            if (changed.empty()) return;
            for (size_t k : changed) {
                walls_[k].body = body_of(walls_[k]);
                body_box_[k] = box_of(walls_[k].body);
                boxes.push_back(body_box_[k]);
            }
            // The outlines of the walls whose bodies met a changed body, before or after.
            check.clear();
            for (size_t k = 0; k < walls_.size(); ++k)
                for (const TBox& b : boxes)
                    if (boxes_meet(body_box_[k], b, 2 * bare_probe())) {
                        check.push_back(k);
                        break;
                    }
            for (size_t k : check) cut_outlines(k);
        }
    }

    // How far beside an outline a point is looked at to find a bare part of
    // a wall: well above the rounding of crossings (probe_), well below any
    // part of a wall worth drawing.
    double bare_probe() const { return 100 * probe_; }

    // Where a mitred end meets the wall it was mitred with: the crossing of
    // the two walls' ends as clicked, when it lies on both (the point both
    // walls were drawn to or from); nothing at an end not mitred, nor where
    // a wall is shorter than the thicker wall is thick (its two ends lie so
    // near each other that which of them meets the other wall is a guess).
    std::optional<TPointD> meeting_point(size_t k, bool at_end) const {
        const std::optional<std::pair<size_t, bool>>& with = walls_[k].mitred_with[at_end];
        if (!with) return std::nullopt;
        const WallGroup &g = walls_[k].g, &o = walls_[with->first].g;
        const double thickest = joint_thickness(k, at_end);
        if (distance(g.mid.a, g.mid.b) < thickest || distance(o.mid.a, o.mid.b) < thickest) return std::nullopt;
        const Segment a{point_of(g.f1, at_end), point_of(g.f2, at_end)};
        const Segment b{point_of(o.f1, with->second), point_of(o.f2, with->second)};
        const std::optional<TPointD> p = line_crossing(a.a, a.b, b.a, b.b);
        if (!p || distance_to_segment(*p, a) > bare_probe() || distance_to_segment(*p, b) > bare_probe())
            return std::nullopt;
        return p;
    }

    // The thicker of the two walls meeting at a mitred end.
    double joint_thickness(size_t k, bool at_end) const {
        const std::optional<std::pair<size_t, bool>>& with = walls_[k].mitred_with[at_end];
        return std::max(walls_[k].t, with ? walls_[with->first].t : 0.0);
    }

    // Whether the piece (from, to) of wall self's outline, running through
    // wall k as clicked with a bare part beside it, cuts off a corner of a
    // mitred joint: it lies on a face of self or on the mitre of one of its
    // ends (not on a cap or on the cut across a long mitre), k's end nearest
    // it is mitred, and the piece lies within the thicker wall's thickness of
    // the point where the walls meet.
    bool cuts_joint_corner(size_t self, TPointD from, TPointD to, size_t k) const {
        const Wall& w = walls_[self];
        const auto along = [&](const Segment& line) {
            return distance(from, foot_on_line(line.a, line.b, from)) <= bare_probe() &&
                   distance(to, foot_on_line(line.a, line.b, to)) <= bare_probe();
        };
        if (!along(w.g.f1) && !along(w.g.f2) && !(w.mitre[0] && along(*w.mitre[0])) && !(w.mitre[1] && along(*w.mitre[1])))
            return false;
        const Wall& v = walls_[k];
        const TPointD m = midpoint(from, to);
        const bool at_end = distance(m, v.g.mid.b) < distance(m, v.g.mid.a);
        const std::optional<TPointD> p = meeting_point(k, at_end);
        if (!p) return false;
        const double reach = std::max(w.t, joint_thickness(k, at_end));
        return distance(from, *p) <= reach && distance(to, *p) <= reach;
    }

    // The ends, of the wall and of the walls it meets, that leave a part of a
    // wall bare beside the wall's outline (other than a corner cut off at a
    // joint) or at a wall's middle. A bare part's edge inside a wall is
    // outline: where every such piece lies near the joint, the bare part
    // does too (the wall's own body covers its far end).
    void ends_leaving_bare(size_t self, std::vector<std::pair<size_t, bool>>& ends) {
        const Wall& w = walls_[self];
        const double delta = bare_probe();
        std::vector<size_t> near = walls_near(self, {w.start.e1, w.end.e1, w.end.mid, w.end.e2, w.start.e2, w.start.mid},
                                              2 * max_t_ + max_growth_ + 1);
        near.push_back(self);
        const auto covered = [&](TPointD p) {
            for (size_t k : near)
                if (inside_polygon(walls_[k].body, p)) return true;
            return false;
        };
        // The end of a wall nearest p that is not square.
        const auto nearest_closed_end = [&](size_t k, TPointD p) {
            const Wall& v = walls_[k];
            const bool end_first = distance(p, v.g.mid.b) < distance(p, v.g.mid.a);
            for (bool at_end : {end_first, !end_first})
                if (!square_end(v, at_end)) {
                    ends.push_back({k, at_end});
                    return;
                }
        };
        for (const Segment& s : w.outlines) {
            const TPointD d = s.b - s.a;
            const double l = length(d);
            if (!(l > delta)) continue;
            const TPointD across = (delta / l) * TPointD{-d.y, d.x};
            for (size_t k : near) {
                const Wall& v = walls_[k];
                const std::optional<std::pair<double, double>> in = convex_cut(s, face_body(k), delta);
                if (!in || (in->second - in->first) * l <= delta) continue;
                const TPointD from = s.a + in->first * d, to = s.a + in->second * d;
                const TPointD m = midpoint(from, to);
                for (TPointD p : {m + across, m - across})
                    if (inside_body(v, p, -delta / 2) && !covered(p)) {
                        if (!cuts_joint_corner(self, from, to, k)) {
                            nearest_closed_end(self, p);
                            if (k != self) nearest_closed_end(k, p);
                        }
                        break;
                    }
            }
        }
        // A wall whose ends left even its middle out.
        const TPointD centre = midpoint(w.g.mid.a, w.g.mid.b);
        if (!covered(centre))
            for (bool at_end : {false, true})
                if (!square_end(w, at_end)) ends.push_back({self, at_end});
    }

    // The outline of a wall is what of its body's edges bounds the walls
    // together: a piece of an edge stays where the walls' bodies lie on one
    // side of it only. Where two walls share the piece (a mitre, a straight
    // joint, the face an abutting wall ends on) it lies inside them and goes;
    // where they lie on the same side of it, the earlier wall keeps it. So
    // the outline closes around every body, however the ends were closed.
    void cut_outlines(size_t self) {
        Wall& w = walls_[self];
        w.outlines.clear();
        const std::vector<TPointD>& body = w.body;
        // The body's sides in the order and direction the outline keeps
        // them: the end, face 1, face 2, the start; an end with its middle
        // point on the line between its faces is one side.
        std::vector<Segment> sides;
        const auto end_sides = [&](const WallEnd& e) {
            const TPointD u = e.mid - e.e1, v = e.e2 - e.mid;
            if (std::fabs(cross(u, v)) <= 1e-12 * length(u) * length(v) && dot(u, v) >= 0)
                sides.push_back({e.e1, e.e2});
            else
                sides.insert(sides.end(), {{e.e1, e.mid}, {e.mid, e.e2}});
        };
        end_sides(w.end);
        sides.push_back({w.start.e1, w.end.e1});
        sides.push_back({w.start.e2, w.end.e2});
        end_sides(w.start);
        // The walls whose bodies may meet this one's.
        std::vector<size_t> others;
        for (size_t k : walls_near(self, {w.start.e1, w.end.e1, w.end.e2, w.start.e2, w.end.mid, w.start.mid},
                                   2 * max_t_ + max_growth_ + 1))
            if (boxes_meet(body_box_[k], body_box_[self], probe_)) others.push_back(k);
        std::vector<double> at;
        for (const Segment& s : sides) {
            const double l = distance(s.a, s.b);
            if (!(l > same_tolerance)) continue;
            at.assign({0.0, 1.0});
            segment_breaks(s, body, probe_, at);
            for (size_t k : others) segment_breaks(s, walls_[k].body, probe_, at);
            std::sort(at.begin(), at.end());
            const TPointD d = s.b - s.a;
            const TPointD across = (probe_ / l) * TPointD{-d.y, d.x};
            const auto inside = [&](TPointD p) {
                if (inside_polygon(body, p)) return true;
                for (size_t k : others)
                    if (inside_polygon(walls_[k].body, p)) return true;
                return false;
            };
            std::optional<double> from;  // start of the piece being kept
            for (size_t k = 0; k + 1 < at.size(); ++k) {
                const double k0 = at[k], k1 = at[k + 1];
                if ((k1 - k0) * l <= same_tolerance) continue;
                const TPointD m = s.a + ((k0 + k1) / 2) * d;
                bool keep = inside(m + across) != inside(m - across);
                for (size_t o : others)
                    if (keep && o < self && on_edge(walls_[o].body, m)) keep = false;
                if (keep && !from) from = k0;
                if (!keep && from) {
                    w.outlines.push_back({s.a + *from * d, s.a + k0 * d});
                    from.reset();
                }
            }
            if (from) w.outlines.push_back({s.a + *from * d, s.b});
        }
    }

    bool on_edge(const std::vector<TPointD>& polygon, TPointD p) const {
        for (size_t i = 0; i < polygon.size(); ++i)
            if (distance_to_segment(p, {polygon[i], polygon[(i + 1) % polygon.size()]}) <= probe_) return true;
        return false;
    }

    static bool boxes_meet(const TBox& a, const TBox& b, double margin) {
        return a.min_x <= b.max_x + margin && b.min_x <= a.max_x + margin && a.min_y <= b.max_y + margin &&
               b.min_y <= a.max_y + margin;
    }

    static bool same_segment(const Segment& a, const Segment& b) {
        const auto near = [](TPointD p, TPointD q) { return distance(p, q) <= same_tolerance; };
        return (near(a.a, b.a) && near(a.b, b.b)) || (near(a.a, b.b) && near(a.b, b.a));
    }

    static bool outlines_unchanged(const Wall& w) {
        if (w.g.outlines.size() != w.outlines.size()) return false;
        std::vector<bool> used(w.outlines.size(), false);
        for (int32_t p : w.g.outlines) {
            Segment s;
            if (!get_line_points(p, s.a.x, s.a.y, s.b.x, s.b.y)) return false;
            bool matched = false;
            for (size_t i = 0; i < w.outlines.size() && !matched; ++i)
                if (!used[i] && same_segment(s, w.outlines[i])) used[i] = matched = true;
            if (!matched) return false;
        }
        return true;
    }

    static std::vector<TPointD> polygon_points(const Wall& w) {
        std::vector<TPointD> pts = w.body;
        pts.push_back(w.body.front());
        return pts;
    }

    static bool polygon_unchanged(const Tpolygondaten& r, const std::vector<TPointD>& pts) {
        if (r.count != pts.size() || r.x.size() < pts.size() || r.y.size() < pts.size()) return false;
        for (size_t i = 0; i < pts.size(); ++i)
            if (distance({r.x[i], r.y[i]}, pts[i]) > same_tolerance) return false;
        return true;
    }

    bool apply_wall(Wall& w) {
        const bool same_outlines = outlines_unchanged(w);
        int32_t polygon = w.g.polygon;
        bool same_polygon = true;
        std::vector<TPointD> pts = polygon_points(w);
        if (polygon) {
            const Tpolygondaten* r = record_at<Tpolygondaten>(polygon);
            same_polygon = !r || polygon_unchanged(*r, pts);
        }
        if (same_outlines && same_polygon) return false;
        if (!same_outlines) {
            std::vector<int32_t> old = w.g.outlines;
            std::sort(old.rbegin(), old.rend());
            for (int32_t p : old) remove_in_current_step(p);
        }
        if (!same_polygon) {
            Tpolygondaten copy = *record_at<Tpolygondaten>(polygon);
            set_polygon_points(copy, pts);
            if (get_object_step(polygon) == store.undo_step_current && get_object_prev_step(polygon) == 0) {
                *record_at<Tpolygondaten>(polygon) = std::move(copy);
                note_geometry_changed(polygon);
            } else {
                {
                    InsertAt at(polygon);
                    put_polygon(copy);
                }
                remove_in_current_step(polygon);
                polygon += 1;
            }
        }
        if (!same_outlines) {
            InsertAt at(polygon ? polygon : w.g.middle);
            for (const Segment& s : w.outlines) {
                TLineData d = w.look;
                d.x1 = s.a.x, d.y1 = s.a.y, d.x2 = s.b.x, d.y2 = s.b.y;
                put_line(kind_wall_line, d);
            }
        }
        if (tgruppendaten* g = record_at<tgruppendaten>(w.g.start)) {
            std::vector<TPointD> all = pts;
            for (const Segment* s : {&w.g.f1, &w.g.f2}) all.insert(all.end(), {s->a, s->b});
            const TBox b = box_of(all);
            g->min_x = b.min_x, g->min_y = b.min_y, g->max_x = b.max_x, g->max_y = b.max_y;
        }
        return true;
    }

    uint8_t layer_;
    std::vector<Wall> walls_;
    std::unordered_map<int32_t, size_t> wall_of_line_;
    std::unordered_set<int32_t> member_outlines_;
    double max_t_ = 0;
    std::vector<TBox> body_box_;
    double max_growth_ = 0;
    // Sideways step at which a piece of an edge is told inside from outside;
    // also how near a corner must lie to an edge to split it.
    double probe_ = 0;
};

struct MergeRunning {
    MergeRunning() { state.ops.wall_merge_running = 1; }
    ~MergeRunning() { state.ops.wall_merge_running = 0; }
};

}  // namespace

bool merge_layer_walls(uint8_t layer) {
    if (store.object_count <= 0) return false;
    MergeRunning running;
    LayerMerge merge(layer);
    try {
        merge.collect();
        merge.compute();
    } catch (const std::exception&) {
        record_current_exception("merge_layer_walls");
        show_message("Die Wände konnten nicht berechnet werden.", MessageKind::Error);
        return false;
    }
    return merge.apply();
}

void mark_layers_with_walls() {
    refresh_spatial_index();
    for (int32_t p : group_marker_positions())
        if (get_object_kind(p) == kind_group_start && is_object_live(p) && read_wall_group(p)) {
            const uint8_t l = get_object_layer(p);
            if (l >= 1 && l < walls_changed.size()) walls_changed[l] = true;
        }
}

bool merge_walls_of_flagged_layers() {
    bool changed = false;
    for (uint8_t l = 1; l < walls_changed.size(); ++l) {
        if (walls_changed[l]) changed = merge_layer_walls(l) || changed;
        walls_changed[l] = false;
    }
    return changed;
}

}  // namespace zk::arch
