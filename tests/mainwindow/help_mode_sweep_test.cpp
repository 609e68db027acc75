// Help mode over every command the started window offers: each enabled named
// command, chosen from its menu or reached by its shortcut while help mode
// is on, shows its page (a row without a page of its own its menu's), ends
// help mode and changes nothing: no display switch or drawing aid, no object,
// no selection, no tool, no check mark, no dialog, no message, and the
// surface stays as it was. The sweep runs with nothing selected, with a line
// picked and with a picture picked, so that the commands of a selection and
// of a picture are enabled too.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QShortcutEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <map>
#include <sstream>

#include "help_mode_fixture.h"
#include "mainwindow/display_switches.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/main_menu.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "program_fingerprint.h"

namespace zk::test {
namespace {

// The page each command shows in help mode, written out: the topics the
// menus' tables give, the pages of the help folder for the rest.
const std::map<std::string, int32_t> menu_pages = {
    {"Beenden1", 10114}, {"Schlieen1", 10114}, {"Beenden2", 10114}, {"Drucken1", 10112},
    {"Angepastdrucken1", 10115}, {"DruckerInstallation1", 10113}, {"Bildschirmrefresh1", 10720},
    {"Layoutansicht1", 10702}, {"Normalansicht1", 1}, {"Vergrern1", 10703}, {"Verkleinern1", 10704},
    {"AllesZeigen1", 10705}, {"Alleszeigen2", 10705}, {"GesamteZeichnung2", 1}, {"GesamtesBlatt1", 10706},
    {"Hilfethemen1", 1}, {"Tastenbelegung1", 2}, {"Kontexthilfe1", 10903}, {"Info1", 10904}, {"Debugger1", 11001},
    {"SchnellerRefresh1", 11003}, {"LangsamerRefresh1", 11004}, {"AlternativeDruckroutineeinschalten1", 11005},
    {"EigeneLinienstile1", 541}, {"Mehrfachlinien1", 542}, {"Schraffur1", 528}, {"Texturen1", 532},
    {"Testobjekteerzeugen1", 11002}, {"Werkzeug_Linie", 1301}, {"Werkzeug_Rechteck", 1303},
    {"Werkzeug_Vieleck", 1304}, {"Werkzeug_HorizontaleHilfslinie", 1253}, {"Werkzeug_VertikaleHilfslinie", 1252},
    {"Werkzeug_BeliebigeHilfslinie", 1251}, {"Werkzeug_Koordinatensystem", 1204}, {"Werkzeug_Mehrfachlinie", 1317},
    {"Werkzeug_Polygonzug", 1302}, {"Werkzeug_MehrfachpolygonzugOffen", 1318},
    {"Werkzeug_MehrfachpolygonzugGeschlossen", 1319}, {"Werkzeug_KreisMittelpunkt", 1305},
    {"Werkzeug_KreisZweiPunkte", 1306}, {"Werkzeug_KreisDreiPunkte", 1307},
    {"Werkzeug_KreisbogenGegenuhrzeigersinn", 1308}, {"Werkzeug_KreisbogenUhrzeigersinn", 1309},
    {"Werkzeug_KreisbogenDreiPunkte", 1310}, {"Werkzeug_EllipseMittelpunkt", 1311},
    {"Werkzeug_EllipseRechteck", 1312}, {"Werkzeug_EllipsenbogenGegenuhrzeigersinn", 1313},
    {"Werkzeug_EllipsenbogenUhrzeigersinn", 1314}, {"Werkzeug_Bezierkurve", 1315}, {"Werkzeug_Spline", 1316},
    {"Linienstilbearbeiten1", 511}, {"Vermaung2", 534}, {"Tastatureingabeanaus1", 3}, {"Undo1", 10201},
    {"Redo1", 10202}, {"Drehen1", 10206}, {"MitKopie1", 1}, {"OhneKopie1", 1}, {"Duplizieren1", 10208},
    {"MarkiertenBereich1", 10209}, {"Linear1", 515}, {"Matrix1", 517}, {"Radial1", 535}, {"Rotation1", 535},
    {"LschenallerBemaungen1", 1}, {"LschenallerBitmaps1", 1}, {"LschenallerFlchen1", 1},
    {"LschenallerHilfslinien1", 1}, {"LschenallerKreiseEllipsen1", 1}, {"LschenallerLinien1", 1},
    {"LschenallerMetafiles1", 1}, {"LschenallerSchraffuren1", 1}, {"LschenallerSplinesBezerkurven1", 1},
    {"LschenallerTexte1", 1}, {"LschenallerTexturen1", 1}, {"LschenallerTransparenzen1", 1},
    {"LschenallerVerlufe1", 1}, {"DoppeltenLinien1", 10210}, {"DoppeltenKreiseEllipsen1", 10210},
    {"Gruppieren1", 10211}, {"Gruppeauflsen1", 10212}, {"Verschiebenteilmarkierter1", 30300},
    {"Ausschneiden5", 30100}, {"Kopieren5", 30100}, {"Links1", 10213}, {"Rechts1", 10213}, {"Oben1", 10213},
    {"Unten1", 10213}, {"Horizontalzentriert1", 10213}, {"Vertikalzentriert1", 10213},
    {"Nachvornebringen1", 10214}, {"Nachhintenbringen1", 10214}, {"Farbeauswhlen1", 10215},
    {"Eigenschaftenbernehmen1", 10215}, {"Eigenschaftenersetzen1", 506}, {"Fixieren1", 10216},
    {"Fixierungaufheben1", 10217}, {"Alles1", 10601}, {"Auswahlaufheben1", 10602}, {"Auswahlumkehren1", 10603},
    {"AktiveEbene1", 10604}, {"AktiveUnterebene1", 10605}, {"Gruppe1", 513}, {"AuswahlallerBemaungen1", 10606},
    {"AuswahlallerBitmaps1", 10606}, {"AuswahlallerFlchen1", 10606}, {"AuswahlallerHilfslinien1", 10606},
    {"AuswahlallerKreiseEllipsen1", 10606}, {"AuswahlallerLinien1", 10606}, {"AuswahlallerMetafiles1", 10606},
    {"Schraffuren3", 10606}, {"AuswahlallerSplinesBezerkurven1", 10606}, {"AuswahlallerTexte1", 10606},
    {"AuswahlallerTexturen1", 10606}, {"AuswahlallerTransparenzen1", 10606}, {"AuswahlallerVerlufe1", 10606},
    {"Texteigenschaften1", 543}, {"NchstesObjektsuchen1", 1}, {"Mauerseitewechsell1", 1}, {"Drehpanel1", 10206},
    {"Verschiebenpanel1", 1102}, {"Skalierenpanel1", 1103}, {"Spiegelnpanel1", 1104}, {"Ausschneiden2", 10203},
    {"Kopieren2", 10204}, {"Einfgen2", 10205}, {"Drehen2", 10206}, {"SpiegelnmitKopie1", 1104},
    {"SpiegelnohneKopie1", 1104}, {"Duplizieren2", 10208}, {"Lschen2", 10209}, {"Information1", 516},
    {"Gruppieren2", 10211}, {"Gruppeauflsen2", 10212}, {"Texteditieren1", 512}, {"Einfgen3", 10205},
    {"Ausschneiden4", 30100}, {"Kopieren4", 30100}, {"Wndeberechnen1", 1708}, {"Laden1", 1},
    {"Definieren1", 10502}, {"Symbolmanager1", 10501}, {"Stckliste1", 540}, {"Konvertieren1", 10503},
    {"Einschalten1", 10503}, {"Neu1", 10101}, {"ffnen1", 10102}, {"Zuladen1", 10102}, {"PlanSchlieen1", 10103},
    {"Sichern1", 10104}, {"Sichernunter1", 10105}, {"Speichern1", 529}, {"SpeichernbeimBeenden1", 529},
    {"Datei11", 10106}, {"Datei21", 10106}, {"Datei31", 10106}, {"Datei41", 10106}, {"Datei51", 10106},
    {"Datei61", 10106}, {"Grafiken1", 10106}, {"GesamterPlan1", 10707}, {"Bitmap2", 10106}, {"Scannen1", 10108},
    {"Scannerauswhlen1", 10109}, {"UmwandelninGraustufen1", 1}, {"Stufenreduzieren1", 10802},
    {"Invertieren1", 10803}, {"N104", 10804}, {"N112", 10804}, {"N113", 10804}, {"N105", 10804}, {"N103", 10804},
    {"N110", 10804}, {"N111", 10804}, {"N102", 10804}, {"N106", 10804}, {"N114", 10804}, {"N115", 10804},
    {"N107", 10804}, {"N108", 10804}, {"N116", 10804}, {"N117", 10804}, {"N109", 10804}, {"N1051", 10804},
    {"N118", 10804}, {"N119", 10804}, {"N1010", 10804}, {"N1011", 10804}, {"N120", 10804}, {"N121", 10804},
    {"N1012", 10804}, {"Aushhlen1", 10805}, {"Filtern1", 10806}, {"N801", 10807}, {"N751", 10807}, {"N671", 10807},
    {"N501", 10807}, {"N331", 10807}, {"N251", 10807}, {"N101", 10807}, {"Vektorisieren1", 10807},
    {"AlsBildSpeichern1", 502}, {"Bildspeichern1", 502}, {"Pla1", 10120}, {"Planspeicherneinschalten1", 11006},
    {"DXFDWG1", 10107}, {"DXF2", 10110}, {"HPGLPlotdatei1", 10121}, {"DXF3", 10107}, {"WMF3", 10111},
    {"AktuellenPlanteilspeichern1", 10304}, {"AktuelleFoliespeichern1", 10404}, {"Ausschneiden1", 10203},
    {"Kopieren1", 10204}, {"Einfgen1", 10205}, {"Projektdatenbearbeiten1", 524}, {"Projektdaten1", 10711},
    {"Fangen1", 507}, {"Raster1", 527}, {"Zwischenablage1", 536}, {"Bildschirmdarstellung1", 505},
    {"Auswahl2", 539}, {"Projektoptionen1", 526}, {"Zeichenstifte1", 530}, {"Vermaung1", 14}, {"Bitmaps1", 12},
    {"Flchen1", 17}, {"Hilfslinien2", 10708}, {"Schraffuren1", 18}, {"Details1", 5008}, {"Beschriftungen1", 13},
    {"Farbverlufe1", 5007}, {"StiftbreitenFarben1", 10709}, {"Transparenz1", 10714}, {"EditierteVermaung1", 10710},
    {"Symbolleiste1", 10715}, {"Blattrand1", 30200}, {"Fadenkreuz1", 14000}, {"Grenangaben1", 13900},
    {"kar1", 13650}, {"polar1", 13700}, {"Keine1", 13800}, {"Lineal1", 10}, {"Nullpunkt1", 14100}, {"Raster3", 11},
    {"Referenzpunkt1", 10713}, {"Winkelraster1", 10712}, {"Fadenkreuz2", 10712}, {"Fangeneinaus1", 10712},
    {"Hilfslinie1", 10712}, {"NeueEbene1", 521}, {"SichtbareEbenen1", 520}, {"AktuelleEbenelschen1", 10302},
    {"AktuelleEbeneverschieben1", 10303}, {"AktuelleEbenebearbeiten1", 519}, {"NchsterEbene1", 1},
    {"VorherigeEbene1", 1}, {"Sichtbarkeitwechseln1", 1}, {"NeueUnterebene1", 510}, {"SichtbareUnterebenen1", 509},
    {"AktuelleUnterebenelschen1", 10402}, {"AktuelleUnterebeneverschieben1", 10403},
    {"AktuelleUnterebenebearbeiten1", 508}, {"Sichtbarkeitwechseln2", 1}, {"Editor1", 19999},
    {"NeuesMenerstellen1", 19998}, {"Menspeichern1", 19998}, {"Menstrukturladen1", 19998},
    {"QuelltextAusschneiden1", 19999}, {"QuelltextKopieren1", 19999}, {"QuelltextEinfgen1", 19999},
    {"Ansichtmerken1", 525}, {"Ansicht1aufrufen1", 10701}, {"Ansicht1aufrufen2", 10701},
    {"Ansicht1aufrufen3", 10701}, {"Ansicht4aufrufen1", 10701}, {"Ansicht5aufrufen1", 10701},
    {"Ansicht6aufrufen1", 10701}, {"Ansicht7aufrufen1", 10701}, {"Ansicht8aufrufen1", 10701},
    {"Ansicht9aufrufen1", 10701}, {"Ansicht10aufrufen1", 10701}, {"Ansicht11aufrufen1", 10701},
    {"Ansicht12aufrufen1", 10701},
};

// The page of a command of the window's menus, 0 when none is written out.
int32_t written_page(const std::string& name) {
    // The 64 layer and sub-layer entries, and "Neues Untermenü erstellen..." of the macro menus.
    if (name.rfind("Planteil", 0) == 0 && name.find_first_not_of("0123456789", 8) == std::string::npos) return 10301;
    // Five is the length of "Folie": from there on only digits may follow. "Folie12" gives 10401,
    // while a name with a letter after the prefix goes on to the table.
    if (name.rfind("Folie", 0) == 0 && name.find_first_not_of("0123456789", 5) == std::string::npos) return 10401;
    // The prefix alone decides here, so whatever follows it in the name leads to the same page.
    if (name.rfind("NeueGruppeerstellen", 0) == 0) return 19998;
    // Looked up with find, as the map is const. No entry of the table carries 0, so 0 can stand
    // for "not written out" and enabled_commands() can tell the two apart.
    const auto it = menu_pages.find(name);
    return it == menu_pages.end() ? 0 : it->second;
}

// Sweeps the window in one state after the other. enabled_commands() lists what can be asked in
// the present state, sweep() asks it in help mode by one way of reaching a command, and
// sweep_both_ways() does so from the menu and then by shortcut. The base class's timer meanwhile
// closes whatever modal window a command opens, and expect_nothing_asked() reports it within the
// step.
class HelpModeSweepTest : public HelpModeFixture {
protected:
    // The base class's SetUp returns early on a fatal failure but cannot stop this one, hence the
    // check before anything here relies on the window.
    void SetUp() override {
        HelpModeFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(folder.isValid());
        // Requests left over from the start are dropped, or the first step of the sweep would be
        // charged with them.
        take_file_dialog_requests();
        // Every shown modal window but the main window, menus left out.
        close_stray_windows([this] {
            // Called on each tick of the timer, also from the nested event loop of a dialog that
            // waits for its answer. That is how a blocking command gets back to the sweep.
            std::vector<QWidget*> stray;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                // A closed window may live on hidden among the top-level widgets. Without the
                // visibility check it would be closed and named again every 20 ms.
                if (top == window.get() || !top->isVisible() || qobject_cast<QMenu*>(top)) continue;
                // Windows that are not modal stay open: they hold up no command.
                if (top->isModal() || top == QApplication::activeModalWidget()) stray.push_back(top);
            }
            return stray;
        });
    }

