/*
 * Counts the symbols placed in the drawing, joins each to its descriptive data from a per-symbol
 * INI file, and shows the result as a grid or saves it as an HTML page. stuecklistefuellen walks
 * the object store and fills the rows, asking read_symbol_info for texts and unit amounts and
 * multiplying these by the count. TStueckliste keeps the last result in rows_, so a save writes
 * what the grid was last filled with instead of counting again. TSymbolinfo edits the same INI
 * data through write_symbol_info, and its changes reach the list at the next refill. Text stays
 * UTF-8 inside the program and is converted to Windows-1252 only when the page is written.
 */
#include "symbols/bill_of_materials.h"

#include <cmath>
#include <cstdio>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "files/drawing_writer.h"
#include "mainwindow/fenster.h"
#include "mainwindow/help.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/message.h"

namespace zk {

namespace {

// Changes ASCII letters only; the bytes of umlauts and other multi-byte characters pass through as
// they are.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// The extension may stand anywhere in the name, not just at its end, and in either case:
// "Tisch.zks" and "TISCH.ZKS" both count as symbols.
bool names_symbol_file(const std::string& name) {
    const std::string u = upper(name);
    return u.find(".ZKS") != std::string::npos || u.find(".DET") != std::string::npos;
}

// Metadata files are found without regard to case, as on the system they come from.
std::string info_path(const std::string& base) {
    const QString wanted = to_qstring(base + ".ini");
    const QDir dir(to_qstring(state.settings.symbol_info_folder));
    // The directory is scanned only if the exact spelling is not there, so an exact match wins
    // over one that differs in case.
    if (!dir.exists(wanted))
        for (const QString& n : dir.entryList(QDir::Files))
            if (n.compare(wanted, Qt::CaseInsensitive) == 0) return from_qstring(dir.filePath(n));
    // With no match this is the path under which a new file gets created. The folder setting is
    // joined by plain concatenation, so it has to end with a separator.
    return state.settings.symbol_info_folder + base + ".ini";
}

// "G" × count with its unit, or empty when "G" is empty or no number.
std::string total(const std::string& amount, int count, const std::string& unit) {
    // With amount "7,5", count 3 and unit "kg" the result is "22,5kg": no blank is put between
    // number and unit.
    const std::optional<double> v = parse_amount(amount);
    if (!v) return {};
    return format_amount(*v * count) + unit;
}

// Texts are the same for each placement of a symbol, so all_seven is set only for a new row. The
// totals depend on row.count, which must therefore be up to date before the call.
void fill_details(BomRow& row, bool all_seven) {
    const SymbolInfo info = read_symbol_info(symbol_base_name(row.name));
    if (all_seven) {
        row.description[0] = info.name;
        row.description[1] = info.description;
        row.description[2] = info.material;
    }
    row.weight = total(info.weight, row.count, weight_unit_text(info.weight_unit));
    row.price = total(info.price, row.count, currency_text(info.currency));
}

}  // namespace

// Cuts by length, not by looking for a dot: "C:\sym\Tisch.zks" gives "Tisch". A file name of fewer
// than four characters gives an empty string, which the functions below take as "no symbol". Both
// kinds of slash end the folder part.
std::string symbol_base_name(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
}

// The base serves twice, as file name and as section name. The defaults for "E" and "$" equal the
// initial values in SymbolInfo, so a missing file and an empty base give the same result; keep
// both places in step.
SymbolInfo read_symbol_info(const std::string& base) {
    SymbolInfo s;
    if (base.empty()) return s;
    const IniFile ini(info_path(base));
    s.name = ini.read_string(base, "N", "");
    s.description = ini.read_string(base, "B", "");
    s.material = ini.read_string(base, "M", "");
    s.weight = ini.read_string(base, "G", "");
    s.price = ini.read_string(base, "P", "");
    s.weight_unit = int(ini.read_integer(base, "E", 1));
    s.currency = int(ini.read_integer(base, "$", 0));
    return s;
}

bool write_symbol_info(const std::string& base, const SymbolInfo& s) {
    if (base.empty()) return false;
    // The folder is created first, since the INI file may be the first one in it.
    QDir().mkpath(to_qstring(state.settings.symbol_info_folder));
    IniFile ini(info_path(base));
    ini.write_string(base, "N", s.name);
    ini.write_string(base, "B", s.description);
    ini.write_string(base, "M", s.material);
    ini.write_string(base, "G", s.weight);
    ini.write_string(base, "P", s.price);
    ini.write_integer(base, "E", s.weight_unit);
    ini.write_integer(base, "$", s.currency);
    // The result of update_file decides whether the caller reports success, so it has to stay the
    // last step after all the values are set.
    return ini.update_file();
}

// Blanks are dropped wherever they stand, so "1 250,5" reads as 1250.5. Both separators become a
// point, hence "1.250,5" turns into "1.250.5" and is refused.
std::optional<double> parse_amount(const std::string& text) {
    std::string t;
    for (char c : text)
        if (c != ' ') t.push_back(c == ',' ? '.' : c);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The whole text must have been used up, which rejects "12kg"; the second test rejects "inf"
    // and "nan", which strtod accepts.
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Rounds to six decimals, then strips from the right: 7.5 goes "7.500000", "7.5", "7,5". The point
// stops the stripping, so 30 goes "30.000000", "30.", "30" and keeps its own zero.
std::string format_amount(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    for (char& c : s)
        if (c == '.') c = ',';
    // A tiny negative value such as -0.0000001 prints as "-0.000000" and would otherwise be left
    // as "-0".
    return s == "-0" ? "0" : s;
}

// The codes are also the positions of the entries in ComboBox1 of TSymbolinfo, so a new unit must
// be added at the same place in both. An unknown code gives no text, and the total then appears as
// a bare number.
std::string weight_unit_text(int code) {
    switch (code) {
        case 0: return "g";
        case 1: return "kg";
        case 2: return "t";
        default: return {};
    }
}

// Tied in the same way to the order of the entries in ComboBox2.
std::string currency_text(int code) {
    switch (code) {
        case 0: return "€";
        case 1: return "$";
        case 2: return "£";
        case 3: return "SF";
        default: return {};
    }
}

// One row per distinct name, compared with regard to case. Objects are visited from the highest
// number down to 1, so the rows appear in the order in which their names are first met from the
// end of the store.
std::vector<BomRow> stuecklistefuellen(bool all_named_groups) {
    std::vector<BomRow> rows;
    for (int32_t p = store.object_count; p >= 1; --p) {
        if (get_object_kind(p) != kind_group_start || !is_object_live(p)) continue;
        std::string n = get_group_name(p);
        if (n.empty()) continue;
        const bool symbol = names_symbol_file(n);
        if (!symbol && !all_named_groups) continue;
        if (!symbol) {
            // A leading piece count ("2 Stuhl") is dropped.
            const size_t blank = n.find(' ');
            if (blank != std::string::npos && blank > 0) {
                const std::string head = n.substr(0, blank);
                // Signs and digits only, with at least one digit: "2" qualifies, "-" alone and
                // "2x" do not.
                const bool whole = head.find_first_not_of("+-0123456789") == std::string::npos &&
                                   head.find_first_of("0123456789") != std::string::npos;
                // "2 Stuhl" becomes "Stuhl" and shares a row with a group named plain "Stuhl"; the
                // group still adds one to the count, not two. A count of zero is no count, so "0
                // Stuhl" keeps its full name.
                if (whole && std::strtol(head.c_str(), nullptr, 10) != 0) n = n.substr(blank + 1);
            }
        }
        // Points into rows and is valid only until the next emplace_back, which may move the
        // elements; the match branch is done with it before that.
        BomRow* match = nullptr;
        for (BomRow& r : rows)
            if (r.name == n) match = &r;
        if (match) {
            ++match->count;
            // Weight and price are worked out anew from the unit amounts with the raised count,
            // rather than added to the formatted text.
            if (symbol) fill_details(*match, false);
            continue;
        }
        BomRow& r = rows.emplace_back();
        r.name = n;
        r.count = 1;
        if (symbol) fill_details(r, true);
    }
    return rows;
}

// Works byte by byte, which is sound for UTF-8 because the five characters are ASCII and never
// occur inside a multi-byte sequence. Each input byte is looked at once, so the "&" of an inserted
// entity is not escaped again.
std::string html_escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// Builds the page in memory without touching any file. An empty list still gives a valid table
// with its heading row.
std::string bill_of_materials_html(const std::vector<BomRow>& rows, bool all_named_groups, bool details,
                                   const std::string& drawing_name) {
    const std::string nl = "\r\n";
    std::string h;
    h += "<html>" + nl + "<head>" + nl;
    h += "<title>Stückliste " + html_escape(drawing_name) + "</title>" + nl;
    // Browsers read this label as Windows-1252, the encoding export_bill_of_materials writes, so
    // "€" comes out right.
    h += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">" + nl;
    h += "</head>" + nl + "<body bgcolor=\"#FFFFFF\" text=\"#000000\">" + nl;
    h += "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"5\">" + nl;
    // Headings and data go through the same function, so leaving out the five detail columns
    // affects both alike and the columns stay aligned.
    auto row = [&](const std::array<std::string, 7>& cells) {
        h += "  <tr>" + nl;
        for (size_t c = 0; c < 7; ++c) {
            if (c >= 2 && !details) break;
            // The "&nbsp;" is added after the escaping, so it stays an entity; it keeps an empty
            // cell from being without content.
            h += "    <td>" + html_escape(cells[c]) + "&nbsp;</td>" + nl;
        }
        h += "  </tr>" + nl;
    };
    row({"Anzahl", all_named_groups ? "Gruppenname" : "Dateiname", "Bezeichnung", "Beschreibung", "Material",
         "Gewicht", "Preis"});
    for (const BomRow& r : rows)
        row({std::to_string(r.count), r.name, r.description[0], r.description[1], r.description[2], r.weight,
             r.price});
    h += "</table>" + nl + "</body>" + nl + "</html>" + nl;
    return h;
}

bool export_bill_of_materials(const std::string& path, const std::vector<BomRow>& rows, bool all_named_groups,
                              bool details, const std::string& drawing_name, std::string& message) {
    // The comparison minds case, so "liste.HTM" is refused. The length test comes first because
    // substr would throw on a shorter path.
    if (path.size() < 4 || path.substr(path.size() - 4) != ".htm") {
        message = "Die Stückliste wird nur in eine Datei mit der Endung \".htm\" gespeichert.\r" + path;
        return false;
    }
    const std::string page = bill_of_materials_html(rows, all_named_groups, details, drawing_name);
    int error = 0;
    // The error code is filled by the write and passed on so that the message can name the cause.
    if (!write_file_atomically(path, utf8_to_cp1252(page), &error)) {
        message = with_write_cause("Die Stückliste kann nicht gespeichert werden.\r" + path, path, error);
        return false;
    }
    return true;
}

// ---- the window ----------------------------------------------------------------------

TStueckliste::TStueckliste(QWidget* parent) : QMainWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName("Stueckliste");
    setWindowTitle("Stückliste");
    resize(640, 320);
    QMenu* file = menuBar()->addMenu("&Datei");
    file->setObjectName("Datei1");
    QAction* save = file->addAction("&Speichern...", this, &TStueckliste::Speichern1Click);
    save->setObjectName("Speichern1");
    QAction* close_action = file->addAction("&Beenden", this, &QWidget::close);
    close_action->setObjectName("S1");
    QMenu* help = menuBar()->addMenu("&Hilfe");
    help->addAction("Zur &Stückliste...", [] { show_help_topic(540); })->setObjectName("Hilfethemen1");

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* options = new QHBoxLayout;
    RadioButton1 = new QRadioButton("Nur Symboldateien", central);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton("Alle benannten Gruppen", central);
    RadioButton2->setObjectName("RadioButton2");
    checkbox1 = new QCheckBox("Zusatzinformationen anzeigen", central);
    checkbox1->setObjectName("checkbox1");
    checkbox1->setChecked(true);
    options->addWidget(RadioButton1);
    options->addWidget(RadioButton2);
    options->addWidget(checkbox1);
    options->addStretch();
    layout->addLayout(options);
    StringGrid1 = new QTableWidget(1, 7, central);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    layout->addWidget(StringGrid1);
    setCentralWidget(central);
    StatusBar1 = statusBar();
    StatusBar1->setObjectName("StatusBar1");
    // The two radio buttons share a parent and exclude each other, so RadioButton1 toggles on a
    // change in either direction and one connection is enough. The connections are made after the
    // setChecked calls, so those do not trigger a refill during construction.
    connect(RadioButton1, &QRadioButton::toggled, this, [this] { refill(); });
    connect(checkbox1, &QCheckBox::toggled, this, [this] { FormResize(); });
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int r, int c) {
        // The table has no item for cells of the empty last row or for a position of -1; the
        // status bar is then cleared.
        const QTableWidgetItem* item = StringGrid1->item(r, c);
        StatusBar1->showMessage(item ? item->text() : QString());
    });
    // Fills rows_ and the grid for the first time; all the widgets used by refill must exist by
    // now.
    refill();
}

