// A long text's rest stands in an addition before the text's own record,
// between a line before it and a short text and a line after it; in the
// drawing file every record ends with the marker "{|}". One byte of what
// separates them hit (gone, zeroed, or set to ".", "/", " ", "{", "~",
// "A"): a marker after the addition or after a plain record, the
// addition's "~" tag or its closing "."; or any byte inside the addition
// set to "." or "A". Every format the program writes this way (drawing
// file, symbol file, clipboard, QRX) reads what came in and says exactly
// what it lost: a damaged marker loses nothing, a damaged addition its
// rest only, and the drawing around them comes in whole.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

#include "../files/long_text_drawing.h"
#include "../mainwindow/main_window_fixture.h"
#include "exchange/clipboard_commands.h"
#include "exchange/qrx_file.h"
#include "exchange_test_support.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "model/edits/edit_scope.h"
#include "platform/clipboard.h"
#include "platform/message.h"
#include "symbols/symbol_file.h"

namespace zk {
namespace {

// A byte hit: gone, or set to another.
struct Damage {
    const char* name;
    std::optional<char> to;
};
const Damage damages[] = {{"gone", std::nullopt}, {"zeroed", '\0'}, {"set to \".\"", '.'}, {"set to \"/\"", '/'},
                          {"set to \" \"", ' '},  {"set to \"{\"", '{'}, {"set to \"~\"", '~'}, {"set to \"A\"", 'A'}};

struct Row {
    std::string name;
    std::string bytes;
    bool rest_kept = false;  // the long text comes in whole; else as its own record holds it, and the loss said
};

// The rows over one format's bytes; `markers` for the drawing file's. The
// bytes inside the addition are hit one in `every`.
std::vector<Row> rows_of(const std::string& b, bool markers, size_t every = 1) {
    const size_t at = b.find("~0,1,0,");
    const size_t dot = b.find('.', at);
    EXPECT_NE(at, std::string::npos);
    std::vector<Row> rows;
    const auto hit = [&](const std::string& where, size_t k, const Damage& d, bool rest_kept) {
        if (d.to && b[k] == *d.to) return;  // no damage
        std::string out = b;
        if (d.to)
            out[k] = *d.to;
        else
            out.erase(k, 1);
        rows.push_back({where + ", " + d.name, std::move(out), rest_kept});
    };
    if (markers) {
        // The short text's record ends with its font's name, then its marker.
        const size_t after_short = b.find("\x04Kurz\x05" "Arial") + 11;
        EXPECT_EQ(b.substr(after_short, 3), "{|}");
        EXPECT_EQ(b.substr(after_short + 3, 9), std::string("C\0\0\xFF\0P\x07S\x03", 9));
        // The line's marker, and the pen's record of the text after it.
        const size_t after_line = b.rfind("{|}", at);
        EXPECT_EQ(b.substr(after_line + 3, at - after_line - 3), "P\x01");
        const std::pair<const char*, size_t> separators[] = {
            {"the marker after the addition", dot + 1},
            {"the marker after the line before it", after_line},
            {"the marker after the short text, before the records of the last line's colour, pen and style",
             after_short},
        };
        for (const auto& [where, m] : separators)
            for (size_t k = 0; k < 3; ++k)
                for (const Damage& d : damages) hit(std::string(where) + " byte " + std::to_string(k), m + k, d, true);
    }
    for (const Damage& d : damages) {
        hit("the addition's \"~\"", at, d, false);
        hit("the addition's \".\"", dot, d, false);
    }
    for (size_t k = at + 1; k < dot; k += every) {
        hit("addition byte " + std::to_string(k - at), k, {"set to \".\"", '.'}, false);
        hit("addition byte " + std::to_string(k - at), k, {"set to \"A\"", 'A'}, false);
    }
    return rows;
}

std::vector<std::string> came_in(bool rest_kept) {
    return {"Linie", rest_kept ? test::long_text : test::long_text_head, "Kurz", "Linie"};
}

class DamagedSeparators : public test::ExchangeTest {
protected:
    static std::string whole(const std::function<std::string()>& write) {
        test::fresh_drawing();
        test::make_long_text_objects();
        return write();
    }
};

TEST_F(DamagedSeparators, TheDrawingFileReadsWhatCameInAndSaysWhatItLost) {
    const std::string bytes = whole([] {
        int failed = 0;
        return encode_drawing(failed);
    });
    const std::vector<std::string> lost = {
        "Der Rest eines langen Textes war beschädigt und wurde nicht geladen: Der Text endet, wo sein eigener "
        "Datensatz endet."};
    for (const Row& row : rows_of(bytes, true)) {
        SCOPED_TRACE(row.name);
        test::fresh_drawing();
        EXPECT_TRUE(read_drawing_bytes(row.bytes));
        EXPECT_EQ(test::contents_from(), came_in(row.rest_kept));
        EXPECT_EQ(take_shown_messages(), row.rest_kept ? std::vector<std::string>{} : lost);
    }
}

TEST_F(DamagedSeparators, TheSymbolFileReadsWhatCameInAndSaysWhatItLost) {
    const std::string bytes = whole([] { return symbol_bytes_of_selection(100); });
    for (const Row& row : rows_of(bytes, false)) {
        SCOPED_TRACE(row.name);
        test::fresh_drawing();
        begin_undo_step();
        const SymbolReadResult r = insert_symbol_bytes(row.bytes, ".ZKS");
        EXPECT_EQ(r.status, SymbolReadStatus::ok);
        EXPECT_EQ(test::contents_from(), came_in(row.rest_kept));
        EXPECT_EQ(symbol_read_message(r, "/Symbole/Fenster.zks"),
                  row.rest_kept ? std::string()
                                : "Aus der Symboldatei wurde nicht alles eingefügt:\r/Symbole/Fenster.zks\r"
                                  "Der Rest eines langen Textes war beschädigt und wurde nicht eingefügt: Der Text "
                                  "endet, wo sein eigener Datensatz endet.");
    }
}

TEST_F(DamagedSeparators, QrxReadsWhatCameInAndSaysWhatItLost) {
    const std::string bytes = whole([] { return encode_qrx(); });
    const std::vector<std::string> lost = {
        "Der Rest eines langen Textes war beschädigt und wurde nicht importiert: Der Text endet, wo sein eigener "
        "Datensatz endet."};
    for (const Row& row : rows_of(bytes, false)) {
        SCOPED_TRACE(row.name);
        test::fresh_drawing();
        EXPECT_EQ(read_qrx_bytes(row.bytes, ""), ImportOutcome::read);
        EXPECT_EQ(test::contents_from(), came_in(row.rest_kept));
        EXPECT_EQ(take_shown_messages(), row.rest_kept ? std::vector<std::string>{} : lost);
    }
}

// A marker damaged where the reading's window over a file ends (a drawing
// of more than a window): the record after it is tried beyond the window,
// and the reading goes on where it was, all lines whole and nothing said.
TEST_F(DamagedSeparators, AMarkerDamagedWhereTheReadWindowEndsLosesNothing) {
    constexpr int lines = 40'000;  // 36 bytes each with its tag and marker: beyond 1 MB
    constexpr size_t window = size_t(1) << 20;
    test::fresh_drawing();
    begin_undo_step();
    for (int k = 0; k < lines; ++k)
        stamp_new_object(add_line_object(test::current_in(0), 4800, 4800 + k * 0.001, 4900, 4800));
    end_undo_step(store.undo_step_current);
    int failed = 0;
    const std::string bytes = encode_drawing(failed);
    ASSERT_GT(bytes.size(), window + 1000);
    QTemporaryDir dir;
    const std::string file = from_qstring(dir.path()) + "/fenster.zkz";
    int rows = 0;
    for (size_t m = bytes.find("{|}", window - 80); m < window + 8; m = bytes.find("{|}", m + 3)) {
        for (size_t k = 0; k < 3; ++k) {
            for (const Damage& d : {Damage{"gone", std::nullopt}, Damage{"set to \"A\"", 'A'}}) {
                std::string damaged = bytes;
                if (d.to)
                    damaged[m + k] = *d.to;
                else
                    damaged.erase(m + k, 1);
                SCOPED_TRACE("marker at " + std::to_string(m) + " byte " + std::to_string(k) + ", " + d.name);
                {
                    QFile f(to_qstring(file));
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                    f.write(damaged.data(), qint64(damaged.size()));
                }
                test::fresh_drawing();
                EXPECT_TRUE(read_drawing_file(file));
                EXPECT_EQ(test::live_objects(), lines);
                EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
                ++rows;
            }
        }
    }
    EXPECT_GE(rows, 12);
}

// The clipboard's own format pasted by Ctrl+V on the started window.
class DamagedSeparatorsPasted : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
    }
};

TEST_F(DamagedSeparatorsPasted, TheClipboardReadsWhatCameInAndSaysWhatItLost) {
    std::string bytes;
    {
        EditScope scope(EditKind::new_objects);
        test::make_long_text_objects();
        bytes = symbol_bytes_of_selection(100);
    }
    const std::vector<std::string> lost = {
        "Aus der Zwischenablage wurde nicht alles eingefügt:\rDer Rest eines langen Textes war beschädigt und wurde "
        "nicht eingefügt: Der Text endet, wo sein eigener Datensatz endet."};
    // The symbol file's rows take every byte; the paste, which shares its
    // reader, a sample of them.
    for (const Row& row : rows_of(bytes, false, 7)) {
        SCOPED_TRACE(row.name);
        const int32_t first = store.object_count + 1;
        auto* data = new QMimeData;
        data->setData(own_clipboard_mime, QByteArray(row.bytes.data(), qsizetype(row.bytes.size())));
        set_clipboard_data(data);
        take_shown_messages();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), &press);
        EXPECT_EQ(test::contents_from(first), came_in(row.rest_kept));
        EXPECT_EQ(take_shown_messages(), row.rest_kept ? std::vector<std::string>{} : lost);
    }
}

}  // namespace
}  // namespace zk
