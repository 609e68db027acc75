#pragma once
// What the start of the shared window installs and keeps beside the program
// state (see SharedWindow in main_window_fixture.h): the hook tables, the
// input dispatch's and the keyboard's own variables, the line styles read
// at the start. A tool's working variables are not among them: the fixtures
// set those themselves before they take the window.

#include <functional>
#include <type_traits>
#include <vector>

#include "annotation/dimension_numbers.h"
#include "annotation/hatch_patterns.h"
#include "architecture/wall_family.h"
#include "exchange/import_scale_dialog.h"
#include "files/drawing_file_hooks.h"
#include "macro/macro_editor.h"
#include "macro/macro_interpreter.h"
#include "macro/macro_menus.h"
#include "macro/macro_runner.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/context_menus.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "mainwindow/view_commands.h"
#include "model/attribute_edits.h"
#include "model/hit_tests.h"
#include "model/line_styles.h"
#include "model/list_helpers.h"
#include "model/picking.h"
#include "model/undo.h"
#include "pictures/picture_export_dialog.h"
#include "render/filled_areas.h"
#include "render/overlays.h"
#include "render/picture_drawing.h"
#include "render/printing.h"
#include "render/view.h"
#include "selection/duplicate_removal_dialog.h"
#include "selection/edit_commands.h"
#include "selection/multiple_copies_dialogs.h"
#include "selection/node_editing.h"
#include "selection/select_family.h"
#include "selection/transform_panels.h"
#include "tools/common/number_input_dialog.h"
#include "tools/coordinate_entry/coord_entry_panel.h"
#include "tools/coordinate_entry/coordinate_replay.h"
#include "tools/dimension/dimension_family.h"
#include "tools/shapes/shape_fill.h"
#include "tools/snapping/snap_engine.h"
#include "tools/styles/hatch_dialog.h"
#include "tools/text/text_editor.h"
#include "tools/text/text_tool.h"

namespace zk::test {

class WindowGlobals {
public:
    void take() {
        restore_.clear();
        keep(line_styles);
        keep(undo_state);
        keep(macro_panels);
        keep(macro_menus);
        keep(keyboard_hooks);
        keep(keyboard);
        keep(context_menus);
        keep(command_enabling_hooks);
        keep(command_enabling);
        keep(dispatch_hooks);
        keep(tool_dispatch);
        keep(document_state);
        keep(drawing_file_hooks);
        keep(picture_drawing);
        keep(printing);
        keep(filled_areas);
        keep(status_line_hooks);
        keep(view_state);
        keep(select_tool);
        keep(select_hooks);
    }
    void restore() const {
        for (const auto& r : restore_) r();
    }

private:
    template <class T>
    void keep(T& global) {
        if constexpr (std::is_copy_assignable_v<T>) restore_.push_back([&global, kept = global] { global = kept; });
    }
    std::vector<std::function<void()>> restore_;
};

}  // namespace zk::test
