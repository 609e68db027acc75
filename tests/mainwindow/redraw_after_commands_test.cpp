// The surface after every way the user changes the drawing equals a clean
// redraw of the store: every menu row that changes it (and the undo after
// it), every tool's last press, a paste, a drop, a drag of a picked object
// and the placing of a door. Each case starts from the same small drawing,
// opened again after a case that changed it, with everything selected.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/drawing_writer.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/help.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_palettes.h"
#include "model/edits/edit_scope.h"
#include "model/edits/undo.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/diagnostics.h"
#include "selection/transform_panels.h"
#include "surface_input_fixture.h"
#include "symbols/fill_panels.h"
#include "symbols/symbol_commands.h"
#include "symbols/symbol_file.h"
#include "view_lines.h"

using namespace zk;

namespace {

// Rows out of this table: the document rows (new, open, save, print, end),
// the macros, help and the test menu, and rows without a handler.
bool table_row(const MenuCommand& c) {
    if (!c.handler || !(c.menu || *c.shortcut)) return false;
    // The quit key ends the program; the picture menu's export is the file
    // menu's, left out with that menu.
    if (std::string_view(c.name) == "Beenden2" || std::string_view(c.name) == "Bildspeichern1") return false;
    if (!c.menu) return true;
    const std::string menu = c.menu;
    for (const char* out : {"Datei1", "Makros1", "M11", "M21", "M31", "M41", "M51", "Hilfe1", "Test1", "Quelltextmenu",
                            "TextPopUp"})
        if (menu == out) return false;
    return true;
}

class RedrawAfterCommandsTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        // A press near the sheet's edges would drag the sheet.
        state.view.sheet_view_on = 0;
        window->resize(640, 480);
        settle();
        ASSERT_GT(zf->width(), 400);
        ASSERT_GT(zf->height(), 300);
        ASSERT_TRUE(folder.isValid());
        drawing = folder.path().toStdString() + "/klein.ZKZ";
        {
            EditScope scope(EditKind::new_objects);
            stamp_new_object(test::add_view_line(0, 100, 300, 400, 300));
            stamp_new_object(test::add_view_line(0, 250, 120, 250, 280));
            stamp_new_object(test::add_view_arc(0x0000FF, 450, 150, 40, 40, 0, 360, 0));
            stamp_new_object(test::add_view_arc(0x00AA00, 120, 150, 30, 30, 30, 200, 0));
            store.point_count = 0;
            for (TPointD p : {TPointD{300, 350}, TPointD{380, 350}, TPointD{340, 410}, TPointD{300, 350}})
                point_buffer_append(p.x, p.y);
            state.attributes.current_line_style = -1;
            stamp_new_object(test::add_view_polygon());
            state.attributes.current_line_style = 1;
        }
        ASSERT_TRUE(write_drawing_file(drawing));
        dirty = true;
    }
    void TearDown() override {
        EXPECT_TRUE(take_diagnostic_entries().empty());
        SurfaceInputTest::TearDown();
    }

    // The arrow tool, the drawing as saved, everything selected and shown.
    void start_case(bool select = true) {
        for (int guard = 0; guard < 5 && QApplication::activePopupWidget(); ++guard)
            QApplication::activePopupWidget()->close();
        if (is_help_mode()) end_help_mode();
        pfeilaktiv();
        if (dirty || state.document.drawing_modified) {
            state.document.drawing_modified = 0;
            ASSERT_TRUE(open_drawing_by_name(*window, drawing));
            dirty = false;
        }
        pfeilaktiv();
        deselect_all_quiet();
        state.selection.something_selected = 0;
        if (select) {
            select_all();
            compute_selection_extents();
        }
        window->Figurzeichnen();
        command_state_pass();
        window->Timer1Timer();
        QApplication::setActiveWindow(window.get());
        state.window.main_window_active = 1;
        settle();
        take_shown_messages();
        take_file_dialog_requests();
    }

    // Runs `act`, confirming the first dialog it opens as it stands and
    // cancelling any further one; popup menus are closed.
    static void with_dialogs(const std::function<void()>& act) {
        QTimer closer;
        std::map<QWidget*, int> seen;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            const int n = seen[modal]++;
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (dialog && n == 0 && seen.size() == 1)
                dialog->accept();
            else if (dialog && n < 3)
                dialog->reject();
            else
                modal->close();
        });
        closer.start(0);
        act();
        closer.stop();
    }

    // Runs one change; when the drawing changed, the surface must be a
    // clean redraw, and after its undo and redo again. True when it changed.
    bool check(const std::string& what, const std::function<void()>& act, bool undo_after = true) {
        SCOPED_TRACE(what);
        const uint32_t changes = state.document.store_change_count;
        with_dialogs(act);
        settle();
        if (state.document.store_change_count == changes) return false;
        dirty = true;
        ++changes_seen;
        expect_no_litter(what.c_str());
        if (undo_after && store.undo_step_current > 0) {
            with_dialogs([this] { trigger("Undo1"); });
            expect_no_litter(("undo of " + what).c_str());
            with_dialogs([this] { trigger("Redo1"); });
            expect_no_litter(("redo of " + what).c_str());
        }
        return true;
    }

    void trigger(const char* name) {
        command_state_pass();
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        if (a->isEnabled()) a->trigger();
    }
    void press(const char* name) {
        command_state_pass();
        auto* b = window->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        if (b->isEnabled()) b->click();
        settle();
    }

    QTemporaryDir folder;
    std::string drawing;
    bool dirty = true;
    int changes_seen = 0;
};

