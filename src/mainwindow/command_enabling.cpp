/*
 * Decides by name which commands and fields of the main window are enabled, shown, filled or
 * coloured, and brings the Qt objects into line with that. A decision goes into two stores:
 * current remembers it, pending holds it until flush_command_states has applied it to the window.
 * Decisions come from command_state_pass, which derives them from the program state, and from the
 * pushed operations that the services and the clipboard listener call. Names are turned into
 * objects through an index that follows the window, or by a walk over the window when the index is
 * not whole. install_command_enabling has to run first, since without a root window the pending
 * states are dropped.
 */
#include "mainwindow/command_enabling.h"
#include "mainwindow/widget_fills.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QChildEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/clipboard.h"
#include "platform/diagnostics.h"
#include "platform/qt_canvas.h"

namespace zk {

// Not touched by uninstall_command_enabling, which replaces command_enabling alone, so a hook that
// is set lasts across a new install.
CommandEnablingHooks command_enabling_hooks;
CommandEnablingState command_enabling;

namespace {

// ---- deciding

template <class T>
void decide(const std::string& name, std::optional<T> CommandState::*field, T value, bool only_on_change) {
    // An undecided field is nullopt and equals no value, so the first decision for a name goes
    // through even with only_on_change. Without that flag an equal value is queued again, which
    // puts a control right that something else has altered in the meantime.
    std::optional<T>& now = command_enabling.current[name].*field;
    if (only_on_change && now == value) return;
    // Pending first: a state that found no memory there is decided again at
    // the next pass, instead of counting as applied.
    command_enabling.pending[name].*field = value;
    now = value;
}

void enable(const std::string& name, bool on, bool only_on_change = false) {
    decide(name, &CommandState::enabled, on, only_on_change);
}
void enable(std::initializer_list<const char*> names, bool on, bool only_on_change = false) {
    for (const char* n : names) enable(n, on, only_on_change);
}
void show(const std::string& name, bool on, bool only_on_change = false) {
    decide(name, &CommandState::visible, on, only_on_change);
}
void set_text(const std::string& name, const std::string& text, bool only_on_change = false) {
    decide(name, &CommandState::text, text, only_on_change);
}
void set_shortcut(const std::string& name, const std::string& keys) {
    decide(name, &CommandState::shortcut, keys, false);
}
void set_index(const std::string& name, int index) { decide(name, &CommandState::current_index, index, false); }
void set_left(const std::string& name, int left) { decide(name, &CommandState::left, left, false); }
void set_colour(const std::string& name, TColor colour, bool only_on_change = false) {
    decide(name, &CommandState::colour, colour, only_on_change);
}

// ---- the command groups

constexpr std::initializer_list<const char*> edit_bar_buttons = {
    "Toolbutton36", "Toolbutton72", "Toolbutton77", "Toolbutton146", "Toolbutton144",
    "toolbutton124", "Toolbutton134", "Toolbutton136", "Toolbutton137"};
constexpr std::initializer_list<const char*> rotation_buttons = {"SpeedButton16", "SpeedButton17", "SpeedButton19",
                                                                 "SpeedButton20"};
constexpr std::initializer_list<const char*> picture_commands = {
    "UmwandelninGraustufen1", "Stufenreduzieren1", "Invertieren1",    "Aushhlen1",
    "Filtern1",               "Vektorisieren1",    "auflsungndern1", "Farben1"};

constexpr TColor white = rgb(255, 255, 255);

bool is_picture_kind(TObjectKind k) { return k == kind_bitmap || k == kind_metafile; }

// Positions count from 1, so 0 can stand for "nothing picked". A stored position beyond
// object_positions_used is also turned into 0, which lets callers hand the result to
// get_object_kind after a plain test for non-zero.
int32_t first_picked() {
    const int32_t p = state.selection.first_picked_pos;
    return p >= 1 && p <= store.object_positions_used ? p : 0;
}

// One selected item, and it is a picture.
bool picture_selected() {
    const int32_t p = first_picked();
    return p && state.selection.selected_item_count == 1 && is_picture_kind(get_object_kind(p));
}

// FSpinEdit11 is not disabled with the buttons but made read-only, hence the inverted flag: on =
// false queues read_only = true.
void rotation_controls(bool on) {
    enable("Spiegeln1", on);
    enable(rotation_buttons, on);
    decide("FSpinEdit11", &CommandState::read_only, !on, false);
}

// The transparency field reads 0; the panel shows for fillable selections.
void transparency_panel(bool selection_fillable) {
    set_text("SpinEdit3", "0");
    set_colour("SpinEdit3", white);
    set_left("Pfeiltransparenzpanel", 508);
    // The panel is only ever switched on here. Hiding it is left to bereichsfunktionen_inaktiv and
    // einzelelementfunktionen_inaktiv, so a selection without a fill leaves the panel as it was.
    if (selection_fillable) show("Pfeiltransparenzpanel", true);
}

bool fillable_selection() { return state.selection.gradient_in_selection || state.selection.fillable_in_selection; }

// An open transform panel takes the place of the selection's selectors.
bool transform_panel_open() {
    const uint16_t t = state.tool.tool_state;
    return t == tool_rotate || t == tool_move_panel || t == tool_scale_panel || t == tool_mirror_panel;
}

// The last rows of the selection commands, also in layer-move mode.
void selection_panels() {
    enable(edit_bar_buttons, true);
    enable("Texturen1", true);
    show("Parameterpanel", !transform_panel_open());
    // Index -1 leaves a combo box without a chosen entry. einzelelementfunktionen_aktiv fills the
    // same two boxes from the picked object instead.
    set_index("ComboBox12", -1);
    set_index("ComboBox13", -1);
    transparency_panel(state.selection.something_selected && fillable_selection());
}

// The palette's button colour packed as a TColor, so that it can be queued like a drawing colour.
// second_colour paints unusable cells with it.
TColor button_face() {
    const QColor c = QGuiApplication::palette().color(QPalette::Button);
    return rgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

// The formats are asked for again only when the clipboard's generation number has moved; otherwise
// the remembered answer is returned. The number is stored after the query, so a query that throws
// is repeated at the next call.
bool clipboard_pastable() {
    CommandEnablingState& ce = command_enabling;
    const uint64_t now = clipboard_generation();
    if (ce.clipboard_generation != now) {
        ce.clipboard_pastable = clipboard_has_picture_or(
            {"image/x-emf", "image/x-wmf", "Enhanced Metafile", "ZKC-Format", "QRX-Format"});
        ce.clipboard_generation = now;
    }
    return ce.clipboard_pastable;
}

// The remembered state of Einfgen1 stands for all three paste controls, as they are decided
// together here. At the first call it is still nullopt, which differs from true and from false, so
// the controls get a definite state.
void decide_paste(bool paste) {
    if (command_enabling.current.enabled("Einfgen1") != paste) enable({"Einfgen1", "Einfgen3", "ToolButton140"}, paste);
}

// The tool is asked first, the selection last. An area tool counts only with fill mode 2, 4 or 6,
// gradient and wall tools count in any fill mode, and flowing text counts unless the hook reports
// its colours off; a hook that is not set means they are on. An area tool with fill mode 1
// therefore falls through to the last line and gives true only with a selection or a grip edit.
bool second_colour_usable() {
    const uint16_t t = state.tool.tool_state;
    static constexpr std::array<uint16_t, 12> shape_tools = {tool_area_polygon, tool_area_rectangle, tool_area_circle, tool_area_ellipse, tool_area_arc, tool_area_elliptic_arc, tool_area_circle_three_points, tool_area_arc_three_points, tool_area_bezier_curve, tool_area_spline, tool_area_n_gon, tool_area_segment_three_points};
    const bool shape = std::find(shape_tools.begin(), shape_tools.end(), t) != shape_tools.end();
    const uint8_t fill = state.attributes.fill_mode;
    if (shape && (fill == 2 || fill == 4 || fill == 6)) return true;
    // The gradient tools are tested as a range, so each tool number from tool_linear_gradient to
    // tool_n_gon_gradient is taken for one. A new tool numbered in between would count too.
    if ((t >= tool_linear_gradient && t <= tool_n_gon_gradient) || t == tool_single_wall || t == tool_wall_chain) return true;
    if (t == tool_flowing_text && !(command_enabling_hooks.text_editor_colours_off && command_enabling_hooks.text_editor_colours_off()))
        return true;
    return state.selection.something_selected || state.selection.grip_edit_active;
}

void kind_menus(const KindFlags& k) {
    struct Entry {
        bool on;
        const char* kind;
        const char* extra;
    };
    // Each row switches two menu items whose names kind_menu_item builds, one per menu; lines and
    // circles carry a third name of their own. The calls pass only_on_change, so a pass that finds
    // the same kinds as before queues nothing here.
    const std::array<Entry, 13> entries = {{
        {k.transparency, "Transparenzen", nullptr},
        {k.textures, "Texturen", nullptr},
        {k.pictures, "Bitmaps", nullptr},
        {k.areas, "Flchen", nullptr},
        {k.dimensions, "Bemaungen", nullptr},
        {k.metafiles, "Metafiles", nullptr},
        {k.gradients, "Verlufe", nullptr},
        {k.hatches, "Schraffuren", nullptr},
        {k.texts, "Texte", nullptr},
        {k.guide_lines, "Hilfslinien", nullptr},
        {k.lines, "Linien", "DoppeltenLinien1"},
        {k.circles, "KreiseEllipsen", "DoppeltenKreiseEllipsen1"},
        {k.curves, "SplinesBezerkurven", nullptr},
    }};
    for (const Entry& e : entries) {
        enable(kind_menu_item(false, e.kind), e.on, true);
        enable(kind_menu_item(true, e.kind), e.on, true);
        if (e.extra) enable(e.extra, e.on, true);
    }
}

// SpeedButton3 stands for the whole group: as long as its remembered state matches, the function
// returns at once, and the 45 cells are recoloured only when usability flips. Any control added to
// the group has to be decided below that test as well.
void second_colour() {
    const bool usable = second_colour_usable();
    if (command_enabling.current.enabled("SpeedButton3") == usable) return;
    enable("SpeedButton3", usable);
    const TColor off = button_face();
    // The cells and palette_colours share the numbers 1..45, and entry 0 is not used here. For n =
    // 7, "color7b" gets palette_colours[7] when usable and the button face when not.
    for (int n = 1; n <= 45; ++n) {
        const std::string cell = "color" + std::to_string(n) + "b";
        enable(cell, usable);
        set_colour(cell, usable ? state.document.palette_colours[size_t(n)] : off);
    }
    if (!state.selection.something_selected) {
        enable("sekundaerfarbe", usable);
        set_colour("sekundaerfarbe", usable ? state.attributes.secondary_colour : off);
    }
}

void colour_panels() {
    // Without a selection or grip edit both swatches are shown. While editing, the window state
    // decides for each of them separately.
    const bool editing = state.selection.something_selected || state.selection.grip_edit_active;
    show("primaerfarbe", editing ? state.window.primary_swatch_shown != 0 : true, true);
    show("sekundaerfarbe", editing ? state.window.secondary_swatch_shown != 0 : true, true);
}

// ---- applying

void apply_text(QObject* target, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (auto* a = qobject_cast<QAction*>(target)) {
        if (a->text() != t) a->setText(t);
        return;
    }
    // Spin boxes have to come before the general case, because QAbstractSpinBox has a text
    // property too, but a read-only one. Writing the value property lets Qt convert the string to
    // the number type, so "0" becomes 0. The comparisons skip writes that would change nothing.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(target)) {
        if (spin->property("value").isValid()) {
            const QVariant value(t);
            if (spin->property("value").toString() != t) spin->setProperty("value", value);
            return;
        }
    }
    if (target->property("text").isValid() && target->property("text").toString() != t) target->setProperty("text", t);
}

// The three editor classes have no common base that offers setReadOnly, hence the chain of casts;
// an object of another class is left as it is.
void apply_read_only(QObject* target, bool on) {
    if (auto* e = qobject_cast<QLineEdit*>(target)) {
        e->setReadOnly(on);
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(target)) {
        s->setReadOnly(on);
    } else if (auto* t = qobject_cast<QTextEdit*>(target)) {
        t->setReadOnly(on);
    }
}

void apply_to_action(QAction* a, const CommandState& s) {
    // A field without a value was not decided and leaves the action alone. Read-only, index,
    // position and colour are not looked at, as an action has none of them.
    if (s.enabled && a->isEnabled() != *s.enabled) a->setEnabled(*s.enabled);
    if (s.visible && a->isVisible() != *s.visible) a->setVisible(*s.visible);
    if (s.text) apply_text(a, *s.text);
    if (s.shortcut) {
        // Portable text names keys independently of the user's language, so "Del" is understood
        // under any translation. install_command_enabling reads the original shortcuts in the same
        // form.
        const QKeySequence keys(QString::fromStdString(*s.shortcut), QKeySequence::PortableText);
        if (a->shortcut() != keys) a->setShortcut(keys);
    }
}

void apply_to_widget(QWidget* w, const CommandState& s) {
    if (s.enabled && w->isEnabled() != *s.enabled) w->setEnabled(*s.enabled);
    // isHidden is asked, not isVisible: a widget inside a hidden parent reports isVisible as false
    // although it is not hidden itself, and would be set again each time. Equality means a
    // mismatch here: hidden = true and visible = true calls setVisible(true).
    if (s.visible && w->isHidden() == *s.visible) w->setVisible(*s.visible);
    if (s.read_only) apply_read_only(w, *s.read_only);
    if (s.text) apply_text(w, *s.text);
    if (s.current_index) {
        if (auto* c = qobject_cast<QComboBox*>(w); c && c->currentIndex() != *s.current_index)
            c->setCurrentIndex(*s.current_index);
    }
    // Only the horizontal place is decided; the widget keeps its y.
    if (s.left && w->x() != *s.left) w->move(*s.left, w->y());
    if (s.colour) {
        QPalette p = w->palette();
        const QColor c = to_qcolor(*s.colour);
        // Input fields paint with Base, panels with Window and buttons with Button, so setting all
        // three spares a test for the widget's class. Without autoFillBackground a plain child
        // widget would not paint its own background and would show its parent's.
        if (p.color(QPalette::Base) != c || p.color(QPalette::Window) != c) {
            p.setColor(QPalette::Base, c);
            p.setColor(QPalette::Window, c);
            p.setColor(QPalette::Button, c);
            w->setPalette(p);
            w->setAutoFillBackground(true);
        }
    }
}

}  // namespace

// ---- CommandStates

const CommandState* CommandStates::find(const std::string& name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}
// As with the other lookups here, nullopt covers two cases: the name was never decided, or it was
// decided but this field was not.
std::optional<bool> CommandStates::enabled(const std::string& name) const {
    const CommandState* s = find(name);
    return s ? s->enabled : std::nullopt;
}
std::optional<bool> CommandStates::visible(const std::string& name) const {
    const CommandState* s = find(name);
    return s ? s->visible : std::nullopt;
}
std::optional<bool> CommandStates::read_only(const std::string& name) const {
    const CommandState* s = find(name);
    return s ? s->read_only : std::nullopt;
}
std::optional<std::string> CommandStates::text(const std::string& name) const {
    const CommandState* s = find(name);
    return s ? s->text : std::nullopt;
}
std::optional<std::string> CommandStates::shortcut(const std::string& name) const {
    const CommandState* s = find(name);
    return s ? s->shortcut : std::nullopt;
}

namespace {

using Targets = std::vector<std::pair<QPointer<QObject>, const CommandState*>>;

// The targets are collected before any is changed, as applying a state may
// add or remove children.
void apply_to_targets(const Targets& targets) {
    // A QPointer becomes null when its object is destroyed, so a control that vanishes through an
    // earlier step of this loop is passed over. The state pointers lead into the caller's
    // CommandStates, whose entries have to stay in place until the loop ends.
    for (const auto& [o, s] : targets) {
        if (!o) continue;
        if (auto* a = qobject_cast<QAction*>(o.data()))
            apply_to_action(a, *s);
        else if (o->isWidgetType())
            apply_to_widget(static_cast<QWidget*>(o.data()), *s);
    }
}

}  // namespace

void apply_command_states(const CommandStates& states, QWidget* root) {
    if (!root || states.empty()) return;
    // One walk over the window's objects, not one per decided name. (A
    // standard map: Qt's hash ends the program when an insert finds no memory.)
    std::unordered_map<QString, const CommandState*> wanted;
    wanted.reserve(states.entries().size());
    for (const auto& [name, s] : states.entries()) wanted.emplace(QString::fromStdString(name), &s);
    Targets targets;
    // findChildren goes down through all levels. Names need not be unique: each object with a
    // wanted name becomes a target of its own.
    for (QObject* o : root->findChildren<QObject*>()) {
        if (o->objectName().isEmpty()) continue;
        const auto it = wanted.find(o->objectName());
        if (it != wanted.end()) targets.emplace_back(o, it->second);
    }
    apply_to_targets(targets);
}

// The index is built once, when the window starts, and follows the window
// from then on as controls come, go and are renamed: the refresh that applies
// the states only reads it. It watches the whole application for child
// events (one filter on the application, not one per object: a filter
// installed on an object while it dispatches an event would run that
// object's other filters twice) and keeps those below root; a rename arrives
// as objectNameChanged of the object. Entries of a control that was renamed
// or left the window stay until the next control of that name comes, and are
// passed over when the states are applied. Keeping up may fail for memory;
// then the index is whole again at the next child event that finds memory,
// and until then the states are applied by a walk over the window.
class ControlIndex : public QObject {
public:
    // This first build is not wrapped in keep_up, so a failure reaches the caller of
    // make_control_index. The filter is installed after it, when the map is already complete. With
    // a null root the index stays empty and watches nothing.
    explicit ControlIndex(QWidget* root) : root_(root) {
        if (!root) return;
        build();
        if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    }
    QWidget* root() const { return root_; }
    int32_t builds() const { return builds_; }
    bool whole() const { return !stale_; }

