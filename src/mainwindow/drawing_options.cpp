/*
 * Runs two modal dialogs, one for sheet size, scale and unit, the other for pen widths and
 * colours. A menu command has the dialog created by name and runs exec(); the show event then
 * calls FormShow, which loads the program state into working members and lets the binding fill the
 * controls. Clicks and field exits change mainly those working members. OKClick checks the fields,
 * has the binding copy them back, writes the result to the state and the ini file and refreshes
 * the lists that depend on it. The sheet is held in whole millimetres throughout, and the chosen
 * unit's factor is applied just for display and input.
 */
#include "mainwindow/drawing_options.h"

#include <cmath>
#include <tuple>
#include <vector>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "mainwindow/colour_swatch.h"
#include "mainwindow/dialog_buttons.h"
#include "mainwindow/fenster.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "mainwindow/layer_tables.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/parameter_fields.h"
#include "mainwindow/property_bars.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "mainwindow/view_commands.h"
#include "model/edits/edit_scope.h"
#include "model/edits/transform_edits.h"
#include "model/geometry/drawing_range.h"
#include "model/selection/selection.h"
#include "model/settings/list_helpers.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/diagnostics.h"
#include "platform/message.h"

namespace zk {

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// One foot is 304.8 mm, one yard 914.4 mm; "Miles" are nautical miles.
const std::array<UnitRow, 8> units = {{
    {"mm", 1, 1.0, "mm"},
    {"cm", 2, 0.1, "cm"},
    {"m", 3, 0.001, "m"},
    {"km", 4, 0.000001, "km"},
    {"Inch", 5, 0.03937, "in"},
    {"Yard", 7, 0.001094, "yd"},
    {"Feet", 6, 0.00328084, "ft"},
    {"Miles", 8, 0.0000005399568, "mls"},
}};

// A fixed paper size in millimetres. The name becomes the button's object name, which is also the
// key the binding gets.
struct FormatRow {
    const char* name;
    const char* caption;
    int32_t width, height;
};
// A row's index is its format item. FormShow relies on the two A5 rows coming first, and the grid
// on portrait and landscape alternating.
constexpr std::array<FormatRow, 12> formats = {{
    {"RadioButton19", "A5 Hochformat", 148, 210},
    {"RadioButton20", "A5 Querformat", 210, 148},
    {"RadioButton5", "A4 Hochformat", 210, 297},
    {"RadioButton6", "A4 Querformat", 297, 210},
    {"RadioButton7", "A3 Hochformat", 297, 420},
    {"RadioButton8", "A3 Querformat", 420, 297},
    {"RadioButton9", "A2 Hochformat", 420, 594},
    {"RadioButton10", "A2 Querformat", 594, 420},
    {"RadioButton11", "A1 Hochformat", 594, 841},
    {"RadioButton12", "A1 Querformat", 841, 594},
    {"RadioButton16", "A0 Hochformat", 841, 1189},
    {"RadioButton15", "A0 Querformat", 1189, 841},
}};
// These two items follow directly on the twelve rows above, so a new row means shifting both and
// enlarging format_buttons.
constexpr int printer_format = 12, free_format = 13;

// A scale 1:n with its button. A scale of 0 marks the row whose value comes from the field edit1.
struct ScaleRow {
    const char* name;
    const char* caption;
    double scale;
};
constexpr std::array<ScaleRow, 7> scales = {{
    {"RadioButton17", "Maßstab 1:1", 1},
    {"RadioButton18", "Maßstab 1:10", 10},
    {"RadioButton1", "Maßstab 1:20", 20},
    {"RadioButton2", "Maßstab 1:50", 50},
    {"RadioButton3", "Maßstab 1:100", 100},
    {"RadioButton21", "Maßstab 1:1000", 1000},
    {"RadioButton4", "beliebiger Maßstab", 0},
}};
// Index of the last row. Loops and lookups stop before it, so its 0 is not taken for a real scale.
constexpr int free_scale = 6;

// Millimetres for pens 1 to 8. Entry 0 is a filler, so that pen n reads entry n.
constexpr std::array<double, 9> din_widths = {0, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0};

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t round_even(double v) { return int32_t(std::nearbyint(v)); }

// The layers that draw in the drawing's scale (none of their own).
bool on_drawing_scale(uint8_t l) { return l >= 1 && l <= layer_count && state.layers.layer_scales[l] == 0; }

QRadioButton* make_radio(QWidget* parent, const char* name, const char* caption) {
    auto* r = new QRadioButton(q(caption), parent);
    r->setObjectName(name);
    return r;
}

// The parent owns the field. The limits are narrowed to float here, so they carry about seven
// significant digits.
TFSpinEdit* make_spin(QWidget* parent, const char* name, double min, double max, int precision, double step) {
    auto* f = new TFSpinEdit(parent);
    f->setObjectName(name);
    f->MinValue = float(min);
    f->MaxValue = float(max);
    f->Precision = uint8_t(precision);
    f->Increment = float(step);
    return f;
}

// Printer page size in millimetres, each side by its own resolution, less
// the 2 mm the sheet keeps inside the printable page; 0 by 0 without a printer.
std::pair<int32_t, int32_t> printer_page_mm() {
    // Asking for the printer may throw. The catch turns that into the same 0 by 0 as an unusable
    // page, so the dialog still opens.
    try {
        QPrinter& printer = program_printer();
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        // Falls back to the general resolution when the printer reports no logical one for this
        // side.
        const int rx = printer.logicalDpiX() > 0 ? printer.logicalDpiX() : printer.resolution();
        const int ry = printer.logicalDpiY() > 0 ? printer.logicalDpiY() : printer.resolution();
        if (rx <= 0 || ry <= 0 || page.isEmpty()) return {0, 0};
        // For example 4760 dots at 600 dpi are 201.5 mm, rounded to 202, which leaves a sheet 200
        // mm wide.
        return {round_even(page.width() / rx * 25.4) - 2, round_even(page.height() / ry * 25.4) - 2};
    } catch (...) {
        record_current_exception("printer_page_mm");
        return {0, 0};
    }
}

// Turns the stored unit code into the table index. The two differ: code 7 (Yard) is item 5 and
// code 6 (Feet) is item 6. An unknown code falls back to item 0, millimetres.
int unit_item_of(uint8_t code) {
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i].code == code) return int(i);
    return 0;
}

}  // namespace

