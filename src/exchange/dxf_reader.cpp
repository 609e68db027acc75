#include "exchange/dxf_reader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <numbers>
#include <optional>
#include <utility>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include "exchange/dxf_arc_dimension.h"
#include "exchange/dxf_block_transforms.h"
#include "exchange/dxf_codes.h"
#include "exchange/dxf_hatch_boundary.h"
#include "exchange/dxf_splines.h"
#include "exchange/dxf_texts.h"

namespace zk {

size_t dxf_reference_item_limit = 5'000'000;
const char* const msg_dxf_references_too_large =
    "Die DXF-Datei ist beschädigt (die Blockreferenzen ergeben zu viele Elemente).";

namespace {

constexpr int max_insert_depth = 16;
// The height libdxflib gives a TEXT or MTEXT whose file gives none.
constexpr double default_text_height = 2.5;
constexpr int max_array_copies = 10000;  // columns × rows of one reference


// The attributes of an entity as the file gives them, resolved when the
// entity is placed (by-block values need the reference).
struct RawAttributes {
    std::string layer;
    int colour = 256;  // ACI; 256 by layer, 0 by block
    int colour24 = -1;
    std::string line_type;  // upper case; "BYLAYER", "BYBLOCK" or a name
    int weight = -1;        // 1/100 mm; -1 by layer, -2 by block, -3 default
};

struct Placement {
    Affine m;
    std::string layer;  // the reference's layer ("" at the top)
    TColor colour = 0;
    uint8_t dash = 0;
    double weight = 0;
    bool dimension = false;  // every entity takes the reference's layer
};

struct BlockItem {
    CadEntity entity;  // in the block's coordinates
    RawAttributes attributes;
    // An entity of the block left out (its values): told at every place the block goes.
    std::optional<CadLeftOut> left_out;
    bool is_reference = false;
    std::string block;  // a reference: its block, transform, copies
    Affine transform;
    int columns = 1, rows = 1;
    double column_spacing = 0, row_spacing = 0;
};

struct Block {
    TPointD base;
    std::vector<BlockItem> items;
};

struct LayerInfo {
    std::string name;  // as the layer table spells it
    TColor colour = 0;
    std::string line_type;
    double weight = 0;
};

// The group codes of the real values the import reads from an entity:
// coordinates (10..18, 20..28), lengths, factors and angles (40..59, 140..149)
// and the extrusion (210, 220, 230). Heights (30..39) play no part in a
// drawing seen from above.
bool real_code(int code) {
    return (code >= 10 && code <= 28 && code % 10 != 9) || (code >= 40 && code <= 59) ||
           (code >= 140 && code <= 149) || code == 210 || code == 220 || code == 230;
}

// Whether a real value of the file reads as a finite number, by a parse
// that takes no memory and knows no locale ("," read as ".", as libdxflib
// reads it). "nan", "inf", "1e999", an empty value or one with anything
// after the number is none: libdxflib would read it as 0.
bool finite_real(std::string_view v) {
    std::string t(v.substr(0, 64));
    if (v.size() > 64) return false;
    for (char& c : t)
        if (c == ',') c = '.';
    std::string_view r(t);
    if (!r.empty() && r.front() == '+') r.remove_prefix(1);
    double x = 0;
    const auto [end, error] = std::from_chars(r.data(), r.data() + r.size(), x);
    return !r.empty() && error == std::errc{} && end == r.data() + r.size() && std::isfinite(x);
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

double weight_mm(int w) { return w > 0 ? w / 100.0 : 0; }

void trim(std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) {
        s.clear();
        return;
    }
    const size_t b = s.find_last_not_of(" \t");
    s = s.substr(a, b - a + 1);
}

// A name as the file spells it, blanks at either end included, when it is
// the name libdxflib read (which drops them); else libdxflib's.
std::string spelt_name(const std::string& spelt, const std::string& read) {
    std::string bare = spelt;
    trim(bare);
    return !spelt.empty() && bare == read ? spelt : read;
}


// A failed allocation anywhere while the file is read. libdxflib reads every
// real value through std::istream >> double, and libstdc++'s number parser
// swallows the bad_alloc of its buffer: the stream only sets its badbit and
// the value comes out as 0 (std::getline does the same with a line, which
// then reads as the end of the file). Every failed allocation passes the new
// handler first: this one notes it and refuses it as before, so that the
// reading can stop as out of memory instead of taking a value it could not
// read.
class AllocationWatch {
public:
    AllocationWatch() {
        failed_ = false;
        const std::new_handler before = std::set_new_handler(&refused);
        previous_ = before == &refused ? nullptr : before;
    }
    ~AllocationWatch() { std::set_new_handler(previous_); }
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;
    // Throws std::bad_alloc when an allocation failed since the watch began.
    static void check() {
        if (failed_.load(std::memory_order_relaxed)) throw std::bad_alloc();
    }

private:
    static void refused() {
        failed_.store(true, std::memory_order_relaxed);
        // A handler before this one may find memory (the allocation is then
        // tried again) or refuse it itself.
        if (previous_) return previous_();
        throw std::bad_alloc();
    }
    static inline std::atomic<bool> failed_{false};
    static inline std::new_handler previous_ = nullptr;
};

class DxfAdapter : public DL_CreationAdapter {
public:
    DxfAdapter(const CadWalk& walk) : walk_(walk) {}