// The view pixel a fraction t along the line at p (the opened drawing's view).
QPoint along_line(int32_t p, double t) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    EXPECT_TRUE(get_line_points(p, x1, y1, x2, y2));
    const TPointD px = current_view().pixel({x1 + t * (x2 - x1), y1 + t * (y2 - y1)});
    return QPoint(int(std::lround(px.x)), int(std::lround(px.y)));
}

// The tables run as slices (every n-th row), so that they spread over the
// test shards.
constexpr size_t slice_count = 3;

class RedrawSlice : public RedrawAfterCommandsTest, public ::testing::WithParamInterface<size_t> {
public:
    bool mine(size_t& number) const { return number++ % slice_count == GetParam(); }
    // Each tool with presses on the drawing until one changes it.
    void run_tools(bool selected);
};

INSTANTIATE_TEST_SUITE_P(Slices, RedrawSlice, ::testing::Range<size_t>(0, slice_count));

TEST_P(RedrawSlice, EveryMenuRowThatChangesTheDrawing) {
    size_t number = 0;
    for (const MenuCommand* c : main_menu_commands()) {
        if (!table_row(*c) || !mine(number)) continue;
        start_case();
        if (HasFatalFailure()) return;
        check(std::string("menu ") + c->name, [&] { trigger(c->name); });
    }
    EXPECT_GT(changes_seen, 3);
}

// The same with one line picked: its node grips shown instead of a frame.
TEST_P(RedrawSlice, EveryMenuRowWithAPickedLine) {
    size_t number = 0;
    for (const MenuCommand* c : main_menu_commands()) {
        if (!table_row(*c) || !mine(number)) continue;
        start_case(false);
        if (HasFatalFailure()) return;
        click(along_line(1, 1.0 / 3));
        settle();
        if (state.selection.first_picked_pos != 1) {
            // A row before moved the view or the layers without changing the drawing.
            dirty = true;
            start_case(false);
            click(along_line(1, 1.0 / 3));
            settle();
        }
        // A row before left another layer current: the line cannot be picked there.
        if (state.selection.first_picked_pos != 1) continue;
        check(std::string("menu ") + c->name + " on a picked line", [&] { trigger(c->name); });
    }
    EXPECT_GT(changes_seen, 3);
}

// Each tool with presses on the drawing until one changes it (a right click
// ends the tools that collect points): that last press leaves a clean surface.
void RedrawSlice::run_tools(bool selected) {
    size_t number = 0;
    const QPoint presses[] = {{200, 300}, {330, 200}, {360, 240}, {150, 220}};
    for (const ToolButtonRow& row : tool_button_rows()) {
        if (row.tool == 0 || row.tool == tool_select || !mine(number)) continue;
        start_case(selected);
        if (HasFatalFailure()) return;
        const std::string what = std::string("the last press of ") + row.name;
        press(row.name);
        if (state.tool.tool_state != row.tool) continue;
        bool changed = false;
        for (const QPoint& p : presses) {
            changed = check(what, [&] { click(p); }, false);
            if (changed || state.tool.tool_state != row.tool) break;
        }
        if (!changed && state.tool.tool_state == row.tool) check(what + " (right button)", [&] { right_click(presses[3]); }, false);
        with_dialogs([this] { escape(); });
        settle();
    }
}

TEST_P(RedrawSlice, EveryToolsLastPress) {
    run_tools(false);
    EXPECT_GT(changes_seen, 5);
}

// The same with everything selected before the tool starts.
TEST_P(RedrawSlice, EveryToolsLastPressWithASelection) {
    run_tools(true);
    EXPECT_GT(changes_seen, 5);
}

