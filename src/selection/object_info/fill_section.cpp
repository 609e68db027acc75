/*
 * Carries a shape's stored fill into a set of controls and brings the user's changes back as
 * differences. read_shape_fill collects the stored values, load shows them and keeps them in
 * opened_, and the handlers adjust which controls are visible. chosen_fill starts from opened_ and
 * changes what the mode calls for, so that write_shape_fill leaves untouched values alone; load
 * must therefore come before the chosen_ methods. The hatch and texture windows exchange their
 * choice through shared globals, not through parameters.
 */
#include "selection/object_info/fill_section.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "annotation/hatch_patterns.h"
#include "mainwindow/fenster.h"
#include "mainwindow/property_bars.h"
#include "mainwindow/spin_edit.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/record_visit.h"
#include "tools/styles/hatch_dialog.h"
#include "tools/styles/texture_dialog.h"

namespace zk {

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The style byte codes the fill: -1 to -100 is filled, -101 down to the int8_t limit of -128 is
// hatched, 0 and above is an outline.
bool is_filled_code(int s) { return s <= -1 && s >= -100; }
bool is_hatched_code(int s) { return s <= -101; }

// The current hatch: the shared pattern, or before the hatch dialog made one
// the name a new pattern gets (drawn as the standard hatch), as new shapes take it.
std::string shared_hatch_name() {
    const TMBSchraffur* pattern = get_hatch_pattern();
    return pattern ? pattern->Name : create_hatch_pattern().Name;
}

// The requires test lets record types without both a hatch name and a line style pass unchanged.
// The byte is stored directly, without adjusting the hatch name, so the caller has to keep the two
// in agreement.
void set_shape_style_byte(int32_t p, int8_t style) {
    visit_record(p, [&](auto& r) {
        if constexpr (requires { r.hatch_name; r.line_style; }) r.line_style = style;
    });
}

}  // namespace

ShapeFill read_shape_fill(int32_t p) {
    ShapeFill f;
    f.line_style = get_object_line_style(p);
    f.hatch_name = get_shape_hatch(p);
    f.border = get_shape_border_flag(p);
    f.border_colour = get_shape_border_colour(p);
    get_shape_texture(p, f.texture, f.texture_percent);
    f.transparency = get_shape_transparency(p);
    return f;
}

// The texture is tested before the negative codes are told apart, so a textured shape shows as
// textured whatever its fill code. Without a texture, -5 gives plain and -101 hatch. The result is
// never fill_transparent, which only the user can pick.
int fill_mode_of(int8_t line_style, int16_t texture) {
    if (line_style >= 0) return fill_none;
    if (texture != 0) return fill_texture;
    return line_style >= -99 ? fill_plain : fill_hatch;
}

int outline_style_of_code(int8_t s) {
    if (s >= 0) return s;
    if (s >= -83) return -s;
    if (s >= -85) return 0;
    return std::abs(s + 100);
}

// 128 gives 128 / 2.55 = 50.2, so 50; 1 gives 100. Different bytes can share a percentage, which
// is why chosen_fill compares percentages before it computes a new byte.
int transparency_percent(uint8_t t) { return t == 0 ? 0 : int(std::lround((256.0 - t) / 2.55)); }

// ---- the section

