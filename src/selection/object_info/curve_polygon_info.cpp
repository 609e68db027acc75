// The Bezier and the polygon / spline information forms.

#include <cmath>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "model/accessors.h"
#include "model/attribute_edits.h"
#include "model/attributes.h"
#include "model/geometry.h"
#include "model/object_store.h"
#include "model/state.h"
#include "model/user_coordinates.h"
#include "platform/codepage.h"
#include "selection/object_info/object_info.h"

namespace zk {

namespace {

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
    for (const Field& f : fields) {
        *f.field = make_info_field(f.box, f.name);
        f.grid->addWidget(new QLabel(utf8(f.caption), f.box), f.row, f.column);
        f.grid->addWidget(*f.field, f.row, f.column + 1);
        f.grid->addWidget(unit_label(f.box), f.row, f.column + 2);
        TFSpinEdit* field = *f.field;
        field->OnExit = [field] { check_coordinate_field(field); };
    }
    body()->addWidget(coords, 0, 0);
    body()->addWidget(support, 1, 0);
    body()->addWidget(shape_properties_box(this, fill, EbenenBox), 0, 1, 2, 1);
    add_buttons(2);
    fill->OnOkAllowedChange = [this] { BitBtn1->setEnabled(fill->ok_allowed()); };
}

void TBezierinformation::load(int32_t p) {
    clr();
    get_bezier_points(p, pts_[0], pts_[1], pts_[2], pts_[3]);
    opened_ = read_common_properties(p);
    opened_fill_ = read_shape_fill(p);
    // Start, first control point, second control point, end.
    TFSpinEdit* const pairs[4][2] = {{xm, ym}, {xr, yr}, {w1, w2}, {dw, y2}};
    for (int i = 0; i < 4; ++i) {
        std::string tx, ty;
        format_user_coords_text(pts_[i].x, pts_[i].y, tx, ty);
        pairs[i][0]->setText(opened_text_[2 * i] = to_qstring(tx));
        pairs[i][1]->setText(opened_text_[2 * i + 1] = to_qstring(ty));
    }
    fill->load(opened_fill_, opened_, true);
    // The list without the main window's last two entries.
    const int keep = fill->LinienStilBox->currentIndex();
    TInfoDialog::fill_list(fill->LinienStilBox, "ComboBox6", 2);
    fill->LinienStilBox->setCurrentIndex(keep < fill->LinienStilBox->count() ? keep : -1);
    fill_sub_layer_list(EbenenBox, opened_.sub_layer);
    BitBtn1->setFocus();
}

bool TBezierinformation::confirm() {
    TFSpinEdit* const pairs[4][2] = {{xm, ym}, {xr, yr}, {w1, w2}, {dw, y2}};
    TPointD now_pts[4];
    bool geometry = false;
    for (int i = 0; i < 4; ++i) {
        now_pts[i] = point_from_fields(pairs[i][0], pairs[i][1], opened_text_[2 * i], opened_text_[2 * i + 1], pts_[i]);
        geometry = geometry || !(now_pts[i] == pts_[i]);
    }
    CommonProperties now = fill->chosen_common(opened_);
    now.sub_layer = chosen_sub_layer(EbenenBox, opened_.sub_layer);
    const ShapeFill f = fill->chosen_fill();
    if (!geometry && !common_changed(now, opened_) && f == opened_fill_) return true;
    select_alone(info_object);
    {
        AttributeEditBatch step;
        info_object = state.tool.first_picked_pos;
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
}

void TPolygoninformation::load(int32_t p) {
    const bool polygon = get_object_kind(p) == kind_polygon;
    polygon_info_kind = polygon ? 1 : 2;
    setWindowTitle(utf8(polygon ? info_caption_polygon : info_caption_spline));
    help_topic = polygon ? 522 : 523;
    const int n = load_polygon_to_point_buffer(p);
    store.point_count = uint16_t(n);
    opened_ = read_common_properties(p);
    opened_fill_ = read_shape_fill(p);
    const double area = compute_polygon_area(p, n);
    Label2->setText(QLocale().toString(area, 'g', 15) + " " + to_qstring(state.sheet.display_unit_name) + utf8("²"));
    fill->load(opened_fill_, opened_, false);
    fill_sub_layer_list(EbenenBox, opened_.sub_layer);
    BitBtn1->setFocus();
}

bool TPolygoninformation::confirm() {
    CommonProperties now = fill->chosen_common(opened_);
    now.sub_layer = chosen_sub_layer(EbenenBox, opened_.sub_layer);
    const ShapeFill f = fill->chosen_fill();
    if (!common_changed(now, opened_) && f == opened_fill_) return true;
    // A filled polygon the user turns into an outline becomes its edges as
    // lines; an outline polygon stays a polygon.
    const bool explode = polygon_info_kind == 1 && opened_fill_.line_style < 0 &&
                         fill->ComboBox1->currentIndex() == fill_none;
    select_alone(info_object);
    AttributeEditBatch step;
    info_object = state.tool.first_picked_pos;
    if (explode) {
        const uint8_t pen = state.attributes.current_pen, sub_layer = state.layers.current_sub_layer;
        const int8_t style = state.attributes.current_line_style;
        const TColor colour = state.attributes.current_colour;
        state.attributes.current_pen = now.pen;
        state.attributes.current_colour = now.colour;
        state.layers.current_sub_layer = now.sub_layer;
        state.attributes.current_line_style = f.line_style > 0 ? f.line_style : 1;
        explode_polygon_to_lines(info_object);
        state.selection.something_selected = 1;
        delete_selected_objects();
        state.attributes.current_pen = pen;
        state.attributes.current_colour = colour;
        state.layers.current_sub_layer = sub_layer;
        state.attributes.current_line_style = style;
        return true;
    }
    write_common_properties(opened_, now, false);
    write_shape_fill(info_object, opened_fill_, f);
    return true;
}

}  // namespace zk
