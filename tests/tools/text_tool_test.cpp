// The flowing-text tool and the text editor on the started window: placing a
// text written with styles, editing it in place, Cancel, the editor's sizes,
// placeholders and files, and the entries from a picked text.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "../mainwindow/surface_input_fixture.h"
#include "mainwindow/context_menus.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/undo.h"
#include "model/settings/dimension_settings.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "model/store/records.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "selection/select_family.h"
#include "tools/dimension/dimension_dialog.h"
#include "tools/text/text_editor.h"
#include "tools/text/text_tool.h"
#include "view_lines.h"

using namespace zk;

namespace {

// Fixture that drives the flowing-text tool and its modal editor through real clicks, keys and
// menu entries on a started window. A test queues its work on the editor with with_editor, then
// performs the action that opens the window; the work runs inside the modal loop, and the action
// returns only after the editor has closed. What was typed is checked in the open control through
// shown_lines, and afterwards in the store record or through the editor's own line access. Tool,
// selection, layer and text settings live in the global state, so helpers and tests set the values
// they depend on before acting.
class TextToolTest : public test::SurfaceInputTest {
protected:
    // The base set-up and the window start come first, because fTextEditor is checked and copied
    // right after them. If it is null, the ASSERT ends the set-up and gtest skips the test body,
    // so no test runs with a null ed.
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        ASSERT_NE(fTextEditor, nullptr);
        ed = fTextEditor;
        // The editor state is global; resetting it here and in TearDown keeps one test's editing
        // from reaching the next.
        text_editor = TextEditorState{};
        // The clipboard of the user is never written by the editor.
        QApplication::clipboard()->setText("vom Benutzer");
    }
    void TearDown() override {
        text_editor = TextEditorState{};
        SurfaceInputTest::TearDown();
    }

    // Runs `start`, which shows the editor modally; `act` works it meanwhile.
    void with_editor(const std::function<void()>& start, const std::function<void()>& act) {
        // Set by the queued call and checked at the end. If start returns without having run an
        // event loop, it stays false and the test fails instead of passing with act never run.
        bool acted = false;
        // A zero timer fires only when an event loop runs, so it has to be queued before start
        // enters the modal loop. Queued afterwards, it would wait until the window had already
        // been closed.
        QTimer::singleShot(0, ed, [this, act, &acted] {
            acted = true;
            EXPECT_TRUE(ed->isVisible());
            // An ASSERT that fails inside act returns from that lambda only, so control still
            // reaches the closing step below.
            act();
            if (ed->isVisible()) ed->BitBtn2->click();  // a failed check leaves no modal window behind
        });
        // Blocks until the editor is closed, so act is done and its captured locals are still
        // alive while it runs.
        start();
        EXPECT_TRUE(acted);
        EXPECT_FALSE(ed->isVisible());
    }

