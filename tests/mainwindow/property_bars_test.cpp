// The property bars on the started window: the pen boxes in step, the pen of
// the next line and of the selected lines (one undo step), line styles, fill
// mode, transparency.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QToolButton>

#include "main_window_fixture.h"
#include "mainwindow/property_bars.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/surface.h"
#include "mainwindow/tool_work.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "model/settings/list_helpers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "view_lines.h"

namespace zk::test {
namespace {

// Runs each test on a started window with snapping switched off, so that a click lands on the
// pixel it names. The helpers act as a user would: they find a control by its object name, choose
// an entry in a box, or send mouse events to the drawing surface.
class PropertyBarTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // tool_work is a global that outlives the window, so it is reset before the start as well
        // as after the test; otherwise modes set by an earlier test would reach this one.
        tool_work = ToolWorkState{};
        ASSERT_NE(start(), nullptr);
        state.window.main_window_active = 1;
        state.snap.snap_to_grid = 0;
        state.snap.snap_end_points = state.snap.snap_mid_points = state.snap.snap_quadrant_points = 0;
        state.snap.snap_line_intersections = state.snap.snap_line_circle_intersections = state.snap.snap_circle_intersections = 0;
        state.snap.snap_nearest_on_edge = 0;
    }
    void TearDown() override {
        tool_work = ToolWorkState{};
        list_helpers = ListHelpersSettings{};
        MainWindowTest::TearDown();
    }
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. A missing
    // control is reported by name, and the null pointer is still returned.
    template <typename T>
    T* get(const char* name) {
        auto* w = window->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // A user's choice in a box (activated, as a click on an item gives).
    void choose(const char* box, int index) {
        QComboBox* c = get<QComboBox>(box);
        // Qt sends activated only for a user's action, not for setCurrentIndex, so the signal is
        // emitted by hand. It also goes out when the index is the one already set.
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        state.tool.dialog_just_closed = 0;
        QWidget* zf = window->Zeichenflaeche;
        QMouseEvent e(type, QPointF(p), QPointF(zf->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        // Each event is stamped 5000 ms after the one before. A click is three events, so the
        // presses of two successive clicks lie 15000 ms apart and cannot pass for a double click
        // by their times.
        e.setTimestamp(ulong(time += 5000));
        QCoreApplication::sendEvent(zf, &e);
    }
    void click(QPoint p) {
        // The move comes first so that the press finds the pointer already tracked to its place.
        mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    uint64_t time = 100000;
};

TEST_F(PropertyBarTest, APenChosenInOneBarShowsInAllFive) {
    choose("ComboBox4", 7);
    EXPECT_EQ(state.attributes.current_pen, 7);
    for (const char* name : pen_box_names) {
        QComboBox* box = get<QComboBox>(name);
        // The 25 entries are the hairline at index 0 and the numbered pens 1 to 24, so index and
        // pen number agree without an offset.
        EXPECT_EQ(box->count(), 25) << name;
        EXPECT_EQ(box->currentIndex(), 7) << name;
    }
    EXPECT_EQ(get<QComboBox>("ComboBox9")->itemText(0).toStdString(), "Haarlinie");
    EXPECT_TRUE(get<QComboBox>("ComboBox9")->itemText(7).startsWith("Stift 7   "));
    EXPECT_TRUE(get<QComboBox>("ComboBox9")->itemText(7).endsWith(" mm"));
}

TEST_F(PropertyBarTest, TheBarsPenDrawsTheNextLineAndOnlyTheSelectBarChangesTheSelection) {
    window->findChild<QToolButton*>("Toolbutton161")->click();
    window->findChild<QToolButton*>("ToolButton119")->click();
    choose("ComboBox9", 5);
    // Remembered so that the new line can be told from older objects: it takes the next position,
    // and the search after the undo starts there.
    const int32_t before = store.object_count;
    click({100, 100});
    click({200, 150});
    ASSERT_EQ(store.object_count, before + 1);
    const int32_t line = store.object_count;
    EXPECT_EQ(get_object_pen(line), 5);

    // With the line selected, the line bar's pen and style are the next
    // objects' only.
    select_all();
    ASSERT_TRUE(state.selection.something_selected);
    // A copy of the step number; the later checks count from it, 0 steps for the line bar and one
    // for each choice in the select bar.
    const int8_t step = store.undo_step_current;
    choose("ComboBox9", 9);
    // Line style boxes are offset by one, unlike the pen boxes: index 3 makes style 4 the current
    // one, which is checked further down.
    choose("ComboBox6", 3);
    EXPECT_EQ(get_object_pen(line), 5);
    EXPECT_EQ(get_object_line_style(line), 1);
    EXPECT_EQ(store.undo_step_current, step);
    EXPECT_EQ(state.attributes.current_pen, 9);

    // The select bar's selectors change the selection, one undo step each,
    // and leave the current pen and style alone.
    ASSERT_NE(get<QWidget>("Parameterpanel"), nullptr);
    EXPECT_EQ(get<QComboBox>("ComboBox12")->toolTip(), "Zeichenstift ändern");
    EXPECT_EQ(get<QComboBox>("ComboBox13")->toolTip(), "Linienstil ändern");
    EXPECT_EQ(get<QComboBox>("ComboBox12")->count(), 25);
    EXPECT_EQ(get<QComboBox>("ComboBox13")->count(), line_style_item_count);
    choose("ComboBox12", 11);
    EXPECT_EQ(get_object_pen(line), 11);
    EXPECT_EQ(store.undo_step_current, step + 1);
    // Index 2 gives the line style 3, while the current style stays at the 4 chosen in the line
    // bar.
    choose("ComboBox13", 2);
    EXPECT_EQ(get_object_line_style(line), 3);
    EXPECT_EQ(store.undo_step_current, step + 2);
    EXPECT_EQ(state.attributes.current_pen, 9);
    EXPECT_EQ(state.attributes.current_line_style, 4);
    // Called directly instead of waiting for the timer; the undo button must be enabled before it
    // can be clicked, since click does nothing on a disabled button.
    window->Timer6Timer();  // the command states see the steps
    QToolButton* undo = window->findChild<QToolButton*>("ToolButton21");
    ASSERT_TRUE(undo->isEnabled());
    // Two undos for two steps: the first takes back the style, the second the pen.
    undo->click();
    undo->click();
    // The live line is the one from before the changes.
    std::vector<int32_t> live;
    // The live record is looked for rather than assumed to be at the old position, because changes
    // and undos can leave further records in the store. Exactly one may be live.
    for (int32_t p = before + 1; p <= store.object_count; ++p)
        if (is_object_live(p)) live.push_back(p);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(get_object_pen(live[0]), 5);
}

TEST_F(PropertyBarTest, ThePropertyPickShowsWhatItTookInTheBars) {
    const uint8_t layer = state.layers.current_layer;
    state.layers.sub_layer_names[layer][2] = "Zwei";
    state.layers.sub_layer_visible[layer][2] = 1;
    state.layers.sub_layer_display_modes[layer] = 1;  // every sub-layer shown
    begin_undo_step();
    // These values go onto the objects stamped below. They are then set back to 0, 1 and 1, so
    // that 7, 3 and 2 can come back only through the pick.
    state.attributes.current_pen = 7;
    state.attributes.current_line_style = 3;
    state.layers.current_sub_layer = 2;
    // Kept for turning the text's stored corners back into view pixels for the click.
    const double z = state.view.zoom_factor;
    const TPointD o{double(state.view.view_origin.x), double(state.view.view_origin.y)};
    // Creators take view pixels.
    stamp_new_object(test::add_view_line(0, 100, 100, 300, 100));
    TextStyleBytes bold;
    bold.bold = 1;
    const int32_t text = test::add_view_text("Hallo Welt", "DejaVu Sans", 100, 300, 14, 0, 0, bold, 0);
    stamp_new_object(text);
    state.attributes.current_pen = 0;
    state.attributes.current_line_style = 1;
    state.layers.current_sub_layer = 1;
    show_current_attributes();
    window->Figurzeichnen();

    window->action("Eigenschaftenbernehmen1")->trigger();
    EXPECT_EQ(state.tool.tool_state, 131);
    // The middle of the line drawn from (100, 100) to (300, 100).
    click({200, 100});
    EXPECT_EQ(state.attributes.current_pen, 7);
    EXPECT_EQ(state.attributes.current_line_style, 3);
    EXPECT_EQ(state.layers.current_sub_layer, 2);
    for (const char* name : pen_box_names) EXPECT_EQ(get<QComboBox>(name)->currentIndex(), 7) << name;
    // Style 3 stands at index 2, while pen 7 stands at index 7.
    for (const char* name : line_style_box_names) EXPECT_EQ(get<QComboBox>(name)->currentIndex(), 2) << name;
    EXPECT_EQ(get<QComboBox>("ComboBox8")->currentIndex(), 1);
    EXPECT_EQ(state.tool.tool_state, 131) << "the pick stays for the next object";

    // A text gives the text bar its height and style and leaves the pen.
    TTextCorners c;
    ASSERT_TRUE(get_text_corners(text, c));
    // The mean of two opposite corners is the centre of the text, whatever its angle. Subtracting
    // the view origin and dividing by the zoom gives pixels: with origin 10 and zoom 0.5, a stored
    // 60 becomes pixel 100.
    const TPointD middle{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    click({int(std::lround((middle.x - o.x) / z)), int(std::lround((middle.y - o.y) / z))});
    EXPECT_EQ(get<QComboBox>("TexthoeheCL")->currentText(), "14");
    EXPECT_TRUE(get<QToolButton>("FettCL")->isChecked());
    EXPECT_EQ(state.attributes.current_pen, 7);
}

TEST_F(PropertyBarTest, ANewTextHeightFlowsTheSelectedFlowingTextAnew) {
    begin_undo_step();
    state.text.text_lines[1] = "eins zwei drei vier";
    // One style character for each character of the line, which is 19 long.
    state.text.text_line_styles[1] = std::string(19, '0');
    // A box 60 mm wide holding one line at 2.5 mm.
    const int32_t text = test::add_view_flowing_text("DejaVu Sans", 1, 100, 100, 60, 2.5f, 0, 0, 0, 0, 0, 0, 0, 100);
    stamp_new_object(text);
    select_all();
    // The text must start on one line, or the larger count at the end would prove nothing.
    ASSERT_EQ(record_at<Tfliestextdaten>(text)->count, 1);
    QComboBox* heights = get<QComboBox>("TexthoeheCL");
    heights->setEditText("20");
    // setEditText does not send editingFinished, so the signal that Enter or leaving the field
    // would give is emitted by hand.
    emit heights->lineEdit()->editingFinished();
    // The record is fetched anew after the change, since the live text may now be another record
    // than the one first made.
    const Tfliestextdaten* r = nullptr;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p) && get_object_kind(p) == kind_flowing_text) r = record_at<Tfliestextdaten>(p);
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->height, 20);
    EXPECT_GT(r->count, 1) << "the words flow onto more lines at the larger height";
}

// The code is the index plus one: index 0 gives style 1 and index 30 gives style 31, and a choice
// in one box shows in the others.
TEST_F(PropertyBarTest, LineStyleBoxesHoldTheTableCodesOnly) {
    for (const char* name : line_style_box_names) EXPECT_EQ(get<QComboBox>(name)->count(), line_style_item_count);
    choose("ComboBox7", 0);
    EXPECT_EQ(state.attributes.current_line_style, 1);
    choose("ComboBox6", 30);
    EXPECT_EQ(state.attributes.current_line_style, 31);
    EXPECT_EQ(get<QComboBox>("ComboBox11")->currentIndex(), 30);
}

TEST_F(PropertyBarTest, FillModeAndBorder) {
    struct Case {
        int choice;
        bool border;
        uint8_t mode;
        bool transparency_shown;
    };
    // Choices 0 and 3 give the same modes, 1 without and 4 with a border; only the transparency
    // panel tells them apart. With hatching the border lowers the mode from 3 to 2, so the mode
    // cannot be computed as choice plus a fixed offset.
    const Case cases[] = {{0, false, 1, false}, {0, true, 4, false}, {1, false, 3, false}, {1, true, 2, false},
                          {2, false, 5, false}, {2, true, 6, false}, {3, false, 1, true},  {3, true, 4, true}};
    // isVisible is true only when the parents are shown too, so the tool is chosen before the loop
    // looks at the panels.
    window->findChild<QToolButton*>("Toolbutton163")->click();
    for (const Case& c : cases) {
        // Set before the choice, so that the box's handler already sees the border when it works
        // out the mode.
        get<QCheckBox>("Randcheckbox")->setChecked(c.border);
        choose("ComboBox1", c.choice);
        EXPECT_EQ(state.attributes.fill_mode, c.mode) << c.choice << c.border;
        EXPECT_EQ(get<QWidget>("transparenzpanel")->isVisible(), c.transparency_shown) << c.choice;
        EXPECT_EQ(get<QWidget>("ComboBox3")->isVisible(), c.border);
    }
    // Hatches hidden: choosing hatching switches them on.
    get<QCheckBox>("Randcheckbox")->setChecked(false);
    QToolButton* hatches = get<QToolButton>("ToolButton15");
    // A click toggles the button, so it is clicked only when hatches are on.
    if (hatches->isChecked()) hatches->click();
    ASSERT_EQ(state.display.show_hatches, 0);
    choose("ComboBox1", 1);
    EXPECT_EQ(state.display.show_hatches, 1);
}

TEST_F(PropertyBarTest, TransparencyOfTheSelection) {
    // The values between the ends fit 256 * (1 - percent / 100), rounded: 10 percent gives 230.4,
    // so 230, and 90 gives 25.6, so 26. At the ends, 0 percent gives 0 and 100 gives 1, which
    // keeps the two apart.
    for (auto [percent, byte] : {std::pair{0, 0}, {50, 128}, {100, 1}, {1, 253}, {90, 26}, {10, 230}})
        EXPECT_EQ(transparency_byte(percent), byte) << percent;
    auto* spin = get<TFSpinEdit>("SpinEdit3");
    spin->setText("250");
    get<QToolButton>("SpeedButton39")->click();
    EXPECT_EQ(spin->Value(), 100.0f);  // clamped before it is applied
}

TEST_F(PropertyBarTest, UndoDepthSlider) {
    auto* depth = get<QSlider>("TrackBar2");
    // The slider runs against the depth: position 1 is the deepest, 3 the shallowest. QSlider
    // reports a value only when it changes, and in this order each position differs from the one
    // before.
    for (auto [position, steps] : {std::pair{1, 100}, {3, 10}, {2, 50}}) {
        depth->setValue(position);
        EXPECT_EQ(state.settings.undo_depth_setting, steps);
    }
}

}  // namespace
}  // namespace zk::test
