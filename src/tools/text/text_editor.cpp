/*
 * Edits a flowing text in a rich-text control and converts it to and from plain strings: one per
 * line, with a parallel string of style digits. The caller sets the lines, font, height and look
 * first; showing the window runs FormShow, which loads them into the widgets. OK writes the
 * widgets back to the look and rereads the lines, while Cancel leaves both alone and sets a flag
 * in the shared state. Busy marks changes made by the code itself: many signal handlers do nothing
 * while it is set, so methods save, set and restore it around their edits.
 */
#include "tools/text/text_editor.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <QAbstractTextDocumentLayout>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "files/drawing_writer.h"
#include "mainwindow/colour_swatch.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "mainwindow/spin_edit.h"
#include "model/settings/list_helpers.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/message.h"
#include "platform/qt_canvas.h"
#include "render/gradient_fills.h"

namespace zk {

TextEditorState text_editor;
TfTextEditor* fTextEditor = nullptr;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

TColor tcolor(const QColor& c) { return rgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); }

// Entry i is the factor for entry i of display_items, because display_factor looks up the combo
// box index here. Both arrays must keep the same order; index 5 is the 100 % the constructor
// selects.
constexpr std::array<double, 12> display_factors = {0.05, 0.1, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4, 5};
constexpr std::array<const char*, 12> display_items = {"5%",   "10%",  "25%",  "50 %",  "75 %",  "100 %",
                                                       "125 %", "150 %", "200 %", "300 %", "400 %", "500 %"};
constexpr std::array<const char*, 8> size_items = {"1,8", "2,5", "3,5", "5", "7", "10", "14", "20"};

// Packs the font switches into bits, 1 for bold, 2 for italic and 4 for underlined, so bold
// underlined text gives 5. Weights from DemiBold upwards count as bold, and set_style writes them
// back as Bold.
uint8_t style_of(const QTextCharFormat& f) {
    uint8_t s = 0;
    if (f.fontWeight() >= QFont::DemiBold) s |= 1;
    if (f.fontItalic()) s |= 2;
    if (f.fontUnderline()) s |= 4;
    return s;
}

// Writes the switches that are off as well as those that are on, so merging the format also
// removes a style the text had before.
void set_style(QTextCharFormat& f, uint8_t s) {
    f.setFontWeight((s & 1) ? QFont::Bold : QFont::Normal);
    f.setFontItalic((s & 2) != 0);
    f.setFontUnderline((s & 4) != 0);
}

// The digit of a style string at a code point: 0..7, anything else plain.
uint8_t digit_at(const std::string& styles, size_t i) {
    // A style string may be shorter than its line; the characters beyond its end are plain.
    if (i >= styles.size()) return 0;
    const char c = styles[i];
    return c >= '0' && c <= '7' ? uint8_t(c - '0') : 0;
}

// Object placeholders and the line and paragraph separators are structure, not text. Leaving them
// out of both the line and its digits keeps the two in step.
bool is_left_out(char16_t c) { return c == 0xFFFC || c == 0x2028 || c == 0x2029; }

// Appends the code points of text[from, to) with their styles (one per UTF-16 unit).
void append_line_part(const QString& text, const std::vector<uint8_t>& unit_styles, int from, int to,
                      std::string& line, std::string& digits) {
    // The units are collected first and converted together, since half of a surrogate pair cannot
    // be converted on its own.
    QString kept;
    for (int i = from; i < to && i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (is_left_out(c)) continue;
        kept.append(text[i]);
        // A character outside the basic plane takes two UTF-16 units but gets one digit, pushed
        // for its first unit. A letter, an emoji and a letter are four units and yield three
        // digits.
        if (text[i].isLowSurrogate()) continue;
        digits.push_back(char('0' + (size_t(i) < unit_styles.size() ? unit_styles[size_t(i)] : 0)));
    }
    line += from_qstring(kept);
}

}  // namespace

// ---- documents

void document_lines(const QTextDocument& document, bool wrapped, size_t max_lines, std::vector<std::string>& lines,
                    std::vector<std::string>& styles) {
    // The two lists are rebuilt side by side: entry k of styles holds the digits for entry k of
    // lines.
    lines.clear();
    styles.clear();
    for (QTextBlock block = document.begin(); block.isValid() && lines.size() < max_lines; block = block.next()) {
        const QString text = block.text();
        std::vector<uint8_t> unit_styles(size_t(text.size()), 0);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            // Fragment positions count from the start of the document, so the block's own position
            // is taken off to index into the paragraph.
            const int from = fragment.position() - block.position();
            const uint8_t s = style_of(fragment.charFormat());
            for (int k = 0; k < fragment.length(); ++k)
                if (from + k >= 0 && from + k < text.size()) unit_styles[size_t(from + k)] = s;
        }
        // The line starts of the paragraph: its wrapped lines, or the
        // line separators typed into it.
        std::vector<int> starts{0};
        if (wrapped && document.documentLayout()) {
            // Asking for the rectangle makes the layout work out this paragraph, so the line count
            // read below is up to date. The returned value itself is not needed.
            document.documentLayout()->blockBoundingRect(block);
            const QTextLayout* layout = block.layout();
            if (layout && layout->lineCount() > 1) {
                starts.clear();
                for (int k = 0; k < layout->lineCount(); ++k) starts.push_back(layout->lineAt(k).textStart());
            }
        }
        // A line begins right after a separator: "ab", separator, "cd" gives the starts 0 and 3.
        // The separator falls into the first part and is dropped there, leaving "ab" and "cd". The
        // search avoids a second start where the layout already broke the line.
        for (int i = 0; i < text.size(); ++i)
            if (text[i].unicode() == 0x2028 && std::find(starts.begin(), starts.end(), i + 1) == starts.end())
                starts.push_back(i + 1);
        // Separator starts were added behind the wrapped ones. They must be in ascending order
        // because a line ends where the next one starts.
        std::sort(starts.begin(), starts.end());
        for (size_t k = 0; k < starts.size() && lines.size() < max_lines; ++k) {
            const int end = k + 1 < starts.size() ? starts[k + 1] : int(text.size());
            std::string line, digits;
            append_line_part(text, unit_styles, starts[k], end, line, digits);
            lines.push_back(std::move(line));
            styles.push_back(std::move(digits));
        }
    }
}

