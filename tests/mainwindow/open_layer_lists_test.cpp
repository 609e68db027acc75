// Every way a drawing comes in (the open dialog, a name, a merge, the recent
// list, a named view of it, a DXF import by its menu and by the open dialog)
// leaves the layer box, the sub-layer box and the entries under "Aktuelle
// Ebene" showing the layers the drawing now has: a drawing of three named
// layers opened after a new drawing of one. A DXF import ends with the
// drawing drawn.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QFile>
#include <QImage>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include "exchange/import_scale_dialog.h"
#include "main_window_fixture.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/named_views.h"
#include "mainwindow/surface.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "platform/message.h"
#include "view_lines.h"

using namespace zk;

namespace {

struct Lists {
    std::vector<std::string> layers;
    int current = 0;
    std::vector<std::string> sub_layers;  // of the current layer
    int current_sub = 0;
};

class OpenLayerListsTest : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start_shared(), nullptr);
        ASSERT_TRUE(folder.isValid());
        ASSERT_NE(importformat, nullptr);
    }

    std::string path(const std::string& name) const { return from_qstring(folder.path()) + "/" + name; }

    void run(const char* action) {
        QAction* a = window->action(action);
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }

    // "Grundriss", "Möbel" and "Bemaßung" with a line on each; layer 3 has the
    // sub-layers "Achsen" and "Maße". The file's current layer is 2; its
    // named view "Detail" was stored on layer 3, sub-layer 2.
    void save_three_layer_drawing(const std::string& name) {
        LayersPart& l = state.layers;
        const char* names[] = {"Grundriss", "Möbel", "Bemaßung"};
        for (int i = 1; i <= 3; ++i) {
            l.layer_names[size_t(i)] = names[i - 1];
            l.sub_layer_names[size_t(i)][1] = "Unterebene 1";
            l.layer_visible[size_t(i)] = 1;
            l.layer_active_sub_layer[size_t(i)] = 1;
        }
        l.sub_layer_names[3][1] = "Achsen";
        l.sub_layer_names[3][2] = "Maße";
        begin_undo_step();
        for (uint8_t layer = 1; layer <= 3; ++layer) {
            NewObjectAttributes a = current_line_attributes();
            a.layer = layer;
            a.sub_layer = 1;
            stamp_new_object(add_line_object(a, state.sheet.sheet_origin_x + 10.0 * layer, state.sheet.sheet_origin_y + 10,
                                             state.sheet.sheet_origin_x + 10.0 * layer, state.sheet.sheet_origin_y + 90));
        }
        l.current_layer = 3;
        l.current_sub_layer = 2;
        l.layer_active_sub_layer[3] = 2;
        state.document.view_names[1] = "Detail";
        store_named_view(1);
        refresh_view_tabs();
        l.current_layer = 2;
        l.current_sub_layer = 1;
        state.document.drawing_modified = 1;
        script_file_dialog_answers({name});
        run("Sichernunter1");
        take_file_dialog_requests();
        ASSERT_EQ(state.document.drawing_modified, 0);
    }

    // A DXF of three layers, "Wand", "Tisch" and "Tuer", one line on each.
    void write_three_layer_dxf(const std::string& name) {
        QFile f(to_qstring(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0\nSECTION\n2\nENTITIES\n"
                "0\nLINE\n8\nWand\n10\n0\n20\n0\n11\n100\n21\n0\n"
                "0\nLINE\n8\nTisch\n10\n0\n20\n10\n11\n100\n21\n10\n"
                "0\nLINE\n8\nTuer\n10\n0\n20\n20\n11\n100\n21\n20\n"
                "0\nENDSEC\n0\nEOF\n");
    }

    // `run_it` reaches the import; its scale dialog is answered "1", OK.
    void with_import_dialog(const std::function<void()>& run_it) {
        bool shown = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (shown || !importformat->isVisible()) return;
            shown = true;
            poll.stop();
            importformat->factor_buttons[3]->click();  // "1"
            importformat->BitBtn1->click();
        });
        poll.start();
        run_it();
        poll.stop();
        EXPECT_TRUE(shown) << "the import asks for its scale";
    }

    static std::vector<std::string> items(const QComboBox* box) {
        std::vector<std::string> out;
        for (int i = 0; i < box->count(); ++i) out.push_back(from_qstring(box->itemText(i)));
        return out;
    }

    // The boxes and the layer menu show `want`, and so does the state.
    void expect_lists(const Lists& want) {
        auto* layers = window->findChild<QComboBox*>("ComboBox5");
        auto* subs = window->findChild<QComboBox*>("ComboBox8");
        ASSERT_NE(layers, nullptr);
        ASSERT_NE(subs, nullptr);
        EXPECT_EQ(state.layers.current_layer, want.current);
        EXPECT_EQ(state.layers.current_sub_layer, want.current_sub);
        EXPECT_EQ(items(layers), want.layers);
        EXPECT_EQ(layers->currentIndex(), want.current - 1);
        EXPECT_EQ(items(subs), want.sub_layers);
        EXPECT_EQ(subs->currentIndex(), want.current_sub - 1);
        // "Aktuelle Ebene": one entry for each named layer, the current one checked.
        for (int n = 1; n <= int(want.layers.size()) + 1; ++n) {
            QAction* entry = window->action(("Planteil" + std::to_string(n)).c_str());
            ASSERT_NE(entry, nullptr) << n;
            const bool named = n <= int(want.layers.size());
            EXPECT_EQ(entry->isVisible(), named) << "layer entry " << n;
            if (named) {
                EXPECT_EQ(from_qstring(entry->text()), want.layers[size_t(n - 1)]) << n;
            }
            EXPECT_EQ(entry->isChecked(), n == want.current) << "layer entry " << n;
        }
        for (int n = 1; n <= int(want.sub_layers.size()) + 1; ++n) {
            QAction* entry = window->action(("Folie" + std::to_string(n)).c_str());
            ASSERT_NE(entry, nullptr) << n;
            EXPECT_EQ(entry->isVisible(), n <= int(want.sub_layers.size())) << "sub-layer entry " << n;
        }
    }

    // A new drawing of one layer, its lists as the new drawing shows them.
    void new_drawing_of_one_layer() {
        // A merged drawing is a changed one: its save question is answered "Nein".
        if (state.document.drawing_modified) script_message_answers({MessageResult::No});
        run("Neu1");
        take_shown_messages();
        expect_lists({{"Ebene 1"}, 1, {"Unterebene 1"}, 1});
    }

    QTemporaryDir folder;
};

