// The fill section of the closed-shape information dialogs on the started
// window: a hatch chosen by the mode alone takes the current pattern, an
// outline is opaque, a Bezier curve's hatched codes show their outline style,
// and the main window's transparency field shows the opened shape's.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "../mainwindow/surface_input_fixture.h"
#include "annotation/hatch_patterns.h"
#include "mainwindow/spin_edit.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "model/settings/settings.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "model/store/record_visit.h"
#include "platform/diagnostics.h"
#include "selection/object_info/fill_section.h"
#include "selection/object_info/object_info.h"
#include "view_lines.h"

using namespace zk;

namespace {

// Fixture for working a modal dialog from within a test. The factories put a shape into the store
// and return its position, the setters change its record directly, and information() opens the
// dialog on that position and runs the test's callback while the dialog is up. What the dialog
// wrote is then read back through the store's accessors.
class FillSectionTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        ASSERT_NE(start(), nullptr);
        zf = window->Zeichenflaeche;
        // With zoom 1 and the origin at 0, x * zoom + origin gives x again, so the factories' view
        // coordinates are also the drawing's.
        state.view.zoom_factor = 1;
        state.view.view_origin = {0, 0};
        state.layers.layer_scales[state.layers.current_layer] = 1;
        begin_undo_step();
    }
    void TearDown() override {
        // A diagnostic entry left behind fails the test even when its own checks passed. EXPECT
        // rather than ASSERT, so that the base TearDown still runs.
        EXPECT_TRUE(take_diagnostic_entries().empty());
        SurfaceInputTest::TearDown();
    }

    static int32_t made(int32_t p) {
        stamp_new_object(p);
        return p;
    }
    static int32_t arc() { return made(test::add_view_arc(0x00AA00, 150, 130, 40, 30, 0, 360, 0)); }
    static int32_t bezier() {
        return made(test::add_view_bezier(0x0000AA, {150, 100}, {180, 60}, {220, 140}, {260, 100}));
    }
    // The points travel through the store's shared buffer, so both the buffer and point_count must
    // be set before add_view_polygon(). The fifth point repeats the first and closes the
    // rectangle.
    static int32_t polygon() {
        const TPointD pts[] = {{100, 100}, {200, 100}, {200, 160}, {100, 160}, {100, 100}};
        int i = 0;
        for (const TPointD& p : pts) {
            store.point_buffer_x[size_t(i)] = p.x;
            store.point_buffer_y[size_t(i)] = p.y;
            ++i;
        }
        store.point_count = uint16_t(i);
        return made(test::add_view_polygon());
    }
    static void set_style(int32_t p, int8_t style) {
        // A record type without a hatch_name is left unchanged, with no error. Only the code is
        // written: for a hatched code, -101 and below, the caller sets the hatch name itself.
        visit_record(p, [style](auto& r) {
            if constexpr (requires { r.hatch_name; }) r.line_style = style;
        });
    }

    // "Information..." on p; `act` works the dialog that opens.
    bool information(int32_t p, const std::function<void(QWidget*)>& act) {
        state.selection.first_picked_pos = p;
        bool shown = false;
        QTimer timer;
        timer.setSingleShot(true);
        // Information1Click() blocks in the dialog's own event loop, so the callback has to be
        // queued beforehand; the zero timer fires once that loop runs.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* d = QApplication::activeModalWidget();
            // Without a dialog `shown` stays false, and the caller's ASSERT_TRUE fails.
            if (!d) return;
            shown = true;
            act(d);
            // `act` may have closed the dialog with OK already. If it is still up it is rejected
            // here, since otherwise the modal loop would not return.
            if (QApplication::activeModalWidget() == d) static_cast<QDialog*>(d)->reject();
        });
        timer.start(0);
        Information1Click();
        timer.stop();
        return shown;
    }
    template <class T = QWidget>
    static T* child(QWidget* d, const char* name) {
        T* w = d->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void ok(QWidget* d) { child<QPushButton>(d, "BitBtn1")->click(); }
};

