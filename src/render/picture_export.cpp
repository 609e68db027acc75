/*
 * Turns the drawing into a raster picture in memory, and a picture into the bytes of an image
 * file. A view is first fitted to the wanted size, the object store is then painted through it
 * onto white, and the result is converted to the pixel format its encoder needs. Failure travels
 * as emptiness: a refused size gives a null image, and a null image gives an empty string.
 * Rendering reads the global store and sheet state, while encoding works from the picture and
 * settings passed in.
 */
#include "render/picture_export.h"

#include <algorithm>
#include <array>

#include <QBuffer>
#include <QImageWriter>

#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/gif_writer.h"
#include "platform/picture.h"
#include "platform/qt_canvas.h"
#include "render/renderer.h"

namespace zk {

namespace {

// A negative quality leaves the writer's default in place. A failed write gives an empty string,
// never the part already written to the buffer.
std::string encode_with_qt(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image)) return {};
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// The sixteen colours of a 4-bit picture: the classic VGA palette.
QList<QRgb> sixteen_colours() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// The converted image's format and colour table decide the depth of the file, since Qt's BMP
// writer picks the bits per pixel from them. Values of `colours` outside 1 to 3 give the 24-bit
// file.
std::string encode_bmp(const QImage& picture, int colours) {
    QImage converted;
    switch (colours) {
        case 1: converted = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither); break;
        case 2: converted = picture.convertToFormat(QImage::Format_Indexed8, sixteen_colours(), Qt::ThresholdDither); break;
        case 3:
            converted = picture.convertToFormat(QImage::Format_Mono, QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)},
                                                Qt::ThresholdDither);
            break;
        default: converted = picture.convertToFormat(QImage::Format_RGB32); break;
    }
    if (converted.isNull()) return {};
    // Qt writes 8-bit pictures of more than 16 colours with 8 bits; one of
    // 16 or fewer would shrink to 4 bits, so the 8-bit choice keeps a full table.
    if (colours == 1 && converted.colorCount() <= 16) {
        // Entries are appended, so the pixels' indices stay valid: a picture of 5 colours gets 12
        // white ones that no pixel uses.
        QList<QRgb> table = converted.colorTable();
        while (table.size() < 17) table.push_back(qRgb(255, 255, 255));
        converted.setColorTable(table);
    }
    return encode_with_qt(converted, "bmp");
}

}  // namespace

// The sides are checked first, which also keeps the product far inside 64 bits. The largest
// square, 16000 by 16000, needs 1,024,000,000 bytes, so it passes only with a limit of at least
// 977 MB.
bool picture_size_allowed(int64_t width, int64_t height) {
    if (width < 1 || height < 1 || width > max_picture_side || height > max_picture_side) return false;
    return width * height * 4 <= int64_t(picture_allocation_limit_mb()) * 1024 * 1024;
}

QImage render_drawing_to_bitmap(const ViewTransform& view, int32_t width, int32_t height, bool selection_only) {
    if (!picture_size_allowed(width, height) || !view.usable()) return QImage();
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull()) return picture;
    // A new QImage has undefined pixels, so the fill is needed even when the store is empty.
    picture.fill(Qt::white);
    if (store.object_count > 0) {
        QtCanvas canvas(picture, DrawTarget::export_picture);
        canvas.set_clip_rect({0, 0, width, height});
        RenderContext rc(canvas, view, width, height, {0, 0, width, height}, state.sheet.drawing_scale);
        rc.options.selection_only = selection_only;
        draw_objects(rc, 0, store.object_count);
    }
    return picture;
}

// Zoom is drawing units per pixel, so the larger of the two candidates shows the whole surface. A
// surface of 800 by 600 at zoom 0.5 in a picture of 400 by 400 gives 0.75 by height and 1.0 by
// width; 1.0 is taken, and the spare height shows more drawing below.
ViewTransform export_picture_view(const ViewTransform& view, int32_t surface_w, int32_t surface_h,
                                  int32_t picture_w, int32_t picture_h) {
    ViewTransform v = view;
    if (picture_w > 0 && picture_h > 0 && surface_w > 0 && surface_h > 0)
        v.zoom = std::max(double(surface_h) * view.zoom / picture_h, double(surface_w) * view.zoom / picture_w);
    return v;
}

PictureFormat picture_format_of_name(std::string_view name) {
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('/');
    // A dot before the last slash belongs to a folder: "a.png/plan" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return PictureFormat::none;
    std::string ext(name.substr(dot));
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (ext == ".BMP") return PictureFormat::bmp;
    if (ext == ".GIF") return PictureFormat::gif;
    if (ext == ".JPG" || ext == ".JPEG") return PictureFormat::jpg;
    if (ext == ".PNG") return PictureFormat::png;
    if (ext == ".TIF" || ext == ".TIFF") return PictureFormat::tif;
    return PictureFormat::none;
}

int jpeg_quality_of(int quality_index) {
    static constexpr std::array<int, 5> q{100, 90, 80, 60, 30};
    // Indices out of range are clamped, so -1 gives 100 and 9 gives 30.
    return q[size_t(std::clamp(quality_index, 0, 4))];
}

int png_level_of(int quality_index) {
    static constexpr std::array<int, 3> l{1, 5, 9};
    return l[size_t(std::clamp(quality_index, 0, 2))];
}

std::string encode_export_picture(const QImage& picture, const PictureEncoding& encoding) {
    if (picture.isNull()) return {};
    switch (encoding.format) {
        case PictureFormat::bmp: return encode_bmp(picture, encoding.colours);
        case PictureFormat::gif: return encode_gif(picture);
        case PictureFormat::jpg: {
            const QImage image = encoding.colours != 0 ? picture.convertToFormat(QImage::Format_Grayscale8)
                                                       : picture.convertToFormat(QImage::Format_RGB32);
            return encode_with_qt(image, "jpeg", jpeg_quality_of(encoding.quality));
        }
        case PictureFormat::png:
            return encode_png(picture.convertToFormat(QImage::Format_RGB32), png_level_of(encoding.quality));
        case PictureFormat::tif: return encode_with_qt(picture.convertToFormat(QImage::Format_RGB32), "tiff");
        case PictureFormat::none: break;
    }
    return {};
}

}  // namespace zk
