// The CAD import and the DXF export on the started window: the menu entries,
// the import-scale dialog ("Import anpassen") with its factor, scale, sizes
// and preview, the placing at the sheet's bottom-left corner, one undo step,
// the refusal of DWG files, and the message for what the import left out.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "../mainwindow/main_window_fixture.h"
#include "exchange/cad_import.h"
#include "exchange/dxf_reader.h"
#include "exchange/import_scale_dialog.h"
#include "exchange_test_support.h"
#include "ezdxf_support.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/spin_edit.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/settings/settings.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "view_lines.h"

namespace zk {
namespace {

using test::MainWindowTest;

// Two lines spanning x 10..60 and y 20..80 in a plain DXF file.
const char* const two_lines_dxf =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nWand\n10\n10\n20\n20\n11\n60\n21\n20\n"
    "0\nLINE\n8\nTisch\n62\n1\n10\n10\n20\n80\n11\n60\n21\n80\n"
    "0\nENDSEC\n0\nEOF\n";

// Each test gets its own started window, its own temporary folder and a fresh plan.dxf, so a test
// may overwrite the file or alter layers without touching the next. Tests drive the import through
// import() or import_by() and then read the outcome from the global store and state.
class CadImportWindow : public MainWindowTest {
protected:
    // A failed assertion here ends SetUp and GoogleTest then skips the test body, so the tests may
    // use the window and importformat without checking them again. The local QFile closes when
    // SetUp returns, which puts the bytes on disk before an import reads them.
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        ASSERT_NE(importformat, nullptr);
        path = from_qstring(folder.path()) + "/plan.dxf";
        QFile f(to_qstring(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(two_lines_dxf);
    }
    // The import command with `act` working the dialog while it is shown.
    void import(std::function<void(Timportformat&)> act) {
        // The answer has to be queued before the trigger, because the command asks for its file
        // while trigger() is still running.
        script_file_dialog_answers({path});
        import_by(act, [this] { window->action("DXFDWG1")->trigger(); });
    }
    // `run` reaches the import; `act` works its dialog while it is shown.
    void import_by(std::function<void(Timportformat&)> act, const std::function<void()>& run) {
        // The import lets events through while it reads: the dialog is
        // worked once it shows.
        bool shown = false;
        // run() does not return before the import is over, so the dialog can only be worked from
        // inside the events the import lets through. The timer looks every 5 ms. importformat is
        // read anew at each tick, not captured, so `act` gets the dialog that is current then,
        // even if `run` has started another window.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (shown || !importformat->isVisible()) return;
            // Set before `act` runs: clicking in the dialog may let further events through, and a
            // second tick must not work the dialog again.
            shown = true;
            poll.stop();
            act(*importformat);
        });
        poll.start();
        run();
        // Needed for the case where no dialog came up: the timer is then still running, and the
        // check of `shown` reports the import that asked nothing. `act` must close the dialog
        // itself by one of its buttons.
        poll.stop();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(importformat->isVisible());
    }
    // The bounds of every live object that get_line_points accepts, not only of the imported ones.
    // It equals the import's box only while the drawing holds no other lines, so tests that
    // compare it start from an empty drawing or one the import replaces.
    TBox imported_box() {
        TBox box;
        // Object numbers start at 1 and object_count is itself a valid number. Deleted and undone
        // objects keep their numbers, hence the check for live ones.
        for (int32_t p = 1; p <= store.object_count; ++p) {
            double x1, y1, x2, y2;
            if (!is_object_live(p) || !get_line_points(p, x1, y1, x2, y2)) continue;
            box = {std::min({box.min_x, x1, x2}), std::min({box.min_y, y1, y2}), std::max({box.max_x, x1, x2}),
                   std::max({box.max_y, y1, y2})};
        }
        return box;
    }
    // Removes itself and its contents when the fixture is destroyed, so files that tests add
    // beside plan.dxf need no cleaning up.
    QTemporaryDir folder;
    std::string path;
};

TEST_F(CadImportWindow, TheFileMenuReachesImportAndExport) {
    QAction* in = window->action("DXFDWG1");
    QAction* out = window->action("DXF2");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(in->text(), "DXF...");
    EXPECT_EQ(out->text(), "&DXF...");
    auto* import_menu = window->findChild<QMenu*>("Importieren1");
    auto* export_menu = window->findChild<QMenu*>("Exportieren1");
    ASSERT_NE(import_menu, nullptr);
    ASSERT_NE(export_menu, nullptr);
    EXPECT_TRUE(import_menu->actions().contains(in));
    EXPECT_TRUE(export_menu->actions().contains(out));
    // A submenu appears among its parent's actions as its menuAction(), so that is what has to be
    // looked up in the file menu.
    EXPECT_TRUE(window->Datei1->actions().contains(import_menu->menuAction()));
    EXPECT_TRUE(window->Datei1->actions().contains(export_menu->menuAction()));
    // Nothing chosen: nothing happens.
    const int32_t count = store.object_count;
    // The empty name is what a cancelled file dialog gives. import() cannot be used here, since it
    // expects the scale dialog to appear.
    script_file_dialog_answers({""});
    in->trigger();
    const std::vector<FileDialogRequest> asked = take_file_dialog_requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "DXF importieren");
    // object_count also counts objects that are no longer live, so an unchanged count shows that
    // nothing was added even for a moment and taken back.
    EXPECT_EQ(store.object_count, count);
}

