// The spatial index against the full walk: random creations, edits, undos,
// redos, deletions, reorderings and loads, and after each batch picks,
// window selections and arc searches answered with and without the index.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "edit_fixtures.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/drawing_order.h"
#include "model/edits/edit_scope.h"
#include "model/edits/transform_edits.h"
#include "model/geometry/view_transform.h"
#include "model/selection/searches.h"
#include "model/selection/selection.h"
#include "model/store/accessors.h"
#include "model/store/groups.h"
#include "model/store/store_check.h"
#include "model/store/spatial_index.h"
#include "platform/diagnostics.h"
#include "platform/qt_canvas.h"
#include "render/renderer.h"
#include "render_pass.h"
#include "tools/snapping/snap_engine.h"
#include "view_lines.h"

namespace zk::test {
namespace {

// What a question leaves behind: its result and every flag it may set.
struct Outcome {
    // The direct answer of the question: for the searches the position they found, and a fixed 0
    // for window selections, where only the flags and the box can differ.
    int32_t result = 0;
    std::vector<uint8_t> selected, marks;
    std::vector<int32_t> pick_candidates;
    TBox selection_box;
    bool operator==(const Outcome& o) const {
        return result == o.result && selected == o.selected && marks == o.marks &&
               pick_candidates == o.pick_candidates && selection_box.min_x == o.selection_box.min_x &&
               selection_box.min_y == o.selection_box.min_y && selection_box.max_x == o.selection_box.max_x &&
               selection_box.max_y == o.selection_box.max_y;
    }
};

// Reads the global store and picking state right after a question has run. Positions count from 1
// and the vectors from 0, so the flags of position p end up at index p - 1.
Outcome take_outcome(int32_t result) {
    Outcome o;
    o.result = result;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        o.selected.push_back(store.object_selected[size_t(p)]);
        o.marks.push_back(store.object_mark[size_t(p)]);
    }
    const PickingState& ps = picking_state;
    // Slot 0 holds no candidate and the count is one past the last used slot: a count of 1 copies
    // nothing, a count of 3 copies slots 1 and 2. The count must be at least 1 here, which is why
    // expect_same sets it before each question.
    o.pick_candidates.assign(ps.pick_candidates.begin() + 1, ps.pick_candidates.begin() + ps.pick_candidate_count);
    o.selection_box = state.selection.selection_box;
    return o;
}

// Names the first difference for the failure message, flags before candidates. The selection box
// is what remains when neither differs; the two results are printed by the caller, so they are not
// looked at here.
std::string describe_difference(const Outcome& a, const Outcome& b) {
    for (size_t i = 0; i < a.selected.size() && i < b.selected.size(); ++i)
        if (a.selected[i] != b.selected[i] || a.marks[i] != b.marks[i])
            return "flags of position " + std::to_string(i + 1) + " (kind " +
                   std::to_string(int(get_object_kind(int32_t(i + 1)))) + ")";
    if (a.pick_candidates != b.pick_candidates) return "pick candidates";
    return "selection box";
}

class SpatialIndexTest : public EditFixture {
protected:
    // A fixed seed, and a new fixture object for each test, so one build repeats the same changes
    // on each run and a reported batch number can be reached again.
    std::mt19937 rng{20261214};

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    // Yields 0 to n - 1, both included. n must be at least 1, so callers that pass the object
    // count make sure first that the drawing is not empty.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // A view of the square 0..1000 at 2 units a pixel (500 x 500 pixels).
    static ViewTransform view() { return ViewTransform{2, -20, -20, 0}; }

