// What every reader leaves out of a file it cannot take whole, and what it
// says about it: an object with a value that is no number (NaN), one that is
// infinite, one that lies beyond the drawing's range, and the object a file
// cut short ends in. For every format and every kind of object its reader
// makes, between two objects that come in whole: those two come in, and the
// message counts the one left out with its reason, so that what came in and
// what was said add up to what the file holds.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include <QTemporaryDir>

#include "creator_attributes.h"
#include "exchange/cad_import.h"
#include "exchange/mba_reader.h"
#include "exchange/pla_export.h"
#include "exchange/qrx_file.h"
#include "exchange_test_support.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "model/geometry/drawing_range.h"

namespace zk {
namespace {

using test::live_kinds;

enum class Fault { none, nan, infinite, beyond, cut };

const char* fault_name(Fault f) {
    switch (f) {
        case Fault::none: return "whole";
        case Fault::nan: return "NaN";
        case Fault::infinite: return "infinite";
        case Fault::beyond: return "beyond the range";
        case Fault::cut: return "cut short";
    }
    return "";
}

constexpr Fault every_fault[] = {Fault::none, Fault::nan, Fault::infinite, Fault::beyond, Fault::cut};

// The sentence a reading says for the object a fault left out, as the user
// reads it.
std::string sentence_for(Fault f, const std::string& verb) {
    struct Sentence {
        Fault fault;
        const char* verb;
        const char* text;
    };
    static const Sentence sentences[] = {
        {Fault::nan, "geladen", "1 Objekt mit einem ungültigen Zahlenwert (keine Zahl oder unendlich) wurde nicht geladen."},
        {Fault::nan, "importiert",
         "1 Objekt mit einem ungültigen Zahlenwert (keine Zahl oder unendlich) wurde nicht importiert."},
        {Fault::infinite, "geladen",
         "1 Objekt mit einem ungültigen Zahlenwert (keine Zahl oder unendlich) wurde nicht geladen."},
        {Fault::infinite, "importiert",
         "1 Objekt mit einem ungültigen Zahlenwert (keine Zahl oder unendlich) wurde nicht importiert."},
        {Fault::beyond, "geladen", "1 Objekt außerhalb des Zeichenbereichs wurde nicht geladen."},
        {Fault::beyond, "importiert", "1 Objekt außerhalb des Zeichenbereichs wurde nicht importiert."},
        {Fault::cut, "geladen", "1 Objekt am Ende der unvollständigen Datei wurde nicht geladen."},
        {Fault::cut, "importiert", "1 Objekt am Ende der unvollständigen Datei wurde nicht importiert."},
    };
    for (const Sentence& s : sentences)
        if (s.fault == f && verb == s.verb) return s.text;
    return "";
}

// The sentence that opens the message of a file that ends too soon (the
// CAD import, MBA and QRX).
const std::string file_incomplete =
    "Die Datei ist unvollständig: Sie endet, bevor die Zeichnung zu Ende ist. Importiert wurde, was bis dahin "
    "lesbar war.";

// The objects a message says were left out: the numbers that lead its
// sentences of the form "n Objekt(e) ... wurde(n) nicht ...".
int32_t count_said(const std::vector<std::string>& shown) {
    int32_t n = 0;
    for (const std::string& m : shown) {
        size_t start = 0;
        while (start <= m.size()) {
            const size_t end = std::min(m.find('\r', start), m.size());
            const std::string sentence = m.substr(start, end - start);
            if (sentence.find(" nicht ") != std::string::npos && !sentence.empty() && std::isdigit(sentence[0]))
                n += std::stoi(sentence);
            start = end + 1;
        }
    }
    return n;
}

int32_t live_count() { return int32_t(live_kinds().size()); }

// ---- the program's binary formats: native drawing, plan, QRX -----------------------------------

// The value given to the one field of an object that the fault replaces in
// the file's bytes: no other field of the files holds it.
constexpr double mark = 777.125;
constexpr float mark32 = 7.125f;

enum class Field { x, length, length32 };

struct BinaryKind {
    const char* name;
    Field field;
    bool in_qrx;
    // Makes the object with its field at the mark (x: the sheet's x plus the mark).
    std::function<void(double ox, double oy)> make;
};

void point_list(double ox, double oy) {
    store.point_count = 0;
    for (TPointD q : {TPointD{1, 1}, TPointD{mark, 5}, TPointD{10, 20}}) point_buffer_append(ox + q.x, oy + q.y);
}

int32_t line_of_kind(double ox, double oy, TObjectKind kind) {
    const int32_t p = add_line_object(test::line_in(0), ox + 10, oy + 10, ox + mark, oy + 20);
    if (kind != kind_line) set_object_kind(p, kind);
    return p;
}

std::string small_metafile() {
    ByteWriter out;
    out.u16(1);
    out.u16(9);
    out.u16(0x0300);
    out.u32(12);
    out.u16(0);
    out.u32(3);
    out.u16(0);
    out.u32(3);
    out.u16(0);
    return out.bytes;
}

const BinaryKind binary_kinds[] = {
    {"line", Field::x, true, [](double ox, double oy) { stamp_new_object(line_of_kind(ox, oy, kind_line)); }},
    {"hatch line", Field::x, true,
     [](double ox, double oy) { stamp_new_object(line_of_kind(ox, oy, kind_hatch_line)); }},
    {"wall line", Field::x, true, [](double ox, double oy) { stamp_new_object(line_of_kind(ox, oy, kind_wall_line)); }},
    {"wall auxiliary line", Field::x, true,
     [](double ox, double oy) { stamp_new_object(line_of_kind(ox, oy, kind_wall_aux_line)); }},
    {"arc (its radius)", Field::length, true,
     [](double ox, double oy) {
         stamp_new_object(add_arc_object(test::current_in(0), ox + 50, oy + 50, mark, 10, 0, 90, 0));
     }},
    {"polygon", Field::x, true,
     [](double ox, double oy) {
         point_list(ox, oy);
         stamp_new_object(add_polygon_object(current_object_attributes()));
     }},
    {"spline", Field::x, true,
     [](double ox, double oy) {
         point_list(ox, oy);
         stamp_new_object(add_spline_object(current_object_attributes()));
     }},
    {"Bezier curve", Field::x, true,
     [](double ox, double oy) {
         stamp_new_object(add_bezier_object(test::current_in(0), {ox + 1, oy + 1}, {ox + mark, oy + 2}, {ox + 5, oy + 9},
                                            {ox + 9, oy + 1}));
     }},
    {"gradient area", Field::x, true,
     [](double ox, double oy) {
         point_list(ox, oy);
         stamp_new_object(add_gradient_object(current_object_attributes(), 1, 0x0000FF, 0x00FF00, false, false));
     }},
    {"text (its height)", Field::length32, true,
     [](double ox, double oy) {
         stamp_new_object(
             add_text_object(test::current_in(0), "Wand", "Arial", ox + 30, oy + 30, mark32, 0, 0, TextStyleBytes{}));
     }},
    {"flowing text", Field::x, true,
     [](double ox, double oy) {
         state.text.text_lines[1] = "Raum";
         state.text.text_line_styles[1] = "0000";
         stamp_new_object(add_flowing_text_object(test::current_in(0), "Arial", 1, ox + mark, oy + 40, 30, 3.5f, 0, 0,
                                                  0, 0, 0, 0, 100));
     }},
    {"dimension", Field::x, true,
     [](double ox, double oy) {
         state.tool.measure_text.clear();
         stamp_new_object(add_dimension_object(test::current_in(0), state.attributes.dimension_settings, {""}, 2,
                                               {ox + 10, oy + 60}, {ox + mark, oy + 60}, {ox + 10, oy + 50},
                                               {ox + 700, oy + 50}, {}));
     }},
    {"picture", Field::x, true,
     [](double ox, double oy) {
         stamp_new_object(add_bitmap_object_from_stream(current_object_attributes(), 0, test::tiny_png(),
                                                        {ox + mark, oy + 70}, {ox + mark + 20, oy + 70},
                                                        {ox + mark, oy + 80}, 0));
     }},
    {"metafile", Field::x, false,
     [](double ox, double oy) {
         stamp_new_object(add_metafile_object(current_object_attributes(), 0, small_metafile(), {ox + mark, oy + 90},
                                              {ox + mark + 20, oy + 90}, {ox + mark, oy + 99}));
     }},
};

struct BinaryFormat {
    const char* name;
    bool sheet_relative;  // coordinates written from the sheet's corner
    std::string verb;
    std::function<std::string()> write;
    // Reads into a fresh drawing; the messages shown.
    std::function<void(const std::string&)> read;
};

const BinaryFormat binary_formats[] = {
    {"native", false, "geladen",
     [] {
         int failed = 0;
         std::string bytes = encode_drawing(failed);
         EXPECT_EQ(failed, 0);
         return bytes;
     },
     [](const std::string& bytes) { read_drawing_bytes(bytes); }},
    {"plan", false, "geladen", [] { return encode_pla(); }, [](const std::string& bytes) { read_drawing_bytes(bytes); }},
    {"QRX", true, "importiert", [] { return encode_qrx(); },
     [](const std::string& bytes) { read_qrx_bytes(bytes, ""); }},
};

template <class T>
std::string bytes_of(T v) {
    std::string s(sizeof v, '\0');
    std::memcpy(s.data(), &v, sizeof v);
    return s;
}

class ReaderLeftOut : public test::ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        fresh();
    }
    void TearDown() override {
        state.selection.cad_import_pending = 0;
        script_message_answers({});
        ExchangeTest::TearDown();
    }
    static void fresh() {
        test::fresh_drawing();
        state.view.zoom_factor = 1;
        state.view.view_origin = {0, 0};
        place_sheet(420, 297);
    }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = from_qstring(dir.path()) + "/" + name;
        QFile f(to_qstring(path));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), qint64(text.size()));
        return path;
    }
    // The two objects around the one the fault is in, or before it when it ends the file.
    static void good_line(double ox, double oy, double y) {
        stamp_new_object(add_line_object(test::line_in(0), ox + 1, oy + y, ox + 2, oy + y));
    }
    QTemporaryDir dir;
};

