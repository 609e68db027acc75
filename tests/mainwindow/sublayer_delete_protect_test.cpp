// Deleting a sub-layer that is not the last: the sub-layers behind it move
// up one place and take everything of theirs along, their name, the hidden
// flag and the protection, so that a protected sub-layer stays protected
// under its new number and its objects stay out of reach.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <QAction>

#include "mainwindow/layer_commands.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/selection/picking.h"
#include "model/settings/settings.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "surface_input_fixture.h"
#include "view_lines.h"

namespace zk::test {
namespace {

class SubLayerDeleteProtect : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
    }
    int32_t line_on(uint8_t sub, double y) {
        const uint8_t s = state.layers.current_sub_layer;
        state.layers.current_sub_layer = sub;
        int32_t p = 0;
        {
            EditScope scope(EditKind::new_objects);
            p = test::add_view_line(0, 100, y, 300, y);
            stamp_new_object(p);
        }
        state.layers.current_sub_layer = s;
        return p;
    }
    // The live line at view row y (positions move when the store drops what no step needs).
    static int32_t line_at(double y) {
        const double want = current_view().drawing_y(y);
        for (int32_t p = 1; p <= store.object_count; ++p) {
            double x1, y1, x2, y2;
            if (is_object_live(p) && get_line_points(p, x1, y1, x2, y2) && std::abs(y1 - want) < 1e-6) return p;
        }
        return 0;
    }
};

TEST_F(SubLayerDeleteProtect, TheSubLayersBehindTheDeletedOneKeepTheirProtectionAndHiddenFlag) {
    struct Case {
        const char* what;
        uint8_t deleted;
        std::array<uint8_t, 6> protect_before;  // sub-layers 1..5 (index 0 unused)
        std::array<uint8_t, 6> hidden_before;
        std::vector<std::string> names_after;
        std::array<uint8_t, 6> protect_after;
        std::array<uint8_t, 6> hidden_after;
    };
    const Case cases[] = {
        {"the first before a protected third", 1, {0, 0, 0, 1, 0, 0}, {0, 1, 1, 0, 1, 1},
         {"B", "C", "D", "E"}, {0, 0, 1, 0, 0, 0}, {0, 1, 0, 1, 1, 0}},
        {"a middle one before a protected one", 2, {0, 0, 0, 1, 0, 1}, {0, 1, 1, 1, 0, 1},
         {"A", "C", "D", "E"}, {0, 0, 1, 0, 1, 0}, {0, 1, 1, 0, 1, 0}},
        {"a protected middle one", 3, {0, 1, 0, 1, 1, 0}, {0, 0, 0, 0, 0, 1},
         {"A", "B", "D", "E"}, {0, 1, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 0}},
    };
    const std::vector<std::string> names = {"A", "B", "C", "D", "E"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayersPart& t = state.layers;
        for (uint8_t s = 1; s <= 5; ++s) {
            t.sub_layer_names[1][s] = names[s - 1];
            t.layer_protect[1][s] = c.protect_before[s];
            t.sub_layer_visible[1][s] = c.hidden_before[s];
        }
        t.sub_layer_display_modes[1] = 2;
        refresh_sublayer_combo();
        // One object on each sub-layer.
        const double row = 100 + 60 * double(&c - cases);
        for (uint8_t s = 1; s <= 5; ++s) line_on(s, row + 10 * s);

        t.current_layer = 1;
        t.current_sub_layer = c.deleted;
        t.layer_active_sub_layer[1] = c.deleted;
        script_message_answers({MessageResult::Yes});
        delete_current_sub_layer();
        EXPECT_EQ(take_shown_messages().size(), 1u);

        std::vector<std::string> after;
        for (uint8_t s = 1; s <= 5 && !t.sub_layer_names[1][s].empty(); ++s) after.push_back(t.sub_layer_names[1][s]);
        EXPECT_EQ(after, c.names_after);
        for (uint8_t s = 1; s <= 5; ++s) {
            SCOPED_TRACE(int(s));
            EXPECT_EQ(t.layer_protect[1][s], c.protect_after[s]);
            EXPECT_EQ(t.sub_layer_visible[1][s], c.hidden_after[s]);
        }
        EXPECT_EQ(t.layer_protect[1][0], 0);  // the layer itself
        EXPECT_EQ(t.current_sub_layer, c.deleted);
        // The deleted sub-layer's object is gone; the others moved up with their sub-layer.
        EXPECT_EQ(line_at(row + 10 * c.deleted), 0);
        for (uint8_t s = 1; s <= 5; ++s) {
            if (s == c.deleted) continue;
            SCOPED_TRACE(int(s));
            const uint8_t now = s > c.deleted ? s - 1 : s;
            const int32_t p = line_at(row + 10 * s);
            ASSERT_NE(p, 0);
            EXPECT_EQ(get_object_sub_layer(p), now);
            // A protected sub-layer's objects stay out of reach under the new number.
            if (c.protect_before[s]) {
                EXPECT_FALSE(is_object_pickable(p, 0));
            }
        }
    }
}

}  // namespace
}  // namespace zk::test
