// The main window's wiring: the creation of its controls and menus, the
// start-up that installs every command module on it, the handlers that hand
// its events to those modules, and the close that saves what they keep. It
// lives apart from fenster.cpp, with no header of its own, so that the window
// class stays below the modules that build on it.

#include <algorithm>
#include <span>
#include <string_view>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "mainwindow/colour_palette.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/context_menus.h"
#include "mainwindow/display_switches.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/drawing_info_form.h"
#include "mainwindow/drawing_options.h"
#include "mainwindow/exchange_formats.h"
#include "mainwindow/fenster.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "mainwindow/help_mode.h"
#include "mainwindow/input_dispatch.h"
#include "mainwindow/layer_commands.h"
#include "mainwindow/layer_dialogs.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/named_views.h"
#include "mainwindow/parameter_fields.h"
#include "mainwindow/property_bars.h"
#include "mainwindow/settings_dialogs.h"
#include "mainwindow/surface.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_families.h"
#include "mainwindow/tool_palettes.h"
#include "mainwindow/view_commands.h"
#include "model/edits/undo.h"
#include "model/geometry/view_transform.h"
#include "model/settings/message_texts.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/object_store.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/message.h"
#include "render/overlays.h"
#include "render/view.h"

namespace zk {

namespace {

// The default palette of the 45 colour cells.
constexpr TColor rgb(uint8_t r, uint8_t g, uint8_t b) { return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16); }
// rgb packs red into the lowest byte, then green, then blue: rgb(255, 128, 0) gives 255 + 128 *
// 256 = 0x0080FF. The order of the entries is the order of the cells, since prepare_main_window
// copies them by position.
constexpr std::array<TColor, 45> default_palette = {
    rgb(0, 0, 0),       rgb(64, 64, 64),     rgb(128, 128, 128), rgb(192, 192, 192), rgb(255, 255, 255),
    rgb(255, 192, 192), rgb(255, 128, 128), rgb(255, 64, 64),   rgb(255, 0, 0),     rgb(192, 0, 0),
    rgb(128, 0, 0),     rgb(128, 64, 0),    rgb(192, 128, 0),   rgb(255, 128, 0),   rgb(255, 192, 0),
    rgb(255, 255, 0),   rgb(255, 255, 128), rgb(255, 255, 192), rgb(192, 255, 192), rgb(128, 255, 128),
    rgb(64, 255, 64),   rgb(0, 255, 0),     rgb(0, 192, 0),     rgb(0, 128, 0),     rgb(0, 128, 64),
    rgb(0, 192, 128),   rgb(0, 255, 192),   rgb(0, 255, 255),   rgb(128, 255, 255), rgb(192, 255, 255),
    rgb(192, 192, 255), rgb(128, 128, 255), rgb(64, 64, 255),   rgb(0, 0, 255),     rgb(0, 0, 192),
    rgb(0, 0, 128),     rgb(64, 0, 128),    rgb(128, 0, 192),   rgb(192, 0, 255),   rgb(255, 0, 255),
    rgb(255, 64, 255),  rgb(255, 128, 255), rgb(255, 192, 255), rgb(255, 0, 192),   rgb(255, 0, 128),
};

const char* const msg_settings_unreadable = "Ein interner Fehler ist aufgetreten: INI-Datei-Name nicht gesetzt!";
// Both section names are used for reading at the start and for writing in Aufraeumen. Changing one
// loses the button states users have already stored under it.
const char* const sec_snap_buttons = "FangenButtons";
const char* const sec_display_buttons = "SichtbarButtons";

// The captions and titles in the sources are taken as UTF-8, so umlauts in them survive whatever
// the system's code page is.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// ---- construction

TFenster::~TFenster() {
    // FormDestroy: the help calls go nowhere from now on.
    uninstall_colour_palette();
    // The modules go while the window and its controls still exist, because Qt deletes the child
    // widgets only after this body has run. The input dispatch and the main window services, which
    // FormCreate installs first, go last.
    uninstall_named_views();
    uninstall_macros();
    // Deletes the dialogs even when they are still showing. Fenster still points to this window
    // here, as it is cleared only in the last step.
    free_all_dialogs();
    uninstall_parameter_fields();
    uninstall_layer_commands();
    uninstall_tool_palettes();
    uninstall_architecture_tools();
    uninstall_symbols();
    uninstall_pictures();
    uninstall_select_tool();
    uninstall_tools();
    uninstall_settings_dialogs();
    uninstall_drawing_info_form();
    uninstall_exchange_formats();
    uninstall_document_commands();
    uninstall_input_dispatch();
    uninstall_main_window_services();
    // Cleared only when it points to this window, so that destroying one window cannot unregister
    // another. The application state handler connected in FormCreate tests the same pointer.
    if (Fenster == this) Fenster = nullptr;
}

// Builds the surface, rulers, scroll bars, status line and switch bars and connects their signals.
// It has to run before FormCreate, which uses the surface and the central widget without testing
// them.
void TFenster::create_controls() {
    auto* central = new QWidget(this);
    central->setObjectName("Hauptpanel");
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    constexpr int ruler_size = 26;
    linealobenpanel = new QWidget(central);
    linealobenpanel->setObjectName("linealobenpanel");
    auto* top_layout = new QVBoxLayout(linealobenpanel);
    top_layout->setContentsMargins(0, 0, 0, 0);
    // The top ruler reaches over the left ruler's column: its corner shows
    // the unit name.
    Linealoben = new TLineal(Qt::Horizontal, ruler_size, linealobenpanel);
    top_layout->addWidget(Linealoben);

    lineallinkspanel = new QWidget(central);
    lineallinkspanel->setObjectName("lineallinkspanel");
    auto* left_layout = new QVBoxLayout(lineallinkspanel);
    left_layout->setContentsMargins(0, 0, 0, 0);
    Lineallinks = new TLineal(Qt::Vertical, 0, lineallinkspanel);
    left_layout->addWidget(Lineallinks);

    Zeichenflaeche = new TZeichenflaeche(central);
    Zeichenflaeche->setMinimumSize(100, 100);

    vscrollbar = new QScrollBar(Qt::Vertical, central);
    vscrollbar->setObjectName("vscrollbar");
    hscrollbar = new QScrollBar(Qt::Horizontal, central);
    hscrollbar->setObjectName("hscrollbar");
    // One range serves both bars; prepare_main_window gives the drawing space the same width and
    // height, 10000 each.
    for (QScrollBar* bar : {hscrollbar, vscrollbar}) bar->setRange(0, state.view.drawing_space_width);

    Eckpanel = new QFrame(central);
    Eckpanel->setObjectName("Eckpanel");
    Eckpanel->setAutoFillBackground(true);
    // Fills the corner where the two scroll bars meet. Its fixed size is the width of the upright
    // bar by the height of the level one, so it makes neither the column nor the row larger than
    // its bar asks for.
    Eckpanel->setFixedSize(vscrollbar->sizeHint().width(), hscrollbar->sizeHint().height());

    // The top ruler spans columns 0 and 1, so it starts above the left ruler and ends where the
    // vertical scroll bar's column begins.
    grid->addWidget(linealobenpanel, 0, 0, 1, 2);
    grid->addWidget(lineallinkspanel, 1, 0);
    grid->addWidget(Zeichenflaeche, 1, 1);
    grid->addWidget(vscrollbar, 1, 2);
    grid->addWidget(hscrollbar, 2, 1);
    grid->addWidget(Eckpanel, 2, 2);
    // Only the surface's cell stretches. Rulers and scroll bars keep their own thickness and the
    // surface takes all the space a larger window brings.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    setCentralWidget(central);

    statusanzeige = new QLabel(this);
    statusanzeige->setObjectName("statusanzeige");
    // The progress bar lies inside the status panel, at its right end: showing
    // it moves nothing else.
    Fortschrittsanzeige2 = new QProgressBar(statusanzeige);
    Fortschrittsanzeige2->setObjectName("Fortschrittsanzeige2");
    Fortschrittsanzeige2->setRange(0, 100);
    Fortschrittsanzeige2->setTextVisible(false);
    Fortschrittsanzeige2->hide();
    // The height comes from the font in force now, for example 13 + 6 = 19 pixels. The smaller
    // font that FormCreate sets later does not change this minimum.
    statusanzeige->setMinimumHeight(statusanzeige->fontMetrics().height() + 6);
    statusanzeige->installEventFilter(this);
    statusBar()->addWidget(statusanzeige, 1);

    // The first tool bar line: the file bar, the drawing-aid and display
    // switches and the snap switches; the palettes add the keyboard bar and a
    // second line with the tool bars.
    ToolBar1 = addToolBar(q("Standard"));
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolButton50 = make_icon_button(ToolBar1, "ToolButton50", "context_help.svg", "Kontexthilfe");
    ToolButton50->setCheckable(true);
    ToolBar1->addWidget(ToolButton50);
    connect(ToolButton50, &QToolButton::clicked, this, [this] { ToolButton50Click(); });

    const auto make_bar = [this](const char* name) {
        QToolBar* bar = addToolBar(q(name));
        bar->setObjectName(name);
        bar->setMovable(false);
        return bar;
    };
    QToolBar* grid_bar = make_bar("ToolBar2_raster");
    QToolBar* display_bar = make_bar("ToolBar2");
    QToolBar* snap_bar = make_bar("ToolBar5_fangen");
    const auto make_switch = [](QToolBar* bar, const SwitchButtonRow& row) {
        QToolButton* b = make_icon_button(bar, row.name, row.icon, row.hint);
        b->setCheckable(true);
        // The help topic number travels with the button as a property, and shows_help reads it
        // back from there on each click.
        b->setProperty("Tag", row.help);
        bar->addWidget(b);
        return b;
    };
    // In help mode a switch button shows its topic and keeps its state.
    const auto shows_help = [](QToolButton* b, bool checked) {
        // The topic is recorded on each click, in help mode or not; only the rest depends on the
        // mode.
        set_tool_help_context(b->property("Tag").toInt());
        if (!is_help_mode()) return false;
        // Qt has already toggled the button when clicked arrives, so the old state is the opposite
        // of the reported one: a click that reports true puts the button back to false. setChecked
        // does not emit clicked, so this cannot call the handler again.
        b->setChecked(!checked);
        show_help_topic(state.tool.help_context_id);
        return true;
    };
    const std::span<const SwitchButtonRow> display_rows = display_switch_rows();
    // The position of a row is also the button's index in display_buttons and its place in the
    // stored settings. Reordering the table would give users' saved states to other buttons.
    // InitSichtbarButtons and Aufraeumen use the slots without a null test, so the table must fill
    // them all.
    for (size_t i = 0; i < display_buttons.size() && i < display_rows.size(); ++i) {
        const SwitchButtonRow& row = display_rows[i];
        // Only rows that name ToolBar2_raster go to the grid bar; a row with any other bar name
        // lands on the display bar.
        QToolButton* b = make_switch(std::string_view(row.bar) == "ToolBar2_raster" ? grid_bar : display_bar, row);
        display_buttons[i] = b;
        connect(b, &QToolButton::clicked, this, [this, b, shows_help](bool checked) {
            if (shows_help(b, checked)) return;
            // The switches must be copied first, because the visibility of the rulers and the
            // redraw both depend on their new values.
            copy_display_buttons_to_switches();
            linealobenpanel->setVisible(state.display.rulers_on);
            lineallinkspanel->setVisible(state.display.rulers_on);
            Figurzeichnen();
        });
    }
    const std::span<const SwitchButtonRow> snap_rows = snap_switch_rows();
    // As with the display buttons, the row's position is the index in the stored settings. A snap
    // switch changes no drawing output here, so its handler ends without a redraw.
    for (size_t i = 0; i < snap_buttons.size() && i < snap_rows.size(); ++i) {
        QToolButton* b = make_switch(snap_bar, snap_rows[i]);
        snap_buttons[i] = b;
        connect(b, &QToolButton::clicked, this, [this, b, shows_help](bool checked) {
            if (shows_help(b, checked)) return;
            copy_snap_buttons_to_switches();
        });
    }

    // The smallest window the bars and the surface still work in.
    setMinimumSize(640, 453);

    connect(Zeichenflaeche, &TZeichenflaeche::clicked, this, [this] { ZeichenflaecheClick(); });
    connect(Zeichenflaeche, &TZeichenflaeche::wheel_turned, this, [](int delta) { FormMouseWheel(delta); });
    // The overlays hold plain addresses of the surface's two canvases. They are taken again at
    // each replacement, otherwise overlay drawing would go on with the addresses of the earlier
    // ones.
    connect(Zeichenflaeche, &TZeichenflaeche::pictures_replaced, this, [this] {
        overlay_targets.surface = &Zeichenflaeche->surface_canvas();
        overlay_targets.back_buffer = &Zeichenflaeche->back_buffer_canvas();
    });
    // Layout passes resize the surface before the window has been shown; shown_once_ keeps those
    // from painting. The rulers' handler below has the same guard.
    connect(Zeichenflaeche, &TZeichenflaeche::resized, this, [this] {
        if (shown_once_) ZeichenflaechePaint();
    });
    const auto rulers_resized = [this] {
        if (state.display.rulers_on && shown_once_) linealzeichnen();
    };
    connect(Linealoben, &TLineal::resized, this, rulers_resized);
    connect(Lineallinks, &TLineal::resized, this, rulers_resized);
    // A click beside the handle moves by the large step of the last
    // synchronisation rather than by a whole page.
    for (QScrollBar* bar : {hscrollbar, vscrollbar}) {
        // Qt emits actionTriggered before the new position becomes the value, so value() is still
        // the old one and setSliderPosition replaces the page step Qt had chosen. With value 300,
        // step 80 and maximum 350 the bar goes to 350, not 380.
        connect(bar, &QAbstractSlider::actionTriggered, bar, [bar](int action) {
            const int step = bar->property(scroll_bar_large_step_property).toInt();
            // Without a synchronisation the property is missing and reads as 0; the bar then keeps
            // Qt's own page step.
            if (step <= 0) return;
            if (action == QAbstractSlider::SliderPageStepAdd)
                bar->setSliderPosition(std::min(bar->maximum(), bar->value() + step));
            else if (action == QAbstractSlider::SliderPageStepSub)
                bar->setSliderPosition(std::max(bar->minimum(), bar->value() - step));
        });
    }
    // While the view itself is setting the bars, the change is not a user's scroll. Passing it on
    // would move the view again from a position that came from the view.
    connect(hscrollbar, &QScrollBar::valueChanged, this, [this](int value) {
        if (view_state.scroll_bars_syncing) return;
        hScrollBarChange(*this, value);
    });
    connect(vscrollbar, &QScrollBar::valueChanged, this, [this](int value) {
        if (view_state.scroll_bars_syncing) return;
        vScrollBarChange(*this, value);
    });
}

// The headings come first, because the lookups below find the menus by the object names given
// here. The menu's own action gets the suffix _action, which keeps the two names apart.
void TFenster::create_menus() {
    for (const MenuHeading& heading : main_menus()) {
        QMenu* m = menuBar()->addMenu(q(heading.caption));
        m->setObjectName(heading.name);
        m->menuAction()->setObjectName(QString(heading.name) + "_action");
    }
    // findChild gives null when no heading has that name, and FormShow uses Test1 without a test.
    // Renaming a heading in the menu table therefore means changing the name here too.
    Datei1 = findChild<QMenu*>("Datei1");
    Anzeige1 = findChild<QMenu*>("Anzeige1");
    Hilfe1 = findChild<QMenu*>("Hilfe1");
    Test1 = findChild<QMenu*>("Test1");
    create_context_menus(this);
    for (const MenuCommand* command : main_menu_commands()) make_menu_action(*this, *command);
}

// Takes back both flags that note_dialog_closed sets, so pointer moves on the surface count again
// and a press is no longer tied to the closed dialog.
void TFenster::Timer1Timer() {
    set_surface_moves_resting(false);
    tool_dispatch.dialog_close_press_pending = false;
}

// Reached through the event filter that FormCreate puts on the application. Both flags stay set
// until Timer1Timer clears them.
void TFenster::note_dialog_closed() {
    set_surface_moves_resting(true);
    tool_dispatch.dialog_close_press_pending = true;
}

// Start-up in a fixed order: install the modules, set the defaults, size the window, load the
// settings, then let prepare_main_window apply them. The controls must already exist. The services
// and the input dispatch are installed before the command modules.
void TFenster::FormCreate() {
    install_main_window_services(*this);
    install_input_dispatch(this);
    install_tools(*this);
    install_select_tool();
    install_architecture_tools(*this);
    install_symbols(*this);
    install_document_commands(*this);
    install_pictures(*this);
    install_exchange_formats(*this);
    install_view_commands(*this);
    install_drawing_info_form(*this);
    install_settings_dialogs(*this);
    install_drawing_options(*this);
    install_display_switches(*this);
    install_tool_palettes(*this);
    install_property_bars(*this);
    install_select_bar_panels();
    install_parameter_fields(*this);
    install_layer_dialogs(*this);
    install_layer_commands(*this);
    install_macros(*this);
    install_named_views(*this);
    install_colour_palette(*this);
    install_help_mode(*this);

    state.settings.scanner_source = -1;
    state.settings.running_on_nt = 1;  // the renderer turns pictures only on this platform family
    state.document.texture_names.clear();
    state.document.texture_pictures.clear();

    // Help: the pages shipped into the program folder.
    help_state.help_folder = program_folder() + "/help";
    // A missing help file is only reported; the start goes on without it.
    help_state.help_file = help_state.help_folder + "/index.html";
    if (!QFileInfo::exists(to_qstring(help_state.help_file)))
        show_message("Hilfe-Datei nicht gefunden\r" + help_state.help_file, MessageKind::Information);

    // The data folders are taken from the working folder, not the program's.
    const std::string cwd = from_qstring(QDir::currentPath());
    // The symbols' metadata and the shipped catalogue live in the program folder, which is writable.
    state.settings.symbol_info_folder = program_folder() + "/Symbolinformationen/";
    settings.paths.path_textures = cwd + "/Texturen/";
    settings.paths.path_symbols = program_folder() + "/Symbole/";
    // The macro menus are the user's, kept in the program folder.
    state.settings.macro_menu_file = program_folder() + "/standard.zkm";

    // The size is given in pixels, so it does not grow with the screen's resolution setting. Child
    // widgets without a font of their own inherit it.
    QFont f = font();
    f.setPixelSize(10);
    setFont(f);

    state.view.draw_to_back_buffer = 1;
    Zeichenflaeche->ensure_pictures();

    store.point_count = 0;
    set_current_view(1.0, {0, 0});
    state.document.last_integrity_check_tick = tick_ms();

    // 50 stands when the reading leaves depth unchanged. Only 10, 50 and 100 are accepted: a
    // stored 20 is ignored and undo_depth_setting keeps the value it had.
    uint8_t depth = 50;
    read_ini_undo_steps(depth);
    if (depth == 10 || depth == 50 || depth == 100) state.settings.undo_depth_setting = depth;

    reset_last_tools_per_group();

    state.document.autosave_start_tick = tick_ms();
    // An empty name means that no such file exists yet; FormCloseQuery skips empty names when it
    // deletes these two files.
    state.document.autosave_file_name.clear();
    state.document.backup_file_name.clear();
    state.attributes.guide_line_mode = 1;
    state.attributes.fill_mode = 1;

    state.settings.clipboard_temp_file = temp_file_path("zkclip.tmp");
    state.settings.clipboard_temp_file_2 = temp_file_path("NBclip.TMP");
    state.settings.picture_temp_file = temp_file_path("temp.png");
    state.settings.preview_picture_file = temp_file_path("temp.bmp");

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Leaves 5 pixels free, for example 1040 - 5 = 1035. On a very low screen Qt raises the
        // height to the minimum of 453 set in create_controls, which is above the 200 used here.
        resize(area.width(), std::max(200, area.height() - 5));
        move(area.topLeft());
    } else {
        resize(1024, 768);
    }
    // The controls take their sizes now, so that the zoom to the sheet below
    // fits the surface the window will show.
    if (layout()) layout()->activate();
    // The central layout can share out its space only after the window's layout has given the
    // central widget its size, hence this order.
    if (centralWidget()->layout()) centralWidget()->layout()->activate();