TFillSection::TFillSection(QWidget* parent) : QWidget(parent) {
    auto* g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    Label17 = new QLabel(q("Modus:"), this);
    Label17->setObjectName("Label17");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    // The order is that of FillMode, 0 to 4: the list index is used as the mode without
    // translation.
    for (const char* item : {"ungefüllt", "einfarbig gefüllt", "mit Schraffur", "mit Textur", "transparent"})
        ComboBox1->addItem(q(item));
    Shape1 = new TColourSwatch("Shape1", this);
    Shape1->setToolTip(q("Farbe"));
    auswahlbutton = new QPushButton(q("Schraffur..."), this);
    auswahlbutton->setObjectName("auswahlbutton");
    auswahlbutton->setEnabled(false);
    RandInfo = new QCheckBox(q("Mit Rand "), this);
    RandInfo->setObjectName("RandInfo");
    Shape2 = new TColourSwatch("Shape2", this);
    Shape2->setToolTip(q("Randfarbe"));
    Label25 = new QLabel(q("Stift:"), this);
    Label25->setObjectName("Label25");
    StiftBox = new QComboBox(this);
    StiftBox->setObjectName("StiftBox");
    Label26 = new QLabel(q("Linienstil:"), this);
    Label26->setObjectName("Label26");
    LinienStilBox = new QComboBox(this);
    LinienStilBox->setObjectName("LinienStilBox");
    transparency_label = new QLabel(q("Transparenz:"), this);
    SpinEdit1 = new TFSpinEdit(this);
    SpinEdit1->setObjectName("SpinEdit1");
    SpinEdit1->Precision = 0;
    SpinEdit1->MinValue = 0;
    SpinEdit1->MaxValue = 100;
    SpinEdit1->setMaxLength(3);
    SpinEdit1->OnExit = [this] { check_spin_number(SpinEdit1, 0, 100); };
    percent_label = new QLabel(q("%"), this);

    g->addWidget(Label17, 0, 0);
    g->addWidget(ComboBox1, 0, 1, 1, 2);
    g->addWidget(new QLabel(q("Farbe:"), this), 1, 0);
    g->addWidget(Shape1, 1, 1);
    g->addWidget(auswahlbutton, 1, 2);
    g->addWidget(RandInfo, 2, 0);
    g->addWidget(Shape2, 2, 1);
    g->addWidget(Label25, 3, 0);
    g->addWidget(StiftBox, 3, 1, 1, 2);
    g->addWidget(Label26, 4, 0);
    g->addWidget(LinienStilBox, 4, 1, 1, 2);
    g->addWidget(transparency_label, 5, 0);
    g->addWidget(SpinEdit1, 5, 1);
    g->addWidget(percent_label, 5, 2);

    // activated and clicked report the user's actions and stay silent when code sets the index or
    // the check, so load has to call ComboBox1Change itself.
    connect(ComboBox1, &QComboBox::activated, this, [this](int) { ComboBox1Change(); });
    connect(RandInfo, &QCheckBox::clicked, this, [this] { RandInfoClick(); });
    connect(auswahlbutton, &QPushButton::clicked, this, [this] { auswahlbuttonClick(); });
    Fields& f = fields_;
    // The strings are the object names given to the controls above; a renamed control needs its
    // new name here too.
    binding_.combo_index("ComboBox1", f.mode)
        .colour("Shape1", f.colour)
        .check("RandInfo", f.border)
        .colour("Shape2", f.border_colour)
        .combo_index("StiftBox", f.pen)
        .combo_index("LinienStilBox", f.style)
        .text("SpinEdit1", f.percent);
}

// Sets up the controls for one shape and the baseline that chosen_fill compares with. The lists
// are filled first, since an index can be selected only in a list that has entries.
void TFillSection::load(const ShapeFill& fill, const CommonProperties& common, bool outline_for_filled,
                        int styles_dropped) {
    opened_ = fill;
    TInfoDialog::fill_list(StiftBox, "ComboBox9");
    TInfoDialog::fill_list(LinienStilBox, "ComboBox6");
    opened_mode_ = fill_mode_of(fill.line_style, fill.texture);
    opened_percent_ = transparency_percent(fill.transparency);
    chosen_texture_ = fill.texture;
    chosen_texture_percent_ = fill.texture_percent;
    hatch_chosen_ = false;
    // The main window's selection bar shows the shape's transparency too.
    if (Fenster)
        if (auto* bar_field = Fenster->findChild<TFSpinEdit*>(QStringLiteral("SpinEdit3")))
            bar_field->setText(QString::number(opened_percent_));
    RandInfo->setEnabled(true);
    auswahlbutton->setEnabled(true);
    // The shape's own pattern becomes the shared one the hatch command edits.
    if (!fill.hatch_name.empty() && hatch_patterns.hatch_pattern)
        load_hatch_pattern(*hatch_patterns.hatch_pattern, fill.hatch_name);
    Fields& f = fields_;
    f.mode = opened_mode_;
    f.percent = std::to_string(opened_percent_);
    f.colour = common.colour;
    f.pen = common.pen;
    const int outline = outline_style_of_code(fill.line_style);
    const bool show_style = fill.line_style > 0 || outline_for_filled;
    // Entry 0 is style 1, so style 3 selects entry 2. A code of -103 also selects entry 2 if
    // outline_for_filled is set; otherwise a filled shape gets -1, no selection.
    f.style = show_style && outline >= 1 ? outline - 1 : -1;
    f.border = fill.border != 0;
    f.border_colour = fill.border_colour;
    binding_.copy_in();
    ComboBox1Change();
    // The first line style a switch to an outline offers is the user's
    // switch only: the shape shows its own.
    binding_.copy_in();
    const bool filled = fill.line_style < 0;
    // ComboBox1Change leaves the pen row alone for filled modes, so it is settled here: an outline
    // needs the pen, a fill needs it only for its border.
    Shape2->setVisible(filled && f.border);
    Label25->setVisible(!filled || f.border);
    StiftBox->setVisible(!filled || f.border);
    if (styles_dropped > 0) {
        const int keep = LinienStilBox->currentIndex();
        // Refilling may lose the selection, so the index is kept across it. A style among the
        // dropped entries ends as -1, which chosen_fill takes as leaving an outline's style alone.
        TInfoDialog::fill_list(LinienStilBox, "ComboBox6", styles_dropped);
        LinienStilBox->setCurrentIndex(keep < LinienStilBox->count() ? keep : -1);
    }
}

