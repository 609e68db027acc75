#pragma once
// A dialog's controls bound to the variables they edit: each control is
// filled from its variable when the dialog is shown and written back when it
// is confirmed. Controls are found by their objectName in the dialog.
//
//   DialogBinding           the table of one dialog
//     text, number, integer       QLineEdit <-> text, number, integer (OK refused while a number is wrong)
//     spin_edit                   TFSpinEdit <-> number in its decimals and range
//     decided_number, decided_text   QLineEdit <-> optional value: an empty silver field while undecided
//     check                       check box or toggle button <-> flag; a greyed check box <-> undecided
//     radio_group                 buttons <-> the index of the checked one
//     combo_index, combo_data, combo_text   QComboBox <-> index, the entry's data, the text
//     list_text                   QListWidget <-> the highlighted line's text
//     spin                        QSpinBox <-> number
//     memo                        QPlainTextEdit <-> text with Windows line breaks
//     colour                      TColourSwatch <-> colour
//     label                       QLabel <- text (shown only)
//     copy_in               every control from its variable (on show)
//     copy_out              every variable from its control (on OK); nothing changes
//                           while a number field holds no number
//     invalid_control       the field that held no number at the last copy_out
//   set_decided, is_decided the undecided look of a field (typing into it decides it)
//   is_bound                a control that some binding copies
//
// Number fields read "," or "." as decimal separator and write the form the
// settings use; an empty number field reads as 0 (as the number reader does).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "model/store/records.h"

class QLineEdit;
class QWidget;

namespace zk {

class DialogBinding {
public:
    explicit DialogBinding(QWidget* dialog);

    // QLineEdit <-> text.
    DialogBinding& text(const char* control, std::string& value);
    // QLineEdit <-> number (decimal separator "," or ".").
    DialogBinding& number(const char* control, double& value);
    DialogBinding& number(const char* control, float& value);
    // QLineEdit <-> 32-bit integer (decimal, or hexadecimal after "$" or "0x").
    DialogBinding& integer(const char* control, int32_t& value);
    // TFSpinEdit <-> number: shown with the field's decimals and kept in its
    // range; read back as a number or the value of an arithmetic expression,
    // 0 for a text that is neither (as the field's own check reads it).
    DialogBinding& spin_edit(const char* control, double& value);
    DialogBinding& spin_edit(const char* control, float& value);
    DialogBinding& spin_edit(const char* control, int32_t& value);  // rounded
    // QLineEdit <-> optional number or text. Undecided: the field is empty
    // and silver until the user enters it (set_decided); read back undecided
    // while it stays so. A decided field that holds no number reads as 0.
    DialogBinding& decided_number(const char* control, std::optional<double>& value);
    DialogBinding& decided_text(const char* control, std::optional<std::string>& value);
    // QCheckBox or a checkable button <-> flag (uint8_t: 1 checked, 0 not).
    DialogBinding& check(const char* control, uint8_t& value);
    DialogBinding& check(const char* control, bool& value);
    // QCheckBox <-> optional flag: undecided shows the greyed third state.
    DialogBinding& check(const char* control, std::optional<uint8_t>& value);
    // QComboBox's current index <-> int (-1: none).
    DialogBinding& combo_index(const char* control, int& value);
    // QComboBox: the entry whose item data is the value <-> that value (-1: none).
    DialogBinding& combo_data(const char* control, int& value);
    // QComboBox's text <-> text: the entry of that text (case aside) is
    // chosen; an editable box shows any other text as typed.
    DialogBinding& combo_text(const char* control, std::string& value);
    // QSpinBox <-> int or number (rounded; kept inside the box's range when copied in).
    DialogBinding& spin(const char* control, int& value);
    DialogBinding& spin(const char* control, double& value);
    // A group of QRadioButtons (or checkable buttons) <-> the index of the
    // checked one in the list (-1: none checked; copied in, an index outside
    // the list checks none).
    DialogBinding& radio_group(std::initializer_list<const char*> buttons, int& value);
    DialogBinding& radio_group(const std::vector<std::string>& buttons, int& value);
    // QListWidget: the highlighted line <-> its text. Copied in, the line of
    // that text is highlighted (none when there is none); copied out, a list
    // with no line highlighted leaves the variable as it was.
    DialogBinding& list_text(const char* control, std::string& value);
    // QPlainTextEdit <-> text whose lines are separated by "\r\n".
    DialogBinding& memo(const char* control, std::string& value);
    // TColourSwatch <-> colour.
    DialogBinding& colour(const char* control, TColor& value);
    // QLabel <- text; nothing is copied out.
    DialogBinding& label(const char* control, const std::string& value);

    void copy_in() const;
    // False, with invalid_control() naming the field (which gets the focus),
    // when a number field holds no number; no variable is changed then.
    bool copy_out();
    const std::string& invalid_control() const { return invalid_; }

    // The undecided look of a field bound by decided_number or decided_text.
    static void set_decided(QLineEdit* field, bool decided);
    static bool is_decided(const QLineEdit* field);

    // The control is bound in a DialogBinding (it is marked when bound).
    static bool is_bound(const QWidget* control);

private:
    struct Entry {
        std::string name;
        std::function<void()> in;
        std::function<bool()> valid;  // empty: always valid
        std::function<void()> out;    // empty: shown only
    };
    template <class W>
    W* find(const char* control) const;
    DialogBinding& add(Entry entry);

    QWidget* dialog_;
    std::vector<Entry> entries_;
    std::string invalid_;
};

}  // namespace zk
