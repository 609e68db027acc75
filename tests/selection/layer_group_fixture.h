#pragma once
// A started window with three named layers, each on its first sub-layer and
// shown, the arrow tool on: the ground for a group whose members lie on
// several layers, one of which a test then closes.

#include <QAction>
#include <array>
#include <cstdint>

#include "../mainwindow/surface_input_fixture.h"
#include "mainwindow/command_enabling.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"

namespace zk::test {

class LayerGroupTest : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        state.view.sheet_view_on = 0;
        for (int l = 1; l <= 3; ++l) {
            state.layers.layer_names[size_t(l)] = std::array<const char*, 4>{"", "Wände", "Möbel", "Elektro"}[size_t(l)];
            state.layers.sub_layer_names[size_t(l)][1] = "Unterebene 1";
            state.layers.layer_active_sub_layer[size_t(l)] = 1;
            state.layers.layer_visible[size_t(l)] = 1;
        }
        state.layers.layer_display_mode = 1;  // every layer shown
        pfeilaktiv();
    }

    // A menu command chosen as the menu would run it once its state is
    // refreshed; enabled here, since the case decides what it may touch.
    void trigger(const char* name) {
        command_state_pass();
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        a->setEnabled(true);
        a->trigger();
        settle();
    }

    // The live objects from `first` to `last` as the selection, alone.
    static void select_positions(int32_t first, int32_t last) {
        deselect_all_quiet();
        for (int32_t p = first; p <= last; ++p)
            if (is_object_live(p)) set_object_selected(p, 1);
        compute_selection_extents();
    }

    // The live objects from `first` to `last` made the group `name`, as
    // "Gruppieren" does once its name dialog is answered; false where it
    // refused.
    static bool group_positions(int32_t first, int32_t last, const char* name) {
        select_positions(first, last);
        state.attributes.next_group_name = name;
        return group_selection_command();
    }

    // The group start and end markers that are live.
    static int live_markers() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p)
            n += is_object_live(p) && (get_object_kind(p) == kind_group_start || get_object_kind(p) == kind_group_end);
        return n;
    }
};

}  // namespace zk::test
