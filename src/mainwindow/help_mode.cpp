#include "mainwindow/help_mode.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>

#include "mainwindow/fenster.h"
#include "mainwindow/help.h"
#include "mainwindow/surface.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_palettes.h"

namespace zk {

namespace {

// A panel of the window that the user has pulled out of it: a window of its
// own that still belongs to the main window.
bool floating_panel(const QWidget* w) {
    return qobject_cast<const QDockWidget*>(w) && qobject_cast<const QMainWindow*>(w->parentWidget());
}

bool within(const QWidget* w, const QWidget* area) {
    return area && w && (w == area || area->isAncestorOf(w));
}

// The widgets help mode leaves alone: the button that ends it, the surface
// (a click there ends help mode), its scroll bars and the menu bar.
bool left_alone(const TFenster& window, const QWidget* w) {
    return within(w, window.ToolButton50) || within(w, window.Zeichenflaeche) || within(w, window.hscrollbar) ||
           within(w, window.vscrollbar) || within(w, window.menuBar());
}

bool activating_key(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

// Keys that only move the focus or are modifiers stay the window's.
bool passing_key(int key) {
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Shift || key == Qt::Key_Control ||
           key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_F1;
}

class HelpModeFilter : public QObject {
public:
    explicit HelpModeFilter(TFenster& window) : QObject(&window), window_(window) {}

    void help_mode_toggled(bool on) {
        leaving_ = !on;
        if (on)
            qApp->installEventFilter(this);
        else if (!tail_)
            qApp->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (tail_ && in_tail(watched, e)) return true;
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                break;
            default:
                return false;
        }
        if (!watched->isWidgetType() || !is_help_mode()) return false;
        auto* w = static_cast<QWidget*>(watched);
        QWidget* top = w->window();
        if ((top != &window_ && !(floating_panel(top) && top->parentWidget() == &window_)) || left_alone(window_, w))
            return false;
        const int32_t topic = control_help_topic(w);
        if (topic == 0) return false;
        bool asks = e->type() == QEvent::MouseButtonPress;
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (passing_key(key)) return false;
            asks = e->type() == QEvent::KeyPress && activating_key(key) && !static_cast<QKeyEvent*>(e)->isAutoRepeat();
        }
        // Taken: an event left unaccepted would travel on to the parents.
        e->accept();
        if (asks) {
            set_tool_help_context(topic);
            show_help_topic(topic);
            if (help_mode_ends_on(w)) {
                // The rest of this click or double click is still the help's.
                if (e->type() == QEvent::MouseButtonPress) {
                    tail_ = w;
                    step_ = Step::press;
                }
                end_help_mode();
            }
        }
        return true;
    }

private:
    // Where a click that ended help mode has got to: its press taken, its
    // release taken, the double click's second press taken.
    enum class Step { press, release, double_click };

    // Help mode ended on a control's press: that control gets neither the
    // release nor a double click's second press and release (a button would
    // take them for a click, a list for a double click on its entry), nor a
    // move with the button held. Anything else ends the tail, and with it the
    // filter once help mode is off.
    bool in_tail(QObject* watched, QEvent* e) {
        const QEvent::Type type = e->type();
        const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
        if (!mouse) return false;
        if (watched == tail_) {
            if (type == QEvent::MouseMove) return static_cast<QMouseEvent*>(e)->buttons() != Qt::NoButton;
            if (type == QEvent::MouseButtonRelease && step_ == Step::press) {
                step_ = Step::release;
                return true;
            }
            if (type == QEvent::MouseButtonDblClick && step_ == Step::release) {
                step_ = Step::double_click;
                return true;
            }
            if (type == QEvent::MouseButtonRelease && step_ == Step::double_click) {
                end_tail();
                return true;
            }
        } else if (type == QEvent::MouseMove) {
            return false;
        }
        end_tail();
        return false;
    }
    void end_tail() {
        tail_ = nullptr;
        if (leaving_) qApp->removeEventFilter(this);
    }

    TFenster& window_;
    QPointer<QWidget> tail_;
    Step step_ = Step::press;
    bool leaving_ = true;
};

}  // namespace

int32_t control_help_topic(const QWidget* widget) {
    for (const QWidget* w = widget; w && (!w->isWindow() || floating_panel(w)); w = w->parentWidget()) {
        const QVariant tag = w->property("Tag");
        if (tag.isValid() && tag.toInt() != 0) return tag.toInt();
    }
    return 0;
}

bool help_mode_ends_on(const QWidget* widget) {
    for (const QWidget* w = widget; w && (!w->isWindow() || floating_panel(w)); w = w->parentWidget()) {
        if (w->property("help_ends").toBool()) return true;
        if (w->property("Tag").isValid() && w->property("Tag").toInt() != 0) return false;
    }
    return false;
}

void install_help_mode(TFenster& window) {
    // The panels and bars name the page of the controls they hold that name
    // none of their own: a tool bar panel its tool group's.
    for (const ToolGroupRow& row : tool_group_rows())
        if (QWidget* panel = window.findChild<QWidget*>(QString::fromUtf8(row.panel)))
            if (!panel->property("Tag").isValid()) panel->setProperty("Tag", row.help);
    for (QWidget* ruler : {window.linealobenpanel, window.lineallinkspanel})
        if (ruler) ruler->setProperty("Tag", 10);
    // The controls of the first bar line that are no buttons, the colour
    // palette (its swatches, fields and buttons) and the catalogue panels
    // (their lists and buttons).
    const struct {
        const char* name;
        int32_t topic;
    } pages[] = {{"ComboBox5", 10301},     {"ComboBox8", 10401},     {"TrackBar2", 10201},
                 {"Farbauswahlpanel", 4},   {"farbPanel", 4},         {"Symbolkatalog", 10501},
                 {"Texturkatalog", 532},    {"Schraffurliste", 528}};
    for (const auto& page : pages)
        if (QWidget* w = window.findChild<QWidget*>(QString::fromUtf8(page.name)))
            if (!w->property("Tag").isValid()) w->setProperty("Tag", page.topic);
    // Like a menu command, these end help mode with their page.
    for (const ToolButtonRow& row : tool_button_rows())
        if (row.flags & tb_ends_help)
            if (QWidget* b = window.findChild<QWidget*>(QString::fromUtf8(row.name))) b->setProperty("help_ends", true);
    for (const char* name : {"ComboBox4", "FontlistCL"})
        if (QWidget* box = window.findChild<QWidget*>(QString::fromUtf8(name))) box->setProperty("help_ends", true);

    auto* filter = new HelpModeFilter(window);
    QObject::connect(window.ToolButton50, &QAbstractButton::toggled, filter,
                     [filter](bool on) { filter->help_mode_toggled(on); });
}

}  // namespace zk
