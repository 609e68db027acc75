// The symbol drop options among the kept variables (see window_globals.h).

#include "symbols/symbol_commands.h"
#include "window_globals.h"

namespace zk::test {

void WindowGlobals::keep_symbol_options() { keep(symbol_drag); }

}  // namespace zk::test
