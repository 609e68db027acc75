/*
 * Lets the user pick one group by name from a modal list and leaves the result in
 * edit_commands.chosen_group_name. Showing the form fills the list and then copies the kept name
 * in. OK copies the highlighted line out before accepting, while reject() empties the name, so an
 * empty result means that no group was chosen.
 */
#include "selection/group_choice_dialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "mainwindow/tool_dispatch.h"
#include "model/selection/selection.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "selection/edit_command_state.h"

namespace zk {

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    // Without auto-default, a focused button does not take over the default role, so Enter stays
    // with "&OK".
    b->setAutoDefault(false);
    return b;
}

}  // namespace

Tgruppenauswahl::Tgruppenauswahl(QWidget* parent) : QDialog(parent) {
    setObjectName("gruppenauswahl");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    layout->addWidget(ListBox1);
    auto* row = new QHBoxLayout;
    BitBtn1 = button(this, "BitBtn1", "&OK");
    BitBtn1->setDefault(true);
    BitBtn2 = button(this, "BitBtn2", "A&bbrechen");
    BitBtn3 = button(this, "BitBtn3", "&Hilfe");
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    row->addWidget(BitBtn3);
    layout->addLayout(row);
    // OK keeps the previous name when no line is highlighted.
    binding_.list_text("ListBox1", edit_commands.chosen_group_name);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        binding_.copy_out();
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, [] { show_help_topic(513); });
    // finished follows both accept() and reject(), so this runs however the form is closed.
    connect(this, &QDialog::finished, this, [] { set_surface_moves_resting(true); });
}

// "A&bbrechen", Esc and the window's close choose no group.
void Tgruppenauswahl::reject() {
    // Cleared before the base call, which ends the dialog; whoever reads the name afterwards
    // already finds it empty.
    edit_commands.chosen_group_name.clear();
    QDialog::reject();
}

void Tgruppenauswahl::showEvent(QShowEvent* event) {
    // Refilled on each show, so the lines follow the groups offered at that moment and do not
    // double. The lines must be in place before copy_in sets the list from the kept name.
    ListBox1->clear();
    for (const std::string& name : offered_group_names()) ListBox1->addItem(to_qstring(name));
    binding_.copy_in();
    QDialog::showEvent(event);
}

void register_group_choice_dialog() {
    register_dialog_factory("gruppenauswahl", [](QWidget* parent) { return new Tgruppenauswahl(parent); });
}

}  // namespace zk