    // Sends press and release straight to the text control with sendEvent, which delivers at once.
    // The character is therefore handled when this returns, and the keyboard focus plays no part.
    void key(int k, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(ed->RichEdit1, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(ed->RichEdit1, &release);
    }
    // Sends one key event per QChar. A newline goes as the Return key so that the control starts a
    // new paragraph; the other characters travel in the event's text with key code 0.
    void type(const QString& text) {
        for (QChar c : text) {
            if (c == '\n') key(Qt::Key_Return, "\r");
            else key(0, QString(c));
        }
    }
    // Lines and style strings as the control shows them now.
    std::vector<std::string> shown_lines(std::vector<std::string>* styles = nullptr) {
        // Read from the open document, so this shows the editor's content before OK or Cancel. A
        // styles vector passed in is overwritten, whereas stored_lines appends to it.
        std::vector<std::string> lines, s;
        document_lines(*ed->RichEdit1->document(), false, 1000, lines, s);
        if (styles) *styles = s;
        return lines;
    }

    // The surface takes the next press (none is left over from a closed window).
    void ready_for_press() {
        tool_dispatch.dialog_close_press_pending = false;
        state.tool.ignore_next_surface_press = 0;
        state.tool.context_menu_open = 0;
        // The editor took the activation; offscreen it does not come back by itself.
        state.window.main_window_active = 1;
    }
    // Counts live objects over the used positions, which start at 1. A position that is used but
    // no longer live is left out, so the result can be lower than the number of positions.
    int live_objects() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_positions_used; ++p) n += is_object_live(p) ? 1 : 0;
        return n;
    }
    // Puts the tool into its first phase directly, without the tool button, and clicks. The click
    // opens the editor and returns only once the editor is closed, so a caller can check the store
    // right after this call.
    void place_text_at(QPoint at, const std::function<void()>& act) {
        ready_for_press();
        clr();
        state.tool.tool_state = tool_flowing_text;
        set_only_phase(1);
        with_editor([&] { click(at); }, act);
    }
    // The menu entry works on the first picked position, so setting that replaces a pick with the
    // mouse. A missing entry ends this helper only, not the calling test.
    void open_from_context_menu(int32_t p, const std::function<void()>& act) {
        state.selection.first_picked_pos = p;
        QAction* item = menu_item(*context_menus.Kontextmenu, "Texteditieren1");
        ASSERT_NE(item, nullptr);
        with_editor([&] { item->trigger(); }, act);
    }
    const Tfliestextdaten& record(int32_t p) { return *record_at<Tfliestextdaten>(p); }
    // The record keeps lines and styles from index 1, the vectors returned start at 0. Styles are
    // appended, so a caller that reuses its vector has to clear it first.
    std::vector<std::string> stored_lines(int32_t p, std::vector<std::string>* styles = nullptr) {
        const Tfliestextdaten& r = record(p);
        std::vector<std::string> lines;
        for (int k = 1; k <= r.count; ++k) {
            lines.push_back(r.lines[size_t(k)]);
            if (styles) styles->push_back(r.styles[size_t(k)]);
        }
        return lines;
    }
    // A flowing text made directly in the store.
    int32_t make_text(const std::vector<std::string>& lines, const std::vector<std::string>& styles, float angle = 0,
                      uint8_t alignment = 0) {
        // The text is created and stamped while this scope is open, so its creation is finished as
        // an edit of its own before a test notes the undo step.
        EditScope scope(EditKind::new_objects);
        // The creator below is handed only the number of lines; the text itself is read from these
        // global arrays, which start at 1.
        for (size_t k = 0; k < lines.size(); ++k) {
            state.text.text_lines[k + 1] = lines[k];
            state.text.text_line_styles[k + 1] = styles[k];
        }
        // The last two arguments are the 3D depth of 10 and the line spacing of 100 that the
        // rotated-text test expects to see in the editor.
        const int32_t p = test::add_view_flowing_text("Arial", int(lines.size()), 120.5, 80.25, 40, 3.5f, angle,
                                                  alignment, rgb(0, 0, 200), rgb(0, 200, 0), 0, 0, 10, 100);
        stamp_new_object(p);
        return p;
    }

    TfTextEditor* ed = nullptr;
};

// The must of the text tool: a text typed with bold and underlined words in
// two paragraphs is stored run for run; opened again, one word changed and
// confirmed, exactly that word changes.
TEST_F(TextToolTest, PlaceStyledTextThenEditOneWordInPlace) {
    state.attributes.current_colour = rgb(10, 20, 30);
    place_text_at(QPoint(200, 150), [&] {
        EXPECT_EQ(ed->windowTitle(), "Texteditor");
        // 3.5 times 2.76 is 9.66, which the editor rounds to 10.
        EXPECT_EQ(ed->point_size(), 10) << "3,5 mm at 2.76 points per millimetre";
        type("Hallo ");
        // The button switches bold for what is typed next, and the second click ends the run. No
        // text is selected, so earlier letters keep their style.
        ed->Fett->click();
        type("fette");
        ed->Fett->click();
        type(" Welt\n");
        ed->Unterstrichen->click();
        type("unten");
        ed->Unterstrichen->click();
        type(" Ende");
        ed->BitBtn1->click();
    });
    ASSERT_EQ(store.object_count, 1);
    const int32_t p = 1;
    ASSERT_EQ(get_object_kind(p), kind_flowing_text);
    std::vector<std::string> styles;
    EXPECT_EQ(stored_lines(p, &styles), (std::vector<std::string>{"Hallo fette Welt", "unten Ende"}));
    // One digit per character, with 1 for bold and 4 for underlined. The first line is six zeros
    // for "Hallo " with its space, five ones for "fette" and five zeros for " Welt", 16 digits for
    // 16 characters.
    EXPECT_EQ(styles, (std::vector<std::string>{"0000001111100000", "4444400000"}));
    const Tfliestextdaten& r = record(p);
    // The press in pixels becomes drawing coordinates as pixel times zoom factor plus view origin,
    // so the text has to sit exactly where it was clicked.
    EXPECT_DOUBLE_EQ(r.x, 200 * state.view.zoom_factor + state.view.view_origin.x);
    EXPECT_DOUBLE_EQ(r.y, 150 * state.view.zoom_factor + state.view.view_origin.y);
    EXPECT_FLOAT_EQ(r.height, 3.5f);
    EXPECT_EQ(r.colour, rgb(10, 20, 30));
    EXPECT_GT(r.box_width, 0);
    EXPECT_EQ(state.tool.tool_state, tool_flowing_text) << "the tool stays for the next text";
    // Copied out because r refers to the record itself, which the edit below rewrites.
    const double x = r.x, y = r.y;
    const int8_t step = store.undo_step_current;

    open_from_context_menu(p, [&] {
        // While a stored text is being edited the tool state is a different one from placing;
        // closing the editor with OK has to end it in the select tool.
        EXPECT_EQ(state.tool.tool_state, tool_surface_text);
        EXPECT_EQ(state.tool.text_typing_active, 1);
        std::vector<std::string> shown_styles;
        EXPECT_EQ(shown_lines(&shown_styles), (std::vector<std::string>{"Hallo fette Welt", "unten Ende"}));
        EXPECT_EQ(shown_styles, (std::vector<std::string>{"0000001111100000", "4444400000"}));
        // The cursor returned by find has the word selected, so the first typed letter replaces
        // it. "Erde" is as long as "Welt", which is why the expected style digits do not change.
        QTextCursor word = ed->RichEdit1->document()->find("Welt");
        ASSERT_FALSE(word.isNull());
        ed->RichEdit1->setTextCursor(word);
        type("Erde");
        ed->BitBtn1->click();
    });
    EXPECT_EQ(state.tool.tool_state, tool_select);
    EXPECT_EQ(state.tool.text_typing_active, 0);
    // Counts live objects, because the edit must leave a single text and not the old one beside a
    // new one.
    ASSERT_EQ(live_objects(), 1);
    // stored_lines appends, so the digits from the first reading have to go first.
    styles.clear();
    EXPECT_EQ(stored_lines(p, &styles), (std::vector<std::string>{"Hallo fette Erde", "unten Ende"}));
    EXPECT_EQ(styles, (std::vector<std::string>{"0000001111100000", "4444400000"}));
    EXPECT_DOUBLE_EQ(record(p).x, x);
    EXPECT_DOUBLE_EQ(record(p).y, y);
    EXPECT_NE(store.undo_step_current, step) << "one undo step for the edit";
    EXPECT_EQ(state.selection.something_selected, 0);
    EXPECT_EQ(QApplication::clipboard()->text(), "vom Benutzer");
}

