#pragma once
// The plan export: the drawing as a PLA plan file of the earlier product
// "Nimbrel", an earlier generation of the native drawing file ("NB1.00",
// format word 1) that the native reader reads back. Pictures and metafiles
// travel inside the file from memory.
//
//   encode_pla       the file's bytes
//   write_pla_file   the file, written whole or not at all; false after the message

#include <string>

namespace zk {

std::string encode_pla();
bool write_pla_file(const std::string& path);

}  // namespace zk
