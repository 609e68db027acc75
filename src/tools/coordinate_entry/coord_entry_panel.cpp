/*
 * Builds the docked panel for typing coordinates and keeps it in step with the running tool. The
 * tool's row in the entry table decides which of three groups are shown and what they hold; the
 * phase decides which fields are enabled. Layout comes first, then filling:
 * fill_coord_entry_fields lays out again when tool or phase differ from the last layout. The
 * program writes the pointer's values into fields without focus, while a field with focus belongs
 * to the user and feeds the preview. Shared state is coord_entry_panel, whose controls exist
 * between install and uninstall, and the tool state with its snap and pending flags.
 */
#include "tools/coordinate_entry/coord_entry_panel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainwindow/command_enabling.h"
#include "mainwindow/fenster.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/geometry/geometry.h"
#include "model/geometry/user_coordinates.h"
#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "platform/diagnostics.h"
#include "render/overlays.h"
#include "tools/coordinate_entry/coordinate_entry.h"
#include "tools/coordinate_entry/coordinate_replay.h"
#include "tools/coordinate_entry/status_measures.h"
#include "tools/element/working_values.h"

namespace zk {

CoordEntryPanel coord_entry_panel;

namespace {

CoordEntryPanel& P() { return coord_entry_panel; }

QString q(const char* text) { return QString::fromUtf8(text); }

// The surface view, its zoom usable.
ViewTransform view() { return current_view().guarded(); }

// Phases 1 and 2 have a group each, phases 3 and 4 share the third: 1, 2, 3, 4 give 0, 1, 2, 2.
// The phase must be at least 1, since 0 gives -1, which callers would cast to a huge index.
int group_of(int phase) { return phase >= 3 ? 2 : phase - 1; }

bool has_focus(const QWidget* w) { return w && (QApplication::focusWidget() == w || w->hasFocus()); }

// Shown as far as the panel is concerned: not hidden itself, its group not hidden.
bool usable(const QWidget* field, const QWidget* group) {
    // isHidden() asks about the widget's own flag, so a field in a panel that is not on screen can
    // still count as usable; isVisible() would not allow that.
    return field && !field->isHidden() && field->isEnabled() && (!group || !group->isHidden());
}

// The tool states whose third group can be filled in two steps: the first angle in phase 3, the
// second in phase 4.
bool is_arc_state(uint16_t t) { return t == 5 || t == 6 || t == 11 || t == 12 || t == 19 || t == 21; }

// The row the panel follows: the registered one, else the program's row of
// a tool not built yet, which offers nothing to type.
const CoordEntryRow& row_for(uint16_t tool) {
    if (const CoordEntryRow* row = find_coord_entry(tool)) return *row;
    static const CoordEntryRow none = standard_coord_entry_row(tool_none);
    return none;
}

// The title names what the click will set, by the two flags in tool_work; with neither flag it is
// a plain reference point.
std::string origin_caption() {
    const bool grid = tool_work.origin_sets_grid_origin != 0, user = tool_work.origin_sets_user_origin != 0;
    if (grid && user) return "Nullpunkt";
    if (grid) return "Rasternullpunkt";
    if (user) return "Koordinatennullpunkt";
    return "Referenzpunkt";
}

// Labels for a group that takes a point, by its two boxes: relative and polar gives "d:" and
// "phi:", absolute and polar gives "D:" and "Phi:". It has to run before apply_group, which
// overwrites the labels for radii, angles and lengths.
void set_field_labels(size_t g) {
    const bool rel = P().relative[g] && P().relative[g]->isChecked();
    const bool pol = P().polar[g] && P().polar[g]->isChecked();
    const char* x = rel ? (pol ? "d:" : "dx: ") : (pol ? "D:" : "x:");
    const char* y = rel ? (pol ? "phi:" : "dy: ") : (pol ? "Phi:" : "y:");
    if (P().x_label[g]) P().x_label[g]->setText(q(x));
    if (P().y_label[g]) P().y_label[g]->setText(q(y));
}

// What the layout decides to show or hide, applied once at its end: a field
// shown for a moment and hidden again would lay the whole window out twice
// (a shown child activates every layout up to the window at once).
std::vector<std::pair<QPointer<QWidget>, bool>> planned_hidden;

void set_hidden(QWidget* w, bool hidden) {
    if (!w) return;
    // A later decision for the same widget replaces the earlier one. The layout relies on this: it
    // plans everything as shown, then apply_group hides what the row does not need, and just the
    // last word reaches the widget.
    for (auto& [planned, h] : planned_hidden)
        if (planned == w) {
            h = hidden;
            return;
        }
    planned_hidden.emplace_back(w, hidden);
}

void apply_planned_visibility() {
    // The plan is taken out before it is walked, because setHidden can run event handlers, and a
    // layout started from one must collect into an empty list. The QPointer entries turn null for
    // widgets deleted meanwhile and are skipped.
    const auto plan = std::move(planned_hidden);
    planned_hidden.clear();
    for (const auto& [w, hidden] : plan)
        if (w && w->isHidden() != hidden) w->setHidden(hidden);
}

// Takes away what the group's kind does not use, starting from the full set of controls the layout
// has just planned as shown. It brings back one control only, the mouse-only note, so it depends
// on that starting plan. An empty caption leaves the title as it was.
void apply_group(size_t g, const EntryGroup& group, uint16_t tool) {
    CoordEntryPanel& p = P();
    set_hidden(p.groups[g], !group.shown);
    std::string caption = group.caption;
    if (g == 0 && (tool == tool_origin || tool == tool_reference_point)) caption = origin_caption();
    if (!caption.empty() && p.groups[g]) p.groups[g]->setTitle(QString::fromStdString(caption));
    const auto hide_y = [&] {
        set_hidden(p.y[g], true);
        set_hidden(p.y_label[g], true);
    };
    const auto hide_boxes = [&] {
        set_hidden(p.relative[g], true);
        set_hidden(p.polar[g], true);
    };
    switch (group.field) {
        case EntryField::point: break;
        case EntryField::radius:
            if (p.x_label[g]) p.x_label[g]->setText(q("r:"));
            hide_y();
            hide_boxes();
            break;
        case EntryField::radii:
            if (p.x_label[g]) p.x_label[g]->setText(q("xr:"));
            if (p.y_label[g]) p.y_label[g]->setText(q("yr:"));
            hide_boxes();
            break;
        case EntryField::angles:
            if (p.x_label[g]) p.x_label[g]->setText(q("w1:"));
            if (p.y_label[g]) p.y_label[g]->setText(q("w2:"));
            hide_boxes();
            break;
        case EntryField::length:
            if (p.x_label[g]) p.x_label[g]->setText(q("L: "));
            hide_y();
            hide_boxes();
            break;
        case EntryField::mouse_only:
            set_hidden(p.x[g], true);
            set_hidden(p.x_label[g], true);
            hide_y();
            hide_boxes();
            set_hidden(p.mouse_only[g], false);
            break;
    }
}

void enable_group_fields(size_t g, bool x_on, bool y_on) {
    (x_on ? enable_coord_entry_field : disable_coord_entry_field)(P().x[g]);
    (y_on ? enable_coord_entry_field : disable_coord_entry_field)(P().y[g]);
}

// The two texts of the current point for the fields of the phase.
struct FieldTexts {
    // A set flag says that its text is to be written, even if the text is empty; without the flag
    // the field keeps what it holds.
    std::string t1, t2;
    bool set1 = false, set2 = false;
};

std::string drawing_length_text(double units) { return status_number(units * user_length_factor()); }
std::string length_text(double view_pixels) { return drawing_length_text(view().units(view_pixels)); }

// Picks the texts in order of precedence: the row's own fill_fields if it returns true, then the
// working values of the element for radii and angles, and last the status point for a point group.
// The phase must be at least 1, as it selects the group.
FieldTexts field_texts(const CoordEntryRow& row, int phase) {
    FieldTexts f;
    const size_t g = size_t(group_of(phase));
    const uint16_t tool = state.tool.tool_state;
    if (row.fill_fields && row.fill_fields(phase, f.t1, f.t2)) {
        f.set1 = f.set2 = true;
        return f;
    }
    // The boxes do not count for the measuring tools or beyond phase 3; there the point is given
    // as absolute x and y.
    const bool boxes = phase <= 3 && !(tool >= tool_measure_first && tool <= tool_measure_block_last);
    const bool rel = boxes && P().relative[g] && P().relative[g]->isChecked();
    const bool pol = boxes && P().polar[g] && P().polar[g]->isChecked();
    switch (row.groups[g].field) {
        case EntryField::mouse_only:
        // Neither flag is set, so a typed length is never replaced by a pointer value here.
        case EntryField::length: return f;
        case EntryField::radius:
            f.t1 = drawing_length_text(tool == tool_concentric ? element_work().radius : element_work().radius_x);
            f.set1 = true;
            return f;
        case EntryField::radii:
            f.t1 = drawing_length_text(element_work().radius_x);
            f.t2 = drawing_length_text(element_work().radius_y);
            f.set1 = f.set2 = true;
            return f;
        case EntryField::angles: {
            double end = element_work().angles[1];
            // An end angle beyond a full turn is brought back once: 370 is shown as 10, while
            // exactly 360 stays 360.
            if (end > 360) end -= 360;
            f.t1 = status_number(element_work().angles[0]);
            // The second angle is left empty while the first is still being chosen.
            f.t2 = phase == 3 ? std::string() : status_number(end);
            f.set1 = f.set2 = true;
            return f;
        }
        case EntryField::point: break;
    }
    const TPointD p = status_point();
    if (pol) {
        const TPointD qv = view().absolute_of_pixel(p);
        // Both ends must be in absolute coordinates before they are subtracted. last_point is used
        // as it is, but the user origin is kept in drawing units and has to be converted.
        const TPointD b = rel ? state.tool.last_point : view().absolute({state.sheet.user_origin_x, state.sheet.user_origin_y});
        // An offset of 3 and 4 gives a distance of 5, which length_text then turns from view
        // pixels into drawing units and by the user's length factor into the shown number.
        f.t1 = length_text(std::hypot(qv.x - b.x, qv.y - b.y));
        f.t2 = status_number(compute_user_line_angle(b.x, b.y, qv.x, qv.y, line_angle_stretch()));
    } else {
        const TPointD w = view().drawing(p);
        // The Cartesian branch works in drawing units, so here it is last_point that needs
        // converting and the user origin that does not.
        const TPointD b = rel ? view().drawing_of_absolute(state.tool.last_point)
                              : TPointD{state.sheet.user_origin_x, state.sheet.user_origin_y};
        double ux = 0, uy = 0;
        world_to_user_offset(w.x, w.y, b.x, b.y, ux, uy);
        f.t1 = status_number(ux);
        f.t2 = status_number(uy);
    }
    f.set1 = f.set2 = true;
    return f;
}

void write_field(QLineEdit* edit, const std::string& text) {
    // Leaves a focused field alone, otherwise each pointer move would overwrite what is being
    // typed.
    if (edit && !has_focus(edit)) edit->setText(QString::fromStdString(text));
}

// Puts the focus where the next value is typed. Phase 4 of an arc state goes to the second field
// of the third group, as the first is disabled by then; when no field is usable, setdummyfocus()
// takes over.
void focus_field_of_phase() {
    CoordEntryPanel& p = P();
    const int phase = current_phase();
    QWidget* target = nullptr;
    if (phase >= 1 && phase <= 3) {
        const size_t g = size_t(phase - 1);
        if (usable(p.x[g], p.groups[g])) target = p.x[g];
    } else if (phase == 4 && is_arc_state(state.tool.tool_state)) {
        if (usable(p.y[2], p.groups[2])) target = p.y[2];
    }
    if (target)
        target->setFocus();
    else
        setdummyfocus();
}

// Field events: focus colours, the number check on leaving, the way from
// field to field, "Q" in the first field, the live preview.
class FieldFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit) return false;
        switch (event->type()) {
            case QEvent::FocusIn:
                shortcutsaus();
                colour(edit, QColor(Qt::cyan));
                break;
            case QEvent::FocusOut: leave(edit); break;
            case QEvent::KeyPress:
                // Only a capital "Q" in the very first field acts as OK. Returning true swallows
                // the key, so that the letter does not land in the number; for other events the
                // filter returns false and the field handles them itself.
                if (edit == P().x[0] && static_cast<QKeyEvent*>(event)->text() == QLatin1String("Q")) {
                    coord_entry_ok();
                    return true;
                }
                break;
            default: break;
        }
        return false;
    }

