/*
 * Turns mouse moves and resizes of a window's named controls into calls of the status bar's
 * handlers. An event filter sits on those controls, and the handlers look up the controls they
 * change by object name at each call. install_status_bar has to run first: without a window the
 * lookup yields null and nothing is written or moved. Window and filter are held weakly, so both
 * read as null once the window is destroyed.
 */
#include "mainwindow/status_bar.h"

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "mainwindow/tool_dispatch.h"

namespace zk {

namespace {

struct StatusBarState {
    QPointer<QWidget> main_window;
    QPointer<QObject> filter;
};
StatusBarState status_bar;

QWidget* window_widget(const char* name) {
    if (!status_bar.main_window) return nullptr;
    return status_bar.main_window->findChild<QWidget*>(QString::fromUtf8(name));
}

class StatusBarFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QString name = watched->objectName();
        if (event->type() == QEvent::MouseMove) {
            if (name == QLatin1String("statusanzeige") || name == QLatin1String("Detailpanel"))
                StatuszeileMouseMove();
            else if (name == QLatin1String("Leerpanel"))
                LeerpanelMouseMove();
        } else if (event->type() == QEvent::Resize && name == QLatin1String("statusanzeige")) {
            statusanzeigeResize();
        }
        // False lets the event go on to the control itself; the filter only listens.
        return false;
    }
};

}  // namespace

void StatuszeileMouseMove() {
    // While the gauge is visible the text stays as it is.
    if (progress_gauge_visible()) return;
    if (QWidget* status = window_widget("statusanzeige"))
        status->setProperty("text", QString::fromUtf8("  ") + QString::fromUtf8(status_bar_notice));
}

void statusanzeigeResize() {
    QWidget* status = window_widget("statusanzeige");
    QWidget* bar = window_widget("Fortschrittsanzeige2");
    if (!status || !bar) return;
    // A bar that a layout places stays where the layout puts it.
    if (QWidget* parent = bar->parentWidget(); parent && parent->layout() && parent->layout()->indexOf(bar) >= 0) return;
    // The left edge stands 110 pixels before the status bar's right end: a width of 800 gives x =
    // 690. The height position is kept.
    bar->move(status->width() - 110, bar->y());
}

void LeerpanelMouseMove() { cursorclip(false); }

void install_status_bar(QWidget* main_window) {
    uninstall_status_bar();
    if (!main_window) return;
    status_bar.main_window = main_window;
    // The window owns the filter and deletes it with itself; the weak pointer then keeps
    // uninstall_status_bar from deleting it twice.
    auto* filter = new StatusBarFilter(main_window);
    status_bar.filter = filter;
    for (const char* name : {"statusanzeige", "Detailpanel", "Leerpanel"}) {
        if (QWidget* w = window_widget(name)) {
            w->setMouseTracking(true);
            w->installEventFilter(filter);
        }
    }
}

void uninstall_status_bar() {
    // Must come before the reset, which drops the only pointer to it. Qt takes a deleted filter
    // off the controls it watched, and deleting null does nothing.
    delete status_bar.filter.data();
    status_bar = StatusBarState{};
}

}  // namespace zk