    // ---- what the pair loop passes along beside libdxflib
    void begin_entity(const std::string& type) {
        type_ = type;
        unreadable_ = false;
        layer_name_.clear();
        table_name_.clear();
        mtext_rotation_ = 0;
        dimension_block_.clear();
        paper_space_ = false;
        hatch_boundary_ = {};
        spline_start_tangent_.reset();
        spline_end_tangent_.reset();
        arc_dimension_ = {};
        extrusion_[0] = extrusion_[1] = 0;
        extrusion_[2] = 1;
        elevation_ = 0;
        elevation_seen_ = false;
        embedded_object_ = false;
        embedded_text_.clear();
        text_layout_ = {};
    }
    // The entity's pairs have all been read; libdxflib has not yet been told.
    void end_entity() {
        if (type_ == "ARC_DIMENSION") arc_length_dimension();
    }
    // The entity's own pairs have ended: what follows up to the next entity
    // is an embedded object (MTEXT columns, the MTEXT of a multi-line
    // attribute), which repeats the entity's codes for data of its own.
    void begin_embedded_object() { embedded_object_ = true; }
    // A pair of the embedded object: the text of an attribute's MTEXT
    // (chunks of 250 characters in 3, the rest in 1) is kept.
    void embedded_pair(int code, const std::string& value) {
        if (type_ != "ATTRIB" || (code != 1 && code != 3)) return;
        if (embedded_text_.size() + value.size() > max_embedded_text) return;
        embedded_text_ += value;
    }
    void pair(int code, const std::string& value);
    void finish() {
        // An entity libdxflib does not know ends with the file too.
        end_entity();
        // A POLYLINE that never came to its SEQEND is cut off with the file.
        if (cut_ && polyline_ && polyline_expected_ == 0 && !polyline_why_) polyline_why_ = CadLeftOut::cut_short;
        flush_pending();
    }
    // The file ends here, short of its end: the entity being read is cut off.
    void file_ends() { cut_ = true; }
    // The block references asked for more than dxf_reference_item_limit.
    bool references_too_large() const { return references_too_large_; }

    // ---- tables
    void addLayer(const DL_LayerData& d) override {
        flush_pending();
        LayerInfo info;
        const int c = std::abs(attributes.getColor());
        info.colour = attributes.getColor24() >= 0 ? true_colour(attributes.getColor24()) : aci_colour(c);
        info.line_type = upper(attributes.getLinetype());
        info.weight = weight_mm(attributes.getWidth());
        info.name = dxf_text(spelt_name(table_name_, d.name));
        layers_[dxf_layer_key(info.name)] = info;
    }
    // libdxflib hands a line type's dashes on before the line type itself.
    void addLinetypeDash(double length) override { dashes_.push_back(length); }
    void addLinetype(const DL_LinetypeData& d) override {
        flush_pending();
        dash_classes_[upper(d.name)] = classify_dashes(dashes_);
        dashes_.clear();
    }
    void addTextStyle(const DL_StyleData& d) override {
        styles_[upper(d.name)] = {font_of(d.primaryFontFile),
                                  std::isfinite(d.fixedTextHeight) && d.fixedTextHeight > 0 ? d.fixedTextHeight : 0};
    }
    void setVariableString(const std::string&, const std::string&, int) override {}

    // ---- blocks
    void addBlock(const DL_BlockData& d) override {
        flush_pending();
        const std::string name = upper(d.name);
        block_costs_.clear();
        block_ = &blocks_[name];
        *block_ = Block{};
        block_->base = {d.bpx, d.bpy};
    }
    void endBlock() override {
        flush_pending();
        block_ = nullptr;
    }

