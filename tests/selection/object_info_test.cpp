// The object information dialogs on the started window: opened by the
// information pick and by "Information...", one changed field confirmed is
// exactly that change in one undo step, OK without edits leaves every kind
// and fill bit for bit as it was, Cancel changes nothing; and the dialogs'
// own rules (typed digits kept, guide-line styles kept, radii and flat
// boxes refused, transparency apart from the fill).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <sstream>

#include "../mainwindow/surface_input_fixture.h"
#include "mainwindow/layer_commands.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/settings/settings.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "model/store/record_visit.h"
#include "platform/desktop.h"
#include "platform/diagnostics.h"
#include "platform/qt_canvas.h"
#include "selection/object_info/object_info.h"
#include "view_lines.h"

using namespace zk;

namespace {

// Every field of a record, doubles to the last bit.
struct Dump {
    // The text is only compared with other dumps and never parsed back, so a change of format
    // needs no other change as long as two different records still give two different texts.
    std::ostringstream s;
    // Hexfloat writes the exact binary value. The default six digits would make 100.000000123 and
    // 100 look the same, and a dialog that rounds a coordinate would go unnoticed.
    void put(double v) { s << std::hexfloat << v << ' '; }
    // Widening a float to double is exact, so two different angles still give two different texts.
    void put(float v) { put(double(v)); }
    void put(const TPointD& p) { put(p.x), put(p.y); }
    // The quotes keep an empty name visible as a field of its own, so a cleared hatch name shows
    // up in the comparison.
    void put(const std::string& v) { s << '"' << v << "\" "; }
    template <class T>
    void put(const std::vector<T>& v) {
        // The bar after the last element closes the list. Without it, a value moving from the end
        // of one vector to the start of the next would leave the text unchanged.
        for (const T& e : v) put(e);
        s << "| ";
    }
    void put(int v) { s << std::dec << v << ' '; }
    // The one-byte types are widened first, because a stream would write them as characters and a
    // style of 3 would become a control character.
    void put(int8_t v) { put(int(v)); }
    void put(uint8_t v) { put(int(v)); }
    void put(int16_t v) { put(int(v)); }
    void put(uint16_t v) { put(int(v)); }
    void put(uint32_t v) { s << std::dec << v << ' '; }
    // The comma fold runs from left to right, so the fields appear in the order in which the
    // caller lists them.
    template <class... A>
    void all(const A&... a) {
        (put(a), ...);
    }
};

// The kind goes in front because polygons, splines and gradients share the record type
// Tpolygondaten and differ here by that number alone. A record type without a branch below, such
// as a text's, contributes its kind and no fields.
std::string dump(int32_t p) {
    Dump d;
    d.put(int(get_object_kind(p)));
    visit_record(p, [&](auto& r) {
        using R = std::decay_t<decltype(r)>;
        // The branches have to be `if constexpr`: the lambda is instantiated once per record type,
        // and the fields named in the other branches do not exist there. A field added to a record
        // must be added to its branch too, or changes to it go unseen.
        if constexpr (std::is_same_v<R, TLineData>)
            d.all(r.x1, r.y1, r.x2, r.y2, r.colour, r.line_style, r.pen, r.sub_layer, r.layer);
        else if constexpr (std::is_same_v<R, tbogendaten>)
            d.all(r.centre_x, r.centre_y, r.radius_x, r.radius_y, r.start_angle, r.end_angle, r.rotation, r.line_style,
                  r.pen, r.colour, r.sub_layer, r.layer, r.hatch_name, r.border, r.border_colour, r.texture,
                  r.texture_percent, r.transparency);
        else if constexpr (std::is_same_v<R, Tpolygondaten>)
            d.all(r.x, r.y, r.point_bytes, r.count, r.colour, r.second_colour, r.gradient_code, r.sub_layer, r.layer,
                  r.pen, r.line_style, r.hatch_name, r.border, r.border_colour, r.texture, r.texture_percent,
                  r.transparency);
        else if constexpr (std::is_same_v<R, Tbezierdaten>)
            d.all(r.p[0], r.p[1], r.p[2], r.p[3], r.line_style, r.pen, r.colour, r.sub_layer, r.layer, r.hatch_name,
                  r.border, r.border_colour, r.texture, r.texture_percent, r.transparency);
        else if constexpr (std::is_same_v<R, tgruppendaten>)
            d.all(r.min_x, r.min_y, r.max_x, r.max_y, r.sub_layer, r.layer, r.name);
        else if constexpr (std::is_same_v<R, TBitmapData>)
            d.all(r.corner_a, r.corner_b, r.corner_c, r.reserved, r.png_data, r.sub_layer, r.layer, r.mode);
        else if constexpr (std::is_same_v<R, TMetafileData>)
            d.all(r.corner_a, r.corner_b, r.corner_c, r.reserved, r.metafile_data, r.sub_layer, r.layer);
    });
    return d.s.str();
}

// Every live object, in drawing order.
std::string dump_live() {
    // Positions start at 1 and deleted objects keep theirs, hence the test for live ones. The
    // position itself is not written, so an object that returns elsewhere with the same content in
    // the same drawing order counts as unchanged.
    std::string all;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p)) all += dump(p) + "\n";
    return all;
}

