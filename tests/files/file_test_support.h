#pragma once
// Helpers of the drawing file tests: a fresh drawing with one layer, the group
// operations the reader needs (installed as the model's hooks), hand-built
// file bytes.

#include <string>
#include <vector>

#include "drawing_bytes.h"
#include "files/drawing_format.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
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
