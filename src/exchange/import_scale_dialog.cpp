/*
 * Lets the user choose the factor for an imported drawing and shows what it does to the drawing's
 * size. The constructor builds the window and loads the kept choice; each show takes the selection
 * box, drawing scale and unit from the shared state. Radio buttons and spin fields then lead to
 * update_fields, which recomputes the four sizes and the preview. The result leaves through
 * import_scale_factor: OK writes it, together with the scale of the current layer and the kept
 * settings, and a rejection sets it back to 1.
 */
#include "exchange/import_scale_dialog.h"

#include <algorithm>
#include <cmath>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "mainwindow/spin_edit.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "tools/styles/style_window_buttons.h"

namespace zk {

double import_scale_factor = 1;
Timportformat* importformat = nullptr;

namespace {

// Indexes 0 to 6 match import_fixed_factors; index 7 has no fixed value and opens the field for
// typing.
constexpr std::array<const char*, 8> factor_captions = {"0.001", "0.01", "0.1", "1", "10", "100", "1000", "Eigener"};

QString fixed3(double v) { return QString::fromStdString(TFSpinEdit::format_fixed(v, 3)); }

QLineEdit* read_only_field(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

}  // namespace

// ---- the preview ------------------------------------------------------------------------

void TImportPreview::paintEvent(QPaintEvent*) {
    QPainter g(this);
    // The whole box, width by height.
    g.setPen(QPen(Qt::white, 2));
    g.setBrush(Qt::white);
    g.drawRect(0, 0, width(), height());
    const double w = drawing_width * factor, h = drawing_height * factor;
    const double sheet_w = state.sheet.sheet_width, sheet_h = state.sheet.sheet_height;
    const double larger = std::max({sheet_w, sheet_h, w, h});
    // Written as !(larger > 0) so that NaN is refused as well as zero. The box then stays white.
    if (!(larger > 0) || !std::isfinite(larger)) return;
    // One scale serves both axes, with 5 pixels of margin at each end. In a box 180 high, a sheet
    // of 340 by 170 and a drawing of 100 by 50 at factor 1 give l = 170 / 340 = 0.5: the sheet
    // takes 170 by 85 pixels, y is 90, and the red frame runs from (5, 65) to (55, 90).
    const double l = (height() - 10) / larger;
    if (!(l > 0)) return;
    // Screen y grows downwards, so both frames stand on this common base line, placed by the
    // taller of the two.
    const int y = 5 + int(std::max(std::nearbyint(h * l), std::nearbyint(sheet_h * l)));
    int r = int(std::nearbyint(sheet_w * l)) + 5;
    // A sheet whose width rounds to no pixels still gets a frame 5 pixels wide.
    if (r <= 5) r = 10;
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(Qt::black, 1));
    g.drawRect(QRect(QPoint(5, y - int(std::nearbyint(sheet_h * l))), QPoint(r, y)));
    double own = l;
    // A drawing too small to see gets its own scale, which makes it 5 pixels wide: 2 by 2 at l =
    // 0.5 would be 1 pixel, so own becomes 2.5 and the frame 5 by 5. A zero width keeps l, which
    // avoids the division.
    if (w * l < 5 || h * l < 5) own = w > 0 ? 5 / w : l;
    const int iw = int(std::nearbyint(w * own)), ih = int(std::nearbyint(h * own));
    g.setPen(QPen(Qt::red, 1));
    g.drawRect(QRect(QPoint(5, y - ih), QPoint(5 + iw, y)));
    g.drawLine(5, y, 5 + iw, y - ih);
    g.drawLine(5, y - ih, 5 + iw, y);
}

// ---- the dialog --------------------------------------------------------------------------

Timportformat::Timportformat(QWidget* parent) : QDialog(parent) {
    setObjectName("importformat");
    setWindowTitle(QStringLiteral("Import anpassen"));
    setModal(true);

    auto* factor_group = new QGroupBox(QStringLiteral("Skalierungsfaktor"), this);
    factor_group->setObjectName("GroupBox1");
    auto* fg = new QGridLayout(factor_group);
    for (size_t i = 0; i < factor_buttons.size(); ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(factor_captions[i]), factor_group);
        b->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        factor_buttons[i] = b;
        fg->addWidget(b, int(i % 4), int(i / 4));
        // clicked comes from the user's click and not from setChecked, so code that checks a
        // button must call factor_button_clicked itself, as the constructor does.
        connect(b, &QRadioButton::clicked, this, [this, i] { factor_button_clicked(int(i)); });
    }
    edit2 = new TFSpinEdit(factor_group);
    edit2->setObjectName("edit2");
    edit2->MinValue = 0.0001f;
    edit2->MaxValue = 100000;
    edit2->Increment = 0.1f;
    edit2->Precision = 4;
    edit2->set_spin_value(1);
    fg->addWidget(edit2, 4, 0, 1, 2);
    // The handlers are attached after the first value is set: edit2Change leads to update_fields,
    // which needs Planmass, the size fields and the preview, and these do not exist yet.
    edit2->OnChange = [this] { edit2Change(); };
    edit2->OnExit = [this] { edit2Exit(); };
    edit2->OnUpDownClick = [this] { edit2Exit(); };

