#pragma once
// The record of each object of the store, written once for the drawing file,
// the plan export and the symbol file: what one of them leaves out or writes
// differently stands in its ObjectRecordOptions, so that a field added to a
// record goes into one place.
//
//   ObjectRecordOptions    the differences from the drawing file's records (the defaults)
//   ObjectRecordWriter     an object's state records and its record, one object after the other

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/drawing_format.h"
#include "files/drawing_records.h"
#include "model/store/records.h"

namespace zk {

struct ObjectRecordOptions {
    FileFormat format{};
    // Subtracted from every position (the symbol's reference corner).
    TPointD origin{0, 0};
    // The fixed flag, layer and sub-layer among the state records.
    bool layer_state_records = true;
    // A line variant written as the line it is in every respect; without,
    // it leaves only its state records.
    bool line_variants = true;
    enum class Extras : uint8_t {
        whole,             // hatch, border, texture and transparency of every closed shape
        hatch_and_border,  // neither texture nor transparency
        // Hatch, border and texture of filled shapes and of every polygon;
        // the transparency of all of them.
        filled_shapes,
    };
    Extras extras = Extras::whole;
    // Each texture's record in front of the first shape that uses it, the
    // textures numbered in the order they come and named without their
    // folder; without, shapes keep the drawing's own numbers.
    bool textures_on_first_use = false;
    // The gradient code with its two flags, and the transparency; without,
    // the gradient's type alone.
    bool gradient_flags = true;
    // The attribute record 'd' in front of a flowing text's 'D'.
    bool flowing_text_attributes = true;
    enum class Pictures : uint8_t {
        png,                 // the PNG; turned pictures and metafiles in their own form
        png_axis_parallel,   // the PNG; every picture and metafile in the axis-parallel form
        raw_rows,            // the pixels in raw rows
    };
    Pictures pictures = Pictures::png;
    // Markers between a dimension's switch, pen and settings records.
    bool dimension_markers = true;
    // The dimension's record written by the caller instead of the one with
    // the dimension's own settings.
    std::function<void(ByteWriter&, int32_t)> dimension{};
};

// Reads the store and the drawing's textures and writes no program-wide
// state (unless `dimension` does): the drawing file runs it beside the
// preview. Its records are kept from object to object, so that their texts
// reuse their storage.
class ObjectRecordWriter {
public:
    explicit ObjectRecordWriter(ObjectRecordOptions options = {});

    // The values that changed since the object before.
    void write_state_records(ByteWriter& out, int32_t p);
    // The object's record (without its state records). False when it cannot
    // be written, with what was written of it left in place; kinds without a
    // record of their own write nothing.
    bool write_record(ByteWriter& out, int32_t p);

private:
    TPointD rel(TPointD q) const { return {q.x - o_.origin.x, q.y - o_.origin.y}; }
    bool shifted() const { return o_.origin.x != 0 || o_.origin.y != 0; }
    void extras_of(ByteWriter& out, int32_t p, bool filled, ShapeExtras& e);
    int16_t file_texture(ByteWriter& out, int16_t drawing_number);
    // The outline of a polygon, spline or gradient area into x_, y_ (the
    // record's own points when nothing is shifted).
    void outline(int32_t p);
    bool flowing_text(ByteWriter& out, int32_t p);
    bool picture(ByteWriter& out, int32_t p, TObjectKind kind);
    bool dimension(ByteWriter& out, int32_t p);

    ObjectRecordOptions o_;
    StateRecordWriter state_;
    ArcRecord arc_;
    BezierRecord bezier_;
    ShapeExtras extras_;
    TextRecord text_;
    GroupRecord group_;
    std::span<const double> x_, y_;
    std::vector<double> shifted_x_, shifted_y_;
    // A flowing text's lines and styles, entries 1..n.
    std::vector<std::string> lines_, styles_;
    // The drawing's texture names in the order the file numbers them.
    std::vector<std::string> textures_;
};

}  // namespace zk