    // Every enabled named command of the window, with the page help mode
    // shows for it.
    struct Command {
        // Owned by the window, not by this struct. The list is made before the first command is
        // asked, so the action has to outlive the whole sweep.
        QAction* action;
        // The topic number from written_page(), never 0. help_topic_page() turns it into the page
        // that sweep() expects.
        int32_t topic;
    };
    // Collected anew for each sweep, because the selection decides which commands are enabled.
    std::vector<Command> enabled_commands() {
        std::vector<Command> out;
        for (QAction* a : window->findChildren<QAction*>()) {
            const QString name = a->objectName();
            // Left out are actions without a name, which the table could not list, separators,
            // entries that merely open a submenu, names ending in "_action" and whatever is
            // disabled at the moment.
            if (name.isEmpty() || a->isSeparator() || a->menu() || name.endsWith("_action") || !a->isEnabled()) continue;
            const int32_t page = written_page(name.toStdString());
            // A new menu command without a table entry fails here by name. The check is not fatal,
            // so one run names all of them, and the command itself is left out of the sweep.
            EXPECT_NE(page, 0) << name.toStdString() << " has no page written out";
            if (page != 0) out.push_back({a, page});
        }
        return out;
    }

    // Asks every enabled command in help mode, through `reach` (a trigger from
    // the menu, or the shortcut as the window's shortcut map delivers it).
    // Returns how many were asked.
    int sweep(const char* state_name, const std::function<bool(QAction*)>& reach) {
        // Counts the commands really reached, so that the caller can tell a sweep that passed from
        // one that had nothing to ask.
        int asked = 0;
        for (const Command& c : enabled_commands()) {
            const std::string name = c.action->objectName().toStdString();
            SCOPED_TRACE(std::string(state_name) + ": " + name);
            // Both records are taken before help mode is switched on, so the comparison below
            // covers switching it on and off as well as the command.
            const std::string before = program_fingerprint(*window);
            const QImage shown = surface();
            // Needed for each command anew, since the command before it ended help mode.
            window->ToolButton50->click();
            EXPECT_TRUE(is_help_mode());
            // Help mode is already on when a command turns out to have no shortcut. It has to be
            // ended here, because the next click on the button would otherwise switch it off
            // instead of on.
            if (!reach(c.action)) {
                end_help_mode();
                continue;
            }
            ++asked;
            settle();
            // The whole list is compared: no page, a wrong page or a second page fails alike. For
            // "Drehen1" it must hold the page of topic 10206 and nothing else. Taking the list
            // also empties it for the next command.
            EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(c.topic)});
            EXPECT_FALSE(is_help_mode());
            EXPECT_EQ(program_fingerprint(*window), before);
            EXPECT_TRUE(surface() == shown) << "the surface changed";
            expect_nothing_asked();
            // Reached with help mode on only if the check above failed. Ending it keeps one
            // failing command from upsetting the steps after it.
            if (is_help_mode()) end_help_mode();
        }
        return asked;
    }

    // The second sweep relies on the first having left the state as it was: both have to meet the
    // same selection.
    void sweep_both_ways(const char* state_name) {
        const int from_menu = sweep(state_name, [](QAction* a) {
            a->trigger();
            return true;
        });
        // This way never refuses a command, so the number is that of the enabled commands with a
        // page. The lower bound keeps the test from passing because the window offered few or
        // none.
        EXPECT_GT(from_menu, 150) << "commands asked from their menus";
        const int by_key = sweep(state_name, [](QAction* a) {
            if (a->shortcut().isEmpty()) return false;
            // Sent straight to the action, so neither keyboard focus nor an active window is
            // needed. The event is not marked ambiguous, and QAction answers such an event by
            // triggering itself. sendEvent returns after delivery, so the event may live on the
            // stack.
            QShortcutEvent shortcut(a->shortcut(), 0);
            QCoreApplication::sendEvent(a, &shortcut);
            return true;
        });
        // The bound is lower here because commands without a shortcut are not counted.
        EXPECT_GT(by_key, 20) << "commands asked by their shortcuts";
    }

    // Holds the picture to import and is deleted with the fixture, after the last sweep.
    QTemporaryDir folder;
};

