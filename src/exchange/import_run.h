#pragma once
// What every reader of a foreign drawing format shares: one run over a file
// that brings objects into the drawing, opening or merging.
//
// An ImportRun holds the attributes and dimension settings the file's records
// set for the objects after them, apart from the window's; it shows progress
// and asks the load-abort question; it opens the one undo step of the import
// as an EditScope (a fresh history when opening, a new step on top of the user's
// when merging); it stamps each new object with that step; it keeps the group
// depth and closes groups left open at the end, measuring their boxes at zoom
// 1 and origin (0, 0) (unit_view), so that they do not depend on the
// window's view.
//
// A merge brings objects only: the drawing's sheet, units, scale, pens and
// layer names stay, and a layer or sub-layer the drawing has not named takes
// the file's name.
//
//   ImportRun                    the frame of one reading
//   ImportOutcome                read, damaged (partly read), not_this_format, discarded
//   read_import_file             a reader on the bytes of a file
//   place_sheet                  sheet size, sheet and user origins, grid origin, view origin
//   name_layer, name_sub_layer   layer names as opening or merging sets them
//   flowing_text_box_width       the measured box width of a new flowing text
//   take_out_carriage_returns    what a flowing text's line cannot hold of a file's text
//   carriage_returns_text        the sentence that says how many texts lost it
//   load_picture_file            a picture file as PNG data (PNG or Windows bitmap)

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/drawing_range.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/settings/dimension_settings.h"
#include "model/state/state.h"
#include "model/store/records.h"
#include "platform/message.h"

namespace zk {

// The message of a file that is no file of the format (or cannot be opened).
inline constexpr const char* msg_not_a_drawing = "Datei enthält keine gültige Zeichnung oder ist defekt!";
// The message of a file that ends before the drawing it holds does.
inline constexpr const char* msg_file_incomplete =
    "Die Datei ist unvollständig: Sie endet, bevor die Zeichnung zu Ende ist. Importiert wurde, was bis dahin "
    "lesbar war.";

// A flowing text's line holds no carriage return (CR) of its own: in the
// text-line buffer a CR ends a paragraph, and the creator takes one out. The
// readers that bring a file's text in as a flowing text take them out first
// and say how many texts lost one.
std::string carriage_returns_text(int32_t texts);

enum class ImportOutcome : uint8_t {
    read,             // the whole file was read
    damaged,          // a defect stopped the reading; what came before it stays (message shown)
    not_this_format,  // the file is no file of the format; nothing changed (message shown)
    discarded,        // the user chose to discard everything read
};

class ImportRun {
public:
    // status: the text of the status panel while reading.
    explicit ImportRun(const std::string& status);
    ~ImportRun();
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    bool merging() const { return merging_; }

    // What the next object takes: the window's current attributes and
    // dimension settings at the start, changed by the file's records.
    NewObjectAttributes attributes = current_object_attributes();
    TVermassOpt dimension_settings = state.attributes.dimension_settings;

    // Opens the import's undo step; from here on objects may be created.
    void begin_objects();
    // The position of the run's first object (set once its step is open).
    int32_t first_new() const { return first_new_; }
    bool objects_begun() const { return scope_.has_value(); }

    // A created object (position > 0) gets the import's step; 0 is ignored.
    void stamp(int32_t position);

    // Shows the progress of `position` within `size` bytes when it changed,
    // lets the window handle its messages and asks the load-abort question
    // when Esc is down.
    void progress(size_t position, size_t size);
    // An abort was chosen: the reading stops at the next record outside groups.
    bool abort_chosen() const { return state.ops.load_discard_rest || state.ops.load_discard_all; }
    bool stop_now() const { return abort_chosen() && depth_ == 0; }

