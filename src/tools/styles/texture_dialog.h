#pragma once
// The texture picker ("Texturen"): the texture catalogue of the current folder
// (or one of the three texture libraries), a size factor and, opened from the
// menu, whether shapes without a texture take it too. Opened from the menu it
// gives the selected closed shapes the chosen texture and factor (and new
// textured shapes take it from then on); opened from a property dialog it
// hands the choice back through edited_texture_number and edited_texture_percent.
//
//   edited_texture_number, edited_texture_percent   the property dialogs' hand-over (0: the selection)
//   TTexturendialog, texturendialog       the window (created hidden at start-up)
//   register_texture_dialog, show_texture_dialog

#include <array>
#include <cstdint>
#include <string>

#include <QDialog>
#include <QImage>

#include "mainwindow/dialog_binding.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace zk {

class TFSpinEdit;

extern uint16_t edited_texture_number;  // 1-based; 0: the window works on the selection
extern uint8_t edited_texture_percent;

class TTexturendialog : public QDialog {
public:
    explicit TTexturendialog(QWidget* parent = nullptr);

    QListWidget* texturListBox = nullptr;
    QToolButton* SpeedButton4 = nullptr;  // folder
    std::array<QToolButton*, 3> library_buttons{};  // SpeedButton36..SpeedButton38
    TFSpinEdit* SpinEdit2 = nullptr;  // "Faktor:" 1..250 %
    QCheckBox* CheckBox1 = nullptr;   // "einfarbige Flächen texturieren"
    QLabel* Image1 = nullptr;
    QLabel* Panel1 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "&OK"
    QPushButton* BitBtn2 = nullptr;  // "A&bbrechen"
    QPushButton* BitBtn3 = nullptr;  // "&Hilfe"

    void fill_list();
    void texturListBoxClick();
    void SpeedButton4Click();
    void library_click(int library);
    // The right button on a library button: the library becomes the current folder.
    void library_set(int library);
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
private:
    // The factor's text (empty: no factor given), from the hand-over on
    // every show; the switch keeps its state between visits. Both are
    // taken on "&OK".
    std::string factor_text_ = "100";
    uint8_t texture_single_colour_ = 0;
    DialogBinding factor_binding_{this};
    DialogBinding switch_binding_{this};
};
extern TTexturendialog* texturendialog;

void register_texture_dialog();
// Modal; true when confirmed.
bool show_texture_dialog();

}  // namespace zk
