#include "macro/macro_runner.h"

#include <chrono>
#include <cmath>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "macro/macro_dialogs.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/fenster.h"
#include "mainwindow/surface.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/window_calls.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "selection/transform_panels.h"

namespace zk {

MacroWaitState macro_wait;
MacroPanels macro_panels;

namespace {

int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// How long one slice runs before the message loop gets its turn.
constexpr int64_t slice_ms = 25;

// The run's window side: message boxes, the input window, the point request
// in tool state 39, the hint panel and the run-time dialogs.
class WindowHost : public MacroHost {
public:
    explicit WindowHost(MacroRunner& runner) : runner_(runner) {}

    // A box or window of the run closed by Esc or its close box ends the
    // run, as the macro bar's "Abbrechen" does: a message in a loop is never
    // a trap. ALERT's box therefore offers "Abbrechen" beside "OK".
    void alert(const std::string& text) override {
        if (show_message(text, MessageKind::Warning, MessageButtons::OkCancel) != MessageResult::Ok)
            runner_.request_stop();
    }

    std::string input(const std::string& question) override {
        std::string answer;
        if (!ask_text("Dateneingabe", question, answer)) runner_.request_stop();
        return answer;
    }

    void begin_point_request(bool line) override {
        clr();
        macro_wait.saved_tool_state = state.tool.tool_state;
        set_running_tool(tool_macro_point);
        startparameter();
        set_only_phase(1);
        macro_wait.macro_waiting = true;
        macro_wait.macro_waiting_line = line;
        macro_wait.macro_mouse_button = 0;
        if (runner_.on_point_request) runner_.on_point_request();
    }

    void end_point_request() override {
        macro_wait.macro_waiting = macro_wait.macro_waiting_line = false;
        // A tool the user started meanwhile stays.
        if (state.tool.tool_state == tool_macro_point) set_running_tool(macro_wait.saved_tool_state);
    }

    void show_hint(const std::string& text) override {
        if (!macro_panels.Hintpanel || !macro_panels.Label1) return;
        macro_panels.Label1->setText(to_qstring(text));
        const int width = macro_panels.Label1->fontMetrics().horizontalAdvance(macro_panels.Label1->text());
        macro_panels.Hintpanel->setFixedWidth(std::min(width + 16, 2000));
        macro_panels.Hintpanel->show();
    }

    void hide_hint() override {
        if (macro_panels.Hintpanel) macro_panels.Hintpanel->hide();
    }

    MacroDialogResult show_dialog(const MacroDialog& dialog) override {
        // The abort button rests while the dialog is shown, and works again
        // however the dialog was closed.
        if (macro_panels.MakroAbbruchbutton) macro_panels.MakroAbbruchbutton->setEnabled(false);
        MacroDialogResult r = run_macro_dialog(dialog, Fenster);
        if (macro_panels.MakroAbbruchbutton) macro_panels.MakroAbbruchbutton->setEnabled(true);
        if (r.closed) runner_.request_stop();
        return r;
    }

    void paint_object(int32_t position) override {
        MacroHost::paint_object(position);
        ++painted;
    }

    int64_t painted = 0;

private:
    MacroRunner& runner_;
};

bool is_user_input(QEvent::Type t) {
    switch (t) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
        case QEvent::TouchBegin:
        // Nothing is dropped into the drawing while a slice draws into it.
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: return true;
        default: return false;
    }
}

bool inside(QObject* o, QWidget* w) {
    for (QObject* p = o; p && w; p = p->parent())
        if (p == w) return true;
    return false;
}

// Owns the slice timer and keeps the window's input away while a slice runs:
// Esc stops the run, the abort button works, a message or dialog of the run
// answers as usual.
class Driver : public QObject {
public:
    explicit Driver(MacroRunner& runner) : runner_(runner) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A message or dialog of the run answers as usual; the editor, shown
        // during a run in debug mode, is only watched for Esc.
        if (!is_user_input(event->type())) return false;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != runner_.editor_window) return false;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            runner_.request_stop();
            return true;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            // No shortcut fires; the key arrives as a key press here.
            event->accept();
            return true;
        }
        return !inside(watched, macro_panels.MakroAbbruchbutton);
    }

private:
    MacroRunner& runner_;
};

// The tool bars hidden for the macro bar, shown again afterwards.
std::vector<QPointer<QWidget>> hidden_bars;

void show_macro_bar(bool on) {
    QWidget* bar = macro_panels.Makro1panel;
    QWidget* host = bar ? bar->parentWidget() : nullptr;
    if (QWidget* b = Fenster ? Fenster->findChild<QWidget*>("Toolbutton158") : nullptr) b->setEnabled(!on);
    if (on) {
        hidden_bars.clear();
        if (host)
            for (QWidget* w : host->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (w != bar && w->isVisibleTo(host)) {
                    hidden_bars.emplace_back(w);
                    w->hide();
                }
        if (macro_panels.Makropanel) macro_panels.Makropanel->show();
        if (bar) bar->show();
    } else {
        if (bar) bar->hide();
        if (macro_panels.Makropanel) macro_panels.Makropanel->hide();
        for (QPointer<QWidget>& w : hidden_bars)
            if (w) w->show();
        hidden_bars.clear();
    }
    if (macro_panels.MakroAbbruchbutton) macro_panels.MakroAbbruchbutton->setEnabled(true);
}

TColor button_face() {
    const QColor c = QApplication::palette().color(QPalette::Button);
    return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16);
}

}  // namespace

