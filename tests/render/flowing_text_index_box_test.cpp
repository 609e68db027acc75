// The spatial index keeps a flowing text under the box of what the renderer
// draws of it: every pixel it paints at any zoom lies inside, a view that
// shows none of them finds none, a pick finds what the full walk finds, and
// a change of its content or font finds the box anew.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "creator_attributes.h"
#include "fresh_drawing.h"
#include "index_box_checks.h"
#include "model/edits/creators.h"
#include "model/selection/pick_search.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"
#include "render/flowing_text_reach.h"
#include "test_support.h"

namespace zk {
namespace {

struct TextCase {
    const char* name;
    std::vector<std::string> lines;
    char style;  // one digit for every character: 1 bold, 2 italic
    float height, angle, width;
    uint8_t alignment = 0, direction_3d = 0, depth_3d = 0;
};

const TextCase cases[] = {
    {"one line, level", {"Raum 12"}, '0', 2.5f, 0, 12},
    {"turned 35 degrees", {"Raum 12"}, '0', 2.5f, 35, 12},
    {"two lines turned 200 degrees", {"Wohnen", "24,5 m\xC2\xB2"}, '0', 3.5f, 200, 14},
    {"a large font", {"Ansicht Nord"}, '0', 40, 0, 300},
    {"a word far wider than its box", {"Donaudampfschifffahrtsgesellschaft"}, '0', 2.5f, 0, 4},
    {"bold and italic, centred, turned 90", {"Schnitt A-A", "M 1:50"}, '3', 5, 90, 30, 1},
    {"3D copies", {"Titel"}, '1', 6, 10, 25, 0, 2, 8},
    {"several bytes a character, right aligned",
     {"Gr\xC3\xB6\xC3\x9F" "e \xC3\x84\xC3\x96\xC3\x9C", "\xE6\xBC\xA2\xE5\xAD\x97 \xE2\x82\xAC"}, '0', 4, 330, 20, 2},
};

// The font sizes (pixels) the texts are drawn at: from large letters down
// to texts drawn as lines.
const double font_pixels[] = {60, 15, 7, 4};

class FlowingTextIndexBoxTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override {
        set_spatial_index_bypassed(false);
        uninstall_flowing_text_services();
        services = Services{};
        picking_state = PickingState{};
    }
    static void start() {
        test::start_fresh_drawing();
        install_flowing_text_services();
        state.view.zoom_factor = 1;
        state.view.view_origin = {0, 0};
        state.display.show_texts = 1;
    }
    static int32_t add(const TextCase& c, double x = 100, double y = 200) {
        int n = 0;
        for (const std::string& line : c.lines) {
            ++n;
            state.text.text_lines[size_t(n)] = line;
            state.text.text_line_styles[size_t(n)] = std::string(line.size(), c.style);
        }
        const int32_t p = add_flowing_text_object(test::current_in(rgb(0, 0, 255)), "Arial", n, x, y, c.width, c.height,
                                                  c.angle, c.alignment, rgb(255, 0, 0), 0, c.direction_3d,
                                                  c.depth_3d, 100);
        stamp_new_object(p);
        return p;
    }
    // The painted pixels, and those of them outside the box grown by `pixels`.
    static test::Ink painted(int32_t p, const IndexBox& box, double pixels, double zoom) {
        const test::Frame f = test::frame_around(box, zoom, pixels + 40);
        EXPECT_LT(double(f.width) * f.height, 12e6);
        return test::ink_beyond(test::draw_alone(p, f), f.view, box, pixels);
    }
};

TEST_F(FlowingTextIndexBoxTest, EveryPaintedPixelLiesInTheBox) {
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        const int32_t p = add(c);
        double pixels = 0;
        const IndexBox box = test::kept_box(p, pixels);
        EXPECT_LE(pixels, max_index_pixels);
        // Not much larger than the text: its frame, or its longest line at
        // a cell a character, twice over.
        TTextCorners corners;
        ASSERT_TRUE(get_flowing_text_corners(p, corners));
        double side = 0;
        for (const TPointD& a : corners)
            for (const TPointD& b : corners) side = std::max({side, std::abs(a.x - b.x), std::abs(a.y - b.y)});
        size_t longest = 0;
        for (const std::string& line : c.lines) longest = std::max(longest, line.size());
        const double cell = 1.38 * c.height;
        EXPECT_LT(double(box.max_x) - box.min_x, 2 * std::max(side, double(longest) * cell) + 4 * cell) << "wide";
        for (const double px : font_pixels) {
            SCOPED_TRACE(px);
            test::expect_painted_within(p, box, pixels, cell / px);
        }
    }
}

// 100 texts on a sheet: a view beside them finds none; a click on each, and
// beside each, finds what the walk over every object finds.
TEST_F(FlowingTextIndexBoxTest, AViewBesideThemFindsNoneAndAPickFindsWhatTheWalkFinds) {
    std::vector<int32_t> texts;
    for (int i = 0; i < 100; ++i) texts.push_back(add(cases[size_t(i) % std::size(cases)], 40 * (i % 10), 40 * (i / 10)));
    refresh_spatial_index();
    EXPECT_TRUE(spatial_candidates(-900, -900, -500, -500).empty()) << "a view beside them";
    EXPECT_FALSE(spatial_candidates(-1, -1, 400, 400).empty());
    const ViewTransform view{0.1, -20, -20};
    set_current_view(view.zoom, view.origin());
    int hits = 0;
    for (const int32_t p : texts) {
        TTextCorners c;
        ASSERT_TRUE(get_flowing_text_corners(p, c));
        const TPointD middle{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
        for (const TPointD at : {middle, c[0], TPointD{middle.x + 3, middle.y + 3}}) {
            const test::Picks picks = test::pick_both_ways(view, view.pixel_x(at.x), view.pixel_y(at.y));
            EXPECT_EQ(picks.with_index, picks.walked);
            hits += picks.walked == p;
        }
    }
    EXPECT_GT(hits, 100);
}

// A larger font, other lines or another angle: the box follows, without a
// rebuild; a first line that shows a drawing-information value may change
// without the text, so such a text is found everywhere.
TEST_F(FlowingTextIndexBoxTest, AChangedTextFindsItsBoxAnew) {
    const int32_t p = add(cases[0]);
    double pixels = 0;
    const IndexBox small = test::kept_box(p, pixels);
    const uint64_t builds = spatial_index_builds();
    state.text.text_lines[1] = "Raum 12 und Flur";
    state.text.text_line_styles[1] = std::string(16, '0');
    update_flowing_text_object(p, "Times New Roman", 1, 100, 200, 12, 25, 60, 0, rgb(0, 0, 255), 0, 0, 0, 0, 100);
    const IndexBox large = test::kept_box(p, pixels);
    EXPECT_EQ(spatial_index_builds(), builds);
    EXPECT_EQ(compare_spatial_index(), "");
    EXPECT_GT(double(large.max_x) - large.min_x, 4 * (double(small.max_x) - small.min_x));
    for (const double zoom : {0.5, 3.0}) EXPECT_EQ(painted(p, large, pixels, zoom).outside, 0) << zoom;

    state.text.text_lines[1] = "$ProjDateiName";
    update_flowing_text_object(p, "Arial", 1, 100, 200, 12, 2.5f, 0, 0, rgb(0, 0, 255), 0, 0, 0, 0, 100);
    refresh_spatial_index();
    IndexBox box;
    EXPECT_EQ(kept_index_place(p, box), IndexPlace::everywhere);
    EXPECT_EQ(compare_spatial_index(), "");
}

}  // namespace
}  // namespace zk
