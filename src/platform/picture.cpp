#include "platform/picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace zk {

std::string encode_png(const QImage& image, int compression_level) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(compression_level);
    if (!writer.write(image)) return {};
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QImage decode_picture(const std::string& data) {
    QByteArray bytes = QByteArray::fromRawData(data.data(), qsizetype(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image;
    if (!reader.read(&image)) return QImage();
    return image;
}

}  // namespace zk
