/*
 * Shows the program's settings in modal dialogs and writes them back when OK is clicked. On each
 * show showEvent calls the virtual FormShow, which brings the current values of settings and state
 * into the controls; a click on OK calls the virtual OKClick, which stores them and closes the
 * dialog only when it returns true. Most controls are tied by object name to plain members through
 * binding_, so an override fills its members before the base FormShow and reads them after the
 * base OKClick. Three dialogs live on in global pointers between uses, while the other three are
 * registered as factories by name. install_settings_dialogs connects all this to the menu and the
 * tool buttons, and uninstall_settings_dialogs deletes the three kept dialogs.
 */
#include "mainwindow/settings_dialogs.h"

#include <cmath>

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "mainwindow/dialog_buttons.h"
#include "mainwindow/fenster.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/parameter_fields.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_palettes.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/qt_canvas.h"

namespace zk {

// These three stay null until make_startup builds the dialog, either as a start-up window or on
// the first menu click. The destroyed handler connected there sets them back to null, so a pointer
// that is not null refers to a living dialog.
Tzwischenablage* zwischenablage = nullptr;
TDarstellung* darstellung = nullptr;
TAuswahldialog* auswahldialog = nullptr;

namespace {

// The captions in this file are UTF-8 literals with umlauts, so they have to be decoded as UTF-8
// before Qt shows them.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// A spin field's value as the check of its leave handler leaves it: typed
// expressions evaluated, kept inside [min, max].
double checked_value(TFSpinEdit* field, double min, double max) {
    // The check rewrites the field's text, and the value is then read back from the field, so the
    // field's own MinValue and MaxValue count as well as min and max. Text that is no number even
    // after evaluation becomes 0 and is then raised to MinValue: the autosave field, which starts
    // at 1, ends up at 1.
    check_spin_number(field, min, max);
    return field->Value();
}

}  // namespace

// A null dialog counts as cancelled, so callers may pass on the result of a failed cast without a
// test.
bool run_modal(QDialog* dialog) { return dialog && dialog->exec() == QDialog::Accepted; }

// ---- the frame

TSettingsDialog::TSettingsDialog(const char* name, const char* caption, int32_t help_topic, QWidget* parent)
    : QDialog(parent), help_topic_(help_topic) {
    setObjectName(name);
    setWindowTitle(q(caption));
    // body_ is still empty here. The derived constructors run after this one and add their groups
    // to it; they appear above the buttons because body_ enters the column first.
    auto* column = new QVBoxLayout(this);
    body_ = new QVBoxLayout;
    column->addLayout(body_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const DialogButtons row = make_dialog_buttons(this, "Button1", "Button2", "Button3");
    Button1 = row.ok;
    Button2 = row.cancel;
    Button3 = row.help;
    for (QPushButton* b : {Button1, Button2, Button3}) buttons->addWidget(b);
    column->addLayout(buttons);
    // OKClick is looked up at the click, so the override of the derived dialog runs. When it
    // returns false, accept is skipped and the dialog stays open with the user's input.
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (OKClick()) accept();
    });
    connect(Button2, &QPushButton::clicked, this, [this] { reject(); });
    connect(Button3, &QPushButton::clicked, this, [this] { show_help_topic(help_topic_); });
}

// Runs at each show and not just once, because the start-up dialogs are kept: after a cancel the
// controls still hold the rejected input, and FormShow replaces it with the values in force.
void TSettingsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Copies the bound members into their controls. An override must load those members first, and
// must set its unbound controls itself, such as spin fields.
void TSettingsDialog::FormShow() {
    binding_.copy_in();
    Button1->setFocus();
}

// Copies the controls into the bound members only; the settings themselves are not touched yet. An
// override that uses the binding stops when this returns false, before it stores anything.
bool TSettingsDialog::OKClick() { return binding_.copy_out(); }

// Builds a box with one radio button per item. The position of an item in the list is the index
// that the bound member receives, so reordering the captions changes the meaning of stored
// settings.
QGroupBox* TSettingsDialog::radio_group(const char* name, const char* caption,
                                         std::initializer_list<const char*> items) {
    auto* box = new QGroupBox(q(caption), this);
    box->setObjectName(name);
    auto* l = new QVBoxLayout(box);
    int i = 0;
    for (const char* item : items) {
        // Qt makes radio buttons exclude one another among siblings. With the box as parent, a
        // choice in one group leaves the other groups alone.
        auto* r = new QRadioButton(q(item), box);
        // The names are "RadioGroup1_0", "RadioGroup1_1" and so on; radio_names has to build
        // exactly the same ones for the binding.
        r->setObjectName(QString("%1_%2").arg(name).arg(i++));
        l->addWidget(r);
    }
    return box;
}

