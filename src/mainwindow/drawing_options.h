#pragma once
// The drawing options ("Zeichnungsoptionen": sheet format, scale, unit of
// measure) and the pen dialog ("Stiftbreiten": widths and colours of pens 1
// to 24, the standard widths of pens 1 to 8).
//
//   unit_of_measure_rows                     the eight units of the dialog, in item order
//   TProjektoptionen                         the drawing options: FormShow, OKClick; sheet_only mode
//   TStifte                                  the pen dialog: FormShow, OKClick, CheckBox1Click
//   Projektoptionen1Click, Zeichenstifte1Click   the menu commands
//   install_drawing_options

#include <array>
#include <cstdint>
#include <string>

#include <QDialog>

#include "mainwindow/dialog_binding.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zk {

class TFenster;
class TFSpinEdit;
class TColourSwatch;

struct UnitRow {
    const char* caption;  // the item and the labels beside the size fields
    uint8_t code;         // display_unit
    double factor;        // display units per millimetre
    const char* name;     // display_unit_name
};
const std::array<UnitRow, 8>& unit_of_measure_rows();

class TProjektoptionen : public QDialog {
    Q_OBJECT
public:
    explicit TProjektoptionen(QWidget* parent = nullptr);

    // 0: everything; 1: the sheet only (scale and unit hidden).
    int mode = 0;

    void FormShow();
    void OKClick();

    // Sheet formats in the order they are tried: A5 .. A0, portrait first,
    // then "vom Drucker vorgegeben" and "beliebiges Format".
    std::array<QRadioButton*, 14> format_buttons{};
    std::array<QRadioButton*, 7> scale_buttons{};  // 1:1 .. 1:1000, "beliebiger Maßstab"
    std::array<QRadioButton*, 8> unit_buttons{};   // RadioGroup1_0 .. RadioGroup1_7
    TFSpinEdit* edit1 = nullptr;                   // the scale 1:n
    TFSpinEdit* edit2 = nullptr;                   // sheet width
    TFSpinEdit* edit3 = nullptr;                   // sheet height
    QLabel* Label7 = nullptr;                      // unit beside the width
    QLabel* Label8 = nullptr;                      // unit beside the height
    QGroupBox* scale_group = nullptr;
    QGroupBox* unit_group = nullptr;
    QPushButton* Button1 = nullptr;  // "&OK"
    QPushButton* Button2 = nullptr;  // "A&bbrechen"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void format_clicked(int index);
    void scale_clicked(int index);
    void unit_clicked(int item);
    void show_unit(bool from_show);
    void show_sheet_size();
    void take_printer_page();
    void size_field_left(TFSpinEdit* field, int32_t& target);
    // The values being edited, applied on OK. The sheet in millimetres
    // follows the format buttons and the size fields as they are used; the
    // size fields show it in the chosen unit.
    int32_t sheet_width_ = 0, sheet_height_ = 0;
    double width_shown_ = 0, height_shown_ = 0;
    double scale_ = 100;
    int format_item_ = 0, scale_item_ = 0, unit_item_ = 0;
    int32_t printer_width_ = 0, printer_height_ = 0;
    DialogBinding binding_{this};
};

class TStifte : public QDialog {
    Q_OBJECT
public:
    explicit TStifte(QWidget* parent = nullptr);

    void FormShow();
    void OKClick();
    void CheckBox1Click();

    std::array<TFSpinEdit*, 25> widths{};        // edit1 .. edit24 at 1..24
    std::array<TColourSwatch*, 25> colours{};    // Shape1 .. Shape24 at 1..24
    QCheckBox* CheckBox1 = nullptr;              // "Normstifte"

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool din_on_show_ = true;
    // The widths in millimetres as the fields show them; the pens hold
    // ten-thousandths of a millimetre.
    std::array<double, 25> width_mm_{};
    // What each field showed: a field the user left keeps its pen's exact width.
    std::array<QString, 25> shown_widths_{};
    DialogBinding binding_{this};
};

void Projektoptionen1Click(TFenster& window);
void Zeichenstifte1Click(TFenster& window);

void install_drawing_options(TFenster& window);

}  // namespace zk
