#pragma once
// The started window for the tools that pick objects (modify and
// construction tools): snapping off, the palette buttons and fields by name,
// lines and arcs put into the drawing, and the store read back in drawing units.

#include <QAbstractButton>

#include <cmath>
#include <vector>

#include "../mainwindow/surface_input_fixture.h"
#include "mainwindow/spin_edit.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/settings/settings.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "tools/snapping/snap_engine.h"

namespace zk::test {

class PickToolsTest : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        state.display.show_reference_point = 0;
        ASSERT_GT(zf->width(), 450);
        ASSERT_GT(zf->height(), 400);
        window->Figurzeichnen();
    }

    void press_button(const char* name) {
        auto* b = window->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    void set_field(const char* name, float value) {
        auto* f = window->findChild<TFSpinEdit*>(name);
        ASSERT_NE(f, nullptr) << name;
        f->set_spin_value(value);
    }
    static TPointD world(double x, double y) {
        return {x * state.view.zoom_factor + state.view.view_origin.x, y * state.view.zoom_factor + state.view.view_origin.y};
    }
    // The live objects but group marks, in drawing order.
    static std::vector<int32_t> live() {
        std::vector<int32_t> r;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && get_object_kind(p) != kind_group_start && get_object_kind(p) != kind_group_end)
                r.push_back(p);
        return r;
    }
    struct Seg {
        TPointD a, b;
    };
    static Seg seg(int32_t p) {
        Seg s;
        EXPECT_TRUE(get_line_points(p, s.a.x, s.a.y, s.b.x, s.b.y));
        return s;
    }
    static double length(const Seg& s) { return std::hypot(s.b.x - s.a.x, s.b.y - s.a.y); }
    // The distance of q from the endless line through s.
    static double distance_to_line(const Seg& s, TPointD q) {
        const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
        return std::fabs(dx * (q.y - s.a.y) - dy * (q.x - s.a.x)) / std::hypot(dx, dy);
    }
};

}  // namespace zk::test
