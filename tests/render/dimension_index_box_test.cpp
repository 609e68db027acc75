#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "annotation/dimension_layout.h"
#include "annotation/dimension_services.h"
#include "creator_attributes.h"
#include "fresh_drawing.h"
#include "index_box_checks.h"
#include "model/edits/creators.h"
#include "model/selection/pick_search.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"
#include "test_support.h"

namespace zk {
namespace {

constexpr TColor blue = rgb(0, 0, 255);

// One dimension as the tools make it, in drawing units (the view at zoom 1
// while it is made).
struct DimensionCase {
    const char* name;
    uint8_t kind;
    TPointD p1, p2, p3, p4;
    TPointD text_offset;  // hand-placed number; the vertex of an angle
    std::string number;   // an edited number, else measured
    uint8_t text_position = 0;
    const char* upper = "";
    const char* lower = "";
    uint8_t terminator = 0;
    uint8_t number_format = 2;
};

const DimensionCase cases[] = {
    {"level", 2, {0, 0}, {60, 0}, {0, 12}, {60, 12}, {}, ""},
    {"turned 150 degrees", 2, {0, 0}, {-52, -30}, {6, 10}, {-46, -20}, {}, ""},
    {"mirrored, read from the right", 2, {60, 0}, {0, 0}, {60, -12}, {0, -12}, {}, ""},
    {"steep and turned", 2, {0, 0}, {-8, 50}, {10, 2}, {2, 52}, {}, "", 2},
    {"short, number outside", 2, {0, 0}, {5, 0}, {0, 9}, {5, 9}, {}, "", 0, "", "", 0},
    {"short with slashes", 2, {0, 0}, {4, 3}, {0, 9}, {4, 12}, {}, "", 1, "", "", 1},
    {"number placed by hand", 2, {0, 0}, {60, 0}, {0, 12}, {60, 12}, {25, -30}, ""},
    {"tolerances on the line", 3, {0, 0}, {40, 0}, {0, 10}, {40, 10}, {}, "", 1, "+0.2", "-0.1"},
    {"tolerances below, turned", 4, {0, 40}, {0, 0}, {8, 40}, {8, 0}, {}, "", 2, "+0.05", "-0.15"},
    {"architect style", 2, {0, 0}, {134.5, 0}, {0, 40}, {134.5, 40}, {}, "", 0, "", "", 0, 4},
    {"diameter, edited number", 5, {0, 0}, {30, 10}, {0, 0}, {30, 10}, {}, "12.5"},
    {"radius, number beyond the arc", 6, {0, 0}, {-12, 4}, {0, 0}, {-12, 4}, {}, "", 0, "+0.1", ""},
    {"radius", 6, {0, 0}, {30, -20}, {0, 0}, {30, -20}, {}, ""},
    {"arrow", 7, {0, 0}, {10, 10}, {30, -20}, {60, -20}, {}, "", 0, "+0.1", "-0.1"},
    {"radius arrow to the left", 8, {0, 0}, {10, 10}, {-20, 30}, {-45, 30}, {}, "", 1},
    {"diameter arrow", 9, {0, 0}, {-10, 10}, {20, -15}, {40, -15}, {}, "", 2},
    {"angle", 10, {0, 0}, {50, 0}, {0, -50}, {30, 0}, {40, 35}, ""},
    {"angle, turned number", 10, {0, 0}, {-50, 10}, {10, 50}, {25, 0}, {-30, 20}, ""},
    {"arc length", 11, {20, 0}, {40, 0}, {0, -20}, {0, -40}, {}, "", 0, "+0.3", "-0.2"},
    {"arc length, number on the arc", 11, {0, 20}, {0, 35}, {-20, 0}, {-35, 0}, {}, "", 1},
    {"height", 12, {0, 0}, {30, 0}, {10, 0}, {30, -25}, {}, ""},
    {"height, filled, tolerances", 13, {0, 0}, {0, 30}, {10, 5}, {40, 20}, {}, "", 0, "+1", "-2"},
    {"kind 1, drawn as a linear one", 1, {0, 0}, {40, 0}, {0, 10}, {40, 10}, {}, ""},
};

// The zooms (drawing units per pixel) the dimensions are drawn at: from
// numbers many pixels high down to numbers of a pixel.
const double zooms[] = {0.06, 0.15, 0.6, 2.5, 12, 60};

class DimensionIndexBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_show_edited_ = settings.show_edited_dimensions;
        settings.show_edited_dimensions = true;
        start();
    }
    void TearDown() override {
        set_spatial_index_bypassed(false);
        uninstall_dimension_services();
        services = Services{};
        picking_state = PickingState{};
        settings.show_edited_dimensions = saved_show_edited_;
    }

