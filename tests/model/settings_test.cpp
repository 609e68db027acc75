/*
 * Checks the settings layer end to end, through real INI files written, read and inspected on
 * disk. Each test starts from the same fixture, which deletes the INI and resets the globals
 * `state`, `settings` and `list_helpers`. A test then either puts a handwritten file in place or
 * calls the writers, and afterwards uses the single readers, or `load_all_settings` for the path
 * from the file into the globals. The expected literals pin down the file format: key names,
 * Windows-1252 bytes, line ends, decimal separators, and what a missing or unusable value turns
 * into.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <array>
#include <string>

#include "model/settings/list_helpers.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "test_support.h"

namespace zk {
namespace {

// Isolates the tests from each other, since the readers and writers find their file through
// `get_ini_file_name` and work on process-wide variables. A test that changes another global, or
// creates another file, has to clean that up itself.
class SettingsTest : public ::testing::Test {
protected:
    // The decimal separator is pinned to a comma, so that expected text such as
    // "Rasterabstand=12,5" does not depend on the locale of the machine running the tests.
    void SetUp() override {
        QFile::remove(to_qstring(get_ini_file_name()));
        test::reset_model();
        settings = SettingsStore{};
        list_helpers.decimal_separator = ',';
    }
    // Tests switch the separator while they run, so the system's own one is put back for whatever
    // else runs in this process.
    void TearDown() override {
        QFile::remove(to_qstring(get_ini_file_name()));
        settings = SettingsStore{};
        list_helpers.decimal_separator = system_decimal_separator();
    }
    // The INI as a user or another program left it (UTF-8 here, Windows-1252 on disk).
    static void put_ini(const std::string& text) {
        // A fatal assertion leaves only the function it stands in. If the write fails, the failure
        // is recorded and the calling test still goes on, without the INI it wanted.
        ASSERT_TRUE(write_file_atomically(get_ini_file_name(), utf8_to_cp1252(text)));
    }
    // Gives the file as UTF-8, so tests can search it with ordinary source literals. It is opened
    // without text mode, which keeps "\r\n" visible. A file that cannot be opened yields an empty
    // string, in which a search for a line finds nothing.
    static std::string ini_text() {
        QFile file(to_qstring(get_ini_file_name()));
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QByteArray bytes = file.readAll();
        return cp1252_to_utf8(std::string_view(bytes.constData(), size_t(bytes.size())));
    }
};

TEST_F(SettingsTest, WithoutAFileEveryReaderGivesItsDefaults) {
    // The records start with values other than the defaults. A reader that returned true but left
    // its argument untouched would otherwise pass.
    TProjektopt project{5, 5, 1, "mm", 1, 1};
    ASSERT_TRUE(read_ini_project_options(project));
    EXPECT_EQ(project, TProjektopt{});
    TDrawingAidsOpt aids;
    aids.snap_radius = 9;
    ASSERT_TRUE(read_ini_drawing_aids(aids));
    EXPECT_EQ(aids, TDrawingAidsOpt{});
    TVermassOpt dims;
    dims.font_name = "x";
    ASSERT_TRUE(read_ini_dimension_settings(dims));
    EXPECT_EQ(dims.font_name, "Arial");
    // Only the font name was changed beforehand. These numbers are compared with literals rather
    // than with a fresh record, so a changed default shows up here.
    EXPECT_EQ(dims.number_format, 4);
    EXPECT_FLOAT_EQ(dims.line_overshoot, 1.5f);
    EXPECT_FLOAT_EQ(dims.terminator_size, 1.414f);
    EXPECT_FLOAT_EQ(dims.text_height, 3.5f);
    EXPECT_EQ(dims.edit_colour, 8421504);
    EXPECT_EQ(dims.line_spacing, 10);
    // 0 is not a depth the reader should ever hand back, so 50 can only come from the reader.
    uint8_t depth = 0;
    ASSERT_TRUE(read_ini_undo_steps(depth));
    EXPECT_EQ(depth, 50);
    TSaveOpt save;
    save.autosave_interval_ms = 1;
    ASSERT_TRUE(read_ini_save_options(save));
    EXPECT_EQ(save, TSaveOpt{});
    TBitmapExportOpt bitmap{1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(read_ini_bitmap_export(bitmap));
    EXPECT_EQ(bitmap, TBitmapExportOpt{});
    TFreehandOpt freehand{1, 1, 1, 1, true, false};
    ASSERT_TRUE(read_ini_freehand_settings(freehand));
    EXPECT_EQ(freehand, TFreehandOpt{});
    TImportUnitOpt import{4, 4};
    ASSERT_TRUE(read_ini_import_unit(import));
    EXPECT_EQ(import, TImportUnitOpt{});
    // Reading creates no file.
    EXPECT_FALSE(QFile::exists(to_qstring(get_ini_file_name())));
}

TEST_F(SettingsTest, LoadAllSettingsWithoutAFileYieldsTheStartValues) {
    // The odd value proves that loading overwrites the current dimension settings. They end at
    // 2.5, not at the 1.414 that `read_ini_dimension_settings` gives without a file, so the two
    // defaults must not be merged.
    state.dimension.current_dimension_settings.terminator_size = 9;
    load_all_settings();
    EXPECT_EQ(state.sheet.display_unit, 3);
    EXPECT_EQ(state.sheet.display_unit_name, "m");
    EXPECT_DOUBLE_EQ(state.sheet.display_unit_factor, 0.001);
    EXPECT_FLOAT_EQ(state.dimension.current_dimension_settings.terminator_size, 2.5f);
    // Widths are held as the file's value times 10000, so 2500 stands for 0.25. Pens 0 to 8 take
    // this table and the pens from 9 on take 10000; the index check below also keeps the lookup
    // inside the nine entries.
    const std::array<int64_t, 9> din{0, 1800, 2500, 3500, 5000, 7000, 10000, 14000, 20000};
    for (int pen = 0; pen < pen_count; ++pen)
        EXPECT_EQ(state.sheet.pen_widths[size_t(pen)], pen < 9 ? din[size_t(pen)] : 10000) << pen;
    // 8421504 is 0x808080, a medium grey.
    EXPECT_EQ(state.sheet.pen_colours[0], 8421504u);
    EXPECT_EQ(state.sheet.pen_colours[4], 255u);
    EXPECT_EQ(state.sheet.pen_colours[24], 8421504u);
    EXPECT_TRUE(settings.din_pens);
    EXPECT_EQ(state.attributes.current_pen, 3);
    EXPECT_EQ(state.snap.grid_spacing_x, 10);
    EXPECT_EQ(state.snap.grid_spacing_y, 10);
    EXPECT_EQ(state.snap.snap_radius_px, 5);
    // 16581375 is 255 * 255 * 255 and differs from 0xFFFFFF, which is 16777215.
    EXPECT_EQ(state.attributes.secondary_colour, 16581375u);
    EXPECT_EQ(settings.guide_line_kind, 5);
    EXPECT_EQ(settings.guide_line_colour, 0u);
    EXPECT_EQ(settings.guide_line_angle, 45);
    EXPECT_EQ(settings.guide_line_division, 50);
    EXPECT_EQ(state.display.picked_highlight_colour, 65280u);
    EXPECT_EQ(state.display.drawing_colour_choice, 2);
    EXPECT_EQ(state.display.marked_colour_choice, 3);
    EXPECT_EQ(settings.multi_line_settings, TMultiLineOpt{});
    EXPECT_EQ(settings.architecture, TArchitectureOpt{});
    // Only the tail is compared, as the folder in front of it can differ. "/Zeichnungen/" has 13
    // characters; on a shorter path the subtraction would wrap around and `substr` would throw.
    EXPECT_EQ(settings.paths.path_drawings.substr(settings.paths.path_drawings.size() - 13), "/Zeichnungen/");
    EXPECT_TRUE(settings.recent_files_existing.empty());
    // The sheet (still 0 by 0 here) centred, the user origin 20 mm inside it.
    EXPECT_EQ(state.sheet.sheet_origin_x, 5000);
    // The 20 is added in x (5000 + 20) but taken off in y (5000 - 20), and the grid origin takes
    // over the resulting y.
    EXPECT_EQ(state.sheet.user_origin_x, 5020);
    EXPECT_EQ(state.sheet.user_origin_y, 4980);
    EXPECT_EQ(state.snap.grid_origin_y, 4980);
}

// Guards compatibility with existing files: the odd spellings, with a colon before the equals
// sign, a leading ampersand and umlauts, are part of the format. Renaming a key in reader and
// writer together would still pass the round trip test, but not this one. Decimal commas and
// points are mixed on purpose.
TEST_F(SettingsTest, KeysAreTheFilesOwnNames) {
    // A file written by hand with the literal keys, Windows-1252 on disk.
    put_ini(
        "[Projektoptionen]\n"
        "varBlattformatBreite:=420\nvarBlattformatHöhe:=297\nEinheitenname=cm\nEinheit=2\nFaktor=0,1\nMaßstab=50\n"
        "[Vermassung]\n"
        "&architektengerechte Darstellung=2\n&Maßtext automatisch positionieren=1\n"
        "MaßlinienÜberstand:=1,25\nMaßlinienStift:=4\nMaßlinienHilfslinienstift=5\n"
        "MaßhilfslinienLänge:=3.5\nMaßhilfslinienÜberstand:=1\nMaßlinienbegrenzungenGröße:=2\n"
        "MaßlinienbegrenzungenStift:=6\nSymbollänge:=25\nFont:=Courier New\nTexthöhe:=5\ntth=4\n"
        "EditFarbe=255\nEditDrucken=1\nmastexthoeheabhaengig=1\nMasslinienabstand=7\nmtp=2\n"
        "flags=165\ntol=6\nende=3\ntol1=+0,1\ntol2=-0,2\nmlabstand=8\n"
        "[Werkzeugeinstellungen]\nAbrundungsradius:=2,5\nFasenlänge:=1.5\nBlinkmodus=1\nFarbe=255\n");
    TProjektopt p;
    ASSERT_TRUE(read_ini_project_options(p));
    EXPECT_EQ(p, (TProjektopt{420, 297, 2, "cm", 0.1, 50}));

    TVermassOpt d;
    ASSERT_TRUE(read_ini_dimension_settings(d));
    EXPECT_EQ(d.number_format, 2);
    EXPECT_EQ(d.auto_text_position, 1);
    EXPECT_FLOAT_EQ(d.line_overshoot, 1.25f);
    EXPECT_EQ(d.line_pen, 4);
    EXPECT_EQ(d.ext_line_pen, 5);
    EXPECT_FLOAT_EQ(d.ext_line_length, 3.5f);
    EXPECT_FLOAT_EQ(d.ext_line_overshoot, 1);
    EXPECT_FLOAT_EQ(d.terminator_size, 2);
    EXPECT_EQ(d.terminator_pen, 6);
    EXPECT_EQ(d.symbol_length, 25);
    EXPECT_EQ(d.font_name, "Courier New");
    EXPECT_FLOAT_EQ(d.text_height, 5);
    EXPECT_FLOAT_EQ(d.tolerance_text_height, 4);
    EXPECT_EQ(d.edit_colour, 255);
    EXPECT_TRUE(d.edit_print);
    EXPECT_TRUE(d.text_height_scaled);
    EXPECT_EQ(d.line_spacing, 8);  // "mlabstand" prevails
    EXPECT_EQ(d.text_position, 2);
    // 165 = bits 0, 2, 5 and 7; 6 = bits 1 and 2
    EXPECT_EQ((std::array<int, 8>{d.show_unit, d.decimal_imperial, d.radius_prefix, d.diameter_d_prefix,
                                  d.diameter_sign, d.degree_sign, d.m_prefix, d.filled_terminators}),
              (std::array<int, 8>{1, 0, 1, 0, 0, 1, 0, 1}));
    EXPECT_EQ((std::array<int, 3>{d.plus_minus_sign, d.tolerance_not_raised, d.approx_sign}),
              (std::array<int, 3>{0, 1, 1}));
    EXPECT_EQ(d.terminator_kind, 3);
    EXPECT_EQ(d.upper_tolerance, "+0,1");
    EXPECT_EQ(d.lower_tolerance, "-0,2");

    TToolSettingsOpt t;
    ASSERT_TRUE(read_ini_tool_settings(t));
    // The section supplies four keys for five fields; the last one is expected to be false with
    // nothing in the file for it.
    EXPECT_EQ(t, (TToolSettingsOpt{2.5, 1.5, true, 255, false}));
}

// All sections go into one file before the first is read back, so a writer that damages the
// section of an earlier one is caught too. Writing happens under the comma and reading under the
// point, which proves that a file survives a change of locale.
TEST_F(SettingsTest, EverySectionWrittenReadsBackEqual) {
    const TProjektopt project{594, 420, 1, "mm", 1, 20};
    ASSERT_TRUE(write_ini_project_options(project));

    std::array<int64_t, pen_count> widths{};
    std::array<TColor, pen_count> colours{};
    // Pen 0 stays at zero in both arrays, and the comparison of the whole arrays further down
    // expects zero for it. Multiples of 1234 need all four decimals in the file, so a writer that
    // rounds to fewer would fail.
    for (int pen = 1; pen < pen_count; ++pen) {
        widths[size_t(pen)] = 1234 * pen;
        colours[size_t(pen)] = TColor(pen * 1000);
    }
    ASSERT_TRUE(write_ini_pen_table(widths, colours, 24, false));

    TVermassOpt dims;
    dims.number_format = 7;
    dims.auto_text_position = 1;
    // Fractions such as 0.75, 2.25, 12.5 and 6.5 are exact in binary, so a difference after
    // reading back is not a matter of representation.
    dims.line_overshoot = 0.75f;
    dims.line_pen = 24;
    dims.terminator_size = 2.25f;
    dims.symbol_length = 12.5;
    dims.font_name = "Times New Roman";
    dims.edit_colour = 12345;
    dims.edit_print = true;
    dims.line_spacing = 6.5;
    dims.text_position = 1;
    dims.upper_tolerance = "+0,05";
    dims.terminator_kind = 2;
    // These two flags are bits 6 and 7, giving 64 + 128 = 192, the number looked for in the file
    // at the end. `approx_sign` belongs to the separate "tol" value, as its bit 2.
    dims.m_prefix = 1;
    dims.filled_terminators = 1;
    dims.approx_sign = 1;
    ASSERT_TRUE(write_ini_dimension_settings(dims));

    const std::array<uint8_t, snap_button_count> snap{1, 0, 1, 1, 0, 0, 1};
    // The height is a string here, so "5,0" has to come back character for character, even when
    // read under the other separator.
    const TTextSettingsOpt text{"Courier New", "5,0"};
    ASSERT_TRUE(write_ini_snap_buttons_and_text("FangenButtons", snap, text));
    const std::array<uint8_t, display_button_count> shown{0, 1, 0, 1, 1, 1, 0, 1, 1, 0};
    ASSERT_TRUE(write_ini_button_states("SichtbarButtons", shown));
    // Empty slots between the names must keep their places. None of these paths is created by the
    // test: the plain reader returns the names as written, and dropping missing files is left to
    // `load_all_settings`.
    const std::array<std::string, recent_file_count> files{"/a/eins.zkz", "", "/b/Zwei Ä.zkz", "", "", "/c/3.zkz"};
    ASSERT_TRUE(write_ini_recent_files(files));

    TDrawingAidsOpt aids;
    aids.coordinate_display = 2;
    aids.show_sizes = false;
    aids.grid_spacing_x = 12.5;
    aids.grid_spacing_y = 0.25;
    aids.grid_angle = 30;
    aids.angle_grid_on = true;
    aids.angle_grid_step = 7.5;
    aids.snap_radius = 20;
    aids.selection_scope = {false, false, true};
    aids.placeholders_resolved = true;
    aids.primary_colour = 255;
    aids.secondary_colour = 0;
    aids.reference_point_shown = false;
    ASSERT_TRUE(write_ini_drawing_aids(aids));

    const TImportUnitOpt import{3, 25.4};
    ASSERT_TRUE(write_ini_import_unit(import));
    TDefaultPathsOpt paths;
    // Some folders end in a slash and others do not, and both forms must come back unchanged. The
    // same goes for empty entries in the lists of further folders.
    paths.path_drawings = "/home/u/Zeichnungen/";
    paths.path_import = "/home/u/import";
    paths.path_bitmaps = "/home/u/bilder";
    paths.path_symbols = "/home/u/Symbole/";
    paths.path_libraries = {"/l1", "", "/l3"};
    paths.path_textures = "/home/u/Texturen/";
    paths.path_textures_more = {"", "/t2", ""};
    paths.macro_folder = "/home/u/makros";
    ASSERT_TRUE(write_ini_default_paths(paths));
    const TSaveOpt save{false, 120000, false, true, 2, false};
    ASSERT_TRUE(write_ini_save_options(save));
    const TFreehandOpt freehand{12.5, 4, 9, 2.5, true, false};
    ASSERT_TRUE(write_ini_freehand_settings(freehand));
    const TGuideLineOpt guide{3, false, 0x00FF00, 33.3, 22.5};
    ASSERT_TRUE(write_ini_guide_line_settings(guide));
    const TBitmapExportOpt bitmap{1600, 1200, 14, 3, 0, 2};
    ASSERT_TRUE(write_ini_bitmap_export(bitmap));
    // 100 is the highest depth the range tests expect back, as 300 is read as 100; it must itself
    // pass unchanged.
    ASSERT_TRUE(write_ini_undo_steps(100));
    ASSERT_TRUE(write_ini_grey_settings(true, false));
    ASSERT_TRUE(write_ini_clipboard_export(2));
    const TDisplayOpt display{1, 2, 3, 0};
    ASSERT_TRUE(write_ini_display_settings(display));
    const TArchitectureOpt architecture{"24", "88,5", "151", false};
    ASSERT_TRUE(write_ini_architecture(architecture));

    // Read back under the other decimal separator.
    list_helpers.decimal_separator = '.';
    TProjektopt project_back;
    ASSERT_TRUE(read_ini_project_options(project_back));
    EXPECT_EQ(project_back, project);
    std::array<int64_t, pen_count> widths_back{};
    std::array<TColor, pen_count> colours_back{};
    // Set to the opposite of what was written, so that a flag the reader does not touch is
    // noticed.
    bool din = true;
    ASSERT_TRUE(read_ini_pen_table(widths_back, colours_back, 24, din));
    EXPECT_EQ(widths_back, widths);
    EXPECT_EQ(colours_back, colours);
    EXPECT_FALSE(din);
    TVermassOpt dims_back;
    ASSERT_TRUE(read_ini_dimension_settings(dims_back));
    EXPECT_EQ(dims_back.number_format, dims.number_format);
    EXPECT_EQ(dims_back.auto_text_position, dims.auto_text_position);
    EXPECT_FLOAT_EQ(dims_back.line_overshoot, dims.line_overshoot);
    EXPECT_EQ(dims_back.line_pen, dims.line_pen);
    EXPECT_FLOAT_EQ(dims_back.terminator_size, dims.terminator_size);
    EXPECT_EQ(dims_back.symbol_length, dims.symbol_length);
    EXPECT_EQ(dims_back.font_name, dims.font_name);
    EXPECT_EQ(dims_back.edit_colour, dims.edit_colour);
    EXPECT_EQ(dims_back.edit_print, dims.edit_print);
    EXPECT_EQ(dims_back.line_spacing, dims.line_spacing);
    EXPECT_EQ(dims_back.text_position, dims.text_position);
    EXPECT_EQ(dims_back.upper_tolerance, dims.upper_tolerance);
    EXPECT_EQ(dims_back.terminator_kind, dims.terminator_kind);
    EXPECT_EQ(dims_back.m_prefix, 1);
    EXPECT_EQ(dims_back.filled_terminators, 1);
    EXPECT_EQ(dims_back.approx_sign, 1);
    // Bit 0 was never set; this shows that packing and unpacking do not spill into other flags.
    EXPECT_EQ(dims_back.show_unit, 0);

    std::array<uint8_t, snap_button_count> snap_back{};
    TTextSettingsOpt text_back;
    ASSERT_TRUE(read_ini_snap_buttons_and_text("FangenButtons", snap_back, text_back));
    EXPECT_EQ(snap_back, snap);
    EXPECT_EQ(text_back, text);
    std::array<uint8_t, display_button_count> shown_back{};
    ASSERT_TRUE(read_ini_button_states("SichtbarButtons", shown_back));
    EXPECT_EQ(shown_back, shown);
    std::array<std::string, recent_file_count> files_back;
    ASSERT_TRUE(read_ini_recent_files(files_back));
    EXPECT_EQ(files_back, files);
    TDrawingAidsOpt aids_back;
    ASSERT_TRUE(read_ini_drawing_aids(aids_back));
    EXPECT_EQ(aids_back, aids);
    TImportUnitOpt import_back;
    ASSERT_TRUE(read_ini_import_unit(import_back));
    EXPECT_EQ(import_back, import);
    TDefaultPathsOpt paths_back;
    ASSERT_TRUE(read_ini_default_paths(paths_back));
    EXPECT_EQ(paths_back, paths);
    TSaveOpt save_back;
    ASSERT_TRUE(read_ini_save_options(save_back));
    EXPECT_EQ(save_back, save);
    TFreehandOpt freehand_back;
    ASSERT_TRUE(read_ini_freehand_settings(freehand_back));
    EXPECT_EQ(freehand_back, freehand);
    TGuideLineOpt guide_back;
    ASSERT_TRUE(read_ini_guide_line_settings(guide_back));
    EXPECT_EQ(guide_back, guide);
    TBitmapExportOpt bitmap_back;
    ASSERT_TRUE(read_ini_bitmap_export(bitmap_back));
    EXPECT_EQ(bitmap_back, bitmap);
    uint8_t depth = 0;
    ASSERT_TRUE(read_ini_undo_steps(depth));
    EXPECT_EQ(depth, 100);
    // Again the reverse of the expected pair, which also reveals two swapped arguments.
    uint8_t grey_layers = 0, grey_sub_layers = 1;
    ASSERT_TRUE(read_ini_grey_settings(grey_layers, grey_sub_layers));
    EXPECT_EQ(grey_layers, 1);
    EXPECT_EQ(grey_sub_layers, 0);
    int32_t clipboard = 0;
    ASSERT_TRUE(read_ini_clipboard_export(clipboard));
    EXPECT_EQ(clipboard, 2);
    TDisplayOpt display_back;
    ASSERT_TRUE(read_ini_display_settings(display_back));
    EXPECT_EQ(display_back, display);
    TArchitectureOpt architecture_back;
    ASSERT_TRUE(read_ini_architecture(architecture_back));
    EXPECT_EQ(architecture_back, architecture);

    // Floats are written in the locale's format, booleans as integers, and the
    // file is Windows-1252.
    const std::string on_disk = ini_text();
    // The separator is a point by now, but the file was written under the comma. Including the
    // line end in the search makes the value match in full: "Maßstab=200" would not pass for 20.
    EXPECT_NE(on_disk.find("Rasterabstand=12,5\r\n"), std::string::npos);
    EXPECT_NE(on_disk.find("Maßstab=20\r\n"), std::string::npos);
    EXPECT_NE(on_disk.find("Blattrand=1\r\n"), std::string::npos);
    // The stored 1234 divided by 10000.
    EXPECT_NE(on_disk.find("StiftBreite1=0,1234\r\n"), std::string::npos);
    EXPECT_NE(on_disk.find("flags=192\r\n"), std::string::npos);
    // `ini_text` has already converted to UTF-8 and cannot show the encoding, hence the raw bytes.
    // In Windows-1252 the sharp s is the single byte DF, in UTF-8 it would be the two bytes C3 9F.
    QFile raw(to_qstring(get_ini_file_name()));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().contains("Ma\xDF" "stab="));
}

// Tries both spellings under both separators, four combinations. A reader that took the foreign
// separator for a thousands mark, or stopped at it, would give 125 or 12 instead of 12.5.
TEST_F(SettingsTest, FloatsReadWithEitherSeparatorInEitherLocale) {
    for (const char* written : {"12,5", "12.5"}) {
        put_ini(std::string("[Zeichenhilfen]\nRasterabstand=") + written + "\n");
        for (char separator : {',', '.'}) {
            list_helpers.decimal_separator = separator;
            TDrawingAidsOpt aids;
            ASSERT_TRUE(read_ini_drawing_aids(aids));
            EXPECT_EQ(aids.grid_spacing_x, 12.5) << written << " under " << separator;
        }
    }
    // The metre factor written one place too small is corrected; others stay.
    for (const auto& [written, read] : {std::pair{"0.0001", 0.001}, std::pair{"0,0001", 0.001},
                                        std::pair{"0.00001", 0.00001}, std::pair{"0.01", 0.01}}) {
        // The factor is the only key in the file, so the correction must not depend on a unit
        // being given.
        put_ini(std::string("[Projektoptionen]\nFaktor=") + written + "\n");
        TProjektopt p;
        ASSERT_TRUE(read_ini_project_options(p));
        EXPECT_DOUBLE_EQ(p.unit_factor, read) << written;
    }
}

// Unusable values are handled key by key, and not all alike: text that is no number gives the
// default, while some numbers out of range are pulled to the nearest limit instead. Good keys
// stand between the bad ones to show that reading goes on after each.
TEST_F(SettingsTest, ABadValueGivesItsKeysDefaultAndTheRestStillLoads) {
    put_ini(
        "[Projektoptionen]\nvarBlattformatBreite:=breit\nvarBlattformatHöhe:=99999\nEinheit=12\nFaktor=x\n"
        "Maßstab=1:50\nEinheitenname=km\n"
        "[Vermassung]\nmtp=7\nMaßlinienStift:=99\nflags=-1\nTexthöhe:=1e99\nFont:=Arial Narrow\n"
        "&architektengerechte Darstellung=9\n"
        "[Stiftbreiten]\nStiftBreite3=zz\nStiftBreite4=1e300\nStiftFarbe10=rot\nStiftBreite11=0.6\n"
        "[Zeichenhilfen]\nRasterabstand=abc\nFangradius=99\nKoordinaten in=5\nRasterwinkel=15\n"
        "[Undoschritte]\nAnzahl=300\n"
        "[Hilfslinien]\nArt=9\nFarbe=grün\nWinkel=30\n"
        "[Darstellung]\nObjekte=4\nMarkierung=1\n"
        "[Mehrfachlinien]\ndarstellen=1;0;x;1;1;1;\nAbstand=1;2;3;\nStift=1;2;3;4;5;77;\nStil=2;2;2;2;2;2;\n"
        "[Architektur]\nWand=17,5\n");
    load_all_settings();
    EXPECT_EQ(state.attributes.dimension_settings.text_position, 0);
    EXPECT_EQ(state.attributes.dimension_settings.line_pen, 3);
    // In two's complement -1 has every bit set, so masking it would turn the unit on. Zero shows
    // that the negative number is rejected as a whole.
    EXPECT_EQ(state.attributes.dimension_settings.show_unit, 0);
    // 1e99 is a valid double but lies beyond the range of a float, so it must be refused before it
    // is narrowed.
    EXPECT_FLOAT_EQ(state.attributes.dimension_settings.text_height, 3.5f);
    EXPECT_EQ(state.attributes.dimension_settings.number_format, 4);
    EXPECT_EQ(state.attributes.dimension_settings.font_name, "Arial Narrow");
    EXPECT_EQ(state.sheet.pen_widths[3], 3500);
    // 1e300 times 10000 does not fit a 64-bit integer, so the check has to come before the
    // conversion. Pen 4 falls back to its own default of 5000, whereas pen 11 below takes 0.6 as
    // 6000.
    EXPECT_EQ(state.sheet.pen_widths[4], 5000);
    EXPECT_EQ(state.sheet.pen_colours[10], 8421504u);
    EXPECT_EQ(state.sheet.pen_widths[11], 6000);
    EXPECT_EQ(state.snap.grid_spacing_x, 10);
    // Clamped, not defaulted: 99 becomes the upper limit 20, where the default would be 5.
    EXPECT_EQ(state.snap.snap_radius_px, 20);
    EXPECT_EQ(state.display.coordinate_display, 1);
    EXPECT_EQ(state.snap.grid_angle, 15);
    EXPECT_EQ(settings.guide_line_kind, 5);
    EXPECT_EQ(settings.guide_line_colour, 0u);
    EXPECT_EQ(settings.guide_line_angle, 30);
    EXPECT_EQ(state.display.drawing_colour_choice, 2);
    EXPECT_EQ(state.display.marked_colour_choice, 1);
    // A list counts as one value. One unreadable entry (x), too few entries (three of six) or one
    // pen out of range (77) each bring back the complete default list, including the entries that
    // were readable. The style list is in order and is kept.
    const TMultiLineOpt d;
    EXPECT_EQ(settings.multi_line_settings.multi_line_shown, d.multi_line_shown);
    EXPECT_EQ(settings.multi_line_settings.multi_line_distance, d.multi_line_distance);
    EXPECT_EQ(settings.multi_line_settings.multi_line_pen, d.multi_line_pen);
    EXPECT_EQ(settings.multi_line_settings.multi_line_style, (std::array<uint8_t, 6>{2, 2, 2, 2, 2, 2}));
    // The last section is still read.
    EXPECT_EQ(settings.architecture.wall_thickness, "17,5");

    TProjektopt p;
    ASSERT_TRUE(read_ini_project_options(p));
    // The name "km" stays although the unit index 12 fell back to 3: the keys are judged singly
    // and not checked against each other. "1:50" is not read as 1 or 50 but gives the default 100.
    EXPECT_EQ(p, (TProjektopt{390, 270, 3, "km", 0.001, 100}));
    uint8_t depth = 0;
    ASSERT_TRUE(read_ini_undo_steps(depth));
    EXPECT_EQ(depth, 100);
}

TEST_F(SettingsTest, RangeChecksOfCountsAndIndexes) {
    struct Case {
        const char* written;
        int undo;
        int snap;
    };
    // The same text goes under both keys. The snap radius is clamped to 1 to 20, so 0 gives 1 and
    // 50 gives 20. The undo depth comes back as 10, 50 or 100 throughout: -5 gives 10 and 11 gives
    // 50. Text or an empty value gives the defaults, 50 and 5.
    for (const Case& c : {Case{"0", 10, 1}, Case{"10", 10, 10}, Case{"11", 50, 11}, Case{"50", 50, 20},
                          Case{"100", 100, 20}, Case{"-5", 10, 1}, Case{"x", 50, 5}, Case{"", 50, 5}}) {
        put_ini(std::string("[Undoschritte]\nAnzahl=") + c.written + "\n[Zeichenhilfen]\nFangradius=" + c.written +
                "\n");
        uint8_t depth = 0;
        ASSERT_TRUE(read_ini_undo_steps(depth));
        EXPECT_EQ(depth, c.undo) << c.written;
        TDrawingAidsOpt aids;
        ASSERT_TRUE(read_ini_drawing_aids(aids));
        EXPECT_EQ(aids.snap_radius, c.snap) << c.written;
    }
    // The unit index is not clamped: 1 and 9 are the accepted ends, while 0 and 10 just outside
    // them give the default 3.
    for (const auto& [written, unit] : {std::pair{"1", 1}, std::pair{"9", 9}, std::pair{"0", 3}, std::pair{"10", 3}}) {
        put_ini(std::string("[Projektoptionen]\nEinheit=") + written + "\n");
        TProjektopt p;
        ASSERT_TRUE(read_ini_project_options(p));
        EXPECT_EQ(p.unit_index, unit) << written;
    }
}

TEST_F(SettingsTest, FreehandOverhangsOutsideTheDialogsRangeAreRaisedToIt) {
    struct Case {
        const char* written;
        double relative, absolute;
    };
    // The two lower limits differ, 1 for the relative and 0 for the absolute overhang. That is why
    // 0.5 is raised to 1 in the first and kept in the second.
    for (const Case& c : {Case{"-4", 1, 0}, Case{"0", 1, 0}, Case{"0.5", 1, 0.5}, Case{"7", 7, 7}}) {
        put_ini(std::string("[FreihandLinien]\nÜberstand relativ=") + c.written + "\nÜberstand absolut=" + c.written +
                "\n");
        TFreehandOpt o;
        ASSERT_TRUE(read_ini_freehand_settings(o));
        EXPECT_DOUBLE_EQ(o.relative_overhang, c.relative) << c.written;
        EXPECT_DOUBLE_EQ(o.absolute_overhang, c.absolute) << c.written;
    }
}

TEST_F(SettingsTest, AWriterLeavesEveryOtherSectionAsItWas) {
    // Mixes a comment, an unknown section and sections of the program itself. The interval of 1000
    // is there to be replaced by the save options written below, which are all defaults.
    put_ini("; eigene Notiz\n[Fremd]\nSchluessel=Wert\n[Speichern]\nAlle=1000\n[PLA-Export]\naktiv=1\n"
            "[Drucken]\nFunktion=1\n");
    TDrawingAidsOpt aids;
    aids.grid_spacing_x = 2.5;
    ASSERT_TRUE(write_ini_drawing_aids(aids));
    ASSERT_TRUE(write_ini_display_settings(TDisplayOpt{0, 1, 1, 1}));
    ASSERT_TRUE(write_ini_save_options(TSaveOpt{}));

    TDrawingAidsOpt aids_back;
    ASSERT_TRUE(read_ini_drawing_aids(aids_back));
    EXPECT_EQ(aids_back.grid_spacing_x, 2.5);
    TSaveOpt save;
    ASSERT_TRUE(read_ini_save_options(save));
    EXPECT_EQ(save.autosave_interval_ms, 600000);
    // "aktiv=1" stood in its own section before the default save options were written, and has to
    // survive that.
    EXPECT_TRUE(save.pla_export_active);
    EXPECT_EQ(state.settings.print_mode, 1);
    // Opened only after the writers are done, so that it sees the file they left.
    IniFile ini(get_ini_file_name());
    EXPECT_EQ(ini.read_string("Fremd", "Schluessel", ""), "Wert");
    // Looked up in the text, as a comment line cannot be reached through a key.
    EXPECT_NE(ini_text().find("; eigene Notiz"), std::string::npos);
}

TEST_F(SettingsTest, RecentFilesThatNoLongerExistAreDropped) {
    const std::string home = test::program_home();
    std::array<std::string, recent_file_count> files;
    for (int i = 0; i < recent_file_count; ++i) {
        files[size_t(i)] = home + "/zuletzt" + std::to_string(i) + ".zkz";
        // Slots 1 and 3 get a name in the list but no file on disk.
        if (i != 1 && i != 3) {
            ASSERT_TRUE(write_file_atomically(files[size_t(i)], "x"));
        }
    }
    ASSERT_TRUE(write_ini_recent_files(files));
    load_all_settings();
    // Two views of one list: this one closes the gaps, while `recent_files` empties the slot of a
    // missing file and leaves the others at their index, so the name in slot 2 stays there.
    EXPECT_EQ(settings.recent_files_existing,
              (std::vector<std::string>{files[0], files[2], files[4], files[5]}));
    EXPECT_EQ(settings.recent_files[1], "");
    EXPECT_EQ(settings.recent_files[2], files[2]);
    // The fixture removes only the INI. For the two files never created, `remove` just returns
    // false.
    for (int i = 0; i < recent_file_count; ++i) QFile::remove(to_qstring(files[size_t(i)]));
}

TEST_F(SettingsTest, ButtonListsShorterOrLongerThanTheSection) {
    const std::array<uint8_t, 3> three{1, 1, 0};
    ASSERT_TRUE(write_ini_snap_buttons_and_text("FangenButtons", three, TTextSettingsOpt{}));
    ASSERT_TRUE(write_ini_button_states("SichtbarButtons", std::array<uint8_t, 2>{0, 0}));
    std::array<uint8_t, snap_button_count> snap{};
    // Filled with ones so that the zeros expected after the third entry must come from the reader.
    snap.fill(1);
    TTextSettingsOpt text;
    ASSERT_TRUE(read_ini_snap_buttons_and_text("FangenButtons", snap, text));
    EXPECT_EQ(snap, (std::array<uint8_t, snap_button_count>{1, 1, 0, 0, 0, 0, 0}));
    std::array<uint8_t, display_button_count> shown{};
    ASSERT_TRUE(read_ini_button_states("SichtbarButtons", shown));
    // Missing entries default differently here: a display button without a key counts as on, a
    // snap button as off.
    EXPECT_EQ(shown, (std::array<uint8_t, display_button_count>{0, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
    // The caller's array is shorter than the two entries in the section; the reader has to stop at
    // the end of the array.
    std::array<uint8_t, 1> one{};
    ASSERT_TRUE(read_ini_button_states("SichtbarButtons", one));
    EXPECT_EQ(one[0], 0);
}

// Applies a record to the globals and collects it again. The changed fields lie in different parts
// of `state` and `settings`, and a field forgotten in either direction makes the two records
// differ at the end.
TEST_F(SettingsTest, DrawingAidsMoveBetweenTheRecordAndTheVariablesInForce) {
    TDrawingAidsOpt aids;
    aids.coordinate_display = 0;
    aids.show_user_origin = false;
    aids.grid_spacing_y = 4;
    aids.orthogonal = true;
    aids.snap_on = false;
    aids.snap_radius = 7;
    aids.selection_scope = {false, true, true};
    aids.edited_dimensions_shown = true;
    aids.groups_shown = false;
    aids.secondary_colour = 99;
    apply_drawing_aids(aids);
    EXPECT_EQ(state.snap.snap_radius_px, 7);
    EXPECT_FALSE(settings.snap_enabled);
    // The record keeps its three flags at 0 to 2, yet index 3 is the one that is true here, so the
    // two sides do not share the same indices.
    EXPECT_TRUE(settings.selection_scope[3]);
    EXPECT_EQ(state.display.show_symbols_groups, 0);
    EXPECT_EQ(current_drawing_aids(), aids);
}

}  // namespace
}  // namespace zk