    // Appends n objects of random kind in the current undo step; it opens none itself, so the
    // caller decides whether they form a step of their own.
    void create_some(int n) {
        for (int i = 0; i < n; ++i) {
            // The corner lies in 0..1000 but the size is added on top, so objects reach past the
            // square: a bezier at y = 1000 with s = 120 has a control point at 1240.
            const double x = uniform(0, 1000), y = uniform(0, 1000), s = uniform(1, 120);
            switch (below(13)) {
                case 12: {
                    QImage image(4, 4, QImage::Format_RGB32);
                    image.fill(Qt::blue);
                    stamped(test::add_view_bitmap(0, image, {x, y}, {x + s, y}, {x, y + s / 2}, 0));
                    break;
                }
                case 0: line(x, y, x + s, y - s / 2); break;
                // The last argument runs from 60 to 69; the endless lines of the later tests use
                // 63 and 65 from the same range.
                case 1: line(x, y, x + s, y, int8_t(60 + below(10))); break;  // endless guide line
                case 2: arc(x, y, s, s / 2, 0, float(below(2) ? 360 : 90), float(below(90))); break;
                case 3: polygon({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s / 3}}); break;
                case 4: spline({{x, y}, {x + s / 3, y + s}, {x + s, y}}); break;
                case 5:
                    stamped(test::add_view_bezier(0, {x, y}, {x + s, y + s}, {x - s, y + s}, {x, y + 2 * s}));
                    break;
                case 6: text(x, y, float(below(360)), below(2) ? "Raum" : "Wohnen und Essen"); break;
                case 7: dimension(uint8_t(2 + below(2)), {x, y}, {x + s, y}, {x, y + 9}, {x + s, y + 9}); break;
                case 8: group_of_line(x, y, x + s, y + s); break;
                case 9: stamped(test::add_view_wall_line(0, x, y, x, y + s)); break;
                case 10: arc(x, y, s / 3, s / 3, 0, 360, 0); break;
                // Reached for 11 alone, as below(13) gives 0 to 12 and the other twelve values
                // have their own case.
                default: gradient({{x, y}, {x + s, y}, {x, y + s}}); break;
            }
        }
    }

    // Draws n positions with repetition and skips those that are not live, so fewer than n
    // objects, or none at all, may end up selected. That is why change_something looks at
    // something_selected before it runs a command.
    void select_some(int n) {
        deselect_everything();
        for (int i = 0; i < n && store.object_count > 0; ++i) {
            const int32_t p = 1 + below(store.object_count);
            if (is_object_live(p)) select(p);
        }
    }

    // One random change of the drawing, as the commands make them. Only a
    // load builds the index whole; every other change is caught up.
    void change_something() {
        // Kept in a member for the failure messages and for the rebuild check at the end. Of the
        // values 0 to 11 only 8 has no case of its own and falls to the default, the load.
        last_change_ = below(12);
        // Catches up whatever came before, such as the objects a test created at its start.
        // Without it a build owed to those would be counted against the change made below.
        refresh_spatial_index();
        const uint64_t builds = spatial_index_builds();
        switch (last_change_) {
            case 0:
            case 1:
                // The new objects get their own step, so that a later draw of case 3 has something
                // to undo.
                begin_undo_step();
                create_some(1 + below(20));
                break;
            case 2:
                select_some(1 + below(8));
                if (state.selection.something_selected) edit_move_selection(uniform(-200, 200), uniform(-200, 200));
                break;
            case 3: undo_step(); break;
            case 4: redo_step(); break;
            case 5:
                select_some(1 + below(6));
                if (state.selection.something_selected) delete_selection_undoably();
                break;
            case 6:
                select_some(1 + below(4));
                if (state.selection.something_selected) below(2) ? bring_selection_to_front() : send_selection_to_back();
                break;
            case 9:
                // Runs of objects taken out for good, positions closing up.
                select_some(1 + below(12));
                if (state.selection.something_selected) delete_selected_objects();
                // The position is drawn from the count as it stands after the deletion above,
                // which may have shortened the drawing; a number drawn earlier could lie past the
                // end.
                if (store.object_count > 3) delete_object_at(1 + below(store.object_count));
                break;
            case 10:
                // Objects inserted amid the drawing order, as walls are.
                if (store.object_count > 0) {
                    // The step is opened while the count is still whole, before the drawing is
                    // made to look shorter.
                    begin_undo_step();
                    const int32_t at = below(store.object_count);
                    // With the count lowered to at, the drawing seems to end there and the new
                    // line goes in behind it: at = 20 places it after the twentieth object, at = 0
                    // before all others.
                    store.object_count = at;
                    line(uniform(0, 1000), uniform(0, 1000), uniform(0, 1000), uniform(0, 1000));
                    // The count is taken from the positions in use and not from a saved number,
                    // which would leave out the line just inserted.
                    store.object_count = store.object_positions_used;
                }
                break;
            case 11:
                select_some(1 + below(6));
                if (state.selection.something_selected) {
                    EditScope scope(EditKind::in_place);
                    // Both arms of a conditional must be void if one of them is, so the value that
                    // group_selection returns is cast away.
                    below(2) ? (void)group_selection(false) : ungroup_selection();
                }
                break;
            case 7: {
                // A geometry setter outside any command, as a drag preview does.
                for (int32_t p = store.object_count; p >= 1; --p)
                    if (get_object_kind(p) == kind_line) {
                        // The search runs from the top and stops at the first line it meets, so a
                        // single object changes and the index has to notice that one alone.
                        set_line_points(p, uniform(0, 1000), uniform(0, 1000), uniform(0, 1000), uniform(0, 1000));
                        break;
                    }
                break;
            }
            default: {
                int failed = -1;
                // The bytes are made before fresh_drawing empties the store, so the load brings
                // back the same drawing and the following batches go on with it.
                const std::string bytes = encode_drawing(failed);
                fresh_drawing();
                // A failed assertion returns from this function only, skipping the refresh and the
                // check below; the calling test carries on until it looks for a fatal failure
                // itself.
                ASSERT_TRUE(read_drawing_bytes(bytes));
                break;
            }
        }
        // Questions then start from an empty selection whatever the command left selected.
        deselect_everything();
        refresh_spatial_index();
        // The refresh just above is where a rebuild would show: if the count was 5 before the
        // change it must still be 5, except after a load.
        if (last_change_ != 8) {
            EXPECT_EQ(spatial_index_builds(), builds) << "change " << last_change_;
        }
    }

