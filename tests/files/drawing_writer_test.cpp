// The writer's bytes: header, state records, which objects, failures.

#include <gtest/gtest.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "creator_attributes.h"
#include "file_size_limit.h"
#include "file_test_support.h"
#include "files/drawing_file_hooks.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "model/edits/copy_edits.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "model/store/integrity.h"
#include "platform/message.h"
#include "render/render_threads.h"
#include "test_paths.h"
#include "view_lines.h"

namespace zk {
namespace {

// Checks the bytes the writer makes from the shared drawing in `state` and `store`, and what
// happens when an object or a whole file cannot be written. A test fills the drawing through the
// model's creators, then encodes it to a string or saves it to a temporary folder. The result is
// compared at fixed offsets, or read back into a fresh drawing whose objects are counted or whose
// preview is drawn again. Reading back replaces the drawing in `store`, so whatever is needed from
// the old one has to be taken first. Failures are judged by the shown messages, which are
// collected after the save.
class DrawingWriter : public ::testing::Test {
protected:
    void SetUp() override {
        test::fresh_drawing();
        // Empties the list of shown messages, so that a test comparing the list later sees only
        // what its own calls produced.
        take_shown_messages();
        begin_undo_step();
    }
    // For drawings in which every object can be written: a failed object fails the test here, but
    // the bytes are still returned. Tests that expect a failure call `encode_drawing` themselves.
    static std::string encode() {
        int failed = 0;
        std::string bytes = encode_drawing(failed);
        EXPECT_EQ(failed, 0);
        return bytes;
    }
    // The bytes after the origins record, which ends the data records.
    static std::string object_stream(const std::string& bytes) {
        // A lone 'n' could turn up anywhere in the bytes, so the search takes the tag together
        // with the eight raw bytes of the origin's x. The 44 added to the match steps from the tag
        // over the rest of the record to the first object byte.
        std::string probe(1, 'n');
        probe.append(reinterpret_cast<const char*>(&state.sheet.user_origin_x), 8);
        const size_t at = bytes.find(probe);
        EXPECT_NE(at, std::string::npos);
        return bytes.substr(at + 44);
    }
    // Copies the value as it lies in memory, so the argument's type decides the length: a plain
    // `420` would give four bytes, `uint16_t(420)` gives the two the header holds. The tests
    // therefore cast wherever the width matters.
    static std::string le(const auto& v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }
};

TEST_F(DrawingWriter, HeaderWithoutPreview) {
    state.view.sheet_view_on = 1;
    // Stored in the header as a double in another unit: 1800 here is expected as 0.18 at offset
    // 17, a factor of 10000.
    state.sheet.pen_widths[1] = 1800;
    const std::string bytes = encode();
    // The length is given because the text holds zero bytes; without it the string would end at
    // the first one and the comparison would miss the last two bytes.
    EXPECT_EQ(bytes.substr(0, 9), std::string("\x06ZEI.01\0\0", 9));
    EXPECT_EQ(bytes.substr(9, 2), std::string("\x04\0", 2));
    EXPECT_EQ(uint8_t(bytes[11]), 1);
    EXPECT_EQ(bytes.substr(12, 4), le(uint16_t(420)) + le(uint16_t(297)));
    EXPECT_EQ(uint8_t(bytes[16]), 24);
    EXPECT_EQ(bytes.substr(17, 8), le(0.18));
    // With the preview skipped the marker follows at 209 directly. With a preview, a four-byte
    // size stands at 209 and the picture starts at 213.
    EXPECT_EQ(bytes.substr(209, 3), "{|}");
    EXPECT_EQ(bytes.back(), 'Z');
}

TEST_F(DrawingWriter, PreviewIsA168PixelBitmap) {
    state.ops.skip_preview_picture = 0;
    stamp_new_object(test::add_view_line(0, -500, -500, 5000, 5000));
    const std::string bytes = encode();
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + 209, 4);
    // 168 x 168 pixels of 3 bytes are 84672, plus 54 bytes of bitmap headers. A row is 504 bytes,
    // a multiple of four, so no padding is added.
    EXPECT_EQ(size, 84726u);
    EXPECT_EQ(bytes.substr(213, 2), "BM");
    EXPECT_EQ(bytes.substr(213 + 84726, 3), "{|}");
    test::fresh_drawing();
    ASSERT_TRUE(read_drawing_bytes(bytes));
    EXPECT_EQ(store.object_count, 1);
}

// The preview of a drawing just read is the picture the save put into the
// file: texts measured by kept widths, arcs of alternating rotations, curves
// and outlines draw the same pixels in a process that measured and drew them
// before as in one that meets them for the first time.
TEST_F(DrawingWriter, PreviewOfTheDrawingReadBackIsThePictureSaved) {
    state.ops.skip_preview_picture = 0;
    state.layers.layer_display_mode = 1;  // every layer and sub-layer shown
    state.layers.sub_layer_display_modes[1] = 1;
    // Where a drawing read puts its sheet.
    state.sheet.sheet_origin_x = 4790;
    state.sheet.sheet_origin_y = 4852;
    const double x0 = state.sheet.sheet_origin_x, y0 = state.sheet.sheet_origin_y;
    // Twelve cells, four to a row, each with a text, an arc, a curve and an outline. The index
    // varies font, text height and rotation: texts turn by 15 degrees per cell up to 165, and
    // every third arc stays unrotated.
    for (int i = 0; i < 12; ++i) {
        const double x = x0 + 20 + 30 * (i % 4), y = y0 + 20 + 60 * (i / 4);
        stamp_new_object(add_text_object(test::current_in(TColor(0x20 * i)), "Raum " + std::to_string(i),
                                         i % 2 ? "Arial" : "Courier New", x, y, i < 6 ? 3.5f : 40.0f, 0, float(15 * i),
                                         {}));
        stamp_new_object(
            add_arc_object(test::current_in(0xFF), x + 10, y + 30, 12, 5, 0, 300, float(i % 3 == 0 ? 0 : 30 * i)));
        stamp_new_object(
            add_bezier_object(test::current_in(0xFF00), {x, y}, {x + 5, y + 20}, {x + 15, y + 20}, {x + 25, y}));
        // The outline is made from the shared point buffer, so its count is set back first;
        // otherwise the points of the cell before would run on into this one.
        store.point_count = 0;
        for (int k = 0; k < 5; ++k) point_buffer_append(x + 4 * k, y + 40 + (k % 2) * 6);
        stamp_new_object(add_polygon_object(current_object_attributes()));
    }
    // Drawn before the encoding, so this picture comes from the first meeting with these texts and
    // curves, while the one inside the file is drawn after they have been measured once.
    const std::string before = render_preview_picture();
    const std::string bytes = encode();
    EXPECT_EQ(bytes.substr(213, before.size()), before);
    const QImage picture = QImage::fromData(QByteArray::fromStdString(before), "BMP");
    // Two blank pictures would be equal too, so the pixels that are not white are counted to show
    // that something was drawn.
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) drawn += picture.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, 500);

    test::fresh_drawing();
    ASSERT_TRUE(read_drawing_bytes(bytes));
    EXPECT_EQ(render_preview_picture(), before);
}