// The fixture starts the real window, fixes the view so that pixels and drawing units coincide,
// and offers three groups of helpers: makers of objects under the pixel (150, 100), openers that
// run a modal dialog to its end, and shorthands for working the controls. Since every dialog
// blocks its caller, a test hands its actions over as a function instead of writing them after the
// call.
class ObjectInfoTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        // A failed start ends SetUp here, before the window is used, and the framework then skips
        // the test body.
        ASSERT_NE(start(), nullptr);
        zf = window->Zeichenflaeche;
        // Zoom 1, origin 0, layer scale 1 and millimetres make one pixel one drawing unit, so a
        // click at (150, 100) meets an object drawn at those coordinates. The pick positions in
        // this file depend on it.
        state.view.zoom_factor = 1;
        state.view.view_origin = {0, 0};
        state.layers.layer_scales[state.layers.current_layer] = 1;
        set_unit(1, "mm", 1);
        // With the user origin at zero and the axes unrotated, an x in a dialog equals the stored
        // x, while y merely changes its sign: -90.25 typed is 90.25 stored.
        state.sheet.user_origin_x = state.sheet.user_origin_y = 0;
        state.sheet.user_axes_angle = 0;
        begin_undo_step();
    }
    void TearDown() override {
        // A diagnostic entry raised anywhere in the test fails it, even when the drawing came out
        // right. This has to run before the base class takes the window down.
        EXPECT_TRUE(take_diagnostic_entries().empty());
        SurfaceInputTest::TearDown();
    }

    // Stamps the fresh object and passes its position on, so that a maker can wrap its creating
    // call in one expression.
    static int32_t made(int32_t p) {
        stamp_new_object(p);
        return p;
    }
    // A clean drawing for the next case: everything there goes.
    static void clear_drawing() {
        // The earlier selection goes first, then the live objects are marked one by one and
        // deleted by the ordinary command. The store is not reset, so object_count and the undo
        // steps carry on, and cases must search for their object instead of assuming position 1.
        deselect_all_quiet();
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p)) set_object_selected(p, 1);
        // The loop marks objects singly, so the flag that something is selected is set by hand for
        // the delete command and cleared again below. The cases later expect it to be 0.
        state.selection.something_selected = 1;
        delete_selected_objects();
        deselect_all_quiet();
        state.selection.something_selected = 0;
        // A new step separates this deletion from what the next case draws.
        begin_undo_step();
    }
    // Fills the shared point buffer from which the polygon, spline and gradient makers take their
    // points, as those calls get none themselves. The count has to match the points just written,
    // or points of an earlier case would be used; the list must fit the buffer.
    static void set_points(std::initializer_list<TPointD> points) {
        int i = 0;
        for (const TPointD& p : points) {
            store.point_buffer_x[size_t(i)] = p.x;
            store.point_buffer_y[size_t(i)] = p.y;
            ++i;
        }
        store.point_count = uint16_t(i);
    }
    // The objects of the cases pass through the pixel (150, 100).
    static int32_t line(int8_t style = 1) {
        // The creating call takes no style, so the wanted one is made current for its duration.
        // Style 1 is put back afterwards, so that objects made later in the same test do not
        // inherit it.
        state.attributes.current_line_style = style;
        // The fields show three decimals, so coordinates with nine betray a value that was read
        // back from its text: 50.123456789 would return as 50.123.
        const int32_t p = made(test::add_view_line(0x123456, 50.123456789, 100.000000123, 250.987654321, 100.000000123));
        state.attributes.current_line_style = 1;
        return p;
    }
    // The topmost point lies at 130.333333333 - 30.333333333 = 100, straight above the centre at x
    // = 150, which puts the outline under the usual pick.
    static int32_t arc() { return made(test::add_view_arc(0x00AA00, 150.0000001, 130.333333333, 40.777777777, 30.333333333, 0, 360, 0)); }
    // The curve starts at about (150, 100), so the pick meets its first end point whatever the
    // control points do.
    static int32_t bezier() {
        return made(test::add_view_bezier(0x0000AA, {150.0000007, 100.0000003}, {180.123, 60.777}, {220.456, 140.111},
                                      {260.333333, 100.6666666}));
    }
    // The first point is repeated to close the outline: five points, four edges. The upper edge
    // runs along y = 100 and is what the usual pick hits; a filled shape can also be picked
    // inside, at (150, 130).
    static int32_t polygon(bool spline = false) {
        set_points({{100.1234567, 100.0000001}, {200.7654321, 100.0000001}, {200.7654321, 160.3333333},
                    {100.1234567, 160.3333333}, {100.1234567, 100.0000001}});
        return made(spline ? test::add_view_spline() : test::add_view_polygon());
    }
    // Four points without a closing one. The usual pick lies inside the area here, between y =
    // 80.5 and 160.3, not on an edge.
    static int32_t gradient() {
        set_points({{100.123, 80.5}, {200.7, 80.5}, {200.7, 160.3}, {100.123, 160.3}});
        return made(test::add_view_gradient(3, 0x0000FF, 0xFF0000, true, true));
    }
    // The size matters: the picture test expects the label to say 40*20 and the height to follow
    // the width at 2 : 1.
    static QImage picture_image() {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return image;
    }
    // A placeable metafile 2000 x 1000 units: one filled rectangle.
    static std::string small_wmf() {
        std::string d;
        // Metafile numbers are stored low byte first. u32 below builds on this and sends the low
        // word before the high one.
        const auto u16 = [&](uint16_t v) {
            d.push_back(char(v & 0xFF));
            d.push_back(char(v >> 8));
        };
        const auto u32 = [&](uint32_t v) { u16(uint16_t(v & 0xFFFF)), u16(uint16_t(v >> 16)); };
        // The header's box of 2000 by 1000 is the source of the ratio 2.0 that the metafile test
        // reads from the dialog.
        u32(0x9AC6CDD7), u16(0), u16(0), u16(0), u16(2000), u16(1000), u16(1000), u32(0), u16(0);
        u16(1), u16(9), u16(0x300), u32(0), u16(1), u32(0), u16(0);
        // A record opens with its own length in 16-bit words, the length included. For the brush
        // that is 2 for the length, 1 for the function, 1 for the style, 2 for the colour and 1
        // for the hatch, 7 together. Adding a parameter means changing the length too.
        u32(7), u16(0x02FC), u16(0), u32(0x0000FF00), u16(0);  // a green brush
        u32(4), u16(0x012D), u16(0);
        // The corners follow in the order bottom, right, top, left. The rectangle from 100 to 1900
        // by 100 to 900 covers the middle of the picture, where the preview is sampled for green.
        u32(7), u16(0x041B), u16(900), u16(1900), u16(100), u16(100);  // its rectangle
        u32(3), u16(0);
        return d;
    }
    // The corners span 80 by 40 units, the same 2 : 1 as the metafile's own box, and enclose the
    // usual pick position.
    static int32_t metafile() {
        return made(test::add_view_metafile(0, small_wmf(), {120.5, 80.25}, {200.5, 80.25}, {120.5, 120.25}));
    }
    // 79.778 by 39.889 units is exactly the image's 2 : 1, so the dialog opens with its
    // proportions box checked.
    static int32_t bitmap() {
        return made(test::add_view_bitmap(0, picture_image(), {120.333, 80.777}, {200.111, 80.777}, {120.333, 120.666}, 0));
    }
    // Groups a single line and returns the position of the group's start object, or 0 if there is
    // none; positions begin at 1, so 0 cannot be mistaken for an object. The line stays live as
    // the group's member.
    static int32_t group() {
        const int32_t a = line();
        deselect_all_quiet();
        set_object_selected(a, 1);
        // The extents are computed after the line is marked and before grouping, so that they
        // belong to this selection and not to an earlier one.
        compute_selection_extents();
        EXPECT_TRUE(group_selection());
        deselect_all_quiet();
        state.selection.something_selected = 0;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && get_object_kind(p) == kind_group_start) return p;
        return 0;
    }
    static void set_style(int32_t p, int8_t style) {
        visit_record(p, [style](auto& r) {
            // Having a hatch name is what marks a record as fillable here: arcs, Beziers and
            // polygons qualify. For other kinds the call compiles and leaves the record alone.
            if constexpr (requires { r.hatch_name; }) r.line_style = style;
        });
    }
    // These are recipes for shaped(), not the indices of the dialog's fill list:
    // transparent_hatched is 4 here, yet the dialog opens it in mode 2, as a hatch.
    enum Fill { outline, filled, hatched, textured, transparent_hatched };
    // A negative style is a fill that still remembers its outline style, and a further 100 marks a
    // hatch: -5 is a plain fill with outline style 5, -103 a hatch with outline style 3. A texture
    // is not in the style at all, it comes from the texture number set next to it.
    static int32_t shaped(int32_t p, Fill fill) {
        switch (fill) {
            case outline: break;
            case filled: set_style(p, -5); break;
            case hatched:
                set_style(p, -103);
                set_shape_hatch(p, "Windows-Standard 1");
                break;
            case textured:
                set_style(p, -2);
                set_shape_texture(p, 1, 70);
                break;
            case transparent_hatched:
                set_style(p, -101);
                set_shape_hatch(p, "Windows-Standard 2");
                set_shape_transparency(p, 128);
                break;
        }
        // The border flag is on for the plain fill alone, which the fill section test relies on.
        // The border colour is set in every case, so it can also be seen to survive where no
        // border is drawn.
        set_shape_border_flag(p, fill == filled ? 1 : 0);
        set_shape_border_colour(p, 0x804020);
        return p;
    }

    // The information pick at (150, 100); `act` works the dialog that opens.
    // False when none opened.
    bool pick(const std::function<void(QWidget*)>& act, QPoint at = {150, 100}) {
        // 120 is the tool state in which a click asks for information. It is set on every call, so
        // a case may leave another tool active beforehand.
        state.tool.tool_state = 120;
        // The press right after a dialog closed is the rest of its click.
        tool_dispatch.dialog_close_press_pending = false;
        state.window.main_window_active = 1;  // the closed dialog handed the activation back
        // The redraws after a dialog may scroll: the cases place their objects
        // for the view at the origin.
        state.view.view_origin = {0, 0};
        return with_dialog(act, [&] { click(at); });
    }
    // "Information..." on the picked object.
    bool information(int32_t p, const std::function<void(QWidget*)>& act) {
        // The command takes its object from this field and needs no click, so it also reaches
        // objects that do not lie under the usual pixel. Position 0 stands for no object and opens
        // nothing.
        state.selection.first_picked_pos = p;
        return with_dialog(act, [] { Information1Click(); });
    }
    // Opening a dialog blocks until it closes, so the actions are queued on a timer first and run
    // from the dialog's own event loop. Returns whether a dialog was there to work on. The timer
    // fires once, so one call serves one dialog.
    static bool with_dialog(const std::function<void(QWidget*)>& act, const std::function<void()>& open) {
        bool shown = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* d = QApplication::activeModalWidget();
            // The timer may also fire when no dialog came up. Then `act` is not run and the result
            // stays false.
            if (!d) return;
            shown = true;
            act(d);
            // Whatever the action left open is cancelled.
            if (QApplication::activeModalWidget() == d) static_cast<QDialog*>(d)->reject();
        });
        // This must come before open(), which does not return while a dialog is up.
        timer.start(0);
        open();
        timer.stop();
        return shown;
    }
    // Finds a control by its object name, so a renamed control shows as a failure at run time and
    // not at compile time. Where a control may rightly be absent, use findChild directly, as the
    // Cancel test does.
    template <class T = QWidget>
    static T* child(QWidget* d, const char* name) {
        T* w = d->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Presses the real button, so the dialog's own checks run. OK may be refused, in which case
    // the dialog is still open afterwards.
    static void ok(QWidget* d) { child<QPushButton>(d, "BitBtn1")->click(); }
    static void cancel(QWidget* d) { child<QPushButton>(d, "BitBtn2")->click(); }
    // Sets the text without moving the focus. Whatever a dialog recalculates when a field is left
    // does not happen by itself, so tests that need it call the exit handler. Decimal comma and
    // point are both accepted.
    static void type(QWidget* d, const char* field, const char* text) { child<TFSpinEdit>(d, field)->setText(text); }
    // A click on a colour swatch and the colour chosen in the colour dialog it
    // opens (the platform's scripted colour dialog).
    static void choose_colour(QWidget* d, const char* swatch, TColor colour) {
        auto* button = child<QAbstractButton>(d, swatch);
        if (!button) return;
        // Old requests are dropped first, so that the count below is that of this click alone.
        take_colour_requests();
        // The answer has to be in place before the click, because the colour dialog runs inside
        // it. The empty script afterwards removes an answer that was not used up.
        script_colour_answers({uint32_t(colour)});
        button->click();
        script_colour_answers({});
        EXPECT_EQ(take_colour_requests().size(), 1u) << swatch;
    }

    // Returns the position of the one live object of a kind, or 0. Tests call it again after OK,
    // undo and redo rather than keep an old position, because they do not count on an edited
    // object staying where it was.
    static int32_t only_live(TObjectKind kind) {
        int32_t found = 0;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && get_object_kind(p) == kind) {
                EXPECT_EQ(found, 0) << "more than one live object of kind " << int(kind);
                found = p;
            }
        return found;
    }
};

