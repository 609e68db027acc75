// The group boxes the symbol reader and an import run store: measured once,
// bottom-up, they are the boxes a group box update measures afterwards, for
// nested, empty and unclosed groups alike.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "exchange/import_run.h"
#include "creator_attributes.h"
#include "exchange_test_support.h"
#include "files/drawing_format.h"
#include "files/drawing_records.h"
#include "symbols/symbol_file.h"

namespace zk {
namespace {

using test::ExchangeTest;
using Box = std::array<double, 4>;

// The box a file gives every group start: a reader that measures replaces it.
const TBox file_box{1, 2, 3, 4};

// A script of one reading:
//   g  a group starts          e  the innermost group ends (box measured)
//   k  the innermost group ends keeping the file's box (import runs only)
//   L, A, B  a line, an arc, a Bezier curve, each a little further out than the one before
struct Case {
    const char* name;
    const char* script;
};
const Case cases[] = {
    {"nested and closed", "gLgAgBeegeLe"},
    {"empty inner groups only", "ggeege"},
    {"left open", "gLgAggB"},
    {"objects outside the groups", "LgAeBgLe"},
    {"inner box kept", "gLgAkBe"},
};

ArcRecord arc_at(double k) {
    ArcRecord a;
    a.centre_x = 50 + k;
    a.centre_y = 60 - k;
    a.radius_x = 7 + k;
    a.radius_y = 3;
    a.end_angle = 270;
    a.rotation = 30;
    return a;
}

BezierRecord bezier_at(double k) {
    BezierRecord b;
    b.p[0] = {-5 - k, 2};
    b.p[1] = {-9, 40 + k};
    b.p[2] = {3, 41};
    b.p[3] = {8 + k, 0};
    return b;
}

std::vector<Box> group_boxes() {
    std::vector<Box> out;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (const tgruppendaten* r = get_object_kind(p) == kind_group_start ? record_at<tgruppendaten>(p) : nullptr)
            out.push_back({r->min_x, r->min_y, r->max_x, r->max_y});
    return out;
}

// The symbol file of a script, its header that of an empty selection.
std::string symbol_file_of(const std::string& script) {
    ByteWriter out;
    double k = 0;
    for (const char c : script) {
        k += 10;
        switch (c) {
            case 'g': write_group_record(out, GroupRecord{file_box, "G"}); break;
            case 'e': out.u8(tag::group_end); break;
            case 'L': write_line_record(out, tag::line, LineRecord{-k, k, k, 2 * k}); break;
            case 'A': write_arc_record(out, arc_at(k), FileFormat{}); break;
            case 'B': write_bezier_record(out, bezier_at(k), FileFormat{}); break;
            default: ADD_FAILURE() << c;
        }
    }
    std::string file = symbol_bytes_of_selection(100, true);
    file.insert(file.size() - 1, out.bytes);  // before the end record
    return file;
}

// The same objects and groups brought in by an import run, merged.
void import_script(const std::string& script) {
    state.ops.insert_mode = 1;
    ImportRun run("Import");
    run.begin_objects();
    double k = 0;
    for (const char c : script) {
        k += 10;
        const TColor colour = state.attributes.current_colour;
        switch (c) {
            case 'g': run.group_start(file_box, "G"); break;
            case 'e': run.group_end(true); break;
            case 'k': run.group_end(false); break;
            case 'L': run.stamp(add_line_object(test::line_in(colour), -k, k, k, 2 * k)); break;
            case 'A': {
                const ArcRecord a = arc_at(k);
                run.stamp(add_arc_object(test::current_in(colour), a.centre_x, a.centre_y, a.radius_x, a.radius_y,
                                         a.start_angle, a.end_angle, a.rotation));
                break;
            }
            case 'B': {
                const BezierRecord b = bezier_at(k);
                run.stamp(add_bezier_object(test::current_in(colour), b.p[0], b.p[1], b.p[2], b.p[3]));
                break;
            }
            default: ADD_FAILURE() << c;
        }
    }
    EXPECT_EQ(run.finish(false, std::string()), ImportOutcome::read);
}

class ReaderGroupBoxes : public ExchangeTest {};

TEST_F(ReaderGroupBoxes, EqualAGroupBoxUpdate) {
    for (const bool symbol : {true, false}) {
        for (const Case& c : cases) {
            const std::string script = c.script;
            if (symbol && script.find('k') != std::string::npos) continue;  // no such end in a symbol file
            SCOPED_TRACE(std::string(symbol ? "symbol file, " : "import run, ") + c.name);
            test::fresh_drawing();
            const std::string file = symbol ? symbol_file_of(script) : std::string();
            // An object of the drawing before the reading lies in none of its groups.
            begin_undo_step();
            stamp_new_object(add_line_object(test::line_in(0), -500, -500, -400, -400));
            if (symbol)
                EXPECT_EQ(insert_symbol_bytes(file, ".ZKS").status, SymbolReadStatus::ok);
            else
                import_script(script);

            // The ends in the order of the script, then the ones the reader added.
            std::vector<int32_t> ends;
            for (int32_t p = 1; p <= store.object_count; ++p)
                if (get_object_kind(p) == kind_group_end) ends.push_back(p);
            std::vector<bool> kept;
            for (const char t : script)
                if (t == 'e' || t == 'k') kept.push_back(t == 'k');
            kept.resize(ends.size(), false);

            const std::vector<Box> read = group_boxes();
            ASSERT_EQ(read.size(), size_t(std::count(script.begin(), script.end(), 'g')));
            for (size_t i = 0; i < ends.size(); ++i)
                if (!kept[i]) update_group_box(ends[i], unit_view());
            EXPECT_EQ(read, group_boxes());
            for (const Box& b : read) {
                // Boxes measured from members never hold the file's box here.
                const bool is_file_box = b == Box{file_box.min_x, file_box.min_y, file_box.max_x, file_box.max_y};
                EXPECT_EQ(is_file_box, std::string(c.name) == "inner box kept" && &b == &read[1]);
            }
        }
    }
}

}  // namespace
}  // namespace zk
