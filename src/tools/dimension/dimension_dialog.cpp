/*
 * Runs one reusable window, TVermassung, either for the standard dimension settings (settings_mode
 * 1) or for a single placed dimension (settings_mode 0). Values travel from a settings record
 * through show_settings into fields_, and binding_ copies them to the widgets and back.
 * decided_transfer turns the fields into a set of optional values, in which an empty one means
 * "leave as it is"; these go to the selected dimensions or into the stored settings. Because the
 * window is kept between calls, the show functions set its mode, edited object and fields afresh
 * before running it.
 */
#include "tools/dimension/dimension_dialog.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "annotation/dimension_layout.h"
#include "annotation/dimension_numbers.h"
#include "files/drawing_writer.h"
#include "mainwindow/colour_swatch.h"
#include "mainwindow/help.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/window_calls.h"
#include "model/edits/attribute_edits.h"
#include "model/geometry/hit_tests.h"
#include "model/geometry/user_coordinates.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/settings/list_helpers.h"
#include "model/settings/message_texts.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/diagnostics.h"
#include "platform/message.h"

namespace zk {

// The one instance, made by dimension_dialog on first use and set back to null when Qt destroys
// the window.
TVermassung* vermassung = nullptr;

namespace {

constexpr const char* zkb_filter = "Zelkora Bemaßungseinstellungen (*.zkb)";

// The captions are UTF-8 literals with umlauts, so they are converted explicitly.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Returns its argument so that creating and naming fit in one expression. The names are the keys
// used for binding_ at the end of the constructor; a renamed widget needs the same change there.
template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(q(name));
    return w;
}

// Rounds to hundredths: 3.456 becomes 345.6, then 346, then 3.46. In the default rounding mode
// nearbyint takes exact halves to the even neighbour, so 2.125 becomes 2.12.
double two_decimals(double v) { return std::nearbyint(v * 100) / 100; }

// Where a number placed on its own stands, drawing units, as it is drawn in
// the surface's view: the top-left corner of the number, for an angle the
// place of its symbol; false when the dimension draws no number.
bool automatic_number_place(int32_t position, TPointD& place) {
    TPointD p1, p2, p3, p4, offset;
    uint8_t kind = 0;
    // kind is an output of this call, and the branches below depend on it, so it has to come
    // first.
    if (!evaluate_dimension_points(current_view(), position, p1, p2, p3, p4, kind, offset)) return false;
    // An angle's number goes with its symbol.
    if (kind == dim_kind_angle) {
        const tmessdaten* d = record_at<tmessdaten>(position);
        if (!d) return false;
        place = angle_symbol_place(*d);
        return true;
    }
    // An arc length's, a leader arrow's and a height mark's number have no box
    // to pick, but a place all the same.
    if (kind == dim_kind_arc_length) return compute_laid_out_arc_length_anchor(p1, p2, p3, p4, place);
    // This is a range test on the numbers of the kinds: a new kind numbered between these two
    // would be treated as an arrow as well.
    if (kind >= dim_kind_arrow && kind <= dim_kind_diameter_arrow)
        return compute_laid_out_arrow_anchor(kind, p1, p2, p3, p4, place);
    if (kind == dim_kind_height || kind == dim_kind_height_filled)
        return compute_laid_out_height_anchor(kind, p1, p2, p3, p4, place);
    if (!compute_dimension_number_box(kind, p1, p2, p3, p4)) return false;
    // The anchor is read from shared state, where the box computation above leaves it, so the two
    // must stay together and in this order. A place that is not finite counts as no place.
    place = state.dimension.dimension_number_anchor;
    return std::isfinite(place.x) && std::isfinite(place.y);
}

// The scale a dimension's numbers are shown at: its layer's, else the drawing's.
double dimension_layer_scale(int32_t position) {
    const uint8_t layer = get_object_layer(position);
    // Layers count from 1. A scale of 0 stands for a layer without one of its own; it must not be
    // returned, because BitBtn1Click divides by the result.
    if (layer >= 1 && layer <= layer_count && state.layers.layer_scales[layer] != 0) return state.layers.layer_scales[layer];
    return state.sheet.drawing_scale;
}

}  // namespace

