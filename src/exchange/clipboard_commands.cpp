#include "exchange/clipboard_commands.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

#include "mainwindow/command_enabling.h"
#include "mainwindow/fenster.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/transform_edits.h"
#include "model/geometry/drawing_range.h"
#include "model/geometry/geometry.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/settings/message_texts.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/store/store_check.h"
#include "model/store/object_store.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/message.h"
#include "platform/metafile_writer.h"
#include "render/picture_export.h"
#include "render/renderer.h"
#include "symbols/symbol_file.h"

namespace zk {

namespace {

// The clipboard's content as the program reads it.
const QMimeData* clipboard_content() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    QClipboard* c = QGuiApplication::clipboard();
    return c ? c->mimeData() : nullptr;
}

// Where pasted content lands, in drawing units divided by the zoom: the last
// point, or the sheet's top-left corner when it has a zero coordinate.
TPointD paste_corner() {
    const TPointD lp = state.tool.last_point;
    if (lp.x != 0 && lp.y != 0) return lp;
    const double z = current_view().safe_zoom();
    return {state.sheet.sheet_origin_x / z, state.sheet.sheet_origin_y / z};
}

// A metafile's size in hundredths of a millimetre: the EMF frame, or the
// placeable WMF's box over its units per inch.
bool metafile_physical_size(const std::string& data, double& w100, double& h100) {
    auto i32 = [&](size_t at) {
        int32_t v = 0;
        std::memcpy(&v, data.data() + at, 4);
        return v;
    };
    auto i16 = [&](size_t at) {
        int16_t v = 0;
        std::memcpy(&v, data.data() + at, 2);
        return v;
    };
    switch (metafile_kind(data)) {
        case MetafileKind::emf:
            if (data.size() < 40) return false;
            // The frame holds its right and bottom hundredth.
            w100 = double(i32(32)) - i32(24) + 1;
            h100 = double(i32(36)) - i32(28) + 1;
            break;
        case MetafileKind::wmf: {
            if (data.size() < 22 || uint32_t(i32(0)) != 0x9AC6CDD7u) return false;
            const double inch = uint16_t(i16(14));
            if (inch <= 0) return false;
            w100 = (double(i16(10)) - i16(6)) * 2540.0 / inch;
            h100 = (double(i16(12)) - i16(8)) * 2540.0 / inch;
            break;
        }
        case MetafileKind::none: return false;
    }
    return w100 > 0 && h100 > 0;
}

// The end of every paste: the store's check and its time.
struct PasteEnd {
    ~PasteEnd() {
        // Run while a failure may be passing: what fails here is recorded,
        // it must not end the program.
        try {
            wartecursor(false);
            check_store_integrity();
            state.document.last_integrity_check_tick = tick_ms();
        } catch (...) {
            note_current_exception("paste: end");
        }
    }
};

void show_new_selection(TFenster& window) {
    compute_selection_extents();
    state.selection.something_selected = 1;
    // The selection dropped before the paste left its area for a partial
    // redraw; the copy may lie beyond it, so the whole surface is redrawn.
    state.view.partial_redraw_pending = 0;
    window.Figurzeichnen();
    window.rahmenzeichnen();
    pfeilaktiv();
}

// A new object made by `create` (one undo step), selected and shown; the
// selection dropped before.
void paste_object(TFenster& window, const std::function<int32_t()>& create) {
    deselect_all();
    window.rahmenloeschen();
    {
        EditScope scope(EditKind::new_objects, false);
        const int32_t position = create();
        if (position <= 0) {
            scope.abandon();
            return;
        }
        stamp_new_object(position);
        set_object_selected(position, 1);
    }
    show_new_selection(window);
}

void paste_picture(TFenster& window, const QImage& image) {
    // One picture pixel for one screen pixel at the zoom of the moment.
    const ViewTransform view = current_view();
    const TPointD p = view.drawing_of_absolute(paste_corner());
    const double w = view.units(image.width()), h = view.units(image.height());
    paste_object(window, [&] {
        return add_bitmap_object(current_object_attributes(), 0, image, p, {p.x + w, p.y}, {p.x, p.y + h}, 0);
    });
}

void paste_metafile(TFenster& window, std::string data) {
    double w100 = 0, h100 = 0;
    if (!metafile_physical_size(data, w100, h100)) return;
    const TPointD q{double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)};
    const double w = w100 / 100, h = h100 / 100;
    paste_object(window, [&] {
        return add_metafile_object(current_object_attributes(), 0, std::move(data), q, {q.x + w, q.y}, {q.x, q.y + h});
    });
}

