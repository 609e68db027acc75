/*
 * Builds and runs the modal dialogs that create and edit layers and sub-layers, set which of them
 * are visible, and transfer a selection to another layer. install_layer_dialogs has to run before
 * the commands, because run_form asks for a dialog by its registered name. A command copies values
 * from state.layers into a local struct, run_form ties that struct to the widgets by object name,
 * and after OK the command checks the values and writes them back. Names, scales and protection
 * are written inside an EditScope, visibility settings directly. The transfer dialog works
 * differently: one instance is kept in transfer_form and shown again.
 */
#include "mainwindow/layer_dialogs.h"

#include <array>
#include <cmath>
#include <string>

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "mainwindow/command_enabling.h"
#include "mainwindow/dialog_binding.h"
#include "mainwindow/fenster.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "mainwindow/layer_tables.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/attribute_edits.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/drawing_range.h"
#include "model/selection/selection.h"
#include "model/settings/message_texts.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "platform/message.h"

namespace zk {

namespace {

// For the literals in this code, which are UTF-8 and contain "ß" and umlauts. Names out of the
// tables go through to_qstring instead.
QString q(const char* text) { return QString::fromUtf8(text); }

// The position in this array is the radio button's number: 0 stands for RadioButton1 and 1:1, 5
// for RadioButton6 and 1:1000. The captions in make_layer_form follow the same order, so all three
// lists change together.
constexpr std::array<double, 6> preset_scales = {1, 10, 20, 50, 100, 1000};
constexpr std::array<const char*, 7> scale_buttons = {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4",
                                                      "RadioButton5", "RadioButton6", "RadioButton7"};
// One past the last preset, which is RadioButton7. scale_of_choice relies on this: an index
// outside preset_scales gives the free scale.
constexpr int free_scale_choice = 6;

// Returns the widget with its own type, so that it can be named and put into a layout in one
// expression. The object name matters: findChild and the DialogBinding find the fields by it.
// `parent` does not set the parent; that is done by the widget's constructor.
template <class W>
W* named(QWidget* parent, const char* name, W* w) {
    w->setObjectName(name);
    (void)parent;
    return w;
}

// "&OK", "A&bbrechen", "&Hilfe" (which leaves the dialog open). OK runs
// `accept_if`, which says whether the dialog may close.
void add_buttons(QDialog* d, QBoxLayout* layout, int topic, std::function<bool()> accept_if) {
    auto* row = new QHBoxLayout;
    auto* ok = named(d, "BitBtn1", new QPushButton(q("&OK"), d));
    auto* cancel = named(d, "BitBtn2", new QPushButton(q("A&bbrechen"), d));
    auto* help = named(d, "BitBtn3", new QPushButton(q("&Hilfe"), d));
    ok->setDefault(true);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, d, [d, accept_if] {
        // An empty accept_if lets OK close at once. run_form replaces this connection with one
        // that reads the fields first; the transfer form, which does not go through run_form,
        // keeps it.
        if (!accept_if || accept_if()) d->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, d, [topic] { show_help_topic(topic); });
}

// Compares exactly, so a scale of 25 or 50.5 gives the free choice. Without all_presets, 1, 10 and
// 1000 are passed over as well: a scale of 10 then gives 6 (free) instead of 1, and the caller has
// to supply the 10 as the free scale.
int choice_of_scale(double scale, bool all_presets) {
    for (size_t i = 0; i < preset_scales.size(); ++i) {
        const bool offered = all_presets || preset_scales[i] == 20 || preset_scales[i] == 50 || preset_scales[i] == 100;
        if (offered && preset_scales[i] == scale) return int(i);
    }
    return free_scale_choice;
}

// ---- the new and edit layer dialogs

struct LayerValues {
    std::string name;
    std::array<std::string, 8> sub_names{};  // [1..7]
    std::array<uint8_t, 8> sub_on{};         // [2..7]
    // When set, the layer is stored with scale 0, whatever the two scale fields below hold.
    uint8_t use_drawing_scale = 1;
    int scale_choice = free_scale_choice;
    double free_scale = 100;
    // Bound in the edit form only; new_layer_command writes the protection as 0 itself.
    uint8_t protect = 0;
};

// The name field both layer and sub-layer dialogs open with.
void add_naming_box(QDialog* d, QVBoxLayout* main) {
    // The field must be called "Edit1": the bindings of the layer and sub-layer dialogs use that
    // name, and run_form puts the focus there.
    auto* naming = new QGroupBox(q("Bezeichnung"), d);
    auto* nl = new QVBoxLayout(naming);
    nl->addWidget(named(d, "Edit1", new QLineEdit(naming)));
    main->addWidget(naming);
}

// Leaves out the buttons, since the help topic differs between the two forms; the factories in
// install_layer_dialogs add them below. The layout must stay a box layout, because the factories
// cast it to one.
QDialog* make_layer_form(QWidget* parent, bool edit) {
    auto* d = new QDialog(parent);
    d->setObjectName(edit ? "planteilneu1" : "planteilneu");
    d->setWindowTitle(q(edit ? "Ebene bearbeiten" : "Neue Ebene erstellen"));
    auto* main = new QVBoxLayout(d);
    add_naming_box(d, main);

    auto* subs = named(d, "GroupBox2", new QGroupBox(q("Unterebenen"), d));
    auto* sl = new QGridLayout(subs);
    // Sub-layer 1 has a name field but no check box: a new layer is created with it in any case.
    sl->addWidget(named(d, "Edit3", new QLineEdit(subs)), 0, 1);
    for (int k = 2; k <= 7; ++k) {
        // Box k belongs to field Edit(k + 2) and sub-layer k: CheckBox2 stands beside Edit4 in row
        // 1, CheckBox7 beside Edit9 in row 6. The numbers 1 and 8 are taken by the drawing scale
        // and protection boxes.
        auto* box = named(d, ("CheckBox" + std::to_string(k)).c_str(), new QCheckBox(subs));
        auto* field = named(d, ("Edit" + std::to_string(k + 2)).c_str(), new QLineEdit(subs));
        sl->addWidget(box, k - 1, 0);
        sl->addWidget(field, k - 1, 1);
    }
    // The group is hidden in the edit form, not left out, so wire_layer_form finds the same
    // widgets in both forms.
    subs->setVisible(!edit);
    main->addWidget(subs);

    auto* scale = new QGroupBox(q("Maßstab"), d);
    auto* gl = new QGridLayout(scale);
    gl->addWidget(named(d, "CheckBox1", new QCheckBox(q("Zeichnungsmaßstab"), scale)), 0, 0, 1, 2);
    const char* captions[] = {"Maßstab 1:1",   "Maßstab 1:10",   "Maßstab 1:20",      "Maßstab 1:50",
                              "Maßstab 1:100", "Maßstab 1:1000", "beliebiger Maßstab"};
    // The buttons share the group box as parent, which makes Qt treat them as mutually exclusive.
    // They fill rows 1 to 7, so the free scale field, added at row 7, stands beside the last one.
    for (int i = 0; i < 7; ++i) gl->addWidget(named(d, scale_buttons[size_t(i)], new QRadioButton(q(captions[i]), scale)), i + 1, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(q("1:"), scale));
    auto* spin = named(d, "edit2", new TFSpinEdit(scale));
    spin->MinValue = 0.00001f;
    spin->MaxValue = 1000000;
    spin->Precision = 0;
    spin->OnExit = [spin] {
        if (!spin->text().isEmpty()) check_spin_number(spin, 0.0005, 10000000);
    };
    row->addWidget(spin);
    gl->addLayout(row, 7, 1);
    main->addWidget(scale);
    if (edit) main->addWidget(named(d, "CheckBox8", new QCheckBox(q("Ebene vor weiterer Bearbeitung schützen"), d)));
    return d;
}

// Enabling: sub-layer box k enables its field and box k + 1; unchecking it
// greys its field and unchecks and greys every later one. "Zeichnungsmaßstab"
// greys the scale buttons; the free field only with "beliebiger Maßstab".
void wire_layer_form(QDialog* d) {
    const auto box = [d](int k) { return d->findChild<QCheckBox*>("CheckBox" + QString::number(k)); };
    const auto field = [d](int k) { return d->findChild<QLineEdit*>("Edit" + QString::number(k + 2)); };
    const auto sync_subs = [d, box, field] {
        (void)d;
        bool open = true;  // box k may be used while box k - 1 is checked
        for (int k = 2; k <= 7; ++k) {
            QCheckBox* b = box(k);
            if (!b) return;
            // Unchecking emits toggled, which runs this lambda again before the loop goes on. That
            // ends by itself, as a box already unchecked emits nothing. With boxes 2, 3 and 4
            // checked, unchecking 2 makes the loop uncheck 3, the nested run unchecks 4, and the
            // outer loop finds the rest done.
            if (!open) b->setChecked(false);
            b->setEnabled(open);
            field(k)->setEnabled(open && b->isChecked());
            open = open && b->isChecked();
        }
    };
    for (int k = 2; k <= 7; ++k)
        if (QCheckBox* b = box(k)) QObject::connect(b, &QCheckBox::toggled, d, sync_subs);
    // The signals report changes only, so the state filled in by copy_in has to be applied once by
    // hand.
    sync_subs();

    auto* drawing = d->findChild<QCheckBox*>("CheckBox1");
    auto* spin = d->findChild<TFSpinEdit*>("edit2");
    auto* free_button = d->findChild<QRadioButton*>(scale_buttons[free_scale_choice]);
    const auto sync_scale = [d, drawing, spin, free_button] {
        const bool own = !drawing->isChecked();
        for (const char* name : scale_buttons)
            if (auto* r = d->findChild<QRadioButton*>(name)) r->setEnabled(own);
        // Two conditions: the layer has a scale of its own, and that scale is the free one. With a
        // preset chosen the field stays grey.
        spin->setEnabled(own && free_button->isChecked());
    };
    QObject::connect(drawing, &QCheckBox::toggled, d, [sync_scale, free_button, spin](bool on) {
        if (on) {
            // Moves the choice to the free scale and shows the drawing scale there, without
            // decimals. Unticking the box later therefore starts from the drawing scale in an
            // editable field instead of from the preset chosen before.
            free_button->setChecked(true);
            spin->setText(to_qstring(TFSpinEdit::format_fixed(state.sheet.drawing_scale, 0)));
        }
        // Needed even though setChecked above may already have triggered it: if the free button
        // was checked before, it emits no toggled, and nothing is emitted when the box is switched
        // off.
        sync_scale();
    });
    for (const char* name : scale_buttons)
        if (auto* r = d->findChild<QRadioButton*>(name)) QObject::connect(r, &QRadioButton::toggled, d, sync_scale);
    sync_scale();
}

// Ties the fields to `v`, which has to live until the dialog is closed, because OK writes into it.
DialogBinding bind_layer_form(QDialog* d, LayerValues& v, bool edit) {
    DialogBinding b(d);
    b.text("Edit1", v.name).check("CheckBox1", v.use_drawing_scale).radio_group(
        {scale_buttons[0], scale_buttons[1], scale_buttons[2], scale_buttons[3], scale_buttons[4], scale_buttons[5],
         scale_buttons[6]},
        v.scale_choice);
    b.number("edit2", v.free_scale);
    // The sub-layer fields are hidden in the edit form and stay unbound there, so the sub-layer
    // names in `v` remain empty and edit_layer_command does not use them.
    if (edit) {
        b.check("CheckBox8", v.protect);
    } else {
        b.text("Edit3", v.sub_names[1]);
        for (int k = 2; k <= 7; ++k) {
            b.check(("CheckBox" + std::to_string(k)).c_str(), v.sub_on[size_t(k)]);
            b.text(("Edit" + std::to_string(k + 2)).c_str(), v.sub_names[size_t(k)]);
        }
    }
    return b;
}

// Shows the dialog the factory made under `name` with `values`; true on OK
// (values then hold the fields).
template <class Values, class Bind>
bool run_form(const char* name, Values& values, Bind bind, void (*wire)(QDialog*)) {
    // A dialog that cannot be made counts as cancelled, so the callers return without changing the
    // tables.
    if (!create_dialog_by_name(name)) return false;
    auto* d = qobject_cast<QDialog*>(current_dialog());
    if (!d) return false;
    DialogBinding binding = bind(d, values);
    // The fields are filled before the handlers of `wire` are connected. The other way round,
    // filling "CheckBox1" would already move the radio choice and overwrite the free scale.
    binding.copy_in();
    if (wire) wire(d);
    // OK closes only when every number field holds a number.
    if (auto* ok = d->findChild<QPushButton*>("BitBtn1")) {
        // Removes the connection made by add_buttons. If it stayed, its accept would close the
        // dialog even when copy_out reports a field it cannot read.
        QObject::disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
        QObject::connect(ok, &QPushButton::clicked, d, [d, &binding] {
            if (binding.copy_out()) d->accept();
        });
    }
    if (auto* first = d->findChild<QLineEdit*>("Edit1")) first->setFocus();
    const bool accepted = d->exec() == QDialog::Accepted;
    set_surface_moves_resting(true);
    return accepted;
}

double scale_from(const LayerValues& v) { return scale_of_choice(v.scale_choice, v.free_scale); }

// An emptied field gets the numbered default, for example the prefix followed by 3 for n = 3. This
// matters because an empty name marks a free slot in the tables.
std::string or_default(const std::string& typed, const std::string& prefix, int n) {
    return typed.empty() ? prefix + std::to_string(n) : typed;
}

// Protection switched on drops what is selected on it.
void drop_protected_selection() {
    // Grip marks count as well, even with nothing selected. Past this check the whole selection is
    // cleared, not just the part on the layer that is now protected.
    if (!state.selection.something_selected && !state.selection.grip_marks_shown) return;
    clr();
    deselect_all();
    state.view.partial_redraw_pending = 0;
    if (Fenster) Fenster->Figurzeichnen();
}

// ---- the sub-layer dialogs

struct SubLayerValues {
    std::string name;
    uint8_t protect = 0;
};

QDialog* make_sub_layer_form(QWidget* parent, bool edit) {
    auto* d = new QDialog(parent);
    d->setObjectName(edit ? "folieneu1" : "folieneu");
    d->setWindowTitle(q(edit ? "Unterebene bearbeiten" : "Neue Unterebene erstellen"));
    auto* main = new QVBoxLayout(d);
    add_naming_box(d, main);
    // Here "CheckBox1" is the protection, whereas in the layer forms the same name is the drawing
    // scale box.
    if (edit) main->addWidget(named(d, "CheckBox1", new QCheckBox(q("Unterebene vor Bearbeitung schützen"), d)));
    add_buttons(d, main, edit ? 508 : 510, nullptr);
    return d;
}

// ---- the visible layers and sub-layers dialogs

struct VisibleValues {
    // The number of the radio button: 0 shows the current one, 1 all, 2 those marked in the list.
    // It is stored unchanged as the display mode.
    int mode = 0;
    uint8_t grey = 0;
};

QDialog* make_visible_form(QWidget* parent, bool sub) {
    auto* d = new QDialog(parent);
    d->setObjectName(sub ? "folien" : "planteile");
    d->setWindowTitle(q(sub ? "Unterebenen" : "Ebenen"));
    auto* main = new QVBoxLayout(d);
    auto* group = new QGroupBox(q("Anzeige"), d);
    auto* gl = new QVBoxLayout(group);
    // Indexed by `sub`: false takes the layer captions, true the sub-layer captions.
    const char* captions[2][3] = {{"nur der aktuellen Ebene", "aller Ebenen", "der ausgewählten Ebenen:"},
                                  {"der nur der aktuellen Unterebene", "aller Unterebenen", "der ausgewählten Unterebenen:"}};
    auto* list = named(d, "ListBox1", new QListWidget(group));
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int i = 0; i < 3; ++i) {
        auto* r = named(d, ("RadioButton" + std::to_string(i + 1)).c_str(), new QRadioButton(q(captions[sub][i]), group));
        gl->addWidget(r);
        // RadioButton3 is looked up when the signal arrives, because it does not exist yet while
        // the first two buttons are being connected. The list can be used only with that button
        // checked.
        QObject::connect(r, &QRadioButton::toggled, d, [d, list] {
            auto* chosen = d->findChild<QRadioButton*>("RadioButton3");
            list->setEnabled(chosen && chosen->isChecked());
        });
    }
    gl->addWidget(list);
    main->addWidget(group);
    main->addWidget(named(d, "CheckBox1",
                          new QCheckBox(q(sub ? "Inaktive Unterebenen grau darstellen" : "Inaktive Ebenen grau darstellen"), d)));
    add_buttons(d, main, sub ? 509 : 520, nullptr);
    return d;
}

// ---- the transfer dialog, made once

QPointer<QDialog> transfer_form;
int transfer_choice = 2;  // "Nein" until the user chooses otherwise

QDialog* make_transfer_form(QWidget* parent) {
    auto* d = new QDialog(parent);
    d->setObjectName("TPlanteilaktivieren");
    d->setWindowTitle(q("Ebene aktivieren"));
    auto* main = new QVBoxLayout(d);
    auto* group = named(d, "RadioGroup1",
                        new QGroupBox(q("Sollen die markierten Objekte auf die aktivierte Ebene übertragen werden?"), d));
    auto* gl = new QVBoxLayout(group);
    const char* items[] = {"Ja, auf die aktive Unterebene der gewählten Ebene",
                           "Ja, auf gleichnamige Unterebenen der gewählten Ebene", "Nein"};
    // The item's position is the value of transfer_choice, and the names "RadioGroup1_0" to
    // "RadioGroup1_2" are the ones show_transfer_dialog binds.
    for (int i = 0; i < 3; ++i)
        gl->addWidget(named(d, ("RadioGroup1_" + std::to_string(i)).c_str(), new QRadioButton(q(items[i]), group)));
    main->addWidget(group);
    add_buttons(d, main, 10301, nullptr);
    // A QPointer, so it turns null by itself if the parent window deletes the dialog first.
    transfer_form = d;
    return d;
}

}  // namespace