// The preview drawn in bands on several threads, alone or beside the records
// of a save, is the picture one thread draws: the drawing of every kind of
// object, copied over the sheet in a grid whose rows fall across the bands'
// edges.
TEST_F(DrawingWriter, PreviewDrawnInBandsIsThePictureOfOneThread) {
    ASSERT_TRUE(read_drawing_file(std::string(ZK_FIXTURES_DIR) + "/drawings/all_kinds.zkz"));
    const int32_t kinds = store.object_count;
    state.layers.layer_display_mode = 1;  // every layer and sub-layer shown
    state.layers.sub_layer_display_modes[1] = 1;
    // The drawing lies at 0 .. 130 x 0 .. 310 mm; the sheet's corner just before it.
    state.sheet.sheet_origin_x = -10;
    state.sheet.sheet_origin_y = -10;
    select_all();
    // Two further copies one way and four the other, with the original, make 3 x 5 = 15 times the
    // objects. The step of 29 is far less than the drawing's height of 310, so the copies overlap.
    copy_selection_matrix(2, 4, 140, 29);
    ASSERT_EQ(store.object_count, kinds * 15);
    deselect_all_quiet();
    state.ops.skip_preview_picture = 0;
    const ParallelRedraw saved = parallel_redraw;
    // Lowers the object count from which drawing is split among threads, so that this drawing
    // qualifies whatever the usual threshold is.
    parallel_redraw.min_objects = 1;

    parallel_redraw.threads = 1;
    const std::string one = render_preview_picture();
    // A band count of 0 shows that the reference picture was drawn without bands; the loop below
    // demands more than one, so the comparison is between two different ways of drawing.
    EXPECT_EQ(parallel_redraw.last_band_count, 0);
    const QImage picture = QImage::fromData(QByteArray::fromStdString(one), "BMP");
    ASSERT_FALSE(picture.isNull());
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) drawn += picture.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, 1500);

    QTemporaryDir dir;
    const std::string path = dir.filePath("plan.zkz").toStdString();
    for (int threads : {2, 4, 7}) {
        SCOPED_TRACE(threads);
        parallel_redraw.threads = threads;
        EXPECT_EQ(render_preview_picture(), one);
        EXPECT_GT(parallel_redraw.last_band_count, 1);
        ASSERT_TRUE(write_drawing_file(path));
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both pictures byte by byte on
        // a mismatch.
        EXPECT_TRUE(file.readAll().mid(213, qsizetype(one.size())).toStdString() == one);
    }
    parallel_redraw = saved;
    EXPECT_TRUE(take_shown_messages().empty());
}