// In + told == held, and the message is the one the fault asks for.
void expect_told(Fault f, const std::vector<std::string>& shown, const std::string& verb, int32_t held,
                 const std::string& incomplete) {
    const std::string told = sentence_for(f, verb);
    if (f == Fault::none) {
        EXPECT_EQ(shown, std::vector<std::string>{});
    } else if (f == Fault::cut) {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind(incomplete, 0), 0u) << shown[0];
        EXPECT_GE(shown[0].size(), told.size());
        EXPECT_EQ(shown[0].substr(shown[0].size() - told.size()), told) << shown[0];
    } else {
        EXPECT_EQ(shown, std::vector<std::string>{told});
    }
    EXPECT_EQ(live_count() + count_said(shown), held);
}

TEST_F(ReaderLeftOut, NativePlanAndQrxTellEveryObjectLeftOutAndWhy) {
    for (const BinaryFormat& format : binary_formats) {
        for (const BinaryKind& kind : binary_kinds) {
            if (std::string(format.name) == "QRX" && !kind.in_qrx) continue;
            for (const Fault fault : every_fault) {
                SCOPED_TRACE(std::string(format.name) + ", " + kind.name + ", " + fault_name(fault));
                fresh();
                const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
                begin_undo_step();
                good_line(ox, oy, 100);
                // Cut short, the object is the last in the file; else between two lines.
                if (fault == Fault::cut) good_line(ox, oy, 110);
                kind.make(ox, oy);
                if (fault != Fault::cut) good_line(ox, oy, 110);
                ASSERT_EQ(live_count(), 3);
                std::string bytes = format.write();

                // The field as the file holds it.
                const double x = kind.field == Field::x && !format.sheet_relative ? ox + mark : mark;
                const std::string pattern = kind.field == Field::length32 ? bytes_of(mark32) : bytes_of(x);
                const size_t at = bytes.find(pattern);
                ASSERT_NE(at, std::string::npos) << "the mark is not in the file";
                ASSERT_EQ(bytes.find(pattern, at + 1), std::string::npos) << "the mark is in the file twice";
                const double bad = fault == Fault::nan ? std::numeric_limits<double>::quiet_NaN()
                                   : fault == Fault::infinite ? std::numeric_limits<double>::infinity()
                                                              : 1.5e7;
                if (fault == Fault::cut)
                    bytes.resize(at + pattern.size() / 2);
                else if (fault != Fault::none)
                    bytes.replace(at, pattern.size(), kind.field == Field::length32 ? bytes_of(float(bad)) : bytes_of(bad));

                fresh();
                take_shown_messages();
                format.read(bytes);
                const std::vector<std::string> shown = take_shown_messages();
                EXPECT_EQ(live_count(), fault == Fault::none ? 3 : 2);
                const std::string incomplete =
                    format.sheet_relative ? file_incomplete : std::string("Die Zeichnung ist unvollständig");
                expect_told(fault, shown, format.verb, 3, incomplete);
            }
        }
    }
}