// Builds the widgets first, then connects the signals, and ties the widgets to fields_ last, since
// the binding goes by object names that must exist by then. Every child gets a parent or joins a
// layout of this window, so Qt deletes them along with it.
TVermassung::TVermassung(QWidget* parent) : QDialog(parent) {
    setObjectName(q("Vermassung"));
    setWindowTitle(q("Bemaßung"));
    setModal(true);
    auto* top = new QVBoxLayout(this);
    auto* pages = new QHBoxLayout;
    top->addLayout(pages);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    pages->addLayout(left);
    pages->addLayout(right);

    // Entry 0 is a filler, so that the index equals the number in the widget's name, from 1 to 13.
    const char* radio_captions[14] = {nullptr,
                                      "Pfeil",
                                      "Schrägstrich",
                                      "Kreis",
                                      "ohne",
                                      "oberhalb der Maßlinie",
                                      "auf der Maßlinie",
                                      "unterhalb der Maßlinie",
                                      "manuell positioniert",
                                      "ohne Nachkommastellen (1)",
                                      "eine Nachkommastelle (1,0)",
                                      "zwei Nackommastellen (1,00)",
                                      "drei Nachkommastellen (1,000)",
                                      "architektengerechte Darstellung"};
    const char* group_titles[3] = {" Maßlinienbegrenzungen ", " Maßtext ", " Maßzahl "};
    // The split into buttons 1 to 4, 5 to 8 and 9 to 13 recurs in the binding below, in
    // file_values and in show_file_values; all four places have to change together.
    const int group_first[3] = {1, 5, 9}, group_last[3] = {4, 8, 13};
    for (int g = 0; g < 3; ++g) {
        auto* box = new QGroupBox(q(group_titles[g]), this);
        auto* layout = new QVBoxLayout(box);
        // The group makes its buttons exclude one another, independently of the other two groups.
        auto* buttons = new QButtonGroup(box);
        for (int i = group_first[g]; i <= group_last[g]; ++i) {
            const std::string name = "RadioButton" + std::to_string(i);
            RadioButton[size_t(i)] = named(new QRadioButton(q(radio_captions[i]), box), name.c_str());
            buttons->addButton(RadioButton[size_t(i)]);
            layout->addWidget(RadioButton[size_t(i)]);
        }
        left->addWidget(box);
    }
    const char* box_captions[14] = {nullptr,
                                    "Zeichen ± vor einzeiligen Toleranzen",
                                    "einzeilige Toleranzangaben nicht hochstellen",
                                    "drucken",
                                    "Texthöhen maßstabsabhängig",
                                    "gefüllt zeichnen",
                                    "Zeichen \"R\" bei Radienbemaßung",
                                    "Zeichen \"D\" bei Durchmesserbemaßung",
                                    "Zeichen \"Ø\" bei Durchmesserbemaßung",
                                    "Gradzeichen bei Winkelbemaßung",
                                    "Maßeinheit anzeigen",
                                    "Zeichen ~ vor der Maßzahl",
                                    "Dezimaldarstellung englischer Einheiten",
                                    "Zeichen \"M\" vor der Maßzahl"};
    auto* boxes = new QGroupBox(q(" Erweiterte Einstellungen "), this);
    auto* boxes_layout = new QVBoxLayout(boxes);
    for (int i = 1; i <= 13; ++i) {
        const std::string name = "CheckBox" + std::to_string(i);
        CheckBox[size_t(i)] = named(new QCheckBox(q(box_captions[i]), boxes), name.c_str());
        boxes_layout->addWidget(CheckBox[size_t(i)]);
    }
    right->addWidget(boxes);

    auto* fields = new QGroupBox(q(" Grundeinstellungen "), this);
    auto* grid = new QGridLayout(fields);
    int row = 0;
    QLabel* last_label = nullptr;
    // Works on row and last_label by reference: row moves on with each call, and last_label lets
    // the caller get hold of the caption just made.
    const auto add_row = [&](const char* label, QWidget* field) {
        last_label = new QLabel(q(label), fields);
        grid->addWidget(last_label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    const auto line_edit = [&](const char* name) { return named(new QLineEdit(fields), name); };
    edit1 = line_edit("edit1");
    add_row("Überstand der Maßlinien:", edit1);
    FSpinEdit2 = named(new TFSpinEdit(fields), "FSpinEdit2");
    FSpinEdit2->MinValue = 0;
    FSpinEdit2->MaxValue = 25;
    add_row("Abstand der Maßlinien bei Mehrfachbemaßungen:", FSpinEdit2);
    // Must be taken directly after its add_row, as the next call overwrites last_label.
    // show_settings hides this label along with the spin field.
    spacing_label = named(last_label, "spacing_label");
    edit2 = line_edit("edit2");
    add_row("Länge der Maßhilfslinien:", edit2);
    edit3 = line_edit("edit3");
    add_row("Überstand der Maßhilfslinien:", edit3);
    edit4 = line_edit("edit4");
    add_row("Größe:", edit4);
    mastexthoehe = line_edit("mastexthoehe");
    add_row("Maßtexthöhe:", mastexthoehe);
    toleranztexthoehe = line_edit("toleranztexthoehe");
    add_row("Toleranztexthöhe:", toleranztexthoehe);
    Edit7 = line_edit("Edit7");
    add_row("obere Toleranzangabe:", Edit7);
    Edit8 = line_edit("Edit8");
    add_row("untere Toleranzangabe:", Edit8);
    // Item 0 is the hairline and item n is pen n, so the list index can be stored as the pen
    // number without conversion.
    const auto pen_list = [&](const char* name) {
        auto* list = named(new QComboBox(fields), name);
        for (int pen = 0; pen < dimension_pen_list_items; ++pen)
            list->addItem(pen == 0 ? q(system_texts.text_hairline.c_str())
                                   : q(system_texts.text_pen.c_str()) + QStringLiteral(" %1").arg(pen));
        return list;
    };
    ComboBox7 = pen_list("ComboBox7");
    add_row("Maßlinien:", ComboBox7);
    Combobox4 = pen_list("Combobox4");
    add_row("Maßhilfslinien:", Combobox4);
    ComboBox1 = pen_list("ComboBox1");
    add_row("Maßbegrenzungen:", ComboBox1);
    ComboBox3 = named(new QComboBox(fields), "ComboBox3");
    // A face this machine lacks ("Arial" mapped to a metric twin) still shows by name.
    ComboBox3->setEditable(true);
    // Keeps a typed face name from being added as an item, which would shift the indices that the
    // settings file uses for fonts.
    ComboBox3->setInsertPolicy(QComboBox::NoInsert);
    QStringList families = QFontDatabase::families();
    // The order matters beyond display: file_values writes the font as its index in this sorted
    // list.
    families.sort(Qt::CaseInsensitive);
    ComboBox3->addItems(families);
    add_row("Font:", ComboBox3);
    Shape2 = new TColourSwatch("Shape2", fields);
    Shape2->setToolTip(q("Farbe für editierte Maßzahlen"));
    add_row("Farbe : ", Shape2);
    left->addWidget(fields);

    winkel_group = named(new QGroupBox(q(" Winkelbemaßung "), this), "winkel_group");
    auto* winkel = new QGridLayout(winkel_group);
    edit5 = named(new QLineEdit(winkel_group), "edit5");
    winkel->addWidget(new QLabel(q("Größe des Winkelsymbols:"), winkel_group), 0, 0);
    winkel->addWidget(edit5, 0, 1);
    right->addWidget(winkel_group);
    right->addStretch(1);

    eigenschaften_group = named(new QGroupBox(q(" Eigenschaften "), this), "eigenschaften_group");
    auto* props = new QGridLayout(eigenschaften_group);
    Shape1 = new TColourSwatch("Shape1", eigenschaften_group);
    EbenenBox = named(new QComboBox(eigenschaften_group), "EbenenBox");
    HorVerschiebung_edit = named(new QLineEdit(eigenschaften_group), "HorVerschiebung_edit");
    VertVerschiebung_edit = named(new QLineEdit(eigenschaften_group), "VertVerschiebung_edit");
    Edit6 = named(new QLineEdit(eigenschaften_group), "Edit6");
    einheit_label = named(new QLabel(eigenschaften_group), "einheit_label");
    props->addWidget(new QLabel(q("Farbe : "), eigenschaften_group), 0, 0);
    props->addWidget(Shape1, 0, 1);
    props->addWidget(new QLabel(q("Unterebene: "), eigenschaften_group), 1, 0);
    props->addWidget(EbenenBox, 1, 1);
    props->addWidget(new QLabel(q("horizontal:"), eigenschaften_group), 2, 0);
    props->addWidget(HorVerschiebung_edit, 2, 1);
    props->addWidget(new QLabel(q("vertikal:"), eigenschaften_group), 3, 0);
    props->addWidget(VertVerschiebung_edit, 3, 1);
    props->addWidget(new QLabel(q("Wert:"), eigenschaften_group), 4, 0);
    props->addWidget(Edit6, 4, 1);
    props->addWidget(einheit_label, 4, 2);
    // The last item of the column is the stretch, so inserting at count - 1 puts the group above
    // it and leaves the stretch at the bottom.
    right->insertWidget(right->count() - 1, eigenschaften_group);

    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    const auto button = [&](const char* name, const char* caption) {
        auto* b = named(new QPushButton(q(caption), this), name);
        buttons->addWidget(b);
        return b;
    };
    Laden = button("Laden", "Laden...");
    Speichern = button("Speichern", "Speichern...");
    Uebertragen = button("Uebertragen", "&Übertragen");
    Button2 = button("Button2", "als &Standard");
    // The button stays hidden, but its handler is in use: BitBtn1Click calls Button2Click to store
    // the standard settings.
    Button2->hide();
    BitBtn1 = button("BitBtn1", "&OK");
    BitBtn2 = button("BitBtn2", "A&bbrechen");
    BitBtn3 = button("BitBtn3", "&Hilfe");
    BitBtn1->setDefault(true);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // Cancelling reads no field. Changes already made with Uebertragen stay, since that button
    // writes to the selection at once.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(Laden, &QPushButton::clicked, this, [this] { LadenClick(); });
    connect(Speichern, &QPushButton::clicked, this, [this] { SpeichernClick(); });
    connect(Uebertragen, &QPushButton::clicked, this, [this] { UebertragenClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Choosing another button fires toggled twice, once for the button switched on and once for
    // the one switched off. That does no harm, because both updates read the current state of the
    // buttons afresh.
    for (int i = 1; i <= 13; ++i)
        connect(RadioButton[size_t(i)], &QRadioButton::toggled, this, [this] {
            update_architect_style();
            update_manual_position();
        });
    // Entering a field (the lower tolerance: changing it) decides it.
    for (QLineEdit* f : {edit1, edit2, edit3, edit4, edit5, mastexthoehe, toleranztexthoehe, Edit7,
                         static_cast<QLineEdit*>(FSpinEdit2)}) {
        // textEdited fires for typing but not for setText, so filling the window by program does
        // not mark these fields as decided.
        connect(f, &QLineEdit::textEdited, this, [this, f] { set_field_decided(f, true); });
        f->installEventFilter(this);
    }
    // textChanged, unlike textEdited, also fires when the program changes the text.
    connect(Edit8, &QLineEdit::textChanged, this, [this] { set_field_decided(Edit8, true); });
    // editingFinished comes on Enter and on leaving the field. An undecided field is skipped,
    // because limiting its empty text would turn "leave as it is" into a number.
    const auto clamp_on_leave = [this](QLineEdit* f, double lo, double hi) {
        connect(f, &QLineEdit::editingFinished, this, [this, f, lo, hi] {
            if (field_decided(f)) check_edit_number(f, lo, hi);
        });
    };
    // Lengths may be 0, while the symbol and text heights in the next line start at 1.
    // decided_transfer applies the same limits once more, so a changed range has to be changed
    // there too.
    for (QLineEdit* f : {edit1, edit2, edit3, edit4}) clamp_on_leave(f, 0, 25);
    for (QLineEdit* f : {edit5, mastexthoehe, toleranztexthoehe}) clamp_on_leave(f, 1, 25);
    FSpinEdit2->OnExit = [this] {
        if (field_decided(FSpinEdit2)) check_spin_number(FSpinEdit2, 0, 25);
    };
    // The spacing of multiple dimensions is always decided.
    set_field_decided(FSpinEdit2, true);

    // From here on each widget name is tied to a place in fields_, and copy_in and copy_out move
    // the values of all of them at once. A widget left out here would be neither filled nor read.
    // Since the places are remembered, fields_ has to be changed in place and has to live as long
    // as binding_.
    DimensionDialogFields& f = fields_;
    std::vector<std::string> radios[3];
    // Within its group a button counts from 0, so RadioButton13 is format 4 and RadioButton8 is
    // position 3; -1 means that none is checked.
    for (int i = 1; i <= 13; ++i) radios[i <= 4 ? 0 : i <= 8 ? 1 : 2].push_back("RadioButton" + std::to_string(i));
    binding_.radio_group(radios[0], f.terminator).radio_group(radios[1], f.position).radio_group(radios[2], f.format);
    for (int i = 1; i <= 13; ++i) binding_.check(("CheckBox" + std::to_string(i)).c_str(), f.boxes[size_t(i)]);
    binding_.decided_number("edit1", f.line_overshoot)
        .spin_edit("FSpinEdit2", f.line_spacing)
        .decided_number("edit2", f.ext_line_length)
        .decided_number("edit3", f.ext_line_overshoot)
        .decided_number("edit4", f.terminator_size)
        .decided_number("mastexthoehe", f.text_height)
        .decided_number("toleranztexthoehe", f.tolerance_text_height)
        .decided_text("Edit7", f.upper_tolerance)
        .decided_text("Edit8", f.lower_tolerance)
        .combo_index("ComboBox7", f.line_pen)
        .combo_index("Combobox4", f.ext_line_pen)
        .combo_index("ComboBox1", f.terminator_pen)
        .combo_text("ComboBox3", f.font)
        .colour("Shape2", f.edit_colour)
        .decided_number("edit5", f.symbol_length)
        .colour("Shape1", f.colour)
        .combo_index("EbenenBox", f.sub_layer)
        .text("HorVerschiebung_edit", f.offset_x)
        .text("VertVerschiebung_edit", f.offset_y)
        .text("Edit6", f.value);
}

// The two updates are called explicitly because a radio button whose state stays the same while
// being filled sends no toggled signal, and the dependent fields would keep the enabling of the
// previous use.
void TVermassung::show_fields() {
    binding_.copy_in();
    update_architect_style();
    update_manual_position();
}

// Returns a reference to the member, not a snapshot: code that reads fields_ after this call sees
// the same fresh values, and a later copy in either direction changes what the caller holds.
const DimensionDialogFields& TVermassung::take_fields() {
    binding_.copy_out();
    return fields_;
}

// Gaining the focus is enough to decide a field, even by tabbing through it and without typing.
// The event is handed on, so the field still reacts to it as usual.
bool TVermassung::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        if (auto* field = qobject_cast<QLineEdit*>(watched); field && field != Edit8) set_field_decided(field, true);
    return QDialog::eventFilter(watched, event);
}

// Format 4 has no tolerances and no ~ sign, so their controls are locked. Their contents stay in
// place and come back into use when another format is chosen; decided_transfer is what empties the
// tolerances.
void TVermassung::update_architect_style() {
    const bool architect = RadioButton[13]->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Edit7), static_cast<QWidget*>(Edit8), static_cast<QWidget*>(CheckBox[1]),
                       static_cast<QWidget*>(CheckBox[2]), static_cast<QWidget*>(CheckBox[11])})
        w->setEnabled(!architect);
}