void set_document_lines(QTextDocument& document, const std::vector<std::string>& lines,
                        const std::vector<std::string>& styles) {
    QStringList texts;
    for (const std::string& l : lines) {
        QString t = to_qstring(l);
        // A break inside an entry would open an extra paragraph and shift the later style strings
        // against their lines, since the loop below pairs entry k with paragraph k.
        t.remove(QChar('\r'));
        t.remove(QChar('\n'));
        texts.append(t);
    }
    QTextCursor cursor(&document);
    // The edit block turns the removal, the insertion and the styling into one step of the
    // document.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.insertText(texts.join(QChar('\n')));
    QTextBlock block = document.begin();
    for (size_t k = 0; k < size_t(texts.size()) && block.isValid(); ++k, block = block.next()) {
        const QString& t = texts[qsizetype(k)];
        const std::string empty;
        const std::string& digits = k < styles.size() ? styles[k] : empty;
        // Runs of equal digits, in UTF-16 offsets.
        int run_start = 0;
        uint8_t run_style = 0;
        size_t cp = 0;
        // Styles the units from up to but not including to within the current paragraph. The
        // merged format holds just the three style switches, so font, size and colour stay as they
        // are.
        const auto apply = [&](int from, int to, uint8_t s) {
            if (to <= from) return;
            QTextCursor c(&document);
            c.setPosition(block.position() + from);
            c.setPosition(block.position() + to, QTextCursor::KeepAnchor);
            QTextCharFormat f;
            set_style(f, s);
            c.mergeCharFormat(f);
        };
        // Here i counts UTF-16 units while cp counts characters, matching the one digit per
        // character. For "abcd" with "0110" the runs are 0 to 1 plain, 1 to 3 bold and 3 to 4
        // plain.
        for (int i = 0; i < t.size(); ++i) {
            if (t[i].isLowSurrogate()) continue;
            const uint8_t s = digit_at(digits, cp++);
            if (i == 0) run_style = s;
            if (s != run_style) {
                apply(run_start, i, run_style);
                run_start = i;
                run_style = s;
            }
        }
        // The last run has no change of style after it to close it, so it is applied here. On an
        // empty line both ends are 0 and nothing happens.
        apply(run_start, int(t.size()), run_style);
    }
    cursor.endEditBlock();
}

RtfText rtf_from_document(const QTextDocument& document) {
    RtfText out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        RtfParagraph p;
        const Qt::Alignment a = block.blockFormat().alignment();
        // The alignment codes are 0 for left, 1 for centred and 2 for right, the same as in
        // alignment_ and as LoadFromFile reads them.
        p.alignment = (a & Qt::AlignHCenter) ? 1 : (a & Qt::AlignRight) ? 2 : 0;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat f = fragment.charFormat();
            RtfRun r;
            QString text = fragment.text();
            // A typed line separator becomes a space so that the words on either side do not run
            // together.
            text.replace(QChar(0x2028), QChar(' '));
            text.remove(QChar(0xFFFC));
            r.text = from_qstring(text);
            r.style = style_of(f);
            const QStringList families = f.fontFamilies().toStringList();
            r.font = from_qstring(families.isEmpty() ? document.defaultFont().family() : families.first());
            // A format without its own size reports 0, and the document's default font then
            // supplies it.
            const double points = f.fontPointSize() > 0 ? f.fontPointSize() : document.defaultFont().pointSizeF();
            // Sizes are kept in half points, so 10.5 points become 21; the floor of 1 rules out a
            // size of zero.
            r.half_points = std::max(1, int(std::lround(points * 2)));
            if (f.hasProperty(QTextFormat::ForegroundBrush)) r.colour = tcolor(f.foreground().color());
            // A fragment that held nothing but objects is empty by now and is skipped. Its
            // paragraph is still added below, so blank lines survive.
            if (!r.text.empty()) p.runs.push_back(std::move(r));
        }
        out.paragraphs.push_back(std::move(p));
    }
    return out;
}

// ---- the window

