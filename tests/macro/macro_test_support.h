/*
 * Puts the global model into a fixed start state, compiles and runs macro sources on an
 * interpreter, and turns the stack and the store into strings that a test compares with one
 * literal. The helpers work on the shared globals state, store, list_helpers and macro_draw, so
 * reset_macro_model belongs before a run whose coordinates are written out in the test. store_text
 * sends points through user_point and numbers through num, while stack_text joins the
 * interpreter's own strings unrounded.
 */
#pragma once
// Running macro sources on the plain host and describing what they left:
// the stack as one text, and the store's live objects, one short line each,
// in user coordinates (the fixture's user origin, scale 1:1, millimetres).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <QString>

#include "macro/macro_interpreter.h"
#include "macro/macro_language.h"
#include "model/geometry/user_coordinates.h"
#include "model/settings/list_helpers.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "model/store/records.h"
#include "platform/message.h"
#include "test_support.h"

namespace zk::test {

// The model as the tests draw into it: layer 1, view at zoom 1 from (0, 0),
// the user origin at (100, 200), scale 1:1 in millimetres, "." as decimal
// separator, pen and line style 1.
inline void reset_macro_model() {
    // The general reset comes first, so that the values below are laid over it and stay.
    reset_model();
    // This global outlives the test, so a fixture that uses the reset puts
    // system_decimal_separator() back in its TearDown.
    list_helpers.decimal_separator = '.';
    state.layers.current_layer = 1;
    state.layers.current_sub_layer = 1;
    state.sheet.drawing_scale = 1;
    state.sheet.user_origin_x = 100;
    state.sheet.user_origin_y = 200;
    state.sheet.sheet_width = 420;
    state.sheet.sheet_height = 297;
    state.attributes.current_line_style = 1;
    state.attributes.current_pen = 1;
    macro_draw = MacroDrawState{};
    // World coordinates equal to the user origin set above, so both points read as 0,0 in user
    // coordinates.
    macro_draw.current_point = macro_draw.path_start = {100, 200};
}

// Loads and starts the program anew on each call. A run that returns waiting is therefore
// continued with resume and run on the same interpreter, not by calling this again.
inline MacroRunStatus run_source(MacroInterpreter& m, const std::string& source, int64_t steps = 10'000'000) {
    m.set_program(compile_macro_source(QString::fromUtf8(source.c_str())));
    m.start(1);
    return m.run(steps);
}

inline std::string stack_text(const MacroInterpreter& m) {
    std::string s;
    for (const std::string& v : m.stack()) s += (s.empty() ? "" : " ") + v;
    return s;
}

inline std::string num(double v) {
    // Rounding noise and negative zero become plain 0: -1e-12 prints "0" and not "-1e-12".
    if (std::fabs(v) < 5e-7) v = 0;
    char b[64];
    // Six significant digits: 0.1 + 0.2 prints "0.3", but 123456.7 prints "123457", so small
    // differences between large values do not show.
    std::snprintf(b, sizeof b, "%.6g", v);
    return b;
}

inline std::string user_point(double x, double y) {
    double ux = 0, uy = 0;
    world_to_user_coords(x, y, ux, uy);
    return num(ux) + "," + num(uy);
}

// The live objects: "L x1,y1 x2,y2 s<style>", "A cx,cy r<rx>,<ry> <a1>..<a2> s<style> [h<hatch>] [b<colour>]",
// "P<count> s<style> ...", "S<count> ...", "T x,y 'text' w<width>", "D<kind>", "G<name>{", "}".
inline std::string store_text() {
    std::string out;
    const auto add = [&](const std::string& s) { out += (out.empty() ? "" : "; ") + s; };
    // Objects are numbered from 1 to object_count inclusive. Undone ones still count there, hence
    // the check for live ones.
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p)) continue;
        switch (get_object_kind(p)) {
            case kind_line: {
                const TLineData& r = *record_at<TLineData>(p);
                add("L " + user_point(r.x1, r.y1) + " " + user_point(r.x2, r.y2) + " s" + std::to_string(r.line_style));
                break;
            }
            case kind_arc: {
                const tbogendaten& r = *record_at<tbogendaten>(p);
                // The centre is converted to user coordinates, but radii and angles print as
                // stored.
                std::string s = "A " + user_point(r.centre_x, r.centre_y) + " r" + num(r.radius_x) + "," +
                                num(r.radius_y) + " " + num(r.start_angle) + ".." + num(r.end_angle) + " s" +
                                std::to_string(r.line_style);
                if (!r.hatch_name.empty()) s += " h" + r.hatch_name;
                if (r.border) s += " b" + std::to_string(r.border_colour);
                add(s);
                break;
            }
            case kind_polygon:
            case kind_spline: {
                const Tpolygondaten& r = *record_at<Tpolygondaten>(p);
                std::string s = std::string(get_object_kind(p) == kind_polygon ? "P" : "S") + std::to_string(r.count) + " s" +
                                std::to_string(r.line_style);
                for (int i = 0; i < r.count; ++i) s.append(" ").append(user_point(r.x[size_t(i)], r.y[size_t(i)]));
                if (!r.hatch_name.empty()) s += " h" + r.hatch_name;
                if (r.border) s += " b" + std::to_string(r.border_colour);
                add(s);
                break;
            }
            case kind_flowing_text: {
                const Tfliestextdaten& r = *record_at<Tfliestextdaten>(p);
                // Text lines are read from index 1, and not at all when the count is 0. Further
                // lines do not show in the result.
                add("T " + user_point(r.x, r.y) + " '" + (r.count ? r.lines[1] : std::string()) + "' " + r.font_name +
                    " " + num(r.height));
                break;
            }
            case kind_dimension: {
                const tmessdaten& r = *record_at<tmessdaten>(p);
                add("D" + std::to_string(r.dimension_kind) + " " + user_point(r.p1.x, r.p1.y) + " " +
                    user_point(r.p2.x, r.p2.y) + " " + user_point(r.p3.x, r.p3.y) + " " + user_point(r.p4.x, r.p4.y));
                break;
            }
            case kind_group_start: add("G" + record_at<tgruppendaten>(p)->name + "{"); break;
            case kind_group_end: add("}"); break;
            // A kind without a case of its own prints its number, so the object still shows in a
            // comparison.
            default: add("?" + std::to_string(int(get_object_kind(p)))); break;
        }
    }
    return out;
}

}  // namespace zk::test