TEST_F(FillSectionTest, HatchModeWithoutTheHatchButtonTakesTheCurrentPattern) {
    ASSERT_NE(hatch_patterns.hatch_pattern, nullptr);
    const std::string current = hatch_patterns.hatch_pattern->Name;
    ASSERT_FALSE(current.empty());
    // As in a session where nothing has asked for the current hatch yet.
    hatch_patterns.hatch_pattern_loaded = 0;
    // An outline and a plain fill, in an arc and a polygon.
    for (const bool filled : {false, true})
        for (int32_t (*make)() : {&FillSectionTest::arc, &FillSectionTest::polygon}) {
            SCOPED_TRACE(filled);
            const int32_t p = make();
            if (filled) set_style(p, -5);
            ASSERT_TRUE(information(p, [](QWidget* d) {
                // The combo box index is the fill mode's enum value. Nothing else in the dialog is
                // touched, so the pattern must come from the current one.
                child<QComboBox>(d, "ComboBox1")->setCurrentIndex(int(fill_hatch));
                ok(d);
            }));
            EXPECT_LE(get_object_line_style(p), -101);
            EXPECT_EQ(get_shape_hatch(p), current);
            // Clears the flag again so that the next shape starts from the same state, whatever
            // this dialog loaded.
            hatch_patterns.hatch_pattern_loaded = 0;
        }
}

TEST_F(FillSectionTest, SwitchingToAnOutlineMakesTheShapeOpaque) {
    for (const int8_t style : {int8_t(-5), int8_t(-103)}) {
        SCOPED_TRACE(int(style));
        const int32_t p = arc();
        set_style(p, style);
        if (style <= -101) set_shape_hatch(p, "Windows-Standard 1");
        // Starts from a non-zero value, so the 0 expected below can only come from the switch to
        // an outline.
        set_shape_transparency(p, 128);
        ASSERT_TRUE(information(p, [](QWidget* d) {
            child<QComboBox>(d, "ComboBox1")->setCurrentIndex(int(fill_none));
            ok(d);
        }));
        EXPECT_GT(get_object_line_style(p), 0);
        EXPECT_EQ(get_shape_transparency(p), 0);
        EXPECT_EQ(get_shape_hatch(p), "");
    }
}

TEST_F(FillSectionTest, BezierStyleCodesShowTheirOutlineStyle) {
    struct Case {
        int8_t code;
        int index;  // in the line-style list; -1 none
    };
    // The index is the outline style less one. Codes -86 to -99 give 100 + code, so -86 is style
    // 14 at index 13; codes below -100 give -100 - code, so -103 is style 3 at index 2; -5 is
    // simply negated.
    const Case cases[] = {
        {3, 2}, {-5, 4}, {-83, -1}, {-84, -1}, {-85, -1}, {-86, 13}, {-90, 9}, {-99, 0}, {-100, -1}, {-103, 2}, {-110, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        const int32_t p = bezier();
        set_style(p, c.code);
        if (c.code <= -101) set_shape_hatch(p, "Windows-Standard 1");
        // Makes sure the code reached the record, as set_style() can pass over one silently.
        ASSERT_EQ(get_object_line_style(p), c.code);
        ASSERT_TRUE(information(p, [&](QWidget* d) {
            auto* list = child<QComboBox>(d, "LinienStilBox");
            // Entries past the list's end show nothing either.
            const int expected = c.index < list->count() ? c.index : -1;
            EXPECT_EQ(list->currentIndex(), expected);
        }));
    }
    EXPECT_EQ(outline_style_of_code(-86), 14);
    EXPECT_EQ(outline_style_of_code(-99), 1);
    EXPECT_EQ(outline_style_of_code(-5), 5);
    EXPECT_EQ(outline_style_of_code(-103), 3);
    EXPECT_EQ(outline_style_of_code(7), 7);
}

TEST_F(FillSectionTest, OpeningSetsTheMainWindowsTransparencyField) {
    auto* field = window->findChild<TFSpinEdit*>("SpinEdit3");
    ASSERT_NE(field, nullptr);
    struct Case {
        uint8_t byte;
        int percent;
    };
    // Byte 0 is opaque and stands apart: among the others the smaller byte is the more
    // transparent, 128 showing 50 and 1 showing 100.
    for (const Case& c : {Case{128, 50}, Case{0, 0}, Case{1, 100}}) {
        SCOPED_TRACE(int(c.byte));
        const int32_t p = polygon();
        set_style(p, -5);
        set_shape_transparency(p, c.byte);
        // 37 is none of the expected values, so a field that opening leaves alone fails the check.
        field->setText("37");
        ASSERT_TRUE(information(p, [&](QWidget*) { EXPECT_EQ(field->text().toInt(), c.percent) << field->text().toStdString(); }));
    }
}

}  // namespace
