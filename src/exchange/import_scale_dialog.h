#pragma once
// The import-scale dialog ("Import anpassen") shown after a CAD import: the
// factor by which the imported drawing is scaled (a fixed step or "Eigener"),
// the scale the import layer gets, the sizes in reality and on the sheet,
// and a preview of the imported rectangle on the sheet. Built once at
// start-up; its choice stays from one import to the next and "&OK" keeps it
// for the next start (section "Skalierungs-Maßstab oder Blattformat einstellen").
//
//   import_scale_factor           the factor chosen last (1 after "A&bbrechen")
//   import_fixed_factors, smallest_import_factor   the factors it offers and takes
//   Timportformat, importformat   the dialog and its one instance
//   register_import_scale_dialog  makes it one of the windows created at start-up
//   show_import_scale_dialog      modally; W and H from selection_box
//   TImportPreview                the paint box `vorschau`

#include <array>

#include <QDialog>
#include <QWidget>

#include "mainwindow/dialog_binding.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zk {

class TFSpinEdit;

extern double import_scale_factor;

// The dialog's fixed factors, smallest first, and the smallest factor it takes.
inline constexpr std::array<double, 7> import_fixed_factors = {0.001, 0.01, 0.1, 1, 10, 100, 1000};
inline constexpr double smallest_import_factor = 0.00001;

class TImportPreview : public QWidget {
public:
    using QWidget::QWidget;
    double drawing_width = 0, drawing_height = 0, factor = 1;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class Timportformat : public QDialog {
public:
    explicit Timportformat(QWidget* parent = nullptr);

    // "0.001", "0.01", "0.1", "1", "10", "100", "1000", "Eigener"
    std::array<QRadioButton*, 8> factor_buttons{};
    TFSpinEdit* edit2 = nullptr;     // the factor
    TFSpinEdit* Planmass = nullptr;  // the scale 1:n
    QLineEdit* RealWidth = nullptr;
    QLineEdit* RealHeight = nullptr;
    QLineEdit* Edit3 = nullptr;  // width on the sheet
    QLineEdit* Edit4 = nullptr;  // height on the sheet
    std::array<QLabel*, 4> unit_labels{};
    TImportPreview* vorschau = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "&OK"
    QPushButton* BitBtn2 = nullptr;  // "A&bbrechen"
    QPushButton* BitBtn3 = nullptr;  // "&Hilfe"
    QPushButton* Button1 = nullptr;  // "als &Standard", hidden

    void FormShow();
    void update_fields();
    void factor_button_clicked(int index);
    void edit2Change();
    void edit2Exit();
    void BitBtn1Click();
    void BitBtn2Click();
    void Button1Click();
    int factor_index() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    double width_ = 0, height_ = 0;
    // The factor step (0..7) and the factor: set from the kept choice when
    // the window is made, taken on "&OK" and "als &Standard"; between visits
    // the window shows them as the user left them.
    int factor_button_ = 3;
    double factor_ = 1;
    DialogBinding factor_binding_{this};
    // The scale 1:n, from the drawing on every show, into the import layer on "&OK".
    double plan_scale_ = 1;
    DialogBinding scale_binding_{this};
};

extern Timportformat* importformat;

void register_import_scale_dialog();
// Modal; afterwards import_scale_factor holds the choice.
void show_import_scale_dialog();

}  // namespace zk
