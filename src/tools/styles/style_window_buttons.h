#pragma once
// The button row the line-style, hatch and import-scale windows share: OK
// (the default), Abbrechen, Hilfe and "als Standard", which these windows
// keep hidden.

#include <QPushButton>

#include "mainwindow/dialog_buttons.h"

namespace zk {

struct StyleWindowButtons {
    QPushButton* ok;
    QPushButton* cancel;
    QPushButton* help;
    QPushButton* as_standard;
};

inline StyleWindowButtons make_style_window_buttons(QWidget* window) {
    const DialogButtons row = make_dialog_buttons(window, "BitBtn1", "BitBtn2", "BitBtn3");
    QPushButton* as_standard = make_named_button(window, "als &Standard", "Button1");
    as_standard->hide();
    return {row.ok, row.cancel, row.help, as_standard};
}

}  // namespace zk
