#pragma once
// The sections and records of the drawing file taken from the drawing in
// force, and the object fields read back into the store: one place for
// each, shared by the drawing file, the plan export and the symbol file,
// so that a field added to a section goes into one place.
//
//   drawing_header_of_state        magic, sheet and pens (no preview)
//   pen_widths_of_state            the pen table's widths
//   freehand_section_of_state      freehand options and the line style table
//   layer_table_of_state           named layers and sub-layers only
//   unit_section_of_state          units and dimension defaults
//   write_document_records         named views, drawing info, layer protection, palette
//   object_attributes_of           the state records' values of one object
//   line_tag_of, line_kind_of      'L' 'R' 'W' 'O' and the line kinds
//   arc_record_of, text_record_of  an object's record fields from the store
//   flowing_text_fields            a flowing text's record fields from its attributes
//   shape_extras_of                hatch, border, texture, transparency of a closed shape
//   texture_bytes                  a texture picture as the record holds it
//   apply_shape_extras             hatch, border, texture, transparency of a closed shape

#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "files/drawing_format.h"
#include "files/drawing_records.h"
#include "model/store/accessors.h"
#include "model/store/records.h"

namespace zk {

DrawingHeader drawing_header_of_state(const FileFormat& f);

// Pens 1..24 in millimetres.
std::vector<double> pen_widths_of_state();

// The line style table too (files with format word 1 or 2 hold it); the
// colours of those files are left 0.
FreehandSection freehand_section_of_state();

LayerTableSection layer_table_of_state();

// The dimension switches and tolerance switches from the dimension settings.
UnitSection unit_section_of_state();

// Each record closed by its marker; the first `drawing_info_count` rows of
// the drawing info.
void write_document_records(ByteWriter& out, int drawing_info_count);

ObjectAttributes object_attributes_of(int32_t p);

// 'L' for a plain line (and every other kind).
uint8_t line_tag_of(TObjectKind kind);
// kind_line for 'L' (and every other tag).
TObjectKind line_kind_of(uint8_t tag);

// The arc's geometry (its extras untouched); false when p is no arc.
bool arc_record_of(int32_t p, ArcRecord& r);
// False when p is no text.
bool text_record_of(int32_t p, TextRecord& r);
// Everything but the position.
void flowing_text_fields(const TFlowingTextAttributes& a, FlowingTextRecord& r);
// The texture in the drawing's own numbering. The fields are assigned one
// by one, so that a record kept from object to object keeps its storage.
void shape_extras_of(int32_t p, ShapeExtras& e);

// JPEG for the tag 'x', PNG otherwise; empty when it cannot be encoded.
std::string texture_bytes(uint8_t tag, const QImage& picture);

// `texture` is the extras' texture in the drawing's own numbering.
void apply_shape_extras(int32_t p, const ShapeExtras& e, int16_t texture);

}  // namespace zk
