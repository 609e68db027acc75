#pragma once
// The open dialog of the main window `TOpenPLADialog` (OpenPLADialog1): Qt's
// own (non-native) file dialog with a panel on its right that shows the
// preview picture stored in the selected drawing.
//
//   TOpenPLADialog              the dialog; show_preview_of runs on every selection change
//   run_open_pla_dialog         the runner the document commands hand to ask_file_name_with

#include <string>

#include <QFileDialog>

#include "platform/desktop.h"

class QLabel;
class QFrame;
class QPushButton;

namespace zk {

class TOpenPLADialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TOpenPLADialog(QWidget* parent = nullptr);

    // Shows the file's preview, or "Kein Vorschaubild"; true when a picture shows.
    bool show_preview_of(const QString& path);

    QFrame* PicturePanel = nullptr;
    QLabel* preview_image = nullptr;    // the picture, inside the panel
    QLabel* preview_caption = nullptr;  // "Kein Vorschaubild"
    QPushButton* PrevievDataButton = nullptr;  // kept hidden
};

// Shows TOpenPLADialog modally for the request (caption, start folder or
// name, filter) and returns the chosen path, empty when cancelled.
std::string run_open_pla_dialog(const FileDialogRequest& request);

}  // namespace zk
