#include "macro/macro_dialogs.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "mainwindow/form_factory.h"
#include "mainwindow/spin_edit.h"
#include "model/settings.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/message.h"

namespace zk {

TDateneingabe* Dateneingabe = nullptr;

namespace {

QString q(const std::string& utf8) { return to_qstring(utf8); }

QColor qt_colour(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

void centre_on_screen(QWidget& w) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        w.move(screen->availableGeometry().center() - w.rect().center());
}

}  // namespace

// ---- the input window

TDateneingabe::TDateneingabe(QWidget* parent) : QDialog(parent) {
    setObjectName("Dateneingabe");
    setWindowTitle(QStringLiteral("Dateneingabe"));
    setModal(true);
    Frage = new QLabel(this);
    Frage->setObjectName("Frage");
    Frage->setWordWrap(true);
    Antwort = new QLineEdit(this);
    Antwort->setObjectName("Antwort");
    OK = new QPushButton(QStringLiteral("&OK"), this);
    OK->setObjectName("OK");
    OK->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frage);
    layout->addWidget(Antwort);
    layout->addWidget(OK, 0, Qt::AlignRight);
    resize(360, 120);
    binding_.text("Antwort", answer);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    // However the window closes, the answer is what the field holds.
    connect(this, &QDialog::finished, this, [this] { binding_.copy_out(); });
}

void TDateneingabe::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    binding_.copy_in();
    Antwort->setFocus();
}

std::string ask_text(const std::string& caption, const std::string& question) {
    if (!Dateneingabe) return {};
    Dateneingabe->setWindowTitle(q(caption));
    Dateneingabe->Frage->setText(q(question));
    Dateneingabe->answer.clear();
    Dateneingabe->exec();
    return Dateneingabe->answer;
}

void register_input_window() {
    register_startup_window("TDateneingabe", [](QWidget* parent) -> QWidget* {
        delete Dateneingabe;
        Dateneingabe = new TDateneingabe(parent);
        QObject::connect(Dateneingabe, &QObject::destroyed, [] { Dateneingabe = nullptr; });
        return Dateneingabe;
    });
}

// ---- the run-time dialog

namespace {

using Kind = MacroDialogControl::Kind;

// The widgets of one shown dialog by kind, in creation order.
struct DialogWidgets {
    std::vector<QRadioButton*> radios;
    std::vector<QLineEdit*> edits;
    std::vector<TFSpinEdit*> spins;
    std::vector<QCheckBox*> checks;
    std::vector<QComboBox*> combos;
};

MacroDialogResult collect(const DialogWidgets& w, int button) {
    MacroDialogResult r;
    r.button = button;
    for (size_t i = 0; i < w.radios.size(); ++i)
        if (w.radios[i]->isChecked()) r.radio_button = int(i) + 1;
    for (QLineEdit* e : w.edits) r.edits.push_back(from_qstring(e->text()));
    for (TFSpinEdit* s : w.spins) r.spin_edits.push_back(double(s->Value()));
    for (QCheckBox* c : w.checks) r.check_boxes.push_back(c->isChecked());
    for (QComboBox* c : w.combos) r.combo_boxes.push_back(c->currentIndex() + 1);
    return r;
}

QString widget_name(const MacroDialogControl& c) {
    static const char* const prefixes[] = {"Label", "Button", "Hilfebutton", "RadioButton", "CheckBox",
                                           "Edit",  "SpinEdit", "ComboBox", "Image"};
    return QString::fromLatin1(prefixes[size_t(c.kind)]) + QString::number(c.number);
}

}  // namespace

