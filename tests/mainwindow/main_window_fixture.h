#pragma once
// A started program under the offscreen platform: the start sequence runs as
// the program runs it, message boxes answer from the script.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QToolBar>
#include <QStringList>
#include <QTimer>

#include "files/drawing_file_hooks.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/command_guard.h"
#include "mainwindow/fenster.h"
#include "mainwindow/help.h"
#include "mainwindow/help_window.h"
#include "mainwindow/startup.h"
#include "mainwindow/tool_dispatch.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/fresh_start.h"
#include "model/store/object_store.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/message.h"
#include "platform/popup_menu.h"
#include "platform/scanner.h"
#include "render/overlays.h"
#include "test_support.h"
#include "tools/styles/texture_catalogue.h"
#include "widget_values.h"
#include "window_globals.h"
#include "test_paths.h"

namespace zk::test {

// The one started window of a test program that the tests which take it
// share (MainWindowTest::start_shared), with what the start left behind:
// a test gets the window back as it was just started.
struct SharedWindow {
    std::unique_ptr<TFenster> window;
    ProgramState state;
    SettingsStore settings;
    Services services;
    HelpState help;
    std::vector<std::string> start_messages;
    QSize size;
    bool shown = false;
    // "Symbolleiste" hides the bar as a one-pixel strip, which no control
    // value holds.
    int tool_bar_min = 0, tool_bar_max = QWIDGETSIZE_MAX;
    // The window's timers and whether each ran.
    std::vector<std::pair<QPointer<QTimer>, bool>> timers;
    WidgetValues controls;
    WindowGlobals globals;

    static SharedWindow& get() {
        static SharedWindow shared;
        return shared;
    }

    void take_snapshot(TFenster* w, const std::vector<std::string>& messages) {
        state = zk::state;
        settings = zk::settings;
        services = zk::services;
        help = help_state;
        globals.take();
        start_messages = messages;
        size = w->size();
        shown = w->isVisible();
        tool_bar_min = w->ToolBar1->minimumHeight();
        tool_bar_max = w->ToolBar1->maximumHeight();
        timers.clear();
        for (QTimer* t : w->findChildren<QTimer*>()) timers.emplace_back(t, t->isActive());
        controls.take(w);
    }

    // Between the tests that take it the window waits hidden, its timers
    // stopped, so that none acts on what a test without the window set up
    // (a bar still sliding into place would resize the surface, and start a
    // redraw, inside the next test).
    void park(TFenster* w) {
        w->hide();
        for (QTimer* t : w->findChildren<QTimer*>()) t->stop();
        if (Fenster == w) Fenster = nullptr;
    }

    void restore_variables() const {
        globals.restore();
        zk::state = state;
        zk::settings = settings;
        zk::services = services;
        help_state = help;
    }

