#pragma once
// The commands of the picture menu: pictures and metafiles imported from
// files, pictures acquired from a scanner, and the raster commands on the
// selected picture (grey, fewer levels, inverted, colour shifts, single
// pixels, outlines, lower resolution, vectors). Each change is one undo step.
//
//   edit_picture_object          one undo step keeping the picture as it was
//   imported_picture_size        millimetres of a raster picture at 3 pixels per millimetre, fitted to the sheet
//   metafile_size_mm             a metafile's own size
//   place_at_sheet_corner        an imported object's corners from the sheet's top-left corner
//   add_metafile_at_sheet_corner a metafile object there, one undo step
//   show_imported_object         the new object painted, selected, the select tool active
//   import_picture_file          a file as a picture or metafile object at the sheet's corner
//   import_file_at_sheet_corner  an import command's course: dialog, import, the new object selected
//   Bitmap2Click                 the import command with its dialog
//   Scannerauswhlen1Click, Scannen1Click
//   run_point_rule, run_filter, reduce_resolution, vectorize_bitmap
//   picture_import_filter        the import dialog's filter

#include <cstdint>
#include <functional>
#include <string>

#include <QImage>

#include "model/store/records.h"
#include "pictures/raster_operations.h"
#include "platform/metafile_player.h"

namespace zk {

class TFenster;

namespace pictures {

// Selects the picture alone, opens an in-place edit (undo keeps it as it
// was), calls change with the object's position and drops the selection it
// made. False when p is no live picture or metafile.
bool edit_picture_object(int32_t p, const std::function<void(int32_t position)>& change);

TPointD imported_picture_size(int pixel_width, int pixel_height, double sheet_width, double sheet_height);
// Width and height in millimetres; false when the data has no usable size.
using ::zk::metafile_size_mm;

// Corner A at the sheet's top-left corner, B width to its right, C height below it.
void place_at_sheet_corner(int32_t p, double width, double height, bool metafile);
// The new object's position, 0 when the store refused it (nothing changed).
int32_t add_metafile_at_sheet_corner(std::string data, double width, double height);
// After an import: painted, the select tool active, the object selected and
// first picked, the selection frame drawn.
void show_imported_object(TFenster& window, int32_t p);

std::string picture_import_filter();
// The new object's position, 0 when the file gave nothing (with the message
// said to the user).
int32_t import_picture_file(const std::string& path);

// Asks for a file in the picture folder (which becomes the file's folder),
// drops the selection, runs import with the hourglass cursor and, when it
// gave an object, shows and selects it.
void import_file_at_sheet_corner(TFenster& window, const std::string& caption, const std::string& filter,
                                 const std::function<int32_t(const std::string& path)>& import);
void Bitmap2Click(TFenster& window);
void Scannerauswhlen1Click(TFenster& window);
void Scannen1Click(TFenster& window);

// The raster commands on state.selection.selected_bitmap_object.
using PointRule = std::function<bool(QImage&, const RowStep&)>;
void run_raster_rule(const std::string& caption, const PointRule& rule);
void reduce_resolution(int percent);
void vectorize_bitmap();

}  // namespace pictures
}  // namespace zk