// Searches the whole tree below the dialog, so the group box in between does not matter. An index
// without a button gives null.
QRadioButton* TSettingsDialog::radio(const char* group, int index) const {
    return findChild<QRadioButton*>(QString("%1_%2").arg(group).arg(index));
}

// The object name is the key under which the binding and findChild refer to the box, so it must be
// unique within one dialog.
QCheckBox* TSettingsDialog::check_box(QWidget* parent, const char* name, const char* caption) {
    auto* c = new QCheckBox(q(caption), parent);
    c->setObjectName(name);
    return c;
}

// The limits do not stop the user from typing a value outside them. They take effect when the
// field is written through its clamping, on an arrow click, on leaving the field or in a check.
TFSpinEdit* TSettingsDialog::spin_edit(QWidget* parent, const char* name, double min, double max, int precision,
                                       double increment) {
    auto* f = new TFSpinEdit(parent);
    f->setObjectName(name);
    f->MinValue = float(min);
    f->MaxValue = float(max);
    f->Precision = uint8_t(precision);
    f->Increment = float(increment);
    return f;
}

namespace {

// count must equal the number of items given to radio_group: "RadioGroup5" with 2 gives
// "RadioGroup5_0" and "RadioGroup5_1".
std::vector<std::string> radio_names(const char* group, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(std::string(group) + "_" + std::to_string(i));
    return names;
}

// A field with its caption before and its unit behind.
QHBoxLayout* field_row(QWidget* parent, const char* caption, QWidget* field, QWidget* unit) {
    // The row has no parent yet; the layout that the caller adds it to takes it over.
    auto* row = new QHBoxLayout;
    // A null caption leaves the label out, as for the rotation field of the grid dialog, where a
    // check box stands in its place.
    if (caption) row->addWidget(new QLabel(q(caption), parent));
    row->addWidget(field);
    if (unit) row->addWidget(unit);
    row->addStretch(1);
    return row;
}

}  // namespace

// ---- clipboard

Tzwischenablage::Tzwischenablage(QWidget* parent)
    : TSettingsDialog("zwischenablage", "Einstellungen der Zwischenablage", 536, parent) {
    body_->addWidget(radio_group("RadioGroup1", "Export über die Zwischenablage",
                                 {"im programmeigenen Format", "als Metafile", "als Bitmap"}));
    // The binding works on mode_ itself, which is why FormShow only has to set the member before
    // the base copies it into the buttons.
    binding_.radio_group(radio_names("RadioGroup1", 3), mode_);
}

void Tzwischenablage::FormShow() {
    mode_ = settings.clipboard_export_mode;
    TSettingsDialog::FormShow();
}

bool Tzwischenablage::OKClick() {
    // A negative index is refused and keeps the dialog open, so neither the settings nor the ini
    // file receives one from here.
    if (!TSettingsDialog::OKClick() || mode_ < 0) return false;
    settings.clipboard_export_mode = mode_;
    // Kept for the next start as well: the start-up reads the choice from here.
    write_ini_clipboard_export(mode_);
    return true;
}

// ---- screen display

