/*
 * Builds four Qt dialogs in code: a one-line text input, its variant that groups the selection
 * under a typed name, an about box and a modeless diagnostics window. Values travel between
 * widgets and variables through bindings, where copy_in fills the widgets and copy_out takes the
 * input back. The input dialogs leave their text in state.tool.measure_text, from which the
 * grouping takes the name. The diagnostics window lists the object store anew when shown, when
 * activated and, if switched on, at each tick of the main window's Debugtimer.
 * install_small_dialogs registers the factories and connects that timer; uninstall_small_dialogs
 * deletes the diagnostics window.
 */
#include "selection/small_dialogs.h"

#include <algorithm>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "mainwindow/dialog_binding.h"
#include "mainwindow/fenster.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "mainwindow/layer_tables.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/edit_scope.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/diagnostics.h"
#include "platform/message.h"
#include "render/overlays.h"
#include "tools/snapping/snap_engine.h"

namespace zk {

// Null while no diagnostics window exists. The timer handler tests it at each tick, so it must not
// outlive the window it points to.
Tsysdebugger* sysdebugger = nullptr;

namespace {

// The captions hold umlauts as UTF-8, so they are converted explicitly.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The parent owns the button and deletes it with the dialog.
QPushButton* push(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(q(caption), parent);
    b->setObjectName(name);
    return b;
}

const char* const product_name = "Zelkora";
const char* const version_text = "Version 2.0";
const char* const build_text = "Build 2026.12";
const char* const legal_notice_1 = "Zelkora – Zeichnen und Planen in 2D.";
const char* const legal_notice_2 =
    "Dieses Programm wird ohne jede Gewähr geliefert. Die Nutzung geschieht auf eigene Verantwortung.";

}  // namespace

// ---- one-line input and grouping

Tmaseingabe::Tmaseingabe(QWidget* parent) : QDialog(parent) {
    setObjectName("maseingabe");
    auto* column = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setFont(QFont("Arial"));
    column->addWidget(Label1);
    column->addWidget(Edit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKButton = push(this, "OKButton", "OK");
    OKButton->setDefault(true);
    CancelButton = push(this, "CancelButton", "Abbrechen");
    HelpButton = push(this, "HelpButton", "&Hilfe");
    for (QPushButton* b : {OKButton, CancelButton, HelpButton}) buttons->addWidget(b);
    column->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, [this] { accept(); });
    // Clears the text before closing, so after Abbrechen measure_text is empty whatever it held
    // before.
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        state.tool.measure_text.clear();
        reject();
    });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpClick(); });
    // Ties the field to measure_text under its object name; OKClick writes the typed text back
    // through this binding.
    binding_.text("Edit1", state.tool.measure_text);
}

void Tmaseingabe::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    toolboxcursor();
}

// Every way of confirming (OK, Enter) takes the input.
void Tmaseingabe::accept() {
    // The input is taken before QDialog::accept closes the dialog, so whoever waits for the result
    // already finds it in measure_text.
    OKClick();
    QDialog::accept();
}

// QDialog's accept and reject both end in done, so the call after it is made on confirming and on
// cancelling alike.
void Tmaseingabe::done(int result) {
    QDialog::done(result);
    set_surface_moves_resting(true);
}

void Tmaseingabe::OKClick() { binding_.copy_out(); }

void Tmaseingabe::HelpClick() { show_help_topic(9958); }