    const std::vector<QPointer<QObject>>* find(const QString& name) const {
        const auto it = by_name_.find(name);
        return it == by_name_.end() ? nullptr : &it->second;
    }
    // The root counts as below itself. Once the window is destroyed root_ is null, and the walk up
    // the parents ends with false for any object.
    bool below_root(const QObject* o) const {
        for (; o; o = o->parent())
            if (o == root_) return true;
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type type = e->type();
        // Qt can send ChildAdded while the child is still being constructed and has no name yet.
        // add connects to objectNameChanged even then, so a later setObjectName brings the control
        // into the map. The child may also arrive with a subtree, for which add_tree is used.
        if (type == QEvent::ChildAdded && below_root(watched)) {
            if (QObject* child = static_cast<QChildEvent*>(e)->child()) keep_up([&] {
                if (stale_)
                    build();
                else
                    add_tree(child);
            });
        }
        // The filter only listens: returning true would keep the event from the object it was sent
        // to.
        return false;
    }

private:
    // Qt does not support exceptions that pass through its event delivery, so a failure has to end
    // here. Setting stale_ makes whole() false, which sends apply_command_states to the walk over
    // the window.
    template <class F>
    void keep_up(F&& change) noexcept {
        try {
            change();
        } catch (...) {
            stale_ = true;
            note_current_exception("command states: control index");
        }
    }
    // On a stale index this still enters the renamed object but does not clear stale_, since other
    // changes may have been missed; a complete build is needed for that.
    void renamed() {
        QObject* o = sender();
        if (o && below_root(o)) keep_up([&] { add(o); });
    }
    void add(QObject* o) {
        // Connected before the name is tested, so that unnamed objects are heard when they get
        // one. UniqueConnection keeps a second add of the same object, after a rename or a
        // rebuild, from connecting it twice.
        connect(o, &QObject::objectNameChanged, this, &ControlIndex::renamed, Qt::UniqueConnection);
        const QString name = o->objectName();
        if (name.isEmpty()) return;
        std::vector<QPointer<QObject>>& at = by_name_[name];
        // Clears dead pointers and an earlier entry of the same object. Without this an object
        // renamed away and back would be listed twice under its name and get its state applied
        // twice.
        std::erase_if(at, [o](const QPointer<QObject>& p) { return !p || p == o; });
        at.emplace_back(o);
    }
    void add_tree(QObject* o) {
        add(o);
        for (QObject* c : o->findChildren<QObject*>()) add(c);
    }
    // Into a fresh map first: a build that fails leaves the index as it was.
    void build() {
        // After the swap by_name_ is empty and fresh holds the former entries; add_tree then fills
        // the member itself. On a failure the second swap puts the former entries back before the
        // exception goes on.
        std::unordered_map<QString, std::vector<QPointer<QObject>>> fresh;
        std::swap(fresh, by_name_);
        try {
            if (root_) add_tree(root_);
        } catch (...) {
            std::swap(fresh, by_name_);
            throw;
        }
        // Reached only by a complete build, so stale_ is never cleared after a partial one and
        // builds_ counts the successful ones.
        stale_ = false;
        ++builds_;
    }

