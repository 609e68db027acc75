/*
 * Runs a compiled macro as a stack machine: run walks the item list with pc_, and execute performs
 * a keyword or pushes a word's value. set_program prepares labels, jumps and keyword indices;
 * start then clears the run's state, and run goes on in slices until the macro ends or waits for a
 * point. resume stores the point's answer, and the next call of run carries on from there. Errors
 * go through fail, which stops the run and shows only the first one. Stack, variables and dialog
 * are held to one byte budget, and the objects drawn collect in an undo step that closes at each
 * wait and at the end.
 */
#include "macro/macro_interpreter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include <QString>

#include "macro/macro_commands.h"
#include "mainwindow/window_calls.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/user_coordinates.h"
#include "model/geometry/view_transform.h"
#include "model/settings/list_helpers.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/diagnostics.h"
#include "platform/message.h"

namespace zk {

MacroDrawState macro_draw;

namespace {

// Word classes the control searches look for.
enum WordClass : uint8_t { other_word, if_word, else_word, endif_word, loop_open, loop_close };

WordClass word_class(const std::string& item) {
    if (item == "{") return loop_open;
    if (item == "}") return loop_close;
    // "IF" has two bytes and "ENDIF" five, so words of other lengths are spared the upper-casing.
    // The braces have one byte and must be tested before this line.
    if (item.size() < 2 || item.size() > 5) return other_word;
    const std::string u = ascii_upper(item);
    if (u == "IF") return if_word;
    if (u == "ELSE") return else_word;
    if (u == "ENDIF") return endif_word;
    return other_word;
}

// Jump kinds of the cache.
enum JumpKind : uint8_t { jump_if = 0, jump_else = 1, jump_exit = 2 };

const MacroCommandTable& command_table() {
    static const MacroCommandTable table = [] {
        // Value-initialised, so a keyword that none of the three groups fills keeps an empty
        // command; execute_keyword tests for that before calling.
        MacroCommandTable t{};
        add_calculation_commands(t);
        add_drawing_commands(t);
        add_interaction_commands(t);
        return t;
    }();
    return table;
}

// The keywords as strings, made once: every keyword item of a run is
// reported under its name.
const std::vector<std::string>& keyword_names() {
    // The list does not change once it is made, so execute can hold a reference to a name for as
    // long as the command runs.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const char* k : macro_keywords()) v.emplace_back(k);
        return v;
    }();
    return names;
}

// The control commands by their keyword index, so that an item is told
// apart from them without comparing its text with each.
struct ControlKeywords {
    int def = macro_keyword_index("DEF"), call = macro_keyword_index("CALL"), ret = macro_keyword_index("RETURN"),
        loop_start = macro_keyword_index("{"), loop_end = macro_keyword_index("}"), exit = macro_keyword_index("EXIT"),
        if_ = macro_keyword_index("IF"), else_ = macro_keyword_index("ELSE"), endif = macro_keyword_index("ENDIF"),
        comment = macro_keyword_index("%"), clear = macro_keyword_index("CLEAR");
};

const ControlKeywords& control_keywords() {
    static const ControlKeywords k;
    return k;
}

// Lower case as variable names are kept: ASCII at once, other letters by
// their Unicode lower case.
std::string lower_case(const std::string& text) {
    bool ascii = true;
    std::string s = text;
    for (char& c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    // The bytes folded above are good only for pure ASCII. "Maßstab" holds bytes from 0x80 up, so
    // the original text goes through Qt and gives "maßstab".
    if (ascii) return s;
    return from_qstring(to_qstring(text).toLower());
}

// The text without its first character.
std::string without_first_character(const std::string& text) {
    if (text.empty()) return text;
    // The minimum covers a last character whose bytes are cut short: its announced length may pass
    // the end, and substr throws for a start beyond the size.
    return text.substr(std::min(text.size(), utf8_sequence_length(static_cast<unsigned char>(text[0]))));
}

MacroHost& plain_host() {
    static MacroHost host;
    return host;
}

// What a variable holds against the run's budget: its name twice (the row
// and the index by name) and its value.
size_t variable_bytes(const std::string& name, const std::string& value) {
    return 2 * MacroInterpreter::entry_bytes(name) + MacroInterpreter::entry_bytes(value);
}

// A failure inside a command: the guard reports it as error 13.
struct CommandFault {};

const char* const ellipsis = "\xE2\x80\xA6";

// In UTF-8 the bytes after a character's first have the form 10xxxxxx; masking with 0xC0 keeps the
// two leading bits.
bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The bytes of the first max_chars characters of text.
size_t prefix_bytes(const std::string& text, size_t max_chars) {
    size_t i = 0;
    for (size_t n = 0; i < text.size() && n < max_chars; ++n) i += utf8_sequence_length(static_cast<unsigned char>(text[i]));
    // A sequence cut off at the end can carry i past the text, so the result is held to its size.
    return std::min(i, text.size());
}

// Where the last max_chars characters of text begin.
size_t suffix_start(const std::string& text, size_t max_chars) {
    // Goes back one byte, then over continuation bytes to the character's first. For "aé" (three
    // bytes) and one character, i goes from 3 to 2, then to 1, where "é" begins.
    size_t i = text.size();
    for (size_t n = 0; i > 0 && n < max_chars; ++n) {
        --i;
        while (i > 0 && continuation_byte(text[i])) --i;
    }
    return i;
}

}  // namespace

std::string readable_text(const std::string& text) {
    size_t chars = 0, lines = 1, i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Tested only while text is left, so a text of exactly max_readable_chars characters comes
        // back whole, without an ellipsis.
        if (chars == max_readable_chars) break;
        if (c == '\r' || c == '\n') {
            // Stops in front of the break that would start one line too many, so the cut text does
            // not end in an empty line.
            if (lines == max_readable_lines) break;
            ++lines;
            // "\r\n" is one break.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
        i += utf8_sequence_length(static_cast<unsigned char>(c));
        ++chars;
    }
    if (i >= text.size()) return text;
    return text.substr(0, i) + ellipsis;
}

// Cut without an ellipsis, since an added character would make it a different file name.
std::string file_name_text(const std::string& text) { return text.substr(0, prefix_bytes(text, max_name_chars)); }

std::string quoted_value(const std::string& text) {
    if (prefix_bytes(text, max_quoted_chars + 1) >= text.size()) return text;
    // A long value keeps its beginning and its end. With a limit of 10 that is 5 characters, the
    // ellipsis and the last 4, so 10 again.
    const size_t half = max_quoted_chars / 2;
    return text.substr(0, prefix_bytes(text, half)) + ellipsis + text.substr(suffix_start(text, half - 1));
}

std::string macro_error_text(MacroErrorCode code, const std::string& token) {
    switch (code) {
        case MacroErrorCode::too_few_parameters: return "Zuwenig Parameter für " + token;
        case MacroErrorCode::procedure_not_found: return "Unterprogramm \"" + token + "\" nicht gefunden";
        case MacroErrorCode::return_without_call: return "RETURN ohne CALL";
        case MacroErrorCode::endgroup_without_group: return "ENDGROUP ohne GROUP";
        case MacroErrorCode::invalid_parameter: return "Ungültiger Parameter bei " + token;
        case MacroErrorCode::missing_file: return "Fehlende Datei: " + token;
        case MacroErrorCode::inside_dialog: return token + " innerhalb von Dialogdefintionen nicht erlaubt";
        case MacroErrorCode::outside_dialog: return token + " außerhalb von Dialogdefintionen nicht erlaubt";
        case MacroErrorCode::division_by_zero: return "Divison durch 0 bei " + token;
        case MacroErrorCode::outside_loop: return token + " nur innerhalb von Schleifen erlaubt";
        case MacroErrorCode::loop_end_without_start: return "Schleifende ohne Schleifenanfang";
        case MacroErrorCode::limit_reached:
            // A value being pushed is no command to name.
            if (token.empty()) return "Speichergrenze überschritten beim Ablegen eines Werts";
            return "Speichergrenze überschritten bei " + token;
        case MacroErrorCode::fatal: return "Schwerer Fehler bei " + token;
    }
    // Reached only by a value that is none of the enumerators; the switch itself returns for each
    // of those.
    return "Schwerer Fehler bei " + token;
}

// ---- the plain host: no window

void MacroHost::show_error(const std::string& message) {
    show_message(message, MessageKind::Error, MessageButtons::Ok);
}
void MacroHost::alert(const std::string& text) { show_message(text, MessageKind::Warning, MessageButtons::Ok); }
// Without a window there is nobody to ask, so INPUT replaces its prompt on the stack with an empty
// text.
std::string MacroHost::input(const std::string&) { return {}; }
// Nothing is asked here, but the interpreter has already marked itself as waiting, so the run
// still parks until resume is called.
void MacroHost::begin_point_request(bool) {}
void MacroHost::end_point_request() {}
void MacroHost::show_hint(const std::string&) {}
void MacroHost::hide_hint() {}
MacroDialogResult MacroHost::show_dialog(const MacroDialog&) { return {}; }
void MacroHost::paint_object(int32_t position) { paint_object_on_main_window(position, false); }
int64_t MacroHost::tick_ms() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set. Its zero point has no meaning,
    // so only differences between two readings are of use.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// ---- the machine

MacroInterpreter::MacroInterpreter() { set_program(MacroProgram{}); }

MacroInterpreter::~MacroInterpreter() {
    // The run's step closes while the store still exists.
    close_undo_step();
}

// The host is not owned: it has to outlive its use here, including a finish that ends a point
// request. Null brings back the plain host.
void MacroInterpreter::set_host(MacroHost* host) { host_ = host; }

MacroHost& MacroInterpreter::host() { return host_ ? *host_ : plain_host(); }

void MacroInterpreter::set_program(MacroProgram program) {
    program_ = std::move(program);
    // Keeps one source line per item, so that fail can look up the line by pc_. A list of another
    // length cannot be matched to the items and is replaced by -1, "no line".
    if (program_.source_lines.size() != program_.items.size()) program_.source_lines.assign(program_.items.size(), -1);
    // The length read with a program may be negative or beyond the list; the label and jump
    // searches index items up to it without a further check.
    program_.length = std::clamp<int32_t>(program_.length, 0, int32_t(std::min<size_t>(program_.items.size(), INT32_MAX)));
    labels_.clear();
    for (int32_t i = 0; i < program_.length; ++i) {
        const std::string& item = program_.items[size_t(i)];
        // The key keeps its "#", which CALL appends to the name it looks for. Of two labels with
        // the same name the later one wins.
        if (!item.empty() && item.back() == '#') labels_[item] = i;
    }
    // Three places per item, one for each JumpKind. -2 means not searched yet, while -1 is a
    // finished search that found nothing.
    jump_cache_.assign(program_.items.size() * 3, -2);
    // Looked up once: loops execute the same items many times over.
    keyword_cache_.resize(program_.items.size());
    // Covers the whole list and not just the first length items, because run goes by the size of
    // the list and may execute items behind that length.
    for (size_t i = 0; i < program_.items.size(); ++i)
        keyword_cache_[i] = int16_t(macro_keyword_index(program_.items[i]));
}

std::optional<std::string> MacroInterpreter::variable(const std::string& name) const {
    // Folds the name, so a caller may ask in any case. set_variable does not fold.
    const auto it = variable_rows_.find(lower_case(name));
    if (it == variable_rows_.end()) return std::nullopt;
    return variables_[it->second].second;
}

void MacroInterpreter::start(uint32_t random_start) {
    // A run still going is ended first: finish needs the old waiting flag and change count to
    // release the host and close the undo step, and both are overwritten later.
    if (running_) finish();
    stack_.clear();
    variables_.clear();
    variable_rows_.clear();
    held_bytes_ = made_bytes_ = dialog_bytes_ = 0;
    return_stack_.clear();
    loops_.clear();
    pc_ = 0;
    font_name = "Arial";
    text_height = 3.5;
    text_angle = 0;
    text_style = 0;
    dash = 1;
    hatch_name.clear();
    grouping = false;
    group_name.clear();
    group_members.clear();
    drop_dialog();
    error_ = MacroErrorInfo{};
    stop_ = false;
    waiting_ = waiting_line_ = false;
    running_ = true;
    // Lets run execute the first item even if it is a label or an end marker, which would
    // otherwise end the run at once.
    fresh_ = true;
    steps_ = 0;
    // 0 stands for no step yet, so the first object of this run cannot join the undo step of the
    // run before.
    run_step_ = 0;
    dialog_colour = button_face_colour;
    // The caller supplies the seed; the same seed gives the same sequence of random numbers.
    random_ = std::mt19937(random_start);
    write_predefined_variables();
}

void MacroInterpreter::write_predefined_variables() {
    double s = 0;
    const uint8_t layer = state.layers.current_layer;
    if (layer >= 1 && layer <= layer_count) s = state.layers.layer_scales[layer];
    // A layer scale of 0, or a layer number outside 1 to layer_count, leaves the scale of the
    // drawing in force.
    if (s == 0) s = state.sheet.drawing_scale;
    const double u = state.sheet.display_unit_factor;
    const SheetPart& sh = state.sheet;
    // format throws for infinity and NaN, and start has no guard around it as execute has, so such
    // values become "0" here.
    const auto n = [](double v) { return std::isfinite(v) ? format(v) : std::string("0"); };
    // Edges are measured from the user's origin, with y counted the other way round than on the
    // sheet. With both factors 1, a sheet origin of 0, a height of 200 and a user origin at y 150,
    // papertop is 150 and paperbottom -50.
    const std::pair<const char*, std::string> rows[] = {
        {"workb", n(sh.sheet_width * u * s)},
        {"workh", n(sh.sheet_height * u * s)},
        {"pi", n(std::numbers::pi)},
        {"e", n(std::numbers::e)},
        {"cursorx", "0"},
        {"cursory", "0"},
        {"mousebutton", "0"},
        {"paperleft", n((sh.sheet_origin_x - sh.user_origin_x) * u * s)},
        {"paperright", n((sh.sheet_origin_x + sh.sheet_width - sh.user_origin_x) * u * s)},
        {"papertop", n((sh.user_origin_y - sh.sheet_origin_y) * u * s)},
        {"paperbottom", n((sh.user_origin_y - sh.sheet_origin_y - sh.sheet_height) * u * s)},
        {"maßstab", n(s)},
        {"einheit", sh.display_unit_name},
        {"umrfaktor", n(u)},
        {"linex1", "0"},
        {"liney1", "0"},
        {"linex2", "0"},
        {"liney2", "0"},
        {"linewidth", "0"},
        {"linestyle", "0"},
        {"linered", "0"},
        {"linegreen", "0"},
        {"lineblue", "0"},
    };
    for (const auto& [name, value] : rows) {
        // The size before the append is the index of the new row, so this line has to stand before
        // emplace_back.
        variable_rows_[name] = variables_.size();
        variables_.emplace_back(name, value);
        held_bytes_ += variable_bytes(variables_.back().first, variables_.back().second);
    }
}

bool MacroInterpreter::ends_run(int32_t item) const {
    if (item < 0 || size_t(item) >= program_.items.size()) return true;
    const std::string& text = program_.items[size_t(item)];
    if (text.empty()) return true;
    // True when the first "#" is also the last character: "#" and "PART#" end the run, while "A#B"
    // is an ordinary word.
    return text.find('#') == text.size() - 1;
}

MacroRunStatus MacroInterpreter::run(int64_t max_steps) {
    if (!running_) return MacroRunStatus::ended;
    if (waiting_) return MacroRunStatus::waiting;
    int64_t done = 0;
    while (!stop_) {
        // The first item of a fresh run is executed whatever it is; every
        // later one that is an end marker, a label or empty ends the run, as
        // does the end of the list (an empty program file has no first item).
        const bool in_list = pc_ >= 0 && size_t(pc_) < program_.items.size();
        if ((!fresh_ || !in_list) && ends_run(pc_)) break;
        // Comes after the test for the end, so a macro that finishes on its last permitted step
        // reports ended. When sliced is returned, pc_ stands on an item not yet executed and the
        // next call begins there.
        if (done >= max_steps) return MacroRunStatus::sliced;
        fresh_ = false;
        execute(pc_);
        ++done;
        ++steps_;
        // Added after jumps too, so a command that jumps sets pc_ to the item before the one to
        // run next. CALL sets it to the label and RETURN to the CALL, and neither is executed
        // again.
        ++pc_;
        if (waiting_ && !stop_) {
            // Parked: what the run drew so far is one finished step.
            close_undo_step();
            return MacroRunStatus::waiting;
        }
    }
    finish();
    return MacroRunStatus::ended;
}

void MacroInterpreter::finish() {
    close_undo_step();
    // Has to be asked before the flag is cleared below. Stack, variables and the error are left as
    // they are, so they can still be read after the run.
    if (waiting_) host().end_point_request();
    waiting_ = waiting_line_ = false;
    drop_dialog();
    running_ = false;
}

void MacroInterpreter::execute(int32_t item) {
    const std::string& text = program_.items[size_t(item)];
    const int keyword = keyword_cache_[size_t(item)];
    if (keyword >= 0) {
        const std::string& upper = keyword_names()[size_t(keyword)];
        current_token_ = upper;
        try {
            execute_keyword(upper, keyword);
        } catch (...) {
            fail(MacroErrorCode::fatal, upper);
        }
        return;
    }
    // A word that names a variable stands for its value; a value that names
    // a variable further down the table stands for that one's.
    std::string value = text;
    // With a in row 30 holding "b" and b in row 31 holding "5", the word a pushes "5"; were b in
    // row 29, it would push "b". Since from rises with each step, variables that name themselves
    // or each other cannot loop forever.
    size_t from = 0;
    for (;;) {
        // Most words are numbers and names in small letters already.
        const bool folded = std::none_of(value.begin(), value.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
        });
        const auto it = variable_rows_.find(folded ? value : lower_case(value));
        if (it == variable_rows_.end() || it->second < from) break;
        from = it->second + 1;
        value = variables_[it->second].second;
    }
    // Named as the pushing of a value, should the budget refuse it.
    current_token_.clear();
    push(std::move(value));
}

