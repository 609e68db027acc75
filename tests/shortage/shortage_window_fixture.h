#pragma once
// The started window with a folder of its own for the commands run under a
// shortage, no failure armed at its start or end: menu commands as their
// menu rows run them, files read back, the live drawing as the file has it,
// and the program's end counted instead of carried out.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "../mainwindow/main_window_fixture.h"
#include "counted_allocation.h"
#include "files/drawing_writer.h"
#include "platform/large_block.h"

namespace zk::test {

class ShortageWindowTest : public MainWindowTest {
public:
    std::string path(const std::string& leaf) const { return from_qstring(folder.path()) + "/" + leaf; }
    // A menu command as the user chooses it, whatever the command enabling
    // shows at the moment: one event the program's application delivers
    // (the choice, the command and what Qt does after it), through the
    // menu row's own guard, as the menu's click delivers it.
    void trigger(const char* action) {
        QAction* a = window->action(action);
        ASSERT_NE(a, nullptr) << action;
        const bool enabled = a->isEnabled();
        a->setEnabled(true);
        // An event made as the window system makes it, before anything is
        // refused (on the stack: no memory of the program's).
        ChoiceEvent choice(a);
        QCoreApplication::sendEvent(&chooser, &choice);
        a->setEnabled(enabled);
    }

private:
    // What the menu's click is to the program: an event whose handling
    // triggers the action.
    struct ChoiceEvent : QEvent {
        explicit ChoiceEvent(QAction* a) : QEvent(QEvent::User), action(a) {}
        QAction* action;
    };
    struct Chooser : QObject {
        bool event(QEvent* e) override {
            if (e->type() != QEvent::User) return QObject::event(e);
            static_cast<ChoiceEvent*>(e)->action->trigger();
            return true;
        }
    };
    Chooser chooser;

public:

protected:
    // No failure armed from a test before; both parts of the memory reserve
    // held again after one, whatever it spent.
    void SetUp() override {
        counted_allocation::disarm();
        counted_allocation::end_lasting_shortage();
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        counted_allocation::disarm();
        counted_allocation::end_lasting_shortage();
        refuse_system_allocation_after(-1);
        if (!memory_reserve_held()) hold_memory_reserve();
        hold_shortage_reserve();
        MainWindowTest::TearDown();
    }
    // The window started; the program's end only counted.
    void start_window(bool shown) {
        ASSERT_NE(shown ? start() : start({"zelkora"}, false), nullptr);
        ASSERT_TRUE(folder.isValid());
        services.close_program = [this] { ++closed; };
    }
    static QByteArray file_bytes(const std::string& p) {
        QFile f(to_qstring(p));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The live drawing as the file has it: objects, layers, sheet.
    static std::string live_bytes() {
        const OperationFlag no_preview(state.ops.skip_preview_picture);
        int failed = 0;
        std::string bytes = encode_drawing(failed);
        EXPECT_EQ(failed, 0);
        return bytes;
    }

    QTemporaryDir folder;
    int closed = 0;
};

}  // namespace zk::test
