// Help in the program's own window, on a machine without any desktop
// program: the menu, F1 and help mode show their page there, its links lead
// on, "Zurück" returns, "Inhalt" goes to the contents. Nothing is handed to
// the desktop (every hand-over would fail here); a link out of the help
// folder or to a missing page is said in German.

#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcutEvent>
#include <QWheelEvent>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>

#include "mainwindow/help_window.h"
#include "surface_input_fixture.h"
#include "widget_input.h"

namespace zk::test {
namespace {

class HelpWindowTest : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        // No desktop program anywhere: no launcher on the path, and the
        // desktop's side refuses whatever it is handed.
        kept_path = qgetenv("PATH");
        ASSERT_TRUE(empty_bin.isValid());
        qputenv("PATH", empty_bin.path().toUtf8());
        refuse_desktop_opening(true);
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        take_shown_help_pages();
        take_opened_files();
    }
    void TearDown() override {
        if (is_help_mode()) end_help_mode();
        EXPECT_TRUE(take_opened_files().empty()) << "help went to the desktop";
        refuse_desktop_opening(false);
        qputenv("PATH", kept_path);
        SurfaceInputTest::TearDown();
    }

    QTextBrowser* browser() const { return help_window() ? help_window()->Hilfetext : nullptr; }
    std::string shown_page() const { return browser() ? browser()->source().toLocalFile().toStdString() : ""; }
    std::string page(const char* file) const { return help_state.help_folder + "/" + file; }

    // Clicks the link whose text is `text` as the user does: on its words.
    void click_link(const QString& text) {
        QTextBrowser* b = browser();
        ASSERT_NE(b, nullptr);
        QTextCursor at = b->document()->find(text);
        ASSERT_FALSE(at.isNull()) << text.toStdString();
        ASSERT_TRUE(at.charFormat().isAnchor()) << text.toStdString();
        at.setPosition(at.selectionStart() + 1);
        b->setTextCursor(at);
        b->ensureCursorVisible();
        const QPoint on = b->cursorRect(at).center() + QPoint(2, 0);
        mouse_click(b->viewport(), on);
        QApplication::processEvents();
    }

    QByteArray kept_path;
    QTemporaryDir empty_bin;
};

TEST_F(HelpWindowTest, MenuF1AndHelpModeShowThePageAndItsLinksLeadOn) {
    // "Hilfe -> Hilfethemen": the contents.
    window->action("Hilfethemen1")->trigger();
    ASSERT_NE(help_window(), nullptr);
    EXPECT_TRUE(help_window()->isVisible());
    EXPECT_EQ(shown_page(), page("index.html"));
    EXPECT_EQ(help_window()->windowTitle().toStdString(), "Hilfethemen – Zelkora-Hilfe");
    EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{page("index.html")});

    // A link leads to its page; "Zurück" returns, "Vorwärts" goes again.
    click_link("Aktuelle Ebene verschieben");
    EXPECT_EQ(shown_page(), page("10303.html"));
    EXPECT_EQ(help_window()->windowTitle().toStdString(), "Aktuelle Ebene verschieben – Zelkora-Hilfe");
    ASSERT_TRUE(help_window()->Zurueck->isEnabled());
    mouse_click(help_window()->Zurueck);
    EXPECT_EQ(shown_page(), page("index.html"));
    mouse_click(help_window()->Vorwaerts);
    EXPECT_EQ(shown_page(), page("10303.html"));
    mouse_click(help_window()->Inhalt);
    EXPECT_EQ(shown_page(), page("index.html"));
    take_shown_help_pages();

    // "Tastenbelegung" and, after "Linie " was chosen, F1: the tool's page.
    window->action("Tastenbelegung1")->trigger();
    EXPECT_EQ(shown_page(), page("2.html"));
    auto* line_button = window->findChild<QToolButton*>("ToolButton119");
    ASSERT_NE(line_button, nullptr);
    mouse_click(line_button);
    // F1 as the window's shortcut map hands it to its command.
    QAction* context_help = window->action("Kontexthilfe1");
    ASSERT_EQ(context_help->shortcut(), QKeySequence(Qt::Key_F1));
    QShortcutEvent f1(context_help->shortcut(), 0);
    QCoreApplication::sendEvent(context_help, &f1);
    EXPECT_EQ(shown_page(), page("1301.html"));
    EXPECT_EQ(take_shown_help_pages(), (std::vector<std::string>{page("2.html"), page("1301.html")}));
    // The same help window all along.
    EXPECT_EQ(QApplication::topLevelWidgets().count(help_window()), 1);

    // Help mode: "Rechteck" shows its page, help mode stays on; a menu
    // command shows its own and ends it.
    mouse_click(window->ToolButton50);
    ASSERT_TRUE(is_help_mode());
    mouse_click(window->findChild<QToolButton*>("ToolButton125"));
    EXPECT_EQ(shown_page(), page("1303.html"));
    EXPECT_TRUE(is_help_mode());
    window->action("Beenden1")->trigger();
    EXPECT_EQ(shown_page(), page("10114.html"));
    EXPECT_FALSE(is_help_mode());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(take_shown_help_pages(), (std::vector<std::string>{page("1303.html"), page("10114.html")}));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
}