// The settings that new objects take over, plus the active tool. A dialog showing an object has to
// leave them alone, so tests take a snapshot before and compare after.
struct CurrentAttributes {
    uint8_t pen, sub_layer;
    int8_t style;
    TColor colour;
    uint16_t tool;
    static CurrentAttributes now() {
        return {state.attributes.current_pen, state.layers.current_sub_layer, state.attributes.current_line_style, state.attributes.current_colour,
                state.tool.tool_state};
    }
    bool operator==(const CurrentAttributes&) const = default;
};

// ---- OK without edits, over every kind and fill

TEST_F(ObjectInfoTest, OkWithoutEditsLeavesEveryKindAndFillBitForBit) {
    struct Case {
        const char* what;
        const char* dialog;
        std::function<void()> make;
        // The filled spline is picked inside its area; the other cases use the default.
        QPoint at = {150, 100};
    };
    const Case cases[] = {
        {"line", "Linieninformation", [] { line(3); }},
        {"guide segment 53", "Linieninformation", [] { line(53); }},
        {"guide line 60 (unlisted)", "Linieninformation", [] { line(60); }},
        {"guide segment 57 (unlisted)", "Linieninformation", [] { line(57); }},
        {"wall outline line", "Linieninformation",
         [] { made(test::add_view_wall_line(0x111111, 50.123456789, 100.0000001, 250.987654321, 100.0000001)); }},
        {"arc outline", "Bogeninformation", [] { shaped(arc(), outline); }},
        {"arc filled", "Bogeninformation", [] { shaped(arc(), filled); }},
        {"arc hatched", "Bogeninformation", [] { shaped(arc(), hatched); }},
        {"arc textured", "Bogeninformation", [] { shaped(arc(), textured); }},
        {"arc transparent hatch", "Bogeninformation", [] { shaped(arc(), transparent_hatched); }},
        {"Bezier outline", "Bezierinformation", [] { shaped(bezier(), outline); }},
        {"Bezier filled", "Bezierinformation", [] { shaped(bezier(), filled); }},
        {"Bezier hatched", "Bezierinformation", [] { shaped(bezier(), hatched); }},
        {"Bezier textured", "Bezierinformation", [] { shaped(bezier(), textured); }},
        {"Bezier transparent hatch", "Bezierinformation", [] { shaped(bezier(), transparent_hatched); }},
        {"polygon outline", "Polygoninformation", [] { shaped(polygon(), outline); }},
        {"polygon filled", "Polygoninformation", [] { shaped(polygon(), filled); }},
        {"polygon hatched", "Polygoninformation", [] { shaped(polygon(), hatched); }},
        {"polygon textured", "Polygoninformation", [] { shaped(polygon(), textured); }},
        {"polygon transparent hatch", "Polygoninformation", [] { shaped(polygon(), transparent_hatched); }},
        {"spline outline", "Polygoninformation", [] { shaped(polygon(true), outline); }},
        {"spline filled", "Polygoninformation", [] { shaped(polygon(true), filled); }, {150, 130}},
        {"group", "Gruppeninformation", [] { group(); }},
        {"picture", "Bitmapinformation", [] { bitmap(); }},
        {"metafile", "Bitmapinformation", [] { metafile(); }},
        {"gradient", "Verlaufinformation", [] { gradient(); }},
    };
    // The textured cases refer to texture 1, so the document has to count one.
    state.document.texture_count = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_drawing();
        // The object is made on sub-layer 1 and the current one set to 2 before the pick. A dialog
        // that makes the object's sub-layer current, or moves the object to the current one, is
        // caught either way.
        state.layers.current_sub_layer = 1;
        c.make();
        const std::string before = dump_live();
        const int8_t step = store.undo_step_current;
        state.attributes.current_pen = 7;
        state.attributes.current_line_style = 4;
        state.attributes.current_colour = 0x0A0B0C;
        state.layers.current_sub_layer = 2;
        // Set before the snapshot, because pick() sets the same state and the comparison would
        // otherwise see a change made by the test.
        state.tool.tool_state = 120;
        const CurrentAttributes attributes = CurrentAttributes::now();
        // Stays empty when no dialog opens, so the comparison below reports that as well.
        QString name;
        EXPECT_TRUE(pick(
            [&](QWidget* d) {
                name = d->objectName();
                ok(d);
            },
            c.at));
        EXPECT_EQ(name, QString(c.dialog));
        EXPECT_EQ(dump_live(), before);
        EXPECT_EQ(store.undo_step_current, step);  // nothing changed: no step
        EXPECT_TRUE(CurrentAttributes::now() == attributes) << int(state.attributes.current_pen) << " " << int(state.layers.current_sub_layer) << " " << int(state.attributes.current_line_style) << " " << state.attributes.current_colour << " " << state.tool.tool_state;
        EXPECT_EQ(state.selection.something_selected, 0);
    }
}

