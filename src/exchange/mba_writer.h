#pragma once
// Writing the drawing as an MBA text file in the restricted form a DXF
// converter is given: lines, polylines, full circles and texts only.
// Arcs, ellipses, splines and Bezier curves are flattened into polylines,
// dimensions resolved into their lines, arcs and texts, colours written as
// they are drawn, a wall's outline lines as lines; pictures, group markers,
// wall construction and hatch lines, gradient areas and metafiles give no
// records. Coordinates are written relative to
// the sheet's top-left corner; the drawing itself is never moved.
//
//   MbaExportScope     the whole drawing, the current layer or the current sub-layer
//   MbaWriter          one run: header, layer entries, objects, "Z", and the record
//                      writers the dimension export shares
//   encode_mba         the file's bytes
//   write_mba_file     the file, written whole or not at all; false after the message

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/dimension_export.h"
#include "exchange/mba_text.h"
#include "model/store/records.h"

namespace zk {

enum class MbaExportScope : uint8_t { whole_drawing, current_layer, current_sub_layer };

class MbaWriter : public MbaRecordSink {
public:
    explicit MbaWriter(MbaExportScope scope, bool utf8 = false);

    // Everything from "MB" to "Z"; the number of objects that could not be
    // written (each was reported with its kind's message).
    int write_all();
    const std::string& bytes() const { return out_.bytes; }

    // ---- the record writers (drawing-space coordinates, written sheet-relative)
    void write_mba_line(uint8_t pen, double x1, double y1, double x2, double y2) override;
    void write_mba_text(const std::string& text, const std::string& font_name, double x, double y, double height,
                        double angle) override;
    void write_mba_arc(uint8_t pen, bool filled, double cx, double cy, double rx, double ry, double start,
                       double end, double rotation) override;
    // The position being written (for the messages of the dimension export).
    int32_t position() const override { return position_; }

private:
    void write_header();
    void mark_used_layers();
    void write_layer_entries();
    void write_settings();
    bool write_object(int32_t p);
    void write_point_buffer(int n);
    // "P" when the pen changed; "S" with the object's style unless the marker is 0 (it is then).
    void write_pen_and_style_marker(uint8_t pen);
    bool write_sampled_curve(int32_t p, bool bezier);
    bool write_single_line_text(int32_t p);
    bool write_flowing_text(int32_t p);
    // A flowing text's line ends its paragraph with a CR, which the file
    // does not write; a one-line text's CRs are its own characters.
    void write_text_line(std::string line, std::string style, bool own_carriage_returns = false);
    void move_anchor(double& x, double& y, double height, double angle) const;
    uint8_t written_layer(uint8_t layer) const;
    uint8_t written_sub_layer(uint8_t layer, uint8_t sub_layer) const;
    // Sheet-relative, to the four decimals written, kept inside the range.
    double sx(double x) const { return four_decimals_inside(x, origin_x_); }
    double sy(double y) const { return four_decimals_inside(y, origin_y_); }

    MbaExportScope scope_;
    MbaText out_;
    double origin_x_, origin_y_;
    int32_t position_ = 0;
    int64_t last_colour_ = -1;
    int last_pen_ = 127;
    int last_style_marker_ = 127;
    int8_t object_style_ = 1;  // the line style of the object being written
    int last_layer_ = 0, last_sub_layer_ = 0;
    std::array<bool, 65> layer_used_{};
    std::array<std::array<bool, 65>, 65> sub_layer_used_{};
    std::vector<TPointD> curve_points_;  // the curve being written, as the file holds it
};

// utf8: text lines in UTF-8, for the DXF converter in memory (see MbaLines).
std::string encode_mba(MbaExportScope scope, int& failed_objects, bool utf8 = false);
bool write_mba_file(const std::string& path, MbaExportScope scope = MbaExportScope::whole_drawing);

}  // namespace zk