    state.layers.current_layer = 0;
    // Every dialog window's close passes here (note_dialog_closed).
    qApp->installEventFilter(this);
    // The destructor clears Fenster before Qt drops this connection, and the test covers the time
    // in between. Each state other than active, such as hidden or suspended, counts as
    // deactivated.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (Fenster != this) return;
        if (s == Qt::ApplicationActive)
            ApplicationActivate();
        else
            AppDeactivate();
    });

    // Loaded before prepare_main_window, which reads the recent files and several display settings
    // from the loaded values.
    load_all_settings();
    prepare_main_window();
    // prepare_main_window can end the application and return half done when the options cannot be
    // read. The remaining steps would then work on a window that was never fully set up.
    if (termination_requested) return;

    end_typed_point_replay();
    state.selection.selection_box = TBox{0, 0, 0, 0};
    state.view.repaint_rect = {};
    // A position of -1, -1 lies outside the surface. The activation handlers set the same value,
    // so that no earlier crosshair position is carried on.
    state.view.crosshair_pos = {-1, -1};
    versionslayout();
}

// The array starts with zeros, so a state the reading does not fill leaves its button up. The text
// settings come in through the same call, as Aufraeumen writes them together. There must be no
// more than seven snap buttons, the size of the array.
void TFenster::InitFangenButtons() {
    std::array<uint8_t, 7> down{};
    read_ini_snap_buttons_and_text(sec_snap_buttons, down, settings.text_settings);
    for (size_t i = 0; i < snap_buttons.size(); ++i) snap_buttons[i]->setChecked(down[i] != 0);
    copy_snap_buttons_to_switches();
}

