#pragma once
// One entity of a CAD drawing as every CAD reader (DXF, HPGL, SVG) hands it
// to the import: resolved and transformed, in drawing units with the y axis
// pointing up, as the file means it.
//
//   CadEntityKind   the classes the import tells apart, in the order it tests them
//   CadVertex       a polyline vertex with the bulge of the segment that starts at it
//   CadEntity       the entity with its layer, dash class, colour and line weight
//   CadWalk         what a reader calls while it streams through a file
//   CadLeftOut      why a reader left an entity out (count_left_out: its count)
//   CadLoad         how a reading ended

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/geometry/drawing_range.h"
#include "model/store/records.h"

namespace zk {

enum class CadEntityKind : uint8_t {
    ellipse,
    arc,
    circle,
    spline,
    polyline,
    attribute_definition,
    text,
    solid,
    line,
    hatch,  // closed outlines (one per boundary loop), filled when solid
    arc_length_dimension,
};

struct CadVertex {
    double x = 0, y = 0;
    double bulge = 0;  // tan(included angle / 4) of the segment to the next vertex; 0 straight
};

struct CadEntity {
    CadEntityKind kind = CadEntityKind::line;
    std::string layer;        // the CAD layer's name (UTF-8)
    uint8_t dash_class = 0;   // 0 solid, 1 dash, 2 dot, 3 dash-dot
    TColor colour = 0;        // Windows colour value (red in the low byte)
    double line_weight = 0;   // millimetres; 0 the default

    // line: points[0] to points[1]; solid: its corners in the order of the
    // outline; spline: the control points of a curve of `degree` with its
    // `knots` and `weights` (degree 0: points the curve runs along, without
    // knots or weights); arc-length dimension: the start of the measured arc,
    // the start of the dimension arc, the end of the measured arc, the end
    // of the dimension arc, the arcs counter-clockwise about the point where
    // the lines through the first two and the last two points meet
    std::vector<TPointD> points;
    int degree = 0;
    std::vector<double> knots, weights;
    // polyline and hatch loops
    std::vector<CadVertex> vertices;
    bool closed = false;
    // hatch: a solid fill, which covers what lies inside an odd number of
    // its boundaries (the islands within stay empty)
    bool filled = false;
    std::vector<std::vector<CadVertex>> loops;  // hatch boundaries

    // arc, circle, ellipse: centre and radius; angles in degrees
    // counter-clockwise. An ellipse keeps its major-axis end point relative
    // to the centre, its ratio of minor to major axis and its parameter
    // range in degrees.
    TPointD centre;
    double radius = 0;
    TPointD major_axis;
    double ratio = 1;
    double start_angle = 0, end_angle = 360;

    // text: its lines, height, rotation (degrees) and font face; anchor is
    // the left end of the base line (single-line texts) or the top-left
    // corner (multi-line texts, top_anchor).
    std::vector<std::string> text_lines;
    double height = 0, rotation = 0;
    std::string font_name;
    TPointD anchor;
    bool top_anchor = false;
    uint8_t h_align = 0;  // the anchor lies at the text's 0 left end, 1 middle, 2 right end
    // single-line texts: 0 base line, 1 bottom, 2 middle, 3 top; multi-line
    // texts (top_anchor): the anchor at the 0 top, 1 middle, 2 bottom of all lines
    uint8_t v_align = 0;
    // single-line texts: how much wider the glyphs are set than the font
    // draws them (a TEXT's width factor), or, when above 0, the length the
    // line spans between its two points ("aligned" and "fit")
    double width_factor = 1;
    double span = 0;
    // multi-line texts: the width its paragraphs are broken into lines at (0 none)
    double wrap_width = 0;
};

// Why a reader left an entity of the file out.
enum class CadLeftOut : uint8_t {
    unreadable,  // a value of it is no number, or infinite
    cut_short,   // the file ends inside it
    unshown,     // no object of the program shows what the drawing makes of it
    damaged,     // it lacks a value it cannot do without, or its values contradict each other
};

// The count of a reading's left-out objects, by why.
inline void count_left_out(LeftOut& counts, CadLeftOut why) {
    switch (why) {
        case CadLeftOut::unreadable: ++counts.unreadable; break;
        case CadLeftOut::unshown: ++counts.unshown; break;
        case CadLeftOut::damaged: ++counts.damaged; break;
        case CadLeftOut::cut_short: ++counts.cut_short; break;
    }
}

struct CadWalk {
    std::function<void(const CadEntity&)> entity;
    // Position within size bytes; false stops the reading.
    std::function<bool(size_t position, size_t size)> progress;
    // An entity the reader left out, and why: each entity of the file either
    // goes to `entity` or is told here (those the import has no object for,
    // and those of paper space, aside).
    std::function<void(CadLeftOut)> left_out;
};

enum class CadLoad : uint8_t {
    read,        // the whole file
    unreadable,  // no drawing of the format, or a defect (message text in the error)
    stopped,     // progress asked to stop
    incomplete,  // the file ends before its drawing does: what came before was read
};

}  // namespace zk
