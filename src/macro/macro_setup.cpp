// The macro language's part of the main window: the point tool of tool
// state 39, the editor and the input window made with the windows of the
// start-up, the macro menus, and the macro bar with "Makro läuft...", its
// abort button and the hint panel.

#include <array>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "macro/macro_dialogs.h"
#include "macro/macro_editor.h"
#include "macro/macro_menus.h"
#include "macro/macro_point_tool.h"
#include "macro/macro_runner.h"
#include "mainwindow/fenster.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_families.h"
#include "model/state/tool_numbers.h"
#include "tools/coordinate_entry/coordinate_replay.h"

namespace zk {

namespace {

QFrame* panel(QWidget* parent, const char* name) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    auto* l = new QHBoxLayout(f);
    l->setContentsMargins(6, 1, 6, 1);
    l->setSpacing(6);
    return f;
}

void make_macro_bar(TFenster& window) {
    // Among the tool bars of the second line, shown instead of them while a
    // macro runs.
    QWidget* host = window.findChild<QWidget*>("Werkzeugpanels");
    auto* bar = new QWidget(host ? host : static_cast<QWidget*>(&window));
    bar->setObjectName("Makro1panel");
    auto* bar_layout = new QHBoxLayout(bar);
    bar_layout->setContentsMargins(2, 1, 2, 1);
    if (host && host->layout()) host->layout()->addWidget(bar);
    bar->hide();

    QFrame* running = panel(bar, "Makropanel");
    running->layout()->addWidget(new QLabel(QStringLiteral("Makro läuft..."), running));
    auto* abort = new QPushButton(QStringLiteral("Abbrechen"), running);
    abort->setObjectName("MakroAbbruchbutton");
    abort->setToolTip(QStringLiteral("Makro ausführung abbrechen"));
    running->layout()->addWidget(abort);
    QObject::connect(abort, &QPushButton::clicked, abort, [] { macro_abort(); });
    bar_layout->addWidget(running);

    QFrame* hint = panel(bar, "Hintpanel");
    auto* label = new QLabel(hint);
    label->setObjectName("Label1");
    hint->layout()->addWidget(label);
    hint->hide();
    bar_layout->addWidget(hint);
    bar_layout->addStretch(1);

    macro_panels.Makro1panel = bar;
    macro_panels.Makropanel = running;
    macro_panels.MakroAbbruchbutton = abort;
    macro_panels.Hintpanel = hint;
    macro_panels.Label1 = label;
}

// The macro editor's popup over its source: the clipboard operations of
// the source field (the editor enables them as the marking and the
// clipboard allow).
template <void (QPlainTextEdit::*operation)()>
void on_source(TFenster&) {
    if (Makroeditor && Makroeditor->Quelltext) (Makroeditor->Quelltext->*operation)();
}

const std::array source_popup_rows{
    MenuCommand{"Quelltextmenu", "QuelltextAusschneiden1", "&Ausschneiden", "", &on_source<&QPlainTextEdit::cut>, 19999},
    MenuCommand{"Quelltextmenu", "QuelltextKopieren1", "&Kopieren", "", &on_source<&QPlainTextEdit::copy>, 19999},
    MenuCommand{"Quelltextmenu", "QuelltextEinfgen1", "&Einfügen", "", &on_source<&QPlainTextEdit::paste>, 19999},
};

// A point request takes a typed point as a click: OK hands it to the run
// with button 1 (the panel's "Abbrechen" ends the request with button 2).
void register_point_request_entry() {
    CoordEntryRow row;
    row.groups = {EntryGroup{EntryField::point, true, "1.) Punkt setzen"}, EntryGroup{EntryField::point, false, ""},
                  EntryGroup{EntryField::point, false, ""}};
    row.press_phases = phase_bit(1);
    row.move_phases = phase_bit(1);
    register_coord_entry(tool_macro_point, tool_macro_point, std::move(row));
}

}  // namespace

void install_macros(TFenster& window) {
    register_tool_family(ToolFamilyId::macro, &macro_point_family());
    register_point_request_entry();
    register_input_window();
    register_macro_editor();
    install_macro_menus(window);
    make_macro_bar(window);
    add_menu_commands(window, source_popup_rows);
    dispatch_hooks.end_macro_run = [] { return macro_runner().end_for_close(); };
}

void uninstall_macros() {
    // A run still going on or waiting ends with the window.
    dispatch_hooks.end_macro_run = nullptr;
    macro_runner().end_now();
    uninstall_macro_menus();
    register_tool_family(ToolFamilyId::macro, nullptr);
    macro_panels = MacroPanels{};
}

}  // namespace zk