void TFenster::InitSichtbarButtons() {
    std::array<uint8_t, 10> down{};
    read_ini_button_states(sec_display_buttons, down);
    // setChecked does not emit clicked, so the click handlers stay silent and nothing is redrawn
    // for each button. The switches are therefore copied once, after the loop.
    for (size_t i = 0; i < display_buttons.size(); ++i) display_buttons[i]->setChecked(down[i] != 0);
    copy_display_buttons_to_switches();
}

// Turns the stored settings into the running state, then sets the menu ticks from that state. The
// buttons are restored first because the rulers' visibility follows from the display switches.
void TFenster::prepare_main_window() {
    InitFangenButtons();
    InitSichtbarButtons();
    linealobenpanel->setVisible(state.display.rulers_on);
    lineallinkspanel->setVisible(state.display.rulers_on);

    reset_object_store();

    TProjektopt project;
    TSaveOpt saving;
    // Both groups are needed. If the first cannot be read the second is not tried, and the program
    // ends before an unread sheet size or save mode reaches the state.
    if (!read_ini_project_options(project) || !read_ini_save_options(saving)) {
        show_message(msg_settings_unreadable, MessageKind::Error, MessageButtons::Ok);
        end_application();
        return;
    }
    state.sheet.sheet_width = project.sheet_width;
    state.sheet.sheet_height = project.sheet_height;
    // The index is forced into 1 to 9 before it is narrowed: 0 becomes 1 and 12 becomes 9.
    set_unit(uint8_t(std::clamp(project.unit_index, 1, 9)), project.unit_name, project.unit_factor);
    state.sheet.drawing_scale = project.scale;
    state.settings.autosave_enabled = saving.autosave_on;
    state.settings.autosave_interval = saving.autosave_interval_ms;
    state.settings.make_backup = saving.backup_copy;
    state.settings.autosave_delete_on_close = saving.delete_autosave;
    // Clamped before the cast, since 300 would otherwise wrap round to 44. FormCloseQuery asks for
    // 1, closes without saving for 2 and saves without asking for all other values, so a stored
    // -1, which becomes 0, means saving.
    state.settings.save_on_exit = uint8_t(std::clamp(saving.at_exit_mode, 0, 255));

    state.view.drawing_space_width = 10000;
    state.view.drawing_space_height = 10000;
    read_ini_grey_settings(state.layers.grey_inactive_layers, state.layers.grey_inactive_sub_layers);
    place_sheet_and_user_origin();

    // The two view entries exclude each other, and the whole-sheet command is available only in
    // the sheet view.
    set_checked("Layoutansicht1", state.view.sheet_view_on);
    set_checked("Normalansicht1", !state.view.sheet_view_on);
    if (QAction* a = action("GesamtesBlatt1")) a->setEnabled(state.view.sheet_view_on);

    set_current_view(1.0, current_view().origin());
    zoom_to_sheet();

    state.layers.current_sub_layer = 1;
    bereichsfunktionen_inaktiv();
    bitmapfunktionen_inaktiv();

    // The cells count from 1: entry 0 goes to cell 1 and entry 44 to cell 45. Cell 0 is left as it
    // is.
    for (size_t i = 0; i < default_palette.size(); ++i) state.document.palette_colours[i + 1] = default_palette[i];

    // Recent files, the sixth first, so that the first stored name ends in front.
    const std::array<std::string, recent_file_count> stored = settings.recent_files;
    for (int k = recent_file_count - 1; k >= 0; --k)
        if (!stored[size_t(k)].empty()) remember_recent_file(stored[size_t(k)]);

    linealobenpanel->setVisible(state.display.rulers_on);
    lineallinkspanel->setVisible(state.display.rulers_on);
    set_checked("Lineal1", state.display.rulers_on);
    zoom_to_sheet();

    // The names are lookup keys and have to match the menu entries letter for letter, including
    // spellings such as Flchen1 and Vermaung1.
    set_checked("Flchen1", state.display.show_fills);
    set_checked("Schraffuren1", state.display.show_hatches);
    set_checked("Beschriftungen1", state.display.show_texts);
    set_checked("Vermaung1", state.display.show_dimensions);
    set_checked("Bitmaps1", state.display.show_bitmaps);
    set_checked("Farbverlufe1", state.display.show_gradients);
    set_checked("Nullpunkt1", settings.show_user_origin);
    set_checked("Blattrand1", state.display.sheet_border_shown);
    set_checked("StiftbreitenFarben1", state.display.use_pen_widths);
    set_checked("Hilfslinien2", state.display.show_guide_lines);
    set_checked("EditierteVermaung1", settings.show_edited_dimensions);
    set_checked("Details1", state.display.show_symbols_groups);
    // This tick is the reverse of its switch: it is set while placeholders are shown unresolved.
    set_checked("Projektdaten1", !state.display.resolve_placeholders);
    // Exactly one of the three entries is ticked: 1 ticks kar1, 2 ticks polar1, and any other
    // value, such as 0 or 3, ticks Keine1.
    set_checked("kar1", state.display.coordinate_display == 1);
    set_checked("polar1", state.display.coordinate_display == 2);
    set_checked("Keine1", state.display.coordinate_display != 1 && state.display.coordinate_display != 2);
    set_checked("Grenangaben1", state.display.show_sizes);
    set_checked("Raster3", state.snap.snap_to_grid);
    set_checked("Fadenkreuz1", state.display.crosshair_mode);
    set_checked("Referenzpunkt1", state.display.show_reference_point);

    pfeilaktiv();
}

