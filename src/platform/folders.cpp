#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <vector>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/codepage.h"
#include "platform/diagnostics.h"

namespace zk {

namespace {

bool modes_refused = false;
int scripted_batch_error = 0;

bool copy_file_atomically(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) return false;
    return write_file_atomically(from_qstring(to), std::string_view(bytes.constData(), size_t(bytes.size())));
}

}  // namespace

std::string program_folder() {
    QString folder = qEnvironmentVariable("ZELKORA_HOME");
    if (folder.isEmpty()) {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        folder = (config.isEmpty() ? QDir::homePath() + "/.config" : config) + "/zelkora";
    }
    folder = QDir::cleanPath(folder);
    QDir().mkpath(folder);
    return from_qstring(folder);
}

std::string shipped_data_folder() {
    // applicationDirPath needs the application object; without it there is no
    // executable folder to speak of.
    if (!QCoreApplication::instance()) return {};
    return from_qstring(QCoreApplication::applicationDirPath() + "/data");
}

bool install_shipped_data(const std::string& from_folder) {
    const QDir source(to_qstring(from_folder));
    if (from_folder.empty() || !source.exists()) return true;
    const QString target_root = to_qstring(program_folder());
    bool all_copied = true;
    QDirIterator it(source.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = target_root + "/" + source.relativeFilePath(from);
        if (QFileInfo::exists(to)) continue;
        if (!QDir().mkpath(QFileInfo(to).path()) || !copy_file_atomically(from, to))
            all_copied = false;
    }
    return all_copied;
}

std::string temp_folder() {
    static const QTemporaryDir folder(QDir::tempPath() + "/zelkora-XXXXXX");
    if (!folder.isValid()) return {};
    return from_qstring(QDir::cleanPath(folder.path()));
}

std::string temp_file_path(const std::string& name) {
    const std::string folder = temp_folder();
    if (folder.empty()) return {};
    return folder + "/" + name;
}

std::string program_ini_path() { return program_folder() + "/zelkora.INI"; }

size_t file_name_limit(const std::string& folder) {
    const long limit = ::pathconf(QFile::encodeName(to_qstring(folder)).constData(), _PC_NAME_MAX);
    return limit > 0 ? size_t(limit) : size_t(255);
}

std::string name_leaving_room(const std::string& file_name, size_t room, size_t name_limit) {
    if (file_name.size() + room <= name_limit) return file_name;
    size_t cut = name_limit > room ? name_limit - room : 0;
    while (cut > 0 && (static_cast<unsigned char>(file_name[cut]) & 0xC0) == 0x80) --cut;
    return file_name.substr(0, cut);
}

namespace {

// The mode the user's umask gives a new file.
mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Where a symbolic link leads, through a chain of them; the path itself
// when it is none.
QString final_target(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.absoluteFilePath();
}

}  // namespace

namespace {

// The mark of the program's scratch copies: an attribute of the file (where
// the file system keeps attributes), and a name no one types: the target's
// name, hidden, with ".zk~", six letters or digits and "~" after it.
constexpr const char* scratch_attribute = "user.zelkora";
constexpr char scratch_attribute_value[] = "scratch";
constexpr std::string_view scratch_infix = ".zk~";
constexpr size_t scratch_random = 6;
// The dot in front, the infix, the random part and the closing "~".
constexpr size_t scratch_room = 1 + scratch_infix.size() + scratch_random + 1;

bool is_scratch_random(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string random_scratch_name(const std::string& stem) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = "." + stem + std::string(scratch_infix);
    for (size_t k = 0; k < scratch_random; ++k) name += letters[QRandomGenerator::global()->bounded(62)];
    name += '~';
    return name;
}

// The file system gives files of this folder no name until they are linked
// into it (O_TMPFILE), and this process can link them (/proc is there).
bool unnamed_files_linkable() {
    static const bool proc = ::access("/proc/self/fd", X_OK) == 0;
    return proc;
}

// Where the unnamed file of fd stands to be linked.
std::string descriptor_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A copy nobody has open. The system grants a write lease only while no
// other descriptor of the file is open; where a file system has no leases,
// a copy not written to for ten minutes belongs to no running write (a
// write goes on without pause until it renames its copy).
bool unused_regular_file(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool unused = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
            unused = true;
        } else if (errno != EAGAIN && errno != EBUSY) {
            unused = std::time(nullptr) - st.st_mtime > 10 * 60;
        }
    }
    ::close(fd);
    return unused;
}

