#pragma once
// "Eigenschaften ersetzen": in the selected objects one pen, line style,
// colour, text height or font is replaced by another, in the chosen classes
// of objects, where the old value matches or, with "Alle", everywhere. The
// class lists offer only the classes of the objects selected when the dialog
// opens. "&OK" makes all replacements one undo step.
//
//   ReplaceClass                      the class entries of the five lists
//   selection_replace_classes         which entries the selection offers, per list
//   TEigenschaftendialog              the dialog
//   show_replace_properties_dialog    the menu command "Eigenschaften ersetzen..."

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>

#include "mainwindow/colour_swatch.h"
#include "mainwindow/dialog_binding.h"
#include "model/store/records.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace zk {


// The rows of the dialog, in order.
enum ReplaceRow : uint8_t { row_pens, row_line_styles, row_colours, row_heights, row_fonts };

// The entry indexes of a row's class list (as the list names them, 0 "keinem
// Objekt" first and "allen Objekten" last) whose objects are in the selection.
std::vector<int> selection_replace_classes(ReplaceRow row);

class TEigenschaftendialog : public QDialog {
public:
    explicit TEigenschaftendialog(QWidget* parent = nullptr);

    QComboBox *ComboBox1, *ComboBox2, *ComboBox3;    // pens: old, new, classes
    QComboBox *ComboBox4, *ComboBox5, *ComboBox6;    // line styles
    TColourSwatch *Shape1, *Shape2;                  // colours: old, new
    QComboBox* ComboBox15;                           // colour classes
    QComboBox *ComboBox7, *ComboBox8, *ComboBox9;    // heights
    QComboBox *ComboBox10, *ComboBox11, *ComboBox12; // fonts
    QCheckBox *CheckBox4, *CheckBox5, *CheckBox1, *CheckBox2, *CheckBox3;  // "Alle" of the five rows
    QPushButton *BitBtn2, *BitBtn3, *BitBtn4;

    void FormShow();
    // Replaces and closes; true when a class was chosen in any row.
    bool BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One row of the dialog as its controls show it: the old and the new
    // value (list index, colour or text), "Alle", and the class entry (its
    // index as the list names them; 0 or none: no class).
    struct Row {
        int old_index = -1, new_index = -1;
        TColor old_colour = 0, new_colour = 0;
        std::string old_text, new_text;
        bool all = false;
        int object_class = 0;
    };
    std::array<Row, 5> rows_{};  // by ReplaceRow
    DialogBinding binding_{this};
};

void show_replace_properties_dialog();

}  // namespace zk
