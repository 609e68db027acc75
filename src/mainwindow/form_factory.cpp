/*
 * Creates windows and dialogs by name through functions that other modules register, so that
 * callers need not know the classes. Start-up windows are made in one pass in a fixed order, while
 * dialogs are made on request and at most one is current. Making a new dialog first gives up the
 * current one: a hidden one is deleted at once, a visible one waits in a list until a later
 * creation finds it closed. Failures and memory shortages during creation end as a false result.
 * All of this shares one file-wide state object, and registration has to come before creation, as
 * an unregistered name yields no window.
 */
#include "mainwindow/form_factory.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "mainwindow/command_guard.h"
#include "mainwindow/fenster.h"
#include "model/store/integrity.h"
#include "platform/codepage.h"
#include "platform/diagnostics.h"
#include "platform/large_block.h"
#include "platform/message.h"

namespace zk {

// The order here is the order of creation. The names are compared exactly, upper and lower case
// included, unlike those of the dialogs.
const std::array<const char*, 32> startup_window_names = {
    "Tsysdebugger",   "TLadenabbruch",    "TUebersicht",         "TBitmapstatus",          "TProjektmanager",
    "TProjektdaten",  "TPlanteilaktivieren", "Tzwischenablage",  "TDarstellung",           "TEigenschaftendialog",
    "TFormatliste",   "TVerlaufinformation", "TSymbolkonverterdialog", "TSymbolinfo",       "TfTextEditor",
    "TTexturendialog", "Tlinien_form",    "TEingabefenster",     "Tschraffur_name",        "Tschraffur_dlg",
    "Tfreihand_form", "Tinfo",            "TDuplikate",          "TAuswahldialog",         "TStueckliste",
    "TForm1",         "TMakroeditor",     "Tplanteil_name",      "Tdwgdialog",             "TDateneingabe",
    "Timportformat",  "TTextEigenschaften",
};

// Must be written in lower case, because the requested name is lowered before the comparison. A
// dialog missing here is not made even when a factory is registered for it.
const std::array<const char*, 30> dialog_names = {
    "info",          "linien_form",  "linieninformation", "bogeninfo",      "polygoninfo",  "bezierinfo",
    "bitmapinfo",    "parallelinfos", "gruppeninfo",      "gruppenauswahl", "lineardialog", "matrixdialog",
    "zirkulardialog", "bilddialog",  "speicherung",       "fangendialog",   "rasterdialog", "projektoptionen",
    "stifte",        "vermassung",   "folieneu",          "folieneu1",      "planteilneu",  "planteilneu1",
    "planteile",     "folien",       "ebenendialog",      "gruppendialog",  "ftexteditor",  "texteigenschaften",
};

namespace {

struct FormFactoryState {
    std::map<std::string, WindowFactory> startup_factories;
    std::map<std::string, WindowFactory> dialog_factories;
    // A QPointer turns null when its widget is deleted elsewhere, for instance by its parent, so
    // no dialog is deleted twice.
    QPointer<QWidget> current;
    // Dialogs that were still showing when they were to be freed.
    std::vector<QPointer<QWidget>> deferred;
};
FormFactoryState factory;

// Frees a dialog now, or later when it is still on the screen.
void release(QWidget* dialog) {
    if (!dialog) return;
    if (dialog->isVisible())
        factory.deferred.emplace_back(dialog);
    else
        delete dialog;
}

// Drops entries whose widget is already gone, keeps the visible ones and deletes the rest.
void free_closed_deferred() {
    std::vector<QPointer<QWidget>> still_showing;
    for (QPointer<QWidget>& d : factory.deferred) {
        if (!d) continue;
        if (d->isVisible())
            still_showing.push_back(d);
        else
            delete d.data();
    }
    factory.deferred = std::move(still_showing);
}

}  // namespace

void register_startup_window(const std::string& class_name, WindowFactory factory_function) {
    // Registering a name again replaces the earlier function.
    factory.startup_factories[class_name] = std::move(factory_function);
}

void create_startup_windows(QWidget* main_window) {
    for (const char* name : startup_window_names) {
        const auto it = factory.startup_factories.find(name);
        if (it != factory.startup_factories.end() && it->second) it->second(main_window);
    }
}

void register_dialog_factory(const std::string& name, WindowFactory factory_function) {
    factory.dialog_factories[from_qstring(to_qstring(name).toLower())] = std::move(factory_function);
}

bool create_dialog_by_name(const std::string& name) {
    const std::string key = from_qstring(to_qstring(name).toLower());
    // The count is compared after the factory has run; a difference shows that a shortage was
    // covered during this call.
    const unsigned long shortages_before = memory_shortages_covered();
    try {
        free_closed_deferred();
        QWidget* old = factory.current.data();
        // Cleared before the release, so that a failure further on cannot leave the old dialog as
        // the current one. The old dialog is given up even if the new name turns out to be
        // unknown.
        factory.current = nullptr;
        release(old);

        const bool known = std::find_if(dialog_names.begin(), dialog_names.end(),
                                        [&](const char* n) { return key == n; }) != dialog_names.end();
        // parallelinfos is a listed name but no form is made for it: the call returns false, even
        // with a factory registered.
        if (known && key != "parallelinfos") {
            const auto it = factory.dialog_factories.find(key);
            if (it != factory.dialog_factories.end() && it->second) {
                QWidget* dialog = it->second(Fenster);
                // The dialog is handed over hidden, whatever state its factory left it in; showing
                // it is up to the caller.
                if (dialog) dialog->hide();
                factory.current = dialog;
            }
        }
        if (memory_shortages_covered() != shortages_before) {
            // Made only on the memory reserve: the form is not shown, and the
            // end of the command says why (it marks the shortage).
            QWidget* made = factory.current.data();
            factory.current = nullptr;
            if (!shortage_reserve_held()) hold_shortage_reserve();
            delete made;
            return false;
        }
        return !factory.current.isNull();
    } catch (const std::bad_alloc&) {
        record_current_exception("create_dialog_by_name");
        factory.current = nullptr;
        // Told here: the command goes on without its form.
        take_memory_shortage();
        tell_memory_shortage(drawings_saved(), true, true);
        return false;
    } catch (...) {
        // No exception leaves this function: the user is told which form failed and the caller
        // sees false.
        record_current_exception("create_dialog_by_name");
        factory.current = nullptr;
        show_message("Das Formular \"" + name + "\" konnte nicht angelegt werden.", MessageKind::Error,
                     MessageButtons::Ok);
        return false;
    }
}

// Returns true even when there was no current dialog. A visible one is only put on the waiting
// list.
bool free_current_dialog() {
    QWidget* old = factory.current.data();
    factory.current = nullptr;
    release(old);
    return true;
}

QWidget* current_dialog() { return factory.current.data(); }

// Also deletes dialogs that are still showing, unlike release. It is meant for the end of the main
// window, whose destructor calls it.
void free_all_dialogs() {
    delete factory.current.data();
    factory.current = nullptr;
    for (QPointer<QWidget>& d : factory.deferred) delete d.data();
    factory.deferred.clear();
}

void note_file_opening() {}

}  // namespace zk