// ---- MBA: each record letter, written by hand ------------------------------------------------------

std::string crlf(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

const std::string mba_head = crlf({"MB", "V 2.00", "Blattformat", "420", "297", "Stifte", "0", "Planteile", "1", "E",
                                    "-1", "0", "1", "1", "U", "-1", "", "", "1", "1", "Bemassung", "1", "1", "0", "0",
                                    "0", "100", "0", "0", "0", "0", "0", "0", "***Daten***"});

struct MbaRecord {
    const char* what;
    // The record's lines, "V" standing for the value the fault replaces.
    std::vector<std::string> lines;
};

const MbaRecord mba_records[] = {
    {"L line", {"L", "10", "10", "V", "20"}},
    {"R hatch line", {"R", "10", "10", "V", "20"}},
    {"W wall line", {"W", "10", "10", "V", "20"}},
    {"O wall auxiliary line", {"O", "10", "10", "V", "20"}},
    {"F polygon", {"F", "3", "0", "0", "V", "5", "10", "10"}},
    {"f polygon with fill", {"f", "3", "0", "0", "V", "5", "10", "10", "Schraffur", "0", "0"}},
    {"A spline", {"A", "3", "0", "0", "V", "5", "10", "10"}},
    {"a spline with fill", {"a", "3", "0", "0", "V", "5", "10", "10", "", "-1", "255"}},
    {"B arc (its radius)", {"B", "50", "50", "V", "10", "0", "90", "0"}},
    {"b arc with fill", {"b", "50", "50", "10", "10", "0", "V", "0", "", "-1", "255"}},
    {"K Bezier curve", {"K", "0", "0", "9", "0", "V", "5", "6", "5"}},
    {"k Bezier curve with fill", {"k", "0", "0", "9", "0", "2", "V", "6", "5", "", "0", "0"}},
    {"M dimension", {"M", "10", "60", "V", "60", "10", "50", "40", "50", "2", "0", "0", "", "0", "0", "Arial", "3.5",
                     "0", "2", "0", "2", "2", "5"}},
    {"T text (its height)", {"T", "30", "30", "V", "0", "0", "0", "0", "0", "0", "0", "0", "Wand", "Arial"}},
    {"D flowing text", {"D", "V", "40", "3.5", "30", "0", "Arial", "0", "1", "Raum", "0000"}},
    {"I picture", {"I", "V", "70", "60", "80", "punkt.png"}},
};

TEST_F(ReaderLeftOut, MbaTellsEveryRecordLeftOutAndWhy) {
    ASSERT_TRUE(QFile::copy(to_qstring(test::exchange_fixture("punkt.png")), dir.filePath("punkt.png")));
    const std::string folder = from_qstring(dir.path());
    struct Value {
        Fault fault;
        const char* text;
    };
    const Value values[] = {{Fault::none, "40"},        {Fault::nan, "nan"},       {Fault::nan, "NAN"},
                            {Fault::nan, "-1.#IND"},    {Fault::infinite, "INF"},  {Fault::infinite, "-inf"},
                            {Fault::infinite, "1.#INF"}, {Fault::infinite, "1e999"}, {Fault::beyond, "2e7"},
                            {Fault::beyond, "-1.5e7"},  {Fault::cut, "40"},        {Fault::cut, "4"}};
    const std::string good = crlf({"L", "1", "100", "2", "100"});
    for (const MbaRecord& r : mba_records) {
        for (const Value& v : values) {
            SCOPED_TRACE(std::string(r.what) + ", " + fault_name(v.fault) + " " + v.text);
            std::string record;
            for (const std::string& l : r.lines) record += (l == "V" ? std::string(v.text) : l) + "\r\n";
            std::string file;
            if (v.fault == Fault::cut) {
                // Cut inside the record: after the value's line ("40"), or
                // inside it ("4", its line end gone, so that it may have been "40").
                record = record.substr(0, record.find(std::string("\r\n") + v.text + "\r\n") + 2 + strlen(v.text));
                if (std::string(v.text) == "40") record += "\r\n";
                file = mba_head + good + good + record;
            } else {
                file = mba_head + good + record + good + "Z\r\n";
            }
            fresh();
            take_shown_messages();
            read_mba_bytes(file, folder);
            const std::vector<std::string> shown = take_shown_messages();
            EXPECT_EQ(live_count(), v.fault == Fault::none ? 3 : 2);
            expect_told(v.fault, shown, "importiert", 3, file_incomplete);
        }
    }
}

// A value that is no number at all is a damaged file, as before: the
// message names the record where the reading stopped.
TEST_F(ReaderLeftOut, AnMbaValueThatIsNoNumberStillStopsTheReading) {
    const std::string good = crlf({"L", "1", "100", "2", "100"});
    read_mba_bytes(mba_head + good + crlf({"L", "1", "x", "2", "3"}) + good + "Z\r\n", "");
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Die gewählte Austauschdatei ist fehlerhaft und kann nicht verwendet werden. "
                                       "CodeFeld: L"});
    EXPECT_EQ(live_count(), 1);
}

