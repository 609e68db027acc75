// Never lose a drawing: a text longer than its field in a file (255 bytes
// of a short string, where a character outside the code page takes 7 or 14)
// comes back whole from every format the program writes, or the save says
// what it cut. A line break inside a one-line value comes back as it went
// in, and a typed "%%c" stays typed through DXF.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

#include "creator_attributes.h"
#include "exchange/clipboard_commands.h"
#include "exchange/dxf_writer.h"
#include "exchange/mba_reader.h"
#include "exchange/mba_writer.h"
#include "exchange/qrx_file.h"
#include "exchange_test_support.h"
#include "ezdxf_support.h"
#include "files/drawing_format.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "mainwindow/drawing_info_form.h"
#include "model/selection/selection.h"
#include "model/settings/settings.h"
#include "symbols/symbol_file.h"
#include "text_carriers.h"

using namespace zk;
using namespace zk::test;

namespace {

struct Sample {
    const char* name;
    std::string text;
};

// The lengths at and beyond a field of 255 bytes, in scripts of one to
// fourteen bytes per character in the file.
const std::vector<Sample> samples = {
    {"300 Latin letters", characters("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 300)},
    {"40 Cyrillic", characters("Стенаокнодверь", 40)},
    {"100 Cyrillic", characters("Ландшафтныйплан", 100)},
    {"60 CJK", characters("日本語の図面平面図断面詳細", 60)},
    {"30 emoji", characters("😀🏠🚪🪟📐", 30)},
    {"700 mixed", characters("Wand Ж ω 図 😀 {x} \\ ä € 5% ", 700)},
    {"line break", "Zeile 1\nZeile 2"},
};

const char* const carrier_names[] = {"text",           "flowing-text line", "dimension text", "layer name",
                                     "sub-layer name", "font name",         "drawing information"};

// What came back, counted: one place may hold a sample more than once (a
// text and a dimension's text as flowing-text lines, the font of both kinds
// of text).
using Texts = std::multiset<std::string>;

class LongTextsKept : public TextCarriersTest {};

TEST_F(LongTextsKept, EveryStringAtAndBeyondItsFieldComesBackFromEveryFormatOrTheSaveSaysWhatItCut) {
    struct Format {
        const char* name;
        // Writes the drawing and reads it into a fresh one.
        std::function<void()> round_trip;
        // The carriers the format holds; a one-line text and a dimension's
        // text may come back as a flowing text's line.
        std::vector<Carrier> carried;
        Carrier text_in = text;
        Carrier dimension_in = dimension_text;
    };
    std::vector<std::string> sample_texts;
    for (const Sample& sample : samples) sample_texts.push_back(sample.text);
    const std::string dxf_file = path("lang.dxf");
    const Format formats[] = {
        {"native",
         [] {
             int failed = 0;
             through_native(failed);
             EXPECT_EQ(failed, 0);
         },
         {text, flowing_text, dimension_text, layer_name, sub_layer_name, font_name, drawing_info}},
        {"PLA", through_pla, {text, flowing_text, dimension_text, layer_name, sub_layer_name, font_name, drawing_info}},
        // QRX holds no sub-layers and no drawing information.
        {"QRX", through_qrx, {text, flowing_text, dimension_text, layer_name, font_name}, flowing_text},
        // MBA has a line per value: no field to pass. A dimension comes as
        // its lines and the number it shows (a text that is no number is
        // the dimension's record only).
        {"MBA", through_mba, {text, flowing_text, layer_name, sub_layer_name, font_name}, flowing_text},
        // DXF: a layer and its sub-layer as the import's sub-layer "layer -
        // sub-layer"; a dimension as in MBA.
        {"DXF", [&] { through_dxf(dxf_file); }, {text, flowing_text, sub_layer_name}, flowing_text},
        {"symbol file", [&] { through_symbol_file(path("lang.zks")); }, {text, flowing_text, dimension_text, font_name}},
        {"clipboard", [] { through_clipboard(); }, {text, flowing_text, dimension_text, font_name}},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const bool dxf = std::string_view(format.name) == "DXF";
        fresh_drawing();
        make_drawing(sample_texts, OneLineFont::the_sample);
        format.round_trip();
        const std::vector<std::string> messages = take_shown_messages();
        const auto f = found<Texts>();
        std::vector<std::string> cut;  // what the DXF export must name
        for (Carrier c : format.carried) {
            const auto where_of = [&](Carrier k) {
                return k == text ? format.text_in : k == dimension_text ? format.dimension_in : k;
            };
            const Carrier where = where_of(c);
            for (const Sample& sample : samples) {
                SCOPED_TRACE(std::string(carrier_names[c]) + ", " + sample.name);
                const std::string& s = sample.text;
                if (dxf && c == sub_layer_name) {
                    // DXF layer names hold at most 255 bytes: longer ones are
                    // cut between characters, and the export names them.
                    std::string whole = s + " - " + s;
                    if (to_file_text(whole).size() <= 255) {
                        EXPECT_EQ(f.in[where].count(whole), 1u);
                        continue;
                    }
                    cut.push_back(whole);
                    std::replace(whole.begin(), whole.end(), '\\', '_');  // no backslash in a DXF layer name
                    const auto kept = std::find_if(f.in[where].begin(), f.in[where].end(), [&](const std::string& n) {
                        return n.size() > 20 && whole.compare(0, n.size(), n) == 0;
                    });
                    EXPECT_NE(kept, f.in[where].end()) << "the cut name's first part";
                    continue;
                }
                // Texts, flowing texts and dimension texts that land in one
                // place each hold the sample once; both kinds of text name
                // their font after it.
                size_t expected = 1;
                if (c == text || c == flowing_text || c == dimension_text) {
                    expected = 0;
                    for (Carrier k : {text, flowing_text, dimension_text})
                        if (std::find(format.carried.begin(), format.carried.end(), k) != format.carried.end() &&
                            where_of(k) == where)
                            ++expected;
                } else if (c == font_name) {
                    expected = 2;
                }
                EXPECT_EQ(f.in[where].count(s), expected);
                if (c == flowing_text) {
                    EXPECT_EQ(f.in[where].count("2: " + s), 1u);
                }
            }
        }
        if (!dxf) {
            EXPECT_EQ(messages, std::vector<std::string>{});
            continue;
        }
        // The DXF export's message names every name it cut.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind("Beim DXF-Export gekürzt, da DXF-Ebenennamen höchstens 255 Byte fassen:", 0), 0u);
        for (const std::string& whole : cut) {
            size_t shown = 60;
            while ((static_cast<unsigned char>(whole[shown]) & 0xC0) == 0x80) ++shown;
            EXPECT_NE(messages[0].find("\r\"" + whole.substr(0, shown) + "...\""), std::string::npos) << whole;
        }
        // ... and, after them, every name whose backslash went as "_".
        const size_t changed = messages[0].find(
            "\rBeim DXF-Export geändert, da DXF-Ebenennamen die Zeichen < > / \\ \" : ; ? * | = ` nicht enthalten "
            "dürfen (an ihrer Stelle steht \"_\"):");
        ASSERT_NE(changed, std::string::npos);
        for (const Sample& sample : samples) {
            if (sample.text.find('\\') == std::string::npos) continue;
            const std::string whole = sample.text + " - " + sample.text;
            EXPECT_NE(messages[0].find("\r\"" + whole.substr(0, 60), changed), std::string::npos) << sample.name;
        }
        // An independent reader finds the same characters in the file.
        if (ezdxf_python().empty()) continue;
        const auto e = ezdxf_found(dxf_file);
        for (const Sample& sample : samples) {
            SCOPED_TRACE(std::string("ezdxf, ") + sample.name);
            const std::string& s = sample.text;
            const size_t as_text = e.in[text].count(s), as_mtext = e.in[flowing_text].count(s);
            EXPECT_EQ(as_text + as_mtext, 1u) << "the text";
            EXPECT_EQ(e.in[flowing_text].count(s + "\n2: " + s), 1u) << "the flowing text";
            const std::string whole = s + " - " + s;
            if (to_file_text(whole).size() <= 255) {
                EXPECT_EQ(e.in[layer_name].count(whole), 1u);
            }
        }
    }
}

// The values of one group code of every entity of one type in a DXF file
// written by the program, entity by entity.
std::vector<std::vector<std::string>> dxf_values(const std::string& bytes, const std::string& type,
                                                 std::initializer_list<int> codes) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    std::vector<std::vector<std::string>> out;
    bool inside = false;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const int code = std::stoi(lines[i]);
        if (code == 0) {
            inside = lines[i + 1] == type;
            if (inside) out.emplace_back();
            continue;
        }
        if (inside && std::find(codes.begin(), codes.end(), code) != codes.end()) out.back().push_back(lines[i + 1]);
    }
    return out;
}

// An MTEXT's text runs on in chunks of at most 250 bytes; each ends between
// two escapes, so that a reader decoding chunk by chunk gets every character.
TEST_F(LongTextsKept, AnMtextsChunksEndBetweenEscapes) {
    begin_undo_step();
    // Offsets of 1 to 6 bytes before the escapes, so that the 250-byte
    // steps fall inside them; a pair of surrogates, a typed backslash; the
    // MTEXT codes of braces, carets and line breaks ("\{", "\}", "^ ", "\P")
    // at every place of a step.
    const std::vector<std::string> lines = {characters("Ж", 100),
                                            "a" + characters("Жω", 80),
                                            "abc" + characters("😀Ж\\", 90),
                                            characters("ab图", 200),
                                            characters("{^}a", 301),
                                            "b",
                                            "c" + characters("^{}", 250),
                                            "d"};
    for (size_t k = 0; k < lines.size(); ++k) {
        state.text.text_lines[k + 1] = lines[k];
        state.text.text_line_styles[k + 1] = std::string(utf8_character_count(lines[k]), '0');
    }
    stamp_new_object(add_flowing_text_object(test::current_in(0), "Arial", int(lines.size()), 4800, 4900, 200, 3.5f, 0,
                                             0, 0, 0, 0, 0, 100));
    const std::string file = path("stuecke.dxf");
    ASSERT_TRUE(export_dxf_file(file));
    const auto mtexts = dxf_values(file_bytes(file), "MTEXT", {3, 1});
    ASSERT_EQ(mtexts.size(), 1u);
    ASSERT_GT(mtexts[0].size(), 4u);
    std::string whole, decoded_by_chunk;
    for (const std::string& chunk : mtexts[0]) {
        SCOPED_TRACE(chunk);
        EXPECT_LE(chunk.size(), 250u);
        // Every escape in the chunk is whole.
        for (size_t i = chunk.find("\\U+"); i != std::string::npos; i = chunk.find("\\U+", i + 1)) {
            ASSERT_LE(i + 7, chunk.size());
            EXPECT_EQ(chunk.substr(i + 3, 4).find_first_not_of("0123456789ABCDEF"), std::string::npos);
        }
        // No code of two is cut: no lone backslash or caret ends a chunk.
        if (&chunk != &mtexts[0].back()) {
            const size_t text_end = chunk.find_last_not_of('\\');
            EXPECT_EQ((chunk.size() - 1 - (text_end == std::string::npos ? size_t(-1) : text_end)) % 2, 0u);
            EXPECT_NE(chunk.back(), '^');
        }
        whole += chunk;
        decoded_by_chunk += from_file_text(chunk, TextEscapes::doubled_backslashes);
    }
    EXPECT_EQ(decoded_by_chunk, from_file_text(whole, TextEscapes::doubled_backslashes));
    fresh_drawing();
    ASSERT_TRUE(import(file));
    const std::vector<int32_t> texts = added(kind_flowing_text);
    ASSERT_EQ(texts.size(), 1u);
    const Tfliestextdaten& r = *record_at<Tfliestextdaten>(texts[0]);
    ASSERT_EQ(r.count, int(lines.size()));
    for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(std::string(r.line(int(k + 1))), lines[k]);
    if (ezdxf_python().empty()) return;
    std::string joined;
    for (const std::string& l : lines) joined += (joined.empty() ? "" : "\n") + l;
    EXPECT_EQ(ezdxf_found(file).in[flowing_text], Texts{joined});
}

// A line break that came in as an escape (a DXF's TEXT, MTEXT and layer
// name) goes out through DXF and MBA and comes back as it came in.
TEST_F(LongTextsKept, ALineBreakInAOneLineValueGoesOutThroughDxfAndMbaAndComesBack) {
    const std::string dxf = "0\nSECTION\n2\nENTITIES\n"
                            "0\nTEXT\n8\nEins\\U+000AZwei\n10\n10.0\n20\n10.0\n40\n2.5\n1\nA\\U+000AB\n"
                            "0\nMTEXT\n8\nEins\\U+000AZwei\n10\n10.0\n20\n30.0\n40\n2.5\n1\nC\\U+000AD\\PE\n"
                            "0\nENDSEC\n0\nEOF\n";
    const std::string in = path("umbruch.dxf");
    {
        QFile f(to_qstring(in));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dxf.data(), qint64(dxf.size()));
    }
    ASSERT_TRUE(import(in));
    ASSERT_EQ(take_shown_messages(), std::vector<std::string>{});
    const auto texts = [] {
        std::multiset<std::string> out;
        for (int32_t p : positions_of(kind_flowing_text)) {
            const Tfliestextdaten& r = *record_at<Tfliestextdaten>(p);
            std::string t;
            for (int k = 1; k <= r.count; ++k) t += (k > 1 ? "|" : "") + std::string(r.line(k));
            out.insert(t);
        }
        for (int32_t p : positions_of(kind_text)) out.insert(record_at<Ttextdaten>(p)->text);
        return out;
    };
    const auto has_layer = [](const std::string& part) {
        for (int l = 1; l <= layer_count; ++l)
            for (int s = 0; s <= sub_layer_count; ++s) {
                const std::string& n = s == 0 ? state.layers.layer_names[size_t(l)] : state.layers.sub_layer_names[size_t(l)][size_t(s)];
                if (n.find(part) != std::string::npos) return true;
            }
        return false;
    };
    const std::multiset<std::string> came_in = texts();
    ASSERT_EQ(came_in, (std::multiset<std::string>{"A\nB", "C\nD|E"}));
    ASSERT_TRUE(has_layer("Eins\nZwei"));
    // MBA: the text and the names keep their line breaks.
    int failed = 0;
    const std::string mba = encode_mba(MbaExportScope::whole_drawing, failed);
    EXPECT_EQ(failed, 0);
    // DXF: the export succeeds, and the import finds the same.
    const std::string out = path("umbruch-aus.dxf");
    EXPECT_TRUE(export_dxf_file(out));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    fresh_drawing();
    ASSERT_EQ(read_mba_bytes(mba, ""), ImportOutcome::read);
    EXPECT_EQ(texts(), came_in) << "MBA";
    EXPECT_TRUE(has_layer("Eins\nZwei")) << "MBA";
    fresh_drawing();
    ASSERT_TRUE(import(out));
    EXPECT_EQ(texts(), came_in) << "DXF";
    EXPECT_TRUE(has_layer("Eins\nZwei")) << "DXF";
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
}

