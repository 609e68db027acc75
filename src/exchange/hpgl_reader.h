#pragma once
// Reading HPGL and HP-GL/2 plot files as CAD entities: pen moves (PU, PD,
// PA, PR) become polylines, circles (CI) and arcs (AA, AR) arcs, labels (LB)
// texts; the pen (SP) picks the colour and names the layer ("Stift n"), the
// line type (LT) the dash class. Plotter units are 0.025 mm.
//
//   read_hpgl_bytes   from bytes
//   read_hpgl_file    from a file
//   load_hpgl_file    a plot file's bytes, size-checked

#include <string>
#include <string_view>

#include "exchange/cad_entity.h"

namespace zk {

CadLoad read_hpgl_bytes(std::string_view bytes, const CadWalk& walk, std::string& error);
// False (with the message in error) when the file cannot be read or is too large.
bool load_hpgl_file(const std::string& path, std::string& bytes, std::string& error);
CadLoad read_hpgl_file(const std::string& path, const CadWalk& walk, std::string& error);

}  // namespace zk
