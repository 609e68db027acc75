// Every dialog with fields copies them through its DialogBinding: each
// dialog of the program is made on the started window and every input
// control in it must be bound, apart from the controls named below (tools
// of the dialog rather than fields of a variable). The file dialog with the
// preview panel has only Qt's own fields.

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../mainwindow/main_window_fixture.h"
#include "exchange/import_scale_dialog.h"
#include "mainwindow/colour_swatch.h"
#include "pictures/bitmap_status.h"
#include "tools/styles/hatch_dialog.h"
#include "mainwindow/dialog_binding.h"
#include "mainwindow/drawing_info_form.h"
#include "mainwindow/drawing_options.h"
#include "mainwindow/named_views.h"
#include "mainwindow/load_abort_dialog.h"
#include "macro/macro_dialogs.h"
#include "selection/duplicate_removal_dialog.h"
#include "selection/group_choice_dialog.h"
#include "selection/multiple_copies_dialogs.h"
#include "selection/object_info/object_info.h"
#include "selection/replace_properties_dialog.h"
#include "selection/small_dialogs.h"
#include "selection/text_properties_dialog.h"
#include "symbols/bill_of_materials.h"
#include "symbols/symbol_converter.h"
#include "tools/common/freehand_dialog.h"
#include "tools/common/number_input_dialog.h"
#include "tools/dimension/dimension_dialog.h"
#include "tools/styles/hatch_dialog.h"
#include "tools/styles/line_style_form.h"
#include "tools/styles/texture_dialog.h"
#include "tools/text/text_editor.h"

