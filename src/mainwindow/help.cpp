#include "mainwindow/help.h"

#include <QDialog>
#include <QFileInfo>
#include <QToolButton>
#include <QWidget>

#include "mainwindow/fenster.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/help_window.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "platform/message.h"

namespace zk {

HelpState help_state;

bool is_help_mode() { return Fenster && Fenster->ToolButton50 && Fenster->ToolButton50->isChecked(); }

void end_help_mode() {
    if (!Fenster) return;
    if (Fenster->ToolButton50) Fenster->ToolButton50->setChecked(false);
    Fenster->unsetCursor();
}

std::string help_topic_page(int32_t topic) {
    if (topic == 1) return help_state.help_file;
    return help_state.help_folder + "/" + std::to_string(topic) + ".html";
}

void show_help_topic(int32_t topic) {
    const std::string& file = help_state.help_file;
    if (file.empty() || !QFileInfo::exists(to_qstring(file))) {
        show_message("Hilfe-Datei nicht gefunden\r" + file, MessageKind::Information);
        return;
    }
    // A topic whose page cannot be shown is said as a link to it would be;
    // the contents follow, so that the user can look on from there.
    const std::string page = help_topic_page(topic);
    if (page != file && show_help_page(page, help_state.help_folder, file)) return;
    show_help_page(file, help_state.help_folder, file);
}

// ---- the main window's help and test commands

void TFenster::ToolButton50Click() {
    if (ToolButton50->isChecked())
        setCursor(Qt::WhatsThisCursor);
    else
        unsetCursor();
}

void TFenster::Hilfethemen1Click() { show_help_topic(1); }

void TFenster::Tastenbelegung1Click() { show_help_topic(2); }

// Before any tool button is pressed there is no topic (0): the contents.
void TFenster::Kontexthilfe1Click() {
    const int32_t topic = state.tool.help_context_id;
    show_help_topic(topic == 0 ? 1 : topic);
}

void TFenster::Info1Click() {
    if (!create_dialog_by_name("info")) return;
    QWidget* dialog = current_dialog();
    if (auto* modal = qobject_cast<QDialog*>(dialog)) {
        modal->exec();
    } else if (dialog) {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    }
}

void TFenster::Debugger1Click() {
    // The diagnostics window exists from the start and is shown without blocking.
    if (auto* debugger = findChild<QDialog*>("sysdebugger")) {
        debugger->show();
        debugger->raise();
    }
}

void TFenster::ZeichenflaecheClick() {
    if (is_help_mode()) end_help_mode();
}

}  // namespace zk
