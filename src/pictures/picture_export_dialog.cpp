/*
 * Lets the user save the drawing as a picture, with a dialog that shows the rendered original
 * beside the encoded result. Size changes go through vorschau, which renders the drawing into
 * export_picture; format, colour and quality changes go only through vorschau2, which encodes that
 * picture again. The chosen size lives in the global picture_export, which the dialog writes and
 * export_picture_file reads. FormShow has to run before the dialog is executed, because it loads
 * the stored options and renders the first preview. OK stores the options, then
 * export_picture_file asks for a name, renders anew and writes the file.
 */
#include "pictures/picture_export_dialog.h"

#include <cmath>

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "files/document_files.h"
#include "files/drawing_writer.h"
#include "mainwindow/fenster.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/window_calls.h"
#include "model/geometry/view_transform.h"
#include "model/settings/message_texts.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/message.h"

namespace zk {

// Outlives the dialog, so the last file name can be proposed again at the next export. A width or
// height of 0 stands for the size of the drawing surface.
PictureExportChoice picture_export;

namespace {

// Shared by the Help button and both menu entries.
constexpr int32_t help_topic = 502;

// The code is what the settings store, not the place in the table, so rows can be moved without
// changing the meaning of stored options. Name becomes the object name of the radio button.
struct Resolution {
    const char* name;
    const char* caption;
    uint8_t code;
    int32_t width, height;
};
// Top to bottom; "beliebiges Format" takes the size fields.
constexpr std::array<Resolution, 11> resolutions{{
    {"RadioButton1", "wie Ansicht", 1, 0, 0},
    {"RadioButton10", "320*200", 10, 320, 240},
    {"RadioButton2", "640*480", 2, 640, 480},
    {"RadioButton3", "800*600", 3, 800, 600},
    {"RadioButton4", "1024*768", 4, 1024, 768},
    {"RadioButton5", "1152*864", 5, 1152, 864},
    {"RadioButton6", "1280*960", 6, 1280, 960},
    {"RadioButton8", "1280*1024", 8, 1280, 1024},
    {"RadioButton9", "1400*1050", 9, 1400, 1050},
    {"RadioButton7", "1600*1200", 7, 1600, 1200},
    {"RadioButton14", "beliebiges Format", 14, 0, 0},
}};
// Has to follow the place of the "beliebiges Format" row when rows are added or moved, since the
// checks for a free size go by this index.
constexpr size_t free_size_index = 10;

const char* const save_title = "Als Bild oder fürs Web speichern";

struct FormatFilter {
    const char* extension;
    const char* filter;
};
// The order has to match the items of ComboBox1 and the cases of format_of_index, because the same
// index is used for all three.
constexpr std::array<FormatFilter, 4> format_filters{{
    {"BMP", "Windows-Bitmaps (*.bmp *.BMP)"},
    {"GIF", "GIF (*.gif *.GIF)"},
    {"JPG", "JPEG (*.jpg *.JPG)"},
    {"PNG", "PNG (*.png *.PNG)"},
}};

// Index 0 and the -1 of a combo box without a selection both end in the default and give BMP.
PictureFormat format_of_index(int index) {
    switch (index) {
        case 1: return PictureFormat::gif;
        case 2: return PictureFormat::jpg;
        case 3: return PictureFormat::png;
        default: return PictureFormat::bmp;
    }
}

// The value is limited before it is converted, because converting a double outside the range of
// int32_t is undefined. Infinity and NaN are caught first; std::clamp would let NaN through.
int32_t clamp_side(double v) {
    if (!std::isfinite(v)) return min_export_side;
    return int32_t(std::clamp<double>(std::nearbyint(v), min_export_side, max_export_side));
}

SurfaceSize surface_pixels() { return main_window_surface_size(); }

// The size a picture of the export size has: the surface's when none is chosen.
SurfaceSize picture_size() {
    // Both sides must be set for the chosen size to count; one zero is enough to fall back to the
    // surface.
    if (picture_export.width != 0 && picture_export.height != 0) return {picture_export.width, picture_export.height};
    return surface_pixels();
}

// Rounds to whole units: 640 by 480 pixels at 3 bytes are 921600 bytes and show as "900 KByte",
// while 512 bytes or fewer show as "0 KByte".
QString kbytes(double bytes) { return QString::number(std::llround(std::nearbyint(bytes / 1024))) + " KByte"; }

// Keeps operation_busy for the time of an export or a preview.
struct BusyFlag {
    BusyFlag() { state.ops.operation_busy = 1; }
    ~BusyFlag() { state.ops.operation_busy = 0; }
};

}  // namespace

// Builds the widgets in code and gives them object names by which they can be found. No preview is
// rendered here: the first button is checked before its handler is connected, and the final
// read_size_fields only brings the size fields into range.
TBilddialog::TBilddialog(QWidget* parent) : QDialog(parent) {
    setObjectName("Bilddialog");
    setWindowTitle(QString::fromUtf8(save_title));
    auto* all = new QHBoxLayout(this);

    // Builds one preview column and hands its widgets back through the reference parameters, which
    // are members of the dialog. The heading has no such parameter, which is why Label1 and Label4
    // are looked up by name afterwards.
    auto preview = [this](const char* title, const char* label_name, QScrollArea*& box, const char* box_name,
                          QLabel*& image, const char* image_name, QLabel*& size_caption, const char* caption_name,
                          QLabel*& size, const char* size_name) {
        auto* column = new QVBoxLayout;
        auto* heading = new QLabel(QString::fromUtf8(title), this);
        heading->setObjectName(label_name);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        box = new QScrollArea(this);
        box->setObjectName(box_name);
        box->setFixedSize(249, 257);
        image = new QLabel;
        image->setObjectName(image_name);
        // The scroll area takes ownership of the label, so it needs no parent of its own.
        box->setWidget(image);
        auto* row = new QHBoxLayout;
        size_caption = new QLabel("Größe:", this);
        size_caption->setObjectName(caption_name);
        size = new QLabel(this);
        size->setObjectName(size_name);
        row->addWidget(size_caption);
        row->addWidget(size);
        row->addStretch();
        column->addWidget(heading);
        column->addWidget(box);
        column->addLayout(row);
        column->addStretch();
        return column;
    };
    all->addLayout(preview("Original", "Label1", ScrollBox1, "ScrollBox1", Pmultiimage1, "Pmultiimage1", Label5, "Label5",
                           Label7, "Label7"));
    all->addLayout(preview("Gespeichert", "Label4", ScrollBox2, "ScrollBox2", Pmultiimage2, "Pmultiimage2", Label6,
                           "Label6", Label8, "Label8"));
    Label1 = findChild<QLabel*>("Label1");
    Label4 = findChild<QLabel*>("Label4");

    auto* right = new QVBoxLayout;
    GroupBox1 = new QGroupBox("Auflösung", this);
    GroupBox1->setObjectName("GroupBox1");
    auto* sizes = new QGridLayout(GroupBox1);
    for (size_t i = 0; i < resolutions.size(); ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(resolutions[i].caption), GroupBox1);
        b->setObjectName(resolutions[i].name);
        resolution_buttons[i] = b;
        // Six buttons fill a column before the next begins: index 5 sits in row 5 of column 0,
        // index 6 in row 0 of column 1. The last one, index 10, lands in row 4 of column 1,
        // directly above the size fields, which start at row 5.
        sizes->addWidget(b, int(i % 6), int(i / 6));
        if (i == 0) b->setChecked(true);  // "wie Ansicht" in the form, before any handler runs
        // The signal comes both for the button switched on and for the one switched off. Only the
        // first is acted on, otherwise a single click would render the preview twice.
        connect(b, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) resolution_click(int(i));
        });
    }
    auto spin = [this](const char* name) {
        auto* e = new TFSpinEdit(GroupBox1);
        e->setObjectName(name);
        e->Precision = 0;
        e->Increment = 1;
        e->MinValue = min_export_side;
        e->MaxValue = max_export_side;
        // Leaving a field puts its value into range and then renders the preview. While a number
        // is being typed, nothing is rendered.
        e->OnExit = [this] {
            read_size_fields();
            vorschau();
        };
        return e;
    };
    edit2 = spin("edit2");
    edit3 = spin("edit3");
    sizes->addWidget(new QLabel("Breite:", GroupBox1), 5, 1);
    sizes->addWidget(edit2, 6, 1);
    sizes->addWidget(new QLabel("Höhe:", GroupBox1), 7, 1);
    sizes->addWidget(edit3, 8, 1);
    right->addWidget(GroupBox1);

    auto list = [this, right](QGroupBox*& group, const char* group_name, const char* caption, QComboBox*& combo,
                              const char* combo_name) {
        group = new QGroupBox(QString::fromUtf8(caption), this);
        group->setObjectName(group_name);
        auto* l = new QVBoxLayout(group);
        combo = new QComboBox(group);
        combo->setObjectName(combo_name);
        l->addWidget(combo);
        right->addWidget(group);
    };
    list(GroupBox2, "GroupBox2", "Dateiformat", ComboBox1, "ComboBox1");
    list(GroupBox3, "GroupBox3", "Farben", ComboBox2, "ComboBox2");
    list(GroupBox4, "GroupBox4", "Qualität", ComboBox3, "ComboBox3");
    ComboBox1->addItems({"BMP", "GIF", "JPG", "PNG"});
    ComboBox2->addItems({"Truecolor", "256 Farben", "16 Farben", "Monochrom"});
    ComboBox3->addItems({"Optimum", "Hoch", "Mittel", "Niedrig", "Minimum"});
    ComboBox3->setEnabled(false);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex. Code
    // that fills or sets these boxes therefore triggers no preview and has to call vorschau2
    // itself.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(ComboBox2, &QComboBox::activated, this, [this] { vorschau2(); });
    connect(ComboBox3, &QComboBox::activated, this, [this] { vorschau2(); });

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    Button1 = button("Button1", "&OK");
    Button2 = button("Button2", "A&bbrechen");
    Button4 = button("Button4", "&Hilfe");
    Button3 = button("Button3", "als &Standard");
    Button3->hide();  // run by OK only
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [] { show_help_topic(help_topic); });
    right->addLayout(buttons);
    all->addLayout(right);
    read_size_fields();
}

