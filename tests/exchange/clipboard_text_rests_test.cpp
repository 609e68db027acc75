// The clipboard's own format pasted on the started window: the first
// text's rest stands in an addition, short texts follow, then records
// damaged or of no known kind. Every rest lands on its own record only, and
// what the paste lost is said.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

#include "../mainwindow/main_window_fixture.h"
#include "../symbols/text_rest_rows.h"
#include "exchange/clipboard_commands.h"
#include "model/edits/edit_scope.h"
#include "platform/clipboard.h"
#include "platform/message.h"

namespace zk {
namespace {

class ClipboardTextRests : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        QGuiApplication::clipboard()->clear();
    }
};

TEST_F(ClipboardTextRests, EveryRestLandsOnItsOwnRecordOnly) {
    {
        EditScope scope(EditKind::new_objects);
        test::make_rest_row_texts();
    }
    const std::string whole = symbol_bytes_of_selection(100);
    for (const test::RestRow& row : test::rest_rows()) {
        SCOPED_TRACE(row.name);
        // The bytes on the clipboard, pasted by the key: the texts it adds.
        const size_t before = test::rest_row_texts().size();
        const std::string bytes = row.change(whole);
        auto* data = new QMimeData;
        data->setData(own_clipboard_mime, QByteArray(bytes.data(), qsizetype(bytes.size())));
        set_clipboard_data(data);
        take_shown_messages();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), &press);
        const std::vector<std::string> all = test::rest_row_texts();
        EXPECT_EQ(std::vector<std::string>(all.begin() + std::ptrdiff_t(before), all.end()), row.texts);
        std::vector<std::string> told;
        if (!row.complete)
            told.push_back(
                "Der Inhalt der Zwischenablage ist unvollständig oder beschädigt. Eingefügt wurde, was lesbar war.\r"
                "1 Objekt am Ende der unvollständigen Datei wurde nicht eingefügt.");
        else if (row.rest_lost)
            told.push_back(
                "Aus der Zwischenablage wurde nicht alles eingefügt:\rDer Rest eines langen Textes war beschädigt "
                "und wurde nicht eingefügt: Der Text endet, wo sein eigener Datensatz endet.");
        EXPECT_EQ(take_shown_messages(), told);
    }
}

}  // namespace
}  // namespace zk
