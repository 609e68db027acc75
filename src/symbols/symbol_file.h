#pragma once
// Symbol files (".ZKS", the older ".DET", ".SY1", ".SY2", and the clipboard's
// "zkclip.tmp"): a selection saved on its own, read back as new selected
// objects with the symbol's reference corner at the origin of the drawing
// space. Every routine works on bytes in memory as well as on files, so that
// the clipboard passes symbols through without a file.
//
//   SymbolMagic, symbol_magic_of         which of the four headers a file has (by its extension)
//   SymbolHeader, read_symbol_header     header fields and the preview picture, nothing inserted
//   find_nearest_pen                     a pen width to the standard pen nearest to it
//   SymbolReadStatus, SymbolReadResult
//   insert_symbol_bytes, insert_symbol_file      the reader
//   symbol_bytes_of_selection            the writer: the selected objects as a symbol file image
//   write_symbol_file                    the same written to a file (temporary file, renamed)
//   render_symbol_preview                the 64 x 64 preview of the selection
//
// The reader creates objects, selects them and stamps them with the current
// undo step; the caller opens the edit scope around it and places the result.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>

#include "model/geometry/drawing_range.h"

namespace zk {

enum class SymbolMagic : uint8_t { none, zelkora, nimbrl, ombrix, qvr97 };

inline constexpr const char* symbol_magic_text = "ZelkoraSymbol";
inline constexpr int symbol_preview_side = 64;
inline constexpr int symbol_file_pen_count = 24;
// Symbol files larger than this are not read (a symbol is a small drawing).
inline constexpr int64_t max_symbol_file_bytes = int64_t(512) << 20;

// The extension of a path or name, upper-cased with its dot (".ZKS"); empty when none.
std::string upper_extension(std::string_view path);
// The header by the extension's rule: 14 bytes for ".ZKS", ".DET", ".TMP" and
// ".SY1", 16 for ".SY2"; none for any other extension or an unknown magic.
SymbolMagic symbol_magic_of(std::string_view bytes, std::string_view upper_ext);
// "ZelkoraSymbol" and "nimbrl Detail" carry a preview picture.
constexpr bool has_preview(SymbolMagic m) { return m == SymbolMagic::zelkora || m == SymbolMagic::nimbrl; }

struct SymbolHeader {
    SymbolMagic magic = SymbolMagic::none;
    std::string preview;             // the BMP file's bytes; empty: none
    std::vector<double> pen_widths;  // mm, pens 1..n of the file
    double scale = 100;              // a stored 0 reads as 100
    size_t records_at = 0;           // offset of the first record
    bool preview_damaged = false;    // the preview's length is not the BMP file's own, or led to no pens
    // The pens and the scale read as a file holds them (see read_symbol_header).
    bool fields_judged = false;
    size_t preview_at = 0;           // where the preview's bytes begin (with a preview)
};
// False for a wrong magic or a header cut short. Pens and a scale that no
// file holds (a width no pen has, a scale no drawing has) mark the preview
// damaged: the records are then looked for near where they stand
// (insert_symbol_bytes).
bool read_symbol_header(std::string_view bytes, std::string_view upper_ext, SymbolHeader& header);
// The preview picture of a symbol file, decoded in memory; null when it has none.
QImage symbol_preview_of(std::string_view bytes, std::string_view upper_ext);

// The number 1..24 of the standard pen whose width is nearest to width_mm
// (a tie goes to the lower number); result unchanged when every pen is
// 10000 mm or more away.
void find_nearest_pen(double width_mm, uint8_t& result);

enum class SymbolReadStatus : uint8_t {
    ok,            // read up to the end record
    wrong_format,  // no symbol file: nothing inserted
    incomplete,    // the file ended or broke before the end record: what came before was inserted
    unreadable,    // the file could not be opened or is too large
};

struct SymbolReadResult {
    SymbolReadStatus status = SymbolReadStatus::unreadable;
    double scale = 100;            // the scale the symbol was drawn at
    int32_t first_position = 0;    // the first new object, 0 when none
    int32_t objects_created = 0;
    // Texts that came in shorter than the file held them (see LeftOut).
    int32_t rests_lost = 0;
    // Objects the file held that did not come in: damaged bytes (mended
    // past), values that make no object, cut off where the data ends.
    LeftOut left_out;
};

// Reads the symbol into the drawing: new objects, selected, stamped with the
// current undo step, in the current layer, their coordinates as in the file.
// The current attributes (colour, pen, line style, all dimension settings)
// and the view stay as they were. Sets first_picked_pos; symbol_just_inserted
// only after a complete read.
SymbolReadResult insert_symbol_bytes(std::string_view bytes, std::string_view upper_ext);
SymbolReadResult insert_symbol_file(const std::string& path);

// The German message for a read that did not end well or brought texts in
// shorter than the file held them; empty when all came in. The file's path,
// or the clipboard, is named in it.
std::string symbol_read_message(const SymbolReadResult& result, const std::string& path);
std::string clipboard_read_message(const SymbolReadResult& result);

// The selected objects as a symbol file image, relative to the selection
// box's minimum corner, with a preview, the drawing's pen widths and `scale`.
// Selected groups are written with their markers. Empty when nothing is
// selected, unless `even_if_empty`: then a symbol without objects.
std::string symbol_bytes_of_selection(double scale, bool even_if_empty = false);
// The scale a symbol is saved at: the current layer's, else the drawing's.
double current_symbol_scale();
// The same written to a file, whole or not at all. False when it could not be written.
bool write_symbol_file(const std::string& path, double scale, int* error = nullptr);

// The selection drawn in its own colours, its larger side 56 pixels long,
// on white, 64 x 64 pixels.
QImage render_symbol_preview();

}  // namespace zk
