/*
 * Runs a file dialog that shows the picture stored in the selected drawing beside the file list.
 * Selecting a file and typing the name of an existing one both lead to show_preview_of, which
 * switches the panel between the picture and a line of text. run_open_pla_dialog builds a fresh
 * dialog for each request, so no selection carries over from one call to the next.
 */
#include "mainwindow/open_dialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "files/document_files.h"
#include "platform/codepage.h"

namespace zk {

namespace {
constexpr int panel_side = 200;
const char* const no_preview_text = "Kein Vorschaubild";
}  // namespace

TOpenPLADialog::TOpenPLADialog(QWidget* parent) : QFileDialog(parent) {
    setObjectName("OpenPLADialog1");
    // The preview panel needs the widget dialog: a native one has no room for it.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilter(QString::fromUtf8("Plan (*.PLA);;Backup-Dateien (*.BAK)"));

    PicturePanel = new QFrame(this);
    PicturePanel->setObjectName("PicturePanel");
    PicturePanel->setFixedWidth(panel_side);
    auto* column = new QVBoxLayout(PicturePanel);
    column->setContentsMargins(6, 6, 6, 6);
    PrevievDataButton = new QPushButton(QString::fromUtf8("Zeichnungsinformationen"), PicturePanel);
    PrevievDataButton->setObjectName("PrevievDataButton");
    PrevievDataButton->setToolTip(QString::fromUtf8("Anzeige der Projektdaten"));
    PrevievDataButton->hide();
    column->addWidget(PrevievDataButton);
    preview_caption = new QLabel(PicturePanel);
    preview_caption->setObjectName("PicturePanelCaption");
    preview_caption->setAlignment(Qt::AlignCenter);
    column->addWidget(preview_caption);
    preview_image = new QLabel(PicturePanel);
    preview_image->setObjectName("PreviewImage");
    // The panel's width less the margin of 6 on both sides: 200 - 12 = 188.
    const int image_side = panel_side - 12;
    preview_image->setFixedSize(image_side, image_side);
    preview_image->setScaledContents(true);
    preview_image->hide();
    column->addWidget(preview_image);
    column->addStretch(1);

    // The panel takes a column of its own right of the dialog's controls.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(PicturePanel, 0, grid->columnCount(), grid->rowCount(), 1);

    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { show_preview_of(path); });
    // A name typed or completed in the name field selects the file as well.
    if (auto* name_field = findChild<QLineEdit*>("fileNameEdit")) {
        // absoluteFilePath resolves a bare name against the folder shown and leaves a full path as
        // it is. A half-typed name is not a file yet, so the last preview stays until the text
        // names one.
        connect(name_field, &QLineEdit::textChanged, this, [this](const QString& text) {
            const QString path = text.isEmpty() ? QString() : directory().absoluteFilePath(text);
            if (QFileInfo(path).isFile()) show_preview_of(path);
        });
    }
}

// An empty path, a missing file and a drawing without a readable picture all end in the text. The
// image and the caption exclude each other, so each branch clears the other one.
bool TOpenPLADialog::show_preview_of(const QString& path) {
    std::optional<QImage> picture;
    if (!path.isEmpty() && QFileInfo(path).isFile()) picture = read_preview_picture(from_qstring(path));
    if (picture) {
        preview_image->setPixmap(QPixmap::fromImage(*picture));
        preview_image->show();
        preview_caption->clear();
        return true;
    }
    preview_image->clear();
    preview_image->hide();
    preview_caption->setText(QString::fromUtf8(no_preview_text));
    return false;
}

std::string run_open_pla_dialog(const FileDialogRequest& request) {
    TOpenPLADialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(to_qstring(request.caption));
    if (!request.filter.empty()) dialog.setNameFilter(to_qstring(request.filter));
    // The dialog starts in the folder and never proposes a name.
    const QFileInfo start(to_qstring(request.start_name));
    // A folder is used as it is, while a file name gives the folder it lies in: plans/house.PLA
    // starts in plans. An empty start name leaves the dialog's own choice.
    if (!request.start_name.empty()) dialog.setDirectory(start.isDir() ? start.filePath() : start.absolutePath());
    // Puts the panel into its "no picture" state before a first file is selected.
    dialog.show_preview_of(QString());
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? std::string() : from_qstring(chosen.front());
}

}  // namespace zk
