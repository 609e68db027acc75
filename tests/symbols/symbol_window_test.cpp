// Symbols on the started window: the menu "&Symbole", the catalogue panel
// with the shipped symbols, a symbol dropped onto the surface, the archive
// of a catalogue folder, the bill of materials window.

#include <gtest/gtest.h>

#include <array>

#include <QAction>
#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>

#include "../mainwindow/surface_input_fixture.h"
#include "annotation/hatch_patterns.h"
#include "crafted_pictures.h"
#include "files/drawing_format.h"
#include "mainwindow/tool_dispatch.h"
#include "creator_attributes.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/geometry/drawing_range.h"
#include "model/edits/undo_commands.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "platform/ini_file.h"
#include "platform/metafile_player.h"
#include "symbols/bill_of_materials.h"
#include "symbols/fill_panels.h"
#include "symbols/symbol_commands.h"
#include "symbols/symbol_converter.h"
#include "symbols/symbol_file.h"

namespace zk::test {
namespace {

class SymbolWindowTest : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        window->Figurzeichnen();
    }
    int32_t live_count() {
        int32_t n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) ? 1 : 0;
        return n;
    }
};

void write_file(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qsizetype(bytes.size()));
}

// A catalogue archive of (name, contents) entries.
std::string archive_of(const std::vector<std::pair<std::string, std::string>>& entries) {
    ByteWriter out;
    for (const auto& [name, contents] : entries) {
        out.u8(uint8_t(name.size()));
        out.raw(name);
        out.u32(uint32_t(contents.size()));
        out.raw(contents);
    }
    return out.bytes;
}

// A detail file of the older program holding these lines.
std::string detail_file(std::initializer_list<std::array<double, 4>> lines) {
    ByteWriter out;
    out.u8(13);
    out.raw("Ombrix Detail");
    out.u8(2);
    out.f64(0.25);
    out.f64(0.5);
    out.f64(state.sheet.drawing_scale);
    for (const std::array<double, 4>& l : lines) {
        out.u8('L');
        for (double v : l) out.f64(v);
    }
    out.u8('Z');
    return out.bytes;
}

TEST_F(SymbolWindowTest, ADroppedSymbolLeavesOutWhatWouldLieBeyondTheDrawingsRangeAndSaysSo) {
    struct Case {
        const char* what;
        std::string file;
        bool inserted;
        int32_t kept;
        std::string message;
    };
    const Case cases[] = {
        // 25 km: wider than any drawing, so from none; it goes at once.
        {"a line 25 km long beside a short one", detail_file({{0, 0, 100, 40}, {0, 0, 2.5e7, 0}}), true, 1,
         "1 Objekt außerhalb des Zeichenbereichs wurde nicht eingefügt."},
        // Nothing but such lines: nothing is inserted, no step is left.
        {"only lines from no drawing", detail_file({{0, 0, 2.5e7, 0}, {0, 0, 1e300, 0}}), false, 0,
         "2 Objekte außerhalb des Zeichenbereichs wurden nicht eingefügt."},
        // The 1e300 line comes from no drawing and goes at once; centred on
        // the drop point the 15 km line fits.
        {"a line to 1e300 beside a long one and a short one",
         detail_file({{0, 0, 100, 40}, {0, 0, 1.5e7, 0}, {0, 0, 1e300, 1e300}}), true, 2,
         "1 Objekt außerhalb des Zeichenbereichs wurde nicht eingefügt."},
        // After the undo above, with undone objects still held for redo: a
        // line of almost 20 km, first in the file, fits no drop point.
        {"a line of almost 20 km first, after an undo", detail_file({{0, 0, 1.99999e7, 0}, {0, 0, 100, 40}}), true,
         1, "1 Objekt außerhalb des Zeichenbereichs wurde nicht eingefügt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = program_home() + "/Weit.det";
        write_file(to_qstring(path), c.file);
        const int32_t before = live_count();
        const int8_t step = store.undo_step_current;
        take_shown_messages();
        EXPECT_EQ(place_dropped_symbol(*window, path, 200, 150), c.inserted);
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(live_count(), before + c.kept);
        EXPECT_EQ(store.undo_step_current, c.inserted ? step + 1 : step);
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p)) EXPECT_TRUE(object_inside_drawing_range(p)) << p;
        if (!c.inserted) continue;
        // One undo takes the insertion back whole.
        undo_step();
        EXPECT_EQ(live_count(), before);
    }
}

