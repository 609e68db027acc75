#pragma once
// The OK (default), Abbrechen and Hilfe buttons at the foot of a dialog,
// named as the dialog's tests and help lookups find them.

#include <QPushButton>
#include <QString>

namespace zk {

struct DialogButtons {
    QPushButton* ok;
    QPushButton* cancel;
    QPushButton* help;
};

inline QPushButton* make_named_button(QWidget* dialog, const char* caption, const char* name) {
    auto* b = new QPushButton(QString::fromUtf8(caption), dialog);
    b->setObjectName(QString::fromUtf8(name));
    return b;
}

inline DialogButtons make_dialog_buttons(QWidget* dialog, const char* ok_name, const char* cancel_name,
                                         const char* help_name) {
    DialogButtons row{make_named_button(dialog, "&OK", ok_name), make_named_button(dialog, "A&bbrechen", cancel_name),
                      make_named_button(dialog, "&Hilfe", help_name)};
    row.ok->setDefault(true);
    return row;
}

}  // namespace zk
