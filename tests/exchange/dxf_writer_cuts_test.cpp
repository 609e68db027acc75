// Where the DXF export cuts a value, judged by the file's bytes and by a
// reader that knows nothing of the program: an MTEXT's content runs on in
// chunks that each decode on their own, also where a chunk's end would fall
// between the two halves of a character beyond U+FFFF; a layer name holds
// at most 255 bytes of the file, cut between whole characters wherever an
// escape stands, and two names that agree over those bytes stay two layers;
// a coordinate is the shortest text of its four decimals.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>

#include "creator_attributes.h"
#include "dxf_file_values.h"
#include "exchange/dxf_writer.h"
#include "exchange_test_support.h"
#include "ezdxf_support.h"
#include "text_carriers.h"

using namespace zk;
using namespace zk::test;

namespace {

class DxfWriterCuts : public CadReadingTest {};

// 0 to 13 letters before a run of characters beyond U+FFFF (14 bytes each
// in the file): the 250-byte steps of the chunks fall at every byte of a
// character's escapes, one of them between its two halves. Each MTEXT's
// chunks decode one by one into its text, and the import reads it whole.
TEST_F(DxfWriterCuts, AnMtextsChunksDecodeOneByOneWhereverACharacterBeyondTheBmpStands) {
    struct Case {
        std::string what;
        std::string line;
        bool one_line_text;  // a one-line text too long for a TEXT, or a flowing text
    };
    std::vector<Case> cases;
    for (size_t offset = 0; offset <= 13; ++offset) {
        for (bool one_line : {false, true}) {
            cases.push_back({std::to_string(offset) + " letters before, " + (one_line ? "one-line text" : "flowing text"),
                             characters("abcdefghijklm", offset) + characters("😀𝄞🏠", 40) + "z" + characters("🚪", 20),
                             one_line});
        }
    }
    // Where the characters of the pairs stand among others that take 7 bytes.
    cases.push_back({"between Cyrillic", characters("Ж", 34) + "ab" + characters("😀Ж", 30), false});
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    begin_undo_step();
    for (size_t i = 0; i < cases.size(); ++i) {
        const double y = oy + 10 + 10 * double(i);
        if (cases[i].one_line_text) {
            stamp_new_object(add_text_object(test::current_in(0), cases[i].line, "Arial", ox + 10, y, 3.5f, 0, 0,
                                             TextStyleBytes{}));
            continue;
        }
        state.text.text_lines[1] = cases[i].line;
        state.text.text_line_styles[1] = std::string(utf8_character_count(cases[i].line), '0');
        stamp_new_object(add_flowing_text_object(test::current_in(0), "Arial", 1, ox + 10, y, 200, 3.5f, 0, 0, 0, 0, 0,
                                                 0, 100));
    }
    const std::string file = path("paare.dxf");
    ASSERT_TRUE(export_dxf_file(file));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    const auto mtexts = dxf_entities(dxf_pairs(file_bytes(file)), "MTEXT", {3, 1});
    ASSERT_EQ(mtexts.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::vector<DxfPair>& chunks = mtexts[i];
        ASSERT_GE(chunks.size(), 3u);
        std::string whole;
        for (size_t k = 0; k < chunks.size(); ++k) {
            SCOPED_TRACE("chunk " + std::to_string(k + 1) + ": " + chunks[k].value);
            EXPECT_EQ(chunks[k].code, k + 1 < chunks.size() ? 3 : 1);
            EXPECT_LE(chunks[k].value.size(), 250u);
            const std::optional<std::string> decoded = decode_dxf_value(chunks[k].value, true);
            EXPECT_TRUE(decoded.has_value()) << "the chunk does not decode on its own";
            whole += decoded.value_or("?");
        }
        EXPECT_EQ(whole, cases[i].line);
    }
    fresh_drawing();
    ASSERT_TRUE(import(file));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    std::multiset<std::string> back, expected;
    for (int32_t p : added(kind_flowing_text)) {
        const Tfliestextdaten& r = *record_at<Tfliestextdaten>(p);
        std::string t;
        for (int k = 1; k <= r.count; ++k) t += std::string(r.line(k));
        back.insert(t);
    }
    for (const Case& c : cases) expected.insert(c.line);
    EXPECT_EQ(back, expected);
}

// The bytes a character takes in a DXF file's Windows-1252 text: an ASCII
// letter one, a control character or one outside the code page its
// "\U+XXXX" escape, a character beyond U+FFFF the escapes of its two halves.
size_t dxf_bytes_of(std::string_view ch) {
    if (ch.size() == 1) return static_cast<unsigned char>(ch[0]) < 0x20 ? 7 : 1;
    return ch.size() == 4 ? 14 : 7;
}

// The longest lead of whole characters that takes at most max_bytes in the file.
std::string kept_within(const std::string& name, size_t max_bytes) {
    size_t bytes = 0, i = 0;
    while (i < name.size()) {
        const size_t k = utf8_sequence_length(static_cast<unsigned char>(name[i]));
        const size_t b = dxf_bytes_of(std::string_view(name).substr(i, k));
        if (bytes + b > max_bytes) break;
        bytes += b;
        i += k;
    }
    return name.substr(0, i);
}

// A name whose escape (a control character's, a Cyrillic letter's, or a
// pair of them beyond U+FFFF) begins at byte 236 to 252 of the file, so that
// the cut at 255 bytes (251 before a " (2)") falls before, inside and after
// it; and a name of 40 such characters, far shorter in UTF-8 than in the
// file. Its twin agrees with each over its first 255 bytes and more. Each
// name is a layer and its sub-layer, written "layer - sub-layer".
// y runs up in DXF: the sheet's height less the point's y from the sheet's
// top, at the four decimals the drawing's coordinates go out with, not the
// last digits of the subtraction.
TEST_F(DxfWriterCuts, AYCoordinateIsTheSheetsHeightLessItsFourDecimals) {
    state.sheet.sheet_height = 297;
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    begin_undo_step();
    stamp_new_object(add_line_object(test::line_in(0), ox + 10, oy + 2.0411, ox + 20, oy + 2.1464));
    const std::string file = path("hoehe.dxf");
    ASSERT_TRUE(export_dxf_file(file));
    const auto lines = dxf_entities(dxf_pairs(file_bytes(file)), "LINE", {20, 21});
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    EXPECT_EQ(lines[0][0].value, "294.9589");
    EXPECT_EQ(lines[0][1].value, "294.8536");
}

TEST_F(DxfWriterCuts, ALongLayerNameIsCutBetweenCharactersWithinItsBytesAndItsTwinKeepsItsNumber) {
    struct Escaped {
        const char* what;
        const char* character;
    };
    for (const Escaped& e : {Escaped{"line break", "\n"}, Escaped{"tab", "\t"}, Escaped{"Cyrillic", "Ж"},
                             Escaped{"emoji", "😀"}}) {
        SCOPED_TRACE(e.what);
        fresh_drawing();
        take_shown_messages();
        const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
        begin_undo_step();
        struct Named {
            std::string what;
            std::string whole;  // "layer - sub-layer" as the drawing has it
            bool twin;
        };
        std::vector<Named> names;
        uint8_t layer = 2;
        for (size_t at = 236; at <= 253; ++at) {
            // A layer of its own for each place ("EA", "EB", ...), so that
            // the names of two places part in their first bytes; " - " and
            // letters up to the escape, then letters past 300 bytes.
            const std::string head = std::string("E") + char('A' + (at - 236));
            const bool escapes_only = at == 253;
            const std::string sub = escapes_only ? characters(e.character, 40)
                                                 : characters("abcdefghij", at - 5) + e.character + characters("klmnop", 60);
            const std::string what = escapes_only ? std::string("40 escaped characters")
                                                  : "escape at byte " + std::to_string(at);
            for (bool twin : {false, true}) {
                const std::string own = sub + (twin ? "2" : "1");
                state.layers.layer_names[layer] = head;
                state.layers.sub_layer_names[layer][1] = own;
                NewObjectAttributes a = test::current_in(0);
                a.layer = layer;
                a.sub_layer = 1;
                stamp_new_object(add_line_object(a, ox + 10, oy + double(layer), ox + 50, oy + double(layer)));
                names.push_back({what, head + " - " + own, twin});
                ++layer;
            }
        }
        const std::string file = path("ebenen.dxf");
        ASSERT_TRUE(export_dxf_file(file));
        // The export names what it cut (checked elsewhere) and every twin it
        // gave a number, the number in view after the name's start.
        const std::vector<std::string> shown = take_shown_messages();
        ASSERT_EQ(shown.size(), 1u);
        const QStringList told = to_qstring(shown[0]).split(QLatin1Char('\r'));
        const qsizetype heading = told.indexOf(
            "Beim DXF-Export umbenannt, da eine andere Ebene in der DXF-Datei schon so heißt (DXF unterscheidet "
            "Groß- und Kleinbuchstaben nicht):");
        ASSERT_GE(heading, 0);
        EXPECT_EQ(told.size() - heading - 1, 18);
        for (qsizetype k = heading + 1; k < told.size(); ++k) EXPECT_TRUE(told[k].endsWith("... (2)\"")) << from_qstring(told[k]);
        const std::vector<DxfPair> pairs = dxf_pairs(file_bytes(file));
        std::set<std::string> table;  // the layer table's names as the file has them
        std::map<std::string, std::string> decoded_of;
        for (const auto& entry : dxf_entities(pairs, "LAYER", {2})) {
            ASSERT_EQ(entry.size(), 1u);
            const std::string& n = entry[0].value;
            SCOPED_TRACE(n);
            EXPECT_LE(n.size(), 255u) << "bytes of the name in the file";
            const std::optional<std::string> d = decode_dxf_value(n, false);
            EXPECT_TRUE(d.has_value()) << "a cut escape";
            EXPECT_TRUE(table.insert(n).second);
            decoded_of[n] = d.value_or("?");
        }
        // The lines, in the order drawn, name the layers of their names.
        const auto lines = dxf_entities(pairs, "LINE", {8});
        ASSERT_EQ(lines.size(), names.size());
        std::set<std::string> apart;
        for (size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i].what + (names[i].twin ? ", the twin" : ""));
            ASSERT_EQ(lines[i].size(), 1u);
            const std::string& n = lines[i][0].value;
            ASSERT_EQ(table.count(n), 1u) << n;
            const std::string expected = names[i].twin ? kept_within(names[i].whole, 251) + " (2)"
                                                       : kept_within(names[i].whole, 255);
            EXPECT_EQ(decoded_of[n], expected);
            // ezdxf and CAD programs take names of other case for one layer.
            QString key = to_qstring(decoded_of[n]).toCaseFolded();
            EXPECT_TRUE(apart.insert(from_qstring(key)).second) << "two layers in one";
        }
        if (ezdxf_python().empty()) continue;
        // An independent reader (with its decoding of the escapes) finds
        // the same names, each a layer of its own (its recovery adds the
        // layer "Defpoints", which CAD programs keep for dimension points).
        const std::string answer = run_ezdxf_script(
            "import json\n"
            "from ezdxf import recover\n"
            "doc, auditor = recover.readfile(sys.argv[1])\n"
            "whole = lambda t: t.encode('utf-16', 'surrogatepass').decode('utf-16')\n"
            "print(json.dumps([whole(l.dxf.name) for l in doc.layers if l.dxf.name not in ('0', 'Defpoints')]))\n",
            {to_qstring(file)});
        std::set<std::string> read;
        for (const auto& v : QJsonDocument::fromJson(QByteArray::fromStdString(answer)).array())
            EXPECT_TRUE(read.insert(from_qstring(v.toString())).second) << from_qstring(v.toString());
        std::set<std::string> written;
        for (const auto& [n, d] : decoded_of)
            if (d != "0") written.insert(d);
        EXPECT_EQ(read, written) << answer.substr(0, 200);
        EXPECT_EQ(read.size(), names.size());
    }
}

}  // namespace