// Passes list positions, not texts, so the order of the items in ComboBox1Change decides what the
// encoder receives. An empty list reports -1, which is raised to 0.
PictureEncoding TBilddialog::encoding() const {
    return {format_of_index(ComboBox1->currentIndex()), std::max(0, ComboBox2->currentIndex()),
            std::max(0, ComboBox3->currentIndex())};
}

void TBilddialog::read_size_fields() {
    // Sizes outside the fields' range are brought into it before they count.
    edit2->set_spin_value(float(clamp_side(edit2->get_spin_value())));
    edit3->set_spin_value(float(clamp_side(edit3->get_spin_value())));
    // The fields hold numbers even while a fixed resolution is chosen. Without this test, leaving
    // or reading them would overwrite that resolution.
    if (resolution_buttons[free_size_index]->isChecked()) {
        picture_export.width = clamp_side(edit2->get_spin_value());
        picture_export.height = clamp_side(edit3->get_spin_value());
    }
}

// A fixed row copies its size into picture_export; "wie Ansicht" copies 0 by 0, which picture_size
// then reads as the size of the surface. The fields can be edited only for the free format. Each
// call ends with a newly rendered preview.
void TBilddialog::resolution_click(int index) {
    const Resolution& r = resolutions[size_t(index)];
    const bool free = size_t(index) == free_size_index;
    if (free) {
        read_size_fields();
    } else {
        picture_export.width = r.width;
        picture_export.height = r.height;
    }
    edit2->setEnabled(free);
    edit3->setEnabled(free);
    vorschau();
}

