#pragma once
// Catalogue archives ("Symbole.zkk", "Texturen.zkk"): the files of a catalogue
// folder packed one after the other (name length, name, uint32 size, bytes),
// and unpacked into single files again.
//
//   archive_name               the archive of a kind (0 symbols, 1 textures)
//   pack_catalogue             a folder's files into its archive; the sources go only once it is complete
//   auspacken                  the archive into its folder; it goes only when every entry came out whole
//
// An entry name is a plain file name: one that names a folder, climbs out of
// the archive's folder or is absolute is not unpacked (and said so), nor is
// one that bears the archive's own name.

#include <cstdint>
#include <string>
#include <vector>

namespace zk {

std::string archive_name(int kind);

struct ArchiveResult {
    bool ok = false;         // every entry written and the archive complete
    int entries = 0;         // entries written (packing) or unpacked
    std::vector<std::string> refused;  // entry names left out: they would leave the folder or replace the archive
    std::string message;     // German, empty when ok
};

// Packs the files of `folder` whose names end in ".zks" (kind 0) or ".jpg"
// (kind 1), in listing order, into the folder's archive. The archive is
// written to a temporary file, read back and compared, then renamed into
// place; only then are the packed files deleted.
ArchiveResult pack_catalogue(int kind, const std::string& folder);

// Unpacks the folder's archive. An entry whose name is not a plain file name,
// or is the archive's own, is passed over; a file of the same name is replaced whole (written in a
// private folder of the unpacking, then renamed into place). Entries that
// share one name give one file, the last of them, written once. The archive
// is deleted only when every entry came out whole and none was refused.
ArchiveResult auspacken(int kind, const std::string& folder);

}  // namespace zk
