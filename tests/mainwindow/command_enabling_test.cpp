// Command enabling: undo and redo, paste, the selection, picture and
// one-object commands, the kind menus with their cached scan, layer deletion,
// the second colour, the shortcuts while typing and the edit popup.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QWidget>

#include "dispatch_test_support.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "platform/clipboard.h"
#include "view_lines.h"

using namespace zk;
using zk::test::DispatchTest;

namespace {

// Drives the model, the clipboard and the enabling functions, then reads the result back from real
// Qt actions and widgets or from the state table in command_enabling.current. The fixture builds a
// small window of named controls, installs the enabling on it and opens an undo step, so a test
// starts with a known tree. Tests change the shared global state and then either rely on the model
// call to update the controls or call command_state_pass() for what is polled, such as the
// clipboard. The creators stamp their objects and return the position, which the selection helpers
// take. The enabling has to be uninstalled before the window is destroyed.
class CommandEnablingTest : public DispatchTest {
protected:
    // The controls get their names before install_command_enabling() sees the window. The undo
    // step opened at the end is step 1, so the first object a test draws can already be undone.
    void SetUp() override {
        DispatchTest::SetUp();
        root = std::make_unique<QWidget>();
        root->setObjectName("Fenster");
        for (const char* name : {"Undo1", "Redo1", "Einfgen1", "Kopieren1", "Ausschneiden1", "Gruppieren1",
                                 "Gruppeauflsen1", "Drehen1", "Spiegeln1", "UmwandelninGraustufen1",
                                 "LschenallerLinien1", "AuswahlallerHilfslinien1", "AktuelleEbenelschen1",
                                 "Rahmenheraustrennen1"})
            action(name);
        // The shortcut test expects exactly these three keys to vanish and come back, so they are
        // set before the enabling is installed. The actions are not in the list above; the lookup
        // creates them here.
        action("MarkiertenBereich1")->setShortcut(QKeySequence(Qt::Key_Delete));
        action("Tastatur1")->setShortcut(QKeySequence(Qt::Key_Return));
        action("GesamtesBlatt1")->setShortcut(QKeySequence(Qt::Key_Home));
        for (const char* name : {"ToolButton21", "ToolButton22", "ToolButton138", "ToolButton140", "Toolbutton36",
                                 "SpeedButton3", "color1b"})
            widget<QToolButton>(name);
        // A child widget starts out hidden, and show() clears that flag even though the window
        // itself is never shown. Tests therefore ask isHidden(), because isVisible() would stay
        // false under an unshown parent.
        widget<QWidget>("Parameterpanel")->show();
        widget<QLabel>("Panel_undoanzeige");
        widget<QLabel>("Panel_redoanzeige");
        widget<QLineEdit>("FSpinEdit11");
        install_command_enabling(root.get());
        clear_clipboard();
        begin_undo_step();
    }
    // Uninstalling comes first, while the window handed over in SetUp() still exists; only then
    // may its controls be destroyed.
    void TearDown() override {
        uninstall_command_enabling();
        clear_clipboard();
        root.reset();
        DispatchTest::TearDown();
    }