void TFenster::FormShow() {
    Zeichenflaeche->ensure_pictures();
    Menstrukturladen1Click();
    start_empty_drawing();
    // A heading in the menu bar is shown through its menu action; hiding the QMenu itself would
    // leave the heading visible.
    Test1->menuAction()->setVisible(false);
    // The pen and layer lists show the drawing's pens and layers.
    refresh_pen_lists();
    refresh_layer_combo();
    refresh_sublayer_combo();
}

void TFenster::FormDeactivate() {
    toolboxcursor();
    state.window.main_window_active = 0;
    set_surface_moves_resting(true);
    // Only noted here, not stopped. The order Timer1, Timer2, Timer5 must be the same as in
    // ApplicationActivate, which restores the states by index.
    saved_timer_states_ = {Timer1->isActive(), Timer2->isActive(), Timer5->isActive()};
    timer_states_saved_ = true;
}

void TFenster::ApplicationActivate() {
    state.window.main_window_active = 1;
    state.view.crosshair_pos = {-1, -1};
    set_surface_moves_resting(true);
    // Before the first FormDeactivate there is nothing to restore, and the unset states would be
    // taken as a wish to stop the timers. The flag is not cleared here, so later activations
    // restore the last noted states again.
    if (!timer_states_saved_) return;
    QTimer* timers[3] = {Timer1, Timer2, Timer5};
    for (int i = 0; i < 3; ++i) {
        if (saved_timer_states_[size_t(i)])
            timers[i]->start();
        else
            timers[i]->stop();
    }
}

