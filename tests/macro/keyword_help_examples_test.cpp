// The help pages of the macro language: every keyword has its page under its
// help topic, and the example on each page runs on an empty drawing without an
// error, leaving the stack the page says it leaves.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include "macro_test_support.h"
#include "model/geometry/view_transform.h"
#include "model/settings/settings.h"
#include "test_paths.h"

namespace zk::test {
namespace {

QString help_page(const QString& name) {
    QFile f(QString(ZK_DATA_DIR) + "/help/" + name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

QString keyword_page(int index) { return help_page(QString::number(20000 + index) + ".html"); }

// The text of the first element "<tag class="name">…</tag>", entities
// resolved; nullopt when there is none.
std::optional<QString> marked_text(const QString& page, const QString& tag, const QString& name) {
    const QRegularExpression re("<" + tag + " class=\"" + name + "\">(.*?)</" + tag + ">",
                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(page);
    if (!m.hasMatch()) return std::nullopt;
    QString text = m.captured(1);
    text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
    return text;
}

// The user as the examples expect him: he answers a question with "3", clicks
// a point, and closes a dialog with its first button, changing nothing.
class ExampleHost : public MacroHost {
public:
    std::vector<std::string> errors, alerts;
    void show_error(const std::string& message) override { errors.push_back(message); }
    void alert(const std::string& text) override { alerts.push_back(text); }
    std::string input(const std::string&) override { return "3"; }
    MacroDialogResult show_dialog(const MacroDialog& dialog) override {
        MacroDialogResult r;
        r.button = 1;
        for (const MacroDialogControl& c : dialog.controls) {
            switch (c.kind) {
                case MacroDialogControl::Kind::radio_button:
                    if (c.checked) r.radio_button = c.number;
                    break;
                case MacroDialogControl::Kind::edit: r.edits.push_back("3"); break;
                case MacroDialogControl::Kind::spin_edit: r.spin_edits.push_back(c.value); break;
                case MacroDialogControl::Kind::check_box: r.check_boxes.push_back(false); break;
                case MacroDialogControl::Kind::combo_box: r.combo_boxes.push_back(1); break;
                default: break;
            }
        }
        return r;
    }
};

class KeywordHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_macro_model();
        take_shown_messages();
        // The picture that the IMAGE example shows lies in the macro folder.
        const QString folder = QString::fromStdString(program_home() + "/makros");
        ASSERT_TRUE(QDir().mkpath(folder));
        QImage picture(8, 4, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(folder + "/logo.png"));
        settings.paths.macro_folder = folder.toStdString();
    }
    void TearDown() override {
        take_shown_messages();
        list_helpers.decimal_separator = system_decimal_separator();
    }
};

TEST_F(KeywordHelpTest, EveryKeywordHasItsPageUnderItsTopic) {
    const auto keywords = macro_keywords();
    ASSERT_EQ(keywords.size(), size_t(macro_keyword_count));
    const QString language = help_page("makrosprache.html");
    ASSERT_FALSE(language.isEmpty());
    for (size_t i = 0; i < keywords.size(); ++i) {
        const QString k = QString::fromUtf8(keywords[i]);
        SCOPED_TRACE(keywords[i]);
        const QString page = keyword_page(int(i));
        ASSERT_FALSE(page.isEmpty()) << "no page " << 20000 + i;
        EXPECT_TRUE(page.contains("<h1>" + k.toHtmlEscaped() + "</h1>"));
        EXPECT_TRUE(page.contains("Nimmt vom Stack"));
        EXPECT_TRUE(page.contains("Legt auf den Stack"));
        EXPECT_TRUE(page.contains("<h2>Fehler</h2>"));
        EXPECT_TRUE(page.contains("href=\"makrosprache.html\""));
        // The language page lists every keyword with its page.
        EXPECT_TRUE(language.contains("href=\"" + QString::number(20000 + i) + ".html\""));
    }
    EXPECT_TRUE(language.contains("2 2 MOVETO 6 5 BOX"));
    // The editor's page, which its help button shows with no keyword chosen, and
    // the pages of the macro menus lead to the language.
    for (const char* page : {"19997.html", "19998.html", "19999.html", "index.html"})
        EXPECT_TRUE(help_page(page).contains("href=\"makrosprache.html\"")) << page;
}

// The message of each error code as the run shows it for the keyword k,
// written out here rather than taken from the run's own message routine, so
// that a message worded wrongly there is caught against the pages too.
std::string shown_error(int code, const std::string& k) {
    switch (code) {
        case 1: return "Zuwenig Parameter für " + k;
        case 3: return "RETURN ohne CALL";
        case 4: return "ENDGROUP ohne GROUP";
        case 5: return "Ungültiger Parameter bei " + k;
        case 7: return k + " innerhalb von Dialogdefintionen nicht erlaubt";
        case 8: return k + " außerhalb von Dialogdefintionen nicht erlaubt";
        case 9: return "Divison durch 0 bei " + k;
        case 10: return k + " nur innerhalb von Schleifen erlaubt";
        case 11: return "Schleifende ohne Schleifenanfang";
        case 12: return "Speichergrenze überschritten bei " + k;
        case 13: return "Schwerer Fehler bei " + k;
        default: return "<error " + std::to_string(code) + ">";
    }
}

// The errors a page lists are quoted as the run shows them, and a count of
// values reads as German counts do ("1 Wert", "2 Werte"). Where the keyword
// run on its own (an empty stack, no dialog, no loop) ends in an error the
// page lists, the run's own box says what the page quotes.
TEST_F(KeywordHelpTest, EveryPageQuotesItsErrorsAsTheRunShowsThem) {
    const auto keywords = macro_keywords();
    const QRegularExpression item(QString::fromUtf8("<li>Fehler (\\d+), „(.*?)“: (.*?)</li>"));
    const QRegularExpression count("weniger als (\\d+) (\\S+)");
    int quoted = 0, shown_by_a_run = 0;
    for (size_t i = 0; i < keywords.size(); ++i) {
        SCOPED_TRACE(keywords[i]);
        const QString page = keyword_page(int(i));
        std::map<int, std::string> page_texts;
        for (auto it = item.globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const int code = m.captured(1).toInt();
            QString shown = m.captured(2);
            shown.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
            page_texts[code] = shown.toStdString();
            // Errors 2 and 6 name a procedure or a file, which a page can only stand in for.
            if (code != 2 && code != 6) {
                EXPECT_EQ(shown.toStdString(), shown_error(code, keywords[i]));
                ++quoted;
            }
            for (auto c = count.globalMatch(m.captured(3)); c.hasNext();) {
                const QRegularExpressionMatch n = c.next();
                if (!n.captured(2).startsWith("Wert")) continue;
                const QString noun = n.captured(2).remove(QRegularExpression("[.,;]$"));
                EXPECT_EQ(noun, n.captured(1) == "1" ? "Wert" : "Werte") << n.captured(0).toStdString();
            }
        }
        // The keyword alone, as a run shows its error.
        reset_macro_model();
        ExampleHost host;
        MacroInterpreter m;
        m.set_host(&host);
        run_source(m, keywords[i], 1000);
        const int code = m.last_error().code;
        if (code != 0 && page_texts.count(code) && code != 2 && code != 6) {
            ASSERT_EQ(host.errors.size(), 1u);
            EXPECT_EQ(host.errors[0], page_texts[code]) << "the page quotes error " << code << " otherwise";
            ++shown_by_a_run;
        }
        m.finish();
    }
    EXPECT_GT(quoted, 150);
    EXPECT_GT(shown_by_a_run, 100);
}

TEST_F(KeywordHelpTest, EveryPagesExampleRunsOnAnEmptyDrawing) {
    const auto keywords = macro_keywords();
    for (size_t i = 0; i < keywords.size(); ++i) {
        SCOPED_TRACE(keywords[i]);
        const QString page = keyword_page(int(i));
        const std::optional<QString> example = marked_text(page, "pre", "example");
        ASSERT_TRUE(example.has_value()) << "no example on page " << 20000 + i;
        EXPECT_EQ(example->count('\n'), 1) << "two lines";
        // The example uses its keyword (the comment sign as a comment).
        const QString k = QRegularExpression::escape(QString::fromUtf8(keywords[i]));
        EXPECT_TRUE(example->contains(QRegularExpression("(^|\\s)" + k + "(\\s|$)",
                                                         QRegularExpression::CaseInsensitiveOption)));

        reset_macro_model();
        ExampleHost host;
        MacroInterpreter m;
        m.set_host(&host);
        MacroRunStatus status = run_source(m, example->toStdString());
        // A point request is answered with a click at the user origin.
        for (int requests = 0; status == MacroRunStatus::waiting && requests < 3; ++requests) {
            MacroPointAnswer click;
            click.button = 1;
            click.view_point = current_view().pixel(TPointD{state.sheet.user_origin_x, state.sheet.user_origin_y});
            m.resume(click);
            status = m.run(10'000'000);
        }
        EXPECT_EQ(status, MacroRunStatus::ended);
        EXPECT_EQ(m.last_error().code, 0) << m.last_error().message;
        EXPECT_TRUE(host.errors.empty());
        if (const std::optional<QString> stack = marked_text(page, "code", "stack")) {
            EXPECT_EQ(stack_text(m), stack->toStdString());
        }
        m.finish();
    }
}

}  // namespace
}  // namespace zk::test