// The file carries the program's mark, or its file system keeps no
// attributes (the name is then the only mark there is).
bool carries_scratch_mark(const QByteArray& path) {
    char value[sizeof scratch_attribute_value] = {};
    const ssize_t n = ::lgetxattr(path.constData(), scratch_attribute, value, sizeof value);
    if (n < 0) return errno == ENOTSUP;
    return size_t(n) == sizeof scratch_attribute_value - 1 &&
           std::memcmp(value, scratch_attribute_value, size_t(n)) == 0;
}

void mark_as_scratch(int fd) {
    ::fsetxattr(fd, scratch_attribute, scratch_attribute_value, sizeof scratch_attribute_value - 1, 0);
}

void unmark(int fd) { ::fremovexattr(fd, scratch_attribute); }

// ---- the note of every scratch name given
//
// Before a scratch copy takes a name, the name is noted in a file of its
// own in the program folder (with the process writing it), and the note
// goes once the copy has taken the target's place or is gone. So a copy is
// known as the program's own however its write ends, also where its file
// system refuses the attribute, or a kill falls before the attribute is
// set or after it is taken off. Every clean-up removes the copies noted by
// a process that is gone.

constexpr const char* notes_folder_name = ".zk-scratch";

std::string notes_folder() { return program_folder() + "/" + notes_folder_name; }

bool process_running(long pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

}  // namespace

class ScratchNote {
public:
    ScratchNote() = default;
    ScratchNote(const ScratchNote&) = delete;
    ScratchNote& operator=(const ScratchNote&) = delete;
    ~ScratchNote() { done(); }
    // Notes the scratch copy's full path; false where no note could be made.
    bool note(const std::string& scratch) {
        done();
        const QString folder = to_qstring(notes_folder());
        if (!QDir().mkpath(folder)) return false;
        static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 20; ++attempt) {
            std::string name = std::to_string(::getpid()) + "-";
            for (int k = 0; k < 10; ++k) name += letters[QRandomGenerator::global()->bounded(36)];
            const QByteArray path = QFile::encodeName(folder + "/" + to_qstring(name));
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return false;
            }
            const std::string text = std::to_string(::getpid()) + "\n" + from_qstring(to_qstring(scratch)) + "\n";
            const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
            ::close(fd);
            if (!written) {
                ::unlink(path.constData());
                return false;
            }
            path_ = path;
            folder_ = QFile::encodeName(folder);
            return true;
        }
        return false;
    }
    bool noted() const { return !path_.isEmpty(); }
    // Takes no memory: it runs once the copy has taken the target's place,
    // where nothing may fail any more.
    void done() noexcept {
        if (path_.isEmpty()) return;
        ::unlink(path_.constData());
        // No folder is left behind where no copy is noted.
        ::rmdir(folder_.constData());
        path_ = QByteArray();
    }

private:
    QByteArray path_, folder_;
};