    // A question asked twice, through the index and as the full walk, from
    // the same selection.
    template <class Question>
    void expect_same(const char* what, Question ask) {
        // A window selection writes these flags, so the state before the first run is saved; the
        // second run would otherwise start from the answer of the first.
        std::vector<uint8_t> selected(store.object_selected.begin(), store.object_selected.end());
        std::vector<uint8_t> marks(store.object_mark.begin(), store.object_mark.end());
        const TBox box = state.selection.selection_box;
        picking_state.pick_candidate_count = 1;
        const Outcome indexed = take_outcome(ask());
        // Writes back as many flags as were saved, so a question may change flags but must not add
        // or remove objects.
        std::copy(selected.begin(), selected.end(), store.object_selected.begin());
        std::copy(marks.begin(), marks.end(), store.object_mark.begin());
        state.selection.selection_box = box;
        picking_state.pick_candidate_count = 1;
        set_spatial_index_bypassed(true);
        const Outcome walked = take_outcome(ask());
        // The bypass is global and is lifted before the assertion, which returns on failure and
        // would leave later questions walking the whole drawing.
        set_spatial_index_bypassed(false);
        ASSERT_TRUE(indexed == walked) << what << ": " << indexed.result << " vs " << walked.result << "; "
                                       << describe_difference(indexed, walked);
        // Counts questions that hit something. Window questions return 0 and never add to it.
        if (indexed.result != 0) ++found_;
    }

    // Sets the state the searches read, then compares 40 points with four searches each and 6
    // windows. The settings are made here anew because a load may have come between two calls.
    void ask_questions() {
        state.snap.snap_radius_px = 4;
        state.display.show_symbols_groups = 1;
        state.tool.tool_state = arrow_ ? 100 : 0;
        const ViewTransform v = view();
        using Search = void (*)(const ViewTransform&, int32_t, int32_t, int32_t&);
        // The four searches share one signature, with the found position as the last, written
        // parameter, so a table and one loop serve them all.
        const std::pair<const char*, Search> searches[] = {{"pick", find_object_at_point},
                                                           {"arc", find_arc_at_point},
                                                           {"nearest line", find_nearest_line},
                                                           {"picture", find_bitmap_at_point}};
        for (int i = 0; i < 40; ++i) {
            // Runs from -10 to 509, so some points fall just outside the 500 pixels of the view on
            // either side.
            const int32_t x = below(520) - 10, y = below(520) - 10;
            for (const auto& [name, search] : searches)
                expect_same(name, [&] {
                    int32_t r = 0;
                    search(v, x, y, r);
                    return r;
                });
        }
        for (int i = 0; i < 6; ++i) {
            // Width and height are at least 1, so no window is empty, and one that starts at 499
            // can reach 749, well past the view.
            const double x = below(500), y = below(500), w = 1 + below(250), h = 1 + below(250);
            expect_same("window", [&] {
                select_objects_in_window(v, x, y, x + w, y + h);
                return 0;
            });
        }
    }

