#pragma once
// The macro interpreter: a stack machine that runs a program list item by
// item. Every value is a text; numbers are read with either decimal
// separator and written with the locale's; truth values are "-1" and "0".
// A keyword is executed, any other item is pushed (the value of the variable
// it names, or itself).
//
// A run is resumable: run() executes until the program ends, a point request
// (GETCURSOR, GETLINE) parks the run, a stop is asked for, or the step budget
// of one slice is used up; the caller calls run() again to go on. All objects
// a run creates form one undo step, opened before its first object and closed
// when the run ends or parks; a parked run that draws again joins that step,
// unless the drawing changed while it waited.
//
// The window side of the commands (message boxes, the input window, the
// point request, hints, run-time dialogs) goes through MacroHost, whose plain
// implementation answers without any window (tests, the fuzzer).
//
//   MacroErrorCode, macro_error_text       the numbered errors and their messages
//   MacroErrorInfo                         the last error: code, message, item and source line
//   MacroDialog, MacroDialogControl, MacroDialogResult   a run-time dialog and its answers
//   MacroPointAnswer                       the answer to a point request
//   MacroHost                              the window side
//   MacroRunStatus, MacroInterpreter       the machine
//   MacroDrawState, macro_draw             the pen position and border settings kept between runs

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "macro/macro_language.h"
#include "model/store/records.h"

namespace zk {

class EditScope;

enum class MacroErrorCode : uint8_t {
    too_few_parameters = 1,
    procedure_not_found = 2,
    return_without_call = 3,
    endgroup_without_group = 4,
    invalid_parameter = 5,
    missing_file = 6,
    inside_dialog = 7,
    outside_dialog = 8,
    division_by_zero = 9,
    outside_loop = 10,
    loop_end_without_start = 11,
    // The stack, the variables, the calls or loops open at once, or a text
    // grew beyond what a run may hold.
    limit_reached = 12,
    fatal = 13,
};
std::string macro_error_text(MacroErrorCode code, const std::string& token);

struct MacroErrorInfo {
    int code = 0;  // 0: no error
    std::string message;
    int32_t item = -1;  // index in the program list
    int32_t line = -1;  // 0-based source line, -1 when the list came from a file
};

// ---- run-time dialogs

struct MacroDialogControl {
    enum class Kind : uint8_t { label, button, help_button, radio_button, check_box, edit, spin_edit, combo_box, image };
    Kind kind = Kind::label;
    int number = 0;     // 1-based among the controls of its kind
    std::string text;   // caption, label text, file name (image: full path)
    int32_t left = 0, top = 0, width = 0, height = 0;
    double value = 0, minimum = 0, maximum = 0;  // spin edit
    std::vector<std::string> entries;            // combo box
    bool stretch = false;                        // image
    bool checked = false;                        // radio button: the first is
    TColor colour = 0;  // labels, radio buttons, check boxes: the dialog colour when made
};

struct MacroDialog {
    std::string caption;
    int32_t width = 0, height = 0;
    TColor colour = 0;
    std::vector<MacroDialogControl> controls;
    std::string help_file;  // below the macro folder
};

// What a closing dialog button hands back; button 0 when the dialog was
// closed otherwise (then nothing else is taken).
struct MacroDialogResult {
    int button = 0;
    int radio_button = 0;  // the checked one, 0 for none
    std::vector<std::string> edits;
    std::vector<double> spin_edits;
    std::vector<bool> check_boxes;
    std::vector<int> combo_boxes;  // 1-based, 0 for none selected
    // Closed by Esc or its close box rather than by a button: the run ends.
    bool closed = false;
};

// ---- the point request

struct MacroPointAnswer {
    uint8_t button = 2;       // 1 the point was clicked, 2 right button, Esc or abort
    TPointD view_point;       // the tool's point 1, view pixels
    int32_t picked_line = 0;  // GETLINE: the line at the click, 0 for none
};

class MacroHost {
public:
    virtual ~MacroHost() = default;
    // The error box of a failed run; ALERT's warning box.
    virtual void show_error(const std::string& message);
    virtual void alert(const std::string& text);
    // INPUT: the answer, also when the window was closed otherwise.
    virtual std::string input(const std::string& question);
    // GETCURSOR, GETLINE: the run parks after this returns.
    virtual void begin_point_request(bool line);
    // Resuming: the tool state of before the request comes back.
    virtual void end_point_request();
    virtual void show_hint(const std::string& text);
    virtual void hide_hint();
    // ENDDIALOG: shows the dialog and returns what its button set.
    virtual MacroDialogResult show_dialog(const MacroDialog& dialog);
    // One new object, painted where the drawing is shown.
    virtual void paint_object(int32_t position);
    // The milliseconds of the clock that TIMER reads.
    virtual int64_t tick_ms();
};

// Kept between runs: where the pen stands and the border of filled shapes.
struct MacroDrawState {
    TPointD current_point;  // drawing units
    TPointD path_start;
    bool fill_border = false;
    TColor border_colour = 0;
};
extern MacroDrawState macro_draw;

enum class MacroRunStatus : uint8_t {
    ended,    // the program ended, stopped or failed; the end steps are due
    waiting,  // a point request parks the run
    sliced,   // the step budget is used up; run() goes on
};

class MacroInterpreter {
public:
    // Bounds of one run's tables.
    static constexpr size_t max_stack = 65535;
    static constexpr size_t max_variables = 65535;
    static constexpr size_t max_calls = 1000;
    static constexpr size_t max_loops = 1000;
    static constexpr size_t max_text_bytes = 1 << 20;
    // The bytes one run may make live: its stack and variables, the objects
    // it makes with everything they hold, and the dialog it defines.
    // A program that copies large texts stops here, not at the machine's end.
    static constexpr size_t max_run_bytes = size_t(32) << 20;
    // What one stack entry or variable value of this text counts against it.
    static constexpr size_t entry_bytes(const std::string& text) { return text.size() + sizeof(std::string); }
    static constexpr int max_dialog_controls = 100, max_dialog_images = 10, max_dialog_combo_boxes = 20;

