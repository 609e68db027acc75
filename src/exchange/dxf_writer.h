#pragma once
// The DXF export: the drawing is written as MBA text in the restricted form
// a DXF converter is given (kept in memory, never in a file of a fixed
// name), and the converter turns that text into an AutoCAD 2000 DXF file
// through libdxflib: lines, polylines (closed where the outline closes),
// circles and texts (one line as TEXT, more as MTEXT), each on the layer
// "layer name" or "layer name - sub-layer name" of its object (characters
// outside the code page as "\U+XXXX" escapes, names DXF would take for one
// another told apart by a number), with its colour (index and true
// colour), line type and line weight.
//
//   AscToDxf              MBA text to a DXF file; 0 or an error code
//   dxf_error_text        what an error code means, in German
//   convert_mba_to_dxf    AscToDxf with the message "DXF-Export-Error " + code and its
//                         cause on failure, and the names it cut, changed or numbered
//                         (dxf_cut_names_text, dxf_replaced_names_text,
//                         dxf_numbered_names_text)
//   export_dxf_file       the drawing (or its current layer or sub-layer) as a DXF file
//   dxf_export_file_name  the name the export writes, from the name the dialog gave

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/mba_writer.h"

namespace zk {

enum DxfErrorCode : int16_t {
    dxf_ok = 0,
    dxf_error_no_mba = 1,     // the text is no MBA drawing
    dxf_error_damaged = 2,    // a record could not be read
    dxf_error_write = 3,      // the target could not be written
};

// What a conversion learns beside its code: the layer names as the drawing
// has them that the file holds otherwise, and why the target could not be
// written.
struct DxfExportNotes {
    std::vector<std::string> cut_names;       // cut to what DXF readers take
    std::vector<std::string> replaced_names;  // held a character no DXF layer name holds (< > / \ " : ; ? * | = `), which went as "_"
    // Given a number, since another layer took their name in the file first
    // (DXF tells no case apart, and replaced or cut names may meet): the
    // drawing's name and the name in the file, UTF-8.
    std::vector<std::pair<std::string, std::string>> numbered_names;
    int write_error = 0;  // the system's error number when the code is dxf_error_write
};

// utf8: the MBA text's lines are UTF-8 (MbaLines), as the export hands them on.
int16_t AscToDxf(std::string_view mba, const std::string& target, bool utf8 = false, DxfExportNotes* notes = nullptr);
// The warning that names the layer names cut.
std::string dxf_cut_names_text(const std::vector<std::string>& names);
// The warning that names the layer names whose forbidden characters went as "_".
std::string dxf_replaced_names_text(const std::vector<std::string>& names);
// The warning that names the layers that were given a number, each with its name in the file.
std::string dxf_numbered_names_text(const std::vector<std::pair<std::string, std::string>>& names);
bool convert_mba_to_dxf(std::string_view mba, const std::string& target, bool utf8 = false);
bool export_dxf_file(const std::string& target, MbaExportScope scope = MbaExportScope::whole_drawing);
std::string dxf_export_file_name(const std::string& chosen);

}  // namespace zk
