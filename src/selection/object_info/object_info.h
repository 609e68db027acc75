#pragma once
// The information dialogs of single objects, reached by "Information..." in
// the surface's context menu and by the arrow tool's information pick: each
// shows the picked object's geometry in the user's units and coordinates
// with its properties, and OK writes what was changed in one undo step.
//
//   Information1Click               "Information...": the dialog of first_picked_pos's kind
//   show_object_info_by_pick        the information pick's dispatch
//   show_line_info_dialog, show_guide_line_info_dialog, show_arc_info_dialog,
//   show_bezier_info_dialog, show_polygon_info_dialog, show_group_info_dialog,
//   show_bitmap_info_dialog, show_metafile_info_dialog, show_gradient_info_dialog
//   TLinieninformation, TBogeninformation, TBezierinformation, TPolygoninformation,
//   TGruppeninformation, TBitmapinformation, TVerlaufinformation     the forms
//   install_object_info             the pick's hook and the form factory's names

#include <cstdint>
#include <string>

#include <QImage>

#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/records.h"
#include "selection/object_info/fill_section.h"
#include "selection/object_info/info_common.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace zk {

void Information1Click();
void show_object_info_by_pick(int32_t position);

void show_line_info_dialog();
void show_guide_line_info_dialog();
void show_arc_info_dialog();
void show_bezier_info_dialog();
void show_polygon_info_dialog();
void show_group_info_dialog();
void show_bitmap_info_dialog();
void show_metafile_info_dialog();
void show_gradient_info_dialog();

// The point a pair of coordinate texts gives: the stored point when
// neither changed; an unchanged text keeps its stored coordinate while the
// user axes are not turned.
TPointD point_from_texts(const std::string& x, const std::string& y, const std::string& opened_x,
                         const std::string& opened_y, TPointD stored);

// A pair of coordinate texts of a form.
struct CoordinateTexts {
    std::string x, y;
};

// ---- lines and guide lines

class TLinieninformation : public TInfoDialog {
public:
    TLinieninformation(QWidget* parent, bool guide_line);
    TFSpinEdit *x1, *y1, *x2, *y2, *laenge, *winkel;
    TColourSwatch* Shape1;
    QLabel* Label25;
    QComboBox *StiftBox, *LinienStilBox, *EbenenBox;
    QRadioButton *RadioButton1, *RadioButton2;

    void load(int32_t p);
    void end_point_from_length();   // laengeChange, winkelChange, LaengeExit, WinkelExit
    void length_from_end_points();  // x1Change .. y2Change

protected:
    bool confirm() override;

private:
    struct Fields {
        CoordinateTexts a, b;
        std::string length, angle;
        TColor colour = 0;
        int pen = -1, style = -1, sub_layer = -1;
        int variant = 0;  // guide lines: 0 "Hilfstrecke", 1 "Hilfsgerade"
    };
    Fields fields_, opened_fields_;
    bool guide_line_;
    TPointD p1_, p2_;
    QString shown_length_, shown_angle_;
    double exact_length_ = 0, exact_angle_ = 0;
    CommonProperties opened_;
};

// ---- arcs, circles, ellipses

class TBogeninformation : public TInfoDialog {
public:
    explicit TBogeninformation(QWidget* parent);
    TFSpinEdit *xm, *ym, *xr, *yr, *w1, *w2, *dw;
    QCheckBox* CheckBox2;
    TFillSection* fill;
    QComboBox* EbenenBox;
    double arc_radius_ratio = 1.0;

    void load(int32_t p);
    void xrExit();
    void yrExit();
    void angleExit(TFSpinEdit* field);

protected:
    bool confirm() override;

private:
    struct Fields {
        CoordinateTexts centre;
        std::string radius_x, radius_y, start, end, rotation;
        bool proportions = true;
        int sub_layer = -1;
    };
    Fields fields_, opened_fields_;
    double cx_ = 0, cy_ = 0, rx_ = 0, ry_ = 0;
    float start_ = 0, end_ = 0, rotation_ = 0;
    CommonProperties opened_;
    ShapeFill opened_fill_;
};

// ---- Bezier curves

