// The exchange writers and readers away from their default values: turned
// ellipse arcs, turned texts and dimension numbers with their placed anchor,
// a sheet whose corner is not at the origin, middle layers and sub-layers,
// blocks placed mirrored, turned, stretched and in arrays, outlines longer
// than one point buffer, and the records of other origin each reader accepts
// (MBA, DXF, HPGL, SVG, DVG, QRX, PLA). Each case holds a fixed expected value
// worked out by hand, since a round trip cannot see a fault that is the same
// in both directions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "exchange/dxf_codes.h"
#include "exchange/dxf_reader.h"
#include "exchange/cad_import.h"
#include "exchange/dvg_import.h"
#include "exchange/dxf_writer.h"
#include "exchange/export_commands.h"
#include "exchange/hpgl_reader.h"
#include "exchange/mba_reader.h"
#include "exchange/svg_reader.h"
#include "exchange/mba_writer.h"
#include "exchange/pla_export.h"
#include "files/drawing_records.h"
#include "exchange/qrx_file.h"
#include "files/drawing_format.h"
#include "model/geometry/curves.h"
#include "exchange_test_support.h"
#include "view_lines.h"

namespace zk {
namespace {

using test::ExchangeTest;

constexpr double pi = std::numbers::pi;
double rad(double degrees) { return degrees * pi / 180; }

std::vector<std::string> crlf_lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            out.push_back(text.substr(at));
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// The records of one letter after "***Daten***": the `n` lines after each.
std::vector<std::vector<std::string>> mba_records(const std::string& mba, const std::string& letter, size_t n) {
    const std::vector<std::string> all = crlf_lines(mba);
    size_t i = 0;
    while (i < all.size() && all[i] != "***Daten***") ++i;
    std::vector<std::vector<std::string>> out;
    for (++i; i < all.size(); ++i) {
        if (all[i] != letter) continue;
        out.emplace_back(all.begin() + ptrdiff_t(i + 1), all.begin() + ptrdiff_t(std::min(all.size(), i + 1 + n)));
        i += n;
    }
    return out;
}

// An "F" record's points.
std::vector<TPointD> f_points(const std::string& mba, size_t skip = 0) {
    const std::vector<std::string> all = crlf_lines(mba);
    size_t i = 0;
    while (i < all.size() && all[i] != "***Daten***") ++i;
    for (++i; i < all.size(); ++i) {
        if (all[i] != "F" || skip-- > 0) continue;
        const size_t n = std::stoul(all.at(i + 1));
        std::vector<TPointD> p(n);
        for (size_t k = 0; k < n; ++k) p[k] = {std::stod(all.at(i + 2 + 2 * k)), std::stod(all.at(i + 3 + 2 * k))};
        return p;
    }
    return {};
}

// The entities of a DXF file's ENTITIES section: code → values, in order.
using DxfEntity = std::multimap<int, std::string>;
std::vector<std::pair<std::string, DxfEntity>> dxf_entities(const std::string& dxf) {
    std::istringstream in(dxf);
    std::vector<std::pair<int, std::string>> pairs;
    std::string code, value;
    auto trim = [](std::string s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        size_t b = 0;
        while (b < s.size() && s[b] == ' ') ++b;
        return s.substr(b);
    };
    while (std::getline(in, code) && std::getline(in, value)) pairs.push_back({std::stoi(trim(code)), trim(value)});
    std::vector<std::pair<std::string, DxfEntity>> out;
    bool in_entities = false;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& [c, v] = pairs[i];
        if (c == 2 && v == "ENTITIES" && i > 0 && pairs[i - 1].second == "SECTION") in_entities = true;
        if (!in_entities) continue;
        if (c == 0) {
            if (v == "ENDSEC") break;
            out.push_back({v, {}});
        } else if (!out.empty()) {
            out.back().second.insert({c, v});
        }
    }
    return out;
}

double real(const DxfEntity& e, int code) {
    auto it = e.find(code);
    return it == e.end() ? std::nan("") : std::stod(it->second);
}

class OffDefaultWriters : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        state.view.zoom_factor = 1;
        state.view.view_origin = {0, 0};
        // The sheet's corner away from the origin: every coordinate is written relative to it.
        state.sheet.sheet_origin_x = 30;
        state.sheet.sheet_origin_y = 15;
        begin_undo_step();
    }
    std::string mba() {
        int failed = 0;
        const std::string bytes = encode_mba(MbaExportScope::whole_drawing, failed);
        EXPECT_EQ(failed, 0);
        return bytes;
    }
    std::string dxf() {
        const std::string path = from_qstring(dir.path()) + "/t.dxf";
        EXPECT_TRUE(export_dxf_file(path));
        EXPECT_TRUE(take_shown_messages().empty());
        return test::file_bytes(path);
    }
    int32_t flowing_text(const std::string& text, double x, double y, float height, float angle) {
        state.text.text_lines[1] = text;
        state.text.text_line_styles[1] = std::string(text.size(), '0');
        const int32_t p = test::add_view_flowing_text("Arial", 1, x, y, 40, height, angle, 0, 0, 0, 0, 0, 0, 100);
        stamp_new_object(p);
        return p;
    }
    QTemporaryDir dir;
};

// ---- MBA: turned ellipse arcs ------------------------------------------------------------

