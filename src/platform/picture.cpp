#include "platform/picture.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string_view>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace zk {

// The budget's list of decoded copies, most recently used first.
struct PictureBudget {
    DecodedPicture* newest = nullptr;
    DecodedPicture* oldest = nullptr;
    size_t bytes = 0;
    size_t limit = default_decoded_picture_budget;

    void unlink(DecodedPicture& p) {
        if (p.newer_) p.newer_->older_ = p.older_;
        else if (newest == &p) newest = p.older_;
        if (p.older_) p.older_->newer_ = p.newer_;
        else if (oldest == &p) oldest = p.newer_;
        p.newer_ = p.older_ = nullptr;
    }
    void push_newest(DecodedPicture& p) {
        p.older_ = newest;
        p.newer_ = nullptr;
        if (newest) newest->newer_ = &p;
        newest = &p;
        if (!oldest) oldest = &p;
    }
    void drop(DecodedPicture& p) {
        unlink(p);
        bytes -= p.bytes_;
        p.image_ = QImage();
        p.bytes_ = 0;
        p.state_ = DecodedPicture::State::none;
    }
    // Drops the least recently used copies until the budget holds, never keep.
    void trim(const DecodedPicture* keep) {
        while (bytes > limit && oldest && oldest != keep) drop(*oldest);
    }
};

namespace {

PictureBudget budget;
// The redraw decodes pictures on several threads: the list is kept by one at a time.
std::mutex budget_lock;
int allocation_limit_mb = default_picture_allocation_limit_mb;

QImageReader& limited(QImageReader& reader) {
    apply_picture_allocation_limit();
    return reader;
}

// A PNG chunk is read whole before its checksum is tested, so a length field
// alone makes the decoder allocate and clear that much (1.6 GB from a picture
// of 300 bytes). A chunk that claims more than the data holds is damage: such
// data is refused before it reaches the decoder.
bool png_chunks_fit(std::string_view data) {
    static constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    if (!data.starts_with(signature)) return true;
    std::size_t at = signature.size();
    while (data.size() - at >= 8) {
        const auto byte = [&](std::size_t i) { return uint32_t(static_cast<unsigned char>(data[at + i])); };
        const uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        if (data.size() - at < 12 || length > data.size() - at - 12) return false;
        const std::string_view type = data.substr(at + 4, 4);
        at += 12 + std::size_t(length);
        if (type == "IEND") break;
    }
    return true;
}

}  // namespace

int picture_allocation_limit_mb() { return allocation_limit_mb; }

void apply_picture_allocation_limit() {
    if (QImageReader::allocationLimit() != allocation_limit_mb) QImageReader::setAllocationLimit(allocation_limit_mb);
}

void set_picture_allocation_limit_mb(int megabytes) {
    allocation_limit_mb = megabytes > 0 ? megabytes : default_picture_allocation_limit_mb;
    apply_picture_allocation_limit();
}

static int png_quality_of_level(int compression_level) {
    const int level = compression_level < 0 ? png_default_level : std::min(compression_level, 9);
    // Qt's PNG writer takes its zlib level only from the quality (100 none,
    // 0 best), in steps of ten; its compression option means something
    // else (level 0 for 1..9). The middle of each step holds in every
    // rounding Qt has used.
    return (9 - level) * 10 + 5;
}

std::string encode_png(const QImage& image, int compression_level) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(png_quality_of_level(compression_level));
    if (!writer.write(image)) return {};
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QImage decode_picture(std::string_view data, const char* format) {
    // One rule with picture_too_large: a GIF whose picture claims more than
    // its screen is cut to the screen by the decoder, yet its header says too
    // large, and the picture is refused wherever that is asked first.
    if (!png_chunks_fit(data) || picture_too_large(data)) return QImage();
    QByteArray bytes = QByteArray::fromRawData(data.data(), qsizetype(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format ? QByteArray(format) : QByteArray());
    QImage image;
    if (!limited(reader).read(&image)) return QImage();
    return image;
}

QSize picture_header_size(std::string_view data) {
    // The header reader passes every chunk before the pixels as well.
    if (!png_chunks_fit(data)) return QSize();
    QByteArray bytes = QByteArray::fromRawData(data.data(), qsizetype(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!limited(reader).canRead()) return QSize();
    return reader.size();
}

bool picture_too_large(std::string_view data) {
    const QSize size = picture_header_size(data);
    if (!size.isValid()) return false;
    const double bytes_needed = double(size.width()) * double(size.height()) * 4.0;
    return bytes_needed > double(allocation_limit_mb) * 1024.0 * 1024.0;
}

DecodedPicture& DecodedPicture::operator=(const DecodedPicture& other) {
    if (this != &other) clear();
    return *this;
}

DecodedPicture::~DecodedPicture() { clear(); }

void DecodedPicture::clear() {
    const std::lock_guard<std::mutex> one(budget_lock);
    if (state_ != State::none) budget.drop(*this);
}

QImage DecodedPicture::image(std::string_view data) {
    const std::lock_guard<std::mutex> one(budget_lock);
    if (state_ != State::none) {
        // Used again: the newest of the list.
        budget.unlink(*this);
        budget.push_newest(*this);
        return image_;
    }
    image_ = decode_picture(data);
    state_ = image_.isNull() ? State::no_picture : State::image;
    bytes_ = size_t(image_.sizeInBytes());
    budget.bytes += bytes_;
    budget.push_newest(*this);
    budget.trim(this);
    return image_;
}

void set_decoded_picture_budget(size_t bytes) {
    const std::lock_guard<std::mutex> one(budget_lock);
    budget.limit = bytes;
    budget.trim(nullptr);
}

size_t decoded_picture_bytes() {
    const std::lock_guard<std::mutex> one(budget_lock);
    return budget.bytes;
}

}  // namespace zk
