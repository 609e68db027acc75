/*
 * Asks in a modal dialog where to look for duplicate lines or circles, then runs the search.
 * run_duplicate_search makes the single TDuplikate on first use, sets its captions for the command
 * called and blocks in exec(). showEvent clears duplicate_search_confirmed and loads the radio
 * buttons from scope_; the "&OK" handler stores the choice back, sets the flag and closes. The
 * flag then decides whether the search gets the scope.
 */
#include "selection/duplicate_removal_dialog.h"

#include <algorithm>

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "mainwindow/fenster.h"
#include "mainwindow/help.h"
#include "model/edits/duplicate_search.h"

namespace zk {

TDuplikate* Duplikate = nullptr;
uint8_t duplicate_search_confirmed = 0;

namespace {
QString q(const char* utf8) { return QString::fromUtf8(utf8); }
}  // namespace

TDuplikate::TDuplikate(QWidget* parent) : QDialog(parent) {
    setObjectName("Duplikate");
    auto* v = new QVBoxLayout(this);
    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName("RadioGroup1");
    auto* rv = new QVBoxLayout(RadioGroup1);
    items = new QButtonGroup(this);
    int i = 0;
    for (const char* caption : {"in der gesamten Zeichnung", "in der aktuellen Ebene", "in der aktuellen Unterebene"}) {
        auto* r = new QRadioButton(q(caption), RadioGroup1);
        r->setObjectName(QString("RadioGroup1Item%1").arg(i));
        items->addButton(r, i++);
        rv->addWidget(r);
    }
    v->addWidget(RadioGroup1);
    auto* h = new QHBoxLayout;
    BitBtn1 = new QPushButton(q("&OK"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(q("A&bbrechen"), this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn3 = new QPushButton(q("&Hilfe"), this);
    BitBtn3->setObjectName("BitBtn3");
    h->addWidget(BitBtn1);
    h->addWidget(BitBtn2);
    h->addWidget(BitBtn3);
    v->addLayout(h);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        binding_.copy_out();
        // With no button checked a negative index becomes 0, the whole drawing. Without this the
        // cast to uint8_t in run_duplicate_search would turn -1 into 255.
        scope_ = std::max(0, scope_);
        duplicate_search_confirmed = 1;
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, [] { show_help_topic(10210); });
    // These names must match the object names given in the loop above, and their order must match
    // the scope numbers 0 to 2.
    binding_.radio_group({"RadioGroup1Item0", "RadioGroup1Item1", "RadioGroup1Item2"}, scope_);
}

void TDuplikate::showEvent(QShowEvent* event) {
    // Only an "&OK" of this showing counts.
    duplicate_search_confirmed = 0;
    binding_.copy_in();
    QDialog::showEvent(event);
}

void run_duplicate_search(bool circles) {
    if (!Duplikate && Fenster) {
        Duplikate = new TDuplikate(Fenster);
        // The dialog is a child of Fenster and dies with it. Clearing the pointer lets a later
        // call make a new dialog instead of using a deleted one.
        QObject::connect(Duplikate, &QObject::destroyed, [] { Duplikate = nullptr; });
    }
    if (!Duplikate) return;
    Duplikate->setWindowTitle(q(circles ? "Doppelte Kreise und Ellipsen löschen" : "Doppelte Linien löschen"));
    Duplikate->RadioGroup1->setTitle(q(circles ? "Doppelte Kreise und Ellipsen suchen" : "Doppelte Linien suchen"));
    duplicate_search_confirmed = 0;
    Duplikate->exec();
    if (duplicate_search_confirmed) {
        const uint8_t scope = uint8_t(Duplikate->scope());
        if (circles)
            find_duplicate_circles(scope);
        else
            find_duplicate_lines(scope);
    }
    if (Fenster)
        if (QWidget* label = Fenster->findChild<QWidget*>("Label16")) label->hide();
}

}  // namespace zk