TEST_F(OffDefaultWriters, TurnedEllipseArcsAreWrittenAtTheirTurnedPoints) {
    struct Case {
        const char* what;
        double cx, cy, rx, ry, start, end, rotation;
        bool filled;
    };
    const Case cases[] = {
        {"quarter turned by 30", 80, 60, 10, 5, 0, 90, 30, false},
        {"a lower arc turned by 120", 100, 50, 12, 4, 200, 330, 120, false},
        {"filled, turned by -45", 60, 40, 8, 3, 45, 200, -45, true},
        {"whole turn of an ellipse turned by 90", 50, 50, 6, 2, 0, 360, 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::fresh_drawing();
        SetUp();
        state.attributes.current_line_style = c.filled ? -1 : 1;
        stamp_new_object(test::add_view_arc(0, c.cx, c.cy, c.rx, c.ry, float(c.start), float(c.end), float(c.rotation)));
        const std::vector<TPointD> p = f_points(mba());
        ASSERT_GE(p.size(), 3u);
        // A point of the ellipse at parameter t, anticlockwise on the screen
        // (y grows downwards), the ellipse turned anticlockwise by the rotation.
        const double r = rad(c.rotation);
        auto at = [&](double t) {
            const double u = c.rx * std::cos(rad(t)), v = c.ry * std::sin(rad(t));
            return TPointD{c.cx + u * std::cos(r) - v * std::sin(r) - 30, c.cy - u * std::sin(r) - v * std::cos(r) - 15};
        };
        const size_t first = c.filled ? 1 : 0;
        const size_t last = c.filled ? p.size() - 2 : p.size() - 1;
        EXPECT_NEAR(p[first].x, at(c.start).x, 1e-4);
        EXPECT_NEAR(p[first].y, at(c.start).y, 1e-4);
        EXPECT_NEAR(p[last].x, at(c.end).x, 1e-4);
        EXPECT_NEAR(p[last].y, at(c.end).y, 1e-4);
        if (c.filled) {
            EXPECT_NEAR(p.front().x, c.cx - 30, 1e-9);
            EXPECT_NEAR(p.front().y, c.cy - 15, 1e-9);
            EXPECT_NEAR(p.back().x, c.cx - 30, 1e-9);
            EXPECT_NEAR(p.back().y, c.cy - 15, 1e-9);
        }
        // The second point is one step along: step = 360 / (pi (rx + ry)), at least one degree.
        const double step = std::clamp(360 / (pi * (c.rx + c.ry)), 1.0, 20.0);
        EXPECT_NEAR(p[first + 1].x, at(c.start + step).x, 1e-4);
        EXPECT_NEAR(p[first + 1].y, at(c.start + step).y, 1e-4);
    }
}

TEST_F(OffDefaultWriters, TheQuarterArcTurnedBy30HasItsEndsAtFixedPoints) {
    // Worked by hand: centre (80, 60), radii 10 and 5, turned by 30 degrees.
    stamp_new_object(test::add_view_arc(0, 80, 60, 10, 5, 0, 90, 30));
    const std::vector<TPointD> p = f_points(mba());
    ASSERT_EQ(p.size(), 13u);  // start, 11 inner points at 360 / (15 pi) degrees, end
    EXPECT_NEAR(p.front().x, 80 + 8.660254 - 30, 1e-4);
    EXPECT_NEAR(p.front().y, 60 - 5 - 15, 1e-4);
    EXPECT_NEAR(p.back().x, 80 - 2.5 - 30, 1e-4);
    EXPECT_NEAR(p.back().y, 60 - 4.330127 - 15, 1e-4);
}

// ---- MBA and DXF: turned texts and dimension numbers --------------------------------

TEST_F(OffDefaultWriters, TurnedOneLineTextsMoveTheirAnchorByTheAngle) {
    // x + h sin a, y − (sin(a/2) + 1) h sin(a/2), relative to the sheet's corner.
    struct Case {
        float angle;
        double x, y;  // expected
    };
    const Case cases[] = {
        {0, 50 - 30, 40 - 15},
        {30, 50 + 2 - 30, 40 - 1.2588190451 * 4 * 0.2588190451 - 15},
        {90, 50 + 4 - 30, 40 - 1.7071067812 * 4 * 0.7071067812 - 15},
        {210, 50 - 2 - 30, 40 - 1.9659258263 * 4 * 0.9659258263 - 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        test::fresh_drawing();
        SetUp();
        flowing_text("Turm", 50, 40, 4, c.angle);
        const auto d = mba_records(mba(), "D", 10);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_NEAR(std::stod(d[0][0]), c.x, 1e-4);
        EXPECT_NEAR(std::stod(d[0][1]), c.y, 1e-4);
        EXPECT_EQ(d[0][2], "4");
        EXPECT_GT(std::stod(d[0][3]), 0);  // the width a reader gives it
        EXPECT_NEAR(std::stod(d[0][4]), c.angle, 1e-9);
        EXPECT_EQ(d[0][5], "Arial");
        EXPECT_EQ(d[0][6], "0");
        EXPECT_EQ(d[0][7], "1");
        EXPECT_EQ(d[0][8], "Turm");
        EXPECT_EQ(d[0][9], "0000");
    }
}

TEST_F(OffDefaultWriters, AHandPlacedNumberOfATurnedDimensionMovesItsAnchorByTheAngle) {
    TVermassOpt& s = state.attributes.dimension_settings;
    s.number_format = 3;
    s.text_height = 4;
    s.terminator_kind = 0;
    s.line_overshoot = 0;
    // Upwards: the number turned by 90, put by hand at (40, 70).
    stamp_new_object(test::add_view_dimension(dim_kind_linear, 0, {50, 80}, {50, 20}, {50, 90}, {50, 30}, {40, 70}));
    const auto d = mba_records(mba(), "D", 10);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_NEAR(std::stod(d[0][0]), 40 + 4 - 30, 1e-4);
    EXPECT_NEAR(std::stod(d[0][1]), 70 - 1.7071067812 * 4 * 0.7071067812 - 15, 1e-4);
    EXPECT_EQ(d[0][2], "4");
    EXPECT_EQ(d[0][4], "90");

    // In the DXF the base line's left end: 1.38 heights below the box's
    // top-left corner, across the turned text.
    const auto entities = dxf_entities(dxf());
    int texts = 0;
    for (const auto& [type, e] : entities) {
        if (type != "TEXT") continue;
        ++texts;
        EXPECT_NEAR(real(e, 10), 40 - 30 + 1.38 * 4, 1e-4);
        EXPECT_NEAR(real(e, 20), 297 - (70 - 15), 1e-4);
        EXPECT_NEAR(real(e, 40), 4, 1e-9);
        EXPECT_NEAR(real(e, 50), 90, 1e-6);
    }
    EXPECT_EQ(texts, 1);
}

TEST_F(OffDefaultWriters, TurnedTextsStandAtTheirBaseLineInTheDxf) {
    // A one-line flowing text (its box's top-left corner at (50, 40)) and a
    // single-line text (its base line's left end at (120, 90)), both turned.
    for (float angle : {0.0f, 30.0f, 90.0f, 135.0f, 270.0f}) {
        SCOPED_TRACE(angle);
        test::fresh_drawing();
        SetUp();
        flowing_text("Turm", 50, 40, 4, angle);
        stamp_new_object(test::add_view_text("Einzeilig", "Arial", 120, 90, 5, 0, angle, TextStyleBytes{}, 0));
        std::vector<DxfEntity> texts;
        for (const auto& [type, e] : dxf_entities(dxf()))
            if (type == "TEXT") texts.push_back(e);
        ASSERT_EQ(texts.size(), 2u);
        const double a = rad(angle);
        EXPECT_NEAR(real(texts[0], 10), 50 - 30 + 1.38 * 4 * std::sin(a), 1e-4);
        EXPECT_NEAR(real(texts[0], 20), 297 - (40 - 15 + 1.38 * 4 * std::cos(a)), 1e-4);
        EXPECT_NEAR(real(texts[0], 40), 4, 1e-9);
        EXPECT_NEAR(std::fmod(real(texts[0], 50) + 360, 360), angle, 1e-6);
        EXPECT_EQ(texts[0].find(1)->second, "Turm");
        EXPECT_NEAR(real(texts[1], 10), 120 - 30, 1e-4);
        EXPECT_NEAR(real(texts[1], 20), 297 - (90 - 15), 1e-4);
        EXPECT_NEAR(real(texts[1], 40), 5, 1e-9);
        EXPECT_NEAR(std::fmod(real(texts[1], 50) + 360, 360), angle, 1e-6);
        EXPECT_EQ(texts[1].find(1)->second, "Einzeilig");
    }
}

// ---- DXF reader: blocks placed mirrored and turned --------------------------------------

std::string dxf_with_block(const std::string& block_items, const std::string& insert_codes) {
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n" + block_items +
           "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\nL\n2\nB\n" + insert_codes +
           "0\nENDSEC\n0\nEOF\n";
}

std::vector<CadEntity> read_entities(const std::string& dxf) {
    std::vector<CadEntity> got;
    CadWalk walk;
    walk.entity = [&](const CadEntity& e) { got.push_back(e); };
    std::istringstream in(dxf);
    std::string error;
    EXPECT_EQ(read_dxf_stream(in, dxf.size(), walk, error), CadLoad::read) << error;
    return got;
}

double norm360(double a) {
    a = std::fmod(a, 360);
    return a < 0 ? a + 360 : a;
}

// The point of an arc at the middle of its angles: on which side it bows.
TPointD arc_middle(const CadEntity& e) {
    double from = e.start_angle, to = e.end_angle;
    if (to < from) to += 360;
    const double t = rad((from + to) / 2);
    return {e.centre.x + e.radius * std::cos(t), e.centre.y + e.radius * std::sin(t)};
}

TEST_F(ExchangeTest, ArcsOfAMirroredOrTurnedBlockBowToTheirSide) {
    // In the block: a quarter arc about (20, 0) of radius 10 from 0 to 90
    // degrees, anticlockwise (y up).
    const std::string arc = "0\nARC\n8\n0\n10\n20\n20\n0\n30\n0\n40\n10\n50\n0\n51\n90\n";
    struct Case {
        const char* what;
        std::string insert;
        TPointD centre;
        double start, end;
        TPointD middle;
    };
    const double s45 = 10 * std::sqrt(0.5);
    const Case cases[] = {
        {"plain at (100, 100)", "10\n100\n20\n100\n30\n0\n", {120, 100}, 0, 90, {120 + s45, 100 + s45}},
        {"mirrored in x", "10\n100\n20\n100\n30\n0\n41\n-1\n42\n1\n", {80, 100}, 90, 180, {80 - s45, 100 + s45}},
        {"mirrored in y", "10\n100\n20\n100\n30\n0\n41\n1\n42\n-1\n", {120, 100}, 270, 360, {120 + s45, 100 - s45}},
        {"turned by 90", "10\n100\n20\n100\n30\n0\n50\n90\n", {100, 120}, 90, 180, {100 - s45, 120 + s45}},
        // mirrored in x, then turned by 30: 0..90 becomes 90..180, then 120..210
        {"mirrored in x and turned by 30", "10\n100\n20\n100\n30\n0\n41\n-1\n42\n1\n50\n30\n",
         {100 - 20 * std::cos(rad(30)), 100 - 20 * std::sin(rad(30))}, 120, 210,
         {100 - 20 * std::cos(rad(30)) + 10 * std::cos(rad(165)), 100 - 20 * std::sin(rad(30)) + 10 * std::sin(rad(165))}},
        {"mirrored in x at twice the size", "10\n100\n20\n100\n30\n0\n41\n-2\n42\n2\n", {60, 100}, 90, 180,
         {60 - 2 * s45, 100 + 2 * s45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CadEntity> got = read_entities(dxf_with_block(arc, c.insert));
        ASSERT_EQ(got.size(), 1u);
        const CadEntity& e = got[0];
        EXPECT_EQ(e.kind, CadEntityKind::arc);
        EXPECT_EQ(e.layer, "L");  // an item on layer 0 takes the reference's
        EXPECT_NEAR(e.centre.x, c.centre.x, 1e-9);
        EXPECT_NEAR(e.centre.y, c.centre.y, 1e-9);
        const double scale = std::string(c.what).find("twice") != std::string::npos ? 2 : 1;
        EXPECT_NEAR(e.radius, 10 * scale, 1e-9);
        EXPECT_NEAR(norm360(e.start_angle), norm360(c.start), 1e-9);
        EXPECT_NEAR(norm360(e.end_angle - e.start_angle), 90, 1e-9);
        const TPointD m = arc_middle(e);
        EXPECT_NEAR(m.x, c.middle.x, 1e-9);
        EXPECT_NEAR(m.y, c.middle.y, 1e-9);
    }
}

TEST_F(ExchangeTest, EllipseArcsAndBulgesOfAMirroredBlockBowToTheirSide) {
    // An elliptic arc about (20, 0), major axis (10, 0), ratio 0.5, parameters
    // 0 to 90 degrees; a polyline from (10, 0) to (30, 0) bulging by a half
    // circle anticlockwise (through (20, -10)).
    const std::string items =
        "0\nELLIPSE\n8\n0\n10\n20\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n40\n0.5\n41\n0\n42\n" +
        std::to_string(pi / 2) +
        "\n0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n10\n20\n0\n42\n1\n10\n30\n20\n0\n";
    const std::vector<CadEntity> got = read_entities(dxf_with_block(items, "10\n100\n20\n100\n30\n0\n41\n-1\n42\n1\n"));
    ASSERT_EQ(got.size(), 2u);
    const CadEntity& ellipse = got[0];
    ASSERT_EQ(ellipse.kind, CadEntityKind::ellipse);
    EXPECT_NEAR(ellipse.centre.x, 80, 1e-9);
    EXPECT_NEAR(ellipse.centre.y, 100, 1e-9);
    EXPECT_NEAR(ellipse.major_axis.x, -10, 1e-9);
    EXPECT_NEAR(ellipse.major_axis.y, 0, 1e-9);
    EXPECT_NEAR(ellipse.radius, 10, 1e-9);
    EXPECT_NEAR(ellipse.ratio, 0.5, 1e-9);
    // The middle parameter's point: mirrored from (20 + 7.07, 3.54) to (80 − 7.07, 103.54).
    {
        const double t = rad((ellipse.start_angle + ellipse.end_angle) / 2);
        const double mx = ellipse.major_axis.x, my = ellipse.major_axis.y;
        const double nx = -my * ellipse.ratio, ny = mx * ellipse.ratio;  // the minor axis, anticlockwise
        const double x = ellipse.centre.x + mx * std::cos(t) + nx * std::sin(t);
        const double y = ellipse.centre.y + my * std::cos(t) + ny * std::sin(t);
        // (the file gives the end parameter to six decimals)
        EXPECT_NEAR(x, 80 - 10 * std::sqrt(0.5), 1e-5);
        EXPECT_NEAR(y, 100 + 5 * std::sqrt(0.5), 1e-5);
        EXPECT_NEAR(ellipse.end_angle - ellipse.start_angle, 90, 1e-4);
    }
    const CadEntity& poly = got[1];
    ASSERT_EQ(poly.kind, CadEntityKind::polyline);
    ASSERT_EQ(poly.vertices.size(), 2u);
    EXPECT_NEAR(poly.vertices[0].x, 90, 1e-9);
    EXPECT_NEAR(poly.vertices[0].y, 100, 1e-9);
    EXPECT_NEAR(poly.vertices[1].x, 70, 1e-9);
    // Mirrored, the half circle runs clockwise from (90, 100) to (70, 100): still through y 90.
    EXPECT_NEAR(poly.vertices[0].bulge, -1, 1e-9);
}

// ---- HPGL: arcs of either sweep, relative moves, a later pen, turned labels --------------

std::vector<CadEntity> read_hpgl(const std::string& hpgl) {
    std::vector<CadEntity> got;
    CadWalk walk;
    walk.entity = [&](const CadEntity& e) { got.push_back(e); };
    std::string error;
    EXPECT_EQ(read_hpgl_bytes(hpgl, walk, error), CadLoad::read) << error;
    return got;
}

TEST_F(ExchangeTest, HpglArcsOfEitherSweepAndWhereThePenStopsAfterThem) {
    // 40 plotter units are one millimetre.
    struct Case {
        const char* what;
        const char* hpgl;
        TPointD centre;
        double radius, start, end;
        TPointD pen_after;  // the start of the line drawn next
    };
    const Case cases[] = {
        {"clockwise quarter", "IN;SP3;PU400,0;PD;AA0,0,-90;PD0,-800;", {0, 0}, 10, -90, 0, {0, -10}},
        {"anticlockwise half, relative centre", "IN;SP3;PU400,400;PD;AR-400,0,180;PD-400,800;", {0, 10}, 10, 0, 180,
         {-10, 10}},
        {"from the left, clockwise", "IN;SP3;PU-200,0;PD;AA0,0,-45;PD0,0;", {0, 0}, 5, 135, 180,
         {-5 * std::sqrt(0.5), 5 * std::sqrt(0.5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CadEntity> got = read_hpgl(c.hpgl);
        ASSERT_EQ(got.size(), 2u);
        const CadEntity& a = got[0];
        ASSERT_EQ(a.kind, CadEntityKind::arc);
        EXPECT_EQ(a.layer, "Stift 3");
        EXPECT_EQ(a.colour, aci_colour(3));
        EXPECT_NEAR(a.centre.x, c.centre.x, 1e-9);
        EXPECT_NEAR(a.centre.y, c.centre.y, 1e-9);
        EXPECT_NEAR(a.radius, c.radius, 1e-9);
        EXPECT_NEAR(a.start_angle, c.start, 1e-9);
        EXPECT_NEAR(a.end_angle, c.end, 1e-9);
        ASSERT_EQ(got[1].kind, CadEntityKind::polyline);
        ASSERT_GE(got[1].vertices.size(), 2u);
        EXPECT_NEAR(got[1].vertices[0].x, c.pen_after.x, 1e-9);
        EXPECT_NEAR(got[1].vertices[0].y, c.pen_after.y, 1e-9);
    }
}

TEST_F(ExchangeTest, HpglRelativeMovesLineTypesAndTurnedLabels) {
    const std::vector<CadEntity> got =
        read_hpgl("IN;SP5;LT2;PU40,80;PR;PD40,0,0,40,-40,0;PA;PU;DI0,1;SI0.2,0.3;LBTurm\x03;DI-1,0;LBKopf\x03;");
    ASSERT_EQ(got.size(), 3u);
    const CadEntity& l = got[0];
    ASSERT_EQ(l.kind, CadEntityKind::polyline);
    EXPECT_EQ(l.layer, "Stift 5");
    EXPECT_EQ(l.dash_class, 1);
    ASSERT_EQ(l.vertices.size(), 4u);
    const TPointD expected[] = {{1, 2}, {2, 2}, {2, 3}, {1, 3}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(l.vertices[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(l.vertices[i].y, expected[i].y, 1e-9) << i;
    }
    ASSERT_EQ(got[1].kind, CadEntityKind::text);
    EXPECT_EQ(got[1].text_lines, std::vector<std::string>{"Turm"});
    EXPECT_NEAR(got[1].rotation, 90, 1e-9);
    EXPECT_NEAR(got[1].height, 3, 1e-9);
    EXPECT_NEAR(got[1].anchor.x, 1, 1e-9);  // where the pen stands
    EXPECT_NEAR(got[1].anchor.y, 3, 1e-9);
    EXPECT_NEAR(got[2].rotation, 180, 1e-9);
}

// ---- SVG: mirrored and turned groups --------------------------------------------------

TEST_F(ExchangeTest, SvgElementsOfMirroredAndTurnedGroupsLandWhereTheTransformPutsThem) {
    const std::string head =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" viewBox="0 0 100 50">)";
    std::vector<CadEntity> got;
    CadWalk walk;
    walk.entity = [&](const CadEntity& e) { got.push_back(e); };
    std::string error;
    const std::string svg = head +
                            R"x(<g transform="translate(50,20) scale(-1,1)"><line x1="0" y1="0" x2="10" y2="5" stroke="black"/></g>)x"
                            R"x(<g transform="rotate(90)"><circle cx="10" cy="0" r="2" stroke="black" fill="none"/></g>)x"
                            R"x(<g transform="scale(-1,1)"><path d="M 10 0 A 10 10 0 0 1 30 0" stroke="black" fill="none"/></g>)x"
                            "</svg>";
    ASSERT_EQ(read_svg_bytes(svg, walk, error), CadLoad::read) << error;
    ASSERT_EQ(got.size(), 3u);
    // y points up: the SVG's y is negated.
    ASSERT_GE(got[0].vertices.size(), 2u);
    EXPECT_NEAR(got[0].vertices[0].x, 50, 1e-9);
    EXPECT_NEAR(got[0].vertices[0].y, -20, 1e-9);
    EXPECT_NEAR(got[0].vertices[1].x, 40, 1e-9);
    EXPECT_NEAR(got[0].vertices[1].y, -25, 1e-9);
    // The turned circle comes as its outline: about (0, −10), two across each way.
    {
        ASSERT_EQ(got[1].kind, CadEntityKind::polyline);
        double l = 1e9, r = -1e9, b = 1e9, t = -1e9;
        for (const CadVertex& q : got[1].vertices) {
            l = std::min(l, q.x), r = std::max(r, q.x), b = std::min(b, q.y), t = std::max(t, q.y);
        }
        EXPECT_NEAR((l + r) / 2, 0, 0.01);
        EXPECT_NEAR((b + t) / 2, -10, 0.01);
        EXPECT_NEAR((r - l) / 2, 2, 0.01);
        EXPECT_NEAR((t - b) / 2, 2, 0.01);
    }
    // The arc from (10, 0) to (30, 0) bows up on the page through (20, −10);
    // mirrored, it runs from (−10, 0) to (−30, 0) and bows up as well: y 10.
    const std::vector<CadVertex>& v = got[2].vertices;
    ASSERT_GE(v.size(), 3u);
    double top = -1e9, bottom = 1e9;
    for (const CadVertex& q : v) {
        EXPECT_GE(q.x, -30 - 1e-6);
        EXPECT_LE(q.x, -10 + 1e-6);
        top = std::max(top, q.y);
        bottom = std::min(bottom, q.y);
    }
    EXPECT_NEAR(top, 10, 0.05);
    EXPECT_NEAR(bottom, 0, 1e-6);
    EXPECT_NEAR(v.front().x, -10, 1e-6);
    EXPECT_NEAR(v.back().x, -30, 1e-6);
}

// ---- MBA reader: a "D" record's point is the flowing text's anchor as it stands ---------------

TEST_F(OffDefaultWriters, TheReaderPlacesATurnedTextAtTheRecordsPointFromTheSheetsCorner) {
    // The writer moved the anchor by the angle; the reader takes the point as
    // the file gives it, so a turned text comes back moved by that much.
    struct Case {
        float angle;
        double dx, dy;  // the writer's move
    };
    const Case cases[] = {
        {30, 2, -1.2588190451 * 4 * 0.2588190451},
        {90, 4, -1.7071067812 * 4 * 0.7071067812},
        {210, -2, -1.9659258263 * 4 * 0.9659258263},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        test::fresh_drawing();
        SetUp();
        flowing_text("Turm", 50, 40, 4, c.angle);
        const std::string bytes = mba();
        test::fresh_drawing();
        state.sheet.sheet_origin_x = 10;
        state.sheet.sheet_origin_y = 5;
        (void)read_mba_bytes(bytes, "");
        const std::vector<int32_t> texts = test::positions_of(kind_flowing_text);
        ASSERT_EQ(texts.size(), 1u);
        double x = 0, y = 0;
        int n = 0;
        ASSERT_TRUE(get_flowing_text_lines(texts[0], x, y, n));
        EXPECT_NEAR(x - state.sheet.sheet_origin_x, 50 - 30 + c.dx, 1e-3);
        EXPECT_NEAR(y - state.sheet.sheet_origin_y, 40 - 15 + c.dy, 1e-3);
        EXPECT_EQ(n, 1);
        EXPECT_EQ(state.text.text_lines[1], "Turm");
        TFlowingTextAttributes a;
        ASSERT_TRUE(get_flowing_text_attributes(texts[0], a));
        EXPECT_NEAR(a.angle, c.angle, 1e-4);
        EXPECT_NEAR(a.height, 4, 1e-6);
        EXPECT_EQ(a.font_name, "Arial");
        EXPECT_EQ(a.alignment, 0);
    }
}

// ---- MBA reader: the records of other origin ----------------------------------------------

TEST_F(OffDefaultWriters, TheMbaReaderTakesTheRecordsOfOtherOriginWithEveryField) {
    // The head of an empty drawing, then records this program never writes.
    state.sheet.sheet_origin_x = 0;
    state.sheet.sheet_origin_y = 0;
    std::string head = mba();
    head = head.substr(0, head.find("***Daten***")) + "***Daten***\r\n";
    const std::string records =
        "C\r\n255\r\nS\r\n1\r\n"
        "L\r\n0\r\n0\r\n1\r\n1\r\n"
        // a turned ellipse arc
        "B\r\n40\r\n30\r\n10\r\n5\r\n20\r\n110\r\n30\r\n"
        // hatched, with a blue border, turned the other way
        "b\r\n60\r\n30\r\n8\r\n4\r\n0\r\n180\r\n-45\r\nKreuz\r\n-1\r\n16711680\r\n"
        // start, end, the control point next to the start, the one next to the end
        "K\r\n10\r\n50\r\n40\r\n50\r\n15\r\n40\r\n35\r\n42\r\n"
        "R\r\n0\r\n60\r\n10\r\n60\r\n"
        "W\r\n0\r\n70\r\n10\r\n70\r\n"
        "O\r\n0\r\n80\r\n10\r\n80\r\n"
        "C\r\n65280\r\n"
        "F\r\n3\r\n0\r\n90\r\n10\r\n90\r\n10\r\n100\r\n"
        "V\r\n2\r\n1\r\n0\r\n255\r\n1\r\n1\r\n2\r\n2\r\n"
        "Z\r\n";
    test::fresh_drawing();
    state.sheet.sheet_origin_x = 0;
    state.sheet.sheet_origin_y = 0;
    (void)read_mba_bytes(head + records, "");
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_line, kind_arc, kind_arc, kind_bezier, kind_hatch_line,
                                                   kind_wall_line, kind_wall_aux_line, kind_polygon}));
    const std::vector<int32_t> arcs = test::positions_of(kind_arc);
    ASSERT_EQ(arcs.size(), 2u);
    struct ArcCase {
        double cx, cy, rx, ry;
        float start, end, rotation;
        int8_t style;
        const char* hatch;
        uint8_t border;
        TColor border_colour;
    };
    const ArcCase expected[] = {
        {40, 30, 10, 5, 20, 110, 30, 1, "", 0, 0},
        {60, 30, 8, 4, 0, 180, -45, -101, "Kreuz", 1, rgb(0, 0, 255)},
    };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ArcCase& c = expected[i];
        double cx, cy, rx, ry;
        float start, end, rotation;
        ASSERT_TRUE(get_arc_geometry(arcs[i], cx, cy, rx, ry, start, end, rotation));
        EXPECT_NEAR(cx - ox, c.cx, 1e-9);
        EXPECT_NEAR(cy - oy, c.cy, 1e-9);
        EXPECT_NEAR(rx, c.rx, 1e-9);
        EXPECT_NEAR(ry, c.ry, 1e-9);
        EXPECT_FLOAT_EQ(start, c.start);
        EXPECT_FLOAT_EQ(end, c.end);
        EXPECT_FLOAT_EQ(rotation, c.rotation);
        EXPECT_EQ(get_object_line_style(arcs[i]), c.style);
        EXPECT_EQ(get_shape_hatch(arcs[i]), c.hatch);
        EXPECT_EQ(get_shape_border_flag(arcs[i]), c.border);
        EXPECT_EQ(get_shape_border_colour(arcs[i]), c.border_colour);
        TColor colour = 0;
        get_object_colour(arcs[i], colour);
        EXPECT_EQ(colour, rgb(255, 0, 0));
    }
    // The current line style is back after the hatched arc.
    EXPECT_EQ(state.attributes.current_line_style, 1);
    TPointD b[4];
    ASSERT_TRUE(get_bezier_points(test::positions_of(kind_bezier).at(0), b[0], b[1], b[2], b[3]));
    const TPointD bezier[4] = {{10, 50}, {15, 40}, {35, 42}, {40, 50}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(b[i].x - ox, bezier[i].x, 1e-9) << i;
        EXPECT_NEAR(b[i].y - oy, bezier[i].y, 1e-9) << i;
    }
    for (auto [kind, y] : {std::pair{kind_hatch_line, 60.0}, {kind_wall_line, 70.0}, {kind_wall_aux_line, 80.0}}) {
        double x1, y1, x2, y2;
        ASSERT_TRUE(get_line_points(test::positions_of(kind).at(0), x1, y1, x2, y2)) << int(kind);
        EXPECT_NEAR(x1 - ox, 0, 1e-9);
        EXPECT_NEAR(y1 - oy, y, 1e-9);
        EXPECT_NEAR(x2 - ox, 10, 1e-9);
        EXPECT_NEAR(y2 - oy, y, 1e-9);
    }
    const int32_t polygon = test::positions_of(kind_polygon).at(0);
    ASSERT_EQ(load_polygon_to_point_buffer(polygon), 3);
    EXPECT_NEAR(store.point_buffer_x[2] - ox, 10, 1e-9);
    EXPECT_NEAR(store.point_buffer_y[2] - oy, 100, 1e-9);
    TColor green = 0;
    get_object_colour(polygon, green);
    EXPECT_EQ(green, rgb(0, 255, 0));
}

// ---- DXF writer: layer names of a middle sub-layer, true colours, weights, types -----------

TEST_F(OffDefaultWriters, DxfEntitiesCarryTheirSubLayerColourWeightAndType) {
    LayersPart& t = state.layers;
    t.layer_names[1] = "Erdgeschoss";
    t.sub_layer_names[1][1] = "Leer";
    t.sub_layer_names[1][2] = "M\xC3\xB6" "bel";
    t.sub_layer_names[1][3] = "Ma\xC3\x9F" "e";
    state.sheet.pen_widths[3] = 3500;
    state.attributes.current_pen = 3;
    state.attributes.current_line_style = 2;
    t.current_sub_layer = 3;
    stamp_new_object(test::add_view_line(rgb(12, 34, 56), 40, 20, 140, 70));
    state.attributes.current_pen = 1;
    state.attributes.current_line_style = 1;
    t.current_sub_layer = 2;
    stamp_new_object(test::add_view_arc(rgb(255, 0, 0), 80, 60, 10, 10, 0, 360, 0));
    store.point_count = 0;
    for (TPointD q : {TPointD{100, 100}, TPointD{130, 100}, TPointD{130, 120}, TPointD{100, 100}})
        point_buffer_append(q.x, q.y);
    stamp_new_object(test::add_view_polygon());
    const auto entities = dxf_entities(dxf());
    std::vector<std::pair<std::string, DxfEntity>> drawn;
    for (const auto& e : entities)
        if (e.first == "LINE" || e.first == "CIRCLE" || e.first == "POLYLINE" || e.first == "LWPOLYLINE") drawn.push_back(e);
    ASSERT_EQ(drawn.size(), 3u);
    const DxfEntity& line = drawn[0].second;
    EXPECT_EQ(drawn[0].first, "LINE");
    EXPECT_EQ(line.find(8)->second, "Erdgeschoss - Ma\xDF" "e");
    EXPECT_EQ(real(line, 420), (12 << 16) | (34 << 8) | 56);
    EXPECT_EQ(real(line, 370), 35);
    EXPECT_EQ(line.find(6)->second, "DASHED");
    EXPECT_NEAR(real(line, 10), 40 - 30, 1e-9);
    EXPECT_NEAR(real(line, 20), 297 - (20 - 15), 1e-9);
    EXPECT_NEAR(real(line, 11), 140 - 30, 1e-9);
    EXPECT_NEAR(real(line, 21), 297 - (70 - 15), 1e-9);
    const DxfEntity& circle = drawn[1].second;
    EXPECT_EQ(drawn[1].first, "CIRCLE");
    EXPECT_EQ(circle.find(8)->second, "Erdgeschoss - M\xF6" "bel");
    EXPECT_EQ(real(circle, 62), 1);
    EXPECT_EQ(circle.count(420), 0u);  // an index colour of its own
    EXPECT_NEAR(real(circle, 10), 80 - 30, 1e-9);
    EXPECT_NEAR(real(circle, 20), 297 - (60 - 15), 1e-9);
    EXPECT_NEAR(real(circle, 40), 10, 1e-9);
    const DxfEntity& outline = drawn[2].second;
    EXPECT_EQ(int(real(outline, 70)) & 1, 1) << "closed";
}

// ---- QRX: a turned ellipse arc and a turned bold text, from a sheet corner away from the origin ----

TEST_F(OffDefaultWriters, QrxRecordsOfTurnedShapesHoldTheirValuesFromTheSheetsCorner) {
    stamp_new_object(test::add_view_line(0, 40, 20, 50, 30));
    stamp_new_object(test::add_view_arc(0, 80, 60, 10, 5, 20, 110, 30));
    TextStyleBytes bold{};
    bold.bold = 1;
    stamp_new_object(test::add_view_text("Turm", "Arial", 120, 90, 5, 0, 135, bold, 0));
    const std::string bytes = encode_qrx();
    ByteWriter arc;
    arc.u8('B');
    for (double v : {80.0 - 30, 60.0 - 15, 10.0, 5.0}) arc.f64(v);
    for (float v : {20.0f, 110.0f, 30.0f}) arc.f32(v);
    EXPECT_NE(bytes.find(arc.bytes), std::string::npos) << "the arc's record";
    ByteWriter text;
    text.u8('T');
    text.f64(120 - 30);
    text.f64(90 - 15);
    text.f32(5);
    text.f32(0);
    text.f32(135);
    for (uint8_t b : {1, 0, 0, 0, 0, 0}) text.u8(b);
    text.short_string("Turm");
    text.short_string("Arial");
    EXPECT_NE(bytes.find(text.bytes), std::string::npos) << "the text's record";

    // Read back: at the reading drawing's sheet corner plus the values.
    test::fresh_drawing();
    (void)read_qrx_bytes(bytes, "");
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    const std::vector<int32_t> arcs = test::positions_of(kind_arc);
    ASSERT_EQ(arcs.size(), 1u);
    double cx, cy, rx, ry;
    float start, end, rotation;
    ASSERT_TRUE(get_arc_geometry(arcs[0], cx, cy, rx, ry, start, end, rotation));
    EXPECT_NEAR(cx - ox, 50, 1e-9);
    EXPECT_NEAR(cy - oy, 45, 1e-9);
    EXPECT_EQ(rx, 10);
    EXPECT_EQ(ry, 5);
    EXPECT_EQ(start, 20);
    EXPECT_EQ(end, 110);
    EXPECT_EQ(rotation, 30);
    const std::vector<int32_t> texts = test::positions_of(kind_flowing_text);
    ASSERT_EQ(texts.size(), 1u);
    double x = 0, y = 0;
    int n = 0;
    ASSERT_TRUE(get_flowing_text_lines(texts[0], x, y, n));
    EXPECT_NEAR(x - ox, 90, 1e-9);
    EXPECT_NEAR(y - oy, 75, 1e-9);
    EXPECT_EQ(state.text.text_lines[1], "Turm");
    EXPECT_EQ(state.text.text_line_styles[1], "1111");  // bold
    TFlowingTextAttributes a;
    ASSERT_TRUE(get_flowing_text_attributes(texts[0], a));
    EXPECT_EQ(a.angle, 135);
    EXPECT_EQ(a.height, 5);
}

// ---- DVG: turned arcs across the zero angle, filled, in the middle of the elements ----------

// The smallest DVG header: paper 104, margins, scale, unit, eight pens, 250 empty layer names.
std::string dvg_header() {
    std::vector<std::string> lines = {"Quarvel 2.0 DVG", "Test", "1", "STANDARD.FNT", "104", "0", "10", "10", "5", "5",
                                      "0", "0", "0,0001", "Text", "0", "0", "0", "0", "8"};
    for (int i = 0; i < 14; ++i) lines.push_back(i < 8 ? std::to_string(100 * (i + 1)) : "0");
    lines.push_back("250");
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    for (int k = 0; k < 250; ++k) s += "N\xFF";
    return s;
}

std::string dvg_coordinates(std::initializer_list<int> micrometres) {
    std::string s;
    for (int v : micrometres) {
        s.push_back(char(v & 0xFF));
        s.push_back(char((v >> 8) & 0xFF));
        s.push_back(char((v >> 16) & 0xFF));
    }
    return s;
}

std::string dvg_i16(int v) {
    const uint16_t u = uint16_t(int16_t(v));
    return std::string{char(u >> 8), char(u & 0xFF)};
}

TEST_F(ExchangeTest, DvgArcsTurnMirrorTheirAnglesAndCrossZero) {
    const std::string bytes =
        dvg_header() + "\x4c" + dvg_coordinates({0, 0, 1000, 1000}) +
        // turned by 45 degrees, red
        "\x57" + dvg_i16(45) + "\x64" + std::string("\xFF\x00\x00", 3) +
        // from 30 to 120 degrees in the file's sense: 240 to 330 in the drawing's
        "\x4b" + dvg_coordinates({50000, 30000, 10000, 5000}) + dvg_i16(300) + dvg_i16(1200) +
        // from 300 to 60: 300 to 420, across the zero angle; filled
        "\x16" + dvg_coordinates({80000, 40000, 6000, 6000}) + dvg_i16(3000) + dvg_i16(600) +
        "\x4c" + dvg_coordinates({2000, 2000, 3000, 3000});
    ASSERT_EQ(import_dvg_bytes(bytes), ImportOutcome::read);
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_line, kind_arc, kind_arc, kind_line}));
    const std::vector<int32_t> arcs = test::positions_of(kind_arc);
    ASSERT_EQ(arcs.size(), 2u);
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    struct Case {
        double cx, cy, rx, ry;
        float start, end, rotation;
        bool filled;
    };
    const Case cases[] = {{50, 30, 10, 5, 240, 330, 45, false}, {80, 40, 6, 6, 300, 420, 45, true}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        double cx, cy, rx, ry;
        float start, end, rotation;
        ASSERT_TRUE(get_arc_geometry(arcs[i], cx, cy, rx, ry, start, end, rotation));
        EXPECT_NEAR(cx - ox, c.cx, 1e-9);
        EXPECT_NEAR(cy - oy, c.cy, 1e-9);
        EXPECT_NEAR(rx, c.rx, 1e-9);
        EXPECT_NEAR(ry, c.ry, 1e-9);
        EXPECT_FLOAT_EQ(start, c.start);
        EXPECT_FLOAT_EQ(end, c.end);
        EXPECT_FLOAT_EQ(rotation, c.rotation);
        EXPECT_EQ(get_object_line_style(arcs[i]) < 0, c.filled);
        TColor colour = 0;
        get_object_colour(arcs[i], colour);
        EXPECT_EQ(colour, rgb(255, 0, 0));
    }
}

// ---- PLA: the records of a turned ellipse arc and a turned text carry every value ----------

TEST_F(OffDefaultWriters, PlaRecordsOfTurnedShapesCarryTheirAngles) {
    stamp_new_object(test::add_view_line(0, 40, 20, 50, 30));
    stamp_new_object(test::add_view_arc(0, 80, 60, 10, 5, 200, 330, -60));
    TextStyleBytes italic{};
    italic.italic = 1;
    stamp_new_object(test::add_view_text("Turm", "Arial", 120, 90, 5, 2, 135, italic, 0));
    stamp_new_object(test::add_view_line(0, 60, 20, 70, 30));
    const std::string bytes = encode_pla();
    const FileFormat pla{DrawingVersion::NB100, 1};
    ByteWriter arc;
    write_arc_record(arc, ArcRecord{80, 60, 10, 5, 200, 330, -60, {}}, pla);
    EXPECT_NE(bytes.find(arc.bytes), std::string::npos) << "the arc's record";
    ByteWriter text;
    write_text_record(text, TextRecord{120, 90, 5, 2, 135, italic, "Turm", "Arial"});
    EXPECT_NE(bytes.find(text.bytes), std::string::npos) << "the text's record";
}

// ---- WMF export of the current layer or sub-layer: a middle one ------------------------------

TEST_F(OffDefaultWriters, TheMetafileOfAMiddleSubLayerHoldsItsObjectsOnly) {
    // Three layers of three sub-layers, all shown; one line on each chosen
    // sub-layer, each in a place of its own; layer 2, sub-layer 2 current.
    auto drawing = [this](const std::function<bool(int, int)>& chosen) {
        test::fresh_drawing();
        SetUp();
        LayersPart& t = state.layers;
        t.layer_names[2] = "Zwei";
        t.layer_names[3] = "Drei";
        t.layer_display_mode = 1;
        for (int l = 1; l <= 3; ++l) {
            t.sub_layer_display_modes[size_t(l)] = 1;
            for (int s = 1; s <= 3; ++s) t.sub_layer_names[size_t(l)][size_t(s)] = "U" + std::to_string(s);
        }
        for (uint8_t l = 1; l <= 3; ++l)
            for (uint8_t s = 1; s <= 3; ++s) {
                if (!chosen(l, s)) continue;
                t.current_layer = l;
                t.current_sub_layer = s;
                stamp_new_object(
                    test::add_view_line(rgb(10 * l, 20 * s, 0), 40 + 30 * s, 40 + 30 * l, 60 + 30 * s, 50 + 30 * l));
            }
        t.current_layer = 2;
        t.current_sub_layer = 2;
    };
    drawing([](int, int) { return true; });
    const std::string layer = metafile_bytes_of_drawing(MetafileKind::wmf, MbaExportScope::current_layer);
    const std::string sub_layer = metafile_bytes_of_drawing(MetafileKind::wmf, MbaExportScope::current_sub_layer);
    const std::string whole = metafile_bytes_of_drawing(MetafileKind::wmf, MbaExportScope::whole_drawing);
    ASSERT_FALSE(layer.empty());
    EXPECT_NE(layer, sub_layer);
    EXPECT_NE(layer, whole);
    // Each the same picture as the whole drawing of only those objects.
    drawing([](int l, int) { return l == 2; });
    EXPECT_EQ(layer, metafile_bytes_of_drawing(MetafileKind::wmf, MbaExportScope::whole_drawing));
    drawing([](int l, int s) { return l == 2 && s == 2; });
    EXPECT_EQ(sub_layer, metafile_bytes_of_drawing(MetafileKind::wmf, MbaExportScope::whole_drawing));
}

// ---- DXF reader: turned texts in a turned block, circles stretched, array copies ----------

TEST_F(ExchangeTest, DxfTextsOfATurnedBlockTurnWithIt) {
    const std::string text = "0\nTEXT\n8\n0\n10\n10\n20\n0\n30\n0\n40\n2.5\n1\nTurm\n50\n15\n";
    // Placed at (100, 50), twice the size, turned by 30 degrees.
    const std::vector<CadEntity> got =
        read_entities(dxf_with_block(text, "10\n100\n20\n50\n30\n0\n41\n2\n42\n2\n50\n30\n"));
    ASSERT_EQ(got.size(), 1u);
    const CadEntity& e = got[0];
    ASSERT_EQ(e.kind, CadEntityKind::text);
    EXPECT_EQ(e.text_lines, std::vector<std::string>{"Turm"});
    EXPECT_NEAR(e.anchor.x, 100 + 20 * std::cos(rad(30)), 1e-9);
    EXPECT_NEAR(e.anchor.y, 50 + 20 * std::sin(rad(30)), 1e-9);
    EXPECT_NEAR(e.height, 5, 1e-9);
    EXPECT_NEAR(e.rotation, 45, 1e-9);
    EXPECT_EQ(e.layer, "L");
}

TEST_F(ExchangeTest, DxfCirclesOfAStretchedBlockBecomeTheirOutline) {
    const std::string circle = "0\nCIRCLE\n8\n0\n10\n10\n20\n0\n30\n0\n40\n5\n";
    // Twice as wide as high: no circle any more.
    const std::vector<CadEntity> got = read_entities(dxf_with_block(circle, "10\n100\n20\n50\n30\n0\n41\n2\n42\n1\n"));
    ASSERT_EQ(got.size(), 1u);
    const CadEntity& e = got[0];
    ASSERT_EQ(e.kind, CadEntityKind::polyline);
    EXPECT_TRUE(e.closed);
    double l = 1e9, r = -1e9, b = 1e9, t = -1e9;
    for (const CadVertex& v : e.vertices) {
        l = std::min(l, v.x), r = std::max(r, v.x), b = std::min(b, v.y), t = std::max(t, v.y);
        // On the ellipse about (120, 50) with half axes 10 and 5.
        EXPECT_NEAR(std::pow((v.x - 120) / 10, 2) + std::pow((v.y - 50) / 5, 2), 1, 1e-9);
    }
    EXPECT_NEAR(l, 110, 1e-9);
    EXPECT_NEAR(r, 130, 1e-9);
    EXPECT_NEAR(b, 45, 1e-9);
    EXPECT_NEAR(t, 55, 1e-9);
}

TEST_F(ExchangeTest, DxfArrayCopiesStandAtTheirColumnAndRowOfTheTurnedGrid) {
    const std::string line = "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n";
    // Three columns 10 apart, two rows 20 apart, the grid turned by 90 degrees about the insert point.
    const std::vector<CadEntity> got =
        read_entities(dxf_with_block(line, "10\n100\n20\n50\n30\n0\n50\n90\n70\n3\n71\n2\n44\n10\n45\n20\n"));
    ASSERT_EQ(got.size(), 6u);
    std::vector<std::pair<long, long>> starts;
    for (const CadEntity& e : got) {
        ASSERT_EQ(e.kind, CadEntityKind::line);
        ASSERT_EQ(e.points.size(), 2u);
        // Each copy's line turned too: it runs up by 1.
        EXPECT_NEAR(e.points[1].x - e.points[0].x, 0, 1e-9);
        EXPECT_NEAR(e.points[1].y - e.points[0].y, 1, 1e-9);
        starts.push_back({std::lround(e.points[0].x), std::lround(e.points[0].y)});
    }
    std::sort(starts.begin(), starts.end());
    // Columns go along the turned x axis (up), rows along the turned y axis (left).
    const std::vector<std::pair<long, long>> want = {{80, 50}, {80, 60}, {80, 70}, {100, 50}, {100, 60}, {100, 70}};
    EXPECT_EQ(starts, want);
}

// ---- CAD import: a turned elliptic arc keeps its ends with y turned over ---------------------

TEST_F(ExchangeTest, ATurnedEllipticArcImportsWithItsEndsWhereTheFileHasThem) {
    // About (0, 0), major axis 10 along 30 degrees, ratio 0.5, parameters 0 to 90.
    const double a = rad(30);
    const std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nELLIPSE\n8\nE\n10\n0\n20\n0\n30\n0\n11\n" +
                            std::to_string(10 * std::cos(a)) + "\n21\n" + std::to_string(10 * std::sin(a)) +
                            "\n31\n0\n40\n0.5\n41\n0\n42\n" + std::to_string(pi / 2) + "\n0\nENDSEC\n0\nEOF\n";
    QTemporaryDir dir;
    const std::string path = from_qstring(dir.path()) + "/ellipse.dxf";
    {
        QFile f(to_qstring(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dxf.data(), qint64(dxf.size()));
    }
    state.selection.cad_import_pending = 0;
    Tdwgdialog importer;
    ASSERT_TRUE(importer.importieren(path));
    state.selection.cad_import_pending = 0;
    EXPECT_TRUE(take_shown_messages().empty());
    const std::vector<int32_t> arcs = test::positions_of(kind_arc);
    ASSERT_EQ(arcs.size(), 1u);
    double cx, cy, rx, ry;
    float start, end, rotation;
    ASSERT_TRUE(get_arc_geometry(arcs[0], cx, cy, rx, ry, start, end, rotation));
    const double k = ry / 10;  // the import's scale
    ASSERT_GT(k, 0);
    EXPECT_NEAR(rx, 5 * k, 1e-5 * k);
    // A point of the arc object at its parameter t as the program draws it
    // (anticlockwise on the screen, y down), about its centre.
    auto point = [&](double t) {
        double x = 0, y = 0;
        ellipse_point(0, 0, rx, ry, rotation, t, x, y);
        return TPointD{x / k, y / k};
    };
    // The file's ends, y turned over: (10 cos 30, -10 sin 30) and 0.5 × (−10 sin 30, −10 cos 30).
    const TPointD first = point(start), last = point(end);
    EXPECT_NEAR(first.x, 10 * std::cos(a), 1e-4);
    EXPECT_NEAR(first.y, -10 * std::sin(a), 1e-4);
    EXPECT_NEAR(last.x, -5 * std::sin(a), 1e-4);
    EXPECT_NEAR(last.y, -5 * std::cos(a), 1e-4);
    EXPECT_NEAR(end - start, 90, 1e-3);
}

// ---- DXF writer: a turned text of several lines as MTEXT at its own corner -----------------

TEST_F(OffDefaultWriters, ATurnedTextOfTwoLinesIsMtextAtItsCornerAlongItsDirection) {
    for (float angle : {30.0f, 200.0f}) {
        SCOPED_TRACE(angle);
        test::fresh_drawing();
        SetUp();
        state.text.text_lines[1] = "Erste";
        state.text.text_line_styles[1] = "00000";
        state.text.text_lines[2] = "{Zweite}";
        state.text.text_line_styles[2] = "00000000";
        stamp_new_object(test::add_view_flowing_text("Arial", 2, 50, 40, 40, 4, angle, 0, 0, 0, 0, 0, 0, 100));
        std::vector<DxfEntity> texts;
        for (const auto& [type, e] : dxf_entities(dxf()))
            if (type == "MTEXT") texts.push_back(e);
        ASSERT_EQ(texts.size(), 1u);
        const DxfEntity& e = texts[0];
        EXPECT_NEAR(real(e, 10), 50 - 30, 1e-4);
        EXPECT_NEAR(real(e, 20), 297 - (40 - 15), 1e-4);
        // The direction as its angle (the writer gives the angle, not the x-direction vector).
        EXPECT_NEAR(std::fmod(real(e, 50) + 360, 360), angle, 1e-6);
        EXPECT_NEAR(real(e, 40), 4, 1e-9);
        EXPECT_GT(real(e, 41), 0);
        EXPECT_EQ(e.find(1)->second, "Erste\\P\\{Zweite\\}");
    }
}

// ---- SVG: a text in a turned group runs along its group's lines ------------------------------

TEST_F(ExchangeTest, SvgTextsOfATurnedGroupRunAlongTheGroupsLines) {
    std::vector<CadEntity> got;
    CadWalk walk;
    walk.entity = [&](const CadEntity& e) { got.push_back(e); };
    std::string error;
    // rotate(30) turns clockwise on the page: y up, the line and the text run at −30 degrees.
    const std::string svg =
        R"x(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" viewBox="0 0 100 50">)x"
        R"x(<g transform="rotate(30 10 10)"><line x1="10" y1="10" x2="20" y2="10" stroke="black"/>)x"
        R"x(<text x="10" y="10" font-size="5">Turm</text></g></svg>)x";
    ASSERT_EQ(read_svg_bytes(svg, walk, error), CadLoad::read) << error;
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(got[0].vertices.size(), 2u);
    const double line_angle = std::atan2(got[0].vertices[1].y - got[0].vertices[0].y,
                                         got[0].vertices[1].x - got[0].vertices[0].x) * 180 / pi;
    EXPECT_NEAR(line_angle, -30, 1e-9);
    ASSERT_EQ(got[1].kind, CadEntityKind::text);
    EXPECT_NEAR(got[1].anchor.x, 10, 1e-9);
    EXPECT_NEAR(got[1].anchor.y, -10, 1e-9);
    EXPECT_NEAR(got[1].rotation, -30, 1e-9);
    EXPECT_NEAR(got[1].height, 5 * 0.7, 1e-9);
}

// ---- DXF reader: an arc whose extrusion points down (what mirroring leaves in a CAD file) ------

TEST_F(ExchangeTest, DxfArcsWithADownwardExtrusionAreMirroredIntoPlace) {
    // In its own coordinates about (20, 0) from 0 to 90 degrees; seen from
    // above, x runs the other way: about (−20, 0) from 90 to 180.
    const std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nARC\n8\n0\n10\n20\n20\n0\n30\n0\n40\n10\n210\n0\n220\n0\n230\n-1\n"
                            "50\n0\n51\n90\n0\nENDSEC\n0\nEOF\n";
    const std::vector<CadEntity> got = read_entities(dxf);
    ASSERT_EQ(got.size(), 1u);
    const CadEntity& e = got[0];
    ASSERT_EQ(e.kind, CadEntityKind::arc);
    EXPECT_NEAR(e.centre.x, -20, 1e-9);
    EXPECT_NEAR(e.centre.y, 0, 1e-9);
    EXPECT_NEAR(e.radius, 10, 1e-9);
    const TPointD m = arc_middle(e);
    EXPECT_NEAR(m.x, -20 - 10 * std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(m.y, 10 * std::sqrt(0.5), 1e-9);
}

// The other entities that lie in their own plane: with a downward extrusion, x runs the other way seen from above.
TEST_F(ExchangeTest, DxfPlanarEntitiesLandWhereTheirExtrusionPutsThem) {
    const std::string down = "210\n0\n220\n0\n230\n-1\n";
    const auto entities = [](const std::string& items) {
        return read_entities("0\nSECTION\n2\nENTITIES\n" + items + "0\nENDSEC\n0\nEOF\n");
    };
    {
        const std::vector<CadEntity> got = entities("0\nCIRCLE\n8\n0\n10\n3\n20\n4\n30\n0\n40\n2\n" + down);
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got[0].kind, CadEntityKind::circle);
        EXPECT_NEAR(got[0].centre.x, -3, 1e-9);
        EXPECT_NEAR(got[0].centre.y, 4, 1e-9);
        EXPECT_NEAR(got[0].radius, 2, 1e-9);
    }
    {
        // A half circle bowing below its chord from (0, 0) to (10, 0): it still bows below.
        const std::vector<CadEntity> got =
            entities("0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n" + down + "10\n0\n20\n0\n42\n1\n10\n10\n20\n0\n");
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got[0].vertices.size(), 2u);
        EXPECT_NEAR(got[0].vertices[0].x, 0, 1e-9);
        EXPECT_NEAR(got[0].vertices[0].y, 0, 1e-9);
        EXPECT_NEAR(got[0].vertices[0].bulge, -1, 1e-9);
        EXPECT_NEAR(got[0].vertices[1].x, -10, 1e-9);
        EXPECT_NEAR(got[0].vertices[1].y, 0, 1e-9);
        EXPECT_FALSE(got[0].closed);
    }
    {
        // Kept readable: it runs from its mirrored anchor to the left, so it is right-aligned there.
        const std::vector<CadEntity> got =
            entities("0\nTEXT\n8\n0\n10\n5\n20\n2\n30\n0\n40\n2.5\n1\nNord\n50\n30\n" + down);
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got[0].kind, CadEntityKind::text);
        EXPECT_NEAR(got[0].anchor.x, -5, 1e-9);
        EXPECT_NEAR(got[0].anchor.y, 2, 1e-9);
        EXPECT_NEAR(got[0].height, 2.5, 1e-9);
        EXPECT_NEAR(got[0].rotation, -30, 1e-9);
        EXPECT_EQ(got[0].h_align, 2);
        EXPECT_EQ(got[0].v_align, 0);
    }
    {
        // A reference at (10, 5) of its plane lands at (−10, 5), its block mirrored with it.
        const std::vector<CadEntity> got =
            read_entities(dxf_with_block("0\nLINE\n8\n0\n10\n1\n20\n0\n30\n0\n11\n2\n21\n1\n31\n0\n",
                                         "10\n10\n20\n5\n30\n0\n" + down));
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got[0].points.size(), 2u);
        EXPECT_NEAR(got[0].points[0].x, -11, 1e-9);
        EXPECT_NEAR(got[0].points[0].y, 5, 1e-9);
        EXPECT_NEAR(got[0].points[1].x, -12, 1e-9);
        EXPECT_NEAR(got[0].points[1].y, 6, 1e-9);
    }
    {
        // A plane standing upright, facing x: its x axis runs along y and its height lies along x.
        // Seen from above, a circle there is a stroke and a text nothing.
        const std::vector<CadEntity> got =
            entities("0\nCIRCLE\n8\n0\n10\n3\n20\n4\n30\n5\n40\n2\n210\n1\n220\n0\n230\n0\n"
                     "0\nTEXT\n8\n0\n10\n5\n20\n2\n30\n0\n40\n2.5\n1\nNord\n210\n1\n220\n0\n230\n0\n");
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got[0].kind, CadEntityKind::polyline);
        double low = 1e9, high = -1e9;
        for (const CadVertex& v : got[0].vertices) {
            EXPECT_NEAR(v.x, 5, 1e-9);
            low = std::min(low, v.y), high = std::max(high, v.y);
        }
        EXPECT_NEAR(low, 1, 1e-9);
        EXPECT_NEAR(high, 5, 1e-9);
    }
    {
        // An upward extrusion leaves everything where it stands, and a line is never in a plane of its own.
        const std::vector<CadEntity> got =
            entities("0\nARC\n8\n0\n10\n20\n20\n0\n30\n0\n40\n10\n210\n0\n220\n0\n230\n1\n50\n0\n51\n90\n"
                     "0\nLINE\n8\n0\n10\n1\n20\n2\n30\n0\n11\n3\n21\n4\n31\n0\n" + down);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_NEAR(got[0].centre.x, 20, 1e-9);
        EXPECT_NEAR(got[0].start_angle, 0, 1e-9);
        EXPECT_NEAR(got[0].end_angle, 90, 1e-9);
        ASSERT_EQ(got[1].points.size(), 2u);
        EXPECT_NEAR(got[1].points[0].x, 1, 1e-9);
        EXPECT_NEAR(got[1].points[1].x, 3, 1e-9);
    }
}

