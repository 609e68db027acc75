/*
 * Tests hatch patterns from both ends: as named sections of an ini file and as lines drawn into an
 * outline. The file tests save, load or delete a pattern on a private copy of the shipped ini
 * file, then compare the bytes on disk, a second pattern loaded from them, or the messages shown.
 * The drawing tests put an outline into the shared point buffer, set zoom and scale, let the fill
 * run on a recording canvas and compare the polylines it recorded. Both rest on global state, so
 * the fixture resets it before each test, and a path or outline must be set before the call that
 * uses it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <string>

#include "annotation/hatch_patterns.h"
#include "model/settings/list_helpers.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/ini_file.h"
#include "platform/message.h"
#include "platform/recording_canvas.h"
#include "render/hatch_fill.h"
#include "render/renderer.h"
#include "render/strokes.h"
#include "render_pass.h"
#include "test_support.h"
#include "test_paths.h"

using namespace zk;

namespace {

constexpr TColor black = rgb(0, 0, 0);

// Opens in binary mode so that the "\r\n" line ends the tests look for reach them unchanged. A
// file that cannot be opened gives an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class HatchPatternsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        // These globals outlive a test. The preview test, for one, leaves a tab and the combined
        // flag set in hatch_patterns, which would change what a later preview draws.
        hatch_patterns = HatchPatternsState{};
        strokes = StrokesState{};
        line_styles = LineStylesState{};
        ASSERT_TRUE(dir.isValid());
        file = (dir.path() + "/Schraffur.ini").toStdString();
        QFile::copy(QString(ZK_DATA_DIR) + "/Schraffur.ini", QString::fromStdString(file));
        // QFile::copy takes the permissions over with the contents, so a read-only source would
        // give a copy that the saving tests could not write.
        QFile(QString::fromStdString(file)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        state.display.use_pen_widths = 0;
        // The same size as the recording canvases of most drawing tests; a test that needs a
        // larger canvas must enlarge both.
        passes.target_width = 200;
        passes.target_height = 200;
    }
    // WriteAndReadBack switches the decimal separator in this global, which would otherwise stay
    // switched for later tests. It returns to its defaults, not to a remembered value.
    void TearDown() override { list_helpers = ListHelpersSettings{}; }

    test::RenderPasses passes;

    TMBSchraffur pattern() {
        TMBSchraffur p = create_hatch_pattern();
        set_hatch_ini_file(p, file);
        return p;
    }
    // Lists the name with an empty value and puts one key into the section of that name; further
    // calls with the same name add keys to that section. The ASSERT leaves only this helper, so a
    // test that calls it runs on after a failed write.
    void write_section(const std::string& name, const std::string& key, const std::string& value) {
        IniFile ini(file);
        ini.write_string("Schraffur-Namen", name, "");
        ini.write_string(name, key, value);
        ASSERT_TRUE(ini.update_file());
    }
    // Writes from index 0 and neither closes the shape nor records how many points it wrote. The
    // caller repeats the first point to close the outline and passes the count to the fill itself;
    // older points behind the new ones stay in the buffer.
    static void outline(std::initializer_list<std::pair<double, double>> pts) {
        int i = 0;
        for (auto [x, y] : pts) {
            store.point_buffer_x[size_t(i)] = x;
            store.point_buffer_y[size_t(i)] = y;
            ++i;
        }
    }
    // One active line in direction 1.
    static TMBSchraffur one_family(int angle, double spacing) {
        TMBSchraffur p = create_hatch_pattern();
        p.Richtung[1].Winkel = angle;
        // The order is Aktiv, Abstand, Art, Stiftdicke. New patterns have no active line, so this
        // one is the only one that draws. Directions and lines count from 1.
        p.Richtung[1].Linien[1] = {1, spacing, 0, 0};
        return p;
    }

    QTemporaryDir dir;
    std::string file;
};

TEST_F(HatchPatternsTest, NewAndRenamedPatterns) {
    TMBSchraffur p = create_hatch_pattern();
    EXPECT_EQ(p.Name, "<Keine Angaben>");
    EXPECT_EQ(p.Masstab, 0);
    // Index 0 is a filler, so that the table can be read with the direction's own number.
    const int angles[] = {0, 0, 45, 90, 135, 30, 60};
    for (int d = 1; d <= 6; ++d) {
        EXPECT_EQ(p.Richtung[size_t(d)].Winkel, angles[d]);
        for (int j = 1; j <= 5; ++j) EXPECT_EQ(p.Richtung[size_t(d)].Linien[size_t(j)], (TSchraffurLinie{0, 5.0, 0, 0}));
    }
    EXPECT_TRUE(p.IniDatei.empty());

    p.IniDatei = "x.ini";
    p.Masstab = 1;
    p.Richtung[2].Linien[3].Aktiv = 1;
    // Resetting replaces the name, cut from 300 to 255 characters, and the values changed above,
    // but keeps the ini file the pattern belongs to.
    reset_hatch_pattern(p, std::string(300, 'a'));
    EXPECT_EQ(p.Name.size(), 255u);
    EXPECT_EQ(p.IniDatei, "x.ini");
    EXPECT_EQ(p.Masstab, 0);
    EXPECT_EQ(p.Richtung[2].Linien[3].Aktiv, 0);
    // Pens are where a reset pattern differs from a created one: created lines have pen 0 in every
    // direction, reset ones take these by direction.
    const int pens[] = {0, 0, 1, 2, 3, 3, 3};
    for (int d = 1; d <= 6; ++d) EXPECT_EQ(p.Richtung[size_t(d)].Linien[5].Stiftdicke, pens[d]);
}

TEST_F(HatchPatternsTest, WriteAndReadBack) {
    list_helpers.decimal_separator = ',';
    TMBSchraffur p = pattern();
    reset_hatch_pattern(p, "Ziegel");
    p.Masstab = 1;
    p.Richtung[1].Winkel = 15;
    p.Richtung[1].Linien[1] = {1, 1.5, 2, 4};
    // 2.346 has more decimals than the file keeps: it is written as 2,35, and so 2.35 is what must
    // come back.
    p.Richtung[1].Linien[2] = {1, 2.346, 0, 24};
    // The last line of the last direction, with the highest style and a spacing of its own, shows
    // that the far end of the tables is stored too.
    p.Richtung[6].Linien[5] = {1, 7.0, 31, 1};
    ASSERT_TRUE(save_hatch_pattern(p));
    const std::string text = read_file(file);
    EXPECT_NE(text.find("Ziegel=\r\n"), std::string::npos);
    EXPECT_NE(text.find("[Ziegel]\r\nMasstab=1\r\nRichtung=15;45;90;135;30;60;\r\nAktiv1=1;1;0;0;0;\r\n"
                        "Abstand1=1,50;2,35;5,00;5,00;5,00;\r\nArt1=2;0;0;0;0;\r\nStiftdicke1=4;24;0;0;0;\r\nAktiv2="),
              std::string::npos)
        << text;

    // The file was written with a comma as separator. Reading it under a point must still give 1.5
    // for "1,50".
    list_helpers.decimal_separator = '.';
    TMBSchraffur q = pattern();
    ASSERT_TRUE(load_hatch_pattern(q, "ziegel"));  // names compare without regard to case
    TMBSchraffur expected = p;
    // The loaded pattern carries the name as it was asked for, not as the list spells it.
    expected.Name = "ziegel";
    expected.Richtung[1].Linien[2].Abstand = 2.35;
    for (int d = 1; d <= 6; ++d)
        for (int j = 1; j <= 5; ++j) {
            EXPECT_NEAR(q.Richtung[size_t(d)].Linien[size_t(j)].Abstand,
                        expected.Richtung[size_t(d)].Linien[size_t(j)].Abstand, 1e-9);
            // Once a spacing is found close enough, the exact value is copied over it, so that the
            // comparison of whole patterns below can be exact for the remaining fields.
            q.Richtung[size_t(d)].Linien[size_t(j)].Abstand = expected.Richtung[size_t(d)].Linien[size_t(j)].Abstand;
        }
    EXPECT_EQ(q, expected);

    // Saving a listed name again keeps the list's order.
    reset_hatch_pattern(p, "Windows-Standard 1");
    ASSERT_TRUE(save_hatch_pattern(p));
    IniFile ini(file);
    const auto keys = ini.read_section_keys("Schraffur-Namen");
    // Six shipped names and the added one. A new name goes to the end, and saving the first again
    // does not move it there.
    ASSERT_EQ(keys.size(), 7u);
    EXPECT_EQ(keys[0], "Windows-Standard 1");
    EXPECT_EQ(keys[6], "Ziegel");
}

TEST_F(HatchPatternsTest, NamesTheFileCannotHoldAreRefusedBeforeWriting) {
    // Empties the list of messages, so that the count of one in the loop covers only the save
    // under test.
    take_shown_messages();
    const std::string before = read_file(file);
    // Some of these would break the file's own syntax: "]" ends a section header, "=" ends a key,
    // and a line break ends the entry. "Schraffur-Namen" is the section of the list itself, which
    // a pattern of that name would overwrite.
    for (const std::string bad : {"a]b", "a=b", "x\ny", "x\ry", "[Klammer", ";Kommentar", "", "   ",
                                  "Schraffur-Namen", "schraffuren", "Pfeil \xE2\x86\x92"}) {
        SCOPED_TRACE(bad);
        TMBSchraffur p = pattern();
        reset_hatch_pattern(p, bad);
        EXPECT_FALSE(save_hatch_pattern(p));
        const auto shown = take_shown_messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("Die Schraffur wurde nicht gespeichert."), std::string::npos);
        EXPECT_EQ(read_file(file), before);
    }
    // Brackets and semicolons inside a name are fine and come back as written.
    for (const std::string good : {"Ziegel [alt", "Beton; bewehrt", "M\xC3\xB6rtel", "a[b"}) {
        SCOPED_TRACE(good);
        TMBSchraffur p = pattern();
        reset_hatch_pattern(p, good);
        // A line unlike the defaults, so that the comparison would notice a section that was not
        // read.
        p.Richtung[2].Linien[3] = {1, 2.5, 3, 4};
        ASSERT_TRUE(save_hatch_pattern(p));
        TMBSchraffur q = pattern();
        ASSERT_TRUE(load_hatch_pattern(q, good));
        EXPECT_EQ(q, p);
    }
    EXPECT_TRUE(take_shown_messages().empty());
}

TEST_F(HatchPatternsTest, ReadingRefusesNothingButFallsBack) {
    TMBSchraffur p = pattern();
    EXPECT_FALSE(load_hatch_pattern(p, ""));
    // Without an ini file neither loading nor saving can succeed, and the failed load must leave
    // the pattern as it was.
    TMBSchraffur none = create_hatch_pattern();
    EXPECT_FALSE(load_hatch_pattern(none, "Windows-Standard 1"));
    EXPECT_EQ(none, create_hatch_pattern());
    EXPECT_FALSE(save_hatch_pattern(none));

    // A name not listed reads "Windows-Standard 1".
    ASSERT_TRUE(load_hatch_pattern(p, "Gibt es nicht"));
    // Loading reports success here too; only the name tells the caller which pattern was really
    // read.
    EXPECT_EQ(p.Name, "Windows-Standard 1");
    EXPECT_EQ(p.Richtung[1].Linien[1], (TSchraffurLinie{1, 2.0, 0, 1}));

    // A listed name without a section: the defaults of every key.
    write_section("Leer", "Fremd", "1");
    ASSERT_TRUE(load_hatch_pattern(p, "Leer"));
    EXPECT_EQ(p.Name, "Leer");
    for (int d = 1; d <= 6; ++d) {
        EXPECT_EQ(p.Richtung[size_t(d)].Linien[1], (TSchraffurLinie{0, 1.5, 0, 1}));
        EXPECT_EQ(p.Richtung[size_t(d)].Linien[2], (TSchraffurLinie{0, 5.0, 0, 0}));
    }
    EXPECT_EQ(p.Richtung[5].Winkel, 30);
}

// Loading and saving keep one rule for names: a listed name that saving
// would refuse names no pattern of the file, and reads as the standard one,
// which saves and reads back.
TEST_F(HatchPatternsTest, ListedNamesThatCannotBeSavedReadAsNotListed) {
    for (const std::string listed : {"a]b", "Schraffuren", "Schraffur-Namen"}) {
        SCOPED_TRACE(listed);
        write_section(listed, "Masstab", "7");
        TMBSchraffur p = pattern();
        ASSERT_TRUE(load_hatch_pattern(p, listed));
        EXPECT_EQ(p.Name, "Windows-Standard 1");
        // Saving goes to the standard pattern's section under the name that was put in place of
        // the listed one, so it succeeds without a message.
        ASSERT_TRUE(save_hatch_pattern(p));
        TMBSchraffur q = pattern();
        ASSERT_TRUE(load_hatch_pattern(q, p.Name));
        EXPECT_EQ(q, p);
    }
    EXPECT_TRUE(take_shown_messages().empty());
}

// Hand-edited values: pens beyond the table, unknown styles, spacings that
// would never end a family, and items that are no numbers.
TEST_F(HatchPatternsTest, HandEditedValuesAreHeldInRange) {
    write_section("Kaputt", "Aktiv1", "1;1;x;1;1;");
    write_section("Kaputt", "Abstand1", "0;-3;2,5;abc;4;");
    write_section("Kaputt", "Art1", "200;33;31;-1;5;");
    write_section("Kaputt", "Stiftdicke1", "30;24;300;-1;2;");
    write_section("Kaputt", "Richtung", "10;zwanzig;30;");
    TMBSchraffur p = pattern();
    ASSERT_NO_THROW(ASSERT_TRUE(load_hatch_pattern(p, "Kaputt")));
    const auto& l = p.Richtung[1].Linien;
    EXPECT_EQ(l[1].Aktiv, 1);
    EXPECT_EQ(l[2].Aktiv, 1);
    EXPECT_EQ(l[3].Aktiv, 0);  // the list ends at "x"
    EXPECT_EQ(l[1].Abstand, 1.5);  // 0 and -3 are no spacings: the defaults
    EXPECT_EQ(l[2].Abstand, 5.0);
    EXPECT_EQ(l[3].Abstand, 2.5);
    EXPECT_EQ(l[4].Abstand, 5.0);
    EXPECT_EQ(l[1].Art, 31);
    EXPECT_EQ(l[2].Art, 31);
    EXPECT_EQ(l[3].Art, 31);
    EXPECT_EQ(l[4].Art, 31);  // low byte 255
    EXPECT_EQ(l[5].Art, 5);
    EXPECT_EQ(l[1].Stiftdicke, 24);
    EXPECT_EQ(l[2].Stiftdicke, 24);
    // 300 is cut to its low byte first, 300 - 256 = 44, and then held at 24, the highest pen.
    EXPECT_EQ(l[3].Stiftdicke, 24);  // low byte 44
    EXPECT_EQ(l[4].Stiftdicke, 24);
    EXPECT_EQ(l[5].Stiftdicke, 2);
    EXPECT_EQ(p.Richtung[1].Winkel, 10);
    // "zwanzig" ends the list, so direction 2 keeps its default of 45 degrees.
    EXPECT_EQ(p.Richtung[2].Winkel, 45);
}

TEST_F(HatchPatternsTest, DeleteRemovesTheNameAndTheOldSections) {
    write_section("Alt", "Masstab", "0");
    {
        IniFile ini(file);
        // Sections named after the pattern with "_Muster" and "_Linie" numbers; deleting must find
        // them although it is asked for "alt" in small letters.
        ini.write_string("Alt_Muster2", "Winkel", "45");
        ini.write_string("Alt_Muster2_Linie3", "Abstand", "5");
        ASSERT_TRUE(ini.update_file());
    }
    TMBSchraffur p = pattern();
    delete_hatch_pattern(p, "Windows-Standard 3");
    delete_hatch_pattern(p, "Gibt es nicht");
    delete_hatch_pattern(p, "alt");
    // Opened anew after the deletions, so it shows what reached the disk.
    IniFile ini(file);
    const auto keys = ini.read_section_keys("Schraffur-Namen");
    EXPECT_EQ(keys, (std::vector<std::string>{"Windows-Standard 1", "Windows-Standard 2", "Windows-Standard 4",
                                              "Windows-Standard 5", "Windows-Standard 6"}));
    EXPECT_FALSE(ini.section_exists("Alt_Muster2"));
    EXPECT_FALSE(ini.section_exists("Alt_Muster2_Linie3"));
    EXPECT_TRUE(ini.section_exists("Alt"));  // unreachable, overwritten by a later save
    IniFile again(file);
    EXPECT_FALSE(remove_ini_list_entry(again, "Schraffur-Namen", "Alt"));
}

TEST_F(HatchPatternsTest, SharedPatternIsHandedOutOnceMade) {
    EXPECT_EQ(get_hatch_pattern(), nullptr);
    EXPECT_EQ(hatch_patterns.hatch_pattern_loaded, 0);
    hatch_patterns.hatch_pattern = std::make_unique<TMBSchraffur>(create_hatch_pattern());
    EXPECT_EQ(get_hatch_pattern(), hatch_patterns.hatch_pattern.get());
    // The flag is set by handing the pattern out, not by making it; the call that returned null
    // left it at 0.
    EXPECT_EQ(hatch_patterns.hatch_pattern_loaded, 1);
}

// ---- the fill, on a recording canvas: each hatch line is one polyline.

std::vector<std::pair<CanvasPoint, CanvasPoint>> hatch_lines(const RecordingCanvas& canvas) {
    std::vector<std::pair<CanvasPoint, CanvasPoint>> out;
    for (const CanvasCall& c : canvas.calls)
        if (c.op == CanvasOp::polyline && c.points.size() == 2) out.push_back({c.points[0], c.points[1]});
    return out;
}

TEST_F(HatchPatternsTest, HorizontalFamilyFromTheTopEdge) {
    passes.view.zoom = 0.25;  // 4 pixels per millimetre
    outline({{10, 10}, {190, 10}, {190, 190}, {10, 190}, {10, 10}});
    RecordingCanvas canvas(200, 200);
    fill_outline_with_hatch(passes.on(canvas), one_family(0, 5), 10, 10, 190, 190, 5, black);
    const auto lines = hatch_lines(canvas);
    ASSERT_EQ(lines.size(), 9u);  // 20, 40, ... 180
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines count from y = 0, not from the outline's top at 10: 5 mm at 4 pixels each gives
        // 20, 40 and so on.
        const int y = 20 * int(i + 1);
        EXPECT_EQ(lines[i].first, (CanvasPoint{10, y}));
        EXPECT_EQ(lines[i].second, (CanvasPoint{190, y}));
    }

    // Spacings in nature: 100 at 1:100 is 1 mm on the sheet.
    TMBSchraffur scaled = one_family(0, 100);
    scaled.Masstab = 1;
    state.sheet.drawing_scale = 100;
    RecordingCanvas canvas2(200, 200);
    fill_outline_with_hatch(passes.on(canvas2), scaled, 10, 10, 190, 190, 5, black);
    const auto lines2 = hatch_lines(canvas2);
    ASSERT_GE(lines2.size(), 40u);
    EXPECT_EQ(lines2[0].first.y, 12);  // 4, 8 lie above the outline
    EXPECT_EQ(lines2[1].first.y, 16);

    // Two active lines: 1.5 and 5 mm, repeating every 6.5 mm.
    TMBSchraffur two = one_family(0, 1.5);
    two.Richtung[1].Linien[2] = {1, 5, 0, 0};
    passes.view.zoom = 0.1;
    RecordingCanvas canvas3(200, 200);
    fill_outline_with_hatch(passes.on(canvas3), two, 10, 10, 190, 190, 5, black);
    std::vector<int> ys;
    for (const auto& l : hatch_lines(canvas3)) ys.push_back(l.first.y);
    // At 10 pixels per millimetre the first line falls at 15 and repeats every 65: 15, 80, 145.
    // Only then does the second line start, at 15 + 50 = 65, so the order is by pattern line and
    // not by height.
    EXPECT_EQ(std::vector<int>(ys.begin(), ys.begin() + 4), (std::vector<int>{15, 80, 145, 65}));
}

TEST_F(HatchPatternsTest, CrossingRules) {
    passes.view.zoom = 0.5;  // lines every 10 pixels
    // Four points: the closing edge is missing; each line meets only the
    // right edge and draws nothing.
    outline({{10, 10}, {190, 10}, {190, 190}, {10, 190}});
    RecordingCanvas open(200, 200);
    fill_outline_with_hatch(passes.on(open), one_family(0, 5), 0, 0, 0, 0, 4, black);
    EXPECT_TRUE(hatch_lines(open).empty());

    // A line through a vertex where the outline passes on counts it once.
    outline({{100, 20}, {180, 100}, {100, 180}, {20, 100}, {100, 20}});
    RecordingCanvas diamond(200, 200);
    fill_outline_with_hatch(passes.on(diamond), one_family(0, 5), 0, 0, 0, 0, 5, black);
    bool found = false;
    for (const auto& l : hatch_lines(diamond))
        if (l.first.y == 100) {
            found = true;
            // Crossings are joined in pairs. Were the corners at 20 and 180 counted twice, the
            // pairs would be 20-20 and 180-180, and the inside would stay empty.
            EXPECT_EQ(l.first, (CanvasPoint{20, 100}));
            EXPECT_EQ(l.second, (CanvasPoint{180, 100}));
        }
    EXPECT_TRUE(found);

    // A pattern whose lines are all inactive draws nothing.
    RecordingCanvas inactive(200, 200);
    fill_outline_with_hatch(passes.on(inactive), create_hatch_pattern(), 0, 0, 0, 0, 5, black);
    EXPECT_TRUE(inactive.calls.empty());
}

// Far zoomed out the families come closer than a pixel; they are left out
// instead of drawing (and looping) without end.
TEST_F(HatchPatternsTest, FamiliesUnderAPixelAreLeftOut) {
    outline({{10, 10}, {190, 10}, {190, 190}, {10, 190}, {10, 10}});
    // 5 mm now measure 0.005 pixels.
    passes.view.zoom = 1000;
    RecordingCanvas canvas(200, 200);
    fill_outline_with_hatch(passes.on(canvas), one_family(30, 5), 0, 0, 0, 0, 5, black);
    EXPECT_TRUE(canvas.calls.empty());
    // A hand-made pattern with a negative spacing.
    TMBSchraffur bad = one_family(0, -5);
    passes.view.zoom = 0.5;
    fill_outline_with_hatch(passes.on(canvas), bad, 0, 0, 0, 0, 5, black);
    EXPECT_TRUE(canvas.calls.empty());
}

TEST_F(HatchPatternsTest, MoreThan5000CrossingsOnOneLine) {
    // A zigzag of 5200 teeth crossing the one hatch line at y = 100.
    const int teeth = 5200;
    // Even points lie at 10 and odd ones at 190, so each of the 5200 slopes crosses y = 100 once.
    // The points added below close the shape with two upright sides, which cross it once more
    // each.
    for (int i = 0; i <= teeth; ++i) {
        store.point_buffer_x[size_t(i)] = 2.0 * i;
        store.point_buffer_y[size_t(i)] = (i % 2) ? 190 : 10;
    }
    int n = teeth + 1;
    const double right = 2.0 * teeth;
    for (auto [x, y] : {std::pair{right, 195.0}, {0.0, 195.0}, {0.0, 10.0}}) {
        store.point_buffer_x[size_t(n)] = x;
        store.point_buffer_y[size_t(n)] = y;
        ++n;
    }
    passes.target_width = int32_t(right) + 10;
    passes.view.zoom = 1;
    RecordingCanvas canvas(int32_t(right) + 10, 200);
    TMBSchraffur p = one_family(0, 150);
    // At one pixel per millimetre this puts a line at 100; the next comes at 200 at the earliest,
    // below the outline's end at 195.
    p.Richtung[1].Linien[1].Abstand = 100;
    p.Richtung[1].Linien[2] = {0, 50, 0, 0};
    fill_outline_with_hatch(passes.on(canvas), p, 0, 0, 0, 0, uint16_t(n), black);
    const auto lines = hatch_lines(canvas);
    // 5202 crossings make 2601 pairs. The first runs from the left side at 0 to the first slope,
    // the last ends at the right side at 10400.
    ASSERT_EQ(lines.size(), size_t(teeth / 2 + 1));
    EXPECT_EQ(lines.front().first, (CanvasPoint{0, 100}));
    EXPECT_EQ(lines.back().second, (CanvasPoint{int32_t(right), 100}));
}

TEST_F(HatchPatternsTest, PreviewAndListCanvases) {
    outline({{10, 10}, {190, 10}, {190, 190}, {10, 190}, {10, 10}});
    passes.view.zoom = 0.5;
    TMBSchraffur p = one_family(0, 5);
    p.Richtung[2].Winkel = 90;
    p.Richtung[2].Linien[1] = {1, 5, 0, 3};
    auto count = [&](DrawTarget target) {
        RecordingCanvas canvas(200, 200, target);
        fill_outline_with_hatch(passes.on(canvas), p, 0, 0, 0, 0, 5, black);
        size_t horizontal = 0, vertical = 0;
        for (const auto& l : hatch_lines(canvas)) (l.first.y == l.second.y ? horizontal : vertical) += 1;
        return std::make_pair(horizontal, vertical);
    };
    // Lines every 10 pixels from 20 to 180 make 17 each way; those that would fall on the edges at
    // 10 and 190 are not among them.
    EXPECT_EQ(count(DrawTarget::back_buffer), std::make_pair(size_t(17), size_t(17)));
    hatch_patterns.preview_tab = 2;
    // The dialog's preview shows only the direction of the chosen tab, here the upright lines of
    // direction 2, until the combined view is switched on.
    EXPECT_EQ(count(DrawTarget::hatch_dialog_preview), std::make_pair(size_t(0), size_t(17)));
    hatch_patterns.preview_combined = 1;
    EXPECT_EQ(count(DrawTarget::hatch_dialog_preview), std::make_pair(size_t(17), size_t(17)));
    // The list of patterns: four pixels per millimetre, pen 0.
    state.display.use_pen_widths = 1;
    // The upright lines use pen 3. With pen widths on they would come out 5 wide if the list did
    // not override the pen.
    passes.pen_widths[3] = 5;
    RecordingCanvas list(200, 200, DrawTarget::hatch_list);
    fill_outline_with_hatch(passes.on(list), p, 0, 0, 0, 0, 5, black);
    const auto lines = hatch_lines(list);
    ASSERT_FALSE(lines.empty());
    // 5 mm at the list's own 4 pixels each; the view's zoom of 0.5 would put the first line inside
    // the outline at 10 pixels per step.
    EXPECT_EQ(lines[0].first.y, 20);
    for (const CanvasCall& c : list.calls) EXPECT_EQ(c.pen_width, 1);
}

}  // namespace