// Choice 1 gives 10 and choice 4 gives 100. Any index outside the presets, whether 6 or a negative
// one, gives free_scale.
double scale_of_choice(int choice, double free_scale) {
    if (choice >= 0 && choice < int(preset_scales.size())) return preset_scales[size_t(choice)];
    return free_scale;
}

void install_layer_dialogs(TFenster&) {
    register_dialog_factory("planteilneu", [](QWidget* p) -> QWidget* {
        QDialog* d = make_layer_form(p, false);
        // make_layer_form sets a QVBoxLayout on the dialog, so the cast holds. The buttons are
        // added last and therefore stand at the bottom.
        add_buttons(d, static_cast<QBoxLayout*>(d->layout()), 521, nullptr);
        return d;
    });
    register_dialog_factory("planteilneu1", [](QWidget* p) -> QWidget* {
        QDialog* d = make_layer_form(p, true);
        add_buttons(d, static_cast<QBoxLayout*>(d->layout()), 519, nullptr);
        return d;
    });
    register_dialog_factory("folieneu", [](QWidget* p) -> QWidget* { return make_sub_layer_form(p, false); });
    register_dialog_factory("folieneu1", [](QWidget* p) -> QWidget* { return make_sub_layer_form(p, true); });
    register_dialog_factory("planteile", [](QWidget* p) -> QWidget* { return make_visible_form(p, false); });
    register_dialog_factory("folien", [](QWidget* p) -> QWidget* { return make_visible_form(p, true); });
    // Registered as a start-up window and not as a factory, because this dialog is kept and reused
    // between layer changes.
    register_startup_window("TPlanteilaktivieren", [](QWidget* p) -> QWidget* { return make_transfer_form(p); });
}

