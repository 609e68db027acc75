#pragma once
// The mouse pointer's look over a widget, named as the program names its
// pointers. The pointer is never moved or confined (see the tools' clamping).
//
//   PointerShape                     the program's pointers
//   set_pointer_shape, pointer_shape what a widget shows, and reading it back

class QWidget;

namespace zk {

enum class PointerShape { arrow, help, hourglass, no_entry, zoom, sheet_edge, hidden };

void set_pointer_shape(QWidget* widget, PointerShape shape);
// The shape the widget shows; arrow for a widget that set none of its own.
PointerShape pointer_shape(const QWidget* widget);

}  // namespace zk
