// A click on one member of a group selects the whole group: the screen marks
// what is selected (the group's frame, as a window selection shows it, and no
// node grips of the one member), the menus offer what applies to a group, and
// Esc, Delete, a drag, a rotation and undo keep the marks on the selected
// objects.
// The marks are compared with the selection itself (a redraw would repeat a
// stale frame), and the surface with a clean redraw.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../mainwindow/surface_input_fixture.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/spin_edit.h"
#include "model/edits/undo.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "platform/popup_menu.h"
#include "symbols/symbol_commands.h"
#include "test_paths.h"

using namespace zk;

namespace {

// One group to pick: `make` builds it, leaves nothing selected and gives a
// point on one of its members (view pixels).
struct GroupCase {
    const char* what;
    std::function<QPoint()> make;
};

class GroupPickMarksTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        state.view.sheet_view_on = 0;
        pfeilaktiv();
        window->Figurzeichnen();
        ASSERT_EQ(state.view.draw_to_back_buffer, 1) << "the marks are read against the back buffer";
    }

    void trigger(const char* name) {
        command_state_pass();
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
        settle();
    }
    void press_button(const char* name) {
        auto* b = window->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
        settle();
    }

    // A box of four lines, view pixels, on a layer.
    static void box(double x1, double y1, double x2, double y2, uint8_t layer) { test::add_view_box(x1, y1, x2, y2, layer); }
    // Everything drawn since `first` grouped as "G", in one step of its own.
    static void group_from(int32_t first) {
        deselect_all_quiet();
        for (int32_t p = first; p <= store.object_count; ++p)
            if (is_object_live(p)) set_object_selected(p, 1);
        compute_selection_extents();
        state.attributes.next_group_name = "G";
        ASSERT_TRUE(group_selection_command());
        deselect_all_quiet();
        compute_selection_extents();
    }

    // The box of the selected objects, from their own points: line ends and
    // polygon vertices, and the stored box of a selected group for other kinds.
    static TBox box_of_selected_objects() {
        TBox b{1e300, 1e300, -1e300, -1e300};
        const auto add = [&](double x, double y) {
            b = {std::min(b.min_x, x), std::min(b.min_y, y), std::max(b.max_x, x), std::max(b.max_y, y)};
        };
        bool other = false;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (!is_object_live(p) || !is_object_selected(p)) continue;
            double x1, y1, x2, y2;
            if (get_object_kind(p) == kind_line && get_line_points(p, x1, y1, x2, y2)) {
                add(x1, y1);
                add(x2, y2);
            } else if (get_object_kind(p) == kind_polygon) {
                const int n = load_polygon_to_point_buffer(p);
                for (int i = 0; i < n; ++i) add(store.point_buffer_x[size_t(i)], store.point_buffer_y[size_t(i)]);
            } else if (get_object_kind(p) != kind_group_start && get_object_kind(p) != kind_group_end) {
                other = true;
            }
        }
        if (other) {
            // A symbol of other kinds too: the box its group start keeps of its members.
            for (int32_t p = 1; p <= store.object_count; ++p) {
                TBox g;
                if (is_object_live(p) && is_object_selected(p) && get_object_kind(p) == kind_group_start &&
                    get_group_box(p, g)) {
                    add(g.min_x, g.min_y);
                    add(g.max_x, g.max_y);
                }
            }
        }
        return b;
    }

    static int live_count() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) ? 1 : 0;
        return n;
    }
    static int selected_live_count() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) && is_object_selected(p) ? 1 : 0;
        return n;
    }

    // The frame's handle centred on (x, y) is drawn in NOT mode: where its
    // outline runs (its left side, clear of the frame's own lines), the
    // surface is the back buffer inverted.
    bool handle_at(int x, int y) {
        const QImage s = surface();
        const QImage& back = zf->back_buffer();
        for (const QPoint at : {QPoint(x - 3, y - 3), QPoint(x - 3, y + 1)}) {
            if (!s.rect().contains(at) || !back.rect().contains(at)) return false;
            const QRgb under = back.pixel(at);
            if ((s.pixel(at) & 0xFFFFFF) != (~under & 0xFFFFFF)) return false;
        }
        return true;
    }

    // The marks are those of the selection: a frame on the box of the selected
    // objects with its corner handles, no node grips; the menus offer the
    // group's commands exactly while a group is selected; the surface is a
    // clean redraw.
    void expect_marks_follow_selection(const std::string& when, int members) {
        SCOPED_TRACE(when);
        settle();
        EXPECT_EQ(state.selection.grip_edit_active, 0) << "a member is in node editing";
        EXPECT_EQ(state.selection.grip_marks_shown, 0);
        const bool selected = selected_live_count() > 0;
        EXPECT_EQ(state.selection.something_selected != 0, selected);
        if (selected) {
            EXPECT_EQ(selected_live_count(), members) << "the whole group, and only it";
            const TBox want = box_of_selected_objects();
            const TBox& b = state.selection.selection_box;
            EXPECT_NEAR(b.min_x, want.min_x, 1e-6);
            EXPECT_NEAR(b.min_y, want.min_y, 1e-6);
            EXPECT_NEAR(b.max_x, want.max_x, 1e-6);
            EXPECT_NEAR(b.max_y, want.max_y, 1e-6);
            const ViewTransform v = current_view();
            // Rounded as the surface rounds, half to even.
            const auto r = [](double d) { return int(std::nearbyint(d)); };
            const int x1 = r(v.pixel_x(want.min_x)), y1 = r(v.pixel_y(want.min_y));
            const int x2 = r(v.pixel_x(want.max_x)), y2 = r(v.pixel_y(want.max_y));
            for (const QPoint corner : {QPoint(x1, y1), QPoint(x2, y1), QPoint(x1, y2), QPoint(x2, y2)})
                EXPECT_TRUE(handle_at(corner.x(), corner.y())) << "no frame handle at (" << corner.x() << ", "
                                                              << corner.y() << ")";
        }
        command_state_pass();
        const int32_t first = state.selection.first_picked_pos;
        const bool group = selected && first >= 1 && get_object_kind(first) == kind_group_start;
        EXPECT_EQ(window->action("Gruppeauflsen1")->isEnabled(), group) << "\"Gruppe auflösen\"";
        EXPECT_EQ(window->action("MarkiertenBereich1")->isEnabled(), selected) << "\"&Löschen\"";
        // A group is a selection, not one object in node editing.
        EXPECT_EQ(window->action("Ausrichten1")->isEnabled(), selected) << "\"Au&srichten\"";
        EXPECT_FALSE(window->action("Gruppieren1")->isEnabled()) << "one item";
        expect_no_litter(when.c_str());
    }

    // Click, drag, frame grip, rotate, undo, delete and undo on the group.
    void run_case(const GroupCase& c) {
        SCOPED_TRACE(c.what);
        const int before = live_count();
        const QPoint member = c.make();
        if (HasFatalFailure()) return;
        window->Figurzeichnen();
        const int members = live_count() - before;
        ASSERT_GE(members, 4);
        const int8_t step_made = store.undo_step_current;

        // The right button on a member with nothing selected: the group is
        // selected and framed, and its context menu offers to dissolve it.
        right_click(member);
        settle();
        const std::vector<PopupRequest> popups = take_popup_requests();
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0].menu, "Kontextmenu");
        auto* popup = window->findChild<QMenu*>("Kontextmenu");
        ASSERT_NE(popup, nullptr);
        for (QAction* a : popup->actions())
            if (a->objectName() == "Gruppeauflsen2") EXPECT_TRUE(a->isEnabled()) << "\"Gruppe auflösen\" in the popup";
        expect_marks_follow_selection("a right click on a member", members);
        click(QPoint(600, 420));  // closes the popup
        click(QPoint(600, 420));  // empty: nothing selected
        ASSERT_EQ(selected_live_count(), 0);

        click(member);
        ASSERT_EQ(selected_live_count(), members) << "the click took the whole group";
        expect_marks_follow_selection("a click on a member", members);
        escape();
        expect_marks_follow_selection("Esc", members);
        if (selected_live_count() == 0) click(member);
        ASSERT_EQ(selected_live_count(), members);

        // Pressed on the member, inside the frame: the group moves.
        const TBox b0 = box_of_selected_objects();
        const QPoint shift(40, 30);
        drag(member, member + shift);
        const TBox b1 = box_of_selected_objects();
        const double z = state.view.zoom_factor;
        EXPECT_NEAR(b1.min_x - b0.min_x, shift.x() * z, 1e-6) << "the whole group moved";
        EXPECT_NEAR(b1.max_y - b0.max_y, shift.y() * z, 1e-6);
        expect_marks_follow_selection("a drag", members);

        // The frame's corner handle at its new place scales the group.
        const ViewTransform v = current_view();
        const QPoint corner(int(std::lround(v.pixel_x(b1.max_x))), int(std::lround(v.pixel_y(b1.max_y))));
        const QPoint pulled = corner + QPoint(20, 0);
        drag(corner, pulled);
        const TBox b2 = box_of_selected_objects();
        EXPECT_GT(b2.max_x - b2.min_x, b1.max_x - b1.min_x + 10 * z) << "the handle at the new place took no press";
        EXPECT_NEAR(b2.min_x, b1.min_x, 1e-6);
        expect_marks_follow_selection("a drag of the frame's handle", members);

        // "Drehen" by 180 degrees about the frame's middle.
        trigger("Drehen1");
        auto* angle = window->findChild<TFSpinEdit*>("FSpinEdit11");
        ASSERT_NE(angle, nullptr);
        angle->setText("180");
        press_button("SpeedButton23");  // "Drehung ausführen"
        expect_marks_follow_selection("a rotation by 180 degrees", members);

        // Undo takes the rotation back, then the scaling and the drag.
        for (const char* what : {"undo of the rotation", "undo of the scaling", "undo of the drag"}) {
            trigger("Undo1");
            expect_marks_follow_selection(what, members);
        }
        EXPECT_EQ(store.undo_step_current, step_made);

        // Delete: the group goes, on the screen as in the store.
        click(member);  // where it was made
        ASSERT_EQ(selected_live_count(), members);
        trigger("MarkiertenBereich1");
        EXPECT_EQ(live_count(), before) << "the whole group is deleted";
        expect_marks_follow_selection("Delete", members);
        trigger("Undo1");
        EXPECT_EQ(live_count(), before + members);
        expect_marks_follow_selection("undo of Delete", members);
    }
};