// ---- DXF writer: a turned ellipse arc as a polyline from the sheet's bottom edge -------------

TEST_F(OffDefaultWriters, ATurnedEllipseArcIsAPolylineWithItsEndsTurnedOver) {
    stamp_new_object(test::add_view_arc(0, 80, 60, 10, 5, 0, 90, 30));
    std::vector<DxfEntity> lines;
    std::string type;
    for (const auto& [t, e] : dxf_entities(dxf()))
        if (t == "LWPOLYLINE" || t == "POLYLINE") lines.push_back(e), type = t;
    ASSERT_EQ(lines.size(), 1u);
    const DxfEntity& e = lines[0];
    std::vector<double> xs, ys;
    for (auto [it, end] = e.equal_range(10); it != end; ++it) xs.push_back(std::stod(it->second));
    for (auto [it, end] = e.equal_range(20); it != end; ++it) ys.push_back(std::stod(it->second));
    ASSERT_EQ(type, "LWPOLYLINE");
    ASSERT_EQ(xs.size(), 13u);
    ASSERT_EQ(ys.size(), 13u);
    EXPECT_EQ(int(real(e, 70)) & 1, 0) << "open";
    // (88.660254, 55) and (77.5, 55.669873) on the sheet, y from the bottom edge.
    EXPECT_NEAR(xs.front(), 88.660254 - 30, 1e-4);
    EXPECT_NEAR(ys.front(), 297 - (55 - 15), 1e-4);
    EXPECT_NEAR(xs.back(), 77.5 - 30, 1e-4);
    EXPECT_NEAR(ys.back(), 297 - (55.669873 - 15), 1e-4);
}