// The offsets count only for a number placed by hand. With no position button checked, as in an
// undecided window, they are locked too.
void TVermassung::update_manual_position() {
    const bool manual = RadioButton[8]->isChecked();
    HorVerschiebung_edit->setEnabled(manual);
    VertVerschiebung_edit->setEnabled(manual);
}

// Depends on settings_mode and angle_mode, so the show functions call it after setting both. The
// enabling of RadioButton[8] is left to them, as it depends on the kind of dimension.
void TVermassung::update_mode_controls() {
    const bool settings = settings_mode == 1;
    for (QWidget* w : {static_cast<QWidget*>(CheckBox[4]), static_cast<QWidget*>(Laden),
                       static_cast<QWidget*>(Speichern), static_cast<QWidget*>(Uebertragen)})
        w->setVisible(settings);
    eigenschaften_group->setVisible(!settings);
    Shape2->setEnabled(settings);
    CheckBox[3]->setEnabled(settings);
    winkel_group->setVisible(angle_mode == 1);
    // Transferring needs a target, so the button is locked while nothing is selected.
    Uebertragen->setEnabled(settings && state.selection.something_selected);
}

// With undecided set, the fields start without values, so that OK or Uebertragen changes just what
// the user touches on the selected dimensions. Colour, sub-layer, offsets and value are not set
// here; a caller that shows them must put them into fields_ beforehand, because this function ends
// by copying everything to the widgets.
void TVermassung::show_settings(const TVermassOpt& o, bool undecided) {
    DimensionDialogFields& f = fields_;
    // Clears what an earlier use left behind: -1 means no button checked, and an empty box value
    // means undecided.
    f.terminator = f.position = f.format = -1;
    f.boxes = {};
    // These three are settings of the window, never undecided.
    f.boxes[3] = o.edit_print;
    f.boxes[4] = o.text_height_scaled;
    f.boxes[13] = o.m_prefix;
    f.edit_colour = TColor(o.edit_colour);
    f.line_spacing = o.line_spacing;
    if (undecided) {
        // An empty optional leaves the value alone in decided_transfer, which differs from 0 or an
        // empty string: those would be written to the dimensions.
        f.line_overshoot = f.ext_line_length = f.ext_line_overshoot = f.terminator_size = f.symbol_length =
            f.text_height = f.tolerance_text_height = std::nullopt;
        f.upper_tolerance = f.lower_tolerance = std::nullopt;
        f.terminator_pen = f.ext_line_pen = f.line_pen = -1;
        f.font.clear();
        // The spacing of multiple dimensions is no property of a dimension: its row goes.
        FSpinEdit2->hide();
        spacing_label->hide();
        show_fields();
        return;
    }
    // The window is reused, so a row hidden by an earlier undecided call has to come back here.
    FSpinEdit2->show();
    spacing_label->show();
    // The group has four buttons, so a higher kind is shown as the last one.
    f.terminator = std::min<int>(o.terminator_kind, 3);
    // Manual placement is no value of text_position but a flag of its own, shown as the fourth
    // button. A text_position above 2 without the flag leaves the group unchecked, and so
    // undecided.
    if (o.auto_text_position == 1)
        f.position = 3;
    else if (o.text_position <= 2)
        f.position = o.text_position;
    if (o.number_format <= 4) f.format = o.number_format;
    f.boxes[1] = o.plus_minus_sign;
    f.boxes[2] = o.tolerance_not_raised;
    f.boxes[5] = o.filled_terminators;
    f.boxes[6] = o.radius_prefix;
    f.boxes[7] = o.diameter_d_prefix;
    f.boxes[8] = o.diameter_sign;
    f.boxes[9] = o.degree_sign;
    f.boxes[10] = o.show_unit;
    f.boxes[11] = o.approx_sign;
    f.boxes[12] = o.decimal_imperial;
    f.line_overshoot = o.line_overshoot;
    f.ext_line_length = o.ext_line_length;
    f.ext_line_overshoot = o.ext_line_overshoot;
    f.terminator_size = o.terminator_size;
    f.symbol_length = o.symbol_length;
    f.text_height = o.text_height;
    f.tolerance_text_height = o.tolerance_text_height;
    f.upper_tolerance = o.upper_tolerance;
    f.lower_tolerance = o.lower_tolerance;
    // A pen number beyond the list shows as the last item; an index outside the list would select
    // nothing and read back as undecided.
    f.terminator_pen = std::min<int>(o.terminator_pen, dimension_pen_list_items - 1);
    f.ext_line_pen = std::min<int>(o.ext_line_pen, dimension_pen_list_items - 1);
    f.line_pen = std::min<int>(o.line_pen, dimension_pen_list_items - 1);
    f.font = o.font_name;
    show_fields();
}

