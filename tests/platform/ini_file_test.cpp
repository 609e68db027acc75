/*
 * Checks IniFile against files given and compared byte by byte: lookup by name, conversion of
 * values, edits that spare the rest of the file, and saving. The fixture supplies a fresh folder
 * and path, put writes the starting bytes, and on_disk reads back what was saved. Names and values
 * pass through the interface as UTF-8, while the file holds Windows-1252, so the byte strings use
 * escapes for umlauts. Writes and deletes are visible to reads at once but reach the disk only
 * through update_file or the destructor.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>

#include "platform/codepage.h"
#include "platform/ini_file.h"

namespace zk {
namespace {

// GoogleTest makes a new fixture object for each test, so no test sees another's file. The file
// does not exist until put or a save creates it.
class IniFileTest : public ::testing::Test {
protected:
    void put(const QByteArray& bytes) {
        QFile file(to_qstring(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The marker tells a missing file from an empty one.
    QByteArray on_disk() const {
        QFile file(to_qstring(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Must be declared before path, whose initialiser uses it.
    QTemporaryDir dir;
    std::string path = from_qstring(dir.path()) + "/test.INI";
};

// A folder that refuses new entries. Root ignores permission bits, so where
// they are not enough the folder is made immutable as well.
class ClosedFolder {
public:
    // Taking away the write permission is enough for an ordinary user. Only if a file can still be
    // created is the immutable flag tried, and that may fail too, so callers must ask
    // accepts_new_files.
    explicit ClosedFolder(const QString& path) : path_(path) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        if (!accepts_new_files()) return;
        const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            // The flags are read first and a single bit is added, so the folder's other flags
            // survive.
            flags |= FS_IMMUTABLE_FL;
            // Remembers only a flag that was really set, so the destructor does not touch one it
            // did not change.
            immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0) ::close(fd);
    }
    ~ClosedFolder() {
        // The flag has to go before the permissions are restored, because an immutable folder
        // refuses a change of mode. Only then can the temporary folder be removed.
        if (immutable_) {
            const int fd = ::open(path_.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0) ::close(fd);
        }
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Tries it out by creating a file, since permission bits say nothing about what root may do.
    // The probe is removed again so that it does not appear in later listings.
    bool accepts_new_files() const {
        QFile probe(path_ + "/probe");
        if (!probe.open(QIODevice::WriteOnly)) return false;
        probe.remove();
        return true;
    }

private:
    QString path_;
    bool immutable_ = false;
};

TEST_F(IniFileTest, SectionsAndKeysIgnoreCaseAlsoOfUmlauts) {
    // The literal is split before "e" because the hex escape would otherwise take that letter in
    // as another digit. Line ends are mixed, and the spaces around key and value are there to be
    // trimmed, while the two inside the value must stay.
    put("[Allgemein]\r\nZoom=5\n[Gr\xF6\xDF" "e]\r\n \xC4rger = viel  L\xE4rm \r\n");
    const IniFile ini(path);
    EXPECT_EQ(ini.read_string("allgemein", "ZOOM", ""), "5");
    EXPECT_EQ(ini.read_string("GRÖßE", "ärger", ""), "viel  Lärm");
    EXPECT_EQ(ini.read_string("größe", "ÄRGER", ""), "viel  Lärm");
    // An umlaut is not equal to its two-letter spelling.
    EXPECT_FALSE(ini.value_exists("Größe", "Aerger"));
    EXPECT_EQ(ini.read_sections(), (std::vector<std::string>{"Allgemein", "Größe"}));
}

TEST_F(IniFileTest, MissingEntriesGiveTheDefaultLiterally) {
    put("[A]\r\nx=1\r\n");
    const IniFile ini(path);
    // Values from the file are trimmed, but a default comes back with its spaces.
    EXPECT_EQ(ini.read_string("A", "y", " genau so "), " genau so ");
    EXPECT_EQ(ini.read_string("B", "x", ""), "");
    EXPECT_EQ(ini.read_integer("B", "x", -3), -3);
    EXPECT_TRUE(ini.read_bool("A", "y", true));
}

TEST_F(IniFileTest, IntegersConvertOnlyWhenTheWholeValueIsANumber) {
    // Differs from every number in the table, so 77 can only mean that the value was not
    // converted.
    constexpr int64_t fallback = 77;
    // Hexadecimal is accepted with "0x" or "$", and a sign may come before it: "-$10" is -16. Both
    // ends of the 64-bit range convert, while one past the upper end gives the fallback, as do a
    // prefix without digits and a space after the sign.
    const struct {
        const char* value;
        int64_t expected;
    } cases[] = {
        {"42", 42}, {"-7", -7}, {"+3", 3}, {"0x1F", 31}, {"$ff", 255}, {"-$10", -16},
        {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", fallback}, {"12abc", fallback}, {"1.5", fallback},
        {"abc", fallback}, {"", fallback}, {"0x", fallback}, {"$", fallback}, {"- 5", fallback},
    };
    IniFile ini(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ini.write_string("Zahlen", "n", c.value);
        EXPECT_EQ(ini.read_integer("Zahlen", "n", fallback), c.expected);
    }
}

TEST_F(IniFileTest, BooleansAreIntegers) {
    // Any number other than zero is true, so -1 and 0x10 count. Words are not numbers and give the
    // default: "ja" follows it both ways, and even "true" reads as false when the default is
    // false.
    const struct {
        const char* value;
        bool default_value;
        bool expected;
    } cases[] = {
        {"1", false, true}, {"-1", false, true}, {"0x10", false, true}, {"0", true, false},
        {"ja", true, true}, {"ja", false, false}, {"true", false, false},
    };
    IniFile ini(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ini.write_string("Schalter", "b", c.value);
        EXPECT_EQ(ini.read_bool("Schalter", "b", c.default_value), c.expected);
    }
}

TEST_F(IniFileTest, WritesKeepTheRestOfTheFile) {
    // The [Raster] part ends its lines with a bare line feed, to show that saving writes CR LF
    // throughout.
    put("; Zelkora-Einstellungen\r\n"
        "\r\n"
        "[Fenster]\r\n"
        "; Position beim Beenden\r\n"
        "Links = 10\r\n"
        "Oben=20\r\n"
        "\r\n"
        "[Raster]\n"
        "Weite=5\n"
        "\n"
        "[Farben]\r\n"
        "Hintergrund =  $FFFFFF\r\n");
    IniFile ini(path);
    // The key keeps the file's spelling "Links", but its line is written anew without the spaces
    // around the equals sign.
    ini.write_integer("FENSTER", "links", 15);
    // A new key goes after the section's last entry, ahead of the blank line that separates it
    // from the next section.
    ini.write_string("fenster", "Breite", "800");
    // Deleting the only key leaves the section header in place.
    ini.delete_key("raster", "WEITE");
    // A new section goes to the end after a blank line, and true is stored as 1.
    ini.write_bool("Neu", "Aktiv", true);
    // The value equals the one already there, so the line keeps its original spelling and spacing.
    ini.write_string("Farben", "hintergrund", "$FFFFFF");
    ASSERT_TRUE(ini.update_file());

    EXPECT_EQ(on_disk(),
              "; Zelkora-Einstellungen\r\n"
              "\r\n"
              "[Fenster]\r\n"
              "; Position beim Beenden\r\n"
              "Links=15\r\n"
              "Oben=20\r\n"
              "Breite=800\r\n"
              "\r\n"
              "[Raster]\r\n"
              "\r\n"
              "[Farben]\r\n"
              "Hintergrund =  $FFFFFF\r\n"
              "\r\n"
              "[Neu]\r\n"
              "Aktiv=1\r\n");
    EXPECT_EQ(ini.read_section_keys("FENSTER"), (std::vector<std::string>{"Links", "Oben", "Breite"}));
}

TEST_F(IniFileTest, UmlautsAreWindows1252OnDisk) {
    {
        IniFile ini(path);
        ini.write_string("Maße", "Länge", "Größe € 5");
        ASSERT_TRUE(ini.update_file());
    }
    // Each special character takes one byte on disk, for example 0x80 for the euro sign, though it
    // takes two or three in the UTF-8 passed in.
    EXPECT_EQ(on_disk(), "[Ma\xDF" "e]\r\nL\xE4nge=Gr\xF6\xDF" "e \x80 5\r\n");
    const IniFile reread(path);
    EXPECT_EQ(reread.read_string("MASSE", "x", "-"), "-");
    EXPECT_EQ(reread.read_string("maße", "LÄNGE", ""), "Größe € 5");
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFile) {
    const QByteArray old = "[A]\r\nx=1\r\n";
    put(old);
    {
        // Declared before the IniFile and so destroyed after it: the folder is still closed when
        // the destructor tries to save.
        ClosedFolder closed(dir.path());
        if (closed.accepts_new_files()) GTEST_SKIP() << "cannot close a folder here";
        IniFile ini(path);
        ini.write_integer("A", "x", 2);
        EXPECT_FALSE(ini.update_file());
    }  // the destructor's second attempt fails as well
    EXPECT_EQ(on_disk(), old);
    // Hidden files are included, so a scratch file left by either attempt would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"test.INI"});
}

TEST_F(IniFileTest, DestructorSavesOnlyUnsavedWrites) {
    { const IniFile untouched(path); }
    // Merely opening a path must not create the file.
    EXPECT_FALSE(QFile::exists(to_qstring(path)));
    {
        IniFile ini(path);
        ini.write_integer("Zähler", "Wert", 3);
    }
    // A new object reads the file, so the value can only come from the save made by the destructor
    // above.
    EXPECT_EQ(IniFile(path).read_integer("zÄhler", "wert", 0), 3);
}

TEST_F(IniFileTest, DuplicatesReadTheFirstAndDeleteAll) {
    // Section A appears twice in different case, the first one holds x twice, and one line has no
    // equals sign.
    put("[A]\r\nx=1\r\nX=2\r\ny=3\r\nkein Eintrag\r\n[B]\r\nz=1\r\n[a]\r\nx=4\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.read_string("a", "X", ""), "1");
    EXPECT_EQ(ini.read_sections(), (std::vector<std::string>{"A", "B"}));
    // Each name is listed once in its first spelling, and the line without an equals sign is no
    // key.
    EXPECT_EQ(ini.read_section_keys("a"), (std::vector<std::string>{"x", "y"}));

    ini.delete_key("a", "x");
    // Removing only the first line would have brought X=2 to light.
    EXPECT_FALSE(ini.value_exists("A", "x"));
    EXPECT_TRUE(ini.value_exists("A", "y"));

    ini.erase_section("a");
    EXPECT_FALSE(ini.section_exists("A"));
    ASSERT_TRUE(ini.update_file());
    // Both sections named A are gone, along with the line that was no entry.
    EXPECT_EQ(on_disk(), "[B]\r\nz=1\r\n");

    // Lookups follow what the writes, deletes and erases did to the lines.
    ini.write_string("C", "k", "1");
    ini.write_string("b", "n", "2");
    ini.delete_key("B", "z");
    // A key deleted and written again is a new one, so z now stands after n.
    ini.write_string("B", "z", "3");
    EXPECT_EQ(ini.read_sections(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(ini.read_section_keys("B"), (std::vector<std::string>{"n", "z"}));
    EXPECT_EQ(ini.read_string("b", "Z", ""), "3");
    EXPECT_EQ(ini.read_string("c", "K", ""), "1");

    // Every section erased in turn, as a file rewritten whole does: none is
    // left, and the file takes new ones.
    for (const std::string& section : ini.read_sections()) ini.erase_section(section);
    EXPECT_TRUE(ini.read_sections().empty());
    ini.write_string("D", "k", "4");
    EXPECT_EQ(ini.read_sections(), (std::vector<std::string>{"D"}));
    EXPECT_EQ(ini.read_string("d", "K", ""), "4");
}

TEST(IniNames, SameNameAsTheFileComparesIt) {
    // The multiplication and division signs are 0x20 apart in Windows-1252, just like Ä and ä, but
    // are not a pair of cases. Outer spaces and tabs do not count, inner ones do, and invalid
    // UTF-8 must still equal itself.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Muster", "muster", true},   {" Muster\t", "MUSTER", true}, {"Größe", "GRÖSSE", false},
        {"ÄÖÜ", "äöü", true},         {"×", "÷", false},              {"Muster1", "Muster 1", false},
        {"\xC3", "\xC3", true},        {"a\xC3\xC3\x80", "A\xC3\xC3\x80", true}, {"", " ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(same_ini_name(c.a, c.b), c.same);
        // Folded names must be equal exactly when the direct comparison says so, otherwise a
        // search by folded name would give other answers.
        EXPECT_EQ(fold_ini_name(c.a) == fold_ini_name(c.b), c.same);
    }
}

// Long sections and many sections are searched through an index: the first
// of each name still counts, and writes, deletes and erases keep it right.
TEST_F(IniFileTest, LongListsFindTheFirstOfEachName) {
    // Builds 40 numbered keys plus one more and repeats two of them in other case, which makes 41
    // distinct names. The 30 numbered sections and [Namen] make 31, with section 3 repeated at the
    // end.
    std::string text = "[Namen]\r\n";
    for (int k = 0; k < 40; ++k) text += "Muster " + std::to_string(k) + "=" + std::to_string(k) + "\r\n";
    text += "MUSTER 7=doppelt\r\n\xC4rger=1\r\n\xE4RGER=2\r\n\r\n";
    for (int k = 0; k < 30; ++k) text += "[Abschnitt " + std::to_string(k) + "]\r\nWert=" + std::to_string(k) + "\r\n";
    text += "[abschnitt 3]\r\nWert=doppelt\r\n";
    put(QByteArray::fromStdString(text));

    IniFile ini(path);
    EXPECT_EQ(ini.read_string("namen", "muster 7", ""), "7");
    EXPECT_EQ(ini.read_string("NAMEN", "ärger", ""), "1");
    EXPECT_EQ(ini.read_string("ABSCHNITT 3", "wert", ""), "3");
    EXPECT_EQ(ini.read_section_keys("Namen").size(), 41u);
    EXPECT_EQ(ini.read_sections().size(), 31u);

    // Adds a key and a section after lookups have been made, so names that came later must be
    // found too.
    ini.write_string("Namen", "Muster 40", "neu");
    ini.write_string("Abschnitt 30", "Wert", "neu");
    EXPECT_EQ(ini.read_string("namen", "MUSTER 40", ""), "neu");
    EXPECT_EQ(ini.read_string("abschnitt 30", "WERT", ""), "neu");
    EXPECT_EQ(ini.read_section_keys("Namen").back(), "Muster 40");

    ini.delete_key("Namen", "Muster 7");
    // The later "MUSTER 7=doppelt" must be gone as well, not become the first match.
    EXPECT_FALSE(ini.value_exists("Namen", "muster 7"));
    // The entries behind the deleted line have moved up, and a lookup must still reach the right
    // one.
    EXPECT_EQ(ini.read_string("Namen", "Muster 8", ""), "8");
    ini.erase_section("Abschnitt 3");
    EXPECT_FALSE(ini.section_exists("abschnitt 3"));
    EXPECT_EQ(ini.read_string("Abschnitt 4", "Wert", ""), "4");
    EXPECT_EQ(ini.read_sections().size(), 31u);  // "Abschnitt 30" came, both "Abschnitt 3" went
}

}  // namespace
}  // namespace zk
