// Exchange that keeps a drawing whole: exports of drawings whose layers are
// all named, coordinates no drawing can hold, layers that files name with
// gaps, hatch boundaries of arcs, MTEXT attachment, characters outside the
// code page, short arcs, DXF files with nothing to import, dimensions of no
// length, the exported file's mode and owner handles, and the budget of
// what a DXF import may create. DXF files are written by ezdxf where it is
// installed (tests that need it skip otherwise).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <sstream>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "creator_attributes.h"
#include "exchange/cad_import.h"
#include "exchange/dvg_import.h"
#include "exchange/dxf_reader.h"
#include "exchange/dxf_writer.h"
#include "exchange/mba_reader.h"
#include "exchange/mba_writer.h"
#include "exchange/pla_export.h"
#include "exchange/qrx_file.h"
#include "exchange_test_support.h"
#include "ezdxf_support.h"
#include "file_size_limit.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"

using namespace zk;
using namespace zk::test;

namespace {

// Ends the last line with CR LF too, so results can be joined with + and still hold one field per
// line. An empty string gives an empty line, which the MBA header below needs.
std::string crlf(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// An MBA file with layers "A" (sub-layer "a") and "B" (sub-layer "b"), then the records.
std::string mba_with_two_layers(const std::string& records) {
    // An empty line follows the sub-layer of each layer, and one more stands after the last layer;
    // dropping one would shift the fields behind it. The records are appended directly after the
    // "***Daten***" line, and the callers end them with a "Z" line.
    return crlf({"MB", "V 2.00", "Blattformat", "420", "297", "Stifte", "0", "Planteile", "1",  //
                 "A", "-1", "0", "1", "1", "a", "-1", "",                                     //
                 "B", "-1", "0", "1", "1", "b", "-1", "",                                     //
                 "", "1", "1", "Bemassung", "1", "1", "0", "0", "0", "100", "0", "0", "0", "0", "0", "0",
                 "***Daten***"}) +
           records;
}

// The lines of an MBA text from its "***Daten***" line on.
std::vector<std::string> data_lines(const std::string& mba) {
    std::vector<std::string> lines;
    // Without the marker, find() gives npos, the loop is never entered and the result is empty.
    // With it, the marker line itself is the first entry.
    size_t i = mba.find("***Daten***");
    while (i < mba.size()) {
        // A last line without CR LF is kept: substr() then runs to the end, and i is set to the
        // size to stop the loop.
        const size_t e = mba.find("\r\n", i);
        lines.push_back(mba.substr(i, e - i));
        i = e == std::string::npos ? mba.size() : e + 2;
    }
    return lines;
}

// The points of every "F" record of an MBA text.
std::vector<std::vector<TPointD>> polylines_of(const std::string& mba) {
    const std::vector<std::string> lines = data_lines(mba);
    std::vector<std::vector<TPointD>> out;
    // A record is "F", the count n, then n pairs of x and y. Other records are passed line by
    // line, so a text field that reads "F" would count as a record as well; the caller here
    // exports a single arc.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != "F") continue;
        const int n = std::stoi(lines[i + 1]);
        out.emplace_back();
        for (int k = 0; k < n; ++k)
            out.back().push_back({std::stod(lines[i + 2 + 2 * size_t(k)]), std::stod(lines[i + 3 + 2 * size_t(k)])});
        // Skips the count and the coordinates, and the loop's own increment does the rest. For n =
        // 2 the record fills lines i to i + 5; i + 5 and the increment lead to i + 6, the next
        // record.
        i += 1 + 2 * size_t(n);
    }
    return out;
}

// Adds nothing to UnitViewImportTest; it names the suite of the tests that run without ezdxf.
class ExchangeFidelity : public UnitViewImportTest {};

// ---- the layer list of the export ---------------------------------------------------------

TEST_F(ExchangeFidelity, DxfExportOfADrawingWhoseLayersAreAllNamed) {
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    // The first two cases fill every name slot, of the layers or of the sub-layers of layer 1, so
    // the export cannot count on finding a free slot. The last two take the names as the QRX and
    // DVG imports leave them.
    const Case cases[] = {
        {"64 named layers, one in use",
         [] {
             // The name tables count from 1, so the loop runs up to and including layer_count.
             for (int l = 1; l <= layer_count; ++l) state.layers.layer_names[size_t(l)] = "Ebene " + std::to_string(l);
             begin_undo_step();
             stamp_new_object(add_line_object(test::line_in(0), 4800, 4900, 4900, 4950));
         }},
        {"64 named sub-layers of one layer, one in use",
         [] {
             for (int s = 1; s <= sub_layer_count; ++s)
                 state.layers.sub_layer_names[1][size_t(s)] = "U" + std::to_string(s);
             begin_undo_step();
             stamp_new_object(add_line_object(test::line_in(0), 4800, 4900, 4900, 4950));
         }},
        {"a QRX file opened",
         [] { ASSERT_EQ(read_qrx_bytes(file_bytes(exchange_fixture("every_record.qrx")), exchange_folder()),
                        ImportOutcome::read); }},
        {"a DVG file opened",
         [] { ASSERT_EQ(import_dvg_bytes(file_bytes(exchange_fixture("every_element.dvg"))), ImportOutcome::read); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_drawing();
        c.make();
        // Drops what the preparation has shown, so that the check below sees the messages of the
        // export alone.
        take_shown_messages();
        const std::string target = path("alle.dxf");
        // Removed first, so the file's existence afterwards proves that this case wrote it.
        QFile::remove(to_qstring(target));
        EXPECT_TRUE(export_dxf_file(target));
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
        EXPECT_TRUE(QFileInfo::exists(to_qstring(target)));
    }
}

// ---- coordinates no drawing can hold ----------------------------------------------------

TEST_F(ExchangeFidelity, MbaRecordsBeyondTheDrawingSpaceAreLeftOutAndCounted) {
    struct Case {
        const char* what;
        std::string records;
    };
    // 1e300 is a finite double that parses without error, so it takes a range check to drop these
    // records. In the polyline just the middle point lies outside, and the whole object has to go,
    // not that point.
    const Case cases[] = {
        {"a line to 1e300", crlf({"L", "10", "10", "1e300", "20"})},
        {"a line to -1e300", crlf({"L", "-1e300", "10", "10", "20"})},
        {"a circle of radius 1e300", crlf({"B", "10", "10", "1e300", "1e300", "0", "360", "0"})},
        {"a polyline through 1e300", crlf({"F", "3", "0", "0", "1e300", "5", "10", "10"})},
        {"a text 1e300 high", crlf({"T", "10", "10", "1e300", "0", "0", "0", "0", "0", "0", "0", "0", "x", "Arial"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_drawing();
        // The bad record stands between two good lines. The second one arrives intact only if the
        // reader consumes all fields of the dropped record; one field too few or too many would
        // shift everything after it.
        const ImportOutcome o = read_mba_bytes(
            mba_with_two_layers(crlf({"L", "1", "2", "3", "4"}) + c.records + crlf({"L", "5", "6", "7", "8", "Z"})), "");
        EXPECT_EQ(o, ImportOutcome::read);
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"1 Objekt außerhalb des Zeichenbereichs wurde nicht importiert."});
        // what came before and after stays; nothing of the record
        EXPECT_EQ(live_kinds(), (std::vector<int>{kind_line, kind_line}));
    }
}

TEST_F(ExchangeFidelity, QrxRecordsBeyondTheDrawingSpaceAreLeftOut) {
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    begin_undo_step();
    // 1234.5 serves as a marker to be found again in the encoded bytes. It is exact in binary, and
    // it is given relative to the sheet origin because the file holds coordinates without that
    // origin.
    stamp_new_object(add_line_object(test::line_in(0), ox + 1234.5, oy + 10, ox + 20, oy + 30));
    // The point buffer is shared, and the polygon is made from its contents, so points left over
    // from earlier work have to go first.
    store.point_count = 0;
    for (TPointD q : {TPointD{1234.5, 80}, TPointD{40, 80}, TPointD{40, 100}}) point_buffer_append(ox + q.x, oy + q.y);
    stamp_new_object(add_polygon_object(current_object_attributes()));
    stamp_new_object(add_line_object(test::line_in(0), ox + 5, oy + 5, ox + 6, oy + 6));
    std::string bytes = encode_qrx();
    // every 1234.5 of the file becomes 1e300
    const double from = 1234.5, to = 1e300;
    // The raw eight bytes of both doubles, in the byte order of the machine.
    const std::string needle(reinterpret_cast<const char*>(&from), 8), patch(reinterpret_cast<const char*>(&to), 8);
    int patched = 0;
    // The search goes on eight bytes further, behind the patched value, and the same step counts
    // the hit.
    for (size_t at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + 8), ++patched)
        bytes.replace(at, 8, patch);
    // One hit in the first line and one in the polygon. Another number would mean that the
    // encoding differs from what the patch relies on, and the checks below would prove nothing.
    ASSERT_EQ(patched, 2);
    fresh_drawing();
    EXPECT_EQ(read_qrx_bytes(bytes, ""), ImportOutcome::read);
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"2 Objekte außerhalb des Zeichenbereichs wurden nicht importiert."});
    ASSERT_EQ(live_kinds(), std::vector<int>{kind_line});
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(get_line_points(positions_of(kind_line)[0], x1, y1, x2, y2));
    // An x of 5 identifies the survivor as the third object, not the patched first line.
    EXPECT_DOUBLE_EQ(x1 - state.sheet.sheet_origin_x, 5);
}

TEST_F(ExchangeFidelity, TheDxfConverterWritesNoNumberItCannotFormat) {
    // Text of another origin than the writer, with numbers far beyond a drawing.
    const std::string mba = crlf({"MB", "V 2.00", "Blattformat", "420", "297", "Stifte", "0", "Planteile", "1", "",
                                  "1", "1", "Bemassung", "1", "1", "0", "0", "0", "100", "0", "0", "0", "0", "0", "0",
                                  "***Daten***", "L", "1e300", "10", "-1e300", "20", "B", "5", "5", "1e300", "1e300",
                                  "0", "360", "0", "T", "1", "1", "1e300", "0", "0", "0", "0", "0", "0", "0", "0", "x",
                                  "Arial", "Z"});
    const std::string target = path("gross.dxf");
    ASSERT_EQ(AscToDxf(mba, target), dxf_ok);
    std::vector<CadEntity> got;
    CadWalk walk;
    // The walk calls this for the entities read, so the converted file is judged by what the DXF
    // reader gets out of it.
    walk.entity = [&](const CadEntity& e) { got.push_back(e); };
    std::string error;
    ASSERT_EQ(read_dxf_file(target, walk, error), CadLoad::read) << error;
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].kind, CadEntityKind::line);
    // The converter drops nothing, unlike the MBA import: the three records come back as three
    // entities. Coordinates and radius are held at 1e12 with their sign kept, so -1e300 becomes
    // -1e12.
    EXPECT_EQ(got[0].points[0].x, 1e12);
    EXPECT_EQ(got[0].points[1].x, -1e12);
    EXPECT_EQ(got[1].radius, 1e12);
}

