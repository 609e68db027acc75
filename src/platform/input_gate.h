#pragma once
// The user's input while a long edit lets the window messages run (to show
// its progress): no key, shortcut, mouse button or wheel turn may start
// another command in the middle of it, whose changes would land in the
// edit's open undo step. The gate refuses them all and hands Esc to the edit
// (which stops). A modal box shown meanwhile keeps its own input.
//
//   InputGate           refuses the input for its lifetime; gates nest
//   input_gate_open     whether a gate stands

#include <functional>

namespace zk {

class InputGate {
public:
    // on_escape runs for every Esc pressed while the gate stands.
    explicit InputGate(std::function<void()> on_escape);
    ~InputGate();
    InputGate(const InputGate&) = delete;
    InputGate& operator=(const InputGate&) = delete;

private:
    std::function<void()> previous_escape_;
};

bool input_gate_open();

}  // namespace zk
