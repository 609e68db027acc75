/*
 * Keeps twelve numbered snapshots of how the drawing is shown and puts them back on request:
 * origin and zoom, display switches, layer visibility, modes and selection. The dialog writes a
 * name into the document, rebuilds the tabs and fills the chosen slot from the state in force.
 * Tabs and menu rows both end in recall_named_view, which ignores a slot without a name. One
 * shared record holds the tab bar, the tab-to-view table and two flags that tell changes made by
 * code from those made by the user. The service hooks set on installing are cleared on
 * uninstalling.
 */
#include "mainwindow/named_views.h"

#include <cmath>
#include <string>
#include <vector>

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "mainwindow/command_enabling.h"
#include "mainwindow/display_switches.h"
#include "mainwindow/fenster.h"
#include "mainwindow/help.h"
#include "mainwindow/layer_commands.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/property_bars.h"
#include "model/geometry/view_transform.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "platform/diagnostics.h"
#include "render/view.h"

namespace zk {

// Made on the first click of the menu item and reused afterwards. The destroyed signal sets it
// back to nullptr when the parent window takes the dialog down with it.
TProjektmanager* Projektmanager = nullptr;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

struct NamedViewWindow {
    QPointer<QToolBar> panel;  // Ansichtenpanel
    QPointer<QTabBar> tabs;    // ansichtencontrol
    // The view each tab recalls (tab 0 "Freie Ansicht": none).
    std::vector<int> tab_views;
    // Set while code changes the tab bar, so that the currentChanged handler does not take the
    // change for a click.
    bool filling_tabs = false;
    bool recalling_view = false;
};
NamedViewWindow views;

// The names are irregular: 2 gives Ansicht1aufrufen2, but 4 gives Ansicht4aufrufen1. view_rows
// creates the actions under these names and refresh_view_tabs finds them again by name, so both
// have to go through this function.
std::string menu_item_name(int n) {
    // The first three items carry the numbers their menu gave them.
    if (n == 1) return "Ansicht1aufrufen1";
    if (n == 2) return "Ansicht1aufrufen2";
    if (n == 3) return "Ansicht1aufrufen3";
    return "Ansicht" + std::to_string(n) + "aufrufen1";
}

bool valid(int n) { return n >= 1 && n <= 12; }

// The eleven display switches of a view, in their stored order.
std::array<uint8_t*, 11> view_switches() {
    // Position 9 has no pointer because that switch lives in settings, not in state.display;
    // storing and recalling treat it on its own. The order is that of TNamedView::switches, so
    // moving an entry would bring stored views back with the wrong switches.
    return {&state.display.show_fills,       &state.display.show_hatches,      &state.display.show_texts,
            &state.display.show_dimensions,  &state.display.show_bitmaps,      &state.display.show_gradients,
            &state.display.sheet_border_shown, &state.display.use_pen_widths, &state.display.show_guide_lines,
            nullptr,                         &state.display.resolve_placeholders};
}

void select_tab_quietly(int index) {
    if (!views.tabs) return;
    views.filling_tabs = true;
    views.tabs->setCurrentIndex(index);
    views.filling_tabs = false;
}

}  // namespace

QTabBar* view_tabs() { return views.tabs.data(); }

void store_named_view(int n) {
    if (!valid(n)) return;
    TNamedView& v = state.document.named_views[size_t(n)];
    const ViewTransform view = current_view();
    // The origin is kept in whole units, so a recall may be off by up to half a unit: 120.6 is
    // stored as 121.
    v.origin = {int32_t(std::lround(view.origin_x)), int32_t(std::lround(view.origin_y))};
    v.zoom = view.zoom;
    const auto switches = view_switches();
    for (size_t i = 0; i < switches.size(); ++i) v.switches[i] = switches[i] ? *switches[i] : 0;
    // Has to follow the loop, which has just written 0 to position 9 for want of a pointer.
    v.switches[9] = settings.show_edited_dimensions ? 1 : 0;
    v.layer_visible = state.layers.layer_visible;
    v.sub_layer_visible = state.layers.sub_layer_visible;
    v.layer_display_mode = state.layers.layer_display_mode;
    v.sub_layer_display_modes = state.layers.sub_layer_display_modes;
    v.layer_active_sub_layer = state.layers.layer_active_sub_layer;
    v.current_sub_layer = state.layers.current_sub_layer;
    v.current_layer = state.layers.current_layer;
}