TEST_F(CadImportWindow, ScaledImportLandsAtTheSheetCornerInOneUndoStep) {
    const double sheet_left = state.sheet.sheet_origin_x;
    // y grows downwards on the sheet: its bottom edge is the origin plus the height, and the
    // import has to touch it with its largest y, not its smallest.
    const double sheet_bottom = state.sheet.sheet_origin_y + state.sheet.sheet_height;
    import([](Timportformat& d) {
        EXPECT_EQ(d.windowTitle(), "Import anpassen");
        // the imported drawing measures 50 by 60, shown in the drawing's unit
        const double u = state.sheet.display_unit_factor;
        // The lines span x 10 to 60 and y 20 to 80, which gives 50 and 60 before the unit factor.
        // The fields are compared as text, so the three decimals and the decimal sign are checked
        // along with the value.
        EXPECT_EQ(d.Edit3->text().toStdString(), TFSpinEdit::format_fixed(50 * u, 3));
        EXPECT_EQ(d.Edit4->text().toStdString(), TFSpinEdit::format_fixed(60 * u, 3));
        // The real width is the drawn width times the drawing scale: at 1:100, a drawn 50 stands
        // for 5000.
        EXPECT_EQ(d.RealWidth->text().toStdString(), TFSpinEdit::format_fixed(50 * u * state.sheet.drawing_scale, 3));
        EXPECT_EQ(d.Planmass->Value(), float(state.sheet.drawing_scale));
        d.factor_buttons[6]->click();  // "1000"
        EXPECT_EQ(d.edit2->Value(), 1000.0f);
        // The fixed factors lock the field; only the last button opens it for typing. The next
        // lines check both states, with the sizes following at once: 50 times 1000 is 50000.
        EXPECT_TRUE(d.edit2->isReadOnly());
        EXPECT_EQ(d.Edit3->text().toStdString(), TFSpinEdit::format_fixed(50000 * u, 3));
        d.factor_buttons[7]->click();  // "Eigener"
        EXPECT_FALSE(d.edit2->isReadOnly());
        // Typed with the decimal comma. setText() alone does not make the field lose the focus, so
        // the exit handler is called by hand to have the text taken over as 2.5.
        d.edit2->setText("2,5");
        d.edit2Exit();
        EXPECT_EQ(d.edit2->Value(), 2.5f);
        // Goes to the new layer's scale only. The drawn size below depends on the factor alone: 50
        // * 2.5 = 125 and 60 * 2.5 = 150, with no trace of the 50 set here.
        d.Planmass->set_spin_value(50);
        d.BitBtn1->click();
    });
    EXPECT_EQ(import_scale_factor, 2.5);
    // The import takes layer 2, names it after the file without its folder and makes it the
    // current one. The file's own layers become its sublayers, numbered from 1 in the order in
    // which the entities name them: Wand, then Tisch.
    EXPECT_EQ(state.layers.layer_names[2], "plan.dxf");
    EXPECT_EQ(state.layers.current_layer, 2);
    EXPECT_EQ(state.layers.layer_scales[2], 50);
    EXPECT_EQ(state.layers.sub_layer_names[2][1], "Wand");
    EXPECT_EQ(state.layers.sub_layer_names[2][2], "Tisch");
    EXPECT_EQ(state.selection.cad_import_pending, 0);
    EXPECT_EQ(state.selection.something_selected, 0);
    const TBox box = imported_box();
    EXPECT_NEAR(box.min_x, sheet_left, 1e-9);
    EXPECT_NEAR(box.max_y, sheet_bottom, 1e-9);
    EXPECT_NEAR(box.max_x - box.min_x, 125, 1e-9);
    EXPECT_NEAR(box.max_y - box.min_y, 150, 1e-9);
    // The choice is kept for the next start.
    TImportUnitOpt kept;
    ASSERT_TRUE(read_ini_import_unit(kept));
    // The stored index counts from 1 while factor_buttons counts from 0, so button 7 is kept as 8.
    EXPECT_EQ(kept.unit_index, 8) << "\"Eigener\"";
    EXPECT_EQ(kept.factor, 2.5);
    // One undo step takes the whole import back.
    window->action("Undo1")->trigger();
    // The drawing was empty before the import, so nothing at all may be live after a single undo.
    // A remaining kind would mean that the import was spread over several steps.
    EXPECT_EQ(test::live_kinds(), std::vector<int>{});
}

