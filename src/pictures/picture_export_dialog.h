#pragma once
// The picture export: the dialog "Als Bild oder fürs Web speichern"
// (`TBilddialog`) with its size, format, colour and quality choices and its
// two previews ("Original" and "Gespeichert", each with its size in KByte),
// and the writer `export_picture_file` that its OK calls. The previews are
// encoded and read back in memory; the view of the surface is never
// changed: an export of another size renders through a view of its own.
//
//   PictureExportChoice, picture_export    the export size and format the dialog chose
//   TBilddialog                            the dialog (created by the form factory as "bilddialog")
//   export_picture_file                    asks for the name, renders and writes the picture
//   AlsBildSpeichern1Click                 "&Als Bild oder fürs Web speichern..."
//   Bildspeichern1Click                    "&Bild speichern..." of the picture menu, the same
//   install_picture_export                 the menu entries and the dialog's factory

#include <array>
#include <cstdint>
#include <string>

#include <QDialog>
#include <QImage>

#include "render/picture_export.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace zk {

class TFenster;
class TFSpinEdit;

struct PictureExportChoice {
    int32_t width = 0, height = 0;  // both 0: "wie Ansicht", the surface's size
    uint8_t format = 0;             // 0 BMP, 1 GIF, 2 JPG, 3 PNG
    int32_t width_at_show = 0, height_at_show = 0;
    std::string last_name;          // SaveDialog3's last name
};
extern PictureExportChoice picture_export;

// The smallest and largest side the dialog's size fields take.
inline constexpr int32_t min_export_side = 100, max_export_side = 4800;

class TBilddialog : public QDialog {
public:
    explicit TBilddialog(QWidget* parent = nullptr);

    QLabel *Label1 = nullptr, *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr,
           *Label8 = nullptr;
    QScrollArea *ScrollBox1 = nullptr, *ScrollBox2 = nullptr;
    QLabel *Pmultiimage1 = nullptr, *Pmultiimage2 = nullptr;
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr, *GroupBox4 = nullptr;
    // RadioButton1, 10, 2, 3, 4, 5, 6, 8, 9, 7, 14 from top to bottom.
    std::array<QRadioButton*, 11> resolution_buttons{};
    TFSpinEdit *edit2 = nullptr, *edit3 = nullptr;
    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *ComboBox3 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr;

    // The rendered picture ("Original") and its encoded bytes ("Gespeichert").
    QImage export_picture;
    std::string sample_bytes;

    void FormShow();
    void vorschau();
    void vorschau2();
    void ComboBox1Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // The encoding the lists choose now.
    PictureEncoding encoding() const;

private:
    void resolution_click(int index);
    void read_size_fields();
};

// Writes the picture by the chosen name's extension; `dialog_choice` is the
// encoding the dialog's lists chose (its colours and quality apply when the
// name's format is the dialog's). False when nothing was written.
bool export_picture_file(const PictureEncoding& dialog_choice);

void AlsBildSpeichern1Click(TFenster& window);
// The picture menu's "&Bild speichern...": the same dialog; in help mode its own topic.
void Bildspeichern1Click(TFenster& window);
void install_picture_export(TFenster& window);

}  // namespace zk
