/*
 * Checks the edits that change attributes of the selected objects: which objects each edit
 * touches, which it must leave alone, and that it makes one undo step. The fixture builds a fixed
 * set of objects in the order of Obj and selects them all; a test then calls an edit and reads the
 * records back through rec, or compares all objects as text through describe_all. The large table
 * test runs every edit in its list on a freshly built model and follows it through undo and redo.
 * The other tests take up single rules, such as the coding of fills in the line style, the search
 * for a sub-layer by name, and texts of no height.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/edits/attribute_edits.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/selection/selection.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "model/store/record_visit.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

// One object of every kind an edit may meet, by index:
enum Obj {
    // The order must match the order of creation in build, because rec uses these values as
    // indexes into the list of live objects. Adding an object means changing both places alike.
    line_,
    guide,
    wall,
    arc_,
    filled_arc,
    polygon,
    hatched_polygon,
    spline,
    bezier,
    gradient,
    dimension,
    group,
    text,
    flowing,
    metafile,
    // The group end is made last and has no name here; it sits at this index, so there is one live
    // object more than this count.
    object_count_
};

class AttributeEdits : public ::testing::Test {
protected:
    // Also called from inside a test, once for each case of a table, so it has to bring all state
    // the edits use back to the start, including the undo history.
    void SetUp() override {
        test::reset_model();
        services = Services{};
        undo_state = UndoState{};
        attribute_edit_state = AttributeEditState{};
        reset_undo_history();
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
        // Every layer shows its first sub-layer, as the program's layers do.
        state.layers.layer_active_sub_layer.fill(1);
        // The replacement cases search for exactly these values: pen 2 and colour 100.
        state.attributes.current_pen = 2;
        state.attributes.current_colour = 100;
        // Building gets a step of its own. An edit then opens the next one, and undoing it takes
        // back the edit but not the objects.
        begin_undo_step();
        build();
        select_all();
    }
    void TearDown() override { services = Services{}; }

    // Finds the object anew on each call, by its place among the live objects. T must be the
    // record type of that object. The tests fetch the record again after an edit rather than rely
    // on a reference taken before it.
    template <class T>
    T& rec(Obj o) {
        return *record_at<T>(live()[size_t(o)]);
    }

    // The creators take their points from the shared point buffer, so it is cleared and filled
    // again before each object that needs points; appending alone would add to the points already
    // there.
    void square() {
        point_buffer_clear();
        point_buffer_append(0, 0);
        point_buffer_append(10, 0);
        point_buffer_append(10, 10);
        point_buffer_append(0, 10);
    }
    void build() {
        auto made = [](int32_t p) { stamp_new_object(p); };
        made(test::add_view_line(100, 0, 0, 10, 0));
        // Style 55 makes this line a guide line. It is set back to 1 right after, as the following
        // objects take the current style too and the line style replacement looks for 1.
        state.attributes.current_line_style = 55;
        made(test::add_view_line(100, 0, 5, 10, 5));
        state.attributes.current_line_style = 1;
        made(test::add_view_wall_line(100, 0, 0, 0, 10));
        made(test::add_view_arc(100, 5, 5, 3, 3, 0, 360, 0));
        made(test::add_view_arc(100, 5, 5, 4, 4, 0, 360, 0));
        square();
        made(test::add_view_polygon());
        square();
        made(test::add_view_polygon());
        square();
        made(test::add_view_spline());
        made(test::add_view_bezier(100, {0, 0}, {1, 1}, {2, 1}, {3, 0}));
        square();
        made(test::add_view_gradient(1, 10, 20, false, false));
        made(test::add_view_dimension(dim_kind_linear, 100, {0, 0}, {10, 0}, {0, 5}, {10, 5}, {0, 0}));
        state.attributes.next_group_name = "G";
        // The text, the flowing text and the metafile are made between the group's start and its
        // end, so they lie inside the group.
        made(insert_group_start());
        made(test::add_view_text("ab", "Arial", 1, 1, 3.5f, 0, 0, TextStyleBytes{}, 100));
        state.text.text_lines[1] = "Text";
        state.text.text_line_styles[1] = "0000";
        made(test::add_view_flowing_text("Arial", 1, 2, 2, 40, 3.5f, 0, 0, 100, 0, 0, 0, 0, 100));
        made(test::add_view_metafile(0, "data", {0, 0}, {1, 0}, {0, 1}));
        made(insert_group_end());
        ASSERT_EQ(live().size(), size_t(object_count_) + 1);

        // Negative styles carry a fill coding. The hatched polygon's -102 is style 2 behind an
        // offset of 100, as the test of the fill coding shows when style 5 turns it into -105; a
        // plain negative value such as -3 stands for a filled shape.
        rec<tbogendaten>(filled_arc).line_style = -3;
        // A pen other than 2 separates the two pen replacements: by old value the arc is passed
        // over, with every pen it is changed.
        rec<tbogendaten>(arc_).pen = 3;
        // The arc and the polygon get a border with a colour of its own, so that swapping colours
        // has a visible effect on them.
        rec<tbogendaten>(arc_).border = 1;
        rec<tbogendaten>(arc_).border_colour = 300;
        rec<Tpolygondaten>(polygon).line_style = 2;
        rec<Tpolygondaten>(polygon).border = 1;
        rec<Tpolygondaten>(polygon).border_colour = 301;
        // The polygon alone has a texture, which is what the case limited to textured shapes looks
        // for.
        rec<Tpolygondaten>(polygon).texture = 1;
        rec<Tpolygondaten>(hatched_polygon).line_style = -102;
        rec<Tpolygondaten>(hatched_polygon).hatch_name = "ANSI31";
        // No pen edit in the table is expected to change the spline while it has this pen.
        rec<Tpolygondaten>(spline).pen = 200;
        tmessdaten& d = rec<tmessdaten>(dimension);
        d.text_height = 3.5f;
        d.font_name = "Arial";
    }

    // Positions run from 1 to object_count, and dead objects among them are skipped. An index into
    // the result is therefore not a position.
    std::vector<int32_t> live() {
        std::vector<int32_t> v;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p)) v.push_back(p);
        return v;
    }

    // Every attribute of one object as text.
    static std::string describe(int32_t p) {
        std::ostringstream o;
        // The tests see only what is written here: a change to a field left out of this text goes
        // unnoticed by the comparisons. An object without a record gives an empty string.
        visit_record(p, [&](auto& r) {
            using T = std::remove_cvref_t<decltype(r)>;
            // The casts to int matter: an 8-bit field would otherwise be printed as a character.
            o << "L" << int(r.layer) << "/" << int(r.sub_layer);
            if constexpr (std::is_same_v<T, TLineData>)
                o << " pen " << int(r.pen) << " style " << int(r.line_style) << " col " << r.colour;
            if constexpr (std::is_same_v<T, tbogendaten> || std::is_same_v<T, Tpolygondaten> ||
                          std::is_same_v<T, Tbezierdaten>)
                o << " pen " << int(r.pen) << " style " << int(r.line_style) << " col " << r.colour << " border "
                  << int(r.border) << " " << r.border_colour << " tr " << int(r.transparency) << " tex "
                  << r.texture << " " << int(r.texture_percent) << " hatch " << r.hatch_name;
            if constexpr (std::is_same_v<T, Tpolygondaten>) o << " second " << r.second_colour;
            if constexpr (std::is_same_v<T, tmessdaten>)
                o << " col " << r.colour << " font " << r.font_name << " h " << r.text_height << " pos "
                  << int(r.text_position) << " fmt " << int(r.number_format) << " pen " << int(r.line_pen);
            if constexpr (std::is_same_v<T, Ttextdaten>)
                o << " col " << r.colour << " font " << r.font_name << " h " << r.height << " b" << int(r.bold)
                  << " i" << int(r.italic) << " u" << int(r.underline) << " a " << r.angle;
            if constexpr (std::is_same_v<T, Tfliestextdaten>)
                o << " col " << r.colour << " " << r.second_colour << " font " << r.font_name << " h " << r.height
                  << " w " << r.box_width << " a " << r.angle << " al " << int(r.alignment) << " sp "
                  << int(r.line_spacing);
        });
        return o.str();
    }
    std::vector<std::string> describe_all() {
        std::vector<std::string> v;
        for (int32_t p : live()) v.push_back(describe(p));
        return v;
    }
};

TEST_F(AttributeEdits, EachEditChangesTheKindsItAppliesToAndIsOneUndoStep) {
    struct Case {
        const char* name;
        std::function<bool()> edit;
        std::set<int> changed;
    };
    // All objects but the group end. Moving to a layer or sub-layer applies to each of them, the
    // group start and the metafile included.
    const std::set<int> with_record = {line_, guide, wall, arc_, filled_arc, polygon, hatched_polygon, spline,
                                       bezier, gradient, dimension, group, text, flowing, metafile};
    PenStyleCategories every_category{true, true, true, true};
    ColourCategories lines_dims_texts;
    lines_dims_texts.lines = lines_dims_texts.dimensions = lines_dims_texts.texts = true;
    // Just these two settings are decided; the others stay undecided, and such settings leave the
    // dimension as it is.
    DimensionTransfer transfer;
    transfer.number_format = 2;
    transfer.line_pen = 5;
    TextFormat format{"Courier New", 5, 30, true, false, true, true, false, false};

    // Each set names the objects whose description must differ afterwards; all others must stay
    // the same. The two line style cases differ in their second argument: without it the guide
    // line and the filled arc keep their style, with it both take the new one. The height and font
    // replacements are called with flags under which the plain text stays as it is, although it
    // too has height 3.5 and Arial.
    const std::vector<Case> cases = {
        {"pen", [] { return apply_pen_to_selection(5); }, {line_, wall, arc_, filled_arc, polygon, hatched_polygon, bezier}},
        {"line style", [] { return apply_line_style_to_selection(7); }, {line_, wall, arc_, polygon, hatched_polygon, spline, bezier}},
        {"line style from the object dialog", [] { return apply_line_style_to_selection(7, true); },
         {line_, guide, wall, arc_, filled_arc, polygon, hatched_polygon, spline, bezier}},
        {"colour", [] { return apply_colour_to_selection(77); },
         {line_, guide, wall, arc_, filled_arc, polygon, hatched_polygon, spline, bezier, dimension, text, flowing}},
        {"border colour", [] { return apply_border_colour_to_selection(55); },
         {arc_, filled_arc, polygon, hatched_polygon, spline, bezier}},
        {"swap colours", [] { return swap_selection_colours(); }, {arc_, polygon, gradient}},
        {"transparency", [] { return apply_transparency_to_selection(50); },
         {arc_, filled_arc, polygon, hatched_polygon, spline, bezier, gradient}},
        {"gradient colours", [] { return apply_gradient_colours_to_selection(1, 2); }, {gradient, flowing}},
        {"gradient second colour only", [] { return apply_gradient_colours_to_selection(std::nullopt, 2); }, {gradient, flowing}},
        {"texture of textured shapes", [] { return apply_texture_to_selection(3, 40, false); }, {polygon}},
        {"texture of all shapes", [] { return apply_texture_to_selection(3, 40, true); },
         {arc_, filled_arc, polygon, hatched_polygon, spline, bezier}},
        {"hatch", [] { return apply_hatch_to_selection("NEU"); }, {hatched_polygon}},
        {"sub-layer", [] { return apply_sublayer_to_selection(9); }, with_record},
        {"layer", [] { return move_selection_to_layer(4, 2, false); }, with_record},
        {"text format", [&] { return apply_text_format_to_selection(format); }, {text, flowing}},
        {"flowing text alignment", [] { return set_flowing_text_alignment(2); }, {flowing}},
        {"flowing text line spacing", [] { return set_flowing_text_line_spacing(150); }, {flowing}},
        {"dimension settings", [&] { return apply_dimension_dialog_to_selection(transfer); }, {dimension}},
        {"replace pen by old value", [&] { return replace_pen_in_selection(2, 7, every_category, false); },
         {line_, wall, filled_arc, bezier}},
        {"replace every pen", [&] { return replace_pen_in_selection(2, 7, every_category, true); },
         {line_, wall, arc_, filled_arc, bezier}},
        {"replace line style by old value", [&] { return replace_line_style_in_selection(1, 4, every_category, false); },
         {line_, wall, arc_, spline, bezier}},
        {"replace every line style", [&] { return replace_line_style_in_selection(1, 4, every_category, true); },
         {line_, wall, arc_, spline, bezier}},
        {"replace colour by old value", [&] { return replace_colours_in_selection(100, 9, lines_dims_texts, false); },
         {line_, dimension, flowing}},
        {"replace text height", [] { return replace_text_height_in_selection(false, true, 3.5, 5, true); }, {dimension, flowing}},
        {"replace font", [] { return replace_font_in_selection("Arial", "Courier New", true, true, false); }, {dimension, flowing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a newly built model, so no case depends on the ones before it.
        SetUp();
        // Building may have marked the drawing, so the mark is cleared before the edit is expected
        // to set it.
        state.document.drawing_modified = 0;
        const int8_t step = store.undo_step_current;
        const std::vector<std::string> before = describe_all();
        ASSERT_TRUE(c.edit());
        EXPECT_EQ(store.undo_step_current, step + 1);
        EXPECT_EQ(state.document.drawing_modified, 1);
        const std::vector<std::string> after = describe_all();
        ASSERT_EQ(after.size(), before.size());
        std::set<int> changed;
        // The loop stops one short of the end: the last entry is the group end, which is compared
        // on its own below.
        for (size_t i = 0; i + 1 < after.size(); ++i)
            if (after[i] != before[i]) changed.insert(int(i));
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(after.back(), before.back());  // the group end has nothing
        // Undo must restore every described attribute of all objects, not just of the changed
        // ones, and redo must bring back exactly the edited state.
        undo_step();
        EXPECT_EQ(describe_all(), before);
        redo_step();
        EXPECT_EQ(describe_all(), after);
    }
}

TEST_F(AttributeEdits, FillCodingSurvivesTheLineStyle) {
    // Three outcomes for one style: the hatched polygon keeps its offset and goes from -102 to
    // -105, the filled arc stays at -3, and the guide line stays at 55.
    ASSERT_TRUE(apply_line_style_to_selection(5));
    EXPECT_EQ(rec<Tpolygondaten>(hatched_polygon).line_style, -105);
    EXPECT_EQ(rec<tbogendaten>(filled_arc).line_style, -3);
    EXPECT_EQ(rec<TLineData>(guide).line_style, 55);
    // Filled shapes do not all behave alike: the polygon takes the new style under its negative
    // sign, from -3 to -6, whereas the filled Bezier curve keeps its -4.
    rec<Tpolygondaten>(polygon).line_style = -3;
    rec<Tbezierdaten>(bezier).line_style = -4;
    ASSERT_TRUE(apply_line_style_to_selection(6));
    EXPECT_EQ(rec<Tpolygondaten>(polygon).line_style, -6);
    EXPECT_EQ(rec<Tbezierdaten>(bezier).line_style, -4);
    // A style beyond the hatched range: the hatched polygon keeps its style
    // instead of wrapping into another coding.
    ASSERT_TRUE(apply_line_style_to_selection(40));
    // The -106 comes from the call with style 6 above. Taking on 40 would have given -140.
    EXPECT_EQ(rec<Tpolygondaten>(hatched_polygon).line_style, -106);
}

TEST_F(AttributeEdits, EditsThatChangeNothingOpenNoStep) {
    state.document.drawing_modified = 0;
    // The step is noted once and compared at the very end, so a step opened by one of the calls in
    // between would show.
    const int8_t step = store.undo_step_current;
    EXPECT_FALSE(apply_texture_to_selection(-1, 0, true));
    DimensionTransfer undecided;
    EXPECT_FALSE(apply_dimension_dialog_to_selection(undecided));
    EXPECT_FALSE(apply_hatch_to_selection("ANSI31"));  // the pattern it has already
    // This has to come last: with nothing selected the calls above would be refused for that
    // reason alone and would say nothing about their own.
    deselect_all_quiet();
    EXPECT_FALSE(apply_colour_to_selection(5));
    EXPECT_EQ(store.undo_step_current, step);
    EXPECT_EQ(state.document.drawing_modified, 0);
}

TEST_F(AttributeEdits, ABatchIsOneUndoStep) {
    const std::vector<std::string> before = describe_all();
    const int8_t step = store.undo_step_current;
    {
        // The batch works until the end of this block, so the block is needed: the counter and the
        // step are checked after its destructor has run.
        AttributeEditBatch batch;
        EXPECT_TRUE(apply_colour_to_selection(1));
        EXPECT_TRUE(apply_border_colour_to_selection(2));
        EXPECT_TRUE(apply_gradient_colours_to_selection(3, 4));
    }
    EXPECT_EQ(attribute_edit_state.suppress_undo_snapshot, 0);
    EXPECT_EQ(store.undo_step_current, step + 1);
    // The colour from the last of the three edits, which shows that the later edits took effect
    // although they opened no step of their own.
    EXPECT_EQ(rec<Tpolygondaten>(gradient).colour, 3u);
    undo_step();
    EXPECT_EQ(describe_all(), before);
}

TEST_F(AttributeEdits, MoveToLayerKeepingSubLayerNames) {
    // SetUp selected everything, but only the line is to move here.
    deselect_all_quiet();
    auto& names = state.layers.sub_layer_names;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        uint8_t expected;
    };
    // Gives each sub-layer a distinct name that cannot be mistaken for the one searched for.
    const auto other_name = [](int j) {
        std::string name = "x";
        name += std::to_string(j);
        return name;
    };
    // The line comes from sub-layer 3 of layer 1, named "Wände", and moves to layer 2. The search
    // goes by name: found at 3 or at 4, that number is taken; with 1 to 5 named otherwise, 6 is
    // the first unnamed one and receives the name; with all 64 taken, the line ends up on 64.
    const std::vector<Case> cases = {
        {"same name at the same number", [&] { names[2][3] = "Wände"; }, 3},
        {"name found elsewhere", [&] { for (int j = 1; j <= 5; ++j) names[2][size_t(j)] = j == 4 ? "Wände" : other_name(j); }, 4},
        {"name missing: the first unnamed one takes it", [&] { for (int j = 1; j <= 5; ++j) names[2][size_t(j)] = other_name(j); }, 6},
        {"all named otherwise", [&] { for (int j = 1; j <= 64; ++j) names[2][size_t(j)] = other_name(j); }, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Names written by the case before, or by the move itself, must not be found by this one.
        for (auto& layer : names) layer.fill("");
        names[1][3] = "Wände";
        c.prepare();
        TLineData& l = rec<TLineData>(line_);
        // The previous case left the line on layer 2, so it is put back on layer 1, sub-layer 3.
        l.layer = 1;
        l.sub_layer = 3;
        set_object_selected(live()[line_], 1);
        // Marking an object by hand does not go through the selection commands, so the flag that
        // something is selected is set here as well.
        state.selection.something_selected = 1;
        // The sub-layer 1 passed here is not where the line ends up in any of the cases: with
        // names kept, the name decides.
        ASSERT_TRUE(move_selection_to_layer(2, 1, true));
        deselect_all_quiet();
        const TLineData& moved = rec<TLineData>(line_);
        EXPECT_EQ(moved.layer, 2);
        EXPECT_EQ(moved.sub_layer, c.expected);
        // When all 64 sub-layers have other names there is no unnamed one to take the name, so it
        // is not looked for.
        if (c.expected != 64) {
            EXPECT_EQ(names[2][c.expected], "Wände");
        }
    }
}

TEST_F(AttributeEdits, TextHeightReplacement) {
    Tfliestextdaten& f = rec<Tfliestextdaten>(flowing);
    f.height = 1.8f;
    f.box_width = 36;
    rec<tmessdaten>(dimension).text_height = 1.8f;
    // The records hold 1.8 as a float, which is not equal to the double 1.8 passed here, so the
    // search for the old height has to allow for the rounding.
    ASSERT_TRUE(replace_text_height_in_selection(false, true, 1.8, 2.5, true));
    EXPECT_FLOAT_EQ(rec<Tfliestextdaten>(flowing).height, 2.5f);
    // The box grows in step with the text: 36 x 2.5 / 1.8 = 50.
    EXPECT_NEAR(rec<Tfliestextdaten>(flowing).box_width, 50, 1e-4);
    EXPECT_FLOAT_EQ(rec<tmessdaten>(dimension).text_height, 2.5f);

    // A flowing text of no height matches an old height of 0: it takes the new
    // height and keeps its box, with nothing divided by zero.
    rec<Tfliestextdaten>(flowing).height = 0;
    rec<Tfliestextdaten>(flowing).box_width = 36;
    ASSERT_TRUE(replace_text_height_in_selection(false, true, 0, 4, false));
    EXPECT_FLOAT_EQ(rec<Tfliestextdaten>(flowing).height, 4);
    EXPECT_FLOAT_EQ(rec<Tfliestextdaten>(flowing).box_width, 36);
    // Under "Alle" too.
    rec<Tfliestextdaten>(flowing).height = 0;
    // The old height 9 fits no object; the first argument makes the edit take every height, so the
    // text of height 0 is reached and again keeps its box.
    ASSERT_TRUE(replace_text_height_in_selection(true, true, 9, 3, false));
    EXPECT_FLOAT_EQ(rec<Tfliestextdaten>(flowing).box_width, 36);
    // A new height that is not a number is refused, even when every height is to be replaced.
    EXPECT_FALSE(replace_text_height_in_selection(true, true, 9, NAN, true));
}

TEST_F(AttributeEdits, ReplacingEveryLineStyleKeepsFilledAndHatchedCoding) {
    // The arc gets a hatched coding, the spline and the Bezier curve filled ones. Together with
    // the filled arc and the guide line they are the styles that must survive.
    rec<tbogendaten>(arc_).line_style = -105;
    rec<Tpolygondaten>(spline).line_style = -2;
    rec<Tbezierdaten>(bezier).line_style = -1;
    // No object has the old style 9, so what changes does so only because the last argument asks
    // for every style. The plain line goes from 1 to 4.
    ASSERT_TRUE(replace_line_style_in_selection(9, 4, PenStyleCategories{true, true, true, true}, true));
    EXPECT_EQ(rec<tbogendaten>(arc_).line_style, -105);
    EXPECT_EQ(rec<tbogendaten>(filled_arc).line_style, -3);
    EXPECT_EQ(rec<Tpolygondaten>(spline).line_style, -2);
    EXPECT_EQ(rec<Tbezierdaten>(bezier).line_style, -1);
    EXPECT_EQ(rec<TLineData>(line_).line_style, 4);
    EXPECT_EQ(rec<TLineData>(guide).line_style, 55);
}

TEST_F(AttributeEdits, DimensionTransferTakesOnlyDecidedSettings) {
    tmessdaten& d = rec<tmessdaten>(dimension);
    // The settings start from values that differ from the expected ones where a change is wanted.
    // number_format is set but left undecided in the transfer, so its 1 has to survive.
    d.text_offset = {3, 4};
    d.number_format = 1;
    d.show_unit = 0;
    DimensionTransfer t;
    t.text_position = 2;
    // The offset has no value of its own in this transfer: the flag sets it back to (0, 0).
    t.reset_text_offsets = true;
    t.show_unit = 1;
    t.font_name = "Courier New";
    ASSERT_TRUE(apply_dimension_dialog_to_selection(t));
    const tmessdaten& e = rec<tmessdaten>(dimension);
    EXPECT_EQ(e.text_position, 2);
    EXPECT_EQ(e.text_offset, (TPointD{0, 0}));
    EXPECT_EQ(e.number_format, 1);
    EXPECT_EQ(e.show_unit, 1);
    EXPECT_EQ(e.font_name, "Courier New");
}

TEST_F(AttributeEdits, FlowingTextsAreRewrappedInTheirNewFontAndHeightAfterAFormatChange) {
    // The re-wrap sees the text's new font and height and puts its lines back
    // into the record.
    std::vector<std::pair<int16_t, std::string>> calls;
    // Stands in for the program's re-wrap: it notes its arguments and puts two lines with their
    // styles into the text buffer, from index 1. Returning true reports that the buffer has new
    // lines to store. It refers to the local list, so it must not be called after the test body;
    // TearDown clears the services.
    services.rewrap_text_buffer = [&](int16_t height_px, const std::string& face) {
        calls.emplace_back(height_px, face);
        state.text.text_line_count = 2;
        state.text.text_lines[1] = "neu ";
        state.text.text_lines[2] = "umbrochen";
        state.text.text_line_styles[1] = "0000";
        state.text.text_line_styles[2] = "000000000";
        return true;
    };
    state.view.zoom_factor = 0.5;
    TextFormat f{"Courier New", 3.5f, 0, false, false, false, true, true, false};
    ASSERT_TRUE(apply_text_format_to_selection(f));
    ASSERT_EQ(calls.size(), 1u) << "the flowing text alone";
    // At zoom 0.5 the height in pixels is 3.5 x 1.38 / 0.5 = 9.66, rounded to 10. The face is the
    // new one, so the format was applied before the re-wrap was called.
    EXPECT_EQ(calls[0], (std::pair<int16_t, std::string>{int16_t(std::lround(3.5 * 1.38 / 0.5)), "Courier New"}));
    const Tfliestextdaten& r = rec<Tfliestextdaten>(flowing);
    EXPECT_EQ(r.font_name, "Courier New");
    // The text was made with one line; the count of 2 and the lines come from the buffer the hook
    // filled.
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.lines[2], "umbrochen");
    EXPECT_EQ(r.styles[2], "000000000");
}

}  // namespace