// ---- the CAD import: DXF, SVG, HPGL -------------------------------------------------------------------

// Every entity kind the import makes objects of, each making one object
// whole, "V" standing for the value the fault replaces (in the entity, or in
// the block it shows). Cut short, the file ends after the value, or after
// the "C" of an entity whose value lies in its block.
struct DxfEntity {
    const char* what;
    std::string blocks;  // block definitions it needs
    std::string entity;
};

std::string dxf_line_block(const std::string& name, const std::string& x2) {
    return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name +
           "\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n" + x2 + "\n21\n5\n31\n0\n0\nENDBLK\n8\n0\n";
}

const DxfEntity dxf_entities[] = {
    {"LINE", "", "0\nLINE\n8\n0\n10\n3\n20\n3\n30\n0\n11\nV\n21\n4\n31\n0\n"},
    {"ARC (its radius)", "", "0\nARC\n8\n0\n10\n5\n20\n5\n30\n0\n40\nV\n50\n0\n51\n90\n"},
    {"CIRCLE", "", "0\nCIRCLE\n8\n0\n10\nV\n20\n5\n30\n0\n40\n2\n"},
    {"ELLIPSE", "", "0\nELLIPSE\n8\n0\n10\n5\n20\n5\n30\n0\n11\nV\n21\n0\n31\n0\n40\n0.5\n41\n0\n42\n6.283185307\n"},
    {"LWPOLYLINE", "", "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n0\n10\nV\n20\n8\n"},
    {"POLYLINE", "",
     "0\nPOLYLINE\n8\n0\n66\n1\n70\n0\n10\n0\n20\n0\n30\n0\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n30\n0\n0\nVERTEX\n8\n0\n10\n"
     "V\n20\n8\n30\n0\n0\nSEQEND\n8\n0\n"},
    // of degree 1: one line (a curve comes in as several pieces)
    {"SPLINE", "",
     "0\nSPLINE\n8\n0\n70\n8\n71\n1\n72\n4\n73\n2\n40\n0\n40\n0\n40\n1\n40\n1\n10\n0\n20\n0\n30\n0\n10\n"
     "V\n20\n5\n30\n0\n"},
    {"TEXT (its height)", "", "0\nTEXT\n8\n0\n10\n1\n20\n1\n30\n0\n40\nV\n1\nWand\n"},
    {"MTEXT", "", "0\nMTEXT\n8\n0\n10\nV\n20\n1\n30\n0\n40\n2.5\n71\n1\n1\nRaum\n"},
    {"SOLID", "", "0\nSOLID\n8\n0\n10\n0\n20\n0\n30\n0\n11\n4\n21\n0\n31\n0\n12\nV\n22\n4\n32\n0\n13\n4\n23\n4\n33\n0\n"},
    {"TRACE", "", "0\nTRACE\n8\n0\n10\n0\n20\n0\n30\n0\n11\nV\n21\n0\n31\n0\n12\n0\n22\n4\n32\n0\n13\n4\n23\n4\n33\n0\n"},
    {"INSERT", dxf_line_block("TUER", "5"), "0\nINSERT\n8\n0\n2\nTUER\n10\nV\n20\n1\n30\n0\n"},
    {"HATCH", "",
     "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n1\n93\n3\n72\n1\n10\n0\n20\n0\n11\n4\n21\n"
     "0\n72\n1\n10\nV\n20\n0\n11\n4\n21\n4\n72\n1\n10\n4\n20\n4\n11\n0\n21\n0\n97\n0\n75\n0\n76\n1\n98\n0\n"},
    {"ARC_DIMENSION (the start of its arc)", "",
     "0\nARC_DIMENSION\n8\n0\n10\n0\n20\n14\n30\n0\n15\n0\n25\n0\n35\n0\n14\n0\n24\n10\n34\n0\n13\nV\n23\n0\n33\n"
     "0\n"},
    {"DIMENSION", dxf_line_block("*D1", "V"),
     "0\nDIMENSION\n8\n0\n2\n*D1\n10\nC\n20\n0\n30\n0\n11\n2\n21\n2\n31\n0\n70\n0\n13\n0\n23\n0\n33\n0\n14\n5\n24\n0\n34\n"
     "0\n"},
};

