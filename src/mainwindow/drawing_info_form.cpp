/*
 * Shows and edits the drawing's information values, a table of text rows, in a tabbed dialog, and
 * adds two items to the main window's menus. On each show, FormShow copies the stored rows into
 * fields_, passes them through the controls once and keeps the outcome in shown_fields_. OK reads
 * the controls back, and store_fields writes the rows that touched finds different from
 * shown_fields_. The constant tables below tie each control to its row, so a change of control
 * numbers or row order has to be made in them and in the constructor together.
 */
#include "mainwindow/drawing_info_form.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <string_view>
#include <vector>

#include "mainwindow/fenster.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "mainwindow/main_menu.h"
#include "model/edits/edit_scope.h"
#include "model/state/state.h"
#include "platform/codepage.h"

namespace zk {

// The single form, or null while none exists. Its parent widget may delete it, so make_form clears
// this pointer through the destroyed signal.
TProjektdaten* Projektdaten = nullptr;

namespace {

// The captions hold umlauts as UTF-8 bytes, so every literal with one has to pass through here.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Rows of the line edits Edit1..Edit28; -1 for the memos (memo_rows).
constexpr std::array<int, 28> edit_rows = {9,  12, 13, 14, 15, 16, 17, -1, 0,  2,  3,  4,  5,  6,
                                           7,  -1, 19, 21, 22, 23, 24, 25, 26, -1, 35, 38, 41, 44};
// Indexed like memos, not by control number: memos[0] is Edit8 and holds row 18.
constexpr std::array<int, 3> memo_rows = {18, 8, 27};              // Edit8, Edit16, Edit24
// The first two belong to the client and drawer pages, the other four to the change groups;
// store_fields relies on this split with its index 2 + g.
constexpr std::array<int, 6> combo_rows = {1, 20, 36, 39, 42, 45};  // ComboBox1..6
// Each change group takes three consecutive rows, name, salutation and date: the first group has
// 35, 36 and 37, the second 38, 39 and 40.
constexpr std::array<int, 4> change_name_rows = {35, 38, 41, 44};
constexpr std::array<int, 4> change_date_rows = {37, 40, 43, 46};
constexpr int proj_datum_row = 10, proj_datei_name_row = 11, today_row = 34;
// The range includes today_row, so the date that FormShow puts there is replaced when OK resets
// these rows.
constexpr int computed_first = 28, computed_last = 34;

// The date is kept as text, two digits each for day and month and four for the year, whatever the
// system's locale.
std::string today() { return from_qstring(QDate::currentDate().toString("dd.MM.yyyy")); }

// The row is not range-checked; callers pass the row constants above.
std::string value(int row) { return state.document.drawing_info_values[size_t(row)]; }
void set_value(int row, const std::string& v) { set_drawing_info_value(row, v); }

std::string name_of(const char* kind, int number) { return kind + std::to_string(number); }

// A text's lines, whatever ends them ("\r\n", "\n" or "\r").
std::vector<std::string_view> lines_of(std::string_view text) {
    // The views point into the caller's text, which has to outlive the result. Empty text gives
    // one empty line, and a trailing line end adds an empty last line, so "a" and "a\n" stay
    // different.
    std::vector<std::string_view> lines;
    size_t from = 0;
    while (true) {
        const size_t at = text.find_first_of("\r\n", from);
        lines.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) break;
        // A "\r\n" pair counts as one line end: in "a\r\nb" the break is found at 1 and the search
        // goes on at 3, giving "a" and "b". Stepping by 1 would add an empty line between them.
        from = at + (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// Sets both states in full, because the same form is shown again for other values and an edit
// locked last time has to become editable again.
void lock_name(QLineEdit* e, bool locked) {
    e->setEnabled(!locked);
    QFont f = e->font();
    f.setBold(locked);
    e->setFont(f);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, locked ? QColor(192, 192, 192) : QColor(Qt::white));
    e->setPalette(p);
}

}  // namespace

TProjektdaten::TProjektdaten(QWidget* parent) : QDialog(parent) {
    setObjectName("Projektdaten");
    setWindowTitle(q("Zeichnungsinformationen"));
    auto* column = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    column->addWidget(PageControl1);

    // k is the one-based control number. Slots 7, 15 and 23 of edits are not filled here, since
    // Edit8, Edit16 and Edit24 are memos; check edit_rows for -1 before using a pointer from
    // edits.
    const auto make_edit = [this](int k, QWidget* parent_widget) {
        auto* e = new QLineEdit(parent_widget);
        e->setObjectName(QString("Edit%1").arg(k));
        edits[size_t(k - 1)] = e;
        return e;
    };
    const auto make_memo = [this](int index, int k, QWidget* parent_widget) {
        auto* m = new QPlainTextEdit(parent_widget);
        m->setObjectName(QString("Edit%1").arg(k));
        m->setMaximumHeight(60);
        memos[size_t(index)] = m;
        return m;
    };
    const auto make_combo = [this](int k, QWidget* parent_widget) {
        auto* c = new QComboBox(parent_widget);
        c->setObjectName(QString("ComboBox%1").arg(k));
        c->setEditable(true);
        c->addItems({q("Frau"), q("Herr"), q("Firma")});
        combos[size_t(k - 1)] = c;
        return c;
    };
    // The address pages share one layout: name (and salutation), street,
    // place, country, three additions, remark.
    const auto address_page = [&](int first_edit, int combo, const char* name_label) {
        auto* page = new QWidget(PageControl1);
        auto* form = new QFormLayout(page);
        form->addRow(q(name_label), make_edit(first_edit, page));
        if (combo > 0) form->addRow(q("Anrede:"), make_combo(combo, page));
        return std::pair{page, form};
    };

    {  // "Projektdaten:"
        // Combo 0 leaves out the salutation line. The two labels come before the street, in the
        // order of the rows 9 to 12.
        auto [page, form] = address_page(1, 0, "Name:");
        Label11 = new QLabel(page);
        Label11->setObjectName("Label11");
        form->addRow(q("erstellt am:"), Label11);
        Label30 = new QLabel(page);
        Label30->setObjectName("Label30");
        form->addRow(q("Dateiname:"), Label30);
        form->addRow(q("Straße:"), make_edit(2, page));
        form->addRow(q("Ort:"), make_edit(3, page));
        form->addRow(q("Land:"), make_edit(4, page));
        for (int k = 5; k <= 7; ++k) form->addRow(q("Zusatz %1:").arg(k - 4), make_edit(k, page));
        form->addRow(q("Bemerkung:"), make_memo(0, 8, page));
        PageControl1->addTab(page, q("Projektdaten:"));
    }
    // first is the number of the name edit and the rest follow from it: 9 gives Edit10 to Edit12
    // for street, place and country, Edit13 to Edit15 for the additions and the memo Edit16.
    const auto person_page = [&](const char* caption, int first, int combo, int memo_index) {
        auto [page, form] = address_page(first, combo, "Name:");
        form->addRow(q("Straße:"), make_edit(first + 1, page));
        form->addRow(q("Ort:"), make_edit(first + 2, page));
        form->addRow(q("Land:"), make_edit(first + 3, page));
        for (int k = 1; k <= 3; ++k) form->addRow(q("Zusatz %1:").arg(k), make_edit(first + 3 + k, page));
        form->addRow(q("Bemerkung:"), make_memo(memo_index, first + 7, page));
        PageControl1->addTab(page, q(caption));
    };
    person_page("Auftrag vergeben von:", 9, 1, 1);
    person_page("Erstellt von:", 17, 2, 2);
    {  // "Geändert von:"
        auto* page = new QWidget(PageControl1);
        auto* rows = new QVBoxLayout(page);
        const char* const captions[4] = {"1. Änderung", "2. Änderung", "3. Änderung", "4. Änderung"};
        const int date_labels[4] = {39, 43, 47, 49};
        for (int g = 0; g < 4; ++g) {
            auto* box = new QGroupBox(q(captions[g]), page);
            box->setObjectName(QString("GroupBox%1").arg(g + 1));
            auto* form = new QFormLayout(box);
            form->addRow(q("Name:"), make_edit(25 + g, box));
            form->addRow(q("Anrede:"), make_combo(3 + g, box));
            // The date is a label because the user does not enter it; store_fields sets it when a
            // name is accepted.
            auto* date = new QLabel(box);
            date->setObjectName(QString("Label%1").arg(date_labels[g]));
            form->addRow(q("Datum:"), date);
            change_dates[size_t(g)] = date;
            change_groups[size_t(g)] = box;
            rows->addWidget(box);
        }
        rows->addStretch(1);
        PageControl1->addTab(page, q("Geändert von:"));
    }

    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    buttons->addStretch(1);
    const auto button = [this, buttons](const char* name, const char* caption) {
        auto* b = new QPushButton(q(caption), this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* ok = button("Button1", "&OK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(button("Button2", "A&bbrechen"), &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(button("Button3", "Hilfe"), &QPushButton::clicked, this, [this] { Button3Click(); });

    // Filling an empty combo box selects its first item, so the remembered salutation starts as
    // "Frau".
    for (size_t i = 0; i < last_salutations_.size(); ++i) last_salutations_[i] = from_qstring(combos[i]->currentText());
    // A memo keeps its lines as the file stores them, "\r\n" between.
    for (size_t k = 0; k < edit_rows.size(); ++k)
        if (edit_rows[k] >= 0) binding_.text(name_of("Edit", int(k) + 1).c_str(), fields_[size_t(edit_rows[k])]);
    for (size_t i = 0; i < memos.size(); ++i)
        binding_.memo(memos[i]->objectName().toUtf8().constData(), fields_[size_t(memo_rows[i])]);
    for (size_t i = 0; i < combos.size(); ++i)
        binding_.combo_text(name_of("ComboBox", int(i) + 1).c_str(), fields_[size_t(combo_rows[i])]);
    binding_.label("Label11", fields_[proj_datum_row]).label("Label30", fields_[proj_datei_name_row]);
    for (size_t g = 0; g < change_dates.size(); ++g)
        binding_.label(change_dates[g]->objectName().toUtf8().constData(), fields_[size_t(change_date_rows[g])]);
}

// The form object is reused between openings, so the values are reloaded on each show, before the
// base class handles the event.
void TProjektdaten::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TProjektdaten::FormShow() {
    fields_ = state.document.drawing_info_values;
    // The salutations of client and drawer keep their last text while none is stored.
    for (size_t i = 0; i < 2; ++i)
        if (fields_[size_t(combo_rows[i])].empty()) fields_[size_t(combo_rows[i])] = last_salutations_[i];
    binding_.copy_in();
    // What the controls give back untouched (a memo's line ends, a
    // salutation's case) is what counts as shown: OK without a touch then
    // finds nothing changed.
    binding_.copy_out();
    shown_fields_ = fields_;
    // Written straight to the drawing's values, outside any EditScope, and after shown_fields_ was
    // taken; touched ignores this row, so it does not count as a user's change.
    set_value(today_row, today());

    // The change history: a stored name is locked, and each group shows only
    // once the one before it has a name.
    bool visible = true;
    // With names stored in the first two groups, those are locked, the third is shown empty and
    // editable, and the fourth stays hidden.
    for (size_t g = 0; g < 4; ++g) {
        change_groups[g]->setVisible(visible);
        const bool filled = !fields_[size_t(change_name_rows[g])].empty();
        if (visible) lock_name(edits[size_t(24 + g)], filled);
        visible = visible && filled;
    }
    lock_name(edits[16], !fields_[size_t(edit_rows[16])].empty());  // Edit17, the drawer's name
}

// copy_out has to come first, since touched compares fields_ with what was shown and would
// otherwise miss the user's input.
void TProjektdaten::Button1Click() {
    binding_.copy_out();
    // What the user changed of what the form showed is an edit of the
    // drawing; the computed rows only name themselves.
    bool changed = false;
    for (int row = 0; row < int(fields_.size()); ++row) changed = changed || touched(row);
    if (changed) {
        // Texts naming the variables show the new values: the scope redraws.
        EditScope scope(EditKind::no_step);
        store_fields();
    } else {
        for (int row = computed_first; row <= computed_last; ++row) set_value(row, drawing_info_cell(row, 0));
    }
    accept();
}

bool TProjektdaten::touched(int row) const {
    // The computed rows only name themselves.
    if (row >= computed_first && row <= computed_last) return false;
    // Comparing lines instead of raw text keeps a difference in line ends alone from counting as a
    // change.
    return lines_of(fields_[size_t(row)]) != lines_of(shown_fields_[size_t(row)]);
}

void TProjektdaten::store_fields() {
    // Only what the user changed: an untouched row keeps its stored text as
    // it was, line ends, empty salutation and all.
    for (size_t k = 0; k < edits.size(); ++k) {
        const int row = edit_rows[k];
        // Rows above 27 are the change names 35, 38, 41 and 44; they are left to the last loop,
        // which stores them only together with a date.
        if (row < 0 || row > 27 || !touched(row)) continue;
        set_value(row, fields_[size_t(row)]);
    }
    for (int row : memo_rows)
        if (touched(row)) set_value(row, fields_[size_t(row)]);
    // A salutation the user changes is also remembered for drawings that have none. One that
    // FormShow merely offered counts as untouched, so the stored row stays empty.
    for (size_t i = 0; i < 2; ++i) {
        if (!touched(combo_rows[i])) continue;
        set_value(combo_rows[i], fields_[size_t(combo_rows[i])]);
        last_salutations_[i] = fields_[size_t(combo_rows[i])];
    }
    for (int row = computed_first; row <= computed_last; ++row) set_value(row, drawing_info_cell(row, 0));
    for (size_t g = 0; g < 4; ++g) {
        const std::string& name = fields_[size_t(change_name_rows[g])];
        // A name is taken only if it is new, not empty and its group has no date yet, and it gets
        // today's date with it. A name typed into the second group fills rows 38 and 40.
        if (touched(change_name_rows[g]) && !name.empty() && value(change_date_rows[g]).empty()) {
            set_value(change_name_rows[g], name);
            set_value(change_date_rows[g], today());
        }
        if (touched(combo_rows[2 + g])) set_value(combo_rows[2 + g], fields_[size_t(combo_rows[2 + g])]);
    }
}

// Writes nothing back; what was typed stays in the controls until the next FormShow overwrites it.
void TProjektdaten::Button2Click() { reject(); }

void TProjektdaten::Button3Click() { show_help_topic(524); }

// ---- the main window's side

namespace {

const std::array info_rows = {
    MenuCommand{"Datei1", "Projektdatenbearbeiten1", "Zeichnungsin&formationen...", "Ctrl+I",
                &Projektdatenbearbeiten1Click, 524, true},
    MenuCommand{"Anzeige1", "Projektdaten1", "&Platzhalter", "", &Projektdaten1Click, 10711},
};

TProjektdaten* make_form(QWidget* parent) {
    // Deleting the old form fires its destroyed handler at once, which nulls the pointer before
    // the new form is assigned.
    delete Projektdaten;
    Projektdaten = new TProjektdaten(parent);
    QObject::connect(Projektdaten, &QObject::destroyed, [] { Projektdaten = nullptr; });
    return Projektdaten;
}

}  // namespace

void install_drawing_info_form(TFenster& window) {
    register_startup_window("TProjektdaten", [](QWidget* parent) -> QWidget* { return make_form(parent); });
    add_menu_commands(window, info_rows);
    // The form's item belongs above the recent files of the "Datei" menu.
    QAction* recent_start = window.action("N2");
    QAction* item = window.action("Projektdatenbearbeiten1");
    if (window.Datei1 && recent_start && item) {
        const QList<QAction*> items = window.Datei1->actions();
        const qsizetype at = items.indexOf(item);
        // The separator directly before the item moves with it and is inserted first, giving
        // separator, item, N2. The test at > 0 also covers an item that is not in the menu, where
        // indexOf gives -1.
        if (at > 0 && items[at - 1]->isSeparator()) {
            window.Datei1->removeAction(items[at - 1]);
            window.Datei1->insertAction(recent_start, items[at - 1]);
        }
        window.Datei1->removeAction(item);
        window.Datei1->insertAction(recent_start, item);
    }
}

void uninstall_drawing_info_form() {
    delete Projektdaten;
    Projektdaten = nullptr;
}

void Projektdatenbearbeiten1Click(TFenster& window) {
    if (!Projektdaten) make_form(&window);
    Projektdaten->exec();
}

void Projektdaten1Click(TFenster& window) {
    // The check mark is the inverse of the flag: going from 1 to 0 stops resolving the
    // placeholders and checks the item. The drawing is redrawn even if the menu item is not found.
    state.display.resolve_placeholders = state.display.resolve_placeholders ? 0 : 1;
    window.Figurzeichnen();
    if (QAction* a = window.action("Projektdaten1")) {
        a->setCheckable(true);
        a->setChecked(!state.display.resolve_placeholders);
    }
}

}  // namespace zk
