#pragma once
// Reading SVG drawings as CAD entities: lines, rectangles, circles,
// ellipses, polylines, polygons, paths (curves and arcs flattened) and
// texts, with the transforms of their groups; the stroke colour, width and
// dash pattern of each element; a group with an id or an Inkscape label
// names the layer of what it holds. Lengths are millimetres, from the
// document's size and view box (96 user units per inch without one).
//
//   read_svg_bytes   from bytes
//   read_svg_file    from a file

#include <string>
#include <string_view>

#include "exchange/cad_entity.h"

namespace zk {

CadLoad read_svg_bytes(std::string_view bytes, const CadWalk& walk, std::string& error);
CadLoad read_svg_file(const std::string& path, const CadWalk& walk, std::string& error);

}  // namespace zk