int32_t MacroInterpreter::jump_target(int32_t item, uint8_t kind) {
    int32_t& cached = jump_cache_[size_t(item) * 3 + kind];
    // Found once, a target holds until set_program, since the items do not change in between.
    if (cached != -2) return cached;
    int32_t found = -1;
    // Counts the blocks opened inside the one searched. In IF IF ELSE ENDIF ELSE ENDIF, items 0 to
    // 5, the IF at 0 passes over the inner ELSE at 2, is back at depth 0 after item 3 and finds
    // the ELSE at 4.
    int depth = 0;
    for (int32_t i = item + 1; i < program_.length && found < 0; ++i) {
        const WordClass w = word_class(program_.items[size_t(i)]);
        // An EXIT usually stands inside an IF, so its search looks at braces alone and passes over
        // IF, ELSE and ENDIF.
        if (kind == jump_exit) {
            if (w == loop_open)
                ++depth;
            else if (w == loop_close && depth-- == 0)
                found = i;
            continue;
        }
        if (w == if_word)
            ++depth;
        else if (w == endif_word && depth-- == 0)
            found = i;
        else if (w == else_word && depth == 0 && kind == jump_if)
            found = i;
    }
    cached = found;
    return found;
}

void MacroInterpreter::execute_keyword(const std::string& t, int index) {
    // The control commands; the others are in the command table.
    const ControlKeywords& k = control_keywords();
    if (index == k.def) {
        if (!need(2, t)) return;
        // One leading character is taken off, whichever it is. It keeps the word on the stack from
        // being a variable's name, for which execute would have pushed the value instead.
        const std::string name = lower_case(without_first_character(top(1)));
        // Copied before the drop, which destroys the stack entry.
        std::string value = top(0);
        drop(2);
        set_variable(name, value);
    } else if (index == k.call) {
        if (!need(1, t)) return;
        const std::string name = pop();
        // The name is compared as it is written: unlike variables, labels distinguish capital and
        // small letters.
        const auto it = labels_.find(name + "#");
        if (it == labels_.end()) {
            fail(MacroErrorCode::procedure_not_found, name);
            return;
        }
        // Bounds a procedure that calls itself without end; it stops with an error rather than
        // filling memory.
        if (return_stack_.size() >= max_calls) {
            fail(MacroErrorCode::limit_reached, t);
            return;
        }
        return_stack_.push_back(pc_);
        pc_ = it->second;
    } else if (index == k.ret) {
        if (return_stack_.empty()) {
            fail(MacroErrorCode::return_without_call, t);
            return;
        }
        pc_ = return_stack_.back();
        return_stack_.pop_back();
    } else if (index == k.loop_start) {
        if (!need(1, t)) return;
        const int32_t count = integer(top());
        drop(1);
        if (loops_.size() >= max_loops) {
            fail(MacroErrorCode::limit_reached, t);
            return;
        }
        // The count is tested only at the "}", so the body runs at least once, even for 0 or a
        // negative count. With 3 it runs three times: the counter goes back at 1 and 2 and ends
        // the loop at 3.
        loops_.push_back({pc_, count, 0});
    } else if (index == k.loop_end) {
        if (loops_.empty()) {
            fail(MacroErrorCode::loop_end_without_start, t);
            return;
        }
        // Going back sets pc_ to the "{" itself and the step in run moves past it, so the count is
        // not taken from the stack a second time.
        LoopFrame& f = loops_.back();
        ++f.counter;
        // An EXIT set the counter to the count: the loop ends here.
        if (f.counter >= f.count || stop_)
            loops_.pop_back();
        else
            pc_ = f.start;
    } else if (index == k.exit) {
        if (!need(1, t)) return;
        const std::string condition = pop();
        if (loops_.empty()) {
            fail(MacroErrorCode::outside_loop, t);
            return;
        }
        if (condition == "0") return;
        // Makes the "}" see a finished loop. Placing pc_ one item before it lets the "}" run and
        // remove the frame; jumping past it would leave the frame on loops_.
        loops_.back().counter = loops_.back().count;
        // On to the "}" that closes the loop the EXIT stands in.
        const int32_t end = jump_target(pc_, jump_exit);
        if (end >= 0) pc_ = end - 1;
    } else if (index == k.if_) {
        if (!need(1, t)) return;
        const std::string condition = pop();
        // Only the exact text "0" is false; "0.0" or an empty text counts as true.
        if (condition != "0") return;
        // Lands on the ELSE or ENDIF, which the step in run then passes, so the ELSE branch begins
        // without its ELSE being executed. With neither found, the run goes on at the next item.
        const int32_t target = jump_target(pc_, jump_if);
        if (target >= 0) pc_ = target;
    } else if (index == k.else_) {
        // An ELSE is executed only at the end of a branch that was taken, so it skips ahead to its
        // ENDIF.
        const int32_t target = jump_target(pc_, jump_else);
        if (target >= 0) pc_ = target;
    } else if (index == k.endif || index == k.comment) {
        // Nothing to do.
    } else if (index == k.clear) {
        drop(stack_.size());
    } else {
        if (index < 0) return;
        if (const MacroCommand command = command_table()[size_t(index)]) command(*this, t);
    }
}

