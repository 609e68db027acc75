#include "model/geometry/user_coordinates.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "model/geometry/expression.h"
#include "model/geometry/geometry.h"
#include "model/settings/list_helpers.h"
#include "model/state/state.h"

namespace zk {

namespace {

// The value written with three decimals and a decimal point, run through
// the numeric-field normalisation with the given range.
std::string normalised_text(double value, double bound) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    const std::string text = result.ec == std::errc{} ? std::string(buffer, result.ptr) : std::string();
    return normalise_number_text(text, -bound, bound);
}

// Sine and cosine of the turn of the user axes (single precision, as
// everywhere in the program), and whether the axes are turned at all.
struct AxesTurn {
    bool turned = false;
    double s = 0, c = 1;
};

AxesTurn axes_turn(float angle) {
    AxesTurn t;
    t.turned = state.sheet.user_axes_angle != 0;
    if (t.turned) {
        t.s = sin_deg(angle);
        t.c = cos_deg(angle);
    }
    return t;
}

}  // namespace

double user_length_factor() {
    double scale = 0;
    if (state.layers.current_layer >= 1 && state.layers.current_layer <= layer_count)
        scale = state.layers.layer_scales[state.layers.current_layer];
    if (scale == 0) scale = state.sheet.drawing_scale;
    return state.sheet.display_unit_factor * scale;
}

void world_to_user_coords(double x, double y, double& ux, double& uy) {
    world_to_user_offset(x, y, state.sheet.user_origin_x, state.sheet.user_origin_y, ux, uy);
}

void world_to_user_offset(double x, double y, double ox, double oy, double& ux, double& uy) {
    const AxesTurn t = axes_turn(-state.sheet.user_axes_angle);
    if (t.turned) {
        const double dx = x - ox, dy = y - oy;
        x = ox + t.c * dx + t.s * dy;
        y = oy - t.s * dx + t.c * dy;
    }
    const double k = user_length_factor();
    ux = (x - ox) * k;
    uy = -(y - oy) * k;
}

std::string format_length_text(double length) {
    const long double scaled = (long double)length * user_length_factor() * 1000000.0L + 0.000001L;
    // Beyond a 64-bit whole number the value is far outside the shown range
    // and is clamped to its bound anyway.
    double value = double(scaled / 1000000.0L);
    if (std::fabs(scaled) < 9.2e18L) value = double((long double)std::llrint(scaled) / 1000000.0L);
    return normalised_text(value, 2e9);
}

void format_user_coords_text(double x, double y, std::string& x_text, std::string& y_text) {
    double ux = 0, uy = 0;
    world_to_user_coords(x, y, ux, uy);
    x_text = normalised_text(ux, 2e7);
    y_text = normalised_text(uy, 2e7);
}

void parse_user_coords_text(const std::string& x_text, const std::string& y_text, double& x, double& y) {
    const double vx = convert_text_to_float(x_text);
    const double vy = convert_text_to_float(y_text);
    user_offset_to_world(vx, vy, state.sheet.user_origin_x, state.sheet.user_origin_y, x, y);
}

void user_offset_to_world(double vx, double vy, double ox, double oy, double& x, double& y) {
    const double k = user_length_factor();
    double px = vx / k + ox;
    double py = -(vy / k) + oy;
    const AxesTurn t = axes_turn(state.sheet.user_axes_angle);
    if (t.turned) {
        // The single-precision sine and cosine do not quite square up to 1;
        // dividing by their sum of squares makes this the exact inverse of
        // the turn in world_to_user_coords.
        const double norm = t.c * t.c + t.s * t.s;
        const double dx = (px - ox) / norm, dy = (py - oy) / norm;
        px = ox + t.c * dx + t.s * dy;
        py = oy - t.s * dx + t.c * dy;
    }
    x = px;
    y = py;
}

constexpr double deg_to_rad = std::numbers::pi / 180.0;

void ellipse_semi_axes(TPointD p1, TPointD p2, double& radius_x, double& radius_y) {
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    const double a = double(state.sheet.user_axes_angle);
    if (a == 0) {
        radius_x = std::fabs(dx);
        radius_y = std::fabs(dy);
        return;
    }
    // The user x axis runs (cos a, -sin a) on the screen, the user y axis (-sin a, -cos a).
    const double s = std::sin(a * deg_to_rad), co = std::cos(a * deg_to_rad);
    radius_x = std::fabs(dx * co - dy * s);
    radius_y = std::fabs(-dx * s - dy * co);
}

}  // namespace zk