TfTextEditor::TfTextEditor(QWidget* parent) : QDialog(parent) {
    setObjectName("fTextEditor");
    setWindowTitle(q("Texteditor"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowStaysOnTopHint);
    setMinimumSize(646, 480);
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    const auto tool = [this](QLayout* l, const char* name, const char* text, const char* hint, bool checkable) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(q(text));
        b->setToolTip(q(hint));
        b->setCheckable(checkable);
        l->addWidget(b);
        return b;
    };

    // tool bar
    auto* bar = new QHBoxLayout;
    outer->addLayout(bar);
    Neu = tool(bar, "Neu", "Neu", "Neu", false);
    Oeffnen = tool(bar, "Oeffnen", "Öffnen", "Öffnen", false);
    Speichern = tool(bar, "Speichern", "Speichern", "Speichern", false);
    Ausschneiden = tool(bar, "Ausschneiden", "Ausschneiden", "Ausschneiden", false);
    Kopieren = tool(bar, "Kopieren", "Kopieren", "Kopieren", false);
    Einfuegen = tool(bar, "Einfuegen", "Einfügen", "Einfügen", false);
    Rueckgaengig = tool(bar, "Rueckgaengig", "Rückgängig machen", "Rückgängig machen", false);
    // These stay disabled until update_edit_buttons finds a selection, something to undo or
    // something to paste.
    for (QToolButton* b : {Ausschneiden, Kopieren, Einfuegen, Rueckgaengig}) b->setEnabled(false);
    FontName = new QFontComboBox(this);
    FontName->setObjectName("FontName");
    FontName->setToolTip(q("Schriftart"));
    FontName->setEditable(true);
    bar->addWidget(FontName);
    FontSize = new QComboBox(this);
    FontSize->setObjectName("FontSize");
    FontSize->setToolTip(q("Schriftgröße"));
    FontSize->setEditable(true);
    bar->addWidget(FontSize);
    Fett = tool(bar, "Fett", "F", "Fett", true);
    Kursiv = tool(bar, "Kursiv", "K", "Kursiv", true);
    Unterstrichen = tool(bar, "Unterstrichen", "U", "Unterstrichen", true);
    Zeilenumbruch = tool(bar, "Zeilenumbruch", "¶", "Zeilenumbruch ein-/ausschalten", true);
    Linksbuendig = tool(bar, "Linksbuendig", "≡◂", "Linksbündig", true);
    Zentriert = tool(bar, "Zentriert", "≡", "Zentriert", true);
    Rechtsbuendig = tool(bar, "Rechtsbuendig", "▸≡", "Rechtsbündig", true);
    auto* align_group = new QButtonGroup(this);
    align_group->setExclusive(true);
    for (QToolButton* b : {Linksbuendig, Zentriert, Rechtsbuendig}) align_group->addButton(b);
    Linksbuendig->setChecked(true);
    bar->addStretch();

    // colours and effects
    EffektPanel = new QWidget(this);
    EffektPanel->setObjectName("EffektPanel");
    auto* effects = new QHBoxLayout(EffektPanel);
    effects->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(EffektPanel);
    const auto swatch = [this, effects](const char* name, const char* hint) {
        auto* b = new TColourSwatch(name, EffektPanel, QSize(28, 28));
        b->setToolTip(q(hint));
        effects->addWidget(b);
        return b;
    };
    Zeichenfarbe = swatch("Zeichenfarbe", "Aktuelle Zeichenfarbe");
    Tauschen = new QPushButton(q("↔"), EffektPanel);
    Tauschen->setObjectName("Tauschen");
    Tauschen->setFixedSize(28, 28);
    effects->addWidget(Tauschen);
    Zweitfarbe = swatch("Zweitfarbe", "Aktuelle Zweitfarbe");

    Farbverlauf = new QGroupBox(q("Farbverlauf"), EffektPanel);
    Farbverlauf->setObjectName("Farbverlauf");
    auto* gl = new QHBoxLayout(Farbverlauf);
    const auto radio = [](QWidget* parent, QLayout* l, const char* name, const char* caption) {
        auto* r = new QRadioButton(q(caption), parent);
        r->setObjectName(name);
        l->addWidget(r);
        return r;
    };
    VerlaufOhne = radio(Farbverlauf, gl, "VerlaufOhne", "Ohne");
    VerlaufHorizontal = radio(Farbverlauf, gl, "VerlaufHorizontal", "Horizontal");
    VerlaufVertikal = radio(Farbverlauf, gl, "VerlaufVertikal", "Vertikal");
    VerlaufOhne->setChecked(true);
    effects->addWidget(Farbverlauf);
    Farbmodell = new QGroupBox(EffektPanel);
    Farbmodell->setObjectName("Farbmodell");
    auto* ml = new QHBoxLayout(Farbmodell);
    ModellRGB = radio(Farbmodell, ml, "ModellRGB", "RGB");
    ModellHLS1 = radio(Farbmodell, ml, "ModellHLS1", "HLS 1");
    ModellHLS2 = radio(Farbmodell, ml, "ModellHLS2", "HLS 2");
    ModellRGB->setChecked(true);
    effects->addWidget(Farbmodell);

    // Paints the gradient straight from the editor's swatches and radio buttons each time, so it
    // keeps no colours of its own and a call to update() is enough after a change.
    class Preview : public QWidget {
    public:
        explicit Preview(TfTextEditor* editor) : QWidget(editor->EffektPanel), editor_(editor) {}

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            // The colours step as the drawn text's gradient steps them.
            const GradientColourSteps colours(editor_->Zeichenfarbe->colour(), editor_->Zweitfarbe->colour(),
                                              !editor_->ModellRGB->isChecked(), editor_->ModellHLS2->isChecked());
            const bool vertical = editor_->VerlaufVertikal->isChecked();
            const int steps = vertical ? height() : width();
            // Draws one line per pixel along the gradient. With 60 pixels k runs from 0 to 59
            // against a total of 59, so the last line reaches the end of the range; the floor of 1
            // keeps the total from being 0.
            for (int k = 0; k < steps; ++k) {
                p.setPen(to_qcolor(colours.colour(k, std::max(1, steps - 1))));
                if (vertical) p.drawLine(0, k, width(), k);
                else p.drawLine(k, 0, k, height());
            }
        }

    private:
        TfTextEditor* editor_;
    };
    Verlaufsvorschau = new Preview(this);
    Verlaufsvorschau->setObjectName("Verlaufsvorschau");
    Verlaufsvorschau->setToolTip(q("Verlaufsvorschau"));
    Verlaufsvorschau->setFixedSize(60, 28);
    Verlaufsvorschau->hide();
    effects->addWidget(Verlaufsvorschau);

    Effekt3D = new QGroupBox(q("3D-Effekt"), EffektPanel);
    Effekt3D->setObjectName("Effekt3D");
    auto* el = new QGridLayout(Effekt3D);
    el->setHorizontalSpacing(4);
    el->setVerticalSpacing(0);
    static constexpr std::array<const char*, 9> directions = {"ohne", "0°",   "45°",  "90°", "135°",
                                                              "180°", "225°", "270°", "315°"};
    // The index is also the value stored as look.direction_3d, so the order of the captions must
    // not change. Index 6, "225°", lands in row 1, column 2: 5 / 4 is 1, and 5 % 4 + 1 is 2.
    for (size_t k = 0; k < directions.size(); ++k) {
        Richtung3D[k] = new QRadioButton(q(directions[k]), Effekt3D);
        Richtung3D[k]->setObjectName(QString::fromStdString("Richtung3D_" + std::to_string(k)));
        // "ohne" on its own in the first column, the eight directions in two rows.
        if (k == 0) el->addWidget(Richtung3D[k], 0, 0);
        else el->addWidget(Richtung3D[k], int((k - 1) / 4), int((k - 1) % 4) + 1);
    }
    Richtung3D[0]->setChecked(true);
    effects->addWidget(Effekt3D);

    auto* spins = new QVBoxLayout;
    effects->addLayout(spins);
    auto* sl = new QHBoxLayout;
    spins->addLayout(sl);
    sl->addWidget(new QLabel(q("Zeilenabstand:"), EffektPanel));
    Zeilenabstand = new TFSpinEdit(EffektPanel);
    Zeilenabstand->setObjectName("Zeilenabstand");
    Zeilenabstand->MinValue = 0;
    // A text keeps its line spacing in one byte.
    Zeilenabstand->MaxValue = 255;
    Zeilenabstand->Precision = 0;
    Zeilenabstand->setValue(100);
    sl->addWidget(Zeilenabstand);
    sl->addWidget(new QLabel(q("%"), EffektPanel));
    auto* dl = new QHBoxLayout;
    spins->addLayout(dl);
    TiefeLabel = new QLabel(q("3D-Tiefe:"), EffektPanel);
    dl->addWidget(TiefeLabel);
    Tiefe3D = new TFSpinEdit(EffektPanel);
    Tiefe3D->setObjectName("Tiefe3D");
    Tiefe3D->MinValue = 1;
    Tiefe3D->MaxValue = 100;
    Tiefe3D->Precision = 0;
    Tiefe3D->setValue(10);
    dl->addWidget(Tiefe3D);
    TiefeProzent = new QLabel(q("%"), EffektPanel);
    dl->addWidget(TiefeProzent);
    effects->addStretch();

    // the text
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setAcceptRichText(true);
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(RichEdit1, 1);

    // bottom bar
    auto* bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    NormalerText = new QRadioButton(q("Normaler Text"), this);
    NormalerText->setObjectName("NormalerText");
    Platzhalter = new QRadioButton(q("Platzhalter"), this);
    Platzhalter->setObjectName("Platzhalter");
    auto* modes = new QButtonGroup(this);
    modes->addButton(NormalerText);
    modes->addButton(Platzhalter);
    NormalerText->setChecked(true);
    bottom->addWidget(NormalerText);
    bottom->addWidget(Platzhalter);
    PlatzhalterListe = new QListWidget(this);
    PlatzhalterListe->setObjectName("PlatzhalterListe");
    PlatzhalterListe->setMaximumHeight(80);
    PlatzhalterListe->hide();
    bottom->addWidget(PlatzhalterListe, 1);
    Darstellungsgroesse = new QComboBox(this);
    Darstellungsgroesse->setObjectName("Darstellungsgroesse");
    Darstellungsgroesse->setToolTip(q("Darstellungsgröße im Editor"));
    for (const char* item : display_items) Darstellungsgroesse->addItem(q(item));
    Darstellungsgroesse->setCurrentIndex(5);
    bottom->addWidget(Darstellungsgroesse);
    bottom->addStretch();
    const auto button = [this, bottom](const char* name, const char* caption) {
        auto* b = new QPushButton(q(caption), this);
        b->setObjectName(name);
        bottom->addWidget(b);
        return b;
    };
    BitBtn1 = button("BitBtn1", "&OK");
    BitBtn2 = button("BitBtn2", "A&bbrechen");
    BitBtn3 = button("BitBtn3", "&Hilfe");
    AlsStandard = button("AlsStandard", "als &Standard");
    AlsStandard->hide();
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(true);
    RichEdit1->setFocus();

    // ---- wiring
    connect(Neu, &QToolButton::clicked, this, [this] { new_clicked(); });
    connect(Oeffnen, &QToolButton::clicked, this, [this] { open_clicked(); });
    connect(Speichern, &QToolButton::clicked, this, [this] { save_clicked(); });
    connect(Ausschneiden, &QToolButton::clicked, RichEdit1, &QTextEdit::cut);
    connect(Kopieren, &QToolButton::clicked, RichEdit1, &QTextEdit::copy);
    connect(Einfuegen, &QToolButton::clicked, RichEdit1, &QTextEdit::paste);
    connect(Rueckgaengig, &QToolButton::clicked, RichEdit1, &QTextEdit::undo);
    connect(FontSize, &QComboBox::currentTextChanged, this, [this] {
        if (!Busy) size_box_changed();
    });
    // size_box_changed ignores an empty box so that the user can clear it and type. When the box
    // is left empty, this puts back a size worked out from the text at the cursor. The blocker
    // keeps that from counting as a new entry.
    connect(FontSize->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (Busy || !FontSize->currentText().isEmpty()) return;
        const double points = RichEdit1->currentCharFormat().fontPointSize();
        const double factor = TextSizeFaktor > 0 ? TextSizeFaktor : 1;
        const QSignalBlocker block(FontSize);
        FontSize->setEditText(QString::number(std::lround(points / factor)));
    });
    connect(Darstellungsgroesse, &QComboBox::currentIndexChanged, this, [this] {
        if (!Busy) display_size_changed();
    });
    connect(FontName, &QComboBox::currentTextChanged, this, [this] {
        if (!Busy) font_box_changed();
    });
    for (QToolButton* b : {Fett, Kursiv, Unterstrichen})
        connect(b, &QToolButton::clicked, this, [this] { style_button_clicked(); });
    connect(Linksbuendig, &QToolButton::clicked, this, [this] { alignment_clicked(0); });
    connect(Zentriert, &QToolButton::clicked, this, [this] { alignment_clicked(1); });
    connect(Rechtsbuendig, &QToolButton::clicked, this, [this] { alignment_clicked(2); });
    connect(Zeilenumbruch, &QToolButton::clicked, this, [this] { wrap_clicked(); });
    Zeichenfarbe->OnChange = [this] { choose_first_colour(); };
    Zweitfarbe->OnChange = [this] { choose_second_colour(); };
    connect(Tauschen, &QPushButton::clicked, this, [this] { swap_colours(); });
    // A switch toggles two buttons, the one going off and the one coming on; reacting to the
    // second alone runs the handler once. Busy is not tested here, so a button checked by the code
    // has the same effects as a click.
    for (QRadioButton* r : {VerlaufOhne, VerlaufHorizontal, VerlaufVertikal})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) gradient_clicked();
        });
    for (QRadioButton* r : Richtung3D)
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) effect_clicked();
        });
    for (QRadioButton* r : {ModellRGB, ModellHLS1, ModellHLS2})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) model_clicked();
        });
    // The two mode buttons exclude each other, so listening to this one covers both directions of
    // the switch.
    connect(Platzhalter, &QRadioButton::toggled, this, [this] {
        if (!Busy) placeholder_mode_clicked();
    });
    connect(PlatzhalterListe, &QListWidget::currentRowChanged, this, [this] {
        if (!Busy) placeholder_row_chosen();
    });
    connect(RichEdit1, &QTextEdit::selectionChanged, this, [this] {
        if (!Busy) update_edit_buttons();
    });
    connect(RichEdit1, &QTextEdit::cursorPositionChanged, this, [this] {
        if (!Busy) show_style_of_selection();
    });
    connect(RichEdit1, &QTextEdit::undoAvailable, this, [this] {
        if (!Busy) update_edit_buttons();
    });
    connect(RichEdit1, &QTextEdit::textChanged, this, [this] {
        if (!Busy) text_changed();
    });
    // Busy is not tested here, because long paragraphs put in by the code need the steady cursor
    // too. A pure deletion adds nothing and is passed over.
    connect(RichEdit1->document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        if (added > 0) steady_cursor_if_long(RichEdit1->document()->findBlock(position));
    });
    Fields& f = fields_;
    std::vector<std::string> direction_buttons;
    for (QRadioButton* r : Richtung3D) direction_buttons.push_back(from_qstring(r->objectName()));
    // The position of a name in its group is the number kept in the field, for example 2 for
    // ModellHLS2. FormShow and ok_clicked rely on this order.
    binding_.colour("Zeichenfarbe", f.first_colour)
        .colour("Zweitfarbe", f.second_colour)
        .radio_group({"ModellRGB", "ModellHLS1", "ModellHLS2"}, f.model)
        .radio_group({"VerlaufOhne", "VerlaufHorizontal", "VerlaufVertikal"}, f.gradient)
        .radio_group(direction_buttons, f.direction)
        .spin_edit("Zeilenabstand", f.line_spacing)
        .spin_edit("Tiefe3D", f.depth);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ok_clicked(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { cancel_clicked(); });
    connect(BitBtn3, &QPushButton::clicked, this, [] { show_help_topic(512); });
    connect(AlsStandard, &QPushButton::clicked, this, [this] { default_clicked(); });
}