TGruppendialog::TGruppendialog(QWidget* parent) : Tmaseingabe(parent) {
    setObjectName("gruppendialog");
    setWindowTitle(q("Gruppieren von Objekten"));
    // The base constructor has already built the widgets, so from here on texts and one connection
    // are replaced.
    Label1->setText(q("In das  untenstehende Eingabefeld können  Sie  einen  Namen für die zu erzeugende Gruppe "
                      "eingeben, über den Sie die Gruppe später selektieren können."));
    OKButton->setText(q("&OK"));
    HelpButton->setText(q("Hilfe"));
    // Abbrechen leaves measure_text alone here.
    disconnect(CancelButton, nullptr, this, nullptr);
    // The inherited handler has to be disconnected first: with both connected, one click would run
    // both, and the text would still be cleared.
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

void TGruppendialog::showEvent(QShowEvent* event) {
    Edit1->setFocus();
    Tmaseingabe::showEvent(event);
}

// The order matters. The base call fills measure_text, the name must stand in next_group_name
// before the grouping command runs, and the selection is dropped after the command, which works on
// it. The redraw comes last and so shows the final state; it is skipped without a main window.
void TGruppendialog::OKClick() {
    Tmaseingabe::OKClick();
    state.attributes.next_group_name = state.tool.measure_text;
    group_selection_command();
    deselect_all();
    erase_selection_frame();
    if (Fenster) Fenster->Figurzeichnen();
}

void TGruppendialog::HelpClick() {
    Tmaseingabe::HelpClick();
    show_help_topic(10211);
}

// ---- about box

Tinfo::Tinfo(QWidget* parent) : QDialog(parent) {
    setObjectName("info");
    setWindowTitle(q("Info"));
    setStyleSheet("QDialog { background: white; }");
    auto* column = new QVBoxLayout(this);
    auto* product = new QLabel(q(product_name), this);
    product->setObjectName("ProductName");
    QFont big = product->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    product->setFont(big);
    version_label = new QLabel(this);
    version_label->setObjectName("Version");
    auto* build = new QLabel(q(build_text), this);
    build->setObjectName("Build");
    auto* notice = new QPlainTextEdit(this);
    notice->setObjectName("Memo1");
    notice->setReadOnly(true);
    auto* status = new QLabel(q(product_name) + " " + q(version_text), this);
    status->setObjectName("StatusBar1");
    column->addWidget(product);
    column->addWidget(version_label);
    column->addWidget(build);
    column->addWidget(notice);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = push(this, "OKButton", "&OK");
    ok->setDefault(true);
    QPushButton* help = push(this, "HelpButton", "&Hilfe");
    buttons->addWidget(ok);
    buttons->addWidget(help);
    column->addLayout(buttons);
    column->addWidget(status);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(help, &QPushButton::clicked, this, [] { show_help_topic(10904); });
    version_ = version_text;
    // The two notices become separate lines of one text. Both members must be filled before
    // copy_in below carries them into the widgets.
    notice_ = std::string(legal_notice_1) + "\r\n" + legal_notice_2;
    binding_.label("Version", version_).memo("Memo1", notice_);
    binding_.copy_in();
}

// Filled again at each showing, so the label and the memo start from the stored texts.
void Tinfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    binding_.copy_in();
}

// ---- diagnostics window

DiagnosticsListing diagnostics_lines() {
    // Builds one line per object: position, kind, step, previous step, then the flags and the line
    // style. Object 7 of kind 3 with step 5 and previous step 0, selected, displayable and of line
    // style 1, with no other flag set, gives "7    3    5    0     *B ST 1".
    DiagnosticsListing out;
    int depth = 0;
    // A negative count would turn into a huge size_t, so it is raised to 0 first; the loop then
    // does not run either.
    out.lines.reserve(size_t(std::max(0, store.object_count)));
    for (int32_t p = 1; p <= store.object_count; ++p) {
        const TObjectKind kind = get_object_kind(p);
        // The depth changes before the line is built, so a group start is tested for picking with
        // the depth inside its group and a group end with the depth outside. Start, object, end at
        // positions 1 to 3 give depths 1, 1, 0.
        if (kind == kind_group_start) ++depth;
        if (kind == kind_group_end) --depth;
        std::string line = std::to_string(p) + "    " + std::to_string(int(kind)) + "    " +
                           std::to_string(int(get_object_step(p))) + "    " +
                           std::to_string(int(get_object_prev_step(p))) + "     ";
        if (is_object_selected(p)) line += "*";
        if (get_object_mark(p)) line += "+";
        if (is_object_displayable(p)) line += "B";
        if (is_object_snappable(p)) line += "F";
        if (is_object_pickable(p, depth)) line += "S";
        if (p == state.selection.first_picked_pos) line += " S1";
        if (p == state.selection.second_picked_pos) line += " S2";
        line += " ST " + std::to_string(int(get_object_line_style(p)));
        out.lines.push_back(std::move(line));
    }
    // What remains after the last object: 0 when starts and ends balance, positive when ends are
    // lacking, negative when there are too many.
    out.group_depth = depth;
    return out;
}