    // Looks the name up before creating, so asking twice gives the same action instead of a second
    // one with the same name. The window owns the result.
    QAction* action(const char* name) {
        if (auto* a = root->findChild<QAction*>(name)) return a;
        auto* a = new QAction(name, root.get());
        a->setObjectName(name);
        return a;
    }
    // The lookup matches type as well as name: an existing control of another class with this name
    // is not found, and a new one is made beside it.
    template <class W>
    W* widget(const char* name) {
        if (auto* w = root->findChild<W*>(name)) return w;
        auto* w = new W(root.get());
        w->setObjectName(name);
        return w;
    }
    // Actions are tried before widgets, so a name carried by both reports the action. The name has
    // to exist under root as one or the other.
    bool on(const char* name) {
        if (auto* a = root->findChild<QAction*>(name)) return a->isEnabled();
        return root->findChild<QWidget*>(name)->isEnabled();
    }
    // Returning the position lets a creator stamp its object and hand it on in one expression.
    static int32_t stamped(int32_t p) {
        stamp_new_object(p);
        return p;
    }
    // The style travels through the current attribute, since the creator takes none. It is set
    // back to 1 afterwards, so a line(60) does not turn the next circle or line into a guide line.
    static int32_t line(int8_t style, double y = 40) {
        state.attributes.current_line_style = style;
        const int32_t p = stamped(test::add_view_line(0, 20, y, 220, y));
        state.attributes.current_line_style = 1;
        return p;
    }
    static int32_t circle() { return stamped(test::add_view_arc(0, 120, 100, 30, 30, 0, 360, 0)); }
    static int32_t picture() {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        return stamped(test::add_view_bitmap(0, image, {300, 300}, {340, 300}, {300, 340}, 0));
    }
    static int32_t group_start(const std::string& name) {
        const int32_t slot = find_free_slot(store.group_records, 1);
        const int32_t p = insert_position(kind_group_start);
        tgruppendaten& g = store.group_records.emplace(slot);
        store.object_record_index[size_t(p)] = slot;
        g.layer = state.layers.current_layer;
        g.sub_layer = state.layers.current_sub_layer;
        g.name = name;
        return stamped(p);
    }
    // The extents are computed last, once all marks are set. Tests read the controls right after
    // this call with no command_state_pass(), so the update has to be reached from within these
    // calls.
    static void select_only(std::initializer_list<int32_t> positions) {
        deselect_all_quiet();
        for (int32_t p : positions) set_object_selected(p, 1);
        compute_selection_extents();
    }

