/*
 * Keeps a table of entries, one per bound control or button group, each holding small functions
 * that fill the control, check its text and write the variable. The binding calls look the control
 * up at once and append an entry; copy_in and copy_out later run the table in that order. The
 * functions hold the control's pointer and a reference to the variable, so both must still exist
 * whenever a copy runs. Copying out checks before it writes, so a refused number leaves the
 * variables as they were.
 */
#include "mainwindow/dialog_binding.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>

#include "mainwindow/colour_swatch.h"
#include "mainwindow/spin_edit.h"
#include "model/settings/list_helpers.h"
#include "platform/codepage.h"

namespace zk {

namespace {

// The dynamic property that marks a bound control.
const char* const bound_property = "zkDialogBinding";

// The result may be infinite or not a number, so the callers test it before they store it.
double spin_edit_value(const TFSpinEdit* e) { return field_text_value(from_qstring(e->text())); }

// Checks exactly the buttons whose index is `index` (none for -1), also in
// exclusive groups.
void check_only(const std::vector<QAbstractButton*>& buttons, int index) {
    // Exclusive buttons cannot all be unchecked one by one.
    std::vector<std::pair<bool, bool>> exclusive;
    // Noted for the whole list before anything is switched off: buttons of one group share its
    // flag, and a later button would otherwise find it already cleared.
    for (QAbstractButton* b : buttons) exclusive.emplace_back(b->group() && b->group()->exclusive(), b->autoExclusive());
    for (QAbstractButton* b : buttons) {
        if (b->group()) b->group()->setExclusive(false);
        b->setAutoExclusive(false);
    }
    for (size_t i = 0; i < buttons.size(); ++i) buttons[i]->setChecked(int(i) == index);
    // Exclusiveness returns only after the last button is set, so that no button is changed by its
    // neighbours on the way. A group that was not exclusive stays so.
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->group() && exclusive[i].first) buttons[i]->group()->setExclusive(true);
        buttons[i]->setAutoExclusive(exclusive[i].second);
    }
}

}  // namespace

DialogBinding::DialogBinding(QWidget* dialog) : dialog_(dialog) {}

// Searches the dialog's children at any depth for both type and name, so a control of another
// class counts as missing. A null dialog ends in the same exception.
template <class W>
W* DialogBinding::find(const char* control) const {
    W* w = dialog_ ? dialog_->findChild<W*>(QString::fromUtf8(control)) : nullptr;
    // A misspelt name must show at once, not leave a field silently unbound.
    if (!w) throw std::logic_error(std::string("dialog binding: no control ") + control);
    // The mark sits on the control itself, so is_bound needs no DialogBinding at hand.
    w->setProperty(bound_property, true);
    return w;
}

bool DialogBinding::is_bound(const QWidget* control) {
    return control && control->property(bound_property).toBool();
}

// Returns the binding, so calls can be chained; the order of the calls decides which of several
// wrong fields copy_out names.
DialogBinding& DialogBinding::add(Entry entry) {
    entries_.push_back(std::move(entry));
    return *this;
}

DialogBinding& DialogBinding::text(const char* control, std::string& value) {
    QLineEdit* e = find<QLineEdit>(control);
    return add({control, [e, &value] { e->setText(to_qstring(value)); }, {},
                [e, &value] { value = from_qstring(e->text()); }});
}

DialogBinding& DialogBinding::number(const char* control, double& value) {
    QLineEdit* e = find<QLineEdit>(control);
    return add({control, [e, &value] { e->setText(to_qstring(float_to_text(value))); },
                [e] {
                    // The check reads into a scratch number, because the variable must not change
                    // until the other fields have passed too.
                    double v = 0;
                    return try_convert_text_to_float(from_qstring(e->text()), v);
                },
                [e, &value] { try_convert_text_to_float(from_qstring(e->text()), value); }});
}