    static void start() {
        test::start_fresh_drawing();
        install_dimension_services();
        state.tool.last_modify_tool = -1;
        state.tool.last_construction_tool = -1;
        state.view.zoom_factor = 1;
        state.view.view_origin = {0, 0};
        state.sheet.drawing_scale = 1;
        state.display.use_pen_widths = 1;
        state.sheet.pen_widths.fill(3500);
    }

    static int32_t add(const DimensionCase& c) {
        TVermassOpt& d = state.attributes.dimension_settings;
        d.number_format = c.number_format;
        d.text_height = 3.5f;
        d.tolerance_text_height = 2.5f;
        d.terminator_size = 2.5f;
        d.line_overshoot = 1.5f;
        d.ext_line_overshoot = 2.5f;
        d.ext_line_length = 4.0f;
        d.filled_terminators = 1;
        d.text_position = c.text_position;
        d.terminator_kind = c.terminator;
        d.upper_tolerance = c.upper;
        d.lower_tolerance = c.lower;
        d.plus_minus_sign = 1;
        const int32_t p = add_dimension_object(test::current_in(blue), d, DimensionNumber{c.number}, c.kind, c.p1,
                                               c.p2, c.p3, c.p4, c.text_offset);
        stamp_new_object(p);
        return p;
    }

    bool saved_show_edited_ = false;
};

// The pixels the dimension paints at every zoom lie in its index box grown
// by the pixels the index keeps for it; the box is a small part of the
// margin the index padded dimensions with.
TEST_F(DimensionIndexBoxTest, EveryPaintedPixelLiesInTheBox) {
    for (const DimensionCase& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        const int32_t p = add(c);
        ASSERT_GT(p, 0);
        double pixels = 0;
        const IndexBox box = test::kept_box(p, pixels);
        EXPECT_GT(pixels, 0);
        EXPECT_LE(pixels, max_index_pixels);

        // The box is much smaller than the padded one; arc lengths and the
        // kinds below 2 were kept everywhere.
        uninstall_dimension_services();
        IndexBox padded;
        const IndexPlace before = index_box_of(p, padded);
        install_dimension_services();
        const double area = (double(box.max_x) - box.min_x) * (double(box.max_y) - box.min_y);
        if (c.kind == 11 || c.kind < 2) {
            EXPECT_EQ(before, IndexPlace::everywhere);
        } else {
            ASSERT_EQ(before, IndexPlace::boxed);
            const double padded_area = (double(padded.max_x) - padded.min_x) * (double(padded.max_y) - padded.min_y);
            EXPECT_LT(area, padded_area / (c.kind == 10 ? 2 : 4)) << area << " of " << padded_area;
        }

        for (const double zoom : zooms) {
            SCOPED_TRACE(zoom);
            ASSERT_NO_FATAL_FAILURE(test::expect_painted_within(p, box, pixels, zoom));
        }
    }
}

