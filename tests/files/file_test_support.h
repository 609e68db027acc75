#pragma once
// Helpers of the drawing file tests: a fresh drawing with one layer, the group
// operations the reader needs (installed as the model's hooks), hand-built
// file bytes.

#include <string>
#include <vector>

#include "files/drawing_format.h"
#include "model/object_store.h"
#include "model/services.h"
#include "model/state.h"
#include "test_support.h"

namespace zk::test {

// An empty drawing with layer 1 "Ebene 1" and its sub-layer 1, at step 0.
inline void fresh_drawing() {
    reset_model();
    services = Services{};
    state.sheet.sheet_width = 420;
    state.sheet.sheet_height = 297;
    state.layers.layer_names[1] = "Ebene 1";
    state.layers.sub_layer_names[1][1] = "Unterebene 1";
    state.layers.current_layer = 1;
    state.layers.current_sub_layer = 1;
    state.attributes.current_line_style = 1;
    state.attributes.current_pen = 2;
    state.ops.skip_preview_picture = 1;
}

// Live objects of the store.
inline int32_t live_objects() {
    int32_t n = 0;
    for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) ? 1 : 0;
    return n;
}

// A "ZEI.01" file of format word 4 without preview: header, the three
// sections (one layer "E"), then the given record bytes and nothing more.
inline std::string minimal_file(const std::string& records, const char* magic = "ZEI.01",
                                uint16_t format_word = 4) {
    ByteWriter out;
    DrawingHeader h;
    for (size_t v = 0; v < std::size(drawing_magics); ++v)
        if (std::string(drawing_magics[v]) == magic) h.format.version = DrawingVersion(v);
    h.format.format_word = format_word;
    h.sheet_view = 0;
    h.sheet_width = 420;
    h.sheet_height = 297;
    h.pen_widths.assign(24, 0.25);
    write_header(out, h);
    const FileFormat& f = h.format;
    const bool markers = f.has_markers();
    if (f.has_freehand_section()) {
        write_freehand_section(out, FreehandSection{}, f);
        if (markers) out.marker();
    }
    if (f.has_line_style_names_section() && markers) out.marker();
    LayerTableSection t;
    t.display_mode = 1;
    t.layers.push_back({"E", 1, 0, 1, 1, {{"U", 1}}});
    t.current_layer = 1;
    t.current_sub_layer = 1;
    write_layer_table(out, t);
    if (markers) out.marker();
    UnitSection u;
    u.font_name = "Arial";
    write_unit_section(out, u, f);
    if (markers) out.marker();
    out.raw(records);
    return out.bytes;
}

// The record bytes of one line 'L' with its marker.
inline std::string line_record(double x1, double y1, double x2, double y2, bool marker = true) {
    ByteWriter out;
    out.u8('L');
    out.f64(x1);
    out.f64(y1);
    out.f64(x2);
    out.f64(y2);
    if (marker) out.marker();
    return out.bytes;
}

}  // namespace zk::test