    MacroInterpreter();
    ~MacroInterpreter();
    MacroInterpreter(const MacroInterpreter&) = delete;
    MacroInterpreter& operator=(const MacroInterpreter&) = delete;

    void set_host(MacroHost* host);  // nullptr: the plain host
    MacroHost& host();

    void set_program(MacroProgram program);
    const MacroProgram& program() const { return program_; }

    // A fresh run: stack, variables, counters and text state reset, the
    // predefined variables written, the random generator started from random_start.
    void start(uint32_t random_start);
    // Executes items until one of the statuses; at most max_steps items.
    MacroRunStatus run(int64_t max_steps);
    // The answer to the point request; run() goes on behind the request.
    void resume(const MacroPointAnswer& answer);
    // The run ends at the next item (the abort button, Esc, the window closing).
    void request_stop() { stop_ = true; }
    bool stop_requested() const { return stop_; }
    bool waiting() const { return waiting_; }
    bool waiting_for_line() const { return waiting_line_; }
    // Ends a parked or sliced run now: its undo step closes, a group or
    // dialog in the making is dropped.
    void finish();

    // ---- what the debug view and the tests look at
    const std::vector<std::string>& stack() const { return stack_; }
    const std::vector<std::pair<std::string, std::string>>& variables() const { return variables_; }
    // The value of a variable (its name in any case), nullopt when undefined.
    std::optional<std::string> variable(const std::string& name) const;
    int32_t program_counter() const { return pc_; }
    const MacroErrorInfo& last_error() const { return error_; }
    int64_t steps() const { return steps_; }
    // The bytes the stack and the variables hold now (entry_bytes each).
    size_t held_bytes() const { return held_bytes_; }
    // Everything the run holds against its budget: the stack and variables,
    // the objects it made, the dialog being defined.
    size_t run_bytes() const { return held_bytes_ + made_bytes_ + dialog_bytes_; }

    // ---- for the commands (macro_commands.cpp, macro_drawing.cpp, macro_interaction.cpp)
    // The stack has n operands; else error 1 with the token, and false.
    bool need(size_t n, const std::string& token);
    size_t height() const { return stack_.size(); }
    // Entry i from the top (0 = top).
    const std::string& top(size_t i = 0) const { return stack_[stack_.size() - 1 - i]; }
    std::string pop();
    void drop(size_t n);
    // Pushes; error 12 when the stack is full.
    void push(std::string text);
    // Replaces the top n operands by the result.
    void replace(size_t n, std::string result);
    // Number reading and writing; a text that is no number (or not finite)
    // throws, which the command guard reports as error 13.
    static double number(const std::string& text);
    static int32_t integer(const std::string& text);
    static bool try_integer(const std::string& text, int32_t& value);
    static std::string format(double value);
    // Writes a variable: the row of that name, or a new row (error 12 when full).
    void set_variable(const std::string& name, const std::string& value);
    // Reports the error and stops the run. A long token is quoted in part;
    // error 12 with an empty token names the pushing of a value.
    void fail(MacroErrorCode code, const std::string& token);
    // Bytes that stay live outside the stack and variables (an object the
    // run made): counted at once; error 12 and false when the run's budget
    // is overdrawn by them.
    bool charge(size_t bytes);
    // The dialog being defined takes `bytes` more; error 12 and false when they do not fit.
    bool charge_dialog(size_t bytes);
    // The dialog being defined goes, with its bytes.
    void drop_dialog();
    std::mt19937& random() { return random_; }