// ---- SVG: mirrored ellipses, turned rectangles, scaled texts ------------------------------

TEST_F(ExchangeTest, SvgMirroredEllipsesTurnedRectanglesAndScaledTexts) {
    std::vector<CadEntity> got;
    CadWalk walk;
    walk.entity = [&](const CadEntity& e) { got.push_back(e); };
    std::string error;
    const std::string svg =
        R"x(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" viewBox="0 0 100 50">)x"
        R"x(<g transform="scale(-1,1) translate(-40,0)"><ellipse cx="10" cy="10" rx="6" ry="3" stroke="black" fill="none"/></g>)x"
        R"x(<rect x="0" y="0" width="10" height="5" transform="rotate(90)" stroke="black" fill="none"/>)x"
        R"x(<g transform="scale(2)"><text x="5" y="5" font-size="10">A</text></g>)x"
        "</svg>";
    ASSERT_EQ(read_svg_bytes(svg, walk, error), CadLoad::read) << error;
    ASSERT_EQ(got.size(), 3u);
    // Moved to (−30, 10), then mirrored to (30, 10): y up, (30, −10).
    const CadEntity& ellipse = got[0];
    ASSERT_EQ(ellipse.kind, CadEntityKind::ellipse);
    EXPECT_NEAR(ellipse.centre.x, 30, 1e-9);
    EXPECT_NEAR(ellipse.centre.y, -10, 1e-9);
    EXPECT_NEAR(ellipse.radius, 6, 1e-9);
    EXPECT_NEAR(ellipse.ratio, 0.5, 1e-9);
    EXPECT_NEAR(std::abs(ellipse.major_axis.x), 6, 1e-9);
    EXPECT_NEAR(ellipse.major_axis.y, 0, 1e-9);
    EXPECT_NEAR(ellipse.end_angle - ellipse.start_angle, 360, 1e-9);
    // Turned a quarter: corners (0, 0), (0, 10), (−5, 10), (−5, 0) on the page; y up.
    const CadEntity& rect = got[1];
    ASSERT_EQ(rect.kind, CadEntityKind::polyline);
    EXPECT_TRUE(rect.closed);
    double l = 1e9, r = -1e9, b = 1e9, t = -1e9;
    for (const CadVertex& v : rect.vertices) {
        l = std::min(l, v.x), r = std::max(r, v.x), b = std::min(b, v.y), t = std::max(t, v.y);
        EXPECT_EQ(v.bulge, 0);
    }
    EXPECT_NEAR(l, -5, 1e-9);
    EXPECT_NEAR(r, 0, 1e-9);
    EXPECT_NEAR(b, -10, 1e-9);
    EXPECT_NEAR(t, 0, 1e-9);
    // Twice the size: the anchor at (10, −10), the cap height 0.7 of a 20 em.
    const CadEntity& text = got[2];
    ASSERT_EQ(text.kind, CadEntityKind::text);
    EXPECT_NEAR(text.anchor.x, 10, 1e-9);
    EXPECT_NEAR(text.anchor.y, -10, 1e-9);
    EXPECT_NEAR(text.height, 14, 1e-9);
    EXPECT_NEAR(text.rotation, 0, 1e-9);
}

