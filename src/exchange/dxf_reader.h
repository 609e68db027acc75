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
// are left out. What a transform that is not similar makes of a polyline's
// bulges comes as elliptic arcs; splines come in control-point form (fit
// points interpolated as CAD programs do); a hatch brings the boundaries its
// style fills between; an arc-length dimension comes as one (or, under a
// distorting transform, as the block that draws it). Layer names are
// compared as DXF compares them: without regard to case, blanks included.
//
//   read_dxf_stream   from a stream of the given size (for the progress)
//   read_dxf_file     from a file; a binary DXF is refused
//   looks_like_dxf    whether a file's first bytes begin a DXF drawing

#include <istream>
#include <string>
#include <string_view>

#include "exchange/cad_entity.h"

namespace zk {

CadLoad read_dxf_stream(std::istream& in, size_t size, const CadWalk& walk, std::string& error);

// What resolving one file's block references may create before the file is
// refused as damaged: every copy of a block, every object and every vertex
// the copies carry count against this one budget, reckoned before a
// reference is placed. Nested arrays multiply, and a few hundred bytes could
// otherwise ask for more than any drawing holds. Set well above the largest
// drawings the program works with; tests and the fuzz target lower it to
// keep their runs short.
extern size_t dxf_reference_item_limit;
// The message of a file refused for it.
extern const char* const msg_dxf_references_too_large;
CadLoad read_dxf_file(const std::string& path, const CadWalk& walk, std::string& error);

// True when `head` (the start of a file) opens a section after any comments,
// as every ASCII DXF does, or carries the binary DXF sentinel (which the
// reader then refuses with its own message).
bool looks_like_dxf(std::string_view head);

}  // namespace zk