namespace {

// A scratch copy's name: hidden, the infix, the random part and "~" after
// the target's name (whatever that name is).
bool has_scratch_form(const std::string& leaf) {
    if (leaf.size() < scratch_room + 1 || leaf[0] != '.' || leaf.back() != '~') return false;
    const size_t random_at = leaf.size() - 1 - scratch_random;
    if (leaf.compare(random_at - scratch_infix.size(), scratch_infix.size(), scratch_infix) != 0) return false;
    for (size_t i = random_at; i < random_at + scratch_random; ++i)
        if (!is_scratch_random(leaf[i])) return false;
    return true;
}

// The copies noted by a process that is gone: each goes, if it is there,
// has a scratch copy's name and nobody has it open, and its note with it.
int remove_noted_scratch_copies() {
    const QDir folder(to_qstring(notes_folder()));
    if (!folder.exists()) return 0;
    int removed = 0;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString note = folder.filePath(name);
        QFile f(note);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> lines = f.readAll().split('\n');
        f.close();
        bool number = false;
        const long pid = lines.size() >= 2 ? lines[0].toLong(&number) : 0;
        // A write under way: this process's own, or another's still running.
        if (number && (pid == long(::getpid()) || process_running(pid))) continue;
        if (number) {
            const QByteArray copy = QFile::encodeName(QString::fromUtf8(lines[1]));
            const std::string leaf = from_qstring(QFileInfo(QString::fromUtf8(lines[1])).fileName());
            struct stat st {};
            const bool there = ::lstat(copy.constData(), &st) == 0;
            if (there && has_scratch_form(leaf) && S_ISREG(st.st_mode) && unused_regular_file(copy) &&
                ::unlink(copy.constData()) == 0)
                ++removed;
            else if (there)
                continue;  // kept, and its note with it: it may be in use yet
        }
        QFile::remove(note);
    }
    return removed;
}

// What a replaced file was given beyond its bytes and its mode, taken over
// by the new file before it takes the old one's place: the group (where the
// system lets this user give it) and the extended attributes, the access
// control lists among them, except the program's own mark.
void keep_group_and_attributes(int fd, const QByteArray& old_file, unsigned group, const std::string& target) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_gid != gid_t(group) && ::fchown(fd, uid_t(-1), gid_t(group)) != 0)
        record_fault("file group", target + ": " + std::strerror(errno));
    const ssize_t size = ::llistxattr(old_file.constData(), nullptr, 0);
    if (size <= 0) return;
    std::vector<char> names(static_cast<size_t>(size));
    const ssize_t got = ::llistxattr(old_file.constData(), names.data(), names.size());
    if (got <= 0) return;
    for (size_t at = 0; at < size_t(got);) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        if (std::strcmp(name, scratch_attribute) == 0) continue;
        const ssize_t n = ::lgetxattr(old_file.constData(), name, nullptr, 0);
        if (n < 0) continue;
        std::vector<char> value(static_cast<size_t>(n));
        const ssize_t read = n > 0 ? ::lgetxattr(old_file.constData(), name, value.data(), value.size()) : 0;
        if (read < 0) continue;
        // The user's own attributes and the access lists; what the system
        // keeps of its own (security labels) it gives the new file itself.
        const bool users = std::strncmp(name, "user.", 5) == 0 || std::strncmp(name, "system.", 7) == 0;
        if (::fsetxattr(fd, name, value.data(), size_t(read), 0) != 0 && users)
            record_fault("file attribute", target + ": " + name + ": " + std::strerror(errno));
    }
}

}  // namespace

bool is_scratch_copy_name(const std::string& file_name, const std::string& copy_name, size_t name_limit) {
    const std::string stem = name_leaving_room(file_name, scratch_room, name_limit);
    const size_t n = stem.size();
    if (n == 0 || copy_name.size() != scratch_room + n || copy_name[0] != '.' || copy_name.compare(1, n, stem) != 0 ||
        copy_name.compare(1 + n, scratch_infix.size(), scratch_infix) != 0 || copy_name.back() != '~')
        return false;
    const size_t random_at = 1 + n + scratch_infix.size();
    for (size_t i = random_at; i < random_at + scratch_random; ++i)
        if (!is_scratch_random(copy_name[i])) return false;
    return true;
}

int remove_scratch_copies(const std::string& path) {
    const QFileInfo target(final_target(to_qstring(path)));
    const std::string leaf = from_qstring(target.fileName());
    int noted = remove_noted_scratch_copies();
    if (leaf.empty()) return noted;
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    const size_t limit = file_name_limit(from_qstring(target.absolutePath()));
    const std::string prefix = "." + name_leaving_room(leaf, scratch_room, limit) + std::string(scratch_infix);
    const QByteArray encoded_prefix = QFile::encodeName(to_qstring(prefix));
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return noted;
    std::vector<QByteArray> found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() == size_t(encoded_prefix.size()) + scratch_random + 1 &&
            name.compare(0, size_t(encoded_prefix.size()), encoded_prefix.constData()) == 0)
            found.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    int removed = noted;
    for (const QByteArray& name : found) {
        if (!is_scratch_copy_name(leaf, from_qstring(QFile::decodeName(name)), limit)) continue;
        const QByteArray file = folder + "/" + name;
        if (carries_scratch_mark(file) && unused_regular_file(file) && ::unlink(file.constData()) == 0) ++removed;
    }
    return removed;
}

