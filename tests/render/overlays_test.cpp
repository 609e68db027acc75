#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QImage>

#include "model/edits/creators.h"
#include "model/settings/list_helpers.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/qt_canvas.h"
#include "render/overlays.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

constexpr int W = 200, H = 150;

// The two pictures of a surface, as the main window keeps them.
class OverlaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        settings = SettingsStore{};
        services = Services{};
        list_helpers.decimal_separator = '.';
        back.fill(Qt::white);
        shown.fill(Qt::white);
        {
            // Something to draw over, so that XOR and NOT have more than white to undo.
            QPainter p(&shown);
            p.fillRect(QRect(20, 20, 80, 60), QColor(10, 120, 200));
            p.fillRect(QRect(110, 40, 50, 90), Qt::black);
        }
        back_canvas = std::make_unique<QtCanvas>(back, DrawTarget::back_buffer);
        surface_canvas = std::make_unique<QtCanvas>(shown, DrawTarget::surface);
        overlay_targets = OverlayTargets{};
        overlay_targets.surface = surface_canvas.get();
        overlay_targets.back_buffer = back_canvas.get();
        services.copy_back_buffer_to_surface = [this] {
            ++copies;
            QPainter& p = surface_canvas->painter();
            p.save();
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, back);
            p.restore();
        };
        services.surface_size = [] { return SurfaceSize{W, H}; };
        state.view.zoom_factor = 1.0;
        state.view.view_origin = {0, 0};
        state.view.draw_to_back_buffer = 0;
    }
    void TearDown() override {
        overlay_targets = OverlayTargets{};
        services = Services{};
    }

    QRgb at(int x, int y) const { return shown.pixel(x, y); }
    bool black_at(int x, int y) const { return (at(x, y) & 0xFFFFFF) == 0; }

    QImage back{W, H, QImage::Format_RGB32};
    QImage shown{W, H, QImage::Format_RGB32};
    std::unique_ptr<QtCanvas> back_canvas, surface_canvas;
    int copies = 0;
};

