#pragma once
// QRX vector files, the binary drawings of the earlier product "Quarvel":
// read into the drawing (opening or merging) and written from it.
//
// The file: a 9-byte magic (length byte 3, "QRX", five fillers), the sheet
// with its paper size, orientation and margins, pens, 64 layer entries, the
// current layer, 74 bytes of palette, the dimension settings block, then
// records of one tag byte each up to "Z". Numbers are little-endian,
// coordinates doubles in millimetres from the sheet's top-left corner.
//
//   is_qrx_file       whether the bytes start with the QRX magic
//   read_qrx_bytes    from bytes; folder: where the file lay (named pictures)
//   read_qrx_file     from a file
//   encode_qrx        the current drawing as QRX bytes
//   write_qrx_file    to a file, whole or not at all; false after the message

#include <string>
#include <string_view>

#include "exchange/import_run.h"

namespace zk {

bool is_qrx_file(std::string_view bytes);

ImportOutcome read_qrx_bytes(std::string_view bytes, const std::string& folder);
ImportOutcome read_qrx_file(const std::string& path);

std::string encode_qrx();
bool write_qrx_file(const std::string& path);

}  // namespace zk
