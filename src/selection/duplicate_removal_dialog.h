#pragma once
// The scope dialog of the searches for duplicate lines and for duplicate
// arcs, circles and ellipses: where to search. The choice stays for the next
// search; only "&OK" lets the search run.
//
//   TDuplikate, Duplikate           the dialog and its one instance
//   duplicate_search_confirmed      1 after "&OK", 0 after any other way of closing
//   run_duplicate_search            the two menu commands

#include <cstdint>

#include <QDialog>

#include "mainwindow/dialog_binding.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace zk {

class TDuplikate : public QDialog {
public:
    explicit TDuplikate(QWidget* parent = nullptr);
    QGroupBox* RadioGroup1;
    QButtonGroup* items;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;
    // 0 drawing, 1 current layer, 2 current sub-layer: the choice of the
    // last "&OK", shown again next time.
    int scope() const { return scope_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    int scope_ = 0;
    DialogBinding binding_{this};
};

extern TDuplikate* Duplikate;
extern uint8_t duplicate_search_confirmed;

// circles: "D&oppelten Kreise && Ellipsen..." instead of "&Doppelten Linien...".
void run_duplicate_search(bool circles);

}  // namespace zk