// Reads the widgets through take_fields and passes on just the decided values; members left empty
// keep the target's value. Callers may use fields_ directly afterwards, since it has just been
// refreshed.
DimensionTransfer TVermassung::decided_transfer() {
    const DimensionDialogFields& f = take_fields();
    DimensionTransfer t;
    if (f.terminator >= 0) t.terminator_kind = uint8_t(f.terminator);
    if (f.position >= 0) {
        // Position 3 is the manual button, which the record does not know as a text position, so 0
        // is stored and the offsets are kept. Position 1, for example, gives text_position 1 and
        // resets the offsets.
        t.text_position = uint8_t(f.position == 3 ? 0 : f.position);
        // A number placed automatically again loses its hand-placed position.
        t.reset_text_offsets = f.position != 3;
    }
    if (f.format >= 0) t.number_format = uint8_t(f.format);
    t.plus_minus_sign = f.boxes[1];
    t.tolerance_not_raised = f.boxes[2];
    t.filled_terminators = f.boxes[5];
    t.radius_prefix = f.boxes[6];
    t.diameter_d_prefix = f.boxes[7];
    t.diameter_sign = f.boxes[8];
    t.degree_sign = f.boxes[9];
    t.show_unit = f.boxes[10];
    t.approx_sign = f.boxes[11];
    t.decimal_imperial = f.boxes[12];
    t.m_prefix = f.boxes[13];
    // An index of -1 means no choice and becomes an empty value; otherwise the index is the pen
    // number itself.
    const auto pen = [](int index) { return index >= 0 ? std::optional<uint8_t>(uint8_t(index)) : std::nullopt; };
    t.terminator_pen = pen(f.terminator_pen);
    t.ext_line_pen = pen(f.ext_line_pen);
    t.line_pen = pen(f.line_pen);
    // An empty name means that no font was chosen, so the dimensions keep theirs.
    if (!f.font.empty()) t.font_name = f.font;
    // The fields' ranges hold even for a text that was never left (OK by Enter).
    const auto number = [](const std::optional<double>& v, double lo, double hi) -> std::optional<double> {
        if (!v) return std::nullopt;
        return std::clamp(*v, lo, hi);
    };
    // An undecided field stays empty; a decided one is brought into 0 to 25, so 30 becomes 25.
    const auto length = [&](const std::optional<double>& field) -> std::optional<float> {
        const std::optional<double> v = number(field, 0, 25);
        return v ? std::optional<float>(float(*v)) : std::nullopt;
    };
    // Text heights are limited first and rounded afterwards: 0.5 becomes 1, and 3.456 becomes
    // 3.46. The limits are whole numbers, so rounding cannot leave the range.
    const auto height = [&](const std::optional<double>& field) -> std::optional<float> {
        const std::optional<double> v = number(field, 1, 25);
        return v ? std::optional<float>(float(two_decimals(*v))) : std::nullopt;
    };
    t.line_overshoot = length(f.line_overshoot);
    t.ext_line_length = length(f.ext_line_length);
    t.ext_line_overshoot = length(f.ext_line_overshoot);
    t.terminator_size = length(f.terminator_size);
    t.symbol_length = number(f.symbol_length, 1, 25);
    t.text_height = height(f.text_height);
    t.tolerance_text_height = height(f.tolerance_text_height);
    // The architect's format removes tolerances. Empty strings are needed for that, because an
    // empty optional would leave the existing tolerances in place.
    if (f.format == 4) {
        t.upper_tolerance = std::string();
        t.lower_tolerance = std::string();
    } else {
        t.upper_tolerance = f.upper_tolerance;
        t.lower_tolerance = f.lower_tolerance;
    }
    return t;
}

