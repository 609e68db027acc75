// The line-style, hatch and texture windows on the started program: reached
// from the menu "&Optionen", their edits seen on the drawing surface at once,
// kept in "Linien.ini" and "Schraffur.ini" across a restart, and the names
// that would make those files lose or mix up styles and patterns refused.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

#include "../mainwindow/surface_input_fixture.h"
#include "annotation/hatch_patterns.h"
#include "files/drawing_writer.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/property_bars.h"
#include "mainwindow/spin_edit.h"
#include "model/selection/selection.h"
#include "model/settings/line_styles.h"
#include "model/settings/list_helpers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/ini_file.h"
#include "symbols/catalogue_archive.h"
#include "symbols/fill_panels.h"
#include "symbols/symbol_commands.h"
#include "tools/shapes/shape_fill.h"
#include "tools/styles/hatch_dialog.h"
#include "tools/styles/line_style_form.h"
#include "tools/styles/texture_catalogue.h"
#include "tools/styles/texture_dialog.h"

using namespace zk;

namespace {

// Starts the program with an empty drawing for each case and gives the cases hands and eyes:
// helpers that press actions and fill fields as a user would, and others that read the drawn
// pixels back from the surface. The line styles, hatch patterns, texture choice and settings are
// globals outside the window, so what a case changes in them lasts until something sets it back.
class StyleDialogsTest : public test::SurfaceInputTest {
protected:
    // The base class's SetUp comes first. "Linien.ini" is then removed before start_plain, so each
    // case begins with the start values of the user styles and not with lengths kept by an earlier
    // case.
    void SetUp() override {
        SurfaceInputTest::SetUp();
        // The cases restart the program over the files they edit.
        fresh_window = true;
        QFile::remove(to_qstring(line_styles_file_path()));
        start_plain();
    }
    // The texture path is emptied before the catalogue is read again, so the catalogue lets go of
    // the case's temporary folder. The hatch pattern is released only after the base class's
    // TearDown has run.
    void TearDown() override {
        texture_choice = TextureChoice{};
        settings.paths.path_textures.clear();
        refresh_texture_catalogue();
        SurfaceInputTest::TearDown();
        hatch_patterns.hatch_pattern.reset();
        // The mark goes back to 0 together with the pattern; left at 1 it would claim a loaded
        // pattern while the pointer is empty.
        hatch_patterns.hatch_pattern_loaded = 0;
        QFile::remove(to_qstring(line_styles_file_path()));
    }
    void start_plain() {
        start_with_plain_surface();
        // A fatal failure inside start_with_plain_surface leaves only that function, so it is
        // asked for here before the window is used.
        if (HasFatalFailure()) return;
        state.display.show_reference_point = 0;
        state.attributes.current_pen = 0;
        // Red is the colour that red_in_row and red_in_column count, and hatch lines are drawn in
        // it. The plain lines of the line-style cases are looked for in black instead.
        state.attributes.current_colour = rgb(255, 0, 0);
        window->Figurzeichnen();
    }
    // Unlike SetUp this leaves the ini files where they are, so whatever the program shows
    // afterwards was read from them. The drawing and the choices made in it are gone, and a case
    // has to draw and choose again.
    void restart() {
        stop();
        start_plain();
    }
    void trigger(const char* action) {
        QAction* a = window->action(action);
        // The assertion leaves only this helper. It keeps a missing action from being used, while
        // the calling test goes on with the failure recorded.
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    // Runs a modal window's command; `act` works the window while it is shown.
    void run_modal(const char* action, QWidget* modal, std::function<void()> act) {
        bool ran = false;
        QTimer::singleShot(0, modal, [&, modal] {
            EXPECT_TRUE(modal->isVisible());
            ran = true;
            act();
        });
        trigger(action);
        EXPECT_TRUE(ran);
        EXPECT_FALSE(modal->isVisible());
    }
    // The name window, answered with `name` and OK, while `start` opens it.
    void answer_name(const std::string& name, const std::function<void()>& start) {
        QTimer::singleShot(0, schraffur_name, [name] {
            schraffur_name->schraffurname_neu->setText(to_qstring(name));
            schraffur_name->BitBtn1->click();
        });
        start();
    }
    // Setting the text does not leave the field, so the handler for leaving it is called directly;
    // it is the step that takes the typed value over.
    void type(TFSpinEdit* field, const char* text) {
        field->setText(text);
        field->OnExit();
    }
    // Runs of the line's colour and of other pixels along row y from x0 to x1.
    std::vector<int> runs(int y, int x0, int x1, QRgb colour) {
        const QImage shown = surface();
        std::vector<int> r;
        bool on = (shown.pixel(x0, y) == colour);
        int length = 0;
        for (int x = x0; x <= x1; ++x) {
            const bool now = shown.pixel(x, y) == colour;
            if (now != on) {
                r.push_back(on ? length : -length);
                on = now;
                length = 0;
            }
            ++length;
        }
        return r;
    }
    // Red pixels of row y (or column x) inside the rectangle.
    int red_in_row(int y, int x0, int x1) {
        const QImage shown = surface();
        int n = 0;
        for (int x = x0; x <= x1; ++x) n += QColor(shown.pixel(x, y)) == QColor(255, 0, 0);
        return n;
    }
    int red_in_column(int x, int y0, int y1) {
        const QImage shown = surface();
        int n = 0;
        for (int y = y0; y <= y1; ++y) n += QColor(shown.pixel(x, y)) == QColor(255, 0, 0);
        return n;
    }
    // A hatched rectangle from the shape bar, as the user draws it.
    void hatched_rectangle(QPoint a, QPoint b) {
        window->findChild<QCheckBox*>("Randcheckbox")->setChecked(false);
        auto* mode = window->findChild<QComboBox*>("ComboBox1");
        mode->setCurrentIndex(1);
        // Setting the index from code does not send the box's activated signal, so the handler is
        // called by hand.
        fill_mode_changed();
        window->findChild<QToolButton*>("ToolButton63")->click();
        click(a);
        // The pointer passes the middle on its way, (160, 140) for the corners (100, 100) and
        // (220, 180), so the surface gets a movement between the two clicks as it does from a
        // hand.
        move((a + b) / 2);
        click(b);
        settle();
    }
    // Only an unbroken row counts, which tells a horizontal hatch line from the single red pixels
    // where vertical lines cross the row. The rectangle passed in should lie inside the shape,
    // away from its edges.
    bool any_full_red_row(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            if (red_in_row(y, x0, x1) == x1 - x0 + 1) return true;
        return false;
    }
    bool any_full_red_column(int x0, int y0, int x1, int y1) {
        for (int x = x0; x <= x1; ++x)
            if (red_in_column(x, y0, y1) == y1 - y0 + 1) return true;
        return false;
    }
};

// ---- user line styles

TEST_F(StyleDialogsTest, AUserLineStyleShowsItsDashesOnADrawnLineAndSurvivesARestart) {
    // Codes 1 to 11 are the built-in styles and the user styles follow, so user style n has code n
    // + 11. Style 1 is row 12 of the table and, as the lists count from 0, entry 11 of the main
    // window's list.
    state.attributes.current_line_style = 12;
    line(100, 200, 400, 200);
    const QRgb ink = qRgb(0, 0, 0);  // the line's colour
    // The start values: 2 on, 2 off.
    std::vector<int> shown = runs(200, 110, 390, ink);
    ASSERT_GT(shown.size(), 20u);
    EXPECT_EQ(shown[3], 2);

    trigger("EigeneLinienstile1");
    ASSERT_NE(linien_form, nullptr);
    ASSERT_TRUE(linien_form->isVisible()) << "shown, not modal";
    EXPECT_EQ(linien_form->namen->count(), 20);
    EXPECT_EQ(linien_form->selected_style(), 1);
    const char* lengths[] = {"20", "10", "20", "10", "20", "10"};
    for (int i = 0; i < 6; ++i) type(linien_form->abstand[size_t(i)], lengths[i]);
    settle();
    // At once on the surface: dashes of 20 and gaps of 10 pixels.
    shown = runs(200, 100, 400, ink);
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(shown[0], 20);
    EXPECT_EQ(shown[1], -10);
    EXPECT_EQ(shown[2], 20);
    // The main window's list shows the style's picture under its name.
    auto* list = window->findChild<QComboBox*>("ComboBox6");
    EXPECT_EQ(list->itemText(11), "Selbstdefiniert 1");

    linien_form->BitBtn1->click();
    EXPECT_FALSE(linien_form->isVisible());
    const IniFile file(line_styles_file_path());
    // The expected text comes from the same formatting function, because the decimal separator in
    // the file depends on the locale. The style's name is the section its lengths are kept in.
    EXPECT_EQ(file.read_string("Selbstdefiniert 1", "Abstand", ""),
              format_float_list(std::array<double, 6>{20, 10, 20, 10, 20, 10}));

    restart();
    EXPECT_EQ(line_styles.line_style_table[12].lengths, (std::array<double, 6>{20, 10, 20, 10, 20, 10}));
    // The restart brought back the table but not the choice of the style, which belongs to the
    // drawing.
    state.attributes.current_line_style = 12;
    line(100, 200, 400, 200);
    shown = runs(200, 100, 400, ink);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], 20);
    EXPECT_EQ(shown[1], -10);
}