namespace zk {
namespace {

using test::MainWindowTest;

struct DialogCase {
    const char* name;
    std::function<QWidget*(QWidget* parent)> make;
    // Input controls that are no field: they act at once (formatting the
    // text, a toggle of the view) and are not copied from a variable.
    std::set<std::string> not_fields;
    bool has_fields = true;
};

// The input controls of a dialog: the line edits outside other controls,
// buttons that hold a state, lists, boxes and colour fields.
std::vector<QWidget*> input_controls(QWidget* dialog) {
    std::vector<QWidget*> found;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // The line edit inside an editable combo box or a spin box is
            // part of that control.
            if (qobject_cast<QComboBox*>(e->parentWidget()) || qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
                continue;
            found.push_back(w);
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QComboBox*>(w) ||
                   qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QListWidget*>(w) ||
                   qobject_cast<QPlainTextEdit*>(w) || dynamic_cast<TColourSwatch*>(w)) {
            found.push_back(w);
        }
    }
    return found;
}

// A run-time macro dialog with a control of every kind.
MacroDialog every_macro_control() {
    using Kind = MacroDialogControl::Kind;
    MacroDialog d;
    d.caption = "Makro";
    d.width = 300;
    d.height = 200;
    int top = 0;
    for (Kind kind : {Kind::label, Kind::button, Kind::help_button, Kind::radio_button, Kind::radio_button,
                      Kind::check_box, Kind::edit, Kind::spin_edit, Kind::combo_box, Kind::image}) {
        MacroDialogControl c;
        c.kind = kind;
        c.number = kind == Kind::radio_button && top > 0 && d.controls.back().kind == kind ? 2 : 1;
        c.text = "Feld";
        c.top = top += 20;
        c.width = 80;
        c.height = 20;
        c.maximum = 10;
        c.entries = {"eins", "zwei"};
        d.controls.push_back(c);
    }
    return d;
}

std::vector<DialogCase> dialog_cases() {
    return {
        {"TProjektdaten", [](QWidget* p) { return new TProjektdaten(p); }, {}},
        {"TEingabefenster", [](QWidget* p) { return new TEingabefenster(p); }, {}},
        {"Tfreihand_form", [](QWidget* p) { return new Tfreihand_form(p); }, {}},
        {"TVermassung", [](QWidget* p) { return new TVermassung(p); }, {}},
        // The editor's font, size, display size and placeholder controls
        // format the text being written; the text itself is handed over
        // line by line.
        {"TfTextEditor", [](QWidget* p) { return new TfTextEditor(p); },
         {"FontName", "FontSize", "Darstellungsgroesse", "NormalerText", "Platzhalter", "PlatzhalterListe"}},
        {"TDuplikate", [](QWidget* p) { return new TDuplikate(p); }, {}},
        {"TTextEigenschaften", [](QWidget* p) { return new TTextEigenschaften(p); }, {}},
        {"Tgruppenauswahl", [](QWidget* p) { return new Tgruppenauswahl(p); }, {}},
        {"TEigenschaftendialog", [](QWidget* p) { return new TEigenschaftendialog(p); }, {}},
        {"TLineardialog", [](QWidget* p) { return new TLineardialog(p); }, {}},
        {"Tmatrixdialog", [](QWidget* p) { return new Tmatrixdialog(p); }, {}},
        {"Tzirkulardialog", [](QWidget* p) { return new Tzirkulardialog(p); }, {}},
        {"TLinieninformation", [](QWidget* p) { return new TLinieninformation(p, false); }, {}},
        {"TLinieninformation (Hilfslinie)", [](QWidget* p) { return new TLinieninformation(p, true); }, {}},
        {"TBogeninformation", [](QWidget* p) { return new TBogeninformation(p); }, {}},
        {"TBezierinformation", [](QWidget* p) { return new TBezierinformation(p); }, {}},
        {"TPolygoninformation", [](QWidget* p) { return new TPolygoninformation(p); }, {}},
        {"TGruppeninformation", [](QWidget* p) { return new TGruppeninformation(p); }, {}},
        {"TBitmapinformation", [](QWidget* p) { return new TBitmapinformation(p, false); }, {}},
        {"TBitmapinformation (Metafile)", [](QWidget* p) { return new TBitmapinformation(p, true); }, {}},
        {"TVerlaufinformation", [](QWidget* p) { return new TVerlaufinformation(p); }, {}},
        {"Tschraffur_name", [](QWidget* p) { return new Tschraffur_name(p); }, {}},
        {"TSymbolinfo", [](QWidget* p) { return new TSymbolinfo(p); }, {}},
        {"TDateneingabe", [](QWidget* p) { return new TDateneingabe(p); }, {}},
        {"TProjektoptionen", [](QWidget* p) { return new TProjektoptionen(p); }, {}},
        {"TStifte", [](QWidget* p) { return new TStifte(p); }, {}},
        {"TProjektmanager", [](QWidget* p) { return new TProjektmanager(p); }, {}},
        // The diagnostics window fills its list and log itself, and
        // "Automatische Aktualisierung" switches the refresh timer at once:
        // no variable stands behind them.
        {"Tsysdebugger", [](QWidget* p) { return new Tsysdebugger(p); }, {"Objektliste", "Protokoll", "CheckBox3"}},
        // Buttons only.
        {"TLadenabbruch", [](QWidget* p) { return new TLadenabbruch(p); }, {}, false},
        // The progress window of the raster commands: a bar, a count, buttons.
        {"TBitmapstatus", [](QWidget* p) { return new TBitmapstatus(p); }, {}, false},
        {"TMakrodialog", [](QWidget* p) { return new TMakrodialog(every_macro_control(), p); }, {}},
        // The pattern list picks which pattern the fields show.
        {"Tschraffur_dlg", [](QWidget* p) { return new Tschraffur_dlg(p); }, {"bezeichnung_combo"}},
        {"Tmaseingabe", [](QWidget* p) { return new Tmaseingabe(p); }, {}},
        {"TGruppendialog", [](QWidget* p) { return new TGruppendialog(p); }, {}},
        {"Tinfo", [](QWidget* p) { return new Tinfo(p); }, {}},
        // The sizes in reality and on the sheet are worked out from the factor
        // and the scale and only shown.
        {"TSymbolkonverterdialog", [](QWidget* p) { return new TSymbolkonverterdialog(p); }, {}},
        // The style list picks which style the lengths show.
        {"Tlinien_form", [](QWidget* p) { return new Tlinien_form(p); }, {"namen"}},
        // The picture list picks a texture by its picture: no text stands for it.
        {"TTexturendialog", [](QWidget* p) { return new TTexturendialog(p); }, {"texturListBox"}},
        {"Timportformat", [](QWidget* p) { return new Timportformat(p); }, {"RealWidth", "RealHeight", "Edit3", "Edit4"}},
    };
}

TEST_F(MainWindowTest, EveryDialogCopiesEveryFieldThroughItsBinding) {
    ASSERT_NE(start(), nullptr);
    for (const DialogCase& c : dialog_cases()) {
        std::unique_ptr<QWidget> dialog(c.make(window.get()));
        std::set<std::string> unbound, bound;
        for (QWidget* w : input_controls(dialog.get())) {
            const std::string name = w->objectName().toStdString();
            (DialogBinding::is_bound(w) ? bound : unbound).insert(name.empty() ? "(unnamed)" : name);
        }
        for (const std::string& name : unbound)
            EXPECT_TRUE(c.not_fields.count(name)) << c.name << ": " << name << " is not bound";
        for (const std::string& name : c.not_fields)
            EXPECT_TRUE(unbound.count(name)) << c.name << ": " << name << " is bound now or gone: take it off the list";
        EXPECT_EQ(!bound.empty(), c.has_fields) << c.name;
    }
}

}  // namespace
}  // namespace zk
