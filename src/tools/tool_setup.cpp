#include "tools/tool_setup.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "mainwindow/fenster.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_families.h"
#include "model/state.h"
#include "tools/element_family.h"
#include "tools/number_input_dialog.h"
#include "tools/snap_engine.h"
#include "tools/tool_state.h"

namespace zk {

const std::array<ToolStartCommand, 9> tool_start_commands = {{
    {1, "Werkzeug_Linie", "Linie ", "Ctrl+Alt+L", 2, 0},
    {3, "Werkzeug_Rechteck", "Rechteck", "Ctrl+Alt+R", 2, 0},
    {36, "Werkzeug_Vieleck", "Vieleck mit n Ecken ", "Ctrl+Alt+N", 2, 0},
    {800, "Werkzeug_HorizontaleHilfslinie", "Horizontale Hilfslinie ziehen", "Ctrl+Alt+H", 2, 0},
    {801, "Werkzeug_VertikaleHilfslinie", "Vertikale Hilfslinie ziehen", "Ctrl+Alt+V", 2, 0},
    {802, "Werkzeug_BeliebigeHilfslinie", "Beliebige Hilfslinie ziehen", "Ctrl+Alt+B", 2, 0},
    {802, "Werkzeug_Hilfstrecken", "Hilfstrecken", "", 0, 0},
    {135, "Werkzeug_Koordinatensystem", "Koordinatensystem drehen", "Ctrl+Alt+K", 2, 0},
    {135, "Werkzeug_RasterKoordinatensystem", "Raster und Koordinatensystem drehen", "", 2, 1},
}};

void install_tools(TFenster& window) {
    register_tool_family(ToolFamilyId::element, &element_family());
    register_number_input_dialog();
    main_window_hooks.create_test_objects = [] { create_test_objects(); };

    QMenu* menu = window.Test1;
    for (const ToolStartCommand& c : tool_start_commands) {
        auto* a = new QAction(QString::fromUtf8(c.caption), &window);
        a->setObjectName(QString::fromLatin1(c.object_name));
        if (*c.shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
        QObject::connect(a, &QAction::triggered, &window, [c] {
            // The running construction goes first, with the band it has now.
            clr();
            if (c.tool == 1) tool_work.multi_line_mode = 0;
            if (c.tool == 135) tool_work.rotate_grid_with_axes = c.rotate_grid_with_axes;
            if (c.guide_line_mode != 2) state.guide_line_mode = c.guide_line_mode;
            start_tool(c.tool);
        });
        if (menu) menu->addAction(a);
        window.addAction(a);
    }
}

void uninstall_tools() {
    if (tool_family(ToolFamilyId::element) == &element_family()) register_tool_family(ToolFamilyId::element, nullptr);
    main_window_hooks.create_test_objects = nullptr;
}

}  // namespace zk