TEST_F(TextToolTest, EditingKeepsPositionAndAngleOfARotatedRightAlignedText) {
    const int32_t p = make_text({"rechts", "gedreht"}, {"111111", "0000000"}, 30.0f, 2);
    const double x = record(p).x, y = record(p).y;
    // From here on the current sub-layer, colour, spacing and depth are set to values that differ
    // from those of the text. Only so can the checks tell whether the editor shows the text's own
    // look or the current settings, and whether OK overwrites the latter.
    state.layers.current_sub_layer = 5;
    const TColor colour = state.attributes.current_colour = rgb(1, 2, 3);
    state.text.text_line_spacing = 150;
    state.text.text_3d_depth = 20;
    open_from_context_menu(p, [&] {
        EXPECT_EQ(ed->TextFormat(), 2);
        EXPECT_EQ(ed->Zeichenfarbe->colour(), rgb(0, 0, 200)) << "the editor shows the text's own look";
        EXPECT_EQ(ed->Zeilenabstand->Value(), 100);
        EXPECT_EQ(ed->Tiefe3D->Value(), 10);
        ed->Zeilenabstand->setValue(120);
        // A new cursor stands at the start of the document. It has to be moved to the end and
        // handed back to the control, or the typed words would land elsewhere.
        QTextCursor c(ed->RichEdit1->document());
        c.movePosition(QTextCursor::End);
        ed->RichEdit1->setTextCursor(c);
        type(" und mehr");
        ed->BitBtn1->click();
    });
    const Tfliestextdaten& r = record(p);
    EXPECT_DOUBLE_EQ(r.x, x);
    EXPECT_DOUBLE_EQ(r.y, y);
    // The added words make the second line longer in a text that is right-aligned and turned by 30
    // degrees; neither that nor the new spacing may shift its reference point.
    EXPECT_FLOAT_EQ(r.angle, 30.0f);
    EXPECT_EQ(r.alignment, 2);
    EXPECT_EQ(stored_lines(p), (std::vector<std::string>{"rechts", "gedreht und mehr"}));
    EXPECT_EQ(r.colour, rgb(0, 0, 200)) << "the text keeps its own colours";
    EXPECT_EQ(r.line_spacing, 120) << "the spacing chosen goes into the text";
    EXPECT_EQ(state.attributes.current_colour, colour);
    EXPECT_EQ(state.text.text_line_spacing, 150) << "the current text attributes stay";
    EXPECT_EQ(state.text.text_3d_depth, 20);
    EXPECT_EQ(state.layers.current_sub_layer, 5);
}