TDarstellung::TDarstellung(QWidget* parent) : TSettingsDialog("darstellung", "Bildschirmdarstellung", 505, parent) {
    // In the four colour groups the index is the stored colour choice. Index 3 is black in the
    // first three groups but means "do not colour" in the group for marked objects.
    auto* grid = new QGridLayout;
    grid->addWidget(radio_group("RadioGroup1", "Farbe des Fadenkreuzes", {"Rot", "Grün", "Blau", "Schwarz"}), 0, 0);
    grid->addWidget(radio_group("RadioGroup2", "Farbe des Referenzpunktes", {"Rot", "Grün", "Blau", "Schwarz"}), 0, 1);
    grid->addWidget(radio_group("RadioGroup3", "Farbe beim Zeichnen von Objekten", {"Rot", "Grün", "Blau", "Schwarz"}),
                    1, 0);
    grid->addWidget(
        radio_group("RadioGroup4", "Farbe von markierten Objekten", {"Rot", "Grün", "Blau", "Nicht einfärben"}), 1, 1);
    grid->addWidget(radio_group("RadioGroup5", "Bei ausgeblendeten Schraffuren",
                                {"Objektränder nicht anzeigen", "Objektränder anzeigen"}),
                    2, 0);
    auto* tools = new QGroupBox(q("Werkzeugfunktionen"), this);
    tools->setObjectName("GroupBox1");
    auto* tl = new QHBoxLayout(tools);
    RadioButton1 = new QRadioButton(q("&blinkend"), tools);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2 = new QRadioButton(q("&farbig"), tools);
    RadioButton2->setObjectName("RadioButton2");
    Shape1 = new QFrame(tools);
    Shape1->setObjectName("Shape1");
    Shape1->setFixedSize(15, 15);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setAutoFillBackground(true);
    tl->addWidget(RadioButton1);
    tl->addWidget(RadioButton2);
    tl->addWidget(Shape1);
    grid->addWidget(tools, 2, 1);
    body_->addLayout(grid);
    // One connection serves both buttons: they are siblings in tools and exclude one another, so
    // RadioButton1 toggles whichever way the choice goes. By then RadioButton2 already has its new
    // state.
    connect(RadioButton1, &QRadioButton::toggled, this, [this] { Shape1->setEnabled(RadioButton2->isChecked()); });
    // Of the pair for the tool functions only RadioButton1 is bound; FormShow sets RadioButton2 by
    // hand.
    binding_.radio_group(radio_names("RadioGroup1", 4), crosshair_)
        .radio_group(radio_names("RadioGroup2", 4), ref_point_)
        .radio_group(radio_names("RadioGroup3", 4), drawing_)
        .radio_group(radio_names("RadioGroup4", 4), marked_)
        .radio_group(radio_names("RadioGroup5", 2), outline_)
        .check("RadioButton1", blink_);
}

// The colour is kept as a number beside the palette because OKClick stores square_colour_. The
// palette's Window colour shows only because the constructor turned on autoFillBackground.
void TDarstellung::set_square(uint32_t colour) {
    square_colour_ = colour;
    QPalette p = Shape1->palette();
    p.setColor(QPalette::Window, to_qcolor(colour));
    Shape1->setPalette(p);
}

void TDarstellung::FormShow() {
    crosshair_ = state.display.crosshair_colour_choice;
    ref_point_ = state.display.ref_point_colour_choice;
    drawing_ = state.display.drawing_colour_choice;
    marked_ = state.display.marked_colour_choice;
    // The flag becomes an index of RadioGroup5, where 1 means that the borders are shown; OKClick
    // turns the index back into the flag.
    outline_ = state.display.show_borders_of_hidden_hatches ? 1 : 0;
    blink_ = settings.picked_blink_mode;
    TSettingsDialog::FormShow();
    // Has to follow the base call. Qt does not let the checked button of an exclusive group be
    // unchecked directly, so with blink_ false it is checking RadioButton2 that clears a
    // RadioButton1 left over from an earlier show.
    RadioButton2->setChecked(!blink_);
    set_square(state.display.picked_highlight_colour);
    Shape1->setEnabled(!blink_);
}

bool TDarstellung::OKClick() {
    if (!TSettingsDialog::OKClick()) return false;
    // The clamp comes before the narrowing: an index of -1 becomes 0, while a bare cast to uint8_t
    // would turn it into 255.
    const auto choice = [](int index) { return uint8_t(std::clamp(index, 0, 3)); };
    state.display.crosshair_colour_choice = choice(crosshair_);
    state.display.ref_point_colour_choice = choice(ref_point_);
    state.display.drawing_colour_choice = choice(drawing_);
    state.display.marked_colour_choice = choice(marked_);
    // The four choices are passed by position, so their order here must match that of TDisplayOpt.
    // The values already clamped are written, not the raw indexes.
    write_ini_display_settings(TDisplayOpt{state.display.crosshair_colour_choice, state.display.ref_point_colour_choice,
                                           state.display.drawing_colour_choice, state.display.marked_colour_choice});
    state.display.picked_highlight_colour = square_colour_;
    settings.picked_blink_mode = RadioButton1->isChecked();
    state.display.show_borders_of_hidden_hatches = outline_ > 0 ? 1 : 0;
    // Comes last, so that the main window works with the new colours and the new border flag.
    // Without a main window the values are stored all the same.
    if (Fenster) Fenster->Figurzeichnen();
    return true;
}

// ---- saving

