#include "files/drawing_writer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <QImage>

#include "files/bmp_writer.h"
#include "files/document_files.h"
#include "files/drawing_file_hooks.h"
#include "files/drawing_format.h"
#include "files/drawing_records.h"
#include "files/drawing_sections.h"
#include "files/object_records.h"
#include "model/selection/extents.h"
#include "model/settings/message_texts.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"
#include "platform/codepage.h"
#include "platform/diagnostics.h"
#include "platform/folders.h"
#include "platform/message.h"
#include "platform/qt_canvas.h"
#include "platform/threads.h"
#include "render/renderer.h"

namespace zk {

namespace {

void write_sections(ByteWriter& out, const FileFormat& f) {
    write_freehand_section(out, freehand_section_of_state(), f);
    out.marker();

    write_layer_table(out, layer_table_of_state());
    out.marker();

    // Units and dimension defaults.
    write_unit_section(out, unit_section_of_state(), f);
    out.marker();
}

void write_data_records(ByteWriter& out) {
    write_document_records(out, drawing_info_rows);
    const size_t textures = std::min({size_t(std::max(state.document.texture_count, 0)), state.document.texture_names.size(),
                                      state.document.texture_pictures.size()});
    for (size_t k = 0; k < textures; ++k) {
        const std::string& name = state.document.texture_names[k];
        const uint8_t t = texture_tag_for(name);
        write_texture_record(out, t, name, texture_bytes(t, state.document.texture_pictures[k]));
        out.marker();
    }
    out.u8(tag::origins);
    out.f64(state.sheet.user_origin_x);
    out.f64(state.sheet.user_origin_y);
    out.f64(state.snap.grid_origin_x);
    out.f64(state.snap.grid_origin_y);
    out.f32(state.snap.grid_angle);
    out.f32(state.sheet.user_axes_angle);
    out.marker();
}

}  // namespace

void show_save_progress(int32_t position, int& last_percent) {
    const int percent = int(std::nearbyint(double(position) / double(store.object_count) * 100.0));
    if (percent == last_percent) return;
    last_percent = percent;
    call_hook(drawing_file_hooks.progress, percent, position, true);
    call_hook(drawing_file_hooks.process_events);
}

void show_save_started() {
    call_hook(drawing_file_hooks.status_text, std::string("  Zeichnung speichern... "));
    call_hook(drawing_file_hooks.progress, 0, 0, true);
    call_hook(drawing_file_hooks.process_events);
}

namespace {

// The status line and the progress bar back to rest. Memory may be short
// when a save ends: a hook that fails here must not keep the failure from
// being reported.
void end_of_save() noexcept {
    try {
        call_hook(drawing_file_hooks.status_text, std::string());
        call_hook(drawing_file_hooks.progress, 0, 0, false);
    } catch (...) {
        std::fputs("zelkora: save: the status line could not be reset\n", stderr);
    }
}

}  // namespace

std::string render_preview_picture() {
    const int side = static_cast<int>(preview_side);
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    const double zoom = std::max(state.sheet.sheet_height / double(preview_side), state.sheet.sheet_width / double(preview_side));
    if (store.object_count > 0 && zoom > 0) {
        QtCanvas canvas(image, DrawTarget::preview);
        const int32_t n = int32_t(preview_side);
        RenderContext rc(canvas,
                         ViewTransform{zoom, double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)}, n,
                         n, {0, 0, n, n}, state.sheet.drawing_scale);
        draw_objects(rc, 0, store.object_count);
    }
    return encode_bmp24(image);
}

std::string preview_or_none(const char* where) {
    try {
        return render_preview_picture();
    } catch (const std::exception&) {
        record_current_exception(where);
        return {};
    }
}

