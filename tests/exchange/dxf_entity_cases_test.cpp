// DXF entities away from the plain case, each from a fixture ezdxf writes
// (tests skip when python3-ezdxf is absent) and compared with fixed values
// or with ezdxf's own reading: MTEXT and attributes carrying an embedded
// object, texts in mirrored blocks, layer names and texts outside the code
// page, ellipses and MTEXT seen from below, the extents of short arcs and
// elliptic arcs, and hatch edges that bow to one side.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "creator_attributes.h"
#include "exchange/cad_import.h"
#include "exchange/dxf_writer.h"
#include "exchange_test_support.h"
#include "ezdxf_support.h"
#include "model/selection/extents.h"

using namespace zk;
using namespace zk::test;

namespace {

class DxfEntityCases : public CadReadingTest {
protected:
    // A flowing text as the file means it (y up): its lines, the top-left
    // corner, its angle (0 <= a < 360), the box width and the height of its lines.
    struct Text {
        std::vector<std::string> lines;
        TPointD top_left;
        double angle = 0, width = 0, line_height = 0;
        // The corner at `down` line heights below the top and `along` box widths along.
        TPointD at(double along, double down) const {
            const double a = angle * M_PI / 180;
            return {top_left.x + along * width * std::cos(a) + down * line_height * std::sin(a),
                    top_left.y + along * width * std::sin(a) - down * line_height * std::cos(a)};
        }
    };
    static Text text_of(int32_t p) {
        Text t;
        double x = 0, y = 0;
        int n = 0;
        EXPECT_TRUE(get_flowing_text_lines(p, x, y, n));
        for (int i = 1; i <= n; ++i) {
            std::string line = state.text.text_lines[size_t(i)];
            if (!line.empty() && line.back() == '\r') line.pop_back();
            t.lines.push_back(line);
        }
        TFlowingTextAttributes a;
        EXPECT_TRUE(get_flowing_text_attributes(p, a));
        t.top_left = {x, -y};
        t.angle = std::fmod(std::fmod(double(a.angle), 360.0) + 360.0, 360.0);
        t.width = a.box_width;
        t.line_height = 1.38 * double(a.height);
        return t;
    }

};

// The box of one object as the extents take it, in the file's frame (y up).
TBox file_box(int32_t p) {
    state.selection.selection_box = TBox{};
    extend_by_object(ViewTransform{}, p, ExtentRule::selection);
    const TBox b = state.selection.selection_box;
    return {b.min_x, -b.max_y, b.max_x, -b.min_y};
}

// ---- embedded objects ---------------------------------------------------------------------

TEST_F(DxfEntityCases, AnEmbeddedObjectEndsTheCodesOfItsMtextOrAttribute) {
    NEED_EZDXF();
    // An MTEXT of two columns and two multi-line attributes, as files of
    // newer CAD programs carry them: the embedded object repeats the codes
    // of the insertion point and the direction with data of its own. The
    // first attribute's own text holds its lines as AutoCAD writes them, the
    // second's only its first line, as ezdxf writes it.
    const std::string file = path("eingebettet.dxf");
    ASSERT_TRUE(write_ezdxf_files(
        {{file,
          "from ezdxf.entities import MText\n"
          "msp.add_mtext_static_columns(['Spalte 1', 'Spalte 2'], 20, 2, 10,\n"
          "    dxfattribs={'insert': (10, 20), 'char_height': 2.5})\n"
          "doc.blocks.new('B').add_line((0, 0), (1, 1))\n"
          "a = msp.add_blockref('B', (0, 0)).add_attrib('TAG', 'x', (0, 0))\n"
          "m = MText.new(dxfattribs={'insert': (-2, 20), 'char_height': 2.5, 'attachment_point': 7})\n"
          "m.text = 'Zeile 1\\\\PZeile 2'\n"
          "a.set_mtext(m)\n"
          "a.dxf.text = 'Zeile 1\\\\PZeile 2'\n"
          "a = msp.add_blockref('B', (0, 0)).add_attrib('TAG', 'x', (0, 0))\n"
          "m = MText.new(dxfattribs={'insert': (40, 30), 'char_height': 2, 'attachment_point': 1})\n"
          "m.text = 'Erste\\\\PZweite\\\\PDritte'\n"
          "a.set_mtext(m)\n"}},
        "R2018"));
    ASSERT_NE(file_bytes(file).find("Embedded Object"), std::string::npos);
    ASSERT_TRUE(import(file));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    const std::vector<int32_t> texts = added(kind_flowing_text);
    ASSERT_EQ(texts.size(), 3u);

    const Text columns = text_of(texts[0]);
    EXPECT_EQ(columns.lines, (std::vector<std::string>{"Spalte 1", "Spalte 2"}));
    EXPECT_NEAR(columns.top_left.x, 10, 1e-6);
    EXPECT_NEAR(columns.top_left.y, 20, 1e-6);
    EXPECT_NEAR(columns.angle, 0, 1e-6);

    // Attached at the bottom left: the two lines stand above the point.
    const Text attribute = text_of(texts[1]);
    EXPECT_EQ(attribute.lines, (std::vector<std::string>{"Zeile 1", "Zeile 2"}));
    EXPECT_NEAR(attribute.angle, 0, 1e-6);
    const TPointD bottom_left = attribute.at(0, 2);
    EXPECT_NEAR(bottom_left.x, -2, 1e-4);
    EXPECT_NEAR(bottom_left.y, 20, 1e-4);
    EXPECT_NEAR(attribute.top_left.y, 20 + 2 * 1.38 * 2.5, 1e-4);

    // Attached at the top left: the lines hang from the point.
    const Text second = text_of(texts[2]);
    EXPECT_EQ(second.lines, (std::vector<std::string>{"Erste", "Zweite", "Dritte"}));
    EXPECT_NEAR(second.top_left.x, 40, 1e-6);
    EXPECT_NEAR(second.top_left.y, 30, 1e-6);
    EXPECT_NEAR(second.angle, 0, 1e-6);
}

// ---- texts in mirrored blocks -------------------------------------------------------------

TEST_F(DxfEntityCases, ATextInAMirroredBlockIsMirroredAndKeptReadable) {
    NEED_EZDXF();
    // A text at 30 degrees at the block's origin, left-aligned on its base
    // line. Mirrored, its up side turns with the mirror while it still
    // reads from left to right: it ends where it began, at the insert.
    struct Case {
        const char* what;
        const char* reference;
        double angle;  // of the text as imported
        bool up_left;  // the text lies up and to the left of the insert
    };
    const Case cases[] = {
        {"mirrored in x", "'xscale': -1", 330, true},
        {"mirrored in y and turned 90 degrees", "'yscale': -1, 'rotation': 90", 240, false},
        {"mirrored in x, turned -45 degrees, scaled 2", "'xscale': -2, 'yscale': 2, 'rotation': -45", 285, false},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const Case& c : cases)
        files.push_back({path("spiegel" + std::to_string(files.size()) + ".dxf"),
                         "b = doc.blocks.new('M')\n"
                         "b.add_text('Spiegel', dxfattribs={'height': 2.5, 'rotation': 30, 'insert': (0, 0)})\n"
                         "msp.add_blockref('M', (100, 50), dxfattribs={" +
                             std::string(c.reference) + "})\n"});
    ASSERT_TRUE(write_ezdxf_files(files));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        fresh_drawing();
        ASSERT_TRUE(import(files[k].first));
        const std::vector<int32_t> texts = added(kind_flowing_text);
        ASSERT_EQ(texts.size(), 1u);
        const Text t = text_of(texts[0]);
        EXPECT_EQ(t.lines, std::vector<std::string>{"Spiegel"});
        EXPECT_NEAR(t.angle, c.angle, 1e-4);
        EXPECT_GT(t.width, 0);
        // the right end of the base line at the insert
        const TPointD end = t.at(1, 1);
        EXPECT_NEAR(end.x, 100, 1e-3);
        EXPECT_NEAR(end.y, 50, 1e-3);
        if (c.up_left) {
            // the base line runs from the insert up and to the left, the text above it
            const TPointD start = t.at(0, 1);
            EXPECT_NEAR(start.x, 100 - t.width * std::cos(M_PI / 6), 1e-3);
            EXPECT_NEAR(start.y, 50 + t.width * std::sin(M_PI / 6), 1e-3);
            const TPointD centre = t.at(0.5, 0.5);
            EXPECT_LT(centre.x, 100);
            EXPECT_GT(centre.y, 50);
        }
    }
}