    // ---- entities
    void addLine(const DL_LineData& d) override {
        CadEntity e = make(CadEntityKind::line);
        if (leave_out(why_left_out())) return;
        e.points = {{d.x1, d.y1}, {d.x2, d.y2}};
        hand_on(std::move(e));
    }
    void addArc(const DL_ArcData& d) override {
        CadEntity e = make(CadEntityKind::arc);
        if (leave_out(why_left_out())) return;
        e.centre = {d.cx, d.cy};
        e.radius = d.radius;
        e.start_angle = d.angle1;
        e.end_angle = d.angle2;
        hand_on_planar(std::move(e));
    }
    void addCircle(const DL_CircleData& d) override {
        CadEntity e = make(CadEntityKind::circle);
        if (leave_out(why_left_out())) return;
        e.centre = {d.cx, d.cy};
        e.radius = d.radius;
        hand_on_planar(std::move(e));
    }
    void addEllipse(const DL_EllipseData& d) override {
        CadEntity e = make(CadEntityKind::ellipse);
        if (leave_out(why_left_out())) return;
        e.centre = {d.cx, d.cy};
        // Centre and major axis are the drawing's own coordinates; the
        // minor axis is the major turned a quarter about the extrusion, so
        // that the parameters run clockwise as seen from above under a
        // downward extrusion. Seen from above, the two axes are conjugate
        // diameters of the ellipse drawn.
        const double mz = std::isfinite(d.mz) ? d.mz : 0;
        const double ratio = std::isfinite(d.ratio) ? d.ratio : 1;
        const TPointD major{d.mx, d.my};
        const TPointD turned = quarter_turn(unit_extrusion(), d.mx, d.my, mz);
        const TPointD minor{ratio * turned.x, ratio * turned.y};
        if (!ellipse_of_conjugates(e, major, minor, d.angle1 * deg_per_rad, d.angle2 * deg_per_rad)) return;
        hand_on(std::move(e));
    }
    void addSolid(const DL_SolidData& d) override { solid(d); }
    void addTrace(const DL_TraceData& d) override { solid(d); }
    void addPolyline(const DL_PolylineData& d) override {
        flush_pending();
        // 3D meshes and poly-face meshes have no outline to bring over.
        if (d.flags & (16 | 64)) return;
        polyline_ = make(CadEntityKind::polyline);
        polyline_why_ = why_left_out();
        polyline_->closed = (d.flags & 1) != 0;
        polyline_attributes_ = current_attributes();
        // A 3D polyline gives its points in the drawing's own coordinates.
        polyline_plane_ = (d.flags & 8) ? Affine{} : plane_to_drawing();
        // An LWPOLYLINE ends with its last vertex; a POLYLINE with its SEQEND.
        polyline_expected_ = type_ == "LWPOLYLINE" ? int(d.number) : 0;
    }
    void addVertex(const DL_VertexData& d) override {
        if (!polyline_) return;
        if (!polyline_why_) polyline_why_ = why_left_out();
        polyline_->vertices.push_back({d.x, d.y, std::isfinite(d.bulge) ? d.bulge : 0});
        if (polyline_expected_ > 0 && polyline_->vertices.size() >= size_t(polyline_expected_)) flush_pending();
    }
    void endSequence() override { flush_pending(); }
    void addSpline(const DL_SplineData& d) override {
        flush_pending();
        spline_ = make(CadEntityKind::spline);
        spline_why_ = why_left_out();
        spline_attributes_ = current_attributes();
        spline_data_ = {};
        // Any degree beyond the highest evaluated is told as such.
        spline_data_.degree = int(std::min<unsigned>(d.degree, max_spline_degree + 1));
        spline_data_.start_tangent = spline_start_tangent_;
        spline_data_.end_tangent = spline_end_tangent_;
    }
    void addKnot(const DL_KnotData& d) override {
        if (spline_) spline_data_.knots.push_back(d.k);
    }
    void addControlPoint(const DL_ControlPointData& d) override {
        if (!spline_) return;
        spline_data_.control_points.push_back({d.x, d.y});
        spline_data_.weights.push_back(d.w);
    }
    void addFitPoint(const DL_FitPointData& d) override {
        if (spline_) spline_data_.fit_points.push_back({d.x, d.y});
    }
    void addText(const DL_TextData& d) override { text(d, make(CadEntityKind::text)); }
    void addAttribute(const DL_AttributeData& d) override { text(d, make(CadEntityKind::text)); }
    void addMTextChunk(const std::string& chunk) override { mtext_ += chunk; }
    void addMText(const DL_MTextData& d) override {
        CadEntity e = make(CadEntityKind::text);
        const std::string content = mtext_ + d.text;
        mtext_.clear();
        if (leave_out(why_left_out())) return;
        e.text_lines = mtext_lines(dxf_text(content, true));
        for (std::string& line : e.text_lines) line = special_characters(line);
        e.height = text_height(d.height, d.style);
        e.wrap_width = std::isfinite(d.width) && d.width > 0 ? d.width : 0;
        // The insertion point and the direction are the drawing's own
        // coordinates; a rotation (in degrees; libdxflib takes it for
        // radians in files of other writers) turns about the extrusion in
        // the text's plane. The text's up side is the direction turned a
        // quarter about the extrusion.
        const Affine plane = plane_to_drawing();
        TPointD run, up;
        if (std::abs(d.dirx) + std::abs(d.diry) + std::abs(d.dirz) > 0 && std::isfinite(d.dirx + d.diry + d.dirz)) {
            run = {d.dirx, d.diry};
            up = quarter_turn(unit_extrusion(), d.dirx, d.diry, d.dirz);
        } else {
            const double r = (std::isfinite(mtext_rotation_) ? mtext_rotation_ : 0) / deg_per_rad;
            run = plane.map_vector(std::cos(r), std::sin(r));
            up = plane.map_vector(-std::sin(r), std::cos(r));
        }
        e.anchor = {d.ipx, d.ipy};
        e.top_anchor = true;
        e.font_name = style_font(d.style);
        // attachment 1..9: top/middle/bottom × left/centre/right
        const int attachment = std::clamp(d.attachmentPoint, 1, 9) - 1;
        e.h_align = uint8_t(attachment % 3);
        e.v_align = uint8_t(attachment / 3);
        // A plane seen edge-on leaves nothing of a text to show.
        if (!(std::hypot(up.x, up.y) > 1e-9) || !(std::hypot(run.x, run.y) > 1e-9)) return;
        orient_text(e, run, up);
        hand_on(std::move(e));
    }
    void addInsert(const DL_InsertData& d) override {
        flush_pending();
        if (leave_out(why_left_out())) return;
        BlockItem r;
        r.is_reference = true;
        r.block = upper(d.name);
        r.attributes = current_attributes();
        const double rad = d.angle / deg_per_rad;
        const double sx = d.sx == 0 ? 1 : d.sx, sy = d.sy == 0 ? 1 : d.sy;
        const double cs = std::cos(rad), sn = std::sin(rad);
        r.transform = Affine{cs * sx, sn * sx, -sn * sy, cs * sy, d.ipx, d.ipy}.then(plane_to_drawing());
        r.columns = std::max(1, d.cols);
        r.rows = std::max(1, d.rows);
        r.column_spacing = d.colSp;
        r.row_spacing = d.rowSp;
        if (block_) {
            block_->items.push_back(std::move(r));
        } else if (!paper_space_) {
            place_reference(r, Placement{}, 0);
        }
    }
    void addDimAlign(const DL_DimensionData&, const DL_DimAlignedData&) override { dimension(); }
    void addDimLinear(const DL_DimensionData&, const DL_DimLinearData&) override { dimension(); }
    void addDimRadial(const DL_DimensionData&, const DL_DimRadialData&) override { dimension(); }
    void addDimDiametric(const DL_DimensionData&, const DL_DimDiametricData&) override { dimension(); }
    void addDimAngular(const DL_DimensionData&, const DL_DimAngular2LData&) override { dimension(); }
    void addDimAngular3P(const DL_DimensionData&, const DL_DimAngular3PData&) override { dimension(); }
    void addDimOrdinate(const DL_DimensionData&, const DL_DimOrdinateData&) override { dimension(); }
    void addHatch(const DL_HatchData& d) override {
        flush_pending();
        hatch_entity_ = make(CadEntityKind::hatch);
        hatch_why_ = why_left_out();
        hatch_entity_->filled = d.solid;
        hatch_attributes_ = current_attributes();
        hatch_plane_ = plane_to_drawing();
        // The boundary comes from the hatch's pairs, read as they passed:
        // libdxflib drops polyline paths and loses the order of the paths.
        const std::vector<HatchLoop> loops = hatch_boundary_.loops();
        // So is a hatch bounded by such a curve: the outline the file holds
        // is not there to fill.
        if (!hatch_why_) hatch_why_ = left_out_for(hatch_boundary_.spline_fault());
        if (d.solid) {
            hatch_entity_->loops = loops_bounding_fill(loops, hatch_boundary_.style());
        } else {
            for (const HatchLoop& l : loops) hatch_entity_->loops.push_back(l.points);
        }
    }

private:

