#pragma once
// Menus and buttons of the main window follow the drawing's state. What they
// should show is decided here as data, per objectName (CommandStates), and
// applied to the widgets and actions of a window in one step; the decisions
// can be read without any window.
//
// Two ways in: the command-state pass every 100 ms (undo display, paste,
// layer deletion, which object kinds exist, the second colour) and the
// operations the selection routines push (selection, one object under grip
// editing, a picture). The pass scans the store only when it changed.
//
//   CommandState, CommandStates, apply_command_states   the decisions and their application
//   KindFlags, scan_object_kinds                  which kinds the live drawing holds
//   StoreSignature, store_signature               what tells a changed store
//   CommandEnablingHooks, command_enabling_hooks  the clipboard and the text editor
//   CommandEnablingState, command_enabling        decisions, the window, the scan cache
//   command_state_pass                            the pass of Timer6
//   bereichsfunktionen_aktiv / _inaktiv           commands on the selection
//   einzelelementfunktionen_aktiv / _inaktiv      commands on one object under grip editing
//   bitmapfunktionen_aktiv / _inaktiv             picture commands
//   undo_commands                                 undo and redo
//   menuaus, menuein, shortcutsaus, shortcutsein, Edit1Enter   shortcuts while text or numbers are typed
//   command_enabled                               a command's decided state
//   flush_command_states, install_command_enabling
//
// The objectNames (captions in brackets) of the commands decided here:
//   edit menu: Undo1, Redo1, Ausschneiden1, Kopieren1, Einfgen1, Duplizieren1, MarkiertenBereich1 ("&Löschen"),
//     Mehrfachkopie1, Fixieren1, Ausrichten1 ("Au&srichten"), Ordnen1, Eigenschaftenersetzen1, Gruppieren1,
//     Gruppeauflsen1, Rahmenheraustrennen1, Drehen1, Spiegeln1 ("S&piegeln"), DoppeltenLinien1,
//     DoppeltenKreiseEllipsen1; symbol menu: Speichern2 ("&Speichern..."); selection menu: Auswahlaufheben1,
//     Auswahlumkehren1; Texteigenschaften1, Texturen1 ("Te&xturen..."); layer menus: AktuelleEbenelschen1,
//     AktuelleUnterebenelschen1; hidden menu: Tastatur1, GesamtesBlatt1, GesamteZeichnung2
//   kind menus "Löschen aller" / "A&uswahl aller": Lschenaller<Kind>1 / Auswahlaller<Kind>1 with <Kind> one of
//     Transparenzen, Texturen, Bitmaps, Flchen, Bemaungen, Metafiles, Verlufe, Schraffuren, Texte,
//     Hilfslinien, Linien, KreiseEllipsen, SplinesBezerkurven (kind_menu_item); the hatches' entry of
//     "A&uswahl aller" is Schraffuren3
//   picture menu: UmwandelninGraustufen1, Stufenreduzieren1, Invertieren1, Aushhlen1, Filtern1,
//     Vektorisieren1, auflsungndern1, Farben1
//   buttons and panels: ToolButton21, ToolButton22, ToolButton138, ToolButton139, ToolButton140, the select
//     bar's Toolbutton36, Toolbutton72, Toolbutton77, Toolbutton146, Toolbutton144, toolbutton124,
//     Toolbutton134, Toolbutton136, Toolbutton137, the rotation buttons SpeedButton16, SpeedButton17,
//     SpeedButton19, SpeedButton20 and field FSpinEdit11, Parameterpanel (ComboBox12, ComboBox13),
//     Pfeiltransparenzpanel (SpinEdit3), Panel_undoanzeige, Panel_redoanzeige, SpeedButton3, color1b..color45b,
//     primaerfarbe, sekundaerfarbe; Einfgen3 of Kontextmenu2

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>

#include "model/state/services.h"
#include "model/store/records.h"

class QObject;
class QWidget;