TEST_F(TextToolTest, CancelChangesNeitherDrawingNorColoursNorSubLayer) {
    const int32_t p = make_text({"bleibt"}, {"000000"});
    // Both baselines are taken after make_text, so they already include the creation and any later
    // difference comes from the editor.
    const int8_t step = store.undo_step_current;
    const uint32_t changes = state.document.store_change_count;
    state.attributes.current_colour = rgb(7, 7, 7);
    state.attributes.secondary_colour = rgb(8, 8, 8);
    state.layers.current_sub_layer = 3;
    // Every colour dialog of this test chooses red.
    script_colour_answers({rgb(255, 0, 0), rgb(255, 0, 0), rgb(255, 0, 0), rgb(255, 0, 0)});
    open_from_context_menu(p, [&] {
        type("weg");
        // These two clicks use two of the four scripted answers; the swap that follows asks for no
        // colour.
        ed->Zeichenfarbe->click();
        ed->Zweitfarbe->click();
        ed->Tauschen->click();
        ed->BitBtn2->click();
    });
    EXPECT_EQ(stored_lines(p), std::vector<std::string>{"bleibt"});
    EXPECT_EQ(store.undo_step_current, step);
    EXPECT_EQ(state.document.store_change_count, changes);
    EXPECT_EQ(state.attributes.current_colour, rgb(7, 7, 7));
    EXPECT_EQ(state.attributes.secondary_colour, rgb(8, 8, 8));
    EXPECT_EQ(state.layers.current_sub_layer, 3);

    // Placing: Cancel after a colour choice leaves the colours too, and an
    // empty text creates nothing.
    for (bool ok : {false, true}) {
        // The first pass types text and cancels, the second types nothing and confirms. Neither
        // may add an object, so the live count stays at the one text made above.
        place_text_at(QPoint(100, 100), [&] {
            if (!ok) type("verworfen");
            ed->Zeichenfarbe->click();
            (ok ? ed->BitBtn1 : ed->BitBtn2)->click();
        });
        EXPECT_EQ(live_objects(), 1) << ok;
        EXPECT_EQ(store.undo_step_current, step) << ok;
    }
    EXPECT_EQ(state.attributes.current_colour, rgb(255, 0, 0)) << "OK takes the colour chosen in the editor";
    // Two colour dialogs while editing and one in each of the two placing passes make four.
    EXPECT_EQ(take_colour_requests().size(), 4u);
}

TEST_F(TextToolTest, EditorSizesFollowHeightFactorAndDisplaySize) {
    // The factor has to be set with the height, since the point size comes from their product: 3.5
    // times 2.76 gives 9.66, shown as 10.
    ed->TextSizeFaktor = 2.76;
    ed->setTextHoehe(3.5);
    with_editor([&] { ed->exec(); }, [&] {
        EXPECT_FALSE(ed->Rueckgaengig->isEnabled()) << "nothing typed yet";
        EXPECT_EQ(ed->point_size(), 10);
        ed->Darstellungsgroesse->setCurrentIndex(3);  // "50 %"
        type("x");
        // Reads the format of the first run in the first paragraph. At a display size of 50 % the
        // 10 points are shown as 5.
        EXPECT_DOUBLE_EQ(ed->RichEdit1->document()->begin().begin().fragment().charFormat().fontPointSize(), 5);
        ed->FontSize->setEditText("0,5");
        // 0.5 times 2.76 is 1.38, and half of that is 0.69. The expected 2 is therefore a lower
        // limit, not the rounded product.
        EXPECT_EQ(ed->point_size(), 2);
        ed->Darstellungsgroesse->setCurrentIndex(5);
        // The height is still 0,5; only the display size has changed, and the point size follows
        // it.
        EXPECT_EQ(ed->point_size(), 7);
        ed->FontSize->setEditText("abc");
        EXPECT_EQ(ed->FontSize->currentText(), "0,5") << "the last valid size comes back";
        ed->FontSize->setEditText("5000");
        // A height above the range is cut to 1000, while text that is no number brings back the
        // previous value.
        EXPECT_EQ(ed->FontSize->currentText(), "1000");
        EXPECT_DOUBLE_EQ(ed->TextHoehe(), 1000);
        ed->BitBtn2->click();
    });
}

TEST_F(TextToolTest, HandedInLinesComeBackWithTheirStyles) {
    ed->clear();
    ed->SetLine(0, "fettkursiv");
    ed->SetStyle(0, "1111122222");
    ed->SetLine(1, "Ärger € unter");
    // Styles count characters, not bytes. The line has 13 characters and so 13 digits, although
    // "Ä" and "€" take more than one byte each in UTF-8.
    ed->SetStyle(1, "4444444444444");
    with_editor([&] { ed->exec(); }, [&] { ed->BitBtn1->click(); });
    ASSERT_EQ(ed->LineCount(), 2);
    EXPECT_EQ(ed->Line(0), "fettkursiv");
    EXPECT_EQ(ed->Style(0), "1111122222");
    EXPECT_EQ(ed->Line(1), "Ärger € unter");
    EXPECT_EQ(ed->Style(1), "4444444444444");
    // Asking for a line beyond the last one yields an empty string.
    EXPECT_EQ(ed->Line(5), "");
}

