/*
 * Edits the user line styles in place. Choosing a name loads that style's six lengths into the
 * fields through the binding; leaving or stepping a field writes them back to the shared
 * line-style table and refreshes the previews and the drawing. The table is the working state,
 * while the window holds the lengths on display and a backup taken when it is shown. Confirming
 * writes the table to the file, and cancelling puts the backup into the table. Renaming borrows
 * the hatch tool's name window.
 */
#include "tools/styles/line_style_form.h"

#include <cmath>

#include <QShowEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "mainwindow/property_bars.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/window_calls.h"
#include "model/settings/line_styles.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "tools/styles/hatch_dialog.h"
#include "tools/styles/style_window_buttons.h"

namespace zk {

Tlinien_form* linien_form = nullptr;

namespace {

constexpr int preview_width = 257;
constexpr int preview_height = 25;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The six fields into user style s: each rounded (halves to even), the total
// their sum, six lengths in use.
void store_lengths(int s, const std::array<double, 6>& values) {
    // The styles are read and set as a whole set, so the current set is fetched first and one
    // entry changed; the other styles and this style's name go back as they were.
    UserLineStyles styles = current_user_line_styles();
    styles[size_t(s)].lengths = values;
    set_user_line_styles(styles);
}

void lists_and_surface_changed() {
    RenderLines();
    redraw_main_window();
}

}  // namespace

Tlinien_form::Tlinien_form(QWidget* parent) : QDialog(parent) {
    setObjectName("linien_form");
    setWindowTitle(q("Eigene Linienstile"));
    setModal(false);

    namen = new QComboBox(this);
    namen->setObjectName("namen");
    namen->setMinimumWidth(200);
    Umbenennen = new QPushButton(q("Umbenennen"), this);
    Umbenennen->setObjectName("Umbenennen");
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(q("Linienstil:"), this));
    top->addWidget(namen, 1);
    top->addWidget(Umbenennen);

