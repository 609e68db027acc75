#pragma once
// A started window swept in help mode, one control or command after the
// other: a window one of them opens by mistake is closed and named, so that
// the sweep never waits on it, and each step is checked to have asked
// nothing of the user.

#include <functional>
#include <string>
#include <vector>

#include <QDialog>
#include <QTimer>

#include "mainwindow/help_window.h"
#include "surface_input_fixture.h"

namespace zk::test {

class HelpModeFixture : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        take_shown_help_pages();
    }
    void TearDown() override {
        closer.stop();
        if (is_help_mode()) end_help_mode();
        SurfaceInputTest::TearDown();
    }

    // From now on, every 20 ms, the windows `stray` names are closed (a
    // dialog rejected) and their names kept in `opened_windows`.
    void close_stray_windows(std::function<std::vector<QWidget*>()> stray) {
        QObject::connect(&closer, &QTimer::timeout, &closer, [this, stray = std::move(stray)] {
            for (QWidget* w : stray()) {
                opened_windows.push_back(w->objectName().toStdString());
                if (auto* dialog = qobject_cast<QDialog*>(w))
                    dialog->reject();
                else
                    w->close();
            }
        });
        closer.start(20);
    }

    // No message, file dialog, popup menu or other window came up; the
    // names of stray windows are cleared for the next step.
    void expect_nothing_asked() {
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
        EXPECT_TRUE(take_file_dialog_requests().empty());
        EXPECT_TRUE(take_popup_requests().empty());
        EXPECT_EQ(opened_windows, std::vector<std::string>{});
        opened_windows.clear();
    }

    QTimer closer;
    std::vector<std::string> opened_windows;
};

}  // namespace zk::test