// Merges the decided values into o and leaves the rest of it untouched, so a partly undecided
// window changes just part of the standard.
void TVermassung::store_dimension_dialog(TVermassOpt& o) {
    const DimensionTransfer t = decided_transfer();
    // Taken after decided_transfer, which has copied the widgets into fields_.
    const DimensionDialogFields& f = fields_;
    const auto take = [](auto& field, const auto& value) {
        if (value) field = *value;
    };
    take(o.terminator_kind, t.terminator_kind);
    // This is the counterpart of the test in show_settings: 1 means placed by hand and goes with
    // button index 3. With no button checked the flag keeps its value.
    if (f.position >= 0) o.auto_text_position = f.position == 3 ? 1 : 0;
    take(o.text_position, t.text_position);
    take(o.number_format, t.number_format);
    take(o.plus_minus_sign, t.plus_minus_sign);
    take(o.tolerance_not_raised, t.tolerance_not_raised);
    take(o.filled_terminators, t.filled_terminators);
    take(o.radius_prefix, t.radius_prefix);
    take(o.diameter_d_prefix, t.diameter_d_prefix);
    take(o.diameter_sign, t.diameter_sign);
    take(o.degree_sign, t.degree_sign);
    take(o.show_unit, t.show_unit);
    take(o.approx_sign, t.approx_sign);
    take(o.decimal_imperial, t.decimal_imperial);
    take(o.m_prefix, t.m_prefix);
    take(o.terminator_pen, t.terminator_pen);
    take(o.ext_line_pen, t.ext_line_pen);
    take(o.line_pen, t.line_pen);
    take(o.font_name, t.font_name);
    take(o.line_overshoot, t.line_overshoot);
    take(o.ext_line_length, t.ext_line_length);
    take(o.ext_line_overshoot, t.ext_line_overshoot);
    take(o.terminator_size, t.terminator_size);
    take(o.symbol_length, t.symbol_length);
    take(o.text_height, t.text_height);
    take(o.tolerance_text_height, t.tolerance_text_height);
    take(o.upper_tolerance, t.upper_tolerance);
    take(o.lower_tolerance, t.lower_tolerance);
    // Spacing belongs to the settings and not to a dimension. When its row is hidden because the
    // window was opened for a selection, the stored spacing stays.
    if (FSpinEdit2->isVisible() || !state.selection.something_selected) o.line_spacing = f.line_spacing;
    // The object dialog locks or hides these controls, so their values are taken over in settings
    // mode alone.
    if (settings_mode == 1) {
        o.text_height_scaled = f.boxes[4].value_or(0);
        o.edit_print = f.boxes[3].value_or(0);
        o.edit_colour = int32_t(f.edit_colour);
    }
}

