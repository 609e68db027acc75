#pragma once
// Numeric input: the spin edit every dialog and bar uses for a number, the
// routines that check a number field when it is left, and the folder picker.
//
//   TFSpinEdit                 one-line edit of a float with up/down buttons, range, step, decimals;
//                              typed expressions are evaluated when the field is checked
//   eingabeberechnen           a text evaluated as an arithmetic expression ("0" when it is none)
//   check_edit_number          plain edit: evaluate, clamp, write back
//   check_spin_number          spin edit: the same through set_spin_value
//   check_combo_number         combo box text: clamp only
//   TPathDialog                folder picker (through the desktop's file dialogs)

#include <cstdint>
#include <functional>
#include <string>

#include <QLineEdit>

class QComboBox;
class QToolButton;

namespace zk {

class TFSpinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TFSpinEdit(QWidget* parent = nullptr);  // create_spin_edit

    bool EditorEnabled = true;
    float Increment = 1.0f;
    float MaxValue = 0;
    float MinValue = 0;  // also what Value reads while the text is no number
    uint8_t Precision = 2;
    bool AutoSelect = true;
    // After every spin step carried out.
    std::function<void()> OnUpDownClick;
    // The field's leave handler (its check); also run by Enter before the
    // default button acts, so that the button never reads an unchecked field.
    std::function<void()> OnExit;
    // After the text changed (typing, a spin step, a checked value written back).
    std::function<void()> OnChange;

    float Value() const { return get_spin_value(); }
    void setValue(float v) { set_spin_value(v); }
    float get_spin_value() const;
    void set_spin_value(float v);
    float clamp_spin_value(float v) const;
    virtual bool is_valid_spin_char(char16_t c) const;
    virtual void spin_up();
    virtual void spin_down();

    QToolButton* up_button() const { return up_; }
    QToolButton* down_button() const { return down_; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // Fixed-point text with `precision` decimals, 7 significant digits before
    // switching to exponent form, the locale's decimal separator.
    static std::string format_fixed(double v, int precision);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Clicks the form's direct child buttons marked with the property; true
    // when there was one.
    bool click_form_buttons(const char* property);
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
};

// The text replaced by its value as an arithmetic expression (general
// format, 15 digits, locale separator), or by "0" when it is none.
void eingabeberechnen(std::string& text);
// The check's text of a field: evaluated ("," and "." both accepted), the
// locale's separator, "0" for an empty text or no expression.
std::string evaluated_field_text(const std::string& text);
// The field's text as the check reads it: a number, or an expression's
// value; 0 for anything else.
double field_text_value(const std::string& text);

// The field's text evaluated ("," and "." both accepted), clamped into
// [min, max] and written back. A text that is still no number after the
// evaluation ("-") gives 0 and the focus goes back to the field.
void check_edit_number(QLineEdit* edit, double min, double max);
void check_spin_number(TFSpinEdit* spin, double min, double max);
// No evaluation: the separator made the locale's, clamped, written back.
void check_combo_number(QComboBox* combo, double min, double max);

class TPathDialog {
public:
    std::string Title;
    std::string StatusText;
    std::string PathName;
    bool EnableOk = true;
    std::function<void()> OnInit;
    std::function<void()> OnSelChanged;
    // True and PathName set when the user chose a folder; false on cancel.
    bool Execute();
};

}  // namespace zk