// Unlike FormDeactivate this leaves the noted timer states alone, so the next activation still
// finds those of the last window deactivation.
void TFenster::AppDeactivate() {
    toolboxcursor();
    clr();
    state.view.crosshair_pos = {-1, -1};
    state.window.main_window_active = 0;
    set_surface_moves_resting(true);
}

// ---- the document commands the start-up and the close need

// The window's own entry points into the document commands, for start-up,
// the command line and the close question.
void TFenster::start_empty_drawing() { new_drawing(*this); }

bool TFenster::open_by_name(const std::string& file_name) { return open_drawing_by_name(*this, file_name); }

void TFenster::remember_recent_file(const std::string& file_name) { ringspeicher(*this, file_name); }

// Saves under the present name only when the save command is enabled and the drawing has a name;
// otherwise it goes through save_drawing_as. False means the window must stay open.
bool TFenster::save_for_close() {
    if (save_command_enabled && !drawing_file_name.empty()) return save_drawing_file(*this);
    return save_drawing_as(*this);
}

// Decides whether the window may close. Nothing is deleted or written for the exit until the
// decision is yes, so after a refusal the user can simply go on working.
bool TFenster::FormCloseQuery() {
    // A macro run ends before the question: what it drew belongs to the
    // drawing then, and marks it changed.
    if (dispatch_hooks.end_macro_run && !dispatch_hooks.end_macro_run()) return false;
    // Reset first, so that a save cancelled earlier in the session does not block this close.
    save_cancelled = false;
    toolboxcursor();
    bool can_close = true;
    if (state.document.drawing_modified && state.settings.save_on_exit != 2) {
        if (state.settings.save_on_exit == 1) {
            const MessageResult answer = show_message(system_texts.msg_save_drawing_question,
                                                      MessageKind::Confirmation, MessageButtons::YesNoCancel);
            // Yes closes only if the save succeeds, and No closes without saving. Cancel, like any
            // other answer, keeps the window open.
            if (answer == MessageResult::Yes)
                can_close = save_for_close();
            else
                can_close = answer == MessageResult::No;
        } else {
            can_close = save_for_close();
        }
    }
    // A save that failed or was cancelled keeps the drawing and the program open.
    if (save_cancelled) can_close = false;
    if (!can_close) return false;

    Menspeichern1Click();
    // Applies to each way of closing, also after a No. The autosave and the backup then go even
    // though the last changes were not saved.
    if (state.settings.autosave_delete_on_close)
        for (const std::string& f : {state.document.autosave_file_name, state.document.backup_file_name})
            if (!f.empty() && QFileInfo::exists(to_qstring(f))) QFile::remove(to_qstring(f));
    Aufraeumen();
    return true;
}

