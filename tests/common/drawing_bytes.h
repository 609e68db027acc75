#pragma once
// Drawing files laid out from the format's parts, for the tests of the
// readers and for the fuzz targets that wrap their input in a drawing.

#include <cstdint>
#include <iterator>
#include <string>

#include "files/drawing_format.h"

namespace zk::test {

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

}  // namespace zk::test