// A new or an opened drawing starts with line style 1 and the table of
// "Linien.ini": what was changed and not kept goes, in the table, the
// main window's lists and the open line-style window's preview alike.
TEST_F(StyleDialogsTest, ANewOrOpenedDrawingStartsWithLineStyleOneAndTheFilesTable) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string drawing = from_qstring(folder.filePath("plan.ZKZ"));
    line(100, 200, 400, 200);
    ASSERT_TRUE(write_drawing_file(drawing));
    trigger("EigeneLinienstile1");
    ASSERT_NE(linien_form, nullptr);
    // The picture of the untouched table is the measure for both rounds: it must differ after the
    // change and be equal again after the new start.
    const QImage from_file = linien_form->LinienVorschau->pixmap().toImage();
    auto* list = window->findChild<QComboBox*>("ComboBox6");
    ASSERT_NE(list, nullptr);

    struct Case {
        const char* what;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"new drawing", [this] { trigger("Neu1"); }},
        {"opened by name", [&] { EXPECT_TRUE(open_drawing_by_name(*window, drawing)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Style 6 chosen in the list; user style 1 changed but not kept.
        emit list->activated(5);
        ASSERT_EQ(state.attributes.current_line_style, 6);
        UserLineStyles changed = current_user_line_styles();
        changed[1].lengths = {20, 10, 20, 10, 20, 10};
        changed[1].name = "Vergessen";
        // This changes the table in memory only. "Linien.ini" is not written, which is why the new
        // start can bring the old lengths and the old name back.
        set_user_line_styles(changed);
        RenderLines();
        // Without this check the comparison after the start could pass on a preview that had never
        // changed.
        ASSERT_NE(linien_form->LinienVorschau->pixmap().toImage(), from_file);
        // The drawing counts as unmodified, since no answer is scripted here for a question about
        // unsaved changes.
        state.document.drawing_modified = 0;

        c.start();
        settle();
        EXPECT_EQ(state.attributes.current_line_style, 1);
        EXPECT_EQ(list->currentIndex(), 0);
        EXPECT_EQ(line_styles.line_style_table[12].lengths, (std::array<double, 6>{2, 2, 2, 2, 2, 2}));
        EXPECT_EQ(list->itemText(11), "Selbstdefiniert 1");
        EXPECT_EQ(linien_form->LinienVorschau->pixmap().toImage(), from_file) << "the preview drawn anew";
    }
    linien_form->BitBtn2->click();
}

TEST_F(StyleDialogsTest, LengthsAreRoundedHalvesToEvenAndHeldInRange) {
    trigger("EigeneLinienstile1");
    struct Case {
        const char* typed;
        double stored;
    };
    // Both halves are needed to show the rule: rounding halves up would also make 4 of 3.5, but 3
    // of 2.5. Point and comma are both taken as the separator, 250 and -3 end at the limits 100
    // and 0, and text that is no number counts as 0.
    const Case cases[] = {{"2.5", 2}, {"3,5", 4}, {"250", 100}, {"-3", 0}, {"abc", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(linien_form->abstand[0], c.typed);
        EXPECT_EQ(line_styles.line_style_table[12].lengths[0], c.stored);
    }
    EXPECT_EQ(line_styles.line_style_table[12].total_length, 10) << "0 + five lengths of 2";
    linien_form->BitBtn2->click();
}

TEST_F(StyleDialogsTest, RenamingRefusesTakenAndEmptyNamesAndCancelKeepsTheBackupOfTheVisit) {
    trigger("EigeneLinienstile1");
    // Setting the index does not run the handler, so namenChange is called to make entry 1, user
    // style 2, the one being edited. Its row in the table is 13.
    linien_form->namen->setCurrentIndex(1);
    linien_form->namenChange();
    type(linien_form->abstand[0], "7");
    script_message_answers({MessageResult::Ok, MessageResult::Ok});
    // The first name differs from that of style 1 only in case. Names are the sections of
    // "Linien.ini", so two styles of one name would share their lengths, and an empty name would
    // leave a section without a name.
    for (const char* refused : {"selbstdefiniert 1", ""}) {
        SCOPED_TRACE(refused);
        answer_name(refused, [] { linien_form->Umbenennen->click(); });
        EXPECT_EQ(line_styles.user_line_style_names[2], "Selbstdefiniert 2");
        // Taking the messages also empties the list, so each round sees only its own. Exactly one
        // message per refused name uses up the two scripted answers.
        EXPECT_EQ(take_shown_messages().size(), 1u);
    }
    answer_name("Strichpunkt", [] { linien_form->Umbenennen->click(); });
    EXPECT_EQ(line_styles.user_line_style_names[2], "Strichpunkt");
    EXPECT_EQ(linien_form->namen->itemText(1), "Strichpunkt");
    EXPECT_EQ(linien_form->selected_style(), 2) << "the selection stays";
    EXPECT_EQ(window->findChild<QComboBox*>("ComboBox6")->itemText(12), "Strichpunkt");

    // Cancel after the rename still undoes the length typed before it.
    linien_form->BitBtn2->click();
    EXPECT_EQ(line_styles.user_line_style_names[2], "Selbstdefiniert 2");
    EXPECT_EQ(line_styles.line_style_table[13].lengths[0], 2);
    // Six lengths of 2 again. The sum is stored beside the lengths and has to be taken back with
    // them.
    EXPECT_EQ(line_styles.line_style_table[13].total_length, 12);
    // The file may be absent or present after Cancel; what matters is that the discarded name is
    // not in it.
    EXPECT_FALSE(QFile::exists(to_qstring(line_styles_file_path())) &&
                 IniFile(line_styles_file_path()).value_exists("Namen", "Strichpunkt"));
}

TEST_F(StyleDialogsTest, LengthsFromAHandEditedFileAreHeldInRange) {
    // The running program is ended before the file is replaced, so the next start is what reads
    // the hand-written lengths.
    stop();
    QFile::remove(to_qstring(line_styles_file_path()));
    IniFile ini(line_styles_file_path());
    ini.write_string("Linien", "Version", "1.03");
    // The names are the keys of the section "Namen" and their values stay empty. "Wild" is the
    // first key and so becomes user style 1, in row 12 of the table.
    ini.write_string("Namen", "Wild", "");
    ini.write_string("Wild", "Abstand", "-5;1000;3;3;3;3;");
    ASSERT_TRUE(ini.update_file());
    start_plain();
    EXPECT_EQ(line_styles.line_style_table[12].lengths, (std::array<double, 6>{0, 100, 3, 3, 3, 3}));
    EXPECT_EQ(line_styles.user_line_style_names[1], "Wild");
}

// ---- hatch patterns

TEST_F(StyleDialogsTest, EditingAHatchPatternChangesTheHatchedShapeAndSurvivesARestart) {
    hatched_rectangle({100, 100}, {220, 180});
    ASSERT_EQ(store.object_count, 1);
    EXPECT_EQ(get_shape_hatch(1), "Windows-Standard 1");
    // The standard pattern: horizontal lines.
    EXPECT_TRUE(any_full_red_row(110, 110, 210, 170));
    EXPECT_FALSE(any_full_red_column(110, 110, 210, 170));

    ASSERT_NE(schraffur_dlg, nullptr);
    run_modal("Schraffur1", schraffur_dlg, [this] {
        Tschraffur_dlg& d = *schraffur_dlg;
        EXPECT_EQ(d.bezeichnung_combo->currentText(), "Windows-Standard 1");
        EXPECT_EQ(d.TabControl1->currentIndex(), 0);
        const QImage before = d.vorschau_paintbox->pixmap().toImage();
        d.richtung_combo->setEditText("90");
        // Text set from code does not end the editing, so the signal that the field was left is
        // sent by hand.
        emit d.richtung_combo->lineEdit()->editingFinished();
        EXPECT_NE(d.vorschau_paintbox->pixmap().toImage(), before) << "the preview follows";
        d.BitBtn1->click();
    });
    settle();
    EXPECT_FALSE(any_full_red_row(110, 110, 210, 170));
    EXPECT_TRUE(any_full_red_column(110, 110, 210, 170));
    // The file keeps all six directions in one entry. Only the first, that of the tab being shown,
    // was changed to 90.
    EXPECT_EQ(IniFile(hatch_file_path()).read_string("Windows-Standard 1", "Richtung", ""), "90;45;90;135;30;60;");

    restart();
    hatched_rectangle({100, 100}, {220, 180});
    EXPECT_TRUE(any_full_red_column(110, 110, 210, 170));
    EXPECT_FALSE(any_full_red_row(110, 110, 210, 170));
}

// The preview shows every direction of the pattern while "Muster
// kombiniert darstellen" is checked, else only the direction of the tab.
TEST_F(StyleDialogsTest, TheCombinedPreviewShowsEveryDirectionTheTabPreviewOnlyItsOwn) {
    run_modal("Schraffur1", schraffur_dlg, [this] {
        Tschraffur_dlg& d = *schraffur_dlg;
        d.bezeichnung_combo->setCurrentIndex(d.bezeichnung_combo->findText("Windows-Standard 1"));
        d.bezeichnung_comboChange();
        // Direction 3 (90 degrees) gets its first line beside the horizontal lines of direction 1.
        d.TabControl1->setCurrentIndex(2);
        ASSERT_EQ(d.shown_direction, 3);
        ASSERT_FALSE(d.Linie[0]->isChecked());
        d.Linie[0]->click();
        ASSERT_EQ(hatch_patterns.hatch_pattern->Richtung[3].Linien[1].Aktiv, 1);
        // Looks for one dark row and one dark column without a break. One pass of the loops tests
        // both, with i as the row in dark(j, i) and as the column in dark(i, j). Five pixels at
        // each border are left out, and the width limits both directions, so the picture must be
        // at least as high as it is wide.
        const auto lines_shown = [&d] {
            const QImage image = d.vorschau_paintbox->pixmap().toImage();
            const auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
            bool row = false, column = false;
            for (int i = 5; i < image.width() - 5; ++i) {
                bool full_row = true, full_column = true;
                for (int j = 5; j < image.width() - 5; ++j) {
                    full_row = full_row && dark(j, i);
                    full_column = full_column && dark(i, j);
                }
                row = row || full_row;
                column = column || full_column;
            }
            return std::make_pair(row, column);
        };
        ASSERT_TRUE(d.Kombination->isChecked());
        EXPECT_EQ(lines_shown(), std::make_pair(true, true)) << "both directions";
        d.Kombination->click();
        EXPECT_EQ(lines_shown(), std::make_pair(false, true)) << "only the tab's direction";
        d.TabControl1->setCurrentIndex(0);
        EXPECT_EQ(lines_shown(), std::make_pair(true, false)) << "the first tab's direction";
        d.Kombination->click();
        EXPECT_EQ(lines_shown(), std::make_pair(true, true));
        d.BitBtn2->click();
    });
}

TEST_F(StyleDialogsTest, ANewPatternIsOfferedForDeletionOnCancel) {
    // Yes has to come before No. It deletes "Test" again, so the second round can create a pattern
    // of that name; the other way round the name would be taken and refused.
    for (const MessageResult answer : {MessageResult::Yes, MessageResult::No}) {
        SCOPED_TRACE(answer == MessageResult::Yes ? "Yes" : "No");
        script_message_answers({answer});
        run_modal("Schraffur1", schraffur_dlg, [this] {
            // The question about deleting comes with Cancel, not with the creation, so its answer
            // is already scripted before the window opens.
            answer_name("Test", [] { schraffur_dlg->erstellen_button->click(); });
            EXPECT_EQ(schraffur_dlg->bezeichnung_combo->currentText(), "Test");
            schraffur_dlg->BitBtn2->click();
        });
        const std::vector<std::string> messages = take_shown_messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Soll die aktuelle Schraffur wirklich gelöscht werden?");
        const bool kept = IniFile(hatch_file_path()).value_exists("Schraffur-Namen", "Test");
        EXPECT_EQ(kept, answer == MessageResult::No);
        EXPECT_EQ(schraffur_dlg->bezeichnung_combo->findText("Test") >= 0, kept);
    }
}

TEST_F(StyleDialogsTest, StandardPatternsAndTakenNamesAreProtected) {
    run_modal("Schraffur1", schraffur_dlg, [this] {
        Tschraffur_dlg& d = *schraffur_dlg;
        // Deleting a standard pattern is refused.
        d.bezeichnung_combo->setCurrentIndex(d.bezeichnung_combo->findText("Windows-Standard 3"));
        d.bezeichnung_comboChange();
        script_message_answers({MessageResult::Ok});
        d.loeschen_button->click();
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Standard-Schraffuren können nicht gelöscht werden"});
        // Creating one of a taken name (in any case) is refused and changes nothing.
        const std::string before = IniFile(hatch_file_path()).read_string("Windows-Standard 1", "Aktiv1", "");
        script_message_answers({MessageResult::Ok});
        answer_name("windows-standard 1", [&] { d.erstellen_button->click(); });
        EXPECT_EQ(take_shown_messages().size(), 1u);
        // A refused name must leave no pattern waiting, or a later Cancel would ask about deleting
        // a pattern that was never created.
        EXPECT_EQ(new_pattern_pending, 0);
        EXPECT_EQ(d.bezeichnung_combo->count(), 6);
        EXPECT_EQ(IniFile(hatch_file_path()).read_string("Windows-Standard 1", "Aktiv1", ""), before);
        // A name the file cannot hold is refused too.
        script_message_answers({MessageResult::Ok});
        // This is the section that lists the names of all patterns. A pattern called so would keep
        // its values among that list.
        answer_name("Schraffur-Namen", [&] { d.erstellen_button->click(); });
        EXPECT_EQ(take_shown_messages().size(), 1u);
        EXPECT_EQ(d.bezeichnung_combo->count(), 6);
        // A new pattern is deletable right away, with its question.
        answer_name("Windows-Standard Neu", [&] { d.erstellen_button->click(); });
        EXPECT_EQ(new_pattern_pending, 1);
        script_message_answers({MessageResult::Yes});
        d.loeschen_button->click();
        EXPECT_EQ(d.bezeichnung_combo->findText("Windows-Standard Neu"), -1);
        EXPECT_EQ(new_pattern_pending, 0);
        d.BitBtn2->click();
    });
}

TEST_F(StyleDialogsTest, ScaleDependentSpacingsAndCancelOfSwitchedPatterns) {
    // Compared as numbers: the file is written with the locale's separator.
    const auto spacings = [] {
        // Comma and point are made alike before the texts are compared, so a file written again
        // with the other separator does not count as a change.
        return QString::fromStdString(IniFile(hatch_file_path()).read_string("Windows-Standard 2", "Abstand1", ""))
            .replace(',', '.');
    };
    const QString original = spacings();
    run_modal("Schraffur1", schraffur_dlg, [this] {
        Tschraffur_dlg& d = *schraffur_dlg;
        d.bezeichnung_combo->setCurrentIndex(d.bezeichnung_combo->findText("Windows-Standard 2"));
        d.bezeichnung_comboChange();
        const double spacing = hatch_patterns.hatch_pattern->Richtung[3].Linien[2].Abstand;
        // Switching the scale on multiplies the spacings by 100 and switching it off divides them
        // again: 5 would become 500 and then 5. A line of direction 3 is checked although another
        // tab may be shown, because the change concerns the whole pattern.
        d.CheckBox1->click();
        EXPECT_EQ(d.vorschau_group->title(), " Vorschau (1:100) ");
        EXPECT_DOUBLE_EQ(hatch_patterns.hatch_pattern->Richtung[3].Linien[2].Abstand, spacing * 100);
        EXPECT_EQ(hatch_patterns.hatch_pattern->Masstab, 1);
        d.CheckBox1->click();
        EXPECT_DOUBLE_EQ(hatch_patterns.hatch_pattern->Richtung[3].Linien[2].Abstand, spacing);
        // Edits saved by switching to another pattern ...
        type(d.abstand[0], "7");
        d.bezeichnung_combo->setCurrentIndex(d.bezeichnung_combo->findText("Windows-Standard 4"));
        d.bezeichnung_comboChange();
        // The entry goes on with the other directions, so only its first five characters, as many
        // as one formatted length takes, are compared.
        EXPECT_EQ(IniFile(hatch_file_path()).read_string("Windows-Standard 2", "Abstand1", "").substr(0, 5),
                  format_float_list(std::array<double, 1>{7}));
        // Pattern 4 is the current one by now, so Cancel has to bring back a pattern that was
        // edited earlier in the same visit, in the file as well.
        d.BitBtn2->click();
    });
    // ... are taken back by Cancel.
    EXPECT_EQ(spacings(), original);
}

TEST_F(StyleDialogsTest, TheShapeBarsHatchBoxChoosesTheHatchOfNewShapes) {
    auto* box = window->findChild<QComboBox*>("schraffuren_combobox");
    ASSERT_NE(box, nullptr);
    hatched_rectangle({100, 100}, {220, 180});
    EXPECT_FALSE(box->isHidden()) << "shown with \"mit Schraffur\"";
    ASSERT_EQ(box->count(), 6);
    const int index = box->findText("Windows-Standard 3");
    box->setCurrentIndex(index);
    // The choice is taken over on the activated signal, which is sent by hand after the index is
    // set. The index is also kept in the file as the standard hatch.
    emit box->activated(index);
    EXPECT_EQ(IniFile(hatch_file_path()).read_integer("Schraffuren", "Standard", -1), index);
    hatched_rectangle({250, 100}, {330, 180});
    ASSERT_EQ(store.object_count, 2);
    EXPECT_EQ(get_shape_hatch(2), "Windows-Standard 3");

    // OK in the window gives the selection its pattern.
    select_all();
    run_modal("Schraffur1", schraffur_dlg, [] {
        Tschraffur_dlg& d = *schraffur_dlg;
        d.bezeichnung_combo->setCurrentIndex(d.bezeichnung_combo->findText("Windows-Standard 5"));
        d.bezeichnung_comboChange();
        d.BitBtn1->click();
    });
    EXPECT_EQ(get_shape_hatch(1), "Windows-Standard 5");
    EXPECT_EQ(get_shape_hatch(2), "Windows-Standard 5");
    EXPECT_EQ(box->currentText(), "Windows-Standard 5");
}

// ---- textures

TEST_F(StyleDialogsTest, TheTextureWindowGivesTheSelectionAndNewShapesItsTexture) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(Qt::blue);
    ASSERT_TRUE(tile.save(folder.filePath("blau.png")));
    settings.paths.path_textures = from_qstring(folder.path());
    hatched_rectangle({100, 100}, {220, 180});
    // Shape 1 starts without a texture, so what is read from it later can only come from the
    // window.
    set_shape_texture(1, 0, 0);
    select_all();
    bereichsfunktionen_aktiv();  // what the selection tool runs after a selection
    ASSERT_TRUE(state.selection.something_selected);
    ASSERT_TRUE(window->action("Texturen1")->isEnabled());

    // The second round chooses the same file again, which has to lead to the same texture number 1
    // and not to a second entry in the drawing.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        run_modal("Texturen1", texturendialog, [] {
            TTexturendialog& d = *texturendialog;
            ASSERT_EQ(d.texturListBox->count(), 1);
            EXPECT_TRUE(d.CheckBox1->isVisible());
            d.texturListBox->setCurrentRow(0);
            // Setting the row does not run the click handler, so it is called to make the row the
            // chosen texture.
            d.texturListBoxClick();
            d.CheckBox1->setChecked(true);
            d.SpinEdit2->setText("150");
            d.BitBtn1->click();
        });
        int16_t texture = 0;
        uint8_t percent = 0;
        get_shape_texture(1, texture, percent);
        EXPECT_EQ(texture, 1);
        EXPECT_EQ(percent, 150);
        EXPECT_EQ(state.document.texture_count, 1) << "a texture of the drawing is not added twice";
    }
    // No texture chosen, factor 80: the texture stays, the factor changes.
    run_modal("Texturen1", texturendialog, [] {
        texturendialog->SpinEdit2->setText("80");
        texturendialog->BitBtn1->click();
    });
    int16_t texture = 0;
    uint8_t percent = 0;
    get_shape_texture(1, texture, percent);
    EXPECT_EQ(texture, 1);
    EXPECT_EQ(percent, 80);
    // New textured shapes take the chosen texture.
    EXPECT_EQ(texture_choice.file_path, from_qstring(folder.filePath("blau.png")));
    EXPECT_FALSE(texture_choice.picture.isNull());
}