    QPointer<QWidget> root_;
    std::unordered_map<QString, std::vector<QPointer<QObject>>> by_name_;
    bool stale_ = false;
    int32_t builds_ = 0;
};

std::shared_ptr<ControlIndex> make_control_index(QWidget* root) { return std::make_shared<ControlIndex>(root); }

int32_t control_index_builds(const ControlIndex& controls) { return controls.builds(); }

void apply_command_states(const CommandStates& states, ControlIndex& controls) {
    if (!controls.root() || states.empty()) return;
    // A stale index may lack controls, and a name missing from it would be skipped without notice.
    // The walk costs more but reads the window as it is now.
    if (!controls.whole()) {
        apply_command_states(states, controls.root());
        return;
    }
    Targets targets;
    for (const auto& [name, s] : states.entries()) {
        const QString wanted = QString::fromStdString(name);
        if (const auto* found = controls.find(wanted))
            for (const QPointer<QObject>& o : *found)
                if (o && o->objectName() == wanted && controls.below_root(o)) targets.emplace_back(o, &s);
    }
    apply_to_targets(targets);
}

// ---- the kind scan

KindFlags scan_object_kinds() {
    KindFlags k;
    const int8_t current = store.undo_step_current;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        const int8_t step = get_object_step(p);
        // Objects with a step outside 1..undo_step_current are not part of the drawing as it
        // stands. With undo_step_current = 3 an object of step 4 is undone and passed over; one of
        // step 3 counts.
        if (step <= 0 || step > current) continue;
        const TObjectKind kind = get_object_kind(p);
        // In this switch continue goes on to the next object, while break leads to the fill test
        // below. Arcs, curves and polygons take that second way, and polygons set no flag before
        // it.
        switch (kind) {
            case kind_line:
                if (const TLineData* r = record_at<TLineData>(p)) {
                    // Guide lines are the styles 50 to 69.
                    if (r->line_style >= 50 && r->line_style <= 69)
                        k.guide_lines = true;
                    else
                        k.lines = true;
                }
                continue;
            case kind_gradient: k.gradients = true; continue;
            case kind_dimension: k.dimensions = true; continue;
            case kind_bitmap: k.pictures = true; continue;
            case kind_flowing_text: k.texts = true; continue;
            case kind_metafile: k.metafiles = true; continue;
            case kind_arc: k.circles = true; break;
            case kind_bezier:
            case kind_spline: k.curves = true; break;
            case kind_polygon: break;
            default: continue;
        }
        // Closed shapes 2..5: their fill.
        int8_t style = 0;
        const std::string* hatch = nullptr;
        int16_t texture = 0;
        if (kind == kind_arc) {
            if (const tbogendaten* r = record_at<tbogendaten>(p)) {
                style = r->line_style;
                hatch = &r->hatch_name;
                texture = r->texture;
            }
        } else if (kind == kind_bezier) {
            if (const Tbezierdaten* r = record_at<Tbezierdaten>(p)) {
                style = r->line_style;
                hatch = &r->hatch_name;
                texture = r->texture;
            }
        } else if (const Tpolygondaten* r = record_at<Tpolygondaten>(p)) {
            style = r->line_style;
            hatch = &r->hatch_name;
            texture = r->texture;
        }
        // A style of 0 or more means no fill, and a null hatch means the record was not found. A
        // negative style without a hatch name counts as an area: -5 with texture 3 sets areas and
        // textures. Style -100 with a hatch name sets hatches alone, while -50 with a hatch name
        // and no texture sets nothing.
        if (style >= 0 || !hatch) continue;
        const bool hatched = !hatch->empty();
        if (style <= -100 && hatched) k.hatches = true;
        if (!hatched) k.areas = true;
        if (style >= -99 && texture > 0) k.textures = true;
    }
    return k;
}

