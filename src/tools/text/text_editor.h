#pragma once
// "Texteditor": the modal window in which the content of a flowing text is
// written and formatted. Every character can be bold, italic or underlined;
// the window also offers the font, the height, the display size, word wrap
// with paragraph alignment, the text's two colours, a colour gradient or a
// 3D effect, the line spacing, text and rich-text files and the placeholder
// mode (the text is one drawing-information variable). It hands back the
// lines with one style-digit string per line (1 bold + 2 italic + 4
// underline), the font, height and alignment, and on "&OK" the colours and
// effects in its `look`.
//
// Lines are the lines the control shows: the paragraphs, and with word wrap
// on the wrapped lines of each paragraph. Files come in through a reader of
// our own (never through the clipboard).
//
//   TextEditorState, text_editor   the editor's program-wide values
//   TfTextEditor, fTextEditor      the window and its one instance
//   register_text_editor           makes it one of the windows created at start-up
//   document_lines, set_document_lines   lines and style strings of a text document

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>

#include "files/rtf_text.h"
#include "mainwindow/colour_swatch.h"
#include "mainwindow/dialog_binding.h"
#include "model/store/records.h"

class QButtonGroup;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTextBlock;
class QTextDocument;
class QTextEdit;
class QToolButton;
class QWidget;

namespace zk {

class TFSpinEdit;

struct TextEditorState {
    int editor_placeholder_row = 0;
};
extern TextEditorState text_editor;

// The lines of a document as the control shows them (with wrapped = true the
// wrapped lines of every paragraph) and their style strings, at most
// max_lines. Object replacement characters and line separators are left out.
void document_lines(const QTextDocument& document, bool wrapped, size_t max_lines, std::vector<std::string>& lines,
                    std::vector<std::string>& styles);
// One paragraph per line, each character styled by its digit.
void set_document_lines(QTextDocument& document, const std::vector<std::string>& lines,
                        const std::vector<std::string>& styles);
// The document's paragraphs, runs and alignment for a rich-text file.
RtfText rtf_from_document(const QTextDocument& document);

class TfTextEditor : public QDialog {
public:
    explicit TfTextEditor(QWidget* parent = nullptr);

    // ---- the interface of the text tool
    std::string TextName = "Arial";
    double TextHoehe() const { return text_height_; }
    void setTextHoehe(double mm);
    int TextFormat() const { return alignment_; }
    void setTextFormat(double value);
    TColor TextFarbe = 0;
    // The text's two colours and its effects: shown when the editor opens
    // and taken from the controls on "&OK". The caller fills them and puts
    // them where they belong (the current text attributes, a stored text).
    struct Look {
        TColor colour = 0, second_colour = 0;
        uint8_t gradient_mode = 0;  // 1 horizontal, 2 vertical; + 50 model HLS 1, + 100 model HLS 2
        uint8_t direction_3d = 0, depth_3d = 10, line_spacing = 100;
    };
    Look look;
    int TextStyle() const;
    void setTextStyle(int style) { text_style_ = style; }
    double TextSizeFaktor = 3.0;
    int LineCount() const { return int(lines_.size()); }
    int StyleCount() const { return int(styles_.size()); }
    bool Busy = false;
    int MaxLines = 255;
    bool Connected() const { return connected_; }

    std::string Line(int index) const;
    std::string Style(int index) const;
    void SetLine(int index, const std::string& text);
    void SetStyle(int index, const std::string& text);
    void clear();
    // Replaces the control's text by the file's (rich or plain text); true,
    // also when the file does not exist (nothing changes then).
    bool LoadFromFile(const std::string& file_name);

    // The point size of the control's text before the display factor.
    int point_size() const { return point_size_; }

    // ---- controls
    QToolButton *Neu, *Oeffnen, *Speichern;
    QToolButton *Ausschneiden, *Kopieren, *Einfuegen, *Rueckgaengig;
    QFontComboBox* FontName;
    QComboBox* FontSize;
    QToolButton *Fett, *Kursiv, *Unterstrichen;
    QToolButton *Zeilenumbruch, *Linksbuendig, *Zentriert, *Rechtsbuendig;
    QWidget* EffektPanel;
    TColourSwatch *Zeichenfarbe, *Zweitfarbe;
    QPushButton* Tauschen;
    QGroupBox *Farbverlauf, *Farbmodell, *Effekt3D;
    QRadioButton *VerlaufOhne, *VerlaufHorizontal, *VerlaufVertikal;
    QRadioButton *ModellRGB, *ModellHLS1, *ModellHLS2;
    QWidget* Verlaufsvorschau;
    std::array<QRadioButton*, 9> Richtung3D{};  // "ohne", 0° .. 315°
    TFSpinEdit *Zeilenabstand, *Tiefe3D;
    QLabel *TiefeLabel, *TiefeProzent;
    QTextEdit* RichEdit1;
    QRadioButton *NormalerText, *Platzhalter;
    QListWidget* PlatzhalterListe;
    QComboBox* Darstellungsgroesse;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *AlsStandard;

    // ---- handlers
    void FormShow();
    void size_box_changed();
    void display_size_changed();
    void style_button_clicked();
    void font_box_changed();
    void alignment_clicked(int alignment);
    void wrap_clicked();
    void choose_first_colour();
    void choose_second_colour();
    void swap_colours();
    void gradient_clicked();
    void effect_clicked();
    void model_clicked();
    void placeholder_mode_clicked();
    void placeholder_row_chosen();
    void new_clicked();
    void open_clicked();
    void save_clicked();
    void ok_clicked();
    void cancel_clicked();
    void default_clicked();
    void update_edit_buttons();
    void text_changed();

    // Writes the control's text to a file: rich text for ".rtf" (any case),
    // plain text otherwise. False (after a message) when it cannot be written.
    bool save_to_file(const std::string& file_name);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // A line this long makes the cursor steady while the editor is shown:
    // every blink lays the whole line out again, and an idle editor would
    // keep a core busy. The blink comes back as the editor goes.
    static constexpr int steady_cursor_characters = 100'000;
    void steady_cursor_if_long(const QTextBlock& block);
    void blinking_cursor_again();
    int kept_flash_time_ = -1;  // the application's blink while the cursor is steady
    void prepare_text();
    void load_lines_into_control();
    void take_lines_back();
    void apply_size(int minimum);
    void apply_whole_text_size_and_colour();
    void align_paragraphs();
    void show_style_of_selection();
    void paint_colour_panels();
    void show_effect_controls();
    void set_placeholder_mode(bool on, bool empty_control);
    void closing();
    double display_factor() const;
    int placeholder_row_of(const std::string& first_line) const;

    std::vector<std::string> lines_, styles_;
    double text_height_ = 3.5;
    int alignment_ = 0;
    int text_style_ = 0;
    int point_size_ = 10;
    std::string last_valid_size_ = "3,5";
    std::string program_folder_;
    bool connected_ = false;
    bool closing_done_ = false;
    // The options the controls show, from the program's text settings when
    // the editor opens and back into them on "&OK".
    struct Fields {
        TColor first_colour = 0, second_colour = 0;
        int gradient = 0;   // VerlaufOhne, VerlaufHorizontal, VerlaufVertikal
        int model = 0;      // ModellRGB, ModellHLS1, ModellHLS2
        int direction = 0;  // Richtung3D_0 ("ohne") .. Richtung3D_8
        int32_t line_spacing = 100, depth = 10;
    };
    Fields fields_;
    DialogBinding binding_{this};
};

extern TfTextEditor* fTextEditor;

void register_text_editor();

}  // namespace zk
