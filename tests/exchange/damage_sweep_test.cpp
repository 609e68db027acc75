// A drawing of every kind damaged every way a byte can be, through each
// carrier that holds it: the drawing file (as "Öffnen" reads it), the symbol
// file (as "Laden" reads it) and the clipboard (Ctrl+V on the started
// window). Every single byte of its records is deleted, has a byte put in
// front of it, or is changed; then 2,000 copies each take 2 to 8 damaged
// bytes at random. In no row does an object come in that the file does not
// hold (more of a kind than the drawing has), no single-byte row loses an
// object without a word, and the rows of silent loss are printed for each
// carrier: the symbol file and the clipboard lose silently no more often
// than the drawing file. And the damage of four files as users met it,
// each with its message written out.
//
// The clipboard's rows run the whole paste (the placing, the redraw, the
// command's lists): it takes every fourth byte and 500 copies, the reader
// under it being swept whole through the symbol file. ZK_DAMAGE_ROWS=n
// takes every n-th byte of every carrier (the sanitizer run takes every
// seventh; 1 is every byte), ZK_DAMAGE_COPIES=n as many copies (2,000:
// the whole sweep). To look into a row: ZK_DAMAGE_CARRIER names
// the carriers swept, ZK_DAMAGE_LIST prints every row, ZK_DAMAGE_ROW=name
// reads one row and prints what came in (ZK_DAMAGE_DUMP=prefix writes the
// bytes).

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <limits>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../files/long_text_drawing.h"
#include "../mainwindow/main_window_fixture.h"
#include "exchange/clipboard_commands.h"
#include "exchange/import_run.h"
#include "files/drawing_file_hooks.h"
#include "files/drawing_format.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "mainwindow/document_commands.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "model/settings/message_texts.h"
#include "model/store/fresh_start.h"
#include "platform/clipboard.h"
#include "platform/large_block.h"
#include "symbols/symbol_file.h"
#include "test_paths.h"