// ---- layers a file leaves without a name --------------------------------------------------

// Layer, sub-layer and the names of both for every live object but group ends.
std::vector<std::string> object_layers() {
    std::vector<std::string> out;
    // Object positions count from 1, so object_count itself is included. The result follows the
    // order of the objects in the store.
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p) || get_object_kind(p) == kind_group_end) continue;
        const uint8_t l = get_object_layer(p), s = get_object_sub_layer(p);
        // Number and name go into one string, so a moved object and a renamed layer both show up
        // as a difference.
        out.push_back(std::to_string(l) + "/" + std::to_string(s) + " " + state.layers.layer_names[l] + " - " +
                      state.layers.sub_layer_names[l][s]);
    }
    return out;
}

TEST_F(ExchangeFidelity, ObjectsOnLayersTheFileDoesNotNameKeepTheirLayerAfterSavingAndReopening) {
    // Layers A and B are named; objects lie on layer 5 and on sub-layer 4 of
    // layer 1, which the file does not name, and on the named ones.
    const std::string records = crlf({"H", "5", "E", "1", "L", "0", "0", "10", "10",   //
                                      "H", "1", "E", "4", "L", "0", "0", "20", "20",   //
                                      "H", "2", "E", "1", "L", "0", "0", "30", "30",   //
                                      "H", "7", "E", "2", "L", "0", "0", "40", "40",   //
                                      "H", "1", "E", "1", "L", "0", "0", "50", "50", "Z"});
    ASSERT_EQ(read_mba_bytes(mba_with_two_layers(records), ""), ImportOutcome::read);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    // Unnamed layers move to slots without a name. A and B hold 1 and 2, so the file's layer 5
    // becomes 3 and layer 7 becomes 4; both get a name, and the sub-layer 2 used on layer 7
    // becomes its sub-layer 1. On layer 1 just "a" is named, so sub-layer 4 becomes 2. Objects on
    // named layers stay where they are.
    const std::vector<std::string> expected = {"3/1 Ebene 3 - Unterebene 1", "1/2 A - Unterebene 2", "2/1 B - b",
                                               "4/1 Ebene 4 - Unterebene 1", "1/1 A - a"};
    EXPECT_EQ(object_layers(), expected);
    // The old numbers 5 and 7 must not keep a name, or the layer list would show layers that hold
    // no object.
    for (int l = 5; l <= layer_count; ++l) EXPECT_EQ(state.layers.layer_names[size_t(l)], "") << l;
    EXPECT_EQ(state.layers.sub_layer_names[1][3], "");

    struct Format {
        const char* what;
        std::string (*encode)();
    };
    const Format formats[] = {
        {"native", [] {
             int failed = 0;
             return encode_drawing(failed);
         }},
        {"plan", [] { return encode_pla(); }},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.what);
        const std::string bytes = f.encode();
        // Emptied between encoding and reading, so the layers compared next come from the bytes.
        fresh_drawing();
        ASSERT_TRUE(read_drawing_bytes(bytes));
        EXPECT_EQ(object_layers(), expected);
        fresh_drawing();
        // Imports the MBA text again, so the next format encodes the imported drawing and not one
        // that went through the format before.
        ASSERT_EQ(read_mba_bytes(mba_with_two_layers(records), ""), ImportOutcome::read);
    }
}

