// The rest of a long text stands in an addition record before the text's
// own record. Whatever became of that addition (cut at any byte, a byte out
// of its range, a field or target that names no text, two of them, one
// before no text, one of 100 MB), the drawing file and the symbol file
// bring in the rest of the drawing whole, the text with what its own record
// holds, and say what the text lost.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "creator_attributes.h"
#include "file_test_support.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "long_text_drawing.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "model/store/attributes.h"
#include "platform/message.h"
#include "platform/codepage.h"
#include "platform/large_block.h"
#include "symbols/symbol_file.h"

#include <QFile>
#include <QTemporaryDir>

namespace zk {
namespace {

const std::string& head = test::long_text_head;
const std::string& long_text = test::long_text;

const std::string lost_loaded =
    "Der Rest eines langen Textes war beschädigt und wurde nicht geladen: Der Text endet, wo sein eigener "
    "Datensatz endet.";
const std::string lost_inserted =
    "Aus der Symboldatei wurde nicht alles eingefügt:\rx.zks\rDer Rest eines langen Textes war beschädigt und "
    "wurde nicht eingefügt: Der Text endet, wo sein eigener Datensatz endet.";

std::vector<std::string> contents() { return test::contents_from(); }

// A line, the long text, a short one, a line.
void make_drawing() {
    test::fresh_drawing();
    test::make_long_text_objects();
}

// Where the addition stands in a file's bytes: its tag, its '.', and its
// end (after its marker in the drawing file).
struct Place {
    size_t at = 0, dot = 0, end = 0;
};
Place place_of(const std::string& bytes, bool markers) {
    Place p;
    p.at = bytes.find("~0,1,0,");
    p.dot = bytes.find('.', p.at);
    p.end = p.dot + 1 + (markers ? 3 : 0);
    return p;
}

// The halves of `count` bytes 'a' ("61" each) appended, built by doubling.
void append_halves_of_a(std::string& s, size_t count) {
    const size_t start = s.size();
    s.reserve(start + count * 2 + 64);
    s.resize(start + count * 2);
    char* h = s.data() + start;
    std::memcpy(h, "61", 2);
    for (size_t filled = 2; filled < count * 2; filled *= 2)
        std::memcpy(h + filled, h, std::min(filled, count * 2 - filled));
}

struct Case {
    std::string name;
    std::function<std::string(const std::string& bytes, const Place& p)> damage;
    std::string text;  // what the long text comes in as
    int lost = 0;      // rests told lost
};

std::vector<Case> cases(bool markers) {
    const auto replace = [](std::string from, std::string to) {
        return [from, to](const std::string& b, const Place& p) {
            std::string out = b;
            return out.replace(p.at, from.size(), to);
        };
    };
    std::vector<Case> c;
    c.push_back({"whole", [](const std::string& b, const Place&) { return b; }, long_text, 0});
    // Cut at each byte: what stood from there to the addition's end is gone.
    const Place sample = [&] {
        make_drawing();
        int failed = 0;
        return place_of(markers ? encode_drawing(failed) : symbol_bytes_of_selection(100), markers);
    }();
    for (size_t k = 1; k < sample.end - sample.at; ++k) {
        const bool dot_kept = sample.at + k > sample.dot;
        c.push_back({"cut after byte " + std::to_string(k),
                     [k](const std::string& b, const Place& p) {
                         std::string out = b;
                         return out.erase(p.at + k, p.end - p.at - k);
                     },
                     dot_kept ? long_text : head, dot_kept ? 0 : 1});
    }
    // Half its bytes gone from the middle (an odd count of halves is left).
    c.push_back({"half its halves gone",
                 [](const std::string& b, const Place& p) {
                     std::string out = b;
                     const size_t halves = p.dot - (p.at + 7);
                     return out.erase(p.at + 7 + halves / 4, halves / 2 + 1);
                 },
                 head, 1});
    for (const char out_of_range : {'T', 'Z', 'L', '@', '\x7F', '\xFF', '\0', '{'}) {
        c.push_back({std::string("byte ") + std::to_string(int(uint8_t(out_of_range))) + " among its halves",
                     [out_of_range](const std::string& b, const Place& p) {
                         std::string out = b;
                         out[p.at + 7 + 20] = out_of_range;
                         return out;
                     },
                     head, 1});
    }
    c.push_back({"field 3 of a record of two", replace("~0,1,", "~0,3,"), head, 1});
    c.push_back({"field 0", replace("~0,1,", "~0,0,"), head, 1});
    c.push_back({"field of ten digits", replace("~0,1,", "~0,1234567890,"), head, 1});
    c.push_back({"unknown target", replace("~0,1,", "~7,1,"), head, 1});
    c.push_back({"a sub-layer the file does not name", replace("~0,1,0,", "~2,9,9,"), head, 1});
    c.push_back({"two in a row",
                 [](const std::string& b, const Place& p) {
                     std::string out = b;
                     return out.insert(p.at, b.substr(p.at, p.end - p.at));
                 },
                 long_text, 1});
    c.push_back({"two in a row, the first cut before its end",
                 [](const std::string& b, const Place& p) {
                     std::string out = b;
                     return out.insert(p.at, b.substr(p.at, 30));
                 },
                 long_text, 1});
    c.push_back({"one before no record",
                 [](const std::string& b, const Place& p) {
                     std::string out = b;
                     return out.insert(out.size() - 1, b.substr(p.at, p.end - p.at));
                 },
                 long_text, 1});
    c.push_back({"one before a line",
                 [](const std::string& b, const Place& p) {
                     // The last record is a line: its tag, four numbers, its marker in the drawing file.
                     const size_t last_line = b.size() - 1 - (1 + 4 * 8) - (p.end - p.dot - 1);
                     EXPECT_EQ(b[last_line], 'L');
                     std::string out = b;
                     return out.insert(last_line, b.substr(p.at, p.end - p.at));
                 },
                 long_text, 1});
    // Halves of as many bytes 'a': every one of them comes in.
    const auto long_addition = [](size_t bytes, bool with_end) {
        return [=](const std::string& b, const Place& p) {
            std::string out = b.substr(0, p.at + 7);
            append_halves_of_a(out, bytes);
            out.append(b, with_end ? p.dot : p.end, std::string::npos);
            return out;
        };
    };
    c.push_back({"100 MB", long_addition(size_t(50) << 20, true), head + std::string(size_t(50) << 20, 'a'), 0});
    c.push_back({"4 MB without its end", long_addition(size_t(2) << 20, false), head, 1});
    return c;
}

class DamagedAdditions : public ::testing::Test {
protected:
    void SetUp() override {
        test::fresh_drawing();
        take_shown_messages();
    }
};

TEST_F(DamagedAdditions, TheDrawingComesInWholeAndTheLongTextKeepsItsOwnRecordWithTheLossSaid) {
    make_drawing();
    int failed = 0;
    const std::string whole = encode_drawing(failed);
    ASSERT_EQ(failed, 0);
    const Place p = place_of(whole, true);
    ASSERT_NE(p.at, std::string::npos);
    for (const Case& c : cases(true)) {
        SCOPED_TRACE(c.name);
        test::fresh_drawing();
        EXPECT_TRUE(read_drawing_bytes(c.damage(whole, p)));
        EXPECT_EQ(contents(), (std::vector<std::string>{"Linie", c.text, "Kurz", "Linie"}));
        EXPECT_EQ(take_shown_messages(), c.lost ? std::vector{lost_loaded} : std::vector<std::string>{});
    }
}

TEST_F(DamagedAdditions, TheSymbolComesInWholeAndTheLongTextKeepsItsOwnRecordWithTheLossSaid) {
    make_drawing();
    const std::string whole = symbol_bytes_of_selection(100);
    const Place p = place_of(whole, false);
    ASSERT_NE(p.at, std::string::npos);
    for (const Case& c : cases(false)) {
        SCOPED_TRACE(c.name);
        test::fresh_drawing();
        begin_undo_step();
        const SymbolReadResult r = insert_symbol_bytes(c.damage(whole, p), ".ZKS");
        EXPECT_EQ(r.status, SymbolReadStatus::ok);
        EXPECT_EQ(contents(), (std::vector<std::string>{"Linie", c.text, "Kurz", "Linie"}));
        EXPECT_EQ(symbol_read_message(r, "x.zks"), c.lost ? lost_inserted : std::string());
    }
}

// Every addition of 999 and of 1,000 long texts damaged: the count of the
// lost rests is written as German writes it, with its thousands set apart.
TEST_F(DamagedAdditions, ThousandsOfLostRestsAreCountedWithTheirThousandsSetApart) {
    const auto damaged = [](std::string bytes) {
        for (size_t at = bytes.find("~0,1,0,"); at != std::string::npos; at = bytes.find("~0,1,0,", at + 1))
            bytes[at + 7] = 'A';
        return bytes;
    };
    for (const auto& [n, count] : {std::pair{999, "999"}, std::pair{1000, "1.000"}}) {
        SCOPED_TRACE(n);
        test::fresh_drawing();
        begin_undo_step();
        for (int k = 0; k < n; ++k)
            stamp_new_object(add_text_object(test::current_in(0), long_text, "Arial", 4800, 4900, 3.5f, 0, 0, {}));
        end_undo_step(store.undo_step_current);
        select_all();
        int failed = 0;
        const std::string drawing = damaged(encode_drawing(failed));
        const std::string symbol = damaged(symbol_bytes_of_selection(100));
        const std::string lost = std::string("Die Reste von ") + count +
                                 " langen Texten waren beschädigt und wurden nicht %: Die Texte enden, wo ihre "
                                 "eigenen Datensätze enden.";
        const auto with = [&lost](const char* verb) {
            std::string s = lost;
            return s.replace(s.find('%'), 1, verb);
        };
        test::fresh_drawing();
        EXPECT_TRUE(read_drawing_bytes(drawing));
        EXPECT_EQ(contents(), std::vector<std::string>(size_t(n), head));
        EXPECT_EQ(take_shown_messages(), std::vector{with("geladen")});
        test::fresh_drawing();
        begin_undo_step();
        const SymbolReadResult r = insert_symbol_bytes(symbol, ".ZKS");
        EXPECT_EQ(contents(), std::vector<std::string>(size_t(n), head));
        EXPECT_EQ(symbol_read_message(r, "x.zks"),
                  "Aus der Symboldatei wurde nicht alles eingefügt:\rx.zks\r" + with("eingefügt"));
    }
}

// A flowing text's line of 70,000 characters (two styles taking turns, a
// character of two bytes among them) comes back whole, each character with
// its own style: what the writer puts in a file, the reader takes.
TEST_F(DamagedAdditions, ALineOfMoreThan65535CharactersComesBackWholeWithItsStyles) {
    std::string line, styles;
    for (int i = 0; i < 35'000; ++i) {
        line += "aЖ";
        styles += "12";
    }
    const auto make = [&] {
        test::fresh_drawing();
        begin_undo_step();
        state.text.text_lines[1] = line;
        state.text.text_line_styles[1] = styles;
        stamp_new_object(
            add_flowing_text_object(test::current_in(0), "Arial", 1, 4800, 4900, 80, 3.5f, 0, 0, 0, 0, 0, 0, 100));
        end_undo_step(store.undo_step_current);
        select_all();
    };
    const auto line_in = [] {
        const auto* r = record_at<Tfliestextdaten>(store.object_count);
        return r ? std::pair{std::string(r->line(1)), std::string(r->style(1))} : std::pair<std::string, std::string>{};
    };
    make();
    int failed = 0;
    const std::string drawing = encode_drawing(failed);
    ASSERT_EQ(failed, 0);
    test::fresh_drawing();
    EXPECT_TRUE(read_drawing_bytes(drawing));
    EXPECT_EQ(line_in(), (std::pair{line, styles}));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});