namespace zk {
namespace {

using Kinds = std::map<int, int>;

// Live objects from position `first` on, by kind (group starts and ends among them).
Kinds kinds_from(int32_t first) {
    Kinds k;
    for (int32_t p = first; p <= store.object_count; ++p)
        if (is_object_live(p)) ++k[int(get_object_kind(p))];
    return k;
}

int total(const Kinds& k) {
    int n = 0;
    for (const auto& [kind, count] : k)
        n += count;
    return n;
}

// What a carrier brought in of some bytes, and what it said.
struct Read {
    Kinds kinds;
    std::vector<std::string> said;
};

// A row: its damage, and whether one byte was hit.
struct Row {
    std::string name;
    std::string bytes;
    bool single = true;
};

// Every byte of [from, to) deleted, a byte put in front of it, and changed;
// the byte put in and the change vary with the place, so that every value
// comes up.
std::vector<Row> single_byte_rows(const std::string& b, size_t from, size_t to, size_t every) {
    std::vector<Row> rows;
    for (size_t k = from; k < to; k += every) {
        std::string gone = b;
        gone.erase(k, 1);
        rows.push_back({"byte " + std::to_string(k) + " gone", std::move(gone)});
        const char put = char((k * 37 + 11) & 0xFF);
        std::string in = b;
        in.insert(k, 1, put);
        rows.push_back(
            {"byte " + std::to_string(int(uint8_t(put))) + " put in at " + std::to_string(k), std::move(in)});
        std::string changed = b;
        changed[k] = char(uint8_t(changed[k]) ^ uint8_t(1 + (k * 53) % 255));
        rows.push_back({"byte " + std::to_string(k) + " changed", std::move(changed)});
    }
    return rows;
}

// Copies with 2 to 8 bytes hit at random places of [from, to).
std::vector<Row> copies_hit_at_random(const std::string& b, size_t from, size_t to, int copies, unsigned series) {
    std::mt19937 generator(series);
    std::vector<Row> rows;
    for (int c = 0; c < copies; ++c) {
        std::string out = b;
        std::string name = "copy " + std::to_string(c) + ":";
        const int hits = std::uniform_int_distribution<int>(2, 8)(generator);
        for (int h = 0; h < hits; ++h) {
            const size_t end = std::min(to, out.size());
            if (end <= from) break;
            const size_t k = std::uniform_int_distribution<size_t>(from, end - 1)(generator);
            const int how = std::uniform_int_distribution<int>(0, 2)(generator);
            const char v = char(std::uniform_int_distribution<int>(0, 255)(generator));
            if (how == 0) {
                out.erase(k, 1);
                name += " -" + std::to_string(k);
            } else if (how == 1) {
                out.insert(k, 1, v);
                name += " +" + std::to_string(k);
            } else {
                out[k] = v;
                name += " =" + std::to_string(k);
            }
        }
        rows.push_back({std::move(name), std::move(out), false});
    }
    return rows;
}

struct Tally {
    int rows = 0, made_up = 0, silent = 0, silent_single = 0, told_falsely = 0, told_falsely_single = 0;
    std::vector<std::string> made_up_rows, silent_rows, told_falsely_rows;
};

// The objects a message says were left out: the numbers that lead its
// sentences "n Objekt(e) ... nicht ..." (thousands set apart by '.').
int told_lost(const std::vector<std::string>& said) {
    int n = 0;
    for (const std::string& m : said) {
        size_t start = 0;
        while (start <= m.size()) {
            const size_t end = std::min(m.find('\r', start), m.size());
            const std::string sentence = m.substr(start, end - start);
            if (!sentence.empty() && std::isdigit(static_cast<unsigned char>(sentence[0])) &&
                sentence.find(" nicht ") != std::string::npos) {
                std::string digits;
                for (const char c : sentence) {
                    if (c == '.') continue;
                    if (!std::isdigit(static_cast<unsigned char>(c))) break;
                    digits += c;
                }
                n += std::stoi(digits);
            }
            start = end + 1;
        }
    }
    return n;
}

class DamageSweep : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        // The drawing of every kind, its objects selected (the symbol's).
        ASSERT_TRUE(read_drawing_file(std::string(ZK_FIXTURES_DIR) + "/writers/every_kind.zkz"));
        take_shown_messages();
        select_all();
        {
            const OperationFlag no_preview(state.ops.skip_preview_picture);
            int failed = 0;
            drawing = encode_drawing(failed);
            ASSERT_EQ(failed, 0);
        }
        symbol = symbol_bytes_of_selection(100);
        deselect_all();
        every = qEnvironmentVariableIntValue("ZK_DAMAGE_ROWS");
        copies_asked = qEnvironmentVariableIntValue("ZK_DAMAGE_COPIES");
        if (qEnvironmentVariableIsSet("ZK_DAMAGE_DUMP")) {
            for (const auto& [name, bytes] : {std::pair{".zkz", &drawing}, std::pair{".zks", &symbol}}) {
                QFile f(qEnvironmentVariable("ZK_DAMAGE_DUMP") + name);
                if (f.open(QIODevice::WriteOnly)) f.write(bytes->data(), qint64(bytes->size()));
            }
        }
        if (!system_allocations_watched() && every == 0) every = 7;  // the sanitizers: a sample
    }

    // An empty drawing for the next row.
    static void empty_drawing() {
        // What the last row left to be deleted goes, as the event loop would take it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clear_all_objects();
        reset_undo_history();
    }