// Cancelling the dialog does not cancel the import. The lines still come in at the sheet's corner,
// but the factor of 1000 chosen just before is dropped, so the width stays 50 instead of 50000.
TEST_F(CadImportWindow, CancelKeepsFactorOneAndTheLayerScale) {
    const double scale = state.layers.layer_scales[2];
    import([](Timportformat& d) {
        d.factor_buttons[6]->click();
        d.BitBtn2->click();
    });
    EXPECT_EQ(import_scale_factor, 1);
    EXPECT_EQ(state.layers.layer_scales[2], scale);
    const TBox box = imported_box();
    EXPECT_NEAR(box.max_x - box.min_x, 50, 1e-9);
    EXPECT_NEAR(box.min_x, state.sheet.sheet_origin_x, 1e-9);
}

TEST_F(CadImportWindow, ThePreviewShowsSheetAndImport) {
    QImage image;
    import([&image](Timportformat& d) {
        // Grabbed while the dialog is shown, since the click on the next line closes it. The image
        // is held outside the lambda so that its pixels can be counted afterwards.
        image = d.vorschau->grab().toImage();
        d.BitBtn2->click();
    });
    ASSERT_FALSE(image.isNull());
    int red = 0, black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts exact matches only; pixels blended at a line's edge are not included. The
            // limit of 20 further down therefore asks for clearly visible lines and not for an
            // exact number.
            red += c == Qt::red;
            black += c == Qt::black;
        }
    EXPECT_GT(red, 20) << "the import's rectangle and its diagonals";
    EXPECT_GT(black, 20) << "the sheet";
    // The top right corner lies outside both drawings, so white there shows that clearing reaches
    // the edge of the preview.
    EXPECT_EQ(image.pixelColor(image.width() - 1, 0), QColor(Qt::white)) << "the whole box cleared";
}

TEST_F(CadImportWindow, DwgFilesAreRefusedWithAMessage) {
    const int32_t count = store.object_count;
    const std::string first = state.layers.layer_names[2];
    // No plan.dwg is ever written to the folder. The refusal has to come all the same, so it
    // cannot depend on the file's contents.
    script_file_dialog_answers({from_qstring(folder.path()) + "/plan.dwg"});
    // Triggered directly because the refusal comes before the scale dialog, whose absence import()
    // would report as a failure.
    window->action("DXFDWG1")->trigger();
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>({msg_dwg_refused}));
    EXPECT_EQ(store.object_count, count);
    EXPECT_EQ(state.layers.layer_names[2], first);
    EXPECT_EQ(state.selection.cad_import_pending, 0);
}

