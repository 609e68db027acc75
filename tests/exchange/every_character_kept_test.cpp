// Every character kept: texts in many scripts (and a typed escape) in every
// place a drawing holds text, through every format the program writes, come
// back as typed. The files stay in their code page: what it lacks is
// written as "\U+XXXX" escapes, never as "?".

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "creator_attributes.h"
#include "exchange/mba_reader.h"
#include "exchange/mba_writer.h"
#include "exchange/qrx_file.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "text_carriers.h"

using namespace zk;
using namespace zk::test;

namespace {

// One text per script: what Windows-1252 holds, what it lacks in Latin,
// Greek, Cyrillic, CJK, a character beyond the Basic Multilingual Plane,
// and a typed escape that must stay text.
const std::vector<std::string> samples = {
    "Grüße à la Façade, 5 €",   // Latin-1 (all in the code page)
    "Łódź, Dvořák, Şişli",      // Latin Extended
    "Γειά σου κόσμε",           // Greek
    "Стена №5",                 // Cyrillic
    "日本語の図面",              // CJK
    "Plan \xF0\x9F\x98\x80",    // an emoji, beyond U+FFFF
    "\\U+0041 bleibt",          // a typed escape
};

const char* const carrier_names[] = {"text",           "flowing text", "dimension text", "layer name",
                                     "sub-layer name", "font name",    "drawing information"};

class EveryCharacterKept : public TextCarriersTest {};

TEST_F(EveryCharacterKept, EveryScriptInEveryPlaceThroughEveryFormatComesBackAsTyped) {
    struct Format {
        const char* name;
        // Writes the drawing and reads it into a fresh one; the file's bytes.
        std::function<std::string()> round_trip;
        // What the format carries; where it carries a carrier elsewhere
        // (a dimension resolved into its lines and texts), that carrier's
        // samples are looked for there.
        std::vector<Carrier> carried;
        Carrier dimension_in = dimension_text;
        Carrier text_in = text;
        bool text_file = false;  // a file of text lines, where no byte may be "?"
    };
    const Format formats[] = {
        {"native",
         [] {
             int failed = 0;
             return through_native(failed);
         },
         {text, flowing_text, dimension_text, layer_name, sub_layer_name, font_name, drawing_info}},
        {"PLA", through_pla,
         {text, flowing_text, dimension_text, layer_name, sub_layer_name, font_name, drawing_info}},
        // QRX reads a one-line text as a flowing text.
        {"QRX", through_qrx,
         {text, flowing_text, dimension_text, layer_name, font_name},
         dimension_text,
         flowing_text},
        // MBA keeps a one-line text as a flowing text, and a dimension as its
        // lines and texts.
        {"MBA", through_mba,
         {text, flowing_text, dimension_text, layer_name, sub_layer_name, font_name},
         flowing_text,
         flowing_text,
         true},
        // DXF: the layers of the drawing become sub-layers of the import's
        // layer ("layer - sub-layer"); texts and dimension texts come in as
        // flowing texts. A DXF layer name holds no backslash (said).
        {"DXF", [this] { return through_dxf(path("zeichen.dxf")); },
         {text, flowing_text, dimension_text, sub_layer_name},
         flowing_text,
         flowing_text,
         true},
        // The symbol file, which is also what the clipboard carries.
        {"symbol and clipboard", through_symbol_bytes,
         {text, flowing_text, dimension_text, font_name}},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        fresh_drawing();
        make_drawing(samples, OneLineFont::arial);
        const std::string bytes = format.round_trip();
        // A DXF layer name holds no backslash: the export says which names took "_" for it.
        EXPECT_EQ(take_shown_messages(),
                  std::string_view(format.name) != "DXF"
                      ? std::vector<std::string>{}
                      : std::vector<std::string>{"Beim DXF-Export geändert, da DXF-Ebenennamen die Zeichen < > / \\ "
                                                 "\" : ; ? * | = ` nicht enthalten dürfen (an ihrer Stelle steht "
                                                 "\"_\"):\r\"\\U+0041 bleibt - \\U+0041 bleibt\""});
        ASSERT_FALSE(bytes.empty());
        // The file is in the code page, every character it lacks an escape.
        for (const char* escape : {"\\U+0141", "\\U+0393", "\\U+0421", "\\U+65E5", "\\U+D83D\\U+DE00", "\\U+005CU+0041"})
            EXPECT_NE(bytes.find(escape), std::string::npos) << escape;
        if (format.text_file) {
            EXPECT_EQ(bytes.find("?"), std::string::npos) << "no character written as \"?\"";
            EXPECT_EQ(bytes.find("\xD0\xA1"), std::string::npos) << "no UTF-8 in the file";
        }
        const auto f = found<std::set<std::string>>();
        for (Carrier c : format.carried) {
            const Carrier where = c == dimension_text ? format.dimension_in : c == text ? format.text_in : c;
            for (const std::string& s : samples) {
                std::string expected = s;
                if (std::string_view(format.name) == "DXF" && c == sub_layer_name) {
                    if (s.find('\\') != std::string::npos) continue;
                    expected = s + " - " + s;
                }
                if (where == flowing_text && c == flowing_text) {
                    EXPECT_EQ(f.in[where].count("2: " + s), 1u) << carrier_names[c] << ": 2: " << s;
                }
                EXPECT_EQ(f.in[where].count(expected), 1u) << carrier_names[c] << ": " << expected;
            }
        }
    }
}

// The style digits follow the characters, not the bytes of the file: a
// flowing text's bold, italic and underlined characters keep their styles
// around characters the code page lacks, in each format that keeps styles.
TEST_F(EveryCharacterKept, StylesStayWithTheirCharacters) {
    const std::string line = "aЖb😀cß\\U+0041d";
    const std::string styles = "12345671234567";  // one digit per character
    ASSERT_EQ(utf8_character_count(line), styles.size());
    const auto read_back = [&](const std::function<void()>& round_trip) {
        fresh_drawing();
        begin_undo_step();
        state.text.text_lines[1] = line;
        state.text.text_line_styles[1] = styles;
        stamp_new_object(add_flowing_text_object(test::current_in(0), "Arial", 1, 4800, 4900, 80, 3.5f, 0, 0, 0, 0, 0,
                                                 0, 100));
        round_trip();
        const std::vector<int32_t> texts = positions_of(kind_flowing_text);
        EXPECT_EQ(texts.size(), 1u);
        const Tfliestextdaten* r = texts.empty() ? nullptr : record_at<Tfliestextdaten>(texts[0]);
        return r ? std::string(r->line(1)) + " " + std::string(r->style(1)) : std::string();
    };
    EXPECT_EQ(read_back([] {}), line + " " + styles) << "as made";
    EXPECT_EQ(read_back([] {
                  int failed = 0;
                  const std::string bytes = encode_drawing(failed);
                  fresh_drawing();
                  ASSERT_TRUE(read_drawing_bytes(bytes));
              }),
              line + " " + styles)
        << "native";
    EXPECT_EQ(read_back([] {
                  const std::string bytes = encode_qrx();
                  fresh_drawing();
                  ASSERT_EQ(read_qrx_bytes(bytes, ""), ImportOutcome::read);
              }),
              line + " " + styles)
        << "QRX";
    EXPECT_EQ(read_back([] {
                  int failed = 0;
                  const std::string bytes = encode_mba(MbaExportScope::whole_drawing, failed);
                  fresh_drawing();
                  ASSERT_EQ(read_mba_bytes(bytes, ""), ImportOutcome::read);
              }),
              line + " " + styles)
        << "MBA";
}

// A text too long for a field of the file keeps in the field what fits,
// cut between characters (an escape is never cut into text), and the rest
// in an addition: it reads back whole.
TEST_F(EveryCharacterKept, ALongTextKeepsWhatFitsInItsFieldCutBetweenCharactersAndComesBackWhole) {
    std::string cyrillic;
    for (int i = 0; i < 40; ++i) cyrillic += "Ж";  // 280 bytes as escapes, 36 of them fit in 255
    begin_undo_step();
    stamp_new_object(add_text_object(test::current_in(0), "ab" + cyrillic, "Arial", 4800, 4900, 3.5f, 0, 0,
                                     TextStyleBytes{}));
    int failed = 0;
    const std::string bytes = encode_drawing(failed);
    std::string field = "\xFE" "ab";  // 2 + 36 × 7 = 254 bytes
    for (int i = 0; i < 36; ++i) field += "\\U+0416";
    EXPECT_NE(bytes.find(field + "\x05" "Arial"), std::string::npos) << "the field holds 36 whole escapes";
    fresh_drawing();
    ASSERT_TRUE(read_drawing_bytes(bytes));
    const std::vector<int32_t> texts = positions_of(kind_text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(record_at<Ttextdaten>(texts[0])->text, "ab" + cyrillic);
}

}  // namespace

namespace {

// Control characters and a typed escape in every place a drawing holds
// text, through every format: each comes back as it went in, or the
// reading says what it could not keep. A flowing text's line holds no CR
// (the drawing takes it out as the text is made): a one-line text that a
// format brings back as a flowing text loses its CR, and the reading says
// so. A DXF layer name holds no backslash: the export says which names
// took "_" for one. An independent reader finds in the DXF what went in.
TEST_F(EveryCharacterKept, ControlCharactersAndATypedEscapeComeBackFromEveryFormatOrAreSaid) {
    const std::vector<std::string> controls = {
        "CR a\rb",
        "LF a\nb",
        "TAB a\tb",
        "BEL a\x07" "b",
        "\\U+0041 getippt",
        "\\U+0041 als MTEXT ^",  // a caret: the DXF export writes the one-line text as an MTEXT
    };
    const std::string one_cr = "Aus 1 Text wurde das Steuerzeichen CR (Wagenrücklauf) entfernt, das ein Fließtext nicht "
                               "enthalten kann.";
    const std::string layer_names_changed =
        "Beim DXF-Export geändert, da DXF-Ebenennamen die Zeichen < > / \\ \" : ; ? * | = ` nicht enthalten dürfen "
        "(an ihrer Stelle steht \"_\"):\r\"\\U+0041 getippt - \\U+0041 getippt\"\r\"\\U+0041 als MTEXT ^ - \\U+0041 "
        "als MTEXT ^\"";
    struct Format {
        const char* name;
        std::function<std::string()> round_trip;
        // The carriers the format holds, and where a one-line text and a
        // dimension's text come back (as a flowing text's line).
        std::vector<Carrier> carried;
        Carrier text_in = text, dimension_in = dimension_text;
        std::vector<std::string> messages;  // what the way there and back says
    };
    const std::vector<Carrier> all = {text, flowing_text, dimension_text, layer_name, sub_layer_name, font_name,
                                      drawing_info};
    const Format formats[] = {
        {"native",
         [] {
             int failed = 0;
             return through_native(failed);
         },
         all, text, dimension_text, {}},
        {"PLA", through_pla, all, text, dimension_text, {}},
        {"QRX", through_qrx, {text, flowing_text, dimension_text, layer_name, font_name}, flowing_text,
         dimension_text, {one_cr}},
        // MBA and DXF: a dimension as its lines and the number it shows
        // (a text that is no number is the dimension's record only).
        {"MBA", through_mba, {text, flowing_text, layer_name, sub_layer_name, font_name}, flowing_text,
         dimension_text, {one_cr}},
        {"DXF", [this] { return through_dxf(path("steuer.dxf")); }, {text, flowing_text, sub_layer_name},
         flowing_text, dimension_text, {layer_names_changed, one_cr}},
        {"symbol file", [this] { return through_symbol_file(path("steuer.zks")); },
         {text, flowing_text, dimension_text, font_name}, text, dimension_text, {}},
        {"clipboard", through_clipboard, {text, flowing_text, dimension_text, font_name}, text, dimension_text, {}},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const bool dxf = std::string_view(format.name) == "DXF";
        fresh_drawing();
        make_drawing(controls, OneLineFont::the_sample);
        // As the drawing holds them: its flowing texts' lines without the CR.
        const auto made = found<std::multiset<std::string>>();
        format.round_trip();
        EXPECT_EQ(take_shown_messages(), format.messages);
        const auto back = found<std::multiset<std::string>>();
        for (Carrier c : format.carried) {
            const Carrier where = c == text ? format.text_in : c == dimension_text ? format.dimension_in : c;
            for (const std::string& s : controls) {
                SCOPED_TRACE(std::string(carrier_names[c]) + ": " + s);
                std::string expected = s;
                if (dxf && c == sub_layer_name) {
                    expected = s + " - " + s;
                    std::replace(expected.begin(), expected.end(), '\\', '_');  // said
                }
                // what a flowing text's line cannot hold (said)
                if (where == flowing_text) std::erase(expected, '\r');
                EXPECT_GE(made.in[c].count(c == flowing_text ? expected : s), 1u) << "made";
                EXPECT_GE(back.in[where].count(expected), 1u);
                if (c == flowing_text) {
                    EXPECT_EQ(back.in[where].count("2: " + expected), 1u);
                }
            }
        }
        if (!dxf || ezdxf_python().empty()) continue;
        // ezdxf: every TEXT, MTEXT and layer name as it went in (a flowing
        // text's two lines as two paragraphs).
        const auto e = ezdxf_found(path("steuer.dxf"));
        for (const std::string& s : controls) {
            SCOPED_TRACE("ezdxf: " + s);
            std::string line = s;
            std::erase(line, '\r');
            EXPECT_EQ(e.in[text].count(s) + e.in[flowing_text].count(s), 1u) << "the text";
            EXPECT_EQ(e.in[flowing_text].count(line + "\n2: " + line), 1u) << "the flowing text";
            if (s.find('\\') == std::string::npos) {
                EXPECT_EQ(e.in[layer_name].count(s + " - " + s), 1u);
            }
        }
    }
}

}  // namespace