// Builds the object name from menu, kind and a closing 1: "Texte" gives "LschenallerTexte1" for
// false and "AuswahlallerTexte1" for true. The hatches' select item does not follow the pattern
// and is named separately. A wrong name would not be reported, as apply_command_states simply
// finds no target.
std::string kind_menu_item(bool select_menu, const char* kind) {
    const std::string_view k = kind;
    if (select_menu && k == "Schraffuren") return "Schraffuren3";
    return std::string(select_menu ? "Auswahlaller" : "Lschenaller").append(k).append("1");
}

// Six numbers stand for the content of the store: while they equal those of the last scan,
// decide_and_apply_states keeps the flags and saves the walk over the objects. A change that
// affects a kind or a fill must therefore move at least one of them.
StoreSignature store_signature() {
    return {store.object_count, store.object_positions_used, store.undo_step_current, store.undo_step_newest,
            state.document.store_change_count, state.document.drawing_modified};
}


// ---- the pass

namespace {

// A refresh that fails (memory that ran out) is recorded and tried again at
// the next pass; it never fails the command that asked for it.
void note_refresh_fault() noexcept { note_current_exception("command states"); }

void decide_and_apply_states();

}  // namespace

void command_state_pass() {
    CommandEnablingState& ce = command_enabling;
    // Applying states can set off Qt signals that lead back here; the inner call returns at once
    // instead of deciding on half-applied states.
    if (ce.pass_running) return;
    ce.pass_running = true;
    // The destructor resets the flag on each way out, also when retry_widget_fills throws, which
    // stands outside the try block. A flag left set would stop all later passes.
    struct Done {
        ~Done() { command_enabling.pass_running = false; }
    } done;
    // A list that could not be filled (memory ran out) is filled now.
    retry_widget_fills();
    try {
        decide_and_apply_states();
    } catch (...) {
        // What was decided stays decided: the next pass starts afresh.
        ce.kinds_known = false;
        note_refresh_fault();
    }
}