// Works from the inside out: view and switches first, then layers, then the controls and the
// redraw, so that what is drawn is the finished state. An invalid number or an unnamed slot
// changes nothing, which is where a shortcut for an unused view ends.
void recall_named_view(int n) {
    views.recalling_view = true;
    if (!valid(n) || state.document.view_names[size_t(n)].empty()) {
        views.recalling_view = false;
        return;
    }
    try {
        // A view called from the menu moves the tab row as well. The move is quiet, otherwise
        // currentChanged would start a second recall inside this one.
        for (size_t k = 0; k < views.tab_views.size(); ++k)
            if (views.tab_views[k] == n) select_tab_quietly(int(k));
        const TNamedView& v = state.document.named_views[size_t(n)];
        // A slot whose zoom is zero, negative, infinite or NaN keeps the zoom in force.
        const double zoom = v.zoom > 0 && std::isfinite(v.zoom) ? v.zoom : current_view().zoom;
        set_current_view(zoom, {double(v.origin.x), double(v.origin.y)});
        // The old value is put back afterwards, not 0, so redrawing stays suppressed if it already
        // was before the recall.
        const uint8_t suppressed = state.view.redraw_suppressed;
        state.view.redraw_suppressed = 1;
        sync_scroll_bars();
        state.view.redraw_suppressed = suppressed;
        const auto switches = view_switches();
        for (size_t i = 0; i < switches.size(); ++i)
            if (switches[i]) *switches[i] = v.switches[i];
        settings.show_edited_dimensions = v.switches[9] != 0;
        for (int layer = 1; layer <= layer_count; ++layer) {
            const size_t l = size_t(layer);
            state.layers.layer_visible[l] = v.layer_visible[l];
            state.layers.sub_layer_visible[l] = v.sub_layer_visible[l];
            // Sub-layers may have lost their names since the view was stored. The stored number is
            // taken if it is in range and still named; otherwise the layer keeps its active
            // sub-layer.
            const uint8_t active = v.layer_active_sub_layer[l];
            if (active >= 1 && active <= sub_layer_count && !state.layers.sub_layer_names[l][active].empty())
                state.layers.layer_active_sub_layer[l] = active;
            state.layers.sub_layer_display_modes[l] = v.sub_layer_display_modes[l];
        }
        state.layers.layer_display_mode = v.layer_display_mode;
        const uint8_t layer = v.current_layer;
        if (layer >= 1 && layer <= layer_count && !state.layers.layer_names[layer].empty()) {
            state.layers.current_layer = layer;
            const uint8_t sub = v.current_sub_layer;
            if (sub >= 1 && sub <= sub_layer_count && !state.layers.sub_layer_names[layer][sub].empty())
                state.layers.current_sub_layer = sub;
        }
        if (Fenster) {
            sync_display_switch_controls(*Fenster);
            // The menu mark is the inverse of the switch: checked means that placeholders are not
            // resolved.
            if (QAction* a = Fenster->action("Projektdaten1")) {
                a->setCheckable(true);
                a->setChecked(!state.display.resolve_placeholders);
            }
            // The layer and sub-layer menus, boxes and sub-layer commands follow
            // the recalled current layer.
            refresh_layer_combo();
            refresh_sublayer_combo();
            let_go_of_hidden_objects();
            Fenster->Figurzeichnen();
            command_state_pass();
        }
    } catch (...) {
        // The exception ends here, so recalling_view is lowered after a failure too; what was set
        // before it stays in force.
        record_current_exception("recall_named_view");
    }
    views.recalling_view = false;
}

void clear_named_views() {
    // The records stay; without a name they cannot be recalled.
    for (std::string& name : state.document.view_names) name.clear();
    refresh_view_tabs();
}