TEST_F(ExchangeFidelity, AMergeMovesOnlyItsOwnObjectsIntoTheFreeLayers) {
    // The drawing names layers 1 and 2 and has an object on each; the file
    // puts one on layer 6, which neither names.
    state.layers.layer_names[2] = "Zwei";
    state.layers.sub_layer_names[2][1] = "Unterebene 1";
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    begin_undo_step();
    stamp_new_object(add_line_object(test::line_in(0), ox, oy, ox + 1, oy + 1));
    // New objects take the current layer, so it is switched for the second line and set back
    // before the merge.
    state.layers.current_layer = 2;
    stamp_new_object(add_line_object(test::line_in(0), ox, oy, ox + 2, oy + 2));
    state.layers.current_layer = 1;
    // With insert_mode set, the read adds to the drawing instead of replacing it. The test calls
    // the reader directly, so it sets and clears the flag itself.
    state.ops.insert_mode = 1;
    ASSERT_EQ(read_mba_bytes(mba_with_two_layers(crlf({"H", "6", "L", "0", "0", "10", "10", "Z"})), ""),
              ImportOutcome::read);
    state.ops.insert_mode = 0;
    // The drawing's names win: the file calls layers 1 and 2 "A" and "B", yet "Ebene 1" and "Zwei"
    // stay. The file's object on layer 6 goes to 3, the first slot without a name, and the two
    // older lines do not move.
    const std::vector<std::string> expected = {"1/1 Ebene 1 - Unterebene 1", "2/1 Zwei - Unterebene 1",
                                               "3/1 Ebene 3 - Unterebene 1"};
    EXPECT_EQ(object_layers(), expected);
    EXPECT_EQ(state.layers.layer_names[6], "");
}

// ---- arcs shorter than one step ------------------------------------------------------------