void free_layer_dialogs() {
    // Deleting is harmless when the pointer is already null. The choice goes back to "Nein" along
    // with the dialog.
    delete transfer_form.data();
    transfer_form = nullptr;
    transfer_choice = 2;
}

// Proposes names and a scale for the first free slot, then creates the layer with sub-layer 1 and
// makes both current. An existing selection is dropped before the dialog opens, so it is gone even
// if the user cancels.
void new_layer_command() {
    if (state.selection.something_selected) deselect_all();
    const uint8_t slot = first_free_layer();
    // 0 means that all layer slots are in use; the command then ends without a dialog.
    if (slot == 0) return;
    LayerValues v;
    v.name = system_texts.text_layer_prefix + std::to_string(slot);
    for (int k = 1; k <= 7; ++k) v.sub_names[size_t(k)] = system_texts.text_sub_layer_prefix + std::to_string(k);
    // Only 1:20, 1:50 and 1:100 are preselected as presets. A drawing scale of 10 selects the free
    // button, and the next line puts the 10 into its field.
    v.scale_choice = choice_of_scale(state.sheet.drawing_scale, false);
    v.free_scale = state.sheet.drawing_scale;
    if (!run_form("planteilneu", v, [&](QDialog* d, LayerValues& x) { return bind_layer_form(d, x, false); },
                  wire_layer_form))
        return;
    // The slot is determined again after the dialog. The first lookup served only the proposed
    // name; this one decides where the layer is written.
    const uint8_t n = first_free_layer();
    if (n == 0) return;
    // The layer table is part of the drawing: a new layer is an undo step.
    {
        EditScope scope(EditKind::new_objects, false, Tables::kept);
        LayersPart& t = state.layers;
        t.layer_names[n] = or_default(v.name, system_texts.text_layer_prefix, n);
        // A slot used before keeps nothing of its old layer.
        for (std::string& name : t.sub_layer_names[n]) name.clear();
        t.sub_layer_visible[n].fill(0);
        t.layer_protect[n].fill(0);
        t.layer_visible[n] = 0;
        t.sub_layer_display_modes[n] = 0;
        // Remembers the active sub-layer of the layer being left, before current_layer and
        // current_sub_layer are overwritten below.
        if (t.current_layer >= 1 && t.current_layer <= layer_count)
            t.layer_active_sub_layer[t.current_layer] = t.current_sub_layer;
        t.sub_layer_names[n][1] = or_default(v.sub_names[1], system_texts.text_sub_layer_prefix, 1);
        // Stops at the first unchecked box, so the used sub-layers form a gapless run from 1. The
        // lists in the boxes and dialogs end at the first empty name and depend on this.
        for (int k = 2; k <= 7 && v.sub_on[size_t(k)]; ++k)
            t.sub_layer_names[n][size_t(k)] = or_default(v.sub_names[size_t(k)], system_texts.text_sub_layer_prefix, k);
        t.current_layer = n;
        t.current_sub_layer = 1;
        t.layer_active_sub_layer[n] = 1;
        t.layer_scales[n] = v.use_drawing_scale ? 0 : scale_from(v);
    }
    refresh_layer_combo();
    refresh_sublayer_combo();
    if (Fenster) Fenster->Figurzeichnen();
    command_state_pass();
}