// Recounts the whole drawing and rebuilds the grid from it. rows_ and the grid are replaced
// together, so the saved page matches what is shown.
void TStueckliste::refill() {
    StatusBar1->showMessage("Stückliste erzeugen...");
    const bool all = RadioButton2->isChecked();
    rows_ = stuecklistefuellen(all);
    StringGrid1->clearContents();
    StringGrid1->setHorizontalHeaderLabels({"Anzahl", all ? "Gruppenname" : "Dateiname", "Bezeichnung",
                                            "Beschreibung", "Material", "Gewicht", "Preis"});
    StringGrid1->setRowCount(int(rows_.size()) + 1);  // always one empty row below
    for (size_t i = 0; i < rows_.size(); ++i) {
        const BomRow& r = rows_[i];
        const std::string cells[7] = {std::to_string(r.count), r.name, r.description[0], r.description[1],
                                      r.description[2], r.weight, r.price};
        // The table takes ownership of the items; clearContents deletes them at the next refill.
        for (int c = 0; c < 7; ++c) StringGrid1->setItem(int(i), c, new QTableWidgetItem(to_qstring(cells[c])));
    }
    StatusBar1->clearMessage();
    FormResize();
}

// Shares out the visible width by percentages, each set adding up to 100, and a share of 0 hides
// the column. At a width of 600 the first column gets 6 percent, 36 pixels, less one, so 35. The
// one pixel per column keeps the sum below the width despite rounding.
void TStueckliste::FormResize() {
    static constexpr int with[7] = {6, 15, 23, 23, 15, 9, 9};
    static constexpr int without[7] = {10, 90, 0, 0, 0, 0, 0};
    const int width = StringGrid1->viewport()->width();
    const int* percent = checkbox1->isChecked() ? with : without;
    for (int c = 0; c < 7; ++c) {
        StringGrid1->setColumnHidden(c, percent[c] == 0);
        if (percent[c] > 0) StringGrid1->setColumnWidth(c, int(std::lround(width / 100.0 * percent[c])) - 1);
    }
}