    static TColor true_colour(int c24) { return rgb(uint8_t(c24 >> 16), uint8_t(c24 >> 8), uint8_t(c24)); }

    std::string style_font(const std::string& style) const {
        const auto it = styles_.find(upper(style));
        return it == styles_.end() ? std::string("Arial") : it->second.font;
    }
    // A text's height: the file's; a text of height 0 takes the height
    // readers of DXF give it, its style's fixed height, or else the height
    // a text gets whose file gives none. A height so near 0 that a text's
    // height (a float) holds it as 0, or no better than 0, is height 0.
    double text_height(double height, const std::string& style) const {
        if (!(std::abs(height) < std::numeric_limits<float>::min())) return height;
        const auto it = styles_.find(upper(style));
        return it != styles_.end() && it->second.fixed_height > 0 ? it->second.fixed_height : default_text_height;
    }

    RawAttributes current_attributes() const {
        RawAttributes a;
        // Older files write characters outside their code page as \U+ escapes.
        a.layer = dxf_text(spelt_name(layer_name_, attributes.getLayer()));
        a.colour = attributes.getColor();
        a.colour24 = attributes.getColor24();
        a.line_type = upper(attributes.getLinetype());
        a.weight = attributes.getWidth();
        return a;
    }

    CadEntity make(CadEntityKind kind) {
        flush_pending();
        CadEntity e;
        e.kind = kind;
        return e;
    }

    void hand_on(CadEntity e) { hand_on(std::move(e), current_attributes()); }
    // drawn_by: the block that draws an arc-length dimension.
    void hand_on(CadEntity e, const RawAttributes& a, const std::string& drawn_by = {}) {
        if (block_) {
            BlockItem item;
            item.entity = std::move(e);
            item.attributes = a;
            item.block = drawn_by;
            block_->items.push_back(std::move(item));
            return;
        }
        if (paper_space_) return;
        place(std::move(e), a, Placement{}, drawn_by, 0);
    }

    void flush_pending() {
        if (polyline_) {
            std::optional<CadEntity> e = std::move(polyline_);
            polyline_.reset();
            if (!leave_out(std::exchange(polyline_why_, std::nullopt))) {
                if (e->vertices.size() >= 2 && !polyline_plane_.similar() && has_bulges(*e)) {
                    // Under a tilted plane the bulges' arcs turn into elliptic ones.
                    for (CadEntity& piece : with_elliptic_arcs(*e, polyline_plane_))
                        hand_on(std::move(piece), polyline_attributes_);
                } else if (e->vertices.size() >= 2 &&
                           (polyline_plane_.identity() || transform_entity(*e, polyline_plane_))) {
                    hand_on(std::move(*e), polyline_attributes_);
                }
            }
        }
        if (spline_) {
            std::optional<CadEntity> e = std::move(spline_);
            spline_.reset();
            // The curve in control-point form, which every affine transform keeps.
            SplineFault fault = SplineFault::none;
            const std::optional<NurbsCurve> curve = dxf_spline_curve(spline_data_, &fault);
            spline_data_ = {};
            // A curve the spline's own data do not make is told, not replaced
            // by one the file does not hold.
            std::optional<CadLeftOut> why = std::exchange(spline_why_, std::nullopt);
            if (!why) why = left_out_for(fault);
            if (!leave_out(why) && curve) {
                e->degree = curve->degree;
                e->points = curve->points;
                e->knots = curve->knots;
                e->weights = curve->weights;
                hand_on(std::move(*e), spline_attributes_);
            }
        }
        if (hatch_entity_) {
            std::optional<CadEntity> e = std::move(hatch_entity_);
            hatch_entity_.reset();
            if (!leave_out(std::exchange(hatch_why_, std::nullopt))) {
                std::erase_if(e->loops, [](const std::vector<CadVertex>& l) { return l.size() < 3; });
                if (!e->loops.empty() && (hatch_plane_.identity() || transform_entity(*e, hatch_plane_)))
                    hand_on(std::move(*e), hatch_attributes_);
            }
        }
    }

    template <class SolidData>
    void solid(const SolidData& d) {
        CadEntity e = make(CadEntityKind::solid);
        if (leave_out(why_left_out())) return;
        // DXF lists the corners crosswise: 1, 2, 4, 3 go round the outline.
        e.points = {{d.x[0], d.y[0]}, {d.x[1], d.y[1]}, {d.x[3], d.y[3]}, {d.x[2], d.y[2]}};
        hand_on_planar(std::move(e));
    }

    void text(const DL_TextData& d, CadEntity e) {
        if (leave_out(why_left_out())) return;
        e.text_lines = {special_characters(dxf_text(d.text))};
        e.height = text_height(d.height, d.style);
        e.rotation = d.angle * deg_per_rad;
        e.font_name = style_font(d.style);
        single_line_placement(e, d, text_layout_);
        if (embedded_object_ && type_ == "ATTRIB") {
            // A multi-line attribute: its embedded MTEXT holds its lines
            // (its own text all of them, or only the first); its point is
            // that text's attachment point.
            std::vector<std::string> lines = mtext_lines(dxf_text(embedded_text_.empty() ? d.text : embedded_text_, true));
            if (lines.size() > 1) {
                for (std::string& line : lines) line = special_characters(line);
                e.text_lines = std::move(lines);
                e.top_anchor = true;
                // top, middle, bottom of all lines (a base line counts as the bottom)
                e.v_align = e.v_align == 3 ? 0 : (e.v_align == 2 ? 1 : 2);
            }
        }
        const Affine m = plane_to_drawing();
        if (!m.identity()) {
            // A plane seen edge-on leaves nothing of a text to show.
            if (!(m.scale() > 1e-9)) return;
            place_text(e, m);
        }
        hand_on(std::move(e));
    }

    // The extrusion as a unit vector; (0, 0, 1) where the file gives none.
    std::array<double, 3> unit_extrusion() const {
        std::array<double, 3> n = {extrusion_[0], extrusion_[1], extrusion_[2]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(len > 0) || !std::isfinite(len)) return {0, 0, 1};
        for (double& c : n) c /= len;
        return n;
    }
    // The vector (x, y, z) turned a quarter about the unit extrusion n (n x v),
    // seen from above.
    static TPointD quarter_turn(const std::array<double, 3>& n, double x, double y, double z) {
        return {n[1] * z - n[2] * y, n[2] * x - n[0] * z};
    }