TEST_F(ExchangeTest, SvgElementsAfterAGroupWithATextAreNotInThatGroup) {
    std::vector<CadEntity> got;
    CadWalk walk;
    walk.entity = [&](const CadEntity& e) { got.push_back(e); };
    std::string error;
    const std::string svg =
        R"x(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" viewBox="0 0 100 50">)x"
        R"x(<g id="Beschriftung" transform="scale(2)"><text x="5" y="5" font-size="10">A</text></g>)x"
        R"x(<line x1="1" y1="2" x2="3" y2="4" stroke="black"/></svg>)x";
    ASSERT_EQ(read_svg_bytes(svg, walk, error), CadLoad::read) << error;
    ASSERT_EQ(got.size(), 2u);
    const CadEntity& line = got[1];
    ASSERT_EQ(line.vertices.size(), 2u);
    EXPECT_NEAR(line.vertices[0].x, 1, 1e-9);
    EXPECT_NEAR(line.vertices[0].y, -2, 1e-9);
    EXPECT_NEAR(line.vertices[1].x, 3, 1e-9);
    EXPECT_NEAR(line.vertices[1].y, -4, 1e-9);
    EXPECT_NE(line.layer, "Beschriftung");
}

// ---- Readers: outlines of far more points than one point buffer -----------------------------

