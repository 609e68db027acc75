/*
 * Builds the frame shared by the information dialogs: the buttons, lists copied from the main
 * window, and numeric fields with the parsing and clamping of their text. Values travel as text,
 * and a field counts as changed when its number differs from the number of its opening text, so a
 * form can keep unedited stored values exact. To write, a form first calls select_alone and then
 * write_common_properties, because the setters act on the selection. InfoOpening brackets the
 * modal show: construct it, call before_show, run the dialog, let it go out of scope.
 */
#include "selection/object_info/info_common.h"

#include <charconv>
#include <cmath>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>

#include "mainwindow/fenster.h"
#include "mainwindow/help.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/attribute_edits.h"
#include "model/geometry/user_coordinates.h"
#include "model/selection/selection.h"
#include "model/settings/list_helpers.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/qt_canvas.h"

namespace zk {

QString utf8(const char* text) { return QString::fromUtf8(text); }

// ---- the form frame

TInfoDialog::TInfoDialog(const char* object_name, const char* caption, int32_t topic, QWidget* parent)
    : QDialog(parent), help_topic(topic) {
    setObjectName(object_name);
    setWindowTitle(QString::fromUtf8(caption));
    body_ = new QGridLayout(this);
    BitBtn1 = new QPushButton(QString::fromUtf8("&OK"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QString::fromUtf8("A&bbrechen"), this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn3 = new QPushButton(QString::fromUtf8("&Hilfe"), this);
    BitBtn3->setObjectName("BitBtn3");
    // A false from confirm() leaves the dialog open with its fields as they are, so a form can
    // refuse bad input and let the user correct it.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (confirm()) accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { show_help_topic(help_topic); });
    // finished is emitted for accept and reject alike, so this one connection covers every button
    // that closes the dialog.
    connect(this, &QDialog::finished, this, [] {
        set_surface_moves_resting(true);
    });
}

void TInfoDialog::add_buttons(int row) {
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    // A column span of -1 stretches the row to the grid's right edge, whatever number of columns
    // the form uses.
    body_->addLayout(buttons, row, 0, 1, -1);
}

void TInfoDialog::fill_list(QComboBox* target, const char* source_name, int drop_last) {
    target->clear();
    if (Fenster)
        if (auto* source = Fenster->findChild<QComboBox*>(QString::fromUtf8(source_name))) {
            // A drop_last of count() or more simply leaves the target empty, as the loop then does
            // not run.
            for (int i = 0; i < source->count() - drop_last; ++i)
                target->addItem(source->itemIcon(i), source->itemText(i));
            target->setIconSize(source->iconSize());
        }
}

void TInfoDialog::fill_sub_layer_list(QComboBox* target, uint8_t sub_layer) {
    fill_list(target, "ComboBox8");
    if (target->count() == 0) {
        // No main window list: the sub-layers of the current layer by number.
        const size_t layer = state.layers.current_layer >= 1 && state.layers.current_layer <= layer_count ? state.layers.current_layer : 1;
        for (int i = 1; i <= sub_layer_count; ++i) {
            // Both indices are 1-based. A current_layer outside 1..layer_count was replaced by 1
            // above, which keeps this lookup inside the table.
            const std::string& name = state.layers.sub_layer_names[layer][size_t(i)];
            target->addItem(name.empty() ? QString::number(i) : to_qstring(name));
        }
    }
    target->setEnabled(target->count() > 1);
    // Sub-layer 3 sits at index 2. Zero or a number beyond the list selects nothing (-1), which
    // chosen_sub_layer later turns into its fallback.
    target->setCurrentIndex(sub_layer >= 1 && sub_layer <= target->count() ? sub_layer - 1 : -1);
}

QLabel* TInfoDialog::unit_label(QWidget* parent) { return new QLabel(to_qstring(state.sheet.display_unit_name), parent); }
QLabel* TInfoDialog::degree_label(QWidget* parent) { return new QLabel(QString::fromUtf8(info_text_degrees), parent); }

TFSpinEdit* make_info_field(QWidget* parent, const char* name, float increment, uint8_t precision) {
    auto* f = new TFSpinEdit(parent);
    f->setObjectName(name);
    f->Increment = increment;
    f->Precision = precision;
    // These are only the control's outer bounds; the range that fits a field is applied by
    // check_info_field.
    f->MinValue = -2e9f;
    f->MaxValue = 2e9f;
    return f;
}

TFSpinEdit* add_info_field(QGridLayout* grid, int row, int column, const char* name, const char* caption,
                           QLabel* unit, float increment, uint8_t precision) {
    // The grid must already be installed on its box, since the field's parent is taken from it.
    QWidget* box = grid->parentWidget();
    TFSpinEdit* f = make_info_field(box, name, increment, precision);
    add_field_row(grid, row, column, caption, f, unit);
    return f;
}

void add_field_row(QGridLayout* grid, int row, int column, const char* caption, QWidget* field, QLabel* unit) {
    grid->addWidget(new QLabel(utf8(caption), field->parentWidget()), row, column);
    grid->addWidget(field, row, column + 1);
    // A row entry takes three columns, so a second field in the same row starts at column + 3.
    if (unit) grid->addWidget(unit, row, column + 2);
}

void check_coordinate_field(TFSpinEdit* field) {
    const double s = user_length_factor();
    check_info_field(field, -5000 * s, 5000 * s);
}

double user_direction(double dx, double dy) {
    if (dx == 0 && dy == 0) return 0;
    double a = std::atan2(dy, dx) * 180.0 / 3.14159265358979323846;
    if (a < 0) a += 360;
    // atan2 can give a tiny negative angle such as -1e-15; adding 360 rounds to exactly 360, which
    // has to become 0 to stay below the upper end.
    if (a >= 360) a -= 360;
    return a;
}

// ---- numbers in fields

QString fixed_text(double v, int decimals) {
    if (!std::isfinite(v)) v = 0;
    // Large enough for the biggest double, which has 309 digits before the point, with sign and
    // ordinary decimals. A result that does not fit becomes "0".
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    std::string text = r.ec == std::errc{} ? std::string(buffer, r.ptr) : std::string("0");
    // A small negative value can round to nothing: -0.0004 with 3 decimals gives "-0.000", shown
    // as "0.000".
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    QString q = QString::fromStdString(text);
    // to_chars writes a point in every locale, so the user's separator is put in afterwards.
    q.replace('.', QLocale().decimalPoint());
    return q;
}

double text_value(const std::string& text, double fallback) {
    const double v = field_text_value(text);
    return std::isfinite(v) ? v : fallback;
}

double field_value(const TFSpinEdit* field, double fallback) {
    return field ? text_value(from_qstring(field->text()), fallback) : fallback;
}

double check_info_field(TFSpinEdit* field, double min, double max) {
    double v = field_value(field, 0);
    const double clamped = std::fmin(std::fmax(v, min), max);
    std::string t = from_qstring(field->text());
    // A text that does not convert as a plain number, or whose value had to be clamped, is
    // rewritten: 6000 against a limit of 5000 becomes 5000 with the field's decimals. Unreadable
    // text counts as 0 before clamping.
    double plain = 0;
    // A plain number within the range keeps its digits as typed.
    if (!(try_convert_text_to_float(t, plain) && plain == clamped)) field->setText(fixed_text(clamped, field->Precision));
    v = clamped;
    return v;
}

bool text_changed(const std::string& now_text, const std::string& opening_text) {
    double was = 0;
    if (!try_convert_text_to_float(opening_text, was)) return true;
    double now = 0;
    // Numbers are compared, not characters, so "2.50" against an opening "2.5" is no change. Text
    // that does not convert counts as changed, leaving its evaluation to text_value.
    if (try_convert_text_to_float(now_text, now)) return now != was;
    return true;
}

bool field_changed(const TFSpinEdit* field, const QString& opening_text) {
    return text_changed(from_qstring(field->text()), from_qstring(opening_text));
}

// ---- the launcher's frame

InfoOpening::InfoOpening() { attribute_edit_state.suppress_undo_snapshot = 1; }

void InfoOpening::before_show() {
    cursorclip(false);
    if (Fenster) {
        if (state.selection.something_selected == 1) Fenster->rahmenloeschen();
        Fenster->Figurzeichnen();
    }
}

InfoOpening::~InfoOpening() {
    if (!keep_selection) deselect_all_quiet();
    // This flag is cleared even when keep_selection is set; that switch only spares the objects'
    // own selection marks. The redraw follows so that it shows the final state.
    state.selection.something_selected = 0;
    if (Fenster) Fenster->Figurzeichnen();
    set_surface_moves_resting(true);
    attribute_edit_state.suppress_undo_snapshot = 0;
}

// ---- common properties

CommonProperties read_common_properties(int32_t p) {
    CommonProperties c;
    c.pen = get_object_pen(p);
    c.line_style = get_object_line_style(p);
    get_object_colour(p, c.colour);
    c.sub_layer = get_object_sub_layer(p);
    return c;
}

void select_alone(int32_t p) {
    deselect_all_quiet();
    set_object_selected(p, 1);
    state.selection.first_picked_pos = p;
    state.selection.something_selected = 1;
}

void write_common_properties(const CommonProperties& was, const CommonProperties& now, bool style_too) {
    // The setters take their values as arguments: the current attributes of
    // new objects stay as they are.
    if (now.pen != was.pen) apply_pen_to_selection(now.pen);
    // With style_too false a differing line style is ignored; the arc form calls it that way.
    if (style_too && now.line_style != was.line_style) apply_line_style_to_selection(now.line_style, true);
    if (now.colour != was.colour) apply_colour_to_selection(now.colour);
    if (now.sub_layer != was.sub_layer) apply_sublayer_to_selection(now.sub_layer);
}

uint8_t chosen_sub_layer(int index, uint8_t fallback) {
    // Index 0 is sub-layer 1. No choice (-1) or an index past the last sub-layer returns the
    // fallback, normally the object's own sub-layer.
    return index >= 0 && index < sub_layer_count ? uint8_t(index + 1) : fallback;
}

}  // namespace zk