// A size that is not allowed returns early and leaves the last preview standing. When rendering
// fails, export_picture is null, and vorschau2 then does nothing until a later rendering succeeds.
void TBilddialog::vorschau() {
    BusyFlag busy;
    const SurfaceSize size = picture_size();
    if (!picture_size_allowed(size.width, size.height)) return;
    const SurfaceSize surface = surface_pixels();
    // The export has a view of its own: the surface keeps its zoom whatever happens here.
    const ViewTransform view =
        export_picture_view(current_view(), surface.width, surface.height, picture_export.width, picture_export.height);
    wartecursor(true);
    export_picture = render_drawing_to_bitmap(view, size.width, size.height);
    wartecursor(false);
    if (export_picture.isNull()) {
        show_message(system_texts.msg_bitmap_memory, MessageKind::Warning);
        return;
    }
    Pmultiimage1->setPixmap(QPixmap::fromImage(export_picture));
    // A label inside a scroll area does not grow with its pixmap, so it is resized by hand. The
    // second label gets the same size here because the encoded picture has the same number of
    // pixels.
    Pmultiimage1->resize(export_picture.size());
    Pmultiimage2->resize(export_picture.size());
    vorschau2();
}

// Encodes the picture and decodes the bytes again, so the right side shows the losses the chosen
// format really brings. The left figure is the uncompressed size at 3 bytes per pixel, the right
// one the length of the encoded data.
void TBilddialog::vorschau2() {
    if (export_picture.isNull()) return;
    sample_bytes = encode_export_picture(export_picture, encoding());
    if (sample_bytes.empty()) return;
    const QImage back = QImage::fromData(reinterpret_cast<const uchar*>(sample_bytes.data()), int(sample_bytes.size()));
    // Bytes that cannot be decoded leave the former picture standing, while both size figures are
    // still updated.
    if (!back.isNull()) Pmultiimage2->setPixmap(QPixmap::fromImage(back));
    Label7->setText(kbytes(double(export_picture.width()) * export_picture.height() * 3));
    Label8->setText(kbytes(double(sample_bytes.size())));
}