// The states build on one another in a single started window, so their order matters. Each is
// asserted before its sweep: a pick that failed would otherwise only repeat the sweep before it
// and pass.
TEST_F(HelpModeSweepTest, EveryEnabledCommandShowsItsPageAndChangesNothing) {
    // The lines lie apart so that one can be picked alone: at x = 300 the first is at y = 200 and
    // the second at y = 275. The window dragged later from (180, 180) to (420, 320) encloses both
    // with a margin of 20.
    line(200, 200, 400, 200);
    line(200, 250, 400, 300);
    settle();
    sweep_both_ways("nothing selected");

    // A line picked by the arrow tool: the commands of one object under its grips.
    click({300, 200});
    settle();
    ASSERT_TRUE(state.selection.grip_edit_active);
    sweep_both_ways("a line picked");
    // Gives up the picked line, so that the drag below begins without its grips.
    escape();

    // Both lines in a selection window: the commands of a selection.
    drag({180, 180}, {420, 320});
    settle();
    ASSERT_TRUE(state.selection.something_selected);
    sweep_both_ways("two lines selected");

    // A picture imported and picked: the colour and resolution items too.
    QImage image(40, 20, QImage::Format_RGB32);
    // A QImage made from a size starts with undefined pixels, so it is filled before it is saved.
    image.fill(Qt::red);
    const QString path = folder.filePath("bild.png");
    ASSERT_TRUE(image.save(path));
    // The answer must be ready before the command runs, since the command asks for its file while
    // it is being triggered.
    script_file_dialog_answers({path.toStdString()});
    // Help mode is off here, so the command does its real work.
    window->action("Bitmap2")->trigger();
    settle();
    // The import rightly asked for a file. That request is taken away, or the next sweep's first
    // step would fail on it.
    take_file_dialog_requests();
    ASSERT_NE(state.selection.selected_bitmap_object, 0);
    // enabled_commands() passes over disabled commands in silence, so the sweep alone would not
    // notice if the picture's commands were missing from it. A few of them are checked by name.
    for (const char* name : {"N104", "N1012", "N801", "N101", "Invertieren1"})
        EXPECT_TRUE(window->action(name)->isEnabled()) << name;
    sweep_both_ways("a picture picked");
}