private:
    static void colour(QLineEdit* edit, const QColor& c) {
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Base, c);
        edit->setPalette(pal);
    }
    // Runs while the focus is moving: restores the colour, checks the number, then may send the
    // focus on to another field. Exceptions end here, because they must not travel through Qt's
    // event delivery.
    static void leave(QLineEdit* edit) {
        colour(edit, edit->isEnabled() ? QApplication::palette().color(QPalette::Base)
                                       : QApplication::palette().color(QPalette::Button));
        try {
            check_edit_number(edit, -10000000, 10000000);
            CoordEntryPanel& p = P();
            // Qt has already switched the focus widget when FocusOut arrives, so this is the
            // widget gaining the focus, or null when none does.
            QWidget* next = QApplication::focusWidget();
            // A move to OK or Abbrechen is respected, and nothing is redirected when no widget
            // takes the focus.
            if (!next || next == p.ok || next == p.cancel || next == edit) return;
            for (size_t g = 0; g < 3; ++g) {
                // Leaving the second field returns to the first of the same group, so the focus
                // circles between the two while the phase lasts.
                if (edit == p.y[g] && usable(p.x[g], p.groups[g])) {
                    p.x[g]->setFocus();
                    return;
                }
                // Reached when the first field of the third group is not usable, as in phase 4 of
                // an arc, where only the second angle is open; then OK is next.
                if (edit == p.y[g] && g == 2 && p.ok) {
                    p.ok->setFocus();
                    return;
                }
                // A group with a single usable field, such as a radius or a length, leads straight
                // to OK. The first group is left out of this.
                if (edit == p.x[g] && g >= 1 && !usable(p.y[g], nullptr) && p.ok) {
                    p.ok->setFocus();
                    return;
                }
            }
        } catch (...) {
            record_current_exception("coordinate entry: leaving a field");
        }
    }
};