TEST_F(ReaderLeftOut, TheDxfImportTellsEveryEntityLeftOutAndWhy) {
    struct Value {
        Fault fault;
        const char* text;
    };
    // libdxflib alone reads "nan", "inf" and "-1.#IND" as 0, -1 or 0.
    const Value values[] = {{Fault::none, "4"},     {Fault::nan, "nan"},       {Fault::nan, "-1.#IND"},
                            {Fault::nan, "x4"},     {Fault::infinite, "inf"},  {Fault::infinite, "-1e999"},
                            {Fault::beyond, "3e10"}, {Fault::cut, "4"}};
    const std::string good = "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n10\n31\n0\n";
    for (const DxfEntity& e : dxf_entities) {
        for (const Value& v : values) {
            SCOPED_TRACE(std::string(e.what) + ", " + fault_name(v.fault) + " " + v.text);
            std::string entity = e.entity, blocks = e.blocks;
            const bool in_block = blocks.find("\nV\n") != std::string::npos;
            std::string& with_value = in_block ? blocks : entity;
            with_value.replace(with_value.find("\nV\n"), 3, std::string("\n") + v.text + "\n");
            const std::string cut_after = in_block ? "\nC\n" : std::string("\n") + v.text + "\n";
            const size_t cut_at = entity.find(cut_after) + cut_after.size();
            if (in_block) entity.replace(entity.find("\nC\n"), 3, "\n0\n");
            const std::string head = "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
            std::string file;
            if (v.fault == Fault::cut) {
                // Cut right after the value: no more pairs, no end of the section or the file.
                file = head + good + good + entity.substr(0, cut_at);
            } else {
                file = head + good + entity + good + "0\nENDSEC\n0\nEOF\n";
            }
            const std::string path = write("plan.dxf", file);
            fresh();
            take_shown_messages();
            ASSERT_TRUE(import_cad_file(path));
            const std::vector<std::string> shown = take_shown_messages();
            EXPECT_EQ(live_count(), v.fault == Fault::none ? 3 : 2);
            expect_told(v.fault, shown, "importiert", 3, file_incomplete);
        }
    }
}