TEST_F(ExchangeTest, LongOutlinesComeThroughTheReadersWholeWithTheirMiddlePoint) {
    constexpr int n = 40000;
    auto x_of = [](int i) { return double(i % 1000); };
    auto y_of = [](int i) { return double(i / 1000) + (i % 2) * 0.5; };
    // DXF: one LWPOLYLINE.
    {
        std::string entity = "0\nLWPOLYLINE\n8\nLang\n90\n" + std::to_string(n) + "\n70\n0\n";
        for (int i = 0; i < n; ++i) entity += "10\n" + std::to_string(x_of(i)) + "\n20\n" + std::to_string(y_of(i)) + "\n";
        const std::vector<CadEntity> got = read_entities("0\nSECTION\n2\nENTITIES\n" + entity + "0\nENDSEC\n0\nEOF\n");
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got[0].vertices.size(), size_t(n));
        EXPECT_EQ(got[0].layer, "Lang");
        for (int i : {0, 16383, 16384, n / 2 + 1, 32767, 32768, n - 1}) {
            EXPECT_NEAR(got[0].vertices[size_t(i)].x, x_of(i), 1e-9) << i;
            EXPECT_NEAR(got[0].vertices[size_t(i)].y, y_of(i), 1e-9) << i;
        }
    }
    // HPGL: one pen-down run of as many points (40 plotter units a millimetre).
    {
        std::string hpgl = "IN;SP1;PU0,0;PD";
        for (int i = 1; i < n; ++i) hpgl += (i > 1 ? "," : "") + std::to_string(int(x_of(i) * 40)) + "," +
                                           std::to_string(int(y_of(i) * 40));
        hpgl += ";PU;";
        const std::vector<CadEntity> got = read_hpgl(hpgl);
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got[0].vertices.size(), size_t(n));
        for (int i : {0, 16384, n / 2 + 1, 32768, n - 1}) {
            EXPECT_NEAR(got[0].vertices[size_t(i)].x, x_of(i), 1e-9) << i;
            EXPECT_NEAR(got[0].vertices[size_t(i)].y, y_of(i), 1e-9) << i;
        }
    }
}