TEST_F(ExchangeFidelity, AnArcShorterThanOneStepEndsAtItsEndPoint) {
    // Radius 10 steps by 360 / 20π ≈ 5.7 degrees: the short arcs have no
    // inner point; the half circle keeps its 33 points (start, 31, end).
    struct Case {
        double start, end, rotation;
        size_t points;
    };
    // 5.7 lies just below the step of 5.73 degrees and so still gives two points. For the half
    // circle, 180 / 5.73 = 31.4 yields the 31 inner points. The case from 100 to 104 checks that
    // the rotation of 35 degrees reaches the end points too.
    const Case cases[] = {{0, 0.4, 0, 2}, {30, 30.4, 0, 2}, {100, 104, 35, 2}, {0, 5.7, 0, 2}, {0, 180, 0, 33}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        SCOPED_TRACE(c.end);
        fresh_drawing();
        const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
        begin_undo_step();
        stamp_new_object(add_arc_object(test::current_in(0), ox + 50, oy + 60, 10, 10, float(c.start), float(c.end),
                                        float(c.rotation)));
        int failed = 0;
        const std::vector<std::vector<TPointD>> f = polylines_of(encode_mba(MbaExportScope::whole_drawing, failed));
        ASSERT_EQ(f.size(), 1u);
        const std::vector<TPointD>& p = f[0];
        ASSERT_EQ(p.size(), c.points);
        const double r = c.rotation * M_PI / 180;
        // The point of the rotated arc at angle t, relative to the sheet origin. The sine terms
        // are subtracted in y because y runs downwards in the drawing: without rotation, t = 90
        // gives (50, 50), above the centre (50, 60).
        auto at = [&](double t) {
            t *= M_PI / 180;
            return TPointD{50 + std::cos(r) * 10 * std::cos(t) - std::sin(r) * 10 * std::sin(t),
                           60 - std::cos(r) * 10 * std::sin(t) - std::sin(r) * 10 * std::cos(t)};
        };
        EXPECT_NEAR(p.front().x, at(c.start).x, 1e-4);
        EXPECT_NEAR(p.front().y, at(c.start).y, 1e-4);
        EXPECT_NEAR(p.back().x, at(c.end).x, 1e-4);
        EXPECT_NEAR(p.back().y, at(c.end).y, 1e-4);
        // every point on the arc between its ends
        for (const TPointD& q : p) {
            const double dx = q.x - 50, dy = q.y - 60;
            EXPECT_NEAR(std::hypot(dx, dy), 10, 1e-3);
            // Turns y over again and takes the rotation off, which undoes at(). The two loops
            // bring the angle into one full turn from the start angle. Their slack of 1e-3 keeps a
            // start point that rounds to 29.9995 instead of 30 from being moved to almost 390,
            // where it would fail the check against the end.
            double t = std::atan2(-dy, dx) * 180 / M_PI - c.rotation;
            while (t < c.start - 1e-3) t += 360;
            while (t >= c.start + 360 - 1e-3) t -= 360;
            EXPECT_LE(t, c.end + 1e-3);
        }
    }
}

// ---- hatch boundaries of arcs and bulges ------------------------------------------------

// Writes a DXF with ezdxf: the script gets `doc` (R2000) and `msp`; the file
// is saved to the given path.
bool write_dxf(const std::string& target, const std::string& body) { return write_ezdxf_files({{target, body}}); }

// Adds nothing to CadReadingTest; it names the suite on reading DXF files and on exports read back
// with ezdxf. Tests that build their DXF text by hand leave out NEED_EZDXF() and run in any case.
class CadFidelity : public CadReadingTest {};

TEST_F(CadFidelity, HatchBoundariesOfArcsEllipsesAndBulgesAreStepped) {
    NEED_EZDXF();
    // Each boundary is a circle or ellipse round (cx, cy) with the half axes a (x) and b (y).
    struct Case {
        const char* what;
        const char* body;
        double cx, cy, a, b;
    };
    // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle: two such
    // points at (0, 0) and (6, 0) make a circle round (3, 0) of radius 3. The ellipse has its
    // major axis along y with length 8 and ratio 0.5, hence the half axes 4 in x and 8 in y.
    const Case cases[] = {
        {"one arc edge, a whole circle",
         "h = msp.add_hatch(color=1)\nh.set_solid_fill()\nh.paths.add_edge_path().add_arc((10, 20), 5, 0, 360)", 10, 20,
         5, 5},
        {"two half-circle arc edges",
         "h = msp.add_hatch(color=1)\nh.set_solid_fill()\np = h.paths.add_edge_path()\n"
         "p.add_arc((0, 0), 4, 0, 180)\np.add_arc((0, 0), 4, 180, 360)",
         0, 0, 4, 4},
        {"two clockwise half-circle arc edges",
         "h = msp.add_hatch(color=1)\nh.set_solid_fill()\np = h.paths.add_edge_path()\n"
         "p.add_arc((0, 0), 4, 0, 180, ccw=False)\np.add_arc((0, 0), 4, 180, 360, ccw=False)",
         0, 0, 4, 4},
        {"a polyline path of two bulged points",
         "h = msp.add_hatch(color=1)\nh.set_solid_fill()\n"
         "h.paths.add_polyline_path([(0, 0, 1), (6, 0, 1)], is_closed=True)",
         3, 0, 3, 3},
        {"one ellipse edge",
         "h = msp.add_hatch(color=1)\nh.set_solid_fill()\n"
         "h.paths.add_edge_path().add_ellipse((0, 0), major_axis=(0, 8), ratio=0.5)",
         0, 0, 4, 8},
    };
    std::vector<std::pair<std::string, std::string>> files;
    // files.size() numbers the names, so files[k] belongs to cases[k]; the import loop below
    // relies on this.
    for (const Case& c : cases) files.push_back({path("schraffur" + std::to_string(files.size()) + ".dxf"), c.body});
    ASSERT_TRUE(write_ezdxf_files(files));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        fresh_drawing();
        EXPECT_TRUE(import(files[k].first));
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
        const std::vector<int32_t> polygons = added(kind_polygon);
        ASSERT_EQ(polygons.size(), 1u);
        // Loads the corners into the shared point buffer, which the loop below reads; another load
        // in between would replace them.
        const int n = load_polygon_to_point_buffer(polygons[0]);
        // Rules out a boundary reduced to the ends of its edges. It also fits the tolerance of 5
        // percent below: with 16 evenly spaced points the nearest one is at most 11.25 degrees
        // from an extreme, and cos(11.25°) = 0.98.
        EXPECT_GE(n, 16);
        double min_x = 1e9, max_x = -1e9, min_y = 1e9, max_y = -1e9;
        for (int i = 0; i < n; ++i) {
            // the import turns y over
            const double x = store.point_buffer_x[size_t(i)], y = -store.point_buffer_y[size_t(i)];
            // Scaled by the half axes, each point of the circle or ellipse lies at distance 1 from
            // the centre, so one check serves both shapes.
            EXPECT_NEAR(std::hypot((x - c.cx) / c.a, (y - c.cy) / c.b), 1, 1e-6) << x << " " << y;
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x);
            min_y = std::min(min_y, y);
            max_y = std::max(max_y, y);
        }
        // all the way round
        EXPECT_NEAR(min_x, c.cx - c.a, 0.05 * c.a);
        EXPECT_NEAR(max_x, c.cx + c.a, 0.05 * c.a);
        EXPECT_NEAR(min_y, c.cy - c.b, 0.05 * c.b);
        EXPECT_NEAR(max_y, c.cy + c.b, 0.05 * c.b);
    }
}

