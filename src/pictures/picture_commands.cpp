/*
 * Brings picture files, metafiles and scans into the drawing as objects, and changes or vectorizes
 * the picture named by state.selection.selected_bitmap_object. A new object is added with unit
 * corners, moved to its real corners and then stamped, inside one EditScope that is abandoned when
 * the store returns position 0. The raster commands fetch the pixels from the store, compute on
 * their own image and pass the result to edit_picture_object, so the undo step opens only once
 * there is something to store. vectorize_bitmap works differently: it leaves the picture alone and
 * adds line objects. Progress and abort requests run through state.ops and the progress objects.
 */
#include "pictures/picture_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>

#include "mainwindow/fenster.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/window_calls.h"
#include "model/edits/creators.h"
#include "model/edits/edit_progress.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/settings/message_texts.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "pictures/bitmap_status.h"
#include "pictures/vectorizer.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/message.h"
#include "platform/metafile_player.h"
#include "platform/picture.h"
#include "platform/scanner.h"

namespace zk::pictures {

namespace {

// Scans with a side above this, or below 1, are dropped without a message.
constexpr int max_picture_side = 32767;

// Positions count from 1, so 0 means no object. The range is tested first because the two store
// queries after it are asked only for positions inside 1 to object_count.
bool is_live_kind(int32_t p, TObjectKind kind) {
    return p >= 1 && p <= store.object_count && is_object_live(p) && get_object_kind(p) == kind;
}

// An empty file still sets ok to true and gives an empty string, so a caller that needs content
// has to test both.
std::string read_file(const std::string& path, bool& ok) {
    QFile f(QString::fromStdString(path));
    ok = f.open(QIODevice::ReadOnly);
    if (!ok) return {};
    const QByteArray bytes = f.readAll();
    // The length is passed explicitly because picture data contains zero bytes, at which a plain C
    // string would end.
    return std::string(bytes.constData(), size_t(bytes.size()));
}

void unreadable(const std::string& path) {
    show_message("Die Grafik kann nicht gelesen werden:\r" + path, MessageKind::Error);
}

// Restores a flag of the program-wide state at the end of a command.
struct BusyFlag {
    // The member initializer runs before the constructor body, so the old value is saved before
    // the flag becomes 1. Putting that value back, rather than 0, keeps an enclosing command busy.
    uint8_t before = state.ops.operation_busy;
    BusyFlag() { state.ops.operation_busy = 1; }
    ~BusyFlag() { state.ops.operation_busy = before; }
};

}  // namespace

// A picture that is already selected stays selected and the selection is left as it is; otherwise
// it becomes the only selected object for the time of the edit. The scope closes when the function
// returns, after change has run and the temporary selection is gone.
bool edit_picture_object(int32_t p, const std::function<void(int32_t position)>& change) {
    if (!is_live_kind(p, kind_bitmap) && !is_live_kind(p, kind_metafile)) return false;
    const bool was_selected = is_object_selected(p);
    if (!was_selected) {
        deselect_all_quiet();
        set_object_selected(p, 1);
    }
    state.selection.selected_bitmap_object = p;
    EditScope scope(EditKind::in_place);
    // The position is read again after the scope has opened, and from here on this one counts, not
    // p. A change function must therefore use its argument and not a position it captured earlier.
    const int32_t live = state.selection.selected_bitmap_object;
    change(live);
    if (!was_selected) set_object_selected(live, 0);
    return true;
}

// One common divisor keeps the proportions, and it starts at 1 so that small pictures are not
// enlarged. Example: 3000 by 1500 pixels give 1000 by 500; on a sheet of 420 by 297 the ratios are
// 2.38 and 1.68, the larger one wins and the result is 420 by 210. A sheet side of 0 or less sets
// no limit.
TPointD imported_picture_size(int pixel_width, int pixel_height, double sheet_width, double sheet_height) {
    const double w = pixel_width / 3.0, h = pixel_height / 3.0;
    double f = 1;
    // Only a direction in which the picture is too large takes part.
    if (sheet_width > 0 && w > sheet_width) f = std::max(f, w / sheet_width);
    if (sheet_height > 0 && h > sheet_height) f = std::max(f, h / sheet_height);
    return {w / f, h / f};
}

// Three corners fix the object: B shares its y with A and C shares its x with A, so it stands
// upright. The metafile flag must match the kind of p, since it selects which setter is called.
void place_at_sheet_corner(int32_t p, double width, double height, bool metafile) {
    const TPointD a{double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)};
    const TPointD b{a.x + width, a.y}, c{a.x, a.y + height};
    if (metafile)
        set_metafile_corners(p, a, b, c);
    else
        set_bitmap_corners(p, a, b, c);
}