// Works from the controls themselves, not from fields_, which copy_out brings up to date later.
// Transparent leaves the border controls as the previous mode had them.
void TFillSection::ComboBox1Change() {
    const int mode = ComboBox1->currentIndex();
    const bool none = mode == fill_none;
    Shape1->setVisible(mode != fill_texture);
    const char* hint = mode == fill_none ? "Zeichenfarbe" : mode == fill_hatch ? "Schraffurfarbe" : "Füllfarbe";
    Shape1->setToolTip(q(hint));
    auswahlbutton->setVisible(mode == fill_hatch || mode == fill_texture);
    auswahlbutton->setText(q(mode == fill_texture ? "Textur..." : "Schraffur..."));
    if (mode != fill_transparent) {
        RandInfo->setVisible(!none);
        Shape2->setVisible(!none && RandInfo->isChecked());
    }
    Label26->setVisible(none);
    LinienStilBox->setVisible(none);
    // The percentage belongs to every filled mode; an outline keeps what it has.
    transparency_label->setVisible(!none);
    SpinEdit1->setVisible(!none);
    percent_label->setVisible(!none);
    if (none) {
        Label25->setVisible(true);
        StiftBox->setVisible(true);
        // An outline needs a style, so a missing selection becomes entry 0, style 1. load takes
        // this back for the shape as opened with its second copy_in.
        if (LinienStilBox->currentIndex() < 0 && LinienStilBox->count() > 0) LinienStilBox->setCurrentIndex(0);
    }
    // Texture 0 means none, so the mode starts with number 1 at 100 percent; ok_allowed still
    // refuses while the drawing has no texture.
    if (mode == fill_texture && chosen_texture_ == 0) {
        chosen_texture_ = 1;
        chosen_texture_percent_ = 100;
    }
    if (OnOkAllowedChange) OnOkAllowedChange();
}

bool TFillSection::ok_allowed() const { return !(ComboBox1->currentIndex() == fill_texture && state.document.texture_count == 0); }

void TFillSection::RandInfoClick() {
    const bool on = RandInfo->isChecked();
    Shape2->setVisible(on);
    Label25->setVisible(on);
    StiftBox->setVisible(on);
}

void TFillSection::auswahlbuttonClick() {
    if (ComboBox1->currentIndex() == fill_hatch) {
        // The window opens on the shape's own pattern.
        if (!opened_.hatch_name.empty() && hatch_patterns.hatch_pattern) {
            load_hatch_pattern(*hatch_patterns.hatch_pattern, opened_.hatch_name);
            hatch_patterns.hatch_pattern_loaded = 1;
        }
        // Until a window has been accepted, chosen_fill keeps the shape's own pattern name if it
        // has one.
        if (show_hatch_dialog()) hatch_chosen_ = true;
    } else if (ComboBox1->currentIndex() == fill_texture) {
        if (chosen_texture_ == 0) {
            chosen_texture_ = 1;
            chosen_texture_percent_ = 100;
        }
        // The texture window works on these two globals: they are set before it opens and read
        // back only if it was accepted; the number is cleared either way.
        edited_texture_number = uint16_t(chosen_texture_);
        edited_texture_percent = chosen_texture_percent_;
        if (show_texture_dialog()) {
            chosen_texture_ = int16_t(edited_texture_number);
            chosen_texture_percent_ = edited_texture_percent;
        }
        edited_texture_number = 0;
        if (OnOkAllowedChange) OnOkAllowedChange();
    }
}