    // A part of the drawing drawn through the index and as the full walk:
    // the same picture, the same progress.
    // Returns whether anything was drawn.
    bool expect_same_picture(double zoom, double origin_x, double origin_y) {
        const ViewTransform v{zoom, origin_x, origin_y, 0};
        std::vector<int> progress;
        // The callback holds a reference to the local vector, so it must be taken out again before
        // this function returns.
        services.show_render_progress = [&](int percent) { progress.push_back(percent); };
        const auto draw = [&] {
            // Both runs write to the same vector; emptying it first keeps the percentages of the
            // indexed run out of those of the walk.
            progress.clear();
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(Qt::white);
            QtCanvas canvas(image, DrawTarget::back_buffer);
            test::draw_pass(canvas, 0, store.object_count, v, 160, 120, {0, 0, 160, 120}, 100);
            return std::make_pair(image, progress);
        };
        const auto indexed = draw();
        set_spatial_index_bypassed(true);
        const auto walked = draw();
        set_spatial_index_bypassed(false);
        services.show_render_progress = nullptr;
        EXPECT_TRUE(indexed.first == walked.first) << "zoom " << zoom << " at " << origin_x << ", " << origin_y;
        EXPECT_EQ(indexed.second, walked.second);
        // Looking at one picture is enough, since the two were just compared. A single pixel that
        // is not white counts as drawn.
        for (int y = 0; y < indexed.first.height(); ++y)
            for (int x = 0; x < indexed.first.width(); ++x)
                if (indexed.first.pixel(x, y) != qRgb(255, 255, 255)) return true;
        return false;
    }

    // One pass of the first test asks 40 batches of 160 searches, so its two passes make 12800
    // askings, of which more than 200 must hit.
    int found_ = 0;
    int last_change_ = -1;
    bool arrow_ = true;
};

TEST_F(SpatialIndexTest, EveryAnswerEqualsTheFullWalkThroughRandomChanges) {
    for (bool arrow : {true, false}) {
        arrow_ = arrow;
        // The second pass does not start afresh: its 300 objects are added to whatever the first
        // pass left.
        create_some(300);
        for (int batch = 0; batch < 40; ++batch) {
            for (int k = 0; k < 4; ++k) {
                change_something();
                // Asked after every change, so that each is caught up alone.
                ASSERT_EQ(compare_spatial_index(), "") << "batch " << batch << " change " << last_change_;
            }
            ask_questions();
            // Assertions inside the helpers end only the helper, so the test has to stop itself
            // here or it would go on after a mismatch.
            if (HasFatalFailure()) return;
        }
    }
    // The questions found something, or the comparison proved little.
    EXPECT_GT(found_, 200);
    // The check reports through the diagnostics and not by a return value, hence the count of
    // entries that follows.
    check_store_integrity();
    EXPECT_EQ(diagnostic_count(), 0u);
}

TEST_F(SpatialIndexTest, TheDrawingOfAPartOfTheDrawingEqualsTheFullWalk) {
    state.layers.layer_display_mode = 1;
    create_some(400);
    for (int batch = 0; batch < 8; ++batch) {
        for (int k = 0; k < 4; ++k) change_something();
        state.display.show_symbols_groups = 1;
        // The zoom is 0.5, 1.5, 2.5 or 3.5 units a pixel, so the 160 pixels span 80 to 560 units.
        // Such a part may be empty, so the returned flag is not looked at.
        expect_same_picture(0.5 + below(4), uniform(-100, 900), uniform(-100, 900));
        // This view must show something, since two blank pictures would be equal without proving
        // anything.
        EXPECT_TRUE(expect_same_picture(8, -50, -50));  // all of it
    }
}

