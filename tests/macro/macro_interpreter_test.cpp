// The interpreter core: small programs and the stack they leave, the numbered
// errors with where they stopped, the bounded tables, slicing and stopping.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>

#include "macro_test_support.h"

namespace zk::test {
namespace {

class MacroInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_macro_model();
        take_shown_messages();
    }
    void TearDown() override {
        take_shown_messages();
        list_helpers.decimal_separator = system_decimal_separator();
    }
    MacroInterpreter m;
};

struct StackCase {
    const char* source;
    const char* stack;
};

TEST_F(MacroInterpreterTest, ProgramsLeaveTheirStack) {
    const StackCase cases[] = {
        // arithmetic and text
        {"3 4 ADD", "7"},
        {"3 4.5 SUB", "-1.5"},
        {"2,5 4 MUL", "10"},
        {"7 2 DIV", "3.5"},
        {"-7 2 IDIV", "-3"},
        {"-7 2 MOD", "-1"},
        {"2 3 MAX 2 3 MIN", "3 2"},
        {"2.5 0 ROUND 3.5 0 ROUND 3.14159 2 ROUND", "2 4 3.14"},
        {"(Hallo ) (Welt) STRADD", "Hallo Welt"},
        {"-4 ABS 4 NEG 4 INC 4 DEC", "4 -4 5 3"},
        {"30 SIN 60 COS 45 TAN", "0.5 0.5 1"},
        {"1 ASIN 0 ACOS 1 ATN", "90 90 45"},
        {"16 SQR 1 LOG 100 LOG10 8 LOG2 -2.7 INT", "4 0 2 3 -2"},
        {"3 ODD 2.5 EVEN 3.5 ODD", "-1 -1 0"},
        {"5 ! 0 !", "120 1"},
        {"0 0 3 4 DISTANCE", "5"},
        {"0 0 10 10 ANGLE 0 0 -10 0 ANGLE 0 0 0 -1 ANGLE", "45 180 270"},
        // comparison and logic: EQ compares texts, GE numbers
        {"1 1.0 EQ 1 1.0 GE 1 1.0 NE a a EQ", "0 -1 -1 -1"},
        {"2 1 GT 1 2 LT 2 2 LE 1 2 GE", "-1 -1 -1 0"},
        {"12 10 AND 12 10 OR 12 10 XOR 0 NOT -1 NOT 5 5 EQV", "8 14 6 -1 0 -1"},
        // stack
        {"a b EXCH", "b a"},
        {"a b c 2 MULTIDUP", "a b c b c"},
        {"a b 0 MULTIDUP", "a b"},
        {"a DUP b POP", "a a"},
        {"a b CLEAR c", "c"},
        // variables: a value naming a variable further down stands for its value
        {"/x 5 DEF x x MUL", "25"},
        {"/a b DEF /b 7 DEF a", "7"},
        {"/X 1 DEF x /x 2 DEF X", "1 2"},
        {"pi 4 ROUND e 3 ROUND", "3.1416 2.718"},
        // keywords in any case, also as literals; literals keep blanks and inner parentheses
        {"2 3 add 2 3 (ADD)", "5 5"},
        {"(a (b) c)", "a (b) c"},
        // loops: at least once, EXIT leaves the loop it stands in
        {"3 { 1 }", "1 1 1"},
        {"0 { 7 }", "7"},
        {"/i 0 DEF 3 { /i i INC DEF i 2 EQ EXIT } i", "2"},
        {"2 { 3 { 9 -1 EXIT } 8 }", "9 8 9 8"},
        {"3 { -1 EXIT 2 { 5 } 6 } 7", "7"},
        {"2 { 2 { x } }", "x x x x"},
        // conditions, nested
        {"0 IF 1 ELSE 2 ENDIF", "2"},
        {"-1 IF 1 ELSE 2 ENDIF", "1"},
        {"0 IF -1 IF 1 ELSE 2 ENDIF ELSE 3 ENDIF", "3"},
        {"x IF 1 ENDIF 0 if 2 endif", "1"},
        // procedures: a label reached in sequence ends the run
        {"5 sq CALL 1 ADD sq# DUP MUL RETURN", "26"},
        {"1 end# 2", "1"},
        // an empty literal reached in sequence ends the run
        {"1 () 2", "1"},
        // comments
        {"1 % 2 3\n% 4\n5 a%b", "1 5 a%b"},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(run_source(m, c.source), MacroRunStatus::ended);
        EXPECT_EQ(m.last_error().message, "");
        EXPECT_EQ(stack_text(m), c.stack);
    }
    EXPECT_TRUE(take_shown_messages().empty());
}

TEST_F(MacroInterpreterTest, NumbersAreWrittenWithTheLocaleSeparator) {
    list_helpers.decimal_separator = ',';
    EXPECT_EQ(run_source(m, "1.5 1 ADD 2,5 1 ADD 1 3 DIV"), MacroRunStatus::ended);
    EXPECT_EQ(stack_text(m), "2,5 3,5 0,333333333333333");
}

