#pragma once
// German message dialogs, and the headless side that tests drive: a queue of
// scripted answers instead of a modal box.

#include <string>
#include <vector>

namespace zk {

enum class MessageKind { Error, Warning, Information, Confirmation };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageResult { Ok, Cancel, Yes, No };

// Shows text ("\r" breaks the line) and returns the button the user chose;
// closing the box counts as the safest button.
MessageResult show_message(const std::string& text, MessageKind kind = MessageKind::Error,
                           MessageButtons buttons = MessageButtons::Ok,
                           const std::string& caption = "Zelkora");

// Headless: show_message records the text and answers from the script, or with
// the safest button when the script is used up. It never opens a box.
// The same switch makes the file dialogs and the desktop's handler
// (desktop.h) headless.
void set_message_headless(bool on);
bool message_headless();

// Replaces the scripted answers still queued; they are consumed in order.
void script_message_answers(std::vector<MessageResult> answers);

// Texts shown headless since the last call.
std::vector<std::string> take_shown_messages();

}  // namespace zk
