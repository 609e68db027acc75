/*
 * Fills two docked lists, one of textures and one of hatches, and turns an entry dropped on the
 * drawing into the fill of the closed shape under the pointer. Each row keeps its path or hatch
 * name as user data, which both the click handlers and a drag read. A click on a texture records
 * the choice in texture_choice; a click on a hatch passes its row and name on to the other places
 * that show or use the current hatch. The two drop functions share one course: find the shape,
 * select it, change it inside an edit scope, then deselect and redraw.
 */
#include "symbols/fill_panels.h"

#include <algorithm>
#include <array>
#include <vector>

#include <QComboBox>
#include <QFileInfo>
#include <QPainter>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "annotation/hatch_patterns.h"
#include "mainwindow/fenster.h"
#include "mainwindow/startup.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/pick_search.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/ini_file.h"
#include "platform/picture.h"
#include "platform/qt_canvas.h"
#include "render/hatch_fill.h"
#include "render/render_context.h"
#include "tools/shapes/shape_fill.h"
#include "tools/styles/hatch_dialog.h"
#include "tools/styles/texture_catalogue.h"

namespace zk {

namespace {

// Lists that hand their item's text (or path) to a drop.
class DragList : public QListWidget {
public:
    DragList(const char* mime, QWidget* parent) : QListWidget(parent), mime_(mime) {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
    }

protected:
    // Only the first item travels, as the UTF-8 bytes of its user data; with no items the object
    // goes out without any format. Qt takes ownership of the returned object.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        auto* data = new QMimeData;
        if (!items.isEmpty()) data->setData(mime_, items.first()->data(Qt::UserRole).toString().toUtf8());
        return data;
    }
    QStringList mimeTypes() const override { return {mime_}; }

private:
    // Kept as a bare pointer, so the string must outlive the list; both panels pass the constants
    // of the header.
    const char* mime_;
};

bool fillable_kind(TObjectKind k) { return k == kind_arc || k == kind_polygon || k == kind_bezier || k == kind_spline; }

// The closed shape under the surface pixel, 0 when none; nothing stays selected by the pick.
int32_t shape_at(QPoint at) {
    int32_t p = 0;
    const ViewTransform view = current_view();
    find_object_at_point(view, at.x(), at.y(), p);
    deselect_all_quiet();
    // The kind is tested after the search, so a hit of another kind counts as no shape, and the
    // drop functions return before they open an edit scope.
    return p > 0 && fillable_kind(get_object_kind(p)) ? p : 0;
}

// The picture of a hatch item: the pattern inside a white field with a black
// frame, at the list's four pixels per millimetre.
QImage hatch_item_picture(const std::string& name) {
    // At four pixels per millimetre this is a field of 22 by 16 mm; the size matches the icon size
    // THatchList sets, so the pattern is not rescaled.
    constexpr int w = 88, h = 64;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    TMBSchraffur pattern = create_hatch_pattern();
    set_hatch_ini_file(pattern, hatch_file_path());
    // A pattern that cannot be loaded leaves a plain white picture without a frame.
    if (!load_hatch_pattern(pattern, name)) return image;
    // The shared point buffer carries the outline; what a tool keeps there stays.
    std::array<double, 5> saved_x{}, saved_y{};
    // Five values are enough, as the outline below overwrites just the first five places of each
    // buffer.
    std::copy_n(store.point_buffer_x.begin(), 5, saved_x.begin());
    std::copy_n(store.point_buffer_y.begin(), 5, saved_y.begin());
    const uint16_t saved_count = store.point_count;
    // The rectangle is closed by repeating its first corner as the fifth point: (0,0), (87,0),
    // (87,63), (0,63), (0,0).
    const std::array<double, 5> xs{0, double(w - 1), double(w - 1), 0, 0}, ys{0, 0, double(h - 1), double(h - 1), 0};
    std::copy(xs.begin(), xs.end(), store.point_buffer_x.begin());
    std::copy(ys.begin(), ys.end(), store.point_buffer_y.begin());
    {
        // This block ends the canvas's life before QPainter opens on the same image, as Qt lets
        // only one painter be active on a paint device.
        QtCanvas canvas(image, DrawTarget::hatch_list);
        RenderContext rc(canvas, ViewTransform{}, w, h, {0, 0, w, h}, state.sheet.drawing_scale);
        fill_outline_with_hatch(rc, pattern, 0, 0, w, h, 5, 0);
    }
    std::copy(saved_x.begin(), saved_x.end(), store.point_buffer_x.begin());
    std::copy(saved_y.begin(), saved_y.end(), store.point_buffer_y.begin());
    store.point_count = saved_count;
    QPainter frame(&image);
    frame.setPen(Qt::black);
    // With a one-pixel pen drawRect reaches one pixel beyond the given width and height, so 87 by
    // 63 lands on the outermost pixels of the 88 by 64 image.
    frame.drawRect(0, 0, w - 1, h - 1);
    return image;
}

}  // namespace