struct SvgElement {
    const char* what;
    std::string element;  // "V" standing for the value
};

const SvgElement svg_elements[] = {
    {"line", R"(<line stroke="black" x1="0" y1="0" x2="V" y2="5"/>)"},
    {"filled rect", R"(<rect fill="red" stroke="none" x="0" y="0" width="V" height="5"/>)"},
    {"circle", R"(<circle stroke="black" fill="none" cx="V" cy="5" r="2"/>)"},
    {"ellipse", R"(<ellipse stroke="black" fill="none" cx="5" cy="5" rx="V" ry="2"/>)"},
    {"polyline", R"(<polyline stroke="black" fill="none" points="0,0 V,5"/>)"},
    {"filled polygon", R"(<polygon fill="red" stroke="none" points="0,0 V,5 3,9"/>)"},
    {"path", R"(<path stroke="black" fill="none" d="M0 0 L V 5"/>)"},
    {"text", R"(<text x="V" y="20" font-size="12">Raum</text>)"},
};

TEST_F(ReaderLeftOut, TheSvgImportTellsEveryElementLeftOutAndWhy) {
    struct Value {
        Fault fault;
        const char* text;
    };
    const Value values[] = {{Fault::none, "40"},      {Fault::nan, "nan"},     {Fault::nan, "NaN"},
                            {Fault::infinite, "inf"}, {Fault::infinite, "1e999"}, {Fault::beyond, "1e12"},
                            {Fault::cut, "40"}};
    const std::string good = R"(<line stroke="black" x1="0" y1="100" x2="10" y2="100"/>)";
    for (const SvgElement& e : svg_elements) {
        for (const Value& v : values) {
            SCOPED_TRACE(std::string(e.what) + ", " + fault_name(v.fault) + " " + v.text);
            std::string element = e.element;
            const size_t slot = element.find('V', element.find(' '));
            element.replace(slot, 1, v.text);
            std::string file = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 100">)";
            if (v.fault == Fault::cut)
                file += good + good + element.substr(0, slot + strlen(v.text));  // the file ends inside the element
            else
                file += good + element + good + "</svg>";
            const std::string path = write("plan.svg", file);
            fresh();
            take_shown_messages();
            ASSERT_TRUE(import_cad_file(path));
            const std::vector<std::string> shown = take_shown_messages();
            EXPECT_EQ(live_count(), v.fault == Fault::none ? 3 : 2);
            expect_told(v.fault, shown, "importiert", 3, file_incomplete);
        }
    }
}