namespace {

// Everything after the header: the settings sections, the data records, the
// objects and the end tag. `reached(p)` learns of every object written. It
// reads the store and the program-wide state and writes neither, so that it
// can run beside the preview.
void write_body(ByteWriter& out, const FileFormat& f, bool write_all, int& failed_objects,
                const std::function<void(int32_t)>& reached) {
    failed_objects = 0;
    write_sections(out, f);
    write_data_records(out);
    out.spill();

    ObjectRecordWriter records({.format = f});
    for (int32_t p = 1; p <= store.object_count; ++p) {
        const int8_t s = get_object_step(p);
        if (!write_all && !(s > 0 && s <= store.undo_step_current)) continue;
        reached(p);
        records.write_state_records(out, p);
        if (!records.write_record(out, p)) {
            ++failed_objects;
            continue;
        }
        out.marker();
        out.spill();
    }
    out.u8(tag::end);
    out.drain();
}

// Every object of the store at undo step 0 when no preview is embedded.
bool writes_every_object() { return store.undo_step_current == 0 && state.ops.skip_preview_picture; }

// The whole file into out, one part after the other: with a sink on out it
// goes on piece by piece.
void write_drawing(ByteWriter& out, int& failed_objects) {
    const FileFormat f;  // "ZEI.01", format word 4
    DrawingHeader h = drawing_header_of_state(f);
    // A preview that cannot be made leaves the file without one.
    if (!state.ops.skip_preview_picture) h.preview = preview_or_none("drawing writer: preview");
    write_header(out, h);
    show_save_started();
    int last_percent = -1;
    write_body(out, f, writes_every_object(), failed_objects, [&](int32_t p) { show_save_progress(p, last_percent); });
}

// The file being saved: a scratch file beside the target, renamed over it
// when complete (the target stays as it was until then).
class SaveFileSink : public ByteSink {
public:
    explicit SaveFileSink(const std::string& path) : file_(path) {}
    bool is_open() const { return file_.is_open(); }
    bool put(std::string_view bytes) override {
        if (!file_.write(bytes)) return false;
        written_ += qint64(bytes.size());
        return true;
    }
    // The system's error number of the first call that failed (0: none known).
    int error() const { return file_.error(); }
    // Bytes passed on so far: the place of the next byte in the file.
    qint64 written() const { return written_; }
    // Writes `bytes` over what stands at `at` (already written), and leaves
    // the file's end where it was.
    bool put_at(qint64 at, std::string_view bytes) { return file_.write_at(at, bytes); }
    bool commit(bool complete) {
        if (!complete) {
            file_.cancel();
            return false;
        }
        return file_.commit();
    }

private:
    ReplacingFile file_;
    qint64 written_ = 0;
};

// The size of every preview: 168 × 168 pixels in 24 bits, rows of 504 bytes.
constexpr size_t preview_bmp_bytes = 54 + preview_side * ((preview_side * 3 + 3) / 4 * 4);

// The save of the window's drawing, its preview drawn while the records are
// written: the header goes first with room for the preview, the rest of the
// file follows from another thread while this one draws the preview (and
// keeps the progress shown), and the preview goes into its room before the
// file is committed. False when the file is incomplete; `no_preview` when
// the preview could not be made (nothing of it is in the file then).
bool write_drawing_beside_preview(SaveFileSink& file, int& failed_objects, bool& no_preview) {
    no_preview = false;
    const FileFormat f;
    DrawingHeader h = drawing_header_of_state(f);
    h.preview.assign(preview_bmp_bytes, '\0');
    ByteWriter head;
    head.sink = &file;
    write_header(head, h);
    head.drain();
    if (head.sink_failed) return false;
    // The header ends with the preview and a marker.
    const qint64 preview_at = file.written() - 3 - qint64(preview_bmp_bytes);
    show_save_started();
    // The preview walks the spatial index: it is brought in step here, before
    // the other thread reads the store.
    refresh_spatial_index();

    const bool write_all = writes_every_object();
    std::atomic<int32_t> reached{0};
    ByteWriter body;
    body.sink = &file;
    std::exception_ptr fault;
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    const auto write_rest = [&] {
        try {
            write_body(body, f, write_all, failed_objects,
                       [&](int32_t p) { reached.store(p, std::memory_order_relaxed); });
        } catch (...) {
            fault = std::current_exception();
        }
        finished.set_value();
    };
    // Whatever this thread meets, the writing thread has ended before the
    // file is committed or given up.
    struct JoinedWriter {
        std::thread thread;
        ~JoinedWriter() {
            if (thread.joinable()) thread.join();
        }
    } writer;
    // Where the system gives no thread for it, the rest is written here first.
    if (!start_thread(writer.thread, write_rest)) write_rest();
    std::string preview;
    try {
        preview = preview_or_none("drawing writer: preview");
    } catch (...) {
        // Recording the fault failed too: the save goes on without a preview.
    }
    int last_percent = -1;
    while (done.wait_for(std::chrono::milliseconds(40)) != std::future_status::ready) {
        const int32_t p = reached.load(std::memory_order_relaxed);
        if (p > 0) show_save_progress(p, last_percent);
    }
    if (writer.thread.joinable()) writer.thread.join();
    if (fault) std::rethrow_exception(fault);
    if (body.sink_failed) return false;
    if (preview.size() != preview_bmp_bytes) {
        no_preview = true;
        return false;
    }
    return file.put_at(preview_at, preview);
}

}  // namespace

