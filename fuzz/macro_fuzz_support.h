#pragma once
// Shared by the macro targets: a host without windows, the state every input
// starts from, and one bounded run of a program. A run is bounded in steps,
// and every point request is answered at once, alternately with a click and
// the right button.

#include <QGuiApplication>

#include "fuzz_support.h"
#include "macro/macro_interpreter.h"
#include "macro/macro_language.h"
#include "model/settings/settings.h"
#include "model/store/fresh_start.h"
#include "model/store/object_store.h"
#include "platform/message.h"

namespace zk::fuzz {

class FuzzHost : public MacroHost {
public:
    void show_error(const std::string&) override {}
    void alert(const std::string&) override {}
    std::string input(const std::string& question) override { return question; }
    void paint_object(int32_t) override {}
    int64_t tick_ms() override { return 1000; }
};

// The state every input starts from: an empty drawing, the program's fresh
// state and the scratch folder for the macros' files.
inline void start_afresh() {
    empty_drawing();
    settings.paths.macro_folder = scratch_folder();
}

inline void start_macro_target(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    set_message_headless(true);
    restore_fresh_store();
    start_afresh();
}

inline void run_macro_program(const MacroProgram& program) {
    // One interpreter for every input, as the program keeps one for every
    // run: a run starts from what start() resets, and the stack keeps its
    // room (growing it anew to 65535 entries per input took a tenth of the time).
    static FuzzHost host;
    static MacroInterpreter m;
    m.set_host(&host);
    m.set_program(program);
    m.start(1);
    // At most 200000 items and 64 point requests per input.
    int requests = 0;
    for (int slice = 0; slice < 200; ++slice) {
        const MacroRunStatus status = m.run(1000);
        if (status == MacroRunStatus::ended) break;
        if (status == MacroRunStatus::waiting) {
            if (++requests > 64) break;
            MacroPointAnswer answer;
            answer.button = uint8_t(1 + (requests & 1));
            answer.view_point = {double(requests * 7), double(requests * 3)};
            answer.picked_line = requests & 1 ? store.object_count : 0;
            m.resume(answer);
        }
    }
    m.request_stop();
    m.finish();
    require(m.stack().size() <= MacroInterpreter::max_stack, "the stack outgrew its bound");
    // What the run left on the stack and in its variables is freed within the
    // input: an input that leaves more allocated than it found is run again
    // for the leak check.
    m.start(1);
    m.finish();
    take_shown_messages();
    // The program and the drawing the run made go within the input (the next
    // input starts from an empty drawing all the same): what an input
    // allocates is freed before it ends, so that libFuzzer does not take every
    // longer program for a leak and run it a second time.
    m.set_program(MacroProgram{});
    start_afresh();
}

}  // namespace zk::fuzz