// Writes what the next start reads back. The states come from the buttons themselves, so it must
// run while they still exist, before the window is destroyed.
void TFenster::Aufraeumen() {
    delete_temp_files_at_exit();

    std::array<uint8_t, 7> snap{};
    for (size_t i = 0; i < snap.size(); ++i) snap[i] = snap_buttons[i]->isChecked() ? 1 : 0;
    write_ini_snap_buttons_and_text(sec_snap_buttons, snap, settings.text_settings);

    TGuideLineOpt guide;
    guide.kind = settings.guide_line_kind;
    guide.movable = settings.guide_lines_movable;
    guide.colour = settings.guide_line_colour;
    guide.division = settings.guide_line_division;
    guide.angle = settings.guide_line_angle;
    write_ini_guide_line_settings(guide);

    std::array<uint8_t, 10> display{};
    for (size_t i = 0; i < display.size(); ++i) display[i] = display_buttons[i]->isChecked() ? 1 : 0;
    write_ini_button_states(sec_display_buttons, display);

    // Written front first. The next start enters them from the back, so the order survives.
    write_ini_recent_files(settings.recent_files);

    TDrawingAidsOpt aids = current_drawing_aids();
    // Changed only in the copy being written: the next start begins with the orthogonal aid off,
    // while the running state keeps its value.
    aids.orthogonal = false;
    write_ini_drawing_aids(aids);

    write_ini_default_paths(settings.paths);
    write_ini_grey_settings(state.layers.grey_inactive_layers, state.layers.grey_inactive_sub_layers);
    write_ini_undo_steps(state.settings.undo_depth_setting);
    write_ini_architecture(settings.architecture);
}

}  // namespace zk
