// One allocation that fails, at every step of a command in turn: the first,
// the second, ... until the command runs through without reaching the one
// armed to fail. Whatever step it hits, the drawing stands as it stood
// before the command (or as the command left it, where the failure was
// absorbed), the integrity check finds nothing wrong, no flag stays set and
// the next save works.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <new>
#include <string>
#include <vector>

#include "counted_allocation.h"
#include "files/document_files.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "model/edits/copy_edits.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/groups.h"
#include "model/store/store_check.h"
#include "model/store/object_store.h"
#include "platform/diagnostics.h"
#include "platform/message.h"
#include "creator_attributes.h"
#include "test_support.h"

using namespace zk;
namespace counted = zk::test::counted_allocation;

namespace {

// Far more steps than either command takes on the small drawing below.
constexpr long step_limit = 200000;

class FailedAllocation : public ::testing::Test {
protected:
    void SetUp() override {
        counted::disarm();
        ASSERT_TRUE(folder.isValid());
        drawing = folder.path().toStdString() + "/plan.zkz";
        fresh();
    }
    void TearDown() override {
        counted::disarm();
        services = Services{};
        test::reset_model();
    }

    // A group of lines, an arc, a polygon and a text, at step 1, all selected.
    void fresh() {
        test::reset_model();
        services = Services{};
        reset_undo_history();
        take_shown_messages();
        services.drawing_file_name = [this] { return drawing; };
        services.close_program = [this] { ++closed; };
        install_drawing_file_services();
        state.layers.layer_names[1] = "Ebene 1";
        state.layers.current_layer = 1;
        state.layers.layer_active_sub_layer[1] = 1;  // its first sub-layer shown, as a new drawing's
        state.attributes.current_line_style = 1;
        state.attributes.current_pen = 2;
        begin_undo_step();
        stamp_new_object(insert_group_start());
        for (int i = 0; i < 12; ++i) stamp_new_object(add_line_object(test::line_in(0x0000FF), i, 2 * i, i + 7, -i));
        stamp_new_object(add_arc_object(test::current_in(0), 5, 5, 3, 2, 10, 200, 15));
        point_buffer_clear();
        for (int i = 0; i < 6; ++i) point_buffer_append(10 + i, (i % 2) * 4);
        stamp_new_object(add_polygon_object(current_object_attributes()));
        stamp_new_object(add_text_object(test::current_in(0), "Zelkora", "Arial", 3, 4, 2.5f, 0, 30, TextStyleBytes{}));
        stamp_new_object(insert_group_end());
        select_all();
    }
    // The live drawing as the file has it.
    static std::string live_bytes() {
        const uint8_t skip = state.ops.skip_preview_picture;
        state.ops.skip_preview_picture = 1;
        int failed = 0;
        std::string bytes = encode_drawing(failed);
        state.ops.skip_preview_picture = skip;
        EXPECT_EQ(failed, 0);
        return bytes;
    }
    static int32_t live_count() {
        int32_t n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) ? 1 : 0;
        return n;
    }
    static QByteArray file_bytes(const std::string& path) {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool mentions(const std::vector<std::string>& shown, const std::string& part) {
        for (const std::string& s : shown)
            if (s.find(part) != std::string::npos) return true;
        return false;
    }
    // No defect found, no flag left set, and the next save works.
    void expect_sound_after_failure(long n) {
        EXPECT_EQ(state.ops.file_io_active, 0) << n;
        EXPECT_EQ(state.ops.operation_busy, 0) << n;
        check_store_integrity();
        EXPECT_EQ(state.ops.store_defect_reported, 0) << n;
        const std::vector<std::string> shown = take_shown_messages();
        EXPECT_FALSE(mentions(shown, "Schwerer Fehler in der Datenstruktur")) << n;
        EXPECT_FALSE(mentions(shown, "Gruppenstruktur")) << n;
        const std::string check = folder.path().toStdString() + "/danach.zkz";
        const uint8_t skip = state.ops.skip_preview_picture;
        state.ops.skip_preview_picture = 0;
        EXPECT_TRUE(write_drawing_file(check)) << n;
        state.ops.skip_preview_picture = skip;
        EXPECT_TRUE(take_shown_messages().empty()) << n;
        EXPECT_TRUE(is_good_drawing_file(check)) << n;
    }

    QTemporaryDir folder;
    std::string drawing;
    int closed = 0;
};

TEST_F(FailedAllocation, DuplicateLeavesTheDrawingWholeWhereverMemoryRunsOut) {
    long n = 0;
    int failed_commands = 0;
    for (; n < step_limit; ++n) {
        fresh();
        check_store_integrity();
        ASSERT_TRUE(take_shown_messages().empty());
        const std::string before = live_bytes();
        const int32_t live_before = live_count();
        counted::arm(n);
        bool threw = false;
        try {
            duplicate_selection();
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        counted::disarm();
        take_diagnostic_entries();
        if (!counted::fired()) {
            EXPECT_FALSE(threw);
            EXPECT_EQ(live_count(), 2 * live_before);
            break;
        }
        if (threw) {
            ++failed_commands;
            // Taken back: the drawing as it was, nothing selected twice.
            EXPECT_EQ(live_count(), live_before) << n;
            EXPECT_EQ(live_bytes(), before) << n;
        } else {
            // The failure was absorbed (a hint the spatial index can do without).
            EXPECT_EQ(live_count(), 2 * live_before) << n;
        }
        EXPECT_EQ(closed, 0) << n;
        expect_sound_after_failure(n);
        EXPECT_TRUE(take_diagnostic_entries().empty()) << n;
        if (HasFailure()) break;
    }
    EXPECT_LT(n, step_limit);
    EXPECT_GT(failed_commands, 0);
}

// The save of the window (the records written beside the preview) and the
// save on one thread (the emergency copy's way), each failing at every step.
TEST_F(FailedAllocation, ASaveThatRunsOutOfMemoryKeepsTheOldFileAndBlocksNothing) {
    for (const uint8_t skip_preview : {uint8_t(0), uint8_t(1)}) {
        fresh();
        state.ops.skip_preview_picture = 1;
        ASSERT_TRUE(write_drawing_file(drawing));
        const QByteArray old_file = file_bytes(drawing);
        // A change since: the new file would differ.
        stamp_new_object(add_line_object(test::line_in(0), 100, 100, 200, 200));
        state.ops.skip_preview_picture = skip_preview;
        const std::string before = live_bytes();
        long n = 0;
        int failed_saves = 0;
        for (; n < step_limit; ++n) {
            counted::arm(n);
            const bool saved = write_drawing_file(drawing);
            counted::disarm();
            take_diagnostic_entries();
            const std::vector<std::string> shown = take_shown_messages();
            if (!counted::fired()) {
                EXPECT_TRUE(saved);
                EXPECT_TRUE(shown.empty());
                break;
            }
            EXPECT_EQ(live_bytes(), before) << n;
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                      (QStringList{"plan.zkz"}))
                << n;
            if (!saved) {
                ++failed_saves;
                ASSERT_EQ(shown.size(), 1u) << n;
                EXPECT_EQ(shown[0].rfind("Fehler beim Speichern aufgetreten!", 0), 0u) << n;
                EXPECT_EQ(file_bytes(drawing), old_file) << n;
            } else {
                EXPECT_TRUE(is_good_drawing_file(drawing)) << n;
            }
            EXPECT_EQ(state.ops.file_io_active, 0) << n;
            EXPECT_EQ(state.ops.operation_busy, 0) << n;
            // The next save of the same file works, and the old one is put back
            // for the next step.
            EXPECT_TRUE(write_drawing_file(drawing)) << n;
            EXPECT_TRUE(take_shown_messages().empty()) << n;
            EXPECT_TRUE(is_good_drawing_file(drawing)) << n;
            QFile f(QString::fromStdString(drawing));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(old_file);
            f.close();
            EXPECT_TRUE(take_diagnostic_entries().empty()) << n;
            if (HasFailure()) break;
        }
        EXPECT_LT(n, step_limit) << int(skip_preview);
        EXPECT_GT(failed_saves, 0) << int(skip_preview);
        QFile::remove(QString::fromStdString(folder.path().toStdString() + "/danach.zkz"));
    }
}

// Merging ("Zuladen") a drawing of nested groups, one allocation failing at
// every step in turn: the reading either runs through, or stops with the
// drawing whole for its emergency copy. No group start is ever left in the
// store without its end (the integrity check would end the program with "Die
// Gruppenstruktur der Zeichnung ist defekt!"), and the copy holds the drawing.
TEST_F(FailedAllocation, AMergeThatRunsOutOfMemoryLeavesNoGroupOpen) {
    // The file to merge: groups inside groups, named, around lines, an arc and a text.
    const std::string merged = folder.path().toStdString() + "/gruppen.zkz";
    {
        test::reset_model();
        state.layers.layer_names[1] = "Ebene 1";
        state.layers.current_layer = 1;
        begin_undo_step();
        for (int g = 0; g < 3; ++g) {
            state.attributes.next_group_name = "Gruppe mit langem Namen " + std::to_string(g);
            stamp_new_object(insert_group_start());
            stamp_new_object(add_line_object(test::line_in(0x00FF00), g, 0, g + 10, 5));
            state.attributes.next_group_name = "innere Gruppe mit langem Namen " + std::to_string(g);
            stamp_new_object(insert_group_start());
            stamp_new_object(add_arc_object(test::current_in(0), 5, 5, 3, 2, 0, 180, 0));
            stamp_new_object(add_text_object(test::current_in(0), "Tür", "Arial", 3, 4, 2.5f, 0, 0, TextStyleBytes{}));
            stamp_new_object(insert_group_end());
            stamp_new_object(insert_group_end());
        }
        state.attributes.next_group_name.clear();
        state.ops.skip_preview_picture = 1;
        ASSERT_TRUE(write_drawing_file(merged));
    }
    const auto groups_balanced = [] {
        int32_t open = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (get_object_kind(p) == kind_group_start) ++open;
            if (get_object_kind(p) == kind_group_end && --open < 0) return false;
        }
        return open == 0;
    };
    long n = 0;
    int emergencies = 0;
    for (; n < step_limit; ++n) {
        fresh();
        closed = 0;
        deselect_all();
        const int32_t live_before = live_count();
        const std::string emergency = folder.path().toStdString() + "/Notsicherung.zkz";
        QFile::remove(QString::fromStdString(emergency));
        take_shown_messages();
        counted::arm(n);
        bool threw = false;
        try {
            read_drawing_file(merged, ReadMode::merge);
        } catch (const std::bad_alloc&) {
            // Before the reading began (its session, the file): the command
            // says that memory ran out, the drawing as it was.
            threw = true;
        }
        counted::disarm();
        if (threw) {
            EXPECT_EQ(live_count(), live_before) << n;
        }
        take_diagnostic_entries();
        const bool fired = counted::fired();
        EXPECT_TRUE(groups_balanced()) << n;
        check_store_integrity();
        EXPECT_EQ(state.ops.store_defect_reported, 0) << n;
        const std::vector<std::string> shown = take_shown_messages();
        EXPECT_FALSE(mentions(shown, "Gruppenstruktur")) << n;
        EXPECT_FALSE(mentions(shown, "Schwerer Fehler")) << n;
        EXPECT_FALSE(mentions(shown, "defekte Gruppen")) << n;
        EXPECT_EQ(state.ops.file_io_active, 0) << n;
        if (!fired) {
            EXPECT_EQ(live_count(), live_before + 21);
            EXPECT_EQ(closed, 0);
            break;
        }
        if (closed > 0) {
            // Ended by the emergency copy: the drawing, and what came of the file, whole.
            ++emergencies;
            EXPECT_TRUE(is_good_drawing_file(emergency)) << n;
            test::reset_model();
            EXPECT_TRUE(read_drawing_file(emergency)) << n;
            EXPECT_GE(live_count(), live_before) << n;
            EXPECT_TRUE(groups_balanced()) << n;
            take_shown_messages();
        }
        EXPECT_TRUE(take_diagnostic_entries().empty()) << n;
        state.ops.skip_preview_picture = 0;
        state.ops.abort_requested = 0;
        state.ops.store_defect_reported = 0;
        if (HasFailure()) break;
    }
    EXPECT_LT(n, step_limit);
    EXPECT_GT(emergencies, 0);
}

}  // namespace