// Refills the lists to fit the format and starts them at their first item, so earlier colour and
// quality choices are lost. A caller that wants certain entries has to select them after this
// call, as FormShow does.
void TBilddialog::ComboBox1Change() {
    const int f = ComboBox1->currentIndex();
    auto fill = [](QComboBox* c, const QStringList& items) {
        c->clear();
        c->addItems(items);
        c->setCurrentIndex(0);
    };
    switch (f) {
        case 0:
            fill(ComboBox2, {"Truecolor", "256 Farben", "16 Farben", "Monochrom"});
            ComboBox2->setEnabled(true);
            ComboBox3->setCurrentIndex(0);
            ComboBox3->setEnabled(false);
            break;
        case 1:
            fill(ComboBox2, {"256 Farben"});
            ComboBox2->setEnabled(false);
            ComboBox3->setCurrentIndex(0);
            ComboBox3->setEnabled(false);
            break;
        case 2:
            fill(ComboBox2, {"Truecolor", "Graustufen"});
            ComboBox2->setEnabled(true);
            fill(ComboBox3, {"Minimum", "Niedrig", "Mittel", "Hoch", "Maximum"});
            ComboBox3->setEnabled(true);
            GroupBox4->setTitle("Kompression");
            break;
        case 3:
            fill(ComboBox2, {"Truecolor"});
            fill(ComboBox3, {"Niedrig", "Mittel", "Hoch"});
            ComboBox3->setEnabled(true);
            GroupBox4->setTitle("Kompression");
            break;
        default: break;
    }
    vorschau2();
}

// Loads the stored options in a fixed order. The size fields come first, because the handler of
// the free format reads them; the radio button follows and may replace the size; the format comes
// before colours and quality, whose lists depend on it.
void TBilddialog::FormShow() {
    TBitmapExportOpt o;
    read_ini_bitmap_export(o);
    edit2->set_spin_value(float(clamp_side(o.width)));
    edit3->set_spin_value(float(clamp_side(o.height)));
    picture_export.width = clamp_side(edit2->get_spin_value());
    picture_export.height = clamp_side(edit3->get_spin_value());
    // Taken from the stored fields before a radio button changes the size; Button2Click puts these
    // values back.
    picture_export.width_at_show = picture_export.width;
    picture_export.height_at_show = picture_export.height;
    bool rendered = false;
    for (size_t i = 0; i < resolutions.size(); ++i) {
        // The codes in the table differ from each other, so one row matches at most and the loop
        // needs no break.
        if (resolutions[i].code != o.resolution) continue;
        if (!resolution_buttons[i]->isChecked()) {
            // The toggled signal comes only when the state changes. A button that is checked
            // already would stay silent, so the other branch calls the handler directly.
            resolution_buttons[i]->setChecked(true);  // its handler renders the preview
            rendered = true;
        } else {
            resolution_click(int(i));  // the stored "wie Ansicht": the preview is rendered all the same
            rendered = true;
        }
    }
    const bool free = resolution_buttons[free_size_index]->isChecked();
    edit2->setEnabled(free);
    edit3->setEnabled(free);
    // Reached with false when the stored code fits no row, so the dialog has a preview in that
    // case too.
    if (!rendered) vorschau();
    ComboBox1->setCurrentIndex(std::clamp<int>(o.format, 0, 3));
    ComboBox1Change();
    // An index past the end of the present list is ignored and the first item stays selected. A
    // stored colour index of 3, for example, has no place in the one-item list of GIF.
    if (o.colours < ComboBox2->count()) ComboBox2->setCurrentIndex(o.colours);
    if (o.quality < ComboBox3->count()) ComboBox3->setCurrentIndex(o.quality);
    vorschau2();
}