// ---- properties

void TfTextEditor::setTextHoehe(double mm) {
    // Keeps two decimals, so 3.456 becomes 3.46; infinity and not-a-number become 0.
    text_height_ = std::isfinite(mm) ? std::round(mm * 100) / 100 : 0;
}

// Anything other than exactly 1 or 2 means left-aligned.
void TfTextEditor::setTextFormat(double value) { alignment_ = value == 1 ? 1 : value == 2 ? 2 : 0; }

// While the control holds the text, from load_lines_into_control until closing, the style is read
// at its cursor; at other times the stored value answers.
int TfTextEditor::TextStyle() const {
    if (!connected_) return text_style_;
    return style_of(RichEdit1->currentCharFormat());
}

std::string TfTextEditor::Line(int index) const {
    return index >= 0 && size_t(index) < lines_.size() ? lines_[size_t(index)] : std::string();
}

std::string TfTextEditor::Style(int index) const {
    return index >= 0 && size_t(index) < styles_.size() ? styles_[size_t(index)] : std::string();
}

// Grows the list as needed and leaves the gaps empty: index 3 on an empty list makes four entries.
// Indices from 4096 on are ignored, which bounds the growth.
void TfTextEditor::SetLine(int index, const std::string& text) {
    if (index < 0 || index >= 4096) return;
    if (lines_.size() <= size_t(index)) lines_.resize(size_t(index) + 1);
    lines_[size_t(index)] = text;
}

// Grows separately from lines_, so there may be fewer style strings than lines; a line without one
// is shown plain.
void TfTextEditor::SetStyle(int index, const std::string& text) {
    if (index < 0 || index >= 4096) return;
    if (styles_.size() <= size_t(index)) styles_.resize(size_t(index) + 1);
    styles_[size_t(index)] = text;
}

void TfTextEditor::clear() {
    const bool was = Busy;
    Busy = true;
    RichEdit1->clear();
    Busy = was;
    lines_.clear();
    styles_.clear();
}

double TfTextEditor::display_factor() const {
    const int i = Darstellungsgroesse->currentIndex();
    // With no entry chosen the index is -1, and the text is shown at its full size.
    return i >= 0 && size_t(i) < display_factors.size() ? display_factors[size_t(i)] : 1.0;
}

// ---- showing

void TfTextEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// The cursor flash time belongs to the whole application, so it has to be restored however the
// window goes away.
void TfTextEditor::hideEvent(QHideEvent* event) {
    blinking_cursor_again();
    QDialog::hideEvent(event);
}

