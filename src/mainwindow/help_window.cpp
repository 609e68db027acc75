#include "mainwindow/help_window.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/message.h"

namespace zk {

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

bool is_picture(const QUrl& url) {
    static const QStringList types = {"png", "jpg", "jpeg", "gif", "bmp", "svg"};
    return types.contains(QFileInfo(url.path()).suffix().toLower());
}

// A picture file is shown as a page holding the picture, so that it takes
// its place in the history like any page.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override {
        if (type == QTextDocument::HtmlResource && is_picture(name))
            return QString("<p><img src=\"%1\"></p>").arg(name.toString(QUrl::FullyEncoded).toHtmlEscaped());
        return QTextBrowser::loadResource(type, name);
    }
};

QPointer<THilfefenster> the_window;
std::vector<std::string> shown_pages;

// The window lives as long as the application; it belongs to no main window,
// so that help stays open while a window goes and another comes.
void delete_help_window() { delete the_window.data(); }

bool inside(const QString& path, const QString& root) {
    return !root.isEmpty() && !path.isEmpty() && (path == root || path.startsWith(root + QLatin1Char('/')));
}

bool readable(const QString& path) {
    QFile f(path);
    return QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly);
}

void say_unreadable(const QString& path) {
    show_message("Die Hilfeseite \"" + from_qstring(path) + "\" kann nicht angezeigt werden.", MessageKind::Error);
}

}  // namespace

// Over a modal dialog the help window is modal too: a plain window would be
// blocked by the dialog and could be neither read on nor closed. When the
// dialog goes, the window is a plain one again.
class HelpModality : public QObject {
public:
    using QObject::QObject;
    QPointer<QWidget> over;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == over && e->type() == QEvent::Hide) release();
        return false;
    }
    void release() {
        if (over) over->removeEventFilter(this);
        over = nullptr;
        auto* w = static_cast<QWidget*>(parent());
        if (w->windowModality() == Qt::NonModal) return;
        const bool shown = w->isVisible();
        w->hide();
        w->setWindowModality(Qt::NonModal);
        if (shown) w->show();
    }
    void follow(QWidget* modal) {
        auto* w = static_cast<QWidget*>(parent());
        if (!modal || modal == w) return;
        if (over != modal) {
            if (over) over->removeEventFilter(this);
            over = modal;
            modal->installEventFilter(this);
        }
        if (w->windowModality() == Qt::ApplicationModal) return;
        w->hide();
        w->setWindowModality(Qt::ApplicationModal);
    }
};