// A DXF opened as a drawing (open dialog, recent files, command line) is
// imported, scale dialog and all, into an empty drawing that carries the
// file's name but is never saved over it.
TEST_F(CadImportWindow, ADxfOpenedByNameIsImportedIntoAnEmptyDrawing) {
    // One way to reach the import by file name. `open` runs inside import_by(), so it must lead to
    // the scale dialog.
    struct Way {
        const char* what;
        std::function<void()> open;
    };
    const Way ways[] = {
        {"Zeichnung öffnen",
         [this] {
             script_file_dialog_answers({path});
             window->action("ffnen1")->trigger();
         }},
        {"recent file",
         [this] {
             settings.recent_files[0] = path;
             window->action("Datei11")->trigger();
         }},
        {"command line",
         [this] {
             // The running window has to end before another is started. The assertion on the next
             // line leaves only this lambda, not the test, which is why the loop asks
             // HasFatalFailure() after import_by().
             window.reset();
             ASSERT_NE(start({"zelkora", to_qstring(path)}), nullptr);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // A line of the drawing before: gone with it.
        begin_undo_step();
        stamp_new_object(test::add_view_line(0, 1, 1, 2, 2));
        // The extra line would otherwise count as an unsaved change; each round is to start from a
        // drawing that is unmodified but not empty.
        state.document.drawing_modified = 0;
        import_by([](Timportformat& d) { d.BitBtn1->click(); }, way.open);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(take_shown_messages().empty());
        // Exactly the file's two lines. A third would be the line drawn before, which shows that
        // opening replaces the drawing where the import command would add to it.
        EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_line, kind_line}));
        // Layer 1 keeps its default name because the file goes to layer 2, just as with the import
        // command.
        EXPECT_EQ(state.layers.layer_names[1], "Ebene 1");
        EXPECT_EQ(state.layers.layer_names[2], "plan.dxf");
        EXPECT_EQ(state.layers.sub_layer_names[2][2], "Tisch");
        const TBox box = imported_box();
        EXPECT_NEAR(box.min_x, state.sheet.sheet_origin_x, 1e-9) << "placed as the import places it";
        EXPECT_EQ(window->windowTitle(), to_qstring("Zelkora - " + path));
        EXPECT_EQ(window->drawing_file_name, path);
        EXPECT_FALSE(window->action("Sichern1")->isEnabled()) << "saved only under a name of its own";
        EXPECT_EQ(state.document.drawing_modified, 0);
        EXPECT_EQ(settings.recent_files[0], path);
        EXPECT_EQ(state.ops.operation_busy, 0);
    }
}

TEST_F(CadImportWindow, AFileNamedDxfThatIsNoDxfLeavesTheDrawing) {
    const std::string fake = from_qstring(folder.path()) + "/brief.dxf";
    QFile f(to_qstring(fake));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Sehr geehrte Damen und Herren,\n");
    // Closed by hand because `f` lives until the end of the test, and its buffered text must be on
    // disk before open_drawing_by_name() reads it.
    f.close();
    begin_undo_step();
    const int32_t kept = test::add_view_line(0, 1, 1, 2, 2);
    stamp_new_object(kept);
    const QString title = window->windowTitle();
    // Called without import_by(), as no scale dialog may appear. The file is judged by its
    // contents here: the name alone would pass for a DXF.
    EXPECT_FALSE(open_drawing_by_name(*window, fake));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{msg_not_a_drawing});
    EXPECT_TRUE(is_object_live(kept));
    EXPECT_EQ(window->windowTitle(), title);
}

