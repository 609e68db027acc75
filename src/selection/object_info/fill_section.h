#pragma once
// The fill, border and transparency section of the closed-shape dialogs
// (arcs, Bezier curves, polygons and splines): fill mode, colour, hatch or
// texture choice, border, pen, outline line style and transparency.
//
// The transparency is kept apart from the fill: a shape opens in the mode
// its style and texture give, with its transparency in the percentage field
// of every filled mode, so confirming a transparent hatched or textured
// shape keeps its hatch or texture. "transparent" is a plain fill whose
// percentage the user sets; a fill turned into an outline becomes opaque.
//
//   ShapeFill, read_shape_fill      the stored fill of a shape
//   fill_mode_of                    the mode a style byte and texture show (0..3)
//   outline_style_of_code           the outline style a shape's style byte codes
//   transparency_percent            the percentage a transparency byte shows
//   TFillSection                    the section's controls and handlers
//   write_shape_fill                what changed, written to the selected shape

#include <cstdint>
#include <string>

#include <QWidget>

#include "model/store/records.h"
#include "selection/object_info/info_common.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace zk {

class TFSpinEdit;

struct ShapeFill {
    int8_t line_style = 1;
    std::string hatch_name;
    uint8_t border = 0;
    TColor border_colour = 0;
    int16_t texture = 0;
    uint8_t texture_percent = 100;
    uint8_t transparency = 0;
    bool operator==(const ShapeFill&) const = default;
};
ShapeFill read_shape_fill(int32_t p);

enum FillMode { fill_none = 0, fill_plain = 1, fill_hatch = 2, fill_texture = 3, fill_transparent = 4 };
int fill_mode_of(int8_t line_style, int16_t texture);
// The outline style the line-style list shows for a style byte: 0 and above
// itself; -1..-83 its absolute value; -84, -85 none (0); -86 and below
// |v + 100| (0 for -100: none).
int outline_style_of_code(int8_t line_style);
// (256 - t) / 2.55 rounded; 0 for the opaque 0.
int transparency_percent(uint8_t transparency);

class TFillSection : public QWidget {
public:
    explicit TFillSection(QWidget* parent);

    QLabel* Label17;  // "Modus:"
    QComboBox* ComboBox1;
    TColourSwatch* Shape1;
    QPushButton* auswahlbutton;
    QCheckBox* RandInfo;
    TColourSwatch* Shape2;
    QLabel *Label25, *Label26;
    QComboBox *StiftBox, *LinienStilBox;
    QLabel *transparency_label, *percent_label;
    TFSpinEdit* SpinEdit1;

    // Shows the shape. `outline_for_filled`: the line-style list shows the
    // outline style of a filled or hatched shape too (the Bezier dialog);
    // otherwise its list has no selection then. The style list leaves out
    // the main window's last `styles_dropped` entries.
    void load(const ShapeFill& fill, const CommonProperties& common, bool outline_for_filled,
              int styles_dropped = 0);
    void ComboBox1Change();
    void RandInfoClick();
    void auswahlbuttonClick();

    // What the controls hold now, read on OK.
    int chosen_mode();
    ShapeFill chosen_fill();
    CommonProperties chosen_common(const CommonProperties& was);
    // The OK button's state for the mode (no texture in the drawing yet).
    bool ok_allowed() const;
    std::function<void()> OnOkAllowedChange;

private:
    struct Fields {
        int mode = 0;
        TColor colour = 0;
        bool border = false;
        TColor border_colour = 0;
        int pen = -1, style = -1;
        std::string percent;
    };
    Fields fields_;
    DialogBinding binding_{this};
    ShapeFill opened_;
    int opened_mode_ = 0;
    int opened_percent_ = 0;
    int16_t chosen_texture_ = 0;
    uint8_t chosen_texture_percent_ = 100;
    bool hatch_chosen_ = false;
};

// The group " Eigenschaften " of the closed-shape dialogs: the section and
// the sub-layer list.
QGroupBox* shape_properties_box(QWidget* parent, TFillSection*& fill, QComboBox*& sub_layers);

// The differences between `was` and `now` written to the shape at p, which
// stands selected alone in the dialog's undo step.
void write_shape_fill(int32_t p, const ShapeFill& was, const ShapeFill& now);

}  // namespace zk