// ---- one field changed: exactly that change, one undo step

TEST_F(ObjectInfoTest, OneChangedFieldIsExactlyThatChangeAndOneUndoRestoresIt) {
    struct Case {
        const char* what;
        std::function<void()> make;
        TObjectKind kind;
        std::function<void(QWidget*)> edit;
        // The record as the edit should leave it, from the record before.
        std::function<void(int32_t p)> expect;
    };
    const Case cases[] = {
        {"line X2", [] { line(); }, kind_line, [](QWidget* d) { type(d, "x2", "40,5"); },
         [](int32_t p) { record_at<TLineData>(p)->x2 = 40.5; }},
        {"line Y1 (user y points up)", [] { line(); }, kind_line, [](QWidget* d) { type(d, "y1", "-90.25"); },
         [](int32_t p) { record_at<TLineData>(p)->y1 = 90.25; }},
        {"arc radius without proportions", [] { arc(); }, kind_arc,
         [](QWidget* d) {
             // With proportions kept, a new first radius would pull the second along, and more
             // than one field would change.
             child<QCheckBox>(d, "CheckBox2")->setChecked(false);
             type(d, "xr", "25");
         },
         [](int32_t p) { record_at<tbogendaten>(p)->radius_x = 25; }},
        {"arc second radius without proportions", [] { arc(); }, kind_arc,
         [](QWidget* d) {
             child<QCheckBox>(d, "CheckBox2")->setChecked(false);
             type(d, "yr", "12,5");
         },
         [](int32_t p) { record_at<tbogendaten>(p)->radius_y = 12.5; }},
        {"arc start angle", [] { arc(); }, kind_arc, [](QWidget* d) { type(d, "w1", "30"); },
         [](int32_t p) { record_at<tbogendaten>(p)->start_angle = 30; }},
        {"arc end angle", [] { arc(); }, kind_arc, [](QWidget* d) { type(d, "w2", "270"); },
         [](int32_t p) { record_at<tbogendaten>(p)->end_angle = 270; }},
        {"arc centre x", [] { arc(); }, kind_arc, [](QWidget* d) { type(d, "xm", "160,25"); },
         [](int32_t p) { record_at<tbogendaten>(p)->centre_x = 160.25; }},
        {"arc centre y (user y points up)", [] { arc(); }, kind_arc, [](QWidget* d) { type(d, "ym", "-120,5"); },
         [](int32_t p) { record_at<tbogendaten>(p)->centre_y = 120.5; }},
        {"arc rotation -30 stays -30", [] { arc(); }, kind_arc, [](QWidget* d) { type(d, "dw", "-30"); },
         [](int32_t p) { record_at<tbogendaten>(p)->rotation = -30; }},
        {"arc filled", [] { arc(); }, kind_arc,
         [](QWidget* d) { child<QComboBox>(d, "ComboBox1")->setCurrentIndex(1); },
         [](int32_t p) { record_at<tbogendaten>(p)->line_style = -1; }},
        {"transparency of a hatched arc keeps the hatch", [] { shaped(arc(), hatched); }, kind_arc,
         [](QWidget* d) { type(d, "SpinEdit1", "50"); },
         [](int32_t p) { record_at<tbogendaten>(p)->transparency = 128; }},
        {"Bezier first control point", [] { bezier(); }, kind_bezier, [](QWidget* d) { type(d, "xr", "70"); },
         [](int32_t p) { record_at<Tbezierdaten>(p)->p[1].x = 70; }},
        {"Bezier end point", [] { bezier(); }, kind_bezier, [](QWidget* d) { type(d, "y2", "-111"); },
         [](int32_t p) { record_at<Tbezierdaten>(p)->p[3].y = 111; }},
        {"filled Bezier made an outline keeps its outline style", [] { shaped(bezier(), filled); }, kind_bezier,
         [](QWidget* d) {
             // The list counts from 0 and the styles from 1, so entry 4 is style 5, taken from the
             // fill code -5. Turned into an outline, the object stores that 5.
             EXPECT_EQ(child<QComboBox>(d, "LinienStilBox")->currentIndex(), 4);
             child<QComboBox>(d, "ComboBox1")->setCurrentIndex(0);
         },
         [](int32_t p) { record_at<Tbezierdaten>(p)->line_style = 5; }},
        {"polygon filled", [] { polygon(); }, kind_polygon,
         [](QWidget* d) { child<QComboBox>(d, "ComboBox1")->setCurrentIndex(1); },
         [](int32_t p) { record_at<Tpolygondaten>(p)->line_style = -1; }},
        {"hatched polygon plain filled", [] { shaped(polygon(), hatched); }, kind_polygon,
         [](QWidget* d) { child<QComboBox>(d, "ComboBox1")->setCurrentIndex(1); },
         [](int32_t p) {
             // The fill chosen over the hatch is stored as -1, not as -3: the outline style 3
             // within -103 is not carried over. The hatch name has to go as well.
             record_at<Tpolygondaten>(p)->line_style = -1;
             record_at<Tpolygondaten>(p)->hatch_name.clear();
         }},
        {"polygon outline style", [] { polygon(); }, kind_polygon,
         [](QWidget* d) { child<QComboBox>(d, "LinienStilBox")->setCurrentIndex(2); },
         [](int32_t p) { record_at<Tpolygondaten>(p)->line_style = 3; }},
        {"picture transparent background", [] { bitmap(); }, kind_bitmap,
         [](QWidget* d) { child<QCheckBox>(d, "CheckBox2")->setChecked(true); },
         [](int32_t p) { record_at<TBitmapData>(p)->mode = 1; }},
        {"picture corner 1", [] { bitmap(); }, kind_bitmap,
         [](QWidget* d) {
             // Unchecked so that the typed corner moves alone; with proportions on, the other
             // corners follow.
             child<QCheckBox>(d, "CheckBox1")->setChecked(false);
             type(d, "x1", "100");
         },
         [](int32_t p) { record_at<TBitmapData>(p)->corner_a.x = 100; }},
        {"metafile corner 3", [] { metafile(); }, kind_metafile,
         [](QWidget* d) {
             child<QCheckBox>(d, "CheckBox1")->setChecked(false);
             type(d, "y3", "-150");
         },
         [](int32_t p) { record_at<TMetafileData>(p)->corner_c.y = 150; }},
        {"gradient start colour", [] { gradient(); }, kind_gradient,
         [](QWidget* d) { choose_colour(d, "Shape1", 0x00C000); },
         [](int32_t p) { record_at<Tpolygondaten>(p)->colour = 0x00C000; }},
        {"gradient end colour", [] { gradient(); }, kind_gradient,
         [](QWidget* d) { choose_colour(d, "Shape2", 0x00C000); },
         [](int32_t p) { record_at<Tpolygondaten>(p)->second_colour = 0x00C000; }},
        {"gradient HLS off", [] { gradient(); }, kind_gradient, [](QWidget* d) { child<QRadioButton>(d, "vRGB")->click(); },
         [](int32_t p) { record_at<Tpolygondaten>(p)->gradient_code = 3; }},
        {"gradient transparency", [] { gradient(); }, kind_gradient, [](QWidget* d) { type(d, "SpinEdit2", "100"); },
         [](int32_t p) { record_at<Tpolygondaten>(p)->transparency = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_drawing();
        c.make();
        const int32_t p = only_live(c.kind);
        const std::string before = dump(p);
        const int8_t step = store.undo_step_current;
        state.tool.tool_state = 120;
        const CurrentAttributes attributes = CurrentAttributes::now();
        EXPECT_TRUE(pick([&](QWidget* d) {
            c.edit(d);
            ok(d);
        }));
        // Confirming takes exactly one step, however many parts of the program the edit passes
        // through.
        EXPECT_EQ(store.undo_step_current, step + 1);
        const int32_t edited = only_live(c.kind);
        const std::string after = dump(edited);
        // The expected record: the one before, with the change applied.
        undo_step();
        const int32_t restored = only_live(c.kind);
        EXPECT_EQ(dump(restored), before);
        // Redo is checked separately: it has to bring back the edited record to the last bit, not
        // merely something that looks like it.
        redo_step();
        const int32_t again = only_live(c.kind);
        const std::string redone = dump(again);
        // Undone a second time so that `expect` starts from the old record.
        undo_step();
        // This writes into the store behind the undo's back, which is harmless here because the
        // next case clears the drawing.
        c.expect(restored);
        EXPECT_EQ(after, dump(restored));
        EXPECT_EQ(redone, after);
        EXPECT_TRUE(CurrentAttributes::now() == attributes);
    }
}

// Typing a width of 100 and an x1 of 10 has to carry the member line to 10..110, though the line
// itself was never opened. Name, position and size together make one step, so a single undo brings
// back both the line and the name.
TEST_F(ObjectInfoTest, GroupDialogMovesAndScalesTheGroupInOneStepAndRenames) {
    const int32_t g = group();
    const int32_t member = only_live(kind_line);
    TBox box{};
    ASSERT_TRUE(get_group_box(g, box));
    const std::string line_before = dump(member);
    const std::string name_before = get_group_name(g);
    const int8_t step = store.undo_step_current;
    // A line's box has no height: no proportions to keep.
    EXPECT_TRUE(pick([&](QWidget* d) {
        EXPECT_FALSE(child<QCheckBox>(d, "CheckBox1")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(d, "CheckBox1")->isEnabled());
        child<QLineEdit>(d, "Name")->setText("Achse");
        type(d, "breite", "100");
        type(d, "x1", "10");
        ok(d);
    }));
    EXPECT_EQ(store.undo_step_current, step + 1);
    const int32_t g2 = only_live(kind_group_start);
    EXPECT_EQ(get_group_name(g2), "Achse");
    double x1, y1, x2, y2;
    ASSERT_TRUE(get_line_points(only_live(kind_line), x1, y1, x2, y2));
    EXPECT_NEAR(x1, 10, 1e-9);
    EXPECT_NEAR(x2 - x1, 100, 1e-9);
    EXPECT_EQ(y1, box.min_y);  // the flat side was not scaled
    undo_step();
    EXPECT_EQ(dump(only_live(kind_line)), line_before);
    EXPECT_EQ(get_group_name(only_live(kind_group_start)), name_before);

    // A wall's line group shows "Wand", read-only, and keeps its name.
    set_group_name(only_live(kind_group_start), "Mauerlinien");
    EXPECT_TRUE(pick([&](QWidget* d) {
        auto* name = child<QLineEdit>(d, "Name");
        EXPECT_EQ(name->text(), QString("Wand"));
        EXPECT_FALSE(name->isEnabled());
        ok(d);
    }));
    EXPECT_EQ(get_group_name(only_live(kind_group_start)), "Mauerlinien");
}

// ---- Cancel

TEST_F(ObjectInfoTest, CancelAfterEditsChangesNothing) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* field;
    };
    const Case cases[] = {
        {"line", [] { line(); }, "x2"},         {"arc", [] { arc(); }, "xr"},
        {"Bezier", [] { bezier(); }, "xm"},     {"group", [] { group(); }, "breite"},
        {"picture", [] { bitmap(); }, "x1"},    {"gradient", [] { gradient(); }, "SpinEdit2"},
        {"metafile", [] { metafile(); }, "y3"},
        {"polygon", [] { polygon(); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_drawing();
        c.make();
        const std::string before = dump_live();
        const int8_t step = store.undo_step_current;
        EXPECT_TRUE(pick([&](QWidget* d) {
            // The polygon case has no field to type into, so its edit is the fill mode below.
            if (c.field) type(d, c.field, "77");
            // Searched for directly because not every dialog has a fill list, and its absence is
            // no failure here. Entry 2 is the hatch.
            if (auto* mode = d->findChild<QComboBox*>("ComboBox1")) mode->setCurrentIndex(2);
            cancel(d);
        }));
        EXPECT_EQ(dump_live(), before);
        EXPECT_EQ(store.undo_step_current, step);
        EXPECT_EQ(state.selection.something_selected, 0);
    }
}

// ---- dispatch

TEST_F(ObjectInfoTest, InformationCommandAndPickDifferForWallLinesAndTexts) {
    const int32_t wall = made(test::add_view_wall_line(0, 50, 100, 250, 100));
    // The empty function suffices: should a dialog open after all, the helper rejects it and
    // returns true, which fails the expectation.
    EXPECT_FALSE(information(wall, [](QWidget*) {}));
    EXPECT_TRUE(pick([](QWidget* d) {
        EXPECT_EQ(d->objectName(), QString("Linieninformation"));
        cancel(d);
    }));
    clear_drawing();
    const int32_t text = made(test::add_view_text("Zelkora", "Arial", 100, 100, 5, 0, 0, TextStyleBytes{}, 0));
    EXPECT_FALSE(information(text, [](QWidget*) {}));
    EXPECT_FALSE(information(0, [](QWidget*) {}));
    const int32_t a = arc();
    EXPECT_TRUE(information(a, [](QWidget* d) {
        EXPECT_EQ(d->objectName(), QString("Bogeninformation"));
        cancel(d);
    }));
}

// ---- the dialogs' own rules

TEST_F(ObjectInfoTest, TypedEndPointKeepsItsDigitsThroughLengthAndAngle) {
    line();
    EXPECT_TRUE(pick([](QWidget* d) {
        auto* x2 = child<TFSpinEdit>(d, "x2");
        x2->setFocus();
        x2->setText("12,345");
        // Tabbing through length and angle recomputes nothing.
        child<TFSpinEdit>(d, "laenge")->OnExit();
        child<TFSpinEdit>(d, "winkel")->OnExit();
        EXPECT_EQ(x2->text().replace(',', '.'), QString("12.345"));
        ok(d);
    }));
    double x1, y1, x2, y2;
    ASSERT_TRUE(get_line_points(only_live(kind_line), x1, y1, x2, y2));
    // Compared exactly: the typed 12.345 must arrive as that very number, not after a detour
    // through length and angle. y2 was not typed and keeps all nine decimals.
    EXPECT_EQ(x2, 12.345);
    EXPECT_EQ(y2, 100.000000123);

    // A typed length of 10 at angle 0 puts X2 = X1 + 10.
    clear_drawing();
    line();
    EXPECT_TRUE(pick([](QWidget* d) {
        type(d, "laenge", "10");
        child<TFSpinEdit>(d, "laenge")->OnExit();
        ok(d);
    }));
    ASSERT_TRUE(get_line_points(only_live(kind_line), x1, y1, x2, y2));
    // The result is 60.123 and not 60.123456789: the new end is calculated from X1 as the field
    // shows it, 50.123, plus 10. The tolerance is narrow enough to tell the two apart.
    EXPECT_NEAR(x2, 60.123, 1e-9);
}

// Guide lines with a limited length use the fifties and endless ones the sixties, with the list
// entry in the last digit: 63 is endless with entry 2, and 55 is a segment with entry 4. Every
// case runs through the pick and through the menu command.
TEST_F(ObjectInfoTest, GuideLineStylesAndVariantFromEitherOpening) {
    struct Case {
        int8_t style;
        bool endless_checked;
        int item;  // -1: not in the list
        bool choose_endless;
        int choose_item;  // -1: leave
        int8_t stored;
    };
    const Case cases[] = {
        {63, true, 2, false, -1, 53},   // the variant changes, the item stays
        {57, false, -1, true, -1, 67},  // an unlisted style keeps its number
        {50, false, -1, false, 4, 55},
    };
    for (const bool by_menu : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "style " << int(c.style) << (by_menu ? " menu" : " pick"));
            clear_drawing();
            const int32_t p = line(c.style);
            // A tool state other than the information pick's, so that the menu command is tried
            // while another tool is active.
            state.tool.tool_state = 100;
            const auto act = [&](QWidget* d) {
                EXPECT_EQ(d->windowTitle(), QString("Hilfslinieninformation"));
                EXPECT_EQ(child<QRadioButton>(d, "RadioButton2")->isChecked(), c.endless_checked);
                auto* list = child<QComboBox>(d, "LinienStilBox");
                EXPECT_EQ(list->currentIndex(), c.item);
                child<QRadioButton>(d, c.choose_endless ? "RadioButton2" : "RadioButton1")->setChecked(true);
                if (c.choose_item >= 0) list->setCurrentIndex(c.choose_item);
                ok(d);
            };
            EXPECT_TRUE(by_menu ? information(p, act) : pick(act));
            EXPECT_EQ(get_object_line_style(only_live(kind_line)), c.stored);
        }
    }
}

