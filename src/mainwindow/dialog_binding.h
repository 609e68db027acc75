#pragma once
// A dialog's controls bound to the variables they edit: each control is
// filled from its variable when the dialog is shown and written back when it
// is confirmed. Controls are found by their objectName in the dialog.
//
//   DialogBinding           the table of one dialog
//     text, number, integer, check, combo_index, spin, radio_group
//                           one binding each (by control name, variable by reference)
//     copy_in               every control from its variable (on show)
//     copy_out              every variable from its control (on OK); nothing changes
//                           while a number field holds no number
//     invalid_control       the field that held no number at the last copy_out
//
// Number fields read "," or "." as decimal separator and write the form the
// settings use; an empty number field reads as 0 (as the number reader does).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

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
    // QCheckBox <-> flag (uint8_t: 1 checked, 0 not).
    DialogBinding& check(const char* control, uint8_t& value);
    DialogBinding& check(const char* control, bool& value);
    // QComboBox's current index <-> int (-1: none).
    DialogBinding& combo_index(const char* control, int& value);
    // QSpinBox <-> int (kept inside the box's range when copied in).
    DialogBinding& spin(const char* control, int& value);
    // A group of QRadioButtons <-> the index of the checked one in the list
    // (-1: none checked; copied in, an index outside the list checks none).
    DialogBinding& radio_group(std::initializer_list<const char*> buttons, int& value);

    void copy_in() const;
    // False, with invalid_control() naming the field (which gets the focus),
    // when a number field holds no number; no variable is changed then.
    bool copy_out();
    const std::string& invalid_control() const { return invalid_; }

private:
    struct Entry {
        std::string name;
        std::function<void()> in;
        std::function<bool()> valid;  // empty: always valid
        std::function<void()> out;
    };
    template <class W>
    W* find(const char* control) const;
    DialogBinding& add(Entry entry);

    QWidget* dialog_;
    std::vector<Entry> entries_;
    std::string invalid_;
};

}  // namespace zk
