// The number input dialog: the value after "&OK" (expressions, decimal comma,
// bounds), a cancel by its button, by Esc and by the close box, and the
// whole bounds the field shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>

#include "mainwindow/spin_edit.h"
#include "model/state/state.h"
#include "test_support.h"
#include "tools/common/number_input_dialog.h"

using namespace zk;

namespace {

// Runs the real modal dialog and steers it from inside its own event loop. A test sets the bounds
// in the shared number_input and the text in dialog.fields before the run, because the dialog
// takes them up when it is shown; run_with() then queues an action that works the controls and
// must close the dialog, or run() would not return. The outcome is read from the returned value,
// number_input and dialog_just_closed.
class NumberInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        number_input = NumberInputState{};
    }

    // Shows the dialog modally and lets `act` run inside its loop.
    double run_with(TEingabefenster& dialog, std::function<void()> act) {
        // A zero timer fires only once an event loop runs, which here is the dialog's own, so the
        // action finds it open. With the dialog as context the call is dropped if the dialog is
        // destroyed first.
        QTimer::singleShot(0, &dialog, [act] { act(); });
        return dialog.run();
    }
};

TEST_F(NumberInputTest, OkTakesTheCheckedNumber) {
    // Values outside the bounds are clamped: 500 gives 100 and -3 gives 0.5. Text that is no
    // number gives 0; its minimum of -10 shows that this 0 is not a clamped bound.
    struct Case {
        const char* text;
        double min, max, value;
    } cases[] = {
        {"12,5", 0, 100, 12.5},
        {"2*3,5", 0, 100, 7},
        {"(1+2)*4", 0, 100, 12},
        {"500", 0, 100, 100},
        {"-3", 0.5, 100, 0.5},
        {"keine Zahl", -10, 100, 0},
    };
    for (const Case& c : cases) {
        TEingabefenster dialog;
        number_input.number_input_min = c.min;
        number_input.number_input_max = c.max;
        dialog.fields.text = c.text;
        // Cleared first, so that the 1 expected below must come from this run.
        state.tool.dialog_just_closed = 0;
        const double v = run_with(dialog, [&] { dialog.Button1->click(); });
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        EXPECT_DOUBLE_EQ(number_input.number_input_value, c.value) << c.text;
        EXPECT_EQ(state.tool.dialog_just_closed, 1) << c.text;
    }
}

// However the dialog is left without "&OK", the caller sees 0 and does nothing.
TEST_F(NumberInputTest, EveryOtherWayOutCancels) {
    const std::function<void(TEingabefenster&)> ways[] = {
        [](TEingabefenster& d) { d.BitBtn2->click(); },
        [](TEingabefenster& d) { d.close(); },  // the window's close box
        [](TEingabefenster& d) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent() delivers before it returns, so the event may live on the stack.
            QCoreApplication::sendEvent(&d, &esc);
        },
        // Esc typed in the number field itself.
        [](TEingabefenster& d) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // The field gets the key first, so this fails if it swallows Esc instead of letting
            // the dialog close.
            QCoreApplication::sendEvent(d.edit1, &esc);
        },
    };
    int i = 0;
    for (const auto& way : ways) {
        TEingabefenster dialog;
        number_input.number_input_min = 0;
        number_input.number_input_max = 100;
        number_input.number_input_value = 42;  // a caller's preset
        dialog.fields.text = "17";
        state.tool.dialog_just_closed = 0;
        const double v = run_with(dialog, [&] { way(dialog); });
        // Neither the typed 17 nor the preset 42 may come through, though both lie within the
        // bounds.
        EXPECT_EQ(v, 0) << i;
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << i;
        EXPECT_EQ(state.tool.dialog_just_closed, 1) << i;
        ++i;
    }
}

TEST_F(NumberInputTest, TheFieldIsASpinEditOfHalfStepsWithThreeDecimals) {
    TEingabefenster dialog;
    number_input.number_input_min = 0;
    number_input.number_input_max = 10;
    dialog.fields.text = std::string("3");
    const double v = run_with(dialog, [&] {
        EXPECT_EQ(dialog.edit1->Increment, 0.5f);
        EXPECT_EQ(dialog.edit1->Precision, 3);
        dialog.edit1->spin_up();
        // The separator is made a point first, so the check holds for a decimal comma too: 3 plus
        // one step of 0.5, with three decimals.
        EXPECT_EQ(dialog.edit1->text().replace(',', '.'), "3.500");
        dialog.Button1->click();
    });
    EXPECT_DOUBLE_EQ(v, 3.5);
}

TEST_F(NumberInputTest, TheFieldShowsWholeBoundsRoundedHalvesToEven) {
    TEingabefenster dialog;
    number_input.number_input_min = 2.5;
    number_input.number_input_max = 3.5;
    dialog.fields.text = std::string("3");
    // Start values the dialog cannot show here, so the checks fail if the action never ran.
    double shown_min = -1, shown_max = -1;
    bool selected = false;
    const double v = run_with(dialog, [&] {
        shown_min = dialog.edit1_min;
        shown_max = dialog.edit1_max;
        // The whole text is selected when the dialog opens, so typing replaces it.
        selected = dialog.edit1->selectedText() == "3";
        // 3,6 fits the shown maximum of 4 but exceeds the exact 3.5, which tells the two bounds
        // apart.
        dialog.edit1->setText("3,6");
        dialog.Button1->click();
    });
    // Both halves go to the even neighbour: 2.5 to 2 and 3.5 to 4.
    EXPECT_EQ(shown_min, 2);
    EXPECT_EQ(shown_max, 4);
    EXPECT_TRUE(selected);
    EXPECT_EQ(dialog.edit1->MinValue, 2);
    EXPECT_EQ(dialog.edit1->MaxValue, 4);
    // "&OK" clamps against the exact bounds.
    EXPECT_DOUBLE_EQ(v, 3.5);
    // The field shows the checked number.
    EXPECT_EQ(dialog.edit1->text().toStdString(), dialog.fields.text);
    EXPECT_EQ(dialog.objectName(), "Eingabefenster");
    EXPECT_EQ(dialog.Button1->text(), "&OK");
    EXPECT_EQ(dialog.BitBtn2->text(), "A&bbrechen");
}

}  // namespace
