/*
 * Lets the user edit macro source, compiles it and hands the program to the shared macro runner,
 * then shows the result when the runner calls back. The editor's text goes through compile() into
 * a MacroProgram, which fills the program list and is then saved or started; a program file can be
 * run instead of the text. The constructor installs two callbacks in the runner: one brings the
 * end of a run to run_ended(), the other hides the visible window when a point is requested. State
 * set before the start, such as hidden_for_run_ and the run options, decides what run_ended()
 * restores.
 */
#include "macro/macro_editor.h"

#include <chrono>
#include <cstdio>
#include <functional>

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "files/drawing_writer.h"
#include "macro/macro_runner.h"
#include "mainwindow/context_menus.h"
#include "mainwindow/fenster.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "model/settings/settings.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/message.h"

namespace zk {

// Null until the factory in register_macro_editor() has run, and null again once the window is
// destroyed, so users of the pointer must check it.
TMakroeditor* Makroeditor = nullptr;
// Outlives any single window. An empty macro_file_to_run means that the editor's own text is run;
// Programmbackup holds the list entries that run_ended() puts back after a run from a file.
MacroEditorState macro_editor;

namespace {

// Captions such as "Öffnen" are UTF-8 in the source, so they must be decoded as UTF-8 to keep
// their umlauts.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The grids show as many rows as the debug view always had.
constexpr int grid_rows = 500;

// Seconds with at most two decimals, then " s".
QString seconds_text(double seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", seconds);
    QString s = QString::fromLatin1(buffer);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    // The zeros are stripped first and stop at the point, so 10.00 becomes "10." and then "10";
    // the zero before the point is never reached.
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s + QStringLiteral(" s");
}

// The line a long check or compile has reached, in the status panel: the
// text follows every line, the panel is painted a few times a second.
class LineProgress {
public:
    // The panel is held by reference and must outlive this object; the caption is put unchanged
    // before the number, so it brings its own trailing space.
    LineProgress(QLabel& panel, const char* caption) : panel_(panel), caption_(QString::fromUtf8(caption)) {}
    void operator()(int line) {
        panel_.setText(caption_ + QString::number(line));
        const auto now = std::chrono::steady_clock::now();
        // The gap is measured from the last paint, not from the last call. After a paint at 0 ms,
        // calls every 30 ms are skipped at 30, 60 and 90 and paint at 120.
        if (now - painted_ < std::chrono::milliseconds(100)) return;
        painted_ = now;
        // repaint() draws at once. setText() alone only schedules a paint, which would wait for
        // the event loop while the long loop is still running.
        panel_.repaint();
    }

private:
    QLabel& panel_;
    const QString caption_;
    std::chrono::steady_clock::time_point painted_{};
};

QToolButton* text_button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QToolButton(parent);
    b->setObjectName(q(name));
    b->setText(q(caption));
    b->setToolTip(q(caption));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

QTableWidget* grid(QWidget* parent, const char* name, int columns) {
    auto* g = new QTableWidget(0, columns, parent);
    g->setObjectName(q(name));
    g->horizontalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(18);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Suggested folder for the file dialogs: the one last used for a macro, or the program's own
// folder while none is set.
std::string start_folder() {
    return settings.paths.macro_folder.empty() ? program_folder() : settings.paths.macro_folder;
}

std::string folder_of(const std::string& path) { return from_qstring(QFileInfo(to_qstring(path)).absolutePath()); }

}  // namespace

// ---- colouring

void MacroHighlighter::highlightBlock(const QString& text) {
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat blue;
    blue.setForeground(QColor(0, 0, 255));
    QTextCharFormat silver;
    silver.setForeground(QColor(192, 192, 192));
    for (const MacroSpan& s : tokenise_macro_line(text).spans) {
        switch (s.kind) {
            case MacroSpanKind::keyword:
            case MacroSpanKind::literal_paren: setFormat(s.start, s.length, bold); break;
            case MacroSpanKind::literal_text: setFormat(s.start, s.length, blue); break;
            case MacroSpanKind::comment: setFormat(s.start, s.length, silver); break;
        }
    }
}

// ---- the window

TMakroeditor::TMakroeditor(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("Makroeditor");
    setWindowTitle(QStringLiteral("Makroeditor"));
    // While this window is visible it blocks input to the program's other windows. That is why it
    // has to be hidden before the user can click into the drawing.
    setWindowModality(Qt::ApplicationModal);
    resize(820, 600);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto* bar = new QHBoxLayout;
    NeuButton = text_button(this, "NeuButton", "Neu");
    OeffnenButton = text_button(this, "OeffnenButton", "Öffnen");
    SpeichernButton = text_button(this, "SpeichernButton", "Speichern");
    AusschneidenButton = text_button(this, "AusschneidenButton", "Ausschneiden");
    KopierenButton = text_button(this, "KopierenButton", "Kopieren");
    EinfuegenButton = text_button(this, "EinfuegenButton", "Einfügen");
    Button1 = text_button(this, "Button1", "Makro ausführen");
    for (QToolButton* b : {NeuButton, OeffnenButton, SpeichernButton, AusschneidenButton, KopierenButton,
                           EinfuegenButton, Button1})
        bar->addWidget(b);
    AusschneidenButton->setEnabled(false);
    KopierenButton->setEnabled(false);
    EinfuegenButton->setEnabled(false);
    CheckBox2 = new QCheckBox(QStringLiteral("Quelltextprüfung"), this);
    CheckBox2->setObjectName("CheckBox2");
    CheckBox2->setChecked(true);
    CheckBox1 = new QCheckBox(QStringLiteral("Debugmodus"), this);
    CheckBox1->setObjectName("CheckBox1");
    bar->addSpacing(12);
    bar->addWidget(CheckBox2);
    bar->addWidget(CheckBox1);
    bar->addStretch(1);
    auto* version = new QLabel(QStringLiteral("ZM+ Version 5.0   "), this);
    version->setObjectName("Label2");
    bar->addWidget(version);
    layout->addLayout(bar);

    auto* split = new QSplitter(Qt::Horizontal, this);
    Quelltext = new QPlainTextEdit(split);
    Quelltext->setObjectName("Quelltext");
    Quelltext->setFont(QFont(QStringLiteral("Courier New"), 10));
    Quelltext->setLineWrapMode(QPlainTextEdit::NoWrap);
    Quelltext->setContextMenuPolicy(Qt::CustomContextMenu);
    // Attached from the start to match CheckBox2, which begins checked; CheckBox2Click() detaches
    // and reattaches it later.
    highlighter = new MacroHighlighter(Quelltext->document());

    auto* commands = new QGroupBox(QStringLiteral("Befehle"), split);
    commands->setObjectName("Befehle");
    auto* commands_layout = new QVBoxLayout(commands);
    Memo1 = new QListWidget(commands);
    Memo1->setObjectName("Memo1");
    // The rows must stay in the order of macro_keywords(), because HilfeClick() turns the row
    // number into a help topic.
    for (const char* k : macro_keywords()) Memo1->addItem(q(k));
    HilfeButton = text_button(commands, "HilfeButton", "&Hilfe");
    HilfeButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    commands_layout->addWidget(Memo1);
    commands_layout->addWidget(HilfeButton);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    Panel4 = new QWidget(this);
    Panel4->setObjectName("Panel4");
    auto* debug = new QGridLayout(Panel4);
    debug->setContentsMargins(0, 0, 0, 0);
    debug->addWidget(new QLabel(QStringLiteral("Stack"), Panel4), 0, 0);
    debug->addWidget(new QLabel(QStringLiteral("Variablen"), Panel4), 0, 1);
    debug->addWidget(new QLabel(QStringLiteral("Programm"), Panel4), 0, 2);
    auto* runtime = new QHBoxLayout;
    runtime->addWidget(new QLabel(QStringLiteral("Laufzeit: "), Panel4));
    Label10 = new QLabel(QStringLiteral("0.00"), Panel4);
    Label10->setObjectName("Label10");
    runtime->addWidget(Label10);
    runtime->addStretch(1);
    debug->addLayout(runtime, 0, 3);
    Stack = grid(Panel4, "Stack", 1);
    Variablen = grid(Panel4, "Variablen", 2);
    Programm = new QListWidget(Panel4);
    Programm->setObjectName("Programm");
    debug->addWidget(Stack, 1, 0);
    debug->addWidget(Variablen, 1, 1);
    debug->addWidget(Programm, 1, 2, 1, 2);
    Panel4->setFixedHeight(180);
    Panel4->hide();
    layout->addWidget(Panel4);

    Statuspanel = new QLabel(this);
    Statuspanel->setObjectName("Statuspanel");
    layout->addWidget(Statuspanel);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Each edit restarts the single-shot timer, so during typing it fires once, 500 ms after the
    // last change, and not for every key.
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);