// ---- names and texts outside the code page ------------------------------------------------

TEST_F(DxfEntityCases, LayerNamesOutsideTheCodePageStayDistinctThroughTheExport) {
    NEED_EZDXF();
    // Sub-layers whose names differ only in characters outside the code
    // page, beyond U+FFFF (escapes of their surrogate pairs) or in case, one
    // line on each; and the user's own "a_b" after "a\b", whose "\" goes as
    // "_", and "a/b" after both.
    const std::vector<std::string> names = {"Стена", "Стены", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81", "Wand", "WAND",
                                            "a\\b", "a_b", "a/b"};
    state.layers.layer_names[1] = "Plan";
    begin_undo_step();
    for (size_t s = 0; s < names.size(); ++s) {
        state.layers.sub_layer_names[1][s + 1] = names[s];
        NewObjectAttributes a = line_in(0);
        a.layer = 1;
        a.sub_layer = uint8_t(s + 1);
        const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
        stamp_new_object(add_line_object(a, ox + 10, oy + 10 + double(s), ox + 50, oy + 10 + double(s)));
    }
    const std::string file = path("ebenen.dxf");
    ASSERT_TRUE(export_dxf_file(file));
    // Every name the file holds otherwise is named: those whose "\" or "/"
    // went as "_", and those given a number, with the name they got.
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Beim DXF-Export geändert, da DXF-Ebenennamen die Zeichen < > / \\ \" : ; ? * "
                                       "| = ` nicht enthalten dürfen (an ihrer Stelle steht \"_\"):\r\"Plan - a\\b\"\r"
                                       "\"Plan - a/b\"\r"
                                       "Beim DXF-Export umbenannt, da eine andere Ebene in der DXF-Datei schon so heißt "
                                       "(DXF unterscheidet Groß- und Kleinbuchstaben nicht):\r"
                                       "\"Plan - WAND\" als \"Plan - WAND (2)\"\r"
                                       "\"Plan - a_b\" als \"Plan - a_b (2)\"\r"
                                       "\"Plan - a/b\" als \"Plan - a_b (3)\""});
    const std::vector<std::string> expected = {"Plan - Стена", "Plan - Стены", "Plan - \xF0\x9F\x98\x80",
                                               "Plan - \xF0\x9F\x98\x81", "Plan - Wand", "Plan - WAND (2)",
                                               "Plan - a_b", "Plan - a_b (2)", "Plan - a_b (3)"};
    // ezdxf's recovering reader decodes the escapes of the older format
    // (one code unit each, a surrogate pair joined as UTF-16); the names are
    // then valid and the file needs no repair.
    std::string want;
    for (const std::string& n : expected) want += QByteArray::fromStdString(n).toHex().toStdString() + "\n";
    EXPECT_EQ(run_ezdxf_script("from ezdxf import recover\n"
                               "doc, auditor = recover.readfile(sys.argv[1])\n"
                               "for e in doc.modelspace():\n"
                               "    n = e.dxf.layer.encode('utf-16-le', 'surrogatepass').decode('utf-16-le')\n"
                               "    print(n.encode('utf-8').hex())\n"
                               "a = doc.audit()\n"
                               "print(len(a.errors), len(a.fixes))\n",
                               {to_qstring(file)}),
              want + "0 0");
    // the import reads them back as sub-layers of their own
    fresh_drawing();
    ASSERT_TRUE(import(file));
    std::vector<std::string> got;
    for (int32_t p : added(kind_line))
        got.push_back(state.layers.sub_layer_names[get_object_layer(p)][get_object_sub_layer(p)]);
    EXPECT_EQ(got, expected);
}

