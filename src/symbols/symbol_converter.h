#pragma once
// The symbol converter: a folder of older symbol files (".SY2", ".DET")
// turned into symbol files of the current format, and the dialog that also
// packs and unpacks catalogue archives.
//
//   converted_name              TISCH.SY2 -> TISCH.ZKS
//   convert_symbol_file         one file, read and written in a drawing of its own
//   TSymbolkonverterdialog      the dialog "Symbolkonverter"

#include <string>
#include <vector>

#include <QDialog>

#include "mainwindow/dialog_binding.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zk {

// The file name without its last four characters + ".ZKS".
std::string converted_name(const std::string& file_name);

// Reads `source` and writes it as `target`, grouped under the target's name,
// at the current layer's scale. The open drawing is not touched: the
// conversion runs in a scratch drawing that is put back afterwards. False
// when the target could not be written.
bool convert_symbol_file(const std::string& source, const std::string& target, int* error = nullptr);

class TSymbolkonverterdialog : public QDialog {
public:
    explicit TSymbolkonverterdialog(QWidget* parent = nullptr);

    QRadioButton* sy2_button = nullptr;  // RadioGroup1 "SY2-Dateien"
    QRadioButton* det_button = nullptr;  // RadioGroup1 "DET-Dateien"
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button1 = nullptr;  // "Konvertieren"
    QPushButton* Button2 = nullptr;  // source "Ändern..."
    QPushButton* Button3 = nullptr;  // target "Ändern..."
    QPushButton* Button4 = nullptr;  // "Schließen"
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QRadioButton* symbols_button = nullptr;   // Radiogroup2 "Symbole"
    QRadioButton* textures_button = nullptr;  // Radiogroup2 "Texturen"
    QPushButton* Button5 = nullptr;  // "Einpacken"
    QPushButton* Button6 = nullptr;  // "Auspacken"

    std::string converter_source_folder, converter_target_folder;
    int source_format = 0;  // RadioGroup1: 0 SY2, 1 DET
    int archive_kind = 0;   // Radiogroup2: 0 symbols, 1 textures

    // The files of the source folder of the chosen source format.
    std::vector<std::string> source_files() const;
    void konvertercheck();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button5Click();
    void Button6Click();

private:
    // The window has no OK: the folders are shown as the buttons choose
    // them, the choices are taken as they change.
    DialogBinding binding_{this};
};

}  // namespace zk
