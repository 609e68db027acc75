#pragma once
// Reading DXF drawings (ASCII, every version libdxflib knows) as a stream of
// resolved entities: the file is read pair by pair and each model-space
// entity is handed on as soon as it is complete, so that a drawing of any
// size needs no more memory than its block definitions.
//
// Entities inside block references and dimensions come with the reference's
// transform applied (nested references too, at most 16 deep); an entity on
// layer "0" inside a block, and every entity of a dimension, takes the
// reference's layer; colours by layer and by block, true colours, line types
// by layer and by block and line weights are resolved. Paper-space entities
// are left out.
//
//   read_dxf_stream   from a stream of the given size (for the progress)
//   read_dxf_file     from a file; a binary DXF is refused

#include <istream>
#include <string>

#include "exchange/cad_entity.h"

namespace zk {

CadLoad read_dxf_stream(std::istream& in, size_t size, const CadWalk& walk, std::string& error);
CadLoad read_dxf_file(const std::string& path, const CadWalk& walk, std::string& error);

}  // namespace zk
