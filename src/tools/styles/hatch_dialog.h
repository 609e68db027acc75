#pragma once
// The hatch windows: "Schraffuren" edits, creates and deletes the patterns of
// "Schraffur.ini" and chooses the current hatch (the shared pattern
// hatch_patterns.hatch_pattern, which new hatched shapes take); "Neue
// Schraffur" asks for a name (the line-style window borrows it for renaming).
//
//   Tschraffur_name, schraffur_name     the name window
//   Tschraffur_dlg, schraffur_dlg       the hatch window
//   new_pattern_pending, new_pattern_name   a pattern created in the window and not yet confirmed
//   hatch_file_names                    the names the file lists, sorted as the lists show them
//   show_hatch_names_in_main_window     the main window's hatch box takes the names and the current one
//   register_hatch_windows              makes both start-up windows (and the shared pattern)
//   show_hatch_dialog                   "Sch&raffuren...": the hatch window, modal

#include <array>
#include <map>
#include <string>
#include <vector>

#include <QDialog>

#include "annotation/hatch_patterns.h"
#include "mainwindow/dialog_binding.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace zk {

class TFSpinEdit;

class Tschraffur_name : public QDialog {
public:
    explicit Tschraffur_name(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;  // "Name  für neue Schraffur:"
    QLineEdit* schraffurname_neu = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "&OK"
    QPushButton* BitBtn2 = nullptr;  // "Abbrechen"
    // The name in the field: set by the caller before the window is shown,
    // read back after "&OK".
    std::string name;

protected:
    void showEvent(QShowEvent* event) override;

private:
    DialogBinding binding_{this};
};
extern Tschraffur_name* schraffur_name;

extern uint8_t new_pattern_pending;
extern std::string new_pattern_name;

class Tschraffur_dlg : public QDialog {
public:
    explicit Tschraffur_dlg(QWidget* parent = nullptr);

    QComboBox* bezeichnung_combo = nullptr;
    QTabBar* TabControl1 = nullptr;  // "Muster 1".."Muster 6"
    QComboBox* richtung_combo = nullptr;
    std::array<QCheckBox*, 5> Linie{};
    std::array<TFSpinEdit*, 5> abstand{};
    std::array<QComboBox*, 5> Art{};
    std::array<QComboBox*, 5> Stiftdicke{};
    QCheckBox* CheckBox1 = nullptr;  // "Linienabstände maßstabsabhängig"
    QGroupBox* vorschau_group = nullptr;
    QLabel* vorschau_paintbox = nullptr;
    QCheckBox* Kombination = nullptr;  // "Muster kombiniert darstellen"
    QPushButton* erstellen_button = nullptr;  // "Schraffur erstellen"
    QPushButton* loeschen_button = nullptr;   // "Schraffur löschen..."
    QPushButton* BitBtn1 = nullptr;  // "&OK"
    QPushButton* BitBtn2 = nullptr;  // "A&bbrechen"
    QPushButton* BitBtn3 = nullptr;  // "&Hilfe"
    QPushButton* Button1 = nullptr;  // "als &Standard", hidden
    QPushButton* Button2 = nullptr;  // "Eigene Linien", hidden and disabled

    int shown_direction = 1;  // 1..6; 0 after a pattern change, read as 1
    int standard_pattern_index = 0;

    // The names of the file into the list, "Standard" selected and read.
    void load_hatch_names();
    void show_hatch_direction(int d, bool enabled);
    // The controls into direction d of the shared pattern; false (nothing
    // more stored) when the angle is no whole number.
    bool store_hatch_direction(int d);
    void draw_preview();

    void control_changed();
    void TabControl1Change(int tab);
    void bezeichnung_comboChange();
    void CheckBox1Click();
    void erstellen_buttonClick();
    void loeschen_buttonClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void Button1Click();
    // "A&bbrechen", Esc or the title bar: a pattern created in this visit may
    // be deleted (asked), the patterns written while switching come back.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill_item_lists();
    void select_name(const std::string& name);
    std::string selected_name() const;
    // Before a pattern of the file is written for the first time in a visit,
    // what it held: Cancel writes it back.
    void keep_original(const std::string& name);
    void save_current();
    bool filling_ = false;
    // The fields of the direction shown: in from the shared pattern when a
    // direction is shown, out when it is stored.
    struct DirectionFields {
        std::string angle;
        std::array<uint8_t, 5> active{};
        std::array<float, 5> spacing{};
        std::array<int, 5> style{}, pen{};
        uint8_t scaled = 0;  // "Linienabstände maßstabsabhängig"
    };
    DirectionFields fields_;
    DialogBinding direction_binding_{this};
    // "Muster kombiniert darstellen" <-> the preview's switch.
    DialogBinding preview_binding_{this};
    std::map<std::string, TMBSchraffur> originals_;
    std::string name_at_show_;
};
extern Tschraffur_dlg* schraffur_dlg;

std::vector<std::string> hatch_file_names(const std::string& path);
void show_hatch_names_in_main_window();
void register_hatch_windows();
// Modal; true when confirmed.
bool show_hatch_dialog();

}  // namespace zk