TEST_F(OpenLayerListsTest, EveryOpenOfANativeDrawingListsItsLayers) {
    const std::string three = path("drei.ZKZ");
    save_three_layer_drawing(three);
    ASSERT_EQ(settings.recent_files[0], three);
    const Lists opened{{"Grundriss", "Möbel", "Bemaßung"}, 2, {"Unterebene 1"}, 1};
    struct Case {
        const char* how;
        std::function<void()> open;
        Lists want;
    };
    const Case cases[] = {
        {"the open dialog",
         [&] {
             script_file_dialog_answers({three});
             run("ffnen1");
         },
         opened},
        {"a name (the command line)", [&] { open_drawing_by_name(*window, three); }, opened},
        {"the recent list", [&] { run("Datei11"); }, opened},
        // A merge names the drawing's layers as the file names them.
        {"a merge",
         [&] {
             script_file_dialog_answers({three});
             run("Zuladen1");
         },
         opened},
        // The view stored on layer 3 brings that layer back, with its sub-layers.
        {"its named view",
         [&] {
             script_file_dialog_answers({three});
             run("ffnen1");
             QTabBar* tabs = view_tabs();
             ASSERT_NE(tabs, nullptr);
             ASSERT_EQ(tabs->count(), 2);
             tabs->setCurrentIndex(1);
         },
         {{"Grundriss", "Möbel", "Bemaßung"}, 3, {"Achsen", "Maße"}, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        new_drawing_of_one_layer();
        c.open();
        take_file_dialog_requests();
        EXPECT_TRUE(take_shown_messages().empty());
        expect_lists(c.want);
        // The second layer can be chosen in the box, as the user picks it.
        auto* layers = window->findChild<QComboBox*>("ComboBox5");
        ASSERT_NE(layers, nullptr);
        layers->setCurrentIndex(0);
        emit layers->activated(0);
        EXPECT_EQ(state.layers.current_layer, 1);
    }
}

TEST_F(OpenLayerListsTest, ADxfImportListsItsLayerAndTheFilesLayersAsSubLayers) {
    const std::string dxf = path("drei.dxf");
    write_three_layer_dxf(dxf);
    const Lists imported{{"Ebene 1", "drei.dxf"}, 2, {"Wand", "Tisch", "Tuer"}, 3};
    struct Case {
        const char* how;
        std::function<void()> import;
    };
    const Case cases[] = {
        {"the import menu",
         [&] {
             script_file_dialog_answers({dxf});
             with_import_dialog([&] { run("DXFDWG1"); });
         }},
        {"the open dialog",
         [&] {
             script_file_dialog_answers({dxf});
             with_import_dialog([&] { run("ffnen1"); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        new_drawing_of_one_layer();
        c.import();
        take_file_dialog_requests();
        EXPECT_TRUE(take_shown_messages().empty());
        expect_lists(imported);
    }
    // Then a native drawing of three layers by the dialog: none of the
    // imported names stays in the boxes.
    const std::string three = path("drei.ZKZ");
    new_drawing_of_one_layer();
    save_three_layer_drawing(three);
    new_drawing_of_one_layer();
    script_file_dialog_answers({three});
    run("ffnen1");
    expect_lists({{"Grundriss", "Möbel", "Bemaßung"}, 2, {"Unterebene 1"}, 1});
}

// A sheet frame of many lines imported into a new drawing at factor 1 lies
// inside the view: the import ends with it drawn, as a redraw draws it.
TEST_F(OpenLayerListsTest, ADxfImportEndsWithTheDrawingDrawn) {
    const std::string dxf = path("rahmen.dxf");
    {
        QFile f(to_qstring(dxf));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        std::string text = "0\nSECTION\n2\nENTITIES\n";
        // A frame of 180 by 120 drawn as 4 × 100 short lines.
        const auto line = [&](double x1, double y1, double x2, double y2) {
            text += "0\nLINE\n8\nRahmen\n10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) + "\n11\n" +
                    std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n";
        };
        for (int i = 0; i < 100; ++i) {
            line(1.8 * i, 0, 1.8 * (i + 1), 0);
            line(1.8 * i, 120, 1.8 * (i + 1), 120);
            line(0, 1.2 * i, 0, 1.2 * (i + 1));
            line(180, 1.2 * i, 180, 1.2 * (i + 1));
        }
        text += "0\nENDSEC\n0\nEOF\n";
        f.write(text.data(), qsizetype(text.size()));
    }
    new_drawing_of_one_layer();
    TZeichenflaeche* zf = window->Zeichenflaeche;
    ASSERT_NE(zf, nullptr);
    const QImage before = zf->surface_image().copy();
    script_file_dialog_answers({dxf});
    with_import_dialog([&] { run("DXFDWG1"); });
    take_file_dialog_requests();
    ASSERT_TRUE(take_shown_messages().empty());
    int lines = 0;
    TBox box;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        double x1, y1, x2, y2;
        if (!is_object_live(p) || !get_line_points(p, x1, y1, x2, y2)) continue;
        ++lines;
        box = {std::min({box.min_x, x1, x2}), std::min({box.min_y, y1, y2}), std::max({box.max_x, x1, x2}),
               std::max({box.max_y, y1, y2})};
    }
    ASSERT_EQ(lines, 400);
    QApplication::processEvents();
    const QImage after = zf->surface_image().copy();
    window->Figurzeichnen();
    EXPECT_TRUE(after == zf->surface_image()) << "the import's surface differs from a redraw";
    // The frame's edges are on the surface where they lie: its top and right
    // edges (the others lie on the sheet's border).
    const ViewTransform view = current_view();
    const QPoint right(int(std::lround(view.pixel_x(box.max_x))), int(std::lround(view.pixel_y((box.min_y + box.max_y) / 2))));
    const QPoint top(int(std::lround(view.pixel_x((box.min_x + box.max_x) / 2))), int(std::lround(view.pixel_y(box.min_y))));
    for (const QPoint at : {right, top}) {
        ASSERT_TRUE(after.rect().contains(at));
        bool drawn = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) drawn = drawn || after.pixel(at + QPoint(dx, dy)) != before.pixel(at + QPoint(dx, dy));
        EXPECT_TRUE(drawn) << "nothing drawn at (" << at.x() << ", " << at.y() << ")";
    }
}

}  // namespace