// ---- MTEXT attachment -------------------------------------------------------------------

TEST_F(CadFidelity, MtextAttachmentPointsPlaceTheText) {
    NEED_EZDXF();
    // attachment, rotation, lines: the top-left corner lies from the
    // insertion point by the rows' share of the text's height (up) and the
    // columns' share of its width (left)
    struct Case {
        int attachment;
        double rotation;
        const char* text;
        int lines;
    };
    std::vector<Case> cases;
    for (int k = 1; k <= 9; ++k) cases.push_back({k, 0, "Zeile", 1});
    // Four backslashes here are two in the Python script and one in the MTEXT, where \P starts a
    // new line. Two lines double the height that the middle and bottom rows are shifted by.
    cases.push_back({4, 0, "Erste\\\\PZweite", 2});
    cases.push_back({9, 0, "Erste\\\\PZweite", 2});
    cases.push_back({7, 90, "Zeile", 1});
    cases.push_back({6, 30, "Zeile", 1});
    std::vector<std::pair<std::string, std::string>> files;
    for (const Case& c : cases)
        files.push_back({path("mtext" + std::to_string(files.size()) + ".dxf"),
                         "msp.add_mtext('" + std::string(c.text) +
                             "', dxfattribs={'insert': (10, 20), 'char_height': 2.5, 'rotation': " +
                             std::to_string(c.rotation) + ", 'attachment_point': " + std::to_string(c.attachment) + "})"});
    ASSERT_TRUE(write_ezdxf_files(files));
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.attachment);
        SCOPED_TRACE(c.rotation);
        fresh_drawing();
        EXPECT_TRUE(import(files[k].first));
        const std::vector<int32_t> texts = added(kind_flowing_text);
        ASSERT_EQ(texts.size(), 1u);
        double x = 0, y = 0;
        int n = 0;
        ASSERT_TRUE(get_flowing_text_lines(texts[0], x, y, n));
        EXPECT_EQ(n, c.lines);
        TFlowingTextAttributes t;
        ASSERT_TRUE(get_flowing_text_attributes(texts[0], t));
        // Attachment points count row by row from the top left: 6 gives row 5 / 3 = 1 and column 5
        // % 3 = 2, which is middle right.
        const int row = (c.attachment - 1) / 3, column = (c.attachment - 1) % 3;
        // A line is 1.38 times the character height, here 3.45. Two lines attached in the middle
        // row rise by 2 * 3.45 * 0.5 = 3.45.
        const double rise = c.lines * 1.38 * 2.5 * (row == 0 ? 0 : row == 1 ? 0.5 : 1);
        // The script gives the MTEXT no width, so the share is taken from the box width that the
        // import has stored.
        const double shift = t.box_width * (column == 0 ? 0 : column == 1 ? 0.5 : 1);
        // For attachment 7 at 90 degrees the rise is 3.45 and the shift 0, so the corner moves
        // from (10, 20) to (6.55, 20): the text's own "up" then points along negative x.
        const double a = c.rotation * M_PI / 180;
        // in the file's frame (y up): up is (-sin a, cos a), along is (cos a, sin a)
        const double ex = 10 - rise * std::sin(a) - shift * std::cos(a);
        const double ey = 20 + rise * std::cos(a) - shift * std::sin(a);
        EXPECT_NEAR(x, ex, 1e-3);
        // The import turns y over, so the sign is changed back for the comparison in the file's
        // frame.
        EXPECT_NEAR(-y, ey, 1e-3);
    }
}

// ---- characters outside the code page ------------------------------------------------------

