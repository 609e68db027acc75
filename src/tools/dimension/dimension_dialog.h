#pragma once
// The dimension settings window "Bemaßung" (`TVermassung`). In settings mode
// it edits the settings new dimensions copy (state.attributes.dimension_settings), keeps
// them as the standard on "&OK", transfers them to the selected dimensions
// and saves or loads them as ".zkb" files. In object mode it edits one
// dimension and leaves the program's settings as they were.
//
// With a selection in settings mode every control starts undecided (no
// option button checked, check boxes greyed, lists without a selection,
// number fields in silver): only what the user decides reaches the selection
// and the standard. Nothing changes before "&OK" or "&Übertragen": "A&bbrechen"
// leaves every setting as it was.
//
//   TVermassung, vermassung              the window and its instance (made on first use)
//   show_dimension_settings              the menu command "&Bemaßung..."
//   show_dimension_object_dialog         one dimension in object mode
//   dimension_dialog_title               the caption of object mode by dimension kind

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <QDialog>

#include "files/dimension_settings_file.h"
#include "mainwindow/colour_swatch.h"
#include "mainwindow/dialog_binding.h"
#include "model/edits/attribute_edits.h"
#include "model/settings/dimension_settings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zk {

class TFSpinEdit;

// What the window's controls show; empty optionals, -1 and an empty font
// are undecided.
struct DimensionDialogFields {
    int terminator = -1;  // RadioButton1..4
    int position = -1;    // RadioButton5..8 (8: placed by hand)
    int format = -1;      // RadioButton9..13 (13: architect style)
    std::array<std::optional<uint8_t>, 14> boxes{};  // CheckBox1..13
    std::optional<double> line_overshoot, ext_line_length, ext_line_overshoot, terminator_size, symbol_length,
        text_height, tolerance_text_height;  // edit1, edit2, edit3, edit4, edit5, mastexthoehe, toleranztexthoehe
    double line_spacing = 10;  // FSpinEdit2
    std::optional<std::string> upper_tolerance, lower_tolerance;  // Edit7, Edit8
    int terminator_pen = -1, ext_line_pen = -1, line_pen = -1;      // ComboBox1, Combobox4, ComboBox7
    std::string font;                                                // ComboBox3
    TColor colour = 0, edit_colour = 0;                              // Shape1, Shape2
    // Object mode: the sub-layer's index, the hand-placed position and the value.
    int sub_layer = -1;
    std::string offset_x, offset_y, value;
};

class TVermassung : public QDialog {
public:
    explicit TVermassung(QWidget* parent = nullptr);

    uint8_t settings_mode = 1;  // 1 settings mode, 0 object mode
    uint8_t angle_mode = 1;     // the group " Winkelbemaßung " is shown
    int32_t edited_object = 0;  // object mode: the dimension edited

    std::array<QRadioButton*, 14> RadioButton{};  // 1..13
    std::array<QCheckBox*, 14> CheckBox{};        // 1..13
    QLineEdit *edit1 = nullptr, *edit2 = nullptr, *edit3 = nullptr, *edit4 = nullptr, *edit5 = nullptr;
    TFSpinEdit* FSpinEdit2 = nullptr;
    QLabel* spacing_label = nullptr;  // FSpinEdit2's caption
    QLineEdit *mastexthoehe = nullptr, *toleranztexthoehe = nullptr;
    QLineEdit *Edit7 = nullptr, *Edit8 = nullptr;  // tolerance texts
    TColourSwatch *Shape1 = nullptr, *Shape2 = nullptr;  // colour fields
    QComboBox *ComboBox1 = nullptr, *ComboBox3 = nullptr, *Combobox4 = nullptr, *ComboBox7 = nullptr;
    QComboBox* EbenenBox = nullptr;
    QLineEdit *HorVerschiebung_edit = nullptr, *VertVerschiebung_edit = nullptr, *Edit6 = nullptr;
    QLabel* einheit_label = nullptr;
    QGroupBox *eigenschaften_group = nullptr, *winkel_group = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;  // OK, Abbrechen, Hilfe
    QPushButton *Laden = nullptr, *Speichern = nullptr, *Uebertragen = nullptr, *Button2 = nullptr;

    // The fields the controls show; show_fields copies them in, take_fields out.
    DimensionDialogFields& fields() { return fields_; }
    void show_fields();
    const DimensionDialogFields& take_fields();

    // The fields from the settings (all decided) or, with `undecided`, empty,
    // and shown.
    void show_settings(const TVermassOpt& o, bool undecided);
    // The decided controls as a transfer (undecided ones left empty).
    DimensionTransfer decided_transfer();
    // The decided controls written into a settings record; the others stay.
    void store_dimension_dialog(TVermassOpt& o);

    // The controls as a settings file holds them, and back (all then decided).
    DimensionDialogValues file_values();
    void show_file_values(const DimensionDialogValues& v);

    // Buttons.
    void BitBtn1Click();      // "&OK"
    void UebertragenClick();  // "&Übertragen"
    void Button2Click();      // "als &Standard"
    void SpeichernClick();    // "Speichern..."
    void LadenClick();        // "Laden..."
    void BitBtn3Click();      // "&Hilfe"

    // A number field decided by the user (its text no longer silver).
    bool field_decided(const QLineEdit* field) const { return DialogBinding::is_decided(field); }
    void set_field_decided(QLineEdit* field, bool decided) { DialogBinding::set_decided(field, decided); }

    // Shows and hides what belongs to the mode; "&Übertragen" only with a selection.
    void update_mode_controls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update_architect_style();
    void update_manual_position();
    DimensionDialogFields fields_;
    DialogBinding binding_{this};
};

extern TVermassung* vermassung;
TVermassung* dimension_dialog();  // makes the window on first use

// "&Bemaßung...": settings mode, modal; the drawing is redrawn after OK.
void show_dimension_settings();
// One dimension in object mode, modal. False for a position that holds no dimension.
bool show_dimension_object_dialog(int32_t position);
std::string dimension_dialog_title(uint8_t dimension_kind);

}  // namespace zk