// The switches named in the menu "Sichtbare Elemente" and the shortcut-only
// toggles, one by one: the page of their menu, the switch as it was.
TEST_F(HelpModeSweepTest, SwitchesAndShortcutOnlyCommandsShowTheirMenusPage) {
    struct Case {
        const char* name;
        int32_t topic;
        // Reads the switch afresh at each call. As an int, an on/off switch and the crosshair mode
        // compare alike.
        std::function<int()> value;
    };
    // The last two commands have no switch to read. Their constant 0 makes the value checks hold
    // by themselves, which leaves the page, help mode and the check mark to be tested.
    const Case cases[] = {
        {"Hilfslinien2", 10708, [] { return int(state.display.show_guide_lines); }},
        {"Hilfslinie1", 10712, [] { return int(state.display.show_guide_lines); }},
        {"Winkelraster1", 10712, [] { return int(settings.angle_grid_on); }},
        {"Fadenkreuz2", 10712, [] { return int(state.display.crosshair_mode); }},
        {"Fangeneinaus1", 10712, [] { return int(settings.snap_enabled); }},
        {"Menspeichern1", 19998, [] { return 0; }},
        {"Menstrukturladen1", 19998, [] { return 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAction* a = window->action(c.name);
        ASSERT_NE(a, nullptr);
        const int before = c.value();
        // Qt flips the mark of a checkable action before it signals the trigger, so asking for
        // help could change the mark even where the switch stays. It is therefore compared apart
        // from the value.
        const bool checked = a->isChecked();
        window->ToolButton50->click();
        a->trigger();
        EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(c.topic)});
        EXPECT_FALSE(is_help_mode());
        EXPECT_EQ(c.value(), before);
        EXPECT_EQ(a->isChecked(), checked);
        // Out of help mode the command works again.
        a->trigger();
        // The same trigger now brings no page, which shows that help mode really ended with the
        // first one.
        EXPECT_TRUE(take_shown_help_pages().empty());
        if (std::string(c.name) != "Menspeichern1" && std::string(c.name) != "Menstrukturladen1") {
            EXPECT_NE(c.value(), before);
            // A further trigger puts the switch back. The next case may read the same one, as
            // "Hilfslinien2" and "Hilfslinie1" both do with show_guide_lines.
            a->trigger();
        }
        EXPECT_EQ(c.value(), before);
    }
}

}  // namespace
}  // namespace zk::test