TEST_F(SymbolWindowTest, AMetafileOfTheCatalogueIsListedWithItsPictureAndDroppedAtItsSize) {
    const QString folder = to_qstring(program_home()) + "/Metafiles";
    QDir().mkpath(folder);
    write_file(folder + "/Rechteck.wmf", one_inch_wmf());
    write_file(folder + "/Leer.wmf", "kein Metafile");
    settings.paths.path_symbols = from_qstring(folder);
    window->action("Symbolmanager1")->trigger();
    TSymbolCatalogue* panel = symbol_catalogue();
    ASSERT_EQ(panel->Symbollistbox->count(), 1) << "a file that is no metafile is left out";
    QListWidgetItem* item = panel->Symbollistbox->item(0);
    EXPECT_EQ(item->text(), "Rechteck");
    // The picture: the metafile stretched into the square inside a white border.
    const QImage picture = item->icon().pixmap(symbol_preview_side, symbol_preview_side).toImage();
    ASSERT_EQ(picture.size(), QSize(symbol_preview_side, symbol_preview_side));
    EXPECT_EQ(QColor(picture.pixel(20, 17)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(picture.pixel(1, 1)), QColor(Qt::white));
    EXPECT_EQ(QColor(picture.pixel(50, 50)), QColor(Qt::white));
    panel->Symbollistbox->setCurrentItem(item);
    panel->SymbollistboxClick();
    EXPECT_FALSE(panel->CheckBox2->isEnabled()) << "a metafile keeps its size";

    // Dropped on the surface: a metafile object of 25.4 mm, centred on the drop point, one undo step.
    QMimeData data;
    data.setData(symbol_mime_type, item->data(Qt::UserRole).toString().toUtf8());
    const QPoint at(300, 250);
    EXPECT_TRUE(handle_surface_drop(*window, data, at));
    EXPECT_TRUE(take_shown_messages().empty());
    ASSERT_EQ(live_count(), 1);
    EXPECT_EQ(get_object_kind(store.object_count), kind_metafile);
    EXPECT_TRUE(is_object_selected(store.object_count));
    EXPECT_EQ(state.tool.tool_state, tool_select);
    compute_selection_extents();
    const TBox b = state.selection.selection_box;
    EXPECT_NEAR(b.max_x - b.min_x, 25.4, 1e-6);
    EXPECT_NEAR(b.max_y - b.min_y, 25.4, 1e-6);
    const ViewTransform view = current_view();
    EXPECT_NEAR((b.min_x + b.max_x) / 2, view.drawing_x(at.x()), 1e-6);
    EXPECT_NEAR((b.min_y + b.max_y) / 2, view.drawing_y(at.y()), 1e-6);
    undo_step();
    EXPECT_EQ(live_count(), 0);
}

TEST_F(SymbolWindowTest, TheHatchListShowsEachPatternAndAClickMakesItTheCurrentOne) {
    window->action("Symbolmanager1")->trigger();
    THatchList* list = hatch_list();
    ASSERT_NE(list, nullptr);
    QListWidget* box = list->schraffurlistbox;
    ASSERT_EQ(box->count(), 6);
    // Pattern 1 hatches horizontally, pattern 2 vertically.
    const auto lines = [box](int row) {
        const QImage p = box->item(row)->icon().pixmap(box->iconSize()).toImage();
        const auto dark = [&p](int x, int y) { return qGray(p.pixel(x, y)) < 128; };
        bool full_row = false, full_column = false;
        for (int y = 3; y < p.height() - 3; ++y) {
            bool all = true;
            for (int x = 3; x < p.width() - 3; ++x) all = all && dark(x, y);
            full_row = full_row || all;
        }
        for (int x = 3; x < p.width() - 3; ++x) {
            bool all = true;
            for (int y = 3; y < p.height() - 3; ++y) all = all && dark(x, y);
            full_column = full_column || all;
        }
        return std::make_pair(full_row, full_column);
    };
    EXPECT_EQ(box->item(0)->text(), "Windows-Standard 1");
    EXPECT_EQ(lines(0), std::make_pair(true, false));
    EXPECT_EQ(box->item(1)->text(), "Windows-Standard 2");
    EXPECT_EQ(lines(1), std::make_pair(false, true));

    box->setCurrentRow(2);
    list->schraffurlistboxClick();
    EXPECT_EQ(IniFile(hatch_file_path()).read_integer("Schraffuren", "Standard", -1), 2);
    EXPECT_EQ(window->findChild<QComboBox*>("schraffuren_combobox")->currentIndex(), 2);
    EXPECT_EQ(hatch_patterns.hatch_pattern->Name, "Windows-Standard 3");
}

TEST_F(SymbolWindowTest, TheSymbolDialogsUnpackTheArchiveOfEveryFolderTheyShow) {
    QFile sym(to_qstring(program_home() + "/Symbole/Tisch.zks"));
    ASSERT_TRUE(sym.open(QIODevice::ReadOnly));
    const QByteArray tisch_bytes = sym.readAll();
    const std::string tisch(tisch_bytes.constData(), size_t(tisch_bytes.size()));
    const QString first = to_qstring(program_home()) + "/Erster", second = to_qstring(program_home()) + "/Zweiter";
    for (const QString& folder : {first, second}) {
        QDir().mkpath(folder);
        write_file(folder + "/Symbole.zkk", archive_of({{"Tisch.zks", tisch}}));
    }
    take_shown_messages();
    // The folder a dialog opens in, and a folder entered in it.
    std::unique_ptr<QFileDialog> dialog(
        make_symbol_file_dialog({FileDialogKind::Open, "Symbol laden", from_qstring(first), ""}, window.get()));
    EXPECT_TRUE(QFile::exists(first + "/Tisch.zks"));
    EXPECT_FALSE(QFile::exists(first + "/Symbole.zkk"));
    EXPECT_TRUE(QFile::exists(second + "/Symbole.zkk"));
    emit dialog->directoryEntered(second);
    EXPECT_TRUE(QFile::exists(second + "/Tisch.zks"));
    EXPECT_FALSE(QFile::exists(second + "/Symbole.zkk"));
    EXPECT_TRUE(take_shown_messages().empty());

    // An entry that would leave the folder: said, and nothing written outside.
    write_file(second + "/Symbole.zkk", archive_of({{"../x.zks", tisch}}));
    std::unique_ptr<QFileDialog> saving(
        make_symbol_file_dialog({FileDialogKind::Save, "Symbol speichern", from_qstring(second), ""}, window.get()));
    EXPECT_EQ(take_shown_messages().size(), 1u);
    EXPECT_FALSE(QFile::exists(to_qstring(program_home()) + "/x.zks"));
    EXPECT_EQ(saving->acceptMode(), QFileDialog::AcceptSave);
}

TEST_F(SymbolWindowTest, SaveAndLoadThroughTheMenu) {
    line(100, 200, 150, 230);
    select_all();
    compute_selection_extents();
    const std::string path = program_home() + "/linie.zks";
    script_file_dialog_answers({path});
    window->action("Definieren1")->trigger();
    EXPECT_EQ(state.ops.operation_busy, 0);
    ASSERT_TRUE(QFile::exists(to_qstring(path)));
    int32_t group = 0;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p) && get_object_kind(p) == kind_group_start) group = p;
    ASSERT_GT(group, 0);
    EXPECT_EQ(get_group_name(group), "LINIE.ZKS");
    EXPECT_FALSE(anything_selected());

    // Loaded again: a group of its own at the sheet's corner, selected, one undo step.
    const int32_t before = live_count();
    state.tool.last_point = {0, 12};
    script_file_dialog_answers({path});
    window->action("Laden1")->trigger();
    EXPECT_EQ(state.ops.operation_busy, 0);  // also after a successful load
    EXPECT_EQ(live_count(), before + 3);
    EXPECT_EQ(state.tool.tool_state, tool_select);
    compute_selection_extents();
    EXPECT_DOUBLE_EQ(state.selection.selection_box.min_x, state.sheet.sheet_origin_x);
    EXPECT_DOUBLE_EQ(state.selection.selection_box.min_y, state.sheet.sheet_origin_y);
    undo_step();
    EXPECT_EQ(live_count(), before);

    // A file of no symbol format is refused with a message; nothing half inserted.
    const std::string bad = program_home() + "/kaputt.zks";
    QFile f(to_qstring(bad));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x0dNichtsSymbolX");
    f.close();
    take_shown_messages();
    script_file_dialog_answers({bad});
    window->action("Laden1")->trigger();
    const std::vector<std::string> shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Falsches Dateiformat"), std::string::npos);
    EXPECT_EQ(live_count(), before);
}

