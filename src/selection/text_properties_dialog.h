#pragma once
// "Texteigenschaften": font, height, style, colour, alignment, line spacing
// and rotation for the selected flowing texts, each group applied only when
// its "Änderung anwenden" box is checked. The dialog changes no object; the
// command applies the confirmed choices to every selected flowing text in
// one undo step.
//
//   TextProperties                 the choices of one confirmed dialog
//   apply_text_properties          the choices applied to the selected flowing texts
//   TTextEigenschaften             the dialog
//   show_text_properties_dialog    the menu command "Texteigenschaften..."

#include <cstdint>
#include <string>

#include <QDialog>

#include "mainwindow/colour_swatch.h"
#include "mainwindow/dialog_binding.h"
#include "model/store/records.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace zk {

class TFSpinEdit;

struct TextProperties {
    std::string font_name = "Arial";
    double height = 3.5;       // mm, 0.5 .. 25
    uint8_t style = 0;         // 1 bold + 2 italic + 4 underline
    TColor colour = 0;
    uint8_t alignment = 0;     // 0 left, 1 centred, 2 right
    int angle = 0;             // degrees, relative to each text's angle
    uint8_t rotation_centre = 1;  // 1 own box centre, 2 reference point, 3 user origin
    int line_spacing = 100;    // percent
    bool apply_font = false, apply_alignment = false, apply_rotation = false, apply_line_spacing = false;
};

// One undo step for everything (also when no group applies); afterwards the
// selection is dropped and the drawing redrawn. A text's box width follows
// its height in proportion; the line spacing is held to what a text keeps
// (1 .. 255 %).
void apply_text_properties(const TextProperties& p);

class TTextEigenschaften : public QDialog {
public:
    explicit TTextEigenschaften(QWidget* parent = nullptr);

    QComboBox* Fontlist;
    QComboBox* Texthoehe;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3;  // bold, italic, underline
    TColourSwatch* Shape1;                                     // the colour field
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4;  // apply: font, alignment, spacing, rotation
    QToolButton *SpeedButton4, *SpeedButton5, *SpeedButton6;  // left, centred, right
    TFSpinEdit* SpinEdit1;                                     // line spacing
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;  // rotation centre
    QComboBox* Textwinkel;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;

    void FormShow();
    void BitBtn1Click();
    // The confirmed choices (read after "&OK").
    TextProperties choices() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What the controls show. The font, height, style, colour, alignment and
    // rotation centre start anew at each showing; the angle, the spacing and
    // the apply boxes keep what they held when the dialog last closed.
    struct Fields {
        std::string font_name = "Arial";
        std::string height;
        bool bold = false, italic = false, underline = false;
        TColor colour = 0;
        int alignment = 0;        // 0 left, 1 centred, 2 right
        int rotation_centre = 0;  // 0 own centre, 1 reference point, 2 origin
        std::string angle = "0";
        int32_t line_spacing = 100;
        bool apply_font = false, apply_alignment = false, apply_line_spacing = false, apply_rotation = false;
    };
    Fields fields_;
    DialogBinding binding_{this};
};

extern TTextEigenschaften* TextEigenschaften;

// flag 0: the menu command.
void show_text_properties_dialog(int flag);

}  // namespace zk