    show_program(MacroProgram{});

    connect(NeuButton, &QToolButton::clicked, this, [this] { NeuClick(); });
    connect(OeffnenButton, &QToolButton::clicked, this, [this] { OeffnenClick(); });
    connect(SpeichernButton, &QToolButton::clicked, this, [this] { SpeichernClick(); });
    connect(AusschneidenButton, &QToolButton::clicked, Quelltext, &QPlainTextEdit::cut);
    connect(KopierenButton, &QToolButton::clicked, Quelltext, &QPlainTextEdit::copy);
    connect(EinfuegenButton, &QToolButton::clicked, Quelltext, &QPlainTextEdit::paste);
    connect(Button1, &QToolButton::clicked, this, [this] { Button1Click(true); });
    // clicked comes from the user only, not from setChecked(). A state set by code therefore
    // reaches the panel in showEvent().
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    connect(HilfeButton, &QToolButton::clicked, this, [this] { HilfeClick(); });
    connect(Quelltext, &QPlainTextEdit::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu entries are brought up to date before the menu opens, so they match the
        // selection and clipboard of this moment.
        update_edit_buttons();
        if (QMenu* menu = Kontextmenu()) menu->popup(Quelltext->viewport()->mapToGlobal(at));
    });
    connect(Quelltext, &QPlainTextEdit::selectionChanged, this, [this] { update_edit_buttons(); });
    connect(Quelltext, &QPlainTextEdit::cursorPositionChanged, this, [this] { status_line(); });
    connect(Quelltext, &QPlainTextEdit::textChanged, this, [this] { Timer1->start(); });
    connect(Timer1, &QTimer::timeout, this, [this] { status_line(); });
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [this] { update_edit_buttons(); });

    MacroRunner& runner = macro_runner();
    runner.editor_window = this;
    // Both callbacks capture this window, so they must not stay in the runner after it is gone;
    // the destroyed handler below clears them.
    runner.on_run_ended = [this] { run_ended(); };
    runner.on_point_request = [this] {
        // The user clicks into the drawing now.
        if (isVisible()) hide_for_run();
    };
    // destroyed is emitted from the QObject destructor, when the members of this class no longer
    // exist. The handler therefore captures nothing and goes through macro_runner() alone.
    connect(this, &QObject::destroyed, [] {
        macro_runner().on_run_ended = nullptr;
        macro_runner().on_point_request = nullptr;
    });
}

void TMakroeditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Brings the debug panel in line with the check box on each show, including the return from a
    // run that had hidden the window.
    Panel4->setVisible(CheckBox1->isChecked());
    update_edit_buttons();
    status_line();
    Quelltext->setFocus();
}

void TMakroeditor::closeEvent(QCloseEvent* event) {
    // A pending timer would otherwise still write the status line after the window has closed.
    Timer1->stop();
    QWidget::closeEvent(event);
}

void TMakroeditor::status_line() {
    // Block numbers start at 0 and the shown lines at 1, so the first block reads "Zeile 1".
    Statuspanel->setText(QStringLiteral(" Zeile %1").arg(Quelltext->textCursor().blockNumber() + 1));
}

// Keeps the buttons and the context menu entries in step: cut and copy need a selection, paste
// needs text that is not empty. It runs on show, on selection and clipboard changes and before the
// menu opens.
void TMakroeditor::update_edit_buttons() {
    const bool marked = Quelltext->textCursor().hasSelection();
    AusschneidenButton->setEnabled(marked);
    KopierenButton->setEnabled(marked);
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Both the clipboard and its data can be null; either case counts as nothing to paste.
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    const bool text = data && data->hasText() && !data->text().isEmpty();
    EinfuegenButton->setEnabled(text);
    if (const QMenu* menu = Kontextmenu()) {
        for (const char* name : {"QuelltextAusschneiden1", "QuelltextKopieren1"})
            if (QAction* a = menu_item(*menu, name)) a->setEnabled(marked);
        if (QAction* a = menu_item(*menu, "QuelltextEinfgen1")) a->setEnabled(text);
    }
}