std::string encode_drawing(int& failed_objects) {
    ByteWriter out;
    // Lines take about 40 bytes each; more than most drawings need at once.
    out.bytes.reserve(size_t(std::max(store.object_count, 0)) * 48 + 100000);
    write_drawing(out, failed_objects);
    // The progress the writing showed goes away as after a save: a bar
    // left standing holds off the mouse.
    end_of_save();
    return std::move(out.bytes);
}

namespace {

// The save's message for path, its folder and name named where the cause lies in them.
std::string failed_save_text(const std::string& path, SaveFailure cause, bool old_file_exists) {
    const QFileInfo target(to_qstring(path));
    return save_failed_text(cause, from_qstring(target.absolutePath()), old_file_exists, from_qstring(target.fileName()));
}

}  // namespace

std::string with_write_cause(const std::string& text, const std::string& path, int error) {
    const SaveFailure cause = save_failure_cause(path, error);
    if (cause == SaveFailure::unknown) return text;
    const QFileInfo target(to_qstring(path));
    return text + "\r" +
           save_failure_reason(cause, from_qstring(target.absolutePath()), from_qstring(target.fileName()));
}

std::string save_failed_text_of(const std::string& path, int error, bool old_file_exists) {
    return failed_save_text(path, save_failure_cause(path, error), old_file_exists);
}

bool sync_folder_of(const std::string& path) {
    const QString folder = QFileInfo(to_qstring(path)).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

SaveFailure save_failure_cause(const std::string& path, int error) {
    const QFileInfo target(to_qstring(path));
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0)
        return errno == ENAMETOOLONG ? SaveFailure::name_too_long : SaveFailure::missing_folder;
    if (!S_ISDIR(st.st_mode)) return SaveFailure::missing_folder;
    if (error == ENAMETOOLONG ||
        QFile::encodeName(target.fileName()).size() > qsizetype(file_name_limit(from_qstring(target.absolutePath()))))
        return SaveFailure::name_too_long;
    if (error == EISDIR || target.isDir()) return SaveFailure::folder_at_name;
    if (error == ENOSPC || error == EDQUOT) return SaveFailure::disk_full;
    if (error == EFBIG) return SaveFailure::too_large;
    if (error == ENOMEM) return SaveFailure::out_of_memory;
    struct statvfs fs {};
    const bool have_fs = ::statvfs(folder.constData(), &fs) == 0;
    if (error == EROFS || (have_fs && (fs.f_flag & ST_RDONLY))) return SaveFailure::read_only_file_system;
    const QByteArray file = QFile::encodeName(target.absoluteFilePath());
    if (::access(file.constData(), F_OK) == 0 && ::access(file.constData(), W_OK) != 0)
        return SaveFailure::read_only_file;
    if (::access(folder.constData(), W_OK) != 0 || error == EACCES || error == EPERM)
        return SaveFailure::read_only_folder;
    // A write cut short without a reason given: the disk is what runs out.
    if (have_fs && fs.f_bavail == 0) return SaveFailure::disk_full;
    return SaveFailure::unknown;
}