// The program as the user starts it: no tool button pressed yet.
class StartedHelpWindowTest : public HelpWindowTest {
protected:
    void SetUp() override {
        fresh_window = true;
        HelpWindowTest::SetUp();
    }
};

TEST_F(StartedHelpWindowTest, F1BeforeAnyToolButtonShowsTheContentsWithoutAWord) {
    ASSERT_EQ(state.tool.help_context_id, 0);
    click(QPoint(zf->width() / 2, zf->height() / 2));  // once on the empty sheet
    QAction* context_help = window->action("Kontexthilfe1");
    const auto f1 = [&] {
        QShortcutEvent key(context_help->shortcut(), 0);
        QCoreApplication::sendEvent(context_help, &key);
    };
    f1();
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{page("index.html")});
    EXPECT_EQ(shown_page(), page("index.html"));
    // Once "Linie" is chosen, F1 shows its page.
    mouse_click(window->findChild<QToolButton*>("ToolButton119"));
    f1();
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{page("1301.html")});
}

TEST_F(HelpWindowTest, LinksOutOfTheHelpAndMissingPagesAreSaidInGerman) {
    // A help folder of its own, beside a page that is no help page.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkdir("help"));
    const auto write = [](const QString& path, const char* text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(home.filePath("aussen.html"), "<p>Nicht aus der Hilfe</p>");
    write(home.filePath("help/index.html"),
          "<html><head><title>Inhalt</title></head><body><p><a href=\"7.html\">Sieben</a></p>"
          "<p><a href=\"fehlt.html\">Fehlende Seite</a></p><p><a href=\"../aussen.html\">Draussen</a></p>"
          "<p><a href=\"verknuepft.html\">Verknuepft</a></p>"
          "<p><a href=\"https://zelkora.example/hilfe\">Im Netz</a></p></body></html>");
    write(home.filePath("help/7.html"), "<html><head><title>Sieben</title></head><body><p>Seite sieben</p></body></html>");
    // A page of the folder by name that leads out of it.
    ASSERT_TRUE(QFile::link(home.filePath("aussen.html"), home.filePath("help/verknuepft.html")));
    help_state.help_folder = home.filePath("help").toStdString();
    help_state.help_file = help_state.help_folder + "/index.html";

    window->action("Hilfethemen1")->trigger();
    EXPECT_EQ(shown_page(), page("index.html"));
    click_link("Sieben");
    EXPECT_EQ(shown_page(), page("7.html"));
    mouse_click(help_window()->Zurueck);
    take_shown_help_pages();

    // A missing page of the folder: said, the page stays.
    click_link("Fehlende Seite");
    EXPECT_EQ(shown_page(), page("index.html"));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Die Hilfeseite \"" + page("fehlt.html") +
                                                              "\" kann nicht angezeigt werden."});
    // A symbolic link out of the folder is no page of it: said as a missing one.
    click_link("Verknuepft");
    ASSERT_EQ(shown_page(), page("index.html"));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Die Hilfeseite \"" + page("verknuepft.html") +
                                                              "\" kann nicht angezeigt werden."});
    // Out of the folder: handed to the desktop, which has nothing here.
    click_link("Draussen");
    click_link("Im Netz");
    EXPECT_EQ(shown_page(), page("index.html"));
    const std::string outside = QUrl::fromLocalFile(home.filePath("aussen.html")).toString().toStdString();
    EXPECT_EQ(take_opened_files(), (std::vector<std::string>{outside, "https://zelkora.example/hilfe"}));
    EXPECT_EQ(take_shown_messages(),
              (std::vector<std::string>{
                  "Der Verweis \"" + outside +
                      "\" führt aus der Hilfe hinaus und kann nicht geöffnet werden: kein Programm zum Öffnen gefunden.",
                  "Der Verweis \"https://zelkora.example/hilfe\" führt aus der Hilfe hinaus und kann nicht geöffnet "
                  "werden: kein Programm zum Öffnen gefunden."}));
    EXPECT_TRUE(take_shown_help_pages().empty());

    // A topic without a page is said, then the contents show; so is an unreadable page.
    show_help_topic(4711);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Die Hilfeseite \"" + page("4711.html") +
                                                              "\" kann nicht angezeigt werden."});
    EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{page("index.html")});
    write(home.filePath("help/8.html"), "<p>acht</p>");
    QFile::setPermissions(home.filePath("help/8.html"), QFileDevice::WriteOwner);
    if (!QFile(home.filePath("help/8.html")).open(QIODevice::ReadOnly)) {
        show_help_topic(8);
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Die Hilfeseite \"" + page("8.html") +
                                                                  "\" kann nicht angezeigt werden."});
        EXPECT_EQ(shown_page(), page("index.html"));
    }
    // No help at all: the message with the contents page's path.
    ASSERT_TRUE(QDir(home.filePath("help")).removeRecursively());
    window->action("Hilfethemen1")->trigger();
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Hilfe-Datei nicht gefunden\r" + help_state.help_file});
    EXPECT_TRUE(take_shown_help_pages().empty());
}

