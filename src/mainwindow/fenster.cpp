/*
 * Carries the main window from construction through first show and activation to closing. The
 * constructor builds controls, menus and timers before FormCreate; the first show event runs
 * FormShow, and the first activation handles the command line, which opens a drawing or ends the
 * program. Timer ticks go through run_guarded to their handlers. The snap and display buttons are
 * copied into the global `state`, where the redraw reads them. Every close command goes through
 * close(), so closeEvent is the one place that can refuse.
 */
#include "mainwindow/fenster.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include "mainwindow/command_enabling.h"
#include "mainwindow/command_guard.h"
#include "model/settings/message_texts.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "platform/message.h"

namespace zk {

// Set by the constructor before the controls exist. The event handlers compare it with `this`, so
// a window that is no longer the current one stays passive.
TFenster* Fenster = nullptr;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// ---- construction

TFenster::TFenster(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), command_line_(arguments) {
    setObjectName("Fenster");
    Fenster = this;
    create_controls();
    create_menus();
    create_timers();
    FormCreate();
}

void TFenster::create_timers() {
    // The connection keeps the bare pointer `name` for the timer's whole life, so pass a string
    // literal. Timers left off here are started by the code that needs them.
    const auto make = [this](const char* name, int interval, bool on, auto handler) {
        auto* t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(interval);
        connect(t, &QTimer::timeout, this, [name, handler] { run_guarded(name, handler); });
        if (on) t->start();
        return t;
    };
    Timer1 = make("Timer1", 500, true, [this] { Timer1Timer(); });
    // Its first tick stops it; full_redraw starts it again after each redraw that succeeds.
    Timer2 = make("Timer2", 1000, true, [this] { Timer2Timer(); });
    Timer3 = make("Timer3", 1000, true, [this] { Timer3Timer(); });
    // 25 ms holds only until the first tick in blink mode, which then alternates between 50 ms
    // erased and 350 ms shown.
    Timer5 = make("Timer5", 25, false, [this] { Timer5Timer(); });
    Timer6 = make("Timer6", 100, true, [this] { Timer6Timer(); });
    // Started by the paint handler and stopped by its own tick, so several paint events in quick
    // succession end in one copy of the back buffer.
    repainttimer = make("repainttimer", 1, false, [this] { repainttimerTimer(); });
    Debugtimer = make("Debugtimer", 50, false, [this] { DebugtimerTimer(); });
}

QAction* TFenster::action(const char* object_name) const { return findChild<QAction*>(q(object_name)); }

void TFenster::set_checked(const char* object_name, bool on) {
    if (QAction* a = action(object_name)) {
        // A QAction shows a check mark only while it is checkable, so this comes first.
        a->setCheckable(true);
        a->setChecked(on);
    }
}

bool TFenster::eventFilter(QObject* watched, QEvent* event) {
    // A window that is no longer the program's (one kept after its end) acts
    // on no other window's close.
    if (event->type() == QEvent::Hide && watched != this && watched->isWidgetType() && Fenster == this) {
        const auto* w = static_cast<QWidget*>(watched);
        // Popups and tool tips are windows too, but their window type differs from Qt::Dialog, so
        // hiding them does not count.
        if (w->isWindow() && w->windowType() == Qt::Dialog) note_dialog_closed();
    }
    if (watched == statusanzeige && event->type() == QEvent::Resize) {
        const int h = statusanzeige->height();
        // A status panel 600 wide and 20 high puts the bar at x 490, 100 wide and 16 high. Below a
        // width of 110 it stays at x 0.
        Fortschrittsanzeige2->setGeometry(std::max(0, statusanzeige->width() - 110), 2, 100, std::max(4, h - 4));
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- timers

void TFenster::Timer2Timer() { Timer2->stop(); }

void TFenster::Timer3Timer() {}

void TFenster::Timer6Timer() { command_state_pass(); }

void TFenster::DebugtimerTimer() {}

// ---- start-up

void TFenster::versionslayout() {
    static const char* const group_panels[] = {
        "Linienpanel",  "Hilfslinienpanel", "Flaechen1panel", "Konstruieren1panel", "werkzeug1panel",
        "Messen1panel", "Nullpunktpanel",   "Verlaufpanel",   "Bitmappanel",        "Lupenpanel",
        "Makro1panel",  "Architekturpanel"};
    for (const char* name : group_panels) {
        QWidget* panel = findChild<QWidget*>(q(name));
        if (!panel) continue;
        // One height for every bar, so that changing the bar moves nothing
        // below it; the width follows the buttons and fields of each bar.
        panel->setFixedHeight(32);
        // Compared as string_view because `!=` on two char pointers would compare addresses.
        if (std::string_view(name) != "Lupenpanel") panel->hide();
    }
}

void TFenster::copy_snap_buttons_to_switches() {
    const auto down = [this](size_t i) { return uint8_t(snap_buttons[i]->isChecked() ? 1 : 0); };
    state.snap.snap_end_points = down(0);
    state.snap.snap_mid_points = down(1);
    state.snap.snap_quadrant_points = down(2);
    state.snap.snap_line_intersections = down(3);
    state.snap.snap_line_circle_intersections = down(4);
    state.snap.snap_circle_intersections = down(5);
    state.snap.snap_nearest_on_edge = down(6);
    // Snapping needs the main switch and at least one scope. Disabling a button leaves its checked
    // state alone, so the switches copied above survive until snapping is enabled again.
    const bool enabled = settings.snap_enabled &&
                         (settings.snap_scope_sublayer || settings.snap_scope_layer || settings.snap_scope_all_layers);
    for (QToolButton* b : snap_buttons) b->setEnabled(enabled);
}

void TFenster::copy_display_buttons_to_switches() {
    const auto down = [this](size_t i) { return uint8_t(display_buttons[i]->isChecked() ? 1 : 0); };
    // No button stands for lines, so they are switched on with every copy.
    state.display.show_lines = 1;
    state.display.rulers_on = down(0);
    // This one belongs to the snap state, yet full_redraw also draws the grid by it.
    state.snap.snap_to_grid = down(1);
    state.display.show_guide_lines = down(2);
    state.display.show_fills = down(3);
    state.display.show_hatches = down(4);
    state.display.show_texts = down(5);
    state.display.show_dimensions = down(6);
    state.display.show_bitmaps = down(7);
    state.display.use_pen_widths = down(8);
    state.display.show_gradients = down(9);
}

void TFenster::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_once_) return;
    // Set before FormShow, so a show event arriving during it does not run it again.
    shown_once_ = true;
    FormShow();
    // Without a window manager the window may never be activated; the command
    // line is still handled once.
    QTimer::singleShot(0, this, [this] {
        if (activation_count == 0) FormActivate();
    });
}

void TFenster::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || Fenster != this) return;
    if (isActiveWindow())
        FormActivate();
    else
        FormDeactivate();
}

