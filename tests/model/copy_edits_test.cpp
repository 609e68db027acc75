/*
 * Checks the edits that copy objects: duplicating the selection, copying one picture, and
 * multiplying the selection along a line or over a grid. A test draws its objects through the
 * fixture, marks some as selected, runs the edit and then reads the store. Copies are expected
 * behind the existing objects and in source order, and describe() turns source and copy into
 * strings that must match. Several tests also run the integrity check and demand that a single
 * undo takes the whole edit back. Tests that loop over cases call SetUp() themselves, so positions
 * start again at 1 for each case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <string>
#include <vector>

#include "copy_fixtures.h"
#include "model/edits/copy_edits.h"
#include "view_lines.h"

using namespace zk;
using zk::test::CopyFixture;

namespace {

class CopyEditsTest : public CopyFixture {
protected:
    // One object of every kind a selection can hold, with attributes that
    // differ from the current ones.
    void every_kind() {
        // These values hold only while the objects are drawn and go back to 0 below. A copy that
        // took its pen or colour from the current attributes instead of from its source would then
        // no longer match.
        state.attributes.current_pen = 3;
        state.attributes.current_colour = rgb(10, 20, 30);
        line(0, 0, 10, 5, 4);
        arc(20, 20, 5, 3, 10, 200);
        // Position 3, filled because of its negative style. It carries the texture and
        // transparency that the copy must take along.
        const int32_t filled = polygon({{0, 0}, {10, 0}, {10, 10}}, -2);
        set_shape_texture(filled, 4, 50);
        set_shape_transparency(filled, 30);
        spline({{0, 0}, {5, 9}, {10, 0}, {15, 9}}, -3);
        bezier({0, 0}, {1, 5}, {6, 5}, {7, 0}, 2);
        gradient({{0, 0}, {4, 0}, {4, 4}}, 2);
        dimension(2, {0, 0}, {10, 0}, {10, 5}, {0, 5}, {3, 7});
        text("Zelkora", 5, 5, 12, 30);
        picture({0, 0}, {40, 0}, {0, 30});
        metafile({50, 0}, {60, 0}, {50, 10});
        // The text buffers are used from index 1, and the style string holds one digit per
        // character: nine digits for nine letters.
        state.text.text_lines[1] = "Fließtext";
        state.text.text_line_styles[1] = "000000000";
        stamped(test::add_view_flowing_text("Arial", 1, 5, 40, 100, 12, 0, 0, 0, 0, 0, 0, 0, 100));
        state.attributes.current_pen = 0;
        state.attributes.current_colour = 0;
        // Position 2 is the arc. Sub-layer 5 differs from the current sub-layer 1, so a copy
        // stamped with the current layers would show up as a mismatch.
        move_to_layer(2, 1, 5);
    }
};

TEST_F(CopyEditsTest, DuplicateCopiesEveryFieldBehindAllObjectsAndSelectsTheCopies) {
    every_kind();
    // Taken before the edit, because the copy of object p is looked for at n + p.
    const int32_t n = store.object_count;
    const std::vector<std::string> before = live_objects();
    select_all_live();
    duplicate_selection();

    // An assertion that ends the test, since the loop below reads positions up to 2 * n.
    ASSERT_EQ(store.object_count, 2 * n);
    for (int32_t p = 1; p <= n; ++p) {
        SCOPED_TRACE(before[size_t(p - 1)]);
        EXPECT_EQ(describe(n + p), describe(p));
        EXPECT_FALSE(is_object_selected(p));
        EXPECT_TRUE(is_object_selected(n + p));
        // A copy is new in the current undo step, so it carries that step and no previous one.
        EXPECT_EQ(get_object_step(n + p), store.undo_step_current);
        EXPECT_EQ(get_object_prev_step(n + p), 0);
        // A copy has a record of its own.
        EXPECT_NE(store.object_record_index[size_t(n + p)], store.object_record_index[size_t(p)]);
    }
    EXPECT_EQ(state.selection.something_selected, 1);
    expect_store_sound();

    // A copy describes exactly like its source, so the list expected after redo is the old list
    // twice over.
    std::vector<std::string> after = before;
    after.insert(after.end(), before.begin(), before.end());
    expect_undo_redo(before, after);
}

TEST_F(CopyEditsTest, DuplicatingAGroupGivesASecondGroupInTheSameOrder) {
    group_start("Tisch", {0, 0, 10, 10});
    line(0, 0, 10, 0);
    line(0, 10, 10, 10);
    group_end();
    line(50, 50, 60, 60);  // not selected
    select({1, 2, 3, 4});
    duplicate_selection();

    std::vector<int> kinds;
    for (int32_t p = 1; p <= store.object_count; ++p) kinds.push_back(get_object_kind(p));
    // 8 and 9 are the group start and end, 1 is a line. The second 8, 1, 1, 9 must stay in this
    // order, as the start and end enclose whatever lies between them.
    EXPECT_EQ(kinds, (std::vector<int>{8, 1, 1, 9, 1, 8, 1, 1, 9}));
    EXPECT_EQ(describe(6), describe(1));
    EXPECT_EQ(selected_objects().size(), 4u);
    expect_store_sound();
}

TEST_F(CopyEditsTest, OnlyFilledSplinesKeepHatchBorderAndTexture) {
    struct Case {
        TObjectKind kind;
        int8_t style;
        bool keeps;
    };
    // A spline with a positive style is the one case whose copy drops hatch, border and texture.
    // Polygons keep them with either sign, and transparency and line style are kept in all four
    // cases.
    for (const Case c : {Case{kind_spline, 3, false}, Case{kind_spline, -3, true}, Case{kind_polygon, 3, true},
                         Case{kind_polygon, -3, true}}) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " style " << int(c.style));
        SetUp();  // a fresh drawing for each case
        const int32_t p = c.kind == kind_spline ? spline({{0, 0}, {5, 5}, {10, 0}}, c.style)
                                                : polygon({{0, 0}, {5, 5}, {10, 0}}, c.style);
        Tpolygondaten& r = *record_at<Tpolygondaten>(p);
        r.hatch_name = "ANSI31";
        r.border = 1;
        r.border_colour = rgb(1, 2, 3);
        r.texture = 7;
        r.transparency = 40;
        select({p});
        duplicate_selection();
        // One object was selected, so its copy is the last object in the store.
        const Tpolygondaten& copy = *record_at<Tpolygondaten>(store.object_count);
        EXPECT_EQ(copy.hatch_name, c.keeps ? "ANSI31" : "");
        EXPECT_EQ(copy.border, c.keeps ? 1 : 0);
        EXPECT_EQ(copy.border_colour, c.keeps ? rgb(1, 2, 3) : 0);
        EXPECT_EQ(copy.texture, c.keeps ? 7 : 0);
        EXPECT_EQ(copy.transparency, 40);
        EXPECT_EQ(copy.line_style, c.style);
    }
}

TEST_F(CopyEditsTest, PictureCopyHasOwnDataNoCachedImageAndNoReservedValue) {
    const int32_t p = picture({1, 2}, {41, 2}, {1, 32});
    move_to_layer(p, 3, 4);
    set_bitmap_mode(p, 1);
    // A non-zero value in the source, so that the 0 found in the copy proves the field was not
    // simply carried over.
    record_at<TBitmapData>(p)->reserved = 99;
    QImage image;
    uint8_t mode = 0;
    // Without a decoded image in the source, the later check that the copy holds none would prove
    // nothing.
    ASSERT_TRUE(get_bitmap_image(p, image, mode));  // decodes into the cache

    // The line drawn here takes position 2 and is refused as a source. The real copy therefore
    // lands at 3, still the last position.
    EXPECT_EQ(copy_picture_object(line(0, 0, 1, 1)), 0);  // no picture there
    const int32_t q = copy_picture_object(p);
    ASSERT_EQ(q, store.object_count);
    const TBitmapData& copy = *record_at<TBitmapData>(q);
    EXPECT_EQ(describe(q), describe(p));
    EXPECT_EQ(copy.reserved, 0);
    EXPECT_FALSE(copy.decoded.held());
    EXPECT_EQ(copy.png_data, record_at<TBitmapData>(p)->png_data);
    // Unlike duplicate_selection(), this call does not select the new object.
    EXPECT_FALSE(is_object_selected(q));
}

TEST_F(CopyEditsTest, LinearCopiesLieStepByStepAndTheSourcesAreSelectedAfterwards) {
    const int32_t a = line(0, 0, 5, 5);
    const int32_t t = text("A", 2, 3, 10);
    line(100, 100, 110, 110);  // not selected
    const std::vector<std::string> before = live_objects();
    select({a, t});
    copy_selection_linear(3, 10, 0);

    // Three objects plus three sets of two. Set k puts its line at 2 + 2k and its text at 3 + 2k:
    // for k = 2 the line is at 6 with x from 20 to 25, and the text is at 7 with x = 22.
    ASSERT_EQ(store.object_count, 9);
    for (int k = 1; k <= 3; ++k) {
        const TLineData& l = *record_at<TLineData>(2 + 2 * k);
        EXPECT_EQ(l.x1, 10.0 * k);
        EXPECT_EQ(l.x2, 5 + 10.0 * k);
        EXPECT_EQ(l.y1, 0);
        EXPECT_EQ(record_at<Ttextdaten>(3 + 2 * k)->x, 2 + 10.0 * k);
    }
    EXPECT_EQ(selected_objects(), (std::vector<std::string>{describe(a), describe(t)}));
    EXPECT_EQ(state.selection.something_selected, 1);
    EXPECT_EQ(status_texts, std::vector<std::string>{"  Mehrfachkopie Linear"});
    EXPECT_EQ(gauge_values.front(), 0);
    // The closing call that hides the gauge records a value as well, so the 100 is the last but
    // one.
    EXPECT_EQ(gauge_values[gauge_values.size() - 2], 100);
    EXPECT_FALSE(gauge_visible);
    expect_store_sound();

    const std::vector<std::string> after = live_objects();
    expect_undo_redo(before, after);
}

TEST_F(CopyEditsTest, MatrixCopiesFillTheGridSourceIncluded) {
    const int32_t a = line(0, 0, 1, 0);
    select({a});
    // The counts are additional columns and rows: 2 and 1 give three x places (0, 10, 20) and two
    // y places (0, 5), six lines with the source at 0, 0.
    copy_selection_matrix(2, 1, 10, 5);

    std::vector<std::pair<double, double>> sets;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        const TLineData& r = *record_at<TLineData>(p);
        sets.emplace_back(r.x1, r.y1);
    }
    // Sorted because the test fixes which places are filled, not the order in which the copies are
    // stored.
    std::sort(sets.begin(), sets.end());
    EXPECT_EQ(sets, (std::vector<std::pair<double, double>>{{0, 0}, {0, 5}, {10, 0}, {10, 5}, {20, 0}, {20, 5}}));
    EXPECT_EQ(selected_objects(), std::vector<std::string>{describe(a)});
    EXPECT_EQ(status_texts, std::vector<std::string>{"  Mehrfachkopie Matrix"});
    EXPECT_EQ(gauge_values[gauge_values.size() - 2], 100);
    EXPECT_FALSE(gauge_visible);
    expect_store_sound();
    expect_undo_redo({describe(a)}, live_objects());
}

TEST_F(CopyEditsTest, EscStopsALongCopyWithTheStoreSoundAndTheCopiesInOneStep) {
    struct Case {
        const char* name;
        bool matrix;
    };
    for (const Case c : {Case{"linear", false}, Case{"matrix", true}}) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh drawing for each case
        group_start("G", {0, 0, 1, 1});
        line(0, 0, 1, 1);
        group_end();
        const std::vector<std::string> before = live_objects();
        select({1, 2, 3});
        // Has to follow SetUp(), which clears it. The third process_events call then raises the
        // abort request.
        abort_after = 3;
        if (c.matrix)
            copy_selection_matrix(20, 20, 2, 2);
        else
            copy_selection_linear(50, 2, 0);

        // The copy under way when Esc came was finished, the rest left out.
        EXPECT_EQ(events_run, 3);
        // One set is three objects: group start, line and group end. The set begun when the
        // request came is completed, so no group is left without its end.
        EXPECT_EQ(store.object_count, count_at_abort + 3);
        // Run to the end, the linear copy would reach 3 + 50 * 3 = 153 objects and the matrix 21 *
        // 21 * 3 = 1323.
        EXPECT_LT(store.object_count, 100);
        EXPECT_EQ(selected_objects(), before);
        EXPECT_FALSE(gauge_visible);
        expect_store_sound();
        undo_step();
        EXPECT_EQ(live_objects(), before);
        redo_step();
        // Every stored object is live after one redo, so the interrupted copies all belong to the
        // same step.
        EXPECT_EQ(live_count(), store.object_count);
    }
}

TEST_F(CopyEditsTest, RefusedArgumentsOrAnEmptySelectionLeaveNoStep) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        bool select;
        std::function<void()> run;
    };
    // Each call must be turned down before it changes anything. In the overflowing case the second
    // copy would already need 2e308, beyond the largest double of about 1.8e308, although the step
    // itself is finite.
    const std::vector<Case> cases = {
        {"duplicate, nothing selected", false, [] { duplicate_selection(); }},
        {"linear, count 0", true, [] { copy_selection_linear(0, 1, 1); }},
        {"linear, nothing selected", false, [] { copy_selection_linear(3, 1, 1); }},
        {"linear, NaN", true, [nan] { copy_selection_linear(3, nan, 1); }},
        {"linear, overflowing", true, [] { copy_selection_linear(50, 1e308, 0); }},
        {"matrix, counts 0", true, [] { copy_selection_matrix(0, 0, 1, 1); }},
        {"matrix, negative", true, [] { copy_selection_matrix(-1, 2, 1, 1); }},
        {"matrix, infinite", true, [inf] { copy_selection_matrix(2, 2, 1, inf); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh drawing for each case
        const int32_t a = line(0, 0, 1, 1);
        if (c.select) select({a});
        // Cleared after the line is drawn, so a non-zero value later can only come from the call
        // under test.
        state.document.drawing_modified = 0;
        c.run();
        EXPECT_EQ(store.object_count, 1);
        // Still the step in which the line was drawn: a refused call must not open an empty one
        // for undo to step through.
        EXPECT_EQ(store.undo_step_current, 1);
        EXPECT_EQ(state.document.drawing_modified, 0);
        EXPECT_TRUE(status_texts.empty());
    }
}

}  // namespace