// Stores the contents of the size fields even while a fixed resolution is chosen, so a size of the
// user's own is there again when the free format is picked later.
void TBilddialog::Button3Click() {
    TBitmapExportOpt o;
    o.width = clamp_side(edit2->get_spin_value());
    o.height = clamp_side(edit3->get_spin_value());
    o.resolution = 0;
    for (size_t i = 0; i < resolutions.size(); ++i)
        if (resolution_buttons[i]->isChecked()) o.resolution = resolutions[i].code;
    o.format = uint8_t(std::max(0, ComboBox1->currentIndex()));
    o.colours = uint8_t(std::max(0, ComboBox2->currentIndex()));
    o.quality = uint8_t(std::max(0, ComboBox3->currentIndex()));
    write_ini_bitmap_export(o);
}

// The options are stored before the export starts, so they are kept when the file dialog is
// cancelled or writing fails. The dialog closes whatever the export returns.
void TBilddialog::Button1Click() {
    Button3Click();
    // Picks up a size typed into a field whose OnExit has not run yet.
    if (resolution_buttons[free_size_index]->isChecked()) read_size_fields();
    // export_picture_file uses this index to choose the filter and suffix offered in the file
    // dialog.
    picture_export.format = uint8_t(std::max(0, ComboBox1->currentIndex()));
    export_picture_file(encoding());
    accept();
}

// Takes back only the size; the options in the settings are not written on this way out.
void TBilddialog::Button2Click() {
    picture_export.width = picture_export.width_at_show;
    picture_export.height = picture_export.height_at_show;
    reject();
}

// Returns true only when the file has been written. The size comes from picture_export, and the
// picture is rendered afresh with the same view as the preview, so the function does not depend on
// an open dialog.
bool export_picture_file(const PictureEncoding& dialog_choice) {
    BusyFlag busy;
    const std::string& last = picture_export.last_name;
    // The last name without its suffix only: a dot in a folder or a kept ending stays.
    const size_t name_start = last.find_last_of('/') == std::string::npos ? 0 : last.find_last_of('/') + 1;
    const size_t dot = last.rfind('.');
    // Example: "/bilder/v1.2/plan.png" becomes "/bilder/v1.2/plan", while "/bilder/v1.2/plan"
    // stays whole, since its last dot lies before the name. A dot at the very start of the name is
    // not taken as a suffix either.
    const std::string proposal = dot != std::string::npos && dot > name_start ? last.substr(0, dot) : last;
    // The limit of 3 keeps the index inside the four-row table whatever the stored format is.
    const FormatFilter& f = format_filters[std::min<size_t>(picture_export.format, 3)];
    const std::string filter = std::string(f.filter) + ";;TIFF (*.tif *.TIF)";
    const FileDialogChoice chosen = ask_file_choice(FileDialogKind::Save, save_title, proposal, filter);
    if (chosen.path.empty()) return false;
    if (refuse_name_of_only_an_ending(chosen.path, {"BMP", "GIF", "JPG", "JPEG", "PNG", "TIF", "TIFF"})) return false;
    // An ending of a picture format names what is written; any other ending
    // stays in the name, the chosen filter's suffix after it.
    std::string name = chosen.path;
    // Filter indexes count from 1 here, and 2 is the TIFF entry appended after the format's own
    // filter. A name like "plan.v2" keeps its ending and gets the suffix behind it.
    if (picture_format_of_name(name) == PictureFormat::none)
        name = with_added_suffix(name, chosen.filter_index == 2 ? "TIF" : f.extension);
    // Both names are passed because an added suffix makes the file to be written a different one
    // from the file picked in the dialog.
    if (!may_replace_file(chosen.path, name)) return false;
    // Remembered before writing, so the name is proposed again even after a failed attempt.
    picture_export.last_name = name;
    PictureEncoding encoding{picture_format_of_name(name), 0, 0};
    if (encoding.format == PictureFormat::none) {
        show_message("Bilder werden als BMP, GIF, JPG, PNG oder TIF gespeichert. Die Endung der Datei ist unbekannt.\r" +
                         name,
                     MessageKind::Warning);
        return false;
    }
    // Colour and quality are list positions that mean something only for the format they were
    // chosen for. With JPG and quality 4 in the dialog but "plan.png" as the name, a PNG with 0
    // and 0 is written, since the PNG list has only three qualities.
    if (encoding.format == dialog_choice.format) {
        encoding.colours = dialog_choice.colours;
        encoding.quality = dialog_choice.quality;
    }
    const SurfaceSize size = picture_size();
    const SurfaceSize surface = surface_pixels();
    const ViewTransform view =
        export_picture_view(current_view(), surface.width, surface.height, picture_export.width, picture_export.height);
    std::string bytes;
    if (picture_size_allowed(size.width, size.height)) {
        wartecursor(true);
        const QImage picture = render_drawing_to_bitmap(view, size.width, size.height);
        bytes = encode_export_picture(picture, encoding);
        wartecursor(false);
    }
    // Covers both a size that is not allowed and an encoder that returned nothing; the two share
    // one message.
    if (bytes.empty()) {
        show_message(system_texts.msg_bitmap_memory, MessageKind::Warning);
        return false;
    }
    int error = 0;
    if (!write_file_atomically(name, bytes, &error)) {
        show_message(with_write_cause("Die Datei kann nicht geschrieben werden.\r" + name, name, error));
        return false;
    }
    return true;
}