// The object is created with the unit corners (0,0), (1,0), (0,1) and gets its size in a second
// step. Creating, placing and stamping share one scope, so undo takes them back together.
int32_t add_metafile_at_sheet_corner(std::string data, double width, double height) {
    EditScope scope(EditKind::new_objects);
    const int32_t p = add_metafile_object(current_object_attributes(), 0, std::move(data), {0, 0}, {1, 0}, {0, 1});
    if (!p) {
        scope.abandon();
        return 0;
    }
    place_at_sheet_corner(p, width, height, true);
    stamp_new_object(p);
    return p;
}

// The order matters at the end: the object has to be selected before the extents are computed, and
// the extents are computed before the frame is drawn. Otherwise the frame would be drawn from
// figures that leave the new object out.
void show_imported_object(TFenster& window, int32_t p) {
    window.objektzeichnen(p, true);
    pfeilaktiv();
    set_object_selected(p, 1);
    state.selection.first_picked_pos = p;
    compute_selection_extents();
    draw_main_selection_frame();
}

std::string picture_import_filter() {
    std::string all = "*.bmp *.gif *.jpg *.jpeg *.pcx *.pcd *.png *.psd *.tif *.tiff *.wmf";
    // Whatever else the installed image plugins read.
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        // A pattern counts as present only when a blank or the end of the list follows it. Without
        // that test "*.jp" would be taken as known because "*.jpg" begins with it. The plugins'
        // names are put in lower case first, as the list is.
        const std::string pattern = "*." + format.toLower().toStdString();
        if (all.find(pattern + " ") == std::string::npos && !all.ends_with(pattern)) all += " " + pattern;
    }
    return "Alle Grafikdateien (" + all +
           ");;BMP-Dateien (*.bmp);;GIF-Dateien (*.gif);;JPEG-Dateien (*.jpg *.jpeg);;PCX-Dateien (*.pcx);;"
           "PCD-Dateien (*.pcd);;PNG-Dateien (*.png);;PSD-Dateien (*.psd);;TIFF-Dateien (*.tif *.tiff);;"
           "Metafiles (*.wmf)";
}

// Metafiles and raster pictures part early: the first keep their data and their own size, the
// second are decoded to pixels and sized from the pixel count. Both paths return 0 after a message
// when the file cannot be used, but without one when the store refuses the object.
int32_t import_picture_file(const std::string& path) {
    bool ok = false;
    std::string data = read_file(path, ok);
    if (!ok || data.empty()) {
        unreadable(path);
        return 0;
    }
    const std::string ext = QFileInfo(QString::fromStdString(path)).suffix().toUpper().toStdString();
    // The ending or the content is enough to take this path. A metafile with a foreign ending is
    // thus still recognised, while a file called WMF or EMF without metafile content is reported
    // as unreadable and not tried as a raster picture.
    if (ext == "WMF" || ext == "EMF" || metafile_kind(data) != MetafileKind::none) {
        double w = 0, h = 0;
        if (metafile_kind(data) == MetafileKind::none || !metafile_size_mm(data, w, h)) {
            unreadable(path);
            return 0;
        }
        return add_metafile_at_sheet_corner(std::move(data), w, h);
    }
    // This test works on the undecoded data, so an oversized picture is turned away before memory
    // for its pixels is requested.
    if (picture_too_large(data)) {
        show_message("Die Grafik ist zu groß:\r" + path, MessageKind::Error);
        return 0;
    }
    const QImage picture = decode_picture(data);
    if (picture.isNull()) {
        unreadable(path);
        return 0;
    }
    // Widening to 64 bits before multiplying keeps large pictures from overflowing. The weight is
    // 1 per pixel for GIF and 3 for the rest: 2000 by 2000 pixels give 12000000 and are refused
    // below NT, while the same picture as GIF gives 4000000 and passes.
    const int64_t estimate = int64_t(picture.width()) * picture.height() * (ext == "GIF" ? 1 : 3);
    if (!state.settings.running_on_nt && estimate > 8388608) {
        show_message(
            "Die Bitmap ist zu groß um unter Windows 95/98 oder ME verarbeitet zu werden.\r\n"
            "Verkleinern sie die Bitmap vor dem Laden oder benutzen sie Windos NT4/2000 oder XP.\r\n"
            "Unter Windows 95/98 oder ME dürfen Bitmaps die folgenden Größen habe:\r\n"
            "Maximal 1600*1600 Pixel mit 16,7 Mio Farben oder 2800*2800 Pixel einfarbig.",
            MessageKind::Information);
        return 0;
    }
    const TPointD size = imported_picture_size(picture.width(), picture.height(), state.sheet.sheet_width,
                                               state.sheet.sheet_height);
    EditScope scope(EditKind::new_objects);
    const int32_t p = add_bitmap_object(current_object_attributes(), 0, picture, {0, 0}, {1, 0}, {0, 1}, 0);
    if (!p) {
        scope.abandon();
        return 0;
    }
    place_at_sheet_corner(p, size.x, size.y, false);
    stamp_new_object(p);
    return p;
}