// ---- stack and variables

bool MacroInterpreter::need(size_t n, const std::string& token) {
    if (stack_.size() >= n) return true;
    // fail does not leave the command, so the caller has to return on false before it touches the
    // stack.
    fail(MacroErrorCode::too_few_parameters, token);
    return false;
}

std::string MacroInterpreter::pop() {
    // The stack must not be empty; callers make sure with need. The bytes are then measured on s,
    // because the moved-from entry no longer holds the text.
    std::string s = std::move(stack_.back());
    stack_.pop_back();
    held_bytes_ -= entry_bytes(s);
    return s;
}

void MacroInterpreter::drop(size_t n) {
    // Asking for more than there is empties the stack, which is what CLEAR relies on.
    const size_t keep = stack_.size() - std::min(n, stack_.size());
    for (size_t i = keep; i < stack_.size(); ++i) held_bytes_ -= entry_bytes(stack_[i]);
    stack_.resize(keep);
}

bool MacroInterpreter::bytes_fit(size_t more, size_t less) {
    // less is what the new value will replace and is already contained in run_bytes, so it is
    // taken off first and the unsigned difference cannot go below zero.
    if (run_bytes() - less + more <= max_run_bytes) return true;
    fail(MacroErrorCode::limit_reached, current_token_);
    return false;
}