    // Arcs, circles, texts, polylines, solids, hatches and references lie in a
    // plane given by their extrusion; their coordinates are the plane's own,
    // whose axes the arbitrary axis rule of DXF gives. Seen from above, the
    // plane maps onto the drawing by this transform (a mirror for a plane
    // seen from below, which is what mirroring in a CAD program leaves).
    Affine plane_to_drawing() const {
        const std::array<double, 3> n = unit_extrusion();
        if (n[0] == 0 && n[1] == 0 && n[2] > 0) return {};
        double ax[3];
        if (std::abs(n[0]) < 1.0 / 64 && std::abs(n[1]) < 1.0 / 64)
            ax[0] = n[2], ax[1] = 0, ax[2] = -n[0];  // world y × n
        else
            ax[0] = -n[1], ax[1] = n[0], ax[2] = 0;  // world z × n
        const double ax_len = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
        for (double& c : ax) c /= ax_len;
        const double ay[3] = {n[1] * ax[2] - n[2] * ax[1], n[2] * ax[0] - n[0] * ax[2], n[0] * ax[1] - n[1] * ax[0]};
        const double z = std::isfinite(elevation_) ? elevation_ : 0;
        return {ax[0], ax[1], ay[0], ay[1], z * n[0], z * n[1]};
    }

    void hand_on_planar(CadEntity e) {
        const Affine m = plane_to_drawing();
        if (m.identity() || transform_entity(e, m)) hand_on(std::move(e));
    }

    void dimension() {
        flush_pending();
        if (dimension_block_.empty()) return;
        if (leave_out(why_left_out())) return;
        BlockItem r;
        r.is_reference = true;
        r.block = upper(dimension_block_);
        r.attributes = current_attributes();
        if (block_) {
            block_->items.push_back(std::move(r));
            return;
        }
        if (paper_space_) return;
        place_reference(r, Placement{}, 0, true);
    }

    // An ARC_DIMENSION (libdxflib knows none).
    void arc_length_dimension() {
        flush_pending();
        if (leave_out(why_left_out())) return;
        const ArcDimensionPairs& d = arc_dimension_;
        const ArcDimensionShape shape = d.shape();
        if (shape.outcome == ArcDimensionShape::Outcome::incomplete && leave_out(CadLeftOut::damaged)) return;
        // One without an arc no dimension of the program shows.
        if (shape.outcome == ArcDimensionShape::Outcome::no_arc && leave_out(CadLeftOut::unshown)) return;
        CadEntity e;
        e.kind = CadEntityKind::arc_length_dimension;
        e.points = shape.points;
        const RawAttributes a{dxf_text(d.layer.empty() ? std::string("0") : d.layer), d.colour, d.colour24,
                              d.line_type, d.weight};
        hand_on(std::move(e), a, upper(d.block));
    }

    // ---- placing entities and references

    void resolve(const RawAttributes& a, const Placement& at, CadEntity& e) {
        const bool on_zero = a.layer.empty() || a.layer == "0";
        e.layer = (at.dimension || (on_zero && !at.layer.empty())) ? at.layer : a.layer;
        const auto layer = layers_.find(dxf_layer_key(e.layer));
        const LayerInfo none;
        const LayerInfo& info = layer == layers_.end() ? none : layer->second;
        // Names of one layer come in under one spelling: the table's, or else the first met.
        e.layer = layer == layers_.end() ? layer_spellings_.try_emplace(dxf_layer_key(e.layer), e.layer).first->second
                                         : info.name;
        if (a.colour24 >= 0)
            e.colour = true_colour(a.colour24);
        else if (a.colour == 0)
            e.colour = at.colour;
        else if (a.colour == 256 || a.colour < 0)
            e.colour = info.colour;
        else
            e.colour = aci_colour(a.colour);
        std::string lt = a.line_type;
        if (lt.empty() || lt == "BYLAYER") lt = info.line_type;
        if (lt == "BYBLOCK") {
            e.dash_class = at.dash;
        } else {
            const auto d = dash_classes_.find(lt);
            e.dash_class = d == dash_classes_.end() ? 0 : d->second;
        }
        if (a.weight == -2)
            e.line_weight = at.weight;
        else if (a.weight == -1)
            e.line_weight = info.weight;
        else
            e.line_weight = weight_mm(a.weight);
    }

    void place(CadEntity e, const RawAttributes& a, const Placement& at, const std::string& drawn_by, int depth) {
        if (e.kind == CadEntityKind::arc_length_dimension && !at.m.similar()) {
            // The transform makes an elliptic arc of the measured one, which
            // no dimension of the program measures: the file's drawing of
            // the dimension comes in, as every other dimension does.
            if (drawn_by.empty()) {
                tell(CadLeftOut::unshown);
                return;
            }
            BlockItem r;
            r.is_reference = true;
            r.block = drawn_by;
            r.attributes = a;
            place_reference(r, at, depth, true);
            return;
        }
        resolve(a, at, e);
        if (e.kind == CadEntityKind::polyline && !at.m.similar() && has_bulges(e)) {
            for (const CadEntity& piece : with_elliptic_arcs(e, at.m))
                if (walk_.entity) walk_.entity(piece);
            return;
        }
        if (!at.m.identity() && !transform_entity(e, at.m)) return;
        // A value read while memory ran out may be anything: nothing goes on then.
        AllocationWatch::check();
        if (walk_.entity) walk_.entity(e);
    }