void TfTextEditor::steady_cursor_if_long(const QTextBlock& block) {
    // A kept time of 0 or more means blinking is already off. Without that test a second long
    // paragraph would save the 0 set here as the user's own value, and blinking could not be
    // brought back.
    if (kept_flash_time_ >= 0 || !block.isValid() || block.length() <= steady_cursor_characters) return;
    kept_flash_time_ = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    // The control takes the blink as it gets the focus.
    if (RichEdit1->hasFocus()) {
        RichEdit1->clearFocus();
        RichEdit1->setFocus();
    }
}

void TfTextEditor::blinking_cursor_again() {
    // A negative value means nothing was changed, so there is nothing to restore.
    if (kept_flash_time_ < 0) return;
    QApplication::setCursorFlashTime(kept_flash_time_);
    kept_flash_time_ = -1;
}

// Loads the caller's look and text into the widgets on each real showing. The order matters: look
// and effects first, then the text, then the placeholder mode, which may replace that text, and
// last the colour over whatever is there.
void TfTextEditor::FormShow() {
    closing_done_ = false;
    Fields& f = fields_;
    f.first_colour = look.colour;
    f.second_colour = look.second_colour;
    f.line_spacing = look.line_spacing;
    f.depth = look.depth_3d;
    // The gradient mode holds the model in its hundreds and fifties.
    uint8_t mode = look.gradient_mode;
    // For example, 102 is model 2 with gradient 2, 51 is model 1 with gradient 1, and a plain 2 is
    // model 0 with gradient 2. ok_clicked puts the number together the same way.
    f.model = mode > 100 ? 2 : mode > 50 ? 1 : 0;
    mode = uint8_t(mode > 100 ? mode - 100 : mode > 50 ? mode - 50 : mode);
    f.gradient = mode == 2 ? 2 : mode == 1 ? 1 : 0;
    f.direction = look.direction_3d <= 8 ? look.direction_3d : 0;
    // Checking a radio here has the effects of clicking it; the gradient
    // and the 3D effect exclude each other, the effect last.
    binding_.copy_in();
    // Called directly because a radio button that was already checked sends no signal, and the
    // enabled states could then be those of the previous showing.
    gradient_clicked();
    if (f.direction != 0) effect_clicked();
    show_effect_controls();
    const bool was = Busy;

    prepare_text();
    // setChecked does not send clicked, so wrap_clicked does not run; the wrap mode and the
    // alignment buttons are therefore set by hand to match.
    Zeilenumbruch->setChecked(false);
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    for (QToolButton* b : {Linksbuendig, Zentriert, Rechtsbuendig}) b->hide();

    // The placeholder list; a text whose first line names a variable is
    // shown as that variable.
    Busy = true;
    PlatzhalterListe->clear();
    for (int row = 0; row < drawing_info_row_count; ++row)
        PlatzhalterListe->addItem(to_qstring(drawing_info_cell(row, 2)));
    PlatzhalterListe->setCurrentRow(0);
    PlatzhalterListe->setEnabled(false);
    PlatzhalterListe->hide();
    // The handed-in text stays: the switch back from an earlier placeholder
    // showing does not empty the control.
    NormalerText->setChecked(true);
    RichEdit1->setReadOnly(false);
    Neu->setEnabled(true);
    Oeffnen->setEnabled(true);
    EffektPanel->show();
    Busy = was;
    // Column 0 holds the name stored in a text and column 2 the caption shown in the list; the
    // stored line is looked up by its name.
    const int row = lines_.empty() ? -1 : placeholder_row_of(lines_[0]);
    if (row >= 0) {
        Busy = true;
        PlatzhalterListe->setCurrentRow(row);
        // Checked under Busy so that the toggled handler stays quiet, and the mode is then
        // switched once by the direct call below.
        Platzhalter->setChecked(true);
        Busy = was;
        set_placeholder_mode(true, true);
    }

    Verlaufsvorschau->setVisible(look.gradient_mode != 0 && !VerlaufOhne->isChecked());
    Verlaufsvorschau->update();

    // The caller's colour is the text's colour.
    Busy = true;
    QTextCursor all(RichEdit1->document());
    all.select(QTextCursor::Document);
    QTextCharFormat colour;
    colour.setForeground(to_qcolor(TextFarbe));
    all.mergeCharFormat(colour);
    // Nothing of the preparation is for the user to undo.
    RichEdit1->document()->clearUndoRedoStacks();
    update_edit_buttons();
    Busy = was;
    // Checks the paragraphs now in the control, since a loading step reports its change for just
    // the paragraph it starts in.
    for (QTextBlock b = RichEdit1->document()->begin(); b.isValid(); b = b.next()) steady_cursor_if_long(b);
    RichEdit1->setFocus();
}

int TfTextEditor::placeholder_row_of(const std::string& first_line) const {
    // An empty line is refused first, so it cannot match a row whose name cell is empty.
    if (first_line.empty()) return -1;
    for (int row = 0; row < drawing_info_row_count; ++row)
        if (drawing_info_cell(row, 0) == first_line) return row;
    return -1;
}

void TfTextEditor::prepare_text() {
    const bool was = Busy;
    Busy = true;
    FontSize->clear();
    for (const char* item : size_items) FontSize->addItem(q(item));
    QFont f(to_qstring(TextName));
    // The default font is set before the text is loaded, so text without a font of its own follows
    // it.
    RichEdit1->document()->setDefaultFont(f);
    QTextCharFormat fmt;
    fmt.setFontFamilies({to_qstring(TextName)});
    fmt.setForeground(to_qcolor(TextFarbe));
    RichEdit1->setCurrentCharFormat(fmt);
    const std::string height = float_to_text(text_height_);
    FontSize->setEditText(to_qstring(height));
    // Remembered as the text to fall back on when the user types something that is no number.
    last_valid_size_ = height;
    program_folder_ = program_folder();
    load_lines_into_control();
    // The match ignores case. A font missing from the list is entered as plain text, so its name
    // is still there when OK reads the box.
    const int index = FontName->findText(to_qstring(TextName), Qt::MatchFixedString);
    if (index >= 0) FontName->setCurrentIndex(index);
    else FontName->setEditText(to_qstring(TextName));
    Busy = was;
    // Turns the height into point_size_ and formats the text again; the loading above still worked
    // with the earlier point size.
    size_box_changed();
    Busy = true;
    // The stored alignment, pressed as its button would be.
    (alignment_ == 1 ? Zentriert : alignment_ == 2 ? Rechtsbuendig : Linksbuendig)->setChecked(true);
    align_paragraphs();
    update_edit_buttons();
    Busy = was;
}

void TfTextEditor::load_lines_into_control() {
    const bool was = Busy;
    Busy = true;
    set_document_lines(*RichEdit1->document(), lines_, styles_);
    QTextCharFormat typing = RichEdit1->currentCharFormat();
    typing.setFontFamilies({to_qstring(TextName)});
    // An empty text has no characters to carry a style, so the stored one, 1 to 7, becomes the
    // style for typing; any other value means plain.
    if (lines_.empty() || (lines_.size() == 1 && lines_[0].empty())) {
        // The typing style of an empty text.
        set_style(typing, text_style_ >= 1 && text_style_ <= 7 ? uint8_t(text_style_) : 0);
    }
    // Set before the size and colour are applied, because that step reads the typing format and
    // changes just those two properties in it.
    RichEdit1->setCurrentCharFormat(typing);
    apply_whole_text_size_and_colour();
    RichEdit1->moveCursor(QTextCursor::Start);
    show_style_of_selection();
    RichEdit1->document()->clearUndoRedoStacks();
    // From here on TextStyle reads from the control.
    connected_ = true;
    Busy = was;
}