void MacroInterpreter::push(std::string text) {
    if (stack_.size() >= max_stack || text.size() > max_text_bytes) {
        fail(MacroErrorCode::limit_reached, current_token_);
        return;
    }
    if (!bytes_fit(entry_bytes(text))) return;
    held_bytes_ += entry_bytes(text);
    stack_.push_back(std::move(text));
}

void MacroInterpreter::replace(size_t n, std::string result) {
    // Tested ahead of the drop, so a result that is too long leaves the operands on the stack.
    // Dropping before the push frees their bytes and places for the result.
    if (result.size() > max_text_bytes) {
        fail(MacroErrorCode::limit_reached, current_token_);
        return;
    }
    drop(n);
    push(std::move(result));
}

double MacroInterpreter::number(const std::string& text) {
    const double v = convert_text_to_float(text);
    // Stops a command before it calculates with infinity or NaN; the catch in execute or resume
    // turns the throw into an error of the run.
    if (!std::isfinite(v)) throw CommandFault{};
    return v;
}

int32_t MacroInterpreter::integer(const std::string& text) { return convert_text_to_int(text); }

bool MacroInterpreter::try_integer(const std::string& text, int32_t& value) {
    return try_convert_text_to_int(text, value);
}

std::string MacroInterpreter::format(double value) {
    if (!std::isfinite(value)) throw CommandFault{};
    // -0 reads as 0.
    if (value == 0) value = 0;
    return float_to_text(value);
}

