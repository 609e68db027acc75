/*
 * Builds the property controls on the tool bars and keeps them in step with the shared state.
 * install_property_bars creates each control under a fixed object name, and the other functions
 * find it again by that name, so a control that does not exist is passed over. A user's choice
 * runs through run_guarded into a function that either stores the attribute for new objects or
 * edits the selection. In the other direction the refresh and show functions write state into the
 * boxes while the syncing flag is up, so that handlers testing it do not take the writing for a
 * choice.
 */
#include "mainwindow/layer_commands.h"
#include "mainwindow/property_bars.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

#include "mainwindow/command_guard.h"
#include "mainwindow/fenster.h"
#include "mainwindow/help.h"
#include "mainwindow/help_mode.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_palettes.h"
#include "mainwindow/widget_fills.h"
#include "model/edits/attribute_edits.h"
#include "model/selection/extents.h"
#include "model/settings/list_helpers.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/qt_canvas.h"
#include "render/render_context.h"
#include "render/strokes.h"

namespace zk {

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Gives null when there is no main window yet, or when no widget below it has both this name and
// the type T. The search goes through all levels, so a control on a nested panel is found as well.
template <typename T>
T* child(const char* name) {
    return Fenster ? Fenster->findChild<T*>(q(name)) : nullptr;
}

// A change written by the program into a box is no user choice.
bool syncing = false;

// Holds syncing on while the program writes into the boxes, and puts it back
// on every way out: a fill that failed must not leave the boxes deaf.
class Syncing {
public:
    // The former value is kept instead of assuming false: a guard opened inside another one puts
    // back true, and the outer one goes on holding the boxes quiet until its own end.
    Syncing() : before_(syncing) { syncing = true; }
    ~Syncing() { syncing = before_; }
    Syncing(const Syncing&) = delete;
    Syncing& operator=(const Syncing&) = delete;

private:
    const bool before_;
};

void redraw() {
    if (Fenster) Fenster->Figurzeichnen();
}

// Null when the panel is missing or has no layout; install_property_bars then leaves out that
// bar's controls.
QLayout* panel_layout(const char* name) {
    QWidget* w = child<QWidget>(name);
    return w ? w->layout() : nullptr;
}

QComboBox* add_combo(QLayout* layout, const char* name, const char* hint) {
    // The layout must already belong to a widget. That widget becomes the parent, which owns the
    // box and makes it reachable for child() by its name.
    auto* c = new QComboBox(layout->parentWidget());
    c->setObjectName(name);
    if (hint) c->setToolTip(q(hint));
    layout->addWidget(c);
    return c;
}

// The picture of a line-style code: its dash pattern over the item.
QIcon line_style_picture(int code) {
    // 64 by 12 is also the icon size set on the line-style boxes, so the picture is shown without
    // scaling.
    if (code != 10 && code != 11) return QIcon(QPixmap::fromImage(line_style_image(code, 64, 12)));
    // The freehand look and the bitmap brush are no dash patterns.
    QPixmap pm(64, 12);
    pm.fill(Qt::white);
    QPainter p(&pm);
    QPen pen(Qt::black, code == 11 ? 3 : 1.5);
    // Qt counts dash lengths in pen widths: 1 and 1 at width 3 make a period of 6 pixels.
    if (code == 11) pen.setDashPattern({1, 1});
    p.setPen(pen);
    if (code == 10) {
        QPainterPath wave(QPointF(2, 6));
        wave.cubicTo(20, 2, 40, 10, 62, 6);
        p.drawPath(wave);
    } else {
        p.drawLine(2, 6, 62, 6);
    }
    return QIcon(pm);
}

// The items of a line-style box: codes 1..11 their pictures, 12..31 the
// user style's picture and name.
std::vector<ComboItem> line_style_items() {
    std::vector<ComboItem> items;
    items.reserve(size_t(line_style_item_count));
    // The user names are counted from 1: code 12 reads entry 1 and code 31 reads entry 20. Item i
    // of the list holds code i + 1, which the choosing functions rely on.
    for (int code = 1; code <= line_style_item_count; ++code)
        items.push_back({code >= 12 ? to_qstring(line_styles.user_line_style_names[size_t(code - 11)]) : QString(),
                         line_style_picture(code), QColor()});
    return items;
}

// The pen items: "Haarlinie", then pens 1 to 24.
std::vector<ComboItem> pen_items() {
    std::vector<ComboItem> items;
    items.reserve(25);
    for (int pen = 0; pen <= 24; ++pen) items.push_back({to_qstring(pen_item_text(pen)), QIcon(), QColor()});
    return items;
}

void fill_line_style_lists() {
    const std::vector<ComboItem> items = line_style_items();
    const Syncing quiet;
    // Each box hands its own present index back to the refill, so new pictures and names do not
    // change which style is chosen.
    for (const char* name : line_style_box_names)
        if (auto* box = child<QComboBox>(name)) set_combo_items(box, items, box->currentIndex());
    if (auto* box = child<QComboBox>("ComboBox13")) set_combo_items(box, items, box->currentIndex());
}

void fill_pen_lists() {
    const std::vector<ComboItem> items = pen_items();
    const Syncing quiet;
    // A pen number above 24 has no item in the list, so the boxes then show item 0, the hairline.
    // The stored current_pen is left as it is.
    const int current = state.attributes.current_pen <= 24 ? state.attributes.current_pen : 0;
    for (const char* name : pen_box_names)
        if (auto* box = child<QComboBox>(name)) set_combo_items(box, items, current);
    // The select bar's selector shows the selection's pen, not the current one.
    if (auto* box = child<QComboBox>("ComboBox12")) set_combo_items(box, items, box->currentIndex());
}

// The codes pair up by fill, the even one having the border: 4 and 1 for plain, 2 and 3 for hatch,
// 6 and 5 for texture. Choices 0 and 3 both land in the default case, so the code alone does not
// tell "transparent" from "einfarbig gefüllt".
int fill_base_mode(int choice, bool border) {
    switch (choice) {
        case 1: return border ? 2 : 3;  // "mit Schraffur"
        case 2: return border ? 6 : 5;  // "mit Textur"
        default: return border ? 4 : 1;  // "einfarbig gefüllt", "transparent"
    }
}

// The display button of a kind that is hidden is pressed, so the new
// objects can be seen.
void switch_display_on(const char* button, uint8_t shown) {
    if (shown) return;
    // click() emits the button's signals as a press by the user would, so whatever is connected to
    // it runs. setChecked() would not emit clicked.
    if (QToolButton* b = child<QToolButton>(button)) b->click();
}

}  // namespace