// The file has no notion of undecided: missing numbers are written as 0, boxes as unchecked and
// texts as empty.
DimensionDialogValues TVermassung::file_values() {
    const DimensionDialogFields& f = take_fields();
    DimensionDialogValues v;
    for (int i = 1; i <= 13; ++i) {
        // Translates the index within a group back to the button's number: position 2 gives 2 + 5
        // = 7, so button 7 is set. An index of -1 gives the number just before the group (0, 4 or
        // 8), which matches none of its buttons.
        const int checked = i <= 4 ? f.terminator + 1 : i <= 8 ? f.position + 5 : f.format + 9;
        v.option_buttons[size_t(i - 1)] = checked == i;
    }
    for (int i = 1; i <= 12; ++i) v.check_boxes[size_t(i - 1)] = f.boxes[size_t(i)].value_or(0) == 1;
    // The order is part of the file's layout; show_file_values reads the same eight places back.
    const std::optional<double> numbers[8] = {f.line_overshoot, f.line_spacing,   f.ext_line_length,
                                              f.ext_line_overshoot, f.terminator_size, f.symbol_length,
                                              f.text_height,    f.tolerance_text_height};
    for (size_t i = 0; i < 8; ++i) v.numbers[i] = numbers[i].value_or(0);
    v.upper_tolerance = f.upper_tolerance.value_or("");
    v.lower_tolerance = f.lower_tolerance.value_or("");
    // Keeps the three colour bytes and drops whatever the upper byte holds.
    v.colour = int32_t(f.colour & 0xFFFFFF);
    v.edit_colour = int32_t(f.edit_colour & 0xFFFFFF);
    // The font is stored as its place in the list, found without regard to case. No font, or one
    // that is not in the list, gives -1.
    const int font = f.font.empty() ? -1 : ComboBox3->findText(to_qstring(f.font), Qt::MatchFixedString);
    v.list_indices = {f.terminator_pen, font, f.ext_line_pen, f.line_pen};
    v.check_box_13 = f.boxes[13].value_or(0) == 1;
    return v;
}

// The reverse of file_values. Numbers, boxes and tolerances all come back as decided, including
// those written as 0 or empty because they were undecided when saved.
void TVermassung::show_file_values(const DimensionDialogValues& v) {
    DimensionDialogFields& f = fields_;
    // Gives the place within the group, so button 7 in the group from 5 to 8 gives 2. If several
    // are set, the first wins; if none is, -1 leaves the group undecided.
    const auto first_checked = [&v](int first, int last) {
        for (int i = first; i <= last; ++i)
            if (v.option_buttons[size_t(i - 1)]) return i - first;
        return -1;
    };
    f.terminator = first_checked(1, 4);
    f.position = first_checked(5, 8);
    f.format = first_checked(9, 13);
    for (int i = 1; i <= 12; ++i) f.boxes[size_t(i)] = v.check_boxes[size_t(i - 1)] ? 1 : 0;
    f.boxes[13] = v.check_box_13 ? 1 : 0;
    f.line_overshoot = v.numbers[0];
    f.line_spacing = v.numbers[1];
    f.ext_line_length = v.numbers[2];
    f.ext_line_overshoot = v.numbers[3];
    f.terminator_size = v.numbers[4];
    f.symbol_length = v.numbers[5];
    f.text_height = v.numbers[6];
    f.tolerance_text_height = v.numbers[7];
    f.upper_tolerance = v.upper_tolerance;
    f.lower_tolerance = v.lower_tolerance;
    f.colour = TColor(v.colour);
    f.edit_colour = TColor(v.edit_colour);
    f.terminator_pen = v.list_indices[0];
    // The index is checked against the fonts listed on this machine; outside them the font becomes
    // empty and thus undecided.
    f.font = v.list_indices[1] >= 0 && v.list_indices[1] < ComboBox3->count()
                 ? from_qstring(ComboBox3->itemText(v.list_indices[1]))
                 : std::string();
    f.ext_line_pen = v.list_indices[2];
    f.line_pen = v.list_indices[3];
    show_fields();
}

// Writes the decided values to the selected dimensions and leaves the window open. The extents are
// computed anew before drawing, because text heights and line lengths change the space a dimension
// takes.
void TVermassung::UebertragenClick() {
    if (!state.selection.something_selected) return;
    apply_dimension_dialog_to_selection(decided_transfer());
    compute_selection_extents();
    redraw_main_window();
}

void TVermassung::Button2Click() {
    // The settings in memory change first, so they hold for this session even if the file cannot
    // be written; such a failure is recorded without stopping the user.
    store_dimension_dialog(state.attributes.dimension_settings);
    if (!write_ini_dimension_settings(state.attributes.dimension_settings))
        record_fault("dimension settings", "the settings file could not be written");
}