// A click anywhere around a dimension finds what the walk over every object
// finds, its number included, at every zoom and pick radius.
TEST_F(DimensionIndexBoxTest, APickFindsWhatTheFullWalkFinds) {
    for (const DimensionCase& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        const int32_t p = add(c);
        double pixels = 0;
        const IndexBox box = test::kept_box(p, pixels);
        int found = 0;  // with the usual radius
        for (const int radius : {0, 5}) {
            state.snap.snap_radius_px = uint8_t(radius);
            for (const double zoom : {0.15, 12.0, 60.0}) {
                SCOPED_TRACE(zoom);
                const test::Frame f = test::frame_around(box, zoom, pixels + 12);
                // The number's box is laid out in the surface's view.
                set_current_view(f.view.zoom, f.view.origin());
                const int32_t step = std::max(1, std::max(f.width, f.height) / 32);
                for (int32_t y = 0; y < f.height; y += step)
                    for (int32_t x = 0; x < f.width; x += step) {
                        const test::Picks picks = test::pick_both_ways(f.view, x, y);
                        ASSERT_EQ(picks.with_index, picks.walked) << x << ", " << y;
                        ASSERT_EQ(picks.drag_with_index, picks.drag_walked) << x << ", " << y;
                        found += radius > 0 && (picks.walked == p || picks.drag_walked != 0);
                    }
            }
        }
        if (c.kind >= 2) {
            EXPECT_GT(found, 0);  // the kinds below are drawn, never picked
        }
    }
}

// What the layout reads besides the record finds the boxes anew: a scale
// that writes longer numbers, another unit.
TEST_F(DimensionIndexBoxTest, ANewScaleOrUnitFindsTheBoxesAnew) {
    const int32_t p = add(cases[0]);
    double pixels = 0;
    const IndexBox at_one = test::kept_box(p, pixels);
    state.sheet.drawing_scale = 100000;
    const IndexBox scaled = test::kept_box(p, pixels);
    EXPECT_LT(scaled.min_y, at_one.min_y);  // a longer number reaches farther
    EXPECT_EQ(compare_spatial_index(), "");
    const test::Frame f = test::frame_around(scaled, 0.05, pixels + 40);
    EXPECT_EQ(test::ink_beyond(test::draw_alone(p, f), f.view, scaled, pixels).outside, 0);

    state.sheet.drawing_scale = 1;
    EXPECT_EQ(test::kept_box(p, pixels), at_one);
    set_unit(2, "cm", 0.1);
    EXPECT_NE(test::kept_box(p, pixels), at_one);
    EXPECT_EQ(compare_spatial_index(), "");
}

// A dimension whose record changes (a larger number, other tolerances) is
// laid out anew when the change is named, without a rebuild.
TEST_F(DimensionIndexBoxTest, AChangedRecordIsLaidOutAnew) {
    const int32_t p = add(cases[0]);
    double pixels = 0;
    const IndexBox before = test::kept_box(p, pixels);
    const uint64_t builds = spatial_index_builds();
    tmessdaten* d = record_at<tmessdaten>(p);
    ASSERT_NE(d, nullptr);
    d->text_height = 10;
    d->upper_tolerance = "+0.25";
    note_geometry_changed(p);
    double grown_pixels = 0;
    const IndexBox after = test::kept_box(p, grown_pixels);
    EXPECT_EQ(spatial_index_builds(), builds);
    EXPECT_LT(after.min_y, before.min_y - 5);  // the number stands higher
    EXPECT_GT(grown_pixels, pixels);           // and takes its tolerance along
    EXPECT_EQ(compare_spatial_index(), "");
}

// Without the layout (the model alone) a dimension keeps the padded box.
TEST_F(DimensionIndexBoxTest, WithoutTheLayoutTheStoredPointsArePadded) {
    const int32_t p = add(cases[0]);
    double pixels = 0;
    const IndexBox laid_out = test::kept_box(p, pixels);
    uninstall_dimension_services();
    refresh_spatial_index();
    IndexBox box;
    uint8_t px = 1;
    ASSERT_EQ(index_box_of(p, box, px), IndexPlace::boxed);
    EXPECT_EQ(px, 0);
    EXPECT_LT(box.min_x, laid_out.min_x - 100);
    IndexBox kept;
    ASSERT_EQ(kept_index_place(p, kept), IndexPlace::boxed);
    EXPECT_EQ(kept, box);
    EXPECT_EQ(compare_spatial_index(), "");
}

}  // namespace
}  // namespace zk
