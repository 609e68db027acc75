#include <gtest/gtest.h>

#include <limits>

#include <QImage>

#include "annotation/dimension_evaluation.h"
#include "model/edits/creators.h"
#include "model/settings/list_helpers.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/qt_canvas.h"
#include "render/dimension_drawing.h"
#include "render/renderer.h"
#include "render_pass.h"
#include "test_support.h"
#include "view_lines.h"

namespace zk {
namespace {

constexpr TColor blue = rgb(0, 0, 255);
constexpr TColor white = rgb(255, 255, 255);

class DimensionTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        saved_separator_ = list_helpers.decimal_separator;
        saved_show_edited_ = settings.show_edited_dimensions;
        list_helpers.decimal_separator = ',';
        settings.show_edited_dimensions = true;
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
        state.sheet.drawing_scale = 1;
        state.dimension.current_dimension_settings = TCurrentDimensionSettings{};
    }
    void TearDown() override {
        list_helpers.decimal_separator = saved_separator_;
        settings.show_edited_dimensions = saved_show_edited_;
        services.evaluate_dimension = nullptr;
    }

    // A dimension made with the settings in force; points in drawing units (zoom 1, origin 0).
    int32_t make(uint8_t kind, TPointD p1, TPointD p2, TPointD p3 = {}, TPointD p4 = {},
                 const std::string& number = {}) {
        state.tool.measure_text = number;
        const int32_t p = test::add_view_dimension(kind, blue, p1, p2, p3, p4, {0, 0});
        state.tool.measure_text.clear();
        return p;
    }

    bool evaluate(int32_t p, uint8_t& kind, double ox = 0, double oy = 0) {
        TPointD q1, q2, q3, q4;
        return evaluate_dimension(p, ox, oy, q1, q2, q3, q4, kind);
    }

    char saved_separator_ = '.';
    bool saved_show_edited_ = false;
};

// ---- evaluation and number texts

using DimensionEvaluationTest = DimensionTestBase;

struct ArchitectCase {
    double metres;
    uint8_t kind;
    const char* text;
    const char* raised;
};

TEST_F(DimensionEvaluationTest, ArchitectStyleNumbers) {
    const ArchitectCase cases[] = {
        {2.516, 2, "2,51", "5"}, {2.519, 2, "2,52", ""},   {2.50, 2, "2,50", ""},   {2.0, 2, "2,00", ""},
        {0.765, 2, "76", "5"},   {0.998, 2, "100", ""},    {0.9996, 2, "1,00", ""}, {12.346, 2, "12,34", "5"},
        {2.516, 12, "+2,51", "5"}, {0, 13, "+0", ""},       {-2.516, 2, "-2,51", "5"}, {-2.516, 12, "-2,51", "5"},
    };
    for (const ArchitectCase& c : cases) {
        state.dimension.current_dimension_settings.text_height = 4;
        EXPECT_EQ(format_architect_number(c.metres, c.kind), c.text) << c.metres;
        EXPECT_EQ(state.dimension.current_dimension_settings.upper_tolerance, c.raised) << c.metres;
        EXPECT_FLOAT_EQ(state.dimension.current_dimension_settings.tolerance_text_height, 3);
    }
}

TEST_F(DimensionEvaluationTest, EvaluationLoadsTheSnapshotAndTheLayersScale) {
    state.attributes.dimension_settings.number_format = 4;
    state.attributes.dimension_settings.radius_prefix = 1;
    state.attributes.dimension_settings.terminator_kind = 2;
    state.attributes.dimension_settings.text_height = 5;
    const int32_t p = make(2, {0, 0}, {2516, 0});  // 2516 mm on the sheet
    state.attributes.dimension_settings = TVermassOpt{};     // later changes do not reach the dimension
    state.sheet.drawing_scale = 100;
    state.layers.layer_scales[1] = 0;  // the drawing scale applies

    uint8_t kind = 0;
    state.layers.layer_scales[1] = 1;
    ASSERT_TRUE(evaluate(p, kind));
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(state.tool.measure_text, "2,51");
    EXPECT_EQ(state.dimension.current_dimension_settings.upper_tolerance, "5");
    EXPECT_EQ(state.dimension.current_dimension_settings.radius_prefix, 1);
    EXPECT_EQ(state.dimension.current_dimension_settings.terminator_kind, 2);
    EXPECT_EQ(state.sheet.display_precision, 4);
    EXPECT_DOUBLE_EQ(state.sheet.drawing_scale, 100);  // put back after the layer's scale was used

    // Not a dimension: nothing happens.
    const int32_t line = test::add_view_line(blue, 0, 0, 10, 10);
    state.tool.measure_text = "x";
    EXPECT_FALSE(evaluate(line, kind));
    EXPECT_FALSE(evaluate(0, kind));
    EXPECT_FALSE(evaluate(line + 5, kind));
    EXPECT_EQ(state.tool.measure_text, "x");
}