// MTEXT codes that no ";" ends stand as the text they are, and what
// follows them is read on, a paragraph break too, as ezdxf's
// MText.plain_text() shows them; a TEXT of height 0 comes in at its style's
// fixed height, or at the height a TEXT without one gets; one of a height
// no text can have is told in the import's message with the others.
TEST_F(CadImportWindow, TextsWithCodesThatNeverEndAndTextsOfNoHeightComeInOrAreTold) {
    // One MTEXT and the lines expected of it. The first line serves as the key when the imported
    // texts are looked up, so it must differ from every other first line here and from every text
    // in the second table.
    struct Mtext {
        const char* content;  // as the file holds it
        std::vector<std::string> lines;
        // False only where the other reader words the text differently. Such a row is still
        // checked against our own import.
        bool as_ezdxf = true;  // ezdxf's plain text gives the same lines
    };
    // Raw strings, so each backslash stands as it does in the file. In most rows the \P after the
    // unended code is the point: it must still break the paragraph and not be swallowed in the
    // search for a ";".
    const std::vector<Mtext> mtexts = {
        {R"(Raum 1\H2.5)", {R"(Raum 1\H2.5)"}},
        {R"(a \Farial\Pzweite)", {R"(a \Farial)", "zweite"}},
        {R"(a \fArial|b1\Pzweite)", {R"(a \fArial|b1)", "zweite"}},
        {R"(a \pxi-3\Pzweite)", {R"(a \pxi-3)", "zweite"}},
        {R"(a \H2.5x\Pzweite)", {R"(a \H2.5x)", "zweite"}},
        {R"(a \W0.8\Pzweite)", {R"(a \W0.8)", "zweite"}},
        {R"(a \Q15\Pzweite)", {R"(a \Q15)", "zweite"}},
        {R"(a \T2\Pzweite)", {R"(a \T2)", "zweite"}},
        {R"(a \C1\Pzweite)", {R"(a \C1)", "zweite"}},
        {R"(a \c255\Pzweite)", {R"(a \c255)", "zweite"}},
        {R"(a \A1\Pzweite)", {R"(a \A1)", "zweite"}},
        {R"(a \A)", {R"(a \A)"}},
        {R"(rot\C1)", {R"(rot\C1)"}},
        // ezdxf sets the fraction before the code it keeps
        {R"(a \S1/2\Pzweite)", {R"(a \S1/2)", "zweite"}, false},
        // ended codes go as before
        {R"({\H2.5x;breit} \C1;rot\Pzwei)", {"breit rot", "zwei"}},
    };
    struct Text {
        const char* what;
        const char* height;  // as the file holds it
        const char* style;
        const char* text;
        // The height expected in the drawing, not the one in the file. A row with 0 must be
        // missing from the drawing and be counted in the message.
        float came_in_at;  // 0: left out
        bool mtext = false;
    };
    // The limit is what a float holds as a normal number, about 1.2e-38. 1e-300 becomes 0 and
    // 1e-40 is only a denormal, so both are treated as no height and give 5 with FEST or 2.5 with
    // FREI; 1e-30 is a normal float and is kept as it is.
    const std::vector<Text> texts = {
        {"height 0, a style of fixed height", "0", "FEST", "Wand", 5},
        {"height 0, a style of none", "0", "FREI", "Tür", 2.5f},
        {"height 0, a style the file lacks", "0.0", "FEHLT", "Fenster", 2.5f},
        // A height a text's float holds as 0, or no better than 0.
        {"height 1e-300, a style of fixed height", "1e-300", "FEST", "Sockel", 5},
        {"height 1e-300, a style of none", "1e-300", "FREI", "Sturz", 2.5f},
        {"height -1e-300", "-1e-300", "FREI", "Brüstung", 2.5f},
        {"height 1e-40", "1e-40", "FREI", "Laibung", 2.5f},
        {"height 1e-30", "1e-30", "FREI", "Attika", 1e-30f},
        {"a height below 0", "-2", "FREI", "Decke", 0},
        {"height -1e30", "-1e30", "FREI", "Boden", 0},
        {"height 1e300", "1e300", "FREI", "Dach", 0},
        {"height NaN", "nan", "FREI", "Keller", 0},
        {"height 3", "3", "FEST", "Stütze", 3},
        {"MTEXT of height 0, a style of fixed height", "0", "FEST", "Treppe", 5, true},
        {"MTEXT of height 0, a style of none", "0", "FREI", "Flur", 2.5f, true},
        {"MTEXT of height 0, a style the file lacks", "0", "FEHLT", "Bad", 2.5f, true},
        {"MTEXT of height 1e-300", "1e-300", "FREI", "Küche", 2.5f, true},
        {"MTEXT of a height below 0", "-2", "FREI", "Keller 2", 0, true},
        {"MTEXT of height 3", "3", "FREI", "Diele", 3, true},
    };
    // FEST has a fixed height of 5 in its group 40 and FREI has 0, meaning none. FEHLT is left out
    // on purpose, so that texts name a style the file does not define.
    std::string dxf = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n70\n2\n"
                      "0\nSTYLE\n2\nFEST\n70\n0\n40\n5.0\n41\n1.0\n50\n0.0\n71\n0\n42\n2.5\n3\narial.ttf\n4\n\n"
                      "0\nSTYLE\n2\nFREI\n70\n0\n40\n0.0\n41\n1.0\n50\n0.0\n71\n0\n42\n2.5\n3\narial.ttf\n4\n\n"
                      "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    // Written before the texts of the second table, 20 units apart. The comparison with ezdxf at
    // the end relies on this order.
    for (size_t k = 0; k < mtexts.size(); ++k)
        dxf += "0\nMTEXT\n100\nAcDbEntity\n8\n0\n100\nAcDbMText\n10\n0\n20\n" + std::to_string(-20 * int(k)) + "\n40\n2.5\n41\n0\n71\n1\n1\n" +
               mtexts[k].content + "\n";
    for (size_t k = 0; k < texts.size(); ++k)
        dxf += std::string(texts[k].mtext ? "0\nMTEXT\n100\nAcDbEntity\n8\n0\n100\nAcDbMText\n"
                                          : "0\nTEXT\n100\nAcDbEntity\n8\n0\n100\nAcDbText\n") +
               "10\n100\n20\n" + std::to_string(-20 * int(k)) + "\n40\n" + texts[k].height + "\n1\n" + texts[k].text +
               "\n7\n" + texts[k].style + "\n";
    dxf += "0\nENDSEC\n0\nEOF\n";
    {
        // Replaces the two lines written by SetUp. The block closes the file before the import
        // opens it.
        QFile f(to_qstring(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(dxf.data(), qint64(dxf.size()));
    }
    import([](Timportformat& d) { d.BitBtn1->click(); });
    // One message holds all the reasons, separated by "\r". Its counts 2 + 1 + 2 make up the five
    // rows whose came_in_at is 0.
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"2 Objekte außerhalb des Zeichenbereichs wurden nicht importiert.\r"
                                       "1 Objekt mit einem ungültigen Zahlenwert (keine Zahl oder unendlich) wurde "
                                       "nicht importiert.\r"
                                       "2 beschädigte Objekte (fehlende oder widersprüchliche Angaben) wurden nicht "
                                       "importiert."});
    // The flowing texts by their first line: lines and height.
    std::map<std::string, std::pair<std::vector<std::string>, float>> came;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p) || get_object_kind(p) != kind_flowing_text) continue;
        double x = 0, y = 0;
        int n = 0;
        TFlowingTextAttributes a;
        // The lines are handed over in the shared state.text.text_lines, filled from index 1, so
        // they have to be copied out before the next object is asked for.
        ASSERT_TRUE(get_flowing_text_lines(p, x, y, n) && get_flowing_text_attributes(p, a));
        std::vector<std::string> lines;
        for (int i = 1; i <= n; ++i) lines.push_back(state.text.text_lines[size_t(i)]);
        came[lines.front()] = {lines, a.height};
    }
    // 15 MTEXTs plus the 14 of 19 texts that come in make 29. Two objects with the same first line
    // would share one entry and make the number too small.
    EXPECT_EQ(came.size(), mtexts.size() + size_t(std::count_if(texts.begin(), texts.end(),
                                                                [](const Text& t) { return t.came_in_at > 0; })));
    for (const Mtext& m : mtexts) {
        SCOPED_TRACE(m.content);
        const auto it = came.find(m.lines.front());
        ASSERT_NE(it, came.end());
        EXPECT_EQ(it->second.first, m.lines);
    }
    for (const Text& t : texts) {
        SCOPED_TRACE(t.what);
        const auto it = came.find(t.text);
        EXPECT_EQ(it != came.end(), t.came_in_at > 0);
        if (it != came.end()) {
            // Compares relative to the value's own size. A fixed tolerance would accept any tiny
            // number, 0 included, for the height of 1e-30.
            EXPECT_FLOAT_EQ(it->second.second, t.came_in_at);
        }
    }
    // An independent reader's plain texts of the same file.
    if (test::ezdxf_python().empty()) return;
    // Prints one JSON list per MTEXT, in file order. JSON escapes line breaks, so each text stays
    // on one output line and can be read back with getline.
    const std::string answer = test::run_ezdxf_script("import json\n"
                                                      "from ezdxf import recover\n"
                                                      "doc, auditor = recover.readfile(sys.argv[1])\n"
                                                      "for e in doc.modelspace().query('MTEXT'):\n"
                                                      "    print(json.dumps(e.plain_text(split=True)))\n",
                                                      {to_qstring(path)});
    ASSERT_EQ(answer.rfind("failed", 0), std::string::npos) << answer;
    std::stringstream plain(answer);
    for (const Mtext& m : mtexts) {
        SCOPED_TRACE(m.content);
        std::string line;
        // A line is read for the rows ezdxf words differently too, or all later rows would be
        // compared with the wrong text. The MTEXTs of the second table come after these and stay
        // unread.
        ASSERT_TRUE(std::getline(plain, line));
        std::vector<std::string> lines;
        for (const auto& v : QJsonDocument::fromJson(QByteArray::fromStdString(line)).array())
            lines.push_back(from_qstring(v.toString()));
        if (m.as_ezdxf) {
            EXPECT_EQ(lines, m.lines);
        }
    }
}