    // As "Öffnen" reads it (read_native_into_drawing): checked, and read
    // with the sentence of a file it cannot use.
    Read drawing_file(const std::string& bytes) {
        empty_drawing();
        take_shown_messages();
        // The window's progress is no part of the reading: without it a row
        // takes a tenth of the time.
        const DrawingFileHooks window_hooks = std::exchange(drawing_file_hooks, DrawingFileHooks{});
        struct Back {
            const DrawingFileHooks& hooks;
            ~Back() { drawing_file_hooks = hooks; }
        } back{window_hooks};
        Read r;
        const DrawingCheck check = check_drawing_bytes(bytes);
        if (check == DrawingCheck::readable) {
            if (!read_drawing_bytes(bytes) && !state.ops.load_discard_all)
                show_message(system_texts.msg_file_damaged, MessageKind::Error, MessageButtons::Ok);
        } else {
            show_message(check == DrawingCheck::not_a_drawing ? msg_not_a_drawing : system_texts.msg_file_damaged,
                         MessageKind::Error, MessageButtons::Ok);
        }
        r.kinds = kinds_from(1);
        r.said = take_shown_messages();
        return r;
    }
    Read symbol_file(const std::string& bytes) {
        empty_drawing();
        take_shown_messages();
        Read r;
        SymbolReadResult result;
        {
            // As "Laden" reads it: one step of its own.
            EditScope scope(EditKind::new_objects, false);
            result = insert_symbol_bytes(bytes, ".ZKS");
            if (result.objects_created <= 0) scope.abandon();
        }
        r.kinds = kinds_from(1);
        const std::string message = symbol_read_message(result, "teil.zks");
        if (!message.empty()) r.said.push_back(message);
        for (std::string& m : take_shown_messages())
            r.said.push_back(std::move(m));
        return r;
    }
    // Ctrl+V on the window with `bytes` on the clipboard, into the drawing as it stands.
    void press_ctrl_v(const std::string& bytes) {
        auto* data = new QMimeData;
        data->setData(own_clipboard_mime, QByteArray(bytes.data(), qsizetype(bytes.size())));
        set_clipboard_data(data);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), &press);
    }
    Read pasted(const std::string& bytes) {
        empty_drawing();
        take_shown_messages();
        press_ctrl_v(bytes);
        Read r;
        r.kinds = kinds_from(1);
        r.said = take_shown_messages();
        return r;
    }

    // The rows through one carrier, judged against what the undamaged bytes bring in.
    Tally sweep(const char* carrier, const std::function<Read(const std::string&)>& read, const std::string& bytes,
                size_t from, size_t to) {
        const std::string carriers = qEnvironmentVariable("ZK_DAMAGE_CARRIER").toStdString();
        if (!carriers.empty() && carriers.find(carrier) == std::string::npos) return {};
        const Read whole = read(bytes);
        EXPECT_EQ(whole.said, std::vector<std::string>{}) << carrier;
        EXPECT_GE(total(whole.kinds), 30) << carrier;
        Tally t;
        const bool paste = std::string_view(carrier) == "clipboard";
        const int step = every > 0 ? every : paste ? 4 : 1;
        const int copies = copies_asked > 0 ? copies_asked : paste ? 500 : 2000;
        std::vector<Row> rows = single_byte_rows(bytes, from, to, size_t(step));
        for (Row& r : copies_hit_at_random(bytes, from, to, copies, 4711))
            rows.push_back(std::move(r));
        const std::string only = qEnvironmentVariable("ZK_DAMAGE_ROW").toStdString();
        for (const Row& row : rows) {
            if (!only.empty() && row.name != only) continue;
            if (!only.empty() && qEnvironmentVariableIsSet("ZK_DAMAGE_DUMP")) {
                QFile f(qEnvironmentVariable("ZK_DAMAGE_DUMP") + ".row");
                if (f.open(QIODevice::WriteOnly)) f.write(row.bytes.data(), qint64(row.bytes.size()));
            }
            const Read r = read(row.bytes);
            ++t.rows;
            bool more = false;
            for (const auto& [kind, count] : r.kinds) {
                const auto had = whole.kinds.find(kind);
                more = more || count > (had == whole.kinds.end() ? 0 : had->second);
            }
            if (more) {
                ++t.made_up;
                if (t.made_up_rows.size() < 20 || qEnvironmentVariableIsSet("ZK_DAMAGE_LIST"))
                    t.made_up_rows.push_back(row.name);
            }
            if (!only.empty()) {
                std::printf("  %s:\n", carrier);
                for (const auto& [kind, count] : r.kinds)
                    std::printf("  kind %d: %d of %d\n", kind, count, whole.kinds.at(kind));
                for (const std::string& m : r.said)
                    std::printf("  said: %s\n", m.c_str());
            }
            // Told as lost beyond what is lost (a group's start and end are one object to the user).
            if (told_lost(r.said) > total(whole.kinds) - total(r.kinds)) {
                ++t.told_falsely;
                t.told_falsely_single += row.single;
                if (t.told_falsely_rows.size() < 20 || qEnvironmentVariableIsSet("ZK_DAMAGE_LIST"))
                    t.told_falsely_rows.push_back(row.name);
            }
            if (total(r.kinds) < total(whole.kinds) && r.said.empty()) {
                ++t.silent;
                t.silent_single += row.single;
                if (t.silent_rows.size() < 20 || qEnvironmentVariableIsSet("ZK_DAMAGE_LIST"))
                    t.silent_rows.push_back(row.name);
            }
        }
        std::printf("%s: %d rows, %d with an object made up, %d losing silently (%d of one byte), %d telling more "
                    "lost than is (%d of one byte)\n",
                    carrier, t.rows, t.made_up, t.silent, t.silent_single, t.told_falsely, t.told_falsely_single);
        for (const std::string& s : t.silent_rows)
            std::printf("  silent: %s\n", s.c_str());
        for (const std::string& s : t.told_falsely_rows)
            std::printf("  told falsely: %s\n", s.c_str());
        for (const std::string& s : t.made_up_rows)
            std::printf("  made up: %s\n", s.c_str());
        EXPECT_EQ(t.made_up, 0) << carrier;
        EXPECT_EQ(t.silent_single, 0) << carrier;
        return t;
    }

    // The records of a symbol's bytes begin after its preview picture.
    size_t symbol_records_at() const {
        ByteReader in(symbol);
        in.seek(14);
        in.blob();
        return in.pos();
    }

    std::string drawing, symbol;
    int every = 0, copies_asked = 0;  // 0: each carrier's own
    QTemporaryDir folder;
};