TEST_F(GroupPickMarksTest, AGroupOfTwoBoxesIsMarkedByItsFrameAndFollowsEveryEdit) {
    run_case({"two boxes", [] {
                  begin_undo_step();
                  const int32_t first = store.object_count + 1;
                  box(100, 100, 200, 160, 1);
                  box(240, 130, 320, 210, 1);
                  group_from(first);
                  return QPoint(150, 100);
              }});
}

TEST_F(GroupPickMarksTest, AGroupSpanningTwoLayersIsPickedWholeOnTheCurrentLayer) {
    state.layers.layer_names[2] = "Ebene 2";
    state.layers.sub_layer_names[2][1] = "Unterebene 1";
    state.layers.layer_active_sub_layer[2] = 1;  // as a new layer has it: its sub-layer shown
    state.layers.layer_visible[2] = 1;
    state.layers.layer_display_mode = 1;  // all layers shown
    run_case({"a group on layers 1 and 2", [] {
                  begin_undo_step();
                  const int32_t first = store.object_count + 1;
                  box(100, 100, 200, 160, 1);
                  box(240, 130, 320, 210, 2);
                  group_from(first);
                  return QPoint(100, 130);
              }});
}

TEST_F(GroupPickMarksTest, ACatalogueSymbolIsPickedWholeByAClickOnOneOfItsEdges) {
    run_case({"a catalogue symbol", [this] {
                  QMimeData data;
                  data.setData(symbol_mime_type, QByteArray(ZK_DATA_DIR) + "/Symbole/Bett.zks");
                  EXPECT_TRUE(handle_surface_drop(*window, data, QPoint(250, 200)));
                  EXPECT_TRUE(take_shown_messages().empty());
                  // A point of one of the symbol's lines, off its middle (where a
                  // frame handle may lie).
                  QPoint member;
                  const ViewTransform v = current_view();
                  for (int32_t p = 1; p <= store.object_count && member.isNull(); ++p) {
                      double x1, y1, x2, y2;
                      if (!is_object_live(p) || get_object_kind(p) != kind_line || !get_line_points(p, x1, y1, x2, y2))
                          continue;
                      member = QPoint(int(std::lround(v.pixel_x(x1 + 0.3 * (x2 - x1)))), int(std::lround(v.pixel_y(y1 + 0.3 * (y2 - y1)))));
                  }
                  EXPECT_FALSE(member.isNull()) << "the symbol has a line";
                  // The drop leaves the symbol selected: a click on empty space drops that.
                  pfeilaktiv();
                  click(QPoint(600, 420));
                  EXPECT_EQ(selected_live_count(), 0);
                  return member;
              }});
}

}  // namespace