TSpeicherung::TSpeicherung(QWidget* parent) : TSettingsDialog("speicherung", "Speichern", 529, parent) {
    body_->addWidget(
        radio_group("RadioGroup1", "bei Programmende", {"Immer ohne Nachfrage", "Speichern nachfragen", "Nicht speichern"}));
    CheckBox1 = check_box(this, "CheckBox1", "Automatisch speichern");
    body_->addWidget(CheckBox1);
    // The minutes are not bound. FormShow and OKClick carry them by hand because the setting is
    // kept in milliseconds.
    edit1 = spin_edit(this, "edit1", 1, 60, 0);
    body_->addLayout(field_row(this, "Alle", edit1, new QLabel(q("Minuten"), this)));
    body_->addWidget(check_box(this, "CheckBox3", "Autosavedatei beim Schließen löschen"));
    body_->addWidget(check_box(this, "CheckBox2", "Sicherheitskopie anlegen"));
    edit1->OnExit = [this] { check_spin_number(edit1, 1, 60); };
    // The clicked signal comes from the user alone and not from setChecked, so FormShow has to
    // call follow_autosave_box itself after filling the box.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { follow_autosave_box(); });
    binding_.radio_group(radio_names("RadioGroup1", 3), at_exit_)
        .check("CheckBox1", autosave_)
        .check("CheckBox3", delete_autosave_)
        .check("CheckBox2", backup_);
}

// Disabling the field leaves its text in place, and OKClick stores the interval even while
// automatic saving is off, so the number is still there when it is switched on again.
void TSpeicherung::follow_autosave_box() { edit1->setEnabled(CheckBox1->isChecked()); }

void TSpeicherung::FormShow() {
    at_exit_ = state.settings.save_on_exit;
    autosave_ = state.settings.autosave_enabled;
    backup_ = state.settings.make_backup;
    delete_autosave_ = state.settings.autosave_delete_on_close;
    TSettingsDialog::FormShow();
    // Milliseconds become minutes: 300000 shows as 5.
    edit1->setValue(float(state.settings.autosave_interval / 60000.0));
    follow_autosave_box();
}

bool TSpeicherung::OKClick() {
    // Done before the base call, so the field shows the value that is going to be stored. The
    // result lies between 1 and 60, hence at most 3600000 milliseconds, which fits an int32_t.
    const double minutes = checked_value(edit1, 1, 60);
    if (!TSettingsDialog::OKClick()) return false;
    state.settings.autosave_enabled = autosave_;
    state.settings.autosave_interval = int32_t(std::nearbyint(minutes * 60000));
    // The start tick moves to now together with the new interval, so time that passed before this
    // OK does not count towards it.
    state.document.autosave_start_tick = tick_ms();
    state.settings.make_backup = backup_;
    state.settings.autosave_delete_on_close = delete_autosave_;
    state.settings.save_on_exit = uint8_t(std::clamp(at_exit_, 0, 2));
    TSaveOpt saving;
    read_ini_save_options(saving);  // keeps what the section holds besides these five
    saving.autosave_on = autosave_;
    saving.autosave_interval_ms = state.settings.autosave_interval;
    saving.backup_copy = backup_;
    saving.delete_autosave = delete_autosave_;
    // Takes the clamped value stored above and not at_exit_, so that the ini file and the running
    // program agree.
    saving.at_exit_mode = state.settings.save_on_exit;
    write_ini_save_options(saving);
    return true;
}

// ---- snapping

TFangendialog::TFangendialog(QWidget* parent) : TSettingsDialog("fangendialog", "Fangen", 507, parent) {
    auto* on_off = new QHBoxLayout;
    RadioButton1 = new QRadioButton(q("ausgeschaltet"), this);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2 = new QRadioButton(q("eingeschaltet"), this);
    RadioButton2->setObjectName("RadioButton2");
    on_off->addWidget(RadioButton1);
    on_off->addWidget(RadioButton2);
    body_->addLayout(on_off);
    edit1 = spin_edit(this, "edit1", 1, 20, 0);
    body_->addLayout(field_row(this, "Fangradius:", edit1, new QLabel(q("Pixel"), this)));
    auto* scopes = new QGroupBox(q("Fangen auf"), this);
    scopes->setObjectName("GroupBox1");
    auto* sl = new QVBoxLayout(scopes);
    sl->addWidget(check_box(scopes, "CheckBox1", "der aktiven Unterebene"));
    sl->addWidget(check_box(scopes, "CheckBox2", "sichtbaren Unterebenen der aktiven Ebene"));
    sl->addWidget(check_box(scopes, "CheckBox3", "allen sichtbaren Ebenen"));
    body_->addWidget(scopes);
    edit1->OnExit = [this] { check_spin_number(edit1, 1, 20); };
    connect(RadioButton1, &QRadioButton::toggled, this, [this] { follow_switch(); });
    // Only the three scopes are bound; the on/off pair and the radius are carried by hand in
    // FormShow and OKClick.
    binding_.check("CheckBox1", scope_sublayer_).check("CheckBox2", scope_layer_).check("CheckBox3", scope_all_);
}

