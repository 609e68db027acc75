// Zelkora: the program's entry.

#include <QApplication>

#include <memory>

#include "mainwindow/fenster.h"
#include "mainwindow/guarded_application.h"
#include "mainwindow/startup.h"
#include "platform/folders.h"

int main(int argc, char** argv) {
    zk::GuardedApplication app(argc, argv);
    QApplication::setApplicationName("Zelkora");
    QApplication::setStyle("Fusion");

    zk::StartOptions options;
    options.shipped_data = zk::shipped_data_folder();
    options.arguments = QApplication::arguments();
    std::unique_ptr<zk::TFenster> window(zk::start_program(options));
    if (!window) return 1;
    const int rc = app.exec();
    window.reset();
    return rc;
}