namespace {

void decide_and_apply_states() {
    CommandEnablingState& ce = command_enabling;

    // Step 1 is the starting state once further steps exist, so it is not counted: current 3 and
    // newest 5 show 2 undo and 2 redo steps. With newest below 2 the number is shown as it is, so
    // 0 does not become -1.
    const int current = store.undo_step_current, newest = store.undo_step_newest;
    set_text("Panel_undoanzeige", std::to_string(newest < 2 ? current : current - 1), true);
    set_text("Panel_redoanzeige", std::to_string(newest - current), true);

    decide_paste(clipboard_pastable());

    // A name in slot 2 is the sign that a second layer or sub-layer exists. The range test on
    // layer has to come first, because it keeps sub_layer_names from being indexed outside
    // 1..layer_count.
    const bool layer2 = !state.layers.layer_names[2].empty();
    const uint8_t layer = state.layers.current_layer;
    const bool sub_layer2 = layer >= 1 && layer <= layer_count && !state.layers.sub_layer_names[layer][2].empty();
    enable("AktuelleEbenelschen1", layer2, true);
    enable("AktuelleUnterebenelschen1", layer2 || sub_layer2, true);

    const StoreSignature signature = store_signature();
    // scanned and kinds_known are set after the scan, and the catch in command_state_pass clears
    // kinds_known, so a scan that throws is repeated. scan_object_kinds leaves the transparency
    // flag alone; it is read from the document after update_transparency_present has run.
    if (!ce.kinds_known || signature != ce.scanned) {
        ce.kinds = scan_object_kinds();
        update_transparency_present();
        ce.kinds.transparency = state.document.transparency_present != 0;
        ce.scanned = signature;
        ce.kinds_known = true;
        ++ce.kind_scans;
    }
    kind_menus(ce.kinds);
    second_colour();
    colour_panels();
    // The groups above only queue, so their changes reach the window in one go.
    flush_command_states();
}

}  // namespace

