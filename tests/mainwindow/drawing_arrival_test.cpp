// Every way a drawing comes in leaves the same history. A drawing opened (by
// the open dialog, by name, from the command line with or without "-a",
// from the recent list, as a backup, a DXF drawing from the command line,
// and with its named view recalled) is the history's base: Undo and Redo
// are off, and Ctrl+Z leaves the drawing as it came in, also once an edit
// has been undone. A drawing brought into the open one (a merge, a symbol
// file dropped on the surface) is one step: Ctrl+Z takes it back whole, with
// the layers and the scale a merge brought, and Ctrl+Y brings it again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "exchange/import_scale_dialog.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/layer_commands.h"
#include "mainwindow/named_views.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/step_tables.h"
#include "model/edits/undo_commands.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "symbols/symbol_commands.h"
#include "symbols/symbol_file.h"
#include "creator_attributes.h"
#include "main_window_fixture.h"

namespace zk::test {
namespace {

using Line = std::tuple<double, double, double, double, int, int>;

struct Drawing {
    std::string tables;
    std::vector<Line> lines;
    bool operator==(const Drawing&) const = default;
};

void PrintTo(const Drawing& d, std::ostream* os) { *os << d.tables << " | " << d.lines.size() << " lines"; }

Drawing drawing_now() {
    Drawing d;
    const DrawingTables t = take_drawing_tables();
    d.tables = "1:" + std::to_string(t.head.drawing_scale) + " current " + std::to_string(t.head.current_layer);
    for (int l = 1; l <= layer_count && !t.layers[size_t(l)].name.empty(); ++l) {
        d.tables += " [" + t.layers[size_t(l)].name + " 1:" + std::to_string(t.layers[size_t(l)].scale);
        for (int s = 1; s <= sub_layer_count && !t.layers[size_t(l)].sub_names[size_t(s)].empty(); ++s)
            d.tables += " " + t.layers[size_t(l)].sub_names[size_t(s)];
        d.tables += "]";
    }
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p) || get_object_kind(p) != kind_line) continue;
        const TLineData* r = record_at<TLineData>(p);
        const auto mm = [](double v) { return std::round(v * 1e3) / 1e3; };
        d.lines.emplace_back(mm(r->x1), mm(r->y1), mm(r->x2), mm(r->y2), std::max(1, int(r->layer)),
                             std::max(1, int(r->sub_layer)));
    }
    std::sort(d.lines.begin(), d.lines.end());
    return d;
}

class DrawingArrivalTest : public MainWindowTest {
public:  // the cases' lambdas drive the fixture
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        ASSERT_NE(start(), nullptr);
        make_files();
        stop();
    }
    void TearDown() override {
        if (poll) poll->stop();
        MainWindowTest::TearDown();
    }

    std::string path(const std::string& leaf) const { return from_qstring(folder.path()) + "/" + leaf; }
    TFenster& main() { return *window; }

    // plan.ZKZ: two layers, the second with its own scale and two
    // sub-layers, a line on each, scale 1:20, the second layer current, a
    // named view; plan.BAK, a copy; moebel.ZKS, a symbol of two lines;
    // grund.dxf, a DXF of two layers.
    void make_files() {
        LayersPart& t = state.layers;
        t.layer_names[1] = "Grundriss";
        t.sub_layer_names[1][1] = "Wände";
        t.layer_names[2] = "Möbel";
        t.sub_layer_names[2][1] = "Tische";
        t.sub_layer_names[2][2] = "Stühle";
        t.layer_scales[2] = 50;
        t.layer_active_sub_layer[2] = 2;
        state.sheet.drawing_scale = 20;
        {
            EditScope scope(EditKind::new_objects);
            const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
            for (const auto& [layer, sub, y] : {std::tuple{1, 1, 20.0}, {2, 1, 40.0}, {2, 2, 60.0}}) {
                NewObjectAttributes a = line_in(0x204060);
                a.layer = uint8_t(layer);
                a.sub_layer = uint8_t(sub);
                stamp_new_object(add_line_object(a, ox + 10, oy + y, ox + 90, oy + y + 5));
            }
        }
        t.current_layer = 2;
        t.current_sub_layer = 2;
        state.document.view_names[1] = "Möbelplan";
        store_named_view(1);
        refresh_view_tabs();
        t.current_layer = 1;
        t.current_sub_layer = 1;
        refresh_layer_combo();
        script_file_dialog_answers({path("plan.ZKZ")});
        window->action("Sichernunter1")->trigger();
        take_file_dialog_requests();
        ASSERT_EQ(state.document.drawing_modified, 0);
        ASSERT_TRUE(QFile::copy(to_qstring(path("plan.ZKZ")), to_qstring(path("plan.BAK"))));
        select_all();
        compute_selection_extents();
        ASSERT_TRUE(write_symbol_file(path("moebel.ZKS"), current_symbol_scale()));
        deselect_all();
        QFile dxf(to_qstring(path("grund.dxf")));
        ASSERT_TRUE(dxf.open(QIODevice::WriteOnly));
        dxf.write("0\nSECTION\n2\nENTITIES\n"
                  "0\nLINE\n8\nWand\n10\n0\n20\n0\n11\n100\n21\n0\n"
                  "0\nLINE\n8\nTisch\n10\n0\n20\n10\n11\n100\n21\n10\n"
                  "0\nENDSEC\n0\nEOF\n");
    }

    // The import's scale dialog, whenever it shows, is answered with factor 1.
    void answer_import_dialog() {
        poll = std::make_unique<QTimer>();
        poll->setInterval(5);
        QObject::connect(poll.get(), &QTimer::timeout, [] {
            if (!importformat || !importformat->isVisible()) return;
            importformat->factor_buttons[3]->click();
            importformat->BitBtn1->click();
        });
        poll->start();
    }

    void ctrl(Qt::Key k) {
        // The main window is active again after a dialog, as the desktop makes it.
        QApplication::setActiveWindow(window.get());
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QKeyEvent press(QEvent::KeyPress, k, Qt::ControlModifier);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::ControlModifier);
        QCoreApplication::sendEvent(target, &release);
        QApplication::processEvents();
    }
    bool enabled(const char* name) {
        command_state_pass();
        QAction* a = window->action(name);
        return a && a->isEnabled();
    }
    void trigger(const char* name) {
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
        QApplication::processEvents();
    }

    QTemporaryDir folder;
    std::unique_ptr<QTimer> poll;
};

