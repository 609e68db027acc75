// Copies round a centre: moved round it keeping their orientation (radial)
// or turned about it (rotation); one undo step, progress within 0..100.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "copy_fixtures.h"
#include "model/edits/multiple_copies.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/store/accessors.h"

using namespace zk;
using zk::test::CopyFixture;

namespace {

class MultipleCopiesTest : public CopyFixture {
protected:
    struct Ends {
        double x1, y1, x2, y2;
    };
    // If the points cannot be read, the test is marked as failed but goes on with whatever ends e
    // holds.
    static Ends ends(int32_t p) {
        Ends e{};
        EXPECT_TRUE(get_line_points(p, e.x1, e.y1, e.x2, e.y2));
        return e;
    }
    // Direction has to be ignored: a line from (-1, 0) to (1, 0) turned by 180 degrees about its
    // middle covers itself with its ends exchanged.
    static void expect_ends(int32_t p, Ends want, const char* what) {
        const Ends e = ends(p);
        // Either direction of the line.
        const bool same = std::hypot(e.x1 - want.x1, e.y1 - want.y1) < 1e-9 && std::hypot(e.x2 - want.x2, e.y2 - want.y2) < 1e-9;
        const bool swapped = std::hypot(e.x1 - want.x2, e.y1 - want.y2) < 1e-9 && std::hypot(e.x2 - want.x1, e.y2 - want.y1) < 1e-9;
        EXPECT_TRUE(same || swapped) << what << ": (" << e.x1 << ", " << e.y1 << ") - (" << e.x2 << ", " << e.y2 << ")";
    }
};

TEST_F(MultipleCopiesTest, CopiesStepRoundTheCentreKeepingOrTurningTheirOrientation) {
    struct Case {
        bool rotate;
        Ends source;
        TPointD centre;
        // The ends after 90, 180 and 270 degrees. For the source (9, 0) to (11, 0), a radial copy
        // moves the middle from (10, 0) to (0, -10) and stays level, giving (-1, -10) to (1, -10).
        // With rotation each end turns by itself, giving (0, -9) to (0, -11).
        Ends copies[3];
        const char* what;
    };
    // Angles count anticlockwise on the screen, whose y axis points down.
    const Case cases[] = {
        {false, {9, 0, 11, 0}, {0, 0}, {{-1, -10, 1, -10}, {-11, 0, -9, 0}, {-1, 10, 1, 10}}, "radial keeps the orientation"},
        {true, {9, 0, 11, 0}, {0, 0}, {{0, -9, 0, -11}, {-9, 0, -11, 0}, {0, 9, 0, 11}}, "rotation turns each copy"},
        {false, {-1, 0, 1, 0}, {0, 0}, {{0, 1, 0, -1}, {-1, 0, 1, 0}, {0, 1, 0, -1}},
         "radial about the selection's own centre turns instead of stacking"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t before_live = live_count();
        select({line(c.source.x1, c.source.y1, c.source.x2, c.source.y2)});
        const int8_t step = store.undo_step_current;
        copy_selection_radial(3, 90, c.centre.x, c.centre.y, c.rotate);
        // The new step purges what earlier undos left: the source is found again.
        ASSERT_EQ(live_count(), before_live + 4);
        // Object numbers count from 1 and the copies follow their source directly, so with 4
        // objects the source is number 1 and the copies are 2 to 4.
        const int32_t source = store.object_count - 3;
        ASSERT_TRUE(is_object_selected(source));
        for (int k = 0; k < 3; ++k) expect_ends(source + 1 + k, c.copies[k], "copy");
        expect_ends(source, c.source, "source");
        EXPECT_TRUE(is_object_selected(source));
        for (int32_t p = source + 1; p <= source + 3; ++p) EXPECT_FALSE(is_object_selected(p));
        EXPECT_EQ(store.undo_step_current, step + 1);
        // The gauge has to be set back to 0 and hidden at the end, so its peak is looked for among
        // all recorded values.
        EXPECT_EQ(gauge_values.back(), 0);
        EXPECT_FALSE(gauge_visible);
        EXPECT_LE(*std::max_element(gauge_values.begin(), gauge_values.end()), 100);
        // One undo removes all three copies together and leaves the source alive.
        undo_step();
        EXPECT_EQ(live_count(), before_live + 1);
        // The source stays in the model, and if still selected it would be copied again in the
        // next row.
        set_object_selected(source, 0);
        gauge_values.clear();
    }
}

TEST_F(MultipleCopiesTest, NothingToDoMakesNoStep) {
    const int32_t source = line(0, 0, 10, 0);
    const int8_t step = store.undo_step_current;
    copy_selection_radial(3, 90, 0, 0, false);  // nothing selected
    select({source});
    // A count of zero, an angle of zero and an angle that is not a number each leave the store and
    // the undo step untouched, even with a line selected.
    copy_selection_radial(0, 90, 0, 0, false);
    copy_selection_radial(3, 0, 0, 0, true);
    copy_selection_radial(3, std::nan(""), 0, 0, true);
    EXPECT_EQ(store.object_count, 1);
    EXPECT_EQ(store.undo_step_current, step);
}

TEST_F(MultipleCopiesTest, AStopKeepsTheCopiesMadeSoFarInTheOneStep) {
    select({line(9, 0, 11, 0)});
    abort_after = 2;  // the gauge lets messages run at every new percent
    copy_selection_radial(10, 10, 0, 0, true);
    // The copy in progress when the stop came is finished.
    ASSERT_GT(count_at_abort, 0);
    // Exactly one object is added after the stop. The bound of 11 below is the source plus all ten
    // copies, so some must be missing.
    EXPECT_EQ(store.object_count, count_at_abort + 1);
    EXPECT_LT(store.object_count, 11);
    // The shortened run is still a single step, so one undo leaves just the source.
    undo_step();
    EXPECT_EQ(live_count(), 1);
}

}  // namespace
