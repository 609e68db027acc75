/*
 * Builds and runs the main window's colour controls: the two-column palette, the two
 * current-colour swatches, the palette file buttons and the gradient preview with its settings.
 * The widgets hold no colours of their own: a press writes to `state`, and the repaint that
 * follows reads the colour back from there. Colour changes meant for a selection go through
 * apply_to_selection, which wraps them in one batch and redraws the drawing. The widgets are
 * reached through the file-local `palette`, which install_colour_palette fills and
 * uninstall_colour_palette empties. Its pointers are tested before use, so the click functions
 * also work while the widgets are absent.
 */
#include "mainwindow/colour_palette.h"

#include <cmath>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "files/drawing_writer.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/fenster.h"
#include "mainwindow/help.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_palettes.h"
#include "mainwindow/tool_work.h"
#include "model/edits/attribute_edits.h"
#include "model/selection/extents.h"
#include "model/settings/message_texts.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/message.h"
#include "platform/qt_canvas.h"
#include "render/picture_drawing.h"

namespace zk {

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

const char* const msg_no_palette = "Die gewählte Datei ist keine gültige Farbpalette.";
const char* const msg_palette_not_written = "Die Farbpalette konnte nicht gespeichert werden.";
const char* const palette_filter = "Zelkora Farbpaletten (*.ZKP *.zkp)";
// Entries are numbered 1 to 45, and the arrays have 46 slots so that the number is the index; slot
// 0 stays unused.
constexpr int palette_size = 45;
constexpr int palette_header = 9;  // length byte, "NBPAL", two filler bytes, count
constexpr int help_topic_colours = 4;

// A TColor holds red in its lowest byte, then green, then blue: red 212, green 208, blue 200 gives
// 0x00C8D0D4.
TColor button_face() {
    const QColor c = QApplication::palette().color(QPalette::Button);
    return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16);
}

// A palette half or a swatch: paints its colour from the state in force, so
// that loading a drawing or a palette never leaves a stale cell; a disabled
// half shows the button face.
class TColourPanel : public QFrame {
public:
    // The colour comes as a function, asked at each paint, so a change in the state needs only
    // update() to show. It must not be empty, whereas `pressed` may be.
    TColourPanel(QWidget* parent, const char* name, QSize size, std::function<TColor()> colour,
                 std::function<void(Qt::MouseButton)> pressed)
        : QFrame(parent), colour_(std::move(colour)), pressed_(std::move(pressed)) {
        setObjectName(name);
        setFixedSize(size);
        setFrameShape(QFrame::Box);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.fillRect(rect(), to_qcolor(isEnabled() ? colour_() : button_face()));
        // The painter has to end here because QFrame::paintEvent opens its own on the same widget,
        // and Qt allows one active painter per device. The frame is drawn last, so it lies over
        // the fill.
        p.end();
        QFrame::paintEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Accepting keeps the press from travelling on to the parent widget. Qt delivers no
        // presses to a disabled widget, so a greyed half does not run its handler.
        event->accept();
        if (pressed_) pressed_(event->button());
    }

private:
    std::function<TColor()> colour_;
    std::function<void(Qt::MouseButton)> pressed_;
};

