#pragma once
// The form of "Auswahl → &Gruppe...": the names of the groups the user can
// choose (offered_group_names), and the chosen one in
// edit_commands.chosen_group_name.
//
//   Tgruppenauswahl                 the form: ListBox1, "&OK", "A&bbrechen", "&Hilfe"
//   register_group_choice_dialog    its maker for the form factory ("gruppenauswahl")

#include <QDialog>

#include "mainwindow/dialog_binding.h"

class QListWidget;
class QPushButton;

namespace zk {

class Tgruppenauswahl : public QDialog {
public:
    explicit Tgruppenauswahl(QWidget* parent = nullptr);
    QListWidget* ListBox1;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    DialogBinding binding_{this};
};

void register_group_choice_dialog();

}  // namespace zk