    void place_reference(const BlockItem& r, const Placement& outer, int depth, bool dimension = false) {
        if (depth >= max_insert_depth || references_too_large_) return;
        if (depth == 0) {
            // What the reference will bring is counted before any of it is
            // placed: a file past the budget is refused before it costs.
            std::vector<const Block*> open;
            size_t work = 0;
            bool cut = false;
            const double cost = reference_cost(r, 0, open, work, cut);
            if (!(double(spent_) + cost <= double(dxf_reference_item_limit))) {
                references_too_large_ = true;
                return;
            }
            spent_ += size_t(cost);
        }
        const auto it = blocks_.find(r.block);
        if (it == blocks_.end()) return;
        const Block& block = it->second;
        // A block that holds a reference to itself (at any depth) is left out
        // where it comes back, as CAD programs refuse such a block.
        if (std::find(open_blocks_.begin(), open_blocks_.end(), &block) != open_blocks_.end()) return;
        open_blocks_.push_back(&block);
        // the reference's own attributes, resolved where it stands, are what by-block entities take
        CadEntity self;
        resolve(r.attributes, outer, self);
        Placement inner;
        inner.layer = self.layer;
        inner.colour = self.colour;
        inner.dash = self.dash_class;
        inner.weight = self.line_weight;
        inner.dimension = dimension || outer.dimension;
        const int columns = std::min(r.columns, max_array_copies);
        const int rows = std::min(r.rows, std::max(1, max_array_copies / columns));
        const Affine to_base{1, 0, 0, 1, -block.base.x, -block.base.y};
        for (int row = 0; row < rows && !references_too_large_; ++row) {
            for (int column = 0; column < columns && !references_too_large_; ++column) {
                Affine local = dimension ? to_base : to_base.then(Affine{1, 0, 0, 1, column * r.column_spacing, row * r.row_spacing});
                if (!dimension) local = local.then(r.transform);
                inner.m = local.then(outer.m);
                for (const BlockItem& item : block.items) {
                    if (item.left_out)
                        tell(*item.left_out);
                    else if (item.is_reference)
                        place_reference(item, inner, depth + 1, false);
                    else
                        place(item.entity, item.attributes, inner, item.block, depth + 1);
                }
            }
        }
        open_blocks_.pop_back();
    }

    // What one entity brings into the drawing: an object and its vertices.
    static double entity_cost(const CadEntity& e) {
        double n = 1 + double(e.points.size()) + double(e.vertices.size());
        for (const std::vector<CadVertex>& loop : e.loops) n += double(loop.size());
        return n;
    }

    // What placing a reference creates, by the rules place_reference walks
    // by: each copy counts, and so does each entity with its vertices and
    // each nested reference with what it brings. `cut` tells that a block
    // was left out because it was open (a cycle) or too deep, so that the
    // cost depends on the way there and is not kept for other ways. `work`
    // counts the items looked at; past the budget the answer is "too much".
    double reference_cost(const BlockItem& r, int depth, std::vector<const Block*>& open, size_t& work, bool& cut) {
        if (depth >= max_insert_depth) {
            cut = true;
            return 0;
        }
        const auto it = blocks_.find(r.block);
        if (it == blocks_.end()) return 0;
        const Block& block = it->second;
        if (std::find(open.begin(), open.end(), &block) != open.end()) {
            cut = true;
            return 0;
        }
        const int columns = std::min(r.columns, max_array_copies);
        const int rows = std::min(r.rows, std::max(1, max_array_copies / columns));
        const double copies = double(columns) * double(rows);
        double per_copy = 0;
        if (const auto known = block_costs_.find(&block); known != block_costs_.end()) {
            per_copy = known->second;
        } else {
            bool inner_cut = false;
            open.push_back(&block);
            for (const BlockItem& item : block.items) {
                if (++work > dxf_reference_item_limit) {
                    per_copy = std::numeric_limits<double>::infinity();
                    break;
                }
                per_copy += item.is_reference ? 1 + reference_cost(item, depth + 1, open, work, inner_cut)
                                              : entity_cost(item.entity);
                // An arc-length dimension may come in as the block that draws it.
                if (!item.is_reference && !item.block.empty()) {
                    BlockItem drawing;
                    drawing.block = item.block;
                    per_copy += 1 + reference_cost(drawing, depth + 1, open, work, inner_cut);
                }
            }
            open.pop_back();
            if (inner_cut)
                cut = true;
            else
                block_costs_[&block] = per_copy;
        }
        return copies * (1 + per_copy);
    }

    // Why a spline is left out whose curve is not the one its own data
    // define: damaged data, or a degree beyond those drawn.
    static std::optional<CadLeftOut> left_out_for(SplineFault fault) {
        switch (fault) {
            case SplineFault::damaged: return CadLeftOut::damaged;
            case SplineFault::too_high: return CadLeftOut::unshown;
            case SplineFault::none: break;
        }
        return std::nullopt;
    }

    // Why the entity ending now is left out: the file ends inside it, or a
    // value of it is no number (or infinite); nothing when it is whole.
    std::optional<CadLeftOut> why_left_out() const {
        if (cut_) return CadLeftOut::cut_short;
        if (unreadable_) return CadLeftOut::unreadable;
        return std::nullopt;
    }
    // An entity left out is told rather than made (true then); inside a
    // block definition it is kept as such and told wherever the block goes.
    // Paper space is no part of the import, whatever its entities hold.
    bool leave_out(std::optional<CadLeftOut> why) {
        if (!why) return false;
        if (block_) {
            BlockItem item;
            item.left_out = why;
            block_->items.push_back(std::move(item));
        } else if (!paper_space_) {
            tell(*why);
        }
        return true;
    }
    void tell(CadLeftOut why) const {
        if (walk_.left_out) walk_.left_out(why);
    }