// Rebuilds the tab row from scratch and updates the menu items in place. With names in slots 2 and
// 5, tab_views becomes {0, 2, 5}, so tab 2 recalls view 5 and the menu shows two items. Afterwards
// "Freie Ansicht" is current, because a tab bar selects the first tab added to it.
void refresh_view_tabs() {
    if (views.tabs) {
        // Removing and adding tabs emits currentChanged, which would otherwise recall views while
        // tab_views does not match the tabs.
        views.filling_tabs = true;
        while (views.tabs->count() > 0) views.tabs->removeTab(0);
        views.tab_views.clear();
        views.tabs->addTab(q("Freie Ansicht"));
        views.tab_views.push_back(0);
        for (int n = 1; n <= 12; ++n) {
            const std::string& name = state.document.view_names[size_t(n)];
            if (name.empty()) continue;
            views.tabs->addTab(to_qstring(name));
            views.tab_views.push_back(n);
        }
        views.filling_tabs = false;
        // The row shows exactly while a named view exists.
        if (views.panel) views.panel->setVisible(views.tab_views.size() > 1);
    }
    if (!Fenster) return;
    for (int n = 1; n <= 12; ++n) {
        QAction* a = Fenster->action(menu_item_name(n).c_str());
        if (!a) continue;
        const std::string& name = state.document.view_names[size_t(n)];
        if (!name.empty()) a->setText(to_qstring(name));
        a->setVisible(!name.empty());
    }
}

// ---- the dialog