    // The run's undo step is open; objects go in it.
    void open_undo_step();
    // A created object (0: nothing was created) joins the run: stamped with
    // its step, given its settings, painted, and selected while a group is
    // being made.
    void take_object(int32_t position, const std::function<void(int32_t)>& settings = {});
    // Something else in the store changed inside the run's step.
    void note_change() { ++changes_in_step_; }

    // Macro text and group state of the run (drawing commands).
    std::string font_name = "Arial";
    double text_height = 3.5;
    double text_angle = 0;
    int text_style = 0;
    int8_t dash = 1;
    std::string hatch_name;
    bool grouping = false;
    std::string group_name;
    std::vector<int32_t> group_members;

    // Run-time dialog state; the colour starts as the button face.
    static constexpr TColor button_face_colour = 0xF0F0F0;
    bool dialog_open = false;
    MacroDialog dialog;
    TColor dialog_colour = button_face_colour;

    // The point request in progress.
    void begin_point_request(bool line);

private:
    void execute(int32_t item);
    void execute_keyword(const std::string& upper, int index);
    bool ends_run(int32_t item) const;
    int32_t jump_target(int32_t item, uint8_t kind);
    void write_predefined_variables();
    void close_undo_step();
    // The budget has room for `more` bytes besides the `less` given back;
    // else error 12 and false.
    bool bytes_fit(size_t more, size_t less = 0);

    MacroHost* host_ = nullptr;
    MacroProgram program_;
    std::unordered_map<std::string, int32_t> labels_;  // label text (with its "#") -> last item
    std::vector<int32_t> jump_cache_;
    std::vector<int16_t> keyword_cache_;  // per item: its keyword's index, or -1
    std::vector<std::string> stack_;
    size_t held_bytes_ = 0;
    size_t made_bytes_ = 0;    // the objects made, with what they hold
    size_t dialog_bytes_ = 0;  // the dialog being defined or shown
    std::vector<std::pair<std::string, std::string>> variables_;
    std::unordered_map<std::string, size_t> variable_rows_;
    std::vector<int32_t> return_stack_;
    struct LoopFrame {
        int32_t start = 0;
        int64_t count = 0, counter = 0;
    };
    std::vector<LoopFrame> loops_;
    int32_t pc_ = 0;
    bool fresh_ = false;  // the next item is the first of a fresh run
    bool stop_ = false;
    bool waiting_ = false, waiting_line_ = false;
    bool running_ = false;
    int64_t steps_ = 0;
    MacroErrorInfo error_;
    std::string current_token_;
    std::mt19937 random_;
    std::unique_ptr<EditScope> scope_;
    int64_t changes_in_step_ = 0;  // objects and other changes in the open step
    int8_t run_step_ = 0;          // the undo step of the run's objects, 0 before the first
    uint32_t changes_after_step_ = 0;  // the store's change counter when that step closed
};

// Texts a run hands to a window: at most max_readable_chars characters and
// max_readable_lines lines, else cut there with "…". Cutting before anything
// lays the text out keeps a huge text from holding the window up.
inline constexpr size_t max_readable_chars = 2000, max_readable_lines = 40;
std::string readable_text(const std::string& text);
// A name as the drawing file holds it: at most 255 characters.
inline constexpr size_t max_name_chars = 255;
std::string file_name_text(const std::string& text);
// A value quoted in a message: a long one by its start and end around "…".
inline constexpr size_t max_quoted_chars = 80;
std::string quoted_value(const std::string& text);

// The folder of the files a macro names (pictures, help files): the macro
// folder, or the program folder while none is chosen.
std::string macro_files_folder();
// A file named by a macro, in that folder.
std::string macro_folder_file(const std::string& name);

}  // namespace zk