TEST_F(DamageSweep, NoCarrierMakesUpAnObjectAndTheSymbolsLoseSilentlyNoMoreThanTheDrawing) {
    // The drawing file from its first byte; the symbol's header and the
    // preview's size, not the picture's pixels.
    const Tally file = sweep(
        "drawing file", [this](const std::string& b) { return drawing_file(b); }, drawing, 0, drawing.size());
    const size_t records = symbol_records_at();
    const auto symbol_rows = [&](const char* carrier, const std::function<Read(const std::string&)>& read) {
        Tally head = sweep(carrier, read, symbol, 0, 14 + 4 + 54);  // the header, the preview's size and its head
        Tally rest = sweep(carrier, read, symbol, records - 1, symbol.size());
        rest.silent += head.silent;
        rest.rows += head.rows;
        return rest;
    };
    const Tally symbol_file_tally = symbol_rows("symbol file", [this](const std::string& b) { return symbol_file(b); });
    const Tally clipboard = symbol_rows("clipboard", [this](const std::string& b) { return pasted(b); });
    if (file.rows == 0) return;  // a carrier looked into alone
    for (const Tally* t : {&symbol_file_tally, &clipboard})
        if (t->rows > 0) {
            EXPECT_LE(double(t->silent) / t->rows, double(file.silent) / file.rows + 1e-9);
        }
}

// The damage of files as users met it, through the carrier that met it:
// nothing made up, what was lost said as the carrier says it.
struct Replay {
    const char* name;
    std::string bytes;
    std::vector<std::string> said;
    int lost = 0;  // objects (group starts and ends among them) that do not come in
};

