#pragma once
// The freehand line options ("Freihandlinien"): how far a freehand stroke
// overshoots its ends (relative to its length or absolute in millimetres),
// how many deflections it makes and how strong they are, and whether the
// screen takes the accelerated drawing. The values in force are one record,
// line_styles.freehand, which the renderer and the file writers read; the dialog
// shows them and stores its fields back only on "&OK", which also writes the
// section "FreihandLinien" at once. A cancelled dialog changes nothing but
// the accelerated-display switch, which its box sets as it is ticked.
//
//   Tfreihand_form, freihand_form          the dialog and its one instance
//   register_freehand_dialog               makes it one of the windows created at start-up
//   show_freehand_options                  the menu command: modal dialog, then a full redraw

#include <QDialog>

#include "mainwindow/dialog_binding.h"
#include "model/settings/settings.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zk {

class Tfreihand_form : public QDialog {
public:
    explicit Tfreihand_form(QWidget* parent = nullptr);

    QGroupBox* freihandart_radiogrp = nullptr;  // " Überstand der Freihandlinie "
    QRadioButton* relative_item = nullptr;      // item 0
    QRadioButton* absolute_item = nullptr;      // item 1
    QButtonGroup* items = nullptr;
    QSpinBox* ueb_val = nullptr;     // divisor of the relative overhang, 1..30: never 0
    QSpinBox* ueb_val2 = nullptr;    // absolute overhang in mm, 0..30
    QSpinBox* ausl_val = nullptr;    // deflections per line, 0..20
    QSpinBox* faktor_val = nullptr;  // deflection factor, 1..15
    QCheckBox* CheckBox1 = nullptr;  // "Beschleunigte Bildschirmdarstellung"
    QPushButton* BitBtn1 = nullptr;  // "&OK"
    QPushButton* BitBtn2 = nullptr;  // "A&bbrechen"
    QPushButton* BitBtn3 = nullptr;  // "&Hilfe"
    QPushButton* Button2 = nullptr;  // "als &Standard", hidden

    // The radio item chosen: 0 relative, 1 absolute.
    int item_index() const;

    void FormShow();
    void BitBtn1Click();
    void Button2Click();
    void BitBtn3Click();
    void CheckBox1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The options as the controls show them; the overhang's kind as the
    // radio item.
    TFreehandOpt fields_;
    int item_ = 0;
    DialogBinding binding_{this};
};

extern Tfreihand_form* freihand_form;

void register_freehand_dialog();

// "&Freihandlinien...": the dialog modally, then everything redrawn.
void show_freehand_options();

}  // namespace zk