// Creates the dock, the three groups and the buttons, and leaves the dock hidden until it is
// toggled. Everything hangs below the dock as Qt children, so deleting the dock frees the controls
// and the filter too.
void build_panel(TFenster& window) {
    CoordEntryPanel& p = P();
    auto* dock = new QDockWidget(&window);
    dock->setObjectName("Koordinateneingabe");
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // An empty widget in place of the title bar keeps Qt from drawing its own.
    dock->setTitleBarWidget(new QWidget(dock));
    auto* body = new QWidget(dock);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(4, 2, 4, 2);
    auto* filter = new FieldFilter(dock);
    static const char* const captions[3] = {"1.) Erster Punkt", "2.) Zweiter Punkt", "3.) Dritter Punkt"};
    static const char* const x_labels[3][2] = {{"Label17", "x1:"}, {"Label19", "x2:"}, {"Label21", "x3:"}};
    static const char* const y_labels[3][2] = {{"Label18", "y1:"}, {"Label20", "y2:"}, {"Label22", "y3:"}};
    static const char* const boxes[3][4] = {{"CheckBox1", "&relativ", "CheckBox3", "&polar"},
                                            {"CheckBox4", "r&elativ", "CheckBox5", "p&olar"},
                                            {"CheckBox6", "re&lativ", "CheckBox7", "pol&ar"}};
    static const char* const mouse_labels[3] = {"Label3", "Label4", "Label23"};
    for (size_t g = 0; g < 3; ++g) {
        const std::string n = std::to_string(g + 1);
        auto* box = new QGroupBox(q(captions[g]), body);
        box->setObjectName(QString::fromStdString("GroupBox" + n));
        auto* grid = new QGridLayout(box);
        const auto label = [&](const char* name, const char* text) {
            auto* l = new QLabel(q(text), box);
            l->setObjectName(q(name));
            return l;
        };
        const auto edit = [&](const std::string& name) {
            auto* e = new QLineEdit(QStringLiteral("0"), box);
            e->setObjectName(QString::fromStdString(name));
            e->installEventFilter(filter);
            QObject::connect(e, &QLineEdit::textChanged, e, [e, g] {
                // textChanged also fires when the program writes the field. The focus test lets
                // just the user's typing start a preview, since write_field skips focused fields.
                if (has_focus(e)) preview_typed_coordinates(int(g));
            });
            return e;
        };
        p.groups[g] = box;
        p.x_label[g] = label(x_labels[g][0], x_labels[g][1]);
        p.y_label[g] = label(y_labels[g][0], y_labels[g][1]);
        p.x[g] = edit("x" + n + "eingabe");
        p.y[g] = edit("y" + n + "eingabe");
        p.relative[g] = new QCheckBox(q(boxes[g][1]), box);
        p.relative[g]->setObjectName(q(boxes[g][0]));
        p.polar[g] = new QCheckBox(q(boxes[g][3]), box);
        p.polar[g]->setObjectName(q(boxes[g][2]));
        p.mouse_only[g] = label(mouse_labels[g], "Eingabe nur mit der Maus");
        p.mouse_only[g]->hide();
        grid->addWidget(p.x_label[g], 0, 0);
        grid->addWidget(p.x[g], 0, 1);
        grid->addWidget(p.y_label[g], 1, 0);
        grid->addWidget(p.y[g], 1, 1);
        grid->addWidget(p.relative[g], 2, 0);
        grid->addWidget(p.polar[g], 2, 1);
        grid->addWidget(p.mouse_only[g], 3, 0, 1, 2);
        for (QCheckBox* c : {p.relative[g].data(), p.polar[g].data()}) {
            // clicked, unlike toggled, is not sent when code changes the box. The layout renews
            // the labels first, then the values are refreshed, and the focus is set last, because
            // fill_coord_entry_fields skips a group of phases 1 and 2 while one of its fields has
            // the focus.
            QObject::connect(c, &QCheckBox::clicked, c, [g] {
                layout_coord_entry_panel();
                refresh_status_line(current_phase());
                if (usable(P().x[g], P().groups[g])) P().x[g]->setFocus();
            });
        }
        row->addWidget(box);
    }
    auto* buttons = new QVBoxLayout;
    p.ok = new QPushButton(QStringLiteral("OK"), body);
    p.ok->setObjectName("Button2");
    p.ok->setToolTip(QStringLiteral("OK"));
    p.cancel = new QPushButton(QStringLiteral("Abbrechen"), body);
    p.cancel->setObjectName("BitBtn2");
    p.cancel->setToolTip(QStringLiteral("Abbrechen"));
    QObject::connect(p.ok, &QPushButton::clicked, p.ok, [] { coord_entry_ok(); });
    QObject::connect(p.cancel, &QPushButton::clicked, p.cancel, [] { coord_entry_cancel(); });
    buttons->addWidget(p.ok);
    buttons->addWidget(p.cancel);
    buttons->addStretch(1);
    row->addLayout(buttons);
    row->addStretch(1);
    dock->setWidget(body);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->hide();
    // Set last: until then layout_coord_entry_panel and coord_entry_panel_shown treat the panel as
    // absent.
    p.panel = dock;
}

