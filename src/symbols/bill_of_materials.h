#pragma once
// Symbol metadata and the bill of materials: descriptive data per symbol in
// an INI file of its own, the symbols placed in the drawing counted by their
// groups, the list as an HTML table.
//
//   SymbolInfo, symbol_base_name, read_symbol_info, write_symbol_info
//   BomRow, stuecklistefuellen        the rows of the list from the drawing
//   format_amount, parse_amount       numbers with "," (also read with ".")
//   html_escape, bill_of_materials_html, export_bill_of_materials
//   TStueckliste                      the window "Stückliste"
//   TSymbolinfo                       the dialog "Symbolinformationen"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QMainWindow>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStatusBar;
class QTableWidget;

namespace zk {

struct SymbolInfo {
    std::string name, description, material, weight, price;  // "N", "B", "M", "G", "P"
    int weight_unit = 1;                                      // "E": 0 g, 1 kg, 2 t
    int currency = 0;                                         // "$": 0 €, 1 $, 2 £, 3 SF
    bool operator==(const SymbolInfo&) const = default;
};

// The file name without folder and without its last four characters.
std::string symbol_base_name(const std::string& path);
// From symbol_info_folder + base + ".ini", section base; defaults when missing.
SymbolInfo read_symbol_info(const std::string& base);
bool write_symbol_info(const std::string& base, const SymbolInfo& info);

// A number of the metadata: "," or "." as decimal separator; none for text
// that is no number.
std::optional<double> parse_amount(const std::string& text);
// With "," as decimal separator and no trailing zeros ("7,5", "30").
std::string format_amount(double v);
std::string weight_unit_text(int code);
std::string currency_text(int code);

struct BomRow {
    int count = 0;
    std::string name;  // the group name
    std::string description[3];  // "N", "B", "M"
    std::string weight, price;   // totals with unit and currency
};
// The placed symbols (groups named after a symbol file), or with
// `all_named_groups` every named group, counted per name; the trailing empty
// row of the window's grid is not part of the result.
std::vector<BomRow> stuecklistefuellen(bool all_named_groups);

// Cell texts escaped for HTML: & < > " '.
std::string html_escape(const std::string& text);
// The HTML page of the list (lines ended by CR LF, UTF-8 inside the program).
std::string bill_of_materials_html(const std::vector<BomRow>& rows, bool all_named_groups, bool details,
                                   const std::string& drawing_name);
// Writes the page in Windows-1252 to path; false with a German message when
// the extension is not ".htm" or the file cannot be written.
bool export_bill_of_materials(const std::string& path, const std::vector<BomRow>& rows, bool all_named_groups,
                              bool details, const std::string& drawing_name, std::string& message);

class TStueckliste : public QMainWindow {
public:
    explicit TStueckliste(QWidget* parent = nullptr);

    QTableWidget* StringGrid1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;  // "Nur Symboldateien"
    QRadioButton* RadioButton2 = nullptr;  // "Alle benannten Gruppen"
    QCheckBox* checkbox1 = nullptr;        // "Zusatzinformationen anzeigen"

    void refill();
    void Speichern1Click();
    void FormResize();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<BomRow> rows_;
};

class TSymbolinfo : public QDialog {
public:
    explicit TSymbolinfo(QWidget* parent = nullptr);
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    // Shows the metadata of `path`.
    void show_for(const std::string& path);
    void Button1Click();

private:
    std::string base_;
};

}  // namespace zk
