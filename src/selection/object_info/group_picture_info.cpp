// The group, the picture / metafile and the gradient information forms.

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>

#include "mainwindow/property_bars.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/attribute_edits.h"
#include "model/edits/edit_scope.h"
#include "model/edits/transform_edits.h"
#include "model/geometry/user_coordinates.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/metafile_player.h"
#include "platform/qt_canvas.h"
#include "render/gradient_fills.h"
#include "selection/object_info/object_info.h"

namespace zk {

// ---- groups

TGruppeninformation::TGruppeninformation(QWidget* parent)
    : TInfoDialog("Gruppeninformation", "Gruppeninformation", 538, parent) {
    auto* coords = new QGroupBox(utf8(" Koordinaten "), this);
    coords->setObjectName("GroupBox2");
    auto* cg = new QGridLayout(coords);
    x1 = add_info_field(cg, 0, 0, "x1", "X:", unit_label(coords));
    y1 = add_info_field(cg, 1, 0, "y1", "Y:", unit_label(coords));
    auto* measures = new QGroupBox(utf8(" Maße "), this);
    measures->setObjectName("GroupBox3");
    auto* mg = new QGridLayout(measures);
    CheckBox1 = new QCheckBox(utf8("Originalproportionen erhalten"), measures);
    CheckBox1->setObjectName("CheckBox1");
    breite = add_info_field(mg, 0, 0, "breite", "Breite:", unit_label(measures));
    hoehe = add_info_field(mg, 1, 0, "hoehe", "Höhe:", unit_label(measures));
    mg->addWidget(CheckBox1, 2, 0, 1, 3);
    auto* props = new QGroupBox(utf8("Eigenschaften"), this);
    props->setObjectName("GroupBox1");
    auto* pg = new QGridLayout(props);
    Name = new QLineEdit(props);
    Name->setObjectName("Name");
    pg->addWidget(new QLabel(utf8("Name:"), props), 0, 0);
    pg->addWidget(Name, 0, 1);
    body()->addWidget(coords, 0, 0);
    body()->addWidget(measures, 0, 1);
    body()->addWidget(props, 1, 0, 1, 2);
    add_buttons(2);
    x1->OnExit = [this] { check_coordinate_field(x1); };
    y1->OnExit = [this] { check_coordinate_field(y1); };
    breite->OnExit = [this] { breiteExit(); };
    hoehe->OnExit = [this] { hoeheExit(); };
    // The arrow buttons get the same treatment as leaving the field, so the other side follows
    // each click when proportions are kept.
    breite->OnUpDownClick = [this] { breiteExit(); };
    hoehe->OnUpDownClick = [this] { hoeheExit(); };
    Fields& f = fields_;
    binding_.text("x1", f.corner.x)
        .text("y1", f.corner.y)
        .text("breite", f.width)
        .text("hoehe", f.height)
        .check("CheckBox1", f.proportions)
        .text("Name", f.name);
}

// opened_fields_ keeps the texts exactly as shown, so that confirm can tell a real entry from the
// rounding of the display.
void TGruppeninformation::load(int32_t p) {
    get_group_box(p, box_);
    // The name comes from shared selection state, not from a result of get_group_box, so it is
    // read at once, before another query can replace it.
    name_ = state.selection.queried_group_name;
    const bool wall = name_ == "Mauerlinien";
    Fields& f = opened_fields_;
    // The stored name Mauerlinien appears as Wand and cannot be edited. confirm tests isEnabled
    // because the two names differ and the group would otherwise be renamed to Wand.
    f.name = wall ? "Wand" : name_;
    Name->setEnabled(!wall);
    format_user_coords_text(box_.min_x, box_.min_y, f.corner.x, f.corner.y);
    const double w = std::fabs(box_.max_x - box_.min_x), h = std::fabs(box_.max_y - box_.min_y);
    f.width = format_length_text(w);
    f.height = format_length_text(h);
    // A flat box has no proportions to keep.
    box_ratio = w > 0 && h > 0 ? w / h : 0;
    // For a box 6 wide and 3 high the ratio is 2 and the check starts on; 0 stands for no usable
    // ratio and locks it.
    f.proportions = box_ratio > 0;
    CheckBox1->setEnabled(box_ratio > 0);
    fields_ = f;
    binding_.copy_in();
    BitBtn1->setFocus();
}

void TGruppeninformation::breiteExit() {
    const double s = user_length_factor();
    const double v = check_info_field(breite, -5000 * s, 5000 * s);
    if (CheckBox1->isChecked() && box_ratio > 0) hoehe->setText(fixed_text(v / box_ratio, 3));
}

void TGruppeninformation::hoeheExit() {
    const double s = user_length_factor();
    const double v = check_info_field(hoehe, -5000 * s, 5000 * s);
    if (CheckBox1->isChecked() && box_ratio > 0) breite->setText(fixed_text(v * box_ratio, 3));
}

// Turns the changed texts into a scale and a shift and applies them, with the renaming, in one
// edit scope. An unusable size is ignored, not reported; both ways out return true.
bool TGruppeninformation::confirm() {
    binding_.copy_out();
    const Fields &f = fields_, &o = opened_fields_;
    const double k = user_length_factor();
    const double bw = std::fabs(box_.max_x - box_.min_x), bh = std::fabs(box_.max_y - box_.min_y);
    // A size of 0 or less, or of a flat side, scales nothing.
    double sx = 1, sy = 1;
    // Only a changed text is converted: the display is rounded, and turning an untouched text back
    // into a number could give a factor just off 1. A box 4 wide with 6 entered at a unit factor
    // of 1 gives 1.5.
    if (text_changed(f.width, o.width)) {
        const double w = text_value(f.width) / k;
        if (w > 0 && bw > 0) sx = w / bw;
    }
    if (text_changed(f.height, o.height)) {
        const double h = text_value(f.height) / k;
        if (h > 0 && bh > 0) sy = h / bh;
    }
    // The exact comparison in move relies on untouched texts giving back the stored corner
    // unchanged.
    const TPointD corner = point_from_texts(f.corner.x, f.corner.y, o.corner.x, o.corner.y, {box_.min_x, box_.min_y});
    const std::string& name = f.name;
    const bool rename = Name->isEnabled() && name != name_;
    const bool scale = sx != 1 || sy != 1;
    const bool move = corner.x != box_.min_x || corner.y != box_.min_y;
    // With nothing to do the method ends here, before the user's selection is replaced or an edit
    // scope is opened.
    if (!rename && !scale && !move) return true;
    // scale_selection and move_selection work on the selection, so the old one is cleared and the
    // group selected in its place before the scope opens.
    deselect_all_quiet();
    select_group_from_start(info_object);
    state.selection.first_picked_pos = info_object;
    state.selection.something_selected = 1;
    compute_selection_extents();
    {
        EditScope step(EditKind::in_place);
        // Taken anew once the scope is open, since the following calls address the record by this
        // position.
        info_object = state.selection.first_picked_pos;
        if (rename) set_group_name(info_object, name);
        if (scale) {
            // About the drawing's origin, then back so that the first corner
            // lands on the wanted point.
            scale_selection(sx, sy);
            // The shift needs the box as it is after scaling. A box from x = 2 to 6 scaled by 1.5
            // runs from 3 to 9; with 2 as the wanted corner the group moves by -1.
            TBox scaled{};
            get_group_box(info_object, scaled);
            move_selection(corner.x - scaled.min_x, corner.y - scaled.min_y);
        } else if (move) {
            move_selection(corner.x - box_.min_x, corner.y - box_.min_y);
        }
    }
    return true;
}

// ---- pictures and metafiles

TBitmapinformation::TBitmapinformation(QWidget* parent, bool metafile)
    : TInfoDialog("Bitmapinformation", metafile ? "Metafileinformation" : "Bitmapinformation", 503, parent),
      metafile_(metafile) {
    auto* coords = new QGroupBox(utf8(" Koordinaten "), this);
    coords->setObjectName("GroupBox1");
    auto* cg = new QGridLayout(coords);
    x1 = make_info_field(coords, "x1");
    y1 = make_info_field(coords, "y1");
    add_field_row(cg, 0, 0, "X1:", x1, unit_label(coords));
    add_field_row(cg, 0, 3, "Y1:", y1, unit_label(coords));
    x2 = add_info_field(cg, 1, 0, "x2", "X2:", unit_label(coords));
    y2 = add_info_field(cg, 1, 3, "y2", "Y2:", unit_label(coords));
    x3 = add_info_field(cg, 2, 0, "x3", "X3:", unit_label(coords));
    y3 = add_info_field(cg, 2, 3, "y3", "Y3:", unit_label(coords));
    auto* measures = new QGroupBox(utf8(" Maße "), this);
    measures->setObjectName("GroupBox2");
    auto* mg = new QGridLayout(measures);
    breite = make_info_field(measures, "breite");
    hoehe = make_info_field(measures, "hoehe");
    CheckBox1 = new QCheckBox(utf8("Originalproportionen erhalten"), measures);
    CheckBox1->setObjectName("CheckBox1");
    add_field_row(mg, 0, 0, "Breite:", breite, unit_label(measures));
    add_field_row(mg, 1, 0, "Höhe:", hoehe, unit_label(measures));
    winkel1 = add_info_field(mg, 2, 0, "winkel1", "W1:", new QLabel(utf8("°"), measures));
    winkel2 = add_info_field(mg, 3, 0, "winkel2", "W2:", new QLabel(utf8("°"), measures));
    mg->addWidget(CheckBox1, 4, 0, 1, 3);
    auto* props = new QGroupBox(utf8(" Eigenschaften "), this);
    props->setObjectName("Eigenschaften");
    auto* pg = new QGridLayout(props);
    Label9 = new QLabel(props);
    Label9->setObjectName("Label9");
    CheckBox2 = new QCheckBox(utf8("Hintergrundfarbe transparent darstellen"), props);
    CheckBox2->setObjectName("CheckBox2");
    EbenenBox = new QComboBox(props);
    EbenenBox->setObjectName("EbenenBox");
    pg->addWidget(Label9, 0, 0, 1, 2);
    pg->addWidget(CheckBox2, 1, 0, 1, 2);
    pg->addWidget(new QLabel(utf8("Unterebene:"), props), 2, 0);
    pg->addWidget(EbenenBox, 2, 1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("ScrollBox1");
    scroll->setBackgroundRole(QPalette::Base);
    // Has no parent at first; setWidget makes the scroll area its owner.
    Image1 = new QLabel;
    Image1->setObjectName("Image1");
    scroll->setWidget(Image1);
    scroll->setMinimumSize(160, 120);
    body()->addWidget(coords, 0, 0);
    body()->addWidget(measures, 1, 0);
    body()->addWidget(props, 2, 0);
    body()->addWidget(scroll, 0, 1, 3, 1);
    add_buttons(3);

    // Each handler acts only for the field the user is in.
    for (TFSpinEdit* f : {x1, y1, x2, y2, x3, y3})
        f->OnChange = [this, f] {
            // corners_changed and edges_changed write into other fields. The focus test stops such
            // a write from setting off the handler of the field written to, which would compute
            // back and forth.
            if (f->hasFocus()) corners_changed();
        };
    // Width and W1 describe the edge from corner 1 to corner 2, height and W2 the edge to corner
    // 3; the flag tells edges_changed which edge was edited.
    winkel1->OnChange = [this] {
        if (winkel1->hasFocus()) edges_changed(true);
    };
    winkel2->OnChange = [this] {
        if (winkel2->hasFocus()) edges_changed(false);
    };
    breite->OnChange = [this] {
        if (breite->hasFocus()) edges_changed(true);
    };
    hoehe->OnChange = [this] {
        if (hoehe->hasFocus()) edges_changed(false);
    };
    breite->OnExit = [this] { breiteExit(); };
    hoehe->OnExit = [this] { hoeheExit(); };
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    Fields& f = fields_;
    const char* const corner_names[3][2] = {{"x1", "y1"}, {"x2", "y2"}, {"x3", "y3"}};
    for (int i = 0; i < 3; ++i)
        binding_.text(corner_names[i][0], f.corners[i].x).text(corner_names[i][1], f.corners[i].y);
    binding_.text("breite", f.width)
        .text("hoehe", f.height)
        .text("winkel1", f.angle1)
        .text("winkel2", f.angle2)
        .check("CheckBox1", f.proportions)
        .label("Label9", f.resolution)
        .check("CheckBox2", f.transparent_background)
        .combo_index("EbenenBox", f.sub_layer);
}

// The stored corners are corner 1 and the far ends of the width and the height edge. w_px and h_px
// hold the size of the image itself, which gives the proportions to keep, and stay 0 when it
// cannot be found.
void TBitmapinformation::load(int32_t p) {
    QImage image;
    double w_px = 0, h_px = 0;
    Fields& f = opened_fields_;
    // Only the picture branch sets the resolution and the background flag, so values of an earlier
    // load are cleared first.
    f = Fields{};
    if (metafile_) {
        std::string data;
        get_metafile_object(p, data, a_, b_, c_);
        CheckBox2->setVisible(false);
        double left = 0, top = 0, right = 0, bottom = 0;
        // Without a readable frame both sizes stay 0: no preview is drawn and proportions cannot
        // be kept.
        if (metafile_frame(data, left, top, right, bottom)) {
            w_px = std::fabs(right - left);
            h_px = std::fabs(bottom - top);
        }
        if (w_px > 0 && h_px > 0) {
            // The preview at most 400 pixels on its longer side.
            const double k = 400.0 / std::max(w_px, h_px);
            // A frame of 800 by 200 gives 400 by 100; a small one is enlarged to 400 as well. The
            // lower bound of 1 keeps a very flat frame from rounding to an image without rows or
            // columns.
            QImage preview(std::max(1, int(std::lround(w_px * k))), std::max(1, int(std::lround(h_px * k))),
                           QImage::Format_RGB32);
            // A new QImage holds undefined pixels, and a metafile need not paint its whole frame.
            preview.fill(Qt::white);
            {
                QtCanvas canvas(preview, DrawTarget::other);
                play_metafile(canvas, data, CanvasRect{0, 0, preview.width(), preview.height()});
            }
            Image1->setPixmap(QPixmap::fromImage(preview));
            Image1->adjustSize();
        }
    } else {
        get_bitmap_object(p, image, a_, b_, c_, mode_);
        CheckBox2->setVisible(true);
        f.transparent_background = mode_ != 0;
        w_px = image.width();
        h_px = image.height();
        f.resolution = std::string(info_text_resolution) + std::to_string(image.width()) + "*" +
                       std::to_string(image.height()) + info_text_pixel;
        if (!image.isNull()) {
            // Unlike the metafile preview, a small picture keeps its size: 1200 by 600 shows as
            // 400 by 200, 300 by 200 as it is.
            Image1->setPixmap(QPixmap::fromImage(image.width() > 400 || image.height() > 400
                                                     ? image.scaled(400, 400, Qt::KeepAspectRatio)
                                                     : image));
            Image1->adjustSize();
        }
    }
    image_ratio = h_px > 0 && w_px > 0 ? w_px / h_px : 0;
    sub_layer_ = get_object_sub_layer(p);
    const TPointD corners[3] = {a_, b_, c_};
    for (int i = 0; i < 3; ++i) format_user_coords_text(corners[i].x, corners[i].y, f.corners[i].x, f.corners[i].y);
    // Measured along the edges, not as a bounding box, so a turned picture shows its true sides:
    // an edge from (0, 0) to (3, 4) is 5 long.
    f.width = format_length_text(std::hypot(b_.x - a_.x, b_.y - a_.y));
    f.height = format_length_text(std::hypot(c_.x - a_.x, c_.y - a_.y));
    // The angles are taken between converted points so that they agree with the coordinates in the
    // fields, from which corners_changed computes them again.
    double ua[2], ub[2], uc[2];
    world_to_user_coords(a_.x, a_.y, ua[0], ua[1]);
    world_to_user_coords(b_.x, b_.y, ub[0], ub[1]);
    world_to_user_coords(c_.x, c_.y, uc[0], uc[1]);
    const double a1 = user_direction(ub[0] - ua[0], ub[1] - ua[1]), a2 = user_direction(uc[0] - ua[0], uc[1] - ua[1]);
    f.angle1 = from_qstring(QLocale().toString(std::round(a1 * 1000) / 1000, 'g', 15));
    f.angle2 = from_qstring(QLocale().toString(std::round(a2 * 1000) / 1000, 'g', 15));
    // The edges may be square either way round: 10 and 280 degrees differ by 270. Rounding to
    // whole degrees lets small errors pass, so 89.6 still counts as 90.
    const long d = std::lround(std::fabs(a1 - a2));
    f.proportions = (d == 90 || d == 270) && image_ratio > 0;
    CheckBox1->setEnabled(image_ratio > 0);
    // Called by hand, as setting the check from code does not emit clicked.
    proportionen(f.proportions);
    fill_sub_layer_list(EbenenBox, sub_layer_);
    // The stored sub-layer counts from 1, the list from 0.
    f.sub_layer = sub_layer_ - 1;
    fields_ = f;
    binding_.copy_in();
    BitBtn1->setFocus();
}

// With proportions kept, corners 2 and 3 and W2 follow from corner 1, the sizes and W1, so they
// are closed to input.
void TBitmapinformation::proportionen(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(x2), static_cast<QWidget*>(y2), static_cast<QWidget*>(x3),
                       static_cast<QWidget*>(y3), static_cast<QWidget*>(winkel2)})
        w->setEnabled(!on);
}