TEST_F(DrawingWriter, StateRecordsOnlyWhereAValueChanges) {
    state.attributes.current_colour = 0x0000FF;
    stamp_new_object(test::add_view_line(0x0000FF, 1, 2, 3, 4));
    stamp_new_object(test::add_view_line(0x0000FF, 5, 6, 7, 8));
    stamp_new_object(test::add_view_line(0x00FF00, 9, 10, 11, 12));
    const std::string s = object_stream(encode());
    auto line = [&](double a, double b, double c, double d) {
        return "L" + le(a) + le(b) + le(c) + le(d) + "{|}";
    };
    // The first object brings the full set of state records, the second none, and the third only
    // its new colour. The literals are split because in "\x01E" the E would be read as a further
    // hex digit.
    const std::string expected = "C" + le(uint32_t(0x0000FF)) + "H\x01" "E\x01" "P\x02" "S\x01" +
                                 line(1, 2, 3, 4) + line(5, 6, 7, 8) + "C" + le(uint32_t(0x00FF00)) +
                                 line(9, 10, 11, 12) + "Z";
    EXPECT_EQ(s, expected);
}

TEST_F(DrawingWriter, DeadObjectsStayOutUnlessTheEmergencySaveRunsAtStepZero) {
    stamp_new_object(test::add_view_line(0, 1, 1, 2, 2));
    // Besides the stamped line, one object gets a negative step and one gets step 2. The normal
    // save leaves both out; with the current step at 0 all three are written.
    set_object_step(test::add_view_line(0, 3, 3, 4, 4), -1);
    set_object_step(test::add_view_line(0, 5, 5, 6, 6), 2);
    std::string bytes = encode();
    // The store is moved aside because the read-back fills the same global one; it is moved back
    // below to be encoded a second time.
    ObjectStore written = std::move(store);
    test::fresh_drawing();
    ASSERT_TRUE(read_drawing_bytes(bytes));
    EXPECT_EQ(store.object_count, 1);

    store = std::move(written);
    store.undo_step_current = 0;
    state.ops.skip_preview_picture = 1;
    bytes = encode();
    test::fresh_drawing();
    ASSERT_TRUE(read_drawing_bytes(bytes));
    EXPECT_EQ(store.object_count, 3);
}