    // Owns the actions and controls through Qt's parent links. An object detached with
    // setParent(nullptr) leaves that ownership and needs another owner.
    std::unique_ptr<QWidget> root;
};

// A picture on the clipboard, or nothing at all.
void put_picture_on_clipboard(bool on) {
    if (!on) {
        clear_clipboard();
        return;
    }
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    auto* data = new QMimeData;
    data->setImageData(image);
    set_clipboard_data(data);
}

TEST_F(CommandEnablingTest, UndoAndRedoFollowTheSteps) {
    line(1);
    EXPECT_TRUE(on("Undo1"));
    EXPECT_TRUE(on("ToolButton21"));
    EXPECT_FALSE(on("Redo1"));
    // The first line belongs to step 1, this one to step 2. The counter shows completed steps
    // before the current one, hence 2 - 1 = 1 below.
    begin_undo_step();
    line(1, 80);
    // The two counters are read after a pass, whereas the enabled states in this test are also
    // checked directly after the edit or undo call.
    command_state_pass();
    EXPECT_EQ(root->findChild<QLabel*>("Panel_undoanzeige")->text(), "1");  // current 2 - 1
    EXPECT_EQ(root->findChild<QLabel*>("Panel_redoanzeige")->text(), "0");

    undo_step();
    EXPECT_TRUE(on("Redo1"));
    EXPECT_TRUE(on("ToolButton22"));
    command_state_pass();
    EXPECT_EQ(root->findChild<QLabel*>("Panel_redoanzeige")->text(), "1");
    // The second undo takes back step 1 as well, so nothing is left to undo. Two redos are then
    // needed to reach the newest step and switch redo off again.
    undo_step();
    EXPECT_FALSE(on("Undo1"));
    redo_step();
    redo_step();
    EXPECT_TRUE(on("Undo1"));
    EXPECT_FALSE(on("Redo1"));
}

// The window's controls are found through an index made at the first flush:
// controls built later (a panel opened the first time, a button added to an
// existing panel, a name given afterwards) are reached all the same, and one
// taken out of the window no longer is.
TEST_F(CommandEnablingTest, ControlsAddedRenamedOrTakenOutAfterTheFirstFlushAreFollowed) {
    // The index does not have to exist before this first flush, so its build count can only be
    // taken afterwards.
    undo_commands(true, true);
    ASSERT_NE(command_enabling.controls, nullptr);
    const int32_t builds = control_index_builds(*command_enabling.controls);
    // One flag differs from the call before, so there is a change to write out, yet the build
    // count must stay the same.
    undo_commands(false, true);
    EXPECT_EQ(control_index_builds(*command_enabling.controls), builds);  // unchanged window: no new walk

    // The late buttons reuse names that already exist under root. One command name must therefore
    // reach several controls, not just the first match.
    auto* panel = new QWidget(root.get());
    auto* in_new_panel = new QToolButton(panel);
    in_new_panel->setObjectName("ToolButton21");
    auto* in_old_panel = new QToolButton(root->findChild<QWidget*>("Parameterpanel"));
    in_old_panel->setObjectName("ToolButton22");
    auto* named_later = new QToolButton(panel);
    auto* action_later = new QAction(panel);
    // This flush runs while named_later and action_later still have no name. Naming them
    // afterwards is then a pure rename, with no new child that could cause the index to be
    // rebuilt.
    undo_commands(true, true);
    named_later->setObjectName("ToolButton21");
    action_later->setObjectName("Undo1");
    // Detaching the action ends the window's ownership, so the unique_ptr takes it over. The flush
    // before left it enabled, and if it is still enabled after the next one it was not reached.
    const std::unique_ptr<QAction> taken_out(root->findChild<QAction*>("Redo1"));
    taken_out->setParent(nullptr);

    undo_commands(false, false);
    for (QObject* o : std::initializer_list<QObject*>{in_new_panel, in_old_panel, named_later})
        EXPECT_FALSE(static_cast<QWidget*>(o)->isEnabled()) << o->objectName().toStdString();
    EXPECT_FALSE(action_later->isEnabled());
    EXPECT_TRUE(taken_out->isEnabled());
    EXPECT_FALSE(on("Undo1"));
    EXPECT_FALSE(on("ToolButton22"));

    // The panel takes in_new_panel, named_later and action_later with it. in_old_panel hangs under
    // Parameterpanel, so it survives and may still be read below.
    delete panel;  // its controls gone: the next flush skips them
    undo_commands(true, true);
    EXPECT_TRUE(on("ToolButton21"));
    EXPECT_TRUE(in_old_panel->isEnabled());
}

TEST_F(CommandEnablingTest, PasteFollowsTheClipboardAndIsSetOnlyOnChange) {
    command_state_pass();
    EXPECT_FALSE(on("Einfgen1"));
    EXPECT_FALSE(on("ToolButton140"));
    put_picture_on_clipboard(true);
    command_state_pass();
    EXPECT_TRUE(on("Einfgen1"));
    EXPECT_TRUE(on("ToolButton140"));
    // The fixture makes no control of this name, so the value is read from the state table
    // instead.
    EXPECT_EQ(command_enabling.current.enabled("Einfgen3"), true);  // the paste-only context menu
    // Unchanged: a control changed elsewhere is left alone.
    root->findChild<QToolButton*>("ToolButton140")->setEnabled(false);
    // The clipboard still offers a picture, so the pass finds the same result and writes nothing.
    // The button keeps the disabled state set by hand, although its command counts as enabled.
    command_state_pass();
    EXPECT_FALSE(on("ToolButton140"));
    put_picture_on_clipboard(false);
    command_state_pass();
    EXPECT_FALSE(on("Einfgen1"));
}

TEST_F(CommandEnablingTest, PasteReadsTheClipboardWhenItChanges) {
    // Plain text occupies the clipboard but is nothing the paste command accepts, so this differs
    // from the empty clipboard.
    set_clipboard_text("nur Text");
    command_state_pass();
    EXPECT_FALSE(on("Einfgen1"));
    put_picture_on_clipboard(true);
    command_state_pass();
    EXPECT_TRUE(on("Einfgen1"));
    // Clearing and passing between the formats makes each one switch paste on by itself. Without
    // that, the state left by the format before would hide a failure.
    for (const char* format : {"ZKC-Format", "QRX-Format", "image/x-emf", "image/x-wmf"}) {
        SCOPED_TRACE(format);
        clear_clipboard();
        command_state_pass();
        EXPECT_FALSE(on("Einfgen1"));
        auto* own = new QMimeData;
        // One meaningless byte is enough: the enabling goes by the presence of the format, and the
        // content is not examined at this point.
        own->setData(format, QByteArray("x"));
        set_clipboard_data(own);
        command_state_pass();
        EXPECT_TRUE(on("Einfgen1"));
    }
    clear_clipboard();
    command_state_pass();
    EXPECT_FALSE(on("Einfgen1"));
}

TEST_F(CommandEnablingTest, SelectionCommandsFollowTheSelection) {
    const int32_t a = line(1);
    const int32_t b = circle();
    const int32_t pic = picture();
    // A single line allows copying, cutting and mirroring, but grouping needs at least two
    // objects, as the selection of a and b below shows.
    select_only({a});
    EXPECT_TRUE(on("Kopieren1"));
    EXPECT_TRUE(on("ToolButton138"));
    EXPECT_TRUE(on("Toolbutton36"));
    EXPECT_FALSE(on("Gruppieren1"));  // one item
    EXPECT_TRUE(on("Spiegeln1"));
    EXPECT_FALSE(root->findChild<QLineEdit*>("FSpinEdit11")->isReadOnly());
    EXPECT_FALSE(root->findChild<QWidget*>("Parameterpanel")->isHidden());
    EXPECT_FALSE(on("UmwandelninGraustufen1"));
    select_only({a, b});
    EXPECT_TRUE(on("Gruppieren1"));
    EXPECT_FALSE(on("Gruppeauflsen1"));  // no group picked

    // Rule A: moving partly marked objects disables copy and the like.
    state.selection.partial_move_mode = 1;
    // The same objects are selected again because the mode was changed by hand; the new selection
    // makes the rules run with it.
    select_only({a, b});
    EXPECT_FALSE(on("Kopieren1"));
    EXPECT_FALSE(on("ToolButton138"));
    EXPECT_TRUE(on("Drehen1"));
    EXPECT_FALSE(on("Spiegeln1"));  // rule B
    // Reset before the picture case, so that the missing mirror command there comes from the
    // picture and not from this mode.
    state.selection.partial_move_mode = 0;

    // Rule B: one picture: no mirror, no cut button; the picture commands on.
    select_only({pic});
    // The copy action and ToolButton138 part ways here: a picture can be copied while that button
    // is off.
    EXPECT_TRUE(on("Kopieren1"));
    EXPECT_FALSE(on("ToolButton138"));
    EXPECT_FALSE(on("Spiegeln1"));
    EXPECT_TRUE(root->findChild<QLineEdit*>("FSpinEdit11")->isReadOnly());
    EXPECT_TRUE(on("UmwandelninGraustufen1"));

    // Nothing selected: all off, the parameter panel hidden.
    deselect_all();
    // No pass is called in between: deselect_all() itself has to bring the commands down, unlike
    // the quiet variant used by select_only().
    EXPECT_FALSE(on("Kopieren1"));
    EXPECT_FALSE(on("Toolbutton36"));
    EXPECT_FALSE(on("UmwandelninGraustufen1"));
    EXPECT_TRUE(root->findChild<QWidget*>("Parameterpanel")->isHidden());
    EXPECT_FALSE(command_enabled("Rahmenheraustrennen1"));

    // Moving a whole layer: cut, copy and delete only.
    state.layers.layer_move_mode = 1;
    // Nothing is selected at this point, so the commands that come on owe it to layer_move_mode
    // alone. The function is called directly, as a flag set by hand triggers nothing.
    bereichsfunktionen_aktiv();
    EXPECT_TRUE(on("Kopieren1"));
    EXPECT_TRUE(on("Ausschneiden1"));
    EXPECT_TRUE(command_enabled("MarkiertenBereich1"));
    EXPECT_FALSE(on("Drehen1"));
    EXPECT_FALSE(on("Gruppieren1"));
    EXPECT_TRUE(on("Toolbutton36"));
    EXPECT_TRUE(command_enabled("Auswahlumkehren1"));

    // The frame cut-out follows the selection window.
    state.layers.layer_move_mode = 0;
    // Set before selecting, so that the update made by select_only() already sees it. The same
    // command was off above, when nothing was selected.
    state.display.show_selection_window = 1;
    select_only({a});
    EXPECT_TRUE(on("Rahmenheraustrennen1"));
}

TEST_F(CommandEnablingTest, OneObjectUnderGripEditing) {
    const int32_t pic = picture();
    const int32_t a = line(5);
    state.attributes.current_pen = 3;
    // The object under grip editing is given by its position here, not by selection marks, so
    // select_only() is not used in this test.
    state.selection.first_picked_pos = a;
    einzelelementfunktionen_aktiv();
    EXPECT_TRUE(on("Kopieren1"));
    EXPECT_TRUE(on("Drehen1"));
    EXPECT_FALSE(on("Gruppieren1"));
    // Styles count from 1 and list entries from 0, so the line of style 5 shows entry 4.
    EXPECT_EQ(command_enabling.current.find("ComboBox13")->current_index, 4);  // style - 1
    state.selection.first_picked_pos = pic;
    einzelelementfunktionen_aktiv();
    // The picture loses rotation, which the line had just before. The second call must therefore
    // switch commands off as well as on.
    EXPECT_FALSE(on("Drehen1"));
    EXPECT_FALSE(on("ToolButton138"));
    einzelelementfunktionen_inaktiv();
    EXPECT_FALSE(on("Kopieren1"));
    EXPECT_TRUE(root->findChild<QWidget*>("Parameterpanel")->isHidden());
}

TEST_F(CommandEnablingTest, KindMenusFollowTheLiveObjects) {
    const auto kinds = [] { return scan_object_kinds(); };
    // Default flags are all unset, so the comparison would also catch a flag that this test does
    // not name.
    EXPECT_EQ(kinds(), KindFlags{});  // an empty drawing

    // Guide lines are the styles 50 to 69; 49 and 70 are lines.
    struct StyleCase {
        int8_t style;
        bool line, guide;
    };
    for (const StyleCase& c : {StyleCase{49, true, false}, StyleCase{50, false, true}, StyleCase{69, false, true},
                               StyleCase{70, true, false}}) {
        // Each style gets an empty store, otherwise the line of the case before would still count.
        // The reset also makes a new undo step necessary before drawing.
        test::reset_model();
        begin_undo_step();
        line(c.style);
        EXPECT_EQ(kinds().lines, c.line) << int(c.style);
        EXPECT_EQ(kinds().guide_lines, c.guide) << int(c.style);
    }

    test::reset_model();
    begin_undo_step();
    // Single-line texts do not count as texts; an undone object does not count.
    stamped(test::add_view_text("Hallo", "Arial", 10, 10, 5, 0, 0, {}, 0));
    // The line gets a step of its own, so the undo removes it alone. The text stays live, and the
    // empty flags then prove both rules at once.
    begin_undo_step();
    line(1);
    undo_step();
    EXPECT_EQ(kinds(), KindFlags{});

    // Closed shapes: hatch, texture, area.
    begin_undo_step();
    const int32_t hatched = circle();
    set_object_selected(hatched, 0);
    state.attributes.current_line_style = -100;
    const int32_t h = circle();
    set_shape_hatch(h, "Windows-Standard 1");
    // With -100 the circle counts as hatched but not as an area; the change to -99 below is what
    // makes it one.
    record_at<tbogendaten>(h)->line_style = -100;
    KindFlags k = kinds();
    EXPECT_TRUE(k.hatches);
    EXPECT_TRUE(k.circles);
    EXPECT_FALSE(k.areas);
    // The fields are changed directly in the record. That works here because scan_object_kinds()
    // reads the store on each call, whereas the cached scan of the pass would need to learn of the
    // change.
    record_at<tbogendaten>(h)->hatch_name.clear();
    record_at<tbogendaten>(h)->line_style = -99;
    record_at<tbogendaten>(h)->texture = 2;
    k = kinds();
    EXPECT_FALSE(k.hatches);
    EXPECT_TRUE(k.textures);
    EXPECT_TRUE(k.areas);
    state.attributes.current_line_style = 1;
}

TEST_F(CommandEnablingTest, ThePassScansTheStoreOnlyWhenItChanged) {
    line(60);
    command_state_pass();
    // Taken after the first pass, so the scan for line(60) is already in it and the later checks
    // count from there.
    const int32_t scans = command_enabling.kind_scans;
    EXPECT_TRUE(on("AuswahlallerHilfslinien1"));
    EXPECT_FALSE(on("LschenallerLinien1"));
    for (int i = 0; i < 5; ++i) command_state_pass();
    EXPECT_EQ(command_enabling.kind_scans, scans);

    begin_undo_step();
    line(1);
    command_state_pass();
    // One pass after the edit costs exactly one scan, and the undo below costs one more, giving
    // scans + 2.
    EXPECT_EQ(command_enabling.kind_scans, scans + 1);
    EXPECT_TRUE(on("LschenallerLinien1"));
    undo_step();
    command_state_pass();
    EXPECT_FALSE(on("LschenallerLinien1"));
    EXPECT_EQ(command_enabling.kind_scans, scans + 2);

    // An edit without an undo step of its own asks for a new scan.
    {
        // The inner block ends the scope before the pass below, so the edit is complete when the
        // pass looks at the store.
        EditScope scope(EditKind::no_step);
        // Positions run from 1 up to and including object_count. The line undone above still may
        // hold a position, so the liveness check leaves it alone and only the guide line changes
        // from 60 to 1.
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (get_object_kind(p) == kind_line && is_object_live(p)) record_at<TLineData>(p)->line_style = 1;
    }
    command_state_pass();
    EXPECT_FALSE(on("AuswahlallerHilfslinien1"));
}

TEST_F(CommandEnablingTest, LayerDeletionNeedsASecondLayerOrSubLayer) {
    command_state_pass();
    EXPECT_FALSE(on("AktuelleEbenelschen1"));
    EXPECT_EQ(command_enabling.current.enabled("AktuelleUnterebenelschen1"), false);
    // A name in slot 2 is what makes a second sub-layer exist. It allows deleting the sub-layer,
    // but layer 1 is still the only layer.
    state.layers.sub_layer_names[1][2] = "Unterebene 2";
    command_state_pass();
    EXPECT_FALSE(on("AktuelleEbenelschen1"));
    EXPECT_EQ(command_enabling.current.enabled("AktuelleUnterebenelschen1"), true);
    // Cleared first, so that the second layer alone has to enable both commands.
    state.layers.sub_layer_names[1][2].clear();
    state.layers.layer_names[2] = "Ebene 2";
    command_state_pass();
    EXPECT_TRUE(on("AktuelleEbenelschen1"));
    EXPECT_EQ(command_enabling.current.enabled("AktuelleUnterebenelschen1"), true);
}

TEST_F(CommandEnablingTest, TheSecondColourFollowsToolAndSelection) {
    struct Case {
        uint16_t tool;
        uint8_t fill_mode;
        bool selected;
        bool usable;
    };
    // Tool 9 depends on the fill mode: 2 allows the second colour, 1 does not. Tools 402, 701 and
    // 500 allow it even in mode 1, and tool 1 only while something is selected.
    for (const Case& c : {Case{9, 2, false, true}, Case{9, 1, false, false}, Case{402, 1, false, true},
                          Case{701, 1, false, true}, Case{500, 1, false, true}, Case{1, 1, false, false},
                          Case{1, 1, true, true}}) {
        state.tool.tool_state = c.tool;
        state.attributes.fill_mode = c.fill_mode;
        state.selection.something_selected = c.selected;
        command_state_pass();
        EXPECT_EQ(on("SpeedButton3"), c.usable) << c.tool;
        EXPECT_EQ(on("color1b"), c.usable) << c.tool;
    }
    // The hook overrides tool 500, which was usable in the table above.
    command_enabling_hooks.text_editor_colours_off = [] { return true; };
    state.tool.tool_state = 500;
    // The last case left this at 1, and a selection alone makes the colour usable, so it is
    // cleared to leave only the tool and the hook in play.
    state.selection.something_selected = 0;
    command_state_pass();
    EXPECT_FALSE(on("SpeedButton3"));
}

TEST_F(CommandEnablingTest, DeleteShortcutLeavesWhileTextOrNumbersAreTyped) {
    const auto keys = [this](const char* name) {
        // The portable form gives "Del" or "Home" whatever the language of the system, where the
        // native form could differ.
        return root->findChild<QAction*>(name)->shortcut().toString(QKeySequence::PortableText).toStdString();
    };
    menuaus();
    EXPECT_EQ(keys("MarkiertenBereich1"), "");
    EXPECT_EQ(keys("Tastatur1"), "");
    EXPECT_EQ(keys("GesamtesBlatt1"), "");
    menuein();
    EXPECT_EQ(keys("MarkiertenBereich1"), "Del");
    EXPECT_EQ(keys("Tastatur1"), "Return");
    EXPECT_EQ(keys("GesamtesBlatt1"), "Home");
    // Entering an edit field has to release the Delete key just as menuaus() does, and
    // shortcutsein() is the counterpart that restores it.
    Edit1Enter();
    EXPECT_EQ(keys("MarkiertenBereich1"), "");
    shortcutsein();
    EXPECT_EQ(keys("MarkiertenBereich1"), "Del");
}


}  // namespace