void MacroInterpreter::set_variable(const std::string& name, const std::string& value) {
    const auto it = variable_rows_.find(name);
    if (it != variable_rows_.end()) {
        std::string& held = variables_[it->second].second;
        // Only the difference between the new and the old value counts, so a nearly full budget
        // still accepts a value of the same size or smaller.
        if (!bytes_fit(entry_bytes(value), entry_bytes(held))) return;
        held_bytes_ = held_bytes_ - entry_bytes(held) + entry_bytes(value);
        held = value;
        return;
    }
    if (variables_.size() >= max_variables) {
        fail(MacroErrorCode::limit_reached, current_token_);
        return;
    }
    const size_t bytes = variable_bytes(name, value);
    if (!bytes_fit(bytes)) return;
    variable_rows_[name] = variables_.size();
    variables_.emplace_back(name, value);
    held_bytes_ += bytes;
}

bool MacroInterpreter::charge(size_t bytes) {
    // Added before the test because the object already exists; unlike charge_dialog, a refusal
    // here stops the run but does not take back the count.
    made_bytes_ += bytes;
    if (run_bytes() <= max_run_bytes) return true;
    fail(MacroErrorCode::limit_reached, current_token_);
    return false;
}

bool MacroInterpreter::charge_dialog(size_t bytes) {
    if (!bytes_fit(bytes)) return false;
    dialog_bytes_ += bytes;
    return true;
}