// Erases the band the running tool shows, so that forgetting it leaves
// nothing on the surface.
void erase_band() {
    const ToolRoute* route = nullptr;
    if (TToolFamily* family = family_for_tool(state.tool.tool_state, &route); family && route->clr_clears) family->clear();
    // Bands are erased by drawing them again, so the position must be forgotten, or a later erase
    // would paint one.
    state.view.crosshair_pos = {-1, -1};
}

}  // namespace

bool coord_entry_panel_shown() { return P().panel && P().panel->isVisible(); }

// The palette is read and set after setEnabled, since disabling a focused field makes it lose the
// focus, and FieldFilter::leave recolours it on the way.
void disable_coord_entry_field(QLineEdit* edit) {
    if (!edit) return;
    edit->setEnabled(false);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
    edit->setPalette(pal);
}

void enable_coord_entry_field(QLineEdit* edit) {
    if (!edit) return;
    edit->setEnabled(true);
    QPalette pal = edit->palette();
    // A field that already has the focus keeps the cyan it got on FocusIn; a layout during typing
    // would otherwise wipe it.
    pal.setColor(QPalette::Base, has_focus(edit) ? QColor(Qt::cyan) : QApplication::palette().color(QPalette::Base));
    edit->setPalette(pal);
}

// Sets up the panel for the current tool and phase in three steps: plan all controls as shown, let
// the row hide what it does not use, then enable the fields of the phase. It also copies the
// phase's pending flag to snap_suspended, so a point that was typed is not moved by the snap.
// Below phase 1 the enabling stays as it was.
void layout_coord_entry_panel() {
    CoordEntryPanel& p = P();
    if (!p.panel) return;
    const uint16_t tool = state.tool.tool_state;
    const CoordEntryRow& row = row_for(tool);
    for (size_t g = 0; g < 3; ++g) {
        for (QWidget* w : {static_cast<QWidget*>(p.groups[g].data()), static_cast<QWidget*>(p.x[g].data()),
                           static_cast<QWidget*>(p.y[g].data()), static_cast<QWidget*>(p.x_label[g].data()),
                           static_cast<QWidget*>(p.y_label[g].data()), static_cast<QWidget*>(p.relative[g].data()),
                           static_cast<QWidget*>(p.polar[g].data())})
            set_hidden(w, false);
        set_hidden(p.mouse_only[g], true);
        set_field_labels(g);
        apply_group(g, row.groups[g], tool);
    }
    set_hidden(p.ok, false);
    set_hidden(p.cancel, false);
    // Undoes the disabling that a mouse-only third group may have left from an earlier layout.
    if (p.ok) p.ok->setEnabled(true);
    const int phase = current_phase();
    const auto mouse_only = [&](size_t g) { return row.groups[g].field == EntryField::mouse_only; };
    const auto hide_buttons = [&] {
        set_hidden(p.ok, true);
        set_hidden(p.cancel, true);
    };
    if (phase == 1) {
        enable_group_fields(0, true, true);
        enable_group_fields(1, false, false);
        enable_group_fields(2, false, false);
        state.tool.snap_suspended = state.tool.typed_entry_pending[0];
        // In the first two phases a mouse-only group hides both buttons; in the third only OK is
        // disabled, so that Abbrechen stays within reach.
        if (mouse_only(0)) hide_buttons();
    } else if (phase == 2) {
        enable_group_fields(0, false, false);
        enable_group_fields(1, true, true);
        enable_group_fields(2, false, false);
        state.tool.snap_suspended = state.tool.typed_entry_pending[1];
        if (mouse_only(1)) hide_buttons();
    } else if (phase >= 3) {
        enable_group_fields(0, false, false);
        enable_group_fields(1, false, false);
        state.tool.snap_suspended = state.tool.typed_entry_pending[2];
        if (mouse_only(2) && p.ok) p.ok->setEnabled(false);
        // The two angles are typed one after the other, so one field at a time is open: phase 3
        // the first, phase 4 the second. Phase 4 has a pending flag of its own, which replaces the
        // one taken above.
        if (is_arc_state(tool) && row.groups[2].field == EntryField::angles) {
            if (phase == 3) {
                enable_group_fields(2, true, false);
            } else {
                enable_group_fields(2, false, true);
                state.tool.snap_suspended = state.tool.typed_entry_pending[3];
            }
        } else {
            enable_group_fields(2, true, true);
        }
    }
    apply_planned_visibility();
    // Remembered so that fill_coord_entry_fields can tell when the layout is out of date.
    p.laid_out_tool = tool;
    p.laid_out_phase = phase;
    // A layout also opens the panel, which is why the dispatch hook and coord_entry_cancel ask
    // first whether it is shown.
    p.panel->show();
}

