#pragma once
// The program's application object: the last net under every event. A slot
// of a property bar, a panel or a dialog that fails (memory that ran out,
// most often) ends with its event, recorded and told as a command's failure
// is, instead of passing into Qt's event loop, which cannot carry it on.
// Menu commands, tools, keys and timers have nets of their own nearer to
// them (command_guard.h); this one catches what no nearer one did, and
// tells a shortage the reserve covered when the outermost event ends.

#include <QApplication>

namespace zk {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace zk