namespace zk {

// What one control or action should show; unset fields are left alone.
struct CommandState {
    std::optional<bool> enabled;
    std::optional<bool> visible;
    std::optional<bool> read_only;
    std::optional<std::string> text;      // caption, or the text or value of a field
    std::optional<std::string> shortcut;  // portable key text ("Del"); empty: none
    std::optional<int> current_index;     // list boxes; -1 shows no choice
    std::optional<int> left;              // x within the parent
    std::optional<TColor> colour;         // background
    bool operator==(const CommandState&) const = default;
};

class CommandStates {
public:
    CommandState& operator[](const std::string& name) { return entries_[name]; }
    const CommandState* find(const std::string& name) const;
    std::optional<bool> enabled(const std::string& name) const;
    std::optional<bool> visible(const std::string& name) const;
    std::optional<bool> read_only(const std::string& name) const;
    std::optional<std::string> text(const std::string& name) const;
    std::optional<std::string> shortcut(const std::string& name) const;
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    const std::map<std::string, CommandState>& entries() const { return entries_; }

private:
    std::map<std::string, CommandState> entries_;
};

// Sets the states on every action and widget of that objectName below root;
// a property that already has the value is not touched.
void apply_command_states(const CommandStates& states, QWidget* root);

// The named controls below one window, so that each application does not walk
// the window's thousands of objects. It is built afresh at the next
// application after a control was added, removed or renamed below the window
// (panels that are built when first opened are reached as well). Make it
// outside event handling: it installs an application event filter.
class ControlIndex;
std::shared_ptr<ControlIndex> make_control_index(QWidget* root);
void apply_command_states(const CommandStates& states, ControlIndex& controls);
// How often the index was built (1 after the first application).
int32_t control_index_builds(const ControlIndex& controls);

struct KindFlags {
    bool lines = false, guide_lines = false, circles = false, curves = false, gradients = false,
         dimensions = false, pictures = false, texts = false, metafiles = false, hatches = false, areas = false,
         textures = false, transparency = false;
    bool operator==(const KindFlags&) const = default;
};
// One walk over the live objects (transparency not included).
KindFlags scan_object_kinds();
// The objectName of a kind's entry in "Löschen aller" (false) or "A&uswahl aller" (true).
std::string kind_menu_item(bool select_menu, const char* kind);

struct StoreSignature {
    int32_t object_count = -1, positions_used = -1;
    int8_t undo_step_current = 0, undo_step_newest = 0;
    uint32_t store_change_count = 0;
    uint8_t drawing_modified = 0;
    bool operator==(const StoreSignature&) const = default;
};
StoreSignature store_signature();

struct CommandEnablingHooks {
    // Both "Ohne" and "ohne" are chosen in the text editor.
    std::function<bool()> text_editor_colours_off;

    // Calls visit(name, installed) for every hook above.
    void for_each_hook(const HookVisitor& visit) const;
};
extern CommandEnablingHooks command_enabling_hooks;

struct CommandEnablingState {
    CommandStates current;  // everything decided so far
    CommandStates pending;  // decided since the last application
    QPointer<QWidget> root;
    std::shared_ptr<ControlIndex> controls;  // of root, made at install
    // The kind scan and the store it was made of.
    bool kinds_known = false;
    StoreSignature scanned;
    KindFlags kinds;
    int32_t kind_scans = 0;
    // The clipboard holds a bitmap, a metafile, the own or the QRX format:
    // read again only after it changed.
    uint64_t clipboard_generation = 0;
    bool clipboard_pastable = false;
    bool pass_running = false;
    // The shortcuts of "Tastatur" and "&Gesamtes Blatt" when the window was shown.
    std::string keyboard_entry_shortcut = "Return", whole_sheet_shortcut = "Home";
};
extern CommandEnablingState command_enabling;

void command_state_pass();

void bereichsfunktionen_aktiv();
void bereichsfunktionen_inaktiv();
void einzelelementfunktionen_aktiv();
void einzelelementfunktionen_inaktiv();
void bitmapfunktionen_aktiv();
void bitmapfunktionen_inaktiv();
void undo_commands(bool undo, bool redo);

void menuaus();
void menuein();
void shortcutsaus();
void shortcutsein();
void Edit1Enter();

// The enabled state decided for a command; false when none was.
bool command_enabled(const std::string& name);

// For edits that change objects in place without an undo step: the next
// pass scans the store again.

// Applies what was decided since the last call to the installed window.
void flush_command_states();

// Decides for this window from now on: the services hooks of the selection,
// picture and undo commands lead here, the clipboard is watched.
void install_command_enabling(QWidget* main_window);
void uninstall_command_enabling();

}  // namespace zk
