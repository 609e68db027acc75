// A symbol whose first text's rest stands in an addition, followed by short
// texts and by records damaged or of no known kind: every rest lands on its
// own record only, and a rest that reaches none is said.

#include <gtest/gtest.h>

#include "platform/message.h"
#include "symbol_test_support.h"
#include "text_rest_rows.h"

namespace zk {
namespace {

TEST(SymbolTextRests, EveryRestLandsOnItsOwnRecordOnly) {
    test::symbol_drawing();
    begin_undo_step();
    test::make_rest_row_texts();
    end_undo_step(store.undo_step_current);
    const std::string whole = symbol_bytes_of_selection(100);
    for (const test::RestRow& row : test::rest_rows()) {
        SCOPED_TRACE(row.name);
        test::symbol_drawing();
        begin_undo_step();
        const SymbolReadResult r = insert_symbol_bytes(row.change(whole), ".ZKS");
        EXPECT_EQ(test::rest_row_texts(), row.texts);
        std::string told;
        if (!row.complete)
            told =
                "Die Symboldatei ist unvollständig oder beschädigt:\rx.zks\rEingefügt wurde, was lesbar war.\r"
                "1 Objekt am Ende der unvollständigen Datei wurde nicht eingefügt.";
        else if (row.rest_lost)
            told = "Aus der Symboldatei wurde nicht alles eingefügt:\rx.zks\rDer Rest eines langen Textes war "
                   "beschädigt und wurde nicht eingefügt: Der Text endet, wo sein eigener Datensatz endet.";
        EXPECT_EQ(symbol_read_message(r, "x.zks"), told);
    }
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
}

}  // namespace
}  // namespace zk