TEST_F(DrawingArrivalTest, EveryWayADrawingComesInLeavesTheSameUndoState) {
    struct Case {
        const char* how;
        QStringList arguments;  // the command line of the start
        std::function<void(DrawingArrivalTest&)> bring_in;  // after the start (nothing for the command line)
        bool into_the_drawing;  // merged into the drawing (one step) rather than opened
    };
    const QString plan = to_qstring(path("plan.ZKZ"));
    const Case cases[] = {
        {"the open dialog", {"zelkora"},
         [](DrawingArrivalTest& t) {
             script_file_dialog_answers({t.path("plan.ZKZ")});
             t.trigger("ffnen1");
         },
         false},
        {"a name", {"zelkora"}, [](DrawingArrivalTest& t) { ASSERT_TRUE(open_drawing_by_name(t.main(), t.path("plan.ZKZ"))); },
         false},
        {"the command line", {"zelkora", plan}, {}, false},
        {"the command line with -a and an existing target", {"zelkora", "-a", plan, to_qstring(path("moebel.ZKS"))}, {},
         false},
        {"the command line with -a and a template", {"zelkora", "-a", to_qstring(path("neu.ZKZ")), plan}, {}, false},
        {"a DXF drawing on the command line", {"zelkora", to_qstring(path("grund.dxf"))}, {}, false},
        {"the recent list", {"zelkora"},
         [](DrawingArrivalTest& t) {
             settings.recent_files[0] = t.path("plan.ZKZ");
             open_recent_file(t.main(), 1);
         },
         false},
        {"a backup by the open dialog", {"zelkora"},
         [](DrawingArrivalTest& t) {
             script_file_dialog_answers({t.path("plan.BAK")});
             t.trigger("ffnen1");
         },
         false},
        {"the open dialog, then its named view", {"zelkora"},
         [](DrawingArrivalTest& t) {
             script_file_dialog_answers({t.path("plan.ZKZ")});
             t.trigger("ffnen1");
             recall_named_view(1);
             ASSERT_EQ(state.layers.current_layer, 2);
         },
         false},
        {"a merge", {"zelkora"},
         [](DrawingArrivalTest& t) {
             script_file_dialog_answers({t.path("plan.ZKZ")});
             t.trigger("Zuladen1");
         },
         true},
        {"a symbol file dropped on the surface", {"zelkora"},
         [](DrawingArrivalTest& t) {
             QMimeData data;
             data.setText(QString::fromStdString("file://" + t.path("moebel.ZKS")));
             ASSERT_TRUE(handle_surface_drop(t.main(), data, QPoint(300, 200)));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        answer_import_dialog();
        ASSERT_NE(start(c.arguments), nullptr);
        // The drawing the user had (an empty new one, or with a line of its
        // own for what is brought into it), with a step of its own before.
        if (c.into_the_drawing) {
            EditScope scope(EditKind::new_objects);
            stamp_new_object(add_line_object(line_in(0), 1, 2, 3, 4));
        }
        const Drawing before = drawing_now();
        if (c.bring_in) c.bring_in(*this);
        if (HasFatalFailure()) return;
        take_file_dialog_requests();
        EXPECT_TRUE(take_shown_messages().empty());
        const Drawing came_in = drawing_now();
        // The command line has brought its drawing in as the window started.
        if (c.bring_in) ASSERT_NE(came_in, before) << "nothing came in";
        ASSERT_FALSE(came_in.lines.empty());
        EXPECT_FALSE(enabled("Redo1"));
        if (c.into_the_drawing) {
            // One step, taken back whole with the layers a merge brought.
            EXPECT_TRUE(enabled("Undo1"));
            ctrl(Qt::Key_Z);
            EXPECT_EQ(drawing_now(), before);
            ctrl(Qt::Key_Y);
            EXPECT_EQ(drawing_now(), came_in);
        } else {
            EXPECT_FALSE(enabled("Undo1"));
            EXPECT_FALSE(window->findChild<QWidget*>("ToolButton21")->isEnabled());
            EXPECT_EQ(state.document.drawing_modified, 0);
            ctrl(Qt::Key_Z);
            EXPECT_EQ(drawing_now(), came_in);
            // Not by the button's command either.
            undo_step();
            EXPECT_EQ(drawing_now(), came_in);
            // An edit is undone; the drawing as it came in stays.
            {
                EditScope scope(EditKind::new_objects);
                stamp_new_object(add_line_object(line_in(0), 5, 6, 7, 8));
            }
            EXPECT_TRUE(enabled("Undo1"));
            ctrl(Qt::Key_Z);
            EXPECT_EQ(drawing_now(), came_in);
            EXPECT_FALSE(enabled("Undo1"));
            ctrl(Qt::Key_Z);
            EXPECT_EQ(drawing_now(), came_in);
            EXPECT_TRUE(enabled("Redo1"));
        }
        poll->stop();
        stop();
    }
}

}  // namespace
}  // namespace zk::test
