/*
 * Lets the user edit, create, delete and choose the named hatch patterns of an ini file, and keeps
 * the main window's hatch box in step with the list. Edits work in place on one shared pattern:
 * show_hatch_direction copies one direction of it into the controls, store_hatch_direction takes
 * the controls back, and draw_preview paints from it. Switching to another pattern already writes
 * to the file, so the first file state of a pattern overwritten that way is kept, and reject
 * writes it back. While code refills the controls, filling_ holds off their handlers. The windows
 * must have been built by the registered factories before show_hatch_dialog can open anything.
 */
#include "tools/styles/hatch_dialog.h"

#include <algorithm>
#include <cmath>

#include <QShowEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "annotation/hatch_patterns.h"
#include "annotation/layout_measures.h"
#include "mainwindow/fenster.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/startup.h"
#include "mainwindow/window_calls.h"
#include "model/edits/attribute_edits.h"
#include "model/settings/ini_names.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/message.h"
#include "platform/qt_canvas.h"
#include "render/hatch_fill.h"
#include "render/render_context.h"
#include "tools/styles/style_window_buttons.h"

namespace zk {

// Both window pointers are null until a factory below has run, and become null again when the
// window is destroyed, so users test them first.
Tschraffur_name* schraffur_name = nullptr;
Tschraffur_dlg* schraffur_dlg = nullptr;
// Set from the creation of a pattern until OK, a deletion or Cancel. While it is set, Cancel
// offers to delete new_pattern_name, and that name may be deleted even if it looks like a standard
// one.
uint8_t new_pattern_pending = 0;
std::string new_pattern_name;

namespace {

// The first section holds the index of the standard pattern under key_standard; in the second the
// keys themselves are the pattern names.
constexpr const char* sec_file = "Schraffuren";
constexpr const char* sec_names = "Schraffur-Namen";
constexpr const char* key_standard = "Standard";
constexpr const char* standard_marker = "Windows-Standard";
// Side of the square preview in pixels; at five pixels per millimetre it shows 32.2 mm.
constexpr int preview_size = 161;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The pattern is created on first use and then lives on in hatch_patterns, so the main window's
// box and the dialog change the same object. A caller's reference sees each later load or reset.
TMBSchraffur& shared_pattern() {
    if (!hatch_patterns.hatch_pattern) {
        hatch_patterns.hatch_pattern = std::make_unique<TMBSchraffur>(create_hatch_pattern());
        set_hatch_ini_file(*hatch_patterns.hatch_pattern, hatch_file_path());
    }
    return *hatch_patterns.hatch_pattern;
}

// The marker may stand anywhere in the name, and the comparison is case-sensitive.
bool is_standard_name(const std::string& name) { return name.find(standard_marker) != std::string::npos; }

void write_standard_index(int index) {
    IniFile ini(shared_pattern().IniDatei);
    ini.write_integer(sec_file, key_standard, index);
    ini.update_file();
}

// Refills target with the texts and icons of a main window box. Adding to an empty combo box
// selects its first entry by itself, so the earlier index is put back at the end; -1 stays
// "nothing selected". Without the source box the target ends up empty.
void copy_items(QComboBox* target, const char* source_name) {
    const int keep = target->currentIndex();
    target->clear();
    if (!Fenster) return;
    if (auto* source = Fenster->findChild<QComboBox*>(q(source_name))) {
        for (int i = 0; i < source->count(); ++i) target->addItem(source->itemIcon(i), source->itemText(i));
        target->setIconSize(source->iconSize());
    }
    target->setCurrentIndex(keep);
}

}  // namespace

// Names sorted without regard to case. The dialog's list is filled in this order, and the standard
// index in the file is a position in that list, so another sort order would make the stored number
// point at a different pattern.
std::vector<std::string> hatch_file_names(const std::string& path) {
    std::vector<std::string> names = IniFile(path).read_section_keys(sec_names);
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return QString::compare(to_qstring(a), to_qstring(b), Qt::CaseInsensitive) < 0;
    });
    return names;
}

// ---- the name window

