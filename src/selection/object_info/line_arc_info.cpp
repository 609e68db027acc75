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
#include "model/accessors.h"
#include "model/attribute_edits.h"
#include "model/attributes.h"
#include "model/geometry.h"
#include "model/state.h"
#include "model/user_coordinates.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "selection/object_info/object_info.h"

namespace zk {

namespace {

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
    winkel = add_info_field(mg, 1, 0, "winkel", "Winkel:", degree_label(measures), 1, 0);
    auto* props = new QGroupBox(utf8(" Eigenschaften "), this);
    props->setObjectName("Eigenschaften");
    auto* pg = new QGridLayout(props);
    Shape1 = new TColourSwatch("Shape1", props);
    StiftBox = new QComboBox(props);
    StiftBox->setObjectName("StiftBox");
    Label25 = new QLabel(utf8("Stift:"), props);
    Label25->setObjectName("Label25");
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
            end_point_from_length();
        };
    }
}

void TLinieninformation::load(int32_t p) {
    double ax = 0, ay = 0, bx = 0, by = 0;
    get_line_points(p, ax, ay, bx, by);
    p1_ = {ax, ay};
    p2_ = {bx, by};
    opened_ = read_common_properties(p);
    std::string tx, ty;
    format_user_coords_text(ax, ay, tx, ty);
    x1->setText(o_x1_ = to_qstring(tx));
    y1->setText(o_y1_ = to_qstring(ty));
    format_user_coords_text(bx, by, tx, ty);
    x2->setText(o_x2_ = to_qstring(tx));
    y2->setText(o_y2_ = to_qstring(ty));
    double u1x, u1y, u2x, u2y;
    world_to_user_coords(ax, ay, u1x, u1y);
    world_to_user_coords(bx, by, u2x, u2y);
    exact_length_ = std::hypot(u2x - u1x, u2y - u1y);
    exact_angle_ = user_direction(u2x - u1x, u2y - u1y);
    laenge->setText(shown_length_ = to_qstring(format_length_text(std::hypot(bx - ax, by - ay))));
    winkel->setText(shown_angle_ = fixed_text(std::fmod(std::round(exact_angle_), 360.0), 0));
    Shape1->set_colour(opened_.colour);
    Label25->setVisible(!guide_line_);
    StiftBox->setVisible(!guide_line_);
    RadioButton1->setVisible(guide_line_);
    RadioButton2->setVisible(guide_line_);
    fill_list(StiftBox, "ComboBox9");
    StiftBox->setCurrentIndex(opened_.pen < StiftBox->count() ? opened_.pen : -1);
    if (guide_line_) {
        LinienStilBox->clear();
        for (const char* item : guide_items) LinienStilBox->addItem(utf8(item));
        const int s = opened_.line_style;
        const bool endless = s >= 60 && s <= 69;
        RadioButton2->setChecked(endless);
        RadioButton1->setChecked(!endless);
        // Styles the list does not offer stay unselected and are kept.
        const int i = s - (endless ? 61 : 51);
        LinienStilBox->setCurrentIndex(i >= 0 && i < LinienStilBox->count() ? i : -1);
    } else {
        fill_list(LinienStilBox, "ComboBox6");
        const int i = opened_.line_style - 1;
        LinienStilBox->setCurrentIndex(i >= 0 && i < LinienStilBox->count() ? i : -1);
    }
    fill_sub_layer_list(EbenenBox, opened_.sub_layer);
    BitBtn1->setFocus();
}

void TLinieninformation::end_point_from_length() {
    // A length or angle the user left as shown moves nothing: its shown
    // digits are rounded, the line's own are not.
    const bool length_edited = field_changed(laenge, shown_length_);
    const bool angle_edited = field_changed(winkel, shown_angle_);
    if (!length_edited && !angle_edited) return;
    const double L = length_edited ? field_value(laenge, exact_length_) : exact_length_;
    const double w = angle_edited ? field_value(winkel, exact_angle_) : exact_angle_;
    const double ux = field_value(x1), uy = field_value(y1);
    x2->setText(fixed_text(ux + L * std::cos(w * 3.14159265358979323846 / 180.0), 3));
    y2->setText(fixed_text(uy + L * std::sin(w * 3.14159265358979323846 / 180.0), 3));
    exact_length_ = L;
    exact_angle_ = w;
    shown_length_ = laenge->text();
    shown_angle_ = winkel->text();
}