// A layer name longer than DXF readers take is cut between characters; a
// control character in it goes as its escape, which the cut never splits.
TEST_F(DxfEntityCases, ALongLayerNameIsCutBeforeAnEscapeThatNoLongerFits) {
    // "P - " and 246 letters fill 250 of the 255 bytes; the tab's escape
    // takes 7.
    state.layers.layer_names[1] = "P";
    state.layers.sub_layer_names[1][1] = std::string(246, 'a') + "\t" + std::string(20, 'b');
    begin_undo_step();
    NewObjectAttributes a = line_in(0);
    a.layer = 1;
    a.sub_layer = 1;
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    stamp_new_object(add_line_object(a, ox + 10, oy + 10, ox + 50, oy + 10));
    const std::string file = path("lang.dxf");
    ASSERT_TRUE(export_dxf_file(file));
    const std::vector<std::string> shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Beim DXF-Export gekürzt, da DXF-Ebenennamen höchstens 255 Byte fassen:", 0), 0u);
    fresh_drawing();
    ASSERT_TRUE(import(file));
    const std::vector<int32_t> lines = added(kind_line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(state.layers.sub_layer_names[get_object_layer(lines[0])][get_object_sub_layer(lines[0])],
              "P - " + std::string(246, 'a'));
}

TEST_F(DxfEntityCases, UnicodeEscapesInLayerNamesOfAnOlderFileAreDecoded) {
    NEED_EZDXF();
    const std::string file = path("alt.dxf");
    ASSERT_TRUE(write_ezdxf_files({{file,
                                    "doc.layers.add('Стена')\n"
                                    "doc.layers.add('Öffnung')\n"
                                    "msp.add_line((0, 0), (10, 0), dxfattribs={'layer': 'Стена'})\n"
                                    "msp.add_line((0, 5), (10, 5), dxfattribs={'layer': 'Öffnung'})\n"
                                    "msp.add_line((0, 9), (10, 9), dxfattribs={'layer': 'Стена'})\n"}}));
    ASSERT_NE(file_bytes(file).find("\\U+0421"), std::string::npos) << "an escape in the file";
    ASSERT_TRUE(import(file));
    std::vector<std::string> got;
    for (int32_t p : added(kind_line))
        got.push_back(state.layers.sub_layer_names[get_object_layer(p)][get_object_sub_layer(p)]);
    EXPECT_EQ(got, (std::vector<std::string>{"Стена", "Öffnung", "Стена"}));
}

TEST_F(DxfEntityCases, LayersNamedWithEscapesKeepTheirTableAttributes) {
    NEED_EZDXF();
    // An R12 file writes the names outside its code page as escapes, in the
    // layer table and on the entities alike: each line, by layer in colour and
    // line type, takes its layer's row. Beside them a layer of a plain name.
    const std::string file = path("r12.dxf");
    ASSERT_TRUE(write_ezdxf_files({{file,
                                    "doc.layers.add('Стена', color=1, linetype='DASHED')\n"
                                    "doc.layers.add('Wand', color=3, linetype='DOT')\n"
                                    "doc.layers.add('Дверь', color=5, linetype='DASHDOT')\n"
                                    "msp.add_line((0, 0), (10, 0), dxfattribs={'layer': 'Стена'})\n"
                                    "msp.add_line((0, 5), (10, 5), dxfattribs={'layer': 'Wand'})\n"
                                    "msp.add_line((0, 9), (10, 9), dxfattribs={'layer': 'Дверь'})\n"}},
                                  "R12"));
    const std::string bytes = file_bytes(file);
    ASSERT_NE(bytes.find("AC1009"), std::string::npos) << "an R12 file";
    ASSERT_NE(bytes.find("\\U+0421"), std::string::npos) << "an escape in the file";
    ASSERT_TRUE(import(file));
    std::vector<std::string> got;
    for (int32_t p : added(kind_line)) {
        TColor colour = 0;
        ASSERT_TRUE(get_object_colour(p, colour));
        got.push_back(state.layers.sub_layer_names[get_object_layer(p)][get_object_sub_layer(p)] + " " +
                      std::to_string(colour) + " s" + std::to_string(get_object_line_style(p)));
    }
    // red dashed, green dotted, blue dash-dotted
    EXPECT_EQ(got, (std::vector<std::string>{"Стена " + std::to_string(rgb(255, 0, 0)) + " s2",
                                             "Wand " + std::to_string(rgb(0, 255, 0)) + " s4",
                                             "Дверь " + std::to_string(rgb(0, 0, 255)) + " s6"}));
}

TEST_F(DxfEntityCases, ATypedUnicodeEscapeInATextSurvivesTheExport) {
    NEED_EZDXF();
    // One line (a TEXT) and two lines (an MTEXT), each with an escape typed as text.
    const std::string one = "Code \\U+0041 und \\u+00e4 \\ Ende";
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    begin_undo_step();
    stamp_new_object(add_text_object(test::current_in(0), one, "Arial", ox + 10, oy + 20, 3.5f, 0, 0, TextStyleBytes{}));
    state.text.text_lines[1] = "Zeile \\U+0042\r";
    state.text.text_line_styles[1] = std::string(14, '0');
    state.text.text_lines[2] = "Ж";
    state.text.text_line_styles[2] = "0";
    stamp_new_object(
        add_flowing_text_object(test::current_in(0), "Arial", 2, ox + 10, oy + 40, 60, 3.5f, 0, 0, 0, 0, 0, 0, 100));
    const std::string file = path("escape.dxf");
    ASSERT_TRUE(export_dxf_file(file));
    // ezdxf's recovering reader, which decodes the escapes, reads the text as typed
    EXPECT_EQ(run_ezdxf_script("from ezdxf import recover\n"
                               "doc, auditor = recover.readfile(sys.argv[1])\n"
                               "for e in doc.modelspace().query('TEXT'): print(e.dxf.text)\n",
                               {to_qstring(file)}),
              one);
    fresh_drawing();
    ASSERT_TRUE(import(file));
    std::vector<std::string> lines;
    for (int32_t p : added(kind_flowing_text))
        for (const std::string& l : text_of(p).lines) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{one, "Zeile \\U+0042", "Ж"}));
}