TEST_F(DamageSweep, TheDamageUsersMetIsToldAndNothingIsMadeUp) {
    // A drawing whose long text, 70,000 letters, keeps its rest in an
    // addition: as a symbol file and on the clipboard.
    empty_drawing();
    begin_undo_step();
    std::string text;
    for (int k = 0; text.size() < 70000; ++k)
        text += char('a' + k % 26);
    stamp_new_object(add_line_object(test::current_in(0), 4800, 4800, 4900, 4800));
    stamp_new_object(add_text_object(test::current_in(0), text, "Arial", 4800, 4900, 3.5f, 0, 0, {}));
    stamp_new_object(add_text_object(test::current_in(0), "Kurz", "Arial", 4800, 4950, 3.5f, 0, 0, {}));
    end_undo_step(store.undo_step_current);
    select_all();
    const std::string long_symbol = symbol_bytes_of_selection(100);
    const size_t addition = long_symbol.find("~0,1,0,");
    ASSERT_NE(addition, std::string::npos);
    ASSERT_GT(long_symbol.find('.', addition), addition + 60000);
    // "." and "k" put into the addition's bytes.
    std::string dot_and_k = long_symbol;
    dot_and_k.insert(addition + 50001, "k");
    dot_and_k.insert(addition + 1000, ".");
    const std::string rest_lost =
        "Der Rest eines langen Textes war beschädigt und wurde nicht eingefügt: Der Text endet, wo sein eigener "
        "Datensatz endet.";
    const std::vector<Replay> symbols = {
        {"the long text's addition, a \".\" and a \"k\" put in",
         dot_and_k,
         {"Aus der Symboldatei wurde nicht alles eingefügt:\rteil.zks\r" + rest_lost}},
    };
    const std::vector<Replay> pasted_rows = {
        {"the long text's addition, a \".\" and a \"k\" put in",
         dot_and_k,
         {"Aus der Zwischenablage wurde nicht alles eingefügt:\r" + rest_lost}},
    };
    const Read long_whole = symbol_file(long_symbol);
    ASSERT_EQ(total(long_whole.kinds), 3);
    const auto judge = [](const Read& whole, const Replay& row, const Read& r) {
        SCOPED_TRACE(row.name);
        for (const auto& [kind, count] : r.kinds) {
            const auto had = whole.kinds.find(kind);
            EXPECT_LE(count, had == whole.kinds.end() ? 0 : had->second) << "kind " << kind << " made up";
        }
        EXPECT_EQ(total(r.kinds), total(whole.kinds) - row.lost);
        EXPECT_EQ(r.said, row.said);
    };
    for (const Replay& row : symbols)
        judge(long_whole, row, symbol_file(row.bytes));
    for (const Replay& row : pasted_rows)
        judge(long_whole, row, pasted(row.bytes));

    // The drawing of every kind, 36 objects, as a symbol file; its first
    // 14 objects as another; and as a drawing file with its preview.
    ASSERT_TRUE(read_drawing_file(std::string(ZK_FIXTURES_DIR) + "/writers/every_kind.zkz"));
    take_shown_messages();
    int failed = 0;
    const std::string file = encode_drawing(failed);
    for (int32_t p = 1; p <= 14; ++p)
        set_object_selected(p, 1);
    const std::string fourteen = symbol_bytes_of_selection(100);
    ASSERT_EQ(file.size(), 97497u);
    ASSERT_EQ(fourteen.size(), 14212u);
    ASSERT_EQ(symbol.size(), 15821u);
    // A picture texture's bytes and the arc after it, in both symbols.
    ASSERT_EQ(symbol.substr(12843, 4), "pHYs");
    ASSERT_EQ(symbol[12937], 'b');
    ASSERT_EQ(fourteen[12937], 'b');
    std::string a_and_6 = symbol;
    a_and_6.insert(12944, "6");
    a_and_6.insert(12843, "A");
    std::string one_gone = fourteen;
    one_gone.erase(12950, 1);
    // The drawing file: the first marker after the preview, before a
    // colour's record; an arc's centre; the outer group's start.
    ASSERT_EQ(file.substr(94818, 4), "{|}C");
    ASSERT_EQ(file[95079], 'b');
    // A colour's record after it: nothing is lost. A line's: the line.
    std::string marker_and_tag = file;
    marker_and_tag[94818] = 'A';
    marker_and_tag[94821] = 'L';
    const size_t object_marker = file.find("{|}O");
    ASSERT_NE(object_marker, std::string::npos);
    std::string marker_and_object = file;
    marker_and_object[object_marker + 1] = '.';
    marker_and_object[object_marker + 3] = 'A';
    std::string centre_gone = file;
    centre_gone.erase(95085, 1);
    const size_t group = file.find("{|}G") + 3;
    ASSERT_NE(group, std::string::npos + 3);
    std::string group_gone = file;
    group_gone.erase(group + 5, 1);
    const Read whole_symbol = symbol_file(symbol), whole_fourteen = symbol_file(fourteen);
    ASSERT_EQ(total(whole_symbol.kinds), 36);
    ASSERT_EQ(total(whole_fourteen.kinds), 14);
    const Read whole_file = drawing_file(file);
    ASSERT_EQ(total(whole_file.kinds), 36);
    const auto lost = [](int n) {
        return n == 1
                   ? std::string("1 beschädigtes Objekt (fehlende oder widersprüchliche Angaben) wurde nicht ")
                   : std::to_string(n) + " beschädigte Objekte (fehlende oder widersprüchliche Angaben) wurden nicht ";
    };
    const std::string symbol_head = "Aus der Symboldatei wurde nicht alles eingefügt:\rteil.zks\r";
    judge(whole_symbol, {"36 objects, an \"A\" and a \"6\" put in", a_and_6, {symbol_head + lost(1) + "eingefügt."}, 1},
          symbol_file(a_and_6));
    judge(whole_fourteen, {"14 objects, one byte gone", one_gone, {symbol_head + lost(1) + "eingefügt."}, 1},
          symbol_file(one_gone));
    judge(whole_file, {"a marker's byte and the colour's tag after it", marker_and_tag, {}, 0},
          drawing_file(marker_and_tag));
    judge(whole_file, {"a marker's byte and the line's tag after it", marker_and_object, {lost(1) + "geladen."}, 1},
          drawing_file(marker_and_object));
    judge(whole_file, {"a byte of an arc's centre gone", centre_gone, {lost(1) + "geladen."}, 1},
          drawing_file(centre_gone));
    // The group's start and end: one object to the user.
    judge(whole_file, {"a byte of the outer group's start gone", group_gone, {lost(1) + "geladen."}, 2},
          drawing_file(group_gone));
}

