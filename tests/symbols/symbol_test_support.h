#pragma once
// Helpers of the symbol tests: a fresh drawing with one layer and distinct
// pen widths, so that pens map to themselves.

#include <cstring>
#include <string>

#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "test_support.h"

namespace zk::test {

inline void symbol_drawing() {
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
    for (int i = 1; i < pen_count; ++i) state.sheet.pen_widths[size_t(i)] = 1000 * i + 1000;
}

}  // namespace zk::test