MacroDialogResult run_macro_dialog(const MacroDialog& d, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName("Makrodialog");
    dialog.setWindowTitle(q(d.caption));
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    const int width = std::clamp(d.width, 1, 4000), height = std::clamp(d.height, 1, 4000);
    dialog.setFixedSize(width, height);
    dialog.setAutoFillBackground(true);
    QPalette pal = dialog.palette();
    pal.setColor(QPalette::Window, qt_colour(d.colour));
    dialog.setPalette(pal);
    centre_on_screen(dialog);

    DialogWidgets w;
    MacroDialogResult result;
    const auto coloured = [](QWidget* widget, TColor colour) {
        widget->setAutoFillBackground(true);
        QPalette p = widget->palette();
        p.setColor(QPalette::Window, qt_colour(colour));
        widget->setPalette(p);
    };
    for (const MacroDialogControl& c : d.controls) {
        QWidget* widget = nullptr;
        switch (c.kind) {
            case Kind::label: {
                auto* l = new QLabel(q(c.text), &dialog);
                l->adjustSize();
                coloured(l, d.colour);
                widget = l;
                break;
            }
            case Kind::button: {
                auto* b = new QPushButton(q(c.text), &dialog);
                const int number = c.number;
                QObject::connect(b, &QPushButton::clicked, &dialog, [&dialog, &w, &result, number] {
                    result = collect(w, number);
                    dialog.accept();
                });
                widget = b;
                break;
            }
            case Kind::help_button: {
                auto* b = new QPushButton(q(c.text), &dialog);
                const std::string file = d.help_file;
                QObject::connect(b, &QPushButton::clicked, &dialog, [file] { open_macro_help_file(file); });
                widget = b;
                break;
            }
            case Kind::radio_button: {
                auto* r = new QRadioButton(q(c.text), &dialog);
                r->setChecked(c.checked);
                coloured(r, d.colour);
                w.radios.push_back(r);
                widget = r;
                break;
            }
            case Kind::check_box: {
                auto* x = new QCheckBox(q(c.text), &dialog);
                coloured(x, d.colour);
                w.checks.push_back(x);
                widget = x;
                break;
            }
            case Kind::edit: {
                auto* e = new QLineEdit(&dialog);
                e->setFixedWidth(std::clamp(c.width, 1, 4000));
                w.edits.push_back(e);
                widget = e;
                break;
            }
            case Kind::spin_edit: {
                auto* s = new TFSpinEdit(&dialog);
                s->setValue(float(c.value));
                s->MinValue = float(c.minimum);
                s->MaxValue = float(c.maximum);
                s->setFixedWidth(std::clamp(c.width, 1, 4000));
                w.spins.push_back(s);
                widget = s;
                break;
            }
            case Kind::combo_box: {
                auto* b = new QComboBox(&dialog);
                for (const std::string& entry : c.entries) b->addItem(q(entry));
                if (b->count() > 0) b->setCurrentIndex(0);
                b->setFixedWidth(std::clamp(c.width, 1, 4000));
                w.combos.push_back(b);
                widget = b;
                break;
            }
            case Kind::image: {
                auto* l = new QLabel(&dialog);
                l->setPixmap(QPixmap(q(c.text)));
                l->setScaledContents(c.stretch);
                l->setFixedSize(std::clamp(c.width, 1, 4000), std::clamp(c.height, 1, 4000));
                widget = l;
                break;
            }
        }
        widget->setObjectName(widget_name(c));
        widget->move(c.left, c.top);
        if (c.kind != Kind::edit && c.kind != Kind::spin_edit && c.kind != Kind::combo_box && c.kind != Kind::image)
            widget->adjustSize();
    }
    dialog.exec();
    return result;
}

// ---- the help button's file

namespace {

// What a help file may be: pages, texts, PDF files and pictures.
bool is_document(const QFileInfo& f) {
    static const QStringList types = {"htm", "html", "txt", "pdf", "rtf", "png", "jpg", "jpeg", "gif", "bmp", "svg"};
    return types.contains(f.suffix().toLower());
}

}  // namespace

void open_macro_help_file(const std::string& name) {
    const QString folder = QFileInfo(q(settings.paths.macro_folder)).canonicalFilePath();
    const QFileInfo file(QDir(folder).filePath(q(name)));
    const QString path = file.canonicalFilePath();
    const bool inside = !folder.isEmpty() && !path.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
    if (!file.isFile() || !inside || !is_document(file)) {
        show_message("Die Hilfedatei \"" + name +
                         "\" wird nicht geöffnet: nur vorhandene Dokumente (Seiten, Texte, PDF-Dateien, Bilder) im "
                         "Makroordner können angezeigt werden.",
                     MessageKind::Warning, MessageButtons::Ok);
        return;
    }
    if (show_message("Soll die Hilfedatei \"" + from_qstring(path) + "\" des Makros geöffnet werden?",
                     MessageKind::Confirmation, MessageButtons::YesNo) != MessageResult::Yes)
        return;
    open_with_desktop(from_qstring(path));
}

}  // namespace zk
