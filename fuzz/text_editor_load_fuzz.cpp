// libFuzzer target: the text editor's file load ("Öffnen") on arbitrary
// bytes: rich text where the file starts as rich text, plain text (UTF-8 or
// Windows-1252) otherwise. The lines it shows must stay within the editor's
// line limit.

#include <cstddef>
#include <cstdint>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QTextDocument>
#include <QTextEdit>

#include "fuzz_support.h"
#include "platform/message.h"
#include "tools/text/text_editor.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application<QApplication>(argc, argv);
    set_message_headless(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TfTextEditor* editor = [] {
        auto* e = new TfTextEditor;
        e->MaxLines = 40;
        return e;
    }();
    static const std::string file = fuzz::scratch_file("text.txt");
    fuzz::write_file(file, fuzz::as_text(data, size));
    editor->clear();
    editor->LoadFromFile(file);
    take_shown_messages();
    fuzz::require(editor->RichEdit1->document()->blockCount() <= editor->MaxLines,
                  "more paragraphs than the editor holds");
    // Each input leaves the editor as it found it: libFuzzer runs an input
    // again under a full leak check whenever it allocated more than it
    // freed, and the text held over to the next input, or the scroll bars'
    // queued range signals piling up without an event loop, would trigger
    // that on almost every input (50 instead of 1,500 inputs a second).
    editor->clear();
    QCoreApplication::sendPostedEvents();
    return 0;
}
