// The variables WindowGlobals keeps (see window_globals.h).

#include "window_globals.h"

#include "annotation/dimension_numbers.h"
#include "annotation/hatch_patterns.h"
#include "architecture/wall_family.h"
#include "architecture/wall_merge.h"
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
#include "model/edits/attribute_edits.h"
#include "model/edits/undo.h"
#include "model/geometry/hit_tests.h"
#include "model/selection/picking.h"
#include "model/settings/line_styles.h"
#include "model/settings/list_helpers.h"
#include "model/settings/message_texts.h"
#include "pictures/picture_export_dialog.h"
#include "render/filled_areas.h"
#include "render/overlays.h"
#include "render/picture_drawing.h"
#include "render/printing.h"
#include "render/render_threads.h"
#include "render/view.h"
#include "selection/duplicate_removal_dialog.h"
#include "selection/edit_commands.h"
#include "selection/multiple_copies_dialogs.h"
#include "selection/node_editing.h"
#include "selection/select_family.h"
#include "selection/transform_panels.h"
#include "symbols/symbol_commands.h"
#include "tools/common/number_input_dialog.h"
#include "tools/coordinate_entry/coord_entry_panel.h"
#include "tools/coordinate_entry/coordinate_replay.h"
#include "tools/dimension/dimension_family.h"
#include "tools/shapes/shape_fill.h"
#include "tools/snapping/snap_engine.h"
#include "tools/styles/hatch_dialog.h"
#include "tools/styles/texture_dialog.h"
#include "tools/text/text_editor.h"
#include "tools/text/text_tool.h"
#include "selection/small_dialogs.h"
#include "tools/styles/line_style_form.h"
#include "tools/common/freehand_dialog.h"
#include "macro/macro_dialogs.h"

namespace zk::test {

void WindowGlobals::take() {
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
    // The families the window's tools registered: a test of the dispatch
    // registers its own and empties the table when it ends.
    keep(tool_families);
    keep(document_state);
    keep(drawing_file_hooks);
    keep(picture_drawing);
    keep(printing);
    keep(status_line_hooks);
    keep(view_state);
    keep(select_tool);
    keep(dimension_numbers);
    keep(system_texts);
    keep(picking_state);
    keep(list_helpers);
    keep(attribute_edit_state);
    keep(hit_test_state);
    keep(picture_export);
    keep(macro_draw);
    keep(macro_wait);
    keep(macro_editor);
    // The editor made with the window answers the runner; an editor made
    // on its own takes the answers over and drops them when it goes.
    keep(macro_runner().on_run_ended);
    keep(macro_runner().on_point_request);
    keep(macro_runner().editor_window);
    keep(view_commands);
    keep(tool_work);
    keep(gradient_tool_settings);
    keep(parallel_redraw);
    keep(import_scale_factor);
    keep(texture_choice);
    keep(text_tool);
    keep(text_editor);
    keep(snap_state);
    keep(coord_entry_typed);
    keep(coord_entry_rows);
    keep(coord_entry_panel);
    keep(number_input);
    keep(edited_texture_number);
    keep(edited_texture_percent);
    keep(new_pattern_pending);
    keep(new_pattern_name);
    keep(dimension_tool);
    keep(arch::wall_tool);
    keep(arch::walls_changed);
    keep(transform_panel_state);
    keep(duplicate_search_confirmed);
    keep(edit_commands);
    keep(multiple_copies_state);
    keep(node_editing);
    keep(hatch_patterns.hatch_pattern);
    keep(hatch_patterns.hatch_pattern_loaded);
    keep(hatch_patterns.preview_combined);
    keep(hatch_patterns.preview_tab);
    keep(filled_areas.hatch_pattern_of_renderer);
    keep(filled_areas.reload_hatch_pattern);
    keep(symbol_drag);
    // The windows the start made beside the main window: while the shared
    // window is parked, a test without a window must not find its dialogs
    // (an import would wait on the parked window's scale dialog).
    keep(Makroeditor);
    keep(Dateneingabe);
    keep(importformat);
    keep(fTextEditor);
    keep(Eingabefenster);
    keep(freihand_form);
    keep(texturendialog);
    keep(linien_form);
    keep(schraffur_name);
    keep(schraffur_dlg);
    keep(sysdebugger);
}

}  // namespace zk::test