DialogBinding& DialogBinding::number(const char* control, float& value) {
    QLineEdit* e = find<QLineEdit>(control);
    return add({control, [e, &value] { e->setText(to_qstring(float_to_text(double(value)))); },
                [e] {
                    double v = 0;
                    return try_convert_text_to_float(from_qstring(e->text()), v);
                },
                [e, &value] {
                    // The reader gives a double, so the text is read into one and narrowed; a text
                    // that fails leaves the float as it was.
                    double v = 0;
                    if (try_convert_text_to_float(from_qstring(e->text()), v)) value = float(v);
                }});
}

DialogBinding& DialogBinding::integer(const char* control, int32_t& value) {
    QLineEdit* e = find<QLineEdit>(control);
    return add({control, [e, &value] { e->setText(QString::number(value)); },
                [e] {
                    int32_t v = 0;
                    return try_convert_text_to_int(from_qstring(e->text()), v);
                },
                [e, &value] { try_convert_text_to_int(from_qstring(e->text()), value); }});
}

DialogBinding& DialogBinding::spin_edit(const char* control, double& value) {
    TFSpinEdit* e = find<TFSpinEdit>(control);
    return add({control, [e, &value] { e->set_spin_value(float(value)); }, {},
                [e, &value] {
                    const double v = spin_edit_value(e);
                    // There is no check function here, so an infinite result does not refuse OK;
                    // the variable just keeps its value.
                    if (std::isfinite(v)) value = v;
                }});
}

DialogBinding& DialogBinding::spin_edit(const char* control, float& value) {
    TFSpinEdit* e = find<TFSpinEdit>(control);
    return add({control, [e, &value] { e->set_spin_value(value); }, {},
                [e, &value] {
                    const double v = spin_edit_value(e);
                    // The limit lies just below the largest float, about 3.4028e38; converting a
                    // double beyond a float's range is undefined.
                    if (std::isfinite(v) && std::fabs(v) <= 3.4e38) value = float(v);
                }});
}

DialogBinding& DialogBinding::spin_edit(const char* control, int32_t& value) {
    TFSpinEdit* e = find<TFSpinEdit>(control);
    return add({control, [e, &value] { e->set_spin_value(float(value)); }, {},
                [e, &value] {
                    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
                    const double v = std::round(spin_edit_value(e));
                    // The comparison is also false for a value that is not a number, so the
                    // conversion to int32_t happens only within its range.
                    if (v >= -2147483648.0 && v <= 2147483647.0) value = int32_t(v);
                }});
}

// The "decided" property is the state that copy_out reads; the text colour only shows it. A field
// that never had the property set counts as undecided.
void DialogBinding::set_decided(QLineEdit* field, bool decided) {
    field->setProperty("decided", decided);
    QPalette p = field->palette();
    p.setColor(QPalette::Text, decided ? QColor(Qt::black) : QColor(192, 192, 192));
    field->setPalette(p);
}

bool DialogBinding::is_decided(const QLineEdit* field) { return field->property("decided").toBool(); }

// Shown to six decimals: 1.41400003433228 times 1e6 rounds to 1414000, which gives 1.414. The
// variable itself is rounded only if the shown text is copied back.
DialogBinding& DialogBinding::decided_number(const char* control, std::optional<double>& value) {
    QLineEdit* e = find<QLineEdit>(control);
    return add({control,
                [e, &value] {
                    // Single-precision settings show as typed (1.414, not 1.41400003433228).
                    e->setText(value ? to_qstring(float_to_text(std::nearbyint(*value * 1e6) / 1e6)) : QString());
                    // Set after the text, so that this mark stands whatever the change of text set
                    // off.
                    set_decided(e, value.has_value());
                },
                {},
                [e, &value] {
                    // The mark decides, not the text; a decided field is then read without a
                    // check, so a wrong number does not hold up copy_out.
                    if (!is_decided(e)) {
                        value.reset();
                        return;
                    }
                    double v = 0;
                    value = try_convert_text_to_float(from_qstring(e->text()), v) ? v : 0.0;
                }});
}