TEST_F(TextToolTest, PlaceholderTextsShowTheirDescriptionAndStoreTheName) {
    const std::string name = drawing_info_cell(3, 0), description = drawing_info_cell(3, 2);
    // With an empty name the comparison after OK would prove nothing.
    ASSERT_FALSE(name.empty());
    ed->clear();
    ed->SetLine(0, name);
    with_editor([&] { ed->exec(); }, [&] {
        EXPECT_TRUE(ed->Platzhalter->isChecked());
        // The control shows the description between dollar signs, yet after OK the line is the
        // name again. The displayed text must not be what gets stored.
        EXPECT_EQ(shown_lines(), std::vector<std::string>{"$" + description + "$"});
        EXPECT_TRUE(ed->RichEdit1->isReadOnly());
        ed->BitBtn1->click();
    });
    EXPECT_EQ(ed->Line(0), name);
    // The next showing after placeholder mode shows the text handed in.
    ed->clear();
    ed->SetLine(0, "normal");
    with_editor([&] { ed->exec(); }, [&] {
        EXPECT_TRUE(ed->NormalerText->isChecked());
        EXPECT_EQ(shown_lines(), std::vector<std::string>{"normal"});
        ed->BitBtn1->click();
    });
    EXPECT_EQ(ed->Line(0), "normal");
}

TEST_F(TextToolTest, RichTextSavedAndOpenedKeepsEveryRun) {
    QTemporaryDir dir;
    // The ending is in capitals on purpose of the check: the styles have to survive saving and
    // opening under this spelling too.
    const std::string file = from_qstring(dir.filePath("text.RTF"));
    ed->clear();
    ed->SetLine(0, "a bold italic");
    ed->SetStyle(0, "0011113333333");
    // Braces and the backslash are control characters in RTF. They must be escaped when saved and
    // read back as plain text, or the line would open groups or lose characters.
    ed->SetLine(1, "under{line}\\");
    ed->SetStyle(1, "444477777700");
    // The save dialog takes the first answer and the open dialog the second, so the file written
    // is the one read.
    script_file_dialog_answers({file, file});
    with_editor([&] { ed->exec(); }, [&] {
        ed->Speichern->click();
        // Empties the editor between saving and opening, so the lines checked at the end can only
        // come from the file. An empty document still counts as one empty line.
        ed->Neu->click();
        EXPECT_EQ(shown_lines(), std::vector<std::string>{""});
        ed->Oeffnen->click();
        ed->BitBtn1->click();
    });
    EXPECT_EQ(ed->Line(0), "a bold italic");
    EXPECT_EQ(ed->Style(0), "0011113333333");
    EXPECT_EQ(ed->Line(1), "under{line}\\");
    EXPECT_EQ(ed->Style(1), "444477777700");
    EXPECT_EQ(QApplication::clipboard()->text(), "vom Benutzer");
}

