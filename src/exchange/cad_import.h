#pragma once
// The CAD import: a DXF, HPGL or SVG drawing brought into the current
// drawing on a new layer named after the file, each CAD layer on a sub-layer
// of that layer, as one undo step. Afterwards the import command lets the
// user scale it in the import-scale dialog and puts it at the sheet's
// bottom-left corner. DWG and CGM drawings cannot be read here: the import
// says so and changes nothing.
//
//   CadFileKind, cad_extensions, cad_file_kind    the 18 extensions and the reader each picks
//   Tdwgdialog           one import: importieren, convert_cad_entity, select_cad_sub_layer,
//                        and one converter per entity class
//   find_nearest_pen     the pen whose width lies nearest to a line weight
//   DXFDWG1Click         the menu command ("DXF..."): file, import, dialog, scale, place
//   import_cad_file      the same for a named file (the command after its dialog)

#include <array>
#include <cstdint>
#include <string>

#include "exchange/cad_entity.h"
#include "exchange/import_run.h"

namespace zk {

class TFenster;

enum class CadFileKind : uint8_t { dxf, dwg, hpgl, svg, cgm, unknown };

extern const std::array<const char*, 18> cad_extensions;
// By the lower-cased extension of the name.
CadFileKind cad_file_kind(const std::string& file_name);

// The refusal of the formats that cannot be read here.
inline constexpr const char* msg_dwg_refused =
    "DWG-Dateien können nicht gelesen werden. Bitte die Zeichnung im CAD-Programm als DXF speichern und diese Datei "
    "importieren.";
inline constexpr const char* msg_cgm_refused =
    "CGM-Dateien können nicht gelesen werden. Bitte die Zeichnung als DXF, SVG oder HPGL ausgeben und diese Datei "
    "importieren.";
inline constexpr const char* msg_no_free_layer =
    "Alle 64 Ebenen sind belegt: Für den Import ist keine Ebene frei.";

// Pens 1..24 by width; 0 for no weight (the default pen).
uint8_t find_nearest_pen(double weight_mm);

class Tdwgdialog {
public:
    // Reads the file into a new layer; false when nothing was imported
    // (refused, unreadable or an unknown extension). Leaves cad_import_pending set.
    bool importieren(const std::string& file_name);

    void convert_cad_entity(const CadEntity& e);
    void select_cad_sub_layer(const std::string& name);

    void convert_cad_line(const CadEntity& e);
    void convert_cad_ellipse(const CadEntity& e);
    void convert_cad_arc(const CadEntity& e);
    void convert_cad_circle(const CadEntity& e);
    void convert_cad_spline(const CadEntity& e);
    void convert_cad_polyline(const CadEntity& e);
    void convert_cad_text(const CadEntity& e);
    void convert_cad_solid(const CadEntity& e);
    void convert_cad_hatch(const CadEntity& e);
    void convert_cad_arc_length_dimension(const CadEntity& e);

    uint8_t import_layer() const { return import_layer_; }
    // Entities left out: a value no import factor brings inside the drawing's
    // range, one that is no number, the entity a cut-off file ends in, or one
    // that no object of the program shows.
    const LeftOut& left_out() const { return left_out_; }
    // The texts that came in without the CRs of the file's text, which a
    // flowing text cannot hold.
    int32_t carriage_returns() const { return carriage_returns_; }
    // The file ended before its drawing did.
    bool incomplete() const { return incomplete_; }
    // The position of the import's first object.
    int32_t first_new() const { return first_new_; }

private:
    void line(TPointD a, TPointD b);
    void bulge_arc(const CadVertex& a, const CadVertex& b);
    void convert_cad_curve(const CadEntity& e);
    void polygon(const std::vector<TPointD>& points, bool filled);
    void plain_shape(int32_t p);

    ImportRun* run_ = nullptr;
    uint8_t import_layer_ = 0;
    LeftOut left_out_;
    int32_t carriage_returns_ = 0;
    bool incomplete_ = false;
    int32_t first_new_ = 0;
};

// Imports the file and, when objects were added, shows the import-scale
// dialog, scales them by its factor and moves them to the sheet's
// bottom-left corner; the whole sheet is shown afterwards. True when objects
// were added.
bool import_cad_file(const std::string& file_name);
void DXFDWG1Click(TFenster& window);

}  // namespace zk