    const CadWalk& walk_;
    std::string type_;
    bool unreadable_ = false;  // the entity being read holds a value that is no number
    bool cut_ = false;         // the file ended
    std::optional<CadLeftOut> polyline_why_, spline_why_, hatch_why_;
    std::string dimension_block_;
    bool paper_space_ = false;
    HatchBoundary hatch_boundary_;
    std::map<std::string, LayerInfo> layers_;  // by dxf_layer_key
    std::map<std::string, std::string> layer_spellings_;  // of layers the table lacks, by dxf_layer_key
    std::string layer_name_, table_name_;  // the entity's layer and a table entry's name as the file spells them
    std::map<std::string, uint8_t> dash_classes_;
    struct TextStyle {
        std::string font;
        double fixed_height = 0;  // 0: none
    };
    std::map<std::string, TextStyle> styles_;
    std::vector<double> dashes_;
    std::map<std::string, Block> blocks_;
    Block* block_ = nullptr;
    std::vector<const Block*> open_blocks_;  // the references being resolved, outermost first
    size_t spent_ = 0;  // what the references placed so far have brought
    std::map<const Block*, double> block_costs_;  // per copy, for blocks whose cost holds on every way
    bool references_too_large_ = false;
    std::optional<CadEntity> polyline_, spline_, hatch_entity_;
    RawAttributes polyline_attributes_, spline_attributes_, hatch_attributes_;
    int polyline_expected_ = 0;
    DxfSplineData spline_data_;
    std::optional<TPointD> spline_start_tangent_, spline_end_tangent_;  // as the SPLINE's pairs give them
    ArcDimensionPairs arc_dimension_;
    void spline_pair(int code, const std::string& value);
    std::string mtext_;
    double mtext_rotation_ = 0;  // degrees, as the file gives it
    double extrusion_[3] = {0, 0, 1};  // of the entity being read
    double elevation_ = 0;
    bool elevation_seen_ = false;
    bool embedded_object_ = false;
    std::string embedded_text_;
    static constexpr size_t max_embedded_text = 1 << 20;
    TextLayoutCodes text_layout_;
    Affine polyline_plane_, hatch_plane_;
};

void DxfAdapter::pair(int code, const std::string& value) {
    if (real_code(code) && !finite_real(value)) unreadable_ = true;
    if (code == 67 && type_ != "HATCH") paper_space_ = value.find('1') != std::string::npos;
    if (code == 8) layer_name_ = value;
    if (type_ == "LAYER" && code == 2) table_name_ = value;
    if (code == 2 || code == 8) {
        // Names come with their blanks, which tell layers apart; a block's are left out.
        if ((type_ == "DIMENSION" || type_ == "ARC_DIMENSION") && code == 2) {
            dimension_block_ = value;
            trim(dimension_block_);
            arc_dimension_.block = dimension_block_;
        }
        if (type_ == "ARC_DIMENSION" && code == 8) arc_dimension_.layer = value;
        return;
    }
    if (type_ == "MTEXT" && code == 50) mtext_rotation_ = std::atof(value.c_str());
    if (code == 100) text_layout_.attribute_part = value == "AcDbAttribute" || value == "AcDbAttributeDefinition";
    if ((code == 71 || code == 72) && !text_layout_.attribute_part)
        (code == 71 ? text_layout_.flags : text_layout_.horizontal) = std::atoi(value.c_str());
    if (code >= 210 && code <= 230 && code % 10 == 0) {
        const double v = std::atof(value.c_str());
        extrusion_[(code - 210) / 10] = std::isfinite(v) ? v : 0;
    }
    // The plane's height: a light-weight polyline's own, else the first point's.
    if (code == 38 || (code == 30 && !elevation_seen_)) {
        elevation_ = std::atof(value.c_str());
        elevation_seen_ = true;
    }
    if (type_ == "SPLINE") spline_pair(code, value);
    if (type_ == "ARC_DIMENSION") arc_dimension_.pair(code, value);
    if (type_ != "HATCH") return;
    if (code == 67) paper_space_ = value.find('1') != std::string::npos;
    hatch_boundary_.pair(code, value);
}

void DxfAdapter::spline_pair(int code, const std::string& value) {
    const double v = std::atof(value.c_str());
    if (!std::isfinite(v)) return;
    if (code == 12) spline_start_tangent_ = TPointD{v, 0};
    if (code == 22 && spline_start_tangent_) spline_start_tangent_->y = v;
    if (code == 13) spline_end_tangent_ = TPointD{v, 0};
    if (code == 23 && spline_end_tangent_) spline_end_tangent_->y = v;
}

// One code and value pair handed to libdxflib's own pair reader, which
// keeps the pair in its members for every handler.
class PairBuffer : public std::streambuf {
public:
    void set(int code, const std::string& value) {
        text_ = std::to_string(code);
        text_ += '\n';
        text_ += value;
        text_ += '\n';
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

private:
    std::string text_;
};

// One line without its end; false at the end of the stream.
bool read_line(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// One code and value pair of the file.
struct DxfPair {
    int code = 0;
    std::string value;
};

// The entities whose count of points libdxflib allocates for as soon as it
// reads it: light-weight polylines (90), splines (72 knots, 73 control
// points, 74 fit points) and leaders (76).
bool counts_its_points(const std::string& type) {
    return type == "LWPOLYLINE" || type == "SPLINE" || type == "LEADER";
}

// Each count of an entity's pairs cut to the pairs that carry what it counts.
void cap_point_counts(const std::string& type, std::vector<DxfPair>& entity) {
    size_t first_x = 0, second_x = 0, knots = 0;  // codes 10, 11, 40
    for (const DxfPair& p : entity) {
        first_x += p.code == 10;
        second_x += p.code == 11;
        knots += p.code == 40;
    }
    const auto cap = [](std::string& value, size_t present) {
        const long declared = std::strtol(value.c_str(), nullptr, 10);
        if (declared > 0 && size_t(declared) > present) value = std::to_string(present);
    };
    for (DxfPair& p : entity) {
        if (type == "LWPOLYLINE" && p.code == 90) cap(p.value, first_x);
        if (type == "LEADER" && p.code == 76) cap(p.value, first_x);
        if (type == "SPLINE" && p.code == 72) cap(p.value, knots);
        if (type == "SPLINE" && p.code == 73) cap(p.value, first_x);
        if (type == "SPLINE" && p.code == 74) cap(p.value, second_x);
    }
}

}  // namespace

CadLoad read_dxf_stream(std::istream& in, size_t size, const CadWalk& walk, std::string& error) {
    const AllocationWatch watch;
    DxfAdapter adapter(walk);
    DL_Dxf dxf;
    PairBuffer pair_buffer;
    std::istream pair_stream(&pair_buffer);
    const auto feed = [&](int code, const std::string& v) {
        pair_buffer.set(code, v);
        pair_stream.clear();
        dxf.readDxfGroups(pair_stream, &adapter);
        AllocationWatch::check();
    };
    // libdxflib's parser leaves the kind of the entity it is in unset when
    // it is made: the file's first pair of code 0 would end an entity of
    // whatever kind its memory happened to hold (now and then a line of
    // zeros on layer "0"). One pair of code 0 handed to a creation adapter
    // that takes nothing starts it outside any entity.
    {
        DL_CreationAdapter nothing;
        pair_buffer.set(0, "ENDSEC");
        dxf.readDxfGroups(pair_stream, &nothing);
    }
    // The next pair of the file: false at its end or at a defect (error set).
    std::string code_line;
    size_t pairs = 0;
    bool stopped = false;
    const auto next_pair = [&](DxfPair& pair) {
        const bool got = read_line(in, code_line);
        AllocationWatch::check();
        if (!got) return false;
        trim(code_line);
        if (code_line.empty() && in.eof()) return false;
        char* end = nullptr;
        const long code = std::strtol(code_line.c_str(), &end, 10);
        if (end == code_line.c_str() || *end != '\0' || code < 0 || code > 1071) {
            error = "Die DXF-Datei ist beschädigt (Gruppencode \"" + code_line.substr(0, 20) + "\").";
            return false;
        }
        const bool got_value = read_line(in, pair.value);
        AllocationWatch::check();
        if (!got_value) return false;
        pair.code = int(code);
        // Texts and names (2, 8) keep their blanks.
        if (code != 1 && code != 2 && code != 3 && code != 8) trim(pair.value);
        if (++pairs % 4096 == 0 && walk.progress) {
            const std::streamoff at = in.tellg();
            stopped = !walk.progress(at < 0 ? size : size_t(at), size);
        }
        return true;
    };
    // An embedded object (101) repeats codes of its entity up to the next
    // entity: libdxflib and the adapter see none of them.
    bool embedded = false;
    bool ends = false;  // the pair that ends the file came
    const auto take = [&](const DxfPair& pair) {
        if (pair.code == 0) {
            ends = ends || pair.value == "EOF";
            embedded = false;
            adapter.end_entity();
            feed(0, pair.value);
            adapter.begin_entity(pair.value);
        } else if (pair.code == 101 || embedded) {
            if (!embedded) adapter.begin_embedded_object();
            else adapter.embedded_pair(pair.code, pair.value);
            embedded = true;
        } else {
            adapter.pair(pair.code, pair.value);
            feed(pair.code, pair.value);
        }
    };
    bool any = false;
    try {
        DxfPair pair;
        bool have = next_pair(pair);
        std::vector<DxfPair> entity;
        while (have && error.empty()) {
            any = true;
            take(pair);
            if (pair.code == 0 && counts_its_points(pair.value)) {
                // libdxflib makes room for as many points as the entity's
                // count says before any arrives: the count is cut to the
                // points that follow, read ahead up to the next entity.
                const std::string type = pair.value;
                entity.clear();
                while ((have = next_pair(pair)) && pair.code != 0 && !stopped) entity.push_back(pair);
                cap_point_counts(type, entity);
                for (const DxfPair& p : entity) {
                    take(p);
                    if (adapter.references_too_large()) break;
                }
            } else {
                have = next_pair(pair);
            }
            if (adapter.references_too_large()) {
                error = msg_dxf_references_too_large;
                return CadLoad::unreadable;
            }
            if (stopped) return CadLoad::stopped;
        }
        if (!error.empty()) return CadLoad::unreadable;
        // Cut off: the entity the file ends in is told as left out, not
        // made of the pairs that came (libdxflib would take the rest as 0).
        if (!ends) adapter.file_ends();
        feed(0, "EOF");
        adapter.finish();
        AllocationWatch::check();
        if (adapter.references_too_large()) {
            error = msg_dxf_references_too_large;
            return CadLoad::unreadable;
        }
    } catch (const std::bad_alloc&) {
        // Not the file's fault: the import says that memory ran out.
        throw;
    } catch (const std::exception&) {
        error = "Die DXF-Datei konnte nicht gelesen werden.";
        return CadLoad::unreadable;
    }
    if (!any) {
        error = "Die Datei enthält keine DXF-Zeichnung.";
        return CadLoad::unreadable;
    }
    if (walk.progress) walk.progress(size, size);
    return ends ? CadLoad::read : CadLoad::incomplete;
}

CadLoad read_dxf_file(const std::string& path, const CadWalk& walk, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Die Datei kann nicht geöffnet werden.";
        return CadLoad::unreadable;
    }
    char head[22] = {};
    in.read(head, sizeof head);
    if (std::string_view(head, size_t(in.gcount())).rfind("AutoCAD Binary DXF", 0) == 0) {
        error = "Binäre DXF-Dateien können nicht gelesen werden; bitte als ASCII-DXF speichern.";
        return CadLoad::unreadable;
    }
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0);
    return read_dxf_stream(in, size < 0 ? 0 : size_t(size), walk, error);
}

bool looks_like_dxf(std::string_view head) {
    if (head.rfind("AutoCAD Binary DXF", 0) == 0) return true;
    if (head.rfind("\xEF\xBB\xBF", 0) == 0) head.remove_prefix(3);
    const auto next_line = [&head]() -> std::optional<std::string_view> {
        const size_t end = head.find('\n');
        // A line cut off by the end of the head cannot be judged.
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view line = head.substr(0, end);
        head.remove_prefix(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
        return line;
    };
    // Comments (group 999) may come first; the first other pair opens a section.
    for (int pair = 0; pair < 64; ++pair) {
        const std::optional<std::string_view> code = next_line();
        const std::optional<std::string_view> value = next_line();
        if (!code || !value) return false;
        if (*code == "999") continue;
        return *code == "0" && *value == "SECTION";
    }
    return false;
}

}  // namespace zk
