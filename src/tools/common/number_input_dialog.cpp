/*
 * Asks for one number in a modal dialog and hands it back through the shared record number_input.
 * The bounds in number_input and the prompt, unit and preset text in fields have to be set before
 * run, since showing the dialog copies them into the controls. OK normalises the text against the
 * bounds and converts it; every other way out leaves 0 as the result.
 */
#include "tools/common/number_input_dialog.h"

#include <cmath>
#include <string>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "mainwindow/form_factory.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "model/geometry/expression.h"
#include "model/state/state.h"
#include "platform/codepage.h"

namespace zk {

NumberInputState number_input;
TEingabefenster* Eingabefenster = nullptr;

namespace {

// Accepts a decimal comma or point: "2,5" gives 2.5. Text without a leading number, a value too
// large for a double, and infinities or NaN all give 0.
double text_to_number(std::string text) {
    for (char& c : text)
        if (c == ',') c = '.';
    try {
        size_t used = 0;
        const double v = std::stod(text, &used);
        return std::isfinite(v) ? v : 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace

TEingabefenster::TEingabefenster(QWidget* parent) : QDialog(parent) {
    setObjectName("Eingabefenster");
    setModal(true);
    QFont f(QStringLiteral("MS Sans Serif"));
    setFont(f);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setFixedSize(265, 33);
    edit1 = new TFSpinEdit(this);
    edit1->setObjectName("edit1");
    edit1->Increment = 0.5f;
    edit1->Precision = 3;
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("A&bbrechen"), this);
    BitBtn2->setObjectName("BitBtn2");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    auto* row = new QHBoxLayout;
    row->addWidget(edit1);
    row->addWidget(Label2);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    resize(280, 112);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    binding_.label("Label1", fields.prompt).label("Label2", fields.unit).text("edit1", fields.text);
}

void TEingabefenster::FormShow() {
    toolboxcursor();
    // The field shows whole bounds, halves to even.
    edit1_min = std::nearbyint(number_input.number_input_min);
    // Bounds of 0.5 and 2.5 become 0 and 2 here; Button1Click still works with the unrounded ones.
    edit1_max = std::nearbyint(number_input.number_input_max);
    edit1->MinValue = float(edit1_min);
    edit1->MaxValue = float(edit1_max);
    edit1->setFocus();
    edit1->selectAll();
}

// The normalised text goes back into the field before it is converted, so the field and the result
// agree. The value must be set before accept, because done keeps it only for an accepted dialog.
void TEingabefenster::Button1Click() {
    binding_.copy_out();
    fields.text = normalise_number_text(fields.text, number_input.number_input_min, number_input.number_input_max);
    binding_.copy_in();
    number_input.number_input_value = text_to_number(fields.text);
    accept();
}

void TEingabefenster::BitBtn2Click() {
    number_input.number_input_value = 0;
    reject();
}

// The result of exec is not passed on: a typed 0 and a cancel both return 0.
double TEingabefenster::run() {
    exec();
    return number_input.number_input_value;
}

void TEingabefenster::showEvent(QShowEvent* event) {
    binding_.copy_in();
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

void TEingabefenster::done(int result) {
    // Esc and the close box end as a cancel: the caller must not act on a
    // value left over from its preset.
    if (result != QDialog::Accepted) number_input.number_input_value = 0;
    // Set on OK and cancel alike, and before QDialog::done, so it is in place when exec returns.
    state.tool.dialog_just_closed = 1;
    QDialog::done(result);
}

void TEingabefenster::closeEvent(QCloseEvent* event) {
    number_input.number_input_value = 0;
    QDialog::closeEvent(event);
}

void register_number_input_dialog() {
    register_startup_window("TEingabefenster", [](QWidget* parent) -> QWidget* {
        // The old instance goes first, so that its destroyed handler cannot clear the pointer to
        // the new one.
        delete Eingabefenster;
        Eingabefenster = new TEingabefenster(parent);
        QObject::connect(Eingabefenster, &QObject::destroyed, [] { Eingabefenster = nullptr; });
        return Eingabefenster;
    });
}

}  // namespace zk
