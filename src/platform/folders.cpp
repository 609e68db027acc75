#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include "platform/codepage.h"

namespace zk {

namespace {

bool save_bytes(const QString& path, const char* data, qint64 size) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(data, size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool copy_file_atomically(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) return false;
    return save_bytes(to, bytes.constData(), bytes.size());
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

bool write_file_atomically(const std::string& path, const std::string& bytes) {
    if (path.empty()) return false;
    return save_bytes(to_qstring(path), bytes.data(), static_cast<qint64>(bytes.size()));
}

}  // namespace zk
