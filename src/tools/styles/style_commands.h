#pragma once
// The menu commands of the line styles, hatches and textures, and the windows
// they open (made hidden at start-up).
//
//   install_style_commands   registers the windows and adds the rows of the menu "&Optionen"

namespace zk {

class TFenster;

void install_style_commands(TFenster& window);

}  // namespace zk