TEST_F(DrawingWriter, ObjectThatCannotBeWrittenIsCountedAndSkipped) {
    stamp_new_object(test::add_view_line(0, 1, 1, 2, 2));
    const int32_t broken = test::add_view_line(0, 3, 3, 4, 4);
    stamp_new_object(broken);
    stamp_new_object(test::add_view_line(0, 5, 5, 6, 6));
    // Frees the line's record while the object still points to it, so the writer meets an object
    // without data. The objects before and after it must still be written and read back.
    store.line_records.free(store.object_record_index[size_t(broken)]);
    int failed = 0;
    const std::string bytes = encode_drawing(failed);
    EXPECT_EQ(failed, 1);
    test::fresh_drawing();
    ASSERT_TRUE(read_drawing_bytes(bytes));
    EXPECT_EQ(store.object_count, 2);
}

TEST_F(DrawingWriter, FileIsReplacedWholeAndAFailedWriteIsReported) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("plan.zkz").toStdString();
    stamp_new_object(test::add_view_line(0, 1, 1, 2, 2));
    ASSERT_TRUE(write_drawing_file(path));
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_FALSE(state.ops.file_io_active);
    test::fresh_drawing();
    ASSERT_TRUE(read_drawing_file(path));
    EXPECT_EQ(store.object_count, 1);

    // The folder of the target is a file: nothing can be written there.
    const std::string impossible = path + "/x.zkz";
    // `path` is the drawing just saved, so it cannot serve as a folder. The message names it as a
    // missing folder, and the file itself must survive the attempt.
    EXPECT_FALSE(write_drawing_file(impossible));
    const auto shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Fehler beim Speichern aufgetreten!\r\n\r\nDer Ordner \"" + path +
                            "\" existiert nicht.\r\n\r\nEs wurde keine Datei angelegt.");
    EXPECT_FALSE(state.ops.file_io_active);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
}

// A save that cannot write the whole file (here: the process may write no
// file larger than a limit) fails while its records are written, beside the
// preview: the old file stays as it was, nothing is left beside it, and the
// failure is reported.
TEST_F(DrawingWriter, ASaveThatFailsMidwayLeavesTheOldFile) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("plan.zkz").toStdString();
    state.ops.skip_preview_picture = 0;
    stamp_new_object(test::add_view_line(0, 1, 1, 2, 2));
    ASSERT_TRUE(write_drawing_file(path));
    QFile old_file(QString::fromStdString(path));
    ASSERT_TRUE(old_file.open(QIODevice::ReadOnly));
    const QByteArray old_bytes = old_file.readAll();
    old_file.close();

    // About 1 MB of lines; the limit lets the header and preview through.
    for (int i = 0; i < 25000; ++i) stamp_new_object(test::add_view_line(0, i, 1, i + 5, 2));
    // Starts as true so that only the call can make the check below pass. It is declared outside
    // the block because the limit ends with the block, before the results are examined.
    bool written = true;
    {
        // Lies between the two sizes: header and preview take about 85 KB, while 25000 line
        // records of 36 bytes (tag, four doubles, marker) take 900000 bytes. The write therefore
        // breaks off among the records.
        const test::FileSizeLimit limit(300 * 1024);
        ASSERT_TRUE(limit.in_force());
        written = write_drawing_file(path);
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Fehler beim Speichern aufgetreten!\r\n\r\nDie Datei wäre größer, als dieses "
                                       "System dem Programm zu schreiben erlaubt.\r\n\r\nDie bisherige Datei ist "
                                       "unverändert."});
    EXPECT_FALSE(state.ops.file_io_active);
    // Opened again by name, so it reads whatever file now stands at the path.
    ASSERT_TRUE(old_file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(old_file.readAll() == old_bytes);
    // Hidden files are listed too, because the scratch copy of a save has a name that starts with
    // a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plan.zkz"});
}

