#pragma once
// Filled areas: one closed outline of the point buffer drawn as an outline, a
// hatched area, a solid or textured fill, or a transparent fill blended into
// what is drawn already, with or without a border.
//
//   FilledAreasState, filled_areas   the renderer's hatch pattern (textures: state.document.texture_pictures)
//   FillStorage, fill_storage        working storage, one per thread
//   draw_filled_polygon              the one routine
//   blend_coverage_into_image        the transparent blend (white stays white)

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "model/store/records.h"
#include "platform/canvas.h"
#include "render/hatch_fill.h"
#include "render/render_context.h"

namespace zk {

struct FilledAreasState {
    // The renderer's own pattern: made on the first hatched fill, reading
    // "Schraffur.ini" of the program folder; it holds the last pattern loaded.
    std::unique_ptr<TMBSchraffur> hatch_pattern_of_renderer;
    // Set by every full redraw: the next hatched fill reads its pattern again.
    uint8_t reload_hatch_pattern = 0;
};
// Read and loaded under a lock: the bands of a redraw hatch at the same time.
extern FilledAreasState filled_areas;

// Working storage: the rounded outline, the coverage picture of a transparent
// fill and the last texture tile (number, size, picture).
struct FillStorage {
    std::vector<CanvasPoint> points;
    QImage coverage;
    uint16_t tile_texture = 0;
    int32_t tile_size = 0;
    qint64 tile_source = 0;  // cache key of the picture the tile was made from
    QImage tile;
};
// One per thread: the bands of a redraw fill at the same time.
extern thread_local FillStorage fill_storage;

// Draws the outline of point-buffer entries 0..count-1 (view pixels). The
// line-style code picks the mode: above 0 the outline alone in `colour`;
// -100..0 filled (textured with the pass's shape texture, or blended with
// weight `transparency` / 255 when that is 1..255); -101 and below hatched
// with the named pattern. `border` 1 draws the border in `border_colour`.
// The outline is first closed and clipped to the target with 50 pixels of
// margin (the point buffer then holds the clipped outline).
void draw_filled_polygon(RenderContext& rc, uint16_t count, uint8_t pen, int8_t line_style, TColor colour,
                         const std::string& hatch_name, uint8_t border, TColor border_colour, uint8_t transparency);

// Blends the covered pixels of `coverage` (premultiplied ARGB, placed with its
// top-left pixel at (left, top) of `target`) into `target`: each channel
// becomes round((drawn × T + target × (255 − T)) / 255), T = transparency ×
// coverage / 255, so that a white fill over white stays white and T = 255 is
// opaque. Pixels outside `limit` (target coordinates) are left alone.
void blend_coverage_into_image(QImage& target, const QImage& coverage, int32_t left, int32_t top,
                               uint8_t transparency, const CanvasRect& limit);

}  // namespace zk