// The arc's radii are 20 and 10. With proportions on, a first radius of 40 gives a second of 20,
// and a second of 30 then gives a first of 60. The result is stored, and the following picks work
// on the enlarged arc.
TEST_F(ObjectInfoTest, ArcRadiiKeepTheirRatioAndAreRefusedAtZero) {
    made(test::add_view_arc(0, 150, 130, 20, 10, 0, 360, 0));
    EXPECT_TRUE(pick([](QWidget* d) {
        auto* f = static_cast<TBogeninformation*>(d);
        EXPECT_TRUE(f->CheckBox2->isChecked());
        f->xr->setText("40");
        // The handler for leaving the field does the recalculation, and setting the text does not
        // trigger it.
        f->xrExit();
        // The field writes its number with the decimal sign of the locale, so the expected text is
        // converted to match.
        EXPECT_EQ(f->yr->text(), QString("20.000").replace('.', QLocale().decimalPoint()));
        f->yr->setText("30");
        f->yrExit();
        EXPECT_EQ(f->xr->text(), QString("60.000").replace('.', QLocale().decimalPoint()));
        ok(d);
    }, {150, 120}));
    double cx, cy, rx, ry;
    float s, e, r;
    ASSERT_TRUE(get_arc_geometry(only_live(kind_arc), cx, cy, rx, ry, s, e, r));
    EXPECT_EQ(rx, 60);
    EXPECT_EQ(ry, 30);

    const std::string before = dump_live();
    const int8_t step = store.undo_step_current;
    // The radius is now 30, so the top lies at 130 - 30 = 100. The first pick had to aim at 130 -
    // 10 = 120.
    EXPECT_TRUE(pick(
        [](QWidget* d) {
            auto* f = static_cast<TBogeninformation*>(d);
            // With proportions off, the zero stands in one field alone and the first radius stays
            // valid.
            f->CheckBox2->setChecked(false);
            f->yr->setText("0");
            ok(d);
            EXPECT_TRUE(f->isVisible());  // refused: the dialog stays
            EXPECT_EQ(take_shown_messages().size(), 1u);
            cancel(d);
        },
        {150, 100}));
    EXPECT_EQ(dump_live(), before);
    EXPECT_EQ(store.undo_step_current, step);

    // Equal start and end angles are reset to a full ellipse.
    EXPECT_TRUE(pick([](QWidget* d) {
        auto* f = static_cast<TBogeninformation*>(d);
        f->w1->setText("45");
        f->w2->setText("45");
        f->angleExit(f->w2);
        EXPECT_EQ(take_shown_messages().size(), 1u);
        EXPECT_EQ(f->w1->text(), QString("0"));
        EXPECT_EQ(f->w2->text(), QString("360"));
        cancel(d);
    }));
}