// May be null, so callers test the result before using it.
QMenu* TMakroeditor::Kontextmenu() const { return context_menus.Quelltextmenu; }

// ---- files

void TMakroeditor::NeuClick() {
    show_program(MacroProgram{});
    Quelltext->clear();
    // With the name cleared, the next save suggests only a folder and not the name of the previous
    // file.
    open_file_name.clear();
}

void TMakroeditor::OeffnenClick() {
    const std::string path =
        ask_file_name(FileDialogKind::Open, "Öffnen", start_folder(), "Quelltexte (*.psq *.PSQ)");
    // A cancelled dialog gives an empty path. Up to the successful read below nothing is changed,
    // so a cancel or a read error leaves the present text, name and folder as they were.
    if (path.empty() || !QFileInfo(to_qstring(path)).isFile()) return;
    QString source;
    if (!read_macro_source_file(path, source)) {
        show_message("Die Datei \"" + path + "\" kann nicht gelesen werden.", MessageKind::Error, MessageButtons::Ok);
        return;
    }
    show_program(MacroProgram{});
    Quelltext->setPlainText(source);
    open_file_name = path;
    settings.paths.macro_folder = folder_of(path);
    if (CheckBox2->isChecked()) colour_all();
    QTextCursor c = Quelltext->textCursor();
    c.movePosition(QTextCursor::Start);
    Quelltext->setTextCursor(c);
}

void TMakroeditor::SpeichernClick() {
    std::string start = start_folder();
    if (!open_file_name.empty())
        start.append("/").append(from_qstring(QFileInfo(to_qstring(open_file_name)).completeBaseName()));
    const char* const filter = "Quelltext (*.PSQ *.psq);;Makro (*.MAK *.mak)";
    const FileDialogChoice chosen = ask_file_choice(FileDialogKind::Save, "Speichern unter", start, filter);
    // The chosen file type decides what is written; a name typed with the
    // other type's suffix keeps what its suffix promises, so that a ".PSQ"
    // never holds a compiled program nor a ".MAK" source text.
    const std::string path = confirmed_save_name(chosen, filter);
    if (path.empty()) return;
    const QString suffix = QFileInfo(to_qstring(path)).suffix();
    // The suffix is compared without regard to case and goes before the filter: "a.MAK" is
    // compiled and "a.psq" is source under either filter. Any other suffix, or none, follows the
    // filter, where index 2 is the Makro entry.
    const bool compiled = suffix.compare(QStringLiteral("mak"), Qt::CaseInsensitive) == 0 ||
                          (suffix.compare(QStringLiteral("psq"), Qt::CaseInsensitive) != 0 && chosen.filter_index == 2);
    bool ok = false;
    int error = 0;
    if (compiled) {
        const MacroProgram program = compile();
        show_program(program);
        ok = write_macro_program_file(path, program, &error);
    } else {
        ok = write_macro_source_file(path, Quelltext->toPlainText(), &error);
    }
    if (!ok) {
        show_message(with_write_cause("Die Datei \"" + path + "\" konnte nicht gespeichert werden.", path, error),
                     MessageKind::Error, MessageButtons::Ok);
        return;
    }
    // Reached only after a successful write, so a failed save does not change the remembered
    // folder.
    settings.paths.macro_folder = folder_of(path);
}