TEST_F(RedrawAfterCommandsTest, PasteOfACopyAndItsUndo) {
    for (const char* take : {"Kopieren1", "Ausschneiden1"}) {
        start_case();
        trigger(take);
        settle();
        check(std::string("a paste after ") + take, [this] { trigger("Einfgen1"); });
        // Once more, the copy moved by a drag afterwards.
        start_case();
        trigger("Kopieren1");
        EXPECT_TRUE(check("a second paste", [this] { trigger("Einfgen1"); }, false));
        check("a drag of the pasted copy", [this] { drag({200, 300}, {230, 330}); });
    }
}

TEST_F(RedrawAfterCommandsTest, APickedObjectDraggedTakesItsGripsAlong) {
    // The first two objects are the lines, each dragged from a third of its length.
    for (const int32_t line : {1, 2}) {
        SCOPED_TRACE(line);
        start_case(false);
        ASSERT_EQ(get_object_kind(line), kind_line);
        const QPoint at = along_line(line, 1.0 / 3);
        click(at);
        settle();
        ASSERT_EQ(state.selection.first_picked_pos, line);
        EXPECT_TRUE(check("a drag of the picked line", [&] { drag(at, at + QPoint(40, 30)); }));
    }
    // A polygon picked shows its node grips; dragged by an edge, they go along.
    start_case(false);
    const int32_t polygon = 5;
    ASSERT_EQ(get_object_kind(polygon), kind_polygon);
    ASSERT_GE(load_polygon_to_point_buffer(polygon), 3);
    const TPointD a = current_view().pixel({store.point_buffer_x[0], store.point_buffer_y[0]});
    const TPointD b = current_view().pixel({store.point_buffer_x[1], store.point_buffer_y[1]});
    const QPoint at(int(std::lround((a.x + b.x) / 2)), int(std::lround((a.y + b.y) / 2)));
    click(at);
    settle();
    ASSERT_EQ(state.selection.first_picked_pos, polygon);
    EXPECT_TRUE(check("a drag of the picked polygon", [&] { drag(at, at + QPoint(40, 30)); }));
}

// The view moved under a picked line by the scroll and zoom keys and the
// view commands: its grips are drawn where the line now shows.
TEST_F(RedrawAfterCommandsTest, GripsFollowTheViewWhenItMoves) {
    start_case(false);
    click(along_line(1, 1.0 / 3));
    settle();
    ASSERT_EQ(state.selection.first_picked_pos, 1);
    ASSERT_TRUE(state.selection.grip_edit_active);
    for (const int k : {int(Qt::Key_Left), int(Qt::Key_Down), int(Qt::Key_Right), int(Qt::Key_Up)}) {
        SCOPED_TRACE(k);
        const TPointD origin = state.view.view_origin;
        setdummyfocus();
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), &release);
        EXPECT_FALSE(state.view.view_origin == origin) << "the key scrolled";
        expect_no_litter("a scroll key with grips shown");
    }
    for (const char* command : {"Vergrern1", "Verkleinern1", "GesamtesBlatt1", "Alleszeigen2"}) {
        with_dialogs([&] { trigger(command); });
        expect_no_litter(command);
    }
}

// The transform panels on a picked line (its node grips shown) and on
// everything selected: the grips and the frame go where the objects went.
TEST_F(RedrawAfterCommandsTest, TransformPanelsTakeGripsAndFrameAlong) {
    const auto type = [this](const char* field, const char* text) {
        auto* f = window->findChild<TFSpinEdit*>(field);
        ASSERT_NE(f, nullptr) << field;
        f->setText(QString::fromUtf8(text));
    };
    struct Case {
        const char* command;
        const char* field;
        const char* value;
        const char* apply;
    };
    const Case cases[] = {{"Drehpanel1", "FSpinEdit11", "90", "SpeedButton23"},
                          {"Verschiebenpanel1", "FSpinEdit12", "5", "SpeedButton25"},
                          {"Skalierenpanel1", "FSpinEdit14", "200", "SpeedButton27"},
                          {"Spiegelnpanel1", nullptr, nullptr, "SpeedButton29"}};
    for (const bool picked : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.command) + (picked ? " on a picked line" : " on the selection"));
            start_case(!picked);
            if (picked) {
                click(along_line(1, 1.0 / 3));
                settle();
                ASSERT_EQ(state.selection.first_picked_pos, 1);
            }
            trigger(c.command);
            settle();
            if (c.field) {
                type(c.field, c.value);
            } else {
                // The mirror axis: the left edge of the chooser.
                QWidget* chooser = window->findChild<QWidget*>("Image17");
                ASSERT_NE(chooser, nullptr);
                QMouseEvent e(QEvent::MouseButtonPress, QPointF(2, 13), QPointF(2, 13), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
                QCoreApplication::sendEvent(chooser, &e);
            }
            const bool changed = check(c.command, [&] { press(c.apply); });
            // A flat line's box has no left edge of any length to mirror about.
            if (c.field || !picked) {
                EXPECT_TRUE(changed);
            }
            cancel_open_transform_panel(true);
        }
}