TEST_F(CadFidelity, TextsOutsideTheCodePageSurviveTheDxfExport) {
    NEED_EZDXF();
    // Mixes Cyrillic letters, a dash, the euro sign and Western letters, so characters inside and
    // outside the code page stand in one text.
    const std::string one_line = "Чертёж №1 – Ø 5 €";
    const std::string first = "Лист 1 / Äußeres", second = "Масштаб 1:50";
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    begin_undo_step();
    stamp_new_object(
        add_text_object(test::current_in(0), one_line, "Arial", ox + 10, oy + 20, 3.5f, 0, 0, TextStyleBytes{}));
    // The flowing text below takes its lines from this shared buffer, which counts from 1. The
    // "\r" ends the first line.
    state.text.text_lines[1] = first + "\r";
    // One style digit per character, not per UTF-8 byte: 16 characters and the "\r" make 17, and
    // the second line has 12.
    state.text.text_line_styles[1] = std::string(17, '0');
    state.text.text_lines[2] = second;
    state.text.text_line_styles[2] = std::string(12, '0');
    stamp_new_object(
        add_flowing_text_object(test::current_in(0), "Arial", 2, ox + 10, oy + 40, 60, 3.5f, 0, 0, 0, 0, 0, 0, 100));
    const std::string file = path("kyrillisch.dxf");
    ASSERT_TRUE(export_dxf_file(file));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    // ezdxf reads the texts back whole, the escapes decoded
    EXPECT_EQ(run_ezdxf_script("import re\n"
                        "u = lambda s: re.sub(r'\\\\U\\+([0-9A-Fa-f]{4})', lambda m: chr(int(m.group(1), 16)), s)\n"
                        "doc = ezdxf.readfile(sys.argv[1])\n"
                        "for e in doc.modelspace():\n"
                        "    if e.dxftype() == 'TEXT': print(u(e.dxf.text).encode('utf-8').hex())\n"
                        "    if e.dxftype() == 'MTEXT': print(u(e.plain_text()).encode('utf-8').hex())\n",
                        {to_qstring(file)}),
              QByteArray::fromStdString(one_line).toHex().toStdString() + "\n" +
                  QByteArray::fromStdString(first + "\n" + second).toHex().toStdString());
    // and so does the import
    fresh_drawing();
    ASSERT_TRUE(import(file));
    std::vector<std::string> lines;
    for (int32_t p : added(kind_flowing_text)) {
        double x = 0, y = 0;
        int n = 0;
        ASSERT_TRUE(get_flowing_text_lines(p, x, y, n));
        // get_flowing_text_lines() puts the lines into the shared text buffer, and the next object
        // overwrites them, so they are copied out within the loop.
        for (int i = 1; i <= n; ++i) lines.push_back(state.text.text_lines[size_t(i)]);
    }
    // The import turns the single-line text into a flowing text as well, so all three lines are
    // found under one kind.
    EXPECT_EQ(lines, (std::vector<std::string>{one_line, first, second}));
    // A question mark is the usual substitute for a character that cannot be encoded. None of the
    // texts contains one, so a single hit anywhere in the file means a lost character.
    EXPECT_EQ(file_bytes(file).find("?"), std::string::npos);
}

TEST_F(CadFidelity, UnicodeEscapesOfAnOlderDxfAreRead) {
    NEED_EZDXF();
    // ezdxf writes what the code page of an R2000 file lacks as \U+ escapes
    const std::string file = path("escapes.dxf");
    // The long run of backslashes reaches the MTEXT as two, an escaped backslash, followed by
    // "U+0416". An import that decoded \U+ before resolving escaped backslashes would make a
    // letter of it.
    ASSERT_TRUE(write_dxf(file,
                          "msp.add_text('Чертёж', dxfattribs={'height': 2.5})\n"
                          "msp.add_mtext('Лист\\\\PЖ\\\\\\\\U+0416', dxfattribs={'char_height': 2.5, 'insert': (0, 10)})"));
    // U+0427 is the first letter of the text. Without an escape in the file the import below would
    // pass without having decoded one.
    EXPECT_NE(file_bytes(file).find("\\U+0427"), std::string::npos) << "an escape in the file";
    ASSERT_TRUE(import(file));
    std::vector<std::string> lines;
    for (int32_t p : added(kind_flowing_text)) {
        double x = 0, y = 0;
        int n = 0;
        ASSERT_TRUE(get_flowing_text_lines(p, x, y, n));
        for (int i = 1; i <= n; ++i) lines.push_back(state.text.text_lines[size_t(i)]);
    }
    // a backslash escaped in MTEXT stays a backslash
    EXPECT_EQ(lines, (std::vector<std::string>{"Чертёж", "Лист", "Ж\\U+0416"}));
}


// ---- a DXF with nothing to import ---------------------------------------------------------