TEST_F(TextToolTest, OpenedFilesAreCutToTheLinesATextHolds) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> first_lines;
        size_t count;
        bool warned;
    };
    std::string many;
    // The tab is dropped on opening, which is why the first line is expected as "Zeile1".
    for (int k = 1; k <= 300; ++k) many += "Zeile\t" + std::to_string(k) + "\r\n";
    // The rich text breaks off inside open groups and in the middle of a hex escape, and its
    // readable parts must still arrive. In the last case the literal is split before the "e",
    // because C++ would otherwise read that letter as a further digit of the hex escape; its
    // closing line break adds no second line.
    const Case cases[] = {
        {"plain text of 300 lines", many, {"Zeile1", "Zeile2"}, 255, true},
        {"damaged rich text", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 gut\\par \\b noch gut\\par{{{\\'z",
         {"gut", "noch gut", "z"}, 3, false},
        {"Windows-1252 text", "Gr\xF6\xDF" "e\r\n", {"Größe"}, 1, false},
    };
    for (const Case& c : cases) {
        // The rich text gets the ending .txt as well, so it has to be recognised by its content.
        const QString path = dir.filePath(QString::fromUtf8(c.name) + ".txt");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content.data(), qint64(c.content.size()));
        // Closing writes out the buffered data before the editor opens the file.
        f.close();
        ed->clear();
        // Drops messages left from before, so that the reading after the editor closes holds only
        // those of this case.
        take_shown_messages();
        script_file_dialog_answers({from_qstring(path)});
        with_editor([&] { ed->exec(); }, [&] {
            ed->Oeffnen->click();
            ed->BitBtn1->click();
        });
        ASSERT_EQ(size_t(ed->LineCount()), c.count) << c.name;
        for (size_t k = 0; k < c.first_lines.size(); ++k) EXPECT_EQ(ed->Line(int(k)), c.first_lines[k]) << c.name;
        // Only the damaged file is expected to have three lines. Its bold switch stands before the
        // second one, and "noch gut" has eight characters, hence eight ones.
        if (c.count == 3) {
            EXPECT_EQ(ed->Style(1), "11111111") << "the damaged file's bold run";
        }
        const std::vector<std::string> messages = take_shown_messages();
        if (c.warned)
            EXPECT_EQ(messages, std::vector<std::string>{"Achtung: Es werden nur bis zu 255 Zeilen unterstützt."});
        else
            EXPECT_TRUE(messages.empty()) << c.name;
    }
    EXPECT_EQ(QApplication::clipboard()->text(), "vom Benutzer");
}

TEST_F(TextToolTest, InformationPickOnAFlowingTextOpensTheEditor) {
    const int32_t p = make_text({"Info"}, {"0000"});
    TTextCorners c;
    ASSERT_TRUE(get_flowing_text_corners(p, c));
    ready_for_press();
    state.tool.tool_state = tool_information_pick;
    set_only_phase(1);
    const double z = state.view.zoom_factor;
    // Corners 0 and 2 lie opposite each other, so their midpoint is the middle of the text.
    // Subtracting the origin and dividing by the zoom factor turns it into pixels, the reverse of
    // how a press becomes a position.
    const QPoint at(int(((c[0].x + c[2].x) / 2 - state.view.view_origin.x) / z),
                    int(((c[0].y + c[2].y) / 2 - state.view.view_origin.y) / z));
    with_editor([&] { click(at); }, [&] {
        EXPECT_EQ(shown_lines(), std::vector<std::string>{"Info"});
        type("X");
        ed->BitBtn1->click();
    });
    EXPECT_EQ(stored_lines(p).size(), 1u);
    // Checks only that the line changed, so the test does not depend on where the caret stands
    // when the editor opens.
    EXPECT_NE(stored_lines(p)[0], "Info");
    EXPECT_EQ(state.tool.tool_state, tool_select);
}

}  // namespace

namespace {

// "Information..." on a dimension shows it in the dimension window in object
// mode; Cancel leaves it as it was and drops the selection.
TEST_F(TextToolTest, InformationOnADimensionOpensTheDimensionWindow) {
    // One dimension kind with the window title it must produce and whether the angle group is
    // visible for it.
    struct Case {
        uint8_t kind;
        const char* title;
        bool angle_group;
    };
    for (const Case& c : {Case{dim_kind_radius, "Radienbemaßung", false}, Case{dim_kind_angle, "Winkelbemaßung", true}}) {
        int32_t p = 0;
        {
            // The scope ends with the inner block, so the undo step noted afterwards already
            // includes the creation and has to stay the same through Cancel.
            EditScope scope(EditKind::new_objects);
            p = test::add_view_dimension(c.kind, rgb(0, 0, 0), {100, 100}, {160, 100}, {160, 140}, {5, 0}, {0, 0});
            stamp_new_object(p);
        }
        ASSERT_GT(p, 0);
        const int8_t step = store.undo_step_current;
        // Selects the dimension and makes it the picked one by hand, as the menu entry needs a
        // picked object and Cancel has to have a selection to drop.
        set_object_selected(p, 1);
        state.selection.first_picked_pos = p;
        TVermassung* f = dimension_dialog();
        bool shown = false;
        // Queued before the menu entry is triggered, because that call blocks in the window's
        // modal loop until BitBtn2 is clicked here.
        QTimer::singleShot(0, f, [&] {
            shown = f->isVisible();
            EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.title));
            EXPECT_EQ(f->settings_mode, 0);
            EXPECT_EQ(f->winkel_group->isVisible(), c.angle_group) << c.title;
            f->BitBtn2->click();
        });
        QAction* item = menu_item(*context_menus.Kontextmenu, "Information1");
        ASSERT_NE(item, nullptr);
        item->trigger();
        // Proves that the queued call ran while the window was visible; without it the checks
        // inside could be skipped unnoticed.
        EXPECT_TRUE(shown) << c.title;
        EXPECT_EQ(store.undo_step_current, step);
        EXPECT_EQ(state.selection.something_selected, 0);
        EXPECT_FALSE(is_object_selected(p));
    }
}

}  // namespace

