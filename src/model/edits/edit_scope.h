#pragma once
// One edit command, start to end. Every command that changes the drawing
// opens an EditScope first: it opens the undo step (keeping copies of the
// selection when the command edits objects in place) and, when it closes,
// marks the drawing modified, counts the change and asks for one redraw.
// Besides the file reader and writer (loading and saving) and the document
// commands (new, open, close), nothing else writes drawing_modified or
// store_change_count.
// A command that finds it has nothing to do calls abandon(): the step is
// taken back and the drawing stays unmodified. A command that fails with an
// exception (memory that ran out, most often) is abandoned the same way as
// the exception passes: the drawing stands as it stood before the command.
//
//   EditScope scope(EditKind::in_place);   // move, rotate, attribute edits ...
//   ... change the selected objects ...
//   // closing: drawing_modified, store_change_count, redraw
//
// A scope that closes because of an exception marks nothing: the half-done
// step is left to the emergency path. An allocation refused while the step
// was under way and let through on the memory reserve (platform/large_block.h)
// takes the step back the same way.
// A command that changes the drawing's tables (the layer table, the sheet's
// size, scale or unit) opens its scope with Tables::kept before it changes
// them: its step then holds them beside the objects (model/edits/step_tables.h),
// a step is opened even where no object is concerned, and a command taken
// back leaves the tables as they were.
//
// A step of its own that would leave an object beyond the drawing's range
// (which no file could carry back) is taken back as the scope closes, with
// the message; a command that wants to know calls kept_inside_drawing_range()
// before it returns.

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "model/edits/step_tables.h"
#include "model/store/records.h"
#include "platform/large_block.h"

namespace zk {

enum class EditKind {
    in_place,     // the selection is edited where it stands: copies kept for undo
    new_objects,  // objects are only added or removed in the new step
    history,      // undo and redo: no step opened, only step bytes change
    // No step of its own: the change is one the history does not keep
    // (fixing objects), or it joins the step already open (a symbol dragged
    // right after its insertion, one edit of an attribute batch).
    no_step,
};

// Whether the command changes the drawing's tables besides objects.
enum class Tables : uint8_t { untouched, kept };

// What the scope gathers from the selection before the command acts. No
// command changes, deletes or copies an object on a protected layer or
// sub-layer, nor any part of a group that holds one, or one on a layer or
// sub-layer the display leaves out, at any depth, whatever selected it: the
// selection lets go of them as the scope opens
// (model/selection/closed_objects.h), and with nothing left no step opens
// (abandoned()). A command that finds its objects otherwise (a frame, a
// search over the drawing) asks for the closed positions itself
// (model/selection/picking.h).
enum class Gather : uint8_t {
    by_kind,    // an edit in place gathers the selection; a command that only adds objects does not
    selection,  // the selection, whatever the kind: Delete, copies, group and ungroup, a move to a layer
};

// Steps taken back because their command failed or met a shortage of
// memory, counted since the start: the command's end tells the user that
// its change did not stay.
unsigned long edit_steps_taken_back() noexcept;

class EditScope {
public:
    explicit EditScope(EditKind kind, bool redraw = true, Tables tables = Tables::untouched,
                       Gather gather = Gather::by_kind);
    ~EditScope();
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

    // Nothing was changed after all: the step goes, the drawing stays as it was.
    void abandon();
    // The redraw at the end is left to the caller (it paints only what changed).
    void skip_redraw() { redraw_ = false; }
    bool abandoned() const { return abandoned_; }
    // Whether what the step made or changed lies inside the drawing's range;
    // if not, the step is abandoned here and the user told why.
    bool kept_inside_drawing_range();
    // The command keeps its objects inside the range itself (a reader that
    // leaves out and reports, an import placed after its step).
    void range_kept_by_caller() { range_checked_ = false; }

private:
    void take_back_failed_edit() noexcept;
    // The step goes whole, the selection and grips as they were, redrawn.
    void take_back_whole_step();

    const EditKind kind_;
    bool redraw_;
    bool abandoned_ = false;
    bool range_checked_ = true;
    int32_t appended_after_ = -1;  // new_objects: the object count when the step opened
    int8_t step_ = 0;              // the step this scope opened (0: none)
    uint8_t modified_before_;
    int uncaught_ = std::uncaught_exceptions();
    unsigned long shortages_at_open_ = memory_shortages_covered();  // refusals let through when it opened
    // The grips an edit in place turns or mirrors along with the objects,
    // as they stood: a step taken back for the range puts them back too.
    std::optional<std::vector<TPointD>> grips_before_;
    std::optional<TablesKept> tables_;
};

}  // namespace zk
