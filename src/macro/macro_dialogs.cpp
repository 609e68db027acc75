/*
 * Runs the two modal windows through which a macro gets input from the user, and opens the help
 * document a macro dialog names. The input window is one shared instance behind a global pointer:
 * a registered factory makes it, and ask_text fills it, runs it and reads back the answer that its
 * binding copied from the field. The described dialog is built anew for each run. Its constructor
 * turns the description into widgets and binds them to member variables, a button click collects
 * those variables into a result, and run_macro_dialog returns a copy. Help files pass a check of
 * place and type, then a question to the user.
 */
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
#include "mainwindow/help_window.h"
#include "mainwindow/spin_edit.h"
#include "model/settings/settings.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/message.h"

namespace zk {

// Null until the registered factory has run and again once the window is destroyed, so users test
// it first. The pointer does not own the window.
TDateneingabe* Dateneingabe = nullptr;

namespace {

QString q(const std::string& utf8) { return to_qstring(utf8); }

// TColor keeps red in the lowest byte and blue in the third: 0xFF8000 gives red 0, green 128, blue
// 255.
QColor qt_colour(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Uses the widget's present size, so the size must be final before the call. With 1920 x 1040 free
// pixels at the origin, a 400 x 200 dialog goes to (959 - 199, 519 - 99) = (760, 420). Without a
// screen the position stays as it is.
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
    // The binding below is given this same name for the field, so the two strings must change
    // together.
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

// Fills the field when the program shows the window. A spontaneous event comes from the window
// system, for example on restoring a minimised window; copying in then would replace what the user
// has typed with the older value of answer.
void TDateneingabe::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    binding_.copy_in();
    Antwort->setFocus();
}

// The return value alone tells a confirmed answer from an abandoned one, since the text is handed
// back in both cases. Without the window the answer is empty and the result false.
bool ask_text(const std::string& caption, const std::string& question, std::string& answer) {
    answer.clear();
    if (!Dateneingabe) return false;
    Dateneingabe->setWindowTitle(q(caption));
    Dateneingabe->Frage->setText(q(question));
    // Cleared before exec, because the show event copies this member into the field and the
    // previous answer would appear there.
    Dateneingabe->answer.clear();
    const bool confirmed = Dateneingabe->exec() == QDialog::Accepted;
    // The handler of the finished signal has run by the time exec returns, so the member already
    // holds the field's text.
    answer = Dateneingabe->answer;
    return confirmed;
}

std::string ask_text(const std::string& caption, const std::string& question) {
    std::string answer;
    ask_text(caption, question, answer);
    return answer;
}

void register_input_window() {
    register_startup_window("TDateneingabe", [](QWidget* parent) -> QWidget* {
        // The old window goes first: its destroyed handler sets the pointer to null, which would
        // wipe out the new address if the deletion came after the assignment. Deleting a null
        // pointer does nothing.
        delete Dateneingabe;
        Dateneingabe = new TDateneingabe(parent);
        // A parent deletes its child windows; this keeps the pointer from dangling when that
        // happens, and ask_text then returns false.
        QObject::connect(Dateneingabe, &QObject::destroyed, [] { Dateneingabe = nullptr; });
        return Dateneingabe;
    });
}

// ---- the run-time dialog

namespace {

using Kind = MacroDialogControl::Kind;

// Builds the name under which a control is bound, such as "CheckBox2" for the check box numbered
// 2. The prefixes are indexed by the value of Kind, so their order must follow its enumerators.
QString widget_name(const MacroDialogControl& c) {
    static const char* const prefixes[] = {"Label", "Button", "Hilfebutton", "RadioButton", "CheckBox",
                                           "Edit",  "SpinEdit", "ComboBox", "Image"};
    return QString::fromLatin1(prefixes[size_t(c.kind)]) + QString::number(c.number);
}

}  // namespace

// Works in a fixed order: count the fields, size the variables, create and bind the widgets, copy
// the start values in, and set the number ranges last.
TMakrodialog::TMakrodialog(const MacroDialog& d, QWidget* parent) : QDialog(parent) {
    setObjectName("Makrodialog");
    setWindowTitle(q(d.caption));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The sizes come from the macro and are forced into 1 to 4000 pixels: 0 becomes 1 and 9000
    // becomes 4000.
    const int width = std::clamp(d.width, 1, 4000), height = std::clamp(d.height, 1, 4000);
    setFixedSize(width, height);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, qt_colour(d.colour));
    setPalette(pal);
    centre_on_screen(*this);