void TLinieninformation::length_from_end_points() {
    const double dx = field_value(x2) - field_value(x1), dy = field_value(y2) - field_value(y1);
    exact_length_ = std::hypot(dx, dy);
    exact_angle_ = user_direction(dx, dy);
    laenge->setText(shown_length_ = fixed_text(exact_length_, 3));
    winkel->setText(shown_angle_ = fixed_text(std::fmod(std::round(exact_angle_), 360.0), 0));
}

bool TLinieninformation::confirm() {
    CommonProperties now = opened_;
    if (!guide_line_ && StiftBox->currentIndex() >= 0) now.pen = uint8_t(StiftBox->currentIndex());
    now.colour = Shape1->colour();
    now.sub_layer = chosen_sub_layer(EbenenBox, opened_.sub_layer);
    const int i = LinienStilBox->currentIndex();
    if (guide_line_) {
        const bool endless = RadioButton2->isChecked();
        const int s = opened_.line_style;
        if (i >= 0)
            now.line_style = int8_t(i + (endless ? 61 : 51));
        else  // an unlisted style keeps its number within the chosen variant
            now.line_style = int8_t(endless ? (s < 60 ? s + 10 : s) : (s >= 60 ? s - 10 : s));
    } else if (i >= 0) {
        now.line_style = int8_t(i + 1);
    }
    const TPointD a = point_from_fields(x1, y1, o_x1_, o_y1_, p1_);
    const TPointD b = point_from_fields(x2, y2, o_x2_, o_y2_, p2_);
    const bool geometry = !(a == p1_) || !(b == p2_);
    const bool props = now.pen != opened_.pen || now.line_style != opened_.line_style ||
                       now.colour != opened_.colour || now.sub_layer != opened_.sub_layer;
    if (!geometry && !props) return true;
    select_alone(info_object);
    {
        AttributeEditBatch step;
        info_object = state.tool.first_picked_pos;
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
    w1 = add_info_field(mg, 3, 0, "w1", "Startwinkel:", degree_label(measures), 1);
    w2 = add_info_field(mg, 4, 0, "w2", "Endwinkel:", degree_label(measures), 1);
    dw = add_info_field(mg, 5, 0, "dw", "Drehwinkel:", degree_label(measures), 1);
    body()->addWidget(coords, 0, 0);
    body()->addWidget(measures, 1, 0);
    body()->addWidget(shape_properties_box(this, fill, EbenenBox), 0, 1, 2, 1);
    add_buttons(2);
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
    dw->OnExit = [this] { check_info_field(dw, -360, 360); };
}

void TBogeninformation::load(int32_t p) {
    clr();
    state.view.crosshair_pos = {-1, -1};
    get_arc_geometry(p, cx_, cy_, rx_, ry_, start_, end_, rotation_);
    opened_ = read_common_properties(p);
    opened_fill_ = read_shape_fill(p);
    std::string tx, ty;
    format_user_coords_text(cx_, cy_, tx, ty);
    xm->setText(o_xm_ = to_qstring(tx));
    ym->setText(o_ym_ = to_qstring(ty));
    const double k = user_length_factor();
    xr->setText(o_xr_ = fixed_text(rx_ * k, 3));
    yr->setText(o_yr_ = fixed_text(ry_ * k, 3));
    w1->setText(o_w1_ = fixed_text(start_, 0));
    w2->setText(o_w2_ = fixed_text(end_, 0));
    dw->setText(o_dw_ = fixed_text(rotation_, 0));
    fill->load(opened_fill_, opened_, false);
    fill_sub_layer_list(EbenenBox, opened_.sub_layer);
    CheckBox2->setChecked(true);
    // The proportion the dialog opened with, from the stored radii.
    arc_radius_ratio = ry_ != 0 && std::isfinite(rx_ / ry_) && rx_ / ry_ != 0 ? rx_ / ry_ : 1.0;
    BitBtn1->setFocus();
}

void TBogeninformation::xrExit() {
    const double s = user_length_factor();
    const double v = check_info_field(xr, -5000 * s, 5000 * s);
    if (CheckBox2->isChecked()) yr->setText(fixed_text(v / arc_radius_ratio, 3));
}

void TBogeninformation::yrExit() {
    const double s = user_length_factor();
    const double v = check_info_field(yr, -5000 * s, 5000 * s);
    if (CheckBox2->isChecked()) xr->setText(fixed_text(v * arc_radius_ratio, 3));
}

void TBogeninformation::angleExit(TFSpinEdit* field) {
    check_info_field(field, -720, 720);
    if (w1->text() == w2->text()) {
        show_message("Die Werte für die Winkel sind identisch!\rDie Werte werden zurückgesetzt");
        w1->setText("0");
        w2->setText("360");
    }
}

bool TBogeninformation::confirm() {
    const double s = user_length_factor();
    const bool rx_changed = field_changed(xr, o_xr_), ry_changed = field_changed(yr, o_yr_);
    // The radius typed last sets the other while the proportions hold.
    if (CheckBox2->isChecked() && rx_changed && !field_changed(yr, o_yr_))
        yr->setText(fixed_text(field_value(xr) / arc_radius_ratio, 3));
    else if (CheckBox2->isChecked() && ry_changed && !rx_changed)
        xr->setText(fixed_text(field_value(yr) * arc_radius_ratio, 3));
    for (TFSpinEdit* f : {xm, ym, xr, yr}) {
        if (field_changed(f, f == xm ? o_xm_ : f == ym ? o_ym_ : f == xr ? o_xr_ : o_yr_))
            check_info_field(f, -5000 * s, 5000 * s);
    }
    double rx = rx_, ry = ry_;
    if (field_changed(xr, o_xr_)) rx = field_value(xr) / s;
    if (field_changed(yr, o_yr_)) ry = field_value(yr) / s;
    if (!(rx > 0) || !(ry > 0) || !std::isfinite(rx) || !std::isfinite(ry)) {
        show_message("Die Radien müssen größer als 0 sein.");
        (rx > 0 ? yr : xr)->setFocus();
        return false;
    }
    float start = start_, end = end_, rotation = rotation_;
    if (field_changed(w1, o_w1_)) start = float(check_info_field(w1, -720, 720));
    if (field_changed(w2, o_w2_)) end = float(check_info_field(w2, -720, 720));
    if (field_changed(dw, o_dw_)) rotation = float(check_info_field(dw, -360, 360));
    const TPointD c = point_from_fields(xm, ym, o_xm_, o_ym_, {cx_, cy_});
    const bool geometry = c.x != cx_ || c.y != cy_ || rx != rx_ || ry != ry_ || start != start_ || end != end_ ||
                          rotation != rotation_;
    CommonProperties now = fill->chosen_common(opened_);
    now.sub_layer = chosen_sub_layer(EbenenBox, opened_.sub_layer);
    const ShapeFill f = fill->chosen_fill();
    const bool props = now.pen != opened_.pen || now.colour != opened_.colour || now.sub_layer != opened_.sub_layer;
    if (!geometry && !props && f == opened_fill_) return true;
    select_alone(info_object);
    {
        AttributeEditBatch step;
        info_object = state.tool.first_picked_pos;
        write_common_properties(opened_, now, false);
        write_shape_fill(info_object, opened_fill_, f);
        if (geometry) set_arc_geometry(info_object, c.x, c.y, rx, ry, start, end, rotation);
    }
    return true;
}

}  // namespace zk
