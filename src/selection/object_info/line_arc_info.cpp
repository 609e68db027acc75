// The line (and guide-line) and the arc information forms.

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/attribute_edits.h"
#include "model/geometry/geometry.h"
#include "model/geometry/user_coordinates.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "selection/object_info/object_info.h"

namespace zk {

namespace {

// The entry's position carries the meaning: index 0 to 4 stands for line styles 51 to 55, or 61 to
// 65 in the endless variant. load() and confirm() both rely on these offsets.
const char* guide_items[] = {"1", "2", "3", "4", "5"};

}  // namespace

// ---- lines

TLinieninformation::TLinieninformation(QWidget* parent, bool guide_line)
    : TInfoDialog("Linieninformation", guide_line ? "Hilfslinieninformation" : "Linieninformation", 516, parent),
      guide_line_(guide_line) {
    auto* coords = new QGroupBox(utf8(" Koordinaten "), this);
    coords->setObjectName("GroupBox1");
    auto* cg = new QGridLayout(coords);
    x1 = add_info_field(cg, 0, 0, "x1", "X1:", unit_label(coords));
    y1 = add_info_field(cg, 0, 3, "y1", "Y1:", unit_label(coords));
    x2 = add_info_field(cg, 1, 0, "x2", "X2:", unit_label(coords));
    y2 = add_info_field(cg, 1, 3, "y2", "Y2:", unit_label(coords));
    auto* measures = new QGroupBox(utf8(" Maße "), this);
    measures->setObjectName("Masse");
    auto* mg = new QGridLayout(measures);
    laenge = add_info_field(mg, 0, 0, "laenge", "Länge:", unit_label(measures));
    // The angle is shown in whole degrees, which is why the form keeps the unrounded angle beside
    // it in exact_angle_.
    winkel = add_info_field(mg, 1, 0, "winkel", "Winkel:", degree_label(measures), 1, 0);
    auto* props = new QGroupBox(utf8(" Eigenschaften "), this);
    props->setObjectName("Eigenschaften");
    auto* pg = new QGridLayout(props);
    Shape1 = new TColourSwatch("Shape1", props);
    StiftBox = new QComboBox(props);
    StiftBox->setObjectName("StiftBox");
    // The label is kept as a member because load() hides it together with the pen list for guide
    // lines.
    Label25 = new QLabel(utf8("Stift:"), props);
    Label25->setObjectName("Label25");
    // Both buttons are created for every line, but load() shows them only for guide lines, where
    // they choose between the two variants.
    RadioButton1 = new QRadioButton(utf8("Hilfstrecke"), props);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2 = new QRadioButton(utf8("Hilfsgerade"), props);
    RadioButton2->setObjectName("RadioButton2");
    LinienStilBox = new QComboBox(props);
    LinienStilBox->setObjectName("LinienStilBox");
    EbenenBox = new QComboBox(props);
    EbenenBox->setObjectName("EbenenBox");
    pg->addWidget(new QLabel(utf8("Farbe:"), props), 0, 0);
    pg->addWidget(Shape1, 0, 1);
    pg->addWidget(Label25, 1, 0);
    pg->addWidget(StiftBox, 1, 1);
    pg->addWidget(RadioButton1, 2, 0);
    pg->addWidget(RadioButton2, 2, 1);
    pg->addWidget(new QLabel(utf8("Linienstil:"), props), 3, 0);
    pg->addWidget(LinienStilBox, 3, 1);
    pg->addWidget(new QLabel(utf8("Unterebene:"), props), 4, 0);
    pg->addWidget(EbenenBox, 4, 1);
    body()->addWidget(coords, 0, 0, 1, 2);
    body()->addWidget(measures, 1, 0);
    body()->addWidget(props, 1, 1);
    add_buttons(2);

    // Each handler acts only for the field the user is in, so the texts it
    // writes into the others start nothing further.
    for (TFSpinEdit* f : {x1, y1, x2, y2})
        f->OnChange = [this, f] {
            // Editing an end point recomputes length and angle; editing those moves the second end
            // point. Without the focus test each direction would set off the other.
            if (f->hasFocus()) length_from_end_points();
        };
    for (TFSpinEdit* f : {laenge, winkel}) {
        f->OnChange = [this, f] {
            if (f->hasFocus()) end_point_from_length();
        };
        f->OnExit = [this, f] {
            const double s = user_length_factor();
            if (f == laenge)
                check_info_field(laenge, -5000 * s, 5000 * s);
            else
                check_info_field(winkel, -360, 360);
            // Clamping may have rewritten the text after the last change was handled, so the end
            // point is derived once more. If the text still matches what was shown, the call
            // returns without moving anything.
            end_point_from_length();
        };
    }
    // The binding works on fields_ alone. opened_fields_ stays untouched after load(), so that
    // confirm() has something to compare with.
    Fields& f = fields_;
    binding_.text("x1", f.a.x)
        .text("y1", f.a.y)
        .text("x2", f.b.x)
        .text("y2", f.b.y)
        .text("laenge", f.length)
        .text("winkel", f.angle)
        .colour("Shape1", f.colour)
        .combo_index("StiftBox", f.pen)
        .radio_group({"RadioButton1", "RadioButton2"}, f.variant)
        .combo_index("LinienStilBox", f.style)
        .combo_index("EbenenBox", f.sub_layer);
}

void TLinieninformation::load(int32_t p) {
    double ax = 0, ay = 0, bx = 0, by = 0;
    get_line_points(p, ax, ay, bx, by);
    p1_ = {ax, ay};
    p2_ = {bx, by};
    opened_ = read_common_properties(p);
    Fields& f = opened_fields_;
    format_user_coords_text(ax, ay, f.a.x, f.a.y);
    format_user_coords_text(bx, by, f.b.x, f.b.y);
    double u1x, u1y, u2x, u2y;
    world_to_user_coords(ax, ay, u1x, u1y);
    world_to_user_coords(bx, by, u2x, u2y);
    // Length and angle are kept here in user units at full precision, while the fields get rounded
    // text. end_point_from_length falls back on these for whichever of the two the user did not
    // edit.
    exact_length_ = std::hypot(u2x - u1x, u2y - u1y);
    exact_angle_ = user_direction(u2x - u1x, u2y - u1y);
    f.length = format_length_text(std::hypot(bx - ax, by - ay));
    // Rounding can reach a full turn: 359.7 rounds to 360, and fmod turns that into 0.
    f.angle = from_qstring(fixed_text(std::fmod(std::round(exact_angle_), 360.0), 0));
    shown_length_ = to_qstring(f.length);
    shown_angle_ = to_qstring(f.angle);
    f.colour = opened_.colour;
    Label25->setVisible(!guide_line_);
    StiftBox->setVisible(!guide_line_);
    RadioButton1->setVisible(guide_line_);
    RadioButton2->setVisible(guide_line_);
    fill_list(StiftBox, "ComboBox9");
    // A pen the list does not contain is left unselected, and confirm() then keeps the object's
    // own pen.
    f.pen = opened_.pen < StiftBox->count() ? opened_.pen : -1;
    if (guide_line_) {
        LinienStilBox->clear();
        for (const char* item : guide_items) LinienStilBox->addItem(utf8(item));
        const int s = opened_.line_style;
        // Styles 60 to 69 mark the endless variant. Style 63 therefore opens with variant 1 and
        // index 2, and style 53 with variant 0 and the same index 2.
        const bool endless = s >= 60 && s <= 69;
        f.variant = endless ? 1 : 0;
        // Styles the list does not offer stay unselected and are kept.
        f.style = s - (endless ? 61 : 51);
    } else {
        fill_list(LinienStilBox, "ComboBox6");
        // An ordinary line has no variant; confirm() reads this value only for guide lines.
        f.variant = -1;
        f.style = opened_.line_style - 1;
    }
    fill_sub_layer_list(EbenenBox, opened_.sub_layer);
    f.sub_layer = opened_.sub_layer - 1;
    // The lists have to be filled before copy_in(), since a list index can be selected only once
    // its entry exists.
    fields_ = f;
    binding_.copy_in();
    BitBtn1->setFocus();
}

void TLinieninformation::end_point_from_length() {
    // A length or angle the user left as shown moves nothing: its shown
    // digits are rounded, the line's own are not.
    const bool length_edited = field_changed(laenge, shown_length_);
    const bool angle_edited = field_changed(winkel, shown_angle_);
    if (!length_edited && !angle_edited) return;
    // Text that gives no number leaves the previous exact length in force, and the next line does
    // the same for the angle.
    const double L = length_edited ? field_value(laenge, exact_length_) : exact_length_;
    const double w = angle_edited ? field_value(winkel, exact_angle_) : exact_angle_;
    // The first end point stays fixed and the second one moves. With X1 = 10, Y1 = 20, a length of
    // 100 and an angle of 90, X2 becomes 10.000 and Y2 120.000. A negative length goes the
    // opposite way.
    const double ux = field_value(x1), uy = field_value(y1);
    x2->setText(fixed_text(ux + L * std::cos(w * 3.14159265358979323846 / 180.0), 3));
    y2->setText(fixed_text(uy + L * std::sin(w * 3.14159265358979323846 / 180.0), 3));
    // The values just used become the new exact ones, and the present texts the new reference. A
    // later edit of the length alone then still uses the full precision of the angle, and the
    // other way round.
    exact_length_ = L;
    exact_angle_ = w;
    shown_length_ = laenge->text();
    shown_angle_ = winkel->text();
}

void TLinieninformation::length_from_end_points() {
    const double dx = field_value(x2) - field_value(x1), dy = field_value(y2) - field_value(y1);
    // For dx = 3 and dy = 4 the length is 5 and the exact angle about 53.13, of which the field
    // shows 53.
    exact_length_ = std::hypot(dx, dy);
    exact_angle_ = user_direction(dx, dy);
    // The shown text is recorded together with the field, so that end_point_from_length does not
    // take the computed value for a user's edit.
    laenge->setText(shown_length_ = fixed_text(exact_length_, 3));
    winkel->setText(shown_angle_ = fixed_text(std::fmod(std::round(exact_angle_), 360.0), 0));
}

bool TLinieninformation::confirm() {
    // From here on the decisions use the texts and indices in fields_, not the controls.
    binding_.copy_out();
    const Fields& f = fields_;
    CommonProperties now = opened_;
    // Only ordinary lines offer a pen. With nothing selected in the list, the pen read at opening
    // stays.
    if (!guide_line_ && f.pen >= 0) now.pen = uint8_t(f.pen);
    now.colour = f.colour;
    now.sub_layer = chosen_sub_layer(f.sub_layer, opened_.sub_layer);
    const int i = f.style;
    if (guide_line_) {
        const bool endless = f.variant == 1;
        // The opening style matters when no list entry is selected: 57 switched to endless becomes
        // 67, and 67 switched back becomes 57. If the variant is unchanged, so is the style.
        const int s = opened_.line_style;
        if (i >= 0)
            now.line_style = int8_t(i + (endless ? 61 : 51));
        else  // an unlisted style keeps its number within the chosen variant
            now.line_style = int8_t(endless ? (s < 60 ? s + 10 : s) : (s >= 60 ? s - 10 : s));
    } else if (i >= 0) {
        // The list is 0-based and the styles start at 1. Without a selection the opening style is
        // left in place.
        now.line_style = int8_t(i + 1);
    }
    const Fields& o = opened_fields_;
    // Length and angle are not read here at all: an edit of them takes effect through the X2 and
    // Y2 texts that end_point_from_length wrote. The opening texts and the stored point are passed
    // along so that an unedited coordinate need not go through its rounded text.
    const TPointD a = point_from_texts(f.a.x, f.a.y, o.a.x, o.a.y, p1_);
    const TPointD b = point_from_texts(f.b.x, f.b.y, o.b.x, o.b.y, p2_);
    const bool geometry = !(a == p1_) || !(b == p2_);
    const bool props = now.pen != opened_.pen || now.line_style != opened_.line_style ||
                       now.colour != opened_.colour || now.sub_layer != opened_.sub_layer;
    // This return comes before the selection is touched and before the batch exists, so an OK
    // without edits has no effect on the drawing or its undo history.
    if (!geometry && !props) return true;
    // The selection must be in place first, as write_common_properties changes whatever is
    // selected.
    select_alone(info_object);
    {
        // The inner block sets the life of the batch: properties and geometry both have to be
        // written before its closing brace to fall into the same step.
        AttributeEditBatch step;
        // The object's number is taken from the selection again once the batch is open, and the
        // geometry is written to that number.
        info_object = state.selection.first_picked_pos;
        write_common_properties(opened_, now, true);
        if (geometry) set_line_points(info_object, a.x, a.y, b.x, b.y);
    }
    return true;
}

// ---- arcs

TBogeninformation::TBogeninformation(QWidget* parent) : TInfoDialog("Bogeninformation", "Bogeninformation", 504, parent) {
    auto* coords = new QGroupBox(utf8("Koordinaten"), this);
    coords->setObjectName("GroupBox2");
    auto* cg = new QGridLayout(coords);
    xm = add_info_field(cg, 0, 0, "xm", "XM:", unit_label(coords));
    ym = add_info_field(cg, 1, 0, "ym", "YM:", unit_label(coords));
    auto* measures = new QGroupBox(utf8("Maße"), this);
    measures->setObjectName("GroupBox1");
    auto* mg = new QGridLayout(measures);
    CheckBox2 = new QCheckBox(utf8("Proportionen erhalten"), measures);
    CheckBox2->setObjectName("CheckBox2");
    xr = add_info_field(mg, 0, 0, "xr", "XR:", unit_label(measures));
    yr = add_info_field(mg, 1, 0, "yr", "YR:", unit_label(measures));
    mg->addWidget(CheckBox2, 2, 0, 1, 3);
    // The three angle fields step by 1 but keep the default 3 decimals, so a clamped angle is
    // rewritten as 720.000, although load() first shows whole degrees.
    w1 = add_info_field(mg, 3, 0, "w1", "Startwinkel:", degree_label(measures), 1);
    w2 = add_info_field(mg, 4, 0, "w2", "Endwinkel:", degree_label(measures), 1);
    dw = add_info_field(mg, 5, 0, "dw", "Drehwinkel:", degree_label(measures), 1);
    body()->addWidget(coords, 0, 0);
    body()->addWidget(measures, 1, 0);
    // This call supplies both the fill controls and the sub-layer list, so it has to come before
    // the handler and the binding that use them.
    body()->addWidget(shape_properties_box(this, fill, EbenenBox), 0, 1, 2, 1);
    add_buttons(2);
    // The OK button follows the state of the fill controls and is disabled while they do not allow
    // a confirmation.
    fill->OnOkAllowedChange = [this] { BitBtn1->setEnabled(fill->ok_allowed()); };

    xm->OnExit = [this] { check_coordinate_field(xm); };
    ym->OnExit = [this] { check_coordinate_field(ym); };
    xr->OnExit = [this] { xrExit(); };
    yr->OnExit = [this] { yrExit(); };
    xr->OnUpDownClick = [this] {
        if (xr->text() != yr->text()) xrExit();
    };
    yr->OnUpDownClick = [this] {
        if (xr->text() != yr->text()) yrExit();
    };
    w1->OnExit = [this] { angleExit(w1); };
    w2->OnExit = [this] { angleExit(w2); };
    // The rotation has no partner field to be compared with, so clamping is enough and angleExit
    // is not used.
    dw->OnExit = [this] { check_info_field(dw, -360, 360); };
    Fields& f = fields_;
    // Pen, colour and fill are absent from this binding: they go in through fill->load and come
    // back through chosen_common and chosen_fill.
    binding_.text("xm", f.centre.x)
        .text("ym", f.centre.y)
        .text("xr", f.radius_x)
        .text("yr", f.radius_y)
        .check("CheckBox2", f.proportions)
        .text("w1", f.start)
        .text("w2", f.end)
        .text("dw", f.rotation)
        .combo_index("EbenenBox", f.sub_layer);
}

void TBogeninformation::load(int32_t p) {
    clr();
    state.view.crosshair_pos = {-1, -1};
    // The stored geometry stays in these members at full precision. confirm() starts from it and
    // replaces only what was edited.
    get_arc_geometry(p, cx_, cy_, rx_, ry_, start_, end_, rotation_);
    opened_ = read_common_properties(p);
    opened_fill_ = read_shape_fill(p);
    Fields& f = opened_fields_;
    format_user_coords_text(cx_, cy_, f.centre.x, f.centre.y);
    // The factor turns stored lengths into the user's unit; confirm() divides by the same factor
    // on the way back.
    const double k = user_length_factor();
    f.radius_x = from_qstring(fixed_text(rx_ * k, 3));
    f.radius_y = from_qstring(fixed_text(ry_ * k, 3));
    // The angles are shown rounded to whole degrees. A start of 30.4 appears as 30 and remains
    // 30.4 as long as the field still reads 30.
    f.start = from_qstring(fixed_text(start_, 0));
    f.end = from_qstring(fixed_text(end_, 0));
    f.rotation = from_qstring(fixed_text(rotation_, 0));
    // Keeping the proportions is switched on at each opening; the setting is not taken from the
    // object.
    f.proportions = true;
    fill->load(opened_fill_, opened_, false);
    fill_sub_layer_list(EbenenBox, opened_.sub_layer);
    f.sub_layer = opened_.sub_layer - 1;
    fields_ = f;
    binding_.copy_in();
    // The proportion the dialog opened with, from the stored radii.
    arc_radius_ratio = ry_ != 0 && std::isfinite(rx_ / ry_) && rx_ / ry_ != 0 ? rx_ / ry_ : 1.0;
    BitBtn1->setFocus();
}

void TBogeninformation::xrExit() {
    const double s = user_length_factor();
    const double v = check_info_field(xr, -5000 * s, 5000 * s);
    // The ratio is XR divided by YR. Radii of 40 and 20 give 2, so typing 60 for XR sets YR to 30.
    // load() uses 1.0 where the stored radii give no usable ratio, which keeps this division away
    // from zero.
    if (CheckBox2->isChecked()) yr->setText(fixed_text(v / arc_radius_ratio, 3));
}

void TBogeninformation::yrExit() {
    const double s = user_length_factor();
    // The value is clamped before the other radius is derived, so XR follows the corrected YR and
    // not the typed one.
    const double v = check_info_field(yr, -5000 * s, 5000 * s);
    if (CheckBox2->isChecked()) xr->setText(fixed_text(v * arc_radius_ratio, 3));
}

void TBogeninformation::angleExit(TFSpinEdit* field) {
    check_info_field(field, -720, 720);
    // The texts are compared after clamping, so 800 and 900 typed into the two fields both end as
    // 720.000 and count as identical. The reset gives a full turn from 0 to 360.
    if (w1->text() == w2->text()) {
        show_message("Die Werte für die Winkel sind identisch!\rDie Werte werden zurückgesetzt");
        w1->setText("0");
        w2->setText("360");
    }
}

bool TBogeninformation::confirm() {
    const double s = user_length_factor();
    const Fields& o = opened_fields_;
    binding_.copy_out();
    // This covers an OK that arrives before xrExit or yrExit has run. If both radii differ from
    // their opening texts, either typed or already derived, neither is recomputed and both stand
    // as entered.
    const bool rx_changed = text_changed(fields_.radius_x, o.radius_x),
               ry_changed = text_changed(fields_.radius_y, o.radius_y);
    // The radius typed last sets the other while the proportions hold; the
    // changed fields are held to their ranges.
    if (fields_.proportions && rx_changed && !ry_changed)
        yr->setText(fixed_text(text_value(fields_.radius_x) / arc_radius_ratio, 3));
    else if (fields_.proportions && ry_changed && !rx_changed)
        xr->setText(fixed_text(text_value(fields_.radius_y) * arc_radius_ratio, 3));
    // The derived radius was written only into its control. Copying out again brings it into
    // fields_, so the checks below see it as changed too.
    binding_.copy_out();
    const std::pair<TFSpinEdit*, bool> coordinates[] = {{xm, text_changed(fields_.centre.x, o.centre.x)},
                                                        {ym, text_changed(fields_.centre.y, o.centre.y)},
                                                        {xr, text_changed(fields_.radius_x, o.radius_x)},
                                                        {yr, text_changed(fields_.radius_y, o.radius_y)}};
    // Only edited fields are clamped. An untouched field keeps its text, and with it the stored
    // value, even where that lies outside the range.
    for (const auto& [field, changed] : coordinates)
        if (changed) check_info_field(field, -5000 * s, 5000 * s);
    // The three arrays run in parallel: index i names the same angle in each, so their order must
    // stay the same.
    const std::pair<TFSpinEdit*, double> angles[] = {{w1, 720}, {w2, 720}, {dw, 360}};
    const std::string* opened_angles[] = {&o.start, &o.end, &o.rotation};
    const std::string* now_angles[] = {&fields_.start, &fields_.end, &fields_.rotation};
    for (int i = 0; i < 3; ++i)
        if (text_changed(*now_angles[i], *opened_angles[i]))
            check_info_field(angles[i].first, -angles[i].second, angles[i].second);
    // The clamping may have rewritten some controls, so the texts are fetched a last time before
    // they are turned into values.
    binding_.copy_out();
    const Fields& f = fields_;
    double rx = rx_, ry = ry_;
    // An edited radius is converted back from the user's unit: with a factor of 0.1, a typed 5 is
    // stored as 50. An unedited one stays the stored number.
    if (text_changed(f.radius_x, o.radius_x)) rx = text_value(f.radius_x) / s;
    if (text_changed(f.radius_y, o.radius_y)) ry = text_value(f.radius_y) / s;
    // Written as !(rx > 0) so that a value that is not a number is refused along with zero and
    // negative ones. Nothing has been written to the object by this point, and returning false
    // keeps the dialog open.
    if (!(rx > 0) || !(ry > 0) || !std::isfinite(rx) || !std::isfinite(ry)) {
        show_message("Die Radien müssen größer als 0 sein.");
        (rx > 0 ? yr : xr)->setFocus();
        return false;
    }
    // The angles are handled as float, like the stored ones. An unedited angle is a plain copy and
    // compares equal below.
    float start = start_, end = end_, rotation = rotation_;
    if (text_changed(f.start, o.start)) start = float(text_value(f.start));
    if (text_changed(f.end, o.end)) end = float(text_value(f.end));
    if (text_changed(f.rotation, o.rotation)) rotation = float(text_value(f.rotation));
    const TPointD c = point_from_texts(f.centre.x, f.centre.y, o.centre.x, o.centre.y, {cx_, cy_});
    // Exact comparison works for radii and angles because the unedited ones were copied from the
    // members and not parsed from text.
    const bool geometry = c.x != cx_ || c.y != cy_ || rx != rx_ || ry != ry_ || start != start_ || end != end_ ||
                          rotation != rotation_;
    CommonProperties now = fill->chosen_common(opened_);
    // The sub-layer comes from this form's own binding, so it is set after chosen_common has
    // returned the other properties.
    now.sub_layer = chosen_sub_layer(f.sub_layer, opened_.sub_layer);
    const ShapeFill shape_fill = fill->chosen_fill();
    // The line style is left out of this test, which agrees with the call below that passes false
    // for style_too.
    const bool props = now.pen != opened_.pen || now.colour != opened_.colour || now.sub_layer != opened_.sub_layer;
    // The fill counts as a change of its own: a new fill alone is enough to go on and open the
    // undo step.
    if (!geometry && !props && shape_fill == opened_fill_) return true;
    select_alone(info_object);
    {
        AttributeEditBatch step;
        info_object = state.selection.first_picked_pos;
        // Common properties, fill and geometry share one batch, so a single undo takes back the
        // whole dialog. The geometry is skipped when only properties changed.
        write_common_properties(opened_, now, false);
        write_shape_fill(info_object, opened_fill_, shape_fill);
        if (geometry) set_arc_geometry(info_object, c.x, c.y, rx, ry, start, end, rotation);
    }
    return true;
}

}  // namespace zk