std::string pen_item_text(int pen) {
    if (pen == 0) return "Haarlinie";
    // The widths are stored in ten-thousandths of a millimetre: 2500 is 0.25 mm. A pen beyond the
    // end of the table is given the width 0 instead of reading past it.
    const double mm = pen < int(state.sheet.pen_widths.size()) ? double(state.sheet.pen_widths[size_t(pen)]) / 10000.0 : 0;
    return "Stift " + std::to_string(pen) + "   " + float_to_text(mm) + " mm";
}

// Width and height are raised to at least 1, since Qt cannot paint on an empty image. A code
// outside the table is drawn as its nearest end, 0 as 1 and 40 as 31. At height 12 the line lies
// at y = 6.
QImage line_style_image(int code, int width, int height) {
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    QtCanvas canvas(image, DrawTarget::other);
    RenderContext rc(canvas, ViewTransform{});
    const double y = std::nearbyint(height / 2.0);
    // The hairline: one pixel wide, so the lengths are pixels.
    draw_styled_line(rc, 0, 0, y, width, y, int8_t(std::clamp(code, 1, line_style_item_count)), 1);
    return image;
}

void refresh_line_style_lists() { fill_widgets(WidgetFill::line_style_lists, &fill_line_style_lists); }

void refresh_pen_lists() { fill_widgets(WidgetFill::pen_lists, &fill_pen_lists); }

// The current pen and line style of new objects; the selection keeps its own
// (the select bar's selectors change that).
void choose_pen(int pen) {
    // The item index is the pen number itself, 0 being the hairline. The test also drops -1, Qt's
    // index for no item, before the cast to an unsigned byte could turn it into 255.
    if (pen < 0 || pen > 24) return;
    state.attributes.current_pen = uint8_t(pen);
    const Syncing quiet;
    for (const char* name : pen_box_names)
        if (auto* box = child<QComboBox>(name)) box->setCurrentIndex(pen);
}