// A hatch dropped onto the polygon and a symbol dropped onto the surface.
TEST_F(RedrawAfterCommandsTest, DropsOntoTheSurface) {
    start_case();
    // The whole drawing as a symbol file.
    const std::string symbol = folder.path().toStdString() + "/Teil.ZKS";
    {
        const std::string bytes = symbol_bytes_of_selection(current_symbol_scale());
        ASSERT_FALSE(bytes.empty());
        QFile f(QString::fromStdString(symbol));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    const auto drop = [this](const char* mime, const std::string& text, QPoint at) {
        QMimeData data;
        data.setData(QString::fromUtf8(mime), QByteArray::fromStdString(text));
        EXPECT_TRUE(handle_surface_drop(*window, data, at)) << mime;
    };
    start_case(false);
    const int32_t polygon = 5;
    ASSERT_EQ(get_object_kind(polygon), kind_polygon);
    ASSERT_GE(load_polygon_to_point_buffer(polygon), 3);
    TPointD inside{0, 0};
    for (int i = 0; i < 3; ++i) inside = {inside.x + store.point_buffer_x[size_t(i)] / 3, inside.y + store.point_buffer_y[size_t(i)] / 3};
    const TPointD px = current_view().pixel(inside);
    const QPoint at(int(std::lround(px.x)), int(std::lround(px.y)));
    EXPECT_TRUE(check("a hatch dropped on the polygon", [&] { drop(hatch_mime_type, "Windows-Standard 1", at); }));
    start_case(false);
    EXPECT_TRUE(check("a symbol dropped", [&] { drop(symbol_mime_type, symbol, QPoint(200, 150)); }));
}

TEST_F(RedrawAfterCommandsTest, ADoorAndAWindowPlacedIntoAWall) {
    start_case(false);
    // An empty drawing at half a millimetre per pixel: at 1:20 a wall of 24 cm is 24 pixels thick.
    {
        EditScope scope(EditKind::in_place);
        select_all();
        delete_selected_objects();
        deselect_all_quiet();
        state.selection.something_selected = 0;
    }
    state.view.zoom_factor = 0.5;
    state.view.view_origin = {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)};
    state.sheet.drawing_scale = 20;
    state.layers.layer_scales[state.layers.current_layer] = 0;
    for (const auto& [name, text] : {std::pair{"ComboBox14", "24"}, std::pair{"ComboBox16", "101"}}) {
        auto* c = window->findChild<QComboBox*>(name);
        ASSERT_NE(c, nullptr) << name;
        c->setEditText(QString::fromUtf8(text));
    }
    window->Figurzeichnen();
    settle();
    press("ToolButton135");
    ASSERT_EQ(state.tool.tool_state, tool_single_wall);
    click({60, 200});
    EXPECT_TRUE(check("a wall", [this] { click({560, 200}); }, false));
    // A short line away from the wall, selected before some of the placements.
    int32_t away = 0;
    {
        EditScope scope(EditKind::new_objects);
        away = test::add_view_line(0, 480, 400, 520, 420);
        stamp_new_object(away);
    }
    const int face_y = 212;
    int x = 100;
    for (const char* tool : {"ToolButton153", "ToolButton168", "ToolButton153", "ToolButton153"}) {
        SCOPED_TRACE(tool);
        if (x >= 340) {
            deselect_all_quiet();
            set_object_selected(away, 1);
            state.selection.something_selected = 1;
            compute_selection_extents();
            window->Figurzeichnen();
            settle();
        }
        press(tool);
        move({x, face_y});
        click({x, face_y});
        ASSERT_EQ(current_phase(), 2);
        move({x + 10, face_y + 30});
        move({x + 20, face_y + 40});
        EXPECT_TRUE(check(std::string("placing with ") + tool, [&] { click({x + 20, face_y + 40}); }));
        with_dialogs([this] { escape(); });
        x += 120;
        if (x > 460) break;
    }
}

}  // namespace