TEST_F(DimensionEvaluationTest, EditedNumbers) {
    state.attributes.dimension_settings.number_format = 2;
    state.sheet.display_unit = 3;
    state.sheet.display_unit_factor = 0.001;
    state.layers.layer_scales[1] = 50;
    const int32_t p = make(2, {0, 0}, {100, 0}, {}, {}, "1250");

    uint8_t kind = 0;
    ASSERT_TRUE(evaluate(p, kind));
    EXPECT_EQ(state.tool.measure_text, "62,5");
    EXPECT_EQ(state.dimension.dimension_edited_value_text, "62,5");
    EXPECT_EQ(state.dimension.dimension_stored_number, "1250");
    EXPECT_TRUE(state.dimension.dimension_has_edited_number);
    EXPECT_TRUE(state.dimension.dimension_number_edited_shown);

    // Edited numbers switched off: the measured value, except for raw callers.
    settings.show_edited_dimensions = false;
    ASSERT_TRUE(evaluate(p, kind));
    EXPECT_EQ(state.tool.measure_text, "");
    EXPECT_FALSE(state.dimension.dimension_has_edited_number);
    EXPECT_FALSE(state.dimension.dimension_number_edited_shown);
    state.dimension.dimension_raw_evaluation = 1;
    ASSERT_TRUE(evaluate(p, kind));
    EXPECT_EQ(state.tool.measure_text, "62,5");
    EXPECT_FALSE(state.dimension.dimension_number_edited_shown);
    state.dimension.dimension_raw_evaluation = 0;
    EXPECT_DOUBLE_EQ(state.sheet.drawing_scale, 1);
}

TEST_F(DimensionEvaluationTest, AnEditedNumberThatIsNoNumberCountsAsNotEdited) {
    state.attributes.dimension_settings.number_format = 4;
    state.sheet.drawing_scale = 100;
    state.layers.layer_scales[1] = 20;
    const int32_t p = make(2, {0, 0}, {100, 0}, {}, {}, "12,5 cm");
    uint8_t kind = 0;
    EXPECT_NO_THROW(EXPECT_TRUE(evaluate(p, kind)));
    EXPECT_EQ(state.tool.measure_text, "2,00");  // the measured 100 mm at 1:20, architect style
    EXPECT_FALSE(state.dimension.dimension_has_edited_number);
    EXPECT_EQ(state.dimension.dimension_edited_value_text, "");
    EXPECT_EQ(state.dimension.dimension_stored_number, "12,5 cm");  // file writers keep what is stored
    EXPECT_DOUBLE_EQ(state.sheet.drawing_scale, 100);
}

TEST_F(DimensionEvaluationTest, ArchitectStyleOfAnEditedNumberAndOfAnglesAndHeights) {
    state.attributes.dimension_settings.number_format = 4;
    const int32_t edited = make(2, {0, 0}, {100, 0}, {}, {}, "1234.6");  // mm at 1:1
    const int32_t angle = make(10, {0, 0}, {10, 0}, {0, -10}, {20, 0});
    const int32_t height = make(12, {0, 0}, {0, 3000}, {}, {});
    uint8_t kind = 0;
    ASSERT_TRUE(evaluate(edited, kind));
    EXPECT_EQ(state.tool.measure_text, "1,23");
    EXPECT_EQ(state.dimension.current_dimension_settings.upper_tolerance, "5");
    ASSERT_TRUE(evaluate(angle, kind));
    EXPECT_EQ(state.sheet.display_precision, 2);  // two decimals instead
    EXPECT_EQ(state.tool.measure_text, "");
    // A measured height in architect style always reads "+", even below its base.
    ASSERT_TRUE(evaluate(height, kind));
    EXPECT_EQ(state.tool.measure_text, "+3,00");
}