Tsysdebugger::Tsysdebugger(QWidget* parent) : QDialog(parent) {
    setObjectName("sysdebugger");
    setWindowTitle(q("Systemkern-Debugger"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Not modal and kept on top, so the drawing can be worked on while the window shows its state.
    setModal(false);
    auto* row = new QHBoxLayout(this);
    Objektliste = new QListWidget(this);
    Objektliste->setObjectName("Objektliste");
    Objektliste->setMinimumWidth(260);
    row->addWidget(Objektliste);
    auto* column = new QVBoxLayout;
    row->addLayout(column);
    auto* values = new QGridLayout;
    // Adds a row of caption and value and returns the value label, whose text refresh sets later.
    const auto value_label = [this, values](const char* name, const char* caption, int r) {
        values->addWidget(new QLabel(q(caption), this), r, 0);
        auto* l = new QLabel(this);
        l->setObjectName(name);
        values->addWidget(l, r, 1);
        return l;
    };
    Label1 = value_label("Label1", "Aktueller Schritt:", 0);
    Label2 = value_label("Label2", "Neuester Schritt:", 1);
    Label3 = value_label("Label3", "Gruppentiefe:", 2);
    column->addLayout(values);
    auto* scale_row = new QHBoxLayout;
    scale_row->addWidget(new QLabel(q("Maßstab:"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    scale_row->addWidget(Edit1);
    QPushButton* change = push(this, "Button1", "Ändern");
    scale_row->addWidget(change);
    column->addLayout(scale_row);
    QPushButton* at_scale = push(this, "Button2", "Alle Ebenen mit Zeichnungsmasstab");
    QPushButton* visible = push(this, "Button3", "Alle Ebenen und Unterebenen sichtbar");
    column->addWidget(at_scale);
    column->addWidget(visible);
    CheckBox1 = new QCheckBox(q("Laden im Fehlerfall abbrechen"), this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox2 = new QCheckBox(q("Zeitmessung aktiv"), this);
    CheckBox2->setObjectName("CheckBox2");
    CheckBox3 = new QCheckBox(q("Automatische Aktualisierung"), this);
    CheckBox3->setObjectName("CheckBox3");
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3}) column->addWidget(c);
    column->addWidget(new QLabel(q("Diagnoseprotokoll:"), this));
    Protokoll = new QPlainTextEdit(this);
    Protokoll->setObjectName("Protokoll");
    Protokoll->setReadOnly(true);
    column->addWidget(Protokoll, 1);
    connect(change, &QPushButton::clicked, this, [this] { ChangeClick(); });
    connect(at_scale, &QPushButton::clicked, this, [this] { AllLayersAtScaleClick(); });
    connect(visible, &QPushButton::clicked, this, [this] { AllVisibleClick(); });
    // The clicked signal comes from the user's click, not from setChecked. The switch takes effect
    // at once by starting or stopping the main window's timer.
    connect(CheckBox3, &QCheckBox::clicked, this, [](bool on) {
        if (!Fenster) return;
        if (on)
            Fenster->Debugtimer->start();
        else
            Fenster->Debugtimer->stop();
    });
    // The scale has a binding of its own, apart from the switches. Clicking a switch or hiding the
    // window copies out the switches alone, so a half-typed scale stays in the field until Button1
    // is pressed.
    scale_binding_.number("Edit1", scale_);
    switches_.check("CheckBox1", state.ops.stop_reading_at_damage);
    switches_.check("CheckBox2", state.display.show_render_time);
    // The window stays open beside the drawing: a switch counts from its click.
    for (QCheckBox* c : {CheckBox1, CheckBox2})
        connect(c, &QCheckBox::clicked, this, [this] { switches_.copy_out(); });
}

// Rebuilds the whole list from the store, so positions shown before may belong to other objects
// afterwards.
void Tsysdebugger::refresh() {
    const DiagnosticsListing listing = diagnostics_lines();
    Objektliste->clear();
    for (const std::string& line : listing.lines) Objektliste->addItem(to_qstring(line));
    Label1->setText(QString::number(store.undo_step_current));
    Label2->setText(QString::number(store.undo_step_newest));
    Label3->setText(QString::number(listing.group_depth));
    QStringList log;
    for (const DiagnosticEntry& e : diagnostic_entries()) log << to_qstring(e.where + ": " + e.what);
    // Setting the text would reset the scroll position and the text selection, so the log is
    // replaced only when it has changed. Otherwise each timer tick would throw the reader back.
    if (Protokoll->toPlainText() != log.join('\n')) Protokoll->setPlainText(log.join('\n'));
}

bool Tsysdebugger::event(QEvent* e) {
    // Coming back to the window brings the list up to date even with the automatic refresh
    // switched off.
    if (e->type() == QEvent::WindowActivate) refresh();
    return QDialog::event(e);
}

void Tsysdebugger::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // hideEvent stops the timer but leaves the check box as it is, so a window shown again resumes
    // its automatic refresh here.
    if (Fenster && CheckBox3->isChecked()) Fenster->Debugtimer->start();
    // scale_ is a working copy and must be read from the drawing before copy_in puts it into the
    // field; an edit left unconfirmed earlier is thereby discarded.
    scale_ = state.sheet.drawing_scale;
    scale_binding_.copy_in();
    switches_.copy_in();
    refresh();
}

void Tsysdebugger::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A hidden window needs no ticks, so the timer stops whatever the check box says.
    if (Fenster) Fenster->Debugtimer->stop();
    switches_.copy_out();
}

void Tsysdebugger::ChangeClick() {
    // Text that is no number ends here with a message, and the drawing keeps its scale.
    if (!scale_binding_.copy_out()) {
        std::string text = "'";
        text.append(from_qstring(Edit1->text())).append("' ist kein gültiger Gleitkommawert.");
        show_message(text, MessageKind::Error, MessageButtons::Ok);
        return;
    }
    // Confirming the same value opens no edit: with a scale of 100, entering 100 again only
    // refreshes the layer lists.
    if (scale_ != state.sheet.drawing_scale) {
        // The scale belongs to the drawing: changed, it is to be saved and undone.
        EditScope changed(EditKind::new_objects, false, Tables::kept);
        state.sheet.drawing_scale = scale_;
    }
    // The scale label shows the scale the current layer draws in.
    refresh_layer_lists();
}

void Tsysdebugger::AllLayersAtScaleClick() {
    // A layer scale of 0 means that the layer draws at the drawing's own scale. The edit is opened
    // only if some entry differs: 0, 50, 0 becomes 0, 0, 0 within one edit, and a second click
    // then opens none.
    if (std::any_of(state.layers.layer_scales.begin(), state.layers.layer_scales.end(), [](double s) { return s != 0; })) {
        EditScope changed(EditKind::new_objects, false, Tables::kept);
        for (double& s : state.layers.layer_scales) s = 0;
    }
    refresh_layer_lists();
}

void Tsysdebugger::AllVisibleClick() {
    EditScope changed(EditKind::no_step, false);
    // Layers and sub-layers are numbered from 1, so element 0 of the arrays is left untouched.
    for (int l = 1; l <= layer_count; ++l) {
        state.layers.layer_visible[size_t(l)] = 1;
        for (int s = 1; s <= sub_layer_count; ++s) state.layers.sub_layer_visible[size_t(l)][size_t(s)] = 1;
    }
}

// ---- the main window's side

void install_small_dialogs(TFenster& window) {
    register_dialog_factory("gruppendialog", [](QWidget* parent) { return new TGruppendialog(parent); });
    register_dialog_factory("info", [](QWidget* parent) { return new Tinfo(parent); });
    register_startup_window("Tsysdebugger", [](QWidget* parent) -> QWidget* {
        // An earlier window is deleted before the new one is stored. Its destroyed handler runs
        // during the delete and sets the pointer to null, so it cannot wipe out the new address;
        // with no earlier window the delete does nothing.
        delete sysdebugger;
        sysdebugger = new Tsysdebugger(parent);
        // The parent may delete the window as its child; this handler then clears the pointer, so
        // neither the timer nor uninstall_small_dialogs meets a dangling one.
        QObject::connect(sysdebugger, &QObject::destroyed, [] { sysdebugger = nullptr; });
        return sysdebugger;
    });
    // The main window is the context object, so the connection ends with it. The handler looks up
    // the pointer at each tick and therefore copes with a window not yet created, replaced or
    // already deleted.
    QObject::connect(window.Debugtimer, &QTimer::timeout, &window, [] {
        if (sysdebugger && sysdebugger->isVisible() && sysdebugger->CheckBox3->isChecked()) sysdebugger->refresh();
    });
}

void uninstall_small_dialogs() {
    // If the parent has already destroyed the window, the pointer is null and the delete has no
    // effect.
    delete sysdebugger;
    sysdebugger = nullptr;
}

}  // namespace zk