// Opens an arc with each recipe and reads what the fill section shows. An outline shows the line
// style and no transparency; a fill shows it the other way round. The last part confirms the two
// ends of the transparency scale.
TEST_F(ObjectInfoTest, FillSectionOpensInTheModeOfTheStyleAndKeepsTransparencyApart) {
    struct Case {
        Fill fill;
        int mode;
        int percent;  // shown
        bool border;
    };
    const Case cases[] = {
        {outline, 0, 0, false},
        {filled, 1, 0, true},
        {hatched, 2, 0, false},
        {textured, 3, 0, false},
        {transparent_hatched, 2, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fill));
        clear_drawing();
        shaped(arc(), c.fill);
        EXPECT_TRUE(pick([&](QWidget* d) {
            EXPECT_EQ(child<QComboBox>(d, "ComboBox1")->currentIndex(), c.mode);
            auto* percent = child<TFSpinEdit>(d, "SpinEdit1");
            EXPECT_EQ(percent->text().toInt(), c.percent);
            // isVisibleTo asks whether the control would show together with its dialog, so the
            // answer does not depend on the window being on screen.
            EXPECT_EQ(percent->isVisibleTo(d), c.mode != 0);
            EXPECT_EQ(child<QCheckBox>(d, "RandInfo")->isChecked(), c.border);
            EXPECT_EQ(child<QWidget>(d, "LinienStilBox")->isVisibleTo(d), c.mode == 0);
            cancel(d);
        }));
    }
    // The stored byte runs against the percentage: 1 is 100 %, 128 is 50 %, and 0 stands for
    // opaque. That is why 0 cannot be used for fully transparent.
    EXPECT_EQ(transparency_percent(0), 0);
    EXPECT_EQ(transparency_percent(128), 50);
    EXPECT_EQ(transparency_percent(1), 100);
    EXPECT_EQ(fill_mode_of(-5, 0), int(fill_plain));
    EXPECT_EQ(fill_mode_of(-105, 0), int(fill_hatch));
    // The second argument is the texture number. Any plain fill code turns into a texture as soon
    // as it is not 0, as -5 does here with texture 2.
    EXPECT_EQ(fill_mode_of(-5, 2), int(fill_texture));
    EXPECT_EQ(outline_style_of_code(-103), 3);
    EXPECT_EQ(outline_style_of_code(-5), 5);

    // "transparent" at 0 % is opaque, at 100 % the byte 1.
    for (const auto& [text, byte] : {std::pair{"0", 0}, std::pair{"100", 1}}) {
        clear_drawing();
        shaped(arc(), filled);
        // A value that is neither of the two expected bytes, so that both cases have to write
        // something to pass.
        set_shape_transparency(only_live(kind_arc), 77);
        EXPECT_TRUE(pick([&](QWidget* d) {
            child<QComboBox>(d, "ComboBox1")->setCurrentIndex(4);
            type(d, "SpinEdit1", text);
            ok(d);
        }));
        EXPECT_EQ(get_shape_transparency(only_live(kind_arc)), byte);
    }
}