TEST_F(DimensionEvaluationTest, HandPlacedNumberPosition) {
    state.view.zoom_factor = 1;
    const int32_t p = test::add_view_dimension(2, blue, {0, 0}, {100, 0}, {0, 10}, {100, 10}, {40, 30});
    uint8_t kind = 0;
    ASSERT_TRUE(evaluate(p, kind, 10, 20));
    EXPECT_EQ(state.dimension.current_dimension_settings.text_offset, (TPointD{30, 10}));
    EXPECT_EQ(state.dimension.dim_text_offset, (TPointD{40, 30}));  // what the dimension dialog writes back
    prepare_dimension_drawing(0.5, 0.35, 3);
    EXPECT_EQ(state.dimension.current_dimension_settings.text_offset, (TPointD{60, 20}));
}

TEST_F(DimensionEvaluationTest, ComposedNumbersPerKind) {
    state.sheet.display_precision = 2;
    TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
    // A comma on linear kinds and angles, a point on arrows and arc lengths.
    EXPECT_EQ(compose_dimension_number(2, {0, 0}, {12.5, 0}, {}, {}, 1, 1), "12,50");
    EXPECT_EQ(compose_dimension_number(7, {0, 0}, {12.5, 0}, {}, {}, 1, 1), "12.50");
    EXPECT_EQ(compose_dimension_number(2, {0, 0}, {10, 0}, {}, {}, 0.5, 20), "100,00");
    // Angles: no unit factor, no scale.
    state.sheet.display_unit_factor = 0.001;
    EXPECT_EQ(compose_dimension_number(10, {0, 0}, {10, 0}, {0, -10}, {}, 1, 50), "90,00");
    state.sheet.display_unit_factor = 1;
    // Prefixes on linear kinds also for edited and architect texts; the unit
    // name not in architect style.
    c.radius_prefix = c.diameter_d_prefix = c.diameter_sign = c.m_prefix = c.approx_sign = c.show_unit = 1;
    EXPECT_EQ(compose_dimension_number(5, {0, 0}, {12.5, 0}, {}, {}, 1, 1), "~M\xC3\x98" "D12,50 mm");
    EXPECT_EQ(compose_dimension_number(9, {0, 0}, {12.5, 0}, {}, {}, 1, 1), "~M\xC3\x98" "D12.50 mm");
    state.tool.measure_text = "2,51";
    state.sheet.display_precision = 4;
    EXPECT_EQ(compose_dimension_number(6, {0, 0}, {12.5, 0}, {}, {}, 1, 1), "~MR2,51");
    EXPECT_EQ(compose_dimension_number(8, {0, 0}, {12.5, 0}, {}, {}, 1, 1), "2,51");
    state.tool.measure_text.clear();
    state.sheet.display_precision = 0;
    c = TCurrentDimensionSettings{};
    c.show_unit = 1;
    EXPECT_EQ(compose_dimension_number(11, {10, 0}, {20, 0}, {0, -10}, {0, -20}, 1, 1), "16mm");
    // Heights: "+" above the base, "-" below, nothing level.
    c.show_unit = 0;
    EXPECT_EQ(compose_dimension_number(12, {0, 0}, {0, -30}, {}, {}, 1, 1), "+30");
    EXPECT_EQ(compose_dimension_number(13, {0, 0}, {0, 30}, {}, {}, 1, 1), "-30");
    EXPECT_EQ(compose_dimension_number(13, {0, 0}, {30, 0}, {}, {}, 1, 1), "30");
}

