#include "model/geometry/drawing_range.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "model/geometry/object_points.h"
#include "model/store/object_store.h"
#include "model/store/records.h"

namespace zk {

namespace {

bool within(double v, double bound) { return v > -bound && v < bound; }

// Each value times k inside +-bound.
bool all_inside(std::initializer_list<double> values, double k = 1, double bound = drawing_range) {
    for (double v : values)
        if (!within(v * k, bound)) return false;
    return true;
}

// The lengths of an object that are no points, each times k.
bool lengths_inside(int32_t p, double k = 1, double bound = drawing_range) {
    switch (get_object_kind(p)) {
        case kind_arc:
            if (const tbogendaten* r = record_at<tbogendaten>(p)) return all_inside({r->radius_x, r->radius_y}, k, bound);
            return true;
        case kind_dimension:
            // Only the angle dimension keeps a length in p4 (its symbol's
            // legs); every other kind keeps a point there, which moves and
            // scales with the others.
            if (const tmessdaten* r = record_at<tmessdaten>(p)) {
                if (r->dimension_kind == 10)
                    return all_inside({r->p4.x, r->p4.y, double(r->text_height)}, k, bound);
                return all_inside({double(r->text_height)}, k, bound);
            }
            return true;
        case kind_text:
            if (const Ttextdaten* r = record_at<Ttextdaten>(p)) return all_inside({double(r->height)}, k, bound);
            return true;
        case kind_flowing_text:
            if (const Tfliestextdaten* r = record_at<Tfliestextdaten>(p))
                return all_inside({double(r->height), double(r->box_width)}, k, bound);
            return true;
        default: return true;
    }
}

// Every point and length of the object inside +-bound once its points go
// from (x, y) to (x * kx + dx, y * ky + dy) and its lengths grow by the
// larger of |kx| and |ky|; group markers count as inside.
bool object_within(int32_t p, double bound, double kx = 1, double dx = 0, double ky = 1, double dy = 0) {
    const TObjectKind k = get_object_kind(p);
    if (k == kind_group_start || k == kind_group_end) return true;
    bool inside = true;
    for_each_object_point(p, [&](double x, double y) {
        if (!within(x * kx + dx, bound) || !within(y * ky + dy, bound)) inside = false;
    });
    return inside && lengths_inside(p, std::max(std::fabs(kx), std::fabs(ky)), bound);
}

}  // namespace

bool object_inside_drawing_range(int32_t p) { return object_within(p, drawing_range); }

bool objects_stay_inside_drawing_range(const std::function<bool(int32_t)>& which, double kx, double dx, double ky,
                                       double dy) {
    for (int32_t p = 1; p <= store.object_positions_used; ++p)
        if (is_object_live(p) && which(p) && !object_within(p, drawing_range, kx, dx, ky, dy)) return false;
    return true;
}

bool selection_stays_inside_drawing_range(double kx, double dx, double ky, double dy) {
    return objects_stay_inside_drawing_range([](int32_t p) { return is_object_selected(p); }, kx, dx, ky, dy);
}

bool step_objects_inside_drawing_range(int32_t first) {
    const int8_t c = store.undo_step_current;
    for (int32_t p = std::max(first, 1); p <= store.object_positions_used; ++p) {
        if (get_object_step(p) != c || !is_object_live(p)) continue;
        if (!object_within(p, drawing_range)) return false;
    }
    return true;
}

int32_t leave_out_new_objects_beyond_range(int32_t first, double bound) {
    int32_t left_out = 0;
    const int8_t c = store.undo_step_current;
    for (int32_t p = store.object_count; p >= std::max(first, 1); --p) {
        if (get_object_step(p) != c || get_object_prev_step(p) != 0) continue;
        if (object_within(p, bound)) continue;
        // Made in this step: nothing to bring back.
        delete_object_at(p);
        ++left_out;
    }
    return left_out;
}

namespace {

// The objects the current step made from `first` on, group markers aside.
template <class F>
void for_each_new_object(int32_t first, F&& f) {
    const int8_t c = store.undo_step_current;
    for (int32_t p = store.object_count; p >= std::max(first, 1); --p) {
        if (get_object_step(p) != c || get_object_prev_step(p) != 0 || !is_object_live(p)) continue;
        const TObjectKind k = get_object_kind(p);
        if (k != kind_group_start && k != kind_group_end) f(p);
    }
}

struct Span {
    double min_x = std::numeric_limits<double>::infinity(), min_y = min_x;
    double max_x = -min_x, max_y = -min_x;
    bool empty() const { return !(min_x <= max_x); }
};

Span points_span(int32_t first) {
    Span s;
    for_each_new_object(first, [&s](int32_t p) {
        for_each_object_point(p, [&s](double x, double y) {
            s.min_x = std::min(s.min_x, x);
            s.max_x = std::max(s.max_x, x);
            s.min_y = std::min(s.min_y, y);
            s.max_y = std::max(s.max_y, y);
        });
    });
    return s;
}

// The moves d that bring every value of [lo_value, hi_value] strictly inside
// the range, as lo <= d <= hi, in the arithmetic a move uses (value + d);
// false when there is none.
bool moves_inside(double lo_value, double hi_value, double& lo, double& hi) {
    const double r = drawing_range;
    if (!std::isfinite(lo_value) || !std::isfinite(hi_value)) return false;
    // The move that brings `value` onto the bound, and from there the first
    // one (in steps as fine as doubles go) whose sum rounds inside.
    const auto first_inside = [r](double value, double sign) {
        const auto inside = [&](double d) { return sign * (value + d) < r; };
        double out = sign * r - value;
        if (inside(out)) return out;
        double step = std::max(std::fabs(r), std::fabs(value)) * std::numeric_limits<double>::epsilon();
        double in = out - sign * step;
        for (int i = 0; i < 64 && !inside(in); ++i) {
            step *= 2;
            in = out - sign * step;
        }
        for (int i = 0; i < 128; ++i) {
            const double mid = out + (in - out) / 2;
            if (mid == out || mid == in) break;
            (inside(mid) ? in : out) = mid;
        }
        return in;
    };
    lo = first_inside(lo_value, -1);
    hi = first_inside(hi_value, 1);
    return lo_value + lo > -r && hi_value + hi < r && lo <= hi;
}

}  // namespace

int32_t leave_out_strays(int32_t first) {
    int32_t left_out = 0;
    const auto take_out = [&left_out](int32_t p) {
        delete_object_at(p);
        ++left_out;
    };
    // A length no move brings inside.
    for_each_new_object(first, [&](int32_t p) {
        if (!lengths_inside(p)) take_out(p);
    });
    const Span s = points_span(first);
    double lo = 0, hi = 0;
    if (s.empty() || (moves_inside(s.min_x, s.max_x, lo, hi) && moves_inside(s.min_y, s.max_y, lo, hi)))
        return left_out;
    // Not all of them fit: those inside the range where they stand are kept.
    for_each_new_object(first, [&](int32_t p) {
        if (!object_within(p, drawing_range)) take_out(p);
    });
    return left_out;
}

namespace {

// The move d held to what keeps [lo_value, hi_value] inside the range. A
// move that had to be held stops at a whole ten-thousandth of a millimetre
// where one fits: the finest step every format the program writes carries,
// so that the values it gives travel through all of them as they are.
void hold_move(double lo_value, double hi_value, double& d) {
    double lo = 0, hi = 0;
    if (!moves_inside(lo_value, hi_value, lo, hi)) return;
    const double r = drawing_range;
    if (d > hi) {
        const double even = std::floor(hi * 10000.0) / 10000.0;
        d = even >= lo && even <= hi && hi_value + even < r ? even : hi;
    } else if (d < lo) {
        const double even = std::ceil(lo * 10000.0) / 10000.0;
        d = even >= lo && even <= hi && lo_value + even > -r ? even : lo;
    }
}

}  // namespace

void hold_move_inside_range(int32_t first, double& dx, double& dy) {
    const Span s = points_span(first);
    if (s.empty() || !std::isfinite(dx) || !std::isfinite(dy)) return;
    hold_move(s.min_x, s.max_x, dx);
    hold_move(s.min_y, s.max_y, dy);
}

std::string grouped_count(int64_t n) {
    std::string digits = std::to_string(n < 0 ? -(n + 1) + uint64_t(1) : uint64_t(n));
    for (size_t k = digits.size(); k > 3; k -= 3) digits.insert(k - 3, 1, '.');
    return n < 0 ? "-" + digits : digits;
}

std::string objects_left_out_message(int32_t count, const std::string& verb) {
    if (count == 1) return "1 Objekt außerhalb des Zeichenbereichs wurde nicht " + verb + ".";
    return grouped_count(count) + " Objekte außerhalb des Zeichenbereichs wurden nicht " + verb + ".";
}

std::string left_out_message(const LeftOut& l, const std::string& verb) {
    std::string out;
    const auto add = [&out](const std::string& sentence) {
        if (!out.empty()) out += '\r';
        out += sentence;
    };
    if (l.beyond_range > 0) add(objects_left_out_message(l.beyond_range, verb));
    if (l.unreadable == 1)
        add("1 Objekt mit einem ungültigen Zahlenwert (keine Zahl oder unendlich) wurde nicht " + verb + ".");
    else if (l.unreadable > 1)
        add(grouped_count(l.unreadable) +
            " Objekte mit ungültigen Zahlenwerten (keine Zahl oder unendlich) wurden nicht " + verb + ".");
    if (l.cut_short == 1)
        add("1 Objekt am Ende der unvollständigen Datei wurde nicht " + verb + ".");
    else if (l.cut_short > 1)
        add(grouped_count(l.cut_short) + " Objekte am Ende der unvollständigen Datei wurden nicht " + verb + ".");
    if (l.unshown == 1)
        add("1 Objekt, das sich nicht darstellen lässt, wurde nicht " + verb + ".");
    else if (l.unshown > 1)
        add(grouped_count(l.unshown) + " Objekte, die sich nicht darstellen lassen, wurden nicht " + verb + ".");
    if (l.damaged == 1)
        add("1 beschädigtes Objekt (fehlende oder widersprüchliche Angaben) wurde nicht " + verb + ".");
    else if (l.damaged > 1)
        add(grouped_count(l.damaged) + " beschädigte Objekte (fehlende oder widersprüchliche Angaben) wurden nicht " +
            verb + ".");
    if (l.rests_lost == 1)
        add("Der Rest eines langen Textes war beschädigt und wurde nicht " + verb +
            ": Der Text endet, wo sein eigener Datensatz endet.");
    else if (l.rests_lost > 1)
        add("Die Reste von " + grouped_count(l.rests_lost) + " langen Texten waren beschädigt und wurden nicht " +
            verb + ": Die Texte enden, wo ihre eigenen Datensätze enden.");
    return out;
}

}  // namespace zk