    auto* data_group = new QGroupBox(QStringLiteral("Importdaten"), this);
    data_group->setObjectName("GroupBox2");
    auto* dg = new QGridLayout(data_group);
    dg->addWidget(new QLabel(QStringLiteral("Maßstab:"), data_group), 0, 0);
    dg->addWidget(new QLabel(QStringLiteral("1:"), data_group), 0, 1);
    Planmass = new TFSpinEdit(data_group);
    Planmass->setObjectName("Planmass");
    Planmass->MinValue = 1;
    Planmass->MaxValue = 10000000;
    Planmass->Increment = 1;
    Planmass->Precision = 0;
    Planmass->OnChange = [this] { update_fields(); };
    dg->addWidget(Planmass, 0, 2);
    dg->addWidget(new QLabel(QStringLiteral("Größe in der Realität"), data_group), 1, 0, 1, 4);
    RealWidth = read_only_field(data_group, "RealWidth");
    RealHeight = read_only_field(data_group, "RealHeight");
    dg->addWidget(new QLabel(QStringLiteral("Breite :"), data_group), 2, 0);
    dg->addWidget(RealWidth, 2, 2);
    dg->addWidget(new QLabel(QStringLiteral("Höhe :"), data_group), 3, 0);
    dg->addWidget(RealHeight, 3, 2);
    dg->addWidget(new QLabel(QStringLiteral("Größe auf dem Blatt"), data_group), 4, 0, 1, 4);
    Edit3 = read_only_field(data_group, "Edit3");
    Edit4 = read_only_field(data_group, "Edit4");
    dg->addWidget(new QLabel(QStringLiteral("Breite :"), data_group), 5, 0);
    dg->addWidget(Edit3, 5, 2);
    dg->addWidget(new QLabel(QStringLiteral("Höhe :"), data_group), 6, 0);
    dg->addWidget(Edit4, 6, 2);
    // Grid rows of RealWidth, RealHeight, Edit3 and Edit4, so that each size has its unit beside
    // it.
    const int rows[4] = {2, 3, 5, 6};
    for (size_t i = 0; i < unit_labels.size(); ++i) {
        unit_labels[i] = new QLabel(data_group);
        unit_labels[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        dg->addWidget(unit_labels[i], rows[i], 3);
    }

    auto* preview_group = new QGroupBox(QStringLiteral(" Vorschau "), this);
    preview_group->setObjectName("GroupBox3");
    vorschau = new TImportPreview(preview_group);
    vorschau->setObjectName("vorschau");
    vorschau->setFixedSize(180, 180);
    (new QVBoxLayout(preview_group))->addWidget(vorschau);

    const StyleWindowButtons row = make_style_window_buttons(this);
    BitBtn1 = row.ok;
    BitBtn2 = row.cancel;
    BitBtn3 = row.help;
    Button1 = row.as_standard;
    // BitBtn1Click must come before accept, so that the factor is in place when exec returns.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        BitBtn2Click();
        reject();
    });
    // Esc and the window's close box reject the dialog without the cancel button, so the reset
    // hangs on the signal too.
    connect(this, &QDialog::rejected, this, [] { import_scale_factor = 1; });
    connect(BitBtn3, &QPushButton::clicked, this, [] { show_help_topic(10116); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(factor_group);
    left->addWidget(data_group);
    top->addLayout(left);
    top->addWidget(preview_group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, Button1}) buttons->addWidget(b);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);

    // The choice kept at the last "&OK" (radio button 1..8; 0 before the
    // first one, which starts with "1").
    factor_binding_.radio_group({"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4", "RadioButton5",
                                 "RadioButton6", "RadioButton7", "RadioButton8"},
                                factor_button_)
        .spin_edit("edit2", factor_);
    // The scale has a binding of its own because FormShow copies it in on each show, which must
    // not reset the factor the user left.
    scale_binding_.spin_edit("Planmass", plan_scale_);
    TImportUnitOpt kept;
    read_ini_import_unit(kept);
    // The kept index counts from 1, the buttons from 0: a kept 5 becomes 4, the factor 10.
    // Anything outside 1 to 8 selects index 3.
    factor_button_ = kept.unit_index >= 1 && kept.unit_index <= 8 ? kept.unit_index - 1 : 3;
    // A fixed step takes its factor from the table and ignores the kept one. An own factor is held
    // to the field's limits; one that is zero or negative leaves factor_ at its initial 1.
    if (factor_button_ < 7)
        factor_ = import_fixed_factors[size_t(factor_button_)];
    else if (kept.factor > 0)
        factor_ = std::clamp(kept.factor, 0.0001, 100000.0);
    // Comes before factor_button_clicked, which does not write the field for index 7, so an own
    // factor copied in here survives.
    factor_binding_.copy_in();
    // The fixed steps write their factor and lock the field.
    factor_button_clicked(factor_button_);
}