// Writes the current values into the fields of the running phase; does nothing while the panel is
// not visible or no phase is running.
void fill_coord_entry_fields() {
    CoordEntryPanel& p = P();
    if (!coord_entry_panel_shown()) return;
    const int phase = current_phase();
    // A tool that started or moved on since the last layout gets its layout first.
    if (state.tool.tool_state != p.laid_out_tool || phase != p.laid_out_phase) layout_coord_entry_panel();
    if (phase < 1) return;
    const CoordEntryRow& row = row_for(state.tool.tool_state);
    const FieldTexts f = field_texts(row, phase);
    if (phase <= 2) {
        const size_t g = size_t(phase - 1);
        // Focus in either field holds back both: a new y from the pointer beside a typed x would
        // mix two different points.
        if (has_focus(p.x[g]) || has_focus(p.y[g])) return;
        if (f.set1) write_field(p.x[g], f.t1);
        if (f.set2) write_field(p.y[g], f.t2);
        return;
    }
    if (is_arc_state(state.tool.tool_state) && row.groups[2].field == EntryField::angles) {
        // Just the angle of the running phase is written, so in phase 4 the first angle stays as
        // it was fixed.
        if (phase == 3 && f.set1) write_field(p.x[2], f.t1);
        if (phase == 4 && f.set2) write_field(p.y[2], f.t2);
        return;
    }
    if (has_focus(p.x[2]) || has_focus(p.y[2])) return;
    if (f.set1) write_field(p.x[2], f.t1);
    if (f.set2) write_field(p.y[2], f.t2);
}