TTextureCatalogue::TTextureCatalogue(TFenster& window) : QDockWidget(" Texturen", &window) {
    setObjectName("Texturkatalog");
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* top = new QHBoxLayout;
    SpeedButton4 = new QToolButton(body);
    SpeedButton4->setObjectName("Texturkatalog_SpeedButton4");
    SpeedButton4->setText("…");
    SpeedButton4->setToolTip("Pfad für Texturen auswählen");
    top->addWidget(SpeedButton4);
    const char* hints[3] = {"Erste Texturbibliothek", "Zweite Texturbibliothek", "Dritte Texturbibliothek"};
    for (int k = 0; k < 3; ++k) {
        // The texture dialog's buttons carry the plain names.
        auto* b = new QToolButton(body);
        b->setObjectName(QString("Texturkatalog_SpeedButton%1").arg(36 + k));
        b->setText(QString::number(k + 1));
        b->setToolTip(hints[k]);
        // This policy makes a right click emit customContextMenuRequested; without it the storing
        // branch of library_click would not be reached.
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QToolButton::clicked, this, [this, k] { library_click(k, false); });
        connect(b, &QToolButton::customContextMenuRequested, this, [this, k] { library_click(k, true); });
        library_buttons[k] = b;
        top->addWidget(b);
    }
    top->addWidget(new QLabel("Faktor:", body));
    SpinEdit2 = new QSpinBox(body);
    SpinEdit2->setObjectName("Texturkatalog_SpinEdit2");
    // The upper end keeps the value within a byte: the handler below casts it to uint8_t, where
    // 256 would become 0.
    SpinEdit2->setRange(1, 250);
    SpinEdit2->setValue(texture_choice.factor_percent);
    SpinEdit2->setSuffix(" %");
    top->addWidget(SpinEdit2);
    layout->addLayout(top);
    texturListBox = new DragList(texture_mime_type, body);
    texturListBox->setObjectName("texturListBox");
    texturListBox->setIconSize(QSize(70, 64));
    layout->addWidget(texturListBox, 1);
    setWidget(body);
    connect(SpinEdit2, &QSpinBox::valueChanged, this, [](int v) { texture_choice.factor_percent = uint8_t(v); });
    connect(texturListBox, &QListWidget::itemClicked, this, [this] { texturListBoxClick(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] {
        const std::string folder =
            ask_file_name(FileDialogKind::Folder, "Ordner für Texturen auswählen", settings.paths.path_textures, "");
        // An empty answer keeps the folder and the list as they are.
        if (folder.empty()) return;
        settings.paths.path_textures = folder;
        refreshtexturen();
    });
}

// Does not touch the list itself: the refreshed hook set in install_symbols calls fill_list.
void TTextureCatalogue::refreshtexturen() { refresh_texture_catalogue(); }

void TTextureCatalogue::library_click(int k, bool right_button) {
    if (k < 0 || k > 2) return;
    // A reference, so that the right button's assignment goes straight into the settings. The list
    // needs no refresh then, as the folder shown stays the same.
    std::string& slot = settings.paths.path_textures_more[size_t(k)];
    if (right_button) {
        slot = settings.paths.path_textures;
        return;
    }
    if (slot.empty()) return;
    settings.paths.path_textures = slot;
    refreshtexturen();
}

void TTextureCatalogue::fill_list() {
    texturListBox->clear();
    const TextureCatalogue& catalogue = texture_catalogue();
    for (size_t i = 0; i < catalogue.paths.size(); ++i) {
        const QString path = to_qstring(catalogue.paths[i]);
        // The paths and pictures of the catalogue run in parallel, one index for both. Scaling
        // ignores the aspect ratio, so a picture of 200 by 100 is squeezed into a square.
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(catalogue.pictures[i].scaled(64, 64))),
                                         QFileInfo(path).fileName());
        item->setData(Qt::UserRole, path);
        texturListBox->addItem(item);
    }
    if (texturListBox->count() > 0) {
        // Setting the row emits no itemClicked, so the click handler is called directly to make
        // the first texture the chosen one. An empty list leaves the earlier choice standing.
        texturListBox->setCurrentRow(0);
        texturListBoxClick();
    }
}