// The preview of the gradient between the two colours.
class TGradientPreview : public QWidget {
public:
    explicit TGradientPreview(QWidget* parent) : QWidget(parent) {
        setObjectName("verlaufpaintbox");
        setToolTip(q("Verlaufsvorschau"));
        setFixedSize(127, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The colours are worked out afresh at each paint, one for each pixel column, so update()
        // is enough after a change of colour or mode.
        const std::vector<TColor> lines =
            gradient_preview_colours(state.attributes.current_colour, state.attributes.secondary_colour, width(),
                                     gradient_tool_settings.gradient_hls_mode != 0,
                                     gradient_tool_settings.gradient_hue_counterclockwise != 0);
        for (int i = 0; i < int(lines.size()); ++i) {
            p.setPen(to_qcolor(lines[size_t(i)]));
            p.drawLine(i, 0, i, height());
        }
    }
};

// The widgets belong to their Qt parents. A QPointer turns null when its widget is destroyed, so a
// late repaint does not touch a dead one.
struct PaletteWindow {
    std::array<QPointer<QWidget>, 46> primary_halves;
    std::array<QPointer<QWidget>, 46> secondary_halves;
    QPointer<QWidget> primary_swatch, secondary_swatch, preview, gradient_bar;
};
PaletteWindow palette;

bool editing_selection() { return state.selection.something_selected || state.selection.grip_edit_active; }

// Runs the colour edits on the selection as one undo step, then redraws.
template <class Edits>
void apply_to_selection(Edits edits) {
    // With nothing selected and no grip edit, a colour choice changes only the state and leaves
    // the drawing alone.
    if (!editing_selection()) return;
    // The bounds are computed before the batch opens, while the edited object still has its old
    // colours.
    if (state.selection.grip_edit_active) compute_edited_object_bounds();
    // Tool number 901 is in force only while the edits run; the number saved here is put back
    // afterwards, so the user's tool stays chosen.
    const uint16_t tool = state.tool.tool_state;
    set_running_tool(901);
    {
        // The inner block ends the batch's life before the tool number is restored and the drawing
        // is redrawn.
        AttributeEditBatch batch(AttributeEditBatch::edits_only);
        edits();
    }
    set_running_tool(tool);
    if (Fenster) Fenster->Figurzeichnen();
}

void repaint_colours() {
    // update() only queues a paint, so the colours must be in the state by the time the message
    // loop runs, not necessarily before this call.
    for (auto* halves : {&palette.primary_halves, &palette.secondary_halves})
        for (QPointer<QWidget>& w : *halves)
            if (w) w->update();
    for (QWidget* w : {palette.primary_swatch.data(), palette.secondary_swatch.data()})
        if (w) w->update();
}

// The preview follows a colour change while the gradient bar shows.
void preview_after_colour_change() {
    // A hidden gradient bar needs no refresh: the preview reads the current colours anyway when it
    // is next painted.
    if (palette.gradient_bar && palette.gradient_bar->isVisible()) verlaufberechnen();
}

// True means the click was spent on showing help, and the caller must stop before it changes
// anything.
bool help_step() {
    if (!is_help_mode()) return false;
    show_help_topic(help_topic_colours);
    return true;
}

}  // namespace

// Null for a number outside 1 to 45, and also before the cells are built or after they are gone.
// Entry 41 does return widgets, though hidden ones.
QWidget* palette_half(int n, bool secondary) {
    if (n < 1 || n > palette_size) return nullptr;
    return (secondary ? palette.secondary_halves : palette.primary_halves)[size_t(n)].data();
}

void color1aClick(int n, bool secondary) {
    if (n < 1 || n > palette_size) return;
    // The colour is copied, and the edits below use this copy. For n = 7 on the first half, entry
    // 7 becomes the current colour; on the second half it becomes the secondary colour.
    const TColor c = state.document.palette_colours[size_t(n)];
    (secondary ? state.attributes.secondary_colour : state.attributes.current_colour) = c;
    command_state_pass();
    QWidget* swatch = secondary ? palette.secondary_swatch : palette.primary_swatch;
    // The swatch may have been hidden by a selection. Choosing a colour brings it back, and the
    // flag in state.window is set along with it so that the two agree.
    if (swatch) swatch->show();
    (secondary ? state.window.secondary_swatch_shown : state.window.primary_swatch_shown) = 1;
    repaint_colours();
    // Only the colour just chosen is handed to the gradient edit; std::nullopt stands in the
    // other's place. The first half also sets the object colour, the second half the border
    // colour.
    apply_to_selection([&] {
        if (!secondary) {
            apply_colour_to_selection(c);
            apply_gradient_colours_to_selection(c, std::nullopt);
        } else {
            apply_gradient_colours_to_selection(std::nullopt, c);
            apply_border_colour_to_selection(c);
        }
    });
    preview_after_colour_change();
}

