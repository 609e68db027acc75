#pragma once
// Shared by the fuzz targets: a private scratch folder for the readers that
// take a file name, and a check that stops the run with a message when a
// round trip loses something.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <QLoggingCategory>
#include <QtGlobal>

#include "../tests/common/drawing_bytes.h"
#include <QImage>

#include "files/drawing_format.h"
#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "model/store/fresh_start.h"
#include "model/store/object_store.h"
#include "platform/picture.h"
#include "platform/qt_canvas.h"
#include "render/renderer.h"

namespace zk::fuzz {

// A folder of this process's own, removed at exit (fuzz/run.sh also removes
// what a stopped run leaves). Inside $ZK_FUZZ_SCRATCH when set, else in
// memory where the system offers it: every save ends in a sync to the disk.
inline const std::string& scratch_folder() {
    // The name outlives every destructor: the exit handler still needs it.
    static char name[4096];
    static const std::string folder = [] {
        const char* parent = std::getenv("ZK_FUZZ_SCRATCH");
        std::snprintf(name, sizeof name, "%s/zk_fuzz_XXXXXX", parent && *parent ? parent : "/dev/shm");
        if (!mkdtemp(name)) {
            std::snprintf(name, sizeof name, "%s", "/tmp/zk_fuzz_XXXXXX");
            if (!mkdtemp(name)) std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(name, ignored);
        });
        return std::string(name);
    }();
    return folder;
}

inline std::string scratch_file(const char* name) { return scratch_folder() + "/" + name; }

// With the system's calls directly: a file stream sets up its buffer and
// locale for every input.
inline void write_file(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
}

inline std::string_view as_text(const uint8_t* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The application object every target that decodes pictures, measures fonts
// or builds windows needs; made once, headless. Pictures are decoded up to
// one megabyte each (512 by 512 pixels): a header may ask for the program's
// whole limit in a few bytes, and the decoders clear what they allocate, so
// filling even four megabytes on every such input took most of the time;
// the limit's rule is the same at any size. The image readers' complaints about damaged data are not printed.
// The application is never destroyed: libFuzzer ends the run through exit(),
// which destroys Qt's own caches made after the application (the brush
// pattern images, for one) before a static application's clean-up routines
// would reach them.
template <class App>
inline void start_application(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static App* const app = new App(*argc, *argv);
    (void)app;
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false\nqt.gui.icc*=false"));
    zk::set_picture_allocation_limit_mb(1);
}

// An empty drawing without rebuilding the store: the records of the last
// input go, the tables and arrays stay, the program state is copied back.
inline void empty_drawing() {
    zk::clear_all_objects();
    zk::store.undo_step_current = zk::store.undo_step_newest = 0;
    zk::reset_program_state();
}

// Ends the run as a finding (libFuzzer keeps the input) when `ok` is false.
inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "round trip failed: %s\n", what);
    std::abort();
}

// The size a window shows a drawing at: what a file asks of the renderer
// shows at this size as it would on the screen.
inline constexpr int surface_width = 1024, surface_height = 768;

// The drawing in the store drawn as the window draws it: the whole sheet, and
// zoomed in on its corner.
inline void draw_drawing(int width = surface_width, int height = surface_height) {
    static QImage image(width, height, QImage::Format_RGB32);
    if (image.width() != width || image.height() != height) image = QImage(width, height, QImage::Format_RGB32);
    const double sheet = std::max(zk::state.sheet.sheet_width / double(width), zk::state.sheet.sheet_height / double(height));
    const zk::ViewTransform views[] = {
        zk::ViewTransform{sheet > 0 ? sheet : 1, double(zk::state.sheet.sheet_origin_x),
                          double(zk::state.sheet.sheet_origin_y)},
        zk::ViewTransform{0.05, double(zk::state.sheet.sheet_origin_x) + 20, double(zk::state.sheet.sheet_origin_y) + 20},
    };
    for (const zk::ViewTransform& view : views) {
        image.fill(Qt::white);
        zk::QtCanvas canvas(image, zk::DrawTarget::back_buffer);
        zk::RenderContext rc(canvas, view, width, height, {0, 0, width, height}, zk::state.sheet.drawing_scale);
        zk::draw_objects(rc, 0, zk::store.object_count);
    }
}

}  // namespace zk::fuzz
