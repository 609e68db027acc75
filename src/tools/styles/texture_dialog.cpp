/*
 * Lets the user pick a texture and a size factor, then applies them in one of two ways decided by
 * edited_texture_number. At 0 the choice goes to the selected shapes; any other value is a 1-based
 * texture number that OK replaces for the caller, so both hand-over variables must be set before
 * the window opens. List rows double as indices into the shared catalogue, so after a new reading
 * the list has to be filled again. The drawing is not touched before OK, but a changed texture
 * folder stays changed even after Cancel.
 */
#include "tools/styles/texture_dialog.h"

#include <algorithm>
#include <cmath>

#include <QShowEvent>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/window_calls.h"
#include "model/edits/attribute_edits.h"
#include "model/settings/list_helpers.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "tools/shapes/shape_fill.h"
#include "tools/styles/texture_catalogue.h"

namespace zk {

uint16_t edited_texture_number = 0;
uint8_t edited_texture_percent = 100;
TTexturendialog* texturendialog = nullptr;

namespace {

constexpr int item_size = 76;
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The number of the drawing's texture of that name (the last equal entry);
// added to the drawing's list when it has none.
int16_t drawing_texture_number(const std::string& name, const QImage& picture) {
    auto& doc = state.document;
    const size_t count = size_t(std::max(doc.texture_count, 0));
    // Both lists are first brought to the stored count, so the entry pushed below lands at index
    // count in each: with 3 textures the new one gets index 3 and number 4.
    doc.texture_names.resize(count);
    doc.texture_pictures.resize(count);
    // Testing before decrementing keeps the unsigned index from wrapping below 0; 3 entries are
    // visited as 2, 1, 0. A hit returns at once, so the drawing keeps the picture it already
    // stores under that name.
    for (size_t i = count; i-- > 0;)
        if (doc.texture_names[i] == name) return int16_t(i + 1);
    QImage bitmap(picture.size(), QImage::Format_ARGB32_Premultiplied);
    // The picture is painted over white, so transparent pixels end up white in the drawing's copy.
    bitmap.fill(Qt::white);
    {
        // The inner block ends the painter before the bitmap is moved into the list.
        QPainter painter(&bitmap);
        painter.drawImage(0, 0, picture);
    }
    doc.texture_names.push_back(name);
    doc.texture_pictures.push_back(std::move(bitmap));
    doc.texture_count = int32_t(count + 1);
    return int16_t(count + 1);
}

}  // namespace

TTexturendialog::TTexturendialog(QWidget* parent) : QDialog(parent) {
    setObjectName("Texturendialog");
    setWindowTitle(q("Texturen"));
    setModal(true);

    texturListBox = new QListWidget(this);
    texturListBox->setObjectName("texturListBox");
    texturListBox->setViewMode(QListView::IconMode);
    texturListBox->setIconSize(QSize(item_size - 12, item_size - 12));
    texturListBox->setGridSize(QSize(item_size, item_size));
    texturListBox->setResizeMode(QListView::Adjust);
    texturListBox->setMovement(QListView::Static);
    texturListBox->setMinimumWidth(5 * item_size + 24);

    SpeedButton4 = new QToolButton(this);
    SpeedButton4->setObjectName("SpeedButton4");
    SpeedButton4->setText(q("..."));
    SpeedButton4->setToolTip(q("Ordner für Texturen auswählen"));
    auto* folder_row = new QHBoxLayout;
    folder_row->addWidget(SpeedButton4);
    const char* hints[] = {"Erste Texturbibliothek", "Zweite Texturbibliothek", "Dritte Texturbibliothek"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString("SpeedButton%1").arg(36 + i));
        b->setText(QString::number(i + 1));
        b->setToolTip(q(hints[i]));
        b->installEventFilter(this);
        library_buttons[size_t(i)] = b;
        folder_row->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, i] { library_click(i); });
    }
    folder_row->addStretch(1);

    SpinEdit2 = new TFSpinEdit(this);
    SpinEdit2->setObjectName("SpinEdit2");
    SpinEdit2->MinValue = 1;
    SpinEdit2->MaxValue = 250;
    SpinEdit2->Precision = 0;
    SpinEdit2->setValue(100);
    SpinEdit2->installEventFilter(this);
    CheckBox1 = new QCheckBox(q("einfarbige Flächen texturieren"), this);
    CheckBox1->setObjectName("CheckBox1");
    auto* factor_row = new QHBoxLayout;
    factor_row->addWidget(new QLabel(q("Faktor:"), this));
    factor_row->addWidget(SpinEdit2);
    factor_row->addWidget(new QLabel(q("%"), this));
    factor_row->addWidget(CheckBox1);
    factor_row->addStretch(1);

    // Created without a parent because setWidget below hands the label to the scroll area, which
    // then owns it.
    Image1 = new QLabel;
    Image1->setObjectName("Image1");
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(Image1);
    scroll->setFixedSize(260, 260);
    Panel1 = new QLabel(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);

    BitBtn1 = new QPushButton(q("&OK"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(q("A&bbrechen"), this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn3 = new QPushButton(q("&Hilfe"), this);
    BitBtn3->setObjectName("BitBtn3");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3}) buttons->addWidget(b);

    auto* left = new QVBoxLayout;
    left->addLayout(folder_row);
    left->addWidget(texturListBox, 1);
    left->addLayout(factor_row);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addWidget(scroll);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(middle);
    layout->addWidget(Panel1);
    layout->addLayout(buttons);

    connect(texturListBox, &QListWidget::itemClicked, this, [this] { texturListBoxClick(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, [] { show_help_topic(532); });
    // The factor and the switch have separate bindings so that showEvent can reload the factor
    // alone and leave the check box as the user last set it.
    factor_binding_.text("SpinEdit2", factor_text_);
    switch_binding_.check("CheckBox1", texture_single_colour_);
    factor_binding_.copy_in();
    switch_binding_.copy_in();
}

// Adds one row for each catalogue entry in the same order, which is what lets the click and OK
// handlers use the row as a catalogue index.
void TTexturendialog::fill_list() {
    texturListBox->clear();
    const TextureCatalogue& catalogue = texture_catalogue();
    for (size_t i = 0; i < catalogue.names.size(); ++i) {
        auto* item = new QListWidgetItem(texturListBox);
        item->setToolTip(to_qstring(catalogue.names[i]));
        if (!catalogue.pictures[i].isNull())
            item->setIcon(QIcon(QPixmap::fromImage(catalogue.pictures[i].scaled(
                texturListBox->iconSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation))));
    }
    // With no current row, OK without a click counts as no texture chosen, and the shapes keep the
    // one they have.
    texturListBox->setCurrentRow(-1);
    texturListBox->clearSelection();
}

void TTexturendialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored; refilling then would throw away what the user has already entered.
    if (event->spontaneous()) return;
    fill_list();
    Panel1->clear();
    if (edited_texture_number == 0) {
        factor_text_.clear();
        factor_binding_.copy_in();
        Image1->clear();
        Image1->resize(0, 0);
        CheckBox1->show();
    } else {
        factor_text_ = TFSpinEdit::format_fixed(SpinEdit2->clamp_spin_value(edited_texture_percent), SpinEdit2->Precision);
        factor_binding_.copy_in();
        CheckBox1->hide();
        // The number is 1-based, so picture n sits at n - 1. A number beyond the list, such as 3
        // with two pictures, leaves the preview empty.
        const size_t n = edited_texture_number;
        const auto& pictures = state.document.texture_pictures;
        if (n <= pictures.size() && !pictures[n - 1].isNull()) {
            Image1->setPixmap(QPixmap::fromImage(pictures[n - 1]));
            Image1->resize(pictures[n - 1].size());
        } else {
            Image1->clear();
        }
    }
}

bool TTexturendialog::eventFilter(QObject* watched, QEvent* event) {
    // Entering the empty field puts 100 into it, and from then on OK treats the factor as given.
    if (watched == SpinEdit2 && event->type() == QEvent::FocusIn && SpinEdit2->text().isEmpty())
        SpinEdit2->setValue(100);
    // The event type is tested first because it is what makes the cast to QMouseEvent valid.
    // Returning true swallows the right press, so the button does not handle it.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        for (int i = 0; i < 3; ++i)
            if (watched == library_buttons[size_t(i)]) {
                library_set(i);
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

void TTexturendialog::texturListBoxClick() {
    const int row = texturListBox->currentRow();
    const TextureCatalogue& catalogue = texture_catalogue();
    if (row < 0 || size_t(row) >= catalogue.names.size()) return;
    Panel1->setText(" " + to_qstring(catalogue.names[size_t(row)]));
    const QImage& picture = catalogue.pictures[size_t(row)];
    Image1->setPixmap(QPixmap::fromImage(picture));
    Image1->resize(picture.size());
}

void TTexturendialog::SpeedButton4Click() {
    TPathDialog dialog;
    dialog.Title = "Ordner für Texturen auswählen";
    dialog.PathName = settings.paths.path_textures;
    if (dialog.Execute()) {
        // The folder has to be stored before the refresh, which reads it from the settings.
        settings.paths.path_textures = dialog.PathName;
        refresh_texture_catalogue();
        fill_list();
    }
    raise();
    activateWindow();
}

void TTexturendialog::library_click(int library) {
    const std::string& folder = settings.paths.path_textures_more[size_t(library)];
    if (folder.empty()) return;
    settings.paths.path_textures = folder;
    refresh_texture_catalogue();
    fill_list();
}

// Stores the current texture folder in the library slot. The current folder stays the same, so
// neither the catalogue nor the list needs a refresh.
void TTexturendialog::library_set(int library) {
    settings.paths.path_textures_more[size_t(library)] = settings.paths.path_textures;
}

void TTexturendialog::BitBtn1Click() {
    const int row = texturListBox->currentRow();
    const TextureCatalogue& catalogue = texture_catalogue();
    const bool chosen = row >= 0 && size_t(row) < catalogue.names.size();
    factor_binding_.copy_out();
    switch_binding_.copy_out();
    const std::string factor_text = from_qstring(to_qstring(factor_text_).trimmed());
    const bool factor_given = !factor_text.empty();
    // A text that is no number reads as the field's least value.
    double percent = 0;
    if (!try_convert_text_to_float(factor_text, percent)) percent = SpinEdit2->MinValue;
    // Rounds and limits the factor: 12.6 becomes 13 and 300 becomes 250. An empty field gives 0,
    // which no entered factor can produce because those start at 1.
    const uint8_t factor = factor_given ? uint8_t(std::clamp(int(std::lround(float(percent))), 1, 250)) : uint8_t(0);
    // Needs a target, either a selection or the hand-over, and at least one thing to apply to it.
    if ((state.selection.something_selected || edited_texture_number != 0) && (chosen || factor_given)) {
        // -1: the shapes keep their texture.
        int16_t n = -1;
        if (chosen && !catalogue.names[size_t(row)].empty() && !catalogue.pictures[size_t(row)].isNull())
            n = drawing_texture_number(catalogue.names[size_t(row)], catalogue.pictures[size_t(row)]);
        // In the hand-over only the parts that were given are overwritten; the caller's other
        // value stays.
        if (edited_texture_number != 0) {
            if (factor_given) edited_texture_percent = factor;
            if (n > 0) edited_texture_number = uint16_t(n);
        } else {
            apply_texture_to_selection(n, factor, texture_single_colour_ != 0);
        }
    }
    // Chosen from the menu, the texture is also the one new textured shapes take.
    if (edited_texture_number == 0 && chosen && !catalogue.pictures[size_t(row)].isNull()) {
        // Done even when nothing is selected, so the menu can be used just to preset the texture
        // for new shapes.
        texture_choice.file_path = catalogue.paths[size_t(row)];
        texture_choice.picture = catalogue.pictures[size_t(row)];
        if (factor_given) texture_choice.factor_percent = factor;
    }
    accept();
    redraw_main_window();
}

void register_texture_dialog() {
    register_startup_window("TTexturendialog", [](QWidget* parent) -> QWidget* {
        // Deleting the old window fires its destroyed handler, which clears the pointer before the
        // new window is stored in it. The same handler clears it when the parent deletes the
        // window.
        delete texturendialog;
        texturendialog = new TTexturendialog(parent);
        QObject::connect(texturendialog, &QObject::destroyed, [] { texturendialog = nullptr; });
        return texturendialog;
    });
}

bool show_texture_dialog() {
    if (!texturendialog) return false;
    // A catalogue already read from the current folder is used again; an empty one or one from
    // another folder is read anew before the list is filled on show.
    if (texture_catalogue().names.empty() || texture_catalogue().folder != settings.paths.path_textures)
        refresh_texture_catalogue();
    return texturendialog->exec() == QDialog::Accepted;
}

}  // namespace zk