DialogBinding& DialogBinding::decided_text(const char* control, std::optional<std::string>& value) {
    QLineEdit* e = find<QLineEdit>(control);
    return add({control,
                [e, &value] {
                    e->setText(value ? to_qstring(*value) : QString());
                    set_decided(e, value.has_value());
                },
                {},
                [e, &value] {
                    // A decided field that is empty gives an empty string, which is not the same
                    // as undecided.
                    if (is_decided(e))
                        value = from_qstring(e->text());
                    else
                        value.reset();
                }});
}

DialogBinding& DialogBinding::check(const char* control, uint8_t& value) {
    QAbstractButton* c = find<QAbstractButton>(control);
    // A flag of 255 shows as checked and comes back as 1.
    return add({control, [c, &value] { c->setChecked(value != 0); }, {},
                [c, &value] { value = c->isChecked() ? 1 : 0; }});
}

DialogBinding& DialogBinding::check(const char* control, bool& value) {
    QAbstractButton* c = find<QAbstractButton>(control);
    return add({control, [c, &value] { c->setChecked(value); }, {}, [c, &value] { value = c->isChecked(); }});
}

DialogBinding& DialogBinding::check(const char* control, std::optional<uint8_t>& value) {
    QCheckBox* c = find<QCheckBox>(control);
    return add({control,
                [c, &value] {
                    // The third state is offered only while the flag is undecided; a decided box
                    // switches between on and off and cannot be clicked back to undecided.
                    c->setTristate(!value.has_value());
                    c->setCheckState(!value ? Qt::PartiallyChecked : *value ? Qt::Checked : Qt::Unchecked);
                },
                {},
                [c, &value] {
                    // Asked first, because isChecked is also true for a partly checked box.
                    if (c->checkState() == Qt::PartiallyChecked)
                        value.reset();
                    else
                        value = c->isChecked() ? 1 : 0;
                }});
}

DialogBinding& DialogBinding::combo_index(const char* control, int& value) {
    QComboBox* c = find<QComboBox>(control);
    // The entries must be in the box before copy_in: with three entries, 3 is out of range,
    // selects none and is copied out as -1.
    return add({control, [c, &value] { c->setCurrentIndex(value >= 0 && value < c->count() ? value : -1); }, {},
                [c, &value] { value = c->currentIndex(); }});
}

DialogBinding& DialogBinding::combo_data(const char* control, int& value) {
    QComboBox* c = find<QComboBox>(control);
    // findData gives -1 for an unknown value, which clears the choice. Reading back tests the
    // index, since the missing data of an empty choice would convert to 0.
    return add({control, [c, &value] { c->setCurrentIndex(c->findData(value)); }, {},
                [c, &value] { value = c->currentIndex() < 0 ? -1 : c->currentData().toInt(); }});
}

DialogBinding& DialogBinding::combo_text(const char* control, std::string& value) {
    QComboBox* c = find<QComboBox>(control);
    return add({control,
                [c, &value] {
                    const QString t = to_qstring(value);
                    // An empty text is not searched for. As case is ignored, "abc" chooses an
                    // entry "ABC" and is copied out in the entry's spelling.
                    const int i = t.isEmpty() ? -1 : c->findText(t, Qt::MatchFixedString);
                    c->setCurrentIndex(i);
                    // Only for a text without an entry; a chosen entry has already filled the edit
                    // line.
                    if (c->isEditable() && i < 0) c->setEditText(t);
                },
                {},
                [c, &value] { value = from_qstring(c->currentText()); }});
}

DialogBinding& DialogBinding::spin(const char* control, int& value) {
    QSpinBox* s = find<QSpinBox>(control);
    // The box keeps the number within its range, so with a maximum of 100 a variable of 150 shows
    // as 100 and is copied out as 100.
    return add({control, [s, &value] { s->setValue(value); }, {},
                [s, &value] {
                    // A half-typed number is finished first.
                    s->interpretText();
                    value = s->value();
                }});
}

