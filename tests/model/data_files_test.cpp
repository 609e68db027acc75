/*
 * Checks the data files that come with the program. The fixture's test points ZELKORA_HOME at an
 * empty temporary folder, installs the shipped data there and reads the hatch file's version and
 * the line styles back through the program's own readers. The other test reads the hatch file
 * straight from ZK_DATA_DIR, first as raw bytes for its line ends, then as an ini file whose lists
 * are parsed and compared with the wanted patterns. The environment variable and
 * list_helpers.decimal_separator belong to the whole process, so a change to them outlasts the
 * line that makes it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <set>
#include <string>

#include "model/settings/line_styles_file.h"
#include "model/settings/list_helpers.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "test_paths.h"

namespace zk {
namespace {

// Points the program folder at an empty folder for one test.
class EmptyProgramFolder : public ::testing::Test {
protected:
    // The old value has to be read before it is overwritten, as TearDown restores from old_home
    // alone.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        old_home = qgetenv("ZELKORA_HOME");
        qputenv("ZELKORA_HOME", home.path().toUtf8());
        ASSERT_TRUE(QDir(home.path()).isEmpty());
    }
    void TearDown() override {
        qputenv("ZELKORA_HOME", old_home);
        list_helpers.decimal_separator = system_decimal_separator();
    }
    QTemporaryDir home;
    QByteArray old_home;
};

TEST_F(EmptyProgramFolder, IsFilledFromTheShippedDataWithHatchFileVersion2) {
    ASSERT_TRUE(install_shipped_data(ZK_DATA_DIR));
    const std::string hatch_file = program_folder() + "/Schraffur.ini";
    ASSERT_TRUE(QFile::exists(to_qstring(hatch_file)));
    EXPECT_EQ(IniFile(hatch_file).read_string("Schraffuren", "Version", "keine Version"), "2");
    EXPECT_TRUE(check_ini_version(hatch_file, "Schraffuren", "Version", "2"));

    // The shipped line styles are the start values.
    ASSERT_TRUE(QFile::exists(to_qstring(line_styles_file_path())));
    UserLineStyles styles = start_user_line_styles();
    // Spoils the first length of each style, so that the comparison below holds only if the read
    // puts the start values back. Styles count from 1.
    for (int s = 1; s <= user_line_style_count; ++s) styles[size_t(s)].lengths[0] = 9;
    ASSERT_TRUE(read_line_styles_file(styles));
    EXPECT_EQ(styles, start_user_line_styles());
}

// The six required patterns: one active line family 2 mm apart per wanted angle.
TEST(ShippedHatchFile, HoldsTheSixStandardPatterns) {
    const std::string path = std::string(ZK_DATA_DIR) + "/Schraffur.ini";
    QFile raw(to_qstring(path));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Equal counts mean that no line feed stands without a carriage return before it. The file is
    // opened without text mode, which could translate the line ends.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));

    const IniFile ini(path);
    EXPECT_EQ(ini.read_string("Schraffuren", "Standard", ""), "0");
    const std::vector<std::string> names = ini.read_section_keys("Schraffur-Namen");
    ASSERT_EQ(names.size(), 6u);
    const std::array<std::set<int>, 6> wanted{{{0}, {90}, {45}, {135}, {0, 90}, {45, 135}}};
    // The spacings have to parse to the same 2.0 whichever decimal separator is set.
    for (char separator : {',', '.'}) {
        list_helpers.decimal_separator = separator;
        for (int p = 0; p < 6; ++p) {
            const std::string name = "Windows-Standard " + std::to_string(p + 1);
            SCOPED_TRACE(name);
            EXPECT_EQ(names[size_t(p)], name);
            EXPECT_EQ(ini.read_string(name, "Masstab", ""), "0");
            std::array<int32_t, 6> angles{};
            ASSERT_EQ(parse_int_list(ini.read_string(name, "Richtung", ""), angles), 6u);
            std::set<int> active_angles;
            // The keys count from 1 and the angles from 0: Aktiv3 and Abstand3 belong to
            // angles[2].
            for (int d = 1; d <= 6; ++d) {
                const std::string n = std::to_string(d);
                std::array<uint8_t, 5> active{}, styles{}, pens{};
                std::array<double, 5> spacing{};
                ASSERT_EQ(parse_flag_list(ini.read_string(name, "Aktiv" + n, ""), active), 5u);
                ASSERT_EQ(parse_float_list(ini.read_string(name, "Abstand" + n, ""), spacing), 5u);
                ASSERT_EQ(parse_byte_list(ini.read_string(name, "Art" + n, ""), styles), 5u);
                ASSERT_EQ(parse_byte_list(ini.read_string(name, "Stiftdicke" + n, ""), pens), 5u);
                for (int j = 0; j < 5; ++j) {
                    // Entries that are switched off may hold any spacing, style or pen. An active
                    // one must stand in slot 0.
                    if (!active[size_t(j)]) continue;
                    EXPECT_EQ(j, 0);
                    EXPECT_EQ(spacing[size_t(j)], 2.0);
                    EXPECT_EQ(styles[size_t(j)], 0);
                    EXPECT_LE(pens[size_t(j)], 24);
                    active_angles.insert(angles[size_t(d - 1)]);
                }
            }
            EXPECT_EQ(active_angles, wanted[size_t(p)]);
        }
    }
}

}  // namespace
}  // namespace zk