// The dialog comes from the factory registered under this name, so install_picture_export has to
// run first. The cast ends the command quietly if the current dialog is of another type.
void AlsBildSpeichern1Click(TFenster&) {
    if (!create_dialog_by_name("bilddialog")) return;
    auto* dialog = dynamic_cast<TBilddialog*>(current_dialog());
    if (!dialog) return;
    dialog->FormShow();
    dialog->exec();
}

void Bildspeichern1Click(TFenster& window) { AlsBildSpeichern1Click(window); }

// Registers the dialog and adds the menu entries before anything is moved, because the lookups by
// name below need entries that exist. A missing menu or neighbour only means that the entry stays
// where it was added.
void install_picture_export(TFenster& window) {
    register_dialog_factory("bilddialog", [](QWidget* parent) { return new TBilddialog(parent); });
    const std::array rows{
        MenuCommand{"Datei1", "AlsBildSpeichern1", "&Als Bild oder fürs Web speichern...", "", &AlsBildSpeichern1Click,
                    help_topic},
        // The same export from the picture menu, beside the import.
        MenuCommand{"Bitmap1", "Bildspeichern1", "&Bild speichern...", "", &Bildspeichern1Click, help_topic},
    };
    add_menu_commands(window, rows);
    if (auto* pictures = window.findChild<QMenu*>(QStringLiteral("Bitmap1"))) {
        QAction* import = window.action("Bitmap2");
        QAction* item = window.action("Bildspeichern1");
        const QList<QAction*> items = pictures->actions();
        const qsizetype at = items.indexOf(import);
        // Moves the entry directly behind the import, unless it is there already. The list was
        // copied before the removal, so the action it is inserted before is still the right one.
        if (item && at >= 0 && at + 1 < items.size() && items[at + 1] != item) {
            pictures->removeAction(item);
            pictures->insertAction(items[at + 1], item);
        }
    }
    // It stands with the other ways of writing the drawing, after "Zeichnung speichern unter...".
    QMenu* file = window.Datei1;
    QAction* item = window.action("AlsBildSpeichern1");
    if (!file || !item) return;
    const QList<QAction*> items = file->actions();
    const qsizetype at = items.indexOf(window.action("Sichernunter1"));
    // An entry needs a successor to be inserted before. When "Sichernunter1" is missing or stands
    // last, the new entry is left in its place.
    if (at < 0 || at + 1 >= items.size()) return;
    file->removeAction(item);
    file->insertAction(items[at + 1], item);
}

}  // namespace zk
