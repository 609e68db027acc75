// A keeper registered with the view carries its holder's working values over
// every change of the view, whatever the redraw in between writes into them.

#include <gtest/gtest.h>

#include <functional>

#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "render/view.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

double held = 0;  // a holder's working value, drawing units

TEST(ViewChangeKeeperTest, EveryChangeOfTheViewPutsTheKeptValueBack) {
    static const bool registered = [] {
        add_view_change_keeper([] {
            const double kept = held;
            return std::function<void()>([kept] { held = kept; });
        });
        return true;
    }();
    ASSERT_TRUE(registered);
    test::reset_model();
    services = Services{};
    services.surface_size = [] { return SurfaceSize{800, 600}; };
    services.redraw = [] { held = -1; };
    stamp_new_object(test::add_view_line(0, 100, 100, 300, 200));

    struct Op {
        const char* name;
        std::function<void()> run;
    };
    const Op ops[] = {
        {"zoom_in_centred", [] { zoom_in_centred(); }},
        {"zoom_out_centred", [] { zoom_out_centred(); }},
        {"zoom_to_rectangle", [] { zoom_to_rectangle(0, 0, 400, 300); }},
        {"zoom_to_extents", [] { zoom_to_extents(false); }},
        {"move_view_origin", [] { move_view_origin(50, 60, [] { held = -2; }); }},
    };
    for (const Op& op : ops) {
        state.view.zoom_factor = 1.0;
        state.view.view_origin = {1000, 1000};
        held = 12.5;
        op.run();
        EXPECT_EQ(held, 12.5) << op.name;
    }
    services = Services{};
}

}  // namespace