TEST_F(SpatialIndexTest, SnapQueriesEqualTheFullWalkThroughRandomChanges) {
    create_some(300);
    int with_candidates = 0;
    for (int batch = 0; batch < 25; ++batch) {
        for (int k = 0; k < 4; ++k) change_something();
        // As the renderer leaves them after a full redraw of the whole drawing.
        for (int32_t p = 1; p <= store.object_count; ++p) set_object_drawn(p, is_object_live(p) ? 1 : 0);
        // Zoom and origin are those of view(). They are set after the changes, as a load among
        // them may have left other values.
        state.view.zoom_factor = 2;
        state.view.view_origin = {-20, -20};
        state.layers.layer_visible[1] = 1;
        state.tool.tool_state = 1;
        set_only_phase(1);
        state.snap.snap_radius_px = 6;
        state.tool.last_point = {-1000, -1000};
        state.snap.snap_end_points = state.snap.snap_mid_points = state.snap.snap_quadrant_points = 1;
        state.snap.snap_nearest_on_edge = state.snap.snap_line_intersections = 1;
        state.snap.snap_line_circle_intersections = state.snap.snap_circle_intersections = 1;
        for (int i = 0; i < 25; ++i) {
            const int32_t X = below(520) - 10, Y = below(520) - 10;
            TPointD walk, indexed;
            // The threshold chooses the way: the largest value forces the full walk, 0 forces the
            // index.
            snap_state.index_threshold = std::numeric_limits<int32_t>::max();
            find_snap_point(X, Y, walk.x, walk.y);
            // Copied, because the second query writes its own candidates into the same vector.
            const std::vector<int32_t> walk_candidates = snap_state.candidates;
            snap_state.index_threshold = 0;
            find_snap_point(X, Y, indexed.x, indexed.y);
            // Compared exactly, without a tolerance: both ways must reach the same point from the
            // same objects, not merely one close by.
            ASSERT_EQ(indexed.x, walk.x) << "batch " << batch << " at " << X << ", " << Y;
            ASSERT_EQ(indexed.y, walk.y) << "batch " << batch << " at " << X << ", " << Y;
            ASSERT_EQ(snap_state.candidates, walk_candidates) << "batch " << batch;
            with_candidates += walk_candidates.empty() ? 0 : 1;
            // A position marked as candidate must be listed exactly once; one listed twice gives a
            // count of 2 and fails as well.
            for (int32_t p = 1; p <= store.object_count; ++p)
                ASSERT_EQ(is_snap_candidate(p), std::count(walk_candidates.begin(), walk_candidates.end(), p) == 1);
        }
    }
    // The snap state is global, so the 0 set by the last query must not remain for other tests.
    snap_state.index_threshold = 20000;
    EXPECT_GT(with_candidates, 100);  // the questions met objects
}