// Writes into fx and fy the point at distance d and angle a, in degrees, from corner 1. From (1,
// 1) a distance of 2 at 90 degrees gives 1.000 and 3.000. It works on the field texts in user
// units; the stored corners stay untouched until confirm.
void TBitmapinformation::set_point(TFSpinEdit* fx, TFSpinEdit* fy, double d, double a) {
    fx->setText(fixed_text(field_value(x1) + d * std::cos(a * 3.14159265358979323846 / 180.0), 3));
    fy->setText(fixed_text(field_value(y1) + d * std::sin(a * 3.14159265358979323846 / 180.0), 3));
}

// The counterpart of edges_changed: sizes and angles follow from the corner fields. Corners (1, 1)
// and (4, 5) give a width of 5.000.
void TBitmapinformation::corners_changed() {
    const double px = field_value(x1), py = field_value(y1);
    const double dx2 = field_value(x2) - px, dy2 = field_value(y2) - py;
    const double dx3 = field_value(x3) - px, dy3 = field_value(y3) - py;
    breite->setText(fixed_text(std::hypot(dx2, dy2), 3));
    hoehe->setText(fixed_text(std::hypot(dx3, dy3), 3));
    winkel1->setText(fixed_text(user_direction(dx2, dy2), 3));
    winkel2->setText(fixed_text(user_direction(dx3, dy3), 3));
}