// A disabled check box keeps its mark, so the chosen scopes survive while snapping is switched
// off.
void TFangendialog::follow_switch() {
    const bool on = RadioButton2->isChecked();
    edit1->setEnabled(on);
    for (const char* n : {"CheckBox1", "CheckBox2", "CheckBox3"})
        if (auto* c = findChild<QCheckBox*>(n)) c->setEnabled(on);
}

void TFangendialog::FormShow() {
    scope_sublayer_ = settings.snap_scope_sublayer;
    scope_layer_ = settings.snap_scope_layer;
    scope_all_ = settings.snap_scope_all_layers;
    TSettingsDialog::FormShow();
    (settings.snap_enabled ? RadioButton2 : RadioButton1)->setChecked(true);
    edit1->setValue(state.snap.snap_radius_px);
    // The toggled signal comes only when RadioButton1 really changes. The direct call sets the
    // enabling whatever the state was before.
    follow_switch();
}

bool TFangendialog::OKClick() {
    // The radius is checked before anything changes: a typed 300 is 20
    // pixels, never a byte that wrapped round.
    const double radius = checked_value(edit1, 1, 20);
    if (!TSettingsDialog::OKClick()) return false;
    settings.snap_enabled = RadioButton2->isChecked();
    // std::lround returns a long and std::clamp needs one type throughout, hence 1L and 20L. After
    // the clamp the value fits the byte.
    state.snap.snap_radius_px = uint8_t(std::clamp(std::lround(radius), 1L, 20L));
    settings.snap_scope_sublayer = scope_sublayer_;
    settings.snap_scope_layer = scope_layer_;
    settings.snap_scope_all_layers = scope_all_;
    // The snap-mode buttons follow the switch and the scopes.
    if (Fenster) Fenster->copy_snap_buttons_to_switches();
    return true;
}

// ---- grid

