#pragma once
// What every information dialog shares: the form frame with its buttons and
// property lists, the colour swatches, the numeric fields and the reading of
// typed values, the opening and closing around the modal show, and the
// write-back of the common properties in the one undo step of the dialog.
//
// Each form copies its fields through its DialogBinding: load() fills the
// fields from the object and copies them into the controls, OK copies them
// back and compares them with the fields it opened with. An OK writes only
// what the user changed: a field whose value equals what it showed at
// opening keeps the stored value to the last digit, so a confirmed dialog
// without edits leaves the object as it was and opens no undo step.
//
//   TInfoDialog                   the frame: OK / Cancel / Help, Shape1, the three lists
//   make_info_field               a numeric field of the dialogs (3 decimals)
//   fixed_text                    a number as a field shows it, without rounding loss beyond the decimals
//   field_value, field_changed    what a field holds, and whether it differs from its opening text
//   text_value, text_changed      the same for a field's text as the binding copied it out
//   InfoOpening                   the launcher's frame around the modal show
//   CommonProperties              pen, line style, colour, sub-layer of one object
//   read_common_properties, write_common_properties
//   select_alone                  the object selected alone, first_picked_pos on it

#include <cstdint>
#include <functional>
#include <string>

#include <QDialog>
#include <QPushButton>

#include "mainwindow/colour_swatch.h"
#include "mainwindow/dialog_binding.h"
#include "model/store/records.h"
#include "platform/qt_canvas.h"

class QComboBox;
class QGridLayout;
class QLabel;

namespace zk {

class TFSpinEdit;

// The dialogs' own texts of the string table.
inline constexpr const char* info_text_resolution = "Auflösung: ";        // 30000
inline constexpr const char* info_text_pixel = " Pixel";                   // 30001
inline constexpr const char* info_caption_polygon = "Polygoninformation";  // 30030
inline constexpr const char* info_caption_spline = "Splineinformation";    // 30031
inline constexpr const char* info_text_degrees = "Grad";                   // 60034

QString utf8(const char* text);

class TInfoDialog : public QDialog {
public:
    TInfoDialog(const char* object_name, const char* caption, int32_t help_topic, QWidget* parent);

    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;
    int32_t info_object = 0;
    int32_t help_topic = 0;

    // Lists like the main window's: `source_name`'s items (its last
    // `drop_last` left out); the sub-layer list is enabled only with more
    // than one entry.
    static void fill_list(QComboBox* target, const char* source_name, int drop_last = 0);
    static void fill_sub_layer_list(QComboBox* target, uint8_t sub_layer);

protected:
    // The buttons' row; the form's own groups go above it.
    QGridLayout* body() const { return body_; }
    void add_buttons(int row);
    static QLabel* unit_label(QWidget* parent);
    static QLabel* degree_label(QWidget* parent);
    // OK runs this; true closes the dialog as accepted.
    virtual bool confirm() = 0;

    DialogBinding binding_{this};

private:
    QGridLayout* body_;
};

TFSpinEdit* make_info_field(QWidget* parent, const char* name, float increment = 0.5f, uint8_t precision = 3);
// A field made in `box` and laid out as caption, field, unit in a grid row.
TFSpinEdit* add_info_field(QGridLayout* grid, int row, int column, const char* name, const char* caption,
                           QLabel* unit, float increment = 0.5f, uint8_t precision = 3);
void add_field_row(QGridLayout* grid, int row, int column, const char* caption, QWidget* field, QLabel* unit);
// A coordinate or length field checked into -5000 .. 5000 mm in the user's units.
void check_coordinate_field(TFSpinEdit* field);
// Direction of (dx, dy) in user coordinates (y up), 0 <= a < 360.
double user_direction(double dx, double dy);

// Fixed-point text with `decimals` digits after the locale's separator;
// no rounding to a few significant digits.
QString fixed_text(double v, int decimals);
// The field's text as a number: typed expressions evaluated, either
// separator; `fallback` when it is none.
double field_value(const TFSpinEdit* field, double fallback = 0);
// The field evaluated and clamped into [min, max], written back with its
// decimals; its value.
double check_info_field(TFSpinEdit* field, double min, double max);
// The field holds another value than the text it was opened with.
bool field_changed(const TFSpinEdit* field, const QString& opening_text);
// A field's text as a number (typed expressions evaluated); `fallback` when
// it is none.
double text_value(const std::string& text, double fallback = 0);
// The text holds another value than the one it was opened with.
bool text_changed(const std::string& now, const std::string& opening_text);

// The launcher's frame: suppresses the selection setters' own snapshots and
// drops the pending press while the dialog stands; afterwards the selection
// goes, the drawing is redrawn and the surface ignores presses briefly.
class InfoOpening {
public:
    InfoOpening();
    ~InfoOpening();
    InfoOpening(const InfoOpening&) = delete;
    InfoOpening& operator=(const InfoOpening&) = delete;
    // Before the modal show: the selection frame erased and the drawing redrawn.
    void before_show();
    bool keep_selection = false;  // the group dialog drops it itself
};

struct CommonProperties {
    uint8_t pen = 0;
    int8_t line_style = 1;
    TColor colour = 0;
    uint8_t sub_layer = 1;
};
CommonProperties read_common_properties(int32_t p);

// Deselects everything, selects p alone and sets first_picked_pos on it.
void select_alone(int32_t p);

// Inside the dialog's undo step, on the selected object: the properties that
// differ from `was`. The current attributes of new objects are left as they
// were. `style_too`: the line style is written (guide lines with their
// variant, as from an object dialog).
void write_common_properties(const CommonProperties& was, const CommonProperties& now, bool style_too);

// The sub-layer list's chosen index as its sub-layer, 1-based.
uint8_t chosen_sub_layer(int index, uint8_t fallback);

}  // namespace zk