// Recomputes the far corners from sizes and angles, with corner 1 staying put. When proportions
// are kept, width_side decides which size leads and which one follows; otherwise it picks the one
// corner that moves.
void TBitmapinformation::edges_changed(bool width_side) {
    const double w = field_value(breite, -1), a1 = field_value(winkel1, 0);
    if (!CheckBox1->isChecked()) {
        if (width_side)
            set_point(x2, y2, w, a1);
        else
            set_point(x3, y3, field_value(hoehe), field_value(winkel2));
        return;
    }
    // Kept proportions: corner 3 stands square to edge 1 at the height the
    // image's proportions give for the width (and the reverse).
    double a2 = a1 - 90;
    // Brings the angle back into one turn: 30 - 90 = -60 becomes 300.
    if (a2 < 0) a2 += 360;
    winkel2->setText(fixed_text(a2, 3));
    double h = field_value(hoehe);
    double width = w;
    // The leading size is not rewritten, only its partner. With a ratio of 2 a width of 6 gives a
    // height of 3, and a height of 4 a width of 8.
    if (image_ratio > 0) {
        if (width_side)
            hoehe->setText(fixed_text(h = width / image_ratio, 3));
        else
            breite->setText(fixed_text(width = h * image_ratio, 3));
    }
    set_point(x2, y2, width, a1);
    set_point(x3, y3, h, a2);
}

