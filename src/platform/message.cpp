/*
 * Puts a text before the user as a modal Qt box, or in headless mode records it and answers from a
 * queue, so that the caller gets a MessageResult either way. The path is chosen on each call: the
 * headless switch comes first, then the test for a widget application, and the box last. Where no
 * button was chosen, the answer falls back to the one that abandons the least. The switch, the
 * queue and the recorded texts sit in one object shared by the whole program without a lock, so
 * calls must stay on one thread.
 */
#include "platform/message.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <deque>

#include "platform/codepage.h"

namespace zk {

namespace {

struct MessageState {
    bool headless = false;
    std::deque<MessageResult> answers;
    std::vector<std::string> shown;
};

// Switching headless mode on or off leaves queued answers and recorded texts as they are.
MessageState messages;

// The answer that abandons the least: what Esc or closing the box gives.
MessageResult safest_answer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return MessageResult::Ok;
        case MessageButtons::OkCancel: return MessageResult::Cancel;
        case MessageButtons::YesNo: return MessageResult::No;
        case MessageButtons::YesNoCancel: return MessageResult::Cancel;
    }
    // Reached only by a value outside the enumeration.
    return MessageResult::Cancel;
}

// Texts come with Windows line breaks: "\r", "\r\n", "\r\r" for a blank line.
QString with_line_breaks(const std::string& text) {
    QString result = to_qstring(text);
    // The pair must go first: "a\r\nb" becomes "a\nb", while replacing the lone "\r" first would
    // give "a\n\nb", a blank line too many.
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QMessageBox::Icon icon_of(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error: return QMessageBox::Critical;
        case MessageKind::Warning: return QMessageBox::Warning;
        case MessageKind::Information: return QMessageBox::Information;
        case MessageKind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

MessageResult show_box(const std::string& text, MessageKind kind, MessageButtons buttons,
                       const std::string& caption) {
    QMessageBox box(icon_of(kind), to_qstring(caption), with_line_breaks(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Left to itself, Qt guesses the format and would take a text with tags in it for rich text.
    box.setTextFormat(Qt::PlainText);

    struct Choice {
        QPushButton* button;
        MessageResult result;
    };
    // The buttons belong to the box; these pointers hold while it lives.
    std::vector<Choice> choices;
    // Qt would translate the standard buttons after the system locale; the
    // program speaks German everywhere.
    const auto add = [&](QMessageBox::StandardButton standard, const char* label, MessageResult result) {
        // Adding the standard button keeps its role; its label alone is replaced.
        QPushButton* button = box.addButton(standard);
        button->setText(QString::fromUtf8(label));
        choices.push_back({button, result});
        return button;
    };
    QPushButton* escape = nullptr;
    switch (buttons) {
        case MessageButtons::Ok:
            escape = add(QMessageBox::Ok, "OK", MessageResult::Ok);
            box.setDefaultButton(escape);
            break;
        case MessageButtons::OkCancel:
            box.setDefaultButton(add(QMessageBox::Ok, "OK", MessageResult::Ok));
            escape = add(QMessageBox::Cancel, "Abbrechen", MessageResult::Cancel);
            break;
        case MessageButtons::YesNo:
            box.setDefaultButton(add(QMessageBox::Yes, "Ja", MessageResult::Yes));
            escape = add(QMessageBox::No, "Nein", MessageResult::No);
            break;
        case MessageButtons::YesNoCancel:
            box.setDefaultButton(add(QMessageBox::Yes, "Ja", MessageResult::Yes));
            add(QMessageBox::No, "Nein", MessageResult::No);
            escape = add(QMessageBox::Cancel, "Abbrechen", MessageResult::Cancel);
            break;
    }
    box.setEscapeButton(escape);
    box.exec();

    // Esc and closing the box report the escape button, so they are found here too.
    for (const Choice& choice : choices)
        if (box.clickedButton() == choice.button) return choice.result;
    return safest_answer(buttons);
}

}  // namespace

MessageResult show_message(const std::string& text, MessageKind kind, MessageButtons buttons,
                           const std::string& caption) {
    if (messages.headless) {
        // Recorded as passed, "\r" included; kind and caption are not kept.
        messages.shown.push_back(text);
        if (messages.answers.empty()) return safest_answer(buttons);
        const MessageResult answer = messages.answers.front();
        // One answer is used up per message, whatever buttons it offered, so a script must follow
        // the order of the messages.
        messages.answers.pop_front();
        return answer;
    }
    // Without a widget application there is nothing to show a box on.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return safest_answer(buttons);
    }
    return show_box(text, kind, buttons, caption);
}

void set_message_headless(bool on) { messages.headless = on; }

bool message_headless() { return messages.headless; }

void script_message_answers(std::vector<MessageResult> answers) {
    messages.answers.assign(answers.begin(), answers.end());
}

std::vector<std::string> take_shown_messages() {
    std::vector<std::string> shown;
    shown.swap(messages.shown);
    return shown;
}

}  // namespace zk