TEST_F(SymbolWindowTest, CatalogueListsTheShippedSymbolsAndADropPlacesOne) {
    window->action("Symbolmanager1")->trigger();
    TSymbolCatalogue* panel = symbol_catalogue();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    ASSERT_GE(panel->Symbollistbox->count(), 8);
    QListWidgetItem* item = panel->Symbollistbox->item(0);
    const QString path = item->data(Qt::UserRole).toString();
    EXPECT_FALSE(item->icon().isNull());

    // Dropped on the surface: inserted, its box centred on the drop point, selected.
    QMimeData data;
    data.setData(symbol_mime_type, path.toUtf8());
    const QPoint at(300, 250);
    EXPECT_TRUE(handle_surface_drop(*window, data, at));
    EXPECT_TRUE(take_shown_messages().empty());
    ASSERT_GT(live_count(), 0) << path.toStdString();
    EXPECT_TRUE(anything_selected());
    compute_selection_extents();
    const TBox b = state.selection.selection_box;
    const ViewTransform view = current_view();
    EXPECT_NEAR((b.min_x + b.max_x) / 2, view.drawing_x(at.x()), 1e-6);
    EXPECT_NEAR((b.min_y + b.max_y) / 2, view.drawing_y(at.y()), 1e-6);
    EXPECT_EQ(state.tool.tool_state, tool_select);

    // A text naming no symbol file changes nothing.
    deselect_all();
    const int32_t count = store.object_count;
    QMimeData text;
    text.setText("/etc/passwd");
    EXPECT_FALSE(handle_surface_drop(*window, text, at));
    EXPECT_EQ(store.object_count, count);

    // A text that names the file (another application's drag): the drop
    // places the symbol, its centre on the drop point, and the arrow tool is back.
    QMimeData named;
    named.setText(path + "\nweitere Zeile");
    EXPECT_TRUE(handle_surface_drop(*window, named, QPoint(200, 150)));
    EXPECT_EQ(state.tool.tool_state, tool_select);
    EXPECT_TRUE(state.tool.dragged_symbol_file.empty());
    compute_selection_extents();
    const TBox c = state.selection.selection_box;
    EXPECT_NEAR((c.min_x + c.max_x) / 2, current_view().drawing_x(200), 1e-6);
    escape();

    window->action("Symbolmanager1")->trigger();
    EXPECT_FALSE(panel->isVisible());
}