// A topic page that is missing, or that is a symbolic link leading out of
// the help folder, is said as a link to a missing page is, by every way of
// asking for a topic: a menu row, F1, help mode and a dialog's "Hilfe". The
// contents show after it. A link that stays inside the folder is a page.
TEST_F(HelpWindowTest, AMissingTopicPageIsSaidAndTheContentsShowOnEveryRoute) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString outside = elsewhere.filePath("fremd.html");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><head><title>Fremd</title></head><body><p>Nicht aus der Hilfe</p></body></html>");
    }
    const auto missing = [this](const char* file) {
        return [this, file] { ASSERT_TRUE(QFile::remove(to_qstring(page(file)))); };
    };
    const auto leading_out = [this, outside](const char* file) {
        return [this, file, outside] {
            ASSERT_TRUE(QFile::remove(to_qstring(page(file))));
            ASSERT_TRUE(QFile::link(outside, to_qstring(page(file))));
        };
    };
    const auto menu = [this](const char* action) { return [this, action] { window->action(action)->trigger(); }; };
    const auto f1 = [this] {
        mouse_click(window->findChild<QToolButton*>("ToolButton119"));  // "Linie"
        QAction* context_help = window->action("Kontexthilfe1");
        QShortcutEvent key(context_help->shortcut(), 0);
        QCoreApplication::sendEvent(context_help, &key);
    };
    const auto help_mode = [this] {
        mouse_click(window->ToolButton50);
        mouse_click(window->findChild<QToolButton*>("ToolButton125"));  // "Rechteck"
        mouse_click(window->ToolButton50);
    };
    const auto dialog_help = [this] {
        on_dialog([](QWidget* d) {
            d->findChild<QPushButton*>("Button3")->click();
            static_cast<QDialog*>(d)->reject();
        });
        window->action("Speichern1")->trigger();
    };
    const struct {
        const char* route;
        std::function<void()> prepare, ask;
        const char* page;
    } cases[] = {
        {"menu row, page missing", missing("2.html"), menu("Tastenbelegung1"), "2.html"},
        {"F1, page missing", missing("1301.html"), f1, "1301.html"},
        {"help mode, page missing", missing("1303.html"), help_mode, "1303.html"},
        {"dialog's Hilfe, page missing", missing("529.html"), dialog_help, "529.html"},
        {"menu row, link out", leading_out("2.html"), menu("Tastenbelegung1"), "2.html"},
        {"F1, link out", leading_out("1301.html"), f1, "1301.html"},
        {"help mode, link out", leading_out("1303.html"), help_mode, "1303.html"},
        {"dialog's Hilfe, link out", leading_out("529.html"), dialog_help, "529.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        c.prepare();
        c.ask();
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Die Hilfeseite \"" + page(c.page) +
                                                                  "\" kann nicht angezeigt werden."});
        EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{page("index.html")});
        EXPECT_EQ(shown_page(), page("index.html"));
        EXPECT_FALSE(is_help_mode());
        // The shipped page back for the next case.
        QFile::remove(to_qstring(page(c.page)));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(ZK_DATA_DIR) + "/help/" + c.page, to_qstring(page(c.page))));
    }
    // A symbolic link to a page of the folder is that page.
    ASSERT_TRUE(QFile::remove(to_qstring(page("2.html"))));
    ASSERT_TRUE(QFile::link(to_qstring(page("10303.html")), to_qstring(page("2.html"))));
    window->action("Tastenbelegung1")->trigger();
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{page("2.html")});
    EXPECT_EQ(help_window()->windowTitle().toStdString(), "Aktuelle Ebene verschieben – Zelkora-Hilfe");
}

// A dialog's "Hilfe" while the dialog waits: the help window can be read
// over it (it is modal itself) and is a plain window again once the dialog
// is gone.
TEST_F(HelpWindowTest, HelpOverAModalDialogCanBeReadAndStaysAfterIt) {
    bool modal_over_dialog = false;
    on_dialog([&](QWidget* d) {
        auto* help = d->findChild<QPushButton*>("Button3");
        ASSERT_NE(help, nullptr);
        help->click();
        modal_over_dialog = help_window() && help_window()->isVisible() &&
                            help_window()->windowModality() == Qt::ApplicationModal &&
                            QApplication::activeModalWidget() == help_window();
        EXPECT_EQ(shown_page(), page("529.html"));
        static_cast<QDialog*>(d)->reject();
    });
    window->action("Speichern1")->trigger();
    EXPECT_TRUE(modal_over_dialog);
    ASSERT_NE(help_window(), nullptr);
    EXPECT_TRUE(help_window()->isVisible());
    EXPECT_EQ(help_window()->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace zk::test