void color1aMouseDown(int n, bool secondary) {
    if (n < 1 || n > palette_size) return;
    // The mask clears the top byte and keeps the three colour bytes: 0x01C8D0D4 becomes
    // 0x00C8D0D4. If the dialog gives no colour, the entry keeps its old one.
    if (const std::optional<uint32_t> chosen = ask_colour(state.document.palette_colours[size_t(n)]))
        state.document.palette_colours[size_t(n)] = *chosen & 0xFFFFFF;
    repaint_colours();
    // Whether chosen or not, the entry is taken as by a click.
    const QWidget* second = palette_half(n, true);
    // The click follows only while a selection or grip edit is in force and the entry's second
    // half is enabled, whichever half was pressed. Otherwise just the palette entry changes and
    // the current colours stay.
    if (second && second->isEnabled() && editing_selection()) color1aClick(n, secondary);
}

namespace {

// `colour` refers to a field of state.attributes, so assigning it changes the state directly, and
// the repaint already shows the new value.
void swatch_edit(TColor& colour) {
    if (const std::optional<uint32_t> chosen = ask_colour(colour)) colour = *chosen & 0xFFFFFF;
    repaint_colours();
    preview_after_colour_change();
    // These edits run whether or not the dialog gave a colour, and they read both colours from the
    // state, so the selection takes the pair as it then stands.
    apply_to_selection([] {
        apply_colour_to_selection(state.attributes.current_colour);
        apply_gradient_colours_to_selection(state.attributes.current_colour, state.attributes.secondary_colour);
    });
}

}  // namespace

void primaerfarbeMouseDown() { swatch_edit(state.attributes.current_colour); }

void sekundaerfarbeMouseDown() { swatch_edit(state.attributes.secondary_colour); }

void SpeedButton3Click() {
    if (help_step()) return;
    // The state's two colours are swapped first, for the swatches and preview; the selection's
    // colours are then swapped by a separate edit that is given no colours.
    std::swap(state.attributes.current_colour, state.attributes.secondary_colour);
    repaint_colours();
    preview_after_colour_change();
    apply_to_selection([] { swap_selection_colours(); });
}

// ---- palette files

std::optional<std::vector<TColor>> read_palette_file(const std::string& path) {
    QFile f(to_qstring(path));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // Only the header and 45 colours are read; whatever follows is ignored.
    const QByteArray bytes = f.read(palette_header + 4 * palette_size);
    // The size is tested first, so that bytes 0 to 8 exist when they are read. The first byte is
    // the length of the text after it, 5.
    if (bytes.size() < palette_header || uint8_t(bytes[0]) != 5 || bytes.mid(1, 5) != "NBPAL") return std::nullopt;
    // Without the uint8_t cast a count above 127 could turn negative. A count of 200 is cut to 45,
    // and a count of 0 gives an empty list, which is a valid result and not a failure.
    const int count = std::min(int(uint8_t(bytes[8])), palette_size);
    // A file that ends before its colours changes nothing.
    if (bytes.size() < palette_header + 4 * count) return std::nullopt;
    std::vector<TColor> colours(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData()) + palette_header + 4 * i;
        // Four bytes per colour, lowest first: D4 D0 C8 00 becomes 0x00C8D0D4. The top byte is
        // kept as the file has it.
        colours[size_t(i)] = TColor(b[0]) | (TColor(b[1]) << 8) | (TColor(b[2]) << 16) | (TColor(b[3]) << 24);
    }
    return colours;
}

// Writes the layout that read_palette_file expects, 9 + 4 * 45 = 189 bytes in all. Slot 0 of the
// array is left out.
bool write_palette_file(const std::string& path, const std::array<TColor, 46>& colours, int* error) {
    QByteArray bytes;
    bytes.append(char(5)).append("NBPAL").append(2, char(0)).append(char(palette_size));
    for (int n = 1; n <= palette_size; ++n)
        for (int shift = 0; shift < 32; shift += 8) bytes.append(char((colours[size_t(n)] >> shift) & 0xFF));
    // The length is passed explicitly because the data contains zero bytes, which would end a
    // plain C string early.
    return write_file_atomically(path, std::string_view(bytes.constData(), size_t(bytes.size())), error);
}

