/*
 * Connects the picture functions with the main window. Small adapters give the raster operations
 * the form a menu entry needs, and install_pictures enters them in tables of menu, name, caption
 * and handler. Menus are found by object name, so each submenu has to be created before the rows
 * that name it. Installing also registers the picture tools and the overview's paint hook;
 * uninstall_pictures takes these two back and frees the overview and the bitmap status.
 */
#include <array>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include "mainwindow/command_enabling.h"
#include "mainwindow/fenster.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_families.h"
#include "pictures/bitmap_status.h"
#include "pictures/overview_window.h"
#include "pictures/picture_commands.h"
#include "pictures/picture_export_dialog.h"
#include "pictures/picture_tools.h"

namespace zk {

namespace {

using namespace pictures;

// A submenu of the menu `parent`, its action named as the menu so that the
// command states reach both.
void add_submenu(TFenster& window, const char* parent, const char* name, const char* caption) {
    // Does nothing when the parent is missing or the name is already taken, so a second call adds
    // no second submenu. A wrong parent name therefore goes unnoticed here.
    auto* menu = window.findChild<QMenu*>(QString::fromUtf8(parent));
    if (!menu || window.findChild<QMenu*>(QString::fromUtf8(name))) return;
    QMenu* sub = menu->addMenu(QString::fromUtf8(caption));
    sub->setObjectName(QString::fromUtf8(name));
    sub->menuAction()->setObjectName(QString::fromUtf8(name));
}

// These adapters drop the window argument and differ only in the title and the rule they pass on.
// Vectorizing is called directly instead of through run_raster_rule.
void grey(TFenster&) { run_raster_rule("Umwandeln in Graustufen", &convert_bitmap_to_grey); }
void levels(TFenster&) { run_raster_rule("Stufen reduzieren", &reduce_bitmap_levels); }
void invert(TFenster&) { run_raster_rule("Invertieren", &invert_bitmap); }
void outlines(TFenster&) { run_raster_rule("Flächen in Umrisse umwandeln", &convert_areas_to_outlines); }
void single_pixels(TFenster&) { run_raster_rule("Einzelpixel entfernen", &remove_single_pixels); }
void vectors(TFenster&) { vectorize_bitmap(); }

// One colour item: the shift of one component (0 hue, 1 lightness, 2
// saturation, 3 red, 4 green, 5 blue).
template <int component, int tenths_of_percent>
void colour_shift(TFenster&) {
    // Hue is measured on a circle of 360, the other components on a scale of 255. The step is in
    // tenths of a percent: 100 on hue gives 360 * 100 / 1000 = 36, and -10 on red gives -2.55.
    const float full = component == 0 ? 360.0f : 255.0f;
    const float shift = full * float(tenths_of_percent) / 1000.0f;
    run_raster_rule("Farben ändern", [shift](QImage& image, const RowStep& row) {
        // Only the chosen component is set; the other shifts stay 0. Places 0 to 2 go to the HSL
        // function, 3 to 5 to the RGB one.
        float s[6] = {0, 0, 0, 0, 0, 0};
        s[component] = shift;
        return component < 3 ? shift_bitmap_hsl(image, s[0], s[1], s[2], row)
                             : shift_bitmap_rgb(image, s[3], s[4], s[5], row);
    });
}

// The percentage is a template argument, so each menu entry has a handler of its own that needs no
// further parameter.
template <int percent>
void resolution(TFenster&) {
    reduce_resolution(percent);
}

constexpr int colour_topic = 10804;
constexpr int resolution_topic = 10807;

// Builds the four entries of one component. The names must come in the order -10, -1, +1, +10,
// because each is tied to its step by position; -100 stands for -10%.
template <int component>
std::array<MenuCommand, 4> colour_rows(const char* menu, const char* minus10, const char* minus1, const char* plus1,
                                       const char* plus10) {
    return {MenuCommand{menu, minus10, "-10%", "", &colour_shift<component, -100>, colour_topic},
            MenuCommand{menu, minus1, "-1%", "", &colour_shift<component, -10>, colour_topic},
            MenuCommand{menu, plus1, "+1%", "", &colour_shift<component, 10>, colour_topic},
            MenuCommand{menu, plus10, "+10%", "", &colour_shift<component, 100>, colour_topic}};
}

}  // namespace

// Expects the main menu to exist already, since entries are attached to menus looked up by name.
void install_pictures(TFenster& window) {
    register_tool_family(ToolFamilyId::picture, &picture_tool_family());
    // Checks the visible flag first, so that painting an object does not reach for the overview
    // window while it is hidden.
    dispatch_hooks.paint_object_in_overview = [](int32_t position, bool erase) {
        if (overview.overview_visible) uebersicht()->objektzeichnen(position, erase);
    };

    // Needed before the table below, whose first row goes into this submenu.
    add_submenu(window, "Datei1", "Importieren1", "&Importieren");
    const std::array import_rows{
        MenuCommand{"Importieren1", "Grafiken1", "&Grafiken...", "", &Bitmap2Click, 10106},
        MenuCommand{"Anzeige1", "GesamterPlan1", "&Zeichnungsübersicht...", "F11", &GesamterPlan1Click, 10707, true},
        MenuCommand{"Bitmap1", "Bitmap2", "&Importieren...", "", &Bitmap2Click, 10106},
        MenuCommand{"Bitmap1", "Scannen1", "&TWAIN...", "", &Scannen1Click, 10108, true},
        MenuCommand{"Bitmap1", "Scannerauswhlen1", "TWAIN &Quelle auswählen...", "", &Scannerauswhlen1Click, 10109},
        MenuCommand{"Bitmap1", "UmwandelninGraustufen1", "Umwandeln in &Graustufen", "", &grey, 1, true},
        MenuCommand{"Bitmap1", "Stufenreduzieren1", "Farbanzahl &reduzieren", "", &levels, 10802},
        MenuCommand{"Bitmap1", "Invertieren1", "Farben &invertieren", "", &invert, 10803},
    };
    add_menu_commands(window, import_rows);

    // The parent of the six component submenus, so it has to come before the loop.
    add_submenu(window, "Bitmap1", "Farben1", "Farben bearbeiten");
    struct Group {
        const char* name;
        const char* caption;
    };
    for (const Group& g : {Group{"Farbton1", "Farbton"}, Group{"Helligkeit1", "Helligkeit"}, Group{"Reinheit1", "Reinheit"},
                           Group{"Rotanteil1", "Rotanteil"}, Group{"Grnanteil1", "Grünanteil"},
                           Group{"Blauanteil1", "Blauanteil"}})
        add_submenu(window, "Farben1", g.name, g.caption);
    // The template number selects the component and the first name its submenu, which must match a
    // name in the list above: 0 hue, 1 lightness, 2 saturation, 3 red, 4 green, 5 blue. The rows
    // are written out because the number has to be known at compile time.
    for (const std::array<MenuCommand, 4>& rows : {colour_rows<0>("Farbton1", "N104", "N112", "N113", "N105"),
                                                    colour_rows<1>("Helligkeit1", "N103", "N110", "N111", "N102"),
                                                    colour_rows<2>("Reinheit1", "N106", "N114", "N115", "N107"),
                                                    colour_rows<3>("Rotanteil1", "N108", "N116", "N117", "N109"),
                                                    colour_rows<4>("Grnanteil1", "N1051", "N118", "N119", "N1010"),
                                                    colour_rows<5>("Blauanteil1", "N1011", "N120", "N121", "N1012")}) {
        add_menu_commands(window, rows);
    }

    const std::array filter_rows{
        MenuCommand{"Bitmap1", "Aushhlen1", "&Flächen in Umrisse umwandeln", "", &outlines, 10805},
        MenuCommand{"Bitmap1", "Filtern1", "Einzelpixel &entfernen", "", &single_pixels, 10806},
    };
    add_menu_commands(window, filter_rows);

    add_submenu(window, "Bitmap1", "auflsungndern1", "Auflösung reduzieren");
    // The object names are only keys; the percentage that counts is the template argument, as with
    // N101, which reduces to 20%. The last row belongs to the Bitmap1 menu itself, not to this
    // submenu.
    const std::array resolution_rows{
        MenuCommand{"auflsungndern1", "N801", "80% (4/5)", "", &resolution<80>, resolution_topic},
        MenuCommand{"auflsungndern1", "N751", "75% (3/4)", "", &resolution<75>, resolution_topic},
        MenuCommand{"auflsungndern1", "N671", "67% (2/3)", "", &resolution<67>, resolution_topic},
        MenuCommand{"auflsungndern1", "N501", "50% (1/2)", "", &resolution<50>, resolution_topic},
        MenuCommand{"auflsungndern1", "N331", "33% (1/3)", "", &resolution<33>, resolution_topic},
        MenuCommand{"auflsungndern1", "N251", "25% (1/4)", "", &resolution<25>, resolution_topic},
        MenuCommand{"auflsungndern1", "N101", "20% (1/5)", "", &resolution<20>, resolution_topic},
        MenuCommand{"Bitmap1", "Vektorisieren1", "In &Vektoren umwandeln", "", &vectors, 10807, true},
    };
    add_menu_commands(window, resolution_rows);
    // The status bar's counter label, which long operations fill.
    if (!window.findChild<QLabel*>(QStringLiteral("Label16"))) {
        // Found by its object name, which also keeps a second installation from adding another. It
        // is hidden before it joins the status bar, so it takes no room until it is shown.
        auto* label = new QLabel(&window);
        label->setObjectName(QStringLiteral("Label16"));
        label->hide();
        window.statusBar()->addPermanentWidget(label);
    }
    install_picture_export(window);
    // Nothing is selected at the start: the raster commands wait for a picture.
    bitmapfunktionen_inaktiv();
}

void uninstall_pictures() {
    // The hook goes first, so that no paint call can reach the overview once it is freed.
    dispatch_hooks.paint_object_in_overview = nullptr;
    free_overview();
    free_bitmap_status();
    // Removes the registration only while it is still this family, so one set by someone else in
    // the meantime stays.
    if (tool_family(ToolFamilyId::picture) == &pictures::picture_tool_family())
        register_tool_family(ToolFamilyId::picture, nullptr);
}

}  // namespace zk
