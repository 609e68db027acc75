#include "platform/desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include <deque>

#include "platform/codepage.h"
#include "platform/message.h"

namespace zk {

namespace {

struct DesktopScript {
    std::deque<std::string> answers;
    std::vector<FileDialogRequest> requests;
    std::vector<std::string> opened;
};

DesktopScript script;

}  // namespace

std::string ask_file_name(FileDialogKind kind, const std::string& caption, const std::string& start_name,
                          const std::string& filter) {
    if (message_headless()) {
        script.requests.push_back({kind, caption, start_name, filter});
        if (script.answers.empty()) return {};
        std::string answer = std::move(script.answers.front());
        script.answers.pop_front();
        return answer;
    }
    // Without a widget application there is nothing to show a dialog on.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
    QWidget* parent = QApplication::activeWindow();
    const QString chosen =
        kind == FileDialogKind::Folder ? QFileDialog::getExistingDirectory(parent, to_qstring(caption), to_qstring(start_name))
        : kind == FileDialogKind::Save
            ? QFileDialog::getSaveFileName(parent, to_qstring(caption), to_qstring(start_name), to_qstring(filter))
            : QFileDialog::getOpenFileName(parent, to_qstring(caption), to_qstring(start_name), to_qstring(filter));
    return from_qstring(chosen);
}

std::string ask_file_name_with(const FileDialogRunner& runner, FileDialogKind kind, const std::string& caption,
                               const std::string& start_name, const std::string& filter) {
    if (message_headless() || !runner) return ask_file_name(kind, caption, start_name, filter);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
    return runner({kind, caption, start_name, filter});
}

void script_file_dialog_answers(std::vector<std::string> answers) {
    script.answers.assign(answers.begin(), answers.end());
}

std::vector<FileDialogRequest> take_file_dialog_requests() {
    std::vector<FileDialogRequest> out;
    out.swap(script.requests);
    return out;
}

bool open_with_desktop(const std::string& path) {
    if (message_headless()) {
        script.opened.push_back(path);
        return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(to_qstring(path)));
}

std::vector<std::string> take_opened_files() {
    std::vector<std::string> out;
    out.swap(script.opened);
    return out;
}

}  // namespace zk
