#pragma once
// The small handlers of the main window's status bar: the notice shown when
// the pointer passes over it, the place of the progress bar, and the empty
// panel that frees the pointer.
//
//   status_bar_notice          the fixed notice text
//   StatuszeileMouseMove       pointer over the status bar or the symbol panel
//   statusanzeigeResize        the progress bar follows the status bar's width
//   LeerpanelMouseMove         pointer over the empty panel
//   install_status_bar         connects them to a window's controls

class QWidget;

namespace zk {

inline constexpr const char* status_bar_notice = "Zelkora – Zeichnen und Konstruieren im Maßstab";

void StatuszeileMouseMove();
void statusanzeigeResize();
void LeerpanelMouseMove();

// The handlers above act on this window's "statusanzeige",
// "Fortschrittsanzeige2", "Detailpanel" and "Leerpanel".
void install_status_bar(QWidget* main_window);
void uninstall_status_bar();

}  // namespace zk
