/*
 * Registers the texture, line-style and hatch windows for start-up, then adds the menu rows that
 * open them. The row handlers capture nothing and reach the windows through free functions when a
 * command is chosen.
 */
#include "tools/styles/style_commands.h"

#include <array>

#include "mainwindow/main_menu.h"
#include "tools/styles/hatch_dialog.h"
#include "tools/styles/line_style_form.h"
#include "tools/styles/texture_dialog.h"

namespace zk {

void install_style_commands(TFenster& window) {
    register_texture_dialog();
    register_line_style_form();
    register_hatch_windows();
    const std::array rows{
        MenuCommand{"Optionen1", "EigeneLinienstile1", "Eigene Linienstile...", "",
                    [](TFenster&) { show_line_style_form(); }, 541},
        // The settings of multiple lines are kept by the settings store; no dialog.
        MenuCommand{"Optionen1", "Mehrfachlinien1", "Mehrfachlinien...", "", nullptr, 542},
        MenuCommand{"Optionen1", "Schraffur1", "Sch&raffuren...", "", [](TFenster&) { show_hatch_dialog(); }, 528},
        MenuCommand{"Optionen1", "Texturen1", "Te&xturen...", "",
                    [](TFenster&) {
                        // Set on each call before the dialog opens, so a number left from an
                        // earlier use is not carried into it.
                        edited_texture_number = 0;
                        show_texture_dialog();
                    },
                    532},
    };
    add_menu_commands(window, rows);
}

}  // namespace zk