// "%%c", "%%d", "%%p" typed stay typed through the DXF export: in the
// program's import and in an independent reader; the signs themselves and a
// single "%" stay what they are.
TEST_F(LongTextsKept, ATypedPercentCodeComesBackAsTypedThroughDxf) {
    const std::vector<std::string> typed = {"%%c", "Rohr %%C 50", "%%d und %%p", "100%%", "%%%", "5% Ø ° ±", "a^Jb"};
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    begin_undo_step();
    for (size_t i = 0; i < typed.size(); ++i) {
        stamp_new_object(add_text_object(test::current_in(0), typed[i], "Arial", ox + 10, oy + 10 + 10 * double(i),
                                         3.5f, 0, 0, TextStyleBytes{}));
    }
    state.text.text_lines[1] = "%%c 50";
    state.text.text_line_styles[1] = "000000";
    state.text.text_lines[2] = "%%p 1";
    state.text.text_line_styles[2] = "00000";
    stamp_new_object(add_flowing_text_object(test::current_in(0), "Arial", 2, ox + 150, oy + 10, 80, 3.5f, 0, 0, 0, 0,
                                             0, 0, 100));
    const std::string file = path("prozent.dxf");
    ASSERT_TRUE(export_dxf_file(file));
    fresh_drawing();
    ASSERT_TRUE(import(file));
    std::multiset<std::string> back;
    for (int32_t p : added(kind_flowing_text)) {
        const Tfliestextdaten& r = *record_at<Tfliestextdaten>(p);
        std::string t;
        for (int k = 1; k <= r.count; ++k) t += (k > 1 ? "\n" : "") + std::string(r.line(k));
        back.insert(t);
    }
    for (int32_t p : added(kind_text)) back.insert(record_at<Ttextdaten>(p)->text);
    std::multiset<std::string> expected(typed.begin(), typed.end());
    expected.insert("%%c 50\n%%p 1");
    EXPECT_EQ(back, expected);
    if (ezdxf_python().empty()) return;
    const Found e = ezdxf_found(file);
    std::multiset<std::string> read;
    read.insert(e.in[text].begin(), e.in[text].end());
    read.insert(e.in[flowing_text].begin(), e.in[flowing_text].end());
    EXPECT_EQ(read, expected);
}