    // The variables first, at their final size: the binding keeps references.
    size_t edits = 0, spins = 0, checks = 0, combos = 0;
    for (const MacroDialogControl& c : d.controls) {
        edits += c.kind == Kind::edit;
        spins += c.kind == Kind::spin_edit;
        checks += c.kind == Kind::check_box;
        combos += c.kind == Kind::combo_box;
    }
    // After this the vectors must not grow or shrink, since a reallocation would leave the bound
    // references dangling. That is why the controls are counted in a pass of their own.
    edits_.assign(edits, std::string());
    spins_.assign(spins, 0.0f);
    checks_.assign(checks, 0);
    combos_.assign(combos, -1);
    std::vector<std::string> radio_names;
    // The start value shows as described; the range applies from then on.
    struct Range {
        TFSpinEdit* field;
        float minimum, maximum;
    };
    std::vector<Range> ranges;

    // A label, radio button or check box paints its own background only with auto fill on;
    // otherwise the dialog's colour would show through.
    const auto coloured = [](QWidget* widget, TColor colour) {
        widget->setAutoFillBackground(true);
        QPalette p = widget->palette();
        p.setColor(QPalette::Window, qt_colour(colour));
        widget->setPalette(p);
    };
    // Running positions within each kind. A case moves its counter on while creating the widget,
    // so the binding step below uses the counter minus 1: the second check box raises check to 2
    // and binds checks_[1].
    size_t edit = 0, spin = 0, check = 0, combo = 0;
    for (const MacroDialogControl& c : d.controls) {
        QWidget* widget = nullptr;
        const QString name = widget_name(c);
        switch (c.kind) {
            case Kind::label: {
                auto* l = new QLabel(q(c.text), this);
                l->adjustSize();
                coloured(l, c.colour);
                widget = l;
                break;
            }
            case Kind::button: {
                auto* b = new QPushButton(q(c.text), this);
                const int number = c.number;
                // The number is captured by value because the description need not outlive the
                // constructor. collect comes before accept so that the result is complete when
                // exec returns.
                connect(b, &QPushButton::clicked, this, [this, number] {
                    collect(number);
                    accept();
                });
                widget = b;
                break;
            }
            case Kind::help_button: {
                auto* b = new QPushButton(q(c.text), this);
                const std::string file = d.help_file;
                // Neither collects nor accepts, so the dialog stays open while the help is shown.
                connect(b, &QPushButton::clicked, this, [file] { open_macro_help_file(file); });
                widget = b;
                break;
            }
            case Kind::radio_button: {
                auto* r = new QRadioButton(q(c.text), this);
                coloured(r, c.colour);
                // Of several marked checked, the last stays checked (they exclude each other).
                if (c.checked) radio_ = int(radio_names.size());
                // Appended after radio_ took the list's size, which makes that size the 0-based
                // index of this button: the third radio button gets 2.
                radio_names.push_back(name.toStdString());
                widget = r;
                break;
            }
            case Kind::check_box: {
                auto* x = new QCheckBox(q(c.text), this);
                coloured(x, c.colour);
                ++check;
                widget = x;
                break;
            }
            case Kind::edit: {
                auto* e = new QLineEdit(this);
                e->setFixedWidth(std::clamp(c.width, 1, 4000));
                ++edit;
                widget = e;
                break;
            }
            case Kind::spin_edit: {
                auto* s = new TFSpinEdit(this);
                s->setFixedWidth(std::clamp(c.width, 1, 4000));
                spins_[spin++] = float(c.value);
                ranges.push_back({s, float(c.minimum), float(c.maximum)});
                widget = s;
                break;
            }
            case Kind::combo_box: {
                auto* b = new QComboBox(this);
                for (const std::string& entry : c.entries) b->addItem(q(entry));
                // The first entry starts selected; an empty list has no selection and keeps -1.
                combos_[combo++] = b->count() > 0 ? 0 : -1;
                b->setFixedWidth(std::clamp(c.width, 1, 4000));
                widget = b;
                break;
            }
            case Kind::image: {
                auto* l = new QLabel(this);
                l->setPixmap(QPixmap(q(c.text)));
                l->setScaledContents(c.stretch);
                l->setFixedSize(std::clamp(c.width, 1, 4000), std::clamp(c.height, 1, 4000));
                widget = l;
                break;
            }
        }
        widget->setObjectName(name);
        widget->move(c.left, c.top);
        // These four kinds keep the width set above; the others take the size their text needs.
        if (c.kind != Kind::edit && c.kind != Kind::spin_edit && c.kind != Kind::combo_box && c.kind != Kind::image)
            widget->adjustSize();
        const std::string n = name.toStdString();
        switch (c.kind) {
            case Kind::check_box: binding_.check(n.c_str(), checks_[check - 1]); break;
            case Kind::edit: binding_.text(n.c_str(), edits_[edit - 1]); break;
            case Kind::spin_edit: binding_.spin_edit(n.c_str(), spins_[spin - 1]); break;
            case Kind::combo_box: binding_.combo_index(n.c_str(), combos_[combo - 1]); break;
            default: break;
        }
    }
    // The radio buttons of the dialog form one group with one shared index, so they are bound
    // once, after their names are known.
    if (!radio_names.empty()) binding_.radio_group(radio_names, radio_);
    binding_.copy_in();
    // Limits follow the copying in: a field described with value 50 and range 0 to 10 gets its 50
    // before the limits exist.
    for (const Range& r : ranges) {
        r.field->MinValue = r.minimum;
        r.field->MaxValue = r.maximum;
    }
}

// Reads the widgets into the variables and rebuilds the result from nothing. Indices become
// 1-based with 0 for none, so radio_ = -1 gives 0 and the first button gives 1. Values stand in
// the order in which the controls of their kind were described.
void TMakrodialog::collect(int button) {
    binding_.copy_out();
    result = MacroDialogResult{};
    result.button = button;
    result.radio_button = radio_ + 1;
    result.edits = edits_;
    for (float v : spins_) result.spin_edits.push_back(double(v));
    for (uint8_t c : checks_) result.check_boxes.push_back(c != 0);
    for (int i : combos_) result.combo_boxes.push_back(i + 1);
}

MacroDialogResult run_macro_dialog(const MacroDialog& d, QWidget* parent) {
    TMakrodialog dialog(d, parent);
    const bool by_button = dialog.exec() == QDialog::Accepted;
    // Copied out because the dialog lives on this function's stack. If no button collected
    // anything, this is the default result, and closed is what marks it.
    MacroDialogResult result = dialog.result;
    result.closed = !by_button;
    return result;
}

// ---- the help button's file

namespace {

// What a help file may be: pages, texts, PDF files and pictures.
bool is_document(const QFileInfo& f) {
    static const QStringList types = {"htm", "html", "txt", "pdf", "rtf", "png", "jpg", "jpeg", "gif", "bmp", "svg"};
    // The suffix is the part after the last dot, compared in lower case: "Info.HTM" passes, and
    // "page.html.zip" counts as zip and fails.
    return types.contains(f.suffix().toLower());
}

bool shows_in_help_window(const QFileInfo& f) { return f.suffix().toLower() != "pdf" && f.suffix().toLower() != "rtf"; }

}  // namespace

// Settles where the file really lies before asking anything. Refusal, a "no" from the user and a
// failed start each end the call without an error to the caller.
void open_macro_help_file(const std::string& name) {
    const QString folder = QFileInfo(q(macro_files_folder())).canonicalFilePath();
    const QFileInfo file(QDir(folder).filePath(q(name)));
    // The canonical path has links and ".." resolved and is empty for a file that does not exist,
    // so the comparison below works on real locations.
    const QString path = file.canonicalFilePath();
    // The added slash keeps a sibling folder out: "/m/makros2/a.txt" starts with "/m/makros" but
    // not with "/m/makros/". An absolute name replaces the folder in filePath and must pass the
    // same test.
    const bool inside = !folder.isEmpty() && !path.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
    if (!file.isFile() || !inside || !is_document(file)) {
        show_message("Die Hilfedatei \"" + name +
                         "\" wird nicht geöffnet: nur vorhandene Dokumente (Seiten, Texte, PDF-Dateien, Bilder) im "
                         "Makroordner können angezeigt werden.",
                     MessageKind::Warning, MessageButtons::Ok);
        return;
    }
    // The question shows the resolved path, so the user sees the real location instead of the name
    // the macro gave.
    if (show_message("Soll die Hilfedatei \"" + from_qstring(path) + "\" des Makros geöffnet werden?",
                     MessageKind::Confirmation, MessageButtons::YesNo) != MessageResult::Yes)
        return;
    // Pages, texts and pictures show in the program's help window; links in
    // them are followed inside the macro folder. PDF and RTF need a desktop
    // program.
    if (shows_in_help_window(file)) {
        show_help_page(from_qstring(path), from_qstring(folder), from_qstring(path));
        return;
    }
    if (!open_with_desktop(from_qstring(path)))
        show_message("Die Hilfedatei \"" + from_qstring(path) +
                         "\" kann nicht geöffnet werden: kein Programm zum Öffnen gefunden.",
                     MessageKind::Error);
}

}  // namespace zk