void choose_line_style(int item) {
    // Only the codes of the line-type table can be chosen.
    if (item < 0 || item >= line_style_item_count) return;
    // Items count from 0 and codes from 1: item 0 stores code 1, item 30 stores code 31.
    state.attributes.current_line_style = int8_t(item + 1);
    const Syncing quiet;
    for (const char* name : line_style_box_names)
        if (auto* box = child<QComboBox>(name)) box->setCurrentIndex(item);
}

// A selection, or the one object under grip editing (a single click with
// the arrow tool).
bool editing_selection() { return state.selection.something_selected || state.selection.grip_edit_active; }

// The selector's edit runs as the selection's attribute command (tool state
// 902 while it runs), then the drawing is redrawn in full.
template <class Edit>
void edit_selection_attribute(Edit edit) {
    if (state.selection.grip_edit_active) compute_edited_object_bounds();
    {
        // The member takes the running tool when back is declared, so the declaration must stay
        // ahead of set_running_tool(902). The destructor puts the tool back even if the edit
        // throws, and the inner block ends before the redraw, which therefore already runs under
        // the former tool.
        struct ToolBack {
            uint16_t tool = state.tool.tool_state;
            ~ToolBack() { set_running_tool(tool); }
        } back;
        set_running_tool(902);
        edit();
    }
    if (Fenster) Fenster->Figurzeichnen();
}

void give_selection_pen(int pen) {
    // With nothing selected and no object under grip editing the choice has no effect, not even on
    // the current pen.
    if (pen < 0 || pen > 24 || !editing_selection()) return;
    edit_selection_attribute([pen] { apply_pen_to_selection(uint8_t(pen)); });
}

void give_selection_line_style(int item) {
    if (item < 0 || item >= line_style_item_count || !editing_selection()) return;
    edit_selection_attribute([item] { apply_line_style_to_selection(int8_t(item + 1)); });
}

void show_current_attributes() {
    // The pen needs no step of its own below, because fill_pen_lists selects current_pen while it
    // fills the boxes.
    refresh_pen_lists();
    {
        const Syncing quiet;
        const int style = state.attributes.current_line_style;
        // A filled or hatched shape's style (negative) names no box item.
        if (style >= 1 && style <= line_style_item_count)
            for (const char* name : line_style_box_names)
                if (auto* box = child<QComboBox>(name)) box->setCurrentIndex(style - 1);
    }
    refresh_layer_lists();
}

void show_text_attributes(int32_t position) {
    auto* fonts = child<QFontComboBox>("FontlistCL");
    auto* heights = child<QComboBox>("TexthoeheCL");
    auto* angles = child<QComboBox>("TextwinkelCL");
    std::string font;
    float height = 0;
    // setCurrentFont below emits currentFontChanged even when the program calls it. Without the
    // guard the font handler would take the shown font for a choice and apply it to the whole
    // selection.
    const Syncing quiet;
    if (get_object_kind(position) == kind_text) {
        float second_size = 0, angle = 0;
        TextStyleBytes style;
        if (get_text_attributes(position, font, height, second_size, angle, style)) {
            if (angles) angles->setCurrentText(to_qstring(float_to_text(angle)));
            const std::pair<const char*, uint8_t> buttons[] = {
                {"FettCL", style.bold}, {"KursivCL", style.italic}, {"underlineCL", style.underline}};
            for (const auto& [name, on] : buttons)
                if (auto* b = child<QToolButton>(name)) b->setChecked(on != 0);
        }
    } else {
        // Every kind other than kind_text is asked for flowing-text attributes. The angle box and
        // the style buttons keep what they show in this branch.
        TFlowingTextAttributes a;
        if (get_flowing_text_attributes(position, a)) {
            font = a.font_name;
            height = a.height;
            // The formatting new flowing texts take.
            state.text.text_gradient_mode = a.gradient_code;
            state.text.text_3d_direction = a.direction_3d;
            state.text.text_3d_depth = a.depth_3d;
            state.text.text_line_spacing = a.line_spacing;
        }
    }
    // The font name stays empty when the attributes could not be read, and then the height and
    // font boxes keep their contents instead of showing a height of 0.
    if (!font.empty()) {
        if (heights) heights->setCurrentText(to_qstring(float_to_text(height)));
        if (fonts) fonts->setCurrentFont(QFont(to_qstring(font)));
    }
}

