#pragma once
// The button row the line-style and hatch windows share: OK (the default),
// Abbrechen, Hilfe and "als Standard" (kept hidden: the windows store their
// files on OK).

#include <QHBoxLayout>
#include <QPushButton>
#include <QString>

namespace zk {

struct StyleWindowButtons {
    QPushButton* ok;
    QPushButton* cancel;
    QPushButton* help;
    QPushButton* as_standard;
};

inline StyleWindowButtons make_style_window_buttons(QWidget* window) {
    const auto button = [window](const char* caption, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(caption), window);
        b->setObjectName(QString::fromUtf8(name));
        return b;
    };
    StyleWindowButtons row{button("&OK", "BitBtn1"), button("A&bbrechen", "BitBtn2"), button("&Hilfe", "BitBtn3"),
                           button("als &Standard", "Button1")};
    row.ok->setDefault(true);
    row.as_standard->hide();
    return row;
}

}  // namespace zk