// The own format (or the older QRX one): the symbol bytes read in,
// rescaled from their scale to the current layer's, their top-left corner
// at the paste corner.
void paste_symbol_bytes(TFenster& window, const QByteArray& bytes, bool qrx) {
    deselect_all();
    window.rahmenloeschen();
    const double target = current_symbol_scale();
    SymbolReadResult r;
    int32_t first = 0;
    int32_t left_out = 0;
    {
        const OperationFlag busy(state.ops.operation_busy);
        EditScope scope(EditKind::new_objects, false);
        // Taken once the step is open: opening it drops the objects of undone steps.
        first = store.object_count + 1;
        r = insert_symbol_bytes(std::string_view(bytes.constData(), size_t(bytes.size())), qrx ? ".TMP" : ".ZKS");
        // Values that come from no drawing would drag the placing of the rest far away.
        left_out = leave_out_new_objects_beyond_range(first, symbol_value_bound);
        if (r.objects_created <= 0 || store.object_count < first) scope.abandon();
        if (store.object_count >= first) {
            compute_selection_extents();
            if (target > 0 && r.scale != target) {
                scale_selection(r.scale / target, r.scale / target);
                compute_selection_extents();
            }
            const double z = current_view().safe_zoom();
            const TPointD at = paste_corner();
            move_selection(at.x * z, at.y * z);
            left_out += leave_out_new_objects_beyond_range(first);
            if (store.object_count < first) scope.abandon();
            if (left_out > 0) compute_selection_extents();
        }
    }
    state.document.symbol_just_inserted = 0;
    const std::string message = clipboard_read_message(r);
    if (!message.empty())
        show_message(message, r.status == SymbolReadStatus::ok ? MessageKind::Warning : MessageKind::Error);
    if (left_out > 0) show_message(objects_left_out_message(left_out, "eingefügt"), MessageKind::Warning);
    if (store.object_count < first) return;
    if (r.objects_created <= 0) return;
    show_new_selection(window);
}

}  // namespace

QImage clipboard_bitmap_of_selection() {
    compute_selection_extents();
    const TBox b = state.selection.selection_box;
    const ViewTransform surface = current_view().guarded();
    const double z = surface.zoom;
    const double w = std::nearbyint((b.max_x - b.min_x) / z + 4), h = std::nearbyint((b.max_y - b.min_y) / z + 4);
    if (!std::isfinite(w) || !std::isfinite(h) || !picture_size_allowed(int64_t(w), int64_t(h))) return QImage();
    // A view of its own with the selection's top-left corner two pixels in:
    // the objects stay where they are.
    ViewTransform view = surface;
    view.origin_x = b.min_x - 2 * z;
    view.origin_y = b.min_y - 2 * z;
    return render_drawing_to_bitmap(view, int32_t(w), int32_t(h), true);
}

std::string clipboard_metafile_of_selection() {
    compute_selection_extents();
    const TBox b = state.selection.selection_box;
    const double bw = b.max_x - b.min_x + 4, bh = b.max_y - b.min_y + 4;
    if (!(bw > 0 && bh > 0) || !std::isfinite(bw) || !std::isfinite(bh)) return {};
    double h = 0;
    const MetafileLayout layout = metafile_layout_of(bw, bh, h);
    if (!(h > 0)) return {};
    MetafileCanvas canvas(MetafileKind::emf, layout, DrawTarget::other);
    ViewTransform view;
    view.zoom = h;
    view.origin_x = std::nearbyint(b.min_x - 2);
    view.origin_y = std::nearbyint(b.min_y - 2);
    RenderContext rc(canvas, view, layout.width, layout.height, {0, 0, layout.width, layout.height},
                     state.sheet.drawing_scale);
    rc.options.selection_only = true;
    draw_objects(rc, 0, store.object_count);
    return canvas.finish();
}