// The band is erased before the panel changes, because showing or hiding a dock lays out the
// window again.
void toggle_coord_entry_panel() {
    CoordEntryPanel& p = P();
    if (!p.panel) return;
    try {
        erase_band();
        if (coord_entry_panel_shown()) {
            p.panel->hide();
            // Without the panel no typed entry is open, so snapping must not stay suspended.
            state.tool.snap_suspended = 0;
        } else {
            // The pointer is let out of the cursor area so that it can reach the panel.
            if (state.tool.cursor_area_active) cursorclip(false);
            layout_coord_entry_panel();
        }
        state.tool.dialog_just_closed = 1;
        shortcutsein();
    } catch (...) {
        record_current_exception("coordinate entry: showing or hiding the panel");
    }
}

void coord_entry_ok() {
    if (!coord_entry_panel_shown()) return;
    try {
        apply_typed_coordinates();
        // Asked after the point is applied, as that can move the tool to its next phase. If
        // applying throws, the focus stays put, but shortcutsein() below still runs.
        focus_field_of_phase();
    } catch (...) {
        record_current_exception("coordinate entry: OK");
    }
    shortcutsein();
}

void coord_entry_cancel() {
    end_tool_for_panel_cancel();
    if (coord_entry_panel_shown()) layout_coord_entry_panel();
}

