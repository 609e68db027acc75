#include "render/flowing_text_reach.h"

#include <algorithm>
#include <cmath>

#include "annotation/layout_measures.h"
#include "model/state/services.h"
#include "model/store/accessors.h"
#include "platform/recording_canvas.h"
#include "render/renderer.h"

namespace zk {

namespace {

// The font the text is drawn at to find its reach, pixels.
constexpr double reference_font_pixels = 200;

}  // namespace

bool compute_flowing_text_reach(int32_t p, IndexReach& reach) {
    StoredFlowingText text;
    if (!read_flowing_text(p, text)) return false;
    const TFlowingTextAttributes& a = text.attributes;
    const TTextCorners& corners = text.corners;
    const double x = text.x, y = text.y;
    const FlowingTextLines& lines = text.lines;
    if (lines.count >= 1 && flowing_text_placeholder_row(lines.line(1)) >= 0) return false;
    const double height = std::fabs(double(a.height));
    if (!(height > 0) || !std::isfinite(height) || !std::isfinite(x) || !std::isfinite(y)) return false;
    // Drawn with its anchor at the view's top-left pixel and its font
    // reference_font_pixels high.
    const double zoom = text_font_factor * height / reference_font_pixels;
    const ViewTransform view{zoom, x, y};
    ExtentCanvas extent(1 << 20, 1 << 20, DrawTarget::other);
    RenderContext rc(extent, view, 1 << 20, 1 << 20, CanvasRect{-(1 << 20), -(1 << 20), 1 << 20, 1 << 20}, 100);
    draw_flowing_text_at(rc, p);
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    const auto add = [&](double u, double v) {
        x0 = std::min(x0, u);
        x1 = std::max(x1, u);
        y0 = std::min(y0, v);
        y1 = std::max(y1, v);
    };
    for (const TPointD& c : corners) add(c.x, c.y);
    if (extent.drew()) {
        add(view.drawing_x(extent.left()), view.drawing_y(extent.top()));
        add(view.drawing_x(extent.right()), view.drawing_y(extent.bottom()));
    }
    // Fonts set a text a little wider or narrower at other sizes (whole
    // pixels, hinting): a tenth of its size and a cell more on every side.
    const double grow = 0.1 * std::max(x1 - x0, y1 - y0) + text_font_factor * height;
    reach = {x0 - grow, y0 - grow, x1 + grow, y1 + grow,
             // its 3D copies, and what a stroke adds at its ends
             double(a.depth_3d) + 3};
    return std::isfinite(reach.min_x) && std::isfinite(reach.min_y) && std::isfinite(reach.max_x) &&
           std::isfinite(reach.max_y);
}

void install_flowing_text_services() {
    services.flowing_text_index_box = compute_flowing_text_reach;
}

void uninstall_flowing_text_services() { services.flowing_text_index_box = nullptr; }

}  // namespace zk