TEST_F(DimensionEvaluationTest, CentimetreFormatsAndTolerances) {
    state.sheet.display_unit = 3;
    state.sheet.display_unit_factor = 0.001;
    state.sheet.display_unit_name = "m";
    state.sheet.display_precision = 6;
    state.dimension.current_dimension_settings.show_unit = 1;
    EXPECT_EQ(dimension_unit(2), (UnitOfMeasure{2, 0.1, "cm"}));
    EXPECT_EQ(dimension_unit(12), (UnitOfMeasure{2, 0.1, "cm"}));
    EXPECT_EQ(dimension_unit(7), (UnitOfMeasure{3, 0.001, "m"}));
    EXPECT_EQ(compose_dimension_number(2, {0, 0}, {1234, 0}, {}, {}, 1, 1), "123,4 cm");
    // The number is written in centimetres; the program's unit stays.
    EXPECT_EQ(state.sheet.display_unit, 3);
    EXPECT_DOUBLE_EQ(state.sheet.display_unit_factor, 0.001);
    EXPECT_EQ(state.sheet.display_unit_name, "m");
    EXPECT_EQ(state.sheet.display_precision, 6);
    EXPECT_EQ(compose_dimension_number(7, {0, 0}, {1234, 0}, {}, {}, 1, 1), "");
    // Other formats: the program's unit.
    state.sheet.display_precision = 1;
    EXPECT_EQ(dimension_unit(2), current_unit());
    EXPECT_EQ(compose_dimension_number(2, {0, 0}, {1234, 0}, {}, {}, 1, 1), "1,2 m");
    state.sheet.display_precision = 6;

    TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
    c.plus_minus_sign = 1;
    c.upper_tolerance = "0,1";
    apply_plus_minus_sign();
    apply_plus_minus_sign();
    EXPECT_EQ(c.upper_tolerance, "\xC2\xB1" "0,1");
    c.upper_tolerance = "+0,1";
    c.lower_tolerance = "-0,2";
    apply_plus_minus_sign();
    EXPECT_EQ(c.upper_tolerance, "+0,1");
}

// ---- drawing, checked on chosen pixels

class DimensionDrawingTest : public DimensionTestBase {
protected:
    void SetUp() override {
        DimensionTestBase::SetUp();
        image_ = QImage(400, 300, QImage::Format_RGB32);
        image_.fill(Qt::white);
        canvas_ = std::make_unique<QtCanvas>(image_, DrawTarget::back_buffer);
        state.display.use_pen_widths = 1;
        state.sheet.pen_widths.fill(2500);  // one pixel at the zoom below
        passes.view = ViewTransform{zoom};
        state.sheet.display_precision = 0;
        TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
        c.terminator_size = 2.5f;  // 10 px at the zoom below
        c.filled_terminators = 1;
        c.line_overshoot = 1.5f;  // 6 px
        c.ext_line_overshoot = c.ext_line_length = 2.5f;
        c.text_height = 3.5f;  // th = 19 px
    }

