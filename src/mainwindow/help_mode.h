#pragma once
// Help mode over the whole main window. While ToolButton50 is down, an event
// filter on the application takes every click, double click, wheel turn and
// key meant for a control of the main window (button, check box, radio
// button, box, field, colour field, list, slider, ruler): the control shows
// the help page its `Tag` names, or that of the panel or bar holding it,
// and does nothing else. The drawing surface, its scroll bars, the menu bar
// and ToolButton50 itself stay as they are: a surface click ends help mode,
// menu commands show their own pages.
//
//   control_help_topic            the page a control stands for
//   help_mode_ends_on             the few controls whose page ends help mode
//   install_help_mode             the filter, on while help mode is on

#include <cstdint>

class QWidget;

namespace zk {

class TFenster;

// The help topic of a widget of the main window: its own `Tag`, else the
// `Tag` of the nearest panel or bar holding it; 0 when none names one.
int32_t control_help_topic(const QWidget* widget);
// A control whose page ends help mode (property "help_ends"), as a menu
// command's does; every other control keeps help mode on.
bool help_mode_ends_on(const QWidget* widget);
// Tags the window's panels and bars and switches the filter with ToolButton50.
void install_help_mode(TFenster& window);

}  // namespace zk