ReplacingFile::ReplacingFile(const std::string& path) : note_(std::make_unique<ScratchNote>()) {
    if (path.empty()) {
        fail(ENOENT);
        return;
    }
    const QFileInfo target(final_target(to_qstring(path)));
    target_ = from_qstring(target.absoluteFilePath());
    const std::string folder = from_qstring(target.absolutePath());
    // The program's own files (settings, lists) are no command's product.
    const std::string own = from_qstring(QFileInfo(to_qstring(program_folder())).canonicalFilePath());
    const std::string canonical = from_qstring(QFileInfo(to_qstring(folder)).canonicalFilePath());
    users_file_ = own.empty() || (canonical != own && canonical.rfind(own + "/", 0) != 0);
    const QByteArray encoded_target = QFile::encodeName(target.absoluteFilePath());
    struct stat st {};
    if (::stat(encoded_target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            fail(EISDIR);
            return;
        }
        // A file the user may not write stays as it is, though the folder
        // would let it be replaced.
        if (::access(encoded_target.constData(), W_OK) != 0) {
            fail(errno);
            return;
        }
        replaces_ = true;
        kept_mode_ = unsigned(st.st_mode & 07777);
        kept_group_ = unsigned(st.st_gid);
    }
    const std::string leaf = from_qstring(target.fileName());
    const size_t limit = file_name_limit(folder);
    if (QFile::encodeName(to_qstring(leaf)).size() > qsizetype(limit)) {
        fail(ENAMETOOLONG);
        return;
    }
    // What a write of this file that was killed left goes first (it may be
    // what fills the disk); a clean-up that fails leaves it for the next.
    remove_scratch_copies(target_);
    stem_ = folder + "/";
    leaf_stem_ = name_leaving_room(leaf, scratch_room, limit);
    const QByteArray encoded_folder = QFile::encodeName(to_qstring(folder));
    // Private until complete: the mode comes at the commit. Without a name
    // until then, so that a write killed half way leaves nothing behind.
    if (unnamed_files_linkable()) {
        const int fd = ::open(encoded_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fd_ = fd;
            mark_as_scratch(fd_);
            return;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            fail(errno);
            return;
        }
    }
    // A file system that names every file: a scratch copy, noted before it
    // takes its name, and marked.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem_ + random_scratch_name(leaf_stem_);
        note_->note(name);
        const int fd = ::open(QFile::encodeName(to_qstring(name)).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fd_ = fd;
            mark_as_scratch(fd_);
            scratch_ = std::move(name);
            return;
        }
        note_->done();
        if (errno != EEXIST) {
            fail(errno);
            return;
        }
    }
    fail(EEXIST);
}

ReplacingFile::~ReplacingFile() { cancel(); }

bool ReplacingFile::fail(int error) {
    if (error_ == 0) error_ = error != 0 ? error : EIO;
    return false;
}

bool ReplacingFile::put(int64_t at, std::string_view bytes) {
    if (fd_ < 0) return fail(EBADF);
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(at + int64_t(done)));
        if (n > 0)
            done += size_t(n);
        else if (n == 0 || errno != EINTR)
            return fail(n == 0 ? EIO : errno);
    }
    return true;
}

bool ReplacingFile::write(std::string_view bytes) {
    if (!put(end_, bytes)) return false;
    end_ += int64_t(bytes.size());
    return true;
}

bool ReplacingFile::write_at(int64_t at, std::string_view bytes) {
    if (at < 0 || at + int64_t(bytes.size()) > end_) return fail(EINVAL);
    return put(at, bytes);
}

