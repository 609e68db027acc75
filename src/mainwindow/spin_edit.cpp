/*
 * Provides a line edit for numbers with two arrow buttons, and the routines that turn typed text
 * into a number within limits. Typing is only filtered by character; the text is evaluated when a
 * check runs, typically from the OnExit hook, which Return and the loss of focus call.
 * check_spin_number evaluates the text, limits the result and writes it through set_spin_value,
 * which clamps to the field's own range and formats it. Plain edits and combo boxes have their own
 * checks along the same lines, and a small folder chooser closes the file.
 */
#include "mainwindow/spin_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

#include "model/geometry/expression.h"
#include "model/settings/list_helpers.h"
#include "platform/codepage.h"
#include "platform/desktop.h"

namespace zk {

namespace {

constexpr int spin_button_width = 15;

std::string text_of(const QLineEdit* edit) { return from_qstring(edit->text()); }

// The first "." or "," made the locale's separator.
void swap_first_separator(std::string& t) {
    // Only the first one is changed: with a comma as separator "1.5" becomes "1,5", and a second
    // point stays as it is.
    if (list_helpers.decimal_separator == ',') {
        if (const auto at = t.find('.'); at != std::string::npos) t[at] = ',';
    } else {
        if (const auto at = t.find(','); at != std::string::npos) t[at] = '.';
    }
}


}  // namespace

// ---- TFSpinEdit

TFSpinEdit::TFSpinEdit(QWidget* parent) : QLineEdit(parent) {
    const auto make = [this](Qt::ArrowType arrow, const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setArrowType(arrow);
        // Without a focus of their own the arrows leave the cursor in the field, so a click on
        // them does not set off the leave check.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setCursor(Qt::ArrowCursor);
        return b;
    };
    up_ = make(Qt::UpArrow, "spin_up");
    down_ = make(Qt::DownArrow, "spin_down");
    connect(up_, &QToolButton::clicked, this, [this] { spin_up(); });
    connect(down_, &QToolButton::clicked, this, [this] { spin_down(); });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange) OnChange();
    });
    setText("0");
    // Keeps the text clear of the buttons, which lie on top of the field.
    setTextMargins(0, 0, spin_button_width + 2, 0);
}

QSize TFSpinEdit::minimumSizeHint() const {
    QSize s = QLineEdit::minimumSizeHint();
    s.setWidth(s.width() + spin_button_width + 2);
    return s;
}

QSize TFSpinEdit::sizeHint() const {
    QSize s = QLineEdit::sizeHint();
    s.setWidth(std::min(s.width(), 80));
    return s;
}

// Does not evaluate expressions. Text that does not convert, an empty field for instance, reads as
// MinValue, so callers that need the typed expression run a check first.
float TFSpinEdit::get_spin_value() const {
    double v = 0;
    if (!try_convert_text_to_float(text_of(this), v)) return MinValue;
    return float(v);
}

std::string TFSpinEdit::format_fixed(double v, int precision) {
    // The empty result for infinity and NaN is the sign by which set_spin_value keeps the old
    // text.
    if (!std::isfinite(v)) return {};
    char buffer[64];
    // More than seven digits before the point: exponent form.
    if (std::fabs(v) >= 1e7) {
        std::snprintf(buffer, sizeof buffer, "%.6E", v);
    } else {
        // Seven significant digits, then the fixed decimals.
        std::snprintf(buffer, sizeof buffer, "%.7g", v);
        // Going through seven digits drops the noise of a float: 0.1f is about 0.1000000015 as a
        // double, and nine decimals would show 0.100000001 instead of 0.100000000. The test for 0
        // turns a negative zero into a plain one.
        const double rounded = std::strtod(buffer, nullptr);
        std::snprintf(buffer, sizeof buffer, "%.*f", precision, rounded == 0 ? 0.0 : rounded);
    }
    std::string text = buffer;
    if (list_helpers.decimal_separator == ',')
        if (const auto at = text.find('.'); at != std::string::npos) text[at] = ',';
    return text;
}