// Three shapes go through a change of outline: an outline polygon stays one object, a filled
// polygon falls apart into its edges, and a filled spline stays a spline.
TEST_F(ObjectInfoTest, PolygonBecomesLinesOnlyWhenAFilledOneIsTurnedIntoAnOutline) {
    // An outline polygon confirmed with another style stays a polygon.
    polygon();
    EXPECT_TRUE(pick([](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QString("Polygoninformation"));
        // Entry 1 differs from the style the polygon was drawn with, so OK has something to store.
        child<QComboBox>(d, "LinienStilBox")->setCurrentIndex(1);
        ok(d);
    }));
    EXPECT_NE(only_live(kind_polygon), 0);

    clear_drawing();
    shaped(polygon(), filled);
    const std::string before = dump_live();
    const int8_t step = store.undo_step_current;
    EXPECT_TRUE(pick(
        [](QWidget* d) {
            child<QComboBox>(d, "ComboBox1")->setCurrentIndex(0);
            child<QComboBox>(d, "LinienStilBox")->setCurrentIndex(2);
            ok(d);
        },
        {150, 130}));
    EXPECT_EQ(store.undo_step_current, step + 1);
    // The positions of the new lines are not known, so all live objects are counted by kind.
    int lines = 0, polygons = 0;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p)) continue;
        lines += get_object_kind(p) == kind_line;
        polygons += get_object_kind(p) == kind_polygon;
        if (get_object_kind(p) == kind_line) {
            EXPECT_EQ(get_object_line_style(p), 3);
        }
    }
    // Five points with the first repeated make four edges, and no polygon may remain beside them.
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(polygons, 0);
    // Removing the polygon and adding four lines was one step, so one undo restores the whole
    // drawing.
    undo_step();
    EXPECT_EQ(dump_live(), before);

    // A spline opens as such and stays a spline.
    clear_drawing();
    shaped(polygon(true), filled);
    EXPECT_TRUE(pick(
        [](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QString("Splineinformation"));
            child<QComboBox>(d, "ComboBox1")->setCurrentIndex(0);
            ok(d);
        },
        {150, 130}));
    EXPECT_NE(only_live(kind_spline), 0);
}

