// libFuzzer target: the metafile player on arbitrary bytes, drawn into a
// picture of a window's size and onto a turned destination. The first byte says whether
// the data is taken as it comes or behind a valid enhanced-metafile header,
// so that the run reaches the records.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <QGuiApplication>
#include <QImage>

#include "platform/metafile_player.h"
#include "platform/qt_canvas.h"

using namespace zk;

namespace {

// The 88-byte header of an enhanced metafile of 100 by 100 pixels.
std::string emf_header() {
    std::string h(88, '\0');
    auto put = [&](size_t at, uint32_t v) { std::memcpy(h.data() + at, &v, 4); };
    put(0, 1);
    put(4, 88);
    put(16, 99);
    put(20, 99);
    put(32, 1000);
    put(36, 1000);
    put(40, 0x464D4520);
    put(44, 0x10000);
    put(72, 1000);
    put(76, 1000);
    put(80, 100);
    put(84, 100);
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Text records measure fonts: they need the application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) bytes = emf_header() + bytes;
    static QImage picture(1024, 768, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QtCanvas canvas(picture, DrawTarget::other);
    play_metafile(canvas, bytes, {0, 0, 1024, 768});
    play_metafile(canvas, bytes, {1000, 20, 40, 700});
    return 0;
}
