#include "symbols/catalogue_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <unordered_map>
#include <vector>

#include "files/drawing_format.h"
#include "files/drawing_writer.h"
#include "model/settings/message_texts.h"
#include "platform/codepage.h"
#include "platform/folders.h"

namespace zk {

namespace {

// Archives and their files are catalogue pieces, not whole drawings.
constexpr qint64 max_archive_bytes = qint64(2) << 30;

// A plain file name: no folder part, no ".." or ".", nothing absolute, no
// control characters. Backslashes count as folder separators as well.
bool plain_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20) return false;
    return true;
}

bool packed_kind(const QString& file_name, int kind) {
    return file_name.endsWith(kind == 0 ? ".zks" : ".jpg", Qt::CaseInsensitive);
}

// What kept entries from coming out, as the system gave it: each cause once,
// on its own line, and the entries' names after a cause that lies in them (a
// name too long, a folder of that name). An archive holds intact entries
// here; only the disk or the folder stood in the way.
std::string why_not_written(const std::string& folder, const std::vector<FileBatch::Failure>& failures) {
    std::vector<std::string> causes;
    std::vector<std::string> too_long, folders;
    for (const FileBatch::Failure& f : failures) {
        if (f.error == ENAMETOOLONG && !f.name.empty()) {
            too_long.push_back(f.name);
        } else if ((f.error == EISDIR || f.error == ENOTEMPTY || f.error == EEXIST) && !f.name.empty()) {
            folders.push_back(f.name);
        } else {
            const std::string why = save_failure_reason(save_failure_cause(f.path, f.error), folder,
                                                        from_qstring(QFileInfo(to_qstring(f.path)).fileName()));
            if (std::find(causes.begin(), causes.end(), why) == causes.end()) causes.push_back(why);
        }
    }
    // The sentence, in the singular or the plural, and the names after it.
    const auto listed = [](const char* one, const char* several, const std::vector<std::string>& names) {
        std::string text = names.size() == 1 ? one : several;
        for (const std::string& n : names) text += "\r" + n;
        return text;
    };
    std::string out;
    for (const std::string& why : causes) out += "\r" + why;
    if (!too_long.empty()) out += "\r" + listed(msg_name_too_long, msg_names_too_long, too_long);
    if (!folders.empty()) out += "\r" + listed(msg_folder_at_name, msg_folders_at_names, folders);
    if (out.empty()) out = "\r" + save_failure_reason(SaveFailure::unknown, folder);
    return out;
}

}  // namespace

std::string archive_name(int kind) { return kind == 0 ? "Symbole.zkk" : "Texturen.zkk"; }

ArchiveResult pack_catalogue(int kind, const std::string& folder) {
    ArchiveResult r;
    const QDir dir(to_qstring(folder));
    if (folder.empty() || !dir.exists()) {
        r.message = "Das Verzeichnis existiert nicht:\r" + folder;
        return r;
    }
    QStringList names;
    for (const QString& n : dir.entryList(QDir::Files, QDir::Name))
        if (packed_kind(n, kind)) names << n;
    ByteWriter out;
    std::vector<std::string> expected;
    for (const QString& n : names) {
        const std::string name = from_qstring(n);
        std::string cp = utf8_to_cp1252(name);
        if (cp.size() > 255 || cp.empty()) {
            r.message = "Der Dateiname ist zu lang für das Archiv:\r" + name;
            return r;
        }
        QFile f(dir.filePath(n));
        if (!f.open(QIODevice::ReadOnly) || f.size() > 0xFFFFFFFFll) {
            r.message = "Die Datei kann nicht gelesen werden:\r" + name;
            return r;
        }
        const QByteArray bytes = f.readAll();
        out.u8(uint8_t(cp.size()));
        out.raw(cp);
        out.u32(uint32_t(bytes.size()));
        out.raw(std::string_view(bytes.constData(), size_t(bytes.size())));
    }
    const std::string path = from_qstring(dir.filePath(to_qstring(archive_name(kind))));
    int error = 0;
    if (!write_file_atomically(path, out.bytes, &error)) {
        r.message = with_write_cause("Das Archiv kann nicht geschrieben werden:\r" + path, path, error);
        return r;
    }
    // The archive as it stands on disk must be what was packed before any source goes.
    QFile check(to_qstring(path));
    if (!check.open(QIODevice::ReadOnly) || check.readAll() != QByteArray(out.bytes.data(), qsizetype(out.bytes.size()))) {
        r.message = "Das Archiv ist nicht vollständig; die Dateien bleiben erhalten:\r" + path;
        return r;
    }
    for (const QString& n : names) QFile::remove(dir.filePath(n));
    r.ok = true;
    r.entries = int(names.size());
    return r;
}