    // Back to the just-started window: no popup or dialog open, the program
    // state, settings and hooks of the start, an empty new drawing, the
    // controls and the size of the start.
    void reset(TFenster* w) {
        for (int guard = 0; guard < 20 && QApplication::activePopupWidget(); ++guard)
            QApplication::activePopupWidget()->close();
        for (int guard = 0; guard < 20 && QApplication::activeModalWidget(); ++guard) {
            QWidget* d = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QDialog*>(d))
                dialog->reject();
            else
                d->close();
        }
        Fenster = w;
        // The handlers of an unexpected end, as the start installed them
        // (each test begins without them).
        install_termination_copy();
        restore_variables();
        // The texture catalogue is read from the texture folder only: a test
        // that pointed the folder elsewhere leaves a list of that folder.
        if (texture_catalogue().folder != zk::settings.paths.path_textures) refresh_texture_catalogue();
        // The program folder as the start left it (each test's set-up
        // removes the INI and the hatch file).
        const QString hatch = to_qstring(hatch_file_path());
        if (!QFile::exists(hatch)) QFile::copy(QString(ZK_DATA_DIR) + "/Schraffur.ini", hatch);
        if (w->size() != size) w->resize(size);
        // A test that ended the program (Ctrl+Q, "Beenden") closed the window.
        if (shown && !w->isVisible()) w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
        restore_fresh_store();
        new_drawing(*w);
        pfeilaktiv();
        // What the new drawing and the arrow tool set on the controls and in
        // the variables goes back to what the start left; the controls
        // first, since setting them feeds the settings.
        controls.restore(w);
        w->ToolBar1->setMinimumHeight(tool_bar_min);
        w->ToolBar1->setMaximumHeight(tool_bar_max);
        // The bars laid out again for what was shown or hidden.
        QApplication::processEvents();
        restore_variables();
        for (const auto& [t, on] : timers)
            if (t && t->isActive() != on) on ? t->start() : t->stop();
        w->Figurzeichnen();
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_model();
        settings = SettingsStore{};
        services = Services{};
        help_state = HelpState{};
        // Every test starts from a program folder with the shipped files and no INI.
        QFile::remove(to_qstring(program_ini_path()));
        QFile::remove(to_qstring(hatch_file_path()));
        script_message_answers({});
        take_shown_messages();
        script_file_dialog_answers({});
        take_file_dialog_requests();
        take_opened_files();
        take_shown_help_pages();
    }
    void TearDown() override {
        drop_dialog_actions();
        // The shared window goes back for the next test; after a failure it
        // ends, so that what went wrong stays with this test.
        if (window && window.get() == lent_ && !HasFailure()) {
            SharedWindow::get().park(window.get());
            SharedWindow::get().window = std::move(window);
        }
        lent_ = nullptr;
        window.reset();
        script_message_answers({});
        take_shown_messages();
        services = Services{};
        // What a test scripted on the platform's test side and did not use
        // up would answer in the next test.
        release_clock();
        script_popup_choices({});
        take_popup_requests();
        script_colour_answers({});
        take_colour_requests();
        script_print_answers({});
        take_print_requests();
        script_scanner_source_answers({});
        let_event_loops_run_again();
    }

    // Starts the program as main() does; the messages of the start are kept
    // in start_messages.
    TFenster* start(const QStringList& arguments = {"zelkora"}, bool show = true) {
        fill_program_home();
        StartOptions options;
        options.shipped_data = ZK_DATA_DIR;
        options.arguments = arguments;
        options.show = show;
        window.reset(start_with(options));
        QApplication::processEvents();
        start_messages = take_shown_messages();
        return window.get();
    }

    // start_program with these options. One main window at a time, as in
    // the program: a parked shared window ends first (a second window's
    // start takes over the first one's dialogs, which then outlive it).
    TFenster* start_with(const StartOptions& options) {
        SharedWindow::get().window.reset();
        return start_program(options);
    }

    // The test program's one started window, reset to its just-started
    // state when a test before used it; started as start() starts it for the
    // first test that asks. A test that needs a start of its own (other
    // arguments, a start that fails, the program's end) calls start().
    TFenster* start_shared() {
        SharedWindow& shared = SharedWindow::get();
        if (shared.window) {
            window = std::move(shared.window);
            shared.reset(window.get());
            start_messages = shared.start_messages;
        } else {
            if (!start()) return nullptr;
            static bool registered = false;
            if (!registered) {
                registered = true;
                at_end_of_run([] { SharedWindow::get().window.reset(); });
            }
            shared.take_snapshot(window.get(), start_messages);
        }
        lent_ = window.get();
        return window.get();
    }

    // Ends the program's life as the message loop's end does.
    void stop() {
        window.reset();
        reset_model();
        settings = SettingsStore{};
    }

    // Acts on the next modal dialog once it shows; fails the test when the
    // action runs with no dialog open or the dialog never opens.
    void on_dialog(std::function<void(QWidget*)> act) {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, [act] {
            QWidget* d = QApplication::activeModalWidget();
            if (d == nullptr) {
                ADD_FAILURE() << "no dialog opened";
                return;
            }
            act(d);
        });
        timer->start(0);
        dialog_actions_.push_back(std::move(timer));
    }

    // An action still waiting for its dialog fails the test and is dropped
    // with it, so it never acts on the next test's window.
    void drop_dialog_actions() {
        for (const auto& t : dialog_actions_)
            if (t->isActive()) ADD_FAILURE() << "a dialog the test waited for never opened";
        dialog_actions_.clear();
    }

    std::unique_ptr<TFenster> window;
    std::vector<std::string> start_messages;

private:
    std::vector<std::unique_ptr<QTimer>> dialog_actions_;
    TFenster* lent_ = nullptr;
};

}  // namespace zk::test