// ---- the pushed operations

void bereichsfunktionen_inaktiv() {
    // Auswahlumkehren1 is missing from this list on purpose of the order in
    // bereichsfunktionen_aktiv, which enables it just before calling here in layer-move mode.
    // These calls queue without only_on_change, so the whole group is applied again even if it was
    // off already.
    enable({"Texteigenschaften1", "Auswahlaufheben1", "Ausschneiden1", "Kopieren1", "ToolButton138", "ToolButton139",
            "Duplizieren1", "MarkiertenBereich1", "Mehrfachkopie1", "Speichern2", "Fixieren1", "Ausrichten1",
            "Ordnen1", "Eigenschaftenersetzen1", "Gruppieren1", "Gruppeauflsen1", "Rahmenheraustrennen1", "Drehen1"},
           false);
    rotation_controls(false);
    enable(edit_bar_buttons, false);
    enable("Texturen1", false);
    show("Parameterpanel", false);
    show("Pfeiltransparenzpanel", false);
    flush_command_states();
}

void bereichsfunktionen_aktiv() {
    // Layer-move mode starts from everything off and then switches a few commands back on, so the
    // call to bereichsfunktionen_inaktiv must stay ahead of the enabling lines. It flushes by
    // itself, so the window sees the off states first.
    if (state.layers.layer_move_mode) {
        enable("Auswahlumkehren1", true);
        bereichsfunktionen_inaktiv();
        enable({"Ausschneiden1", "Kopieren1", "ToolButton138", "ToolButton139", "MarkiertenBereich1"}, true);
        selection_panels();
        flush_command_states();
        return;
    }
    // rule_a fails only in partial-move mode without a grip edit. rule_b fails for a single
    // selected picture and in any partial-move mode. In partial-move mode with a grip edit, rule_a
    // holds and rule_b does not: Kopieren1 is on, ToolButton138 and the rotation controls are off.
    const bool rule_a = !(state.selection.partial_move_mode && !state.selection.grip_edit_active);
    const bool rule_b = !(picture_selected() || state.selection.partial_move_mode);
    const int32_t picked = first_picked();
    const bool several = state.selection.selected_item_count > 1;

    enable({"Texteigenschaften1", "Auswahlaufheben1", "Auswahlumkehren1"}, true);
    enable({"Ausschneiden1", "Kopieren1"}, rule_a);
    enable({"ToolButton138", "ToolButton139"}, rule_a && rule_b);
    enable({"Duplizieren1", "MarkiertenBereich1", "Mehrfachkopie1", "Speichern2", "Fixieren1", "Ausrichten1",
            "Ordnen1"},
           rule_a);
    // With rule_a false the command keeps its state; bereichsfunktionen_inaktiv is what switches
    // it off.
    if (rule_a) enable("Eigenschaftenersetzen1", true);
    enable("Gruppieren1", rule_a && several);
    // One group selected is one item, and the group to dissolve.
    enable("Gruppeauflsen1", rule_a && picked && get_object_kind(picked) == kind_group_start);
    enable("Rahmenheraustrennen1", state.display.show_selection_window != 0);
    enable("Drehen1", true);
    rotation_controls(rule_b);
    selection_panels();
    flush_command_states();
}

