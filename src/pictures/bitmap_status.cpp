/*
 * Shows a modal progress dialog while a long raster command runs and lets the user ask for it to
 * stop. RasterProgress marks the program busy, clears state.ops.abort_requested and starts the one
 * shared dialog; its step() moves the bar and calls the event hook. Confirming the question
 * interrupts nothing by itself: it sets the flag, and the command must heed the result of step()
 * or aborted(). Closing the dialog gives the main window back through closeEvent.
 */
#include "pictures/bitmap_status.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include "mainwindow/fenster.h"
#include "mainwindow/tool_dispatch.h"
#include "model/state/services.h"
#include "model/state/state.h"

namespace zk {

namespace {

TBitmapstatus* instance = nullptr;

constexpr std::array locked_menus = {"Datei1",       "Bearbeiten1", "Anzeige1", "Planteile1",
                                     "Ebenen1", "Symbole1",    "Bitmap1",  "Optionen1"};
constexpr std::array locked_bars = {"ToolBar1", "ToolBar3_Linien"};

}  // namespace

TBitmapstatus::TBitmapstatus(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName("Bitmapstatus");
    setWindowModality(Qt::ApplicationModal);
    // The height alone hides the question: Label1 at 80 and its buttons at 104 lie below 71 and
    // come into sight at 135.
    setFixedSize(303, running_height);
    anzeige = new QProgressBar(this);
    anzeige->setObjectName("anzeige");
    anzeige->setRange(0, 100);
    anzeige->setGeometry(8, 10, 289, 20);
    Label2 = new QLabel(QStringLiteral("Aktuelle Anzahl Vektoren:"), this);
    Label2->setObjectName("Label2");
    Label2->move(8, 40);
    Label2->hide();
    Label3 = new QLabel(this);
    Label3->setObjectName("Label3");
    Label3->setGeometry(150, 40, 80, 16);
    Label3->hide();
    // "A&bbrechen" stays within the running height, so that it can be reached.
    BitBtn1 = new QPushButton(QStringLiteral("A&bbrechen"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setGeometry(232, 40, 65, 21);
    Label1 = new QLabel(QStringLiteral("Soll die Funktion wirklich abgebrochen werden?"), this);
    Label1->setObjectName("Label1");
    Label1->move(8, 80);
    BitBtn2 = new QPushButton(QStringLiteral("&Ja"), this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setGeometry(8, 104, 65, 21);
    BitBtn3 = new QPushButton(QStringLiteral("&Nein"), this);
    BitBtn3->setObjectName("BitBtn3");
    BitBtn3->setGeometry(80, 104, 65, 21);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
}

void TBitmapstatus::start(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
    setFixedSize(303, running_height);
    BitBtn1->setEnabled(true);
    anzeige->setValue(0);
    lock_main_window(true);
    show();
    BitBtn1->setFocus();
}

// Disabling BitBtn1 also records that the question is open; reject() reads that, and BitBtn3Click
// undoes both the height and the disabling.
void TBitmapstatus::BitBtn1Click() {
    setFixedSize(303, asking_height);
    BitBtn1->setEnabled(false);
    BitBtn2->setDefault(true);
    BitBtn2->setFocus();
}

void TBitmapstatus::BitBtn2Click() {
    state.ops.abort_requested = 1;
    close();
}

void TBitmapstatus::BitBtn3Click() {
    setFixedSize(303, running_height);
    BitBtn1->setEnabled(true);
    BitBtn1->setFocus();
}

// While the question is open BitBtn1 is disabled, so a further Esc does nothing: it neither
// answers nor closes.
void TBitmapstatus::reject() {
    if (BitBtn1->isEnabled()) BitBtn1Click();
}

void TBitmapstatus::closeEvent(QCloseEvent* event) {
    set_surface_moves_resting(true);
    lock_main_window(false);
    Label2->hide();
    Label3->hide();
    // Closed, not rejected: the dialog's own close would ask again.
    QWidget::closeEvent(event);
}

void TBitmapstatus::lock_main_window(bool lock) {
    // start() on a window already locked, or a second close, stops here, so wartecursor is called
    // once per real change.
    if (lock == locked_) return;
    locked_ = lock;
    if (QWidget* w = parentWidget()) {
        for (const char* name : locked_menus)
            if (auto* m = w->findChild<QMenu*>(QString::fromUtf8(name))) m->menuAction()->setEnabled(!lock);
        for (const char* name : locked_bars)
            if (auto* b = w->findChild<QWidget*>(QString::fromUtf8(name))) b->setEnabled(!lock);
    }
    wartecursor(lock);
}

TBitmapstatus& bitmap_status() {
    if (!instance) instance = new TBitmapstatus(Fenster);
    return *instance;
}

void free_bitmap_status() {
    delete instance;
    instance = nullptr;
}

// The initializer saves the busy flag before the body sets it, so close() can put back the value
// of an enclosing operation.
RasterProgress::RasterProgress(const std::string& caption) : busy_before_(state.ops.operation_busy) {
    state.ops.operation_busy = 1;
    state.ops.abort_requested = 0;
    bitmap_status().start(caption);
}

RasterProgress::~RasterProgress() { close(); }

bool RasterProgress::step(double done, double total) {
    if (!open_) return false;
    if (total > 0) {
        // 1 of 3 gives 33; a done beyond total is held at 100.
        const int percent = int(std::clamp(std::lround(done / total * 100.0), 0L, 100L));
        // shown_ starts at -1, so even 0 percent passes once. Over 1000 equal steps the bar and
        // the hook run 101 times instead of 1000.
        if (percent != shown_) {
            shown_ = percent;
            bitmap_status().anzeige->setValue(percent);
            call_hook(services.process_events);
        }
    }
    return !aborted();
}

void RasterProgress::set_caption(const std::string& caption) {
    bitmap_status().setWindowTitle(QString::fromStdString(caption));
}

bool RasterProgress::aborted() const { return state.ops.abort_requested != 0; }

void RasterProgress::close() {
    if (!open_) return;
    // Cleared first, so a second call, such as the destructor's after an explicit close(), returns
    // at once.
    open_ = false;
    if (bitmap_status().isVisible()) bitmap_status().close();
    state.ops.operation_busy = busy_before_;
}

}  // namespace zk