// ---- CAD import: a turned text aligned right and in the middle finds its top-left corner ----------

TEST_F(ExchangeTest, ATurnedRightAlignedTextImportsAtItsTopLeftCorner) {
    struct Case {
        const char* what;
        int h, v;             // DXF codes 72 and 73
        double shift, rise;   // the box widths and the 1.38 heights the corner lies back and up
    };
    const Case cases[] = {
        {"left on the base line", 0, 0, 0, 1},
        {"right in the middle", 2, 2, 1, 0.5},
        {"centred at the top", 1, 3, 0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::fresh_drawing();
        ExchangeTest::SetUp();
        const std::string codes = c.h == 0 && c.v == 0 ? "10\n100\n20\n50\n30\n0\n"
                                                       : "10\n0\n20\n0\n30\n0\n11\n100\n21\n50\n31\n0\n72\n" +
                                                             std::to_string(c.h) + "\n73\n" + std::to_string(c.v) + "\n";
        const std::string dxf =
            "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\nT\n" + codes + "40\n2.5\n1\nTurm\n50\n30\n0\nENDSEC\n0\nEOF\n";
        QTemporaryDir dir;
        const std::string path = from_qstring(dir.path()) + "/text.dxf";
        {
            QFile f(to_qstring(path));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(dxf.data(), qint64(dxf.size()));
        }
        state.selection.cad_import_pending = 0;
        Tdwgdialog importer;
        ASSERT_TRUE(importer.importieren(path));
        state.selection.cad_import_pending = 0;
        const std::vector<int32_t> texts = test::positions_of(kind_flowing_text);
        ASSERT_EQ(texts.size(), 1u);
        TFlowingTextAttributes a;
        ASSERT_TRUE(get_flowing_text_attributes(texts[0], a));
        EXPECT_NEAR(a.angle, 30, 1e-4);
        EXPECT_NEAR(a.height, 2.5, 1e-6);
        EXPECT_GT(a.box_width, 0);
        double x = 0, y = 0;
        int n = 0;
        ASSERT_TRUE(get_flowing_text_lines(texts[0], x, y, n));
        EXPECT_EQ(n, 1);
        // In the file (y up) the corner lies back along the text and up across it; the drawing turns y over.
        const double s30 = 0.5, c30 = std::sqrt(0.75);
        const double rise = 1.38 * 2.5 * c.rise, back = a.box_width * c.shift;
        EXPECT_NEAR(x, 100 - rise * s30 - back * c30, 1e-3);
        EXPECT_NEAR(y, -(50 + rise * c30 - back * s30), 1e-3);
    }
}

TEST_F(OffDefaultWriters, TheMbaReaderTakesFilledShapesGroupsAndPicturesOfOtherOrigin) {
    state.sheet.sheet_origin_x = 0;
    state.sheet.sheet_origin_y = 0;
    std::string head = mba();
    head = head.substr(0, head.find("***Daten***")) + "***Daten***\r\n";
    // A picture beside the file, named with a folder that does not exist here.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.path() + "/Bild.png"));
    const std::string records =
        "S\r\n1\r\n"
        "G\r\n1\r\n2\r\n300\r\n400\r\nGruppe\r\n"
        // a polygon with an empty hatch name: the plain line style, its border kept
        "f\r\n3\r\n0\r\n0\r\n10\r\n0\r\n10\r\n10\r\n\r\n-1\r\n255\r\n"
        // a spline and a Bezier curve, hatched
        "a\r\n3\r\n20\r\n0\r\n30\r\n10\r\n40\r\n0\r\nKreuz\r\n0\r\n0\r\n"
        "k\r\n50\r\n0\r\n80\r\n0\r\n55\r\n10\r\n75\r\n12\r\nLinien\r\n-1\r\n65280\r\n"
        "X\r\nfreier Text\r\n"
        "I\r\n100\r\n20\r\n140\r\n50\r\nC:\\Bilder\\Bild.png\r\n"
        "Z\r\n";
    test::fresh_drawing();
    state.sheet.sheet_origin_x = 0;
    state.sheet.sheet_origin_y = 0;
    (void)read_mba_bytes(head + records, from_qstring(dir.path()));
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_group_start, kind_polygon, kind_spline, kind_bezier,
                                                   kind_group_end, kind_bitmap}));
    const int32_t group = test::positions_of(kind_group_start).at(0);
    EXPECT_EQ(get_group_name(group), "Gruppe");
    // "X" keeps the box of "G" (from the sheet's corner like every coordinate), not its members' box.
    TBox box;
    ASSERT_TRUE(get_group_box(group, box));
    EXPECT_NEAR(box.min_x - ox, 1, 1e-9);
    EXPECT_NEAR(box.min_y - oy, 2, 1e-9);
    EXPECT_NEAR(box.max_x - ox, 300, 1e-9);
    EXPECT_NEAR(box.max_y - oy, 400, 1e-9);
    struct Shape {
        TObjectKind kind;
        int8_t style;
        const char* hatch;
        uint8_t border;
        TColor border_colour;
    };
    const Shape shapes[] = {{kind_polygon, 1, "", 1, rgb(255, 0, 0)},
                            {kind_spline, -101, "Kreuz", 0, 0},
                            {kind_bezier, -101, "Linien", 1, rgb(0, 255, 0)}};
    for (const Shape& c : shapes) {
        SCOPED_TRACE(int(c.kind));
        const int32_t p = test::positions_of(c.kind).at(0);
        EXPECT_EQ(get_object_line_style(p), c.style);
        EXPECT_EQ(get_shape_hatch(p), c.hatch);
        EXPECT_EQ(get_shape_border_flag(p), c.border);
        EXPECT_EQ(get_shape_border_colour(p), c.border_colour);
    }
    EXPECT_EQ(state.attributes.current_line_style, 1);
    TPointD b[4];
    ASSERT_TRUE(get_bezier_points(test::positions_of(kind_bezier).at(0), b[0], b[1], b[2], b[3]));
    EXPECT_NEAR(b[1].x - ox, 55, 1e-9);
    EXPECT_NEAR(b[2].y - oy, 12, 1e-9);
    EXPECT_NEAR(b[3].x - ox, 80, 1e-9);
    TPointD pa, pb, pc;
    const int32_t bitmap = test::positions_of(kind_bitmap).at(0);
    ASSERT_TRUE(get_bitmap_corners(bitmap, pa, pb, pc));
    EXPECT_NEAR(pa.x - ox, 100, 1e-9);
    EXPECT_NEAR(pa.y - oy, 20, 1e-9);
    EXPECT_NEAR(pb.x - ox, 140, 1e-9);
    EXPECT_NEAR(pb.y - oy, 20, 1e-9);
    EXPECT_NEAR(pc.x - ox, 100, 1e-9);
    EXPECT_NEAR(pc.y - oy, 50, 1e-9);
    QImage image;
    uint8_t mode = 9;
    ASSERT_TRUE(get_bitmap_image(bitmap, image, mode));
    EXPECT_EQ(image.size(), QSize(4, 3));
    EXPECT_EQ(mode, 0);
}

