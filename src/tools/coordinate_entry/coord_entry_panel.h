#pragma once
// The coordinate-entry panel `Koordinateneingabe` of the main window: three
// groups (first, second, third point) with an x and a y field, a relative
// and a polar box each, OK and Cancel. It is laid out for the tool state and
// click phase from the coordinate-entry table (coordinate_replay.h), shows
// the point a click would give while the pointer moves, and hands typed
// points to the running tool (coordinate_entry.h). F2 ("Tastatureingabe
// an/aus") shows and hides it.
//
//   CoordEntryPanel, coord_entry_panel       its controls
//   coord_entry_panel_shown
//   layout_coord_entry_panel                 groups, captions, labels, enabling for state and phase
//   disable_coord_entry_field, enable_coord_entry_field
//   fill_coord_entry_fields                  the current point into the fields of the phase
//   coord_entry_takes_point, hold_point_in_coord_entry   a clicked point waits in the panel
//   toggle_coord_entry_panel                 F2
//   coord_entry_ok, coord_entry_cancel       OK and Cancel
//   install_coordinate_entry                 the panel on the window, its hooks and rows

#include <array>

#include <QPointer>

class QCheckBox;
class QDockWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zk {

class TFenster;

struct CoordEntryPanel {
    QPointer<QDockWidget> panel;  // "Koordinateneingabe"
    // Index 0..2: GroupBox1..3, x1eingabe.., y1eingabe.., Label17/19/21,
    // Label18/20/22, CheckBox1/4/6 (relative), CheckBox3/5/7 (polar),
    // Label3/4/23 (mouse only).
    std::array<QPointer<QGroupBox>, 3> groups;
    std::array<QPointer<QLineEdit>, 3> x, y;
    std::array<QPointer<QLabel>, 3> x_label, y_label, mouse_only;
    std::array<QPointer<QCheckBox>, 3> relative, polar;
    QPointer<QPushButton> ok;      // Button2
    QPointer<QPushButton> cancel;  // BitBtn2
    // The tool state and phase of the last layout.
    uint16_t laid_out_tool = 0;
    int laid_out_phase = -1;
};
extern CoordEntryPanel coord_entry_panel;

bool coord_entry_panel_shown();

void layout_coord_entry_panel();
void disable_coord_entry_field(QLineEdit* edit);
void enable_coord_entry_field(QLineEdit* edit);

void fill_coord_entry_fields();

// A family's click while the panel is shown: when the panel takes the point
// of this phase (its group offers it, no typed point is being replayed), the
// family leaves the click to the panel (typed_entry_pending, last_point
// moved) and calls hold_point_in_coord_entry, and OK replays it later.
bool coord_entry_takes_point(int phase);
void hold_point_in_coord_entry(int phase);

void toggle_coord_entry_panel();
void coord_entry_ok();
void coord_entry_cancel();

void install_coordinate_entry(TFenster& window);
void uninstall_coordinate_entry();

}  // namespace zk
