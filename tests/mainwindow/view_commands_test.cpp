// The view commands on the started window: the wheel and the scroll bars
// carry a construction in progress along, scrolling repaints only the
// uncovered strip yet shows what a full redraw shows, the zoom and sheet-view
// menu items, and the print commands writing a PDF file.

#include <gtest/gtest.h>

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cmath>

#include "mainwindow/tool_dispatch.h"
#include "mainwindow/view_commands.h"
#include "model/edits/creators.h"
#include "model/settings/settings.h"
#include "model/store/accessors.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/ini_file.h"
#include "render/printing.h"
#include "render/view.h"
#include "surface_input_fixture.h"
#include "view_lines.h"

using namespace zk;

namespace {

// Drives the started window through wheel events, scroll bars and menu actions, then checks the
// view state, the pixels of the drawing surface and the printed files. The fixture switches off
// snapping and the angle grid, so a click stands for exactly the pixel it names, and it replaces
// the clock, so time passes between wheel turns just when a test advances it. The tests share the
// globals state, store and settings with the window. A test that writes the zoom or origin
// directly must bring the scroll bars into line before using them.
class ViewCommandsTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        view_commands = ViewCommandsState{};
        ASSERT_NE(start(), nullptr);
        zf = window->Zeichenflaeche;
        // The tests click and draw at pixels up to 400 across and more, which have to lie on the
        // surface.
        ASSERT_GT(zf->width(), 400);
        state.window.main_window_active = 1;
        state.tool.dialog_just_closed = 0;
        state.snap.snap_to_grid = 0;
        state.snap.snap_end_points = state.snap.snap_mid_points = state.snap.snap_quadrant_points = 0;
        state.snap.snap_line_intersections = state.snap.snap_line_circle_intersections = state.snap.snap_circle_intersections = 0;
        state.snap.snap_nearest_on_edge = 0;
        settings.angle_grid_on = false;
        set_scripted_clock(now);
    }
    void TearDown() override {
        // The real clock goes back in place before the base class takes the window down.
        release_clock();
        view_commands = ViewCommandsState{};
        printing = PrintingState{};
        SurfaceInputTest::TearDown();
    }

    // Moves the cursor and gives the event the same position, so both sources of the pointer
    // position agree. sendEvent() delivers at once, so the new zoom can be read on return. A delta
    // of 120 is one notch of a usual wheel.
    void wheel(QPoint p, int delta) {
        QCursor::setPos(zf->mapToGlobal(p));
        QWheelEvent e(QPointF(p), QPointF(zf->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(zf, &e);
    }
    // Converts with the zoom and origin valid at the moment of the call; the same pixel gives
    // another drawing point after a zoom or scroll.
    static TPointD drawing(TPointD view_px) { return view_to_drawing(view_px); }
    // A missing action ends just this helper, not the calling test, which goes on with the state
    // unchanged.
    void trigger(const char* name) {
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }

    static constexpr int64_t now = 1000;
};

TEST_F(ViewCommandsTest, WheelAndScrollBarsKeepAConstructionOnItsDrawingPoints) {
    trigger("Werkzeug_Linie");
    click({200, 150});
    // construction_point() is in view pixels, which change with the view. The drawing point is
    // kept instead, and each later check converts the current pixels back to compare with it.
    const TPointD first = drawing(construction_point(1));
    const double zoom = state.view.zoom_factor;

    // The wheel zooms in by 2 at the pointer.
    advance_scripted_clock(10);
    wheel({300, 200}, 120);
    // A smaller factor shows the drawing larger, so zooming in by 2 halves it.
    EXPECT_NEAR(state.view.zoom_factor, zoom / 2, zoom * 1e-6);
    EXPECT_NEAR(drawing(construction_point(1)).x, first.x, 1e-6);
    EXPECT_NEAR(drawing(construction_point(1)).y, first.y, 1e-6);
    // A second turn within 5 ms is dropped, one later is not.
    advance_scripted_clock(3);
    wheel({300, 200}, 120);
    EXPECT_NEAR(state.view.zoom_factor, zoom / 2, zoom * 1e-6);
    advance_scripted_clock(10);
    // This turn comes 13 ms after the last one that counted. Turned the other way it doubles zoom
    // / 2 back to zoom; had the dropped turn counted, the result would be half of that.
    wheel({300, 200}, -120);
    EXPECT_NEAR(state.view.zoom_factor, zoom, zoom * 1e-6);
    EXPECT_NEAR(drawing(construction_point(1)).x, first.x, 1e-6);

    // Both scroll bars move the view to their whole-unit positions (a zoom at
    // the pointer may have left a fraction); the point stays where it was drawn.
    const int ox = window->hscrollbar->value(), oy = window->vscrollbar->value();
    window->hscrollbar->setValue(ox + 37);
    EXPECT_EQ(state.view.view_origin.x, ox + 37);
    window->vscrollbar->setValue(oy - 23);
    EXPECT_EQ(state.view.view_origin.y, oy - 23);
    EXPECT_NEAR(drawing(construction_point(1)).x, first.x, 1e-6);
    EXPECT_NEAR(drawing(construction_point(1)).y, first.y, 1e-6);

    // The line that ends the construction starts there.
    const int32_t before = store.object_count;
    click({400, 300});
    // Fatal, because the lines below read the newest object, whose number equals object_count.
    ASSERT_EQ(store.object_count, before + 1);
    double x1, y1, x2, y2;
    ASSERT_TRUE(get_line_points(store.object_count, x1, y1, x2, y2));
    EXPECT_NEAR(x1, first.x, 1e-6);
    EXPECT_NEAR(y1, first.y, 1e-6);
    // The second end is compared within one drawing unit, while the start carried through zooms
    // and scrolls must match to 1e-6.
    EXPECT_NEAR(x2, drawing({400, 300}).x, 1);
}

TEST_F(ViewCommandsTest, ScrollingShowsWhatAFullRedrawShows) {
    store.undo_step_current = 1;
    for (int i = 0; i < 12; ++i) {
        // The lines slant, cross and differ in green, so a strip moved by the wrong amount shows
        // up as differing pixels. For i = 11 the line runs from 540,100 to 180,410 with green 220.
        const int32_t p = test::add_view_line(rgb(200, 20 * i, 0), 100 + 40 * i, 100, 400 - 20 * i, 300 + 10 * i);
        stamp_new_object(p);
    }
    state.view.zoom_factor = 0.5;
    state.view.view_origin = {0, 0};
    // The loop below adds its steps to the values of the scroll bars, which must first match the
    // zoom and origin written directly above.
    sync_scroll_bars();
    // Each pair holds show_hatches and draw_to_back_buffer in that order; {1, 1} is the case with
    // hatches shown, where scrolling redraws everything.
    for (auto [hatches, back_buffer] : {std::pair<uint8_t, uint8_t>{0, 1}, {0, 0}, {1, 1}}) {
        SCOPED_TRACE(hatches ? "full redraw" : back_buffer ? "strip repaint, fast" : "strip repaint, slow");
        state.display.show_hatches = hatches;
        state.view.draw_to_back_buffer = back_buffer;
        // Starts each case from a complete picture, since a strip repaint reuses what is already
        // on the surface.
        window->Figurzeichnen();
        // One step in each direction, so the uncovered strip lies once at each edge of the
        // surface.
        for (auto [dx, dy] : {std::pair{20, 0}, {-8, 0}, {0, 15}, {0, -3}}) {
            if (dx) window->hscrollbar->setValue(window->hscrollbar->value() + dx);
            if (dy) window->vscrollbar->setValue(window->vscrollbar->value() + dy);
            const QImage scrolled = surface();
            // Drawn after the scrolled picture has been taken and with the same view. It also
            // gives the next step a complete picture to start from.
            window->Figurzeichnen();
            const QImage full = surface();
            // Starts empty and grows to the rectangle around all differing pixels, so a failure
            // tells where the strip went wrong.
            QRect diff;
            for (int y = 0; y < full.height(); ++y)
                for (int x = 0; x < full.width(); ++x)
                    if (full.pixel(x, y) != scrolled.pixel(x, y)) diff |= QRect(x, y, 1, 1);
            EXPECT_TRUE(diff.isEmpty()) << dx << "," << dy << ": " << diff.x() << "," << diff.y() << " "
                                        << diff.width() << "x" << diff.height();
        }
    }
}

TEST_F(ViewCommandsTest, ZoomAndSheetViewCommands) {
    const double zoom = state.view.zoom_factor;
    trigger("Vergrern1");
    EXPECT_NEAR(state.view.zoom_factor, zoom / 1.414, zoom * 1e-6);
    trigger("Verkleinern1");
    EXPECT_NEAR(state.view.zoom_factor, zoom, zoom * 1e-3);
    // On an empty drawing the commands that show everything show the sheet.
    trigger("Vergrern1");
    // The zoom in just before moves the factor away from the start value; without it a command
    // that did nothing would pass.
    trigger("Alleszeigen2");
    EXPECT_NEAR(state.view.zoom_factor, zoom, zoom * 1e-3);
    trigger("Vergrern1");
    trigger("AllesZeigen1");
    EXPECT_NEAR(state.view.zoom_factor, zoom, zoom * 1e-3);

    // The start state is read, not assumed, so the checks hold whichever view the window opens
    // with.
    const bool on = state.view.sheet_view_on;
    trigger("Layoutansicht1");
    EXPECT_EQ(state.view.sheet_view_on, on ? 0 : 1);
    // The whole-sheet item follows the sheet view and the whole-drawing item its opposite:
    // starting from off, the first becomes enabled and the second disabled.
    EXPECT_EQ(window->action("GesamtesBlatt1")->isEnabled(), !on);
    EXPECT_EQ(window->action("GesamteZeichnung2")->isEnabled(), on);
    trigger("Layoutansicht1");
    EXPECT_EQ(state.view.sheet_view_on, on ? 1 : 0);
    trigger("Normalansicht1");
    EXPECT_EQ(state.view.sheet_view_on, 0);
    EXPECT_FALSE(window->action("GesamtesBlatt1")->isEnabled());
    EXPECT_TRUE(window->action("Normalansicht1")->isChecked());

    trigger("AlternativeDruckroutineeinschalten1");
    EXPECT_EQ(state.settings.print_mode, 1);
    // Opens the settings file anew, so the command must have written the value already; the
    // default of 0 cannot pass for the expected 1.
    EXPECT_EQ(IniFile(get_ini_file_name()).read_integer("Drucken", "Funktion", 0), 1);
    trigger("AlternativeDruckroutineeinschalten1");
    EXPECT_EQ(state.settings.print_mode, 0);
}

TEST_F(ViewCommandsTest, ThePrintCommandsWriteAllPagesIntoOnePdf) {
    // In the file menu below the save commands, above the end of the program.
    const QList<QAction*> items = window->Datei1->actions();
    const auto at = [&](const char* name) { return items.indexOf(window->action(name)); };
    EXPECT_LT(at("Speichern1"), at("Drucken1"));
    // These three items must follow one another directly; for the save and exit items the order is
    // enough.
    EXPECT_EQ(at("Drucken1") + 1, at("Angepastdrucken1"));
    EXPECT_EQ(at("Drucken1") + 2, at("DruckerInstallation1"));
    EXPECT_LT(at("DruckerInstallation1"), at("Beenden1"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    store.undo_step_current = 1;
    state.sheet.sheet_width = 500;
    state.sheet.sheet_height = 350;
    // Runs from 10 units inside one corner of the 500 by 350 sheet to 10 units inside the opposite
    // one, so the content covers nearly the whole sheet.
    const int32_t p = test::add_view_line(0, state.sheet.sheet_origin_x + 10.0, state.sheet.sheet_origin_y + 10.0,
                                      state.sheet.sheet_origin_x + 490.0, state.sheet.sheet_origin_y + 340.0);
    stamp_new_object(p);
    // Asks the external program pdfinfo and reads the number after the six characters of "Pages:".
    // Without such a line, as when the program or the file is missing, the result is -1 and
    // matches no expected count.
    const auto pages = [](const QString& f) {
        QProcess p;
        p.start("pdfinfo", {f});
        p.waitForFinished(60000);
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
            if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
        return -1;
    };
    script_message_answers({MessageResult::Yes});
    // Queued before the commands run, since they ask while trigger() is still working. The answers
    // are used in order: the first file for printing to scale, the second for the fitted print.
    script_print_answers({{true, false, dir.filePath("scale.pdf").toStdString()},
                          {true, false, dir.filePath("fitted.pdf").toStdString()}});
    trigger("Drucken1");
    EXPECT_EQ(pages(dir.filePath("scale.pdf")), 4);
    trigger("Angepastdrucken1");
    EXPECT_EQ(pages(dir.filePath("fitted.pdf")), 1);
    // One entry for each print command, both false because nothing is selected.
    EXPECT_EQ(take_print_requests(), (std::vector<bool>{false, false})) << "no selection range without a selection";
    EXPECT_EQ(state.ops.printing_active, 0);
    // The job of a drawing never saved carries the new drawing's caption once.
    EXPECT_EQ(program_printer().docName(), "Zelkora - <Neue Zeichnung>");
    EXPECT_EQ(print_job_name(""), "Zelkora - <Neue Zeichnung>");
    // A saved drawing gives its file name with the extension but without the folders.
    EXPECT_EQ(print_job_name("/home/anna/Pläne/Erdgeschoss.zkz"), "Erdgeschoss.zkz");
}

// Zooming in and out with the pointer held still keeps the drawing point
// under the pointer on its pixel: the line through it stays under it.
TEST_F(ViewCommandsTest, TheWheelKeepsThePointUnderThePointerFixed) {
    const QPoint pointer{307, 211};
    // Taken before the first zoom; each later position is compared with this point, so small
    // shifts cannot add up unnoticed.
    const TPointD under = drawing({double(pointer.x()), double(pointer.y())});
    begin_undo_step();
    // A vertical line through the pointer, 400 pixels long at the start.
    const int32_t p = test::add_view_line(rgb(255, 0, 0), pointer.x(), pointer.y() - 200, pointer.x(), pointer.y() + 200);
    stamp_new_object(p);
    window->Figurzeichnen();
    // Reads the current surface at each call. The mask drops the alpha byte, so everything but
    // pure white counts as drawn.
    const auto inked_at_pointer = [&] {
        const QImage& shown = zf->surface_image();
        return (shown.pixel(pointer) & 0xFFFFFF) != 0xFFFFFF;
    };
    // Makes sure the line is under the pointer before the first turn, or the checks in the loop
    // would mean nothing.
    ASSERT_TRUE(inked_at_pointer());
    // Three turns in, four out and one in. With a factor of 2 per turn the 400 pixel line is down
    // to 200 pixels at the furthest point out, which still covers the pointer.
    for (int delta : {120, 120, 120, -120, -120, -120, -120, 120}) {
        // Longer than the 5 ms within which a turn is dropped; a dropped turn would leave the view
        // still and pass without testing anything.
        advance_scripted_clock(10);
        wheel(pointer, delta);
        const TPointD at = drawing({double(pointer.x()), double(pointer.y())});
        EXPECT_NEAR(at.x, under.x, 1e-6) << delta;
        EXPECT_NEAR(at.y, under.y, 1e-6) << delta;
        EXPECT_TRUE(inked_at_pointer()) << delta;
    }
}

}  // namespace