void MacroInterpreter::drop_dialog() {
    dialog_open = false;
    dialog = MacroDialog{};
    dialog_bytes_ = 0;
}

void MacroInterpreter::fail(MacroErrorCode code, const std::string& token) {
    // A dialog in the making goes with the run.
    drop_dialog();
    // Only a flag: the command at hand runs on until it returns, and run stops before the next
    // item.
    stop_ = true;
    // One message per run: a command that goes on after its error says no more.
    if (error_.code != 0) return;
    error_.code = int(code);
    error_.message = macro_error_text(code, quoted_value(token));
    error_.item = pc_;
    // -1 when the item has no known source line or pc_ lies outside the list.
    error_.line = pc_ >= 0 && size_t(pc_) < program_.source_lines.size() ? program_.source_lines[size_t(pc_)] : -1;
    host().show_error(error_.message);
}

// ---- the run's undo step and its objects

void MacroInterpreter::open_undo_step() {
    if (scope_) return;
    // Drawing again after a wait: the run's step is still the newest and
    // nothing changed the drawing meanwhile, so the objects join it. An edit
    // or an undo while the run waited leaves that step as the user has it.
    const bool join = run_step_ != 0 && store.undo_step_current == run_step_ &&
                      store.undo_step_newest == run_step_ &&
                      state.document.store_change_count == changes_after_step_;
    scope_ = std::make_unique<EditScope>(join ? EditKind::no_step : EditKind::new_objects, false);
    changes_in_step_ = 0;
    run_step_ = store.undo_step_current;
}

