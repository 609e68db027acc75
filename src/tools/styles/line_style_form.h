#pragma once
// The user line styles' window ("Eigene Linienstile"): the 20 dash patterns
// of codes 12..31, three dash-and-gap pairs each with a name. Changes go into
// the line-style table at once (the drawing shows them at its next redraw,
// which the window asks for); "&OK" writes "Linien.ini", "A&bbrechen" puts
// back what the styles were when the window was shown.
//
//   Tlinien_form, linien_form        the window and its one instance (created hidden at start-up)
//   RenderLines                      the previews and the main window's line-style items
//   register_line_style_form         makes it one of the start-up windows
//   show_line_style_form             "Eigene Linienstile...": shown, not modal

#include <QDialog>

#include "mainwindow/dialog_binding.h"

#include "model/settings/line_styles_file.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace zk {

class TFSpinEdit;

class Tlinien_form : public QDialog {
public:
    explicit Tlinien_form(QWidget* parent = nullptr);

    QComboBox* namen = nullptr;  // the 20 names
    std::array<TFSpinEdit*, 6> abstand{};  // abstand1..abstand6: dash, gap, dash, gap, dash, gap
    QLabel* LinienVorschau = nullptr;  // the selected style's preview
    QPushButton* Umbenennen = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "&OK"
    QPushButton* BitBtn2 = nullptr;  // "A&bbrechen"
    QPushButton* BitBtn3 = nullptr;  // "&Hilfe"
    QPushButton* Button1 = nullptr;  // "als &Standard", hidden

    // User style 1..20 selected in `namen`.
    int selected_style() const;
    void namenChange();
    // A length field left or stepped: all six fields into the selected style.
    void abstandExit(TFSpinEdit* field);
    void UmbenennenClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void Button1Click();
    // The selected style's preview.
    void draw_preview();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The styles as they were when the window was shown: what Cancel puts back.
    UserLineStyles backup_;
    // The six lengths of the selected style: in when a style is chosen, out
    // when a field is left.
    std::array<float, 6> lengths_{};
    DialogBinding binding_{this};
};

extern Tlinien_form* linien_form;

// Draws the preview of the window (when it exists) and gives the main
// window's line-style lists the present pictures and names of the user styles.
void RenderLines();

void register_line_style_form();
void show_line_style_form();

}  // namespace zk
