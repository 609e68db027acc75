// The catalogue panels' details: the texture panel's three library buttons
// (a click shows a stored folder, the right button stores the shown one),
// the symbol name label that the information button fills, and the help of
// "&Laden...".

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "../mainwindow/surface_input_fixture.h"
#include "mainwindow/help.h"
#include "mainwindow/main_menu.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "symbols/bill_of_materials.h"
#include "symbols/fill_panels.h"
#include "symbols/symbol_commands.h"
#include "symbols/symbol_file.h"

namespace zk::test {
namespace {

// Runs the catalogue panels in a started window with a plain surface. The tests point
// settings.paths at folders they make themselves, so SetUp keeps a copy of the paths and TearDown
// puts it back.
class CataloguePanelDetails : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        // A fatal assertion inside a called function leaves only that function, so the failure has
        // to be asked for here before going on.
        if (HasFatalFailure()) return;
        kept_paths = settings.paths;
    }
    void TearDown() override {
        // TearDown also runs after an ASSERT has ended the test body early, so the paths come back
        // then too.
        settings.paths = kept_paths;
        SurfaceInputTest::TearDown();
    }
    // A texture folder holding one square picture of that name.
    static std::string texture_folder(const char* folder, const char* picture) {
        const QString path = to_qstring(program_home()) + "/" + folder;
        // mkpath also succeeds when the folder already exists.
        QDir().mkpath(path);
        QImage square(16, 16, QImage::Format_RGB32);
        square.fill(Qt::darkGreen);
        // ASSERT_TRUE needs a void function, and this one returns the path. The picture format
        // follows from the suffix in the name.
        EXPECT_TRUE(square.save(path + "/" + picture));
        return from_qstring(path);
    }
    decltype(settings.paths) kept_paths;
};

TEST_F(CataloguePanelDetails, TheTextureLibraryButtonsShowAndStoreFolders) {
    TTextureCatalogue* panel = texture_panel();
    ASSERT_NE(panel, nullptr);
    const char* hints[3] = {"Erste Texturbibliothek", "Zweite Texturbibliothek", "Dritte Texturbibliothek"};
    for (int k = 0; k < 3; ++k) {
        // The object names carry the numbers 36, 37 and 38 for the libraries 0, 1 and 2.
        auto* b = panel->findChild<QToolButton*>(QString("Texturkatalog_SpeedButton%1").arg(36 + k));
        ASSERT_NE(b, nullptr) << k;
        EXPECT_EQ(b, panel->library_buttons[k]);
        EXPECT_EQ(b->toolTip().toStdString(), hints[k]);
    }
    const std::string stones = texture_folder("Steine", "stein.png");
    const std::string woods = texture_folder("Hoelzer", "eiche.png");
    settings.paths.path_textures = stones;
    // The index is that of the button, so only the second button has a folder stored.
    settings.paths.path_textures_more = {"", woods, ""};
    panel->refreshtexturen();
    ASSERT_EQ(panel->texturListBox->count(), 1);
    EXPECT_EQ(panel->texturListBox->item(0)->text().toStdString(), "stein.png");

    // An empty slot does nothing.
    panel->library_buttons[0]->click();
    EXPECT_EQ(settings.paths.path_textures, stones);
    // Library 2 is shown.
    panel->library_buttons[1]->click();
    // The click copies the stored folder into path_textures and fills the list again, with no
    // refreshtexturen call from here.
    EXPECT_EQ(settings.paths.path_textures, woods);
    ASSERT_EQ(panel->texturListBox->count(), 1);
    EXPECT_EQ(panel->texturListBox->item(0)->text().toStdString(), "eiche.png");
    // The right button stores the shown folder as library 3.
    emit panel->library_buttons[2]->customContextMenuRequested(QPoint(2, 2));
    // Slot 2 was empty before. It takes the woods folder because the click on library 2 made that
    // the shown one, and the shown folder itself stays.
    EXPECT_EQ(settings.paths.path_textures_more[2], woods);
    EXPECT_EQ(settings.paths.path_textures, woods);
}

TEST_F(CataloguePanelDetails, TheInformationButtonNamesTheSymbolInLabel50) {
    TSymbolCatalogue* catalogue = symbol_catalogue();
    ASSERT_NE(catalogue, nullptr);
    auto* label = catalogue->findChild<QLabel*>("Label50");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label, catalogue->Label50);
    EXPECT_TRUE(label->text().isEmpty());

    const QString folder = to_qstring(program_home()) + "/Moebel";
    QDir().mkpath(folder);
    line(0, 0, 40, 0);
    select_all();
    // The extents are those of the current selection, so they are computed after select_all and
    // before the symbol is written.
    compute_selection_extents();
    ASSERT_TRUE(write_symbol_file(from_qstring(folder) + "/tisch.zks", current_symbol_scale()));
    deselect_all();
    settings.paths.path_symbols = from_qstring(folder);
    catalogue->refreshkatalog();
    // The folder holds just the one symbol, so row 0 is tisch.zks.
    ASSERT_EQ(catalogue->Symbollistbox->count(), 1);
    catalogue->Symbollistbox->setCurrentRow(0);
    // The information dialog is closed as soon as it shows.
    QTimer::singleShot(0, [] {
        if (TSymbolinfo* info = symbolinfo()) info->reject();
    });
    catalogue->findChild<QPushButton*>("Symbolkatalog_Button1")->click();
    // The label is filled although the dialog was rejected, and it shows the name without ".zks".
    EXPECT_EQ(label->text(), QString("tisch"));
}

TEST_F(CataloguePanelDetails, LoadingInHelpModeShowsTheContents) {
    const MenuCommand* row = find_menu_command("Laden1");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->help_topic, 1);
    // Empties the record of shown pages, so that the comparison below sees just what the trigger
    // adds.
    take_shown_help_pages();
    window->ToolButton50->click();
    ASSERT_TRUE(is_help_mode());
    window->action("Laden1")->trigger();
    EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(1)});
    EXPECT_FALSE(is_help_mode());
    // No file dialog was asked for, so the command gave its help instead of running, and help mode
    // ended with it.
    EXPECT_TRUE(take_file_dialog_requests().empty());
}

}  // namespace
}  // namespace zk::test