DialogBinding& DialogBinding::spin(const char* control, double& value) {
    QSpinBox* s = find<QSpinBox>(control);
    return add({control,
                [s, &value] {
                    // A stored value outside the box's range (a hand-edited
                    // settings file may hold anything) shows at the nearest end.
                    const double v = std::isfinite(value) ? value : double(s->minimum());
                    // Clamped while still a double, because converting a number outside int's
                    // range is undefined. In a box from 0 to 100, 250.0 shows as 100 and 2.5 as 3.
                    s->setValue(int(std::clamp(std::round(v), double(s->minimum()), double(s->maximum()))));
                },
                {},
                [s, &value] {
                    s->interpretText();
                    value = s->value();
                }});
}

DialogBinding& DialogBinding::radio_group(std::initializer_list<const char*> buttons, int& value) {
    std::vector<std::string> names(buttons.begin(), buttons.end());
    return radio_group(names, value);
}

// A button's place in the list is its index, so reordering the names changes what stored values
// mean. The entry goes under the first button's name.
DialogBinding& DialogBinding::radio_group(const std::vector<std::string>& buttons, int& value) {
    std::vector<QAbstractButton*> group;
    for (const std::string& name : buttons) group.push_back(find<QAbstractButton>(name.c_str()));
    const std::string name = buttons.empty() ? "" : buttons.front();
    return add({name, [group, &value] { check_only(group, value); }, {},
                [group, &value] {
                    // Stays -1 when no button is checked; if several are, as buttons that are not
                    // exclusive allow, the last one counts.
                    value = -1;
                    for (size_t i = 0; i < group.size(); ++i)
                        if (group[i]->isChecked()) value = int(i);
                }});
}

DialogBinding& DialogBinding::list_text(const char* control, std::string& value) {
    QListWidget* l = find<QListWidget>(control);
    return add({control,
                [l, &value] {
                    // Cleared first, so that a text without a line does not leave the previous
                    // highlight standing.
                    l->clearSelection();
                    l->setCurrentItem(nullptr);
                    const QList<QListWidgetItem*> found = l->findItems(to_qstring(value), Qt::MatchExactly);
                    if (!value.empty() && !found.isEmpty()) l->setCurrentItem(found.front());
                },
                {},
                [l, &value] {
                    // A list can have a current line that is not highlighted, so both are asked
                    // for.
                    if (QListWidgetItem* item = l->currentItem(); item && item->isSelected())
                        value = from_qstring(item->text());
                }});
}

DialogBinding& DialogBinding::memo(const char* control, std::string& value) {
    QPlainTextEdit* m = find<QPlainTextEdit>(control);
    // The field separates lines with "\n" alone. A lone "\n" in the variable also comes back as
    // "\r\n", so "a\nb" turns into "a\r\nb" even without an edit.
    return add({control, [m, &value] { m->setPlainText(to_qstring(value).replace("\r\n", "\n")); }, {},
                [m, &value] { value = from_qstring(m->toPlainText().replace("\n", "\r\n")); }});
}

DialogBinding& DialogBinding::colour(const char* control, TColor& value) {
    TColourSwatch* s = find<TColourSwatch>(control);
    return add({control, [s, &value] { s->set_colour(value); }, {}, [s, &value] { value = s->colour(); }});
}

DialogBinding& DialogBinding::label(const char* control, const std::string& value) {
    QLabel* l = find<QLabel>(control);
    // With no function to copy out, copy_out passes over the label. The text is read at each
    // copy_in, so a later change of the variable shows at the next one.
    return add({control, [l, &value] { l->setText(to_qstring(value)); }, {}, {}});
}

// Reads the variables as they are now, so it may be called again to discard what was typed.
void DialogBinding::copy_in() const {
    for (const Entry& e : entries_) e.in();
}

// Two passes: with "12" in one number field and "abc" in the next, the second fails its check and
// the first variable does not become 12 either. The name of an earlier wrong field is forgotten
// first, so it is empty after a success.
bool DialogBinding::copy_out() {
    invalid_.clear();
    for (const Entry& e : entries_) {
        if (e.valid && !e.valid()) {
            invalid_ = e.name;
            if (QWidget* w = dialog_->findChild<QWidget*>(QString::fromStdString(e.name))) w->setFocus();
            return false;
        }
    }
    for (const Entry& e : entries_)
        if (e.out) e.out();
    return true;
}

}  // namespace zk