void edit_layer_command() {
    LayersPart& t = state.layers;
    const uint8_t n = t.current_layer;
    if (n < 1 || n > layer_count) return;
    // Resolved to a real scale: a stored 0 becomes the drawing scale. The rescaling factor below
    // is calculated from it and could not be with 0.
    const double previous_scale = layer_scale_or_drawing(n);
    LayerValues v;
    v.name = t.layer_names[n];
    v.use_drawing_scale = t.layer_scales[n] == 0 ? 1 : 0;
    // A stored 0 matches no preset and selects the free button, whose field then shows the drawing
    // scale from previous_scale.
    v.scale_choice = choice_of_scale(t.layer_scales[n], true);
    v.free_scale = previous_scale;
    v.protect = t.layer_protect[n][0];
    if (!run_form("planteilneu1", v, [&](QDialog* d, LayerValues& x) { return bind_layer_form(d, x, true); },
                  wire_layer_form))
        return;
    // "Zeichnungsmaßstab" rescales to the drawing scale and then stores 0.
    const double scale = v.use_drawing_scale ? state.sheet.drawing_scale : scale_from(v);
    const std::string name = or_default(v.name, system_texts.text_layer_prefix, n);
    const double stored_scale = v.use_drawing_scale ? 0 : scale;
    // Without a change no edit is recorded. The stored scale is compared too: going from an own
    // scale of 100 to a drawing scale of 100 moves no object, but changes the entry from 100 to 0
    // and has to be written.
    if (name == t.layer_names[n] && stored_scale == t.layer_scales[n] && v.protect == t.layer_protect[n][0] &&
        scale == previous_scale)
        return;
    // Checked before anything is written, so a refusal leaves the tables and objects as they were.
    // For a real change of scale the check clears the selection, hence the redraw before the
    // message.
    if (!rescale_stays_inside_drawing_range([n](uint8_t l) { return l == n; }, previous_scale, scale,
                                            state.sheet.sheet_origin_x, state.sheet.sheet_origin_y)) {
        if (Fenster) Fenster->Figurzeichnen();
        show_message(msg_beyond_drawing_range, MessageKind::Warning);
        return;
    }
    // From 1:100 to 1:50 the factor is 100 / 50 = 2, and the objects become twice as large on the
    // sheet. A factor of 1 leaves just the table entries to change.
    const double factor = previous_scale / scale;
    const bool rescale = std::isfinite(factor) && factor > 0 && factor != 1;
    {
        // The name, scale and protection with the rescaled objects: one undo step.
        if (rescale) select_rescaled_layers([n](uint8_t l) { return l == n; });
        EditScope scope(rescale ? EditKind::in_place : EditKind::new_objects, false, Tables::kept);
        t.layer_names[n] = name;
        if (rescale) rescale_selection(previous_scale, scale);
        t.layer_scales[n] = stored_scale;
        t.layer_protect[n][0] = v.protect;
    }
    // The selection was made for the rescaling alone and must not be left to the user.
    if (rescale) deselect_all_quiet();
    if (v.protect) drop_protected_selection();
    refresh_layer_combo();
    refresh_sublayer_combo();
    if (Fenster) Fenster->Figurzeichnen();
    command_state_pass();
}

