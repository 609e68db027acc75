#include "mainwindow/widget_fills.h"

#include <array>
#include <memory>

#include <QComboBox>
#include <QStandardItemModel>

#include "platform/diagnostics.h"

namespace zk {

namespace {

// The fills that failed, waiting for their retry (nothing is allocated to
// keep them: memory may be what ran out).
std::array<void (*)(), size_t(WidgetFill::count)> waiting{};

const char* fill_name(WidgetFill which) {
    switch (which) {
        case WidgetFill::pen_lists: return "pen lists";
        case WidgetFill::layer_lists: return "layer lists";
        case WidgetFill::line_style_lists: return "line-style lists";
        case WidgetFill::count: break;
    }
    return "lists";
}

bool same_items(const QComboBox* box, const std::vector<ComboItem>& items) {
    if (box->count() != int(items.size())) return false;
    for (int i = 0; i < box->count(); ++i) {
        const ComboItem& item = items[size_t(i)];
        if (!item.icon.isNull() || box->itemText(i) != item.text) return false;
        const QVariant shown = box->itemData(i, Qt::ForegroundRole);
        if (item.foreground.isValid() != shown.isValid()) return false;
        if (item.foreground.isValid() && shown.value<QColor>() != item.foreground) return false;
    }
    return true;
}

}  // namespace

void fill_widgets(WidgetFill which, void (*fill)()) noexcept {
    const size_t slot = size_t(which);
    if (slot >= waiting.size() || !fill) return;
    try {
        fill();
        waiting[slot] = nullptr;
    } catch (...) {
        waiting[slot] = fill;
        note_current_exception(fill_name(which));
    }
}

void retry_widget_fills() noexcept {
    for (size_t slot = 0; slot < waiting.size(); ++slot)
        if (void (*fill)() = waiting[slot]) fill_widgets(WidgetFill(slot), fill);
}

void forget_widget_fills() noexcept { waiting.fill(nullptr); }

bool widget_fill_pending(WidgetFill which) noexcept {
    const size_t slot = size_t(which);
    return slot < waiting.size() && waiting[slot] != nullptr;
}

void set_combo_items(QComboBox* box, const std::vector<ComboItem>& items, int current) {
    if (!box) return;
    if (current < -1 || current >= int(items.size())) current = -1;
    if (!same_items(box, items)) {
        // Filled while no widget watches it: a failure here leaves the box as it was.
        auto model = std::make_unique<QStandardItemModel>(0, 1);
        for (const ComboItem& item : items) {
            auto row = std::make_unique<QStandardItem>(item.icon, item.text);
            if (item.foreground.isValid()) row->setForeground(item.foreground);
            model->appendRow(row.release());
        }
        // The model shown so far goes only once the box and its list have
        // let go of it: deleted while they still watch it, it would call
        // them from its destructor, where nothing may fail.
        QAbstractItemModel* old = box->model();
        std::unique_ptr<QAbstractItemModel> old_owned;
        if (old && old->parent() == box) {
            old->setParent(nullptr);
            old_owned.reset(old);
        }
        model->setParent(box);
        try {
            box->setModel(model.get());
        } catch (...) {
            // Whichever model the box holds now, the box owns both.
            model.release();
            if (old_owned) old_owned.release()->setParent(box);
            throw;
        }
        model.release();
    }
    if (box->currentIndex() != current) box->setCurrentIndex(current);
}

}  // namespace zk