TRasterdialog::TRasterdialog(QWidget* parent) : TSettingsDialog("rasterdialog", "Rastereinstellungen", 527, parent) {
    // The controls are created as children of the dialog; adding them to the layout of a group box
    // below makes that box their parent. None of them is bound to binding_.
    CheckBox1 = check_box(this, "CheckBox1", "Maßstabsabhängig");
    CheckBox7 = check_box(this, "CheckBox7", "Quadratisches Raster");
    edit2 = spin_edit(this, "edit2", 0.0001, 1000000, 4, 0.5);
    // The smallest Y spacing is 0.01, against 0.0001 for X. The checks below allow 0.00001, but
    // the field's own limit wins: 0.001 typed into Y becomes 0.01.
    edit4 = spin_edit(this, "edit4", 0.01, 1000000, 4, 0.5);
    Label5 = new QLabel(this);
    Label5->setObjectName("Label5");
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    CheckBox2 = check_box(this, "CheckBox2", "Drehen");
    edit1 = spin_edit(this, "edit1", -180, 180, 2);
    CheckBox6 = check_box(this, "CheckBox6", "&Längenraster verwenden ");
    CheckBox3 = check_box(this, "CheckBox3", "benutzen");
    edit3 = spin_edit(this, "edit3", 0, 90, 2);
    CheckBox4 = check_box(this, "CheckBox4", "&auch bei gefangenen Punkten benutzen");

    auto* spacing = new QGroupBox(q("Raster"), this);
    spacing->setObjectName("GroupBox1");
    auto* gl = new QVBoxLayout(spacing);
    gl->addWidget(CheckBox1);
    gl->addWidget(CheckBox7);
    gl->addLayout(field_row(spacing, "X-Abstand:", edit2, Label5));
    gl->addLayout(field_row(spacing, "Y-Abstand:", edit4, Label1));
    auto* turn = new QHBoxLayout;
    turn->addWidget(CheckBox2);
    turn->addLayout(field_row(spacing, nullptr, edit1, new QLabel(q("Grad"), spacing)));
    gl->addLayout(turn);
    gl->addWidget(CheckBox6);
    body_->addWidget(spacing);
    auto* angles = new QGroupBox(q("Winkelraster"), this);
    angles->setObjectName("GroupBox2");
    auto* al = new QVBoxLayout(angles);
    al->addWidget(CheckBox3);
    al->addLayout(field_row(angles, "Schrittweite:", edit3, new QLabel(q("Grad"), angles)));
    al->addWidget(CheckBox4);
    body_->addWidget(angles);

    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        // The toggled signal also comes from setChecked, so filling_ holds this handler back while
        // FormShow sets the controls.
        if (filling_) return;
        edit1->setEnabled(on);
        // Whether the grid is turned is not stored on its own. A zero angle means "not turned", so
        // clearing the box has to write 0 for OKClick to pick up.
        if (!on) edit1->setText("0");
    });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { scale_box_clicked(); });
    // While the box is on, Y is locked and repeats the text of X. Clearing it unlocks Y with the
    // value it has at that moment.
    connect(CheckBox7, &QCheckBox::toggled, this, [this](bool on) {
        if (filling_) return;
        edit4->setEnabled(!on);
        if (on) edit4->setText(edit2->text());
    });
    connect(CheckBox3, &QCheckBox::clicked, this, [this] { follow_angle_grid(); });
    edit2->OnChange = [this] {
        // Runs at every change of the X text, also while the user is typing. An empty text is
        // skipped, so that clearing X before typing a new number does not blank Y.
        if (!filling_ && CheckBox7->isChecked() && !edit2->text().isEmpty()) edit4->setText(edit2->text());
    };
    edit2->OnExit = [this] { check_spin_number(edit2, 0.00001, 1000000); };
    edit4->OnExit = [this] { check_spin_number(edit4, 0.00001, 1000000); };
    edit1->OnExit = [this] { check_spin_number(edit1, -180, 180); };
    edit3->OnExit = [this] { check_spin_number(edit3, 0, 90); };
}

// The length grid box stands in the other group but depends on the angle grid too, so it is
// switched here together with the step and CheckBox4.
void TRasterdialog::follow_angle_grid() {
    const bool on = CheckBox3->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox4, CheckBox6, edit3}) w->setEnabled(on);
}

// Converts the shown spacings when the user changes the unit, so that the distance stays the same.
// With to_real at 0.5, 10 mm becomes 5 in the display unit, and switching back multiplies by 2 and
// gives 10 again.
void TRasterdialog::scale_box_clicked() {
    if (filling_) return;
    const double to_real = state.sheet.display_unit_factor * length_scale();
    const auto convert = [](TFSpinEdit* field, double factor) {
        // Rounded to four decimals, the precision of both fields: a third becomes 0.3333.
        field->setValue(float(std::nearbyint(double(field->Value()) * factor * 10000) / 10000));
    };
    const bool real = CheckBox1->isChecked();
    const QString unit = real ? to_qstring(state.sheet.display_unit_name) : QString("mm");
    Label5->setText(unit);
    Label1->setText(unit);
    // A to_real of zero would make the way back a division by zero; the numbers then stay as they
    // are.
    const double factor = real ? to_real : (to_real != 0 ? 1 / to_real : 1);
    convert(edit2, factor);
    // With a square grid, writing X has already carried the converted text into Y through
    // OnChange. Converting Y as well would apply the factor twice.
    if (!CheckBox7->isChecked()) convert(edit4, factor);
}