bool copy_selection_to_clipboard(int32_t mode) {
    if (!anything_selected()) return false;
    // Owned here until the clipboard takes it: a copy that fails leaves nothing behind.
    auto data = std::make_unique<QMimeData>();
    bool ok = false;
    switch (mode) {
        case clipboard_metafile: {
            const std::string emf = clipboard_metafile_of_selection();
            ok = !emf.empty();
            data->setData(emf_clipboard_mime, QByteArray(emf.data(), qsizetype(emf.size())));
            break;
        }
        case clipboard_bitmap: {
            const QImage image = clipboard_bitmap_of_selection();
            ok = !image.isNull();
            if (ok) data->setImageData(image);
            break;
        }
        default: {
            std::string bytes;
            {
                const OperationFlag busy(state.ops.operation_busy);
                wartecursor(true);
                bytes = symbol_bytes_of_selection(current_symbol_scale());
                wartecursor(false);
            }
            ok = !bytes.empty();
            data->setData(own_clipboard_mime, QByteArray(bytes.data(), qsizetype(bytes.size())));
            break;
        }
    }
    if (!ok) {
        show_message(system_texts.msg_bitmap_memory, MessageKind::Warning);
        return false;
    }
    set_clipboard_data(data.release());
    return true;
}

void Kopieren1Click(TFenster&) {
    const bool grip = state.selection.grip_edit_active != 0;
    if (grip) {
        compute_edited_object_bounds();
        state.selection.something_selected = 1;
    }
    copy_selection_to_clipboard(settings.clipboard_export_mode);
    if (grip) state.selection.something_selected = 0;
    // "&Einfügen" takes the new content at once, not at the next pass of the timer.
    command_state_pass();
}

void Ausschneiden1Click(TFenster& window) {
    if (state.selection.grip_edit_active) {
        compute_edited_object_bounds();
        state.selection.something_selected = 1;
        state.selection.grip_edit_active = 0;
    }
    bool copied = false;
    {
        // The scope gathers first: what it lets go of stays in the drawing
        // and is not put on the clipboard either.
        EditScope scope(EditKind::in_place, false);
        copied = !scope.abandoned() && copy_selection_to_clipboard(settings.clipboard_export_mode);
        if (copied)
            delete_selected_objects();
        else
            scope.abandon();
    }
    command_state_pass();
    if (!copied) return;
    deselect_all_quiet();
    compute_selection_extents();
    state.view.partial_redraw_pending = 0;
    window.Figurzeichnen();
}

void Einfgen1Click(TFenster& window) {
    wartecursor(true);
    PasteEnd end;
    const QMimeData* data = clipboard_content();
    if (!data) return;
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull()) paste_picture(window, image);
        return;
    }
    for (const char* mime : {emf_clipboard_mime, "image/x-wmf"}) {
        if (data->hasFormat(mime)) {
            const QByteArray bytes = data->data(mime);
            paste_metafile(window, std::string(bytes.constData(), size_t(bytes.size())));
            return;
        }
    }
    if (data->hasFormat(own_clipboard_mime)) {
        paste_symbol_bytes(window, data->data(own_clipboard_mime), false);
        return;
    }
    if (data->hasFormat(qrx_clipboard_mime)) paste_symbol_bytes(window, data->data(qrx_clipboard_mime), true);
}

void install_clipboard_commands(TFenster& window) {
    const std::array rows{
        MenuCommand{"Bearbeiten1", "Ausschneiden1", "&Ausschneiden", "Ctrl+X", &Ausschneiden1Click, 10203, true},
        MenuCommand{"Bearbeiten1", "Kopieren1", "&Kopieren", "Ctrl+C", &Kopieren1Click, 10204},
        MenuCommand{"Bearbeiten1", "Einfgen1", "&Einfügen", "Ctrl+V", &Einfgen1Click, 10205},
    };
    add_menu_commands(window, rows);
    // They follow "&Redo" in the menu.
    auto* edit = window.findChild<QMenu*>("Bearbeiten1");
    QAction* redo = window.action("Redo1");
    if (!edit || !redo) return;
    QList<QAction*> items = edit->actions();
    const qsizetype at = items.indexOf(redo);
    if (at < 0 || at + 1 >= items.size()) return;
    QAction* before = items[at + 1];
    for (QAction* a : items) {
        const QString n = a->objectName();
        const bool ours = n == "Ausschneiden1" || n == "Kopieren1" || n == "Einfgen1" ||
                          (a->isSeparator() && items.indexOf(a) + 1 < items.size() &&
                           items[items.indexOf(a) + 1]->objectName() == "Ausschneiden1");
        if (!ours || a == before) continue;
        edit->removeAction(a);
        edit->insertAction(before, a);
    }
}

}  // namespace zk
