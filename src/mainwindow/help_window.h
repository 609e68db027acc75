#pragma once
// The program's own help window: a text browser over the help pages with
// "Zurück", "Vorwärts" and "Inhalt", so that help needs no desktop program.
// There is one for the program, shown again and raised for every page.
// Links are followed inside the folder the page belongs to (the help folder,
// or the macro folder for a macro's help file); a link that leaves it (a web
// address, a file elsewhere) is handed to the desktop, and its failure said.
//
//   THilfefenster                     the window
//   show_help_page                    a page (HTML, text or picture) in it
//   help_window                       the window, once a page was shown
//   take_shown_help_pages             the pages it loaded since the last call

#include <string>
#include <vector>

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace zk {

class HelpModality;

class THilfefenster : public QWidget {
public:
    THilfefenster();

    QTextBrowser* Hilfetext = nullptr;
    QToolButton* Zurueck = nullptr;
    QToolButton* Vorwaerts = nullptr;
    QToolButton* Inhalt = nullptr;

    // Loads the page; false (and the German message) when it cannot be read
    // or lies outside `root` once symbolic links are followed.
    bool open_page(const QString& page, const QString& root, const QString& contents);
    // The link as the browser's click hands it over.
    void follow_link(const QUrl& link);

    HelpModality* modality = nullptr;  // modal over a modal dialog, plain after it
    // The window that keeps the keyboard when a page is shown: a window
    // system that activates the help window anyway gives it back.
    void keep_keyboard_with(QWidget* active);

protected:
    bool event(QEvent* e) override;

private:
    void loaded(const QUrl& source);

    QString root_;      // canonical folder whose pages are followed
    QString contents_;  // the page "Inhalt" shows
    QPointer<QWidget> give_back_;
    qint64 give_back_until_ = 0;  // ms since the epoch
};

// Shows `page` in the help window, shown and raised: `root` is the folder
// whose links are followed inside, `contents` the page of "Inhalt". Over a
// modal dialog the window is modal itself, so that it can be read and
// closed. A page that cannot be read is said in a German message: false.
bool show_help_page(const std::string& page, const std::string& root, const std::string& contents);
THilfefenster* help_window();
// The local files the help window loaded since the last call: pages shown
// and links followed, in order.
std::vector<std::string> take_shown_help_pages();

}  // namespace zk
