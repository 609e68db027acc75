// The reader streams a file through a window: what it reads, what it skips
// after damage and where it stops are the same as from the whole file's
// bytes, wherever the window's edges fall.

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "file_test_support.h"
#include "files/drawing_reader.h"
#include "platform/codepage.h"
#include "platform/message.h"

namespace zk {
namespace {

// Windows of at most `piece` bytes; every earlier window is kept until
// release, then overwritten, so that a view held past its release shows up.
class SmallWindows : public ByteSource {
public:
    SmallWindows(std::string_view data, size_t piece) : data_(data), piece_(piece) {}
    size_t size() const override { return data_.size(); }
    std::string_view window(size_t from, size_t need_end) override {
        ++windows;
        const size_t end = std::min(data_.size(), std::max(need_end, from + piece_));
        held_.push_back(std::make_unique<std::string>(data_.substr(from, end - from)));
        return *held_.back();
    }
    void release() override {
        for (size_t i = 0; i + 1 < held_.size(); ++i) std::fill(held_[i]->begin(), held_[i]->end(), '#');
        if (held_.size() > 1) held_.erase(held_.begin(), held_.end() - 1);
    }
    int windows = 0;

private:
    std::string_view data_;
    size_t piece_;
    std::vector<std::unique_ptr<std::string>> held_;
};

TEST(ByteReaderStream, ReadsTheSameAsFromTheBytesWhateverTheWindow) {
    ByteWriter w;
    w.u8(7);
    w.u32(0xDEADBEEF);
    w.f64(-2.5);
    w.short_string("Größe");
    w.blob(std::string(300, 'b'));
    w.marker();
    w.i16(-3);
    for (const size_t piece : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(64), size_t(4096)}) {
        SCOPED_TRACE(piece);
        SmallWindows source(w.bytes, piece);
        ByteReader in(source);
        EXPECT_EQ(in.size(), w.bytes.size());
        EXPECT_EQ(in.u8(), 7);
        EXPECT_EQ(in.u32(), 0xDEADBEEFu);
        EXPECT_EQ(in.f64(), -2.5);
        EXPECT_EQ(in.short_string(), "Größe");
        const size_t blob_at = in.pos();
        // The picture's bytes stay readable while the marker after it is read.
        const std::string_view blob = in.blob();
        EXPECT_TRUE(in.marker());
        EXPECT_EQ(blob, std::string(300, 'b'));
        EXPECT_EQ(in.i16(), -3);
        EXPECT_TRUE(in.at_end());
        EXPECT_FALSE(in.failed);
        // Back to a place before the window, as the scan after damage goes.
        in.release_views();
        in.seek(blob_at);
        EXPECT_EQ(in.u32(), 300u);
        // A read past the end: zeros, failed, at the end.
        in.seek(w.bytes.size() - 1);
        EXPECT_EQ(in.u32(), 0u);
        EXPECT_TRUE(in.failed);
        EXPECT_TRUE(in.at_end());
    }
}

// A source that cannot deliver what it promised (a file that shrank while
// being read) reads as a file that ends there.
TEST(ByteReaderStream, ASourceThatEndsEarlyFailsTheRead) {
    class Shrunk : public ByteSource {
    public:
        size_t size() const override { return 100; }
        std::string_view window(size_t, size_t) override { return "ab"; }
        void release() override {}
    } source;
    ByteReader in(source);
    EXPECT_EQ(in.u8(), 'a');
    EXPECT_EQ(in.u32(), 0u);
    EXPECT_TRUE(in.failed);
    EXPECT_TRUE(in.at_end());
}

using Line = std::tuple<double, double, double, double>;

class DrawingStream : public ::testing::Test {
protected:
    void SetUp() override {
        test::fresh_drawing();
        take_shown_messages();
    }
    std::string path(const char* name) const { return from_qstring(folder.path()) + "/" + name; }
    std::string write(const char* name, const std::string& bytes) const {
        QFile f(to_qstring(path(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        return path(name);
    }
    static std::vector<Line> lines() {
        std::vector<Line> out;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (const TLineData* l = record_at<TLineData>(p)) out.emplace_back(l->x1, l->y1, l->x2, l->y2);
        return out;
    }
    struct Loaded {
        bool ok = false;
        bool incomplete = false;
        std::vector<Line> lines;
        std::vector<std::string> messages;
    };
    static Loaded from_bytes(const std::string& bytes) {
        test::fresh_drawing();
        Loaded r;
        r.ok = read_drawing_bytes(bytes);
        r.incomplete = drawing_read_was_incomplete();
        r.lines = lines();
        r.messages = take_shown_messages();
        return r;
    }
    static Loaded from_file(const std::string& file) {
        test::fresh_drawing();
        Loaded r;
        r.ok = read_drawing_file(file);
        r.incomplete = drawing_read_was_incomplete();
        r.lines = lines();
        r.messages = take_shown_messages();
        return r;
    }
    QTemporaryDir folder;
};

// Lines up to `until` bytes of records, numbered from `first`.
std::string lines_until(size_t until, double first, size_t already) {
    std::string out;
    for (double k = first; already + out.size() + 36 <= until; ++k) out += test::line_record(k, k + 1, k + 2, k + 3);
    return out;
}

// Damage on the window's edge (a record cut by a bad marker, a tag nobody
// knows), and a file that ends in the middle of a record two windows on:
// the file reads as its bytes do.
TEST_F(DrawingStream, DamageAtTheWindowsEdgeReadsAsFromTheBytes) {
    const size_t window = size_t(1) << 20;
    const std::string head = test::minimal_file("");
    std::string records = lines_until(window - 20, 1, head.size());
    records += test::line_record(-1, -1, -1, -1, false) + "{|X";  // straddles the edge
    records += std::string("\x01\x02\x03", 3) + "{|}";
    records += lines_until(2 * window + 10, 1e6, head.size() + records.size());
    const std::string whole = test::minimal_file(records + "Z");
    const std::string cut = whole.substr(0, head.size() + records.size() - 17);

    for (const std::string* bytes : {&whole, &cut}) {
        const Loaded expected = from_bytes(*bytes);
        const Loaded streamed = from_file(write("s.zkz", *bytes));
        EXPECT_GT(expected.lines.size(), 50000u);
        EXPECT_EQ(streamed.ok, expected.ok);
        EXPECT_EQ(streamed.incomplete, expected.incomplete);
        EXPECT_EQ(streamed.lines, expected.lines);
        EXPECT_EQ(streamed.messages, expected.messages);
    }
    EXPECT_TRUE(from_file(path("s.zkz")).incomplete);  // the cut file, last written
}

TEST_F(DrawingStream, TheFileCheckReadsOnlyTheStart) {
    EXPECT_EQ(check_drawing_file(path("missing.zkz")), std::nullopt);
    EXPECT_EQ(check_drawing_file(write("ok.zkz", test::minimal_file("Z"))), DrawingCheck::readable);
    EXPECT_EQ(check_drawing_file(write("text.zkz", "kein Plan")), DrawingCheck::not_a_drawing);
    const std::string whole = test::minimal_file("Z");
    EXPECT_EQ(check_drawing_file(write("cut.zkz", whole.substr(0, whole.size() - 8))), DrawingCheck::damaged);
}

}  // namespace
}  // namespace zk
