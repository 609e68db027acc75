#include <gtest/gtest.h>

#include "platform/message.h"

namespace zk {
namespace {

class Message : public ::testing::Test {
protected:
    void SetUp() override {
        script_message_answers({});
        // Called only for its side effect: the returned texts are dropped so that an earlier
        // test's messages don't show up in this one.
        take_shown_messages();
    }
};

TEST_F(Message, ScriptedAnswersAreConsumedInOrderThenTheSafestFollows) {
    script_message_answers({MessageResult::Yes, MessageResult::No});
    EXPECT_EQ(show_message("Speichern?", MessageKind::Confirmation, MessageButtons::YesNoCancel),
              MessageResult::Yes);
    EXPECT_EQ(show_message("Überschreiben?", MessageKind::Confirmation, MessageButtons::YesNo),
              MessageResult::No);
    // Two answers were queued, so this third call finds none left and gets Cancel.
    EXPECT_EQ(show_message("Noch einmal?", MessageKind::Confirmation, MessageButtons::YesNoCancel),
              MessageResult::Cancel);
    EXPECT_EQ(take_shown_messages(),
              (std::vector<std::string>{"Speichern?", "Überschreiben?", "Noch einmal?"}));
    EXPECT_TRUE(take_shown_messages().empty());
}

TEST_F(Message, UnscriptedAnswerIsTheSafestButton) {
    const struct {
        MessageButtons buttons;
        MessageResult answer;
    } cases[] = {
        {MessageButtons::Ok, MessageResult::Ok},
        {MessageButtons::OkCancel, MessageResult::Cancel},
        {MessageButtons::YesNo, MessageResult::No},
        {MessageButtons::YesNoCancel, MessageResult::Cancel},
    };
    // SetUp left the queue empty, so every call here takes the fallback for its button set.
    for (const auto& c : cases) EXPECT_EQ(show_message("Frage", MessageKind::Warning, c.buttons), c.answer);
}

TEST_F(Message, NewScriptReplacesAnswersLeftOver) {
    script_message_answers({MessageResult::Yes, MessageResult::Yes});
    // Were this appended instead, the call below would get the first leftover Yes.
    script_message_answers({MessageResult::No});
    EXPECT_EQ(show_message("a", MessageKind::Confirmation, MessageButtons::YesNo), MessageResult::No);
}

}  // namespace
}  // namespace zk
