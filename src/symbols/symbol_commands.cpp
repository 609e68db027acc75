#include "symbols/symbol_commands.h"

#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "files/drawing_writer.h"
#include "mainwindow/fenster.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/surface.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_families.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/rotate_mirror.h"
#include "model/edits/transform_edits.h"
#include "model/geometry/drawing_range.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/message.h"
#include "platform/metafile_player.h"
#include "platform/qt_canvas.h"
#include "symbols/bill_of_materials.h"
#include "symbols/catalogue_archive.h"
#include "symbols/fill_panels.h"
#include "symbols/symbol_converter.h"
#include "symbols/symbol_file.h"
#include "tools/styles/texture_catalogue.h"

namespace zk {

SymbolDragOptions symbol_drag;

namespace {

TSymbolCatalogue* catalogue = nullptr;
TStueckliste* parts_list = nullptr;
TSymbolinfo* info_dialog = nullptr;
TSymbolkonverterdialog* converter = nullptr;
TTextureCatalogue* textures = nullptr;
THatchList* hatches = nullptr;
QObject* drop_filter = nullptr;

const char* const symbol_filter = "Symbole (*.zks *.ZKS *.det *.DET *.sy1 *.SY1 *.sy2 *.SY2)";

bool readable_symbol_extension(const std::string& ext) {
    return ext == ".ZKS" || ext == ".DET" || ext == ".SY1" || ext == ".SY2";
}

// A symbol drawn at another scale keeps its size on the sheet.
void adapt_to_layer_scale(bool always) {
    compute_selection_extents();
    const double s = current_symbol_scale();
    if ((always || symbol_drag.adapt_symbol_scale) && s > 0 && s != symbol_drag.previous_scale) {
        const double f = symbol_drag.previous_scale / s;
        scale_selection(f, f);
        compute_selection_extents();
    }
}

// The file read into the drawing inside the caller's edit scope, its objects
// from position `first` on; the user is told what went wrong. Objects that
// come from no drawing (symbol_value_bound) are left out at once and
// counted; when nothing is left, the user is told how many.
bool read_symbol(const std::string& path, int32_t first, int32_t& left_out) {
    const SymbolReadResult r = insert_symbol_file(path);
    symbol_drag.previous_scale = r.scale;
    const std::string message = symbol_read_message(r, path);
    if (!message.empty())
        show_message(message, r.status == SymbolReadStatus::ok ? MessageKind::Warning : MessageKind::Error);
    left_out = leave_out_new_objects_beyond_range(first, symbol_value_bound);
    const bool read = r.objects_created > 0 && store.object_count >= first;
    if (!read && left_out > 0) show_message(objects_left_out_message(left_out, "eingefügt"), MessageKind::Warning);
    return read;
}

// The file's bytes when it can be read whole; none for a missing, unreadable or too large file.
std::optional<std::string> file_bytes(const QFileInfo& f) {
    QFile file(f.filePath());
    if (f.size() > max_symbol_file_bytes || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// A metafile of the catalogue as its picture: stretched into the square
// inside a two-pixel white border. Null when it draws nothing.
QImage metafile_preview(std::string_view data) {
    QImage preview(symbol_preview_side, symbol_preview_side, QImage::Format_RGB32);
    preview.fill(Qt::white);
    QtCanvas canvas(preview, DrawTarget::symbol_preview);
    const int edge = symbol_preview_side - 2;
    if (play_metafile(canvas, data, {2, 2, edge, edge}) == 0) return {};
    return preview;
}

// A metafile of the catalogue inserted at its own size with its top-left
// corner on the sheet's, selected, inside the caller's edit scope. False
// with the user told when the file is no usable metafile.
bool insert_metafile_symbol(const std::string& path) {
    const std::optional<std::string> data = file_bytes(QFileInfo(to_qstring(path)));
    double w = 0, h = 0;
    if (!data || metafile_kind(*data) == MetafileKind::none || !metafile_size_mm(*data, w, h)) {
        show_message("Die Grafik kann nicht gelesen werden:\r" + path, MessageKind::Error);
        return false;
    }
    const int32_t p = add_metafile_object(current_object_attributes(), 0, *data, {0, 0}, {1, 0}, {0, 1});
    if (p == 0) return false;
    const TPointD a{double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)};
    set_metafile_corners(p, a, {a.x + w, a.y}, {a.x, a.y + h});
    stamp_new_object(p);
    set_object_selected(p, 1);
    state.selection.first_picked_pos = p;
    compute_selection_extents();
    return true;
}

// Objects of the symbol that lie beyond the drawing's range once it is
// placed are left out, and the user is told how many (with those the
// reading left out).
// False when nothing of the symbol is left.
bool leave_out_beyond_range(int32_t first, int32_t left_at_reading) {
    const int32_t n = left_at_reading + leave_out_new_objects_beyond_range(first);
    if (n == 0) return true;
    compute_selection_extents();
    show_message(objects_left_out_message(n, "eingefügt"), MessageKind::Warning);
    return store.object_count >= first;
}

void after_insertion(TFenster& window) {
    compute_selection_extents();
    window.Figurzeichnen();
    window.rahmenzeichnen();
    state.document.symbol_just_inserted = 0;
    pfeilaktiv();
}

// operation_busy for the time of a command, cleared on every way out.
struct BusyGuard {
    BusyGuard() { state.ops.operation_busy = 1; }
    ~BusyGuard() { state.ops.operation_busy = 0; }
};

void toggle_catalogue(TFenster& window) {
    if (!catalogue) return;
    const bool show = !catalogue->isVisible();
    // The texture and hatch lists stand beside the symbols as tabs of one panel.
    for (QDockWidget* d : std::array<QDockWidget*, 3>{textures, hatches, catalogue})
        if (d) d->setVisible(show);
    if (show) {
        catalogue->raise();
        if (textures) textures->refreshtexturen();
        if (hatches) hatches->refill();
    }
    if (QAction* a = window.action("Symbolmanager1")) a->setChecked(show);
    if (show && !settings.paths.path_symbols.empty()) catalogue->refreshkatalog();
}

void show_converter(TFenster&) {
    if (converter) converter->exec();
}

// The converter's menu entry is hidden until this shortcut shows it.
void show_converter_entry(TFenster& window) {
    if (QAction* a = window.action("Konvertieren1")) a->setVisible(true);
    if (QAction* s = window.findChild<QAction*>("N_Konvertieren")) s->setVisible(true);
}

void show_parts_list(TFenster&) {
    if (!parts_list) return;
    if (parts_list->isMinimized()) parts_list->showNormal();
    parts_list->show();
    parts_list->refill();
}

}  // namespace
bool handle_surface_drop(TFenster& window, const QMimeData& data, QPoint at);
namespace {

// The surface takes symbols dragged from the list, and a dropped text that
// names a symbol file; nothing is read before the drop.
class SurfaceDropFilter : public QObject {
public:
    SurfaceDropFilter(TFenster& window, QObject* parent) : QObject(parent), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* e = static_cast<QDropEvent*>(event);
            const QMimeData* m = e->mimeData();
            // A macro waiting for a point keeps the surface: the drag is refused.
            if (state.tool.tool_state == tool_macro_point) {
                e->ignore();
                return true;
            }
            if (m->hasFormat(symbol_mime_type) || m->hasFormat(texture_mime_type) || m->hasFormat(hatch_mime_type) ||
                m->hasText()) {
                e->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            if (handle_surface_drop(window_, *e->mimeData(), e->position().toPoint())) e->acceptProposedAction();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TFenster& window_;
};

// The list hands the path of the item being dragged to the drop.
class SymbolList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        auto* data = new QMimeData;
        if (!items.isEmpty()) {
            const QString path = items.first()->data(Qt::UserRole).toString();
            data->setData(symbol_mime_type, path.toUtf8());
        }
        return data;
    }
    QStringList mimeTypes() const override { return {symbol_mime_type}; }
};

}  // namespace

bool handle_surface_drop(TFenster& window, const QMimeData& data, QPoint at) {
    // While a macro waits for a point nothing is dropped: the drop would take
    // the surface from the point request. (A running macro's slices hold all
    // input, drops too, off the window.)
    if (state.tool.tool_state == tool_macro_point) return false;
    if (data.hasFormat(texture_mime_type)) return drop_texture_on_shape(window, at);
    if (data.hasFormat(hatch_mime_type))
        return drop_hatch_on_shape(window, from_qstring(QString::fromUtf8(data.data(hatch_mime_type))), at);
    if (data.hasFormat(symbol_mime_type)) {
        const std::string path = from_qstring(QString::fromUtf8(data.data(symbol_mime_type)));
        return place_dropped_symbol(window, path, at.x(), at.y());
    }
    if (!data.hasText()) return false;
    // Text from any application, naming an existing symbol file in its first
    // line; a second and third line give the reference point and the angle.
    SymbolDropText drop;
    if (!parse_symbol_drop_text(from_qstring(data.text()), drop)) return false;
    std::string path = drop.path;
    if (path.rfind("file://", 0) == 0) path = from_qstring(QUrl(to_qstring(path)).toLocalFile());
    if (!is_droppable_symbol_file(path)) return false;
    // Every drop brings its own reference point and angle: a text without
    // them hangs the symbol by its centre, unturned, whatever came before.
    symbol_drag.symbol_reference_mode = drop.reference_mode;
    symbol_drag.symbol_drop_angle = drop.angle;
    set_dragged_symbol_file(path);
    state.view.last_mouse_pos = {at.x(), at.y()};
    // The symbol comes in hanging at the pointer, as a drag over the surface
    // brings it; the drop is the release that places it there.
    drop_dragged_symbol();
    if (state.tool.symbol_drag_inserted) {
        ZeichenflaecheMouseUp(MouseButton::left, 0, at.x(), at.y(), 0);
        // The drag's marks go; the placed symbol shows with its frame.
        window.Figurzeichnen();
    }
    end_symbol_drop();
    return true;
}

bool parse_symbol_drop_text(const std::string& text, SymbolDropText& drop) {
    const QStringList lines = to_qstring(text).split('\n');
    drop = SymbolDropText{};
    drop.path = from_qstring(lines.value(0).trimmed());
    if (drop.path.empty()) return false;
    if (lines.size() < 2 || lines[1].trimmed().isEmpty()) return true;
    // The reference point is the digit the second line begins with; a second
    // line of anything else is no reference line: the symbol is placed as a
    // one-line text places it, and nothing of the text stays announced.
    const QString second = lines[1].trimmed();
    if (!second.at(0).isDigit()) return true;
    drop.has_reference = true;
    drop.reference_mode = uint8_t(second.at(0).digitValue());
    QString third = lines.value(2).trimmed();
    third.replace(',', '.');
    bool ok = false;
    const float angle = third.toFloat(&ok);
    drop.angle = ok && std::isfinite(angle) ? angle : 0;
    return true;
}

bool is_droppable_symbol_file(const std::string& path) {
    const std::string ext = upper_extension(path);
    if (ext != ".ZKS" && ext != ".DET" && ext != ".SY1") return false;
    const QFileInfo f(to_qstring(path));
    return f.exists() && f.isFile() && f.size() <= max_symbol_file_bytes;
}

bool save_symbol_file(const std::string& path) {
    if (!anything_selected()) {
        show_message("Es ist nichts ausgewählt, das als Symbol gespeichert werden kann.");
        return false;
    }
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    {
        EditScope scope(EditKind::in_place, false);
        compute_selection_extents();
        state.attributes.next_group_name = name;
        if (!group_selection()) scope.abandon();
    }
    int error = 0;
    if (!write_symbol_file(path, current_symbol_scale(), &error)) {
        show_message(with_write_cause("Das Symbol kann nicht gespeichert werden.\r" + path, path, error));
        return false;
    }
    return true;
}

void unpack_catalogue_archive_in(int kind, const std::string& folder) {
    if (folder.empty() || !QFile::exists(QDir(to_qstring(folder)).filePath(to_qstring(archive_name(kind))))) return;
    const ArchiveResult r = auspacken(kind, folder);
    if (!r.message.empty()) show_message(r.message, MessageKind::Warning);
}

QFileDialog* make_symbol_file_dialog(const FileDialogRequest& request, QWidget* parent) {
    auto* dialog = new QFileDialog(parent, to_qstring(request.caption), to_qstring(request.start_name),
                                   to_qstring(request.filter));
    // Qt's own dialog: it reports each folder the user enters.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    const bool saving = request.kind == FileDialogKind::Save;
    dialog->setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QObject::connect(dialog, &QFileDialog::directoryEntered, dialog,
                     [](const QString& folder) { unpack_catalogue_archive_in(0, from_qstring(folder)); });
    // The folder it opens in counts as entered.
    unpack_catalogue_archive_in(0, from_qstring(dialog->directory().absolutePath()));
    return dialog;
}

namespace {

std::string run_symbol_file_dialog(const FileDialogRequest& request) {
    std::unique_ptr<QFileDialog> dialog(make_symbol_file_dialog(request, QApplication::activeWindow()));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return from_qstring(dialog->selectedFiles().front());
}

}  // namespace

void Laden1Click(TFenster& window) {
    BusyGuard busy;
    const std::string path =
        ask_file_name_with(&run_symbol_file_dialog, FileDialogKind::Open, "Symbol laden", "", symbol_filter);
    if (path.empty()) return;
    if (!readable_symbol_extension(upper_extension(path))) {
        show_message("Falsches Dateiformat:\r" + path);
        return;
    }
    EditScope scope(EditKind::new_objects, false);
    // Counted once the step is open: opening it drops the objects of undone steps.
    const int32_t first = store.object_count + 1;
    int32_t left_out = 0;
    if (!read_symbol(path, first, left_out)) {
        scope.abandon();
        return;
    }
    adapt_to_layer_scale(false);
    const TPointD lp = state.tool.last_point;
    if (lp.x != 0 && lp.y != 0) {
        const TPointD at = current_view().drawing_of_absolute(lp);
        move_selection(at.x, at.y);
    }
    else
        move_selection(state.sheet.sheet_origin_x, state.sheet.sheet_origin_y);
    if (!leave_out_beyond_range(first, left_out)) scope.abandon();
    after_insertion(window);
}

void Definieren1Click(TFenster& window) {
    BusyGuard busy;
    const std::string path = ask_file_name_with(&run_symbol_file_dialog, FileDialogKind::Save, "Symbol speichern",
                                                "", "Symbole (*.zks *.ZKS)");
    if (path.empty() || refuse_name_of_only_an_ending(path, {"ZKS"})) return;
    if (QFileInfo(to_qstring(path)).isDir()) {
        show_message(folder_at_target_text(path), MessageKind::Error);
        return;
    }
    if (upper_extension(path) != ".ZKS") {
        show_message("Symbole werden als Datei mit der Endung \".ZKS\" gespeichert.\r" + path);
        return;
    }
    wartecursor(true);
    const bool saved = save_symbol_file(path);
    wartecursor(false);
    deselect_all();
    window.rahmenloeschen();
    window.Figurzeichnen();
    if (saved && catalogue && catalogue->isVisible()) catalogue->refreshkatalog();
}

bool place_dropped_symbol(TFenster& window, const std::string& path, int x, int y) {
    const bool metafile = upper_extension(path) == ".WMF";
    if (!metafile && !is_droppable_symbol_file(path)) return false;
    BusyGuard busy;
    deselect_all_quiet();
    EditScope scope(EditKind::new_objects, false);
    // Counted once the step is open: opening it drops the objects of undone steps.
    const int32_t first = store.object_count + 1;
    int32_t left_out = 0;
    if (metafile ? !insert_metafile_symbol(path) : !read_symbol(path, first, left_out)) {
        scope.abandon();
        return false;
    }
    if (!metafile) adapt_to_layer_scale(false);
    const TBox b = state.selection.selection_box;
    const ViewTransform view = current_view();
    move_selection(view.drawing_x(x) - (b.min_x + b.max_x) / 2, view.drawing_y(y) - (b.min_y + b.max_y) / 2);
    if (!leave_out_beyond_range(first, left_out)) {
        scope.abandon();
        after_insertion(window);
        return false;
    }
    after_insertion(window);
    return true;
}

void insert_dragged_symbol() {
    const std::string path = state.tool.dragged_symbol_file;
    if (path.empty() || !is_droppable_symbol_file(path)) return;
    deselect_all_quiet();
    if (Fenster) Fenster->rahmenloeschen();
    {
        EditScope scope(EditKind::new_objects, false);
        // Counted once the step is open: opening it drops the objects of undone steps.
        const int32_t first = store.object_count + 1;
        int32_t left_out = 0;
        if (!read_symbol(path, first, left_out)) {
            scope.abandon();
            return;
        }
        adapt_to_layer_scale(true);
        if (!leave_out_beyond_range(first, left_out)) {
            scope.abandon();
            return;
        }
    }
    const TBox b = state.selection.selection_box;
    const ViewTransform view = current_view();
    TPointD start{(b.min_x + b.max_x) / 2, (b.min_y + b.max_y) / 2};  // the centre, also for unknown modes
    switch (symbol_drag.symbol_reference_mode) {
        case 2: start = {b.min_x, b.min_y}; break;
        case 3: start = {b.max_x, b.min_y}; break;
        case 4: start = {b.min_x, b.max_y}; break;
        case 5: start = {b.max_x, b.max_y}; break;
        default: break;
    }
    if (symbol_drag.symbol_drop_angle != 0) {
        rotate_selection(start.x, start.y, symbol_drag.symbol_drop_angle);
        compute_selection_extents();
    }
    // The symbol hangs at the pointer: its start point goes where the drop was.
    const TPointI at = state.view.last_mouse_pos;
    move_selection(view.drawing_x(at.x) - start.x, view.drawing_y(at.y) - start.y);
    compute_selection_extents();
    if (Fenster) Fenster->Figurzeichnen();
}

// ---- the catalogue panel ----------------------------------------------------------------

TSymbolCatalogue::TSymbolCatalogue(TFenster& window) : QDockWidget(" Symbole", &window), window_(window) {
    // "Detailpanel" names a status field of the window already.
    setObjectName("Symbolkatalog");
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* buttons = new QHBoxLayout;
    SpeedButton32 = new QToolButton(body);
    SpeedButton32->setObjectName("SpeedButton32");
    SpeedButton32->setText("…");
    SpeedButton32->setToolTip("Symbolverzeichnis wählen");
    buttons->addWidget(SpeedButton32);
    const char* names[3] = {"SpeedButton33", "SpeedButton34", "SpeedButton35"};
    const char* hints[3] = {"Erste Symbolbibliothek", "Zweite Symbolbibliothek", "Dritte Symbolbibliothek"};
    for (int k = 0; k < 3; ++k) {
        auto* b = new QToolButton(body);
        b->setObjectName(names[k]);
        b->setText(QString::number(k + 1));
        b->setToolTip(hints[k]);
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QToolButton::clicked, this, [this, k] { library_click(k, false); });
        connect(b, &QToolButton::customContextMenuRequested, this, [this, k] { library_click(k, true); });
        library_buttons[k] = b;
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    CheckBox2 = new QCheckBox("Anpassen", body);
    CheckBox2->setObjectName("Symbolkatalog_CheckBox2");
    CheckBox2->setToolTip("Symbol an den aktuellen Maßstab anpassen");
    CheckBox2->setChecked(symbol_drag.adapt_symbol_scale != 0);
    layout->addWidget(CheckBox2);
    Symbollistbox = new SymbolList(body);
    Symbollistbox->setObjectName("Symbollistbox");
    Symbollistbox->setIconSize(QSize(symbol_preview_side, symbol_preview_side));
    Symbollistbox->setDragEnabled(true);
    Symbollistbox->setDragDropMode(QAbstractItemView::DragOnly);
    Symbollistbox->setSpacing(6);
    layout->addWidget(Symbollistbox, 1);
    Button1 = new QPushButton("Informationen", body);
    Button1->setObjectName("Symbolkatalog_Button1");
    Button1->setEnabled(false);
    layout->addWidget(Button1);
    Label50 = new QLabel(body);
    Label50->setObjectName("Label50");
    layout->addWidget(Label50);
    setWidget(body);
    setMinimumWidth(113);

    connect(SpeedButton32, &QToolButton::clicked, this, [this] { SpeedButton32Click(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [](bool on) { symbol_drag.adapt_symbol_scale = on ? 1 : 0; });
    connect(Symbollistbox, &QListWidget::itemClicked, this, [this] { SymbollistboxClick(); });
    connect(Symbollistbox, &QListWidget::currentRowChanged, this,
            [this](int row) { Button1->setEnabled(row >= 0); });
    connect(Button1, &QPushButton::clicked, this, [this] {
        QListWidgetItem* item = Symbollistbox->currentItem();
        if (!item || !info_dialog) return;
        const std::string path = from_qstring(item->data(Qt::UserRole).toString());
        if (const std::string base = symbol_base_name(path); !base.empty()) Label50->setText(to_qstring(base));
        info_dialog->show_for(path);
        info_dialog->exec();
    });
}

void TSymbolCatalogue::refreshkatalog() {
    const std::string folder = settings.paths.path_symbols;
    Symbollistbox->clear();
    if (folder.empty()) return;
    const QDir dir(to_qstring(folder));
    unpack_catalogue_archive_in(0, folder);
    for (const QFileInfo& f :
         dir.entryInfoList({"*.zks", "*.ZKS", "*.det", "*.DET", "*.sy1", "*.SY1", "*.wmf", "*.WMF"}, QDir::Files,
                           QDir::Name | QDir::IgnoreCase)) {
        // A file that cannot be read is left out; the listing goes on.
        const std::optional<std::string> bytes = file_bytes(f);
        if (!bytes) continue;
        const std::string_view data(*bytes);
        const std::string ext = upper_extension(from_qstring(f.fileName()));
        QImage preview;
        if (ext == ".WMF") {
            preview = metafile_preview(data);
            if (preview.isNull()) continue;
        } else {
            const SymbolMagic magic = symbol_magic_of(data, ext);
            if (magic != SymbolMagic::zelkora && magic != SymbolMagic::nimbrl) continue;
            preview = symbol_preview_of(data, ext);
        }
        if (preview.isNull()) {
            preview = QImage(symbol_preview_side, symbol_preview_side, QImage::Format_RGB32);
            preview.fill(Qt::white);
        }
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(preview)), f.completeBaseName());
        item->setData(Qt::UserRole, f.absoluteFilePath());
        item->setToolTip(f.absoluteFilePath());
        Symbollistbox->addItem(item);
    }
}

void TSymbolCatalogue::SymbollistboxClick() {
    QListWidgetItem* item = Symbollistbox->currentItem();
    if (!item) return;
    if (anything_selected()) {
        window_.rahmenloeschen();
        deselect_all();
        window_.Figurzeichnen();
    }
    const std::string path = from_qstring(item->data(Qt::UserRole).toString());
    const std::string ext = upper_extension(path);
    CheckBox2->setEnabled(ext == ".ZKS" || ext == ".DET" || ext == ".SY1");
    const SymbolInfo info = read_symbol_info(symbol_base_name(path));
    const std::string text = info.name.empty() ? " " + path : " " + info.name + "  " + info.description;
    if (window_.statusanzeige) window_.statusanzeige->setText(to_qstring(text));
}

void TSymbolCatalogue::SpeedButton32Click() {
    const std::string folder =
        ask_file_name(FileDialogKind::Folder, "Ordner für Symbole", settings.paths.path_symbols, "");
    if (folder.empty()) return;
    settings.paths.path_symbols = folder;
    refreshkatalog();
}

void TSymbolCatalogue::library_click(int k, bool right_button) {
    if (k < 0 || k > 2) return;
    std::string& slot = settings.paths.path_libraries[size_t(k)];
    if (right_button) {
        slot = settings.paths.path_symbols;
        return;
    }
    if (slot.empty()) return;
    settings.paths.path_symbols = slot;
    refreshkatalog();
}

TSymbolCatalogue* symbol_catalogue() { return catalogue; }
TStueckliste* stueckliste() { return parts_list; }
TSymbolinfo* symbolinfo() { return info_dialog; }
TSymbolkonverterdialog* symbol_converter() { return converter; }
TTextureCatalogue* texture_panel() { return textures; }
THatchList* hatch_list() { return hatches; }

void install_symbols(TFenster& window) {
    catalogue = new TSymbolCatalogue(window);
    window.addDockWidget(Qt::LeftDockWidgetArea, catalogue);
    textures = new TTextureCatalogue(window);
    texture_catalogue_hooks.refreshed = [] {
        if (textures) textures->fill_list();
    };
    texture_catalogue_hooks.unpack_archive = [](const std::string& folder) { unpack_catalogue_archive_in(1, folder); };
    hatches = new THatchList(window);
    window.tabifyDockWidget(catalogue, textures);
    window.tabifyDockWidget(textures, hatches);
    catalogue->hide();
    textures->hide();
    hatches->hide();
    // Windows of their own: their controls' names must not be found among the main window's.
    parts_list = new TStueckliste(nullptr);
    info_dialog = new TSymbolinfo(nullptr);
    converter = new TSymbolkonverterdialog(nullptr);
    window.Zeichenflaeche->setAcceptDrops(true);
    drop_filter = new SurfaceDropFilter(window, window.Zeichenflaeche);
    // The window's text drop target.
    drop_filter->setObjectName("DropTextTarget1");
    window.Zeichenflaeche->installEventFilter(drop_filter);
    dispatch_hooks.insert_dragged_symbol = &insert_dragged_symbol;
    const std::array rows{
        MenuCommand{"Symbole1", "Laden1", "&Laden...", "", &Laden1Click, 1},
        MenuCommand{"Symbole1", "Definieren1", "&Speichern...", "", &Definieren1Click, 10502},
        MenuCommand{"Symbole1", "Symbolmanager1", "&Katalog...", "", &toggle_catalogue, 10501, true},
        MenuCommand{"Symbole1", "Stckliste1", "Stückliste...", "", &show_parts_list, 540},
        MenuCommand{"Symbole1", "Konvertieren1", "Konvertieren...", "", &show_converter, 10503, true,
                    "N_Konvertieren"},
        MenuCommand{nullptr, "Einschalten1", "Einschalten", "Ctrl+Shift+F9", &show_converter_entry, 10503},
    };
    add_menu_commands(window, rows);
    if (QAction* a = window.action("Konvertieren1")) a->setVisible(false);
    if (QAction* s = window.findChild<QAction*>("N_Konvertieren")) s->setVisible(false);
    if (QAction* a = window.action("Symbolmanager1")) a->setCheckable(true);
}

void uninstall_symbols() {
    dispatch_hooks.insert_dragged_symbol = nullptr;
    texture_catalogue_hooks.refreshed = nullptr;
    texture_catalogue_hooks.unpack_archive = nullptr;
    delete parts_list;
    delete info_dialog;
    delete converter;
    catalogue = nullptr;
    parts_list = nullptr;
    info_dialog = nullptr;
    converter = nullptr;
    textures = nullptr;
    hatches = nullptr;
    drop_filter = nullptr;
}

}  // namespace zk