void TVermassung::BitBtn1Click() {
    if (settings_mode == 1) {
        if (state.selection.something_selected) {
            // Groups the changes of the transfer for as long as it lives; it ends with this block,
            // before the standard settings are stored.
            AttributeEditBatch batch;
            UebertragenClick();
        }
        // Only what was decided becomes the standard.
        Button2Click();
        accept();
        return;
    }
    // Object mode: the dimension alone changes, in one undo step.
    tmessdaten* d = get_object_kind(edited_object) == kind_dimension ? record_at<tmessdaten>(edited_object) : nullptr;
    // A value that is no number stops OK with the reason, before anything changes.
    const std::string typed_value = from_qstring(Edit6->text());
    double typed_number = 0;
    // An empty text and "0" both mean that the dimension has no typed value, so they pass without
    // being parsed. The text is read straight from the widget, as fields_ is not refreshed until
    // decided_transfer runs.
    if (d && !typed_value.empty() && typed_value != "0" && !try_convert_text_to_float(typed_value, typed_number)) {
        show_message("'" + typed_value + "' ist kein gültiger Gleitkommawert.", MessageKind::Error);
        Edit6->setFocus();
        return;
    }
    if (d) {
        // The apply functions work on the selection, so the user's selection is put aside and the
        // edited dimension selected alone. restore_selection below has to match this call.
        save_selection();
        deselect_all_quiet();
        set_object_selected(edited_object, 1);
        compute_selection_extents();
        {
            // The inner block ends the batch before the selection is restored, so that restoring
            // is not part of the grouped edit.
            AttributeEditBatch batch;
            apply_dimension_dialog_to_selection(decided_transfer());
            const DimensionDialogFields& f = fields_;
            apply_colour_to_selection(f.colour);
            // The list starts at 0 and sub-layers at 1, so index 2 is sub-layer 3.
            if (f.sub_layer >= 0) apply_sublayer_to_selection(uint8_t(f.sub_layer + 1));
            // The record is looked up again because the edits above work on the store, and the
            // earlier pointer need not still point to it.
            d = record_at<tmessdaten>(edited_object);
            if (d) {
                if (f.position == 3) {
                    double x = 0, y = 0;
                    // An empty position (a number without a place of its own) keeps it where it is.
                    if (!f.offset_x.empty() && !f.offset_y.empty()) try {
                        // The offset is assigned after the parser has returned, so a conversion
                        // error leaves the old one complete.
                        parse_user_coords_text(f.offset_x, f.offset_y, x, y);
                        d->text_offset = {x, y};
                    } catch (const ConversionError&) {
                        // An unreadable position keeps the number where it is.
                    }
                } else {
                    // The zero offset marks automatic placement; show_dimension_object_dialog
                    // recognises a hand-placed number by an offset other than zero.
                    d->text_offset = {0, 0};
                }
                // The value is typed in the unit and scale shown; the record keeps sheet millimetres.
                const std::string& value = f.value;
                double typed = 0;
                // Cleared first, so that an empty text, "0" or a result that is not finite leaves
                // the dimension without a typed value.
                d->number_text.clear();
                if (!value.empty() && value != "0" && try_convert_text_to_float(value, typed)) {
                    // With a unit factor of 0.001 and a layer scale of 100, a typed 2.5 is stored
                    // as 2.5 / 0.001 / 100 = 25. show_dimension_object_dialog multiplies by the
                    // same two factors, which gives 2.5 again.
                    const double stored = typed / state.sheet.display_unit_factor / dimension_layer_scale(edited_object);
                    if (std::isfinite(stored)) d->number_text = float_to_text(stored);
                }
            }
        }
        // The extents belong to the selection, so they are computed again once the user's own is
        // back.
        restore_selection();
        compute_selection_extents();
    }
    accept();
}

// Saves what the window shows at the moment, without making it the standard. An empty name means
// that the choice was given up; error carries the cause of a failed write into the message.
void TVermassung::SpeichernClick() {
    const std::string target = confirmed_save_name(
        ask_file_choice(FileDialogKind::Save, "Bemaßungseinstellungen speichern", "", zkb_filter), zkb_filter);
    if (target.empty()) return;
    int error = 0;
    if (!write_dimension_settings_file(target, file_values(), &error))
        show_message(with_write_cause(system_texts.msg_file_not_saved + " " + target, target, error), MessageKind::Error);
}

// The window is filled only after a complete read; a missing or defective file leaves its fields
// as they were. Loaded values take effect with OK or Uebertragen, not before.
void TVermassung::LadenClick() {
    const std::string path = ask_file_name(FileDialogKind::Open, "Bemaßungseinstellungen laden", "", zkb_filter);
    if (path.empty()) return;
    DimensionDialogValues v;
    switch (read_dimension_settings_file(path, ComboBox3->count(), v)) {
        case DimensionFileRead::read: show_file_values(v); break;
        case DimensionFileRead::missing: show_message(system_texts.msg_file_missing, MessageKind::Error); break;
        case DimensionFileRead::defective: show_message(system_texts.msg_file_damaged, MessageKind::Error); break;
    }
}

void TVermassung::BitBtn3Click() { show_help_topic(534); }

// The main window is the parent and deletes the dialog with itself; the destroyed handler then
// clears the pointer, so a later call builds a new window instead of using a dead one.
TVermassung* dimension_dialog() {
    if (!vermassung) {
        vermassung = new TVermassung(tool_dispatch.main_window);
        QObject::connect(vermassung, &QObject::destroyed, [] { vermassung = nullptr; });
    }
    return vermassung;
}

void show_dimension_settings() {
    TVermassung* f = dimension_dialog();
    f->setWindowTitle(QString::fromUtf8("Bemaßungseinstellungen"));
    f->settings_mode = 1;
    f->angle_mode = 1;
    f->edited_object = 0;
    // The object dialog locks this button for angles, and the window is shared, so it has to be
    // released here.
    f->RadioButton[8]->setEnabled(true);
    // With a selection the window opens undecided, so that OK does not press the standard values
    // on the selected dimensions.
    f->show_settings(state.attributes.dimension_settings, state.selection.something_selected != 0);
    f->update_mode_controls();
    f->BitBtn1->setFocus();
    const int result = f->exec();
    // Set after OK and Cancel alike, because the window has closed in both cases.
    state.tool.dialog_just_closed = 1;
    if (result == QDialog::Accepted) redraw_main_window();
}

