/*
 * Moves the freehand line options between a modal dialog and the live record line_styles.freehand.
 * Each showing copies the record into fields_ and item_, and binding_ carries these into the
 * controls; OK runs the same path backwards and then writes the settings file. The accelerated
 * display box bypasses this path and writes to the live record directly. A factory registered for
 * start-up creates the one instance, which show_freehand_options then reuses.
 */
#include "tools/common/freehand_dialog.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "mainwindow/window_calls.h"
#include "model/settings/settings.h"
#include "platform/diagnostics.h"
#include "render/strokes.h"

namespace zk {

Tfreihand_form* freihand_form = nullptr;

namespace {

QSpinBox* spin(QWidget* parent, const char* name, int min, int max) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(min, max);
    return s;
}

}  // namespace

Tfreihand_form::Tfreihand_form(QWidget* parent) : QDialog(parent) {
    setObjectName("freihand_form");
    setWindowTitle(QStringLiteral("Freihandlinien"));
    setModal(true);

    auto* options = new QGroupBox(QStringLiteral(" Optionen der Freihandlinie "), this);
    freihandart_radiogrp = new QGroupBox(QStringLiteral(" Überstand der Freihandlinie "), options);
    freihandart_radiogrp->setObjectName("freihandart_radiogrp");
    relative_item = new QRadioButton(QStringLiteral("Länge der Freihandlinie * 1/"), freihandart_radiogrp);
    relative_item->setObjectName("relative_item");
    absolute_item = new QRadioButton(QStringLiteral("Absoluter Überstand in mm"), freihandart_radiogrp);
    absolute_item->setObjectName("absolute_item");
    // The ids match item_index, item_ and the order of the radio_group binding: 0 relative, 1
    // absolute. All of them have to change together.
    items = new QButtonGroup(this);
    items->addButton(relative_item, 0);
    items->addButton(absolute_item, 1);
    ueb_val = spin(freihandart_radiogrp, "ueb_val", 1, 30);
    ueb_val2 = spin(freihandart_radiogrp, "ueb_val2", 0, 30);
    auto* radio_grid = new QGridLayout(freihandart_radiogrp);
    radio_grid->addWidget(relative_item, 0, 0);
    radio_grid->addWidget(ueb_val, 0, 1);
    radio_grid->addWidget(absolute_item, 1, 0);
    radio_grid->addWidget(ueb_val2, 1, 1);

    ausl_val = spin(options, "ausl_val", 0, 20);
    faktor_val = spin(options, "faktor_val", 1, 15);
    CheckBox1 = new QCheckBox(QStringLiteral("Beschleunigte Bildschirmdarstellung"), options);
    CheckBox1->setObjectName("CheckBox1");
    auto* grid = new QGridLayout(options);
    grid->addWidget(freihandart_radiogrp, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Auslenkungen pro Linie:"), options), 1, 0);
    grid->addWidget(ausl_val, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Auslenkungsfaktor:"), options), 2, 0);
    grid->addWidget(faktor_val, 2, 1);
    grid->addWidget(CheckBox1, 3, 0, 1, 2);

    BitBtn1 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("A&bbrechen"), this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn3 = new QPushButton(QStringLiteral("&Hilfe"), this);
    BitBtn3->setObjectName("BitBtn3");
    Button2 = new QPushButton(QStringLiteral("als &Standard"), this);
    Button2->setObjectName("Button2");
    Button2->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(options);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        // The values are stored before accept ends exec, so the redraw in show_freehand_options
        // already uses them.
        BitBtn1Click();
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Unlike toggled, clicked is not emitted when code sets the box, so filling the controls in
    // FormShow writes nothing to the live record.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    // The strings are the object names set above; renaming a control means renaming it here too.
    binding_.check("CheckBox1", fields_.accelerated_display)
        .spin("ueb_val", fields_.relative_overhang)
        .spin("ueb_val2", fields_.absolute_overhang)
        .spin("ausl_val", fields_.deflection)
        .spin("faktor_val", fields_.factor)
        .radio_group({"relative_item", "absolute_item"}, item_);
}

int Tfreihand_form::item_index() const { return relative_item->isChecked() ? 0 : 1; }

void Tfreihand_form::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// Runs on each showing, so entries left from a cancelled one are replaced. item_ must be derived
// before copy_in, which passes it to the radio buttons: overhang_relative true gives 0, false
// gives 1.
void Tfreihand_form::FormShow() {
    fields_ = line_styles.freehand;
    item_ = fields_.overhang_relative ? 0 : 1;
    binding_.copy_in();
    BitBtn1->setFocus();
}

void Tfreihand_form::CheckBox1Click() { line_styles.freehand.accelerated_display = CheckBox1->isChecked(); }

void Tfreihand_form::BitBtn1Click() {
    binding_.copy_out();
    // The relative overhang is a divisor, so it is held at 1 or more: 0 becomes 1, 7 stays 7.
    fields_.relative_overhang = std::max(1.0, fields_.relative_overhang);
    fields_.overhang_relative = item_ == 0;
    line_styles.freehand = fields_;
    // Saves line_styles.freehand, not fields_, so it has to follow the assignment above.
    Button2Click();
}

void Tfreihand_form::Button2Click() {
    // A failed write is only recorded; the new options stay in force for the running program.
    if (!write_ini_freehand_settings(line_styles.freehand))
        record_fault("freehand options", "the settings file could not be written");
}

void Tfreihand_form::BitBtn3Click() { show_help_topic(511); }

void register_freehand_dialog() {
    register_startup_window("Tfreihand_form", [](QWidget* parent) -> QWidget* {
        // Deleting first lets the old dialog's destroyed handler clear the pointer before the new
        // instance is assigned. In the other order it would null the new pointer.
        delete freihand_form;
        freihand_form = new Tfreihand_form(parent);
        QObject::connect(freihand_form, &QObject::destroyed, [] { freihand_form = nullptr; });
        return freihand_form;
    });
}

void show_freehand_options() {
    if (!freihand_form) return;
    freihand_form->exec();
    // Redraws after a cancel as well, because the accelerated display switch may have changed
    // while the dialog was open.
    redraw_main_window();
}

}  // namespace zk