TEST_F(MacroInterpreterTest, PredefinedVariablesDescribeTheSheet) {
    state.sheet.drawing_scale = 50;
    state.sheet.sheet_origin_x = 90;
    state.sheet.sheet_origin_y = 150;
    run_source(m, "");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"workb", "21000"}, {"workh", "14850"}, {"pi", "3.14159265358979"}, {"e", "2.71828182845905"},
        {"cursorx", "0"},   {"cursory", "0"},   {"mousebutton", "0"},       {"paperleft", "-500"},
        {"paperright", "20500"}, {"papertop", "2500"}, {"paperbottom", "-12350"}, {"maßstab", "50"},
        {"einheit", "mm"},  {"umrfaktor", "1"}, {"linex1", "0"}, {"liney1", "0"}, {"linex2", "0"}, {"liney2", "0"},
        {"linewidth", "0"}, {"linestyle", "0"}, {"linered", "0"}, {"linegreen", "0"}, {"lineblue", "0"},
    };
    EXPECT_EQ(m.variables(), expected);
    // A name in any case reads its variable.
    run_source(m, "MAßSTAB Einheit");
    EXPECT_EQ(stack_text(m), "50 mm");
}

struct ErrorCase {
    const char* source;
    int code;
    const char* message;
    int32_t item;
    int32_t line;
};

TEST_F(MacroInterpreterTest, ErrorsReportTheirNumberMessageAndPosition) {
    settings.paths.macro_folder = program_home();
    const std::string missing = program_home() + "/nix.png";
    const ErrorCase cases[] = {
        {"1 ADD", 1, "Zuwenig Parameter für ADD", 1, 0},
        {"1 2\n\nfoo CALL", 2, "Unterprogramm \"foo\" nicht gefunden", 3, 2},
        {"1\nRETURN", 3, "RETURN ohne CALL", 1, 1},
        {"ENDGROUP", 4, "ENDGROUP ohne GROUP", 0, 0},
        {"x SETPEN", 5, "Ungültiger Parameter bei SETPEN", 1, 0},
        {"(t) 100 80 BEGINDIALOG\n(nix.png) 0 0 10 10 0 IMAGE", 6, "", 10, 1},
        {"(a) 10 10 BEGINDIALOG (b) 10 10 beginDialog", 7,
         "BEGINDIALOG innerhalb von Dialogdefintionen nicht erlaubt", 7, 0},
        {"ENDDIALOG", 8, "ENDDIALOG außerhalb von Dialogdefintionen nicht erlaubt", 0, 0},
        {"(x) 1 2 LABEL", 8, "LABEL außerhalb von Dialogdefintionen nicht erlaubt", 3, 0},
        {"1 0 DIV", 9, "Divison durch 0 bei DIV", 2, 0},
        {"1 0 MOD", 9, "Divison durch 0 bei MOD", 2, 0},
        {"-1 EXIT", 10, "EXIT nur innerhalb von Schleifen erlaubt", 1, 0},
        {"1 }", 11, "Schleifende ohne Schleifenanfang", 1, 0},
        {"r# r CALL", 12, "Speichergrenze überschritten bei CALL", 2, 0},
        {"{", 1, "Zuwenig Parameter für {", 0, 0},
        {"(abc) 1 ADD", 13, "Schwerer Fehler bei ADD", 2, 0},
        {"1 0.0 DIV", 13, "Schwerer Fehler bei DIV", 2, 0},
        {"0 LOG", 13, "Schwerer Fehler bei LOG", 1, 0},
        {"2.5 { 1 }", 13, "Schwerer Fehler bei {", 1, 0},
        {"171 !", 5, "Ungültiger Parameter bei !", 1, 0},
        {"1 2 x AND", 13, "Schwerer Fehler bei AND", 3, 0},
        {"1 2 3 5 SPLINE", 1, "Zuwenig Parameter für SPLINE", 4, 0},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.source);
        std::string source = c.source;
        // The label makes the recursion: "r#" ends the run when reached, so it starts behind a CALL.
        if (c.code == 12) source = "r CALL 1 r# r CALL";
        EXPECT_EQ(run_source(m, source), MacroRunStatus::ended);
        const std::string message = c.code == 6 ? "Fehlende Datei: " + missing : c.message;
        EXPECT_EQ(m.last_error().code, c.code);
        EXPECT_EQ(m.last_error().message, message);
        if (c.code != 12) {
            EXPECT_EQ(m.last_error().item, c.item);
            EXPECT_EQ(m.last_error().line, c.line);
        }
        // The message box shows the message once; the run stopped.
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{message});
        EXPECT_TRUE(m.stop_requested());
    }
}

