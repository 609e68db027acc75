/*
 * A button painted in its own colour through a style sheet; a press with any button leads to
 * choose, which stores a confirmed colour and then calls OnChange.
 */
#include "mainwindow/colour_swatch.h"

#include <QMouseEvent>

#include "platform/desktop.h"
#include "platform/qt_canvas.h"

namespace zk {

TColourSwatch::TColourSwatch(const char* name, QWidget* parent, QSize size) : QPushButton(parent) {
    setObjectName(name);
    setFixedSize(size);
    set_colour(0);
    connect(this, &QPushButton::clicked, this, [this] { choose(); });
}

void TColourSwatch::choose() {
    const std::optional<uint32_t> chosen = ask_colour(colour_);
    if (!chosen) return;
    set_colour(*chosen);
    if (OnChange) OnChange();
}

void TColourSwatch::set_colour(TColor c) {
    // The top byte is dropped, so 0xFF102030 is kept as 0x102030; the dialog is later preset with
    // that value.
    colour_ = c & 0xFFFFFF;
    setStyleSheet(QString("background-color: %1").arg(to_qcolor(colour_).name()));
}

void TColourSwatch::mousePressEvent(QMouseEvent* event) {
    // The other buttons choose too.
    if (event->button() == Qt::LeftButton) {
        QPushButton::mousePressEvent(event);
        return;
    }
    event->accept();
    choose();
}

}  // namespace zk