// Derives the fill mode from the box and "Rand" together, then shows only the controls that belong
// to it. With "mit Schraffur" and "Rand" the mode is 2: the pen box and the hatch list appear, the
// transparency slider hides, and ToolButton15 is clicked if hatches are not shown.
void fill_mode_changed() {
    auto* box = child<QComboBox>("ComboBox1");
    auto* border = child<QCheckBox>("Randcheckbox");
    if (!box) return;
    const int choice = box->currentIndex();
    const bool with_border = border && border->isChecked();
    state.attributes.fill_mode = uint8_t(fill_base_mode(choice, with_border));
    // The test uses the choice and not fill_mode, because a transparent and a plain fill share the
    // codes 1 and 4.
    if (QWidget* t = child<QWidget>("transparenzpanel")) t->setVisible(choice == 3);
    if (QWidget* pen = child<QWidget>("ComboBox3")) pen->setVisible(with_border);
    // The hatch that new hatched shapes take is chosen here.
    if (QWidget* hatches = child<QWidget>("schraffuren_combobox")) hatches->setVisible(choice == 1);
    if (state.attributes.fill_mode == 2 || state.attributes.fill_mode == 3)
        switch_display_on("ToolButton15", state.display.show_hatches);
    else
        switch_display_on("ToolButton14", state.display.show_fills);
}

uint8_t transparency_byte(int percent) {
    // In hundredths, exactly: 256 - 2.55 p = (25600 - 255 p) / 100, so that a
    // half (p = 50, or slider position 18 as p = 90) goes to the even neighbour.
    const int64_t hundredths = 25600 - 255 * int64_t(percent);
    // Rounds down for negative values too, so that the rest is never negative; plain integer
    // division would round towards zero. A percentage above 100 leads here: 101 gives -155, whole
    // -2 and rest 45.
    int64_t whole = hundredths >= 0 ? hundredths / 100 : -((-hundredths + 99) / 100);
    const int64_t rest = hundredths - whole * 100;  // 0..99
    // 30 percent gives 17950, whole 179 and rest 50; 179 is odd, so the result is 180. 50 percent
    // gives 12850, and 128 is even and stays.
    if (rest > 50 || (rest == 50 && (whole & 1) != 0)) ++whole;
    // 0 percent gives 256, whose low byte is 0, while 100 percent gives 1.
    return uint8_t(whole & 0xff);
}