// ---- seen from below -----------------------------------------------------------------------

TEST_F(DxfEntityCases, AnEllipseAndAnMtextWithADownwardExtrusionLieWhereTheFileMeansThem) {
    NEED_EZDXF();
    // Seen from below the parameters of an ellipse run clockwise: the arc
    // from parameter 0 to 1.5 of the ellipse round (20, 10) with the major
    // axis (8, 0) and ratio 0.5 lies below its centre. The MTEXT's
    // direction turns over with its plane: it runs to the left of its
    // insertion point, kept readable.
    const std::string file = path("unten.dxf");
    ASSERT_TRUE(write_ezdxf_files(
        {{file,
          "msp.add_ellipse((20, 10), major_axis=(8, 0), ratio=0.5, start_param=0, end_param=1.5,\n"
          "    dxfattribs={'extrusion': (0, 0, -1)})\n"
          "msp.add_ellipse((60, 10), major_axis=(0, 6), ratio=0.5, start_param=0.5, end_param=2,\n"
          "    dxfattribs={'extrusion': (0, 0, -1)})\n"
          "msp.add_mtext('Unten', dxfattribs={'insert': (10, 20), 'char_height': 2.5, 'rotation': 0,\n"
          "    'extrusion': (0, 0, -1), 'attachment_point': 1})\n"}}));
    // ezdxf's boxes of the two ellipses
    std::istringstream boxes(run_ezdxf_script("import math\n"
                                              "doc = ezdxf.readfile(sys.argv[1])\n"
                                              "for e in doc.modelspace().query('ELLIPSE'):\n"
                                              "    s, t = e.dxf.start_param, e.dxf.end_param\n"
                                              "    p = list(e.vertices([s + (t - s) * k / 20000 for k in range(20001)]))\n"
                                              "    print(min(v.x for v in p), min(v.y for v in p), max(v.x for v in p), "
                                              "max(v.y for v in p))\n",
                                              {to_qstring(file)}));
    ASSERT_TRUE(import(file));
    const std::vector<int32_t> arcs = added(kind_arc);
    ASSERT_EQ(arcs.size(), 2u);
    // The first by its fixed values: x 20 + 8 cos 1.5 .. 28, y 10 - 4 sin 1.5 .. 10.
    const TBox first = file_box(arcs[0]);
    EXPECT_NEAR(first.min_x, 20 + 8 * std::cos(1.5), 1e-3);
    EXPECT_NEAR(first.max_x, 28, 1e-3);
    EXPECT_NEAR(first.min_y, 10 - 4 * std::sin(1.5), 1e-3);
    EXPECT_NEAR(first.max_y, 10, 1e-3);
    for (int32_t p : arcs) {
        TBox want;
        boxes >> want.min_x >> want.min_y >> want.max_x >> want.max_y;
        ASSERT_TRUE(boxes) << "ezdxf's box";
        const TBox got = file_box(p);
        EXPECT_NEAR(got.min_x, want.min_x, 1e-3);
        EXPECT_NEAR(got.min_y, want.min_y, 1e-3);
        EXPECT_NEAR(got.max_x, want.max_x, 1e-3);
        EXPECT_NEAR(got.max_y, want.max_y, 1e-3);
    }
    const std::vector<int32_t> texts = added(kind_flowing_text);
    ASSERT_EQ(texts.size(), 1u);
    const Text t = text_of(texts[0]);
    EXPECT_NEAR(t.angle, 0, 1e-6);
    EXPECT_GT(t.width, 0);
    // the top right corner at the insertion point
    EXPECT_NEAR(t.at(1, 0).x, 10, 1e-4);
    EXPECT_NEAR(t.at(1, 0).y, 20, 1e-4);
}