// Switching on takes the width as given and fits the rest to it; switching off just opens the
// fields again.
void TBitmapinformation::CheckBox1Click() {
    proportionen(CheckBox1->isChecked());
    if (CheckBox1->isChecked()) edges_changed(true);
}

// edges_changed reads the width from the field again, so the range check has to come first.
void TBitmapinformation::breiteExit() {
    const double s = user_length_factor();
    check_info_field(breite, -10000 * s, 10000 * s);
    if (CheckBox1->isChecked()) edges_changed(true);
}

void TBitmapinformation::hoeheExit() {
    const double s = user_length_factor();
    check_info_field(hoehe, -10000 * s, 10000 * s);
    if (CheckBox1->isChecked()) edges_changed(false);
}

// Compares corners, mode and sub-layer with what load found and writes only those that differ,
// after making the object the sole selection.
bool TBitmapinformation::confirm() {
    binding_.copy_out();
    const TPointD was[3] = {a_, b_, c_};
    TPointD now[3];
    bool geometry = false;
    for (int i = 0; i < 3; ++i) {
        const CoordinateTexts &t = fields_.corners[i], &o = opened_fields_.corners[i];
        // The texts shown at opening go along with the current ones, because the exact comparison
        // below needs an untouched corner to come back as it was.
        now[i] = point_from_texts(t.x, t.y, o.x, o.y, was[i]);
        geometry = geometry || !(now[i] == was[i]);
    }
    // A metafile's mode is passed through, so it never counts as changed and set_bitmap_mode is
    // not called for it.
    const uint8_t mode = metafile_ ? mode_ : uint8_t(fields_.transparent_background ? 1 : 0);
    const uint8_t sub_layer = chosen_sub_layer(fields_.sub_layer, sub_layer_);
    if (!geometry && mode == mode_ && sub_layer == sub_layer_) return true;
    select_alone(info_object);
    {
        AttributeEditBatch step;
        info_object = state.selection.first_picked_pos;
        if (geometry) {
            if (metafile_)
                set_metafile_corners(info_object, now[0], now[1], now[2]);
            else
                set_bitmap_corners(info_object, now[0], now[1], now[2]);
        }
        if (mode != mode_) set_bitmap_mode(info_object, mode);
        // The sub-layer of new objects stays as it was.
        if (sub_layer != sub_layer_) apply_sublayer_to_selection(sub_layer);
    }
    return true;
}

