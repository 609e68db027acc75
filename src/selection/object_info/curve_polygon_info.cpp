// The Bezier and the polygon / spline information forms.

#include <cmath>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/attribute_edits.h"
#include "model/geometry/geometry.h"
#include "model/geometry/user_coordinates.h"
#include "model/selection/selection.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "selection/object_info/object_info.h"

namespace zk {

namespace {

// Covers the four shared properties only; the callers compare the fill separately.
bool common_changed(const CommonProperties& a, const CommonProperties& b) {
    return a.pen != b.pen || a.colour != b.colour || a.sub_layer != b.sub_layer || a.line_style != b.line_style;
}

}  // namespace

// ---- Bezier curves

TBezierinformation::TBezierinformation(QWidget* parent)
    : TInfoDialog("Bezierinformation", "Bezierinformation", 501, parent) {
    auto* coords = new QGroupBox(utf8(" Koordinaten "), this);
    coords->setObjectName("GroupBox1");
    auto* cg = new QGridLayout(coords);
    auto* support = new QGroupBox(utf8(" Stützpunkte"), this);
    support->setObjectName("GroupBox3");
    auto* sg = new QGridLayout(support);
    // One row of the table below. `field` is the address of the dialog's member, so the loop can
    // create each spin edit and store it in its member at once.
    struct Field {
        TFSpinEdit** field;
        const char* name;
        const char* caption;
        QGroupBox* box;
        QGridLayout* grid;
        int row, column;
    };
    const Field fields[] = {
        {&xm, "xm", "X1 :", coords, cg, 0, 0}, {&ym, "ym", "Y1 :", coords, cg, 0, 3},
        {&dw, "dw", "X2 :", coords, cg, 1, 0}, {&y2, "y2", "Y2 :", coords, cg, 1, 3},
        {&xr, "xr", "SX1 :", support, sg, 0, 0}, {&yr, "yr", "SY1 :", support, sg, 0, 3},
        {&w1, "w1", "SX2 :", support, sg, 1, 0}, {&w2, "w2", "SY2 :", support, sg, 1, 3},
    };
    // Caption, field and unit take three columns, which is why the second group of a row starts at
    // column 3.
    for (const Field& f : fields) {
        *f.field = make_info_field(f.box, f.name);
        f.grid->addWidget(new QLabel(utf8(f.caption), f.box), f.row, f.column);
        f.grid->addWidget(*f.field, f.row, f.column + 1);
        f.grid->addWidget(unit_label(f.box), f.row, f.column + 2);
        TFSpinEdit* field = *f.field;
        // The pointer is copied into the handler, because f refers to a local table that is gone
        // once the constructor returns.
        field->OnExit = [field] { check_coordinate_field(field); };
    }
    body()->addWidget(coords, 0, 0);
    body()->addWidget(support, 1, 0);
    body()->addWidget(shape_properties_box(this, fill, EbenenBox), 0, 1, 2, 1);
    add_buttons(2);
    fill->OnOkAllowedChange = [this] { BitBtn1->setEnabled(fill->ok_allowed()); };
    // Start, first control point, second control point, end.
    const char* const names[4][2] = {{"xm", "ym"}, {"xr", "yr"}, {"w1", "w2"}, {"dw", "y2"}};
    // The names do not follow the point order: dw and y2, shown as X2 and Y2, belong to the end
    // point at index 3, while xr, yr, w1 and w2 hold the control points at 1 and 2.
    for (int i = 0; i < 4; ++i) binding_.text(names[i][0], fields_.points[i].x).text(names[i][1], fields_.points[i].y);
    binding_.combo_index("EbenenBox", fields_.sub_layer);
}

void TBezierinformation::load(int32_t p) {
    clr();
    get_bezier_points(p, pts_[0], pts_[1], pts_[2], pts_[3]);
    opened_ = read_common_properties(p);
    opened_fill_ = read_shape_fill(p);
    Fields& f = opened_fields_;
    // The texts as first shown are kept in opened_fields_, so that confirm can set them against
    // what the fields hold later.
    for (int i = 0; i < 4; ++i) format_user_coords_text(pts_[i].x, pts_[i].y, f.points[i].x, f.points[i].y);
    fill->load(opened_fill_, opened_, true, 2);
    fill_sub_layer_list(EbenenBox, opened_.sub_layer);
    // Sub-layers count from 1, list entries from 0: sub-layer 3 selects entry 2.
    f.sub_layer = opened_.sub_layer - 1;
    // The bound fields start as a copy of the opened ones and reach the widgets with copy_in,
    // which comes after the sub-layer list has its entries, as an index needs an entry to select.
    fields_ = f;
    binding_.copy_in();
    BitBtn1->setFocus();
}

bool TBezierinformation::confirm() {
    binding_.copy_out();
    TPointD now_pts[4];
    bool geometry = false;
    for (int i = 0; i < 4; ++i) {
        const CoordinateTexts &now = fields_.points[i], &was = opened_fields_.points[i];
        // The former texts and the loaded point go in beside the new texts. One point that differs
        // from its loaded value is enough to have all four written.
        now_pts[i] = point_from_texts(now.x, now.y, was.x, was.y, pts_[i]);
        geometry = geometry || !(now_pts[i] == pts_[i]);
    }
    CommonProperties now = fill->chosen_common(opened_);
    now.sub_layer = chosen_sub_layer(fields_.sub_layer, opened_.sub_layer);
    const ShapeFill f = fill->chosen_fill();
    // Nothing changed: the dialog closes as confirmed without touching the selection or opening an
    // edit batch.
    if (!geometry && !common_changed(now, opened_) && f == opened_fill_) return true;
    select_alone(info_object);
    {
        AttributeEditBatch step;
        // The position is read again from the selection once the batch is open, so the writes
        // below reach the object where it then lies. The inner block ends the batch before the
        // function returns.
        info_object = state.selection.first_picked_pos;
        write_common_properties(opened_, now, false);
        write_shape_fill(info_object, opened_fill_, f);
        if (geometry) set_bezier_points(info_object, now_pts[0], now_pts[1], now_pts[2], now_pts[3]);
    }
    return true;
}

// ---- polygons and splines

TPolygoninformation::TPolygoninformation(QWidget* parent)
    : TInfoDialog("Polygoninformation", info_caption_polygon, 522, parent) {
    auto* area = new QWidget(this);
    auto* ag = new QHBoxLayout(area);
    auto* caption = new QLabel(utf8("Fläche:"), area);
    caption->setObjectName("Label1");
    Label2 = new QLabel(area);
    Label2->setObjectName("Label2");
    ag->addWidget(caption);
    ag->addWidget(Label2, 1);
    body()->addWidget(area, 0, 0);
    body()->addWidget(shape_properties_box(this, fill, EbenenBox), 1, 0);
    add_buttons(2);
    fill->OnOkAllowedChange = [this] { BitBtn1->setEnabled(fill->ok_allowed()); };
    // The label shows area_, so load must build that text before it calls copy_in.
    binding_.label("Label2", area_).combo_index("EbenenBox", sub_layer_index_);
}

void TPolygoninformation::load(int32_t p) {
    const bool polygon = get_object_kind(p) == kind_polygon;
    // confirm relies on this value: 1 allows a polygon to be broken into lines, 2 marks a spline,
    // which never is.
    polygon_info_kind = polygon ? 1 : 2;
    setWindowTitle(utf8(polygon ? info_caption_polygon : info_caption_spline));
    help_topic = polygon ? 522 : 523;
    const int n = load_polygon_to_point_buffer(p);
    // The outline is in the point buffer and its count is set before the area is computed from the
    // same n.
    store.point_count = uint16_t(n);
    opened_ = read_common_properties(p);
    opened_fill_ = read_shape_fill(p);
    const double area = compute_polygon_area(p, n);
    // Up to 15 significant digits with the locale's decimal sign, then the unit squared: an area
    // of 12.5 with the unit mm reads "12,5 mm²" in a German locale.
    area_ = from_qstring(QLocale().toString(area, 'g', 15)) + " " + state.sheet.display_unit_name + "²";
    fill->load(opened_fill_, opened_, false);
    fill_sub_layer_list(EbenenBox, opened_.sub_layer);
    sub_layer_index_ = opened_.sub_layer - 1;
    binding_.copy_in();
    BitBtn1->setFocus();
}

bool TPolygoninformation::confirm() {
    binding_.copy_out();
    CommonProperties now = fill->chosen_common(opened_);
    now.sub_layer = chosen_sub_layer(sub_layer_index_, opened_.sub_layer);
    const ShapeFill f = fill->chosen_fill();
    if (!common_changed(now, opened_) && f == opened_fill_) return true;
    // A filled polygon the user turns into an outline becomes its edges as
    // lines; an outline polygon stays a polygon.
    const bool explode = polygon_info_kind == 1 && opened_fill_.line_style < 0 && fill->chosen_mode() == fill_none;
    select_alone(info_object);
    // Lives until the function returns, so the new lines and the removal of the polygon fall into
    // the same batch.
    AttributeEditBatch step;
    info_object = state.selection.first_picked_pos;
    if (explode) {
        // The lines need a style above 0, so anything else becomes 1: -3 gives 1, while 5 stays 5.
        explode_polygon_to_lines(info_object,
                                 {now.pen, int8_t(f.line_style > 0 ? f.line_style : 1), now.colour, now.sub_layer});
        state.selection.something_selected = 1;
        // The polygon goes only after its edges exist, because the explosion reads its points from
        // it.
        delete_selected_objects();
        return true;
    }
    // The old values go in beside the new ones for both the shared properties and the fill. The
    // geometry is not written, as this form only shows the area.
    write_common_properties(opened_, now, false);
    write_shape_fill(info_object, opened_fill_, f);
    return true;
}

}  // namespace zk