class TBezierinformation : public TInfoDialog {
public:
    explicit TBezierinformation(QWidget* parent);
    // Start (xm, ym), first control point (xr, yr), second (w1, w2), end (dw, y2).
    TFSpinEdit *xm, *ym, *xr, *yr, *w1, *w2, *dw, *y2;
    TFillSection* fill;
    QComboBox* EbenenBox;

    void load(int32_t p);

protected:
    bool confirm() override;

private:
    struct Fields {
        CoordinateTexts points[4];  // start, first and second control point, end
        int sub_layer = -1;
    };
    Fields fields_, opened_fields_;
    TPointD pts_[4];
    CommonProperties opened_;
    ShapeFill opened_fill_;
};

// ---- polygons and splines

class TPolygoninformation : public TInfoDialog {
public:
    explicit TPolygoninformation(QWidget* parent);
    QLabel* Label2;  // the area
    TFillSection* fill;
    QComboBox* EbenenBox;
    uint8_t polygon_info_kind = 1;  // 1 polygon, 2 spline

    void load(int32_t p);

protected:
    bool confirm() override;

private:
    std::string area_;
    int sub_layer_index_ = -1;
    CommonProperties opened_;
    ShapeFill opened_fill_;
};

// ---- groups

class TGruppeninformation : public TInfoDialog {
public:
    explicit TGruppeninformation(QWidget* parent);
    TFSpinEdit *x1, *y1, *breite, *hoehe;
    QCheckBox* CheckBox1;
    QLineEdit* Name;
    double box_ratio = 0;  // 0: the box has no height or width, no proportions

    void load(int32_t p);
    void breiteExit();
    void hoeheExit();

protected:
    bool confirm() override;

private:
    struct Fields {
        CoordinateTexts corner;
        std::string width, height;
        bool proportions = false;
        std::string name;
    };
    Fields fields_, opened_fields_;
    TBox box_{};
    std::string name_;
};

// ---- pictures and metafiles

class TBitmapinformation : public TInfoDialog {
public:
    TBitmapinformation(QWidget* parent, bool metafile);
    TFSpinEdit *x1, *y1, *x2, *y2, *x3, *y3, *breite, *hoehe, *winkel1, *winkel2;
    QCheckBox *CheckBox1, *CheckBox2;
    QLabel *Label9, *Image1;
    QComboBox* EbenenBox;
    double image_ratio = 0;  // 0: the image has no height, no proportions

    void load(int32_t p);
    void proportionen(bool on);
    void corners_changed();      // x1Change
    void edges_changed(bool width_side);  // winkel1Change, breiteChange, hoeheChange
    void CheckBox1Click();
    void breiteExit();
    void hoeheExit();

protected:
    bool confirm() override;

private:
    void set_point(TFSpinEdit* fx, TFSpinEdit* fy, double d, double a);
    struct Fields {
        CoordinateTexts corners[3];
        std::string width, height, angle1, angle2;
        bool proportions = false;
        bool transparent_background = false;
        std::string resolution;
        int sub_layer = -1;
    };
    Fields fields_, opened_fields_;
    bool metafile_;
    TPointD a_, b_, c_;
    uint8_t mode_ = 0;
    uint8_t sub_layer_ = 1;
};

// ---- gradient areas

class TVerlaufinformation : public TInfoDialog {
public:
    explicit TVerlaufinformation(QWidget* parent);
    TColourSwatch *Shape1, *Shape2;
    QRadioButton *vRGB, *vHLS;
    QCheckBox* CheckBox9;
    QLabel* verlaufpaintbox;
    TFSpinEdit *SpinEdit1, *SpinEdit2;
    QComboBox* EbenenBox;

    void load(int32_t p);
    void paint_preview();

protected:
    bool confirm() override;

private:
    struct Fields {
        TColor first = 0, second = 0;
        int model = 0;  // 0 RGB, 1 HLS
        bool other_way = false;
        int32_t type = 0;
        int32_t percent = 0;
        int sub_layer = -1;
    };
    Fields fields_;
    TColor first_ = 0, second_ = 0;
    TGradientKind kind_{};
    uint8_t transparency_ = 0;
    uint8_t sub_layer_ = 1;
};

void install_object_info();
void uninstall_object_info();

}  // namespace zk