TEST_F(OffDefaultWriters, TheMbaReaderTakesTurnedDimensionsWithTheirTenSettings) {
    state.sheet.sheet_origin_x = 0;
    state.sheet.sheet_origin_y = 0;
    std::string head = mba();
    head = head.substr(0, head.find("***Daten***")) + "***Daten***\r\n";
    auto m = [](std::initializer_list<const char*> lines) {
        std::string r = "M\r\n";
        for (const char* l : lines) r += std::string(l) + "\r\n";
        return r;
    };
    const std::string records =
        // a linear dimension measured along a slope, its number put by hand
        m({"10", "10", "40", "50", "14", "7", "44", "47", "2", "30", "20", "Hand", "2", "1", "Times New Roman", "4.5",
           "3", "2.5", "3", "1.5", "2", "3"}) +
        // an angle dimension: the fourth point is a vector, the number placed automatically
        m({"60", "60", "90", "60", "60", "30", "30", "0", "10", "0", "0", "", "1", "2", "Arial", "3", "1", "2", "1",
           "0", "1", "2"}) +
        "Z\r\n";
    test::fresh_drawing();
    state.sheet.sheet_origin_x = 0;
    state.sheet.sheet_origin_y = 0;
    const TVermassOpt before = state.attributes.dimension_settings;
    (void)read_mba_bytes(head + records, "");
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    const std::vector<int32_t> dims = test::positions_of(kind_dimension);
    ASSERT_EQ(dims.size(), 2u);
    const tmessdaten& a = *record_at<tmessdaten>(dims[0]);
    EXPECT_EQ(a.dimension_kind, 2);
    EXPECT_NEAR(a.p1.x - ox, 10, 1e-9);
    EXPECT_NEAR(a.p1.y - oy, 10, 1e-9);
    EXPECT_NEAR(a.p2.x - ox, 40, 1e-9);
    EXPECT_NEAR(a.p2.y - oy, 50, 1e-9);
    EXPECT_NEAR(a.p3.x - ox, 14, 1e-9);
    EXPECT_NEAR(a.p3.y - oy, 7, 1e-9);
    EXPECT_NEAR(a.p4.x - ox, 44, 1e-9);
    EXPECT_NEAR(a.p4.y - oy, 47, 1e-9);
    EXPECT_NEAR(a.text_offset.x - ox, 30, 1e-9);
    EXPECT_NEAR(a.text_offset.y - oy, 20, 1e-9);
    EXPECT_EQ(a.number_text, "Hand");
    EXPECT_EQ(a.terminator_kind, 2);
    EXPECT_EQ(a.text_position, 1);
    EXPECT_EQ(a.font_name, "Times New Roman");
    EXPECT_FLOAT_EQ(a.text_height, 4.5f);
    EXPECT_EQ(a.number_format, 3);
    EXPECT_FLOAT_EQ(a.terminator_size, 2.5f);
    EXPECT_EQ(a.terminator_pen, 3);
    EXPECT_FLOAT_EQ(a.line_overshoot, 1.5f);
    EXPECT_FLOAT_EQ(a.ext_line_overshoot, 2);
    EXPECT_FLOAT_EQ(a.ext_line_length, 3);
    const tmessdaten& b = *record_at<tmessdaten>(dims[1]);
    EXPECT_EQ(b.dimension_kind, dim_kind_angle);
    EXPECT_NEAR(b.p1.x - ox, 60, 1e-9);
    EXPECT_NEAR(b.p4.x, 30, 1e-9);  // a vector: no sheet corner added
    EXPECT_NEAR(b.p4.y, 0, 1e-9);
    EXPECT_EQ(b.text_offset.x, 0);
    EXPECT_EQ(b.text_offset.y, 0);
    EXPECT_EQ(b.terminator_kind, 1);
    EXPECT_EQ(b.text_position, 2);
    EXPECT_FLOAT_EQ(b.text_height, 3);
    // The user's settings are back after the reading.
    EXPECT_EQ(state.attributes.dimension_settings.font_name, before.font_name);
    EXPECT_EQ(state.attributes.dimension_settings.text_height, before.text_height);
    EXPECT_EQ(state.attributes.dimension_settings.terminator_kind, before.terminator_kind);
    EXPECT_EQ(state.attributes.dimension_settings.ext_line_length, before.ext_line_length);
}

}  // namespace
}  // namespace zk