    make();
    const std::string symbol = symbol_bytes_of_selection(100);
    test::fresh_drawing();
    begin_undo_step();
    const SymbolReadResult r = insert_symbol_bytes(symbol, ".ZKS");
    EXPECT_EQ(line_in(), (std::pair{line, styles}));
    EXPECT_EQ(symbol_read_message(r, "x.zks"), "");
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// The resident peak of the process from now on (Linux: /proc/self/clear_refs).
class PeakFromNow {
public:
    PeakFromNow() {
        QFile clear("/proc/self/clear_refs");
        reset_ = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    }
    bool usable() const { return reset_; }
    static double mb(const char* field) {
        QFile status("/proc/self/status");
        if (!status.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(field)) return line.mid(int(std::strlen(field))).trimmed().split(' ').front().toDouble() / 1024;
        return 0;
    }

private:
    bool reset_ = false;
};

// Zeroed bytes inside a long text's addition, read from the file through its
// window: the addition's rest is lost and said, the objects around it come
// in, and the mending's search through the addition's bytes reads from the
// windows it has (it took a fresh megabyte for every place it tried).
TEST_F(DamagedAdditions, ZeroedBytesInsideALongTextsAdditionCostWhatTheFileHolds) {
    test::fresh_drawing();
    begin_undo_step();
    const std::string text(100'000, 'a');
    stamp_new_object(add_line_object(test::current_in(0), 4800, 4800, 4900, 4800));
    stamp_new_object(add_text_object(test::current_in(0), text, "Arial", 4800, 4900, 3.5f, 0, 0, {}));
    stamp_new_object(add_text_object(test::current_in(0), "Kurz", "Arial", 4800, 4950, 3.5f, 0, 0, {}));
    end_undo_step(store.undo_step_current);
    select_all();
    int failed = 0;
    std::string bytes = encode_drawing(failed);
    ASSERT_EQ(failed, 0);
    const Place p = place_of(bytes, true);
    ASSERT_GT(p.dot, p.at + 150'000);
    std::fill_n(bytes.begin() + std::ptrdiff_t(p.at + 80'000), 49, '\0');
    QTemporaryDir folder;
    const std::string file = from_qstring(folder.path()) + "/lang.zkz";
    QFile out(to_qstring(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.data(), qint64(bytes.size()));
    out.close();

    test::fresh_drawing();
    const double before = PeakFromNow::mb("VmRSS:");
    const PeakFromNow peak;
    EXPECT_TRUE(read_drawing_file(file));
    const double rise = PeakFromNow::mb("VmHWM:") - before;
    EXPECT_EQ(contents(), (std::vector<std::string>{"Linie", text.substr(0, 255), "Kurz"}));
    EXPECT_EQ(take_shown_messages(), std::vector{lost_loaded});
    if (peak.usable()) {
        // The sanitizers hold freed memory back for a while.
        const double allowed = (system_allocations_watched() ? 64 : 256) + double(bytes.size()) / 1e6;
        EXPECT_LT(rise, allowed);
    }
}

}  // namespace
}  // namespace zk
