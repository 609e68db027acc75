#pragma once
// The foreign drawing formats the open and merge commands read (QRX, DVG,
// MBA, DXF). The window declares what it needs of them; the exchange folder fills
// the table and adds its own commands (install_exchange_formats, defined in
// src/exchange/exchange_commands.cpp), so that it builds on the window and
// never the reverse.
//
//   ForeignReadResult              what a reading came to
//   ForeignFormat, foreign_formats one row per format: suffix, recognition, reader or importer
//   foreign_format_for             the row of an upper-cased suffix ("QRX"), nullptr for none
//   install_exchange_formats, uninstall_exchange_formats

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class TFenster;

enum class ForeignReadResult : uint8_t {
    read,             // the whole file
    damaged,          // a defect stopped the reading: what came before stays (the reader said so)
    not_this_format,  // nothing read (the reader said so)
    discarded,        // the user discarded what was read; nothing of it stays
};

struct ForeignFormat {
    const char* suffix;  // upper-cased, without the dot
    // Whether the file's bytes start as this format's do; nothing is changed.
    bool (*recognises)(std::string_view bytes);
    // Reads the file into the drawing, merging while insert_mode is set; the
    // path's folder is where companion pictures are looked for.
    ForeignReadResult (*read)(std::string_view bytes, const std::string& path);
    // A format read from its file as it streams (CAD drawings of any size):
    // set instead of read, and `recognises` sees only the file's first
    // bytes. Opening starts an empty drawing that the file is imported into.
    ForeignReadResult (*import_file)(const std::string& path) = nullptr;
};

struct ForeignFormats {
    std::vector<ForeignFormat> formats;
};
inline ForeignFormats foreign_formats;

inline const ForeignFormat* foreign_format_for(std::string_view suffix) {
    for (const ForeignFormat& f : foreign_formats.formats)
        if (suffix == f.suffix) return &f;
    return nullptr;
}

void install_exchange_formats(TFenster& window);
void uninstall_exchange_formats();

}  // namespace zk