void TRasterdialog::FormShow() {
    // Stays set until the last control is filled. Otherwise the handlers would react to
    // half-filled fields, for instance by copying X over Y.
    filling_ = true;
    TSettingsDialog::FormShow();
    const QString unit = to_qstring(state.sheet.display_unit_name);
    Label5->setText(unit);
    Label1->setText(unit);
    edit1->setValue(state.snap.grid_angle);
    CheckBox2->setChecked(state.snap.grid_angle != 0);
    edit1->setEnabled(state.snap.grid_angle != 0);
    const double to_real = state.sheet.display_unit_factor * length_scale();
    // The spacing is held in mm in both modes and only its display differs: with 5 stored and
    // to_real at 0.5 the field shows 5 mm here and 2.5 units in the other branch. CheckBox1 is the
    // inverse of grid_follows_scale.
    if (settings.grid_follows_scale) {
        edit2->setValue(float(state.snap.grid_spacing_x));
        edit4->setValue(float(state.snap.grid_spacing_y));
        CheckBox1->setChecked(false);
        Label5->setText("mm");
        Label1->setText("mm");
    } else {
        edit2->setValue(float(state.snap.grid_spacing_x * to_real));
        edit4->setValue(float(state.snap.grid_spacing_y * to_real));
        CheckBox1->setChecked(true);
    }
    // The square box is not stored but derived from equal spacings. The exact comparison works
    // because OKClick copies X into Y instead of computing Y separately.
    const bool square = state.snap.grid_spacing_x == state.snap.grid_spacing_y;
    CheckBox7->setChecked(square);
    // Set by hand, since the handler of CheckBox7 does nothing while filling_ is set.
    edit4->setEnabled(!square);
    CheckBox3->setChecked(settings.angle_grid_on);
    edit3->setValue(float(settings.angle_grid_step));
    follow_angle_grid();
    CheckBox4->setChecked(settings.angle_grid_always);
    CheckBox6->setChecked(settings.length_grid_on);
    filling_ = false;
}

bool TRasterdialog::OKClick() {
    // Every field is checked first, so that a field holding no number
    // changes nothing.
    const double angle = checked_value(edit1, -180, 180);
    // X comes before Y: the check may rewrite the text of X, and with a square grid OnChange
    // passes that on to Y.
    const double x = checked_value(edit2, 0.00001, 1000000);
    const double y = checked_value(edit4, 0.00001, 1000000);
    const double step = checked_value(edit3, 0, 90);
    state.snap.grid_angle = float(angle);
    const double to_real = state.sheet.display_unit_factor * length_scale();
    // A factor that is not positive cannot be divided by, so the entries are then taken as mm even
    // with the box checked.
    const bool real = CheckBox1->isChecked() && to_real > 0;
    settings.grid_follows_scale = !real;
    // Undoes the conversion of FormShow: 2.5 units with to_real at 0.5 are stored as 5 mm.
    state.snap.grid_spacing_x = real ? x / to_real : x;
    // For a square grid the stored X is used and not the Y field, whose higher minimum could
    // differ: 0.001 in X would stand against 0.01 in Y.
    state.snap.grid_spacing_y = CheckBox7->isChecked() ? state.snap.grid_spacing_x : (real ? y / to_real : y);
    // Follows the storing of the angle and both spacings, and is needed only while the grid is
    // used for snapping.
    if (state.snap.snap_to_grid && Fenster) Fenster->Figurzeichnen();
    settings.angle_grid_on = CheckBox3->isChecked();
    settings.angle_grid_step = step;
    settings.angle_grid_always = CheckBox4->isChecked();
    // Any OK in this dialog ends the orthogonal mode, even when the angle grid stays off.
    settings.orthogonal_mode = false;
    settings.length_grid_on = CheckBox6->isChecked();
    return true;
}

// ---- selection

TAuswahldialog::TAuswahldialog(QWidget* parent) : TSettingsDialog("auswahldialog", "Auswahl", 539, parent) {
    auto* scopes = new QGroupBox(q("Auswahl möglich auf"), this);
    scopes->setObjectName("GroupBox1");
    auto* sl = new QVBoxLayout(scopes);
    sl->addWidget(check_box(scopes, "CheckBox1", "der aktiven Unterebene "));
    sl->addWidget(check_box(scopes, "CheckBox2", "sichtbaren Unterebenen der aktiven Ebene"));
    CheckBox3 = check_box(scopes, "CheckBox3", "allen sichtbaren Ebenen");
    sl->addWidget(CheckBox3);
    body_->addWidget(scopes);
    CheckBox4 = check_box(this, "CheckBox4", "Ebene aktivieren beim Anklicken eines Objekts der Ebene");
    body_->addWidget(CheckBox4);
    // Activating a layer by a click can be chosen only while "allen sichtbaren Ebenen" is off. The
    // disabled box keeps its mark, and OKClick stores it all the same.
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) { CheckBox4->setEnabled(!on); });
    binding_.check("CheckBox1", scope_[0])
        .check("CheckBox2", scope_[1])
        .check("CheckBox3", scope_[2])
        .check("CheckBox4", pick_activates_);
}

