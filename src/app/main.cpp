// Zelkora: start-up.

#include <QApplication>

#include "mainwindow/fenster.h"
#include "platform/folders.h"
#include "platform/message.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zelkora");
    QApplication::setStyle("Fusion");
    zk::install_shipped_data();
    zk::TFenster window;
    zk::Fenster = &window;
    window.show();
    const int rc = app.exec();
    zk::Fenster = nullptr;
    return rc;
}