namespace {

// The tool button starts the tool; its crosshair leaves nothing behind after
// Esc, and a placing that was cancelled leaves the surface as it was.
TEST_F(TextToolTest, TheToolButtonStartsTheToolAndItsCrosshairLeavesNoTrace) {
    // Draws the surface afresh, so the image taken next is a baseline without leftovers.
    window->Figurzeichnen();
    const QImage before = surface();
    auto* button = window->findChild<QToolButton*>("ToolButton27");
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(state.tool.tool_state, tool_flowing_text);
    // Two moves make the crosshair appear and then change its place, so a trace left at the first
    // point would also show up after Esc.
    move({100, 100});
    move({140, 120});
    EXPECT_NE(surface(), before) << "the crosshair is shown";
    escape();
    EXPECT_EQ(surface(), before);
    // The position (-1, -1) means that no crosshair is shown.
    EXPECT_EQ(state.view.crosshair_pos, (TPointD{-1, -1}));

    // Esc has ended the tool, so it is set again directly for the cancelled placing.
    state.tool.tool_state = tool_flowing_text;
    set_only_phase(1);
    ready_for_press();
    move({150, 150});
    with_editor([&] { click({160, 150}); }, [&] { ed->BitBtn2->click(); });
    // What is shown is a clean redraw (the reference-point marker has moved
    // to the press).
    const QImage shown = surface();
    // Compares the surface as it was left with a complete redraw. A pixel of the crosshair that
    // had stayed behind would make the two images differ.
    window->Figurzeichnen();
    EXPECT_EQ(shown, surface());
    EXPECT_EQ(store.object_count, 0);
}

// A text placed is on the surface at once, also right after another text
// was edited, and the surface is a clean redraw.
TEST_F(TextToolTest, ANewTextIsShownAtOnce) {
    window->Figurzeichnen();
    const QImage empty = surface();
    // Through the tool's button.
    window->findChild<QToolButton*>("ToolButton27")->click();
    ready_for_press();
    move({190, 140});
    with_editor([&] { click({200, 150}); }, [&] {
        type("Erster");
        ed->BitBtn1->click();
    });
    ASSERT_EQ(live_objects(), 1);
    EXPECT_NE(surface(), empty) << "the text is drawn";
    expect_no_litter("a new text");
    // The store was empty before, so the text just placed is at position 1.
    open_from_context_menu(1, [&] {
        type("x");
        ed->BitBtn1->click();
    });
    expect_no_litter("an edited text");
    // Taken after the edit, so a difference later can come only from the second text.
    const QImage one = surface();
    place_text_at(QPoint(200, 300), [&] {
        type("Zweiter");
        ed->BitBtn1->click();
    });
    ASSERT_EQ(live_objects(), 2);
    EXPECT_NE(surface(), one) << "the second text is drawn";
    expect_no_litter("a text after an edit");
}

}  // namespace

namespace {

// A text edited in the editor, then flowed onto more lines by a larger
// height from the text bar, keeps every line and every style digit through
// undo and redo of both steps; the surface shows each state without litter.
TEST_F(TextToolTest, AnEditedTextFlowedOntoMoreLinesKeepsEveryLineThroughUndoAndRedo) {
    // The Cyrillic letters take two bytes each in UTF-8 and two of them are bold, so counting
    // digits by bytes instead of characters would show up.
    make_text({"erste Zeile", "zweite Жзк"}, {"00000000000", "0000000110"});
    window->Figurzeichnen();
    // Returns the position of the only live flowing text, 0 if there is none and -1 if there are
    // several. The caller treats both of the latter as a failure.
    const auto live_text = [] {
        int32_t found = 0;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && get_object_kind(p) == kind_flowing_text) found = found == 0 ? p : -1;
        return found;
    };
    // Every line of the live text with its style digits.
    const auto lines_now = [&] {
        std::vector<std::string> out;
        // Looked up anew on each call, so the check does not rely on the text keeping its position
        // through edits, undo and redo.
        const int32_t p = live_text();
        EXPECT_GT(p, 0) << "one live flowing text";
        if (p <= 0) return out;
        const Tfliestextdaten& r = record(p);
        for (int k = 1; k <= r.count; ++k) out.push_back(std::string(r.line(k)) + "|" + std::string(r.style(k)));
        return out;
    };
    const std::vector<std::string> made = lines_now();
    ASSERT_EQ(made.size(), 2u);

