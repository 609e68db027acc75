#include "platform/input_gate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QObject>

#include <memory>

namespace zk {

namespace {

class GateFilter : public QObject {
public:
    std::function<void()> on_escape;

    bool eventFilter(QObject* receiver, QEvent* e) override {
        // Qt keeps the rest of the program from a modal box's input; the box
        // itself must stay usable.
        if (QApplication::activeModalWidget()) return QObject::eventFilter(receiver, e);
        switch (e->type()) {
            case QEvent::ShortcutOverride:
                // Accepted: no shortcut runs, the key comes as a key press.
                e->accept();
                return true;
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && on_escape) on_escape();
                return true;
            case QEvent::Shortcut:
            case QEvent::KeyRelease:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::NonClientAreaMouseButtonPress:
            case QEvent::NonClientAreaMouseButtonRelease:
            case QEvent::NonClientAreaMouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::Drop:
                return true;
            default: return QObject::eventFilter(receiver, e);
        }
    }
};

std::unique_ptr<GateFilter> filter;
int depth = 0;

}  // namespace

InputGate::InputGate(std::function<void()> on_escape) {
    // Counted only once it stands: a filter that could not be made (memory)
    // leaves no gate behind that every later one would take for its own.
    if (depth == 0) {
        filter = std::make_unique<GateFilter>();
        if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(filter.get());
    }
    previous_escape_ = std::move(filter->on_escape);
    filter->on_escape = std::move(on_escape);
    ++depth;
}

InputGate::~InputGate() {
    filter->on_escape = std::move(previous_escape_);
    if (--depth == 0) filter.reset();  // a destroyed filter leaves the application's list
}

bool input_gate_open() { return depth > 0; }

}  // namespace zk
