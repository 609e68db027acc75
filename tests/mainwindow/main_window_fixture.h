#pragma once
// A started program under the offscreen platform: the start sequence runs as
// the program runs it, message boxes answer from the script.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include "files/drawing_file_hooks.h"
#include "mainwindow/fenster.h"
#include "mainwindow/help.h"
#include "mainwindow/startup.h"
#include "model/object_store.h"
#include "model/services.h"
#include "model/settings.h"
#include "model/state.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/message.h"
#include "render/overlays.h"
#include "test_support.h"

namespace zk::test {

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
    }
    void TearDown() override {
        drop_dialog_actions();
        window.reset();
        script_message_answers({});
        take_shown_messages();
        services = Services{};
    }

    // Starts the program as main() does; the messages of the start are kept
    // in start_messages.
    TFenster* start(const QStringList& arguments = {"zelkora"}, bool show = true) {
        fill_program_home();
        StartOptions options;
        options.shipped_data = ZK_DATA_DIR;
        options.arguments = arguments;
        options.show = show;
        window.reset(start_program(options));
        QApplication::processEvents();
        start_messages = take_shown_messages();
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
};

}  // namespace zk::test