// ---- gradient areas

TVerlaufinformation::TVerlaufinformation(QWidget* parent)
    : TInfoDialog("Verlaufinformation", "Verlaufinformation", 533, parent) {
    auto* g = new QGridLayout;
    Shape1 = new TColourSwatch("Shape1", this);
    Shape2 = new TColourSwatch("Shape2", this);
    vRGB = new QRadioButton(utf8("RGB"), this);
    vRGB->setObjectName("vRGB");
    vHLS = new QRadioButton(utf8("HLS"), this);
    vHLS->setObjectName("vHLS");
    CheckBox9 = new QCheckBox(utf8("Farbkreis im Gegenuhrzeigersinn"), this);
    CheckBox9->setObjectName("CheckBox9");
    verlaufpaintbox = new QLabel(this);
    verlaufpaintbox->setObjectName("verlaufpaintbox");
    verlaufpaintbox->setToolTip(utf8("Verlaufsvorschau"));
    verlaufpaintbox->setFixedSize(200, 24);
    SpinEdit2 = new TFSpinEdit(this);
    SpinEdit2->setObjectName("SpinEdit2");
    SpinEdit2->Precision = 0;
    SpinEdit2->MinValue = 0;
    SpinEdit2->MaxValue = 100;
    SpinEdit2->setMaxLength(3);
    SpinEdit2->OnExit = [this] { check_spin_number(SpinEdit2, 0, 100); };
    SpinEdit1 = new TFSpinEdit(this);
    SpinEdit1->setObjectName("SpinEdit1");
    SpinEdit1->Precision = 0;
    // Stays hidden: it carries the gradient type through the binding, while confirm passes
    // kind_.type on unchanged.
    SpinEdit1->setVisible(false);
    EbenenBox = new QComboBox(this);
    EbenenBox->setObjectName("EbenenBox");
    g->addWidget(new QLabel(utf8("Startfarbe:"), this), 0, 0);
    g->addWidget(Shape1, 0, 1);
    g->addWidget(new QLabel(utf8("Endfarbe:"), this), 1, 0);
    g->addWidget(Shape2, 1, 1);
    g->addWidget(vRGB, 2, 0);
    g->addWidget(vHLS, 2, 1);
    g->addWidget(CheckBox9, 3, 0, 1, 3);
    g->addWidget(verlaufpaintbox, 4, 0, 1, 3);
    g->addWidget(new QLabel(utf8("Transparenz:"), this), 5, 0);
    g->addWidget(SpinEdit2, 5, 1);
    g->addWidget(new QLabel(utf8("%"), this), 5, 2);
    g->addWidget(new QLabel(utf8("Unterebene:"), this), 6, 0);
    g->addWidget(EbenenBox, 6, 1, 1, 2);
    body()->addLayout(g, 0, 0);
    add_buttons(1);
    Shape1->OnChange = [this] { paint_preview(); };
    Shape2->OnChange = [this] { paint_preview(); };
    // The direction round the colour circle matters only for HLS, so its check is hidden for RGB;
    // its state is kept.
    connect(vRGB, &QRadioButton::clicked, this, [this] {
        CheckBox9->setVisible(false);
        paint_preview();
    });
    connect(vHLS, &QRadioButton::clicked, this, [this] {
        CheckBox9->setVisible(true);
        paint_preview();
    });
    connect(CheckBox9, &QCheckBox::clicked, this, [this] { paint_preview(); });
    Fields& f = fields_;
    binding_.colour("Shape1", f.first)
        .colour("Shape2", f.second)
        .radio_group({"vRGB", "vHLS"}, f.model)
        .check("CheckBox9", f.other_way)
        .spin_edit("SpinEdit1", f.type)
        .spin_edit("SpinEdit2", f.percent)
        .combo_index("EbenenBox", f.sub_layer);
}

