/*
 * Asks for the count and the offsets or angle of a multiple copy and then has the selection
 * copied. The forms keep what the user typed in the field values of multiple_copies_state, and the
 * OK handlers derive from them separate results in the units the copy operations take. Each
 * constructor zeroes its result count and only OK sets it again, so run_multiple_copies looks at
 * the counts, not at the return value of exec(), to decide whether to copy. Plain circular copying
 * and copying with rotation share one form.
 */
#include "selection/multiple_copies_dialogs.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "mainwindow/fenster.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/copy_edits.h"
#include "model/edits/multiple_copies.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/settings/message_texts.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"

namespace zk {

// Outlives the forms, so the values typed last are offered again the next time.
MultipleCopiesState multiple_copies_state;

namespace {

MultipleCopiesState& mc = multiple_copies_state;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

TFSpinEdit* field(QWidget* parent, const char* name, double min, double max, int precision, double step = 1) {
    auto* f = new TFSpinEdit(parent);
    f->setObjectName(name);
    f->MinValue = float(min);
    f->MaxValue = float(max);
    f->Precision = uint8_t(precision);
    f->Increment = float(step);
    return f;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(q(caption), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The offset limit of the linear and matrix fields: 1000 × U × S, rounded.
double offset_limit() {
    // The OK handlers divide by the same two factors, so the limit stands for about 1000 units of
    // the drawing at any scale. With a unit factor of 1 and a scale of 50 the fields accept up to
    // 50000, which becomes 1000 again.
    return std::round(1000 * state.sheet.display_unit_factor * multiple_copies_layer_scale());
}

// Creates the bottom row and hands the buttons back through the references. Cancel and help are
// connected here; OK is left to the form, whose handler must store the results before it accepts.
void add_buttons(QDialog* d, QGridLayout* g, int row, QPushButton*& ok, QPushButton*& cancel, QPushButton*& help,
                 int32_t topic) {
    ok = button(d, "BitBtn1", "&OK");
    ok->setDefault(true);
    cancel = button(d, "BitBtn2", "A&bbrechen");
    help = button(d, "BitBtn3", "&Hilfe");
    g->addWidget(ok, row, 0);
    g->addWidget(cancel, row, 1);
    g->addWidget(help, row, 2);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, d, [topic] { show_help_topic(topic); });
}

}  // namespace

double multiple_copies_layer_scale() {
    // A layer without an entry, or with the entry 0, takes the drawing's scale. This matters
    // because the result is used as a divisor in the OK handlers.
    const double s = state.layers.current_layer < state.layers.layer_scales.size() ? state.layers.layer_scales[state.layers.current_layer] : 0;
    return s != 0 ? s : state.sheet.drawing_scale;
}

TLineardialog::TLineardialog(QWidget* parent) : QDialog(parent) {
    setObjectName("Lineardialog");
    setWindowTitle(q("Mehrfachkopie linear"));
    auto* g = new QGridLayout(this);
    // Taken once while the form is built and captured by value below, so the fields' range and the
    // checks on leaving them use the same number.
    const double limit = offset_limit();
    edit1 = field(this, "edit1", 1, 50, 0);
    edit2 = field(this, "edit2", -limit, limit, 3, 0.5);
    edit3 = field(this, "edit3", -limit, limit, 3, 0.5);
    Label4 = new QLabel(QString::fromStdString(state.sheet.display_unit_name), this);
    Label5 = new QLabel(QString::fromStdString(state.sheet.display_unit_name), this);
    g->addWidget(new QLabel(q("Anzahl der Kopien:"), this), 0, 0);
    g->addWidget(edit1, 0, 1);
    g->addWidget(new QLabel(q("Verschiebung in X-Richtung:"), this), 1, 0);
    g->addWidget(edit2, 1, 1);
    g->addWidget(Label4, 1, 2);
    g->addWidget(new QLabel(q("Verschiebung in Y-Richtung:"), this), 2, 0);
    g->addWidget(edit3, 2, 1);
    g->addWidget(Label5, 2, 2);
    add_buttons(this, g, 3, BitBtn1, BitBtn2, BitBtn3, 515);
    edit1->OnExit = [this] { check_spin_number(edit1, 1, 50); };
    // Checked against the same limit as shown: the layer's scale, not the drawing's.
    edit2->OnExit = [this, limit] { check_spin_number(edit2, -limit, limit); };
    edit3->OnExit = [this, limit] { check_spin_number(edit3, -limit, limit); };
    // The binding finds the fields by object name, so they must exist and be named before copy_in.
    binding_.spin_edit("edit1", mc.linear_fields[0])
        .spin_edit("edit2", mc.linear_fields[1])
        .spin_edit("edit3", mc.linear_fields[2])
        .copy_in();
    connect(BitBtn1, &QPushButton::clicked, this, &TLineardialog::BitBtn1Click);
    // Leaving the form by any way but OK keeps this 0, and nothing is copied.
    mc.linear_count = 0;
}

void TLineardialog::BitBtn1Click() {
    // Enter presses the default button without the focus leaving the field, so OnExit may not have
    // run for the count yet.
    check_spin_number(edit1, 1, 50);
    binding_.copy_out();
    const double s = multiple_copies_layer_scale(), u = state.sheet.display_unit_factor;
    mc.linear_count = int32_t(std::lround(mc.linear_fields[0]));
    // From the displayed unit and scale to drawing units: 100 entered at a scale of 50 and a unit
    // factor of 1 gives 2.
    mc.linear_dx = mc.linear_fields[1] / s / u;
    // The entered Y direction is opposite to that of the drawing coordinates, hence the sign: 100
    // becomes -2 with the same factors.
    mc.linear_dy = -mc.linear_fields[2] / s / u;
    accept();
}

Tmatrixdialog::Tmatrixdialog(QWidget* parent) : QDialog(parent) {
    setObjectName("matrixdialog");
    setWindowTitle(q("Mehrfachkopie Matrix"));
    auto* g = new QGridLayout(this);
    const double limit = offset_limit();
    edit1 = field(this, "edit1", 1, 20, 0);
    edit2 = field(this, "edit2", -limit, limit, 3, 0.5);
    edit3 = field(this, "edit3", 1, 20, 0);
    edit4 = field(this, "edit4", -limit, limit, 3, 0.5);
    Label5 = new QLabel(QString::fromStdString(state.sheet.display_unit_name), this);
    Label6 = new QLabel(QString::fromStdString(state.sheet.display_unit_name), this);
    g->addWidget(new QLabel(q("Anzahl der Kopien in X-Richtung:"), this), 0, 0);
    g->addWidget(edit1, 0, 1);
    g->addWidget(new QLabel(q("Verschiebung in X-Richtung:"), this), 1, 0);
    g->addWidget(edit2, 1, 1);
    g->addWidget(Label5, 1, 2);
    g->addWidget(new QLabel(q("Anzahl der Kopien in Y-Richtung:"), this), 2, 0);
    g->addWidget(edit3, 2, 1);
    g->addWidget(new QLabel(q("Verschiebung in Y-Richtung:"), this), 3, 0);
    g->addWidget(edit4, 3, 1);
    g->addWidget(Label6, 3, 2);
    add_buttons(this, g, 4, BitBtn1, BitBtn2, BitBtn3, 517);
    edit1->OnExit = [this] { check_spin_number(edit1, 0, 50); };
    edit3->OnExit = [this] { check_spin_number(edit3, 0, 50); };
    edit2->OnExit = [this, limit] { check_spin_number(edit2, -limit, limit); };
    edit4->OnExit = [this, limit] { check_spin_number(edit4, -limit, limit); };
    // The four values alternate between count and offset: X count, X offset, Y count, Y offset.
    // BitBtn1Click reads them by these indices.
    binding_.spin_edit("edit1", mc.matrix_fields[0])
        .spin_edit("edit2", mc.matrix_fields[1])
        .spin_edit("edit3", mc.matrix_fields[2])
        .spin_edit("edit4", mc.matrix_fields[3])
        .copy_in();
    connect(BitBtn1, &QPushButton::clicked, this, &Tmatrixdialog::BitBtn1Click);
    mc.matrix_nx = mc.matrix_ny = 0;
}

void Tmatrixdialog::BitBtn1Click() {
    binding_.copy_out();
    const double s = multiple_copies_layer_scale(), u = state.sheet.display_unit_factor;
    // Counts beyond what the fields admit never reach the loop.
    mc.matrix_nx = int32_t(std::clamp(std::lround(mc.matrix_fields[0]), 0L, 50L));
    mc.matrix_ny = int32_t(std::clamp(std::lround(mc.matrix_fields[2]), 0L, 50L));
    // Same conversion as in the linear form, again with Y negated.
    mc.matrix_dx = mc.matrix_fields[1] / s / u;
    mc.matrix_dy = -mc.matrix_fields[3] / s / u;
    accept();
}

// Sets no window title, because the form serves two commands; run_multiple_copies sets the fitting
// one before showing it.
Tzirkulardialog::Tzirkulardialog(QWidget* parent) : QDialog(parent) {
    setObjectName("zirkulardialog");
    auto* g = new QGridLayout(this);
    edit1 = field(this, "edit1", 0, 719, 0);
    edit2 = field(this, "edit2", -360, 360, 0);
    CheckBox1 = new QCheckBox(q("Im Vollkreis anordnen"), this);
    CheckBox1->setObjectName("CheckBox1");
    auto* box = new QGroupBox(q("Anordnen um"), this);
    box->setObjectName("RadioGroup1");
    auto* v = new QVBoxLayout(box);
    RadioGroup1 = new QButtonGroup(this);
    const char* captions[3] = {"den Schwerpunkt des Bereichs", "den Referenzpunkt", "den Nullpunkt"};
    for (int i = 0; i < 3; ++i) {
        items[i] = new QRadioButton(q(captions[i]), box);
        items[i]->setObjectName(QString("RadioGroup1Item%1").arg(i));
        // The button's id is the value kept in radial_centre_item, so the order of the captions
        // must match the choice of centre in run_multiple_copies.
        RadioGroup1->addButton(items[i], i);
        v->addWidget(items[i]);
    }
    g->addWidget(new QLabel(q("Anzahl der Kopien:"), this), 0, 0);
    g->addWidget(edit1, 0, 1);
    g->addWidget(new QLabel(q("Winkel pro Kopie:"), this), 1, 0);
    g->addWidget(edit2, 1, 1);
    g->addWidget(new QLabel(q("Grad"), this), 1, 2);
    g->addWidget(CheckBox1, 2, 0, 1, 3);
    g->addWidget(box, 3, 0, 1, 3);
    add_buttons(this, g, 4, BitBtn1, BitBtn2, BitBtn3, 535);
    edit1->OnExit = [this] { check_spin_number(edit1, 0, 719); };
    edit2->OnExit = [this] { check_spin_number(edit2, -360, 360); };
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { edit2->setEnabled(!on); });
    // Brings a kept value outside 0 to 2 back to an existing item before it selects a radio
    // button.
    mc.radial_centre_item = std::clamp(mc.radial_centre_item, 0, 2);
    binding_.spin_edit("edit1", mc.radial_field_count)
        .spin_edit("edit2", mc.radial_field_angle)
        .check("CheckBox1", mc.radial_full_circle)
        .radio_group({"RadioGroup1Item0", "RadioGroup1Item1", "RadioGroup1Item2"}, mc.radial_centre_item)
        .copy_in();
    // toggled reports changes only, so the initial state of the angle field is set directly.
    edit2->setEnabled(!mc.radial_full_circle);
    connect(BitBtn1, &QPushButton::clicked, this, &Tzirkulardialog::BitBtn1Click);
    mc.radial_count = 0;
}

void Tzirkulardialog::BitBtn1Click() {
    binding_.copy_out();
    // A negative item number falls back to 0, the centre of the selection.
    mc.radial_centre_item = std::max(0, mc.radial_centre_item);
    // A count outside 1 to 1000 becomes 0: the form still closes, but nothing is copied.
    const int32_t count = mc.radial_field_count >= 1 && mc.radial_field_count <= 1000 ? mc.radial_field_count : 0;
    mc.radial_count = count;
    if (count > 0) {
        // The original takes one place on the circle, so it is divided by count + 1: 3 copies
        // stand 90 degrees apart, at 90, 180 and 270.
        if (mc.radial_full_circle) {
            // The field shows the angle the copies take.
            mc.radial_angle = 360.0f / float(count + 1);
            mc.radial_field_angle = mc.radial_angle;
            binding_.copy_in();
        } else {
            // Brings the angle into 0 to 360: -90 becomes 270. 360 itself stays, whereas -360 ends
            // at 0, for which run_multiple_copies copies nothing.
            float a = float(mc.radial_field_angle);
            while (a < 0) a += 360;
            while (a > 360) a -= 360;
            mc.radial_angle = a;
        }
    }
    accept();
}

namespace {

// Gives null when the form cannot be made or the current one is not a QDialog; the callers then
// skip the command's dialog and copying.
QDialog* make_dialog(const char* name) {
    if (!create_dialog_by_name(name)) return nullptr;
    return qobject_cast<QDialog*>(current_dialog());
}

}  // namespace

void run_multiple_copies(MultipleCopies kind) {
    switch (kind) {
        case MultipleCopies::linear:
            if (QDialog* d = make_dialog("lineardialog")) {
                d->exec();
                if (mc.linear_count > 0) copy_selection_linear(mc.linear_count, mc.linear_dx, mc.linear_dy);
            }
            break;
        case MultipleCopies::matrix:
            if (QDialog* d = make_dialog("matrixdialog")) {
                d->exec();
                // One positive count is enough, so a single row or column can be copied with the
                // other count at 0.
                if (mc.matrix_nx > 0 || mc.matrix_ny > 0)
                    copy_selection_matrix(mc.matrix_nx, mc.matrix_ny, mc.matrix_dx, mc.matrix_dy);
            }
            break;
        case MultipleCopies::radial:
        case MultipleCopies::rotation: {
            const bool rotate = kind == MultipleCopies::rotation;
            // The tool number is set before the form appears and goes back to tool_select below on
            // every path, also after a cancel or when no form could be made.
            set_running_tool(rotate ? tool_radial_rotate : tool_radial_copy);
            if (QDialog* d = make_dialog("zirkulardialog")) {
                d->setWindowTitle(QString::fromStdString(rotate ? system_texts.caption_multi_copy_rotation
                                                                : system_texts.caption_multi_copy_radial));
                d->exec();
                if (mc.radial_count > 0 && mc.radial_angle > 0) {
                    wartecursor(true);
                    // The box read next is only current after this call. Its middle is the centre
                    // for item 0.
                    compute_selection_extents();
                    const TBox& b = state.selection.selection_box;
                    TPointD c{(b.min_x + b.max_x) / 2, (b.min_y + b.max_y) / 2};
                    // The last point is kept in absolute coordinates and must be converted, while
                    // the user origin is used as it stands.
                    if (mc.radial_centre_item == 1)
                        c = current_view().drawing_of_absolute(state.tool.last_point);
                    else if (mc.radial_centre_item == 2)
                        c = {state.sheet.user_origin_x, state.sheet.user_origin_y};
                    copy_selection_radial(mc.radial_count, mc.radial_angle, c.x, c.y, rotate);
                    wartecursor(false);
                    // Done before the redraw, so that the drawing already shows the changed
                    // selection state.
                    if (state.selection.grip_marks_shown) state.selection.something_selected = 0;
                    if (Fenster) Fenster->Figurzeichnen();
                    pfeilaktiv();
                }
            }
            set_running_tool(tool_select);
            // Skips the common redraw at the end, since this branch has redrawn after copying. The
            // linear and matrix commands redraw there even after a cancel.
            return;
        }
    }
    if (Fenster) Fenster->Figurzeichnen();
}

void register_multiple_copies_dialogs() {
    // These keys must match the names passed to make_dialog, and they must be registered before
    // run_multiple_copies is called.
    register_dialog_factory("lineardialog", [](QWidget* parent) { return new TLineardialog(parent); });
    register_dialog_factory("matrixdialog", [](QWidget* parent) { return new Tmatrixdialog(parent); });
    register_dialog_factory("zirkulardialog", [](QWidget* parent) { return new Tzirkulardialog(parent); });
}

}  // namespace zk