int TFillSection::chosen_mode() {
    binding_.copy_out();
    return fields_.mode;
}

// Works on a copy of opened_, so that a value the user did not touch stays exactly as stored and
// is not written.
ShapeFill TFillSection::chosen_fill() {
    binding_.copy_out();
    ShapeFill f = opened_;
    const int mode = fields_.mode;
    const int was = opened_.line_style;
    switch (mode) {
        case fill_none: {
            // List entries count from 0, styles from 1. With no selection a style above 0 stays,
            // and anything else becomes 1.
            const int i = fields_.style;
            // An unselected list keeps an outline's style.
            if (i >= 0) f.line_style = int8_t(i + 1);
            else if (was <= 0) f.line_style = 1;
            f.hatch_name.clear();
            f.texture = 0;
            // A fill turned into an outline leaves no transparency behind.
            if (opened_mode_ != fill_none) f.transparency = 0;
            break;
        }
        case fill_plain:
        case fill_transparent:
        case fill_texture:
            // A filled code keeps its outline style.
            if (!is_filled_code(was)) f.line_style = -1;
            f.hatch_name.clear();
            if (mode == fill_texture) {
                f.texture = chosen_texture_;
                f.texture_percent = chosen_texture_percent_;
            } else {
                f.texture = 0;
            }
            break;
        case fill_hatch: {
            if (!is_hatched_code(was)) f.line_style = -101;
            // The shape's own pattern stands in the shared one unless another was chosen.
            if (hatch_chosen_ || f.hatch_name.empty()) f.hatch_name = shared_hatch_name();
            f.texture = 0;
            break;
        }
        default: break;
    }
    if (mode != fill_none) {
        // The byte is computed anew only for a changed percentage: a stored 128 shows as 50, and
        // an untouched 50 leaves the 128 in place. Entries below 0 count as 0, above 100 as 100.
        const int percent = int(std::lround(text_value(fields_.percent, opened_percent_)));
        if (percent != opened_percent_)
            f.transparency = percent <= 0 ? 0 : transparency_byte(std::min(percent, 100));
    }
    f.border = fields_.border ? 1 : 0;
    f.border_colour = fields_.border_colour;
    return f;
}

// A pen list without a selection (-1) keeps the earlier pen; the colour is taken over in either
// case.
CommonProperties TFillSection::chosen_common(const CommonProperties& was) {
    binding_.copy_out();
    CommonProperties c = was;
    if (fields_.pen >= 0) c.pen = uint8_t(fields_.pen);
    c.colour = fields_.colour;
    return c;
}

// Qt's parent links own what is built here: the group belongs to parent, the section and the list
// to the group. fill and sub_layers hand back plain pointers that the caller must not delete.
QGroupBox* shape_properties_box(QWidget* parent, TFillSection*& fill, QComboBox*& sub_layers) {
    auto* props = new QGroupBox(q(" Eigenschaften "), parent);
    props->setObjectName("Eigenschaften");
    auto* pg = new QGridLayout(props);
    fill = new TFillSection(props);
    sub_layers = new QComboBox(props);
    sub_layers->setObjectName("EbenenBox");
    pg->addWidget(fill, 0, 0, 1, 2);
    pg->addWidget(new QLabel(q("Unterebene:"), props), 1, 0);
    pg->addWidget(sub_layers, 1, 1);
    return props;
}

// Each setter runs only when its value differs, so an unchanged fill writes nothing.
void write_shape_fill(int32_t p, const ShapeFill& was, const ShapeFill& now) {
    if (now.line_style != was.line_style) set_shape_style_byte(p, now.line_style);
    // The style is already the hatched code: the name alone is written.
    if (now.hatch_name != was.hatch_name) set_shape_hatch(p, now.hatch_name);
    // chosen_fill leaves the old percentage in place when it drops the texture, so the 0 that goes
    // with no texture is put in here.
    if (now.texture != was.texture || now.texture_percent != was.texture_percent)
        set_shape_texture(p, now.texture, now.texture == 0 ? 0 : now.texture_percent);
    if (now.transparency != was.transparency) {
        set_shape_transparency(p, now.transparency);
        update_transparency_present();
    }
    if (now.border != was.border) set_shape_border_flag(p, now.border);
    if (now.border_colour != was.border_colour) set_shape_border_colour(p, now.border_colour);
}

}  // namespace zk
