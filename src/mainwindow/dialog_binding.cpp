#include "mainwindow/dialog_binding.h"

#include <stdexcept>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "model/list_helpers.h"
#include "platform/codepage.h"

namespace zk {

DialogBinding::DialogBinding(QWidget* dialog) : dialog_(dialog) {}

template <class W>
W* DialogBinding::find(const char* control) const {
    W* w = dialog_ ? dialog_->findChild<W*>(QString::fromUtf8(control)) : nullptr;
    // A misspelt name must show at once, not leave a field silently unbound.
    if (!w) throw std::logic_error(std::string("dialog binding: no control ") + control);
    return w;
}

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

DialogBinding& DialogBinding::check(const char* control, uint8_t& value) {
    QCheckBox* c = find<QCheckBox>(control);
    return add({control, [c, &value] { c->setChecked(value != 0); }, {},
                [c, &value] { value = c->isChecked() ? 1 : 0; }});
}

DialogBinding& DialogBinding::check(const char* control, bool& value) {
    QCheckBox* c = find<QCheckBox>(control);
    return add({control, [c, &value] { c->setChecked(value); }, {}, [c, &value] { value = c->isChecked(); }});
}

DialogBinding& DialogBinding::combo_index(const char* control, int& value) {
    QComboBox* c = find<QComboBox>(control);
    return add({control, [c, &value] { c->setCurrentIndex(value >= 0 && value < c->count() ? value : -1); }, {},
                [c, &value] { value = c->currentIndex(); }});
}

DialogBinding& DialogBinding::spin(const char* control, int& value) {
    QSpinBox* s = find<QSpinBox>(control);
    return add({control, [s, &value] { s->setValue(value); }, {}, [s, &value] { value = s->value(); }});
}

DialogBinding& DialogBinding::radio_group(std::initializer_list<const char*> buttons, int& value) {
    std::vector<QRadioButton*> group;
    for (const char* name : buttons) group.push_back(find<QRadioButton>(name));
    const std::string name = buttons.size() ? *buttons.begin() : "";
    return add({name,
                [group, &value] {
                    // Auto-exclusive buttons cannot all be unchecked one by one.
                    for (QRadioButton* b : group) b->setAutoExclusive(false);
                    for (size_t i = 0; i < group.size(); ++i) group[i]->setChecked(int(i) == value);
                    for (QRadioButton* b : group) b->setAutoExclusive(true);
                },
                {},
                [group, &value] {
                    value = -1;
                    for (size_t i = 0; i < group.size(); ++i)
                        if (group[i]->isChecked()) value = int(i);
                }});
}

void DialogBinding::copy_in() const {
    for (const Entry& e : entries_) e.in();
}

bool DialogBinding::copy_out() {
    invalid_.clear();
    for (const Entry& e : entries_) {
        if (e.valid && !e.valid()) {
            invalid_ = e.name;
            if (QWidget* w = dialog_->findChild<QWidget*>(QString::fromStdString(e.name))) w->setFocus();
            return false;
        }
    }
    for (const Entry& e : entries_) e.out();
    return true;
}

}  // namespace zk