// The readers that do not know the addition pass over it: a drawing file's
// reader to its marker, a symbol file's and QRX's byte by byte. They keep
// what the field holds and every object after it. (This program's readers,
// which know the addition whose tag they find changed, say the rest lost.)
TEST_F(LongTextsKept, ReadersThatDoNotKnowTheAdditionKeepTheFieldAndEveryObject) {
    const std::string long_text = characters("Ж", 60);  // 36 characters fit in 255 bytes
    const std::string head = characters("Ж", 36);
    const auto make = [&] {
        fresh_drawing();
        begin_undo_step();
        stamp_new_object(add_text_object(test::current_in(0), long_text, "Arial", 4800, 4900, 3.5f, 0, 0,
                                         TextStyleBytes{}));
        stamp_new_object(test::add_view_line(0, 4800, 4800, 4900, 4800));
        select_all();
    };
    // The addition's tag taken for one the reader does not know.
    const auto unknown = [](std::string bytes, char other) {
        const size_t at = bytes.find("~0,1,0,");
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) bytes[at] = other;
        return bytes;
    };
    const auto text_and_lines = [] {
        std::vector<std::string> t;
        for (int32_t p : positions_of(kind_text)) t.push_back(record_at<Ttextdaten>(p)->text);
        for (int32_t p : positions_of(kind_flowing_text)) t.push_back(std::string(record_at<Tfliestextdaten>(p)->line(1)));
        t.push_back(std::to_string(positions_of(kind_line).size()) + " line");
        return t;
    };
    make();
    int failed = 0;
    const std::string drawing = encode_drawing(failed);
    for (char tag : {'~', '\x01'}) {
        fresh_drawing();
        ASSERT_TRUE(read_drawing_bytes(tag == '~' ? drawing : unknown(drawing, tag)));
        EXPECT_EQ(text_and_lines(), (std::vector<std::string>{tag == '~' ? long_text : head, "1 line"})) << "drawing";
    }
    make();
    const std::string symbol = symbol_bytes_of_selection(100);
    for (char tag : {'~', 'q'}) {
        fresh_drawing();
        begin_undo_step();
        ASSERT_EQ(insert_symbol_bytes(tag == '~' ? symbol : unknown(symbol, tag), ".ZKS").status, SymbolReadStatus::ok);
        EXPECT_EQ(text_and_lines(), (std::vector<std::string>{tag == '~' ? long_text : head, "1 line"})) << "symbol";
    }
    make();
    const std::string qrx = encode_qrx();
    for (char tag : {'~', 'q'}) {
        fresh_drawing();
        ASSERT_EQ(read_qrx_bytes(tag == '~' ? qrx : unknown(qrx, tag), ""), ImportOutcome::read);
        EXPECT_EQ(text_and_lines(), (std::vector<std::string>{tag == '~' ? long_text : head, "1 line"})) << "QRX";
    }
    EXPECT_EQ(take_shown_messages(),
              (std::vector<std::string>{"Der Rest eines langen Textes war beschädigt und wurde nicht geladen: Der "
                                        "Text endet, wo sein eigener Datensatz endet.",
                                        "Der Rest eines langen Textes war beschädigt und wurde nicht importiert: Der "
                                        "Text endet, wo sein eigener Datensatz endet."}));
}

}  // namespace