    auto* grid = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        auto* f = new TFSpinEdit(this);
        f->setObjectName(QString("abstand%1").arg(i + 1));
        f->MinValue = 0;
        f->MaxValue = 100;
        f->Increment = 1;
        f->Precision = 1;
        // Leaving a field and clicking its arrows take the same path, so a stepped value reaches
        // the table while the field still has the focus.
        f->OnExit = [this, f] { abstandExit(f); };
        f->OnUpDownClick = [this, f] { abstandExit(f); };
        abstand[size_t(i)] = f;
        static const char* const names[6] = {"abstand1", "abstand2", "abstand3", "abstand4", "abstand5", "abstand6"};
        binding_.spin_edit(names[i], lengths_[size_t(i)]);
        // Pairs run across, pen down above pen up: i = 3 gives pair 1, so its label goes to row 1,
        // column 2 and its field to column 3.
        const int pair = i / 2;
        grid->addWidget(new QLabel(q(i % 2 == 0 ? "Stift unten:" : "Stift oben:"), this), i % 2, pair * 2);
        grid->addWidget(f, i % 2, pair * 2 + 1);
    }

    LinienVorschau = new QLabel(this);
    LinienVorschau->setObjectName("LinienVorschau");
    LinienVorschau->setFixedSize(preview_width, preview_height);

    const StyleWindowButtons row = make_style_window_buttons(this);
    BitBtn1 = row.ok;
    BitBtn2 = row.cancel;
    BitBtn3 = row.help;
    Button1 = row.as_standard;
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, Button1}) buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addWidget(LinienVorschau);
    layout->addLayout(buttons);

    // The activated signal comes from a user's choice, not from setCurrentIndex, so code that
    // selects a style itself has to call namenChange as well.
    connect(namen, &QComboBox::activated, this, [this](int) { namenChange(); });
    connect(Umbenennen, &QPushButton::clicked, this, [this] { UmbenennenClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [] { show_help_topic(541); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// Shown: the names refilled, the backup taken, the first style selected. The
// backup is taken only here, not when the window comes back to the front
// after the name window: Cancel then still undoes every change of the visit.
void Tlinien_form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    BitBtn1->setFocus();
    namen->clear();
    for (int s = 1; s <= user_line_style_count; ++s)
        namen->addItem(to_qstring(line_styles.user_line_style_names[size_t(s)]));
    backup_ = current_user_line_styles();
    namen->setCurrentIndex(0);
    namenChange();
}

// An empty list has index -1, which gives 0 and is clamped to style 1, so a preview can be drawn
// before the names are filled in.
int Tlinien_form::selected_style() const { return std::clamp(namen->currentIndex() + 1, 1, user_line_style_count); }

void Tlinien_form::namenChange() {
    // User style s sits at table entry s + 11: style 1 at 12, style 20 at 31.
    const TLineStyleEntry& e = line_styles.line_style_table[size_t(selected_style() + 11)];
    for (size_t i = 0; i < 6; ++i) lengths_[i] = float(e.lengths[i]);
    binding_.copy_in();
    draw_preview();
}

void Tlinien_form::abstandExit(TFSpinEdit* field) {
    // The range check runs before copy_out, so the binding reads the field after it has been
    // checked against 0 to 100.
    check_spin_number(field, 0, 100);
    binding_.copy_out();
    std::array<double, 6> values{};
    for (size_t i = 0; i < 6; ++i) values[i] = lengths_[i];
    store_lengths(selected_style(), values);
    lists_and_surface_changed();
}

void Tlinien_form::UmbenennenClick() {
    if (!schraffur_name) return;
    const int s = selected_style();
    // The name window is shared with the hatch tool. Its title and label are kept here and put
    // back after exec, whether the rename was confirmed, refused or cancelled.
    const QString caption = schraffur_name->windowTitle();
    const QString label = schraffur_name->Label1->text();
    schraffur_name->setWindowTitle(q("Linienstil-Namen ändern"));
    schraffur_name->Label1->setText(q("Name für Linienstil:"));
    schraffur_name->name = line_styles.user_line_style_names[size_t(s)];
    const int result = schraffur_name->exec();
    if (result == QDialog::Accepted) {
        const std::string name = schraffur_name->name;
        UserLineStyles styles = current_user_line_styles();
        // A name that is empty, held twice or not holdable by the file would
        // move the later styles one place at the next start: refused.
        if (const std::string fault = line_style_name_fault(styles, s, name); !fault.empty()) {
            show_message(fault, MessageKind::Warning, MessageButtons::Ok);
        } else {
            styles[size_t(s)].name = name;
            set_user_line_styles(styles);
            // List items count from 0 and styles from 1, so style s is item s - 1.
            namen->setItemText(s - 1, to_qstring(name));
            namen->setCurrentIndex(s - 1);
        }
    }
    schraffur_name->setWindowTitle(caption);
    schraffur_name->Label1->setText(label);
    lists_and_surface_changed();
}

void Tlinien_form::BitBtn1Click() {
    // Confirming with the keyboard can leave the focus in a field whose exit handler has not run;
    // its value is stored first, or the file would miss it.
    for (TFSpinEdit* f : abstand)
        if (f->hasFocus()) abstandExit(f);
    Button1Click();
    accept();
}

void Tlinien_form::Button1Click() { write_line_styles_file(current_user_line_styles()); }

void Tlinien_form::BitBtn2Click() {
    set_user_line_styles(backup_);
    lists_and_surface_changed();
    reject();
}

void Tlinien_form::draw_preview() {
    QImage image = line_style_image(selected_style() + 11, preview_width, preview_height);
    {
        // The inner block ends the painter before the image is turned into a pixmap. The outline
        // of drawRect reaches one pixel past the given size, hence the - 1: a width of 256 covers
        // columns 0 to 256.
        QPainter p(&image);
        p.setPen(Qt::black);
        p.drawRect(0, 0, preview_width - 1, preview_height - 1);
    }
    LinienVorschau->setPixmap(QPixmap::fromImage(image));
}

void RenderLines() {
    if (linien_form) linien_form->draw_preview();
    refresh_line_style_lists();
}

void register_line_style_form() {
    register_startup_window("Tlinien_form", [](QWidget* parent) -> QWidget* {
        // The old window goes first: its destroyed handler clears linien_form, which would wipe
        // the new pointer if the deletion came after the assignment.
        delete linien_form;
        linien_form = new Tlinien_form(parent);
        QObject::connect(linien_form, &QObject::destroyed, [] { linien_form = nullptr; });
        RenderLines();
        return linien_form;
    });
}

void show_line_style_form() {
    if (!linien_form) return;
    // On a window that is already visible, show sends no new show event, so the backup of the
    // running visit stays and the window just comes to the front.
    linien_form->show();
    linien_form->raise();
    linien_form->activateWindow();
}

}  // namespace zk