void TfTextEditor::apply_whole_text_size_and_colour() {
    // The display factor scales the view but not point_size_: 20 points at 150 % show as 30. 5
    // points at 5 % would round to 0 and are raised to 1.
    const int shown = std::max(1, int(std::lround(point_size_ * display_factor())));
    // A cursor of its own does the selecting, so the user's cursor and selection in the control
    // stay put.
    QTextCursor all(RichEdit1->document());
    all.select(QTextCursor::Document);
    QTextCharFormat f;
    f.setFontPointSize(shown);
    f.setForeground(to_qcolor(TextFarbe));
    all.mergeCharFormat(f);
    // The typing format is changed separately, as an empty document has no text for the merge
    // above to reach.
    QTextCharFormat typing = RichEdit1->currentCharFormat();
    typing.setFontPointSize(shown);
    typing.setForeground(to_qcolor(TextFarbe));
    RichEdit1->setCurrentCharFormat(typing);
}

// ---- sizes

void TfTextEditor::size_box_changed() {
    const std::string text = from_qstring(FontSize->currentText());
    // The box is empty for a moment while the user retypes a size, so this is not treated as an
    // error.
    if (text.empty()) return;
    double value = 0;
    if (!try_convert_text_to_float(text, value) || !std::isfinite(value)) {
        // Puts the last good text back without firing the change signal, which would call this
        // method again.
        const QSignalBlocker block(FontSize);
        FontSize->setEditText(to_qstring(last_valid_size_));
        return;
    }
    if (value > 1000) {
        const QSignalBlocker block(FontSize);
        FontSize->setEditText(q("1000"));
        value = 1000;
    }
    // Read after the limit above, so an entry of 2000 is remembered as 1000.
    last_valid_size_ = from_qstring(FontSize->currentText());
    setTextHoehe(value);
    apply_size(2);
}

// Applies the size again after a change of zoom. A text that is no number is left in the box here,
// and the smallest point size is 7 instead of the 2 used for a typed size.
void TfTextEditor::display_size_changed() {
    double value = 0;
    if (!try_convert_text_to_float(from_qstring(FontSize->currentText()), value) || !std::isfinite(value)) return;
    value = std::min(value, 1000.0);
    setTextHoehe(value);
    apply_size(7);
}

void TfTextEditor::apply_size(int minimum) {
    // A height of 3.5 with a factor of 2.8 gives 9.8, rounded to 10 points. The clamp comes before
    // the conversion so that a huge product cannot overflow the int.
    const double p = std::round(text_height_ * TextSizeFaktor);
    point_size_ = std::max(minimum, int(std::clamp(p, 0.0, 100000.0)));
    const bool was = Busy;
    Busy = true;
    QTextCursor c = RichEdit1->textCursor();
    c.clearSelection();
    RichEdit1->setTextCursor(c);
    apply_whole_text_size_and_colour();
    Busy = was;
}

// ---- styles, font, alignment, wrap

void TfTextEditor::style_button_clicked() {
    // Writes the state of all three buttons at once, so a selection of mixed styles becomes
    // uniform. Without a selection it sets the style for the text typed next.
    QTextCharFormat f;
    set_style(f, uint8_t((Fett->isChecked() ? 1 : 0) | (Kursiv->isChecked() ? 2 : 0) | (Unterstrichen->isChecked() ? 4 : 0)));
    RichEdit1->mergeCurrentCharFormat(f);
}

// setChecked does not send clicked, so showing the style does not lead back into
// style_button_clicked and change the text.
void TfTextEditor::show_style_of_selection() {
    const uint8_t s = style_of(RichEdit1->currentCharFormat());
    Fett->setChecked(s & 1);
    Kursiv->setChecked(s & 2);
    Unterstrichen->setChecked(s & 4);
}

void TfTextEditor::font_box_changed() {
    const QString name = FontName->currentText();
    // An empty box means the user is still typing, so the current font stays.
    if (name.isEmpty()) return;
    TextName = from_qstring(name);
    const bool was = Busy;
    Busy = true;
    QTextCursor all(RichEdit1->document());
    all.select(QTextCursor::Document);
    QTextCharFormat f;
    f.setFontFamilies({name});
    all.mergeCharFormat(f);
    // The font goes to three places: the existing text above, the document's default here and the
    // typing format below. Otherwise an emptied text could return to the old font.
    RichEdit1->document()->setDefaultFont(QFont(name));
    QTextCharFormat typing = RichEdit1->currentCharFormat();
    typing.setFontFamilies({name});
    RichEdit1->setCurrentCharFormat(typing);
    Busy = was;
}

void TfTextEditor::align_paragraphs() {
    const Qt::Alignment a = alignment_ == 1 ? Qt::AlignHCenter : alignment_ == 2 ? Qt::AlignRight : Qt::AlignLeft;
    QTextCursor all(RichEdit1->document());
    all.select(QTextCursor::Document);
    // The format holds just the alignment, so merging it leaves the other paragraph properties
    // alone.
    QTextBlockFormat f;
    f.setAlignment(a);
    all.mergeBlockFormat(f);
}

void TfTextEditor::alignment_clicked(int alignment) {
    alignment_ = std::clamp(alignment, 0, 2);
    const bool was = Busy;
    Busy = true;
    align_paragraphs();
    Busy = was;
}

// Besides the view this decides the result: with wrapping on, take_lines_back hands back each
// wrapped line as a line of its own. The alignment buttons are shown only while wrapping is on.
void TfTextEditor::wrap_clicked() {
    const bool on = Zeilenumbruch->isChecked();
    RichEdit1->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    for (QToolButton* b : {Linksbuendig, Zentriert, Rechtsbuendig}) b->setVisible(on);
}

// ---- colours and effects

void TfTextEditor::paint_colour_panels() { Verlaufsvorschau->update(); }

// The swatch took the colour chosen: the whole text shows it at once.
void TfTextEditor::choose_first_colour() {
    const TColor c = Zeichenfarbe->colour();
    // TextFarbe must be set first, because the formatting below takes the colour from it.
    TextFarbe = c;
    const bool was = Busy;
    Busy = true;
    apply_whole_text_size_and_colour();
    Busy = was;
    paint_colour_panels();
}

void TfTextEditor::choose_second_colour() { paint_colour_panels(); }

void TfTextEditor::swap_colours() {
    const TColor first = Zeichenfarbe->colour();
    Zeichenfarbe->set_colour(Zweitfarbe->colour());
    Zweitfarbe->set_colour(first);
    paint_colour_panels();
}

// The second colour serves both the gradient and the 3D effect, so it and the swap button show for
// either; the depth belongs to the effect alone and the preview to the gradient alone.
void TfTextEditor::show_effect_controls() {
    const bool gradient = !VerlaufOhne->isChecked();
    const bool effect = !Richtung3D[0]->isChecked();
    Tauschen->setVisible(gradient || effect);
    Zweitfarbe->setVisible(gradient || effect);
    TiefeLabel->setVisible(effect);
    Tiefe3D->setVisible(effect);
    TiefeProzent->setVisible(effect);
    Verlaufsvorschau->setVisible(gradient);
    Verlaufsvorschau->update();
}