// HPGL holds no "NaN" (a letter starts the next command) and has no end a
// cut-off file would lack: numbers too large for a double and values beyond
// the range are what it can hold.
TEST_F(ReaderLeftOut, TheHpglImportTellsEveryCommandLeftOutAndWhy) {
    struct Command {
        const char* what;
        const char* text;  // V the value
    };
    const Command commands[] = {{"pen down", "PU0,0;PDV,400;PU;"},
                                {"circle", "PU400,400;CIV;PU;"},
                                {"arc", "PU400,0;PD;AAV,400,90;PU;"}};
    struct Value {
        Fault fault;
        const char* text;
    };
    const Value values[] = {{Fault::none, "800"}, {Fault::infinite, "1e999"}, {Fault::beyond, "1e15"}};
    const std::string good = "PU0,4000;PD400,4000;PU;";
    for (const Command& c : commands) {
        for (const Value& v : values) {
            SCOPED_TRACE(std::string(c.what) + ", " + fault_name(v.fault) + " " + v.text);
            std::string command = c.text;
            command.replace(command.find('V'), 1, v.text);
            const std::string path = write("plan.plt", "IN;SP1;" + good + command + good);
            fresh();
            take_shown_messages();
            ASSERT_TRUE(import_cad_file(path));
            const std::vector<std::string> shown = take_shown_messages();
            EXPECT_EQ(live_count(), v.fault == Fault::none ? 3 : 2);
            expect_told(v.fault, shown, "importiert", 3, file_incomplete);
        }
    }
}

// ---- records damaged, or out of the range by their size -----------------------------------------