// Must show (on the window): a catalogue archive with "../x" and absolute
// names unpacks nothing outside its folder, and the user is told.
TEST_F(SymbolWindowTest, CatalogueArchiveIsUnpackedSafely) {
    const QString folder = to_qstring(program_home()) + "/Katalog";
    QDir().mkpath(folder);
    ByteWriter out;
    auto entry = [&](const std::string& name, const std::string& contents) {
        out.u8(uint8_t(name.size()));
        out.raw(name);
        out.u32(uint32_t(contents.size()));
        out.raw(contents);
    };
    entry("../x", "böse");
    entry(program_home() + "/y", "böse");
    QFile sym(to_qstring(program_home() + "/Symbole/Tisch.zks"));
    ASSERT_TRUE(sym.open(QIODevice::ReadOnly));
    const QByteArray tisch = sym.readAll();
    entry("Tisch.zks", std::string(tisch.constData(), size_t(tisch.size())));
    QFile archive(folder + "/Symbole.zkk");
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write(out.bytes.data(), qsizetype(out.bytes.size()));
    archive.close();

    settings.paths.path_symbols = from_qstring(folder);
    take_shown_messages();
    window->action("Symbolmanager1")->trigger();
    const std::vector<std::string> shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("außerhalb des Verzeichnisses"), std::string::npos);
    EXPECT_FALSE(QFile::exists(to_qstring(program_home()) + "/x"));
    EXPECT_FALSE(QFile::exists(to_qstring(program_home()) + "/y"));
    EXPECT_EQ(symbol_catalogue()->Symbollistbox->count(), 1);
}