// Choosing a gradient switches the 3D effect to "ohne", and that runs effect_clicked through the
// toggled signal. The chain ends there, because effect_clicked resets the gradient only when an
// effect is on.
void TfTextEditor::gradient_clicked() {
    const bool gradient = !VerlaufOhne->isChecked();
    if (gradient && !Richtung3D[0]->isChecked()) Richtung3D[0]->setChecked(true);
    Effekt3D->setEnabled(!gradient);
    for (QRadioButton* r : Richtung3D) r->setEnabled(!gradient);
    show_effect_controls();
}

// The counterpart of gradient_clicked: an effect resets the gradient and locks its group until the
// direction goes back to "ohne".
void TfTextEditor::effect_clicked() {
    const bool effect = !Richtung3D[0]->isChecked();
    if (effect && !VerlaufOhne->isChecked()) VerlaufOhne->setChecked(true);
    Farbverlauf->setEnabled(!effect);
    VerlaufHorizontal->setEnabled(!effect);
    VerlaufVertikal->setEnabled(!effect);
    show_effect_controls();
}

void TfTextEditor::model_clicked() {
    // The preview steps its colours in the model checked.
    Verlaufsvorschau->update();
}

// ---- placeholders

void TfTextEditor::set_placeholder_mode(bool on, bool empty_control) {
    const bool was = Busy;
    Busy = true;
    PlatzhalterListe->setVisible(on);
    PlatzhalterListe->setEnabled(on);
    // Read-only stops the user's typing but not edits through a document cursor, which is how the
    // placeholder line gets in.
    RichEdit1->setReadOnly(on);
    Neu->setEnabled(!on);
    Oeffnen->setEnabled(!on);
    EffektPanel->setVisible(!on);
    if (on) EffektPanel->setMinimumHeight(0);
    else EffektPanel->setMinimumHeight(80);
    if (empty_control) RichEdit1->clear();
    Busy = was;
    // Called after the control was emptied, so the chosen caption is what stands in it.
    if (on) placeholder_row_chosen();
    update_edit_buttons();
}

void TfTextEditor::placeholder_mode_clicked() { set_placeholder_mode(Platzhalter->isChecked(), true); }

void TfTextEditor::placeholder_row_chosen() {
    if (!Platzhalter->isChecked()) return;
    // With no current row the index is -1, and the first placeholder is taken.
    const int row = std::max(0, PlatzhalterListe->currentRow());
    const QString line = QChar('$') + to_qstring(drawing_info_cell(row, 2)) + QChar('$');
    const bool was = Busy;
    Busy = true;
    QTextCursor c(RichEdit1->document());
    c.movePosition(QTextCursor::Start);
    // Selects the first paragraph, so the insertion replaces the previous caption instead of
    // adding to it.
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(line);
    Busy = was;
}

// ---- edit buttons and text changes

void TfTextEditor::update_edit_buttons() {
    const bool selected = RichEdit1->textCursor().hasSelection();
    Ausschneiden->setEnabled(selected);
    Kopieren->setEnabled(selected);
    Rueckgaengig->setEnabled(RichEdit1->document()->isUndoAvailable());
    // Pasting is also barred for a placeholder, although the clipboard may hold text.
    Einfuegen->setEnabled(RichEdit1->canPaste() && !Platzhalter->isChecked());
}

void TfTextEditor::text_changed() {
    QTextDocument* d = RichEdit1->document();
    // A MaxLines below 1 sets no limit here. The trimming further down runs under Busy, so its own
    // change does not call this method again.
    if (d->blockCount() <= MaxLines || MaxLines < 1) return;
    const bool was = Busy;
    Busy = true;
    const QTextBlock last_kept = d->findBlockByNumber(MaxLines - 1);
    QTextCursor c(d);
    // Paragraph numbers start at 0, so with 10 lines the last one kept is number 9. Its length
    // includes the paragraph end, hence the - 1: the break after it is removed with the rest, and
    // no empty line stays behind.
    c.setPosition(last_kept.position() + last_kept.length() - 1);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    Busy = was;
}

// ---- files

bool TfTextEditor::LoadFromFile(const std::string& file_name) {
    // Opening at the end makes tellg give the file size; the position then has to go back to 0
    // before reading.
    std::ifstream in(file_name, std::ios::binary | std::ios::ate);
    if (!in) return true;
    const std::streamoff file_size = in.tellg();
    in.seekg(0);
    std::string data;
    // Never more than a rich-text file may hold: the rest is not read (and
    // no more than the file holds is taken from memory for it).
    const size_t most = rtf_max_input_bytes + 1;
    data.resize(file_size >= 0 ? std::min(size_t(file_size), most) : most);
    in.read(data.data(), std::streamsize(data.size()));
    // Cuts the buffer to what was really read, which may be less than the size asked for.
    data.resize(size_t(in.gcount()));

    // The file goes into a separate document first, so the line limit and the removal of tabs are
    // done before anything reaches the control.
    QTextDocument loaded;
    loaded.setDefaultFont(RichEdit1->document()->defaultFont());
    const size_t limit = size_t(std::max(1, MaxLines));
    bool too_many = false;
    if (looks_like_rtf(data)) {
        RtfText rtf;
        // Reading one paragraph over the limit is enough to tell that the file is too long without
        // taking in the rest; the extra one is cut off again.
        read_rtf_text(data, rtf, limit + 1);
        too_many = rtf.paragraphs.size() > limit;
        if (too_many) rtf.paragraphs.resize(limit);
        QTextCursor c(&loaded);
        for (size_t k = 0; k < rtf.paragraphs.size(); ++k) {
            const RtfParagraph& p = rtf.paragraphs[k];
            QTextBlockFormat bf;
            bf.setAlignment(p.alignment == 1 ? Qt::AlignHCenter : p.alignment == 2 ? Qt::AlignRight : Qt::AlignLeft);
            // A new document already has one paragraph, which takes the first format. Inserting a
            // block for it too would leave an empty line at the top.
            if (k == 0) c.setBlockFormat(bf);
            else c.insertBlock(bf);
            for (const RtfRun& r : p.runs) {
                QTextCharFormat f;
                set_style(f, r.style);
                if (!r.font.empty()) f.setFontFamilies({to_qstring(r.font)});
                // Half points back to points: 21 becomes 10.5.
                if (r.half_points > 0) f.setFontPointSize(r.half_points / 2.0);
                if (r.colour) f.setForeground(to_qcolor(*r.colour));
                c.insertText(to_qstring(r.text), f);
            }
        }
    } else {
        // Plain text: UTF-8 where it is valid, Windows-1252 otherwise.
        QString text = QString::fromUtf8(data);
        // Invalid UTF-8 shows up as replacement characters, and the whole file is then read again
        // in the other encoding.
        if (text.contains(QChar::ReplacementCharacter)) text = to_qstring(cp1252_to_utf8(data));
        text.replace(q("\r\n"), q("\n"));
        text.replace(QChar('\r'), QChar('\n'));
        QStringList lines = text.split(QChar('\n'));
        // A final line break ends the last line and does not start another: "a", break, "b", break
        // splits into three parts, of which two are lines. This comes before the count so that it
        // does not use up the limit.
        if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
        too_many = size_t(lines.size()) > limit;
        if (too_many) lines = lines.mid(0, qsizetype(limit));
        QTextCursor(&loaded).insertText(lines.join(QChar('\n')));
    }
    if (too_many)
        show_message("Achtung: Es werden nur bis zu " + std::to_string(MaxLines) + " Zeilen unterstützt.",
                     MessageKind::Warning);
    // Tabs are no part of a flowing text.
    for (QTextCursor found = loaded.find(q("\t")); !found.isNull(); found = loaded.find(q("\t"), found))
        found.removeSelectedText();

    const bool was = Busy;
    Busy = true;
    QTextCursor target(RichEdit1->document());
    target.select(QTextCursor::Document);
    target.removeSelectedText();
    // Inserted as a fragment, which brings the formatting along with the text.
    target.insertFragment(QTextDocumentFragment(&loaded));
    Busy = was;
    return true;
}