bool ReplacingFile::link_scratch() {
    const std::string from = descriptor_path(fd_);
    const QByteArray target = QFile::encodeName(to_qstring(target_));
    // A new file is linked in its place at once, when nothing took the name meanwhile.
    if (!replaces_ && ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem_ + random_scratch_name(leaf_stem_);
        note_->note(name);
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, QFile::encodeName(to_qstring(name)).constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            scratch_ = std::move(name);
            return true;
        }
        note_->done();
        if (errno != EEXIST) return fail(errno);
    }
    return fail(EEXIST);
}

bool ReplacingFile::commit() {
    if (fd_ < 0) return fail(EBADF);
    bool ok = error_ == 0;
    if (ok && ::fsync(fd_) != 0) ok = fail(errno);
    const QByteArray encoded_target = QFile::encodeName(to_qstring(target_));
    // The group first: giving it may clear the mode's set-id bits.
    if (ok && replaces_) keep_group_and_attributes(fd_, encoded_target, kept_group_, target_);
    if (ok) {
        // A file system that holds no modes (a stick, a share) refuses this;
        // that never fails the write: the diagnostics log notes it.
        const mode_t mode = replaces_ ? mode_t(kept_mode_) : new_file_mode();
        const int refused = modes_refused ? EPERM : ::fchmod(fd_, mode) == 0 ? 0 : errno;
        if (refused != 0) record_fault("file mode", target_ + ": " + std::strerror(refused));
        // The access control list again: the mode set over it changed its mask.
        if (replaces_) {
            std::vector<char> acl(65536);
            const ssize_t n = ::lgetxattr(encoded_target.constData(), "system.posix_acl_access", acl.data(), acl.size());
            if (n > 0) ::fsetxattr(fd_, "system.posix_acl_access", acl.data(), size_t(n), 0);
        }
    }
    // The mark goes before the file takes the target's place, so that the
    // target never carries it: from here the note alone knows the copy (a
    // copy that could not be noted keeps its mark until it is the target).
    // An unnamed file gets its name now: the target's own, or a noted one
    // renamed over the target.
    if (ok && scratch_.empty()) {
        unmark(fd_);
        ok = link_scratch();
        if (ok && !scratch_.empty() && !note_->noted()) mark_as_scratch(fd_);
    } else if (ok && note_->noted()) {
        unmark(fd_);
    }
    const QByteArray scratch = QFile::encodeName(to_qstring(scratch_));
    if (ok && !scratch_.empty() && std::rename(scratch.constData(), encoded_target.constData()) != 0)
        ok = fail(errno);
    if (ok) unmark(fd_);  // the file is the target now: a mark left goes
    if (::close(fd_) != 0 && ok) ok = fail(errno);
    fd_ = -1;
    if (!ok && !scratch_.empty()) ::unlink(scratch.constData());
    scratch_.clear();
    note_->done();
    if (ok && users_file_) note_output_made();
    return ok;
}

void ReplacingFile::cancel() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    if (!scratch_.empty()) ::unlink(QFile::encodeName(to_qstring(scratch_)).constData());
    scratch_.clear();
    note_->done();
}

namespace {
std::atomic<unsigned long> outputs{0};
}  // namespace

unsigned long outputs_made() noexcept { return outputs.load(); }

void note_output_made() noexcept { ++outputs; }

bool write_file_atomically(const std::string& path, std::string_view bytes, int* error) {
    ReplacingFile file(path);
    const bool ok = file.is_open() && file.write(bytes) && file.commit();
    if (error) *error = ok ? 0 : file.error();
    return ok;
}

namespace {

// The mark a batch's private folder carries, written before anything else.
constexpr const char* batch_mark = ".zelkora-stapel";

// A folder a batch left: it holds the mark and, beside it, only numbered files.
bool left_by_a_batch(const QString& path) {
    const QDir dir(path);
    if (!QFileInfo(dir.filePath(batch_mark)).isFile()) return false;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == batch_mark) continue;
        bool number = false;
        entry.fileName().toULongLong(&number);
        if (!number || !entry.isFile() || entry.isSymLink()) return false;
    }
    return true;
}