TEST_F(CadFidelity, ADxfWithNothingToImportSaysSo) {
    // DXF text is pairs of lines, a group code and its value. The entities between head and tail
    // must keep to whole pairs, or all that follows is misread.
    const std::string head = "0\nSECTION\n2\nENTITIES\n";
    const std::string tail = "0\nENDSEC\n0\nEOF\n";
    struct Case {
        const char* what;
        std::string entities;
    };
    // Three ways to end up with nothing: entities of a kind that is not imported, an empty
    // section, and a line whose group 67 with value 1 puts it into paper space.
    const Case cases[] = {
        {"points only", "0\nPOINT\n8\n0\n10\n1\n20\n2\n0\nPOINT\n8\n0\n10\n3\n20\n4\n"},
        {"no entity", ""},
        {"paper space only", "0\nLINE\n67\n1\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_drawing();
        const std::string file = path("leer.dxf");
        QFile f(to_qstring(file));
        // The cases share one file name, so the content of the case before has to be cut off.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::fromStdString(head + c.entities + tail));
        f.close();
        EXPECT_FALSE(import(file));
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Datei enthält keine gültige Zeichnung oder ist defekt!"});
        EXPECT_EQ(live_objects(), 0);
    }
}

// ---- dimensions of no length --------------------------------------------------------------

TEST_F(ExchangeFidelity, ADimensionOfNoLengthIsReportedInTheExport) {
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    begin_undo_step();
    stamp_new_object(add_line_object(test::line_in(0), ox + 1, oy + 1, ox + 2, oy + 2));
    state.tool.measure_text.clear();
    // The creators refuse such a dimension; a file's record can hold one.
    const int32_t zero = add_view_dimension(2, 0, {ox + 10, oy + 150}, {ox + 20, oy + 150}, {ox + 10, oy + 140},
                                            {ox + 20, oy + 140}, {0, 0});
    stamp_new_object(zero);
    // The dimension is created with a length of 10, which the creator accepts, and its record is
    // then changed in place so that both points coincide.
    tmessdaten* d = record_at<tmessdaten>(zero);
    ASSERT_NE(d, nullptr);
    d->p2 = d->p1;
    stamp_new_object(add_view_dimension(2, 0, {ox + 10, oy + 150}, {ox + 60, oy + 150}, {ox + 10, oy + 140},
                                        {ox + 60, oy + 140}, {0, 0}));
    int failed = 0;
    const std::string mba = encode_mba(MbaExportScope::whole_drawing, failed);
    // The dimension is reported by message and not counted as failed. The message names object 2
    // because the line drawn first is object 1.
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Teilungsfehler beim Exportieren von Vermassungslinien aufgetreten: Objekt 2\r"
                                       "Gleitkommadivision durch Null"});
    // the next dimension is written
    EXPECT_NE(mba.find("D\r\n"), std::string::npos);
}


// ---- the exported file ---------------------------------------------------------------------

TEST_F(CadFidelity, AnExportOfEveryKindNeedsNoRepairByAStrictReader) {
    NEED_EZDXF();
    draw_every_kind();
    const std::string file = path("alles.dxf");
    ASSERT_TRUE(export_dxf_file(file));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    // audit() keeps errors apart from what it could repair, and both counts must be 0. Codes and
    // messages are printed after the counts, so a failing comparison names the entities at fault.
    EXPECT_EQ(run_ezdxf_script("doc = ezdxf.readfile(sys.argv[1])\n"
                        "a = doc.audit()\n"
                        "print(len(a.errors), len(a.fixes))\n"
                        "for e in a.errors + a.fixes: print(e.code, e.message)\n",
                        {to_qstring(file)}),
              "0 0");
}

TEST_F(ExchangeFidelity, AnExportedDxfGetsTheModeOfANewFile) {
    begin_undo_step();
    stamp_new_object(add_line_object(test::line_in(0), 4800, 4900, 4900, 4950));
    const std::string file = path("modus.dxf");
    // The mask belongs to the whole process. umask() returns the one in force, which is put back
    // after the loop.
    const mode_t kept = ::umask(022);
    for (mode_t mask : {mode_t(022), mode_t(027), mode_t(002)}) {
        SCOPED_TRACE(mask);
        ::umask(mask);
        // a new file and one written over
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(export_dxf_file(file));
            struct stat st {};
            ASSERT_EQ(::stat(file.c_str(), &st), 0);
            // A new file is asked for with 0666 and loses the bits of the mask: 022 gives 0644,
            // 027 gives 0640 and 002 gives 0664. An export through a private temporary file would
            // show up here with narrower rights.
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
        }
        // Removed so that the first round under the next mask creates the file again, while the
        // second round writes over it.
        QFile::remove(to_qstring(file));
    }
    ::umask(kept);
    // nothing left beside it
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}


// An export the file system cuts short (here: the process may write no file
// larger than a limit) leaves the DXF that was there as it was and says it
// failed, and why; the next export, with room, writes the whole file.
TEST_F(ExchangeFidelity, ADxfExportCutShortKeepsTheOldFileAndSaysSo) {
    begin_undo_step();
    stamp_new_object(add_line_object(test::line_in(0), 4800, 4900, 4900, 4950));
    const std::string file = path("kurz.dxf");
    ASSERT_TRUE(export_dxf_file(file));
    const std::string old_bytes = file_bytes(file);
    // Makes the next export larger than the limit of 64 KB, while the first one, of a single line,
    // stays on disk as the file to be preserved.
    for (int i = 0; i < 3000; ++i) stamp_new_object(add_line_object(test::line_in(0), 4800 + i, 4900, 4900, 4950));
    bool written = true;
    {
        // The limit holds for this block alone. It must be gone before the last export, which has
        // to succeed.
        const test::FileSizeLimit limit(64 * 1024);
        // If the limit could not be set, the export would simply succeed, and the failure would be
        // blamed on the wrong cause.
        ASSERT_TRUE(limit.in_force());
        written = export_dxf_file(file);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"DXF-Export-Error 3\rDie Datei wäre größer, als dieses System dem Programm zu "
                                       "schreiben erlaubt."});
    // Compared with == inside EXPECT_TRUE, so a failure does not print both files in full.
    EXPECT_TRUE(file_bytes(file) == old_bytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kurz.dxf"});
    ASSERT_TRUE(export_dxf_file(file));
    // Shows that the complete file really exceeds the limit, so the earlier failure came from the
    // size.
    EXPECT_GT(file_bytes(file).size(), size_t(64 * 1024));
    // The last eight characters are the closing group, so the file is written to its end and not
    // just past the limit.
    EXPECT_EQ(file_bytes(file).substr(file_bytes(file).size() - 8), "  0\nEOF\n");
}