void SpeedButton1Click() {
    if (help_step()) return;
    const std::string path = ask_file_name(FileDialogKind::Open, "Farbpalette laden", "", palette_filter);
    // An empty or nonexistent path leaves the palette as it was, without a message.
    if (!path.empty() && QFileInfo::exists(to_qstring(path))) {
        const std::optional<std::vector<TColor>> colours = read_palette_file(path);
        if (!colours) {
            show_message(msg_no_palette, MessageKind::Error, MessageButtons::Ok);
        } else {
            // The file's first colour goes to entry 1. A shorter file replaces only the front:
            // with 16 colours, entries 17 to 45 keep theirs.
            for (size_t i = 0; i < colours->size(); ++i) state.document.palette_colours[i + 1] = (*colours)[i];
        }
    }
    repaint_colours();
}

void SpeedButton2Click() {
    if (help_step()) return;
    const std::string path =
        confirmed_save_name(ask_file_choice(FileDialogKind::Save, "Farbpalette speichern", "", palette_filter),
                            palette_filter);
    // An empty name means there is nothing to save to, so the function ends quietly.
    if (path.empty()) return;
    int error = 0;
    if (!write_palette_file(path, state.document.palette_colours, &error))
        show_message(with_write_cause(msg_palette_not_written, path, error), MessageKind::Error, MessageButtons::Ok);
}

// ---- gradient preview

std::vector<TColor> gradient_preview_colours(TColor start, TColor end, int width, bool hls, bool hue_reverse) {
    std::vector<TColor> lines;
    // Guards the divisions by width below and the reserve, where a negative width would become a
    // huge size.
    if (width <= 0) return lines;
    lines.reserve(size_t(width));
    const auto channel = [](TColor c, int shift) { return double((c >> shift) & 0xFF); };
    if (!hls) {
        float v[3], step[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = float(channel(start, 8 * k));
            // Dividing by width, not width - 1, means the last column stops one step short of the
            // end colour. From 0 to 254 over 127 columns the step is 2, and the last column gets
            // 252.
            step[k] = float((channel(end, 8 * k) - channel(start, 8 * k)) / width);
        }
        for (int i = 0; i < width; ++i) {
            TColor c = 0;
            // The repeated float additions can drift slightly past the ends. The clamp keeps each
            // value within its byte, so it cannot spill into the next channel.
            for (int k = 0; k < 3; ++k) c |= TColor(std::clamp(int(std::lround(v[k])), 0, 255)) << (8 * k);
            lines.push_back(c);
            for (int k = 0; k < 3; ++k) v[k] += step[k];
        }
        return lines;
    }
    const Hsl a = convert_rgb_to_hsl(uint8_t(start), uint8_t(start >> 8), uint8_t(start >> 16));
    const Hsl b = convert_rgb_to_hsl(uint8_t(end), uint8_t(end >> 8), uint8_t(end >> 16));
    double h0 = a.hue, h1 = b.hue;
    // Adding a full turn to the smaller hue sends the run the other way round the circle. From 90
    // to 30 the end becomes 390, so the hue climbs by 300 instead of falling by 60. Equal hues
    // give a whole turn. Without the flag the hue goes straight between the two numbers, even if
    // that is the longer way: 350 to 10 falls by 340.
    if (hue_reverse) (h0 <= h1 ? h0 : h1) += 360;
    double h = h0, l = a.lightness, s = a.saturation;
    const double dh = (h1 - h0) / width, dl = double(b.lightness - a.lightness) / width,
                 ds = double(b.saturation - a.saturation) / width;
    for (int i = 0; i < width; ++i) {
        lines.push_back(convert_hsl_to_rgb(int(std::lround(h)), int(std::lround(l)), int(std::lround(s))));
        h += dh;
        l += dl;
        s += ds;
        // The hue goes on round the circle: a full turn back or ahead.
        if (h < 0) h += 360;
        if (h > 360) h -= 360;
    }
    return lines;
}

// Calculates nothing itself: it queues a repaint, and the preview's paintEvent then fetches the
// colours.
void verlaufberechnen() {
    if (palette.preview) palette.preview->update();
}

void show_current_colours() { repaint_colours(); }

// ---- building