// Removes the files a batch made (the mark and the numbered ones), then its folder if that is empty.
void remove_batch_folder(const QString& path) {
    QDir dir(path);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        bool number = false;
        name.toULongLong(&number);
        if (number || name == batch_mark) dir.remove(name);
    }
    QDir().rmdir(path);
}

}  // namespace

FileBatch::FileBatch(const std::string& folder, const std::string& prefix, const std::vector<std::string>& avoid)
    : folder_(folder) {
    if (folder.empty() || prefix.empty()) return;
    QDir dir(to_qstring(folder));
    const QString start = to_qstring(prefix);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (entry.fileName().startsWith(start) && !entry.isSymLink() && left_by_a_batch(entry.filePath()))
            remove_batch_folder(entry.filePath());
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString name = start + "-" + QString::number(::getpid()) + "-" + QString::number(attempt);
        if (std::find(avoid.begin(), avoid.end(), from_qstring(name)) != avoid.end()) continue;
        // mkdir fails on any entry of that name: nothing of the user's is taken over.
        if (::mkdir(QFile::encodeName(dir.filePath(name)).constData(), 0777) != 0) {
            const int error = errno;
            if (error == EEXIST || QFileInfo::exists(dir.filePath(name)) || QFileInfo(dir.filePath(name)).isSymLink())
                continue;
            failures_.push_back({{}, from_qstring(dir.filePath(name)), error});
            return;
        }
        const QString mark_path = dir.filePath(name) + "/" + batch_mark;
        const int mark = ::open(QFile::encodeName(mark_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (mark < 0) {
            const int error = errno;
            failures_.push_back({{}, from_qstring(mark_path), error});
            QDir().rmdir(dir.filePath(name));
            return;
        }
        ::close(mark);
        private_folder_ = from_qstring(dir.filePath(name));
        return;
    }
}

FileBatch::~FileBatch() {
    if (!private_folder_.empty()) remove_batch_folder(to_qstring(private_folder_));
}

bool FileBatch::add(const std::string& name, std::string_view bytes) {
    if (!ready() || name.empty()) return false;
    // Numbered in the private folder: an entry's name never names a temporary file.
    const QString temporary = to_qstring(private_folder_) + "/" + QString::number(made_++);
    const QByteArray encoded = QFile::encodeName(temporary);
    const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        failures_.push_back({name, from_qstring(temporary), error});
        return false;
    }
    // Written in full or not at all, with the system's reason kept.
    int error = scripted_batch_error;
    for (size_t done = 0; error == 0 && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && errno != EINTR)
            error = errno;
        else if (n == 0)
            error = EIO;
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(encoded.constData());
        failures_.push_back({name, from_qstring(temporary), error});
        return false;
    }
    pending_.push_back(
        {from_qstring(temporary), from_qstring(QDir(to_qstring(folder_)).filePath(to_qstring(name))), name});
    return true;
}

bool FileBatch::commit(size_t* placed) {
    bool ok = true;
    size_t renamed = 0;
    for (const Pending& p : pending_) {
        if (std::rename(QFile::encodeName(to_qstring(p.temporary)).constData(),
                        QFile::encodeName(to_qstring(p.target)).constData()) != 0) {
            const int error = errno;
            failures_.push_back({p.name, p.target, error});
            QFile::remove(to_qstring(p.temporary));
            ok = false;
        } else {
            ++renamed;
        }
    }
    if (placed) *placed = renamed;
    const bool any = !pending_.empty();
    pending_.clear();
    if (!any) return ok;
    const int fd = ::open(QFile::encodeName(to_qstring(folder_)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        failures_.push_back({{}, folder_, error});
        return false;
    }
    const bool synced = ::syncfs(fd) == 0;
    const int error = errno;
    if (!synced) failures_.push_back({{}, folder_, error});
    ::close(fd);
    return ok && synced;
}



void script_refused_file_modes(bool on) { modes_refused = on; }

void script_batch_write_error(int error) { scripted_batch_error = error; }

}  // namespace zk