TEST_F(DrawingWriter, EmergencySaveWritesThroughTheWriter) {
    install_drawing_file_services();
    QTemporaryDir dir;
    const std::string path = dir.filePath("Notsicherung.zkz").toStdString();
    stamp_new_object(test::add_view_line(0, 1, 1, 2, 2));
    state.ops.skip_preview_picture = 1;
    // Goes through the service slot filled by `install_drawing_file_services`, the way the
    // emergency save reaches the writer. The marker at 209 shows that the preview was skipped here
    // as well.
    ASSERT_TRUE(services.write_emergency_file(path));
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().mid(209, 3), QByteArray("{|}"));
}

// Only the ending ".jpg", in either case, gives 'x'. Everything else tried here gives 'X',
// including ".jpeg" and the bare name "jpg", which has no dot and so no extension.
TEST_F(DrawingWriter, TextureTagsFollowTheExtension) {
    EXPECT_EQ(texture_tag_for("holz.jpg"), 'x');
    EXPECT_EQ(texture_tag_for("HOLZ.JPG"), 'x');
    EXPECT_EQ(texture_tag_for("holz.jpeg"), 'X');
    EXPECT_EQ(texture_tag_for("holz.png"), 'X');
    EXPECT_EQ(texture_tag_for("jpg"), 'X');
}


// During the emergency save only its own messages appear: the writer's box
// about objects it could not write does not stack on top of them.
TEST_F(DrawingWriter, EmergencySaveShowsOnlyItsOwnMessages) {
    install_drawing_file_services();
    QTemporaryDir dir;
    const std::string drawing = dir.filePath("plan.zkz").toStdString();
    services.drawing_file_name = [&] { return drawing; };
    int closed = 0;
    // Stands in for ending the program, so the test goes on running and can count that the closing
    // was asked for exactly once.
    services.close_program = [&] { ++closed; };
    stamp_new_object(test::add_view_line(0, 1, 1, 2, 2));
    const int32_t broken = test::add_view_line(0, 3, 3, 4, 4);
    stamp_new_object(broken);
    // Leaves one object that cannot be written, which outside the emergency save brings up the
    // writer's own box; the second half of the test shows that box.
    store.line_records.free(store.object_record_index[size_t(broken)]);
    state.ops.skip_preview_picture = 0;
    emergency_save_and_quit();
    // The emergency copy lies in the folder of the drawing's own file, under a fixed name.
    const std::string copy = dir.path().toStdString() + "/Notsicherung.zkz";
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Schwerwiegender Systemfehler! Der Plan wird unter " + copy +
                                       " gespeichert und das Programm beendet!"});
    EXPECT_TRUE(QFile::exists(QString::fromStdString(copy)));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(state.ops.emergency_save_running);

    // Outside the emergency save the writer reports as before.
    test::fresh_drawing();
    begin_undo_step();
    const int32_t again = test::add_view_line(0, 3, 3, 4, 4);
    stamp_new_object(again);
    store.line_records.free(store.object_record_index[size_t(again)]);
    // An object that cannot be written does not make the save fail: the call returns true and the
    // loss is told in a message. `rfind` from position 0 tests only how that message begins.
    ASSERT_TRUE(write_drawing_file(dir.filePath("normal.zkz").toStdString()));
    const auto shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Speichern unvollständig: 1 Objekte", 0), 0u);
}

TEST_F(DrawingWriter, FolderOfASavedFileIsSynced) {
    QTemporaryDir dir;
    // Only the folder has to exist: no plan.zkz was ever written here, and the call still
    // succeeds. A missing folder gives false.
    EXPECT_TRUE(sync_folder_of(dir.filePath("plan.zkz").toStdString()));
    EXPECT_FALSE(sync_folder_of(dir.filePath("gone/plan.zkz").toStdString()));
}

}  // namespace
}  // namespace zk