// The file type is left to the import function, which returns the new position or 0. A cancelled
// dialog returns before the cursor, the folder setting or the selection has been touched.
void import_file_at_sheet_corner(TFenster& window, const std::string& caption, const std::string& filter,
                                 const std::function<int32_t(const std::string& path)>& import) {
    int32_t p = 0;
    {
        const BusyFlag busy;
        const std::string path = ask_file_name(FileDialogKind::Open, caption, settings.paths.path_bitmaps, filter);
        if (path.empty()) return;
        wartecursor(true);
        // The folder is remembered before the import runs, so it also changes when the file turns
        // out to be unusable.
        settings.paths.path_bitmaps = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString() + "/";
        erase_main_selection_frame();
        deselect_all();
        p = import(path);
        wartecursor(false);
    }
    // The new object is selected once the command is no longer busy, so
    // that the picture commands are enabled for it.
    if (p) show_imported_object(window, p);
}

void Bitmap2Click(TFenster& window) {
    import_file_at_sheet_corner(window, "Grafik importieren", picture_import_filter(), &import_picture_file);
}

void Scannerauswhlen1Click(TFenster& window) {
    (void)window;
    const ScannerSources sources = list_scanner_sources();
    if (!sources.library_loaded) {
        show_message("Kein TWAIN-Treiber installiert", MessageKind::Information);
        return;
    }
    // The stored value is an index into the list of sources, with -1 for none. The old index goes
    // in as the present choice and is overwritten by the answer.
    state.settings.scanner_source = ask_scanner_source(sources, state.settings.scanner_source);
    if (state.settings.scanner_source == -1) show_message("Kein Gerät ausgewählt", MessageKind::Information);
}

void Scannen1Click(TFenster& window) {
    (void)window;
    const ScannerSources sources = list_scanner_sources();
    if (!sources.library_loaded) {
        show_message("Twaintreiber ist nicht installiert.", MessageKind::Information);
        return;
    }
    // This is a reference into the settings, so a source picked here is kept for the next scan.
    int32_t& index = state.settings.scanner_source;
    // The stored index may not fit the list just read, for instance when fewer sources are present
    // now, so it is checked and asked for again. The second check ends the command when the
    // question gave no valid index either.
    if (index < 0 || index >= int32_t(sources.names.size())) index = ask_scanner_source(sources, -1);
    if (index < 0 || index >= int32_t(sources.names.size())) return;
    ScanOutcome outcome;
    {
        // Esc stops the scan; the window's messages run between the reads.
        state.ops.abort_requested = 0;
        EditProgress progress("Scannen...");
        int reads = 0;
        // The callback runs during the transfer and ends it by returning false. Messages are
        // handled only on every 16th call, so an abort request made through them is noticed there
        // and not at each read.
        outcome = acquire_scan(sources.names[size_t(index)], [&] {
            if (++reads % 16 == 0) call_hook(services.process_events);
            return state.ops.abort_requested == 0;
        });
    }
    if (outcome.result != ScanOutcome::Result::picture) return;
    const QImage& picture = outcome.picture;
    if (picture.width() < 1 || picture.height() < 1 || picture.width() > max_picture_side ||
        picture.height() > max_picture_side)
        return;
    // The scope opens only after the scan has given a usable picture, so a cancelled or failed
    // scan leaves no undo step.
    EditScope scope(EditKind::new_objects);
    const int32_t p = add_bitmap_object(current_object_attributes(), 0, picture, {0, 0}, {1, 0}, {0, 1}, 0);
    if (!p) {
        scope.abandon();
        return;
    }
    // One picture pixel for one screen pixel at the zoom of the moment.
    const double zoom = current_view().zoom;
    // Zoom is used as drawing units per screen pixel: a scan 800 pixels wide at zoom 0.25 becomes
    // 200 units wide. Unlike a file import, the result is not fitted to the sheet.
    place_at_sheet_corner(p, picture.width() * zoom, picture.height() * zoom, false);
    stamp_new_object(p);
}