Tschraffur_name::Tschraffur_name(QWidget* parent) : QDialog(parent) {
    setObjectName("schraffur_name");
    setWindowTitle(q("Neue Schraffur"));
    setModal(true);
    Label1 = new QLabel(q("Name  für neue Schraffur:"), this);
    Label1->setObjectName("Label1");
    schraffurname_neu = new QLineEdit(this);
    schraffurname_neu->setObjectName("schraffurname_neu");
    BitBtn1 = new QPushButton(q("&OK"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(q("Abbrechen"), this);
    BitBtn2->setObjectName("BitBtn2");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(schraffurname_neu);
    layout->addLayout(buttons);
    // The binding finds the edit field by its object name, so the two strings must agree.
    binding_.text("schraffurname_neu", name);
    // The text reaches name only here, before accept() ends exec(); the caller reads name right
    // after. Cancelling leaves name as the caller set it.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        binding_.copy_out();
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tschraffur_name::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; refilling then would wipe what the user has typed.
    if (event->spontaneous()) return;
    binding_.copy_in();
    schraffurname_neu->setFocus();
}

// ---- the hatch window

Tschraffur_dlg::Tschraffur_dlg(QWidget* parent) : QDialog(parent) {
    setObjectName("schraffur_dlg");
    setWindowTitle(q("Schraffuren"));
    setModal(true);

    bezeichnung_combo = new QComboBox(this);
    bezeichnung_combo->setObjectName("bezeichnung_combo");
    bezeichnung_combo->setMinimumWidth(220);
    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName("TabControl1");
    for (int d = 1; d <= hatch_direction_count; ++d) TabControl1->addTab(QString("Muster %1").arg(d));
    richtung_combo = new QComboBox(this);
    richtung_combo->setObjectName("richtung_combo");
    richtung_combo->setEditable(true);
    // Twelve entries, 0 to 165: a line turned by 180 degrees looks the same again. The box is
    // editable, so whole angles in between can be typed.
    for (int a = 0; a <= 165; a += 15) richtung_combo->addItem(QString::number(a));

    auto* lines = new QGridLayout;
    lines->addWidget(new QLabel(q("Winkel:"), this), 0, 0);
    lines->addWidget(richtung_combo, 0, 1);
    lines->addWidget(new QLabel(q("°"), this), 0, 2);
    // Controls and fields_ count lines from 0, object names and the pattern's own arrays from 1,
    // hence the j + 1 here and the j - 1 in the copy methods.
    for (int j = 0; j < hatch_line_count; ++j) {
        const int row = j + 1;
        auto* box = new QCheckBox(QString("Linie %1").arg(j + 1), this);
        box->setObjectName(QString("Linie%1").arg(j + 1));
        auto* spacing = new TFSpinEdit(this);
        spacing->setObjectName(QString("abstand%1").arg(j + 1));
        spacing->MinValue = 0.1f;
        spacing->MaxValue = 10000;
        spacing->Increment = 0.5f;
        spacing->Precision = 1;
        auto* style = new QComboBox(this);
        style->setObjectName(QString("Art%1").arg(j + 1));
        auto* pen = new QComboBox(this);
        pen->setObjectName(QString("Stiftdicke%1").arg(j + 1));
        Linie[size_t(j)] = box;
        abstand[size_t(j)] = spacing;
        Art[size_t(j)] = style;
        Stiftdicke[size_t(j)] = pen;
        lines->addWidget(box, row, 0);
        lines->addWidget(spacing, row, 1);
        lines->addWidget(new QLabel(q("mm"), this), row, 2);
        lines->addWidget(style, row, 3);
        lines->addWidget(pen, row, 4);
        // clicked and activated report user actions and stay silent when code sets the state or
        // index.
        connect(box, &QCheckBox::clicked, this, [this] { control_changed(); });
        connect(style, &QComboBox::activated, this, [this](int) { control_changed(); });
        connect(pen, &QComboBox::activated, this, [this](int) { control_changed(); });
        spacing->OnExit = [this] { control_changed(); };
        spacing->OnUpDownClick = [this] { control_changed(); };
    }
    CheckBox1 = new QCheckBox(q("Linienabstände maßstabsabhängig"), this);
    CheckBox1->setObjectName("CheckBox1");
    // Ties the controls to fields_ by object name: copy_in moves the fields into the controls,
    // copy_out the controls into the fields. A renamed control has to be renamed here as well.
    direction_binding_.combo_text("richtung_combo", fields_.angle).check("CheckBox1", fields_.scaled);
    for (size_t i = 0; i < size_t(hatch_line_count); ++i) {
        const std::string n = std::to_string(i + 1);
        direction_binding_.check(("Linie" + n).c_str(), fields_.active[i])
            .spin_edit(("abstand" + n).c_str(), fields_.spacing[i])
            .combo_index(("Art" + n).c_str(), fields_.style[i])
            .combo_index(("Stiftdicke" + n).c_str(), fields_.pen[i]);
    }

    vorschau_group = new QGroupBox(q(" Vorschau  (1:1)"), this);
    vorschau_group->setObjectName("vorschau_group");
    vorschau_paintbox = new QLabel(vorschau_group);
    vorschau_paintbox->setObjectName("vorschau_paintbox");
    vorschau_paintbox->setFixedSize(preview_size, preview_size);
    Kombination = new QCheckBox(q("Muster kombiniert darstellen"), vorschau_group);
    Kombination->setObjectName("Kombination");
    preview_binding_.check("Kombination", hatch_patterns.preview_combined);
    auto* preview_layout = new QVBoxLayout(vorschau_group);
    preview_layout->addWidget(vorschau_paintbox);
    preview_layout->addWidget(Kombination);

    erstellen_button = new QPushButton(q("Schraffur erstellen"), this);
    erstellen_button->setObjectName("erstellen_button");
    loeschen_button = new QPushButton(q("Schraffur löschen..."), this);
    loeschen_button->setObjectName("loeschen_button");
    const StyleWindowButtons row = make_style_window_buttons(this);
    BitBtn1 = row.ok;
    BitBtn2 = row.cancel;
    BitBtn3 = row.help;
    Button1 = row.as_standard;
    Button2 = new QPushButton(q("Eigene Linien"), this);
    Button2->setObjectName("Button2");
    Button2->setEnabled(false);
    Button2->hide();

    auto* names_row = new QHBoxLayout;
    names_row->addWidget(new QLabel(q("Bezeichnung:"), this));
    names_row->addWidget(bezeichnung_combo, 1);
    names_row->addWidget(erstellen_button);
    names_row->addWidget(loeschen_button);
    auto* left = new QVBoxLayout;
    left->addWidget(TabControl1);
    left->addLayout(lines);
    left->addWidget(CheckBox1);
    left->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addWidget(vorschau_group);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, Button1, Button2}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(names_row);
    layout->addLayout(middle);
    layout->addLayout(buttons);

    connect(richtung_combo, &QComboBox::activated, this, [this](int) { control_changed(); });
    // A typed angle is taken when the field is left or Enter is pressed, not at each keystroke, so
    // a half-typed number is not reported as invalid.
    connect(richtung_combo->lineEdit(), &QLineEdit::editingFinished, this, [this] { control_changed(); });
    // Unlike activated, currentChanged also fires when code changes the tab; that is why
    // setCurrentIndex(0) is wrapped in filling_ wherever it is called.
    connect(TabControl1, &QTabBar::currentChanged, this, [this](int tab) { TabControl1Change(tab); });
    connect(bezeichnung_combo, &QComboBox::activated, this, [this](int) { bezeichnung_comboChange(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(Kombination, &QCheckBox::clicked, this, [this] { draw_preview(); });
    connect(erstellen_button, &QPushButton::clicked, this, [this] { erstellen_buttonClick(); });
    connect(loeschen_button, &QPushButton::clicked, this, [this] { loeschen_buttonClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
    connect(BitBtn3, &QPushButton::clicked, this, [] { show_help_topic(528); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    shared_pattern();
    fill_item_lists();
    load_hatch_names();
}

void Tschraffur_dlg::fill_item_lists() {
    for (QComboBox* box : Art) copy_items(box, "ComboBox6");
    for (QComboBox* box : Stiftdicke) copy_items(box, "ComboBox9");
}

// Rebuilds the list from the file and loads the standard pattern. A stored index outside the list,
// or -1, selects nothing and leaves the shared pattern as it was; a missing key counts as 0, the
// first name.
void Tschraffur_dlg::load_hatch_names() {
    TMBSchraffur& pattern = shared_pattern();
    bezeichnung_combo->clear();
    for (const std::string& name : hatch_file_names(pattern.IniDatei)) bezeichnung_combo->addItem(to_qstring(name));
    const int index = IniFile(pattern.IniDatei).read_integer(sec_file, key_standard, 0);
    bezeichnung_combo->setCurrentIndex(index >= 0 && index < bezeichnung_combo->count() ? index : -1);
    standard_pattern_index = index;
    if (bezeichnung_combo->currentIndex() >= 0) load_hatch_pattern(pattern, selected_name());
}

// An empty string means that nothing is selected; BitBtn1Click relies on this to skip saving and
// applying.
std::string Tschraffur_dlg::selected_name() const {
    return bezeichnung_combo->currentIndex() < 0 ? std::string() : from_qstring(bezeichnung_combo->currentText());
}

// MatchFixedString compares the whole text without regard to case. A name that is not found gives
// -1, which clears the selection.
void Tschraffur_dlg::select_name(const std::string& name) {
    bezeichnung_combo->setCurrentIndex(bezeichnung_combo->findText(to_qstring(name), Qt::MatchFixedString));
}

void Tschraffur_dlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    TMBSchraffur& pattern = shared_pattern();
    BitBtn1->setFocus();
    shown_direction = 1;
    // Going back to the first tab would otherwise run TabControl1Change, which stores the
    // controls' old contents in the shared pattern.
    filling_ = true;
    fill_item_lists();
    TabControl1->setCurrentIndex(0);
    filling_ = false;
    // Once a pattern is in use it is read afresh from the file and selected; only the first
    // showing goes by the standard index.
    if (hatch_patterns.hatch_pattern_loaded) {
        // Copied, because loading writes into the very object that owns this name.
        const std::string name = pattern.Name;
        load_hatch_pattern(pattern, name);
        select_name(pattern.Name);
    } else {
        load_hatch_names();
        hatch_patterns.hatch_pattern_loaded = 1;
    }
    // The map starts with one blank entry per name in the file. An empty IniDatei marks an entry
    // as not yet kept: keep_original fills it before the first overwrite, and reject passes over
    // those still blank.
    originals_.clear();
    name_at_show_ = pattern.Name;
    // Every pattern of the file as it stands now may be restored by Cancel.
    for (const std::string& name : hatch_file_names(pattern.IniDatei)) originals_.emplace(fold_ini_name(name), TMBSchraffur{});
    // Each showing starts with the combined preview, whatever was chosen last time.
    hatch_patterns.preview_combined = 1;
    preview_binding_.copy_in();
    show_hatch_direction(1, true);
}

// Keeps the file's state of a pattern, once. It reads the file into a separate object because the
// shared pattern already carries the edits, so it has to run before the save. An entry already
// filled is left alone, otherwise a second save would replace the original by the first edit.
// Names created since the dialog was shown are not in the map and are ignored.
void Tschraffur_dlg::keep_original(const std::string& name) {
    const auto it = originals_.find(fold_ini_name(name));
    if (it == originals_.end() || it->second.IniDatei.size() > 0) return;
    TMBSchraffur original = create_hatch_pattern();
    set_hatch_ini_file(original, shared_pattern().IniDatei);
    load_hatch_pattern(original, name);
    it->second = original;
}

void Tschraffur_dlg::save_current() {
    TMBSchraffur& pattern = shared_pattern();
    keep_original(pattern.Name);
    save_hatch_pattern(pattern);
}

// Fills the fields from direction d, counted from 1 and clamped to the valid range, then the
// controls, then redraws. enabled switches the line controls, the angle and the scale box
// together.
void Tschraffur_dlg::show_hatch_direction(int d, bool enabled) {
    const TMBSchraffur& pattern = shared_pattern();
    d = std::clamp(d, 1, hatch_direction_count);
    const TSchraffurRichtung& dir = pattern.Richtung[size_t(d)];
    filling_ = true;
    fields_.scaled = pattern.Masstab == 1 ? 1 : 0;
    vorschau_group->setTitle(q(pattern.Masstab == 1 ? " Vorschau (1:100) " : " Vorschau  (1:1)"));
    fields_.angle = std::to_string(dir.Winkel);
    for (int j = 1; j <= hatch_line_count; ++j) {
        const TSchraffurLinie& line = dir.Linien[size_t(j)];
        const size_t i = size_t(j - 1);
        fields_.active[i] = line.Aktiv == 1 ? 1 : 0;
        fields_.spacing[i] = float(line.Abstand);
        // A number beyond the end of the list is shown as no selection. store_hatch_direction
        // skips negative indices, so the pattern's own value survives being shown and stored
        // again; the pen below works the same way.
        fields_.style[i] = line.Art < Art[i]->count() ? line.Art : -1;
        fields_.pen[i] = line.Stiftdicke < Stiftdicke[i]->count() ? line.Stiftdicke : -1;
    }
    direction_binding_.copy_in();
    for (size_t i = 0; i < size_t(hatch_line_count); ++i)
        for (QWidget* w : std::initializer_list<QWidget*>{Linie[i], abstand[i], Art[i], Stiftdicke[i]})
            w->setEnabled(enabled);
    richtung_combo->setEnabled(enabled);
    CheckBox1->setEnabled(enabled);
    filling_ = false;
    draw_preview();
}

// Takes the controls into direction d and returns false, with the pattern untouched, if the angle
// is not a whole number. d is 0 after a pattern change that reset shown_direction; the first tab
// is showing then, so 0 means 1.
bool Tschraffur_dlg::store_hatch_direction(int d) {
    if (d == 0) d = 1;
    d = std::clamp(d, 1, hatch_direction_count);
    TSchraffurRichtung& dir = shared_pattern().Richtung[size_t(d)];
    direction_binding_.copy_out();
    bool whole = false;
    // Surrounding blanks are allowed: " 45 " gives 45, while "45.5" and an empty field are
    // refused.
    const int angle = to_qstring(fields_.angle).trimmed().toInt(&whole);
    if (!whole) {
        const std::string quote = "'";
        show_message(quote + fields_.angle + "' ist kein gültiger ganzzahliger Wert.", MessageKind::Error,
                     MessageButtons::Ok);
        return false;
    }
    // The spacings are put right in their fields before they are taken.
    for (TFSpinEdit* spacing : abstand) check_spin_number(spacing, 0, 1000);
    // Read a second time, because the check above may have changed the spacing fields after the
    // first copy.
    direction_binding_.copy_out();
    dir.Winkel = angle;
    for (int j = 1; j <= hatch_line_count; ++j) {
        TSchraffurLinie& line = dir.Linien[size_t(j)];
        const size_t i = size_t(j - 1);
        line.Aktiv = fields_.active[i];
        line.Abstand = fields_.spacing[i];
        // The upper bound keeps a longer list in the main window from putting a style or pen
        // number into the pattern that lies beyond its range.
        if (fields_.style[i] >= 0) line.Art = uint8_t(std::min(fields_.style[i], int(hatch_max_style_index)));
        if (fields_.pen[i] >= 0) line.Stiftdicke = uint8_t(std::min(fields_.pen[i], pen_count - 1));
    }
    return true;
}

// Paints the shared pattern, not the controls, so edits must be stored before they can show up
// here.
void Tschraffur_dlg::draw_preview() {
    QImage image(preview_size, preview_size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QtCanvas canvas(image, DrawTarget::hatch_dialog_preview);
        canvas.set_pen_colour(0);
        canvas.set_pen_width(1);
        canvas.set_pen_style(PenStyle::solid);
        canvas.set_brush_style(BrushStyle::clear);
        canvas.rectangle({0, 0, preview_size, preview_size});
        const int32_t w = preview_size, h = preview_size;
        // The closed outline of the preview in pixels: (0,0), (161,0), (161,161), (0,161) and back
        // to (0,0). It goes into the store's shared point buffer, overwriting its first five
        // entries.
        const std::array<double, 5> xs{0, double(w), double(w), 0, 0};
        const std::array<double, 5> ys{0, 0, double(h), double(h), 0};
        for (size_t i = 0; i < 5; ++i) {
            store.point_buffer_x[i] = xs[i];
            store.point_buffer_y[i] = ys[i];
        }
        // The preview's own pass: five pixels per millimetre, pens as at a
        // zoom of 0.125.
        ViewTransform view;
        view.zoom = 0.2;
        RenderContext rc(canvas, view);
        for (int n = 0; n < pen_count; ++n) rc.scaled_pen_widths[size_t(n)] = scaled_pen_width(n, 0.125);
        // The checkbox is read into preview_combined on each draw, so its click handler needs
        // nothing but a redraw.
        preview_binding_.copy_out();
        hatch_patterns.preview_tab = TabControl1->currentIndex() + 1;
        fill_outline_with_hatch(rc, shared_pattern(), 0, 0, w, h, 5, 0);
    }
    // The canvas has been destroyed at the end of the block above, so painting on the image is
    // finished before it is converted.
    vorschau_paintbox->setPixmap(QPixmap::fromImage(image));
}

// After a refused angle the preview is still redrawn, from the values last stored.
void Tschraffur_dlg::control_changed() {
    if (filling_) return;
    store_hatch_direction(TabControl1->currentIndex() + 1);
    draw_preview();
}

void Tschraffur_dlg::TabControl1Change(int tab) {
    if (filling_) return;
    // The tab bar already stands on the new tab, while the controls still show the old one;
    // shown_direction remembers which that was. Going from the second tab to the third, tab is 2:
    // direction 2 is stored, then direction 3 is shown.
    store_hatch_direction(shown_direction);
    shown_direction = tab + 1;
    // The enabled state is carried over from the first line's checkbox, as it applies to the
    // pattern and not to one tab.
    show_hatch_direction(shown_direction, Linie[0]->isEnabled());
}

void Tschraffur_dlg::bezeichnung_comboChange() {
    TMBSchraffur& pattern = shared_pattern();
    // The edits of the pattern left go to the file; Cancel can still take them back.
    if (store_hatch_direction(TabControl1->currentIndex() + 1)) save_current();
    // The list already shows the new name, but until this load the shared pattern still has the
    // old one, and that is the name save_current has just written under. Loading first would lose
    // the edits.
    load_hatch_pattern(pattern, selected_name());
    filling_ = true;
    TabControl1->setCurrentIndex(0);
    filling_ = false;
    shown_direction = 0;
    show_hatch_direction(1, true);
}

// Switches between spacings on paper and spacings at 1:100. The visible direction is stored first,
// so that its latest edits are converted too; then the lines of all directions are multiplied, not
// just those on view. A spacing of 2.5 becomes 250 when switched on and 2.5 again when switched
// off.
void Tschraffur_dlg::CheckBox1Click() {
    if (filling_) return;
    TMBSchraffur& pattern = shared_pattern();
    store_hatch_direction(TabControl1->currentIndex() + 1);
    direction_binding_.copy_out();
    const bool on = fields_.scaled != 0;
    vorschau_group->setTitle(q(on ? " Vorschau (1:100) " : " Vorschau  (1:1)"));
    pattern.Masstab = on ? 1 : 0;
    const double factor = on ? 100.0 : 0.01;
    for (int d = 1; d <= hatch_direction_count; ++d)
        for (int j = 1; j <= hatch_line_count; ++j) pattern.Richtung[size_t(d)].Linien[size_t(j)].Abstand *= factor;
    // Shows the converted numbers; the next store would otherwise put the old ones back.
    show_hatch_direction(TabControl1->currentIndex() + 1, Linie[0]->isEnabled());
}

void Tschraffur_dlg::erstellen_buttonClick() {
    TMBSchraffur& pattern = shared_pattern();
    // The pattern being left is written first, because the shared object is reset for the new one
    // further down.
    if (bezeichnung_combo->currentIndex() >= 0 && store_hatch_direction(TabControl1->currentIndex() + 1))
        save_current();
    if (!schraffur_name) return;
    // The name window copies this into its field when shown, so it opens empty.
    schraffur_name->name.clear();
    if (schraffur_name->exec() != QDialog::Accepted) return;
    const std::string name = schraffur_name->name;
    if (name.empty()) return;
    // A taken name would overwrite that pattern (a standard one included)
    // and stand twice in the list.
    for (const std::string& listed : hatch_file_names(pattern.IniDatei))
        if (fold_ini_name(listed) == fold_ini_name(name)) {
            show_message("Eine Schraffur mit dem Namen \"" + listed + "\" gibt es schon.", MessageKind::Warning,
                         MessageButtons::Ok);
            return;
        }
    if (const std::string fault = hatch_pattern_name_fault(name); !fault.empty()) {
        show_message(fault, MessageKind::Warning, MessageButtons::Ok);
        return;
    }
    reset_hatch_pattern(pattern, name);
    // If the new pattern cannot be written, the shared object goes back to the entry still
    // selected, and the list stays as it is.
    if (!save_hatch_pattern(pattern)) {
        load_hatch_pattern(pattern, selected_name());
        return;
    }
    // Filled again from the file so that the new name takes its sorted place, then selected by
    // name since its position is not known beforehand.
    bezeichnung_combo->clear();
    for (const std::string& n : hatch_file_names(pattern.IniDatei)) bezeichnung_combo->addItem(to_qstring(n));
    select_name(name);
    filling_ = true;
    TabControl1->setCurrentIndex(0);
    filling_ = false;
    shown_direction = 0;
    show_hatch_direction(1, true);
    new_pattern_pending = 1;
    new_pattern_name = name;
}

// Deletes the selected pattern after a confirmation. reject calls it too, to remove a pattern just
// created, so the question appears on that way as well.
void Tschraffur_dlg::loeschen_buttonClick() {
    TMBSchraffur& pattern = shared_pattern();
    const std::string name = selected_name();
    const int index = bezeichnung_combo->currentIndex();
    if (index < 0) return;
    // Only the pattern just created passes the guard, whatever its name.
    const bool just_created = new_pattern_pending && fold_ini_name(name) == fold_ini_name(new_pattern_name);
    if (!just_created && is_standard_name(name)) {
        show_message("Standard-Schraffuren können nicht gelöscht werden", MessageKind::Warning, MessageButtons::Ok);
        return;
    }
    if (show_message("Soll die aktuelle Schraffur wirklich gelöscht werden?", MessageKind::Confirmation,
                     MessageButtons::YesNo) != MessageResult::Yes)
        return;
    delete_hatch_pattern(pattern, name);
    // With its kept state gone, a deleted pattern is not written back by Cancel.
    originals_.erase(fold_ini_name(name));
    bezeichnung_combo->removeItem(index);
    // The entry before the deleted one is selected. Deleting the first gives -1: nothing is
    // selected and no pattern is loaded.
    bezeichnung_combo->setCurrentIndex(index - 1);
    const int now = bezeichnung_combo->currentIndex();
    if (now >= 0) load_hatch_pattern(pattern, selected_name());
    filling_ = true;
    TabControl1->setCurrentIndex(0);
    filling_ = false;
    shown_direction = 0;
    // The controls are locked only if the entry now selected is a standard pattern.
    show_hatch_direction(1, now < 0 || !is_standard_name(selected_name()));
    // The standard index follows its pattern; the standard pattern deleted,
    // the entry before it becomes the standard.
    if (index <= standard_pattern_index) {
        // With the standard at 4, deleting entry 2 moves it to 3, deleting entry 4 itself also
        // gives 3, and deleting entry 6 leaves it alone. If entry 0 was the standard and is
        // deleted, -1 is written.
        standard_pattern_index = index == standard_pattern_index ? now : standard_pattern_index - 1;
        write_standard_index(standard_pattern_index);
    }
    new_pattern_pending = 0;
    show_hatch_names_in_main_window();
}

// Also called by OK and by the main window's hatch box, so choosing a pattern in either place
// makes it the standard. With nothing selected, -1 is written.
void Tschraffur_dlg::Button1Click() {
    standard_pattern_index = bezeichnung_combo->currentIndex();
    write_standard_index(standard_pattern_index);
}

void Tschraffur_dlg::BitBtn1Click() {
    // An invalid angle keeps the dialog open, before anything has been written.
    if (!store_hatch_direction(TabControl1->currentIndex() + 1)) return;
    Button1Click();
    const std::string name = selected_name();
    // With no entry selected the pattern still carries a deleted name: not
    // written back.
    if (!name.empty()) save_hatch_pattern(shared_pattern());
    new_pattern_pending = 0;
    if (!name.empty() && state.selection.something_selected) apply_hatch_to_selection(name);
    show_hatch_names_in_main_window();
    // The kept states are dropped, so the patterns written while switching stay as edited.
    originals_.clear();
    accept();
    redraw_main_window();
}

// Besides the Cancel button, QDialog also comes here for Esc and for closing the window, so these
// undo the changes in the same way.
void Tschraffur_dlg::reject() {
    TMBSchraffur& pattern = shared_pattern();
    if (new_pattern_pending) {
        select_name(new_pattern_name);
        // Has to run while new_pattern_pending is still set, or a new name containing the standard
        // marker would be refused. If the user answers No, the pattern stays in the file.
        if (bezeichnung_combo->currentIndex() >= 0) loeschen_buttonClick();
        new_pattern_pending = 0;
    }
    // The patterns written while switching come back as they were.
    const std::vector<std::string> listed = hatch_file_names(pattern.IniDatei);
    for (auto& entry : originals_) {
        const std::string& key = entry.first;
        if (entry.second.IniDatei.empty()) continue;
        // Writing back a name that is no longer in the file would create it again. The map's keys
        // are folded, so the listed names are folded for the comparison.
        const bool still_listed = std::any_of(listed.begin(), listed.end(),
                                              [&key](const std::string& n) { return fold_ini_name(n) == key; });
        if (still_listed) save_hatch_pattern(entry.second);
    }
    originals_.clear();
    // Comes after the restoring, so that the shared pattern gets the restored values and not the
    // discarded edits.
    if (!name_at_show_.empty()) load_hatch_pattern(pattern, name_at_show_);
    show_hatch_names_in_main_window();
    QDialog::reject();
    redraw_main_window();
}

// Copies the dialog's list in the same order. The handler in register_hatch_windows passes an
// index of this box straight to the dialog's box, so the two must match entry for entry.
void show_hatch_names_in_main_window() {
    if (!Fenster || !schraffur_dlg) return;
    auto* box = Fenster->findChild<QComboBox*>("schraffuren_combobox");
    if (!box) return;
    // Blocks the box's signals until the function returns, so that refilling it does not look like
    // a change of selection to its listeners.
    const QSignalBlocker quiet(box);
    box->clear();
    for (int i = 0; i < schraffur_dlg->bezeichnung_combo->count(); ++i)
        box->addItem(schraffur_dlg->bezeichnung_combo->itemText(i));
    box->setCurrentIndex(box->findText(to_qstring(shared_pattern().Name), Qt::MatchFixedString));
}

void register_hatch_windows() {
    register_startup_window("Tschraffur_name", [](QWidget* parent) -> QWidget* {
        // The old window goes first: its destroyed handler sets the pointer to null, and would
        // wipe out the new window's address if it ran after the assignment.
        delete schraffur_name;
        schraffur_name = new Tschraffur_name(parent);
        QObject::connect(schraffur_name, &QObject::destroyed, [] { schraffur_name = nullptr; });
        return schraffur_name;
    });
    register_startup_window("Tschraffur_dlg", [](QWidget* parent) -> QWidget* {
        delete schraffur_dlg;
        // These two are globals and outlive the window, so a creation left pending by the old
        // dialog must not carry over to the new one.
        new_pattern_pending = 0;
        new_pattern_name.clear();
        schraffur_dlg = new Tschraffur_dlg(parent);
        QObject::connect(schraffur_dlg, &QObject::destroyed, [] { schraffur_dlg = nullptr; });
        // The main window's hatch box: the names, and the current hatch of new shapes.
        if (auto* box = parent ? parent->findChild<QComboBox*>("schraffuren_combobox") : nullptr) {
            // With the dialog as context object the connection ends when the dialog is destroyed,
            // so building it again does not leave two handlers on the box.
            QObject::connect(box, &QComboBox::activated, schraffur_dlg, [box](int index) {
                if (!schraffur_dlg || index < 0) return;
                schraffur_dlg->bezeichnung_combo->setCurrentIndex(index);
                load_hatch_pattern(shared_pattern(), from_qstring(box->itemText(index)));
                // Makes the next showing of the dialog keep this pattern instead of loading the
                // one at the standard index.
                hatch_patterns.hatch_pattern_loaded = 1;
                schraffur_dlg->Button1Click();
            });
            show_hatch_names_in_main_window();
        }
        return schraffur_dlg;
    });
}

// True only after OK; false both for Cancel and when the dialog has not been built.
bool show_hatch_dialog() {
    if (!schraffur_dlg) return false;
    return schraffur_dlg->exec() == QDialog::Accepted;
}

}  // namespace zk