    // ---- groups
    // A group start at the end with this box and name, on the layers of
    // `attributes`; the depth grows.
    int32_t group_start(const TBox& box, const std::string& name);
    // A group end; with recompute_box the group's box is made from its
    // members. 0 when no group is open (nothing is inserted).
    int32_t group_end(bool recompute_box);
    int32_t depth() const { return depth_; }
    // Closes every group still open (after a defect or an abort too).
    void close_open_groups();

    // ---- the end
    // Takes back everything created in this run (the user discarded it).
    void discard_objects();
    // The end of a reading: what was read taken back when the user chose to
    // discard everything; otherwise groups left open closed, the layers in
    // use named and, after a defect, load_failed set and the message shown.
    ImportOutcome finish(bool defect, const std::string& defect_message,
                         MessageKind kind = MessageKind::Error);

    // The current layer and sub-layer in force once the run ends (the
    // reader's header may name others than those before it).
    void keep_layers(uint8_t layer, uint8_t sub_layer);

    // A layer or sub-layer that objects of this run lie on but that has no
    // name gets "Ebene n" / "Unterebene n" and is shown: nothing read ends up
    // where the layer lists cannot reach it. Such a layer moves down to the
    // lowest number without a name, its objects with it, so that no gap
    // opens in the named layers (and sub-layers) that a drawing file would
    // close and so move objects to other layers.
    void name_layers_in_use();

private:
    void measure_new_objects();

    bool merging_;
    std::optional<EditScope> scope_;
    bool discarded_ = false;
    int32_t depth_ = 0;
    // The boxes of the open groups, and the last position whose extent went
    // into them: the objects after it are measured at the next group marker,
    // when the records that made them have set them up whole.
    GroupBoxes group_boxes_;
    int32_t measured_up_to_ = 0;
    int32_t first_new_ = 0;
    int last_percent_ = -1;

    // The current layer and sub-layer once the run ends.
    uint8_t layer_after_, sub_layer_after_;
    std::string saved_group_name_;
    std::string saved_measure_text_;
    // Held for the whole run, given back however it ends.
    const OperationFlag file_io_active_{state.ops.file_io_active};
    const OperationFlag file_reading_{state.ops.file_reading};
    const OperationFlag loading_objects_{state.ops.loading_objects};
};

// Runs read on the file's bytes, with the file's folder; a file that cannot
// be opened gives the message of a file that is no drawing.
ImportOutcome read_import_file(const std::string& path,
                               const std::function<ImportOutcome(std::string_view bytes, const std::string& folder)>& read);

// Sheet of this size, centred in the drawing space; the user origin 20 mm in
// from the sheet's left and bottom edges, the grid origin on it, the view
// origin at 0, 0. Sizes are brought into 1..32767 mm.
void place_sheet(int64_t width, int64_t height);

// Layer l (1..64) gets this name when opening, and when merging only while
// the drawing has not named it. True when the name was taken.
bool name_layer(int l, const std::string& name, bool merging);
bool name_sub_layer(int l, int s, const std::string& name, bool merging);

// The box width a flowing text gets after creation: the widest of its lines
// 1..n in the shared text-line buffer, measured with the font size
// round(height × font_factor × 100) at the angle rounded to whole degrees,
// then round(round(widest × stretch) / 100).
int32_t flowing_text_box_width(int n, const std::string& font_name, double height, double angle,
                               double font_factor, double stretch = 1.0);

// Takes every CR out of a line a flowing text is to hold, the style digit
// of each with it (one per character) when `styles` is given; a CR that
// ends the line stays where it marks the end of a paragraph
// (paragraph_end). True when a CR was taken out.
bool take_out_carriage_returns(std::string& line, std::string* styles, bool paragraph_end);

// The picture of a file as PNG data: PNG files as they are, any other
// picture re-encoded. Empty when the file cannot be read or is no picture.
std::string load_picture_file(const std::string& path);

// A coordinate or length of a record that the drawing can hold: one beyond
// the drawing's range marks a damaged file or a record left out.
inline bool usable_coordinate(double v) { return inside_drawing_range(v); }

}  // namespace zk
