#include "mainwindow/fenster.h"

#include <QWidget>

#include "model/object_store.h"
#include "model/state.h"

namespace zk {

TFenster* Fenster = nullptr;

namespace {
const char* const caption_new_drawing = "Zelkora - <Neue Zeichnung>";
}

TFenster::TFenster(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Fenster");
    Zeichenflaeche = new QWidget(this);
    Zeichenflaeche->setObjectName("Zeichenflaeche");
    Zeichenflaeche->setAutoFillBackground(true);
    QPalette pal = Zeichenflaeche->palette();
    pal.setColor(QPalette::Window, Qt::white);
    Zeichenflaeche->setPalette(pal);
    setCentralWidget(Zeichenflaeche);
    resize(1024, 768);
    FormCreate();
}

void TFenster::FormCreate() {
    reset_object_store();
    setWindowTitle(QString::fromUtf8(caption_new_drawing));
}

}  // namespace zk
