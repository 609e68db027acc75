/*
 * Runs the four tool bar panels that rotate, move, scale or mirror the selection, with an outline
 * previewing the result. The fields, sliders and chooser pictures write their values into one
 * shared state, and both the preview and the final edit read them from there. The outline is
 * erased by drawing it a second time, so each handler erases it with the old values, changes the
 * state and then draws it anew. Opening a panel cancels the one before it, computes the
 * selection's box and locks the other controls; executing or cancelling closes the panel and
 * unlocks them.
 */
#include "selection/transform_panels.h"

#include <array>
#include <cmath>
#include <string>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include "mainwindow/command_enabling.h"
#include "mainwindow/fenster.h"
#include "mainwindow/help.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/copy_edits.h"
#include "model/edits/edit_scope.h"
#include "model/edits/rotate_mirror.h"
#include "model/edits/transform_edits.h"
#include "model/geometry/drawing_range.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/state/tool_numbers.h"
#include "platform/message.h"
#include "selection/transform_preview.h"

namespace zk {

TransformPanelState transform_panel_state;

namespace {

// A reference and not a copy: assigning a fresh value to it resets the public state object itself.
TransformPanelState& st = transform_panel_state;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// A chooser picture: a small box whose press position picks a point.
class Chooser : public QLabel {
public:
    // The size is fixed because the press handlers compare raw pixel positions with fixed zone
    // limits. Another size needs other limits and other mark positions.
    Chooser(QWidget* parent, const char* name, const char* hint, int w, int h, void (*on_press)(int, int))
        : QLabel(parent), on_press_(on_press) {
        setObjectName(name);
        setToolTip(q(hint));
        setFixedSize(w, h);
        setFrameShape(QFrame::Box);
    }
    TPointI mark{-1, -1};  // the chosen spot, -1: none

protected:
    // The callback runs first because it may move the mark; the repaint requested afterwards then
    // shows the new spot.
    void mousePressEvent(QMouseEvent* e) override {
        on_press_(int(e->position().x()), int(e->position().y()));
        update();
    }
    // The base class draws the frame first and the mark goes on top. The square is 5 pixels wide
    // and centred on the spot: a mark at 13 covers 11 to 15.
    void paintEvent(QPaintEvent* e) override {
        QLabel::paintEvent(e);
        if (mark.x < 0) return;
        QPainter p(this);
        p.fillRect(mark.x - 2, mark.y - 2, 5, 5, Qt::red);
    }

private:
    void (*on_press_)(int, int);
};

// The widgets belong to the tool bar and can be destroyed with it. QPointer then turns null by
// itself, which is why the handlers test these pointers before using them.
struct Panels {
    QPointer<QFrame> Drehpanel, Verschiebenpanel, Skalierenpanel, Spiegelnpanel;
    QPointer<TFSpinEdit> FSpinEdit11, FSpinEdit12, FSpinEdit13, FSpinEdit14, FSpinEdit15;
    QPointer<QSlider> TrackBar4;
    QPointer<Chooser> Image15, Image16, Image17;
    QPointer<QRadioButton> RadioButton3, RadioButton4;
    QPointer<QToolButton> SpeedButton31;
    QPointer<QCheckBox> CheckBox8;
    QPointer<QLabel> move_unit_x, move_unit_y, scale_unit_w, scale_unit_h;
};
Panels ui;
bool syncing = false;  // values the panels write themselves do not feed back

// The current layer's own scale, or the drawing's scale when the layer has no entry or its entry
// is 0.
double layer_scale() {
    const double s = state.layers.current_layer < state.layers.layer_scales.size() ? state.layers.layer_scales[state.layers.current_layer] : 0;
    return s != 0 ? s : state.sheet.drawing_scale;
}
// An unset factor of 0 counts as 1, since the offsets are divided by it.
double unit_factor() { return state.sheet.display_unit_factor != 0 ? state.sheet.display_unit_factor : 1; }

// Writes a value without starting the field's change handler, which returns at once while the flag
// is set. The flag is false afterwards whatever it was before, so this must not be called in a
// stretch that needs it to stay true.
void set_field(TFSpinEdit* f, double v) {
    if (!f) return;
    syncing = true;
    f->set_spin_value(float(v));
    syncing = false;
}

// Both 360, the value set when the panel opens, and 0 mean that there is nothing to rotate.
bool rotation_pending() { return st.rotation_angle != 360 && st.rotation_angle != 0; }
bool move_pending() { return st.move_offset.x != 0 || st.move_offset.y != 0; }
bool scale_pending() { return st.scale_factors.x != 1 || st.scale_factors.y != 1; }
// An axis of four zeros stands for "none chosen yet".
bool mirror_pending() {
    const TBox& a = st.mirror_axis;
    return a.min_x != 0 || a.min_y != 0 || a.max_x != 0 || a.max_y != 0;
}

// Draws (or, drawn again, erases) the outline for the pending parameters.
void toggle_preview() {
    // A return in the switch leaves the flag alone, because nothing was drawn. Between drawing and
    // erasing, the parameters must stay the same, or the second drawing would miss the first and
    // leave lines behind.
    PreviewTransform t;
    double dx = 0, dy = 0;
    switch (st.open) {
        case TransformPanel::rotate:
            if (!rotation_pending()) return;
            t.kind = PreviewTransform::rotate;
            t.rotation_centre = st.rotation_centre;
            // The state holds the typed angle with its sign reversed; it is reversed again here
            // and when the rotation is executed, so a typed 30 reaches both as 30.
            t.rotation_angle = -st.rotation_angle;
            break;
        case TransformPanel::move:
            if (!move_pending()) return;
            // A move needs no transform of its own: the default one is kept and only the outline's
            // shift is given, in pixels.
            dx = current_view().pixels(st.move_offset.x);
            dy = current_view().pixels(st.move_offset.y);
            break;
        case TransformPanel::scale:
            if (!scale_pending() || !std::isfinite(st.scale_factors.x) || !std::isfinite(st.scale_factors.y)) return;
            t.kind = PreviewTransform::scale;
            t.scale_fix_point = st.scale_fix_point;
            t.scale_factors = st.scale_factors;
            break;
        case TransformPanel::mirror:
            if (!mirror_pending()) return;
            t.kind = PreviewTransform::mirror;
            t.mirror_axis = st.mirror_axis;
            break;
        case TransformPanel::none: return;
    }
    // Drawing and flag belong together: the flag tells whether an odd number of drawings is on the
    // screen.
    draw_transform_preview(t, dx, dy);
    st.preview_shown = !st.preview_shown;
}

void erase_preview() {
    if (st.preview_shown) toggle_preview();
}
void draw_preview() {
    if (!st.preview_shown) toggle_preview();
}

// The 3 × 3 grid of the choosers: code of the zone at (x, y).
uint8_t grid_code(int x, int y) {
    // The codes are those of box_point. A press at (22, 5) falls into column 2 and row 0, which is
    // code 2, the corner with the largest x and the smallest y.
    static constexpr uint8_t codes[3][3] = {{1, 3, 2}, {7, 0, 8}, {4, 6, 5}};
    const int col = x <= 8 ? 0 : x <= 18 ? 1 : 2;
    const int row = y <= 8 ? 0 : y <= 18 ? 1 : 2;
    return codes[row][col];
}
// The reverse of grid_code: code 2 gives the spot (22, 4) in the upper right zone. A code above 8
// gives the position that shows no mark.
TPointI grid_spot(uint8_t code) {
    static constexpr TPointI spots[9] = {{13, 13}, {4, 4}, {22, 4}, {13, 4}, {4, 22}, {22, 22}, {13, 22}, {4, 13}, {22, 13}};
    return code <= 8 ? spots[code] : TPointI{-1, -1};
}

// Creates a flat button and appends it to the layout, so the order of the calls is the order in
// the bar. Without a hint the button gets no tool tip.
QToolButton* add_button(QLayout* l, QWidget* parent, const char* name, const char* text, const char* hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(q(text));
    if (hint) b->setToolTip(q(hint));
    b->setAutoRaise(true);
    l->addWidget(b);
    return b;
}

TFSpinEdit* add_field(QLayout* l, QWidget* parent, const char* name, const char* hint, double min, double max) {
    auto* f = new TFSpinEdit(parent);
    f->setObjectName(name);
    if (hint) f->setToolTip(q(hint));
    f->MinValue = float(min);
    f->MaxValue = float(max);
    f->setFixedWidth(70);
    l->addWidget(f);
    return f;
}

// The panel starts hidden and is shown when it is opened. It is the parent of its controls and the
// context of their connections, so both end with it.
QFrame* new_panel(QWidget* bar, const char* name) {
    auto* p = new QFrame(bar);
    p->setObjectName(name);
    auto* l = new QHBoxLayout(p);
    l->setContentsMargins(2, 0, 2, 0);
    l->setSpacing(2);
    if (QLayout* bl = bar->layout()) bl->addWidget(p);
    p->hide();
    return p;
}

// Reads the text itself, with a comma allowed, and keeps the previous angle while the text is no
// number, for example after typing only a minus sign. The erasing has to come before the new angle
// is stored.
void rotation_changed() {
    if (syncing || !ui.FSpinEdit11) return;
    bool ok = false;
    const double v = ui.FSpinEdit11->text().replace(',', '.').toDouble(&ok);
    set_running_tool(tool_rotate);
    erase_preview();
    if (ok && std::isfinite(v)) st.rotation_angle = float(-v);
    draw_preview();
}

// Brings the angle into the slider's range of half a turn to either side: 270 becomes -90 and the
// slider goes to -9000. When the slider moves, its handler writes the angle back, so the field
// then shows -90 too.
void rotation_field_left() {
    if (!ui.FSpinEdit11 || !ui.TrackBar4) return;
    check_spin_number(ui.FSpinEdit11, -360, 360);
    double a = ui.FSpinEdit11->Value();
    if (a < -180) a += 360;
    if (a > 180) a -= 360;
    ui.TrackBar4->setValue(int(std::lround(a * 100)));
    shortcutsein();
}

// Unlike the angle, a text that is no number counts as 0 here, so clearing a field takes back that
// part of the move.
void offset_changed() {
    if (syncing || !ui.FSpinEdit12 || !ui.FSpinEdit13) return;
    erase_preview();
    const auto read = [](TFSpinEdit* f) {
        bool ok = false;
        const double v = f->text().replace(',', '.').toDouble(&ok);
        return ok && std::isfinite(v) ? v : 0.0;
    };
    const double s = layer_scale(), u = unit_factor();
    // Converts from displayed lengths to drawing units: with a unit factor of 1 and a scale of
    // 100, a typed 500 is an offset of 5. The sign of y is turned, so a positive entry moves
    // towards smaller y.
    st.move_offset = {read(ui.FSpinEdit12) / u / s, -(read(ui.FSpinEdit13) / u / s)};
    draw_preview();
}

bool absolute_scaling() { return ui.RadioButton4 && ui.RadioButton4->isChecked(); }
bool proportional() { return ui.SpeedButton31 && ui.SpeedButton31->isChecked(); }

// The factor a size field gives; 1 for a text that is no number or, sizing
// absolutely, for a side of no extent (it cannot be scaled to a size).
double factor_of(TFSpinEdit* f, double base) {
    bool ok = false;
    const double v = f->text().replace(',', '.').toDouble(&ok);
    if (!ok || !std::isfinite(v)) return 1;
    // Relative sizes are percentages: 150 gives the factor 1.5. Absolutely, a side of 20 typed as
    // 30 gives 1.5 as well.
    if (!absolute_scaling()) return v / 100;
    return base != 0 ? v / base : 1;
}

// Handles a change of width (0) or height (1). The edited side is remembered, because switching on
// the proportions later takes its factor for both sides.
void size_changed(int which) {
    if (syncing || !ui.FSpinEdit14 || !ui.FSpinEdit15) return;
    st.scale_last_edited = uint8_t(which);
    erase_preview();
    TFSpinEdit* edited = which == 0 ? ui.FSpinEdit14 : ui.FSpinEdit15;
    TFSpinEdit* other = which == 0 ? ui.FSpinEdit15 : ui.FSpinEdit14;
    const double base = which == 0 ? st.scale_base_size.x : st.scale_base_size.y;
    const double other_base = which == 0 ? st.scale_base_size.y : st.scale_base_size.x;
    const double f = factor_of(edited, base);
    // A side without extent gets the factor 1, which alone would look like no change. The flag
    // records that a size other than 0 was asked for, so executing can refuse it with a message.
    if (absolute_scaling() && base == 0) st.scale_zero_base = edited->Value() != 0;
    double g;
    if (proportional()) {
        g = f;
        // With a base of 20 by 10 and a typed width of 30, the factor is 1.5 and the height field
        // shows 15. set_field keeps this from being taken as an edit of the height.
        set_field(other, absolute_scaling() ? other_base * f : f * 100);
    } else {
        // Without fixed proportions, the other factor is read again from its own field.
        g = factor_of(other, other_base);
    }
    st.scale_factors = which == 0 ? TPointD{f, g} : TPointD{g, f};
    draw_preview();
}

// Shows the present factors in the chosen unit without changing them: a factor of 1.5 on a base of
// 20 reads 150 % or 30. The limits are changed before the values, so each value is written under
// the limits of its own unit.
void show_scale_fields() {
    const bool absolute = absolute_scaling();
    for (TFSpinEdit* f : {ui.FSpinEdit14.data(), ui.FSpinEdit15.data()}) {
        if (!f) continue;
        f->MinValue = absolute ? 0 : 1;
        f->MaxValue = absolute ? 0 : 1000;
    }
    const QString unit = absolute ? QString::fromStdString(state.sheet.display_unit_name) : QString("%");
    if (ui.scale_unit_w) ui.scale_unit_w->setText(unit);
    if (ui.scale_unit_h) ui.scale_unit_h->setText(unit);
    set_field(ui.FSpinEdit14, absolute ? st.scale_base_size.x * st.scale_factors.x : st.scale_factors.x * 100);
    set_field(ui.FSpinEdit15, absolute ? st.scale_base_size.y * st.scale_factors.y : st.scale_factors.y * 100);
}

// With factors 1.5 and 2 and the width edited last, both become 1.5. Switching the proportions off
// leaves the factors as they are. The outline is erased first, while the old factors still hold.
void proportions_clicked() {
    erase_preview();
    if (proportional()) {
        const double f = st.scale_last_edited == 0 ? st.scale_factors.x : st.scale_factors.y;
        st.scale_factors = {f, f};
        show_scale_fields();
    }
    draw_preview();
}

void build_panels() {
    // Once built, later calls return here. Without a main window or its arrow bar nothing is
    // created and the pointers stay null, so the next opening tries again.
    if (ui.Drehpanel || !Fenster) return;
    QWidget* bar = Fenster->findChild<QWidget*>("pfeilpanel");
    if (!bar) return;

    // Rotate.
    QFrame* p = ui.Drehpanel = new_panel(bar, "Drehpanel");
    QLayout* l = p->layout();
    l->addWidget(new QLabel(q("Drehwinkel:"), p));
    ui.FSpinEdit11 = add_field(l, p, "FSpinEdit11", "Drehwinkel", -360, 360);
    ui.FSpinEdit11->Precision = 2;
    ui.FSpinEdit11->OnChange = &rotation_changed;
    ui.FSpinEdit11->OnExit = &rotation_field_left;
    static constexpr std::array<int, 9> angles = {-180, -90, -45, -30, 0, 30, 45, 90, 180};
    for (size_t i = 0; i < angles.size(); ++i) {
        // The nine angles give the names SpeedButton14 to SpeedButton22, so adding an angle would
        // run into SpeedButton23, which the execute button has.
        const std::string name = "SpeedButton" + std::to_string(14 + i), text = std::to_string(angles[i]);
        QToolButton* b = add_button(l, p, name.c_str(), text.c_str(), nullptr);
        const int a = angles[i];
        QObject::connect(b, &QToolButton::clicked, p, [a] {
            // Writes the field directly and not through set_field, because the change handler has
            // to run here and update the angle and the outline.
            if (ui.FSpinEdit11) ui.FSpinEdit11->set_spin_value(float(a));
        });
    }
    ui.TrackBar4 = new QSlider(Qt::Horizontal, p);
    ui.TrackBar4->setObjectName("TrackBar4");
    // The slider counts hundredths of a degree: position 4550 is 45.5 degrees.
    ui.TrackBar4->setRange(-18000, 18000);
    ui.TrackBar4->setFixedWidth(100);
    l->addWidget(ui.TrackBar4);
    QObject::connect(ui.TrackBar4, &QSlider::valueChanged, p, [](int position) {
        if (ui.FSpinEdit11) ui.FSpinEdit11->set_spin_value(float(position / 100.0));
    });
    // The picture is 12 pixels wider than the others. The 27 by 27 grid picks a point of the box,
    // and the strip to its right picks the user origin or the reference point.
    ui.Image15 = new Chooser(p, "Image15", "Drehpunkt festlegen", 39, 27, &choose_rotation_pivot);
    l->addWidget(ui.Image15);
    QObject::connect(add_button(l, p, "SpeedButton23", "✓", "Drehung ausführen"), &QToolButton::clicked, p,
                     &execute_transform_panel);
    QObject::connect(add_button(l, p, "SpeedButton24", "✗", "Drehung abbrechen"), &QToolButton::clicked, p,
                     &cancel_transform_panel);

    // Move.
    p = ui.Verschiebenpanel = new_panel(bar, "Verschiebenpanel");
    l = p->layout();
    l->addWidget(new QLabel(q("XV:"), p));
    ui.FSpinEdit12 = add_field(l, p, "FSpinEdit12", nullptr, 0, 0);
    ui.move_unit_x = new QLabel(p);
    l->addWidget(ui.move_unit_x);
    l->addWidget(new QLabel(q("YV:"), p));
    ui.FSpinEdit13 = add_field(l, p, "FSpinEdit13", nullptr, 0, 0);
    ui.move_unit_y = new QLabel(p);
    l->addWidget(ui.move_unit_y);
    for (TFSpinEdit* f : {ui.FSpinEdit12.data(), ui.FSpinEdit13.data()}) {
        f->Precision = 3;
        f->OnChange = &offset_changed;
        f->OnExit = [] { shortcutsein(); };
    }
    QObject::connect(add_button(l, p, "SpeedButton25", "✓", "Verschieben ausführen"), &QToolButton::clicked, p,
                     &execute_transform_panel);
    QObject::connect(add_button(l, p, "SpeedButton26", "✗", "Verschieben abbrechen"), &QToolButton::clicked, p,
                     &cancel_transform_panel);

    // Scale.
    p = ui.Skalierenpanel = new_panel(bar, "Skalierenpanel");
    l = p->layout();
    ui.RadioButton3 = new QRadioButton(q("relativ"), p);
    ui.RadioButton3->setObjectName("RadioButton3");
    ui.RadioButton3->setToolTip(q("Skalierung in Prozent"));
    // Checked before the handlers are connected, so this first choice does not start them while
    // the size fields do not exist yet.
    ui.RadioButton3->setChecked(true);
    ui.RadioButton4 = new QRadioButton(q("absolut"), p);
    ui.RadioButton4->setObjectName("RadioButton4");
    ui.RadioButton4->setToolTip(q("Skalierung über absolute Größe"));
    l->addWidget(ui.RadioButton3);
    l->addWidget(ui.RadioButton4);
    for (QRadioButton* r : {ui.RadioButton3.data(), ui.RadioButton4.data()})
        QObject::connect(r, &QRadioButton::toggled, p, [](bool on) {
            // Switching sends the signal from both buttons, once off and once on; reacting to "on"
            // refreshes the fields once.
            if (on) show_scale_fields();
        });
    l->addWidget(new QLabel(q("B:"), p));
    ui.FSpinEdit14 = add_field(l, p, "FSpinEdit14", "Neue Breite", 1, 1000);
    ui.scale_unit_w = new QLabel(p);
    l->addWidget(ui.scale_unit_w);
    l->addWidget(new QLabel(q("H:"), p));
    ui.FSpinEdit15 = add_field(l, p, "FSpinEdit15", "Neue Höhe", 1, 1000);
    ui.scale_unit_h = new QLabel(p);
    l->addWidget(ui.scale_unit_h);
    // Each field passes its own side, which decides the base size used and the field that follows.
    ui.FSpinEdit14->OnChange = [] { size_changed(0); };
    ui.FSpinEdit15->OnChange = [] { size_changed(1); };
    for (TFSpinEdit* f : {ui.FSpinEdit14.data(), ui.FSpinEdit15.data()}) {
        f->Precision = 3;
        f->OnExit = [] { shortcutsein(); };
    }
    ui.SpeedButton31 = add_button(l, p, "SpeedButton31", "∝", "Proportionen erhalten");
    ui.SpeedButton31->setCheckable(true);
    // By the time of the click signal the button has already changed its state, so the handler
    // sees the new setting.
    QObject::connect(ui.SpeedButton31, &QToolButton::clicked, p, &proportions_clicked);
    ui.Image16 = new Chooser(p, "Image16", "Fixpunkt festlegen", 27, 27, &choose_scale_fix_point);
    l->addWidget(ui.Image16);
    QObject::connect(add_button(l, p, "SpeedButton27", "✓", "Skalieren ausführen"), &QToolButton::clicked, p,
                     &execute_transform_panel);
    QObject::connect(add_button(l, p, "SpeedButton28", "✗", "Skalieren abbrechen"), &QToolButton::clicked, p,
                     &cancel_transform_panel);

    // Mirror.
    p = ui.Spiegelnpanel = new_panel(bar, "Spiegelnpanel");
    l = p->layout();
    ui.Image17 = new Chooser(p, "Image17", "Spiegelachse festlegen", 27, 27, &choose_mirror_axis);
    l->addWidget(ui.Image17);
    ui.CheckBox8 = new QCheckBox(q("Kopie erzeugen"), p);
    ui.CheckBox8->setObjectName("CheckBox8");
    // Read when the mirroring is executed; it does not change the preview.
    l->addWidget(ui.CheckBox8);
    QObject::connect(add_button(l, p, "SpeedButton29", "✓", "Spiegeln ausführen"), &QToolButton::clicked, p,
                     &execute_transform_panel);
    QObject::connect(add_button(l, p, "SpeedButton30", "✗", "Spiegeln abbrechen"), &QToolButton::clicked, p,
                     &cancel_transform_panel);
}

QFrame* panel_widget(TransformPanel panel) {
    switch (panel) {
        case TransformPanel::rotate: return ui.Drehpanel;
        case TransformPanel::move: return ui.Verschiebenpanel;
        case TransformPanel::scale: return ui.Skalierenpanel;
        case TransformPanel::mirror: return ui.Spiegelnpanel;
        case TransformPanel::none: break;
    }
    return nullptr;
}

// Does not erase the outline, it only clears the flag, so callers must erase the preview first.
// The flag to go back to the select tool is false when another panel opens right away and sets its
// own tool.
void close_panel(bool back_to_select_tool) {
    if (QFrame* w = panel_widget(st.open)) w->hide();
    st.open = TransformPanel::none;
    st.preview_shown = false;
    if (back_to_select_tool) {
        set_running_tool(tool_select);
        if (Fenster)
            if (auto* b = Fenster->findChild<QAbstractButton*>("Toolbutton9")) b->setChecked(true);
    }
    panelmodusaus();
}

// Object names of the controls locked while a panel is open. The search compares them exactly,
// including upper and lower case, so the mixed spellings must stay as they are.
const char* const locked_names[] = {
    "Toolbutton23", "Toolbutton159", "Toolbutton160", "Toolbutton161", "Toolbutton163", "Toolbutton165",
    "Toolbutton166", "Toolbutton164", "Toolbutton35", "Toolbutton162", "Toolbutton167", "Toolbutton76",
    "ToolButton1", "ToolButton2", "toolbutton3", "ToolButton4", "ToolButton138", "ToolButton139",
    "ToolButton140", "ComboBox5", "ComboBox8", "Datei1_action", "Bearbeiten1_action", "Planteile1_action",
    "Symbole1_action", "Auswahl1_action", "Anzeige1_action", "Bitmap1_action", "Optionen1_action",
    "Ebenen1_action", "Makros1_action", "M11_action", "M21_action", "M31_action", "M41_action",
    "M51_action",
};

// A name may belong to a widget, an action or several of them, so both kinds are searched and each
// match is switched. Names without a match are simply passed over.
void set_locked(bool locked) {
    if (!Fenster) return;
    for (const char* name : locked_names) {
        const QString n = q(name);
        for (QWidget* w : Fenster->findChildren<QWidget*>(n)) w->setEnabled(!locked);
        for (QAction* a : Fenster->findChildren<QAction*>(n)) a->setEnabled(!locked);
    }
    if (locked)
        for (const char* name : {"Parameterpanel", "Pfeiltransparenzpanel"})
            if (QWidget* w = Fenster->findChild<QWidget*>(q(name))) w->hide();
}

// After a transformation: the new box, one full redraw, the construction cancelled.
void after_transformation() {
    // With grip marks shown, the edited object's bounds are renewed, otherwise the box of the
    // selection. This comes before the redraw, so that the drawing is not made with the old box.
    if (state.selection.grip_marks_shown)
        compute_edited_object_bounds();
    else
        compute_selection_extents();
    if (Fenster) Fenster->Figurzeichnen();
    clr();
    state.view.crosshair_pos = {-1.0, -1.0};
}

void refuse_scale(const char* text) { show_message(text, MessageKind::Error); }

}  // namespace

// Gives the centre, a corner or the middle of an edge of a box: for the box from (0,0) to (4,2),
// code 8 is (4,1). An unknown code returns false and leaves the point untouched, so a caller can
// preset a fallback.
bool box_point(const TBox& b, uint8_t code, TPointD& point) {
    const double cx = (b.min_x + b.max_x) / 2, cy = (b.min_y + b.max_y) / 2;
    switch (code) {
        case 0: point = {cx, cy}; return true;
        case 1: point = {b.min_x, b.min_y}; return true;
        case 2: point = {b.max_x, b.min_y}; return true;
        case 3: point = {cx, b.min_y}; return true;
        case 4: point = {b.min_x, b.max_y}; return true;
        case 5: point = {b.max_x, b.max_y}; return true;
        case 6: point = {cx, b.max_y}; return true;
        case 7: point = {b.min_x, cy}; return true;
        case 8: point = {b.max_x, cy}; return true;
        default: return false;
    }
}

void open_transform_panel(TransformPanel panel) {
    build_panels();
    // An open panel is cancelled first, which erases its outline and unlocks the controls before
    // they are locked for the new one.
    if (st.open != TransformPanel::none) cancel_open_transform_panel(false);
    // The extents first: they refresh the selection's commands, which must
    // not show the selectors again after the lock has hidden them.
    compute_selection_extents();
    panelmodusein();
    const TBox& box = state.selection.selection_box;
    st.open = panel;
    st.preview_shown = false;
    switch (panel) {
        case TransformPanel::rotate:
            clr();
            state.view.crosshair_pos = {-1.0, -1.0};
            // Starts at "nothing pending", so no outline appears until an angle is entered.
            st.rotation_angle = 360;
            set_running_tool(tool_rotate);
            set_field(ui.FSpinEdit11, 0);
            // The user origin is only the fallback for a choice that box_point does not know. The
            // chosen point of the box is kept between openings, but its position is computed anew
            // from the present box.
            st.rotation_centre = {state.sheet.user_origin_x, state.sheet.user_origin_y};
            if (TPointD pt; box_point(box, st.rotation_pivot_choice, pt)) st.rotation_centre = pt;
            if (ui.Image15) ui.Image15->mark = grid_spot(st.rotation_pivot_choice);
            break;
        case TransformPanel::move:
            if (ui.move_unit_x) ui.move_unit_x->setText(QString::fromStdString(state.sheet.display_unit_name));
            if (ui.move_unit_y) ui.move_unit_y->setText(QString::fromStdString(state.sheet.display_unit_name));
            set_running_tool(tool_move_panel);
            st.move_offset = {0, 0};
            set_field(ui.FSpinEdit12, 0);
            set_field(ui.FSpinEdit13, 0);
            break;
        case TransformPanel::scale: {
            st.scale_factors = {1, 1};
            st.scale_zero_base = false;
            const double s = layer_scale(), u = unit_factor();
            // The reverse of the conversion for a move: a box 5 units wide at a scale of 100 and a
            // unit factor of 1 has the base width 500. A selection on a single upright line has
            // the base width 0.
            st.scale_base_size = {(box.max_x - box.min_x) * u * s, (box.max_y - box.min_y) * u * s};
            TPointD pt;
            if (box_point(box, st.scale_fix_choice, pt)) st.scale_fix_point = pt;
            if (ui.Image16) ui.Image16->mark = grid_spot(st.scale_fix_choice);
            show_scale_fields();
            set_running_tool(tool_scale_panel);
            break;
        }
        case TransformPanel::mirror:
            // The mirror axis is not kept between openings; it has to be chosen again, and
            // executing without one changes nothing.
            st.mirror_axis = TBox{0, 0, 0, 0};
            set_running_tool(tool_mirror_panel);
            if (ui.Image17) ui.Image17->mark = {-1, -1};
            break;
        case TransformPanel::none: break;
    }
    // Shown only after its values are set, so no values of the previous use appear.
    if (QFrame* w = panel_widget(panel)) w->show();
    if (panel == TransformPanel::rotate && ui.FSpinEdit11) ui.FSpinEdit11->setFocus();
}

void cancel_open_transform_panel(bool back_to_select_tool) {
    if (st.open == TransformPanel::none) return;
    // Must come before closing, which clears the flag and would leave the outline on the screen.
    erase_preview();
    close_panel(back_to_select_tool);
}

void cancel_transform_panel() { cancel_open_transform_panel(true); }

void execute_transform_panel() {
    const TransformPanel panel = st.open;
    if (panel == TransformPanel::none) return;
    // The outline is drawn from the present selection, so it has to go before the objects change.
    erase_preview();
    // A field leaving while the redraw takes the focus must not draw the
    // preview again over the transformed objects: the panel closes below.
    struct Quiet {
        // The former value is kept and put back by the destructor, so the flag is restored on
        // leaving the function by any path, after the panel has closed.
        bool was = syncing;
        Quiet() { syncing = true; }
        ~Quiet() { syncing = was; }
    } quiet;
    switch (panel) {
        case TransformPanel::rotate:
            if (rotation_pending()) {
                // Reverses the stored sign, so the selection turns by the angle that was typed.
                edit_rotate_selection(st.rotation_centre.x, st.rotation_centre.y, -double(st.rotation_angle));
                after_transformation();
            }
            break;
        case TransformPanel::move:
            if (move_pending()) {
                edit_move_selection(st.move_offset.x, st.move_offset.y);
                after_transformation();
            }
            break;
        case TransformPanel::scale: {
            // Has to be asked before scale_pending: a side of no extent has the factor 1, so the
            // request would otherwise end without a word. After a refusal the panel closes like
            // after an edit.
            if (st.scale_zero_base) {
                refuse_scale("Die Auswahl hat keine Breite oder keine Höhe: sie kann nicht auf eine Größe skaliert werden.");
                break;
            }
            if (!scale_pending()) break;
            // The range test takes a factor and a shift for each axis. With a factor of 2 and a
            // fix point at 10, the shift is 10 - 20 = -10, so x = 15 goes to 20 and the fix point
            // stays at 10.
            const TPointD f = st.scale_factors, fix = st.scale_fix_point;
            // A factor of 0 would collapse the objects onto the fix point for good.
            if (!std::isfinite(f.x) || !std::isfinite(f.y) || f.x == 0 || f.y == 0) {
                refuse_scale("Ein Skalierungsfaktor von 0 ist nicht möglich.");
                break;
            }
            // About the fix point: x goes to x * f + fix * (1 - f).
            if (!selection_stays_inside_drawing_range(f.x, fix.x - f.x * fix.x, f.y, fix.y - f.y * fix.y)) {
                refuse_scale(msg_beyond_drawing_range);
                break;
            }
            {
                // The three steps stand in one scope and so form one edit. Scaling is given no
                // centre, so the fix point is moved to the origin, the selection scaled there and
                // then moved back; another order would shift the result.
                EditScope scope(EditKind::in_place);
                move_selection(-fix.x, -fix.y);
                scale_selection(f.x, f.y);
                move_selection(fix.x, fix.y);
            }
            after_transformation();
            break;
        }
        case TransformPanel::mirror: {
            if (!mirror_pending()) break;
            const TBox a = st.mirror_axis;
            if (ui.CheckBox8 && ui.CheckBox8->isChecked()) {
                {
                    EditScope scope(EditKind::new_objects, true, Tables::untouched, Gather::selection);
                    // If the scope was given up already or no copy was made, the edit is dropped
                    // before anything is mirrored. Otherwise the originals would be mirrored
                    // although a copy was asked for.
                    if (scope.abandoned() || append_copies_of_selection() == 0)
                        scope.abandon();
                    else
                        mirror_selection(a.min_x, a.min_y, a.max_x, a.max_y);
                }
                // The extents are renewed before the frame is drawn around the selection.
                compute_selection_extents();
                if (Fenster) {
                    Fenster->Figurzeichnen();
                    if (state.selection.something_selected) Fenster->rahmenzeichnen();
                }
            } else {
                edit_mirror_selection(a.min_x, a.min_y, a.max_x, a.max_y);
                compute_selection_extents();
            }
            break;
        }
        case TransformPanel::none: break;
    }
    // Reached after an edit, after a refusal and when nothing was pending, so the controls are
    // unlocked in each of these cases.
    close_panel(true);
}

void choose_rotation_pivot(int x, int y) {
    erase_preview();
    // Up to x = 27 the press is in the grid. To the right of it, the upper half up to y = 13 picks
    // the user origin and the lower half the last point set in the drawing.
    if (x <= 27) {
        st.rotation_pivot_choice = grid_code(x, y);
        box_point(state.selection.selection_box, st.rotation_pivot_choice, st.rotation_centre);
        if (ui.Image15) ui.Image15->mark = grid_spot(st.rotation_pivot_choice);
    } else {
        // The origin and the reference point are not remembered as a choice: the next opening
        // starts with code 0, the centre of the box.
        st.rotation_pivot_choice = 0;
        if (y <= 13)
            st.rotation_centre = {state.sheet.user_origin_x, state.sheet.user_origin_y};
        else
            st.rotation_centre = current_view().drawing_of_absolute(state.tool.last_point);
        if (ui.Image15) ui.Image15->mark = {33, y <= 13 ? 6 : 20};
    }
    draw_preview();
}

// Changes only the point that stays in place; the factors and the size fields keep their values,
// so the outline moves but keeps its size.
void choose_scale_fix_point(int x, int y) {
    erase_preview();
    st.scale_fix_choice = grid_code(x, y);
    box_point(state.selection.selection_box, st.scale_fix_choice, st.scale_fix_point);
    if (ui.Image16) ui.Image16->mark = grid_spot(st.scale_fix_choice);
    draw_preview();
}

// Takes an edge of the selection's box as the axis, stored as its two end points in the min and
// max fields. A press at (4, 13) picks the left edge, from (min_x, min_y) to (min_x, max_y).
// Presses in the corners or the middle match no branch and keep the axis chosen before.
void choose_mirror_axis(int x, int y) {
    erase_preview();
    const TBox& b = state.selection.selection_box;
    TBox& a = st.mirror_axis;
    if (x <= 8 && y >= 8 && y <= 19)
        a = TBox{b.min_x, b.min_y, b.min_x, b.max_y};
    else if (x >= 19 && y >= 8 && y <= 19)
        a = TBox{b.max_x, b.min_y, b.max_x, b.max_y};
    else if (y >= 19 && x >= 8 && x <= 19)
        a = TBox{b.min_x, b.max_y, b.max_x, b.max_y};
    else if (y <= 8 && x >= 8 && x <= 19)
        a = TBox{b.min_x, b.min_y, b.max_x, b.min_y};
    if (ui.Image17 && mirror_pending()) ui.Image17->mark = {x, y};
    draw_preview();
}

void panelmodusein() { set_locked(true); }
void panelmodusaus() { set_locked(false); }

void install_transform_panels() { build_panels(); }

// Resets the values and drops the pointers, but deletes no widget; those belong to the tool bar.
// It neither erases an outline nor unlocks controls, so an open panel has to be cancelled before.
void uninstall_transform_panels() {
    st = TransformPanelState{};
    ui = Panels{};
}

}  // namespace zk