// 10,000 lines whose coordinate is no number, between two whole ones: each
// carrier leaves them out and tells each of them, as the drawing file
// counts them, with the thousands set apart.
TEST_F(DamageSweep, LinesOfNoNumberAreCountedOneByOneByEveryCarrier) {
    constexpr double mark = 777.125;
    empty_drawing();
    begin_undo_step();
    stamp_new_object(add_line_object(test::current_in(0), 1000, 1000, 1100, 1000));
    for (int k = 0; k < 10'000; ++k)
        stamp_new_object(add_line_object(test::current_in(0), 1000 + mark, 1001 + k * 0.01, 1900, 1001));
    stamp_new_object(add_line_object(test::current_in(0), 1000, 1200, 1100, 1200));
    end_undo_step(store.undo_step_current);
    select_all();
    int failed = 0;
    std::string file;
    {
        const OperationFlag no_preview(state.ops.skip_preview_picture);
        file = encode_drawing(failed);
    }
    std::string lines = symbol_bytes_of_selection(100);
    ASSERT_EQ(failed, 0);
    const auto no_number = [](std::string& bytes, double value) {
        std::string from(8, '\0'), to(8, '\0');
        const double nan = std::numeric_limits<double>::quiet_NaN();
        std::memcpy(from.data(), &value, 8);
        std::memcpy(to.data(), &nan, 8);
        int n = 0;
        for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 8), ++n)
            bytes.replace(at, 8, to);
        return n;
    };
    ASSERT_EQ(no_number(file, 1000 + mark), 10'000);
    ASSERT_EQ(no_number(lines, mark), 10'000);
    const std::string counted = "10.000 Objekte mit ungültigen Zahlenwerten (keine Zahl oder unendlich) wurden nicht ";
    const Read from_file = drawing_file(file);
    EXPECT_EQ(total(from_file.kinds), 2);
    EXPECT_EQ(from_file.said, std::vector{counted + "geladen."});
    const Read from_symbol = symbol_file(lines);
    EXPECT_EQ(total(from_symbol.kinds), 2);
    EXPECT_EQ(from_symbol.said,
              std::vector{"Aus der Symboldatei wurde nicht alles eingefügt:\rteil.zks\r" + counted + "eingefügt."});
    const Read from_clipboard = pasted(lines);
    EXPECT_EQ(total(from_clipboard.kinds), 2);
    EXPECT_EQ(from_clipboard.said,
              std::vector{"Aus der Zwischenablage wurde nicht alles eingefügt:\r" + counted + "eingefügt."});
}

// A damaged line whose last coordinate gave way to a run of megabytes that
// read as records, then whole lines: the mending's first try alone reads
// the run, yet finds the lines after it. Only the damaged line is lost.
TEST_F(DamageSweep, AMegabyteRunAfterADamagedLineLosesOnlyThatLine) {
    constexpr double mark = 777.125;
    empty_drawing();
    begin_undo_step();
    stamp_new_object(add_line_object(test::current_in(0), 1000 + mark, 1010, 1900, 1010));
    for (int k = 0; k < 6; ++k)
        stamp_new_object(add_line_object(test::current_in(0), 1000, 1020 + k * 10, 1100, 1020 + k * 10));
    end_undo_step(store.undo_step_current);
    select_all();
    std::string bytes = symbol_bytes_of_selection(100);
    std::string x(8, '\0');
    std::memcpy(x.data(), &mark, 8);
    const size_t at = bytes.find(x);
    ASSERT_NE(at, std::string::npos);
    std::string run;
    run.reserve(3u << 20);
    while (run.size() < (3u << 20)) run += "1,";
    bytes.replace(at + 3 * 8, 8, run + "\xFF\xFF");
    const std::string lost = "1 beschädigtes Objekt (fehlende oder widersprüchliche Angaben) wurde nicht eingefügt.";
    const Read from_symbol = symbol_file(bytes);
    EXPECT_EQ(total(from_symbol.kinds), 6);
    EXPECT_EQ(from_symbol.said, std::vector{"Aus der Symboldatei wurde nicht alles eingefügt:\rteil.zks\r" + lost});
    const Read from_clipboard = pasted(bytes);
    EXPECT_EQ(total(from_clipboard.kinds), 6);
    EXPECT_EQ(from_clipboard.said, std::vector{"Aus der Zwischenablage wurde nicht alles eingefügt:\r" + lost});
}

// Undo right after a damaged paste takes back what came in and nothing
// else; redo brings it again; the next paste, of whole bytes, says nothing
// of the damage before it.
TEST_F(DamageSweep, UndoAfterADamagedPasteTakesBackWhatCameIn) {
    empty_drawing();
    begin_undo_step();
    stamp_new_object(add_line_object(test::current_in(0), 4800, 4800, 4900, 4800));
    end_undo_step(store.undo_step_current);
    ASSERT_EQ(symbol.substr(12843, 4), "pHYs");
    std::string a_and_6 = symbol;
    a_and_6.insert(12944, "6");
    a_and_6.insert(12843, "A");
    take_shown_messages();

    press_ctrl_v(a_and_6);
    EXPECT_EQ(total(kinds_from(1)), 1 + 35);
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Aus der Zwischenablage wurde nicht alles eingefügt:\r1 beschädigtes Objekt "
                                       "(fehlende oder widersprüchliche Angaben) wurde nicht eingefügt."});
    window->action("Undo1")->trigger();
    EXPECT_EQ(kinds_from(1), (Kinds{{int(kind_line), 1}}));
    window->action("Redo1")->trigger();
    EXPECT_EQ(total(kinds_from(1)), 1 + 35);
    press_ctrl_v(symbol);
    EXPECT_EQ(total(kinds_from(1)), 1 + 35 + 36);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
}

}  // namespace
}  // namespace zk
