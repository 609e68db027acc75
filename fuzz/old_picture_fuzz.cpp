// libFuzzer target: the picture files that drawings of the old versions name
// beside them. The input is the name's length, the name the drawing gives,
// and the bytes of the file that lies under that name's last part.

#include <cstddef>
#include <cstdint>
#include <string>

#include <QFileInfo>
#include <QGuiApplication>

#include "files/drawing_format.h"
#include "files/drawing_reader.h"
#include "fuzz_support.h"
#include "platform/message.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application<QGuiApplication>(argc, argv);
    set_message_headless(true);
    restore_fresh_store();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t name_length = std::min<size_t>(data[0], size - 1);
    const std::string name(reinterpret_cast<const char*>(data + 1), name_length);
    const std::string folder = fuzz::scratch_folder();
    // The file lies where the reader looks: the name's last part in the drawing's folder.
    const QString base = QFileInfo(QString::fromLatin1(name.data(), int(name.size()))).fileName();
    const std::string file = base.isEmpty() || base == "." || base == ".." ? std::string()
                                                                            : folder + "/" + base.toStdString();
    if (!file.empty()) fuzz::write_file(file, fuzz::as_text(data + 1 + name_length, size - 1 - name_length));

    ByteWriter records;
    records.u8(tag::picture);
    for (double v : {10.0, 20.0, 110.0, 80.0}) records.f64(v);
    records.bytes.push_back(char(uint8_t(name.size())));
    records.raw(name);
    records.u8(tag::end);
    fuzz::empty_drawing();
    read_drawing_bytes(test::minimal_file(records.bytes, "oM1.02", 3), folder);
    take_shown_messages();
    if (!file.empty()) std::remove(file.c_str());
    return 0;
}