namespace {

// The tools built today (the element tools, the arrow tool's move and node
// drag, and its origin picks) take typed points by the program's rows.
void register_built_tools() {
    for (uint16_t t : {tool_line, tool_circle_centre_radius, tool_rectangle, tool_ellipse_centre_radii, tool_arc_ccw,
                       tool_elliptic_arc_ccw, tool_polyline, tool_bezier_curve, tool_arc_cw, tool_elliptic_arc_cw,
                       tool_arc_three_points, tool_circle_three_points, tool_spline, tool_circle_two_points,
                       tool_ellipse_in_rectangle, tool_n_gon, tool_rotate_axes, tool_horizontal_guide,
                       tool_vertical_guide, tool_free_guide, tool_select, tool_move_selection, tool_node_drag,
                       tool_origin, tool_reference_point})
        // A tool group that registered its state already keeps its row.
        if (!find_coord_entry(t)) register_standard_coord_entries(t, t);
}

}  // namespace

// Tells whether a point of this phase belongs in the fields first. A replayed typed point is
// refused, or it would be held again instead of reaching the tool; so is a tool without a
// registered row, a hidden group or a mouse-only one.
bool coord_entry_takes_point(int phase) {
    if (!coord_entry_panel_shown() || state.tool.typed_point_replay || phase < 1 || phase > 4) return false;
    const CoordEntryRow* row = find_coord_entry(state.tool.tool_state);
    if (!row) return false;
    const EntryGroup& g = row->groups[size_t(group_of(phase))];
    return g.shown && g.field != EntryField::mouse_only;
}

void hold_point_in_coord_entry(int phase) {
    layout_coord_entry_panel();
    refresh_status_line(current_phase());
    const size_t g = size_t(group_of(phase));
    // In phase 4 of an arc with angles the first field is disabled, so the focus is not moved
    // here.
    if (usable(P().x[g], P().groups[g])) P().x[g]->setFocus();
}

// May be called again for a new window: the old dock is deleted first, and deleting a null pointer
// does nothing. The rows are registered before the panel is built, and the hooks are set once the
// controls exist.
void install_coordinate_entry(TFenster& window) {
    // A panel of an earlier install goes with its window's controls.
    delete P().panel.data();
    coord_entry_panel = CoordEntryPanel{};
    register_built_tools();
    build_panel(window);
    install_status_measures();
    status_line_hooks.fill_coord_entry_fields = fill_coord_entry_fields;
    keyboard_hooks.coord_entry_ok = coord_entry_ok;
    dispatch_hooks.layout_coord_entry_panel = [] {
        if (coord_entry_panel_shown()) layout_coord_entry_panel();
    };
    const std::vector<MenuCommand> rows{MenuCommand{nullptr, "Tastatureingabeanaus1", "Tastatureingabe an/aus", "F2",
                                                    [](TFenster&) { toggle_coord_entry_panel(); }, 3}};
    add_menu_commands(window, rows);
}

void uninstall_coordinate_entry() {
    uninstall_status_measures();
    keyboard_hooks.coord_entry_ok = nullptr;
    dispatch_hooks.layout_coord_entry_panel = nullptr;
    delete P().panel.data();
    coord_entry_panel = CoordEntryPanel{};
    // Drops the whole table, including rows that other tool groups registered; a later install
    // itself puts back only those of register_built_tools.
    coord_entry_rows = CoordEntryRows{};
}

}  // namespace zk