TProjektmanager::TProjektmanager(QWidget* parent) : QDialog(parent) {
    setObjectName("Projektmanager");
    setWindowTitle(q("Ansicht definieren"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    auto* column = new QVBoxLayout(this);
    auto* group = new QGroupBox(q("Ansichten"), this);
    group->setObjectName("GroupBox1");
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(q("Nr."), group), 0, 0);
    grid->addWidget(new QLabel(q("Beschreibung"), group), 0, 1);
    for (int n = 1; n <= 12; ++n) {
        auto* r = new QRadioButton(QString::number(n), group);
        r->setObjectName(QString("RadioButton%1").arg(n));
        auto* e = new QLineEdit(group);
        e->setObjectName(QString("Edit%1").arg(n));
        e->setFrame(false);
        radios[size_t(n)] = r;
        edits[size_t(n)] = e;
        grid->addWidget(r, n, 0);
        grid->addWidget(e, n, 1);
        connect(r, &QRadioButton::clicked, this, [this, n] {
            // Enables the field first, because a disabled field does not take the focus.
            setzeeditstatus();
            edits[size_t(n)]->setFocus();
            follow_field(n);
        });
        connect(e, &QLineEdit::textChanged, this, [this, n] {
            if (radios[size_t(n)]->isChecked()) follow_field(n);
        });
    }
    column->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button25 = new QPushButton(q("&OK"), this);
    Button25->setObjectName("Button25");
    Button26 = new QPushButton(q("A&bbrechen"), this);
    Button26->setObjectName("Button26");
    auto* help = new QPushButton(q("&Hilfe"), this);
    help->setObjectName("Button28");
    for (QPushButton* b : {Button25, Button26, help}) buttons->addWidget(b);
    column->addLayout(buttons);
    connect(Button25, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(Button26, &QPushButton::clicked, this, [this] { close(); });
    connect(help, &QPushButton::clicked, this, [] { show_help_topic(525); });
    std::vector<std::string> radio_names;
    for (int n = 1; n <= 12; ++n) {
        radio_names.push_back("RadioButton" + std::to_string(n));
        binding_.text(("Edit" + std::to_string(n)).c_str(), state.document.view_names[size_t(n)]);
    }
    binding_.radio_group(radio_names, chosen_);
}

void TProjektmanager::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// OK, cancel and the title bar all end in hiding the dialog, so the mark that Ansichtmerken1Click
// sets is taken off here.
void TProjektmanager::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (Fenster)
        if (QAction* a = Fenster->action("Ansichtmerken1")) a->setChecked(false);
}

void TProjektmanager::follow_field(int n) { Button25->setEnabled(!edits[size_t(n)]->text().isEmpty()); }

// With views 1, 2 and 4 named, first_free becomes 3 and chosen_ 2. With all twelve named, view 1
// is offered for overwriting. copy_in has to run before setzeeditstatus, which reads the radio
// buttons.
void TProjektmanager::FormShow() {
    // The first unnamed view is offered for storing.
    int first_free = 0;
    for (int n = 1; n <= 12 && first_free == 0; ++n)
        if (state.document.view_names[size_t(n)].empty()) first_free = n;
    const int n = first_free ? first_free : 1;
    chosen_ = n - 1;
    binding_.copy_in();
    setzeeditstatus();
    edits[size_t(n)]->setFocus();
    follow_field(n);
}

// Goes by the names in the document, not by the text in the fields: a name typed but not confirmed
// is disabled again once another row is chosen, while a view already named stays open for
// renaming.
void TProjektmanager::setzeeditstatus() {
    for (int n = 1; n <= 12; ++n)
        edits[size_t(n)]->setEnabled(radios[size_t(n)]->isChecked() ||
                                     !state.document.view_names[size_t(n)].empty());
}

// After copy_out the document's names and chosen_ hold what the dialog shows; if it fails, nothing
// is stored and the dialog stays open. With RadioButton4 checked, chosen_ is 3 and the state goes
// into view 4.
void TProjektmanager::OKClick() {
    if (!binding_.copy_out()) return;
    refresh_view_tabs();
    store_named_view(chosen_ + 1);
    close();
}

// ---- the main window's side

namespace {

void Ansichtmerken1Click(TFenster& w) {
    if (!Projektmanager) {
        Projektmanager = new TProjektmanager(&w);
        QObject::connect(Projektmanager, &QObject::destroyed, [] { Projektmanager = nullptr; });
    }
    if (QAction* a = w.action("Ansichtmerken1")) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    Projektmanager->show();
    Projektmanager->raise();
}

std::vector<MenuCommand> view_rows() {
    std::vector<MenuCommand> rows;
    rows.push_back(MenuCommand{"Anzeige1", "Ansichtmerken1", "Ansicht &definieren...", "", &Ansichtmerken1Click, 525,
                               true});
    // The rows point into these texts for as long as the program runs (a
    // window made later still finds the rows of the first): they are made
    // once and never written again.
    struct Texts {
        std::array<std::string, 13> names, captions, keys;
        Texts() {
            for (int n = 1; n <= 12; ++n) {
                names[size_t(n)] = menu_item_name(n);
                captions[size_t(n)] = "Ansicht " + std::to_string(n) + " aufrufen";
                keys[size_t(n)] = "Shift+F" + std::to_string(n);
            }
        }
    };
    static const Texts texts;
    const auto& [names, captions, keys] = texts;
    for (int n = 1; n <= 12; ++n) {
        rows.push_back(MenuCommand{"Ansichtaufrufen1", names[size_t(n)].c_str(), captions[size_t(n)].c_str(),
                                   keys[size_t(n)].c_str(), [n](TFenster&) { recall_named_view(n); }, 10701});
    }
    return rows;
}

}  // namespace

void install_named_views(TFenster& window) {
    if (window.Anzeige1) {
        // The rows from view_rows give this menu's object name as their parent, so it is made
        // before add_menu_commands runs.
        QMenu* m = window.Anzeige1->addMenu(q("Ansicht auf&rufen"));
        m->setObjectName("Ansichtaufrufen1");
        m->menuAction()->setObjectName("Ansichtaufrufen1_action");
    }
    add_menu_commands(window, view_rows());

    window.addToolBarBreak(Qt::TopToolBarArea);
    auto* panel = new QToolBar(q("Ansichten"), &window);
    panel->setObjectName("Ansichtenpanel");
    panel->setMovable(false);
    window.addToolBar(Qt::TopToolBarArea, panel);
    auto* tabs = new QTabBar(panel);
    tabs->setObjectName("ansichtencontrol");
    tabs->setToolTip(q("Benutzerdefinierte Ansichten"));
    tabs->setExpanding(false);
    panel->addWidget(tabs);
    views.panel = panel;
    views.tabs = tabs;
    // The index is -1 for an empty bar and 0 for the free view. Testing for both first keeps a
    // negative index out of the conversion to size_t.
    QObject::connect(tabs, &QTabBar::currentChanged, &window, [](int index) {
        if (views.filling_tabs || index <= 0 || size_t(index) >= views.tab_views.size()) return;
        recall_named_view(views.tab_views[size_t(index)]);
    });
    services.clear_named_views = [] { clear_named_views(); };
    services.refresh_view_tabs = [] { refresh_view_tabs(); };
    // Scrolling by hand shows the free view again.
    services.show_first_named_view = [] {
        if (!views.recalling_view) select_tab_quietly(0);
    };
    refresh_view_tabs();
}

void uninstall_named_views() {
    // The hooks go first, so that the services no longer lead here while the dialog is deleted.
    // Panel and tabs stay with the window that owns them; the record just lets go of them.
    services.clear_named_views = nullptr;
    services.refresh_view_tabs = nullptr;
    services.show_first_named_view = nullptr;
    delete Projektmanager;
    Projektmanager = nullptr;
    views = NamedViewWindow{};
}

}  // namespace zk