void TfTextEditor::open_clicked() {
    const std::string name = ask_file_name(FileDialogKind::Open, "Öffnen", program_folder_,
                                           "Alle unterstützten Formate (*.txt *.rtf);;TextFiles (*.txt);;"
                                           "RichTextFormat (*.rtf);;Alle Dateien (*)");
    if (name.empty()) return;
    // Tries the file before the control is emptied, so a file that cannot be opened leaves the
    // present text alone.
    std::ifstream probe(name, std::ios::binary);
    if (!probe) return;
    probe.close();
    const bool was = Busy;
    Busy = true;
    RichEdit1->clear();
    Busy = was;
    LoadFromFile(name);
    Busy = true;
    // The alignment, size and colour of the edited text replace those from the file; its fonts and
    // its bold, italic and underlined parts remain.
    align_paragraphs();
    apply_whole_text_size_and_colour();
    Busy = was;
    update_edit_buttons();
}

bool TfTextEditor::save_to_file(const std::string& file_name) {
    std::string bytes;
    const QString name = to_qstring(file_name);
    // The extension alone decides the format, whatever its case; a name without .rtf is written as
    // plain text.
    if (name.endsWith(q(".rtf"), Qt::CaseInsensitive)) {
        bytes = write_rtf_text(rtf_from_document(*RichEdit1->document()));
    } else {
        std::vector<std::string> lines, styles;
        // Wrapping is ignored and no line limit is set, so a paragraph that is wrapped on the
        // screen is saved as one line.
        document_lines(*RichEdit1->document(), false, size_t(-1), lines, styles);
        for (const std::string& l : lines) bytes += l + "\r\n";
    }
    int error = 0;
    if (write_file_atomically(file_name, bytes, &error)) return true;
    show_message(with_write_cause("Die Datei " + file_name + " konnte nicht gespeichert werden.", file_name, error));
    return false;
}

void TfTextEditor::save_clicked() {
    const char* const filter =
        "Alle unterstützten Formate (*.rtf *.txt);;TextFiles (*.txt);;RichTextFormat (*.rtf);;Alle Dateien (*)";
    const std::string name =
        confirmed_save_name(ask_file_choice(FileDialogKind::Save, "Speichern", program_folder_, filter), filter);
    if (name.empty()) return;
    save_to_file(name);
}

void TfTextEditor::new_clicked() {
    const bool was = Busy;
    Busy = true;
    RichEdit1->clear();
    // The emptied control gets its size and colour again, so new typing looks like the earlier
    // text.
    apply_whole_text_size_and_colour();
    Busy = was;
    update_edit_buttons();
}

// ---- OK, Cancel, closing

void TfTextEditor::take_lines_back() {
    const bool was = Busy;
    Busy = true;
    // The wrap mode is passed on because wrapped lines count as separate lines of the drawn text,
    // and MaxLines limits the result once more.
    document_lines(*RichEdit1->document(), RichEdit1->lineWrapMode() != QTextEdit::NoWrap,
                   size_t(std::max(0, MaxLines)), lines_, styles_);
    // An empty control hands back no line.
    if (lines_.size() == 1 && lines_[0].empty()) {
        lines_.clear();
        styles_.clear();
    }
    connected_ = false;
    Busy = was;
}

void TfTextEditor::ok_clicked() {
    // The control shows the caption between dollar signs, but the text must store the name from
    // column 0, by which placeholder_row_of recognises it at the next showing. The replacement has
    // to come before the lines are taken back.
    if (Platzhalter->isChecked()) {
        const int row = std::max(0, PlatzhalterListe->currentRow());
        const bool was = Busy;
        Busy = true;
        QTextCursor c(RichEdit1->document());
        c.movePosition(QTextCursor::Start);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.insertText(to_qstring(drawing_info_cell(row, 0)));
        Busy = was;
    }
    state.text.text_editor_cancelled = 0;
    // Fills the fields from the widgets; the look below is built from these fields, so this must
    // come first.
    binding_.copy_out();
    const Fields& f = fields_;
    look.colour = f.first_colour;
    look.second_colour = f.second_colour;
    look.depth_3d = uint8_t(std::clamp(f.depth, 1, 100));
    look.line_spacing = uint8_t(std::clamp(f.line_spacing, 0, 255));
    look.direction_3d = uint8_t(std::clamp(f.direction, 0, 8));
    uint8_t gradient = f.gradient == 1 ? 1 : f.gradient == 2 ? 2 : 0;
    // Gradient 2 in model 1 becomes 52 and in model 2 becomes 102. Without a gradient the value
    // stays 0 and the model is not kept.
    if (gradient != 0) gradient = uint8_t(gradient + (f.model == 1 ? 50 : f.model == 2 ? 100 : 0));
    look.gradient_mode = gradient;
    settings.text_settings.default_font = from_qstring(FontName->currentText());
    settings.text_settings.default_height_text = from_qstring(FontSize->currentText());
    // The lines are read while the control still holds the text, and accept comes last so that the
    // caller finds the look and the lines complete.
    take_lines_back();
    closing();
    accept();
}

// Leaves the look and the stored lines as the caller set them; the flag tells the caller that
// nothing was confirmed.
void TfTextEditor::cancel_clicked() {
    state.text.text_editor_cancelled = 1;
    closing();
    QDialog::reject();
}

// The Escape key arrives here. cancel_clicked names QDialog::reject explicitly, since a plain call
// would come back to this override without end.
void TfTextEditor::reject() { cancel_clicked(); }

void TfTextEditor::closeEvent(QCloseEvent* event) {
    // Once closing has run, a further close event passes through to the base class instead of
    // cancelling a second time.
    if (isVisible() && !closing_done_) {
        // The window's close box counts as Cancel.
        event->ignore();
        cancel_clicked();
        return;
    }
    QDialog::closeEvent(event);
}

void TfTextEditor::closing() {
    closing_done_ = true;
    connected_ = false;
    // Keeps the placeholder row beyond this showing; with no current row it stores 0.
    text_editor.editor_placeholder_row = std::max(0, PlatzhalterListe->currentRow());
}

void TfTextEditor::default_clicked() {
    settings.text_settings.default_font = from_qstring(FontName->currentText());
    settings.text_settings.default_height_text = from_qstring(FontSize->currentText());
}

void register_text_editor() {
    register_startup_window("TfTextEditor", [](QWidget* parent) -> QWidget* {
        // Deleting the old window clears the pointer through its destroyed handler before the new
        // one is stored. If the parent deletes the window later, the same handler keeps the
        // pointer from dangling.
        delete fTextEditor;
        fTextEditor = new TfTextEditor(parent);
        QObject::connect(fTextEditor, &QObject::destroyed, [] { fTextEditor = nullptr; });
        return fTextEditor;
    });
}

}  // namespace zk