ArchiveResult auspacken(int kind, const std::string& folder) {
    ArchiveResult r;
    const QDir dir(to_qstring(folder));
    const QString path = dir.filePath(to_qstring(archive_name(kind)));
    QFile file(path);
    if (folder.empty() || !file.open(QIODevice::ReadOnly) || file.size() > max_archive_bytes) {
        r.message = "Das Archiv kann nicht geöffnet werden:\r" + from_qstring(path);
        return r;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    ByteReader in(std::string_view(bytes.constData(), size_t(bytes.size())));
    bool complete = true;
    // Every entry read first. A name that comes again replaces what came
    // before it, as writing the entries one after the other would: the
    // last copy wins, and each file is written once.
    struct Entry {
        std::string name;
        std::string_view contents;
    };
    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t> last_of;
    std::vector<std::string> own_name;  // entries that would take the archive's place
    while (!in.at_end()) {
        const std::string name = cp1252_to_utf8(in.short_bytes());
        const uint32_t size = in.u32();
        const std::string_view contents = in.bytes(size);
        if (in.failed) {
            complete = false;  // the last entry is cut short
            break;
        }
        if (!plain_file_name(name)) {
            r.refused.push_back(name);
            continue;
        }
        // Written, it would replace the archive, which then goes as unpacked
        // (on a file system that ignores case, whatever its spelling).
        if (to_qstring(name).compare(to_qstring(archive_name(kind)), Qt::CaseInsensitive) == 0) {
            own_name.push_back(name);
            continue;
        }
        const auto [at, fresh] = last_of.try_emplace(name, entries.size());
        if (fresh)
            entries.push_back({name, contents});
        else
            entries[at->second].contents = contents;
    }
    // One sync for all entries at the end: an archive of thousands of small
    // files must not wait for the disk once per file. The archive goes only
    // after that sync, so until then every entry is still in it.
    std::vector<std::string> names;
    for (const Entry& e : entries) names.push_back(e.name);
    FileBatch files(folder, "." + archive_name(kind) + ".auspacken", names);
    bool written = entries.empty() || files.ready();
    for (const Entry& e : entries)
        if (!files.add(e.name, e.contents)) written = false;
    size_t placed = 0;
    if (!files.commit(&placed)) written = false;
    r.entries = int(placed);
    if (!r.refused.empty()) {
        std::string list;
        for (const std::string& n : r.refused) list += "\r" + n;
        r.message = "Einträge mit Pfadangaben wurden nicht ausgepackt, sie lägen außerhalb des Verzeichnisses:" + list;
    }
    if (!own_name.empty()) {
        r.message += std::string(r.message.empty() ? "" : "\r") +
                     "Ein Eintrag mit dem Namen des Archivs selbst wurde nicht ausgepackt; das Archiv bleibt erhalten:\r" +
                     own_name.front();
        r.refused.insert(r.refused.end(), own_name.begin(), own_name.end());
    }
    if (!complete)
        r.message += std::string(r.message.empty() ? "" : "\r") +
                     "Das Archiv ist beschädigt und bleibt erhalten:\r" + from_qstring(path);
    // What the disk or the folder refused is no damage of the archive: said as it is.
    if (!written)
        r.message += std::string(r.message.empty() ? "" : "\r") + msg_archive_not_unpacked + "\r" +
                     from_qstring(path) + why_not_written(folder, files.failures());
    if (!complete || !written) return r;
    // An archive with refused entries stays: they are in it and nowhere else.
    if (!r.refused.empty()) return r;
    QFile::remove(path);
    r.ok = true;
    return r;
}

}  // namespace zk