THilfefenster::THilfefenster() {
    setObjectName("Hilfefenster");
    setWindowTitle(q("Zelkora-Hilfe"));
    resize(720, 640);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    auto* row = new QHBoxLayout;
    const auto button = [this, row](const char* name, const char* caption) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(q(caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->addWidget(b);
        return b;
    };
    Zurueck = button("Zurueck", "&Zurück");
    Vorwaerts = button("Vorwaerts", "&Vorwärts");
    Inhalt = button("Inhalt", "&Inhalt");
    row->addStretch(1);
    column->addLayout(row);
    Hilfetext = new HelpBrowser(this);
    Hilfetext->setObjectName("Hilfetext");
    // Every link passes follow_link: only pages of the folder open inside.
    Hilfetext->setOpenLinks(false);
    Hilfetext->setOpenExternalLinks(false);
    column->addWidget(Hilfetext, 1);
    Zurueck->setEnabled(false);
    Vorwaerts->setEnabled(false);
    connect(Zurueck, &QToolButton::clicked, Hilfetext, &QTextBrowser::backward);
    connect(Vorwaerts, &QToolButton::clicked, Hilfetext, &QTextBrowser::forward);
    connect(Hilfetext, &QTextBrowser::backwardAvailable, Zurueck, &QToolButton::setEnabled);
    connect(Hilfetext, &QTextBrowser::forwardAvailable, Vorwaerts, &QToolButton::setEnabled);
    connect(Inhalt, &QToolButton::clicked, this, [this] {
        if (readable(contents_))
            Hilfetext->setSource(QUrl::fromLocalFile(contents_));
        else
            say_unreadable(contents_);
    });
    connect(Hilfetext, &QTextBrowser::anchorClicked, this, &THilfefenster::follow_link);
    connect(Hilfetext, &QTextBrowser::sourceChanged, this, &THilfefenster::loaded);
    modality = new HelpModality(this);
}

void THilfefenster::loaded(const QUrl& source) {
    if (source.isLocalFile()) shown_pages.push_back(from_qstring(source.toLocalFile()));
    const QString title = Hilfetext->documentTitle();
    setWindowTitle(title.isEmpty() ? q("Zelkora-Hilfe") : title);
}

bool THilfefenster::open_page(const QString& page, const QString& root, const QString& contents) {
    const QString path = QFileInfo(page).absoluteFilePath();
    // A page of the folder by name that really lies elsewhere (a symbolic
    // link out of it) is no page of this help, as a link there is not.
    const QString canonical_root = QFileInfo(root).canonicalFilePath();
    if (page.isEmpty() || !readable(path) ||
        (!root.isEmpty() && !inside(QFileInfo(path).canonicalFilePath(), canonical_root))) {
        say_unreadable(page);
        return false;
    }
    root_ = canonical_root;
    contents_ = contents.isEmpty() ? path : QFileInfo(contents).absoluteFilePath();
    const QUrl url = QUrl::fromLocalFile(path);
    // The same page again still counts as shown; the browser would not load it.
    if (Hilfetext->source() == url)
        loaded(url);
    else
        Hilfetext->setSource(url);
    return true;
}

void THilfefenster::follow_link(const QUrl& link) {
    const QUrl target = Hilfetext->source().resolved(link);
    if (target.isLocalFile()) {
        const QFileInfo file(target.toLocalFile());
        // Inside the folder by name, or by where it really lies: a page that
        // is missing there is said; a link out through a symbolic link is
        // no page of this help.
        if (inside(QDir::cleanPath(file.absoluteFilePath()), root_) || inside(file.canonicalFilePath(), root_)) {
            if (!inside(file.canonicalFilePath(), root_) || !readable(file.absoluteFilePath())) {
                say_unreadable(file.absoluteFilePath());
                return;
            }
            Hilfetext->setSource(target);
            return;
        }
    }
    // Out of the folder: not a page of this help.
    const std::string address = from_qstring(target.toString());
    if (!open_url_with_desktop(address))
        show_message("Der Verweis \"" + address +
                         "\" führt aus der Hilfe hinaus und kann nicht geöffnet werden: kein Programm zum Öffnen "
                         "gefunden.",
                     MessageKind::Error);
}

void THilfefenster::keep_keyboard_with(QWidget* active) {
    give_back_ = active;
    give_back_until_ = QDateTime::currentMSecsSinceEpoch() + 500;
}

bool THilfefenster::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && give_back_) {
        QPointer<QWidget> back = give_back_;
        give_back_ = nullptr;
        if (QDateTime::currentMSecsSinceEpoch() <= give_back_until_ && back->isVisible()) back->activateWindow();
    }
    return QWidget::event(e);
}

bool show_help_page(const std::string& page, const std::string& root, const std::string& contents) {
    if (!the_window) {
        the_window = new THilfefenster;
        qAddPostRoutine(delete_help_window);
    }
    THilfefenster* w = the_window;
    if (!w->open_page(to_qstring(page), to_qstring(root), to_qstring(contents))) return false;
    HelpModality* follower = w->modality;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != w)
        follower->follow(modal);
    else if (!modal)
        follower->release();
    // The window comes to the front; the keyboard stays where the user
    // works (help mode asks one control after another), unless a dialog
    // blocks everything but the help.
    QWidget* active = QApplication::activeWindow();
    w->setAttribute(Qt::WA_ShowWithoutActivating, w->windowModality() == Qt::NonModal);
    w->show();
    // (The offscreen platform of the tests has no stacking to change.)
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->raise();
    if (w->windowModality() != Qt::NonModal)
        w->activateWindow();
    else if (active && active != w)
        w->keep_keyboard_with(active);
    return true;
}

THilfefenster* help_window() { return the_window; }

std::vector<std::string> take_shown_help_pages() {
    std::vector<std::string> out;
    out.swap(shown_pages);
    return out;
}

}  // namespace zk
