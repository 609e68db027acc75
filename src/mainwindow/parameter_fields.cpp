/*
 * Builds the number fields and option controls of the tool bars and carries their values to and
 * from the settings and the tool state. A table describes the spin fields; one loop turns each row
 * into a panel and attaches handlers for change and leaving. Lengths are held without unit and
 * scale, multiplied by both for display and divided again on input. Panels start hidden, and the
 * hook set at installation lets the tool dispatcher refresh a panel's range and value by name.
 * Bars are looked up by object name, so they have to exist beforehand.
 */
#include "mainwindow/parameter_fields.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QToolButton>

#include "mainwindow/fenster.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/settings/list_helpers.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "platform/codepage.h"

namespace zk {

// Declared ahead because the helpers below call it before its definition.
bool try_convert_spin(TFSpinEdit* spin, double& v);

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Gives nullptr without a main window as well as for an unknown name, so callers test the result
// once for both.
template <typename T>
T* child(const char* name) {
    return Fenster ? Fenster->findChild<T*>(q(name)) : nullptr;
}

double f() { return state.sheet.display_unit_factor; }

struct FieldRow {
    const char* bar;
    const char* panel;
    const char* field;
    const char* caption;
    const char* unit;  // nullptr: the drawing's unit name
    float min, max;    // the field's own range (0, 0: none)
    uint8_t precision;
};

// Three kinds of unit occur: a fixed text, an empty text for plain counts, and nullptr for
// lengths, whose label takes the drawing's unit name. An empty caption, as for FSpinEdit4, leaves
// out the label in front of the field.
const FieldRow fields[] = {
    {"Hilfslinienpanel", "winkelpanel", "FSpinEdit1", "Winkel zur Referenzlinie:", "Grad", 0, 180, 2},
    {"Hilfslinienpanel", "Teilerpanel", "FSpinEdit2", "Teilungsverhältnis:", "%", 0, 0, 2},
    {"Hilfslinienpanel", "Abstandpanel", "FSpinEdit3", "Abstand zur Referenzlinie:", nullptr, 0, 0, 2},
    {"Konstruieren1panel", "Abstandpanel2", "FSpinEdit5", "Abstand zur Referenzlinie:", nullptr, 0, 0, 2},
    {"Konstruieren1panel", "Winkelpanel2", "FSpinEdit6", "Winkel zur Referenzlinie:", "Grad", 0, 180, 2},
    {"Konstruieren1panel", "Teilerpanel2", "FSpinEdit7", "Teilungsverhältnis:", "%", 0, 0, 2},
    {"werkzeug1panel", "fasenpanel", "FSpinEdit8", "Fasenlänge:", nullptr, 0, 0, 2},
    {"werkzeug1panel", "Abrundenpanel", "FSpinEdit9", "Abrundungsradius:", nullptr, 0, 0, 2},
    {"werkzeug1panel", "teilerpanel3", "FSpinEdit10", "Teilstücke:", "", 2, 100, 0},
    {"Linienpanel", "Eckenpanel1", "FSpinEdit16", "Ecken:", "", 3, 99, 0},
    {"Flaechen1panel", "Eckenpanel2", "FSpinEdit17", "Ecken:", "", 3, 99, 0},
    {"Verlaufpanel", "Eckenpanel3", "FSpinEdit19", "Ecken:", "", 3, 99, 0},
    {"Nullpunktpanel", "kdrehpanel", "FSpinEdit4", "", "Grad", -360, 360, 2},
};

// Fields whose own leave check runs (the others check nothing on leaving).
void leave_check(const std::string& field, TFSpinEdit* spin) {
    // Angles and divisions are stored here on leaving. The two parallel distances are only
    // checked, because their change handler stores them while the user types. Chamfer and radius
    // are converted back: with unit factor 0.1 and scale 100, an entry of 30 is stored as 30 / 100
    // / 0.1 = 3.
    const double S = length_scale();
    if (field == "FSpinEdit1") {
        check_spin_number(spin, -360, 360);
        settings.guide_line_angle = spin->Value();
    } else if (field == "FSpinEdit2") {
        check_spin_number(spin, 0, 100000);
        settings.guide_line_division = spin->Value();
    } else if (field == "FSpinEdit3") {
        // The guide parallel's distance: a negative one puts it on the other side.
        check_spin_number(spin, -100000 * f() * S, 100000 * f() * S);
    } else if (field == "FSpinEdit5") {
        // Each distance field checks itself.
        check_spin_number(spin, 0, 100000);
    } else if (field == "FSpinEdit6") {
        check_spin_number(spin, -360, 360);
        settings.construction_angle = spin->Value();
    } else if (field == "FSpinEdit7") {
        check_spin_number(spin, 0, 100);
        settings.construction_division = spin->Value();
    } else if (field == "FSpinEdit8" || field == "FSpinEdit9") {
        // Checked at the scale the field shows.
        check_spin_number(spin, 0.1 * f() * S, 1000 * f() * S);
        double v = 0;
        try_convert_spin(spin, v);
        (field == "FSpinEdit8" ? settings.chamfer_length : settings.fillet_radius) = v / S / f();
    } else if (field == "FSpinEdit10") {
        check_spin_number(spin, 2, 100);
        // A count has to be whole. Rounding after the check cannot leave the range, because both
        // limits are whole: 2.4 becomes 2 and 99.6 becomes 100.
        spin->set_spin_value(float(std::lround(spin->Value())));
    } else if (field == "FSpinEdit16" || field == "FSpinEdit17" || field == "FSpinEdit19" || field == "FSpinEdit4") {
        check_spin_number(spin, spin->MinValue, spin->MaxValue);
        // Corner counts are rounded to whole numbers; the axes angle keeps its fraction.
        if (field != "FSpinEdit4") spin->set_spin_value(float(std::lround(spin->Value())));
    }
}

void set_unit_label(const char* field) {
    // The label was named after its field in install_parameter_fields. It is written anew here
    // because the drawing's unit can differ from the one in force when the panel was built.
    if (QLabel* l = child<QLabel>((std::string(field) + "_unit").c_str())) l->setText(to_qstring(state.sheet.display_unit_name));
}

// Limits and value go through the same factor, so the range fits what the field shows. With unit
// factor 0.1 and scale 50, a limit of 1000 becomes 5000 and a stored 4 shows as 20. With
// only_nonzero, a stored 0 counts as "nothing entered yet" and leaves the field's number alone.
void prepare_length(const char* field, double limit, double min_factor, double value, bool only_nonzero) {
    auto* spin = child<TFSpinEdit>(field);
    if (!spin) return;
    const double S = length_scale();
    spin->MinValue = float(min_factor * f() * S);
    spin->MaxValue = float(limit * f() * S);
    if (!only_nonzero || value != 0) spin->set_spin_value(float(value * f() * S));
    set_unit_label(field);
}

void axes_angle_changed(TFSpinEdit* spin) {
    // Set while code writes the field, so that its own update is not taken for user input.
    if (tool_work.axes_angle_field_updating) return;
    double v = 0;
    if (!try_convert_spin(spin, v)) return;
    state.sheet.user_axes_angle = float(v);
    if (tool_work.rotate_grid_with_axes) state.snap.grid_angle = float(v);
    // Rulers do not follow turned axes.
    QToolButton* rulers = child<QToolButton>("ToolButton10");
    // Switched off through click() so that the button's own handlers run, and before setEnabled,
    // because a disabled button ignores click(). Going back to 0 makes the button usable again but
    // does not switch the rulers on.
    if (v != 0 && rulers && rulers->isChecked()) rulers->click();
    if (rulers) rulers->setEnabled(v == 0);
    if (Fenster) Fenster->Figurzeichnen();
}

// The guide-line style pictures: a line in the guide colour, pen styles 0..4.
void paint_guide_styles() {
    auto* box = child<QComboBox>("ComboBox2");
    if (!box) return;
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    // Red sits in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255. The colour dialog's
    // result is packed the same way further down.
    const TColor c = settings.guide_line_colour;
    const QColor colour(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
    for (int i = 0; i < 5; ++i) {
        QPixmap pm(72, 14);
        pm.fill(Qt::white);
        QPainter p(&pm);
        p.setPen(QPen(colour, 1, styles[i]));
        p.drawLine(5, 7, 70, 7);
        box->setItemIcon(i, QIcon(pm));
    }
}

}  // namespace

// The scale for lengths shown in fields: the current layer's own one, or the drawing's when the
// layer has 0 or lies outside the table.
double length_scale() {
    const uint8_t layer = state.layers.current_layer;
    const double own = layer < state.layers.layer_scales.size() ? state.layers.layer_scales[layer] : 0;
    return own != 0 ? own : state.sheet.drawing_scale;
}

// The two distances come from the tool state and leave the field alone while they are 0. Chamfer
// and radius come from the settings and are always written, since their lower limit is above 0.
void initabstandpanel() { prepare_length("FSpinEdit3", 100000, -100000, tool_work.parallel_distance, true); }
void initabstandpanel2() { prepare_length("FSpinEdit5", 10000, -10000, tool_work.parallel_distance2, true); }
void initfasenpanel() { prepare_length("FSpinEdit8", 1000, 0.01, settings.chamfer_length, false); }
void initabrundenpanel() { prepare_length("FSpinEdit9", 1000, 0.01, settings.fillet_radius, false); }

// The length panels take their number from the stored value, since unit or scale may have changed.
// Winkelpanel2 goes the other way: the setting takes what the field holds. Other names need no
// preparation.
void prepare_parameter_panel(const char* name) {
    const std::string n = name;
    if (n == "Abstandpanel") initabstandpanel();
    else if (n == "Abstandpanel2") initabstandpanel2();
    else if (n == "fasenpanel") initfasenpanel();
    else if (n == "Abrundenpanel") initabrundenpanel();
    else if (n == "Winkelpanel2") {
        if (auto* spin = child<TFSpinEdit>("FSpinEdit6")) settings.construction_angle = spin->Value();
    }
}

// Reads the text instead of Value() so that the caller can tell an entry that is not a number, as
// happens in the middle of typing, from a real one.
bool try_convert_spin(TFSpinEdit* spin, double& v) {
    return try_convert_text_to_float(from_qstring(spin->text()), v);
}

// Bars are searched through Fenster, not through the window parameter, so Fenster has to be set
// before this runs. A row whose bar is missing or has no layout is skipped, and the later steps
// test for its field.
void install_parameter_fields(TFenster& window) {
    for (const FieldRow& row : fields) {
        QWidget* bar = child<QWidget>(row.bar);
        if (!bar || !bar->layout()) continue;
        auto* panel = new QWidget(bar);
        panel->setObjectName(row.panel);
        auto* l = new QHBoxLayout(panel);
        l->setContentsMargins(6, 0, 2, 0);
        l->setSpacing(3);
        if (*row.caption) l->addWidget(new QLabel(q(row.caption), panel));
        auto* spin = new TFSpinEdit(panel);
        spin->setObjectName(row.field);
        spin->MinValue = row.min;
        spin->MaxValue = row.max;
        spin->Precision = row.precision;
        spin->setFixedWidth(80);
        l->addWidget(spin);
        auto* unit = new QLabel(row.unit ? q(row.unit) : to_qstring(state.sheet.display_unit_name), panel);
        unit->setObjectName(QString(row.field) + "_unit");
        l->addWidget(unit);
        bar->layout()->addWidget(panel);
        panel->hide();
        const std::string field = row.field;
        spin->OnExit = [field, spin] { leave_check(field, spin); };
        if (field == "FSpinEdit3" || field == "FSpinEdit5") {
            // Keeps the number twice: as typed in number_input_value, and without unit and scale
            // as the distance. With factor 0.1 and scale 50, typing 20 gives 20 / 0.1 / 50 = 4.
            // Text that is not a number leaves both as they were.
            spin->OnChange = [field, spin] {
                double v = 0;
                if (!try_convert_spin(spin, v)) return;
                tool_work.number_input_value = v;
                (field == "FSpinEdit3" ? tool_work.parallel_distance : tool_work.parallel_distance2) =
                    v / f() / length_scale();
            };
        }
        if (field == "FSpinEdit4") {
            // Set before the handler is attached, so that the start value does not turn the axes
            // or redraw.
            spin->set_spin_value(0);
            spin->OnChange = [spin] { axes_angle_changed(spin); };
            for (int preset : {-180, -90, -45, -30, 30, 45, 90, 180, 0}) {
                auto* b = new QToolButton(panel);
                b->setObjectName(QString("kdreh_%1").arg(preset));
                b->setText(QString::number(preset));
                b->setAutoRaise(true);
                l->addWidget(b);
                QObject::connect(b, &QToolButton::clicked, spin, [spin, preset] { spin->set_spin_value(float(preset)); });
            }
        }
    }
    // Start values.
    const auto set = [](const char* name, double v) {
        if (auto* spin = child<TFSpinEdit>(name)) spin->set_spin_value(float(v));
    };
    set("FSpinEdit1", settings.guide_line_angle);
    set("FSpinEdit2", settings.guide_line_division);
    set("FSpinEdit6", settings.construction_angle);
    set("FSpinEdit7", settings.construction_division);
    set("FSpinEdit10", 2);
    for (const char* corners : {"FSpinEdit16", "FSpinEdit17", "FSpinEdit19"}) set(corners, 6);
    // The line bar's corner field is the regular polygon's corner count.
    if (auto* corners = child<TFSpinEdit>("FSpinEdit16")) {
        // Replaces the 6 set just above with the tool's own count, again before the handler
        // exists.
        corners->set_spin_value(tool_work.polygon_corner_count);
        corners->OnChange = [corners] {
            double v = 0;
            // Runs while the user types, so out-of-range steps are clamped: on the way to 12 the
            // first digit 1 gives 3, then 12 is taken; 150 gives 99. The clamp also keeps the
            // number within uint8_t.
            if (try_convert_spin(corners, v)) tool_work.polygon_corner_count = uint8_t(std::clamp<long>(std::lround(v), 3, 99));
        };
    }
    dispatch_hooks.prepare_parameter_panel = [](const char* name) { prepare_parameter_panel(name); };

    // ---- guide-line options
    if (QWidget* bar = child<QWidget>("Hilfslinienpanel"); bar && bar->layout()) {
        QLayout* l = bar->layout();
        auto* kind = new QComboBox(bar);
        kind->setObjectName("ComboBox2");
        kind->setToolTip(q("Hilfslinienstil"));
        kind->setIconSize(QSize(72, 14));
        for (const char* item : {"1", "2", "3", "4", "5"}) kind->addItem(item);
        // Kinds count from 1 and list entries from 0; a stored kind outside 1 to 5 falls on the
        // nearest entry.
        kind->setCurrentIndex(std::clamp<int>(settings.guide_line_kind, 1, 5) - 1);
        l->addWidget(kind);
        QObject::connect(kind, &QComboBox::activated, &window,
                         [](int i) { settings.guide_line_kind = uint8_t(i + 1); });
        auto* colour = new QToolButton(bar);
        colour->setObjectName("hlfarbenpanel");
        colour->setToolTip(q("Farbe für Hilfslinien"));
        colour->setFixedSize(22, 22);
        const auto paint_colour = [colour] {
            const TColor c = settings.guide_line_colour;
            colour->setStyleSheet(QString("background-color: rgb(%1,%2,%3)")
                                      .arg(c & 0xff)
                                      .arg((c >> 8) & 0xff)
                                      .arg((c >> 16) & 0xff));
            paint_guide_styles();
        };
        paint_colour();
        l->addWidget(colour);
        QObject::connect(colour, &QToolButton::clicked, &window, [colour, paint_colour] {
            const TColor c = settings.guide_line_colour;
            const QColor chosen = QColorDialog::getColor(QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff)),
                                                         colour, q("Farbauswahl"));
            // Cancelling the colour dialog returns an invalid colour, and the old one stays.
            if (chosen.isValid())
                settings.guide_line_colour = TColor(chosen.red()) | (TColor(chosen.green()) << 8) | (TColor(chosen.blue()) << 16);
            paint_colour();
        });
        auto* segments = new QRadioButton(q("Hilfstrecken"), bar);
        segments->setObjectName("RadioButton1");
        auto* endless = new QRadioButton(q("Hilfsgeraden"), bar);
        endless->setObjectName("RadioButton2");
        (state.attributes.guide_line_mode ? endless : segments)->setChecked(true);
        l->addWidget(segments);
        l->addWidget(endless);
        QObject::connect(segments, &QRadioButton::clicked, &window, [] { state.attributes.guide_line_mode = 0; });
        QObject::connect(endless, &QRadioButton::clicked, &window, [] { state.attributes.guide_line_mode = 1; });
        auto* movable = new QCheckBox(q("verschiebbare Hilfslinien"), bar);
        movable->setObjectName("Hilfsliniencheckbox");
        movable->setChecked(settings.guide_lines_movable);
        l->addWidget(movable);
        QObject::connect(movable, &QCheckBox::clicked, &window, [](bool on) { settings.guide_lines_movable = on; });
        auto* on_layers = new QCheckBox(q("Hilfslinien auf Ebenen"), bar);
        on_layers->setObjectName("CheckBox10");
        on_layers->setChecked(state.layers.guide_lines_on_layers);
        l->addWidget(on_layers);
        QObject::connect(on_layers, &QCheckBox::clicked, &window, [](bool on) {
            state.layers.guide_lines_on_layers = on;
            if (Fenster) Fenster->Figurzeichnen();
        });
    }

    // ---- the architecture bar
    if (QWidget* bar = child<QWidget>("Architekturpanel"); bar && bar->layout()) {
        QLayout* l = bar->layout();
        // Makes an editable box, so widths outside the list can be typed. It is filled from the
        // setting with the point turned into a comma: "36.5" shows as "36,5".
        const auto box = [&](const char* name, const char* hint, std::initializer_list<const char*> items,
                             const std::string& text) {
            auto* c = new QComboBox(bar);
            c->setObjectName(name);
            c->setToolTip(q(hint));
            c->setEditable(true);
            for (const char* item : items) c->addItem(q(item));
            // The settings hold the number with a point; the box shows a comma.
            std::string shown = text;
            for (char& ch : shown)
                if (ch == '.') ch = ',';
            c->setEditText(to_qstring(shown));
            l->addWidget(c);
            return c;
        };
        box("ComboBox14", "Wandstärke in cm", {"36,5 ", "30 ", "24 ", "17,5 ", "11,5 ", "10 "},
            settings.architecture.wall_thickness);
        // This box and the next are made although hidden, because the loop at the end looks up all
        // three by name and connects them.
        box("ComboBox16", "Türbreite in cm", {"113,5", "101", "88,5", "76", "63,5"}, settings.architecture.door_width)
            ->hide();
        box("ComboBox17", "Fensterbreite in cm",
            {"201", "188,5", "176", "163,5", "151", "138,5", "126", "113,5", "101", "88,5", "76", "63,5", "51", "38,5"},
            settings.architecture.window_width)
            ->hide();
        auto* filled = new QRadioButton(q("gefüllt"), bar);
        filled->setObjectName("RadioButton5");
        auto* hatched = new QRadioButton(q("schraffiert"), bar);
        hatched->setObjectName("RadioButton6");
        (settings.architecture.hatched ? hatched : filled)->setChecked(true);
        l->addWidget(filled);
        l->addWidget(hatched);
        // The two buttons share a parent and exclude each other, so choosing "gefüllt" toggles
        // this one off. One connection therefore covers both directions.
        QObject::connect(hatched, &QRadioButton::toggled, &window, [](bool on) { settings.architecture.hatched = on; });
        auto* catalogue = new QCheckBox(q("Schraffurkatalog "), bar);
        catalogue->setObjectName("CheckBox11");
        catalogue->setChecked(true);
        l->addWidget(catalogue);
        QObject::connect(catalogue, &QCheckBox::clicked, &window, [](bool on) {
            if (QWidget* list = child<QWidget>("Schraffurpanel")) list->setVisible(on);
        });
        // The typed texts are what the settings keep.
        for (const char* name : {"ComboBox14", "ComboBox16", "ComboBox17"}) {
            auto* c = child<QComboBox>(name);
            QObject::connect(c, &QComboBox::currentTextChanged, &window, [name](const QString& text) {
                // Undoes the display form before storing: the list entry "17,5 " loses its
                // trailing blank and becomes "17.5".
                std::string t = from_qstring(text);
                while (!t.empty() && t.back() == ' ') t.pop_back();
                for (char& ch : t)
                    if (ch == ',') ch = '.';
                std::string& target = std::strcmp(name, "ComboBox14") == 0   ? settings.architecture.wall_thickness
                                      : std::strcmp(name, "ComboBox16") == 0 ? settings.architecture.door_width
                                                                             : settings.architecture.window_width;
                target = t;
            });
        }
    }
}

// Takes back the hook alone; the panels and controls belong to their bars and go with them.
void uninstall_parameter_fields() {
    dispatch_hooks.prepare_parameter_panel = nullptr;
}

}  // namespace zk