void install_property_bars(TFenster& window) {
    // ---- pen and line-style boxes
    struct Place {
        const char* panel;
        const char* pen;
        const char* style;
    };
    // A null name means that the loop adds no such box. The pen box of Flaechen1panel is made
    // further down, because it has to follow the fill mode and "Rand" on the bar. The names must
    // agree with pen_box_names and line_style_box_names, or choose_pen and choose_line_style will
    // not reach the boxes.
    const Place places[] = {{"Linienpanel", "ComboBox9", "ComboBox6"},
                            {"Flaechen1panel", nullptr, nullptr},
                            {"Konstruieren1panel", "ComboBox4", "ComboBox7"},
                            {"werkzeug1panel", "ComboBox10", "ComboBox11"},
                            {"Architekturpanel", "ComboBox15", nullptr}};
    for (const Place& place : places) {
        QLayout* layout = panel_layout(place.panel);
        if (!layout) continue;
        if (place.style) {
            QComboBox* style = add_combo(layout, place.style, "Aktueller Linienstil");
            style->setIconSize(QSize(64, 12));
            // The negative style of a filled or hatched shape has no item, so the box then starts
            // at the first one: -3 becomes -4 and is raised to 0.
            set_combo_items(style, line_style_items(), std::max(0, state.attributes.current_line_style - 1));
            QObject::connect(style, &QComboBox::activated, &window, [](int i) {
                if (!syncing) run_guarded("Aktueller Linienstil", [i] { choose_line_style(i); });
            });
        }
        if (place.pen) {
            QComboBox* pen = add_combo(layout, place.pen, "Aktueller Zeichenstift");
            QObject::connect(pen, &QComboBox::activated, &window, [pen](int i) {
                if (syncing) return;
                run_guarded("Aktueller Zeichenstift", [pen, i] {
                    // In help mode a choice in ComboBox4 opens the help topic and ends the mode;
                    // the current pen stays. The other pen boxes choose the pen in that mode too.
                    if (pen->objectName() == QLatin1String("ComboBox4") && is_help_mode()) {
                        show_help_topic(control_help_topic(pen));
                        end_help_mode();
                        return;
                    }
                    choose_pen(i);
                });
            });
        }
        // The modify bar's boxes show only for fillet and chamfer.
        if (std::string(place.panel) == "werkzeug1panel") {
            // The lookup cannot give null here: the panel was found through the same main window
            // and both boxes have just been added to it. These lines must therefore stay after the
            // add_combo calls.
            child<QWidget>("ComboBox10")->hide();
            child<QWidget>("ComboBox11")->hide();
        }
    }

    // ---- fill mode, border, its pen, transparency slider
    if (QLayout* layout = panel_layout("Flaechen1panel")) {
        QComboBox* mode = add_combo(layout, "ComboBox1", "Füllmodus");
        // The position of an item is the choice that fill_base_mode and fill_mode_changed test, so
        // the order must match theirs.
        for (const char* item : {"einfarbig gefüllt", "mit Schraffur", "mit Textur", "transparent"})
            mode->addItem(q(item));
        // Turns the stored code back into a choice: 2 and 3 give hatch, 5 and 6 texture, the rest
        // plain. "transparent" is never preselected, its codes being those of the plain fill,
        // which is why the slider's panel starts hidden.
        mode->setCurrentIndex(state.attributes.fill_mode == 2 || state.attributes.fill_mode == 3 ? 1
                              : state.attributes.fill_mode >= 5                     ? 2
                                                                         : 0);
        auto* border = new QCheckBox(q("Rand"), layout->parentWidget());
        border->setObjectName("Randcheckbox");
        border->setChecked(state.attributes.fill_mode == 2 || state.attributes.fill_mode == 4 || state.attributes.fill_mode == 6);
        layout->addWidget(border);
        QComboBox* pen = add_combo(layout, "ComboBox3", "Aktueller Zeichenstift");
        pen->setVisible(border->isChecked());
        QObject::connect(pen, &QComboBox::activated, &window, [](int i) {
            if (!syncing) run_guarded("Aktueller Zeichenstift", [i] { choose_pen(i); });
        });
        QComboBox* hatches = add_combo(layout, "schraffuren_combobox", "aktuelle Schraffur");
        // Visibility is set by hand at the start, because fill_mode_changed is connected to
        // activated and clicked, which setCurrentIndex and setChecked do not emit.
        hatches->setVisible(mode->currentIndex() == 1);
        auto* transparency = new QWidget(layout->parentWidget());
        transparency->setObjectName("transparenzpanel");
        auto* tl = new QHBoxLayout(transparency);
        tl->setContentsMargins(0, 0, 0, 0);
        auto* slider = new QSlider(Qt::Horizontal, transparency);
        slider->setObjectName("TrackBar1");
        // Each of the 20 steps is 5 percent, so position 10 is the 50 percent written in the first
        // hint. That hint is set by hand because the handler is connected only afterwards.
        slider->setRange(0, 20);
        slider->setValue(10);
        slider->setFixedWidth(90);
        slider->setToolTip(q("Transparenz 50%"));
        QObject::connect(slider, &QSlider::valueChanged, slider,
                         [slider](int p) { slider->setToolTip(q("Transparenz ") + QString::number(5 * p) + "%"); });
        tl->addWidget(slider);
        transparency->hide();
        layout->addWidget(transparency);
        QObject::connect(mode, &QComboBox::activated, &window, [] { run_guarded("Füllmodus", fill_mode_changed); });
        QObject::connect(border, &QCheckBox::clicked, &window, [] { run_guarded("Rand", fill_mode_changed); });
    }

    // ---- the text bar
    if (QLayout* layout = panel_layout("Textpanel")) {
        auto* fonts = new QFontComboBox(layout->parentWidget());
        fonts->setObjectName("FontlistCL");
        layout->addWidget(fonts);
        QComboBox* heights = add_combo(layout, "TexthoeheCL", nullptr);
        heights->setEditable(true);
        // The items pass through float_to_text so that they are written in the same form as the
        // heights show_text_attributes puts into the box. Index 2, chosen below, is 3.5.
        for (const char* h : {"1.8", "2.5", "3.5", "5", "7", "10", "14", "20"})
            heights->addItem(to_qstring(float_to_text(std::stod(h))));
        heights->setCurrentIndex(2);
        QComboBox* angles = add_combo(layout, "TextwinkelCL", nullptr);
        for (const char* a : {"0", "45", "90", "135", "180", "225", "270", "315"}) angles->addItem(a);
        angles->hide();
        const auto check = [layout](const char* name, const char* icon, const char* hint, bool down) {
            QToolButton* b = make_icon_button(layout->parentWidget(), name, icon, hint);
            b->setCheckable(true);
            b->setChecked(down);
            layout->addWidget(b);
            return b;
        };
        check("FettCL", "text_bold.svg", "Fett", false);
        check("KursivCL", "text_italic.svg", "Kursiv", false);
        check("underlineCL", "text_underline.svg", "Unterstrichen", false);
        // A QButtonGroup is exclusive by default: pressing one of the three alignments releases
        // the others, and one of them stays down.
        auto* group = new QButtonGroup(layout->parentWidget());
        group->addButton(check("linksbuendigcl", "align_left.svg", "Linksbündig", true));
        group->addButton(check("zentriertcl", "align_centre.svg", "Zentriert", false));
        group->addButton(check("rechtsbuendigcl", "align_right.svg", "Rechtsbündig", false));
        // Collects the whole state of the bar, while the two flags say which value the user has
        // just changed. It needs a real selection; an object that is only under grip editing is
        // not enough. The drawing is redrawn only when the edit reports success.
        const auto apply = [fonts, heights, angles](bool font, bool height) {
            if (!state.selection.something_selected) return;
            TextFormat f;
            f.font_name = from_qstring(fonts->currentFont().family());
            double h = 0;
            try_convert_text_to_float(from_qstring(heights->currentText()), h);
            f.height = float(h);
            f.angle = angles->currentText().toFloat();
            f.bold = child<QToolButton>("FettCL")->isChecked();
            f.italic = child<QToolButton>("KursivCL")->isChecked();
            f.underline = child<QToolButton>("underlineCL")->isChecked();
            f.font_changed = font;
            f.height_changed = height;
            if (apply_text_format_to_selection(f)) redraw();
        };
        QObject::connect(fonts, &QFontComboBox::currentFontChanged, &window, [apply] {
            if (!syncing) run_guarded("FontlistCL", [&] { apply(true, false); });
        });
        // editingFinished comes on Enter and when the field loses the focus. The check with the
        // limits 0.5 and 100 must run first, since apply reads the height back from the box.
        QObject::connect(heights->lineEdit(), &QLineEdit::editingFinished, &window, [heights, apply] {
            run_guarded("TexthoeheCL", [&] {
                check_combo_number(heights, 0.5, 100);
                apply(false, true);
            });
        });
        QObject::connect(heights, &QComboBox::activated, &window,
                         [apply] { run_guarded("TexthoeheCL", [&] { apply(false, true); }); });
    }

    // ---- the file bar: layers, sub-layers, undo depth
    if (QLayout* layout = panel_layout("Panel3")) {
        QComboBox* layers = add_combo(layout, "ComboBox5", "Aktuelle Ebene");
        QComboBox* subs = add_combo(layout, "ComboBox8", "Aktuelle Unterebene");
        layers->setMinimumContentsLength(10);
        subs->setMinimumContentsLength(10);
        auto* scale = new QLabel(layout->parentWidget());
        scale->setObjectName("Panel1");
        scale->setToolTip(q("Aktueller Maßstab"));
        scale->setFrameShape(QFrame::StyledPanel);
        scale->setMinimumWidth(64);
        layout->addWidget(scale);
        // The boxes count from 0, while layers and sub-layers are numbered from 1: item 0
        // activates number 1.
        QObject::connect(layers, &QComboBox::activated, &window, [](int i) {
            if (!syncing) run_guarded("Aktuelle Ebene", [i] { PlanteilaktivierenClick(uint8_t(i + 1)); });
        });
        QObject::connect(subs, &QComboBox::activated, &window, [](int i) {
            if (!syncing) run_guarded("Aktuelle Unterebene", [i] { folieaktivierenClick(uint8_t(i + 1)); });
        });
        auto* depth = new QSlider(Qt::Horizontal, layout->parentWidget());
        depth->setObjectName("TrackBar2");
        depth->setToolTip(q("Undospeichereinstellung"));
        depth->setRange(1, 3);
        depth->setFixedWidth(50);
        // Position 1 stands for 100, 2 for 50 and 3 for 10. Another stored value shows the middle
        // position, and it survives because the handler is connected only after setValue;
        // otherwise building the bar would overwrite it with 50.
        depth->setValue(state.settings.undo_depth_setting == 100 ? 1 : state.settings.undo_depth_setting == 10 ? 3 : 2);
        layout->addWidget(depth);
        QObject::connect(depth, &QSlider::valueChanged, &window, [](int position) {
            if (is_help_mode()) return;
            state.settings.undo_depth_setting = position == 1 ? 100 : position == 3 ? 10 : 50;
        });
    }

    // ---- the select bar: pen and line style of the selection, its transparency
    if (QLayout* layout = panel_layout("pfeilpanel")) {
        // A widget of their own holds both selectors, so that they can be shown and hidden
        // together; they start hidden.
        auto* selectors = new QWidget(layout->parentWidget());
        selectors->setObjectName("Parameterpanel");
        auto* sl = new QHBoxLayout(selectors);
        sl->setContentsMargins(0, 0, 0, 0);
        QComboBox* pen = add_combo(sl, "ComboBox12", "Zeichenstift ändern");
        QComboBox* style = add_combo(sl, "ComboBox13", "Linienstil ändern");
        style->setIconSize(QSize(64, 12));
        // A width of their own, whatever they hold and whenever first shown.
        for (QComboBox* box : {pen, style}) {
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            box->setMinimumContentsLength(box == pen ? 12 : 1);
        }
        // Index -1 leaves both boxes without a choice, as no selection is shown yet. The refills
        // hand the present index back, so the pen box stays without one when its items arrive.
        set_combo_items(style, line_style_items(), -1);
        pen->setCurrentIndex(-1);
        selectors->hide();
        layout->addWidget(selectors);
        QObject::connect(pen, &QComboBox::activated, &window, [](int i) {
            if (!syncing) run_guarded("Zeichenstift ändern", [i] { give_selection_pen(i); });
        });
        QObject::connect(style, &QComboBox::activated, &window, [](int i) {
            if (!syncing) run_guarded("Linienstil ändern", [i] { give_selection_line_style(i); });
        });
        auto* label = new QLabel(q("Transparenz:"), layout->parentWidget());
        layout->addWidget(label);
        auto* spin = new TFSpinEdit(layout->parentWidget());
        spin->setObjectName("SpinEdit3");
        spin->MinValue = 0;
        spin->MaxValue = 100;
        spin->Precision = 0;
        spin->Increment = 5;
        spin->set_spin_value(50);
        spin->setFixedWidth(60);
        spin->OnExit = [spin] { check_spin_number(spin, 0, 100); };
        layout->addWidget(spin);
        QToolButton* apply =
            make_icon_button(layout->parentWidget(), "SpeedButton39", "apply_transparency.svg", "Neue Transparenz zuweisen");
        layout->addWidget(apply);
        QObject::connect(apply, &QToolButton::clicked, &window, [spin] {
            run_guarded("Neue Transparenz zuweisen", [spin] {
                // Checked again here because a click on a tool button need not take the focus from
                // the field, so OnExit may not have run for a number just typed.
                check_spin_number(spin, 0, 100);
                const int percent = int(std::lround(spin->Value()));
                if (apply_transparency_to_selection(transparency_byte(percent))) redraw();
            });
        });
    }
    // Must come after all bars are built: the pen boxes were created empty and get their items and
    // the current pen here, in one pass over their names.
    refresh_pen_lists();
    refresh_layer_lists();
}

}  // namespace zk