// ---- extents of short arcs -----------------------------------------------------------------

TEST_F(DxfEntityCases, ExtentsOfShortArcsAndEllipticArcsMatchAnIndependentReader) {
    NEED_EZDXF();
    // Arcs of radius 20 and elliptic arcs (major axis 12 turned 35 degrees,
    // ratio 0.4) of 0.1 to 5 degrees, some across the point where they
    // reach furthest, in the model, in a turned block and in a mirrored one.
    const std::string file = path("kurz.dxf");
    ASSERT_TRUE(write_ezdxf_files(
        {{file,
          "import math\n"
          "def add(layout):\n"
          "    for i, start in enumerate([17, 89.95, 178.2, 357.5, 125]):\n"
          "        for j, span in enumerate([0.1, 0.4, 1, 5]):\n"
          "            x, y = 50 * j, 60 * i\n"
          "            layout.add_arc((x, y), 20, start, start + span)\n"
          "            layout.add_ellipse((x, y + 30), major_axis=(12 * math.cos(0.61), 12 * math.sin(0.61)),\n"
          "                ratio=0.4, start_param=math.radians(start), end_param=math.radians(start + span))\n"
          "add(msp)\n"
          "add(doc.blocks.new('K'))\n"
          "msp.add_blockref('K', (300, 100), dxfattribs={'rotation': 40})\n"
          "msp.add_blockref('K', (300, 500), dxfattribs={'xscale': -1, 'rotation': 25})\n"
          "msp.add_blockref('K', (700, 100), dxfattribs={'yscale': -1.5, 'xscale': 1.5, 'rotation': -70})\n"}}));
    // ezdxf's boxes, from 20,001 points of each arc, in the order the import takes them
    std::istringstream boxes(run_ezdxf_script(
        "import math\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "def box(e):\n"
        "    if e.dxftype() == 'ARC':\n"
        "        s, t = e.dxf.start_angle, e.dxf.end_angle\n"
        "        if t < s: t += 360\n"
        "    else:\n"
        "        s, t = e.dxf.start_param, e.dxf.end_param\n"
        "        if t < s: t += 2 * math.pi\n"
        "    p = list(e.vertices([s + (t - s) * k / 20000 for k in range(20001)]))\n"
        "    print(repr(min(v.x for v in p)), repr(min(v.y for v in p)), repr(max(v.x for v in p)), "
        "repr(max(v.y for v in p)))\n"
        "for e in doc.modelspace():\n"
        "    for v in (e.virtual_entities() if e.dxftype() == 'INSERT' else [e]): box(v)\n",
        {to_qstring(file)}));
    ASSERT_TRUE(import(file));
    const std::vector<int32_t> arcs = added(kind_arc);
    ASSERT_EQ(arcs.size(), 160u);
    int checked = 0;
    for (int32_t p : arcs) {
        SCOPED_TRACE(p);
        TBox want;
        boxes >> want.min_x >> want.min_y >> want.max_x >> want.max_y;
        ASSERT_TRUE(boxes) << "ezdxf's box";
        const TBox got = file_box(p);
        // each edge within 1 % of the box's larger side
        const double size = std::max(want.max_x - want.min_x, want.max_y - want.min_y);
        ASSERT_GT(size, 0);
        EXPECT_NEAR(got.min_x, want.min_x, 0.01 * size);
        EXPECT_NEAR(got.min_y, want.min_y, 0.01 * size);
        EXPECT_NEAR(got.max_x, want.max_x, 0.01 * size);
        EXPECT_NEAR(got.max_y, want.max_y, 0.01 * size);
        ++checked;
    }
    EXPECT_EQ(checked, 160);
    // nothing left over on ezdxf's side
    std::string rest;
    EXPECT_FALSE(boxes >> rest) << rest;
}