// ---- the budget of what a DXF import creates ---------------------------------------------

// A drawing of 472 KB and more: one block holding a polyline of 40,000
// vertices, inserted as an array of 100 × 100 copies, after a line of its own.
std::string crafted_block_array_dxf() {
    // Group 90 announces the vertex count and has to match the number of pairs the loop appends.
    std::string polyline = "0\nLWPOLYLINE\n8\n0\n90\n40000\n70\n0\n";
    // The vertices fill a grid of 200 × 200: vertex 201 lies at (1, 1).
    for (int i = 0; i < 40000; ++i)
        polyline += "10\n" + std::to_string(i % 200) + "\n20\n" + std::to_string(i / 200) + "\n";
    // Groups 70 and 71 of the INSERT are its columns and rows, 44 and 45 their spacing. The 100 ×
    // 100 copies of 40,000 vertices would come to 400 million from a file of less than a megabyte.
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nP\n70\n0\n10\n0\n20\n0\n30\n0\n" + polyline +
           "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
           "0\nINSERT\n8\n0\n2\nP\n10\n0\n20\n0\n70\n100\n71\n100\n44\n300\n45\n300\n"
           "0\nENDSEC\n0\nEOF\n";
}

TEST_F(CadFidelity, ABlockArrayCarryingMoreVerticesThanTheBudgetIsRefusedBeforeItIsPlaced) {
    const std::string dxf = crafted_block_array_dxf();
    // The reader hands on nothing of the array: the count comes first.
    {
        // Entities and vertices are counted separately: one entity proves that reading began, and
        // no vertices prove that not even the first copy was handed on.
        size_t entities = 0, vertices = 0;
        CadWalk walk;
        walk.entity = [&](const CadEntity& e) {
            ++entities;
            vertices += e.vertices.size();
        };
        std::istringstream in(dxf);
        std::string error;
        EXPECT_EQ(read_dxf_stream(in, dxf.size(), walk, error), CadLoad::unreadable);
        EXPECT_EQ(error, "Die DXF-Datei ist beschädigt (die Blockreferenzen ergeben zu viele Elemente).");
        EXPECT_EQ(entities, 1u);  // the line before the reference
        EXPECT_EQ(vertices, 0u);
    }
    // The import changes nothing and says why.
    const std::string file = path("blockfeld.dxf");
    QFile f(to_qstring(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(dxf));
    f.close();
    // A copy taken before the import, since a refused file must not leave layer names or another
    // current layer behind.
    const LayersPart layers = state.layers;
    EXPECT_FALSE(import(file));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Die DXF-Datei ist beschädigt (die Blockreferenzen ergeben zu viele Elemente)."});
    EXPECT_EQ(live_objects(), 0);
    EXPECT_EQ(state.layers.layer_names, layers.layer_names);
    EXPECT_EQ(state.layers.sub_layer_names, layers.sub_layer_names);
    EXPECT_EQ(state.layers.current_layer, layers.current_layer);
}

TEST_F(CadFidelity, TheBudgetCountsVerticesAndObjectsOfEveryCopy) {
    // One block of a polyline of n vertices, inserted as columns × rows
    // copies: copies × (1 + the polyline and its vertices) against a budget
    // of 10,000.
    struct LowerLimit {
        // The limit is a global. This initializer saves it before the constructor body lowers it,
        // and the destructor restores it even if an assertion leaves the test early.
        size_t kept = dxf_reference_item_limit;
        LowerLimit() { dxf_reference_item_limit = 10'000; }
        ~LowerLimit() { dxf_reference_item_limit = kept; }
    } lower;
    // A total equal to the budget is still read: 9998 vertices in one copy make 1 + 1 + 9998 =
    // 10,000, and 9999 make 10,001 and are refused. 1000 copies of 2 vertices cost 1000 × 4 =
    // 4000, and 200 copies of 50 cost 200 × 52 = 10,400, so rows count like columns.
    struct Case {
        int vertices, columns, rows;
        bool read;
    };
    // 100 copies of 98 vertices: 100 × 100 = 10,000; of 99: 10,100
    const Case cases[] = {{98, 10, 10, true}, {99, 10, 10, false}, {2, 1000, 1, true}, {9998, 1, 1, true},
                          {9999, 1, 1, false}, {50, 1, 200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertices);
        SCOPED_TRACE(c.columns * c.rows);
        std::string polyline = "0\nLWPOLYLINE\n8\n0\n90\n" + std::to_string(c.vertices) + "\n70\n0\n";
        for (int i = 0; i < c.vertices; ++i) polyline += "10\n" + std::to_string(i) + "\n20\n0\n";
        const std::string dxf = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nP\n70\n0\n10\n0\n20\n0\n30\n0\n" +
                                polyline + "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nP\n10\n0\n20\n0\n70\n" +
                                std::to_string(c.columns) + "\n71\n" + std::to_string(c.rows) +
                                "\n44\n1\n45\n1\n0\nENDSEC\n0\nEOF\n";
        size_t placed = 0;
        CadWalk walk;
        walk.entity = [&](const CadEntity&) { ++placed; };
        std::istringstream in(dxf);
        std::string error;
        EXPECT_EQ(read_dxf_stream(in, dxf.size(), walk, error), c.read ? CadLoad::read : CadLoad::unreadable) << error;
        // The block holds one polyline, so an accepted file gives one entity per copy. A refused
        // one gives none at all, because the sum is checked before the first copy is placed.
        EXPECT_EQ(placed, c.read ? size_t(c.columns * c.rows) : 0u);
    }
}

}  // namespace