// The rule changes a working copy row by row and reports through progress. The copy reaches the
// store only when the rule returned true and the user did not abort, so a stopped rule leaves the
// picture and the undo list untouched.
void run_raster_rule(const std::string& caption, const PointRule& rule) {
    const int32_t p = state.selection.selected_bitmap_object;
    // Metafiles have no pixels to change.
    if (!is_live_kind(p, kind_bitmap)) return;
    QImage picture;
    TPointD a, b, c;
    uint8_t mode = 0;
    if (!get_bitmap_object(p, picture, a, b, c, mode) || picture.isNull()) return;
    QImage work = to_working_copy(picture);
    bool done = false;
    {
        RasterProgress progress(caption);
        done = rule(work, [&](int row, int height) { return progress.step(row, height); }) && !progress.aborted();
    }
    if (!done) return;
    edit_picture_object(p, [&](int32_t live) { set_bitmap_image(live, work); });
}

void reduce_resolution(int percent) {
    const int32_t p = state.selection.selected_bitmap_object;
    if (!is_live_kind(p, kind_bitmap)) return;
    QImage picture;
    TPointD a, b, c;
    uint8_t mode = 0;
    if (!get_bitmap_object(p, picture, a, b, c, mode) || picture.isNull()) return;
    const BusyFlag busy;
    wartecursor(true);
    const QImage smaller = scale_bitmap_percent(to_working_copy(picture), percent);
    // A null result means there is no smaller picture; then no edit is opened and the object keeps
    // its pixels.
    if (!smaller.isNull()) edit_picture_object(p, [&](int32_t live) { set_bitmap_image(live, smaller); });
    wartecursor(false);
}

namespace {

// The main window's counter label in the status bar.
void show_counter(const QString& text) {
    // The label is looked up by name at each call, and a missing main window or label simply means
    // that no counter is shown.
    QLabel* label = Fenster ? Fenster->findChild<QLabel*>(QStringLiteral("Label16")) : nullptr;
    if (!label) return;
    label->setText(text);
    label->show();
}

void hide_counter() {
    if (QLabel* label = Fenster ? Fenster->findChild<QLabel*>(QStringLiteral("Label16")) : nullptr) label->hide();
}

// Hides the counter on whichever way the command ends, including the early returns that come after
// the label was first shown.
struct CounterShown {
    ~CounterShown() { hide_counter(); }
};

}  // namespace

