/*
 * Builds the text properties dialog, keeps its control values in one fields struct and turns the
 * confirmed values into edits of the selected flowing texts. Showing the dialog refills the lists,
 * resets part of the fields and copies them into the controls; OK copies the controls back, and
 * the choices are then derived as clamped numbers. The edits work on the selection, so the
 * selection is dropped only after they have run, followed by the redraw. Loading a text's lines
 * and attributes goes through the shared text state, which has to be filled before a text is
 * written back.
 */
#include "selection/text_properties_dialog.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "mainwindow/colour_palette.h"
#include "mainwindow/colour_swatch.h"
#include "mainwindow/fenster.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/attribute_edits.h"
#include "model/edits/rotate_mirror.h"
#include "model/geometry/view_transform.h"
#include "model/selection/selection.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"

namespace zk {

// Set at the first showing and cleared again when the dialog is destroyed, so a null pointer means
// that the next call has to build the dialog.
TTextEigenschaften* TextEigenschaften = nullptr;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Writes a height with up to six significant digits and the decimal sign of the default locale, so
// 3.5 reads "3,5" under a German one. The list entries and the preset height both come from here,
// which keeps their texts identical.
QString height_text(double mm) {
    return QLocale().toString(mm, 'g', 6);
}

// Accepts a comma or a point as the decimal sign: "3,5" becomes 3.5. Empty text, other text,
// infinity and NaN give the fallback, and so does "1.000,5", because two points remain after the
// replacement.
double number_of(const QString& text, double fallback) {
    QString t = text;
    t.replace(',', '.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

// Writes one text back with the new font, height, style and colour. The angle, alignment,
// gradient, 3D values, second colour and line spacing are read from the text and handed back
// unchanged, so this group does not disturb the others. A text whose record, lines or attributes
// cannot be read stays as it is.
void restyle_flowing_text(int32_t p, const TextProperties& c) {
    double x = 0, y = 0;
    int n = 0;
    TFlowingTextAttributes a;
    const Tfliestextdaten* r = record_at<Tfliestextdaten>(p);
    if (!r || !get_flowing_text_lines(p, x, y, n) || !get_flowing_text_attributes(p, a)) return;
    // The style is kept as one digit per character, '0' to '7': bold and underline give 1 + 4, so
    // a line of three characters gets "555". The count must be in characters and not in bytes,
    // because an umlaut takes two bytes in UTF-8 but only one digit.
    const char digit = char('0' + (c.style & 7));
    for (int i = 1; i <= n && i < text_buffer_lines; ++i) {
        const size_t chars = utf8_character_count(state.text.text_lines[size_t(i)]);
        state.text.text_line_styles[size_t(i)] = std::string(chars, digit);
    }
    // The box widens with the height; the small summands keep a text of
    // height 0 from a division by zero and from a box of no width.
    const float width = float(double(a.box_width) / (double(a.height) + 0.01) * (c.height + 0.1));
    // The update call gets the number of lines but not the lines, so the text buffers filled above
    // must still belong to this text. As an example of the width, a box 40 wide at height 2 set to
    // height 4 becomes 40 / 2.01 * 4.1, about 81.6.
    update_flowing_text_object(p, c.font_name, n, x, y, width, float(c.height), a.angle, a.alignment,
                               c.colour, r->second_colour, a.gradient_code, a.direction_3d, a.depth_3d,
                               r->line_spacing);
}

// Turns one text by the relative angle about the chosen centre. The user origin is the starting
// value and stays for code 3; codes 1 and 2 replace it.
void rotate_flowing_text(int32_t p, const TextProperties& c) {
    TPointD centre{state.sheet.user_origin_x, state.sheet.user_origin_y};
    if (c.rotation_centre == 1) {
        TTextCorners k;
        if (!get_flowing_text_corners(p, k)) return;
        // The box starts inside out, so the first corner replaces all four limits. This holds for
        // coordinates within plus or minus 1000000.
        TBox b{1000000, 1000000, -1000000, -1000000};
        for (const TPointD& v : k) {
            b.min_x = std::min(b.min_x, v.x);
            b.min_y = std::min(b.min_y, v.y);
            b.max_x = std::max(b.max_x, v.x);
            b.max_y = std::max(b.max_y, v.y);
        }
        // Corners (0,0), (4,0), (4,2) and (0,2) give the centre (2,1). Each text has its own
        // centre here, so several selected texts turn in place and not about a common point.
        centre = {(b.min_x + b.max_x) / 2, (b.min_y + b.max_y) / 2};
    } else if (c.rotation_centre == 2) {
        // The last point is kept in absolute coordinates, while the rotation works in drawing
        // coordinates, hence the conversion.
        centre = current_view().drawing_of_absolute(state.tool.last_point);
    }
    rotate_object(p, centre.x, centre.y, c.angle);
}

}  // namespace

// Applies the groups in a fixed order: font, rotation, alignment, spacing. The alignment also
// becomes the current one for texts when its group is not applied, because it is stored before the
// apply boxes are looked at.
void apply_text_properties(const TextProperties& c) {
    state.text.text_alignment = c.alignment;
    {
        // One undo step for every group; none when no group was chosen.
        AttributeEditBatch batch(AttributeEditBatch::edits_only);
        // Object numbers start at 1 and run up to and including the count. Objects that are not
        // selected, not live or not flowing texts are passed over.
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (!is_object_selected(p) || !is_object_live(p) || get_object_kind(p) != kind_flowing_text) continue;
            // The font comes before the rotation: restyling changes the box width, and a rotation
            // about the text's own centre then uses the corners of the new box.
            if (c.apply_font) restyle_flowing_text(p, c);
            // Whole turns such as 0, 360 or -360 leave a remainder of 0 and change nothing, so
            // they are neither carried out nor noted as a change.
            if (c.apply_rotation && c.angle % 360 != 0) rotate_flowing_text(p, c);
            if (c.apply_font || (c.apply_rotation && c.angle % 360 != 0)) batch.note_changed();
        }
        // The two setters take no object number and stand outside the loop. They are still inside
        // the batch's block, which keeps them in the same undo step.
        if (c.apply_alignment) set_flowing_text_alignment(c.alignment);
        // A text keeps its spacing in one byte; 0 is stored as typed and reads as 100.
        if (c.apply_line_spacing) set_flowing_text_line_spacing(uint8_t(std::clamp(c.line_spacing, 0, 255)));
    }
    // The batch has ended at this point. The selection may go only now, because the loop above
    // asks for each object whether it is selected.
    deselect_all();
    if (Fenster) {
        Fenster->rahmenloeschen();
        Fenster->Figurzeichnen();
    }
}

// Builds the controls group by group and ties them to the fields at the end. Apart from the angle
// list, the values are filled in at each showing and not here.
TTextEigenschaften::TTextEigenschaften(QWidget* parent) : QDialog(parent) {
    setObjectName("TextEigenschaften");
    setWindowTitle(q("Texteigenschaften"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* g = new QGridLayout(this);

    auto* font = new QGroupBox(q(" Schrift "), this);
    auto* fg = new QGridLayout(font);
    Fontlist = new QComboBox(font);
    Fontlist->setObjectName("Fontlist");
    Fontlist->setToolTip(q("Schriftart"));
    Texthoehe = new QComboBox(font);
    Texthoehe->setObjectName("Texthoehe");
    Texthoehe->setToolTip(q("Schriftgröße"));
    Texthoehe->setEditable(true);
    // Four characters are enough for "12,5". Leaving the field or pressing Enter checks the number
    // against 0.5 to 25.
    Texthoehe->lineEdit()->setMaxLength(4);
    connect(Texthoehe->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { check_combo_number(Texthoehe, 0.5, 25); });
    const auto style_button = [font](const char* name, const char* text) {
        auto* b = new QToolButton(font);
        b->setObjectName(name);
        b->setText(q(text));
        b->setCheckable(true);
        return b;
    };
    SpeedButton1 = style_button("SpeedButton1", "F");
    SpeedButton2 = style_button("SpeedButton2", "K");
    SpeedButton3 = style_button("SpeedButton3", "U");
    Shape1 = new TColourSwatch("Shape1", font);
    CheckBox1 = new QCheckBox(q("Änderung anwenden"), font);
    CheckBox1->setObjectName("CheckBox1");
    fg->addWidget(new QLabel(q("Schriftart:"), font), 0, 0);
    fg->addWidget(Fontlist, 0, 1, 1, 3);
    fg->addWidget(new QLabel(q("Schriftgröße:"), font), 1, 0);
    fg->addWidget(Texthoehe, 1, 1);
    fg->addWidget(new QLabel(q("Attribute:"), font), 2, 0);
    fg->addWidget(SpeedButton1, 2, 1);
    fg->addWidget(SpeedButton2, 2, 2);
    fg->addWidget(SpeedButton3, 2, 3);
    fg->addWidget(new QLabel(q("Farbe:"), font), 3, 0);
    fg->addWidget(Shape1, 3, 1);
    fg->addWidget(CheckBox1, 4, 0, 1, 4);

    auto* align = new QGroupBox(q(" Ausrichtung "), this);
    auto* ag = new QGridLayout(align);
    // The group is exclusive by Qt's default, so pressing one alignment button releases the other
    // two. The ids 0 to 2 follow the order left, centred, right.
    auto* align_group = new QButtonGroup(this);
    const char* align_names[3] = {"SpeedButton4", "SpeedButton5", "SpeedButton6"};
    const char* align_texts[3] = {"Links", "Zentriert", "Rechts"};
    QToolButton* align_buttons[3];
    for (int i = 0; i < 3; ++i) {
        auto* b = align_buttons[i] = new QToolButton(align);
        b->setObjectName(align_names[i]);
        b->setText(q(align_texts[i]));
        b->setCheckable(true);
        align_group->addButton(b, i);
        ag->addWidget(b, 0, i);
    }
    SpeedButton4 = align_buttons[0];
    SpeedButton5 = align_buttons[1];
    SpeedButton6 = align_buttons[2];
    CheckBox2 = new QCheckBox(q("Änderung anwenden"), align);
    CheckBox2->setObjectName("CheckBox2");
    ag->addWidget(CheckBox2, 1, 0, 1, 3);

    auto* spacing = new QGroupBox(q("Zeilenabstand"), this);
    auto* sg = new QGridLayout(spacing);
    SpinEdit1 = new TFSpinEdit(spacing);
    SpinEdit1->setObjectName("SpinEdit1");
    SpinEdit1->MinValue = 0;
    SpinEdit1->MaxValue = 300;
    SpinEdit1->Precision = 0;
    SpinEdit1->OnExit = [this] { check_spin_number(SpinEdit1, 0, 300); };
    CheckBox3 = new QCheckBox(q("Änderung anwenden"), spacing);
    CheckBox3->setObjectName("CheckBox3");
    sg->addWidget(SpinEdit1, 0, 0);
    sg->addWidget(new QLabel(q("%"), spacing), 0, 1);
    sg->addWidget(CheckBox3, 1, 0, 1, 2);

    auto* rotation = new QGroupBox(q(" Drehen "), this);
    auto* rg = new QGridLayout(rotation);
    RadioButton1 = new QRadioButton(q("Um den Schwerpunkt"), rotation);
    RadioButton2 = new QRadioButton(q("Um den Referenzpunkt"), rotation);
    RadioButton3 = new QRadioButton(q("Um den Ursprung"), rotation);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2->setObjectName("RadioButton2");
    RadioButton3->setObjectName("RadioButton3");
    int i = 0;
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3}) rg->addWidget(r, i++, 0, 1, 2);
    Textwinkel = new QComboBox(rotation);
    Textwinkel->setObjectName("Textwinkel");
    Textwinkel->setToolTip(q("Schriftwinkel"));
    Textwinkel->setEditable(true);
    // Three characters hold "315" or "-45".
    Textwinkel->lineEdit()->setMaxLength(3);
    for (const char* a : {"0", "45", "90", "135", "180", "225", "270", "315"}) Textwinkel->addItem(q(a));
    CheckBox4 = new QCheckBox(q("Änderung anwenden"), rotation);
    CheckBox4->setObjectName("CheckBox4");
    rg->addWidget(new QLabel(q("Drehwinkel:"), rotation), 3, 0);
    rg->addWidget(Textwinkel, 3, 1);
    rg->addWidget(CheckBox4, 4, 0, 1, 2);

    BitBtn1 = new QPushButton(q("&OK"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(q("A&bbrechen"), this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn3 = new QPushButton(q("&Hilfe"), this);
    BitBtn3->setObjectName("BitBtn3");
    connect(BitBtn1, &QPushButton::clicked, this, &TTextEigenschaften::BitBtn1Click);
    // Cancelling skips the range check and the taking over of the colour, but it still ends in the
    // finished handler below.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, [] { show_help_topic(543); });
    // However the dialog closes, the angle, the spacing and the apply boxes
    // keep what they hold for the next showing.
    connect(this, &QDialog::finished, this, [this] {
        binding_.copy_out();
        set_surface_moves_resting(true);
    });

    g->addWidget(font, 0, 0, 1, 3);
    g->addWidget(align, 1, 0, 1, 3);
    g->addWidget(spacing, 2, 0, 1, 3);
    g->addWidget(rotation, 3, 0, 1, 3);
    g->addWidget(BitBtn1, 4, 0);
    g->addWidget(BitBtn2, 4, 1);
    g->addWidget(BitBtn3, 4, 2);

    Fields& f = fields_;
    // The binding finds the controls by the object names set above, so a name has to be changed in
    // both places. The order of names in a radio group gives the stored number: "SpeedButton5"
    // stands for alignment 1.
    binding_.combo_text("Fontlist", f.font_name)
        .combo_text("Texthoehe", f.height)
        .check("SpeedButton1", f.bold)
        .check("SpeedButton2", f.italic)
        .check("SpeedButton3", f.underline)
        .colour("Shape1", f.colour)
        .check("CheckBox1", f.apply_font)
        .radio_group({"SpeedButton4", "SpeedButton5", "SpeedButton6"}, f.alignment)
        .check("CheckBox2", f.apply_alignment)
        .spin_edit("SpinEdit1", f.line_spacing)
        .check("CheckBox3", f.apply_line_spacing)
        .radio_group({"RadioButton1", "RadioButton2", "RadioButton3"}, f.rotation_centre)
        .combo_text("Textwinkel", f.angle)
        .check("CheckBox4", f.apply_rotation);
}

// The fields and lists are prepared before the base class handles the event, so the dialog appears
// with the new values.
void TTextEigenschaften::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// Refills both lists and resets the fields that start anew. The angle, the line spacing and the
// apply boxes are left out on purpose, so that copying in shows their last values again.
void TTextEigenschaften::FormShow() {
    Fontlist->clear();
    QStringList families = QFontDatabase::families();
    // The preset font name is Arial, so the list has to contain it even where the system does not
    // report such a family.
    if (!families.contains("Arial")) families.append("Arial");
    families.sort(Qt::CaseInsensitive);
    Fontlist->addItems(families);
    Texthoehe->clear();
    // The settings hold heights in ten-thousandths of the displayed unit: 35000 is shown as 3.5.
    for (int64_t h : settings.standard_text_heights) Texthoehe->addItem(height_text(double(h) / 10000));
    // The style starts from the current text style; the dialog's buttons
    // change only its own copy.
    Fields& f = fields_;
    f.font_name = "Arial";
    f.height = from_qstring(height_text(double(settings.default_text_height) / 10000));
    f.bold = state.text.text_style_bold != 0;
    f.italic = state.text.text_style_italic != 0;
    f.underline = state.text.text_style_underline != 0;
    f.colour = state.attributes.current_colour;
    f.alignment = 0;
    f.rotation_centre = 0;
    // Copying in comes last, since the lists must already hold the entries that the fields name.
    binding_.copy_in();
}

// Checks the height once more, then copies the controls out, because the colour below is read from
// the fields. With nothing selected there is no text to change, so the chosen colour becomes the
// current drawing colour instead.
void TTextEigenschaften::BitBtn1Click() {
    check_combo_number(Texthoehe, 0.5, 25);
    binding_.copy_out();
    if (!state.selection.something_selected) {
        state.attributes.current_colour = fields_.colour;
        show_current_colours();
    }
    accept();
}

// Turns the field texts into numbers within their ranges. A height of "30" becomes 25 and one that
// is no number becomes 0.5; an angle that is no number becomes 0, which means no rotation.
TextProperties TTextEigenschaften::choices() const {
    const Fields& f = fields_;
    TextProperties c;
    c.font_name = f.font_name;
    c.height = std::clamp(number_of(to_qstring(f.height), 0.5), 0.5, 25.0);
    // Bold and underline without italic give 1 + 4 = 5, the digit that is later stored for each
    // character.
    c.style = uint8_t((f.bold ? 1 : 0) + (f.italic ? 2 : 0) + (f.underline ? 4 : 0));
    c.colour = f.colour;
    c.alignment = uint8_t(std::clamp(f.alignment, 0, 2));
    c.angle = int(std::lround(number_of(to_qstring(f.angle), 0)));
    // The radio buttons count from 0 and the choices from 1, so button 2, the origin, becomes
    // centre 3.
    c.rotation_centre = uint8_t(std::clamp(f.rotation_centre, 0, 2) + 1);
    c.line_spacing = f.line_spacing;
    c.apply_font = f.apply_font;
    c.apply_alignment = f.apply_alignment;
    c.apply_rotation = f.apply_rotation;
    c.apply_line_spacing = f.apply_line_spacing;
    return c;
}

void show_text_properties_dialog(int flag) {
    (void)flag;
    // One instance for the program's run: the angle, the spacing and the
    // apply boxes keep what they held at the last showing.
    if (!TextEigenschaften && Fenster) {
        // The main window is the parent and deletes the dialog with itself. The handler on the
        // next line then clears the global pointer, so it never points to a destroyed dialog.
        TextEigenschaften = new TTextEigenschaften(Fenster);
        QObject::connect(TextEigenschaften, &QObject::destroyed, [] { TextEigenschaften = nullptr; });
    }
    // The dialog runs modally, and the choices are read only after OK. Cancelling leaves the
    // drawing and its selection untouched.
    if (TextEigenschaften && TextEigenschaften->exec() == QDialog::Accepted)
        apply_text_properties(TextEigenschaften->choices());
}

}  // namespace zk