// ---- hatch edges bowing to one side -------------------------------------------------------

TEST_F(DxfEntityCases, HatchEdgesBowToTheSideAnIndependentReaderDraws) {
    NEED_EZDXF();
    // Each hatch has one boundary; ezdxf's path of it gives the area and the
    // box the imported outline must have.
    struct Case {
        const char* what;
        const char* path;
    };
    const Case cases[] = {
        {"a quarter-circle bulge bowing out",
         "h.paths.add_polyline_path([(0, 0, 0), (10, 0, math.tan(math.pi / 8)), (10, 10, 0), (0, 10, 0)], is_closed=True)"},
        {"a quarter-circle bulge bowing in",
         "h.paths.add_polyline_path([(0, 0, 0), (10, 0, -math.tan(math.pi / 8)), (10, 10, 0), (0, 10, 0)], "
         "is_closed=True)"},
        {"a small bulge on the closing segment",
         "h.paths.add_polyline_path([(0, 0, 0), (12, 0, 0), (12, 6, 0), (0, 6, 0.2)], is_closed=True)"},
        {"a three-quarter-circle bulge",
         "h.paths.add_polyline_path([(0, 0, math.tan(3 * math.pi / 8)), (10, 0, 0), (5, 4, 0)], is_closed=True)"},
        {"a clockwise arc edge whose start angle lies above its end",
         "p = h.paths.add_edge_path()\n"
         "p.add_arc((0, 0), 10, 300, 30, ccw=False)\n"
         "p.add_line((5, -10 * math.sin(math.pi / 3)), (10 * math.cos(math.pi / 6), 5))"},
        {"a clockwise arc edge whose start angle lies below its end",
         "p = h.paths.add_edge_path()\n"
         "p.add_arc((3, 4), 10, 30, 160, ccw=False)\n"
         "p.add_line((3 + 10 * math.cos(math.radians(30)), 4 + 5), (3 + 10 * math.cos(math.radians(160)), "
         "4 + 10 * math.sin(math.radians(160))))"},
        {"a counter-clockwise arc edge whose start angle lies above its end",
         "p = h.paths.add_edge_path()\n"
         "p.add_arc((0, 0), 10, 300, 30, ccw=True)\n"
         "p.add_line((10 * math.cos(math.pi / 6), 5), (5, -10 * math.sin(math.pi / 3)))"},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const Case& c : cases)
        files.push_back({path("bogen" + std::to_string(files.size()) + ".dxf"),
                         std::string("import math\nh = msp.add_hatch(color=1)\nh.set_solid_fill()\n") + c.path});
    ASSERT_TRUE(write_ezdxf_files(files));
    QStringList paths;
    for (const auto& f : files) paths << to_qstring(f.first);
    // ezdxf's area and box of each boundary, flattened to 0.0001
    std::istringstream answers(run_ezdxf_script("from ezdxf import path\n"
                                                "for name in sys.argv[1:]:\n"
                                                "    h = ezdxf.readfile(name).modelspace().query('HATCH')[0]\n"
                                                "    (p,) = path.from_hatch(h)\n"
                                                "    v = list(p.flattening(0.0001))\n"
                                                "    a = sum(v[i].x * v[i - 1].y - v[i - 1].x * v[i].y "
                                                "for i in range(len(v))) / 2\n"
                                                "    print(abs(a), min(q.x for q in v), min(q.y for q in v), "
                                                "max(q.x for q in v), max(q.y for q in v))\n",
                                                paths));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        double area = 0;
        TBox want;
        answers >> area >> want.min_x >> want.min_y >> want.max_x >> want.max_y;
        ASSERT_TRUE(answers) << "ezdxf's answer";
        fresh_drawing();
        ASSERT_TRUE(import(files[k].first));
        const std::vector<int32_t> polygons = added(kind_polygon);
        ASSERT_EQ(polygons.size(), 1u);
        const int n = load_polygon_to_point_buffer(polygons[0]);
        ASSERT_GE(n, 4);
        double got_area = 0;
        TBox got;
        for (int i = 0; i < n; ++i) {
            const int j = (i + n - 1) % n;
            // the import turns y over
            const double x = store.point_buffer_x[size_t(i)], y = -store.point_buffer_y[size_t(i)];
            const double px = store.point_buffer_x[size_t(j)], py = -store.point_buffer_y[size_t(j)];
            got_area += (x * py - px * y) / 2;
            got.min_x = std::min(got.min_x, x);
            got.min_y = std::min(got.min_y, y);
            got.max_x = std::max(got.max_x, x);
            got.max_y = std::max(got.max_y, y);
        }
        // steps of at most 10 degrees: chords within 0.04 of the arcs
        EXPECT_NEAR(std::abs(got_area), area, 0.02 * area);
        EXPECT_NEAR(got.min_x, want.min_x, 0.06);
        EXPECT_NEAR(got.min_y, want.min_y, 0.06);
        EXPECT_NEAR(got.max_x, want.max_x, 0.06);
        EXPECT_NEAR(got.max_y, want.max_y, 0.06);
    }
}

}  // namespace
