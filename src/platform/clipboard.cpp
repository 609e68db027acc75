/*
 * Wraps the QGuiApplication clipboard and counts its changes. All calls fetch it through
 * system_clipboard, which connects dataChanged the first time it meets a clipboard, so the count
 * and the listener are driven by the same signal. Without a QGuiApplication, reads find nothing
 * and writes are dropped.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include "platform/codepage.h"

namespace zk {

namespace {

struct ClipboardWatch {
    // Turns null when the clipboard is destroyed, so a later one at the same address still counts
    // as new.
    QPointer<QClipboard> watched;
    uint64_t generation = 1;
    std::function<void()> listener;
};

ClipboardWatch watch;

QClipboard* system_clipboard() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    QClipboard* c = QGuiApplication::clipboard();
    if (c && watch.watched != c) {
        // A clipboard not watched yet: what was read from another is stale.
        watch.watched = c;
        ++watch.generation;
        // The clipboard is also the context object, so the connection ends with it.
        QObject::connect(c, &QClipboard::dataChanged, c, [] {
            ++watch.generation;
            // A copy: the listener may change itself while it runs.
            if (const std::function<void()> tell = watch.listener) tell();
        });
    }
    return c;
}

const QMimeData* clipboard_mime() {
    QClipboard* c = system_clipboard();
    return c ? c->mimeData() : nullptr;
}

}  // namespace

bool clipboard_has_text() {
    const QMimeData* data = clipboard_mime();
    return data && data->hasText();
}

bool clipboard_has_picture_or(std::initializer_list<std::string_view> formats) {
    const QMimeData* data = clipboard_mime();
    if (!data) return false;
    if (data->hasImage()) return true;
    for (const QString& format : data->formats())
        for (std::string_view f : formats)
            if (format.contains(QString::fromUtf8(f.data(), qsizetype(f.size())))) return true;
    return false;
}

void set_clipboard_text(const std::string& text) {
    if (QClipboard* c = system_clipboard()) c->setText(to_qstring(text));
}

void set_clipboard_data(QMimeData* data) {
    if (QClipboard* c = system_clipboard())
        c->setMimeData(data);
    else
        delete data;
}

void clear_clipboard() {
    if (QClipboard* c = system_clipboard()) c->clear();
}

uint64_t clipboard_generation() {
    // Called for its effect: the first call with an application connects the signal and moves the
    // count from 1 to 2 before it is read.
    system_clipboard();
    return watch.generation;
}

void set_clipboard_change_listener(std::function<void()> listener) {
    watch.listener = std::move(listener);
    system_clipboard();
}

}  // namespace zk