// Must show (on the window): the bill of materials lists a group named
// <script> and its HTML export shows it as text.
TEST_F(SymbolWindowTest, BillOfMaterialsWindowExportsEscapedHtml) {
    line(10, 10, 50, 50);
    select_all();
    compute_selection_extents();
    save_symbol_file(program_home() + "/<script>.zks");
    deselect_all();
    window->action("Stckliste1")->trigger();
    TStueckliste* list = stueckliste();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    ASSERT_GE(list->StringGrid1->rowCount(), 2);
    EXPECT_EQ(list->StringGrid1->item(0, 1)->text(), "<SCRIPT>.ZKS");
    EXPECT_EQ(list->StringGrid1->item(0, 0)->text(), "1");
    const std::string path = program_home() + "/stueckliste.htm";
    script_file_dialog_answers({path});
    list->findChild<QAction*>("Speichern1")->trigger();
    QFile f(to_qstring(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray page = f.readAll();
    EXPECT_FALSE(page.contains("<SCRIPT>"));
    EXPECT_TRUE(page.contains("&lt;SCRIPT&gt;.ZKS"));
    list->close();
}

// The converter: an old symbol folder becomes .ZKS files; the open drawing stays as it was.
TEST_F(SymbolWindowTest, ConverterTurnsOldFilesIntoSymbolsWithoutTouchingTheDrawing) {
    EXPECT_FALSE(window->action("Konvertieren1")->isVisible());
    window->action("Einschalten1")->trigger();
    EXPECT_TRUE(window->action("Konvertieren1")->isVisible());

    line(10, 10, 60, 40);
    const int32_t count = store.object_count;
    const uint8_t modified = state.document.drawing_modified;
    const QString source = to_qstring(program_home()) + "/alt", target = to_qstring(program_home()) + "/neu";
    QDir().mkpath(source);
    QDir().mkpath(target);
    ByteWriter out;
    out.u8(15);
    out.raw("QVR97 2D SYMBOL");
    out.u8(1);
    out.f64(0.25);
    out.f64(50);
    out.u8('L');
    for (double v : {0.0, 0.0, 50.0, 30.0}) out.f64(v);
    out.u8('Z');
    QFile f(source + "/TISCH.SY2");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(out.bytes.data(), qsizetype(out.bytes.size()));
    f.close();

    TSymbolkonverterdialog* dialog = symbol_converter();
    ASSERT_NE(dialog, nullptr);
    script_file_dialog_answers({from_qstring(source), from_qstring(target)});
    dialog->Button2->click();
    EXPECT_FALSE(dialog->Button1->isEnabled());
    dialog->Button3->click();
    EXPECT_TRUE(dialog->Button1->isEnabled());
    dialog->Button1->click();
    EXPECT_EQ(store.object_count, count);
    EXPECT_EQ(state.document.drawing_modified, modified);

    QFile converted(target + "/TISCH.ZKS");
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
    const QByteArray bytes = converted.readAll();
    begin_undo_step();
    const SymbolReadResult r = insert_symbol_bytes(std::string_view(bytes.constData(), size_t(bytes.size())), ".ZKS");
    EXPECT_EQ(r.status, SymbolReadStatus::ok);
    EXPECT_EQ(r.objects_created, 3);
    EXPECT_EQ(get_group_name(count + 1), "TISCH.ZKS");
}

// Textures and hatches of the panels dropped onto a circle become its fill, one undo step each.
TEST_F(SymbolWindowTest, TextureAndHatchDroppedOnAShape) {
    const QString folder = to_qstring(program_home()) + "/Texturen";
    QDir().mkpath(folder);
    QImage square(16, 16, QImage::Format_RGB32);
    square.fill(Qt::red);
    ASSERT_TRUE(square.save(folder + "/ziegel.png"));
    QImage wide(32, 16, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    ASSERT_TRUE(wide.save(folder + "/breit.png"));
    settings.paths.path_textures = from_qstring(folder);
    window->action("Symbolmanager1")->trigger();
    TTextureCatalogue* t = texture_panel();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->texturListBox->count(), 1);  // the wide picture is no texture
    ASSERT_GT(hatch_list()->schraffurlistbox->count(), 2);

    const int32_t circle = arc(300, 250, 40);
    const QPoint on_edge(340, 250);
    QMimeData hatch;
    hatch.setData(hatch_mime_type, "Windows-Standard 2");
    ASSERT_TRUE(handle_surface_drop(*window, hatch, on_edge));
    EXPECT_EQ(get_shape_hatch(circle), "Windows-Standard 2");
    EXPECT_LT(get_object_line_style(circle), -100);
    EXPECT_FALSE(anything_selected());
    undo_step();
    int32_t live_arc = 0;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p) && get_object_kind(p) == kind_arc) live_arc = p;
    ASSERT_GT(live_arc, 0);
    EXPECT_EQ(get_shape_hatch(live_arc), "");

    // The third hatch clicked becomes the standard of the hatch file.
    QListWidget* list = hatch_list()->schraffurlistbox;
    list->setCurrentRow(2);
    hatch_list()->schraffurlistboxClick();
    EXPECT_EQ(IniFile(hatch_file_path()).read_integer("Schraffuren", "Standard", -1), 2);

    // Dropped on empty space nothing changes.
    QMimeData texture;
    texture.setData(texture_mime_type, QByteArray());
    EXPECT_FALSE(handle_surface_drop(*window, texture, QPoint(20, 20)));
}

}  // namespace
}  // namespace zk::test