namespace {

// One attempt at the file: written beside the preview or on this thread
// alone; the cause when it failed. Whatever is thrown ends the attempt with
// the temporary copy removed (the file object discards it).
bool write_attempt(const std::string& path, bool& beside_preview, int& failed, SaveFailure& cause) noexcept {
    for (bool again = true; again;) {
        again = false;
        int error = 0;
        bool written = false;
        try {
            // Streamed: memory may be short (this is also the emergency save).
            SaveFileSink file(path);
            if (!file.is_open()) {
                cause = save_failure_cause(path, file.error());
                return false;
            }
            bool complete = false;
            bool no_preview = false;
            try {
                if (beside_preview) {
                    complete = write_drawing_beside_preview(file, failed, no_preview);
                } else {
                    ByteWriter out;
                    out.sink = &file;
                    write_drawing(out, failed);
                    complete = !out.sink_failed;
                }
            } catch (const std::bad_alloc&) {
                note_current_exception("drawing writer");
                error = ENOMEM;
            } catch (...) {
                note_current_exception("drawing writer");
            }
            written = file.commit(complete);
            if (!written && error == 0) error = file.error();
            if (no_preview) {
                // Written again from the start, as a file without a preview.
                beside_preview = false;
                again = true;
                continue;
            }
        } catch (const std::bad_alloc&) {
            note_current_exception("drawing writer: file");
            error = ENOMEM;
        } catch (...) {
            note_current_exception("drawing writer: file");
        }
        if (written) return true;
        try {
            cause = save_failure_cause(path, error);
        } catch (...) {
            cause = error == ENOMEM ? SaveFailure::out_of_memory : SaveFailure::unknown;
        }
        return false;
    }
    return false;
}

void report_failed_save(const std::string& path, SaveFailure cause, bool old_file_exists) noexcept {
    try {
        show_message(failed_save_text(path, cause, old_file_exists), MessageKind::Error);
    } catch (...) {
        // Not even the message could be made: the plain words at least.
        try {
            show_message("Fehler beim Speichern aufgetreten!", MessageKind::Error);
        } catch (...) {
            std::fputs("zelkora: Fehler beim Speichern aufgetreten!\n", stderr);
        }
    }
}

}  // namespace

bool write_drawing_file(const std::string& path) {
    // Released on every way out: a save that failed must not block the next.
    const OperationFlag io(state.ops.file_io_active);
    // The emergency save reports for itself; the writer's boxes would stack
    // on top of its message.
    const bool quiet = state.ops.emergency_save_running != 0;
    bool old_file_exists = false;
    try {
        // (What an interrupted save left beside the drawing goes with the
        // replacement's own clean-up.)
        old_file_exists = QFileInfo::exists(to_qstring(path));
    } catch (...) {
        note_current_exception("drawing writer: stray copies");
    }
    int failed = 0;
    SaveFailure cause = SaveFailure::unknown;
    // The emergency save (memory may be short) and a save without a preview
    // write on this thread alone.
    bool beside_preview = !quiet && !state.ops.skip_preview_picture;
    if (!write_attempt(path, beside_preview, failed, cause)) {
        if (!quiet) report_failed_save(path, cause, old_file_exists);
        end_of_save();
        return false;
    }
    try {
        // The rename is only lasting once the folder's entry is on the disk.
        if (!sync_folder_of(path)) std::fprintf(stderr, "zelkora: folder of %s not synced\n", path.c_str());
        if (failed > 0 && !quiet) {
            show_message("Speichern unvollständig: " + std::to_string(failed) +
                             " Objekte konnten nicht gespeichert werden!\r\n\r\n"
                             "Eventuell ist der Datenträger voll oder es liegt ein anderes Problem vor.\r\n\r\n"
                             "Versuchen Sie die Zeichnung auf einem anderen Speichermedium zu sichern.",
                         MessageKind::Warning);
        }
        if (!state.selection.grip_marks_shown) compute_selection_extents();
    } catch (...) {
        // The file is complete and in place: what failed after is only shown.
        note_current_exception("drawing writer: after the save");
    }
    end_of_save();
    return true;
}

void install_drawing_file_services() {
    services.write_emergency_file = [](const std::string& path) { return write_drawing_file(path); };
}

}  // namespace zk