// Adds the first free sub-layer to the current layer and makes it the active one.
void new_sub_layer_command() {
    const uint8_t slot = first_free_sub_layer();
    if (slot == 0) return;
    SubLayerValues v;
    v.name = system_texts.text_sub_layer_prefix + std::to_string(slot);
    if (!run_form("folieneu", v, [](QDialog* d, SubLayerValues& x) {
            DialogBinding b(d);
            b.text("Edit1", x.name);
            return b;
        }, nullptr))
        return;
    const uint8_t n = first_free_sub_layer();
    // A result other than 0 also proves that current_layer is in range, so the table accesses
    // below need no check of their own.
    if (n == 0) return;
    {
        EditScope scope(EditKind::new_objects, false, Tables::kept);
        LayersPart& t = state.layers;
        const uint8_t layer = t.current_layer;
        t.sub_layer_names[layer][n] = or_default(v.name, system_texts.text_sub_layer_prefix, n);
        t.sub_layer_visible[layer][n] = 0;
        t.layer_protect[layer][n] = 0;
        t.current_sub_layer = n;
        t.layer_active_sub_layer[layer] = n;
    }
    // The new sub-layer is the one shown where the layer shows only its
    // active one: what the selection held on the old one is hidden now and
    // goes, with every group that holds any of it.
    let_go_of_hidden_objects();
    refresh_layer_combo();
    refresh_sublayer_combo();
    if (Fenster) Fenster->Figurzeichnen();
    command_state_pass();
}