int Timportformat::factor_index() const {
    for (size_t i = 0; i < factor_buttons.size(); ++i)
        if (factor_buttons[i]->isChecked()) return int(i);
    return 3;
}

void Timportformat::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void Timportformat::FormShow() {
    const TBox& box = state.selection.selection_box;
    // A box with its maximum below its minimum counts as empty and gives size 0 instead of a
    // negative one.
    width_ = box.max_x >= box.min_x ? box.max_x - box.min_x : 0;
    height_ = box.max_y >= box.min_y ? box.max_y - box.min_y : 0;
    plan_scale_ = state.sheet.drawing_scale;
    scale_binding_.copy_in();
    // Set on each show, since the window outlives a change of the drawing's unit.
    for (QLabel* l : unit_labels) l->setText(to_qstring(state.sheet.display_unit_name));
    update_fields();
    BitBtn1->setFocus();
}

void Timportformat::update_fields() {
    // Size on the sheet is size * u * f, and size in reality is that times n. A width of 50 with u
    // = 1, f = 0.1 and n = 100 shows 5.000 and 500.000. The preview gets the sizes without u,
    // because it compares them with the sheet's own measures.
    const double f = edit2->Value(), n = Planmass->Value(), u = state.sheet.display_unit_factor;
    Edit3->setText(fixed3(width_ * u * f));
    Edit4->setText(fixed3(height_ * u * f));
    RealWidth->setText(fixed3(width_ * u * f * n));
    RealHeight->setText(fixed3(height_ * u * f * n));
    vorschau->drawing_width = width_;
    vorschau->drawing_height = height_;
    vorschau->factor = f;
    vorschau->update();
}

void Timportformat::factor_button_clicked(int index) {
    const bool own = index == 7;
    // Index 7 must not reach the table, which has seven entries; it keeps the number already in
    // the field.
    if (!own) edit2->set_spin_value(float(import_fixed_factors[size_t(index)]));
    edit2->setReadOnly(!own);
    QPalette p = edit2->palette();
    p.setColor(QPalette::Base, own ? palette().color(QPalette::Base) : QColor(Qt::lightGray));
    edit2->setPalette(p);
    // Choosing the own factor changes no number, so the sizes and preview are refreshed
    // explicitly.
    edit2Change();
}

void Timportformat::edit2Change() {
    // Typing must not be disturbed by a check that rewrites the text: only a
    // number outside the range is brought back.
    const double v = edit2->Value();
    if (v < smallest_import_factor || v > 10000) check_spin_number(edit2, smallest_import_factor, 10000);
    update_fields();
}

void Timportformat::edit2Exit() {
    // Here the entry is finished, so the check runs unconditionally, unlike in edit2Change.
    check_spin_number(edit2, smallest_import_factor, 100000);
    update_fields();
}

void Timportformat::BitBtn1Click() {
    // A text that is no number in range is put right before it is taken.
    check_spin_number(edit2, smallest_import_factor, 100000);
    // copy_out moves the fields into factor_ and plan_scale_; the lines below would otherwise use
    // the values of an earlier visit.
    factor_binding_.copy_out();
    scale_binding_.copy_out();
    import_scale_factor = factor_;
    const uint8_t l = state.layers.current_layer;
    // The layer table is used from 1 to layer_count, so a current layer outside that range is
    // passed over.
    if (l >= 1 && l <= layer_count) state.layers.layer_scales[l] = std::round(plan_scale_);
    Button1Click();
}

void Timportformat::BitBtn2Click() { import_scale_factor = 1; }

void Timportformat::Button1Click() {
    // Copied out again because this button also works without OK.
    factor_binding_.copy_out();
    TImportUnitOpt kept;
    // Stored from 1, the form the constructor expects: the own factor, index 7, is kept as 8.
    kept.unit_index = factor_index() + 1;
    kept.factor = factor_;
    write_ini_import_unit(kept);
}

void register_import_scale_dialog() {
    register_startup_window("Timportformat", [](QWidget* parent) -> QWidget* {
        // Deleting first runs the old window's destroyed handler, which clears the pointer before
        // the new one is stored. The same handler clears it when a parent destroys the window, so
        // show_import_scale_dialog finds null and no dangling pointer.
        delete importformat;
        importformat = new Timportformat(parent);
        QObject::connect(importformat, &QObject::destroyed, [] { importformat = nullptr; });
        return importformat;
    });
}

void show_import_scale_dialog() {
    // Reset before the test, so that without a window the caller finds factor 1.
    import_scale_factor = 1;
    if (!importformat) return;
    importformat->exec();
}

}  // namespace zk