void TFSpinEdit::set_spin_value(float v) {
    const std::string text = format_fixed(clamp_spin_value(v), Precision);
    // A value that cannot be written leaves the text as it was.
    if (!text.empty()) setText(to_qstring(text));
}

float TFSpinEdit::clamp_spin_value(float v) const {
    // Equal limits mean that the field has no range.
    if (MaxValue == MinValue) return v;
    if (v < MinValue) return MinValue;
    if (v > MaxValue) return MaxValue;
    return v;
}

// Starts from the value of the current text, so unreadable text counts up from MinValue. Only
// isReadOnly blocks the arrows; with EditorEnabled off they still work. spin_down mirrors this.
void TFSpinEdit::spin_up() {
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    set_spin_value(Value() + Increment);
    if (OnUpDownClick) OnUpDownClick();
}

void TFSpinEdit::spin_down() {
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    set_spin_value(Value() - Increment);
    if (OnUpDownClick) OnUpDownClick();
}

// Letters pass in lower case only, and control characters pass except for 13, the carriage return.
bool TFSpinEdit::is_valid_spin_char(char16_t c) const {
    bool ok = false;
    // The Delete key arrives as the character 127: an editing key like backspace.
    if (c < 32 || c == 127)
        ok = c != 13;
    else
        ok = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || c == u'(' || c == u')' || c == u'*' ||
             c == u'+' || c == u'-' || c == u'.' || c == u'/' || c == char16_t(list_helpers.decimal_separator);
    // With EditorEnabled off, printable characters, backspace (8) and Delete (127) are refused,
    // while the other control characters still pass.
    if (ok && !EditorEnabled && (c >= 32 || c == 8)) ok = false;
    return ok;
}

// Clicks every direct child button marked with the given property, and for "Default" also Qt's own
// default button. The result tells the Esc branch whether anything was clicked.
bool TFSpinEdit::click_form_buttons(const char* property) {
    QWidget* form = window();
    if (!form) return false;
    // Only the form's direct children: a button inside a panel is not the
    // form's default (or cancel) button.
    const auto buttons = form->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    bool clicked = false;
    for (QAbstractButton* b : buttons) {
        bool marked = b->property(property).toBool();
        if (auto* push = qobject_cast<QPushButton*>(b); push && std::string(property) == "Default")
            marked = marked || push->isDefault();
        if (marked) {
            b->click();
            clicked = true;
        }
    }
    return clicked;
}

void TFSpinEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Up) {
        spin_up();
        event->accept();
        return;
    }
    if (key == Qt::Key_Down) {
        spin_down();
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The field is checked before the default button reads it.
        if (OnExit) OnExit();
        click_form_buttons("Default");
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        // A form that marks its cancel buttons gets them clicked; any other
        // (every dialog) takes Esc itself and closes as cancelled.
        if (click_form_buttons("Cancel")) {
            event->accept();
            return;
        }
        event->ignore();
        return;
    }
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        if (!EditorEnabled || isReadOnly()) {
            event->accept();
            return;
        }
        // Pasted text does not go through the character filter below; the next check deals with
        // it.
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    // Combinations with Ctrl or Alt skip the filter, so that shortcuts reach QLineEdit.
    if (!typed.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (QChar c : typed) {
            if (!is_valid_spin_char(c.unicode())) {
                QApplication::beep();
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TFSpinEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // With the left button down the focus came from a click, and selecting everything would
    // disturb the cursor the user is placing.
    if (AutoSelect && !(QApplication::mouseButtons() & Qt::LeftButton)) selectAll();
}

void TFSpinEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (OnExit) OnExit();
    // Catches values that OnExit let through, or fields without that hook. Text within the range
    // stays as it was typed.
    if (clamp_spin_value(Value()) != Value()) set_spin_value(Value());
}

void TFSpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    const int h = height() - 4;
    const int left = width() - spin_button_width - 2;
    up_->setGeometry(left, 2, spin_button_width, h / 2);
    // The lower button takes the odd pixel: of 21 pixels the upper one gets 10 and the lower one
    // 11.
    down_->setGeometry(left, 2 + h / 2, spin_button_width, h - h / 2);
}

void TFSpinEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The menu offers cut and paste, so it is withheld under the same condition as those keys.
    if (!EditorEnabled || isReadOnly()) return;
    QLineEdit::contextMenuEvent(event);
}

// ---- the entry routines

void eingabeberechnen(std::string& text) { text = evaluate_expression_text(text); }

// Commas become points for the evaluator, and afterwards the first point becomes the locale's
// separator again. An empty text, or an empty result, ends as "0".
std::string evaluated_field_text(const std::string& text) {
    std::string t = text;
    if (!t.empty() && t != "0" && t != "-") {
        for (char& c : t)
            if (c == ',') c = '.';
        eingabeberechnen(t);
    }
    swap_first_separator(t);
    if (t.empty()) t = std::string("0");
    return t;
}

// Tries the plain number first and evaluates only when that fails; text that is still unreadable
// gives 0. No limits apply.
double field_text_value(const std::string& text) {
    double v = 0;
    if (try_convert_text_to_float(text, v)) return v;
    return try_convert_text_to_float(evaluated_field_text(text), v) ? v : 0.0;
}

void check_edit_number(QLineEdit* edit, double min, double max) {
    if (!edit) return;
    const std::string t = evaluated_field_text(text_of(edit));
    double v = 0;
    if (!try_convert_text_to_float(t, v)) {
        edit->setFocus();
        edit->setText("0");
        return;
    }
    if (v < min || v > max) {
        if (v < min) v = min;
        if (v > max) v = max;
        edit->setText(to_qstring(float_to_text(v)));
        return;
    }
    // A value within the limits keeps its evaluated text, so its digits are not reformatted.
    edit->setText(to_qstring(t));
}

void check_spin_number(TFSpinEdit* spin, double min, double max) {
    if (!spin) return;
    const std::string t = evaluated_field_text(text_of(spin));
    double v = 0;
    if (!try_convert_text_to_float(t, v)) {
        spin->setFocus();
        // The 0 goes through the clamp as well, so a field with MinValue 1 shows 1.
        spin->set_spin_value(0);
        return;
    }
    if (v < min) v = min;
    if (v > max) v = max;
    // The given limits are applied first and the field's own after them: "300" with 1 to 20
    // becomes 20.
    spin->set_spin_value(float(v));
}

// Unlike the edit checks this evaluates no expressions and only adapts the separator. Unreadable
// text counts as 0 and is then limited.
void check_combo_number(QComboBox* combo, double min, double max) {
    if (!combo) return;
    std::string t = from_qstring(combo->currentText());
    swap_first_separator(t);
    if (t.empty()) t = std::string("0");
    double v = 0;
    if (!try_convert_text_to_float(t, v)) {
        combo->setFocus();
        v = 0;
    }
    if (v < min) v = min;
    if (v > max) v = max;
    const QString text = to_qstring(float_to_text(v));
    // A fixed list can only show its own entries, so the selection changes only when one matches
    // the formatted number exactly.
    if (combo->isEditable())
        combo->setEditText(text);
    else if (const int at = combo->findText(text); at >= 0)
        combo->setCurrentIndex(at);
}

// ---- TPathDialog

bool TPathDialog::Execute() {
    // OnInit comes first, so it can still set Title and PathName. An empty answer leaves PathName
    // alone and skips OnSelChanged.
    if (OnInit) OnInit();
    const std::string chosen = ask_file_name(FileDialogKind::Folder, Title, PathName, {});
    if (chosen.empty()) return false;
    PathName = chosen;
    if (OnSelChanged) OnSelChanged();
    return true;
}

}  // namespace zk