// Changes the name and protection of the current sub-layer. Unlike the layer dialog, it has no
// scale to apply, so no objects are altered.
void edit_sub_layer_command() {
    LayersPart& t = state.layers;
    const uint8_t layer = t.current_layer, sub = t.current_sub_layer;
    if (layer < 1 || layer > layer_count || sub < 1 || sub > sub_layer_count) return;
    clr();
    SubLayerValues v;
    v.name = t.sub_layer_names[layer][sub];
    v.protect = t.layer_protect[layer][sub];
    if (!run_form("folieneu1", v, [](QDialog* d, SubLayerValues& x) {
            DialogBinding b(d);
            b.text("Edit1", x.name).check("CheckBox1", x.protect);
            return b;
        }, nullptr))
        return;
    // An empty field keeps the name.
    const std::string name = v.name.empty() ? t.sub_layer_names[layer][sub] : v.name;
    // OK without a change ends here and records no undo step.
    if (name == t.sub_layer_names[layer][sub] && v.protect == t.layer_protect[layer][sub]) return;
    {
        EditScope scope(EditKind::new_objects, false, Tables::kept);
        t.sub_layer_names[layer][sub] = name;
        t.layer_protect[layer][sub] = v.protect;
    }
    if (v.protect) drop_protected_selection();
    refresh_sublayer_combo();
    command_state_pass();
}