// The texture panel of the main window and the texture window show one
// catalogue of the folder: a texture added and read again, from either side,
// is in both; a picture that is no texture is in neither.
TEST_F(StyleDialogsTest, ThePanelAndTheTextureWindowShowOneCatalogue) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Height is 8 throughout, so a width of 8 gives a square tile and 16 the picture that is not
    // listed as a texture.
    const auto add = [&](const char* name, int width) {
        QImage tile(width, 8, QImage::Format_RGB32);
        tile.fill(Qt::blue);
        ASSERT_TRUE(tile.save(folder.filePath(name)));
    };
    // The role says where the name is read from: the panel shows it as text, the texture window
    // has it in capitals in the tool tip of the picture.
    const auto texts = [](QListWidget* list, int role) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i) out.push_back(from_qstring(list->item(i)->data(role).toString()));
        return out;
    };
    using Names = std::vector<std::string>;
    add("a.png", 8);
    add("breit.png", 16);
    settings.paths.path_textures = from_qstring(folder.path());
    hatched_rectangle({100, 100}, {220, 180});
    select_all();
    bereichsfunktionen_aktiv();
    trigger("Symbolmanager1");  // the panel shows and reads the folder
    TTextureCatalogue* panel = texture_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(texts(panel->texturListBox, Qt::DisplayRole), (Names{"a.png"}));

    // Added, and read again by the texture window's library button.
    add("b.png", 8);
    // The first library button gets the same folder as the one in use, so pressing it reads this
    // folder again and picks up "b.png".
    settings.paths.path_textures_more[0] = settings.paths.path_textures;
    run_modal("Texturen1", texturendialog, [&] {
        EXPECT_EQ(texts(texturendialog->texturListBox, Qt::ToolTipRole), (Names{"A.PNG"}));
        texturendialog->library_click(0);
        EXPECT_EQ(texts(texturendialog->texturListBox, Qt::ToolTipRole), (Names{"A.PNG", "B.PNG"}));
        // The panel was not told to read anything. It has the new name because both lists are
        // filled from the one catalogue.
        EXPECT_EQ(texts(panel->texturListBox, Qt::DisplayRole), (Names{"a.png", "b.png"}));
        texturendialog->BitBtn2->click();
    });

    // Added, and read again by the panel.
    add("c.png", 8);
    panel->refreshtexturen();
    EXPECT_EQ(texts(panel->texturListBox, Qt::DisplayRole), (Names{"a.png", "b.png", "c.png"}));
    run_modal("Texturen1", texturendialog, [&] {
        EXPECT_EQ(texts(texturendialog->texturListBox, Qt::ToolTipRole), (Names{"A.PNG", "B.PNG", "C.PNG"}));
        texturendialog->BitBtn2->click();
    });
}