TEST_F(OverlaysTest, CrosshairDrawnTwiceLeavesTheSurfaceAsItWas) {
    for (const uint8_t mode : {uint8_t(0), uint8_t(1)}) {
        state.display.crosshair_mode = mode;
        const QImage before = shown.copy();
        draw_xor_crosshair(60.4, 49.6);
        EXPECT_NE(shown, before) << "mode " << int(mode);
        draw_xor_crosshair(60.4, 49.6);
        EXPECT_EQ(shown, before) << "mode " << int(mode);
    }
    // Aqua XOR white is red: the small cross reaches 5 left and 5 right of (60, 50).
    state.display.crosshair_mode = 0;
    state.display.crosshair_colour_choice = 0;
    draw_xor_crosshair(150, 10);
    EXPECT_EQ(at(145, 10) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(at(155, 10) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(at(156, 10) & 0xFFFFFF, 0xFFFFFFu);
    // The rubber bands that follow draw in XOR with the drawing colour.
    EXPECT_EQ(surface_canvas->pen_mode(), PenMode::xor_pen);
    EXPECT_EQ(surface_canvas->brush_style(), BrushStyle::clear);
}

TEST_F(OverlaysTest, CrosshairRightAfterADialogIsNotDrawnAndForgotten) {
    state.tool.dialog_just_closed = 1;
    state.view.crosshair_pos = {30, 30};
    const QImage before = shown.copy();
    draw_xor_crosshair(30, 30);
    EXPECT_EQ(shown, before);
    EXPECT_EQ(state.view.crosshair_pos.x, -1);
    EXPECT_EQ(state.view.crosshair_pos.y, -1);
}

TEST_F(OverlaysTest, SelectionFrameIsErasedExactlyWithAndWithoutTheBackBuffer) {
    state.selection.selection_box = TBox{30, 25, 150, 110};
    const QImage before = shown.copy();
    draw_selection_frame();
    const QImage framed = shown.copy();
    EXPECT_NE(framed, before);
    EXPECT_EQ(state.selection.selection_frame_shown, 1);
    draw_selection_frame();  // shown already: nothing
    EXPECT_EQ(shown, framed);
    erase_selection_frame();
    EXPECT_EQ(shown, before);
    EXPECT_EQ(state.selection.selection_frame_shown, 0);

    // With the back buffer the erase is a copy of it.
    state.view.draw_to_back_buffer = 1;
    back_canvas.reset();
    back = before.copy();
    back_canvas = std::make_unique<QtCanvas>(back, DrawTarget::back_buffer);
    overlay_targets.back_buffer = back_canvas.get();
    draw_selection_frame();
    EXPECT_NE(shown, before);
    erase_selection_frame();
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(shown, before);
}

TEST_F(OverlaysTest, SelectionFrameHandlesFollowTheBoxShape) {
    // A point: no handles at all (the flag is set all the same).
    state.selection.selection_box = TBox{50, 50, 50, 50};
    const QImage before = shown.copy();
    draw_selection_frame();
    EXPECT_EQ(shown, before);
    EXPECT_EQ(state.selection.selection_frame_shown, 1);
    state.selection.selection_frame_shown = 0;

    // A horizontal line: the left and right side handles only (7 × 7 outlines
    // about (x, my)); no corner handle, no centre cross.
    shown.fill(Qt::white);
    state.selection.selection_box = TBox{40, 60, 120, 60};
    draw_selection_frame();
    EXPECT_TRUE(black_at(37, 57));   // outline of the left handle
    EXPECT_TRUE(black_at(123, 63));  // outline of the right handle
    EXPECT_FALSE(black_at(80, 60));  // no centre cross
    EXPECT_FALSE(black_at(80, 57));  // no top handle
    state.selection.selection_frame_shown = 0;

    // While the layer moves: one rectangle three pixels wide, no handles.
    shown.fill(Qt::white);
    state.layers.layer_move_mode = 1;
    state.selection.selection_box = TBox{40, 40, 120, 100};
    draw_selection_frame();
    EXPECT_TRUE(black_at(80, 39));
    EXPECT_FALSE(black_at(80, 70));
}

TEST_F(OverlaysTest, GridNeedsMoreThanFivePixelsAndKeepsItsAngle) {
    state.snap.grid_origin_x = 0;
    state.snap.grid_origin_y = 0;
    state.snap.grid_spacing_x = state.snap.grid_spacing_y = 5.0;
    shown.fill(Qt::white);
    const QImage white = shown.copy();
    draw_grid();
    EXPECT_EQ(shown, white);

    state.snap.grid_spacing_x = state.snap.grid_spacing_y = 5.01;
    draw_grid();
    EXPECT_TRUE(black_at(5, 5));
    EXPECT_TRUE(black_at(10, 10));
    // The dot at 0 lies on the edge and is left out.
    EXPECT_FALSE(black_at(0, 5));
    EXPECT_EQ(surface_canvas->pen_mode(), PenMode::black);

    for (const float angle : {180.0f, -100.0f, 95.0f}) {
        shown.fill(Qt::white);
        state.snap.grid_spacing_x = state.snap.grid_spacing_y = 20;
        state.snap.grid_origin_x = 100;
        state.snap.grid_origin_y = 75;
        state.snap.grid_angle = angle;
        draw_grid();
        EXPECT_EQ(state.snap.grid_angle, angle);
        EXPECT_TRUE(black_at(100, 75)) << angle;  // the origin is a dot at every angle
        EXPECT_NE(shown, white);
    }
}

TEST_F(OverlaysTest, GridFarFromTheViewDrawsQuickly) {
    // The grid origin 800000 pixels away: the loops skip what cannot show
    // instead of walking every row and column in between.
    state.snap.grid_spacing_x = state.snap.grid_spacing_y = 5.5;
    state.snap.grid_origin_x = -800000;
    state.snap.grid_origin_y = 800000;
    for (const float angle : {0.0f, 30.0f, -89.0f, 90.0f}) {
        shown.fill(Qt::white);
        state.snap.grid_angle = angle;
        draw_grid();
    }
    shown.fill(Qt::white);
    state.snap.grid_angle = 0;
    draw_grid();
    int dots = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) dots += black_at(x, y) ? 1 : 0;
    EXPECT_GT(dots, 500);
}

TEST_F(OverlaysTest, GripSquaresAreNineByNineAndEraseToWhite) {
    state.selection.grip_count = 0;
    draw_grip_marks();
    EXPECT_EQ(state.selection.grip_marks_shown, 1);
    state.selection.grip_marks_shown = 0;

    shown.fill(Qt::white);
    state.view.zoom_factor = 2;
    state.view.view_origin = {100, 40};
    state.selection.grip_count = 1;
    state.selection.grip_points = {{90, 40}};  // drawing units / zoom: pixel (40, 20)
    draw_grip_marks();
    EXPECT_TRUE(black_at(36, 16));
    EXPECT_TRUE(black_at(44, 24));
    EXPECT_FALSE(black_at(45, 24));
    EXPECT_FALSE(black_at(35, 20));
    draw_grip_marks();  // shown already, no back buffer: nothing more
    erase_grip_marks();
    EXPECT_EQ(shown, [] {
        QImage white(W, H, QImage::Format_RGB32);
        white.fill(Qt::white);
        return white;
    }());
    EXPECT_EQ(state.selection.grip_marks_shown, 0);
}

TEST_F(OverlaysTest, ReferencePointMarkerIsItsOwnEraser) {
    state.display.show_reference_point = 1;
    state.tool.last_point = {70, 70};
    const QImage before = shown.copy();
    draw_reference_point_marker();
    EXPECT_NE(shown, before);
    draw_reference_point_marker();
    EXPECT_EQ(shown, before);
    state.display.show_reference_point = 0;
    draw_reference_point_marker();
    EXPECT_EQ(shown, before);
}

TEST_F(OverlaysTest, RulerStepsPerUnit) {
    state.sheet.drawing_scale = 1;
    settings.rulers_at_scale = 1;
    // Metric: 0.0001 / z of exactly 3 pixels takes one step of ten.
    state.sheet.display_unit = 1;
    state.sheet.display_unit_factor = 1;
    state.view.zoom_factor = 0.0001 / 3;
    RulerSteps s = compute_ruler_steps(current_view());
    EXPECT_NEAR(s.minor, 30, 1e-9);
    EXPECT_NEAR(s.mid, 150, 1e-9);
    EXPECT_NEAR(s.label, 300, 1e-9);
    EXPECT_NEAR(s.value_step, 0.01, 1e-12);

    // At scale the zoom counts real millimetres.
    state.view.zoom_factor = 0.1;
    state.sheet.drawing_scale = 100;
    state.sheet.display_unit = 3;
    state.sheet.display_unit_factor = 0.001;
    s = compute_ruler_steps(current_view());
    EXPECT_NEAR(s.minor, 10, 1e-9);  // 10 mm of the sheet per minor tick
    EXPECT_NEAR(s.value_step, 1, 1e-12);

    // Feet as decimals: a foot is 304.8 mm.
    state.sheet.drawing_scale = 1;
    state.view.zoom_factor = 1;
    state.sheet.display_unit = 6;
    state.dimension.current_dimension_settings.decimal_imperial = 1;
    s = compute_ruler_steps(current_view());
    EXPECT_GE(s.minor, 2);
    // 100 ft at scale 1 are 30480 mm of the sheet.
    EXPECT_NEAR(s.label / s.value_step, 304.8, 1e-9);

    // Fractions of a yard.
    state.sheet.display_unit = 7;
    state.dimension.current_dimension_settings.decimal_imperial = 0;
    s = compute_ruler_steps(current_view());
    EXPECT_NEAR(s.label / s.value_step, 914.4, 1e-6);
    EXPECT_GE(s.label, 36);
}

TEST_F(OverlaysTest, RulerLabelsOfZeroAndOfTheLeftRuler) {
    state.sheet.display_unit = 3;
    RulerSteps metric;
    metric.value_step = 1;
    EXPECT_EQ(ruler_label_text(0, metric, false), "0");
    EXPECT_EQ(ruler_label_text(0, metric, true), "0");
    EXPECT_EQ(ruler_label_text(10, metric, true), "-10");
    EXPECT_EQ(ruler_label_text(-10, metric, true), "10");
    metric.value_step = 0.1;
    EXPECT_EQ(ruler_label_text(0.30000000000000004, metric, false), "0.3");
}

TEST_F(OverlaysTest, RulersPaintTheirPicturesAndNotWhileBusy) {
    QImage top(300 + 26, 26, QImage::Format_RGB32);
    QImage left(26, 200, QImage::Format_RGB32);
    top.fill(Qt::white);
    left.fill(Qt::white);
    overlay_targets.ruler_top = &top;
    overlay_targets.ruler_left = &left;
    overlay_targets.ruler_top_origin = 26;
    int changed = 0;
    overlay_targets.rulers_changed = [&] { ++changed; };
    state.sheet.display_unit = 1;
    state.sheet.display_unit_factor = 1;
    state.sheet.display_unit_name = "mm";
    state.sheet.drawing_scale = 1;
    state.view.zoom_factor = 0.25;

    state.ops.operation_busy = 1;
    draw_rulers();
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(top.pixel(100, 5), qRgb(255, 255, 255));

    state.ops.operation_busy = 0;
    draw_rulers();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(top.pixel(100, 5), qRgb(238, 255, 255));
    EXPECT_EQ(left.pixel(1, 100), qRgb(238, 255, 255));
    EXPECT_GT(state.view.ruler_minor_step, 3);
    // A label tick at drawing x 0: 12 pixels long at the ruler's foot.
    EXPECT_EQ(top.pixel(26, 25) & 0xFFFFFF, 0u);
    EXPECT_EQ(top.pixel(26, 14) & 0xFFFFFF, 0u);
}

TEST_F(OverlaysTest, StatusLineWithAnEmptyFirstFieldBeginsWithFiveBlanks) {
    std::string text;
    overlay_targets.set_status_text = [&](const std::string& t) { text = t; };
    state.display.coordinate_display = 1;
    status_line_hooks.format_status_absolute_position = [] {
        state.window.status_fields[1] = "x: 12,5";
        state.window.status_fields[4] = std::string(status_field_chars + 10, 'y');
    };
    refresh_status_line(0);
    status_line_hooks = StatusLineHooks{};
    EXPECT_EQ(text.substr(0, 12), "     x: 12,5");
    // A field longer than its room is cut at it.
    EXPECT_EQ(text.size(), 2 + 3 + 7 + 3 + 3 + 3 + size_t(status_field_chars));

    // Nothing shown: the status line stays as it was.
    text = "kept";
    state.display.coordinate_display = 0;
    state.display.show_sizes = 0;
    refresh_status_line(0);
    EXPECT_EQ(text, "kept");
}

TEST_F(OverlaysTest, DisplayableObjectsByLayerUndoStepAndSwitch) {
    store.undo_step_current = 1;
    state.layers.current_layer = 1;
    state.layers.current_sub_layer = 1;
    state.layers.layer_active_sub_layer[1] = 1;
    state.layers.layer_active_sub_layer[2] = 1;
    const int32_t line = test::add_view_line(0, 0, 0, 10, 10);
    stamp_new_object(line);
    state.layers.current_layer = 2;
    const int32_t other = test::add_view_line(0, 0, 0, 10, 10);
    stamp_new_object(other);
    state.layers.current_layer = 1;

    EXPECT_TRUE(is_object_displayable(line));
    EXPECT_FALSE(is_object_displayable(other));  // another layer, display mode 0
    state.layers.layer_display_mode = 2;
    EXPECT_FALSE(is_object_displayable(other));
    state.layers.layer_visible[2] = 1;
    EXPECT_TRUE(is_object_displayable(other));
    state.display.show_lines = 0;
    EXPECT_FALSE(is_object_displayable(line));
    state.display.show_lines = 1;
    store.undo_step_current = 0;
    EXPECT_FALSE(is_object_displayable(line));
    EXPECT_FALSE(is_object_displayable(0));
    EXPECT_FALSE(is_object_displayable(99));
}

}  // namespace