// A record that lacks what it needs or contradicts itself, a text whose
// height (or width factor) puts its glyphs beyond the range, and a plot cut
// inside a coordinate pair: each is told with its reason, between two
// objects that come in whole; a text with a code that never ends comes in.
TEST_F(ReaderLeftOut, DamagedRecordsAndTextsTooLargeAreToldWithTheirReason) {
    const std::string damaged = "1 beschädigtes Objekt (fehlende oder widersprüchliche Angaben) wurde nicht importiert.";
    const std::string beyond = "1 Objekt außerhalb des Zeichenbereichs wurde nicht importiert.";
    const std::string line = "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n10\n31\n0\n";
    const auto dxf = [&line](const std::string& entity) {
        return "0\nSECTION\n2\nENTITIES\n" + line + entity + line + "0\nENDSEC\n0\nEOF\n";
    };
    const std::string good = "PU0,4000;PD400,4000;PU;";
    struct Case {
        const char* what;
        const char* name;
        std::string file;
        int32_t in;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"ARC_DIMENSION without its points 13 and 14", "plan.dxf",
         dxf("0\nARC_DIMENSION\n8\n0\n10\n0\n20\n14\n30\n0\n15\n0\n25\n0\n35\n0\n"), 2, {damaged}},
        {"ARC_DIMENSION without its point 14", "plan.dxf",
         dxf("0\nARC_DIMENSION\n8\n0\n10\n0\n20\n14\n30\n0\n15\n0\n25\n0\n35\n0\n13\n10\n23\n0\n33\n0\n"), 2,
         {damaged}},
        {"TEXT of height 1e30", "plan.dxf", dxf("0\nTEXT\n8\n0\n10\n1\n20\n1\n30\n0\n40\n1e30\n1\nWand\n"), 2,
         {beyond}},
        {"TEXT whose width factor scales it beyond the range", "plan.dxf",
         dxf("0\nTEXT\n8\n0\n10\n1\n20\n1\n30\n0\n40\n2.5\n41\n1e25\n1\nWand\n"), 2, {beyond}},
        {"MTEXT with a font code that never ends", "plan.dxf",
         dxf("0\nMTEXT\n8\n0\n10\n1\n20\n1\n30\n0\n40\n2.5\n1\nRaum \\fArial|b1|i0 1\n"), 3, {}},
        {"MTEXT with a height code that never ends", "plan.dxf",
         dxf("0\nMTEXT\n8\n0\n10\n1\n20\n1\n30\n0\n40\n2.5\n1\nRaum 1\\H\n"), 3, {}},
        {"HPGL cut inside a coordinate pair", "plan.plt", "IN;SP1;" + good + good + "PU0,0;PD800", 2,
         {file_incomplete + "\r1 Objekt am Ende der unvollständigen Datei wurde nicht importiert."}},
        {"HPGL with a coordinate without its partner", "plan.plt", "IN;SP1;" + good + "PU0,0;PD800;" + good, 2,
         {damaged}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write(c.name, c.file);
        fresh();
        take_shown_messages();
        ASSERT_TRUE(import_cad_file(path));
        const std::vector<std::string> shown = take_shown_messages();
        EXPECT_EQ(shown, c.told);
        EXPECT_EQ(live_count(), c.in);
        EXPECT_EQ(live_count() + count_said(shown), 3);
    }
}

// The text of an MTEXT whose code never ends is the text it holds, the code as it stands.
TEST_F(ReaderLeftOut, AnMtextCodeThatNeverEndsStandsAsText) {
    const std::string path = write("plan.dxf",
                                   "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\n0\n10\n1\n20\n1\n30\n0\n40\n2.5\n1\n"
                                   "Raum \\fArial|b1|i0 1\n0\nENDSEC\n0\nEOF\n");
    ASSERT_TRUE(import_cad_file(path));
    const std::vector<int32_t> texts = test::positions_of(kind_flowing_text);
    ASSERT_EQ(texts.size(), 1u);
    double x = 0, y = 0;
    int n = 0;
    ASSERT_TRUE(get_flowing_text_lines(texts[0], x, y, n));
    ASSERT_EQ(n, 1);
    EXPECT_EQ(state.text.text_lines[1], "Raum \\fArial|b1|i0 1");
}

// A flowing text whose count of lines disagrees with the lines it holds is
// a damaged record: the drawing reader goes on after it and says so.
TEST_F(ReaderLeftOut, TheDrawingReaderTellsADamagedRecord) {
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    begin_undo_step();
    good_line(ox, oy, 100);
    binary_kinds[10].make(ox, oy);  // the flowing text, its x at the mark
    good_line(ox, oy, 110);
    ASSERT_EQ(std::string(binary_kinds[10].name), "flowing text");
    int failed = 0;
    std::string bytes = encode_drawing(failed);
    const size_t at = bytes.find(bytes_of(ox + mark));
    ASSERT_NE(at, std::string::npos);
    // x, y, height, box width, angle, alignment: then the count of lines, 1.
    const size_t count = at + 8 + 8 + 4 + 4 + 4 + 1;
    ASSERT_EQ(bytes[count], 1);
    for (const char wrong : {char(2), char(0), char(200)}) {
        SCOPED_TRACE(int(uint8_t(wrong)));
        std::string damaged = bytes;
        damaged[count] = wrong;
        fresh();
        take_shown_messages();
        read_drawing_bytes(damaged);
        const std::vector<std::string> shown = take_shown_messages();
        EXPECT_EQ(shown, std::vector<std::string>{
                             "1 beschädigtes Objekt (fehlende oder widersprüchliche Angaben) wurde nicht geladen."});
        EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_line, kind_line}));
    }
}

}  // namespace
}  // namespace zk
