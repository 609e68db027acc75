// libFuzzer target: picture data as pictures and texture records bring it:
// decoded directly, through the decoded-picture budget, and as the texture
// of a drawing. The first byte chooses the way and the format asked for.

#include <cstddef>
#include <cstdint>
#include <string>

#include <QGuiApplication>

#include "files/drawing_format.h"
#include "files/drawing_reader.h"
#include "fuzz_support.h"
#include "platform/message.h"
#include "platform/picture.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application<QGuiApplication>(argc, argv);
    set_message_headless(true);
    restore_fresh_store();
    // A small budget, so that the copies given way are taken again too.
    set_decoded_picture_budget(1 << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const formats[] = {nullptr, "PNG", "JPG", "BMP", "GIF", "TIFF", "XPM", "ICO"};
    const std::string picture(reinterpret_cast<const char*>(data + 1), size - 1);
    const uint8_t way = data[0];
    if (way & 0x80) {
        // A texture record of a drawing.
        ByteWriter records;
        records.u8(way & 1 ? tag::texture_jpeg : tag::texture_png);
        records.short_string("textur.png");
        records.blob(picture);
        records.marker();
        records.u8(tag::end);
        fuzz::empty_drawing();
        read_drawing_bytes(test::minimal_file(records.bytes));
        take_shown_messages();
        return 0;
    }
    const QImage image = decode_picture(picture, formats[way & 7]);
    if (picture_too_large(picture)) fuzz::require(image.isNull(), "a picture past the limit was decoded");
    static DecodedPicture kept[4];
    DecodedPicture& slot = kept[(way >> 3) & 3];
    slot.clear();
    slot.image(picture);
    slot.image(picture);
    return 0;
}
