// The DXF reading with one allocation failing at every step in turn.
// libdxflib reads each real value through std::istream >> double, whose
// parser swallows a failed allocation (the stream sets its badbit and the
// value comes out as 0), and std::getline does the same with a line. A
// value that could not be read must never come in as 0: the reading either
// gives every entity as a reading with memory enough gives it, or ends as
// out of memory, and the import then brings nothing.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "counted_allocation.h"
#include "exchange/cad_import.h"
#include "exchange/dxf_reader.h"
#include "mainwindow/command_guard.h"
#include "model/edits/undo.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/diagnostics.h"
#include "platform/message.h"
#include "test_support.h"

namespace zk {
namespace {

namespace counted = test::counted_allocation;

constexpr long step_limit = 200000;

const char* const dxf_text =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nWand\n10\n10.25\n20\n20.5\n30\n0\n11\n60.75\n21\n-20.125\n31\n0\n"
    "0\nLINE\n8\nTisch\n62\n1\n10\n-3.5\n20\n80.0625\n11\n1e2\n21\n7.5E+1\n"
    "0\nCIRCLE\n8\nWand\n10\n30.5\n20\n40.25\n40\n5.125\n"
    "0\nARC\n8\nWand\n10\n-12.5\n20\n4.75\n40\n3.25\n50\n15.5\n51\n195.25\n"
    "0\nLWPOLYLINE\n8\nTisch\n90\n3\n70\n1\n10\n1.5\n20\n2.5\n10\n21.5\n20\n2.5\n10\n21.5\n20\n17.25\n"
    "0\nTEXT\n8\nBeschriftung\n10\n5.5\n20\n6.5\n40\n2.5\n50\n12.5\n1\nRaum 1\n"
    "0\nENDSEC\n0\nEOF\n";

// Every value of an entity as the walk hands it on, in one line of text.
std::string describe(const CadEntity& e) {
    std::ostringstream s;
    s.precision(17);
    s << int(e.kind) << ' ' << e.layer;
    for (const TPointD& p : e.points) s << " p " << p.x << ' ' << p.y;
    for (const CadVertex& v : e.vertices) s << " v " << v.x << ' ' << v.y << ' ' << v.bulge;
    s << " c " << e.centre.x << ' ' << e.centre.y << " r " << e.radius << " a " << e.start_angle << ' ' << e.end_angle;
    s << " t " << e.anchor.x << ' ' << e.anchor.y << ' ' << e.height << ' ' << e.rotation;
    for (const std::string& l : e.text_lines) s << " '" << l << "'";
    return s.str();
}

class DxfNumberShortage : public ::testing::Test {
protected:
    void SetUp() override {
        counted::disarm();
        test::reset_model();
        take_shown_messages();
        // The import runs within a command, as its menu row runs it: a
        // shortage it meets is that command's, not the start's.
        note_command_begun();
    }
    void TearDown() override {
        counted::disarm();
        state.selection.cad_import_pending = 0;
        test::reset_model();
        take_shown_messages();
        take_diagnostic_entries();
    }
    // The entities of one reading; false when it ended as out of memory.
    static bool read(std::vector<std::string>& entities) {
        try {
            std::istringstream in{std::string(dxf_text)};
            CadWalk walk;
            walk.entity = [&entities](const CadEntity& e) {
                // The test's own record of it takes no part in the count.
                const long left = counted::countdown.exchange(-1);
                entities.push_back(describe(e));
                counted::countdown = left;
            };
            std::string error;
            const CadLoad load = read_dxf_stream(in, std::strlen(dxf_text), walk, error);
            EXPECT_EQ(load, CadLoad::read) << error;
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
};

TEST_F(DxfNumberShortage, AValueThatCouldNotBeReadNeverComesInAsZero) {
    std::vector<std::string> clean;
    ASSERT_TRUE(read(clean));
    ASSERT_EQ(clean.size(), 6u);
    long n = 0;
    int ended = 0;
    for (; n < step_limit; ++n) {
        std::vector<std::string> got;
        counted::arm(n);
        const bool whole = read(got);
        counted::disarm();
        if (!counted::fired()) {
            EXPECT_TRUE(whole);
            EXPECT_EQ(got, clean);
            break;
        }
        if (whole) {
            // The failure came to nothing the reading needed.
            EXPECT_EQ(got, clean) << n;
        } else {
            ++ended;
            // What was handed on before the failure is as memory enough gives it.
            ASSERT_LE(got.size(), clean.size()) << n;
            for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], clean[i]) << n;
        }
        if (HasFailure()) break;
    }
    EXPECT_LT(n, step_limit);
    EXPECT_GT(ended, 0);
}

// The import as a whole: the drawing gets every object as memory enough
// gives it, or none (and the user reads that memory ran out).
TEST_F(DxfNumberShortage, TheImportBringsEverythingOrNothing) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = from_qstring(folder.path()) + "/grundriss.dxf";
    {
        QFile f(to_qstring(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dxf_text);
    }
    const auto imported = [] {
        std::vector<std::string> lines;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (!is_object_live(p)) continue;
            std::ostringstream s;
            s.precision(17);
            s << get_object_kind(p);
            if (get_line_points(p, x1, y1, x2, y2)) s << ' ' << x1 << ' ' << y1 << ' ' << x2 << ' ' << y2;
            double cx = 0, cy = 0, rx = 0, ry = 0;
            float a = 0, b = 0, rot = 0;
            if (get_arc_geometry(p, cx, cy, rx, ry, a, b, rot)) s << ' ' << cx << ' ' << cy << ' ' << rx << ' ' << a << ' ' << b;
            lines.push_back(s.str());
        }
        return lines;
    };
    const auto run = [&path] {
        test::reset_model();
        state.layers.layer_names[1] = "Ebene 1";
        state.layers.current_layer = 1;
        state.view.zoom_factor = 1;
        reset_undo_history();
        Tdwgdialog importer;
        return importer.importieren(path);
    };
    ASSERT_TRUE(run());
    const std::vector<std::string> clean = imported();
    ASSERT_EQ(clean.size(), 8u);  // two lines, circle, arc, three segments, text
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    long n = 0;
    int refused = 0;
    for (; n < step_limit; ++n) {
        counted::arm(n);
        bool added = false;
        bool threw = false;
        try {
            added = run();
        } catch (const std::bad_alloc&) {
            threw = true;  // before the import began
        }
        counted::disarm();
        take_diagnostic_entries();
        state.selection.cad_import_pending = 0;
        const std::vector<std::string> shown = take_shown_messages();
        // The next event ends with memory enough: a later shortage is a new one.
        run_guarded("event", [] {});
        if (!counted::fired()) {
            EXPECT_TRUE(added);
            break;
        }
        if (added) {
            EXPECT_EQ(imported(), clean) << n;
            EXPECT_EQ(shown, std::vector<std::string>{}) << n;
        } else {
            ++refused;
            EXPECT_EQ(imported(), std::vector<std::string>{}) << n;
            if (!threw) {
                EXPECT_EQ(shown, std::vector<std::string>{msg_out_of_memory}) << n;
            }
        }
        if (HasFailure()) break;
    }
    EXPECT_LT(n, step_limit);
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace zk
