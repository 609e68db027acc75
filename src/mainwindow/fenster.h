#pragma once
// The main window.

#include <QMainWindow>

class QWidget;

namespace zk {

class TFenster : public QMainWindow {
    Q_OBJECT
public:
    explicit TFenster(QWidget* parent = nullptr);

    QWidget* Zeichenflaeche = nullptr;  // the drawing surface

private:
    void FormCreate();
};

extern TFenster* Fenster;

}  // namespace zk