MacroProgram TMakroeditor::compile() {
    LineProgress progress(*Statuspanel, " Compiliere Zeile: ");
    // std::ref keeps a single progress object in use even if the callable is copied, so the time
    // of the last paint is shared by all calls. The object is local and serves for this call only.
    return compile_macro_source(Quelltext->toPlainText(), std::ref(progress));
}

// ---- switches and help

void TMakroeditor::CheckBox1Click() { Panel4->setVisible(CheckBox1->isChecked()); }

// Attaches the highlighter and colours the text block by block, which lets the status panel follow
// the work. The elapsed time goes to Label10, the same label that shows the duration of a run.
void TMakroeditor::colour_all() {
    const auto t0 = std::chrono::steady_clock::now();
    // Needed after CheckBox2 was off: without a document, rehighlightBlock() does nothing.
    highlighter->setDocument(Quelltext->document());
    LineProgress progress(*Statuspanel, " Prüfe Zeile: ");
    for (QTextBlock block = Quelltext->document()->begin(); block.isValid(); block = block.next()) {
        // Empty lines are coloured like the others but not reported, which saves panel updates.
        if (!block.text().isEmpty()) progress(block.blockNumber());
        highlighter->rehighlightBlock(block);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    Label10->setText(seconds_text(seconds));
    // Colouring the whole source leaves only the end markers in the list.
    show_program(MacroProgram{});
}

void TMakroeditor::CheckBox2Click() {
    const QTextCursor kept = Quelltext->textCursor();
    if (CheckBox2->isChecked())
        colour_all();
    else
        highlighter->setDocument(nullptr);
    Quelltext->setTextCursor(kept);
}

void TMakroeditor::HilfeClick() {
    // The chosen keyword; the list's current row alone (set when the list takes
    // the focus) chooses nothing.
    const QList<QListWidgetItem*> chosen = Memo1->selectedItems();
    const int row = chosen.isEmpty() ? -1 : Memo1->row(chosen.first());
    // The topic is 20000 plus the row, so the fourth keyword, row 3, opens 20003. Without a
    // selection it is 19999, just below the keyword range.
    show_help_topic(row >= 0 ? 20000 + row : 19999);
}

// ---- running

void TMakroeditor::show_program(const MacroProgram& program) {
    Programm->clear();
    for (const std::string& item : program.items) Programm->addItem(to_qstring(item));
}

// Copies the interpreter's stack and variables into the grids, at most 500 rows each: 3 entries
// give 3 rows, 800 give 500. The row count is set before the cells because setItem() ignores rows
// that do not exist.
void TMakroeditor::show_debug_grids() {
    const MacroInterpreter& m = macro_runner().interpreter;
    const auto& stack = m.stack();
    Stack->setRowCount(std::min<int>(grid_rows, int(stack.size())));
    for (int i = 0; i < Stack->rowCount(); ++i) Stack->setItem(i, 0, new QTableWidgetItem(to_qstring(stack[size_t(i)])));
    const auto& vars = m.variables();
    Variablen->setRowCount(std::min<int>(grid_rows, int(vars.size())));
    for (int i = 0; i < Variablen->rowCount(); ++i) {
        Variablen->setItem(i, 0, new QTableWidgetItem(to_qstring(vars[size_t(i)].first)));
        Variablen->setItem(i, 1, new QTableWidgetItem(to_qstring(vars[size_t(i)].second)));
    }
}

// Starts a run of the editor's text or of the file in macro_file_to_run. The window's own button
// clears that name first, so it takes the text; a caller that wants the file sets the name and
// passes false. A null restore_folder means that no folder is put back.
void TMakroeditor::Button1Click(bool own_button, const std::string* restore_folder) {
    if (own_button) macro_editor.macro_file_to_run.clear();
    MacroRunner& runner = macro_runner();
    if (runner.active()) return;  // a waiting run goes on with its click
    MacroRunOptions options;
    options.from_file = !macro_editor.macro_file_to_run.empty();
    options.keep_editor = CheckBox1->isChecked();
    if (restore_folder) {
        options.restore_folder = true;
        options.restore_macro_folder = *restore_folder;
    }
    MacroProgram program;
    if (options.from_file) {
        if (!read_macro_program_file(macro_editor.macro_file_to_run, program)) {
            show_message("Fehlende Datei: " + macro_editor.macro_file_to_run, MessageKind::Error, MessageButtons::Ok);
            return;
        }
    } else {
        program = compile();
    }
    show_program(program);
    // Settled before the start, because run_ended() reads it to decide whether the window has to
    // come back.
    hidden_for_run_ = false;
    // Only a run of the editor's own text without debug mode hides the window at once. In debug
    // mode it stays until the macro asks for a point.
    if (!options.from_file && !options.keep_editor && isVisible()) hide_for_run();
    runner.start(std::move(program), options);
}

void TMakroeditor::hide_for_run() {
    hide();
    // Marks the window as hidden by the run, so that run_ended() shows it again.
    hidden_for_run_ = true;
    // The drawing takes the input while the editor is away.
    if (Fenster) {
        Fenster->raise();
        Fenster->activateWindow();
    }
}

void TMakroeditor::run_ended() {
    MacroRunner& runner = macro_runner();
    Label10->setText(seconds_text(runner.last_run_seconds()));
    const MacroErrorInfo& error = runner.interpreter.last_error();
    // A run from a file ends here: no grids, no error position in the editor, since its line
    // numbers do not belong to the text shown.
    if (runner.options().from_file) {
        // The editor's own list comes back; the grids of a menu run are not kept.
        Programm->clear();
        Programm->addItems(macro_editor.Programmbackup);
        Stack->setRowCount(0);
        Variablen->setRowCount(0);
        macro_editor.macro_file_to_run.clear();
        return;
    }
    show_debug_grids();
    if (hidden_for_run_) {
        // Cleared before show(), so the flag is spent once and a later run does not start from an
        // old value.
        hidden_for_run_ = false;
        show();
        raise();
    }
    if (error.code != 0) {
        // Where the run stopped: its item in the list, its line in the source,
        // and the error's number in the status line.
        if (error.item >= 0 && error.item < Programm->count()) Programm->setCurrentRow(error.item);
        if (error.line >= 0) {
            const QTextBlock block = Quelltext->document()->findBlockByNumber(error.line);
            if (block.isValid()) {
                QTextCursor c(block);
                Quelltext->setTextCursor(c);
            }
        }
        // The status line keeps the error until the next edit.
        Timer1->stop();
        QString where = QStringLiteral(" Fehler %1").arg(error.code);
        if (error.line >= 0) where += QStringLiteral(" in Zeile %1").arg(error.line + 1);
        Statuspanel->setText(where + QStringLiteral(": ") + to_qstring(error.message));
    }
}

void register_macro_editor() {
    register_startup_window("TMakroeditor", [](QWidget* parent) -> QWidget* {
        // The old window must go before the new one is built. Its destroyed handlers clear the
        // runner's callbacks and this pointer, and would otherwise wipe out what the new
        // constructor has just set.
        delete Makroeditor;
        Makroeditor = new TMakroeditor(parent);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            Makroeditor->move(screen->availableGeometry().center() - Makroeditor->rect().center());
        QObject::connect(Makroeditor, &QObject::destroyed, [] { Makroeditor = nullptr; });
        return Makroeditor;
    });
}

}  // namespace zk
