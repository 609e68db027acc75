/*
 * Turns an image into GIF bytes held in memory: the picture is reduced to an indexed palette, then
 * giflib encodes it row by row through a callback that appends to a string. Failures give an empty
 * string.
 */
#include "platform/gif_writer.h"

#include <gif_lib.h>

#include <QImage>

namespace zk {

namespace {

// giflib takes a count other than length as a failed write.
int append_bytes(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size_t(length));
    return length;
}

// Closes the file however the encoding ends; giflib frees it then.
struct GifCloser {
    GifFileType* gif = nullptr;
    ~GifCloser() {
        int error = 0;
        if (gif) EGifCloseFile(gif, &error);
    }
};

}  // namespace

std::string encode_gif(const QImage& image) {
    // GIF stores width and height in 16 bits each.
    if (image.isNull() || image.width() > 65535 || image.height() > 65535) return {};
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    if (indexed.isNull()) return {};
    const QList<QRgb> table = indexed.colorTable();
    if (table.isEmpty() || table.size() > 256) return {};
    // giflib wants a palette of a power of two entries; the rest stays black.
    int palette_size = 2;
    while (palette_size < table.size()) palette_size *= 2;
    ColorMapObject* map = GifMakeMapObject(palette_size, nullptr);
    if (!map) return {};
    // With 5 colours palette_size is 8, and entries 5 to 7 become black.
    for (int i = 0; i < palette_size; ++i) {
        const QRgb c = i < table.size() ? table[i] : 0;
        map->Colors[i] = {GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }
    // Declared before file, so it outlives the closer, whose close may still append here.
    std::string bytes;
    int error = 0;
    GifCloser file{EGifOpen(&bytes, &append_bytes, &error)};
    bool ok = file.gif != nullptr;
    if (ok) {
        // Must precede the screen descriptor, which writes the version header.
        EGifSetGifVersion(file.gif, true);
        ok = EGifPutScreenDesc(file.gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK &&
             EGifPutImageDesc(file.gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < indexed.height(); ++y) {
            auto* row = const_cast<GifPixelType*>(indexed.constScanLine(y));
            ok = EGifPutLine(file.gif, row, indexed.width()) == GIF_OK;
        }
    }
    GifFreeMapObject(map);
    if (!ok) return {};
    // Closing writes the trailer, so bytes is complete only afterwards; clearing the pointer
    // prevents a second close.
    const int closed = EGifCloseFile(file.gif, &error);
    file.gif = nullptr;
    if (closed != GIF_OK) return {};
    return bytes;
}

}  // namespace zk