// Runs in two stages: the pixels become vectors in a buffer and neighbouring vectors are merged,
// then the remaining ones are turned into line objects in one undo step. The drawing is touched
// only in the second stage.
void vectorize_bitmap() {
    const CounterShown counter;
    show_counter(QStringLiteral("Bild optimieren"));
    const int32_t p = state.selection.selected_bitmap_object;
    if (!is_live_kind(p, kind_bitmap)) return;
    QImage picture;
    TPointD a, b, c;
    uint8_t mode = 0;
    if (!get_bitmap_object(p, picture, a, b, c, mode) || picture.isNull()) return;
    const int w = picture.width(), h = picture.height();

    show_main_status_text(" Bitmap umwandeln");
    call_hook(services.progress_gauge, 0, true);
    VectorBuffer buffer;
    bool analysed = false;
    {
        RasterProgress progress("Bild analysieren");
        const RowStep step = [&](int row, int height) { return progress.step(row, height); };
        // No value comes back when counting was stopped; analysed then stays false and the second
        // stage is skipped.
        const std::optional<int64_t> covered = covered_pixel_count(picture, step);
        if (covered && !progress.aborted()) {
            // Set before tracing starts, and taken back only when memory runs out. Vectors found
            // up to a stop in tracing or merging are therefore still carried into the drawing.
            analysed = true;
            progress.set_caption("Bild vektorisieren");
            try {
                if (uses_area_tracer(*covered, picture.size())) {
                    show_counter(QStringLiteral("Vektoren erzeugen"));
                    trace_colour_areas(picture, buffer, step);
                } else
                    trace_pixel_runs(picture, buffer, step);
                progress.set_caption("Vektoren optimieren");
                TBitmapstatus& window = bitmap_status();
                window.Label3->setText(QString::number(buffer.pixel_vectors.size()));
                window.Label2->show();
                window.Label3->show();
                state.ops.abort_requested = 0;
                static constexpr int pass_offsets[8] = {0, 12, 25, 37, 50, 62, 75, 87};
                merge_pixel_vectors(buffer, [&](int pass, size_t i, size_t count) {
                    // Each of the eight passes fills an eighth of the bar, and the table holds
                    // their starting points. Pass numbers count from 1, hence the minus 1. Halfway
                    // through pass 3 the value is 50 / 8 + 25 = 31.25.
                    const double percent = double(i) / double(count) * 100.0 / 8.0 + pass_offsets[pass - 1];
                    const bool go_on = progress.step(percent, 100.0);
                    window.Label3->setText(QString::number(int64_t(count) - buffer.merged_vector_count));
                    return go_on;
                });
            } catch (const std::bad_alloc&) {
                // The vectors do not fit in memory: the command stops, the drawing stays.
                analysed = false;
                // Drops the partly filled buffer first, so its memory is free again before the
                // message is shown.
                buffer = VectorBuffer{};
                show_message("Der Speicher reicht nicht zum Durchführen dieser Funktion.", MessageKind::Warning);
            }
        }
    }

    if (analysed) {
        show_main_status_text("Vektoren übertragen");
        // A pixel (x, y) of the picture lies at A + (B - A) x / W + (C - A) y / H,
        // so that turned and sheared pictures give their lines turned and sheared.
        const auto at = [&](int32_t x, int32_t y) {
            // Example: for 200 by 100 pixels with A (10,10), B (110,10) and C (10,60), pixel
            // (100,50) lands at (60,35). The divisions hold because a picture that is not null has
            // at least one pixel in both directions.
            return TPointD{a.x + (b.x - a.x) * x / w + (c.x - a.x) * y / h, a.y + (b.y - a.y) * x / w + (c.y - a.y) * y / h};
        };
        EditScope scope(EditKind::new_objects);
        int32_t made = 0;
        show_counter(QString::number(0) + to_qstring(system_texts.text_objects_suffix));
        call_hook(services.progress_gauge, 0, true);
        const size_t count = buffer.pixel_vectors.size();
        int shown_percent = 0;
        for (size_t i = 0; i < count; ++i) {
            const TPixelVector& v = buffer.pixel_vectors[i];
            const int percent = int(std::lround(double(i) / double(count) * 100.0));
            // The display is refreshed only when the whole percent changes. With 10000 vectors
            // that makes 100 updates at most instead of one for each vector.
            if (percent != shown_percent) {
                shown_percent = percent;
                show_counter(QString::number(made) + QStringLiteral(" Vektoren"));
                call_hook(services.progress_gauge, percent, true);
            }
            // A merged vector is already covered by the one that absorbed it and would give a
            // second line on top.
            if (v.merged) continue;
            const TPointD s = at(v.start_x, v.start_y), e = at(v.end_x, v.end_y);
            const TColor colour = rgb(uint8_t(qRed(v.colour)), uint8_t(qGreen(v.colour)), uint8_t(qBlue(v.colour)));
            NewObjectAttributes look = current_line_attributes();
            look.colour = colour;
            const int32_t line = add_line_object(look, s.x, s.y, e.x, e.y);
            if (line) {
                stamp_new_object(line);
                ++made;
            }
        }
        // Without a single line the scope is given up, so no empty undo step remains.
        if (made == 0) scope.abandon();
    }
    call_hook(services.progress_gauge, 0, false);
    show_main_status_text("");
}

}  // namespace zk::pictures