// A texture folder holding our own "Texturen.zkk": the refresh unpacks it
// first, so its textures are single files again, listed by the panel and the
// texture window, and the archive is gone. A damaged archive stays, the user
// is told once, and what is in the folder is still listed.
TEST_F(StyleDialogsTest, TheTextureRefreshUnpacksTheFoldersArchiveFirst) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"rot.jpg", "gruen.jpg"}) {
        QImage tile(8, 8, QImage::Format_RGB32);
        tile.fill(Qt::red);
        ASSERT_TRUE(tile.save(folder.filePath(name), "JPG"));
    }
    ASSERT_TRUE(pack_catalogue(1, from_qstring(folder.path())).ok);
    // Packing takes the single files away, so after the refresh "rot.jpg" can only have come out
    // of the archive.
    ASSERT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"Texturen.zkk"});
    const auto texts = [](QListWidget* list, int role) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->data(role).toString();
        return out;
    };
    settings.paths.path_textures = from_qstring(folder.path());
    // The texture window is open to an area with its tools on.
    hatched_rectangle({100, 100}, {220, 180});
    select_all();
    bereichsfunktionen_aktiv();
    // Earlier messages are dropped here, so the check for an empty list speaks only of showing the
    // panel and reading the folder.
    take_shown_messages();
    trigger("Symbolmanager1");
    TTextureCatalogue* panel = texture_panel();
    ASSERT_NE(panel, nullptr);
    panel->refreshtexturen();
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_FALSE(QFile::exists(folder.filePath("Texturen.zkk")));
    EXPECT_TRUE(QFileInfo(folder.filePath("rot.jpg")).isFile());
    // The list is in alphabetical order, not in the order in which the pictures were saved.
    EXPECT_EQ(texts(panel->texturListBox, Qt::DisplayRole), (QStringList{"gruen.jpg", "rot.jpg"}));
    run_modal("Texturen1", texturendialog, [&] {
        EXPECT_EQ(texts(texturendialog->texturListBox, Qt::ToolTipRole), (QStringList{"GRUEN.JPG", "ROT.JPG"}));
        texturendialog->BitBtn2->click();
    });

    // Cut short inside its only entry.
    QFile damaged(folder.filePath("Texturen.zkk"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    QByteArray entry;
    // An entry is the length of the name in one byte, the name, the size in four bytes with the
    // lowest first, and the content. Here that is 8, the 8 characters of "blau.jpg", 100 0 0 0 and
    // then only 3 bytes.
    entry.append(char(8)).append("blau.jpg").append(char(100)).append(3, '\0').append("abc");  // 100 bytes promised
    damaged.write(entry);
    // Closed before the refresh so that the buffered bytes are on the disk when the archive is
    // read.
    damaged.close();
    panel->refreshtexturen();
    const std::vector<std::string> shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("beschädigt"), std::string::npos);
    EXPECT_TRUE(QFile::exists(folder.filePath("Texturen.zkk")));
    // The 3 bytes that are there must not be left behind as a picture. The two files unpacked
    // earlier are untouched and still listed.
    EXPECT_FALSE(QFile::exists(folder.filePath("blau.jpg")));
    EXPECT_EQ(texts(panel->texturListBox, Qt::DisplayRole), (QStringList{"gruen.jpg", "rot.jpg"}));
}

}  // namespace

