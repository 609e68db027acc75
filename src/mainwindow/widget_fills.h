#pragma once
// The window's lists filled from the program's data with every failure kept
// on the program's side. Qt cannot carry an exception: one that runs through
// a box's signals while the box is refilled (memory that ran out, in Qt's
// own code or in the program's) leaves the box's model broken, and the next
// refill crashes. So a list is built whole on a model no widget shows yet
// and handed to its box in one step, and a fill that fails all the same is
// recorded in the diagnostics and tried again at the next command-state
// pass, never passed on to its caller (which may be a slot Qt called).
//
//   WidgetFill, fill_widgets    runs a fill; one that failed is kept for a retry
//   retry_widget_fills          the fills that failed, once more (the command-state pass)
//   widget_fill_pending         whether a fill waits for its retry
//   forget_widget_fills         no fill waits any more (a program started afresh)
//   ComboItem, set_combo_items  a box's items replaced in one step, nothing done when they are the same

#include <vector>

#include <QColor>
#include <QIcon>
#include <QString>

class QComboBox;

namespace zk {

enum class WidgetFill { pen_lists, layer_lists, line_style_lists, count };

// Runs fill. When it fails, the failure is recorded and the fill runs again
// at the next retry, until one run gets through.
void fill_widgets(WidgetFill which, void (*fill)()) noexcept;
void retry_widget_fills() noexcept;
bool widget_fill_pending(WidgetFill which) noexcept;
void forget_widget_fills() noexcept;

struct ComboItem {
    QString text;
    QIcon icon;         // none: no picture
    QColor foreground;  // invalid: the style's
};

// The box shows these items and the item `current` (-1: none). Items equal
// to the shown ones (texts and colours; a picture always counts as new) are
// kept and only the choice moves; otherwise the items go to a new model,
// filled before the box sees it, which then replaces the box's model.
void set_combo_items(QComboBox* box, const std::vector<ComboItem>& items, int current);

}  // namespace zk