#include "platform/input_gate.h"

namespace {

// A gate whose filter could not be made stands nowhere: no later gate finds
// a count without its filter, and the next one gates and lets go again.
TEST(InputGateUnderShortage, AGateThatCouldNotBeMadeLeavesNoGateBehind) {
    for (long n = 0; n < 100; ++n) {
        counted::arm(n);
        bool made = false;
        try {
            const InputGate gate([] {});
            made = true;
            EXPECT_TRUE(input_gate_open());
        } catch (const std::bad_alloc&) {
        }
        counted::disarm();
        EXPECT_FALSE(input_gate_open()) << n;
        {
            const InputGate outer([] {});
            const InputGate inner([] {});
            EXPECT_TRUE(input_gate_open()) << n;
        }
        EXPECT_FALSE(input_gate_open()) << n;
        if (made) return;
    }
    ADD_FAILURE() << "the gate never came about";
}

}  // namespace

#include "files/drawing_format.h"

namespace {

// A record whose text runs on in an addition: placing the addition before
// the record takes memory. Where that fails, the write fails as every other
// allocation fails it, and the program goes on; written through, the record
// reads back whole.
TEST(RecordUnderShortage, AnAdditionThatFindsNoMemoryFailsTheWriteAndEndsNothing) {
    const std::string text(400, 'Z');
    for (long n = 0; n < 200; ++n) {
        counted::arm(n);
        std::string bytes;
        bool written = false;
        try {
            ByteWriter out;
            out.u8('x');
            {
                const RecordScope record(out);
                out.u8('T');
                out.short_string(text);
            }
            bytes = out.bytes;
            written = true;
        } catch (const std::bad_alloc&) {
        }
        counted::disarm();
        if (!written) continue;
        ByteReader in(bytes);
        EXPECT_EQ(in.u8(), 'x');
        ASSERT_EQ(in.u8(), '~') << "the addition before the record";
        Addition a;
        ASSERT_TRUE(in.read_addition(a));
        ASSERT_TRUE(in.marker());
        in.begin_record();
        EXPECT_EQ(in.u8(), 'T');
        EXPECT_EQ(in.short_string(), text);
        return;
    }
    ADD_FAILURE() << "the record was never written";
}

}  // namespace