namespace zk::test {
namespace {

// A one-line text of 10 million characters, 3.5 mm high, measured at its
// true width (20 km and more): saved as a symbol and loaded again, it comes
// in whole, as its open, copy and paste bring it.
TEST_F(SymbolWindowTest, ALongTextsOwnSymbolIsInsertedWhole) {
    std::string text;
    text.reserve(10'000'000);
    static constexpr std::string_view word = "Wand ";
    while (text.size() + word.size() <= 10'000'000) text += word;
    begin_undo_step();
    stamp_new_object(add_text_object(current_in(0), text, "Arial", state.sheet.sheet_origin_x + 20,
                                     state.sheet.sheet_origin_y + 100, 3.5f, 0, 0, {}));
    end_undo_step(store.undo_step_current);
    select_all();
    const std::string path = program_home() + "/lang.zks";
    script_file_dialog_answers({path});
    window->action("Definieren1")->trigger();
    ASSERT_TRUE(QFile::exists(to_qstring(path)));
    take_shown_messages();
    const int32_t before = live_count();
    script_file_dialog_answers({path});
    window->action("Laden1")->trigger();
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    EXPECT_EQ(live_count(), before * 2);
    int32_t texts = 0;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p) && get_object_kind(p) == kind_text) texts += record_at<Ttextdaten>(p)->text == text;
    EXPECT_EQ(texts, 2);
}

}  // namespace
}  // namespace zk::test
