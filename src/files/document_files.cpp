/*
 * Derives the names of a drawing's companion files, copies a drawing to its backup and reads its
 * preview picture straight from the header bytes. The name functions rest on one search for the
 * suffix dot, so they agree on where the stem ends. A backup starts with the same completeness
 * check that is_good_drawing_file offers, run on the very source that is then copied. The backup
 * and preview functions report failure as false or an empty result, and a failed copy is also
 * recorded as a fault.
 */
#include "files/document_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "files/drawing_format.h"
#include "files/file_byte_source.h"
#include "platform/codepage.h"
#include "platform/diagnostics.h"
#include "platform/folders.h"

namespace zk {

namespace {

// Index of the dot that starts the real suffix, npos when the file name has none.
size_t suffix_dot(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    // A dot before the name belongs to a folder: in "a.b/plan" the dot is at 1 and the name starts
    // at 4.
    if (dot == std::string::npos || dot < name_start) return std::string::npos;
    return dot;
}

std::string stem_of(const std::string& path) {
    const size_t dot = suffix_dot(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

// A complete drawing: a header that reads and the end record's tag last.
// Streamed, so that a drawing of any size is checked with little memory.
bool is_good_drawing_source(FileByteSource& source) {
    if (!source.is_open() || source.size() == 0) return false;
    // The last byte is tested first, so a file without the end tag is refused before its header is
    // read.
    const std::string_view last = source.window(source.size() - 1, source.size());
    if (last.empty() || uint8_t(last.back()) != tag::end) return false;
    ByteReader in(source);
    DrawingHeader header;
    bool fields_read = false;
    return read_header(in, header, fields_read) == HeaderStatus::ok;
}

}  // namespace

std::string upper_suffix(const std::string& path) {
    const size_t dot = suffix_dot(path);
    if (dot == std::string::npos) return {};
    return from_qstring(to_qstring(path.substr(dot + 1)).toUpper());
}

std::string with_suffix(const std::string& path, const std::string& new_suffix) {
    return stem_of(path) + "." + new_suffix;
}

std::string drawing_save_name(const std::string& path) {
    if (upper_suffix(path) == "ZKZ") return path;
    return with_suffix(path, "ZKZ");
}

std::string autosave_name_for(const std::string& path) {
    static const std::string ending = "_autosave.ZKZ";
    const std::string stem = stem_of(path);
    const size_t slash = stem.find_last_of('/');
    const size_t leaf = slash == std::string::npos ? 0 : slash + 1;
    // The limit is asked for the folder the copy will lie in, by absolute path since `path` may be
    // relative.
    const size_t limit = file_name_limit(from_qstring(QFileInfo(to_qstring(path)).absolutePath()));
    // Just the leaf is shortened; the folder part goes in front unchanged.
    return stem.substr(0, leaf) + name_leaving_room(stem.substr(leaf), ending.size(), limit) + ending;
}

std::string backup_name_for(const std::string& path) { return with_suffix(path, "BAK"); }

void remove_scratch_copies_of_drawing(const std::string& path) {
    const std::string autosave = autosave_name_for(path);
    for (const std::string& copy : {path, backup_name_for(path), autosave, backup_name_for(autosave)})
        remove_scratch_copies(copy);
}

bool is_good_drawing_file(const std::string& path) {
    FileByteSource source(path);
    return is_good_drawing_source(source);
}

bool make_backup_copy(const std::string& file, const std::string& backup) {
    FileByteSource source(file);
    if (!is_good_drawing_source(source)) return false;
    // Copied piece by piece: the drawing's file is never held whole.
    ReplacingFile copy(backup);
    bool ok = copy.is_open();
    for (size_t at = 0; ok && at < source.size(); at += FileByteSource::piece) {
        const size_t end = std::min(source.size(), at + FileByteSource::piece);
        const std::string_view piece = source.window(at, end);
        // A window shorter than the piece asked for stops the copy, and a longer one is cut to the
        // piece so that no byte is written twice.
        ok = piece.size() >= end - at && copy.write(piece.substr(0, end - at));
        source.release();
    }
    // The commit is reached only when all pieces were written.
    if (!ok || !copy.commit()) {
        record_fault("backup copy", backup);
        return false;
    }
    return true;
}

void push_recent_file(std::array<std::string, 6>& ring, const std::string& name) {
    if (name.empty()) return;
    size_t match = ring.size() - 1;  // none: the oldest entry drops out
    for (size_t k = 0; k < ring.size(); ++k)
        if (ring[k] == name) {
            match = k;
            break;
        }
    // Moves the entries before the match one place back: with A B C D E F, opening C gives C A B D
    // E F, and a new G gives G A B C D E.
    for (size_t k = match; k > 0; --k) ring[k] = ring[k - 1];
    ring[0] = name;
}

std::optional<QImage> read_preview_picture(const std::string& path) {
    const std::string ext = upper_suffix(path);
    if (ext != "ZKZ" && ext != "PLA" && ext != "ZEI") return std::nullopt;
    QFile f(to_qstring(path));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 file_size = f.size();
    // Magic (9), format word (2), sheet-shown flag (1), sheet width and height (2 + 2).
    const QByteArray head = f.read(17);
    if (head.size() != 17) return std::nullopt;
    // The magic is a length byte and up to eight characters; a larger length would reach into the
    // fields behind it.
    const int magic_length = uint8_t(head[0]);
    if (magic_length > 8) return std::nullopt;
    const QByteArray magic = head.mid(1, magic_length);
    if (magic != "NB1.00" && magic != "ZEI.01") return std::nullopt;
    // Byte 16 follows the 9 + 2 + 1 + 2 + 2 bytes before it and counts the pen widths, which take
    // eight bytes each.
    const int pens = uint8_t(head[16]);
    if (!f.seek(17 + qint64(pens) * 8)) return std::nullopt;
    const QByteArray marker = f.read(3);
    // A marker right after the pen widths means that the drawing was saved without a picture.
    if (marker.size() != 3 || marker == "{|}") return std::nullopt;
    // The three bytes just tested were the start of the size, so the size is read from its first
    // byte again.
    f.seek(17 + qint64(pens) * 8);
    const QByteArray size_bytes = f.read(4);
    if (size_bytes.size() != 4) return std::nullopt;
    // Low byte first: 00 10 00 00 gives 4096.
    const uint32_t s = uint32_t(uint8_t(size_bytes[0])) | uint32_t(uint8_t(size_bytes[1])) << 8 |
                       uint32_t(uint8_t(size_bytes[2])) << 16 | uint32_t(uint8_t(size_bytes[3])) << 24;
    // The size comes from the file: it must fit what the file still holds
    // before anything is allocated for it.
    if (s == 0 || s > max_preview_picture_bytes || qint64(s) > file_size - f.pos()) return std::nullopt;
    const QByteArray picture = f.read(qint64(s));
    if (picture.size() != qint64(s)) return std::nullopt;
    QImage image;
    if (!image.loadFromData(picture) || image.isNull()) return std::nullopt;
    return image;
}

std::vector<std::string> exit_scratch_file_names() {
    const std::string folder = temp_folder();
    if (folder.empty()) return {};
    return {temp_file_path("zelkora.bkp"), temp_file_path("zelkora_1.png")};
}

void delete_exit_scratch_files() {
    for (const std::string& name : exit_scratch_file_names())
        if (QFileInfo::exists(to_qstring(name))) QFile::remove(to_qstring(name));
}

}  // namespace zk