void TVerlaufinformation::load(int32_t p) {
    get_gradient_colours(p, first_, second_);
    get_gradient_kind(p, kind_);
    transparency_ = get_shape_transparency(p);
    sub_layer_ = get_object_sub_layer(p);
    // The values follow the member order of Fields, so a new member there has to be matched here.
    fields_ = {first_, second_, kind_.hls ? 1 : 0, kind_.hue_other_way != 0, int32_t(kind_.type),
               int32_t(transparency_percent(transparency_)), sub_layer_ - 1};
    fill_sub_layer_list(EbenenBox, sub_layer_);
    // The list must be filled before its index is set, and the preview drawn after the controls
    // hold the colours it reads.
    binding_.copy_in();
    CheckBox9->setVisible(kind_.hls);
    paint_preview();
    BitBtn1->setFocus();
}

// Draws from the controls' present state, not from fields_, so a change shows before it is
// confirmed.
void TVerlaufinformation::paint_preview() {
    const QSize size = verlaufpaintbox->size();
    QImage preview(size, QImage::Format_RGB32);
    const GradientColourSteps steps(Shape1->colour(), Shape2->colour(), vHLS->isChecked(),
                                    vHLS->isChecked() && CheckBox9->isChecked());
    QPainter painter(&preview);
    const int n = std::max(1, size.width());
    // One column per pixel. At a width of 200, x runs from 0 to 199 and is set against 199, so the
    // last column reaches the end of the gradient; the inner test avoids a range of 0 at width 1.
    for (int x = 0; x < n; ++x) painter.fillRect(x, 0, 1, size.height(), to_qcolor(steps.colour(x, n - 1 > 0 ? n - 1 : 1)));
    // The painter has to let go of the image before it is converted.
    painter.end();
    verlaufpaintbox->setPixmap(QPixmap::fromImage(preview));
}