void TTextureCatalogue::texturListBoxClick() {
    QListWidgetItem* item = texturListBox->currentItem();
    if (!item) return;
    const QString path = item->data(Qt::UserRole).toString();
    texture_choice.file_path = from_qstring(path);
    // The picture the catalogue read, unless the folder was read again since the list was filled.
    const TextureCatalogue& catalogue = texture_catalogue();
    const size_t row = size_t(texturListBox->row(item));
    // The row is checked against the count first, which keeps the index in bounds when the
    // catalogue has become shorter; the path comparison then catches another file standing at the
    // same row. In both cases the picture is loaded from the path.
    texture_choice.picture =
        row < catalogue.paths.size() && catalogue.paths[row] == texture_choice.file_path ? catalogue.pictures[row]
                                                                                         : QImage(path);
    if (Fenster && Fenster->statusanzeige) Fenster->statusanzeige->setText(path);
}

// The list starts empty; toggle_catalogue calls refill when it shows the panels.
THatchList::THatchList(TFenster& window) : QDockWidget(" Schraffuren", &window) {
    // "Schraffurpanel" names a parameter panel of the window already.
    setObjectName("Schraffurliste");
    schraffurlistbox = new DragList(hatch_mime_type, this);
    schraffurlistbox->setObjectName("schraffurlistbox");
    schraffurlistbox->setIconSize(QSize(88, 64));
    schraffurlistbox->setSpacing(6);
    setWidget(schraffurlistbox);
    connect(schraffurlistbox, &QListWidget::itemClicked, this, [this] { schraffurlistboxClick(); });
}

void THatchList::refill() {
    schraffurlistbox->clear();
    // In the order of the hatch window's list, which the shape bar's hatch box shares.
    std::vector<std::string> names;
    // The order matters because schraffurlistboxClick sets the other boxes by row number, not by
    // name. Without the hatch window the keys of the ini section supply the names.
    if (schraffur_dlg)
        for (int i = 0; i < schraffur_dlg->bezeichnung_combo->count(); ++i)
            names.push_back(from_qstring(schraffur_dlg->bezeichnung_combo->itemText(i)));
    else
        names = IniFile(hatch_file_path()).read_section_keys("Schraffur-Namen");
    // A name whose pattern does not load still gets its item, so the rows stay in step with the
    // hatch window's list.
    for (const std::string& name : names) {
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(hatch_item_picture(name))), to_qstring(name));
        item->setData(Qt::UserRole, to_qstring(name));
        schraffurlistbox->addItem(item);
    }
}

void THatchList::schraffurlistboxClick() {
    const int row = schraffurlistbox->currentRow();
    if (row < 0) return;
    const std::string name = from_qstring(schraffurlistbox->currentItem()->data(Qt::UserRole).toString());
    // The shape bar's box, the hatch window's list and the shared pattern follow.
    if (Fenster)
        if (auto* box = Fenster->findChild<QComboBox*>("schraffuren_combobox")) box->setCurrentIndex(row);
    if (schraffur_dlg) schraffur_dlg->bezeichnung_combo->setCurrentIndex(row);
    if (TMBSchraffur* shared = get_hatch_pattern()) load_hatch_pattern(*shared, name);
    IniFile ini(hatch_file_path());
    // The standard is stored as a row counted from 0, so a click on the third hatch writes 2;
    // reordering the names would make the number mean another hatch.
    ini.write_integer("Schraffuren", "Standard", row);
    ini.update_file();
    if (Fenster && Fenster->statusanzeige) Fenster->statusanzeige->setText(schraffurlistbox->currentItem()->text());
}

bool drop_texture_on_shape(TFenster& window, QPoint at) {
    const int32_t p = shape_at(at);
    if (p == 0) return false;
    {
        // shape_at has cleared the selection, so this shape alone is selected while the scope is
        // open. The block closes the scope before the shape is deselected and the window redrawn.
        set_object_selected(p, 1);
        EditScope scope(EditKind::in_place, false);
        apply_current_texture_to_object(p);
        // A textured shape is a filled one.
        if (get_object_line_style(p) > 0) set_shape_filled(p);
        if (get_object_kind(p) == kind_polygon || get_object_kind(p) == kind_spline) {
            // A positive style is negated, 3 becoming -3, while one already negative is left
            // alone, so a second texture dropped on the shape does not flip the sign back.
            if (auto* r = record_at<Tpolygondaten>(p); r && r->line_style > 0) r->line_style = int8_t(-r->line_style);
        }
    }
    deselect_all_quiet();
    window.Figurzeichnen();
    return true;
}

bool drop_hatch_on_shape(TFenster& window, const std::string& hatch, QPoint at) {
    const int32_t p = shape_at(at);
    if (p == 0 || hatch.empty()) return false;
    bool done = false;
    {
        set_object_selected(p, 1);
        EditScope scope(EditKind::in_place, false);
        done = set_shape_hatch(p, hatch);
        // A hatch that could not be set leaves the scope abandoned, but the function runs on,
        // since the selection made above must still be cleared. The false it returns keeps the
        // surface from accepting the drop.
        if (!done) scope.abandon();
    }
    deselect_all_quiet();
    window.Figurzeichnen();
    return done;
}

}  // namespace zk