namespace {

// A line longer than 65,535 bytes comes back from DXF as one line: the
// export's reference width reaches past it, and the import breaks a
// paragraph only where its width ends. Among the characters the widest
// the program sets ("@", "W", "%"), and words a break could fall between.
TEST_F(LongTextsKept, ALineOfMoreThan65535BytesComesBackFromDxfAsOneLine) {
    const std::string one_line = characters("W@% Wand ", 72000);
    const std::string cyrillic = characters("Стена окно ", 12000);  // 7 bytes each in the file, but the blanks
    begin_undo_step();
    stamp_new_object(add_text_object(test::current_in(0), one_line, "Arial", 4800, 4900, 3.5f, 0, 0, TextStyleBytes{}));
    state.text.text_lines[1] = cyrillic;
    state.text.text_line_styles[1] = std::string(utf8_character_count(cyrillic), '0');
    state.text.text_lines[2] = "zwei";
    state.text.text_line_styles[2] = "0000";
    stamp_new_object(add_flowing_text_object(test::current_in(0), "Arial", 2, 4800, 4800, 80, 3.5f, 0, 0, 0, 0, 0, 0,
                                             100));
    const std::string file = path("lang-zeile.dxf");
    through_dxf(file);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    std::multiset<std::vector<std::string>> back;
    for (int32_t p : positions_of(kind_flowing_text)) {
        const Tfliestextdaten& r = *record_at<Tfliestextdaten>(p);
        std::vector<std::string> lines;
        for (int k = 1; k <= r.count; ++k) lines.emplace_back(r.line(k));
        back.insert(lines);
    }
    EXPECT_EQ(back, (std::multiset<std::vector<std::string>>{{one_line}, {cyrillic, "zwei"}}));
    if (ezdxf_python().empty()) return;
    EXPECT_EQ(ezdxf_found(file).in[flowing_text], (Texts{one_line, cyrillic + "\nzwei"}));
}

// What the program makes of a long text it saves and opens again whole: a
// paragraph of an MTEXT with a reference width comes in as one line however
// long (70,000 bytes, and exactly 65,535), a remark typed into the drawing
// information's memo can be as long (70,002 bytes, its line break
// included). Saved, opened, saved and opened again: each time the text is
// as it came in, both files are the same, and nothing is said.
TEST_F(LongTextsKept, ALongLineAndALongRemarkComeBackWholeFromEverySaveAndOpen) {
    const std::string remark = characters("Wand ", 35'000) + "\r\n" + characters("Wand ", 35'000);
    for (const size_t bytes : {size_t(70'000), size_t(65'535)}) {
        const std::string line = characters("Wand ", bytes);
        SCOPED_TRACE(bytes);
        fresh_drawing();
        // Layer 1 shown with its first sub-layer active, as a drawing has it.
        state.layers.layer_visible[1] = 1;
        state.layers.sub_layer_visible[1][1] = 1;
        state.layers.layer_active_sub_layer[1] = 1;
        // An MTEXT of its chunks of 250 bytes, as CAD programs write it, wide
        // enough for the whole paragraph.
        std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n100\nAcDbEntity\n8\n0\n100\nAcDbMText\n"
                          "10\n0\n20\n0\n40\n2.5\n41\n1000000\n71\n1\n";
        for (size_t at = 0; at < line.size(); at += 250)
            dxf += (at + 250 < line.size() ? "3\n" : "1\n") + line.substr(at, 250) + "\n";
        dxf += "0\nENDSEC\n0\nEOF\n";
        const std::string dxf_file = path("lang.dxf");
        {
            QFile f(to_qstring(dxf_file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(dxf.data(), qint64(dxf.size()));
        }
        ASSERT_TRUE(import_cad_file(dxf_file));
        // The remark typed into its memo and taken with OK.
        {
            TProjektdaten form;
            form.show();
            form.findChild<QPlainTextEdit*>("Edit8")->setPlainText(to_qstring(remark).replace("\r\n", "\n"));
            form.findChild<QPushButton*>("Button1")->click();
        }
        const auto as_it_came = [&](const char* when) {
            SCOPED_TRACE(when);
            const std::vector<int32_t> texts = positions_of(kind_flowing_text);
            ASSERT_EQ(texts.size(), 1u);
            const Tfliestextdaten& r = *record_at<Tfliestextdaten>(texts[0]);
            ASSERT_EQ(r.count, 1);
            EXPECT_TRUE(r.line(1) == line) << r.line(1).size() << " bytes";
            EXPECT_TRUE(drawing_info_cell(18, 1) == remark) << drawing_info_cell(18, 1).size() << " bytes";
            EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
        };
        as_it_came("imported and typed");
        const std::string first = path("erste.zkz"), second = path("zweite.zkz");
        ASSERT_TRUE(write_drawing_file(first));
        fresh_drawing();
        ASSERT_TRUE(read_drawing_file(first));
        as_it_came("saved and opened");
        ASSERT_TRUE(write_drawing_file(second));
        EXPECT_TRUE(file_bytes(first) == file_bytes(second));
        fresh_drawing();
        ASSERT_TRUE(read_drawing_file(second));
        as_it_came("saved and opened again");
    }
}

}  // namespace