// The same picture goes through three dialogs in turn: scaled in proportion, one corner moved
// freely, then put on another sub-layer. Later parts build on the size left by the earlier ones.
TEST_F(ObjectInfoTest, PictureProportionsAndSubLayerLeaveTheCurrentOneAlone) {
    const int32_t picture = bitmap();
    EXPECT_TRUE(pick([](QWidget* d) {
        auto* f = static_cast<TBitmapinformation*>(d);
        EXPECT_TRUE(f->CheckBox1->isChecked());  // its corners form a rectangle
        EXPECT_FALSE(f->x2->isEnabled());
        EXPECT_EQ(f->Label9->text(), QString::fromUtf8("Auflösung: 40*20 Pixel"));
        // Typed into the width field: the height follows the picture's 2 : 1.
        f->breite->setText("100");
        // Called in place of real typing; this is where the height is derived from the width, 100
        // / 2 = 50.
        f->edges_changed(true);
        EXPECT_EQ(f->hoehe->text(), QString("50.000").replace('.', QLocale().decimalPoint()));
        ok(d);
    }));
    TPointD a, b, c;
    ASSERT_TRUE(get_bitmap_corners(only_live(kind_bitmap), a, b, c));
    EXPECT_NEAR(b.x - a.x, 100, 1e-9);
    EXPECT_NEAR(c.y - a.y, 50, 1e-9);  // proportional: corner 3 at the new height
    EXPECT_EQ(b.y, a.y);

    // Without proportions a corner is stored as typed, far outside -100..30.
    EXPECT_TRUE(pick(
        [](QWidget* d) {
            auto* f = static_cast<TBitmapinformation*>(d);
            // A click and not setChecked, so that the handler for a click by the user runs too.
            // The corner fields become editable through it.
            f->CheckBox1->click();
            EXPECT_TRUE(f->x2->isEnabled());
            f->x2->setText("500");
            ok(d);
        },
        {130, 100}));
    ASSERT_TRUE(get_bitmap_corners(only_live(kind_bitmap), a, b, c));
    EXPECT_EQ(b.x, 500);

    // Another sub-layer moves the picture there; new objects keep theirs.
    (void)picture;
    const uint8_t current = state.layers.current_sub_layer;
    // A second sub-layer has to exist by name, and the list in the main window has to be
    // refreshed, before the dialog can offer it.
    state.layers.sub_layer_names[state.layers.current_layer][2] = "Unterebene 2";
    refresh_sublayer_combo();
    EXPECT_TRUE(information(only_live(kind_bitmap), [](QWidget* d) {
        auto* f = static_cast<TBitmapinformation*>(d);
        // On failure this leaves just the function given to the dialog; the helper then rejects
        // the dialog and the test goes on.
        ASSERT_GT(f->EbenenBox->count(), 1);
        // Entry 1 of the list is sub-layer 2, because the sub-layers count from 1.
        f->EbenenBox->setCurrentIndex(1);
        ok(d);
    }));
    EXPECT_EQ(get_object_sub_layer(only_live(kind_bitmap)), 2);
    EXPECT_EQ(state.layers.current_sub_layer, current);
}

// Metafiles share the dialog class with pictures but have no pixels, so the size label stays empty
// and the switch for a transparent background is hidden.
TEST_F(ObjectInfoTest, MetafileShowsItsPictureWithoutPixelSizeOrTransparencySwitch) {
    metafile();
    EXPECT_TRUE(pick([](QWidget* d) {
        auto* f = static_cast<TBitmapinformation*>(d);
        EXPECT_EQ(f->windowTitle(), QString("Metafileinformation"));
        EXPECT_TRUE(f->Label9->text().isEmpty());
        EXPECT_FALSE(f->CheckBox2->isVisibleTo(f));
        // The ratio comes from the metafile's own box, 2000 by 1000, not from the corners it was
        // placed with.
        EXPECT_EQ(f->image_ratio, 2.0);
        const QPixmap preview = f->Image1->pixmap();
        ASSERT_FALSE(preview.isNull());
        EXPECT_EQ(preview.width(), 400);
        // At 2 : 1 a preview 400 wide is 200 high, so this is its middle, well inside the green
        // rectangle. It proves that the metafile was really drawn and not just given an empty
        // pixmap.
        EXPECT_EQ(preview.toImage().pixelColor(200, 100), QColor(0, 255, 0));
        cancel(d);
    }));
}

}  // namespace
