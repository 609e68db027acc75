// The hand-built drawing files in tests/fixtures/drawings (also the starting corpus of
// the reader's fuzzing). They are made by the disabled test below:
//   test_files --gtest_also_run_disabled_tests --gtest_filter='*WriteFixtureFiles'

#include <gtest/gtest.h>

#include <QFile>

#include "file_test_support.h"
#include "files/drawing_records.h"
#include "files/drawing_writer.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "platform/folders.h"
#include "platform/picture.h"
#include "view_lines.h"
#include "test_paths.h"

namespace zk {
namespace {

// ASSERT_TRUE returns from this helper alone, not from the test that calls it, so one file that
// can't be written marks the test as failed and the remaining fixtures are still attempted. ASSERT
// macros need a function returning void, which is why nothing is handed back.
void write_fixture(const char* name, const std::string& bytes) {
    ASSERT_TRUE(write_file_atomically(std::string(ZK_FIXTURES_DIR) + "/drawings/" + name, bytes));
}

// Gives a start record alone: 'G', four doubles, the name and the marker. Whatever closes the
// group is up to the caller, which lets a fixture leave it out.
std::string group_start(const char* name) {
    ByteWriter g;
    g.u8('G');
    for (double v : {1.0, 2.0, 30.0, 40.0}) g.f64(v);
    g.short_string(name);
    g.marker();
    return g.bytes;
}

// One object of every kind, written by the writer.
std::string all_kinds() {
    test::fresh_drawing();
    begin_undo_step();
    test::add_view_line(1, 1, 2, 3, 4);
    set_object_kind(test::add_view_line(2, 5, 6, 7, 8), kind_wall_line);
    // The style is global state and stays until it is set again, so it goes back to 2 right after
    // the arc.
    state.attributes.current_line_style = -103;
    set_shape_hatch(test::add_view_arc(3, 50, 50, 10, 5, 0, 90, 15), "Kreuz");
    state.attributes.current_line_style = 2;
    // The creators below take no point list; they work on the point buffer. It is emptied once
    // here, and the later loops append to whatever the creator before them left in it.
    store.point_count = 0;
    // Gives the zigzag (0,0), (10,10), (20,0), (30,10), (40,0).
    for (int i = 0; i < 5; ++i) point_buffer_append(i * 10, (i % 2) * 10);
    test::add_view_polygon();
    for (int i = 0; i < 5; ++i) point_buffer_append(i * 10, (i % 3) * 10);
    test::add_view_spline();
    test::add_view_bezier(4, {0, 0}, {10, 20}, {20, 20}, {30, 0});
    for (int i = 0; i < 4; ++i) point_buffer_append(i * 10, i * i);
    test::add_view_gradient(2, 0xFF, 0xFF00, false, false);
    test::add_view_text("Grundriss Erdgeschoß", "Arial", 10, 200, 5, 0, 0, {}, 0);
    state.text.text_lines[1] = "Zeile";
    // One digit for each letter of "Zeile", with just the first one set.
    state.text.text_line_styles[1] = "10000";
    test::add_view_flowing_text("Arial", 1, 20, 220, 40, 3.5f, 0, 0, 0, 0xFF, 0, 0, 0, 100);
    state.selection.selection_box = TBox{0, 0, 10, 10};
    // insert_group_start takes no arguments, so the box and the name must be in the state before
    // it is called.
    state.attributes.next_group_name = "Tisch";
    insert_group_start();
    test::add_view_line(1, 0, 0, 10, 10);
    insert_group_end();
    QImage picture(3, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    test::add_view_bitmap(0, picture, {100, 100}, {130, 100}, {100, 130}, 0);
    state.tool.measure_text.clear();
    test::add_view_dimension(2, 0, {0, 300}, {100, 300}, {0, 310}, {100, 310}, {0, 0});
    // Positions in the store start at 1 and object_count is itself a valid one, hence the <=.
    for (int32_t p = 1; p <= store.object_count; ++p) stamp_new_object(p);
    int failed = 0;
    return encode_drawing(failed);
}

TEST(DrawingFixtures, DISABLED_WriteFixtureFiles) {
    const std::string marker = "{|}";
    write_fixture("empty.zkz", test::minimal_file("Z"));
    // After a complete marker comes a lone "{", the first byte of a marker without the other two,
    // and then good records.
    write_fixture("stray_brace.zkz", test::minimal_file(marker + test::line_record(1, 2, 3, 4) + "{" +
                                                        test::line_record(5, 6, 7, 8) +
                                                        test::line_record(9, 10, 11, 12) + "Z"));
    // The first line lacks its marker, and "{|X" begins like one but breaks off at the third byte.
    // The line after the two junk bytes is intact.
    write_fixture("corrupt_before_good.zkz",
                  test::minimal_file(test::line_record(1, 2, 3, 4, false) + "{|X" + std::string("\x01\x02", 2) +
                                     test::line_record(5, 6, 7, 8) + "Z"));
    // Two starts stand against a single 'Y' record, so one group stays open when the final 'Z'
    // comes.
    write_fixture("group_without_end.zkz",
                  test::minimal_file(group_start("Fenster") + group_start("Flügel") + test::line_record(1, 2, 3, 4) +
                                     "Y" + marker + "Z"));
    ByteWriter big;
    big.u8('F');
    // The number 40000 is followed by just 64 bytes before the marker. As a signed 16-bit value it
    // would be negative. The intact line at the end of the file gives a reader something to find
    // after both bad records.
    big.u16(40000);
    big.raw(std::string(64, '\0'));
    big.marker();
    big.u8('c');
    big.u8(200);
    big.raw(std::string(800, '\x11'));
    big.marker();
    write_fixture("oversized_count.zkz", test::minimal_file(big.bytes + test::line_record(5, 6, 7, 8) + "Z"));
    write_fixture("old_version.zkz", test::minimal_file(test::line_record(1, 2, 3, 4, false) + "Z", "oM1.01", 0));
    write_fixture("all_kinds.zkz", all_kinds());
}

}  // namespace
}  // namespace zk