    TColor at(int x, int y) {
        canvas_.reset();  // finish painting
        const QRgb c = image_.pixel(x, y);
        canvas_ = std::make_unique<QtCanvas>(image_, DrawTarget::back_buffer);
        return rgb(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)));
    }
    void clear() {
        canvas_.reset();
        image_.fill(Qt::white);
        canvas_ = std::make_unique<QtCanvas>(image_, DrawTarget::back_buffer);
    }
    // Coloured pixels inside the box (inclusive).
    int inked(int left, int top, int right, int bottom) {
        canvas_.reset();
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if ((image_.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
        canvas_ = std::make_unique<QtCanvas>(image_, DrawTarget::back_buffer);
        return n;
    }

    // A pass on the canvas at the zoom below.
    RenderContext& pass() { return passes.on(*canvas_); }

    static constexpr double zoom = 0.25;
    QImage image_;
    std::unique_ptr<QtCanvas> canvas_;
    test::RenderPasses passes;
};

TEST_F(DimensionDrawingTest, LinearInsideWithArrowsAndExtensionLines) {
    draw_linear_dimension(pass(), program_dimension_in_force(), 2, {100, 150}, {300, 150}, {100, 250}, {300, 250}, 1, blue, 1);
    const int th = 19;
    EXPECT_GT(inked(185, 150 - th - 2, 215, 148), 10);  // the number, centred above the line
    EXPECT_EQ(inked(170, 152, 230, 150 + th), 0);        // nothing below it
    EXPECT_EQ(at(200, 150), blue);                      // the dimension line
    EXPECT_EQ(at(108, 151), blue);                      // arrow body inside at P1
    EXPECT_EQ(at(292, 151), blue);                      // and at P2
    EXPECT_EQ(at(92, 152), white);                      // no arrow outside
    EXPECT_EQ(at(96, 150), blue);                       // overshoot of 6 px
    EXPECT_EQ(at(90, 150), white);
    EXPECT_EQ(at(100, 143), blue);   // extension line beyond the dimension line
    EXPECT_EQ(at(100, 158), blue);   // and towards the object
    EXPECT_EQ(at(100, 175), white);  // but only its length
}

TEST_F(DimensionDrawingTest, LinearOutsideReversesTheArrows) {
    draw_linear_dimension(pass(), program_dimension_in_force(), 2, {100, 150}, {120, 150}, {100, 250}, {120, 250}, 1, blue, 1);
    EXPECT_GT(inked(122, 150 - 21, 160, 148), 10);  // beyond p2
    EXPECT_EQ(at(92, 151), blue);                   // arrow bodies outside
    EXPECT_EQ(at(128, 151), blue);
    EXPECT_EQ(at(85, 150), blue);  // overshoot of two arrow lengths
}

TEST_F(DimensionDrawingTest, NumberOnTheLineOpensTheLine) {
    state.dimension.current_dimension_settings.text_position = 1;
    draw_linear_dimension(pass(), program_dimension_in_force(), 3, {100, 150}, {300, 150}, {100, 200}, {300, 200}, 1, blue, 1);
    EXPECT_EQ(at(130, 150), blue);
    EXPECT_GT(inked(185, 140, 215, 160), 10);  // the number straddles the line
    EXPECT_EQ(at(188, 150), white);             // where the line is open before it
    EXPECT_LT(inked(186, 150, 214, 150), 29);
}

TEST_F(DimensionDrawingTest, RadiusHasOneTerminatorAtTheArc) {
    state.dimension.current_dimension_settings.radius_prefix = 1;
    draw_linear_dimension(pass(), program_dimension_in_force(), 6, {100, 150}, {300, 150}, {100, 150}, {300, 150}, 1, blue, 1);
    EXPECT_EQ(at(292, 151), blue);   // pointing at the arc from inside
    EXPECT_EQ(at(108, 152), white);  // none at the centre
    EXPECT_EQ(at(150, 150), blue);
    EXPECT_GT(inked(170, 125, 230, 148), 10);
}

TEST_F(DimensionDrawingTest, TerminatorKinds) {
    auto draw = [&](uint8_t kind, double x, double y, double angle) {
        canvas_->set_pen_colour(blue);
        canvas_->set_brush_colour(blue);
        draw_terminator(*canvas_, kind, x, y, angle, 20);
    };
    draw(1, 100, 100, 0);  // slash from lower left to upper right
    EXPECT_EQ(at(105, 95), blue);
    EXPECT_EQ(at(95, 95), white);
    state.dimension.current_dimension_settings.filled_terminators = 0;
    draw(2, 200, 100, 0);  // circle
    EXPECT_EQ(at(200, 90), blue);
    EXPECT_EQ(at(200, 100), white);
    state.dimension.current_dimension_settings.filled_terminators = 1;
    draw(2, 300, 100, 0);
    EXPECT_EQ(at(300, 100), blue);
    draw(3, 100, 200, 0);  // none
    EXPECT_EQ(inked(80, 180, 120, 220), 0);
    state.dimension.current_dimension_settings.filled_terminators = 0;
    draw(0, 200, 200, 90);  // arrow body upwards, outline only
    EXPECT_EQ(at(200, 190), white);
    EXPECT_EQ(at(200, 180), blue);  // its back
}

TEST_F(DimensionDrawingTest, DimensionArrowWithShoulder) {
    draw_dimension_arrow(pass(), program_dimension_in_force(), 8, {100, 100}, {150, 100}, {200, 50}, {300, 50}, 1, blue, 1);
    EXPECT_EQ(at(175, 75), blue);                   // leader
    EXPECT_EQ(at(230, 50), blue);                   // shoulder
    EXPECT_GT(inked(250, 50 - 21, 300, 48), 10);    // number ends at the shoulder's end, above it
    EXPECT_EQ(inked(200, 52, 300, 70), 0);
    EXPECT_EQ(at(157, 95), blue);  // arrow wing at the tip
}

TEST_F(DimensionDrawingTest, AngleDrawsTheMeasuredArc) {
    state.dimension.current_dimension_settings.text_offset = {200, 150};  // the symbol, pixels
    draw_angle_dimension(pass(), program_dimension_in_force(), 10, {200, 150}, {300, 150}, {200, 50}, {80, 0}, 1, blue, 1);
    EXPECT_EQ(at(240, 150), blue);  // legs
    EXPECT_EQ(at(200, 110), blue);
    EXPECT_GT(inked(226, 120, 230, 124), 0);        // arc at 45 degrees
    EXPECT_GT(inked(248, 150 - 20, 290, 148), 10);  // number above the first leg
    // 270 degrees: the arc runs the long way round.
    clear();
    draw_angle_dimension(pass(), program_dimension_in_force(), 10, {200, 150}, {200, 50}, {300, 150}, {80, 0}, 1, blue, 1);
    EXPECT_GT(inked(169, 175, 174, 181), 0);  // at 225 degrees
    EXPECT_EQ(inked(226, 120, 230, 124), 0);  // not at 45
}

TEST_F(DimensionDrawingTest, AnAngleWithALegOfNoDirectionIsDrawnWithoutFault) {
    // A point that is no number, as a damaged file can give one.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    draw_angle_dimension(pass(), program_dimension_in_force(), 10, {200, 150}, {nan, 150}, {200, 50}, {80, 0}, 1, blue, 1);
    // The number is set level, its font restored afterwards.
    EXPECT_GT(inked(0, 0, 399, 299), 0);
    EXPECT_EQ(canvas_->font().escapement, 0);
}

TEST_F(DimensionDrawingTest, ArcLengthWithTerminatorsAndExtensionLines) {
    draw_arc_length_dimension(pass(), program_dimension_in_force(), 11, {300, 200}, {340, 200}, {200, 100}, {200, 60}, 1, blue, 1);
    EXPECT_GT(inked(297, 99, 301, 103), 0);   // the arc at 45 degrees, radius 140
    EXPECT_EQ(at(339, 193), blue);            // arrow at the arc's start, along the arc
    EXPECT_EQ(at(348, 200), blue);            // extension line beyond the arc
    // The number outside the arc at its middle.
    EXPECT_GT(inked(302, 80, 318, 100), 10);
    EXPECT_EQ(inked(270, 130, 290, 150), 0);  // nothing inside
}

TEST_F(DimensionDrawingTest, HeightMarks) {
    draw_height_dimension(pass(), program_dimension_in_force(), 13, {100, 200}, {100, 100}, {100, 150}, {200, 120}, 1, blue, 1);
    EXPECT_EQ(at(150, 150), blue);  // reference to the foot
    EXPECT_EQ(at(200, 140), blue);  // filled triangle, 16 px high
    EXPECT_GT(inked(192, 134 - 21, 230, 132), 10);  // the number above the first base corner
    clear();
    draw_height_dimension(pass(), program_dimension_in_force(), 12, {100, 200}, {100, 100}, {100, 150}, {200, 120}, 1, blue, 1);
    EXPECT_EQ(at(200, 140), white);  // outline only
    EXPECT_EQ(at(200, 134), blue);   // its base
}

TEST_F(DimensionDrawingTest, TheRendererDrawsAStoredDimension) {
    state.view.zoom_factor = 1;
    state.attributes.dimension_settings.number_format = 0;
    state.attributes.dimension_settings.filled_terminators = 1;
    state.attributes.dimension_settings.terminator_size = 2.5f;
    state.attributes.dimension_settings.text_height = 3.5f;
    const int32_t p = test::add_view_dimension(2, blue, {25, 37.5}, {75, 37.5}, {25, 60}, {75, 60}, {0, 0});
    ASSERT_GT(p, 0);
    set_object_step(p, 1);
    store.undo_step_current = 1;
    state.layers.layer_display_mode = 1;
    state.layers.layer_active_sub_layer[1] = 1;
    state.sheet.pen_widths.fill(2500);  // one pixel at the zoom
    canvas_.reset();  // one painter per picture
    canvas_ = std::make_unique<QtCanvas>(image_, DrawTarget::other);
    RenderContext rc(*canvas_, ViewTransform{zoom}, 400, 300, {0, 0, 400, 300}, 1);
    draw_objects(rc, p, p);
    EXPECT_EQ(at(200, 150), blue);
    EXPECT_EQ(at(108, 151), blue);
    EXPECT_GT(inked(185, 150 - 21, 215, 148), 10);
    EXPECT_DOUBLE_EQ(state.dimension.current_dimension_settings.measure_value, 0);
}

}  // namespace
}  // namespace zk