MacroRunner::MacroRunner() : host_(std::make_unique<WindowHost>(*this)), driver_(std::make_unique<Driver>(*this)) {
    interpreter.set_host(host_.get());
}

MacroRunner::~MacroRunner() { guard_input(false); }

MacroRunner& macro_runner() {
    static MacroRunner runner;
    return runner;
}

bool MacroRunner::start(MacroProgram program, const MacroRunOptions& options) {
    if (active_) return false;
    options_ = options;
    active_ = true;
    resume_pending_ = false;
    macro_wait = MacroWaitState{};
    interpreter.set_program(std::move(program));
    interpreter.start(uint32_t(now_ms()));
    interpreter.dialog_colour = button_face();
    show_macro_bar(true);
    panelmodusein();
    state.ops.macro_run_active = 1;
    if (Fenster) document_commands_for_macro_run(*Fenster, true);
    start_tick_ = now_ms();
    schedule();
    return true;
}

void MacroRunner::schedule() {
    if (slice_scheduled_) return;
    slice_scheduled_ = true;
    QTimer::singleShot(0, driver_.get(), [this] { slice(); });
}

void MacroRunner::slice() {
    slice_scheduled_ = false;
    if (!active_ || interpreter.waiting()) return;
    guard_input(true);
    const int64_t deadline = now_ms() + slice_ms;
    MacroRunStatus status = MacroRunStatus::sliced;
    {
        struct InSlice {
            bool& flag;
            explicit InSlice(bool& f) : flag(f) { flag = true; }
            ~InSlice() { flag = false; }
        } in_slice(in_slice_);
        do {
            status = interpreter.run(256);
        } while (status == MacroRunStatus::sliced && now_ms() < deadline && !close_when_ended_);
    }
    present();
    if (status == MacroRunStatus::sliced) {
        schedule();
        return;
    }
    guard_input(false);
    if (status == MacroRunStatus::waiting) {
        redraw_main_window();
        return;
    }
    finish_run();
}

void MacroRunner::present() {
    auto& host = static_cast<WindowHost&>(*host_);
    if (host.painted == 0 || !Fenster || !Fenster->Zeichenflaeche) return;
    host.painted = 0;
    if (state.view.draw_to_back_buffer)
        Fenster->Zeichenflaeche->copy_back_buffer_to_surface();
    else
        Fenster->Zeichenflaeche->show_surface();
}

void MacroRunner::answer_point(uint8_t button, TPointD at, int32_t picked_line) {
    if (!waiting() || resume_pending_) return;
    resume_pending_ = true;
    const MacroPointAnswer answer{button, at, picked_line};
    QTimer::singleShot(0, driver_.get(), [this, answer] {
        resume_pending_ = false;
        if (!waiting()) return;
        interpreter.resume(answer);
        slice();
    });
}

void MacroRunner::abort() {
    if (!active_) return;
    interpreter.request_stop();
    if (!waiting() || resume_pending_) return;
    // As the right button ends a waiting request: the point tool answers with button 2.
    if (state.tool.tool_state == tool_macro_point)
        if (TToolFamily* point_tool = tool_family(ToolFamilyId::macro)) end_tool_without_abort(*point_tool);
    // A tool started while the run waited has taken the surface from the
    // point tool: the request is answered here, as by the right button.
    if (waiting() && !resume_pending_) {
        macro_wait.macro_mouse_button = 2;
        if (macro_wait.macro_waiting_line) state.selection.first_picked_pos = 0;
        answer_point(2, TPointD{}, 0);
    }
}

void macro_abort() { macro_runner().abort(); }

bool MacroRunner::settle(int timeout_ms) {
    QElapsedTimer t;
    t.start();
    while (active_ && !(waiting() && !resume_pending_) && t.elapsed() < timeout_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !active_ || (waiting() && !resume_pending_);
}

void MacroRunner::end_now() {
    if (!active_) return;
    interpreter.request_stop();
    interpreter.finish();
    finish_run();
}

bool MacroRunner::end_for_close() {
    if (!active_) return true;
    if (in_slice_) {
        interpreter.request_stop();
        close_when_ended_ = true;
        return false;
    }
    end_now();
    return true;
}

void MacroRunner::finish_run() {
    if (!active_) return;
    // A run ended by stopping or by an error leaves its step closed too.
    interpreter.finish();
    active_ = false;
    resume_pending_ = false;
    guard_input(false);
    host_->hide_hint();
    panelmodusaus();
    show_macro_bar(false);
    state.ops.macro_run_active = 0;
    if (Fenster) document_commands_for_macro_run(*Fenster, false);
    last_seconds_ = std::nearbyint(double(now_ms() - start_tick_) / 10.0) * 10.0 / 1000.0;
    if (options_.restore_folder) settings.paths.macro_folder = options_.restore_macro_folder;
    redraw_main_window();
    if (on_run_ended) on_run_ended();
    // The window was asked to close while the run could not end: it is asked again now.
    if (close_when_ended_) {
        close_when_ended_ = false;
        if (Fenster) QTimer::singleShot(0, Fenster, [] {
                if (Fenster) Fenster->close();
            });
    }
}

void MacroRunner::guard_input(bool on) {
    if (!qApp || !driver_) return;
    if (on)
        qApp->installEventFilter(driver_.get());
    else
        qApp->removeEventFilter(driver_.get());
}

}  // namespace zk
