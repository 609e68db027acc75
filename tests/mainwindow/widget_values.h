#pragma once
// The controls of a started window as they stand, and back to that: what a
// test typed into a panel, chose in a list, switched on, disabled, hid or
// moved, so that the next test that takes the same window finds the
// controls of a fresh start (see SharedWindow in main_window_fixture.h).

#include <algorithm>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPointer>
#include <QStackedWidget>
#include <QStringList>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVariant>
#include <QWidget>

namespace zk::test {

class WidgetValues {
public:
    void take(QWidget* window) {
        widgets_.clear();
        actions_.clear();
        for (QWidget* c : window->findChildren<QWidget*>()) widgets_.push_back(read(c));
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top == window) continue;
            widgets_.push_back(read(top));
            for (QWidget* c : top->findChildren<QWidget*>()) widgets_.push_back(read(c));
        }
        for (QAction* a : window->findChildren<QAction*>())
            actions_.push_back({a, a->isChecked(), a->isEnabled(), a->isVisible(), a->text()});
        focus_ = QApplication::focusWidget();
    }

    void restore(QWidget* window) {
        std::vector<QWidget*> known;
        known.reserve(widgets_.size());
        for (const Kept& k : widgets_)
            if (k.widget) {
                known.push_back(k.widget);
                if (k.widget->isHidden() != k.hidden) k.widget->setHidden(k.hidden);
            }
        std::sort(known.begin(), known.end());
        // A window the test opened (a palette, a dialog without a loop) goes.
        for (QWidget* c : QApplication::topLevelWidgets())
            if (c != window && c->isVisible() && !std::binary_search(known.begin(), known.end(), c)) c->hide();
        for (const Kept& k : widgets_)
            if (k.widget) write(k);
        // Checked last: among exclusive buttons the one checked at the start
        // unchecks the others.
        for (const Kept& k : widgets_)
            if (k.widget && k.checked)
                if (auto* b = qobject_cast<QAbstractButton*>(k.widget.data()); b && !b->isChecked()) b->setChecked(true);
        // A hidden action reads as disabled, and showing it enables it again
        // unless it was disabled explicitly: visibility first, and the
        // enabled state set only where it differs, so that an entry hidden
        // at the start (a recent file not yet there) is not pinned disabled
        // for when a later command shows it.
        for (const KeptAction& m : actions_)
            if (m.action) {
                m.action->setChecked(m.checked);
                if (m.action->isVisible() != m.visible) m.action->setVisible(m.visible);
                if (m.action->isEnabled() != m.enabled) m.action->setEnabled(m.enabled);
                if (m.action->text() != m.text) m.action->setText(m.text);
            }
        if (focus_)
            focus_->setFocus();
        else if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
    }

private:
    struct Kept {
        QPointer<QWidget> widget;
        bool hidden = false, enabled = true, checked = false;
        QRect geometry;  // top-level windows only
        bool floating = false;  // a dock widget
        QVariant value;  // the control's user property (text, value, ...)
        QStringList items;
        QVariantList item_data;
        int index = -1;
        QString text;
    };
    struct KeptAction {
        QPointer<QAction> action;
        bool checked, enabled, visible;
        QString text;
    };

    // The line edit of a combo box or spin box holds the owner's value.
    static bool part_of_another(const QWidget* w) {
        const QWidget* p = w->parentWidget();
        return p && (qobject_cast<const QComboBox*>(p) || p->inherits("QAbstractSpinBox"));
    }

    static Kept read(QWidget* w) {
        Kept k;
        k.widget = w;
        k.hidden = w->isHidden();
        // Disabled itself, not only through a disabled parent.
        k.enabled = !w->testAttribute(Qt::WA_ForceDisabled);
        if (w->isWindow()) k.geometry = w->geometry();
        if (auto* d = qobject_cast<QDockWidget*>(w)) k.floating = d->isFloating();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            k.checked = b->isCheckable() && b->isChecked();
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i) {
                k.items << c->itemText(i);
                k.item_data << c->itemData(i);
            }
            k.index = c->currentIndex();
            k.text = c->currentText();
        } else if (auto* l = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < l->count(); ++i) k.items << l->item(i)->text();
            k.index = l->currentRow();
        } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
            k.index = t->currentIndex();
        } else if (auto* s = qobject_cast<QStackedWidget*>(w)) {
            k.index = s->currentIndex();
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            k.text = label->text();
        } else if (qobject_cast<QTextBrowser*>(w)) {
            // A browser shows the page of its source; written back as text it
            // would show an old page under the new page's name.
        } else if (!part_of_another(w)) {
            const QMetaProperty user = w->metaObject()->userProperty();
            if (user.isValid() && user.isWritable()) k.value = user.read(w);
        }
        return k;
    }

    static void write(const Kept& k) {
        QWidget* w = k.widget;
        // The float button of a dock widget floats it whatever its features
        // allow the user (a test that clicks every button reaches it).
        if (auto* d = qobject_cast<QDockWidget*>(w); d && d->isFloating() != k.floating) d->setFloating(k.floating);
        if (w->testAttribute(Qt::WA_ForceDisabled) == k.enabled) w->setEnabled(k.enabled);
        if (w->isWindow() && w->geometry() != k.geometry) w->setGeometry(k.geometry);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->isCheckable() && !k.checked && b->isChecked()) b->setChecked(false);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            bool same = c->count() == k.items.size();
            for (int i = 0; same && i < c->count(); ++i)
                same = c->itemText(i) == k.items[i] && c->itemData(i) == k.item_data[i];
            if (!same) {
                c->clear();
                for (int i = 0; i < k.items.size(); ++i) c->addItem(k.items[i], k.item_data[i]);
            }
            if (c->currentIndex() != k.index) c->setCurrentIndex(k.index);
            if (c->isEditable() && c->currentText() != k.text) c->setEditText(k.text);
        } else if (auto* l = qobject_cast<QListWidget*>(w)) {
            bool same = l->count() == k.items.size();
            for (int i = 0; same && i < l->count(); ++i) same = l->item(i)->text() == k.items[i];
            if (!same) {
                l->clear();
                l->addItems(k.items);
            }
            if (l->currentRow() != k.index) l->setCurrentRow(k.index);
        } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
            if (t->currentIndex() != k.index) t->setCurrentIndex(k.index);
        } else if (auto* s = qobject_cast<QStackedWidget*>(w)) {
            if (s->currentIndex() != k.index) s->setCurrentIndex(k.index);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text() != k.text) label->setText(k.text);
        } else if (k.value.isValid()) {
            const QMetaProperty user = w->metaObject()->userProperty();
            if (user.read(w) != k.value) user.write(w, k.value);
        }
    }

    std::vector<Kept> widgets_;
    std::vector<KeptAction> actions_;
    QPointer<QWidget> focus_;
};

}  // namespace zk::test
