#pragma once
// A symbol's bytes (a symbol file's, or the clipboard's own format) whose
// first text's rest stands in an addition before it, followed by short
// texts; and the ways such bytes come damaged. Every rest lands on its own
// record only: never on a later text, never on one after a record that is
// damaged or of a kind no reader knows.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "creator_attributes.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "symbols/symbol_file.h"

namespace zk::test {

// 250 letters fit in the first text's field, its six Cyrillic letters go on
// in the addition.
inline const std::string rest_rows_head(250, 'a');
inline const std::string rest_rows_long = rest_rows_head + "ЖЖЖЖЖЖ";

// The four texts, selected (inside the caller's step).
inline void make_rest_row_texts() {
    for (const std::string& t : {rest_rows_long, std::string("Kurz"), std::string("Mitte"), std::string("Ende")})
        stamp_new_object(add_text_object(current_in(0), t, "Arial", 100, 100, 3.5f, 0, 0, {}));
    select_all();
}

// The texts of the drawing in the store's order.
inline std::vector<std::string> rest_row_texts() {
    std::vector<std::string> out;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p) && get_object_kind(p) == kind_text) out.push_back(record_at<Ttextdaten>(p)->text);
    return out;
}

struct RestRow {
    const char* name;
    std::function<std::string(std::string)> change;  // of the symbol's bytes
    std::vector<std::string> texts;                   // what comes in
    bool rest_lost = false;                           // said lost
    bool complete = true;                             // read up to its end
};

inline std::vector<RestRow> rest_rows() {
    // A text record's tag stands 35 bytes before its text's length byte.
    const auto record_of = [](const std::string& b, const char* text) {
        return b.find(std::string(1, char(std::strlen(text))) + text) - 35;
    };
    const auto after_addition = [](const std::string& b) { return b.find('.', b.find("~0,1,0,")) + 1; };
    const auto addition = [&](const std::string& b) {
        const size_t at = b.find("~0,1,0,");
        return b.substr(at, after_addition(b) - at);
    };
    const std::string& l = rest_rows_long;
    const std::string& h = rest_rows_head;
    return {
        {"as written", [](std::string b) { return b; }, {l, "Kurz", "Mitte", "Ende"}},
        {"a byte of no known record between the addition and its text",
         [=](std::string b) { return b.insert(after_addition(b), "q"); }, {h, "Kurz", "Mitte", "Ende"}, true},
        {"a byte of no known record after the short texts",
         [=](std::string b) { return b.insert(record_of(b, "Ende"), "q"); }, {l, "Kurz", "Mitte", "Ende"}},
        {"a second addition before the last text, none for it in the file",
         [=](std::string b) {
             const std::string a = addition(b);
             return b.insert(record_of(b, "Ende"), "q" + a + "q");
         },
         {l, "Kurz", "Mitte", "Ende"}, true},
        {"the record after the short texts damaged (the bytes end inside it)",
         [=](std::string b) { return b.substr(0, record_of(b, "Ende") + 20); }, {l, "Kurz", "Mitte"}, false, false},
        {"the first text's own record damaged (the bytes end inside it)",
         [=](std::string b) { return b.substr(0, record_of(b, l.substr(0, 250).c_str()) + 20); }, {}, false, false},
    };
}

}  // namespace zk::test