// The changes of the store are caught up without a rebuild, with answers
// equal to a rebuilt index; only clearing the drawing rebuilds it.
TEST_F(SpatialIndexTest, NamedChangesAreCaughtUpWithoutARebuild) {
    struct Case {
        const char* name;
        std::function<void()> change;
        int rebuilds;  // 0 no, 1 yes
    };
    // The lowest position of that kind, or 0 if there is none. The cast gives both returns the
    // type int32_t, which the deduced return type of a lambda demands.
    const auto first_of = [](TObjectKind k) {
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (get_object_kind(p) == k) return p;
        return int32_t(0);
    };
    // The cases run in this order on one drawing and build on each other: an undo needs the step
    // of the case before it. The closures look up their objects when they run, as the drawing is
    // still empty while the table is made.
    const Case cases[] = {
        {"a line appended", [] { line(2000, 2000, 2100, 2050); }, 0},
        {"objects of every kind appended", [&] { create_some(30); }, 0},
        {"a group appended", [] { group_of_line(-300, -300, -250, -200); }, 0},
        {"an endless guide line appended", [] { line(5, 5, 50, 5, 63); }, 0},
        {"a line moved far off", [&] { set_line_points(first_of(kind_line), -5000, -5000, -4990, -4980); }, 0},
        {"a line made endless by its points", [&] {
             // An infinite coordinate leaves no finite box around the line, yet the index has to
             // take the change in without a rebuild.
             set_line_points(first_of(kind_line), 0, std::numeric_limits<double>::infinity(), 1, 1);
         }, 0},
        {"an arc grown", [&] { set_arc_geometry(first_of(kind_arc), 500, 500, 900, 100, 0, 360, 0); }, 0},
        {"a group ended twice", [&] { stamped(insert_group_end()); }, 0},
        {"a marker taken out by its step", [&] { set_object_step(first_of(kind_group_end), 0); }, 0},
        {"a selection deleted undoably", [&] {
             select_some(5);
             delete_selection_undoably();
         }, 0},
        {"a line drawn in a new step", [] {
             begin_undo_step();
             line(700, 700, 760, 720);
         }, 0},
        {"the step undone", [] { undo_step(); }, 0},
        {"the step redone", [] { redo_step(); }, 0},
        {"a line deleted", [] { delete_object_at(3); }, 0},
        {"runs of objects deleted", [&] {
             select_some(30);
             delete_selected_objects();
         }, 0},
        {"a selection moved with its undo copies", [&] {
             select_some(4);
             edit_move_selection(35, -20);
         }, 0},
        {"the move undone", [] { undo_step(); }, 0},
        {"the move redone", [] { redo_step(); }, 0},
        {"a selection brought to the front", [&] {
             select_some(5);
             bring_selection_to_front();
         }, 0},
        {"a selection sent to the back", [&] {
             select_some(5);
             send_selection_to_back();
         }, 0},
        {"a line inserted amid the order", [] {
             begin_undo_step();
             // The drawing seems to end after ten objects, so the line lands behind the tenth with
             // the rest of the order above it.
             store.object_count = 10;
             line(100, 100, 900, 900);
             store.object_count = store.object_positions_used;
         }, 0},
        {"everything cleared", [] { clear_all_objects(); }, 1},
    };
    create_some(200);
    for (const Case& c : cases) {
        ASSERT_EQ(compare_spatial_index(), "") << "before " << c.name;
        // Read after the comparison above, so that a build made there is not charged to the
        // change.
        const uint64_t builds = spatial_index_builds();
        c.change();
        deselect_everything();
        ASSERT_EQ(compare_spatial_index(), "") << c.name;
        EXPECT_EQ(spatial_index_builds() != builds, c.rebuilds == 1) << c.name;
        ask_questions();
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(diagnostic_count(), 0u);
}

// A change the index was not told of is what the integrity check reports
// in test builds.
TEST_F(SpatialIndexTest, TheIntegrityCheckFindsAGeometryChangeTheIndexMissed) {
    const int32_t p = line(10, 10, 20, 20);
    line(30, 30, 40, 40);
    ASSERT_EQ(compare_spatial_index(), "");
    // Writes into the record directly where set_line_points would tell the index, which therefore
    // still holds a box ending at x = 20.
    record_at<TLineData>(p)->x2 = 900;  // behind the store's back
    check_store_integrity();
    const auto entries = take_diagnostic_entries();
    ASSERT_EQ(entries.size(), 1u);
    // The record already holds these values, so the setter has to tell the index even when nothing
    // in the store differs.
    set_line_points(p, 10, 10, 900, 20);  // told: in step again
    EXPECT_EQ(compare_spatial_index(), "");
}

// Objects far off, of no extent, without a finite coordinate or endless are
// still found where the full walk finds them.
TEST_F(SpatialIndexTest, OutlyingDegenerateAndEndlessObjectsAreFound) {
    struct Case {
        const char* name;
        std::function<int32_t()> make;
        TPointD at;  // drawing units
    };
    const std::vector<Case> cases = {
        {"far off", [] { return line(1e7, 1e7, 1e7 + 10, 1e7); }, {1e7 + 5, 1e7}},
        {"a point", [] { return line(50, 50, 50, 50); }, {50, 50}},
        {"endless", [] { return line(0, 500, 10, 500, 65); }, {300, 500}},
        {"huge circle", [] { return arc(500, 500, 1e6, 1e6, 0, 360, 0); }, {500, 500 + 1e6}},
    };
    for (const Case& c : cases) {
        fresh_drawing();
        // Endless guide lines reach across the surface.
        services.surface_size = [] { return SurfaceSize{400, 400}; };
        create_some(100);
        const int32_t p = c.make();  // on top: the first of equally near hits
        // Puts the point asked about at pixel 100, 100 with one unit a pixel: for the far line the
        // origin is 1e7 + 5 - 100, and 100 pixels further lies its middle.
        const ViewTransform v{1, c.at.x - 100, c.at.y - 100, 0};
        state.snap.snap_radius_px = 3;
        int32_t r = 0;
        find_object_at_point(v, 100, 100, r);
        EXPECT_EQ(r, p) << c.name;
        // The check above shows that the object is found; this one shows that the flags and
        // candidates agree with the walk too.
        expect_same(c.name, [&] {
            int32_t result = 0;
            find_object_at_point(v, 100, 100, result);
            return result;
        });
        EXPECT_EQ(compare_spatial_index(), "") << c.name;
    }
}

// A drawing large enough for its boxes to be found on several threads and
// for a question about all of it to be put in order without a sort: the
// index equals its recomputation, and every position with a box comes once,
// ascending.
TEST_F(SpatialIndexTest, ALargeDrawingIsIndexedWholeAndAnsweredInOrder) {
    fresh_drawing();
    create_some(300);  // every kind, texts among them
    for (int i = 0; i < 100'000; ++i) {
        const double x = uniform(0, 1000), y = uniform(0, 1000);
        line(x, y, x + 3, y + 1);
    }
    EXPECT_EQ(compare_spatial_index(), "");
    std::vector<int32_t> expected;
    // Walking upwards puts each position in once and in ascending order, so plain equality with
    // the answer checks completeness, order and absence of duplicates together.
    for (int32_t p = 1; p <= store.object_count; ++p) {
        IndexBox box;
        if (index_box_of(p, box) != IndexPlace::none) expected.push_back(p);
    }
    const std::vector<int32_t> found = spatial_candidates(-1e9, -1e9, 1e9, 1e9);
    EXPECT_EQ(found, expected);
    // Half of it: the same through the sort or the bits.
    const std::vector<int32_t> half = spatial_candidates(0, 0, 1000, 500);
    EXPECT_TRUE(std::is_sorted(half.begin(), half.end()));
    // Finds duplicates only if equal positions stand side by side, which the sorted order checked
    // just before ensures.
    EXPECT_EQ(std::adjacent_find(half.begin(), half.end()), half.end());
    // About half of the 100000 lines have y below 500, so some 50000 positions are expected, far
    // above this bound.
    EXPECT_GT(half.size(), 4096u);
}

// A question over the whole drawing (a view of all of it) and questions
// over parts answer, through every kind of change, what the boxes the index
// keeps say: each position whose box meets the question, and each kept
// everywhere, once and ascending.
TEST_F(SpatialIndexTest, WholeAndPartQuestionsAnswerWhatTheKeptBoxesSay) {
    // Works out the answer by a plain loop over the boxes the index itself keeps. It tests how the
    // index searches them, not whether they fit the objects, which compare_spatial_index does.
    const auto kept_answer = [](double x0, double y0, double x1, double y1) {
        const IndexBox q = outward_index_box(x0, y0, x1, y1);
        std::vector<int32_t> out;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            IndexBox box;
            const IndexPlace place = kept_index_place(p, box);
            if (place == IndexPlace::everywhere || (place == IndexPlace::boxed && box.meets(q))) out.push_back(p);
        }
        return out;
    };
    create_some(300);
    int whole_answers = 0;
    for (int batch = 0; batch < 60; ++batch) {
        change_something();
        refresh_spatial_index();
        struct Question { double x0, y0, x1, y1; };
        for (const Question& q : {Question{-1e9, -1e9, 1e9, 1e9}, Question{-50, -50, 1050, 1050},
                                  Question{0, 0, 500, 1000}, Question{200, 300, 260, 310}}) {
            const std::vector<int32_t> found = spatial_candidates(q.x0, q.y0, q.x1, q.y1);
            ASSERT_EQ(found, kept_answer(q.x0, q.y0, q.x1, q.y1))
                << "batch " << batch << " change " << last_change_ << " question " << q.x0 << ", " << q.y0;
            // Counts the two questions with a negative x0, at most 120 in 60 batches, so more than
            // half of them must have had an answer.
            whole_answers += q.x0 < 0 && !found.empty() ? 1 : 0;
        }
    }
    EXPECT_GT(whole_answers, 60);
}

}  // namespace
}  // namespace zk::test