void einzelelementfunktionen_aktiv() {
    const int32_t p = first_picked();
    enable({"Auswahlaufheben1", "Kopieren1", "Duplizieren1", "MarkiertenBereich1", "Mehrfachkopie1", "Speichern2",
            "Fixieren1", "Ordnen1"},
           true);
    // Off even though something is picked: Gruppieren1, for one, needs several items, as the test
    // in bereichsfunktionen_aktiv shows.
    enable({"Auswahlumkehren1", "Ausrichten1", "Gruppieren1", "Gruppeauflsen1"}, false);
    const bool picture = p && is_picture_kind(get_object_kind(p));
    enable({"Drehen1", "Spiegeln1", "Ausschneiden1", "ToolButton138", "ToolButton139"}, !picture);
    enable(edit_bar_buttons, true);
    show("Parameterpanel", !transform_panel_open());
    // The pen serves directly as the entry's index, while line styles count from 1: style 1
    // selects entry 0. Without a picked object both boxes keep their choice.
    if (p) {
        set_index("ComboBox12", get_object_pen(p));
        set_index("ComboBox13", get_object_line_style(p) - 1);
    }
    transparency_panel(fillable_selection());
    enable("Texturen1", true);
    flush_command_states();
}

void einzelelementfunktionen_inaktiv() {
    enable({"Auswahlaufheben1", "Kopieren1", "Duplizieren1", "MarkiertenBereich1", "Mehrfachkopie1", "Speichern2",
            "Fixieren1", "Ordnen1", "Ausrichten1", "Gruppieren1", "Gruppeauflsen1", "Drehen1", "Spiegeln1",
            "Ausschneiden1", "ToolButton138", "ToolButton139", "Texturen1"},
           false);
    enable(edit_bar_buttons, false);
    show("Parameterpanel", false);
    show("Pfeiltransparenzpanel", false);
    flush_command_states();
}

void bitmapfunktionen_aktiv() {
    enable(picture_commands, true);
    flush_command_states();
}

