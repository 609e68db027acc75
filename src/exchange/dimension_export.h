#pragma once
// Dimensions in the MBA file given to the DXF converter: resolved into the
// lines, circles, polylines and texts they are drawn with. Linear, aligned,
// diameter and radius dimensions (kinds 2 to 6) and angle dimensions (kind
// 10) are resolved; arrows, arc lengths and heights are left out.
//
//   dimension_number_text      the number a dimension shows in the export
//   MbaRecordSink              the record writers a dimension is written with
//   write_dimension_mba        one dimension through the writer's record writers

#include <cstdint>
#include <string>

#include "model/store/records.h"

namespace zk {

// The record writers a dimension is written with (drawing-space
// coordinates): those of the MBA writer.
class MbaRecordSink {
public:
    virtual ~MbaRecordSink() = default;
    virtual void write_mba_line(uint8_t pen, double x1, double y1, double x2, double y2) = 0;
    virtual void write_mba_text(const std::string& text, const std::string& font_name, double x, double y,
                                double height, double angle) = 0;
    virtual void write_mba_arc(uint8_t pen, bool filled, double cx, double cy, double rx, double ry, double start,
                               double end, double rotation) = 0;
    // The position being written (for the messages of the dimension export).
    virtual int32_t position() const = 0;
};

// The number of the dimension just evaluated (its working set loaded):
// measure_text when set, else the length of p1-p2 (the angle between the
// legs for kind 10, lengths at `scale`) in fixed notation with "." whatever the locale, with the
// prefixes and signs of its switches.
std::string dimension_number_text(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, double scale);

// False when the dimension could not be evaluated; the kinds without an
// export write nothing and count as written.
bool write_dimension_mba(MbaRecordSink& writer, int32_t position);

}  // namespace zk
