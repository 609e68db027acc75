#pragma once
// The exchange formats on the started main window: the readers the open and
// merge commands reach by suffix (QRX, DVG, MBA), and the plan export of the
// "Datei" menu with the test command that shows it.
//
//   install_exchange_formats (declared in mainwindow/exchange_formats.h)
//   Pla1Click                          "Plan...": PLA or QRX by the chosen name and filter
//   Planspeicherneinschalten1Click     shows "Plan..." and keeps it shown at the next start
//   plan_export_file_name              the name "Plan..." writes, from the name the dialog gave

#include <string>

namespace zk {

class TFenster;

void Pla1Click(TFenster& window);
void Planspeicherneinschalten1Click(TFenster& window);

// ".PLA" and ".QRX" names stay; any other extension (or none) becomes that
// of the chosen filter: 1 ".PLA", 2 ".QRX".
std::string plan_export_file_name(const std::string& chosen, int filter_index = 1);

}  // namespace zk
