#pragma once
// The menu commands of the line styles, hatches and textures, and the windows
// they open (made hidden at start-up).
//
//   install_style_commands   registers the windows, adds the rows of the menu "&Optionen" and
//                            hands the dispatch the line-style previews
//   uninstall_style_commands

namespace zk {

class TFenster;

void install_style_commands(TFenster& window);
void uninstall_style_commands();

}  // namespace zk