// Sets which layers (or, with `sub`, which sub-layers of the current layer) are drawn. The list
// shows the used entries in table order.
void show_visible_layers_dialog(bool sub) {
    LayersPart& t = state.layers;
    const uint8_t layer = t.current_layer;
    if (layer < 1 || layer > layer_count) return;
    VisibleValues v;
    v.mode = sub ? t.sub_layer_display_modes[layer] : t.layer_display_mode;
    v.grey = sub ? t.grey_inactive_sub_layers : t.grey_inactive_layers;
    std::vector<bool> chosen;
    // The unary plus turns both lambdas into plain function pointers, giving the two branches one
    // common type, which is also the type run_form expects. They therefore cannot capture anything
    // and read the current layer from `state`.
    const auto wire = sub ? +[](QDialog* d) {
        auto* list = d->findChild<QListWidget*>("ListBox1");
        const size_t l = state.layers.current_layer;
        for (int k = 1; k <= sub_layer_count && !state.layers.sub_layer_names[l][size_t(k)].empty(); ++k) {
            list->addItem(to_qstring(state.layers.sub_layer_names[l][size_t(k)]));
            // Row k - 1 is sub-layer k; the loop that writes the marks back reverses this with i +
            // 1.
            list->item(k - 1)->setSelected(state.layers.sub_layer_visible[l][size_t(k)] != 0);
        }
        auto* r = d->findChild<QRadioButton*>("RadioButton3");
        // Set here as well, because filling the buttons emits no toggled if their state does not
        // change.
        list->setEnabled(r->isChecked());
        if (auto* ok = d->findChild<QPushButton*>("BitBtn1")) ok->setFocus();
    }
                          : +[](QDialog* d) {
        auto* list = d->findChild<QListWidget*>("ListBox1");
        for (int k = 1; k <= layer_count && !state.layers.layer_names[size_t(k)].empty(); ++k) {
            list->addItem(to_qstring(state.layers.layer_names[size_t(k)]));
            list->item(k - 1)->setSelected(state.layers.layer_visible[size_t(k)] != 0);
        }
        auto* r = d->findChild<QRadioButton*>("RadioButton3");
        list->setEnabled(r->isChecked());
        if (auto* ok = d->findChild<QPushButton*>("BitBtn1")) ok->setFocus();
    };
    QPointer<QListWidget> list_seen;
    const bool ok = run_form(sub ? "folien" : "planteile", v,
                             [&](QDialog* d, VisibleValues& x) {
                                 list_seen = d->findChild<QListWidget*>("ListBox1");
                                 DialogBinding b(d);
                                 b.radio_group({"RadioButton1", "RadioButton2", "RadioButton3"}, x.mode)
                                     .check("CheckBox1", x.grey);
                                 return b;
                             },
                             wire);
    if (!ok) return;
    // The marks are not part of the binding and are read from the list after the dialog has
    // closed. The QPointer guards against a list that no longer exists; `chosen` then stays empty
    // and the stored marks are kept.
    if (list_seen)
        for (int i = 0; i < list_seen->count(); ++i) chosen.push_back(list_seen->item(i)->isSelected());
    const uint8_t mode = uint8_t(std::clamp(v.mode, 0, 2));
    if (sub) {
        t.sub_layer_display_modes[layer] = mode;
        // The marks are stored in any mode, so a choice made earlier is still there when the user
        // returns to the third button.
        for (size_t i = 0; i < chosen.size(); ++i) t.sub_layer_visible[layer][i + 1] = chosen[i] ? 1 : 0;
        t.grey_inactive_sub_layers = v.grey;
    } else {
        t.layer_display_mode = mode;
        for (size_t i = 0; i < chosen.size(); ++i) t.layer_visible[i + 1] = chosen[i] ? 1 : 0;
        t.grey_inactive_layers = v.grey;
    }
    // Objects that the new setting hides must not stay selected, or later commands would act on
    // things the user cannot see.
    let_go_of_hidden_objects();
    if (Fenster) Fenster->Figurzeichnen();
}

// Moves the selection to the layer in state.layers.current_layer, so the new layer has to be
// activated before this is called.
void show_transfer_dialog() {
    QDialog* d = transfer_form.data();
    if (!d) return;
    DialogBinding b(d);
    // A local copy, so that cancelling leaves the remembered choice alone.
    int choice = transfer_choice;
    b.radio_group({"RadioGroup1_0", "RadioGroup1_1", "RadioGroup1_2"}, choice);
    b.copy_in();
    if (d->exec() != QDialog::Accepted) return;
    b.copy_out();
    transfer_choice = choice;
    // "Nein" (2) is remembered for next time but moves nothing.
    if (choice != 0 && choice != 1) return;
    const uint8_t layer = state.layers.current_layer;
    // Choice 1 looks for sub-layers of the same name; choice 0 puts everything on the current
    // sub-layer.
    move_selection_to_layer(layer, state.layers.current_sub_layer, choice == 1);
}

}  // namespace zk