// A hatch whose boundary holds a spline edge that its own data do not make
// (knots falling, all equal or one too few, a degree beyond those drawn)
// is left out and told as such a SPLINE is, a line beside it comes in;
// inside a block placed twice it is told twice; the import after them
// takes a whole hatch without a word.
TEST_F(CadImportWindow, AHatchBoundedByASplineItsFileDoesNotMakeIsLeftOutAndTold) {
    // The boundary: a spline edge from (0, 0) over the points to (20, 0), a
    // line edge back.
    const auto hatch = [](int degree, const std::vector<double>& knots, size_t points) {
        // Both counts are taken from what is really written, so a knot list of the wrong length
        // agrees with its own count and is wrong only against the degree and the points: 5 points
        // of degree 3 need 5 + 3 + 1 = 9 knots.
        std::string h = "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n1\n93\n2\n"
                        "72\n4\n94\n" + std::to_string(degree) + "\n73\n0\n74\n0\n95\n" + std::to_string(knots.size()) +
                        "\n96\n" + std::to_string(points) + "\n";
        for (double k : knots) h += "40\n" + std::to_string(k) + "\n";
        for (size_t i = 0; i < points; ++i) {
            // Runs from 0 to 1, so at least two points are needed. With 5 points x is 0, 5, 10,
            // 15, 20 and y is 0, 7.5, 10, 7.5, 0: an arch that ends where the line edge starts.
            const double t = double(i) / double(points - 1);
            h += "10\n" + std::to_string(20 * t) + "\n20\n" + std::to_string(40 * t * (1 - t)) + "\n";
        }
        return h + "72\n1\n10\n20\n20\n0\n11\n0\n21\n0\n97\n0\n75\n0\n76\n1\n98\n0\n";
    };
    const auto clamped = [](size_t points, int degree) {
        // Repeats the first and last knot degree + 1 times with whole steps between. clamped(5, 3)
        // gives 0 0 0 0 1 2 2 2 2, and clamped(75, 70) gives 71 + 4 + 71 = 146 knots, as 75 + 70 +
        // 1 asks. `points` must be greater than `degree`, or the unsigned subtraction wraps.
        std::vector<double> k(size_t(degree) + 1, 0.0);
        for (size_t i = 1; i + size_t(degree) < points; ++i) k.push_back(double(i));
        k.insert(k.end(), size_t(degree) + 1, double(points - size_t(degree)));
        return k;
    };
    // The boundary of two spline edges: the one above from (0, 0) to (20, 0),
    // then the one below back; the first made by its own knots and degree.
    const auto two_splines = [](int degree, const std::vector<double>& knots, size_t points) {
        const auto edge = [](int d, const std::vector<double>& k, size_t n, double sign) {
            std::string e = "72\n4\n94\n" + std::to_string(d) + "\n73\n0\n74\n0\n95\n" + std::to_string(k.size()) +
                            "\n96\n" + std::to_string(n) + "\n";
            for (double v : k) e += "40\n" + std::to_string(v) + "\n";
            for (size_t i = 0; i < n; ++i) {
                const double t = double(i) / double(n - 1);
                // With a negative sign the edge runs from 20 back to 0 below the axis, so it
                // starts where the first edge ends and closes the boundary.
                const double x = sign > 0 ? 20 * t : 20 * (1 - t);
                e += "10\n" + std::to_string(x) + "\n20\n" + std::to_string(sign * 40 * t * (1 - t)) + "\n";
            }
            return e;
        };
        return "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n1\n93\n2\n" +
               edge(degree, knots, points, 1) + edge(3, {0, 0, 0, 0, 1, 2, 2, 2, 2}, 5, -1) +
               "97\n0\n75\n0\n76\n1\n98\n0\n";
    };
    // Follows the hatch in each case, to show that reading goes on after an object that is left
    // out.
    const std::string line = "0\nLINE\n8\n0\n10\n0\n20\n-10\n11\n20\n21\n-10\n";
    const std::string damaged = "1 beschädigtes Objekt (fehlende oder widersprüchliche Angaben) wurde nicht importiert.";
    struct Case {
        const char* what;
        std::string blocks, entities;
        std::string told;  // empty: the hatch comes in (one filled polygon for each placing)
        size_t hatches;
    };
    // Nine knots, the right number for 5 points of degree 3; only the step from 2 down to 1 is
    // wrong.
    const std::string falling = hatch(3, {0, 0, 0, 0, 2, 1, 1, 1, 1}, 5);
    // The order matters: whole hatches come last, so that anything a refused one left behind would
    // show in them. Degree 70 has correct knots and so gets the message for what cannot be drawn,
    // not the one for damaged data.
    const std::vector<Case> cases = {
        {"falling knots", "", falling + line, damaged, 0},
        {"all knots equal", "", hatch(3, std::vector<double>(9, 0.0), 5) + line, damaged, 0},
        {"one knot too few", "", hatch(3, {0, 0, 0, 0, 1, 2, 2, 2}, 5) + line, damaged, 0},
        {"degree 70", "", hatch(70, clamped(75, 70), 75) + line,
         "1 Objekt, das sich nicht darstellen lässt, wurde nicht importiert.", 0},
        {"falling knots in a block placed twice, once turned and mirrored",
         "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nK\n70\n0\n10\n0\n20\n0\n" + falling + "0\nENDBLK\n0\nENDSEC\n",
         "0\nINSERT\n8\n0\n2\nK\n10\n0\n20\n0\n0\nINSERT\n8\n0\n2\nK\n10\n50\n20\n0\n41\n-1\n50\n30\n" + line,
         "2 beschädigte Objekte (fehlende oder widersprüchliche Angaben) wurden nicht importiert.", 0},
        // The edge that fails comes first: a whole edge after it does not make the boundary whole.
        {"falling knots, then a whole spline edge", "", two_splines(3, {0, 0, 0, 0, 2, 1, 1, 1, 1}, 5) + line, damaged, 0},
        {"degree 70, then a whole spline edge", "", two_splines(70, clamped(75, 70), 75) + line,
         "1 Objekt, das sich nicht darstellen lässt, wurde nicht importiert.", 0},
        {"two whole spline edges", "", two_splines(3, clamped(5, 3), 5) + line, "", 1},
        {"knots as they should be, after them", "", hatch(3, clamped(5, 3), 5) + line, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dxf = c.blocks + "0\nSECTION\n2\nENTITIES\n" + c.entities + "0\nENDSEC\n0\nEOF\n";
        {
            QFile f(to_qstring(path));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(dxf.data(), qint64(dxf.size()));
        }
        // The cases import into the same drawing one after another, so only objects numbered above
        // this count belong to the current one.
        const int32_t before = store.object_count;
        import([](Timportformat& d) { d.BitBtn1->click(); });
        EXPECT_EQ(take_shown_messages(), c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
        size_t lines = 0, filled = 0;
        for (int32_t p = before + 1; p <= store.object_count; ++p) {
            if (!is_object_live(p)) continue;
            lines += get_object_kind(p) == kind_line;
            // A filled area is stored as a polygon with a negative line style; a polygon with a
            // drawn outline would not count as the hatch.
            filled += get_object_kind(p) == kind_polygon && get_object_line_style(p) < 0;
        }
        EXPECT_EQ(lines, 1u);
        EXPECT_EQ(filled, c.hatches);
    }
}

// Needs no window: looks_like_dxf() judges the first bytes of a file alone.
TEST(DxfRecognition, TheFirstPairsTellADxf) {
    struct Case {
        const char* head;
        bool dxf;
    };
    // The near misses show that the whole line is compared: SECTIONS is too long and SECT is cut
    // off. Comments in group 999, spaces before the code, CR LF and a byte order mark are
    // accepted. The mark is a literal of its own because a following 0 would be read as part of
    // its last hex escape.
    const Case cases[] = {
        {"0\nSECTION\n2\nHEADER\n", true},
        {"  0\r\nSECTION\r\n", true},
        {"999\nmade by hand\n0\nSECTION\n", true},
        {"\xEF\xBB\xBF" "0\nSECTION\n", true},
        {"AutoCAD Binary DXF\r\n\x1a", true},
        {"0\nSECTIONS\n", false},
        {"0\nSECT", false},
        {"1\nSECTION\n", false},
        {"MB\r\nV 2.00\r\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        EXPECT_EQ(looks_like_dxf(c.head), c.dxf);
    }
}

TEST_F(CadImportWindow, DxfExportWritesTheChosenFile) {
    begin_undo_step();
    stamp_new_object(test::add_view_line(0, state.sheet.sheet_origin_x + 10, state.sheet.sheet_origin_y + 10,
                                     state.sheet.sheet_origin_x + 50, state.sheet.sheet_origin_y + 30));
    // An ending other than DXF is kept and the right one is added after it, so the file to look
    // for is aus.txt.DXF.
    const std::string target = from_qstring(folder.path()) + "/aus.txt";
    script_file_dialog_answers({target});
    window->action("DXF2")->trigger();
    const std::string written = test::file_bytes(from_qstring(folder.path()) + "/aus.txt.DXF");
    EXPECT_NE(written.find("ENTITIES"), std::string::npos);
    EXPECT_NE(written.find("LINE"), std::string::npos);
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_EQ(state.ops.operation_busy, 0);
}

}  // namespace
}  // namespace zk