void TFenster::FormActivate() {
    state.window.main_window_active = 1;
    // Loading can activate the window again; clearing the flag then would end the template opening
    // halfway.
    if (!in_command_line_) opening_template = false;
    // Counted before the command line is handled, so an activation nested in that work returns
    // below instead of starting it twice.
    ++activation_count;
    if (activation_count != 1) return;
    if (command_line_.size() > 1) {
        in_command_line_ = true;
        handle_command_line();
        in_command_line_ = false;
    }
}

void TFenster::handle_command_line() {
    const std::string missing = system_texts.msg_file_missing + "\r" + system_texts.msg_program_ends;
    const QString first = command_line_[1].toLower();
    // Form "-a target template". The template must exist even when the target does and is opened
    // directly; the target itself needs only an existing folder.
    if (first == "-a") {
        const QString target = command_line_.size() > 2 ? command_line_[2] : QString();
        const QString templ = command_line_.size() > 3 ? command_line_[3] : QString();
        const bool target_folder_exists = !target.isEmpty() && QFileInfo(target).absoluteDir().exists();
        if (!target_folder_exists || templ.isEmpty() || !QFileInfo::exists(templ)) {
            show_message(missing, MessageKind::Error, MessageButtons::Ok);
            end_application();
            return;
        }
        if (QFileInfo::exists(target)) {
            open_by_name(from_qstring(target));
        } else {
            opening_template = true;
            open_by_name(from_qstring(templ));
            // Name and title follow the load, so whatever open_by_name leaves in them, the drawing
            // now goes by the target's name and not the template's.
            drawing_file_name = from_qstring(target);
            setWindowTitle(to_qstring(system_texts.caption_program) + " - " + target);
            opening_template = false;
        }
        return;
    }
    if (first == "-s") return;
    const QString file = command_line_[1];
    if (!QFileInfo::exists(file)) {
        show_message(missing, MessageKind::Error, MessageButtons::Ok);
        end_application();
        return;
    }
    // Only the part after the last dot counts, in any case: "plan.v2.dxf" gives "DXF". An existing
    // file with another suffix is passed over without a message.
    const QString ext = QFileInfo(file).suffix().toUpper();
    if (ext == "ZKZ" || ext == "PLA" || ext == "QRX" || ext == "DXF") {
        open_by_name(from_qstring(file));
    }
}

int TFenster::IsInCommandLine(const std::string& text) const {
    const QString t = to_qstring(text);
    // Starts at 1, so the program's own path never matches and a result of 0 cannot occur.
    for (int i = 1; i < command_line_.size(); ++i)
        if (command_line_[i] == t) return i;
    return -1;
}

void TFenster::end_application() {
    // QCoreApplication::exit has no effect before the event loop runs; the flag keeps the request
    // for that case. exit also returns to its caller, which is why handle_command_line returns
    // right after it.
    termination_requested = true;
    QCoreApplication::exit(1);
}

// ---- shutdown

void TFenster::Beenden1Click() { close(); }

void TFenster::Schlieen1Click() { close(); }

void TFenster::Beenden2Click() { close(); }

void TFenster::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        // An ignored close event keeps the window open, and FormClose is not reached.
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TFenster::FormClose() {}

}  // namespace zk
