#pragma once
// The drawing's tables that an undo step holds beside its objects: the layer
// table (each layer's name, scale, visibility, protection, active sub-layer,
// sub-layer display mode, and its sub-layers with their names, visibility
// and protection), the current layer and sub-layer, and the sheet (size,
// origin, scale, unit). The objects of the history keep the layer numbers of
// the table their step stood in: undo puts back what the step changed of the
// tables as it stood before the step, redo as it stood after, so every object
// comes back on the layer it was drawn on.
//
// A command that changes the tables keeps them from before its change, with
// a TablesKept or an EditScope opened with Tables::kept; the step it opened
// then holds the change. A command that ends without a step of its own (it
// changed nothing after all, it failed, it was abandoned) leaves the tables
// as they were.
//
//   LayerSlot, TablesHead, DrawingTables     the tables as they stand
//   take_drawing_tables, put_drawing_tables  a copy of them from `state`, and back
//   TablesKept                               one command's change, held by the step it opened
//   the history's side, called by model/edits/undo.cpp:
//     tables_step_begun, tables_steps_forgotten, tables_step_abandoned,
//     tables_step_undone, tables_step_redone, forget_table_changes
//   tables_step_taken_back                   the step under way at an unexpected end: the tables before it
//   table_changes_held                       how many steps hold a change (tests)

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "model/state/state.h"

namespace zk {

// One layer's entry of the layer table with its sub-layers.
struct LayerSlot {
    std::string name;
    double scale = 0;
    uint8_t visible = 0;
    uint8_t active_sub_layer = 0;
    uint8_t sub_layer_display_mode = 0;
    std::array<uint8_t, sub_layer_count + 1> protect{};  // [0] the layer's own, [s] its sub-layer s
    std::array<uint8_t, sub_layer_count + 1> sub_visible{};
    std::array<std::string, sub_layer_count + 1> sub_names{};
    bool operator==(const LayerSlot&) const = default;
};

// What the tables hold besides the layers' entries.
struct TablesHead {
    uint8_t current_layer = 0;
    uint8_t current_sub_layer = 0;
    int32_t sheet_width = 0, sheet_height = 0, sheet_origin_x = 0, sheet_origin_y = 0;
    double drawing_scale = 0;
    uint8_t display_unit = 0;
    double display_unit_factor = 0;
    std::string display_unit_name;
    bool operator==(const TablesHead&) const = default;
};

struct DrawingTables {
    TablesHead head;
    std::array<LayerSlot, layer_count + 1> layers{};  // 1..64; 0 unused
};

DrawingTables take_drawing_tables();
void put_drawing_tables(const DrawingTables& tables);

class TablesKept {
public:
    // The tables as they stand now.
    TablesKept();
    // hold(), unless it ran already.
    ~TablesKept();
    TablesKept(const TablesKept&) = delete;
    TablesKept& operator=(const TablesKept&) = delete;

    // What changed since is held by the step opened since (the current and
    // newest one); without such a step the tables go back as they were.
    void hold();
    // The tables as they stood when kept; nothing is held.
    void put_back();

private:
    friend void tables_step_taken_back(int8_t step);

    std::unique_ptr<DrawingTables> before_;
    uint64_t taken_;  // the number of steps begun when the tables were kept
    uint64_t image_;  // this image's serial: an outer command's is older than an inner one's
    bool done_ = false;
    // The images kept and not yet held or put back, as a list: the end of
    // the program may come before their commands end.
    TablesKept* older_ = nullptr;
    TablesKept* newer_ = nullptr;
};

// ---- the history's side
// Step `step` was begun: the changes held by it and every later step go
// (they belonged to steps undone or forgotten).
void tables_step_begun(int8_t step);
// The oldest `count` steps are forgotten; the later ones move down by count.
void tables_steps_forgotten(int count);
// Step `step` is taken back and forgotten: the tables go back as before it.
void tables_step_abandoned(int8_t step);
// Step `step` was undone (redone): the tables go back to before (after) it.
void tables_step_undone(int8_t step);
void tables_step_redone(int8_t step);
// Step `step`, under way when the program ends unexpectedly, is taken back
// with its objects (model/store/integrity.h): the tables go back as they
// stood before it, both what the step holds already and what the command
// that opened it has changed and not yet handed to it (the tables it kept
// before the step began). A change held by an earlier, finished step stays.
void tables_step_taken_back(int8_t step);
// A fresh history: no step holds a change.
void forget_table_changes();
int table_changes_held();

}  // namespace zk
