/*
 * Asks how an interrupted load should go on and returns the answer as a LoadAbortChoice. With a
 * display, ask_load_abort runs the modal dialog, whose answer buttons store their choice and close
 * it. Headless, it takes answers from a queue that script_load_abort_answers has to fill
 * beforehand.
 */
#include "mainwindow/load_abort_dialog.h"

#include <deque>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainwindow/help.h"
#include "platform/message.h"

namespace zk {

namespace {
std::deque<LoadAbortChoice> scripted;
QString q(const char* utf8) { return QString::fromUtf8(utf8); }
}  // namespace

TLadenabbruch::TLadenabbruch(QWidget* parent) : QDialog(parent) {
    setObjectName("Ladenabbruch");
    setWindowTitle(q("Zeichnung öffnen abbrechen?"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(q("Das Laden wurde unterbrochen."), this));
    column->addWidget(new QLabel(q("Wie wollen Sie fortfahren?"), this));
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    // The click handler runs long after this helper has returned, so it captures the answer by
    // value.
    const auto button = [this, row](const char* name, const char* caption, LoadAbortChoice answer) {
        auto* b = new QPushButton(q(caption), this);
        b->setObjectName(name);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, answer] {
            // Stored before accept() ends exec(). Closing the dialog without an answer button
            // leaves choice at continue_loading, so nothing read is discarded by accident.
            choice = answer;
            accept();
        });
        return b;
    };
    button("Button1", "Alles Folgende verwerfen", LoadAbortChoice::discard_rest);
    button("Button2", "Alles verwerfen", LoadAbortChoice::discard_all);
    button("Button3", "Weiterladen", LoadAbortChoice::continue_loading)->setDefault(true);
    auto* help = new QPushButton(q("&Hilfe"), this);
    help->setObjectName("Button4");
    row->addWidget(help);
    // Does not call accept(), so the question stays open behind the help.
    connect(help, &QPushButton::clicked, this, [] { show_help_topic(25600); });
}

LoadAbortChoice ask_load_abort() {
    if (message_headless()) {
        if (scripted.empty()) return LoadAbortChoice::continue_loading;
        const LoadAbortChoice answer = scripted.front();
        scripted.pop_front();
        return answer;
    }
    TLadenabbruch dialog(QApplication::activeWindow());
    dialog.exec();
    return dialog.choice;
}

// Replaces answers still left from an earlier script instead of queuing behind them.
void script_load_abort_answers(std::vector<LoadAbortChoice> answers) { scripted.assign(answers.begin(), answers.end()); }

}  // namespace zk