void MacroInterpreter::close_undo_step() {
    if (!scope_) return;
    // A step in which nothing was made is taken back: the drawing stays unmodified.
    if (changes_in_step_ == 0) scope_->abandon();
    scope_.reset();
    // Read after the scope has closed, so that a change counted by the closing itself is not taken
    // for an edit made during the wait.
    changes_after_step_ = state.document.store_change_count;
}

void MacroInterpreter::take_object(int32_t position, const std::function<void(int32_t)>& settings) {
    // A creator that refused (a radius of 0, two equal points) made nothing:
    // the object at object_count is not the run's.
    if (position <= 0) return;
    ++changes_in_step_;
    stamp_new_object(position);
    // The caller's settings follow the stamp so that they have the last word, and painting comes
    // after both so that the object appears in its final form.
    if (settings) settings(position);
    host().paint_object(position);
    if (grouping) {
        set_object_selected(position, 1);
        group_members.push_back(position);
    }
    // The object stays live with the drawing, with everything it holds.
    charge(object_held_bytes(position));
}

// ---- the point request

void MacroInterpreter::begin_point_request(bool line) {
    // Set before the host is told, so an answer given from within that call is accepted by resume.
    // The command returns normally and run parks afterwards.
    waiting_ = true;
    waiting_line_ = line;
    host().begin_point_request(line);
}

