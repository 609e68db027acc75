/*
 * Tests the search for duplicate lines and for duplicate circles and arcs. The tests draw objects
 * through the copy fixture, script the answer to the question the search will ask, run the search
 * for a scope and then check the returned count, the message shown and which objects are still
 * live. The answer has to be scripted before the search, which asks while it runs. Of a set of
 * equal objects the one with the highest position stays, so the position returned when an object
 * is drawn tells whether it should survive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copy_fixtures.h"
#include "model/edits/duplicate_search.h"

using namespace zk;
using zk::test::CopyFixture;

namespace {

class DuplicateSearchTest : public CopyFixture {};

// The coordinates are compared exactly, with the two ends in either order. Signed zero shows that
// values count and not bit patterns: -0.0 equals 0.0. The crossed case uses the same four numbers
// with x and y swapped, which must not pass as a reversed line. Guide lines are not reported even
// when they are equal.
TEST_F(DuplicateSearchTest, EqualLinesEitherWayRoundAreFoundAndNearMissesAreNot) {
    struct Case {
        const char* name;
        TPointD a1, a2;
        int8_t a_style;
        TPointD b1, b2;
        int8_t b_style;
        bool duplicate;
    };
    const std::vector<Case> cases = {
        {"equal", {0, 0}, {10, 0}, 1, {0, 0}, {10, 0}, 1, true},
        {"reversed", {0, 0}, {10, 0}, 1, {10, 0}, {0, 0}, 1, true},
        {"signed zero", {0, 0}, {10, -0.0}, 1, {-0.0, 0}, {10, 0}, 1, true},
        {"one end shared", {0, 0}, {10, 0}, 1, {10, 5}, {0, 0}, 1, false},
        {"crossed coordinates", {0, 5}, {10, 0}, 1, {5, 0}, {0, 10}, 1, false},
        {"other style", {0, 0}, {10, 0}, 1, {0, 0}, {10, 0}, 2, false},
        {"guide lines", {0, 0}, {10, 0}, 50, {0, 0}, {10, 0}, 50, false},
        {"a hair apart", {0, 0}, {10, 0}, 1, {0, 0}, {10, 1e-12}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework calls SetUp once for each test, not for each table row, so the loop calls
        // it again. Otherwise the lines of earlier cases would be found as well.
        SetUp();  // a fresh drawing for each case
        line(c.a1.x, c.a1.y, c.a2.x, c.a2.y, c.a_style);
        line(c.b1.x, c.b1.y, c.b2.x, c.b2.y, c.b_style);
        script_message_answers({MessageResult::No});
        // The count says how many were found. It is 1 here even though the scripted answer is No
        // and nothing is deleted.
        EXPECT_EQ(find_duplicate_lines(duplicate_scope_drawing), c.duplicate ? 1 : 0);
        const std::vector<std::string> shown = take_shown_messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], c.duplicate ? "Es wurde eine doppelte Linie gefunden. Soll diese Linie gelöscht werden?"
                                        : "Es wurden keine doppelte Linien gefunden");
    }
}

TEST_F(DuplicateSearchTest, YesDeletesAllButTheTopmostOfEachSetInOneUndoStep) {
    line(0, 0, 10, 0);   // 1: found
    line(5, 5, 6, 6);    // 2
    line(10, 0, 0, 0);   // 3: found
    line(0, 0, 10, 0);   // 4: stays, the topmost of its set
    line(5, 5, 6, 6);    // 5: stays
    line(6, 6, 5, 5);    // 6: stays; 2 and 5 are found
    arc(0, 0, 10, 10, 0, 360);  // no line
    // The contents are kept before and after the search, so that expect_undo_redo can compare both
    // states at the end.
    const std::vector<std::string> before = live_objects();
    int redraws = 0;
    services.redraw = [&] { ++redraws; };
    script_message_answers({MessageResult::Yes});

    EXPECT_EQ(find_duplicate_lines(duplicate_scope_drawing), 4);

    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{
                  "Es wurden 4 doppelte Linien gefunden. Sollen diese Linien nun gelöscht werden?"});
    std::vector<int32_t> live;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p)) live.push_back(p);
    EXPECT_EQ(live, (std::vector<int32_t>{4, 6, 7}));
    EXPECT_TRUE(selected_objects().empty());
    EXPECT_EQ(state.selection.something_selected, 0);
    EXPECT_EQ(state.document.drawing_modified, 1);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(status_texts, std::vector<std::string>{"Doppelte Linien suchen..."});
    EXPECT_FALSE(gauge_visible);
    expect_store_sound();
    const std::vector<std::string> after = live_objects();
    expect_undo_redo(before, after);
}

TEST_F(DuplicateSearchTest, NoDeletesNothingAndLeavesNothingSelected) {
    line(0, 0, 10, 0);
    line(0, 0, 10, 0);
    line(0, 0, 10, 0);
    // Drawing the lines may have marked the drawing as modified, so the flag is cleared to show
    // that the refused search does not set it.
    state.document.drawing_modified = 0;
    script_message_answers({MessageResult::No});
    // Three equal lines give two duplicates, as one of the set stays.
    EXPECT_EQ(find_duplicate_lines(duplicate_scope_drawing), 2);
    EXPECT_EQ(live_count(), 3);
    EXPECT_TRUE(selected_objects().empty());
    EXPECT_EQ(state.selection.something_selected, 0);
    EXPECT_EQ(state.document.drawing_modified, 0);
    // A refused deletion must not open an undo step.
    EXPECT_EQ(store.undo_step_current, 1);
}

// Both arcs start out equal and one field of the second is changed. Centre, radii, angles,
// rotation and line style have to match exactly; colour and pen play no part, so a circle that
// differs in these alone is still deleted.
TEST_F(DuplicateSearchTest, EqualCirclesAndEllipsesAreFoundAndNearMissesAreNot) {
    struct Case {
        const char* name;
        void (*change)(tbogendaten&);
        bool duplicate;
    };
    const std::vector<Case> cases = {
        {"equal", [](tbogendaten&) {}, true},
        {"other centre", [](tbogendaten& r) { r.centre_x += 1e-9; }, false},
        {"other radius", [](tbogendaten& r) { r.radius_y = 4; }, false},
        {"other start angle", [](tbogendaten& r) { r.start_angle = 10; }, false},
        {"other end angle", [](tbogendaten& r) { r.end_angle = 350; }, false},
        {"other rotation", [](tbogendaten& r) { r.rotation = 45; }, false},
        {"other style", [](tbogendaten& r) { r.line_style = -1; }, false},
        {"other colour and pen", [](tbogendaten& r) {
             r.colour = 255;
             r.pen = 7;
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh drawing for each case
        arc(20, 20, 5, 3, 0, 360);
        const int32_t b = arc(20, 20, 5, 3, 0, 360);
        c.change(*record_at<tbogendaten>(b));
        script_message_answers({MessageResult::Yes});
        EXPECT_EQ(find_duplicate_circles(duplicate_scope_drawing), c.duplicate ? 1 : 0);
        const std::vector<std::string> shown = take_shown_messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], c.duplicate ? "Es wurde ein doppeltes Objekt gefunden. Soll dieses Objekt gelöscht werden?"
                                        : "Es wurden keine doppelte Objekte gefunden");
        // The first arc stands on position 1. It is the one that goes, and the later b stays in
        // all cases.
        EXPECT_EQ(is_object_live(1), !c.duplicate);
        EXPECT_TRUE(is_object_live(b));
    }
}

TEST_F(DuplicateSearchTest, TheScopeLimitsWhatIsFoundAndDeleted) {
    struct Case {
        uint8_t scope;
        int32_t found;
    };
    // Three equal circles lie on layer 2, on layer 1 sub-layer 2, and on layer 1 sub-layer 1. The
    // whole drawing yields two duplicates. The current layer 1 holds two of the circles and yields
    // one; its sub-layer 1 holds one and yields none.
    for (const Case c : {Case{duplicate_scope_drawing, 2}, Case{duplicate_scope_layer, 1},
                         Case{duplicate_scope_sub_layer, 0}}) {
        SCOPED_TRACE(int(c.scope));
        SetUp();  // a fresh drawing for each case
        const int32_t other_layer = arc(0, 0, 5, 5, 0, 360);
        move_to_layer(other_layer, 2, 1);
        const int32_t other_sub_layer = arc(0, 0, 5, 5, 0, 360);
        move_to_layer(other_sub_layer, 1, 2);
        arc(0, 0, 5, 5, 0, 360);
        script_message_answers({MessageResult::Yes});
        EXPECT_EQ(find_duplicate_circles(c.scope), c.found);
        EXPECT_TRUE(is_object_live(3));
        EXPECT_EQ(is_object_live(other_layer), c.scope != duplicate_scope_drawing);
        EXPECT_EQ(is_object_live(other_sub_layer), c.scope == duplicate_scope_sub_layer);
        // Empties the list of shown messages so that they do not carry over into the next case.
        take_shown_messages();
    }
    // The same for lines.
    SetUp();  // a fresh drawing for each case
    const int32_t foreign = line(0, 0, 1, 1);
    move_to_layer(foreign, 2, 1);
    line(0, 0, 1, 1);
    script_message_answers({MessageResult::Yes});
    // The equal line on layer 2 is outside the scope, so the line on layer 1 has no partner.
    EXPECT_EQ(find_duplicate_lines(duplicate_scope_layer), 0);
    EXPECT_TRUE(is_object_live(foreign));
}

TEST_F(DuplicateSearchTest, DeadObjectsTakeNoPartAndAnEmptyDrawingGivesNoMessage) {
    // With no objects at all the search returns 0 without a message or a status text. A drawing
    // with a line but no duplicate does give a message, as the second half shows.
    EXPECT_EQ(find_duplicate_lines(duplicate_scope_drawing), 0);
    EXPECT_EQ(find_duplicate_circles(duplicate_scope_drawing), 0);
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_TRUE(status_texts.empty());

    const int32_t dead = line(0, 0, 10, 0);
    line(0, 0, 10, 0);
    // Takes the first line out of the live objects. Its equal is then the only live line, so there
    // is no pair to report.
    undo_object(dead);
    EXPECT_EQ(find_duplicate_lines(duplicate_scope_drawing), 0);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Es wurden keine doppelte Linien gefunden"});
}

TEST_F(DuplicateSearchTest, TheSearchDropsTheSelectionFirst) {
    line(0, 0, 10, 0);
    const int32_t other = line(3, 3, 4, 4);
    line(0, 0, 10, 0);
    // The selected line has no duplicate. Were it still selected when the found lines are deleted,
    // it could go with them.
    select({other});
    script_message_answers({MessageResult::Yes});
    EXPECT_EQ(find_duplicate_lines(duplicate_scope_drawing), 1);
    EXPECT_TRUE(is_object_live(other));  // selected before, never deleted
    EXPECT_FALSE(is_object_live(1));
}

}  // namespace

namespace {

// Equal circles and arcs where one lies on a protected layer and its equal
// inside a group that holds a closed member (however that member is
// closed): neither is offered, nor deleted, and the message counts only the
// open duplicate beside them, which the delete removes.
TEST_F(DuplicateSearchTest, NothingClosedIsOfferedAndTheCountIsWhatGoes) {
    // Each entry closes layer 3 or its first sub-layer in one way. It is applied after the drawing
    // is built, so the objects are drawn and moved while layer 3 is still open.
    struct Closing {
        const char* what;
        void (*close)();
    };
    // The group's member lies on layer 3, its first sub-layer unless said.
    const Closing closings[] = {
        {"protected layer", [] { state.layers.layer_protect[3][0] = 1; }},
        {"protected sub-layer", [] { state.layers.layer_protect[3][1] = 1; }},
        {"hidden layer", [] {
             state.layers.layer_display_mode = 2;
             state.layers.layer_visible[3] = 0;
         }},
        {"current layer only", [] { state.layers.layer_display_mode = 0; }},
        {"hidden sub-layer", [] { state.layers.layer_active_sub_layer[3] = 2; }},
    };
    struct Shape {
        const char* what;
        float start, end;
    };
    for (const Shape shape : {Shape{"circle", 0, 360}, Shape{"arc", 30, 200}}) {
        for (const Closing& c : closings) {
            SCOPED_TRACE(std::string(shape.what) + ", the group's member on a " + c.what);
            SetUp();  // a fresh drawing for each case
            state.layers.layer_display_mode = 1;  // every layer shown
            for (uint8_t l = 1; l <= 3; ++l) state.layers.layer_visible[l] = 1;
            state.layers.layer_protect[2][0] = 1;
            const int32_t protected_one = arc(50, 50, 20, 20, shape.start, shape.end);
            move_to_layer(protected_one, 2);
            group_start("G");
            const int32_t grouped = arc(50, 50, 20, 20, shape.start, shape.end);
            // The arc in the group stays on an open layer. It is this line on layer 3 that closes
            // the group, and the arc with it.
            move_to_layer(line(0, 0, 30, 0), 3);
            group_end();
            const int32_t open = arc(80, 20, 9, 4, shape.start, shape.end);
            const int32_t kept = arc(80, 20, 9, 4, shape.start, shape.end);
            c.close();
            script_message_answers({MessageResult::Yes});

            // There are two equal pairs, but the protected arc and the grouped one do not count.
            // The answer is 1, for the pair at 80, 20.
            EXPECT_EQ(find_duplicate_circles(duplicate_scope_drawing), 1);

            EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Es wurde ein doppeltes Objekt gefunden. Soll "
                                                                      "dieses Objekt gelöscht werden?"});
            EXPECT_TRUE(is_object_live(protected_one));
            EXPECT_TRUE(is_object_live(grouped));
            EXPECT_FALSE(is_object_live(open));
            EXPECT_TRUE(is_object_live(kept));
            // Seven objects were made: the protected arc, the group's start, arc, line and end,
            // and the open pair. One of the pair goes, which leaves six.
            EXPECT_EQ(live_count(), 6);
        }
    }
}

}  // namespace