const std::array<UnitRow, 8>& unit_of_measure_rows() { return units; }

// ---- drawing options

TProjektoptionen::TProjektoptionen(QWidget* parent) : QDialog(parent) {
    setObjectName("projektoptionen");
    setWindowTitle(q("Zeichnungsoptionen"));
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    column->addLayout(top);

    auto* sheet = new QGroupBox(q("Blattformat"), this);
    sheet->setObjectName("GroupBox1");
    auto* sl = new QGridLayout(sheet);
    for (size_t i = 0; i < formats.size(); ++i) {
        format_buttons[i] = make_radio(sheet, formats[i].name, formats[i].caption);
        sl->addWidget(format_buttons[i], int(i / 2), int(i % 2));
    }
    // Radio buttons with the same parent exclude each other, so these two must sit in the same box
    // as the fixed formats. Scale and unit have boxes of their own and stay independent.
    format_buttons[printer_format] = make_radio(sheet, "RadioButton13", "vom Drucker vorgegeben");
    format_buttons[free_format] = make_radio(sheet, "RadioButton14", "beliebiges Format");
    sl->addWidget(format_buttons[printer_format], 6, 0, 1, 2);
    sl->addWidget(format_buttons[free_format], 7, 0, 1, 2);
    // Provisional limits: show_unit replaces them with the limits for the chosen unit before the
    // fields are filled.
    edit2 = make_spin(sheet, "edit2", 0, 3000, 3, 1);
    edit3 = make_spin(sheet, "edit3", 0, 3000, 3, 1);
    Label7 = new QLabel(sheet);
    Label7->setObjectName("Label7");
    Label8 = new QLabel(sheet);
    Label8->setObjectName("Label8");
    sl->addWidget(new QLabel(q("Breite:"), sheet), 8, 0);
    auto* wrow = new QHBoxLayout;
    wrow->addWidget(edit2);
    wrow->addWidget(Label7);
    sl->addLayout(wrow, 8, 1);
    sl->addWidget(new QLabel(q("Höhe:"), sheet), 9, 0);
    auto* hrow = new QHBoxLayout;
    hrow->addWidget(edit3);
    hrow->addWidget(Label8);
    sl->addLayout(hrow, 9, 1);
    auto* printer_setup = new QPushButton(q("Drucker einrichten..."), sheet);
    printer_setup->setObjectName("Button5");
    sl->addWidget(printer_setup, 10, 0, 1, 2);
    top->addWidget(sheet);

    auto* right = new QVBoxLayout;
    top->addLayout(right);
    scale_group = new QGroupBox(q("Maßstab"), this);
    scale_group->setObjectName("GroupBox2");
    auto* scl = new QVBoxLayout(scale_group);
    for (size_t i = 0; i < scales.size(); ++i) {
        scale_buttons[i] = make_radio(scale_group, scales[i].name, scales[i].caption);
        scl->addWidget(scale_buttons[i]);
    }
    edit1 = make_spin(scale_group, "edit1", 0.00001, 10000000, 0, 1);
    auto* srow = new QHBoxLayout;
    srow->addWidget(new QLabel("1:", scale_group));
    srow->addWidget(edit1);
    scl->addLayout(srow);
    right->addWidget(scale_group);

    unit_group = new QGroupBox(q("Maßeinheiten in"), this);
    unit_group->setObjectName("RadioGroup1");
    auto* ul = new QGridLayout(unit_group);
    for (size_t i = 0; i < units.size(); ++i) {
        unit_buttons[i] = make_radio(unit_group, ("RadioGroup1_" + std::to_string(i)).c_str(), units[i].caption);
        ul->addWidget(unit_buttons[i], int(i % 4), int(i / 4));
    }
    right->addWidget(unit_group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const DialogButtons row = make_dialog_buttons(this, "Button1", "Button2", "Button3");
    Button1 = row.ok;
    Button2 = row.cancel;
    QPushButton* help = row.help;
    for (QPushButton* b : {Button1, Button2, help}) buttons->addWidget(b);
    column->addLayout(buttons);

    // clicked comes from the user and not from setChecked, so ticking a button from code does not
    // run these handlers. FormShow therefore sets the enabled states itself.
    for (size_t i = 0; i < format_buttons.size(); ++i)
        connect(format_buttons[i], &QRadioButton::clicked, this, [this, i] { format_clicked(int(i)); });
    for (size_t i = 0; i < scale_buttons.size(); ++i)
        connect(scale_buttons[i], &QRadioButton::clicked, this, [this, i] { scale_clicked(int(i)); });
    for (size_t i = 0; i < unit_buttons.size(); ++i)
        connect(unit_buttons[i], &QRadioButton::clicked, this, [this, i] { unit_clicked(int(i)); });
    // The setup dialog may change paper or printer, so the page size is fetched again while the
    // printer's format is the chosen one.
    connect(printer_setup, &QPushButton::clicked, this, [this] {
        DruckerInstallation1Click(*Fenster);
        if (format_buttons[printer_format]->isChecked()) format_clicked(printer_format);
    });
    edit2->OnExit = [this] { size_field_left(edit2, sheet_width_); };
    edit3->OnExit = [this] { size_field_left(edit3, sheet_height_); };
    // Runs on each keystroke and on leaving the field. An empty field returns at once, so clearing
    // it before typing keeps the last scale. The replacement of 0 by 1 waits until the field is
    // left, so as not to disturb typing.
    const auto scale_typed = [this](bool leaving) {
        if (edit1->text().isEmpty()) return;
        check_spin_number(edit1, 0.0001, 1000000);
        scale_ = edit1->Value();
        if (leaving && scale_ == 0) {
            scale_ = 1;
            edit1->setText("1");
        }
    };
    edit1->OnExit = [scale_typed] { scale_typed(true); };
    // textEdited reports typing but not setText, so text set from code does not come back through
    // this handler.
    connect(edit1, &QLineEdit::textEdited, this, [scale_typed] { scale_typed(false); });
    connect(Button1, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { reject(); });
    connect(help, &QPushButton::clicked, this, [] { show_help_topic(526); });

    // The names are collected in array order, which makes the item numbers the binding delivers
    // usable as indices into formats, scales and units.
    std::vector<std::string> format_names, scale_names, unit_names;
    for (QRadioButton* b : format_buttons) format_names.push_back(b->objectName().toStdString());
    for (QRadioButton* b : scale_buttons) scale_names.push_back(b->objectName().toStdString());
    for (QRadioButton* b : unit_buttons) unit_names.push_back(b->objectName().toStdString());
    // The size fields are bound to the shown values in the chosen unit, not to the millimetre
    // members. FormShow and OKClick convert between the two.
    binding_.radio_group(format_names, format_item_)
        .radio_group(scale_names, scale_item_)
        .radio_group(unit_names, unit_item_)
        .spin_edit("edit1", scale_)
        .spin_edit("edit2", width_shown_)
        .spin_edit("edit3", height_shown_);
}

// Each showing reloads the state, so values left over from a cancelled round are dropped.
void TProjektoptionen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Millimetres to the chosen unit: a width of 210 is written as 21 in cm and as about 8.268 in
// inches.
void TProjektoptionen::show_sheet_size() {
    const double f = units[size_t(unit_item_)].factor;
    edit2->setValue(float(sheet_width_ * f));
    edit3->setValue(float(sheet_height_ * f));
}

// The way back from field to millimetres, for width or height depending on the target passed. The
// limits stand for 50 to 3000 mm: in inches 1.9685 to 118.11.
void TProjektoptionen::size_field_left(TFSpinEdit* field, int32_t& target) {
    const double f = units[size_t(unit_item_)].factor;
    check_spin_number(field, f * 50, f * 3000);
    // 8.27 inches divided by 0.03937 is 210.06, stored as 210. Sizes finer than a millimetre are
    // lost here.
    target = round_even(field->Value() / f);
}

// The order matters: sheet and unit are read first, the format is then found by comparing sizes,
// and the controls are filled once the items and the fields' ranges are settled.
void TProjektoptionen::FormShow() {
    const bool full = mode == 0;
    for (QGroupBox* g : {scale_group, unit_group}) {
        g->setEnabled(full);
        g->setVisible(full);
    }
    Button1->setFocus();
    sheet_width_ = state.sheet.sheet_width;
    sheet_height_ = state.sheet.sheet_height;
    scale_ = state.sheet.drawing_scale;
    unit_item_ = unit_item_of(state.sheet.display_unit);

    // Starts from the free row and moves to a fixed one on an exact match: 50 selects 1:50, while
    // 75 stays free and appears in edit1.
    scale_item_ = free_scale;
    for (int i = 0; i < free_scale; ++i)
        if (scales[size_t(i)].scale == scale_) scale_item_ = i;

    const auto [pw, ph] = printer_page_mm();
    printer_width_ = pw;
    printer_height_ = ph;
    int format = free_format;
    // The printer's page is tried before the fixed sizes, so a sheet matching both shows as the
    // printer's format. A width of 0 means no usable printer and rules this out.
    if (printer_width_ > 0 && sheet_width_ == printer_width_ && sheet_height_ == printer_height_) {
        format = printer_format;
    } else {
        for (size_t i = 0; i < formats.size() && format == free_format; ++i) {
            // The A5 sizes only count while the sheet border is shown.
            if (i < 2 && !state.display.sheet_border_shown) continue;
            if (formats[i].width == sheet_width_ && formats[i].height == sheet_height_) format = int(i);
        }
    }
    format_item_ = format;

    // The size fields' range depends on the unit: set before they are filled.
    show_unit(true);
    const double f = units[size_t(unit_item_)].factor;
    width_shown_ = sheet_width_ * f;
    height_shown_ = sheet_height_ * f;
    binding_.copy_in();
    // Each field accepts input just while its own "beliebig" button is chosen, as the click
    // handlers also arrange.
    edit1->setEnabled(scale_item_ == free_scale);
    const bool typed = format_item_ == free_format;
    edit2->setEnabled(typed);
    edit3->setEnabled(typed);
    if (typed) {
        // A stored size outside the fields' range is taken as the field shows it.
        size_field_left(edit2, sheet_width_);
        size_field_left(edit3, sheet_height_);
    }
}

// Without a usable page the sheet keeps its previous size, so choosing the printer's format cannot
// set it to zero.
void TProjektoptionen::take_printer_page() {
    const auto [pw, ph] = printer_page_mm();
    printer_width_ = pw;
    printer_height_ = ph;
    if (pw > 0 && ph > 0) {
        sheet_width_ = pw;
        sheet_height_ = ph;
    }
}

// Fixed and printer formats set the millimetres and then the fields. The free format works the
// other way round and takes the size from what the fields show.
void TProjektoptionen::format_clicked(int index) {
    const bool typed = index == free_format;
    edit2->setEnabled(typed);
    edit3->setEnabled(typed);
    if (index < int(formats.size())) {
        sheet_width_ = formats[size_t(index)].width;
        sheet_height_ = formats[size_t(index)].height;
    } else if (index == printer_format) {
        take_printer_page();
    } else {
        size_field_left(edit2, sheet_width_);
        size_field_left(edit3, sheet_height_);
        // Returns before show_sheet_size, which would replace the user's typed number with one
        // recomputed from rounded millimetres.
        return;
    }
    show_sheet_size();
}

// Choosing the free scale leaves scale_ alone, so the user goes on from the scale that was last
// set.
void TProjektoptionen::scale_clicked(int index) {
    const bool typed = index == free_scale;
    edit1->setEnabled(typed);
    if (typed) return;
    scale_ = scales[size_t(index)].scale;
    edit1->setValue(float(scale_));
}

// The sheet itself stays unchanged: 210 mm goes from 21 in cm to 0.21 in m. The limits are
// switched before the values, so that the new numbers meet the new range.
void TProjektoptionen::unit_clicked(int item) {
    unit_item_ = std::clamp(item, 0, int(units.size()) - 1);
    show_unit(false);
    show_sheet_size();
}

// Limits in whole units: for cm 5 to 300 when the dialog opens and 5 to 250 after a unit click;
// for m the lower limit 0.05 rounds to 0. size_field_left applies its own unrounded limits.
void TProjektoptionen::show_unit(bool from_show) {
    const UnitRow& u = units[size_t(unit_item_)];
    Label7->setText(q(u.caption));
    Label8->setText(q(u.caption));
    for (TFSpinEdit* f : {edit2, edit3}) {
        f->MinValue = float(round_even(u.factor * 50));
        f->MaxValue = float(round_even(u.factor * (from_show ? 3000 : 2500)));
    }
}

// Works in stages: check the fields, settle size and scale, refuse a scale that does not fit, and
// only then write to the state. The early returns lie before that writing and leave the dialog
// open with the user's input.
void TProjektoptionen::OKClick() {
    // Fields typed into and confirmed with Enter are taken as if left.
    if (format_buttons[free_format]->isChecked()) {
        size_field_left(edit2, sheet_width_);
        size_field_left(edit3, sheet_height_);
    }
    // In the sheet-only mode the scale field is hidden, so its content is not checked.
    if (scale_buttons[free_scale]->isChecked() && mode == 0) check_spin_number(edit1, 0.0001, 1000000);
    if (!binding_.copy_out()) return;
    // The item indexes the unit table below, so it is forced into range in case no button was
    // marked.
    unit_item_ = std::clamp(unit_item_, 0, int(units.size()) - 1);
    // A chosen format is taken from its row, never from the rounded field;
    // the printer's page was taken when its button was chosen.
    if (format_item_ >= 0 && format_item_ < int(formats.size())) {
        sheet_width_ = formats[size_t(format_item_)].width;
        sheet_height_ = formats[size_t(format_item_)].height;
    } else if (format_item_ == free_format) {
        const double f = units[size_t(unit_item_)].factor;
        sheet_width_ = round_even(width_shown_ / f);
        sheet_height_ = round_even(height_shown_ / f);
    }
    // A fixed scale comes from its row. For the free one, 0 is replaced by 1, since 1:0 is no
    // scale.
    if (scale_item_ >= 0 && scale_item_ < free_scale)
        scale_ = scales[size_t(scale_item_)].scale;
    else if (scale_ == 0)
        scale_ = 1;
    // Kept before the state is overwritten: the range check and both rescaling calls need the old
    // scale beside the new one.
    const double old_scale = state.sheet.drawing_scale;
    // The sheet stays centred in the drawing space.
    const int32_t origin_x = round_even(state.view.drawing_space_width / 2.0 - sheet_width_ / 2.0);
    // With a drawing space 10000 high and a sheet of 297 the origin is 4851.5, rounded to the even
    // 4852.
    const int32_t origin_y = round_even(state.view.drawing_space_height / 2.0 - sheet_height_ / 2.0);
    // Objects keep their real size on a new scale: one that would carry them
    // beyond the drawing's range is not taken, and the dialog stays open.
    if (mode == 0 && scale_ != old_scale && scale_ > 0 &&
        !rescale_stays_inside_drawing_range(on_drawing_scale, old_scale, scale_, origin_x, origin_y)) {
        if (Fenster) Fenster->Figurzeichnen();
        show_message(msg_beyond_drawing_range, MessageKind::Warning);
        return;
    }
    const UnitRow& u = units[size_t(unit_item_)];
    // In sheet-only mode the old scale is carried on, which also keeps rescale false further down.
    const double new_scale = mode == 0 ? scale_ : old_scale;
    const SheetPart& sheet = state.sheet;
    // If nothing differs, no edit scope is opened and OK adds no undo step. The origin is compared
    // too, because it depends on the drawing space as well as on the sheet.
    const bool changes = sheet_width_ != sheet.sheet_width || sheet_height_ != sheet.sheet_height ||
                         origin_x != sheet.sheet_origin_x || origin_y != sheet.sheet_origin_y ||
                         (mode == 0 && (u.code != sheet.display_unit || u.factor != sheet.display_unit_factor ||
                                        u.name != sheet.display_unit_name || new_scale != old_scale));
    // Both scales must be positive, which excludes converting from or to a scale of 0.
    const bool rescale = new_scale != old_scale && new_scale > 0 && old_scale > 0;
    if (changes) {
        // The sheet, its unit and scale and the rescaled objects are one
        // undo step: undo brings back the scale with the objects' size.
        if (rescale)
            select_rescaled_layers(on_drawing_scale);
        else
            deselect_all_quiet();
        // The selection is made before the scope opens, and rescale_selection works on it inside.
        // The scope closes with this block, so whatever belongs to the undo step must stay within
        // it.
        EditScope scope(EditKind::in_place, false, Tables::kept);
        state.sheet.sheet_width = sheet_width_;
        state.sheet.sheet_height = sheet_height_;
        if (mode == 0) {
            set_unit(u.code, u.name, u.factor);
            state.sheet.drawing_scale = new_scale;
        }
        state.sheet.sheet_origin_x = origin_x;
        state.sheet.sheet_origin_y = origin_y;
        if (rescale) rescale_selection(old_scale, new_scale);
    }
    // Clears the selection that served the rescaling, so the user is not left with whole layers
    // selected.
    deselect_all_quiet();
    // Filled from the state rather than from the working members: in sheet-only mode unit and
    // scale are thus written as they stand. This happens even when nothing was changed.
    TProjektopt options;
    // The ini record holds 16 bits. Clamping turns 40000 into 32767, where a bare cast would give
    // a negative size.
    options.sheet_width = int16_t(std::clamp(state.sheet.sheet_width, 0, 32767));
    options.sheet_height = int16_t(std::clamp(state.sheet.sheet_height, 0, 32767));
    options.unit_index = state.sheet.display_unit;
    options.unit_name = state.sheet.display_unit_name;
    options.unit_factor = state.sheet.display_unit_factor;
    options.scale = state.sheet.drawing_scale;
    write_ini_project_options(options);
    if (rescale) {
        const uint8_t layer = state.layers.current_layer;
        // The layer number is checked before it is used as an index. A current layer with a scale
        // of its own is not affected by the drawing's scale, so the construction sizes are left
        // alone there.
        if (layer <= layer_count && state.layers.layer_scales[layer] == 0) keep_construction_sizes(old_scale, new_scale);
    }
    refresh_layer_lists();
    Vollbild();
    // accept() hides the dialog and ends exec(), but the lines after it still run before control
    // returns to the menu command.
    accept();
    // The construction panels show their values in the new unit.
    initabstandpanel();
    initabstandpanel2();
    initfasenpanel();
    initabrundenpanel();
}

// ---- pens

TStifte::TStifte(QWidget* parent) : QDialog(parent) {
    setObjectName("stifte");
    setWindowTitle(q("Stiftbreiten"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    for (int n = 1; n <= 24; ++n) {
        const int col = (n - 1) / 8 * 4, row = (n - 1) % 8;
        grid->addWidget(new QLabel(q("Stift %1:").arg(n).toUtf8().constData(), this), row, col);
        widths[size_t(n)] = make_spin(this, ("edit" + std::to_string(n)).c_str(), 0, 2, 2, 0.5);
        TFSpinEdit* f = widths[size_t(n)];
        // Passing through a field leaves its exact width as it was shown.
        f->OnExit = [this, f, n] {
            if (f->text() != shown_widths_[size_t(n)]) check_spin_number(f, 0, 2);
        };
        grid->addWidget(f, row, col + 1);
        grid->addWidget(new QLabel("mm", this), row, col + 2);
        colours[size_t(n)] = new TColourSwatch(("Shape" + std::to_string(n)).c_str(), this, QSize(15, 15));
        grid->addWidget(colours[size_t(n)], row, col + 3);
    }
    CheckBox1 = new QCheckBox(q("Normstifte"), this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setToolTip(q("Setzt die Breite von Stift 1 bis 8 auf Werte nach DIN"));
    column->addWidget(CheckBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const DialogButtons row = make_dialog_buttons(this, "Button1", "Button2", "Button3");
    QPushButton* ok = row.ok;
    QPushButton* cancel = row.cancel;
    QPushButton* help = row.help;
    for (QPushButton* b : {ok, cancel, help}) buttons->addWidget(b);
    column->addLayout(buttons);
    for (size_t n = 1; n <= 24; ++n) {
        const std::string i = std::to_string(n);
        // The swatches are bound straight to the drawing's pen colours, whereas widths pass
        // through width_mm_ because their unit differs and untouched ones must be skipped.
        binding_.number(("edit" + i).c_str(), width_mm_[n]).colour(("Shape" + i).c_str(), state.sheet.pen_colours[n]);
    }
    // Bound to the setting itself, which CheckBox1Click also changes at once. That is why FormShow
    // saves the old value for Abbrechen.
    binding_.check("CheckBox1", settings.din_pens);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(ok, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Abbrechen takes back the standard-pen switch too.
        settings.din_pens = din_on_show_;
        reject();
    });
    connect(help, &QPushButton::clicked, this, [] { show_help_topic(530); });
}

void TStifte::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TStifte::FormShow() {
    clr();
    din_on_show_ = settings.din_pens;
    // A stored width of 2500 becomes 0.25 mm.
    for (size_t n = 1; n <= 24; ++n) width_mm_[n] = double(state.sheet.pen_widths[n]) / 10000.0;
    binding_.copy_in();
    // Read back after copy_in, since the fields may round. These texts are what OKClick compares
    // against to find the edited pens.
    for (size_t n = 1; n <= 24; ++n) shown_widths_[n] = widths[n]->text();
    for (int n = 1; n <= 8; ++n) widths[size_t(n)]->setEnabled(!settings.din_pens);
}

// Switching on puts the standard widths into fields 1 to 8 and locks them; switching off unlocks
// them and leaves those numbers in place. shown_widths_ is not updated, so a replaced text counts
// as edited and OK stores it.
void TStifte::CheckBox1Click() {
    const bool din = CheckBox1->isChecked();
    for (int n = 1; n <= 8; ++n) {
        if (din) widths[size_t(n)]->setText(to_qstring(float_to_text(din_widths[size_t(n)])));
        widths[size_t(n)]->setEnabled(!din);
    }
    settings.din_pens = din;
}

void TStifte::OKClick() {
    // Typed expressions are evaluated and every width kept inside 0..2 mm,
    // as leaving each field would.
    // Only the fields the user changed: the others keep the pen's width to
    // the ten-thousandth, however many places the field rounds to.
    std::array<bool, 25> edited{};
    for (size_t n = 1; n <= 24; ++n) {
        // Compared before check_spin_number, which may rewrite the text.
        edited[n] = widths[n]->text() != shown_widths_[n];
        if (edited[n]) check_spin_number(widths[n], 0, 2);
    }
    if (!binding_.copy_out()) return;
    const auto widths_before = state.sheet.pen_widths;
    // An untouched pen of 3333 that shows as 0.33 stays 3333 instead of becoming 3300. llround
    // also catches products that land just below a whole number, which a cast would cut down by
    // one.
    for (size_t n = 1; n <= 24; ++n)
        if (edited[n]) state.sheet.pen_widths[n] = int64_t(std::llround(width_mm_[n] * 10000));
    // Compares the widths themselves and not the edited flags, so a field changed to a different
    // text of equal value does not mark the drawing as changed.
    if (state.sheet.pen_widths != widths_before) {
        // The widths are saved in the drawing: a changed one is a change of it.
        EditScope changed(EditKind::no_step, false);
    }
    write_ini_pen_table(state.sheet.pen_widths, state.sheet.pen_colours, 24, settings.din_pens);
    // Every pen list shows the new widths.
    refresh_pen_lists();
    accept();
    if (Fenster) Fenster->Figurzeichnen();
}

// ---- the menu commands

void Projektoptionen1Click(TFenster&) {
    // If the dialog cannot be created the command does nothing. The cast yields null when the
    // current dialog is of another type.
    if (!create_dialog_by_name("projektoptionen")) return;
    auto* d = qobject_cast<TProjektoptionen*>(current_dialog());
    // OK changes the sheet, its unit and scale in an undo step of its own.
    if (d) d->exec();
}

void Zeichenstifte1Click(TFenster&) {
    if (!create_dialog_by_name("stifte")) return;
    if (auto* d = qobject_cast<QDialog*>(current_dialog())) d->exec();
}

namespace {

const std::array option_rows = {
    MenuCommand{"Optionen1", "Projektoptionen1", "&Zeichnungsoptionen...", "", &Projektoptionen1Click, 526, true},
    MenuCommand{"Optionen1", "Zeichenstifte1", "&Stifte...", "", &Zeichenstifte1Click, 530},
};

}  // namespace

// The names registered here must match the ones the two menu commands ask for; the factories are
// registered before the menu rows that lead to them.
void install_drawing_options(TFenster& window) {
    register_dialog_factory("projektoptionen", [](QWidget* parent) { return new TProjektoptionen(parent); });
    register_dialog_factory("stifte", [](QWidget* parent) { return new TStifte(parent); });
    add_menu_commands(window, option_rows);
}

}  // namespace zk
