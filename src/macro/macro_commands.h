#pragma once
// The interpreter's commands by keyword, filled by the files that hold them:
// stack, arithmetic, comparison and logic (macro_commands.cpp), drawing and
// attributes (macro_drawing.cpp), interaction and run-time dialogs
// (macro_interaction.cpp). The control commands belong to the interpreter.
// A command receives the keyword in upper case (the token of its errors).
//
//   MacroCommand, MacroCommandTable
//   add_calculation_commands, add_drawing_commands, add_interaction_commands

#include <array>
#include <string>

#include "macro/macro_language.h"

namespace zk {

class MacroInterpreter;

using MacroCommand = void (*)(MacroInterpreter& m, const std::string& token);
using MacroCommandTable = std::array<MacroCommand, macro_keyword_count>;

// Puts command under its keyword.
void set_macro_command(MacroCommandTable& table, const char* keyword, MacroCommand command);

void add_calculation_commands(MacroCommandTable& table);
void add_drawing_commands(MacroCommandTable& table);
void add_interaction_commands(MacroCommandTable& table);

}  // namespace zk
