/*
 * Translates between the program's pointer shapes and Qt's cursors with one table used both ways:
 * setting looks the shape up, and reading back compares the widget's cursor with the entries in
 * turn.
 */
#include "platform/pointer.h"

#include <QWidget>

namespace zk {

namespace {

Qt::CursorShape qt_shape(PointerShape shape) {
    switch (shape) {
        case PointerShape::arrow: return Qt::ArrowCursor;
        case PointerShape::help: return Qt::WhatsThisCursor;
        case PointerShape::hourglass: return Qt::WaitCursor;
        case PointerShape::no_entry: return Qt::ForbiddenCursor;
        case PointerShape::zoom: return Qt::CrossCursor;
        case PointerShape::sheet_edge: return Qt::SizeAllCursor;
        case PointerShape::hidden: return Qt::BlankCursor;
    }
    return Qt::ArrowCursor;
}

}  // namespace

void set_pointer_shape(QWidget* widget, PointerShape shape) {
    if (widget) widget->setCursor(qt_shape(shape));
}

PointerShape pointer_shape(const QWidget* widget) {
    if (!widget || !widget->testAttribute(Qt::WA_SetCursor)) return PointerShape::arrow;
    // Arrow is left out because it is the fallback below. Shapes need different Qt cursors: of two
    // that shared one, the first listed would be read back.
    for (PointerShape s : {PointerShape::help, PointerShape::hourglass, PointerShape::no_entry, PointerShape::zoom,
                           PointerShape::sheet_edge, PointerShape::hidden})
        if (widget->cursor().shape() == qt_shape(s)) return s;
    return PointerShape::arrow;
}

}  // namespace zk