namespace {

// The pictures of the line-style lists: a hairline, so the table's lengths
// are pixels; a longest length under 1.5 pixels draws solid.
TEST(LineStylePicturesTest, TheTableGivesTheDashesOfEachPicture) {
    line_styles.line_style_table = built_in_line_style_table();
    UserLineStyles styles = start_user_line_styles();
    // User style 2 has code 13. Its longest length is 1 and so under the limit of 1.5, which makes
    // its picture one solid run of 64 pixels instead of dots.
    styles[2].lengths = {1, 1, 1, 1, 1, 1};
    set_user_line_styles(styles);
    struct Case {
        int code;
        std::vector<int> first_runs;  // drawn positive, skipped negative
    };
    const Case cases[] = {
        {1, {64}},
        {2, {8, -6, 8, -6}},
        {4, {1, -3, 1, -3}},
        {6, {4, -3, 1, -3, 4}},
        {12, {2, -2, 2, -2}},
        {13, {64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The picture is 12 pixels high, and row 6 runs through the line in its middle. Everything
        // that is not white there counts as drawn.
        const QImage picture = line_style_image(c.code, 64, 12);
        std::vector<int> r;
        bool on = picture.pixel(0, 6) != qRgb(255, 255, 255);
        int length = 0;
        for (int x = 0; x < 64; ++x) {
            const bool now = picture.pixel(x, 6) != qRgb(255, 255, 255);
            if (now != on) {
                r.push_back(on ? length : -length);
                on = now;
                length = 0;
            }
            ++length;
        }
        // The last run is kept here, unlike in the fixture's runs(), or a solid line would give an
        // empty list instead of {64}.
        r.push_back(on ? length : -length);
        ASSERT_GE(r.size(), c.first_runs.size());
        // Only the first runs are compared, since the picture's edge can cut the last one. Code 6
        // repeats after 4 + 3 + 1 + 3 = 11 pixels; five repeats fill 55, and the remaining 9 end
        // in a gap of 1 instead of 3.
        EXPECT_EQ(std::vector<int>(r.begin(), r.begin() + std::ptrdiff_t(c.first_runs.size())), c.first_runs);
    }
    // The table is shared with the other tests, so the built-in one is put back in place of the
    // dots set above.
    line_styles.line_style_table = built_in_line_style_table();
}

}  // namespace