void bitmapfunktionen_inaktiv() {
    enable(picture_commands, false);
    flush_command_states();
}

void undo_commands(bool undo, bool redo) {
    enable({"Undo1", "ToolButton21"}, undo);
    enable({"Redo1", "ToolButton22"}, redo);
    flush_command_states();
}

// ---- shortcuts while typing

void menuaus() {
    for (const char* name : {"MarkiertenBereich1", "Tastatur1", "GesamtesBlatt1", "GesamteZeichnung2"})
        set_shortcut(name, "");
    flush_command_states();
}

void menuein() {
    // "Del" is fixed, while the other two come back as install_command_enabling read them from the
    // actions. An install must therefore have come before, at a time when menuaus had not yet
    // replaced them.
    set_shortcut("MarkiertenBereich1", "Del");
    set_shortcut("Tastatur1", command_enabling.keyboard_entry_shortcut);
    set_shortcut("GesamtesBlatt1", command_enabling.whole_sheet_shortcut);
    flush_command_states();
}

// The smaller counterpart of menuaus: it changes MarkiertenBereich1 alone, and shortcutsein gives
// that command its key back.
void shortcutsaus() {
    set_shortcut("MarkiertenBereich1", "");
    flush_command_states();
}

void shortcutsein() {
    set_shortcut("MarkiertenBereich1", "Del");
    flush_command_states();
}

void Edit1Enter() { shortcutsaus(); }

// Answers from the remembered decisions, not from the widget. A name that was never decided counts
// as disabled, whatever the window shows.
bool command_enabled(const std::string& name) { return command_enabling.current.enabled(name).value_or(false); }

void flush_command_states() {
    CommandEnablingState& ce = command_enabling;
    if (ce.pending.empty()) return;
    // Without a window there is nothing to apply to, and pending would only grow. The decisions
    // stay in current, so command_enabled still answers.
    if (!ce.root) {
        ce.pending.clear();
        return;
    }
    try {
        // The index is used only for the window it was made for; otherwise the names are sought by
        // a walk from the root.
        if (ce.controls && ce.controls->root() == ce.root)
            apply_command_states(ce.pending, *ce.controls);
        else
            apply_command_states(ce.pending, ce.root);
        ce.pending.clear();
    } catch (...) {
        // The states stay pending: the next pass applies them again, whole.
        note_refresh_fault();
    }
}

void install_command_enabling(QWidget* main_window) {
    // Replaces command_enabling as a whole, so it has to come before root and controls are set. A
    // second install thereby starts without decisions of the former window.
    uninstall_command_enabling();
    CommandEnablingState& ce = command_enabling;
    ce.root = main_window;
    // Made here, outside any event: it installs an application event filter.
    if (main_window) ce.controls = make_control_index(main_window);
    if (main_window) {
        // If the window has no action of that name, the string keeps the value it had.
        const auto keep_shortcut = [main_window](const char* name, std::string& into) {
            if (auto* a = main_window->findChild<QAction*>(QString::fromUtf8(name)))
                into = a->shortcut().toString(QKeySequence::PortableText).toStdString();
        };
        keep_shortcut("Tastatur1", ce.keyboard_entry_shortcut);
        keep_shortcut("GesamtesBlatt1", ce.whole_sheet_shortcut);
    }
    services.selection_commands_enabled = [](bool on) {
        if (on)
            bereichsfunktionen_aktiv();
        else
            bereichsfunktionen_inaktiv();
    };
    services.bitmap_commands_enabled = [](bool on) {
        if (on)
            bitmapfunktionen_aktiv();
        else
            bitmapfunktionen_inaktiv();
    };
    services.undo_commands_enabled = [](bool undo, bool redo) { undo_commands(undo, redo); };
    services.set_delete_shortcut = [] { shortcutsein(); };
    // A copy here or in another program enables "&Einfügen" before the next key, not at the next timer pass.
    set_clipboard_change_listener([] {
        decide_paste(clipboard_pastable());
        flush_command_states();
    });
}

void uninstall_command_enabling() {
    // The listener goes first, so that no clipboard change can queue decisions during the reset.
    // Replacing the state releases its share of the index; when the index is destroyed, Qt drops
    // it from the application's event filters.
    set_clipboard_change_listener({});
    command_enabling = CommandEnablingState{};
    services.selection_commands_enabled = nullptr;
    services.bitmap_commands_enabled = nullptr;
    services.undo_commands_enabled = nullptr;
    services.set_delete_shortcut = nullptr;
}

// Reports each hook by its name together with whether it is set; the hook itself is not called.
void CommandEnablingHooks::for_each_hook(const HookVisitor& visit) const {
    visit("text_editor_colours_off", bool(text_editor_colours_off));
}
// Every member is a hook: one added without its line above fails here.
static_assert(sizeof(CommandEnablingHooks) == 1 * sizeof(std::function<void()>));

}  // namespace zk
