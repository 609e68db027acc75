#pragma once
// The named views of a drawing (views 1..12): what the user looked at, what
// was shown and which layers were visible and active, stored under a name in
// the tool window "Ansicht definieren" (`TProjektmanager`) and recalled from
// the menu "Ansicht auf&rufen" (Shift+F1 .. Shift+F12) or the row of view
// tabs above the surface (`ansichtencontrol`). They travel with the drawing.
//
//   store_named_view, recall_named_view   view n from / into the state in force
//   clear_named_views                     the names go (new, open, reset)
//   refresh_view_tabs                     tabs and menu items from the names
//   TProjektmanager                       the dialog: FormShow, setzeeditstatus, OKClick
//   install_named_views                   panel, tabs, menu rows and hooks

#include <array>

#include <QDialog>

#include "mainwindow/dialog_binding.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;

namespace zk {

class TFenster;

void store_named_view(int n);
void recall_named_view(int n);
void clear_named_views();
void refresh_view_tabs();
// The view tab bar (nullptr before the window built it).
QTabBar* view_tabs();

class TProjektmanager : public QDialog {
    Q_OBJECT
public:
    explicit TProjektmanager(QWidget* parent = nullptr);

    void FormShow();
    void setzeeditstatus();
    void OKClick();

    std::array<QRadioButton*, 13> radios{};  // RadioButton1 .. RadioButton12 at 1..12
    std::array<QLineEdit*, 13> edits{};      // Edit1 .. Edit12 at 1..12
    QPushButton* Button25 = nullptr;         // "&OK"
    QPushButton* Button26 = nullptr;         // "A&bbrechen"

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow_field(int n);
    // The view chosen to be stored: 0 .. 11 for views 1 .. 12.
    int chosen_ = 0;
    DialogBinding binding_{this};
};

extern TProjektmanager* Projektmanager;

void install_named_views(TFenster& window);
void uninstall_named_views();

}  // namespace zk