namespace {

QWidget* build_palette(TFenster& window, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName("Farbauswahlpanel");
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(2);

    auto* swatches = new QHBoxLayout;
    swatches->setSpacing(1);
    auto* primary = new TColourPanel(box, "primaerfarbe", QSize(22, 22), [] { return state.attributes.current_colour; },
                                     [](Qt::MouseButton b) {
                                         // The right button opens the colour dialog without
                                         // looking at help mode. The left button gives help mode
                                         // its turn first and otherwise only refreshes the
                                         // preview.
                                         if (b == Qt::RightButton) {
                                             primaerfarbeMouseDown();
                                         } else if (b == Qt::LeftButton && !help_step()) {
                                             verlaufberechnen();
                                         }
                                     });
    primary->setToolTip(q("Aktuelle Zeichenfarbe"));
    auto* secondary = new TColourPanel(box, "sekundaerfarbe", QSize(22, 22),
                                       [] { return state.attributes.secondary_colour; }, [](Qt::MouseButton b) {
                                           if (b == Qt::RightButton)
                                               sekundaerfarbeMouseDown();
                                           else if (b == Qt::LeftButton)
                                               help_step();
                                       });
    secondary->setToolTip(q("Aktuelle Zweitfarbe"));
    QToolButton* swap = make_icon_button(box, "SpeedButton3", "swap_colours.svg", "Farben tauschen");
    QObject::connect(swap, &QToolButton::clicked, swap, [] { SpeedButton3Click(); });
    // A selection hides the swatches until a colour is chosen for it; their
    // room stays, so the bar keeps its width and the surface its size.
    for (QWidget* w : {static_cast<QWidget*>(primary), static_cast<QWidget*>(secondary)}) {
        // sizePolicy() returns a copy, so the changed policy has to be set back on the widget.
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    swatches->addWidget(primary);
    swatches->addWidget(swap);
    swatches->addWidget(secondary);
    column->addLayout(swatches);
    palette.primary_swatch = primary;
    palette.secondary_swatch = secondary;

    auto* files = new QHBoxLayout;
    files->setSpacing(1);
    QToolButton* load = make_icon_button(box, "SpeedButton1", "palette_load.svg", "Farbpalette laden");
    QToolButton* save = make_icon_button(box, "SpeedButton2", "palette_save.svg", "Farbpalette speichern");
    for (QToolButton* b : {load, save}) files->addWidget(b);
    QObject::connect(load, &QToolButton::clicked, load, [] { SpeedButton1Click(); });
    QObject::connect(save, &QToolButton::clicked, save, [] { SpeedButton2Click(); });
    column->addLayout(files);

    auto* scroll = new QScrollArea(box);
    scroll->setObjectName("farbPanel");
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* strip = new QWidget(scroll);
    auto* grid = new QGridLayout(strip);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    // The grid row is counted apart from n because entry 41 takes no row: entry 40 sits in row 39
    // and entry 42 in row 40.
    int row = 0;
    for (int n = 1; n <= palette_size; ++n) {
        for (bool second : {false, true}) {
            const std::string name = "color" + std::to_string(n) + (second ? "b" : "a");
            // n and second are captured by value, since the handlers outlive this pass of the
            // loop. The colour is looked up by number at each paint, so loading a palette needs no
            // rebuilding of cells.
            auto* half = new TColourPanel(strip, name.c_str(), QSize(30, 15),
                                          [n] { return state.document.palette_colours[size_t(n)]; },
                                          [n, second](Qt::MouseButton b) {
                                              if (b == Qt::LeftButton) color1aClick(n, second);
                                              if (b == Qt::RightButton) color1aMouseDown(n, second);
                                          });
            (second ? palette.secondary_halves : palette.primary_halves)[size_t(n)] = half;
            // Entry 41 is kept, loaded and saved, but has no cell of its own.
            if (n == 41) {
                // The half is still a child of the strip, though outside the grid, and would
                // appear over the other cells when the strip is shown.
                half->hide();
                continue;
            }
            grid->addWidget(half, row, second ? 1 : 0);
        }
        if (n != 41) ++row;
    }
    scroll->setWidget(strip);
    // Two halves of 30 pixels plus the scroll bar's own width. With horizontal scrolling off, a
    // narrower area would cut off part of the second column.
    scroll->setFixedWidth(strip->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    column->addWidget(scroll, 1);
    (void)window;
    return box;
}

void build_gradient_controls(TFenster& window) {
    QWidget* bar = window.findChild<QWidget*>("Verlaufpanel");
    if (!bar || !bar->layout()) return;
    palette.gradient_bar = bar;
    // The bar must have been given a box layout, as the insertWidget used at the end belongs to
    // QBoxLayout.
    auto* layout = static_cast<QBoxLayout*>(bar->layout());
    int at = layout->count();
    if (QWidget* corners = bar->findChild<QWidget*>("Eckenpanel3")) {
        const int i = layout->indexOf(corners);
        // indexOf gives -1 for a widget that is not directly in this layout; the controls then go
        // to the end, as they do when there is no such panel.
        if (i >= 0) at = i;
    }
    auto* preview_panel = new QFrame(bar);
    preview_panel->setObjectName("Verlaufspanel");
    preview_panel->setFrameShape(QFrame::StyledPanel);
    auto* pl = new QHBoxLayout(preview_panel);
    pl->setContentsMargins(1, 1, 1, 1);
    auto* preview = new TGradientPreview(preview_panel);
    pl->addWidget(preview);
    palette.preview = preview;

    auto* slider = new QSlider(Qt::Horizontal, bar);
    slider->setObjectName("TrackBar3");
    slider->setRange(0, 20);
    slider->setValue(0);
    slider->setFixedWidth(90);
    slider->setToolTip(q("Transparenz 0%"));
    QObject::connect(slider, &QSlider::valueChanged, slider, [slider](int p) {
        // The setting stores the slider position, not the percentage. One position is 5%, so
        // position 7 shows as 35%.
        gradient_tool_settings.transparency_position = p;
        slider->setToolTip(q("Transparenz ") + QString::number(5 * p) + "%");
    });
    auto* rgb = new QRadioButton(q("RGB"), bar);
    rgb->setObjectName("vRGB");
    rgb->setChecked(true);
    auto* hls = new QRadioButton(q("HLS"), bar);
    hls->setObjectName("vHLS");
    auto* reverse = new QCheckBox(q("Farbkreis im Gegenuhrzeigersinn"), bar);
    reverse->setObjectName("CheckBox9");
    reverse->hide();
    // clicked comes from the user's press and not from setChecked, so the initial check above does
    // not run this handler. Hiding the box leaves its stored direction unchanged, and it applies
    // again when HLS is chosen.
    QObject::connect(rgb, &QRadioButton::clicked, rgb, [reverse] {
        gradient_tool_settings.gradient_hls_mode = 0;
        verlaufberechnen();
        reverse->hide();
    });
    QObject::connect(hls, &QRadioButton::clicked, hls, [reverse] {
        gradient_tool_settings.gradient_hls_mode = 1;
        verlaufberechnen();
        reverse->show();
    });
    QObject::connect(reverse, &QCheckBox::clicked, reverse, [](bool on) {
        gradient_tool_settings.gradient_hue_counterclockwise = on ? 1 : 0;
        verlaufberechnen();
    });
    // at++ places each control after the one before it; a fixed position would reverse their
    // order.
    for (QWidget* w : std::initializer_list<QWidget*>{preview_panel, new QLabel("0%", bar), slider,
                                                      new QLabel("100%", bar), rgb, hls, reverse})
        layout->insertWidget(at++, w);
}

}  // namespace

void install_colour_palette(TFenster& window) {
    // Without the tool bar no cells or swatches are built, and the gradient controls are still
    // attempted.
    if (auto* left = window.findChild<QToolBar*>("Hauptmenue")) left->addWidget(build_palette(window, left));
    build_gradient_controls(window);
    // Gradient choices made in an earlier window do not carry over into the new one.
    gradient_tool_settings = GradientToolSettings{};
}

// Only the pointers are dropped; deleting the widgets is left to their Qt parents. Later repaint
// calls then find nothing to update.
void uninstall_colour_palette() { palette = PaletteWindow{}; }

}  // namespace zk