void MacroInterpreter::resume(const MacroPointAnswer& answer) {
    // An answer that comes after the run was ended or restarted is ignored. Otherwise only the
    // values are stored here, and the caller has to call run again to go on.
    if (!waiting_) return;
    const bool line = waiting_line_;
    waiting_ = waiting_line_ = false;
    current_token_ = line ? "GETLINE" : "GETCURSOR";
    // Called from outside execute, so it needs its own guard: format throws for a point that is
    // not finite.
    try {
        // GETLINE leaves the number of the line on the stack; GETCURSOR answers through variables
        // only.
        if (line) push(std::to_string(answer.picked_line));
        const TPointD d = current_view().drawing(answer.view_point);
        double ux = 0, uy = 0;
        world_to_user_coords(d.x, d.y, ux, uy);
        set_variable("cursorx", format(ux));
        set_variable("cursory", format(uy));
        set_variable("mousebutton", std::to_string(answer.button));
        if (line) {
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            const int32_t p = answer.picked_line;
            // The pick may have hit nothing or an object that is not a line, so the number is
            // checked against the store before any attribute is read.
            if (p >= 1 && p <= store.object_count && get_line_points(p, x1, y1, x2, y2)) {
                // Both ends in the user's axes, as the cursor point is.
                double ux1 = 0, uy1 = 0, ux2 = 0, uy2 = 0;
                world_to_user_coords(x1, y1, ux1, uy1);
                world_to_user_coords(x2, y2, ux2, uy2);
                set_variable("linex1", format(ux1));
                set_variable("liney1", format(uy1));
                set_variable("linex2", format(ux2));
                set_variable("liney2", format(uy2));
                // Held to the last pen, since the number indexes pen_widths. A stored width of
                // 2500 is given to the macro as 0.25.
                const uint8_t pen = std::min<uint8_t>(get_object_pen(p), pen_count - 1);
                set_variable("linewidth", format(double(state.sheet.pen_widths[pen]) / 10000.0));
                set_variable("linestyle", std::to_string(int(get_object_line_style(p))));
                TColor colour = 0;
                get_object_colour(p, colour);
                // Red is the lowest byte. 0xFF8000 gives linered 0, linegreen 128 and lineblue
                // 255.
                set_variable("linered", std::to_string(colour & 0xFF));
                set_variable("linegreen", std::to_string((colour >> 8) & 0xFF));
                set_variable("lineblue", std::to_string((colour >> 16) & 0xFF));
            } else {
                // Without a line only the four coordinates are reset; width, style and colour keep
                // what an earlier pick left.
                for (const char* name : {"linex1", "liney1", "linex2", "liney2"}) set_variable(name, "0");
            }
        }
    } catch (...) {
        fail(MacroErrorCode::fatal, current_token_);
    }
    // Reached after an error as well. waiting_ is already false, so a later finish does not end
    // the request a second time.
    host().end_point_request();
}

}  // namespace zk