// Kinds without a case, the height marks among them, get the general title.
std::string dimension_dialog_title(uint8_t kind) {
    switch (kind) {
        case dim_kind_linear: return "Streckenbemaßung";
        case dim_kind_horizontal: return "Horizontale Abstandsbemaßung";
        case dim_kind_vertical: return "Vertikale Abstandsbemaßung";
        case dim_kind_diameter: return "Durchmesserbemaßung";
        case dim_kind_radius: return "Radienbemaßung";
        case dim_kind_arrow: return "Maßpfeil für Strecken";
        case dim_kind_radius_arrow: return "Maßpfeil für Radien";
        case dim_kind_diameter_arrow: return "Maßpfeil für Durchmesser";
        case dim_kind_angle: return "Winkelbemaßung";
        case dim_kind_arc_length: return "Bogenlängenbemaßung";
        default: return "Bemaßung";
    }
}

// Returns false when the position holds no dimension, and true once the window has been shown,
// whether it ended with OK or Cancel.
bool show_dimension_object_dialog(int32_t position) {
    if (position < 1 || position > store.object_count || get_object_kind(position) != kind_dimension) return false;
    const tmessdaten* d = record_at<tmessdaten>(position);
    if (!d) return false;
    TVermassung* f = dimension_dialog();
    f->settings_mode = 0;
    f->angle_mode = d->dimension_kind == dim_kind_angle ? 1 : 0;
    f->edited_object = position;
    f->setWindowTitle(to_qstring(dimension_dialog_title(d->dimension_kind)));
    // The dimension's own settings, shown as the settings record holds them.
    TVermassOpt o = state.attributes.dimension_settings;
    // o is a local copy of the standard settings, overwritten here with the dimension's values.
    // What a dimension does not carry, such as the line spacing, keeps the standard value, and the
    // standard itself is not changed.
    o.terminator_kind = d->terminator_kind;
    o.text_position = d->text_position;
    o.auto_text_position = (d->text_offset.x != 0 || d->text_offset.y != 0) ? 1 : 0;
    o.number_format = d->number_format;
    o.font_name = d->font_name;
    o.text_height = d->text_height;
    o.tolerance_text_height = d->tolerance_text_height;
    o.line_pen = d->line_pen;
    o.ext_line_pen = d->ext_line_pen;
    o.terminator_pen = d->terminator_pen;
    o.terminator_size = d->terminator_size;
    o.line_overshoot = d->line_overshoot;
    o.ext_line_overshoot = d->ext_line_overshoot;
    o.ext_line_length = d->ext_line_length;
    o.filled_terminators = d->filled_terminators;
    o.radius_prefix = d->radius_prefix;
    o.diameter_d_prefix = d->diameter_d_prefix;
    o.m_prefix = d->m_prefix;
    o.diameter_sign = d->diameter_sign;
    o.show_unit = d->show_unit;
    o.degree_sign = d->degree_sign;
    o.plus_minus_sign = d->plus_minus_sign;
    o.tolerance_not_raised = d->tolerance_not_raised;
    o.approx_sign = d->approx_sign;
    o.decimal_imperial = d->decimal_imperial;
    o.upper_tolerance = d->upper_tolerance;
    o.lower_tolerance = d->lower_tolerance;
    // An angle keeps the size of its symbol in p4.x. For other kinds p4 is not read, and the
    // standard size stays in o.
    if (d->dimension_kind == dim_kind_angle) o.symbol_length = d->p4.x;
    f->EbenenBox->clear();
    // Layer 0 is treated as layer 1, so that the names come from a valid layer.
    const uint8_t layer = d->layer ? d->layer : 1;
    for (int s = 1; s <= sub_layer_count; ++s) {
        const std::string& name = state.layers.sub_layer_names[size_t(layer)][size_t(s)];
        f->EbenenBox->addItem(to_qstring(name.empty() ? system_texts.text_sub_layer_prefix + std::to_string(s) : name));
    }
    // These fields must be filled before show_settings, which leaves them alone but copies them to
    // the widgets at its end.
    DimensionDialogFields& fields = f->fields();
    fields.colour = d->colour;
    // A sub-layer of 0 or 1 selects the first item and 3 selects the third, index 2; BitBtn1Click
    // adds the 1 back.
    fields.sub_layer = std::max(1, int(d->sub_layer)) - 1;
    double stored = 0;
    fields.value.clear();
    if (!d->number_text.empty() && try_convert_text_to_float(d->number_text, stored))
        fields.value = float_to_text(stored * state.sheet.display_unit_factor * dimension_layer_scale(position));
    // The number's place: where it was put by hand, else where it stands on its own.
    fields.offset_x.clear();
    fields.offset_y.clear();
    TPointD place = d->text_offset;
    // A hand-placed number uses text_offset as it stands. Otherwise the computed place is shown as
    // a starting point, and if there is none both texts stay empty, which BitBtn1Click takes as
    // "keep the position".
    if (o.auto_text_position == 1 || automatic_number_place(position, place))
        format_user_coords_text(place.x, place.y, fields.offset_x, fields.offset_y);
    f->show_settings(o, false);
    f->einheit_label->setText(to_qstring(state.sheet.display_unit_name));
    // The hand-placed position is not offered for angles.
    f->RadioButton[8]->setEnabled(d->dimension_kind != dim_kind_angle);
    f->update_mode_controls();
    f->BitBtn1->setFocus();
    // The result is not needed, because BitBtn1Click has written the changes before it closes the
    // window. d is not used after this point, since those edits may have replaced the record.
    f->exec();
    state.tool.dialog_just_closed = 1;
    redraw_main_window();
    return true;
}

}  // namespace zk
