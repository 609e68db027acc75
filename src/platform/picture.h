#pragma once
// Raster pictures held as PNG (or other) data, and their decoded copies.
// Sizes in picture data are the file's word: a picture is decoded only when
// it fits the allocation limit, and the decoded copies that the program keeps
// share one memory budget, the least recently drawn giving way.
//
//   encode_png                      PNG data of an image
//   decode_picture                  the image of picture data (null: none, or too large)
//   picture_too_large               the data's picture, by its header alone, is past the limit
//   picture_allocation_limit_mb     the limit of one decoded picture (also Qt's reader limit)
//   set_picture_allocation_limit_mb test and fuzzing seam: a smaller limit
//   DecodedPicture                  a decoded copy kept within the budget
//   set_decoded_picture_budget, decoded_picture_bytes

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <QImage>

namespace zk {

// The largest picture decoded, in megabytes of 32-bit pixels (about 8000 by
// 8000 pixels); applied to every picture read through Qt.
inline constexpr int default_picture_allocation_limit_mb = 256;
int picture_allocation_limit_mb();
// Sets the limit for Qt's readers; called by every decode, and at start-up.
void apply_picture_allocation_limit();
// Another limit (fuzzing decodes thousands of pictures a second, each of the
// limit's size at most); 0 sets the default again.
void set_picture_allocation_limit_mb(int megabytes);

// zlib's own default, for pictures kept in drawings, textures and symbols.
inline constexpr int png_default_level = 6;
// PNG data of an image at the given zlib compression level (0 stored .. 9
// smallest; negative: the default, above 9: 9).
std::string encode_png(const QImage& image, int compression_level = png_default_level);
// The decoded image, or a null image when the data is no picture or its
// picture is larger than the limit. format: a format name ("PNG", "JPG")
// when the data must be of that format, else nullptr.
QImage decode_picture(std::string_view data, const char* format = nullptr);
// The size that the data's header gives its picture (nothing decoded);
// invalid when the data is no picture or its format tells the size only by
// decoding.
QSize picture_header_size(std::string_view data);
// The data is a picture larger than the limit (read from its header alone,
// nothing decoded); false for data that is no picture.
bool picture_too_large(std::string_view data);

// A decoded copy of picture data, kept while the copies together stay within
// the budget; past it the least recently used copies are dropped and decoded
// again when next asked for. A copy of a DecodedPicture starts empty.
class DecodedPicture {
public:
    DecodedPicture() = default;
    DecodedPicture(const DecodedPicture&) {}
    DecodedPicture& operator=(const DecodedPicture&);
    ~DecodedPicture();

    // The image of data: the copy kept, or decoded now. Null when the data is
    // no picture or too large (remembered, so that it is not tried again).
    QImage image(std::string_view data);
    // Forgets the copy (the data changed).
    void clear();
    bool held() const { return state_ != State::none; }

private:
    friend struct PictureBudget;
    enum class State : uint8_t { none, image, no_picture };
    QImage image_;
    State state_ = State::none;
    size_t bytes_ = 0;
    DecodedPicture* newer_ = nullptr;  // the budget's list, most recently used first
    DecodedPicture* older_ = nullptr;
};

// The budget of all decoded copies together, in bytes.
inline constexpr size_t default_decoded_picture_budget = size_t(512) << 20;
void set_decoded_picture_budget(size_t bytes);
size_t decoded_picture_bytes();

}  // namespace zk
