/*
 * Exports the drawing, or only its current layer or sub-layer, as DXF or Windows metafile. The
 * click handlers differ in title, scope and the filter offered first; all of them go through
 * export_drawing_file and redraw the window afterwards. The suffix of the confirmed name then
 * decides between export_dxf_file and a metafile drawn in memory and written in one call. The
 * scope reaches the renderer through flags in the shared state, which must be set while it draws.
 */
#include "exchange/export_commands.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "exchange/dxf_writer.h"
#include "files/document_files.h"
#include "files/drawing_writer.h"
#include "mainwindow/fenster.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/window_calls.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/message.h"
#include "platform/metafile_writer.h"
#include "render/renderer.h"

namespace zk {

namespace {

const char* const export_title = "Zeichnung exportieren";
// Index 0 is DXF and index 1 is WMF, one less than the filter_index values 1 and 2 that callers
// pass.
const char* const export_filters[2] = {"Autocad (*.DXF *.dxf)", "Windows-Metafile (*.WMF *.wmf)"};

// SaveDialog4's last name.
std::string& export_last_name() {
    static std::string name;
    return name;
}

// The flags the renderer reads while the metafile export draws; cleared on every way out.
struct MetafileExportFlags {
    explicit MetafileExportFlags(MbaExportScope scope) {
        // A whole_drawing scope leaves both layer flags below false, so only the first flag is
        // set.
        state.ops.metafile_export_running = 1;
        state.ops.save_current_layer_running = scope == MbaExportScope::current_layer;
        state.ops.save_current_sub_layer_running = scope == MbaExportScope::current_sub_layer;
    }
    // Sets the flags to 0 and doesn't bring back earlier values, so the lifetimes of two such
    // objects must not overlap.
    ~MetafileExportFlags() {
        state.ops.metafile_export_running = 0;
        state.ops.save_current_layer_running = 0;
        state.ops.save_current_sub_layer_running = 0;
    }
};

// The click handlers call this whatever export_drawing_file returned, so the window is redrawn
// after a cancelled dialog too.
void redraw_after_export() {
    state.view.partial_redraw_pending = 0;
    redraw_main_window();
}

}  // namespace

// The filters are joined in fixed order here, so index 1 means DXF in every call, unlike the list
// in export_drawing_file, whose order depends on the command.
std::string export_file_name(const std::string& chosen, int filter_index) {
    return with_chosen_suffix(chosen, std::string(export_filters[0]) + ";;" + export_filters[1], filter_index);
}

std::string metafile_bytes_of_drawing(MetafileKind kind, MbaExportScope scope) {
    const double sw = state.sheet.sheet_width, sh = state.sheet.sheet_height;
    // Written as a negation so that a NaN size is turned away along with zero and negative ones.
    // The caller takes the empty result as a failed export.
    if (!(sw > 0 && sh > 0)) return {};
    double d = 0;
    const MetafileLayout layout = metafile_layout_of(sw, sh, d);
    MetafileExportFlags flags(scope);
    MetafileCanvas canvas(kind, layout, DrawTarget::metafile);
    ViewTransform view;
    // The zoom is the value metafile_layout_of left in d, so the layout has to be worked out
    // before the view.
    view.zoom = d;
    view.origin_x = state.sheet.sheet_origin_x;
    view.origin_y = state.sheet.sheet_origin_y;
    RenderContext rc(canvas, view, layout.width, layout.height, {0, 0, layout.width, layout.height},
                     state.sheet.drawing_scale);
    // The range covers the whole store for every scope; narrowing it to a layer rests on the flags
    // set above.
    draw_objects(rc, 0, store.object_count);
    return canvas.finish();
}

bool export_drawing_file(int filter_index, const std::string& title, MbaExportScope scope) {
    const OperationFlag busy(state.ops.operation_busy);
    const std::string& last = export_last_name();
    const std::string proposal = last.size() > 4 ? last.substr(0, last.size() - 4) : std::string();
    // The filter of the command comes first: the dialog starts with it.
    const int first = filter_index == 2 ? 1 : 0;
    // The term 1 - first picks the other filter: with filter_index 2, first is 1 and the list
    // reads WMF, then DXF.
    const std::string filter = std::string(export_filters[first]) + ";;" + export_filters[1 - first];
    const FileDialogChoice chosen = ask_file_choice(FileDialogKind::Save, title, proposal, filter);
    if (chosen.path.empty()) return false;
    // The filter the user left chosen decides, not the command that opened the dialog.
    const std::string name = confirmed_save_name(chosen, filter);
    if (name.empty()) return false;
    export_last_name() = name;
    if (upper_suffix(name) == "DXF") return export_dxf_file(name, scope);
    const std::string bytes = metafile_bytes_of_drawing(MetafileKind::wmf, scope);
    int error = 0;
    // With empty bytes the write isn't attempted, so an existing file is left alone and error
    // stays 0 in the message.
    if (bytes.empty() || !write_file_atomically(name, bytes, &error)) {
        show_message(with_write_cause("Die Datei kann nicht geschrieben werden.\r" + name, name, error));
        return false;
    }
    return true;
}

// The export dialog with both filters, DXF first: the filter chosen there decides.
void DXF2Click(TFenster&) {
    export_drawing_file(1, export_title);
    redraw_after_export();
}

void WMF3Click(TFenster&) {
    export_drawing_file(2, export_title);
    redraw_after_export();
}

void AktuellenPlanteilspeichern1Click(TFenster&) {
    // The dialog still offers WMF here, which is why the scope is passed to both kinds of export.
    export_drawing_file(1, "Aktuelle Ebene exportieren", MbaExportScope::current_layer);
    redraw_after_export();
}

void AktuelleFoliespeichern1Click(TFenster&) {
    export_drawing_file(1, "Aktuelle Unterebene exportieren", MbaExportScope::current_sub_layer);
    redraw_after_export();
}

void install_export_commands(TFenster& window) {
    const std::array rows{
        MenuCommand{"Exportieren1", "WMF3", "&Windows Metafile...", "", &WMF3Click, 10111},
        MenuCommand{"Planteile1", "AktuellenPlanteilspeichern1", "Aktuelle Ebene e&xportieren...", "",
                    &AktuellenPlanteilspeichern1Click, 10304, true},
        MenuCommand{"Ebenen1", "AktuelleFoliespeichern1", "Aktuelle Unterebene exportieren...", "",
                    &AktuelleFoliespeichern1Click, 10404, true},
    };
    // The row for "Exportieren1" relies on that submenu, which install_exchange_formats makes
    // before it calls this function.
    add_menu_commands(window, rows);
}

// The name outlives the window, so without this a later install would start with the old proposal.
void uninstall_export_commands() { export_last_name().clear(); }

}  // namespace zk