TEST_F(MacroInterpreterTest, AnErrorLeavesTheStackUnchangedAndStopsBeforeTheNextItem) {
    run_source(m, "a b 1 ADD c");
    EXPECT_EQ(stack_text(m), "a b 1");
    run_source(m, "1 2 3 MULTIDUP x");
    EXPECT_EQ(stack_text(m), "1 2 3");
    EXPECT_EQ(m.last_error().code, 1);
    // The factorial leaves its "-1".
    run_source(m, "-3 !");
    EXPECT_EQ(stack_text(m), "-1");
    take_shown_messages();
}

TEST_F(MacroInterpreterTest, TheStackAndTheOpenLoopsAreBounded) {
    // 70000 pushes: the 65536th fails with a clear message, the run ends.
    run_source(m, "70000 { 1 }");
    EXPECT_EQ(m.last_error().code, 12);
    // A value being pushed is no command: the message names the pushing.
    EXPECT_EQ(m.last_error().message, "Speichergrenze überschritten beim Ablegen eines Werts");
    EXPECT_EQ(m.stack().size(), MacroInterpreter::max_stack);
    // A thousand loops may be open at once.
    std::string nested;
    for (int i = 0; i < 1000; ++i) nested += "1 { ";
    run_source(m, nested);
    EXPECT_EQ(m.last_error().code, 0);
    run_source(m, nested + "1 {");
    EXPECT_EQ(m.last_error().code, 12);
    EXPECT_EQ(m.last_error().message, "Speichergrenze überschritten bei {");
    // Texts stop growing at a megabyte.
    run_source(m, "(0123456789) 20 { DUP STRADD }");
    EXPECT_EQ(m.last_error().code, 12);
    ASSERT_EQ(m.stack().size(), 2u);  // the operands of the STRADD that failed
    EXPECT_LE(m.stack()[0].size() * 2, MacroInterpreter::max_text_bytes * 2);
    take_shown_messages();
}

TEST_F(MacroInterpreterTest, ARunGoesOnSliceBySliceAndStopsWhenAsked) {
    m.set_program(compile_macro_source("1000000 { 1 POP }"));
    m.start(1);
    EXPECT_EQ(m.run(1000), MacroRunStatus::sliced);
    EXPECT_EQ(m.steps(), 1000);
    EXPECT_EQ(m.run(1000), MacroRunStatus::sliced);
    EXPECT_EQ(m.steps(), 2000);
    m.request_stop();
    EXPECT_EQ(m.run(1000), MacroRunStatus::ended);
    EXPECT_LE(m.steps(), 2000);
    EXPECT_EQ(m.last_error().code, 0);
    EXPECT_TRUE(take_shown_messages().empty());
    // A new run starts afresh.
    EXPECT_EQ(run_source(m, "1 2 ADD"), MacroRunStatus::ended);
    EXPECT_EQ(stack_text(m), "3");
}

TEST_F(MacroInterpreterTest, AnEmptyProgramFileRunsNothing) {
    // A compiled file of no lines loads as a list without even its end markers.
    const std::string path = QDir::temp().filePath("zk_empty_program.mak").toStdString();
    {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    MacroProgram program;
    ASSERT_TRUE(read_macro_program_file(path, program));
    QFile::remove(QString::fromStdString(path));
    ASSERT_TRUE(program.items.empty());
    m.set_program(program);
    m.start(1);
    EXPECT_EQ(m.run(1000), MacroRunStatus::ended);
    EXPECT_EQ(m.steps(), 0);
    EXPECT_EQ(m.last_error().code, 0);
}

TEST_F(MacroInterpreterTest, RandomNumbersStayInTheirRange) {
    run_source(m, "100 { 6 RND } 0 RND -5 RND");
    ASSERT_EQ(m.stack().size(), 102u);
    for (size_t i = 0; i < 100; ++i) {
        const int r = std::stoi(m.stack()[i]);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 6);
    }
    EXPECT_EQ(m.stack()[100], "0");
    EXPECT_EQ(m.stack()[101], "0");
}

}  // namespace
}  // namespace zk::test

namespace zk::test {
namespace {

// A dialog picture comes from the macro folder only: a name that climbs out
// of it is a missing file, however the file exists.
TEST_F(MacroInterpreterTest, DialogPicturesComeFromTheMacroFolderOnly) {
    const QString folder = QString::fromStdString(program_home() + "/makros");
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder + "/bild.png"));
    ASSERT_TRUE(picture.save(QString::fromStdString(program_home() + "/aussen.png")));
    settings.paths.macro_folder = folder.toStdString();
    run_source(m, "(t) 100 80 BEGINDIALOG (bild.png) 0 0 4 4 0 IMAGE ENDDIALOG");
    EXPECT_EQ(m.last_error().code, 0);
    run_source(m, "(t) 100 80 BEGINDIALOG (../aussen.png) 0 0 4 4 0 IMAGE ENDDIALOG");
    EXPECT_EQ(m.last_error().code, 6);
    EXPECT_EQ(m.last_error().message, "Fehlende Datei: " + folder.toStdString() + "/../aussen.png");
    take_shown_messages();
}

}  // namespace
}  // namespace zk::test