    open_from_context_menu(live_text(), [&] {
        QTextCursor c(ed->RichEdit1->document());
        c.movePosition(QTextCursor::End);
        ed->RichEdit1->setTextCursor(c);
        type(" und ");
        ed->Fett->click();
        type("fette");
        ed->Fett->click();
        type(" Wörter\nneue letzte Zeile");
        ed->BitBtn1->click();
    });
    const std::vector<std::string> edited = lines_now();
    // In the second line the two bold Cyrillic letters are followed by six zeros, one for the last
    // letter and five for " und ", then five ones for "fette" and seven zeros for " Wörter": 27
    // digits for 27 characters.
    ASSERT_EQ(edited, (std::vector<std::string>{"erste Zeile|00000000000",
                                                "zweite Жзк und fette Wörter|000000011000000111110000000",
                                                "neue letzte Zeile|00000000000000000"}));
    expect_no_litter("the edit");

    // Picked on the surface, the text takes a height from the text bar at
    // which its words flow onto more lines.
    ready_for_press();
    TTextCorners c;
    ASSERT_TRUE(get_flowing_text_corners(live_text(), c));
    const ViewTransform view = current_view();
    // Clicks the middle of the text to select it, because the height from the text bar is applied
    // to the selection.
    click({int(std::lround(view.pixel_x((c[0].x + c[2].x) / 2))), int(std::lround(view.pixel_y((c[0].y + c[2].y) / 2)))});
    ASSERT_EQ(state.selection.something_selected, 1);
    auto* heights = window->findChild<QComboBox*>("TexthoeheCL");
    ASSERT_NE(heights, nullptr);
    heights->setEditText("10");
    // Setting the text from code does not emit editingFinished, so the signal that ends an entry
    // by hand has to be sent here.
    emit heights->lineEdit()->editingFinished();
    const std::vector<std::string> flowed = lines_now();
    ASSERT_GT(flowed.size(), edited.size() + 2) << "more lines at the larger height";
    // Nothing lost: the same characters with the same digits, in order.
    const auto joined = [](const std::vector<std::string>& lines) {
        std::string text, styles;
        for (const std::string& l : lines) {
            const size_t bar = l.find('|');
            // i moves by bytes and k by characters, since the digits count characters. In "zweite
            // Жзк" the last letter starts at byte 11 but has digit 9.
            for (size_t i = 0, k = 0; i < bar; i += utf8_sequence_length(static_cast<unsigned char>(l[i])), ++k) {
                // Spaces are left out with their digits, because a space can fall away or move
                // where a line breaks. The order of the remaining characters and digits must be
                // the same.
                if (l[i] == ' ') continue;
                text.append(l, i, utf8_sequence_length(static_cast<unsigned char>(l[i])));
                styles += l[bar + 1 + k];
            }
        }
        return text + "|" + styles;
    };
    EXPECT_EQ(joined(flowed), joined(edited));
    expect_no_litter("the new height");

    // Holds a reference to one of the three line lists above, which outlive the loop.
    struct Step {
        const char* action;
        const std::vector<std::string>& lines;
    };
    // Starts from the flowed text: two undos lead back to the text as made and two redos forward
    // again, then one more undo and redo repeat the last step.
    for (const Step& s : {Step{"Undo1", edited}, Step{"Undo1", made}, Step{"Redo1", edited}, Step{"Redo1", flowed},
                          Step{"Undo1", edited}, Step{"Redo1", flowed}}) {
        window->action(s.action)->trigger();
        settle();
        EXPECT_EQ(lines_now(), s.lines) << s.action;
        expect_no_litter(s.action);
    }
}

// With word wrap on, the lines handed back are those the control shows, and
// the alignment buttons are offered; the chosen alignment comes back.
TEST_F(TextToolTest, WrappedLinesAreTheLinesShown) {
    ed->clear();
    std::string words;
    for (int k = 0; k < 60; ++k) words += "Wort" + std::to_string(k) + " ";
    words += "Ende";
    ed->SetLine(0, words);
    // The words are plain ASCII, so their size in bytes is also the number of characters and of
    // digits needed.
    ed->SetStyle(0, std::string(words.size(), '1'));
    with_editor([&] { ed->exec(); }, [&] {
        EXPECT_FALSE(ed->Zentriert->isVisible());
        ed->Zeilenumbruch->click();
        EXPECT_TRUE(ed->Zentriert->isVisible());
        ed->Zentriert->click();
        ed->BitBtn1->click();
    });
    // A single line was handed in, so more than one can only come from wrapping.
    ASSERT_GT(ed->LineCount(), 1);
    std::string joined;
    for (int k = 0; k < ed->LineCount(); ++k) {
        joined += ed->Line(k);
        EXPECT_EQ(ed->Style(k), std::string(ed->Line(k).size(), '1')) << k;
    }
    // Joined without separators, the pieces must give the original text, so wrapping may neither
    // drop the space at a break nor add a character.
    EXPECT_EQ(joined, words);
    EXPECT_EQ(ed->TextFormat(), 1);
}

}  // namespace
