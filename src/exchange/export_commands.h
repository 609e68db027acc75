#pragma once
// The exports of "E&xportieren als" and of the layer menus: the drawing as a
// Windows metafile drawn by the renderer (the sheet at its physical size),
// and the current layer or sub-layer as DXF (or, under a ".WMF" name, as a
// metafile of that layer's objects). The drawing's own file name stays.
//
//   export_drawing_file          the export dialog, then DXF or WMF by the chosen name and filter
//   export_file_name             the name written, from the name the dialog gave and the filter
//   wmf_bytes_of_drawing         the sheet as a placeable WMF (or EMF) file's bytes
//   DXF2Click, WMF3Click, AktuellenPlanteilspeichern1Click, AktuelleFoliespeichern1Click
//   install_export_commands

#include <cstdint>
#include <string>

#include "exchange/mba_writer.h"
#include "platform/metafile_player.h"

namespace zk {

class TFenster;

// Filter index 1 DXF, 2 WMF: a name whose extension is neither ".DXF" nor
// ".WMF" gets the filter's extension in place of its own.
std::string export_file_name(const std::string& chosen, int filter_index);

// What the renderer draws of the sheet: every object, or those of the
// current layer or sub-layer.
std::string metafile_bytes_of_drawing(MetafileKind kind, MbaExportScope scope = MbaExportScope::whole_drawing);

// False when nothing was written (cancelled or failed; failures are told).
bool export_drawing_file(int filter_index, const std::string& title,
                         MbaExportScope scope = MbaExportScope::whole_drawing);

void DXF2Click(TFenster& window);
void WMF3Click(TFenster& window);
void AktuellenPlanteilspeichern1Click(TFenster& window);
void AktuelleFoliespeichern1Click(TFenster& window);

void install_export_commands(TFenster& window);
void uninstall_export_commands();

}  // namespace zk