void TStueckliste::Speichern1Click() {
    const char* const filter = "HTML-Datei (*.htm)";
    const FileDialogChoice chosen = ask_file_choice(FileDialogKind::Save, "Stückliste Speichern", "", filter);
    const std::string path = confirmed_save_name(chosen, filter);
    // An empty path means there is nothing to save to, so the call ends without a message.
    if (path.empty()) return;
    // The drawing name is used only in the page title; without a main window it stays empty and
    // the folder is cut off below.
    const std::string drawing = Fenster ? Fenster->drawing_file_name : std::string();
    const size_t slash = drawing.find_last_of("/\\");
    std::string message;
    if (!export_bill_of_materials(path, rows_, RadioButton2->isChecked(), checkbox1->isChecked(),
                                  slash == std::string::npos ? drawing : drawing.substr(slash + 1), message))
        show_message(message);
}

void TStueckliste::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The event also comes when the window loses activation, hence the second test. Refilling on
    // activation picks up changes made to the drawing or to symbol data in the meantime.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) refill();
}

void TStueckliste::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The percentages refer to the viewport, so the columns are recomputed after the base class
    // has handled the new size.
    FormResize();
}

// ---- the metadata dialog ---------------------------------------------------------------

TSymbolinfo::TSymbolinfo(QWidget* parent) : QDialog(parent) {
    setObjectName("Symbolinfo");
    setWindowTitle("Symbolinformationen");
    auto* form = new QFormLayout(this);
    auto edit = [&](const char* name, const char* label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        form->addRow(label, e);
        return e;
    };
    Edit1 = edit("Edit1", "Bezeichnung:");
    Edit2 = edit("Edit2", "Beschreibung:");
    Edit3 = edit("Edit3", "Material:");
    Edit4 = new QLineEdit(this);
    Edit4->setObjectName("Edit4");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    // The index is stored as weight_unit, so the order must stay that of weight_unit_text.
    ComboBox1->addItems({"g", "kg", "t"});
    auto* weight = new QHBoxLayout;
    weight->addWidget(Edit4);
    weight->addWidget(ComboBox1);
    form->addRow("Gewicht:", weight);
    Edit5 = new QLineEdit(this);
    Edit5->setObjectName("Edit5");
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName("ComboBox2");
    // The index is stored as currency, in the order of currency_text.
    ComboBox2->addItems({"€", "$", "£", "SF"});
    auto* price = new QHBoxLayout;
    price->addWidget(Edit5);
    price->addWidget(ComboBox2);
    form->addRow("Preis:", price);
    Edit6 = new QLineEdit(this);
    Edit6->setObjectName("Edit6");
    Edit6->setReadOnly(true);
    form->addRow(Edit6);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("Button1");
    ok->setDefault(true);
    buttons->addButton("A&bbrechen", QDialogButtonBox::RejectRole)->setObjectName("Button2");
    QPushButton* help = buttons->addButton("&Hilfe", QDialogButtonBox::HelpRole);
    help->setObjectName("Button4");
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, &TSymbolinfo::Button1Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, [] { show_help_topic(10501); });
    // Ties the controls, by the object names set above, to the fields of info_ and to path_.
    // Renaming a control therefore means changing it here as well.
    binding_.text("Edit1", info_.name)
        .text("Edit2", info_.description)
        .text("Edit3", info_.material)
        .text("Edit4", info_.weight)
        .text("Edit5", info_.price)
        .combo_index("ComboBox1", info_.weight_unit)
        .combo_index("ComboBox2", info_.currency)
        .text("Edit6", path_);
}

void TSymbolinfo::show_for(const std::string& path) {
    path_ = path;
    base_ = symbol_base_name(path);
    // info_ has to be loaded before copy_in, which brings the values into the controls. A symbol
    // without metadata shows empty fields with "kg" and "€".
    info_ = read_symbol_info(base_);
    binding_.copy_in();
}

void TSymbolinfo::Button1Click() {
    // Must come first: until then info_ still holds the values read by show_for, not the edited
    // ones.
    binding_.copy_out();
    const SymbolInfo& s = info_;
    // An empty base is skipped without a message, as there is no file to write to; the dialog
    // closes in every case.
    if (!base_.empty() && !write_symbol_info(base_, s))
        show_message("Die Symbolinformationen können nicht gespeichert werden.\r" + base_);
    accept();
}

}  // namespace zk
