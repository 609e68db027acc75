/*
 * Connects the exchange formats to the main window: it adds the menu commands, fills the list of
 * readers for foreign files and runs the plan export. Control starts in install_exchange_formats,
 * which makes the submenus first, then adds the actions, and only then looks them up by name to
 * order and hide them. A file that is opened comes in through a foreign_formats entry, whose
 * outcome is turned into a ForeignReadResult. Pla1Click goes the other way, from the save dialog
 * to the writer that the suffix selects. The last plan name is kept between calls until
 * uninstall_exchange_formats clears it together with the readers.
 */
#include "exchange/exchange_commands.h"

#include <array>

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "exchange/cad_import.h"
#include "exchange/clipboard_commands.h"
#include "exchange/dvg_import.h"
#include "exchange/dxf_reader.h"
#include "exchange/dxf_writer.h"
#include "exchange/export_commands.h"
#include "exchange/import_scale_dialog.h"
#include "exchange/mba_reader.h"
#include "exchange/pla_export.h"
#include "exchange/plot_import.h"
#include "exchange/qrx_file.h"
#include "files/document_files.h"
#include "mainwindow/exchange_formats.h"
#include "mainwindow/fenster.h"
#include "mainwindow/main_menu.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/ini_file.h"

namespace zk {

namespace {

const char* const plan_export_title = "Als Plan exportieren";
// The order counts: plan_export_file_name passes this list on with a filter index, where 1 stands
// for PLA and 2 for QRX.
const char* const plan_export_filter = "Nimbrel Plan (*.PLA *.pla);;Quarvel Vektorgrafik (*.QRX *.qrx)";

// SaveDialog5's last name.
std::string& plan_export_last_name() {
    // Handed out by reference, so Pla1Click and uninstall_exchange_formats change this one string,
    // which lives until the program ends.
    static std::string name;
    return name;
}

// The second column holds the names that window.action looks up further down, such as "Pla1" and
// "DXF3", so a name changed here must be changed there too.
const std::array exchange_rows = {
    MenuCommand{"Datei1", "Pla1", "Plan...", "", &Pla1Click, 10120},
    MenuCommand{"Test1", "Planspeicherneinschalten1", "Plan speichern einschalten", "Ctrl+Shift+F8",
                &Planspeicherneinschalten1Click, 11006},
    MenuCommand{"Importieren1", "DXFDWG1", "DXF...", "", &DXFDWG1Click, 10107},
    MenuCommand{"Exportieren1", "DXF2", "&DXF...", "", &DXF2Click, 10110},
    MenuCommand{"Importieren1", "HPGLPlotdatei1", "HPGL-Plotdateien...", "", &HPGLPlotdatei1Click, 10121},
    // Hidden; it runs the CAD import, whose help topic it shows in help mode.
    MenuCommand{"Importieren1", "DXF3", "DXF importieren...", "", &DXF3Click, 10107},
};

// The file menu's submenus the exchange commands hang in (made once, by
// whichever command group comes first).
void ensure_file_submenu(TFenster& window, const char* name, const char* caption) {
    // A submenu that is already there is left as it is, so calling this again adds no second one.
    if (!window.Datei1 || window.findChild<QMenu*>(name)) return;
    auto* menu = new QMenu(QString::fromUtf8(caption), window.Datei1);
    // The object name is what the findChild calls search for, both the one above and those in
    // install_exchange_formats.
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(QString::fromUtf8(name) + "_action");
    window.Datei1->addMenu(menu);
}

// The item stands in the "Datei" menu right after the anchor.
void place_after(QMenu* menu, QAction* anchor, QAction* item) {
    if (!menu || !anchor || !item) return;
    // Taken out before the list is read, so the positions count the menu without the item. With
    // the anchor at index 2, the item goes in front of the action now at index 3, or to the end if
    // the anchor is last.
    menu->removeAction(item);
    const QList<QAction*> items = menu->actions();
    const qsizetype at = items.indexOf(anchor);
    if (at < 0) return;
    if (at + 1 < items.size())
        menu->insertAction(items[at + 1], item);
    else
        menu->addAction(item);
}

ForeignReadResult result_of(ImportOutcome o) {
    switch (o) {
        case ImportOutcome::read: return ForeignReadResult::read;
        case ImportOutcome::damaged: return ForeignReadResult::damaged;
        case ImportOutcome::not_this_format: return ForeignReadResult::not_this_format;
        case ImportOutcome::discarded: return ForeignReadResult::discarded;
    }
    // Reached only by a value outside the cases above, which then counts as damaged.
    return ForeignReadResult::damaged;
}

// A relative path is resolved against the working directory and the file name is dropped:
// "/a/b/c.qrx" gives "/a/b".
std::string folder_of(const std::string& path) { return from_qstring(QFileInfo(to_qstring(path)).absolutePath()); }

}  // namespace

std::string plan_export_file_name(const std::string& chosen, int filter_index) {
    return with_chosen_suffix(chosen, plan_export_filter, filter_index);
}

void Pla1Click(TFenster&) {
    const OperationFlag busy(state.ops.operation_busy);
    const std::string& last = plan_export_last_name();
    // Drops four characters, the length of ".PLA" or ".QRX", so "Haus.PLA" is proposed as "Haus".
    // A remembered name of four characters or fewer gives an empty proposal.
    const std::string proposal = last.size() > 4 ? last.substr(0, last.size() - 4) : std::string();
    const FileDialogChoice chosen =
        ask_file_choice(FileDialogKind::Save, plan_export_title, proposal, plan_export_filter);
    const std::string name = confirmed_save_name(chosen, plan_export_filter);
    if (!name.empty()) {
        // Stored before the writing starts, so the next dialog proposes this name even if the
        // write fails. An empty name leaves the earlier one in place.
        plan_export_last_name() = name;
        // Only QRX is tested for; a name with any other suffix goes to the PLA writer.
        if (upper_suffix(name) == "QRX")
            write_qrx_file(name);
        else
            write_pla_file(name);
    }
}

void Planspeicherneinschalten1Click(TFenster& window) {
    // Shows the entry in the running window at once; the ini entry below is for later starts, when
    // install_exchange_formats sets the visibility anew.
    if (QAction* a = window.action("Pla1")) a->setVisible(true);
    IniFile ini(get_ini_file_name());
    ini.write_bool("PLA-Export", "aktiv", true);
    ini.update_file();
}

void install_exchange_formats(TFenster& window) {
    // Assigning the whole list replaces earlier entries, so a repeated install leaves no
    // duplicates. An entry holds the suffix, the test for the format and a reader that takes the
    // bytes; DXF has null there and a reader that takes the path instead.
    foreign_formats.formats = {
        {"QRX", &is_qrx_file,
         [](std::string_view bytes, const std::string& path) {
             // The bytes don't tell where they came from, so the folder of the file is handed over
             // beside them.
             return result_of(read_qrx_bytes(bytes, folder_of(path)));
         }},
        {"DVG", &is_dvg_file,
         [](std::string_view bytes, const std::string&) { return result_of(import_dvg_bytes(bytes)); }},
        {"MBA", &is_mba_file,
         [](std::string_view bytes, const std::string& path) {
             return result_of(read_mba_bytes(bytes, folder_of(path)));
         }},
        // A DXF opened by name goes through the CAD import, scale dialog and all.
        {"DXF", &looks_like_dxf, nullptr,
         [](const std::string& path) {
             // The import has told the user why nothing came in.
             return import_cad_file(path) ? ForeignReadResult::read : ForeignReadResult::not_this_format;
         }},
    };
    // Both submenus have to stand before add_menu_commands runs, because rows of the table name
    // them as their menu.
    ensure_file_submenu(window, "Importieren1", "&Importieren");
    ensure_file_submenu(window, "Exportieren1", "E&xportieren als");
    register_import_scale_dialog();
    add_menu_commands(window, exchange_rows);
    install_export_commands(window);
    install_clipboard_commands(window);
    // "Plan..." stands with the other ways of writing the drawing, after "Zeichnung speichern unter...".
    if (QMenu* menu = window.Datei1) {
        QAction* plan = window.action("Pla1");
        const QList<QAction*> items = menu->actions();
        const qsizetype at = items.indexOf(window.action("Sichernunter1"));
        // Nothing is moved if "Plan..." already follows the anchor. The test also ensures that
        // items[at + 1] is another action, which is still in the menu as the insertion point once
        // "Plan..." has been removed.
        if (plan && at >= 0 && at + 1 < items.size() && items[at + 1] != plan) {
            menu->removeAction(plan);
            menu->insertAction(items[at + 1], plan);
        }
    }
    // "Importieren" and "E&xportieren als" follow "Plan...".
    if (auto* import_menu = window.findChild<QMenu*>("Importieren1")) {
        // Each step uses the item placed before it as its anchor, so the order must stay:
        // "Plan..." first, then the import menu after it, then the export menu after the import
        // menu.
        place_after(window.Datei1, window.action("Pla1"), import_menu->menuAction());
        if (auto* export_menu = window.findChild<QMenu*>("Exportieren1"))
            place_after(window.Datei1, import_menu->menuAction(), export_menu->menuAction());
    }
    TSaveOpt saving;
    // If the options can't be read, "Plan..." is hidden, whatever the fields of saving hold.
    const bool shown = read_ini_save_options(saving) && saving.pla_export_active;
    if (QAction* a = window.action("Pla1")) a->setVisible(shown);
    if (QAction* a = window.action("DXF3")) a->setVisible(false);
}

void uninstall_exchange_formats() {
    foreign_formats.formats.clear();
    plan_export_last_name().clear();
    uninstall_export_commands();
}

}  // namespace zk
