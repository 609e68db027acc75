#include "platform/desktop.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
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
    std::deque<std::optional<uint32_t>> colours;
    std::vector<uint32_t> colour_requests;
    std::deque<PrintAnswer> prints;
    std::vector<bool> print_requests;
};

bool widgets_running() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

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
    if (!widgets_running()) return {};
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
    if (!widgets_running()) return {};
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

std::optional<uint32_t> ask_colour(uint32_t initial) {
    if (message_headless()) {
        script.colour_requests.push_back(initial);
        if (script.colours.empty()) return std::nullopt;
        const std::optional<uint32_t> answer = script.colours.front();
        script.colours.pop_front();
        return answer;
    }
    if (!widgets_running()) return std::nullopt;
    const QColor c = QColorDialog::getColor(QColor(int(initial & 0xFF), int((initial >> 8) & 0xFF),
                                                   int((initial >> 16) & 0xFF)),
                                            QApplication::activeWindow());
    if (!c.isValid()) return std::nullopt;
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

void script_colour_answers(std::vector<std::optional<uint32_t>> answers) {
    script.colours.assign(answers.begin(), answers.end());
}

std::vector<uint32_t> take_colour_requests() {
    std::vector<uint32_t> out;
    out.swap(script.colour_requests);
    return out;
}

bool ask_print(QPrinter& printer, bool& selection) {
    if (message_headless()) {
        script.print_requests.push_back(selection);
        if (script.prints.empty()) return false;
        const PrintAnswer answer = script.prints.front();
        script.prints.pop_front();
        if (!answer.print) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(answer.resolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setFullPage(true);
        printer.setOutputFileName(QString::fromStdString(answer.pdf_file));
        selection = selection && answer.selection;
        return true;
    }
    if (!widgets_running()) return false;
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, selection);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    selection = selection && dialog.printRange() == QAbstractPrintDialog::Selection;
    return accepted;
}

void script_print_answers(std::vector<PrintAnswer> answers) { script.prints.assign(answers.begin(), answers.end()); }

std::vector<bool> take_print_requests() {
    std::vector<bool> out;
    out.swap(script.print_requests);
    return out;
}

void ask_page_setup(QPrinter& printer) {
    if (message_headless() || !widgets_running()) return;
    QPageSetupDialog dialog(&printer, QApplication::activeWindow());
    dialog.exec();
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
