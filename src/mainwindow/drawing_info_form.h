#pragma once
// The drawing information form `TProjektdaten` (instance `Projektdaten`,
// "Zeichnungsinformationen"): edits the values of the 47 "$" variables, which
// live in the program state (state.document.drawing_info_values) and travel with the
// drawing file. The change history locks a change's name once it is stored
// and shows the next change group only when the one before has a name.
//
//   TProjektdaten                     the form: FormShow, Button1Click (OK), Button2Click, Button3Click
//   install_drawing_info_form         its menu rows, start-up window and hook
//   Projektdatenbearbeiten1Click      shows the form
//   Projektdaten1Click                switches placeholders between values and descriptions

#include <array>
#include <string>

#include <QDialog>

#include "mainwindow/dialog_binding.h"
#include "model/state/state.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace zk {

class TFenster;

class TProjektdaten : public QDialog {
    Q_OBJECT
public:
    explicit TProjektdaten(QWidget* parent = nullptr);

    void FormShow();     // values into the controls, the locks of the change history
    void Button1Click();  // OK: controls into the values
    void Button2Click();  // Abbrechen
    void Button3Click();  // Hilfe

    QTabWidget* PageControl1 = nullptr;
    // Edit1..Edit28 (index k-1); Edit8, Edit16 and Edit24 are memos.
    std::array<QLineEdit*, 28> edits{};
    std::array<QPlainTextEdit*, 3> memos{};  // Edit8, Edit16, Edit24
    std::array<QComboBox*, 6> combos{};      // ComboBox1..ComboBox6
    QLabel* Label11 = nullptr;               // "$ProjDatum"
    QLabel* Label30 = nullptr;               // "$ProjDateiName"
    std::array<QLabel*, 4> change_dates{};   // Label39, Label43, Label47, Label49
    std::array<QGroupBox*, 4> change_groups{};  // "1. Änderung" .. "4. Änderung"

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool touched(int row) const;  // the user changed the row's value in the form
    void store_fields();          // the touched values into the drawing information
    // The values as the controls show them, row by row.
    std::array<std::string, drawing_info_row_count> fields_{};
    // As the form showed them: read back from the controls right after they were filled.
    std::array<std::string, drawing_info_row_count> shown_fields_{};
    // The salutations of client and drawer last confirmed.
    std::array<std::string, 2> last_salutations_{};
    DialogBinding binding_{this};
};

extern TProjektdaten* Projektdaten;

void install_drawing_info_form(TFenster& window);
void uninstall_drawing_info_form();

void Projektdatenbearbeiten1Click(TFenster& window);
void Projektdaten1Click(TFenster& window);

}  // namespace zk