void TAuswahldialog::FormShow() {
    // The setting is indexed from 1: scope_[0] to scope_[2] belong to selection_scope[1] to [3].
    // Element 0 is neither read nor written here.
    for (int i = 0; i < 3; ++i) scope_[i] = settings.selection_scope[size_t(i) + 1];
    pick_activates_ = settings.pick_activates_layer;
    TSettingsDialog::FormShow();
    CheckBox4->setEnabled(!CheckBox3->isChecked());
}

bool TAuswahldialog::OKClick() {
    if (!TSettingsDialog::OKClick()) return false;
    for (int i = 0; i < 3; ++i) settings.selection_scope[size_t(i) + 1] = scope_[i];
    settings.pick_activates_layer = pick_activates_;
    return true;
}

// ---- the main window's side

namespace {

// Replaces the dialog behind instance. The old one is deleted first, so its destroyed handler
// clears the pointer before the new address is stored and cannot wipe that out.
template <class D>
D* make_startup(D*& instance, QWidget* parent) {
    delete instance;
    instance = new D(parent);
    // The handler keeps a reference to the pointer itself, so instance must outlive the dialog.
    // The globals above do; a local pointer would leave the reference dangling.
    QObject::connect(instance, &QObject::destroyed, [&instance] { instance = nullptr; });
    return instance;
}

// Reuses the existing dialog and builds one, with the main window as parent, only when the pointer
// is null. Nothing is deleted after closing.
template <class D>
void show_startup(D*& instance, TFenster& w) {
    if (!instance) make_startup(instance, &w);
    run_modal(instance);
}

// A name that cannot be created shows nothing. If the current dialog is no QDialog, the cast gives
// null and run_modal returns at once.
void show_factory_dialog(const char* name) {
    if (!create_dialog_by_name(name)) return;
    run_modal(qobject_cast<QDialog*>(current_dialog()));
}

void Zwischenablage1Click(TFenster& w) { show_startup(zwischenablage, w); }
void Bildschirmdarstellung1Click(TFenster& w) { show_startup(darstellung, w); }
void Auswahl2Click(TFenster& w) { show_startup(auswahldialog, w); }
void Fangen1Click(TFenster&) { show_factory_dialog("fangendialog"); }
void Raster1Click(TFenster&) { show_factory_dialog("rasterdialog"); }

// The number behind each handler equals the help topic that the dialog passes to TSettingsDialog,
// so both places have to change together.
const std::array settings_rows = {
    MenuCommand{"Optionen1", "Fangen1", "&Fangen...", "", &Fangen1Click, 507, true},
    MenuCommand{"Optionen1", "Raster1", "&Raster...", "", &Raster1Click, 527},
    MenuCommand{"Optionen1", "Zwischenablage1", "Zwischen&ablage...", "", &Zwischenablage1Click, 536},
    MenuCommand{"Optionen1", "Bildschirmdarstellung1", "Bildschirmd&arstellung...", "", &Bildschirmdarstellung1Click,
                505},
    MenuCommand{"Optionen1", "Auswahl2", "Aus&wahl...", "", &Auswahl2Click, 539},
};

}  // namespace

// The lambdas capture nothing because they work on the global pointers. "Raster1" and "Fangen1" in
// the right-click calls are the command names from settings_rows and must be renamed along with
// them.
void install_settings_dialogs(TFenster& window) {
    register_startup_window("Tzwischenablage",
                            [](QWidget* parent) -> QWidget* { return make_startup(zwischenablage, parent); });
    register_startup_window("TDarstellung", [](QWidget* parent) -> QWidget* { return make_startup(darstellung, parent); });
    register_startup_window("TAuswahldialog",
                            [](QWidget* parent) -> QWidget* { return make_startup(auswahldialog, parent); });
    register_dialog_factory("speicherung", [](QWidget* parent) { return new TSpeicherung(parent); });
    register_dialog_factory("fangendialog", [](QWidget* parent) { return new TFangendialog(parent); });
    register_dialog_factory("rasterdialog", [](QWidget* parent) { return new TRasterdialog(parent); });
    add_menu_commands(window, settings_rows);
    // A right click on the grid switch or a snap switch opens its settings.
    open_command_on_right_click(window.display_buttons[1], "Raster1");
    for (QToolButton* b : window.snap_buttons) open_command_on_right_click(b, "Fangen1");
}

// Each delete sets its global to null through the destroyed handler, and deleting null does
// nothing, so a second call is harmless. Qt also takes the dialog off its parent's list, so the
// parent does not delete it again.
void uninstall_settings_dialogs() {
    delete zwischenablage;
    delete darstellung;
    delete auswahldialog;
}

}  // namespace zk