bool TVerlaufinformation::confirm() {
    binding_.copy_out();
    const TColor first = fields_.first, second = fields_.second;
    const bool hls = fields_.model == 1;
    // For RGB the direction counts as off, here and for the stored kind below, so a leftover flag
    // alone is no change.
    const bool other_way = hls && fields_.other_way;
    const int percent = fields_.percent;
    // An untouched percentage keeps the stored byte, as the display is rounded: 128 shows as 50
    // and stays 128. Other entries are limited to 0 to 100.
    const uint8_t transparency = percent == transparency_percent(transparency_) ? transparency_
                                 : percent <= 0                                 ? uint8_t(0)
                                                                                : transparency_byte(std::min(percent, 100));
    const uint8_t sub_layer = chosen_sub_layer(fields_.sub_layer, sub_layer_);
    const bool colours = first != first_ || second != second_;
    const bool kind = hls != kind_.hls || other_way != (kind_.hls && kind_.hue_other_way);
    if (!colours && !kind && transparency == transparency_ && sub_layer == sub_layer_) return true;
    select_alone(info_object);
    {
        AttributeEditBatch step;
        info_object = state.selection.first_picked_pos;
        if (colours) apply_gradient_colours_to_selection(first, second);
        if (kind) set_gradient_kind(info_object, kind_.type, hls, other_way);
        if (transparency != transparency_) {
            set_shape_transparency(info_object, transparency);
            update_transparency_present();
        }
        if (sub_layer != sub_layer_) apply_sublayer_to_selection(sub_layer);
    }
    return true;
}

}  // namespace zk
