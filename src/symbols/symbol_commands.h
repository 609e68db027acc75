#pragma once
// The symbol commands of the main window: the menu "&Symbole" (load, save,
// catalogue, bill of materials), the symbol catalogue panel with its list,
// and symbols dropped onto the drawing surface.
//
//   Laden1Click, Definieren1Click        load and save a symbol
//   save_symbol_file                     the selection grouped under the file's name and written
//   place_dropped_symbol                 a symbol of the list dropped at a surface point (centred)
//   insert_dragged_symbol                a dropped file hung at the pointer (move state)
//   SymbolDragOptions                    reference point and angle of a dropped file
//   TSymbolCatalogue, symbol_catalogue   the panel "Detailpanel" and refreshkatalog
//   unpack_catalogue_archive_in          a folder's "Symbole.zkk" or "Texturen.zkk" unpacked (the catalogues, the symbol dialogs)
//   make_symbol_file_dialog              the dialogs "Symbol laden" and "Symbol speichern"
//   SymbolDropText, parse_symbol_drop_text   the three lines of a dropped text
//   symbol_mime_type                     the drag data of the list

#include <string>

#include <QDockWidget>
#include <QPoint>

#include "platform/desktop.h"

class QCheckBox;
class QLabel;
class QFileDialog;
class QWidget;
class QMimeData;
class QListWidget;
class QPushButton;
class QToolButton;

namespace zk {

class TFenster;
class TStueckliste;
class TSymbolinfo;
class TSymbolkonverterdialog;
class TTextureCatalogue;
class THatchList;

inline constexpr const char* symbol_mime_type = "application/x-zelkora-symbol";

struct SymbolDragOptions {
    uint8_t symbol_reference_mode = 0;  // 1 centre, 2..5 corners; others: the centre
    float symbol_drop_angle = 0;        // degrees
    uint8_t adapt_symbol_scale = 1;     // check box "Anpassen"
    double previous_scale = 100;        // scale of the symbol read last
};
extern SymbolDragOptions symbol_drag;

void Laden1Click(TFenster& window);
void Definieren1Click(TFenster& window);
// Groups the selection under the file's name (one undo step) and writes it;
// false with the user told when it could not be written.
bool save_symbol_file(const std::string& path);
// The symbol is inserted with its box centred on the surface pixel (x, y),
// selected, the select tool active. False when nothing was inserted.
bool place_dropped_symbol(TFenster& window, const std::string& path, int x, int y);
// For the dispatch: the file in dragged_symbol_file inserted, scaled to the
// current layer, turned, its start point at the pointer.
void insert_dragged_symbol();
// What a drop onto the surface brings: a symbol of the list (placed centred
// on the point), or a text whose first line names a symbol file (hung at the
// pointer). False when it brought nothing to insert.
bool handle_surface_drop(TFenster& window, const QMimeData& data, QPoint at);
// A dropped text: line 1 the symbol file, line 2 beginning with the digit of
// the reference point, line 3 the angle in degrees ("," or "."; unreadable:
// 0). Without a second line beginning with a digit the text gives no
// reference point and angle.
struct SymbolDropText {
    std::string path;
    bool has_reference = false;  // line 2 begins with a digit
    uint8_t reference_mode = 0;
    float angle = 0;
};
// False when the text names no file.
bool parse_symbol_drop_text(const std::string& text, SymbolDropText& drop);
// A regular, existing symbol file (".ZKS", ".DET", ".SY1"), as a drop may name.
bool is_droppable_symbol_file(const std::string& path);

// When the folder holds the catalogue archive of the kind (0 symbols,
// 1 textures), it is unpacked there (a refused or damaged entry said to the
// user; the archive then stays).
void unpack_catalogue_archive_in(int kind, const std::string& folder);
// The symbol open or save dialog for the request: every folder it shows,
// the first one included, has its catalogue archive unpacked.
QFileDialog* make_symbol_file_dialog(const FileDialogRequest& request, QWidget* parent);

class TSymbolCatalogue : public QDockWidget {
public:
    explicit TSymbolCatalogue(TFenster& window);
    QListWidget* Symbollistbox = nullptr;
    QCheckBox* CheckBox2 = nullptr;       // "Anpassen"
    QPushButton* Button1 = nullptr;       // "Informationen"
    QToolButton* SpeedButton32 = nullptr;  // "Symbolverzeichnis wählen"
    QToolButton* library_buttons[3] = {nullptr, nullptr, nullptr};  // SpeedButton33..35
    QLabel* Label50 = nullptr;  // the name of the symbol last shown with its information

    void refreshkatalog();
    void SymbollistboxClick();
    void SpeedButton32Click();
    void library_click(int k, bool right_button);

private:
    TFenster& window_;
};

// The panel, the bill of materials and the metadata dialog of the started window.
TSymbolCatalogue* symbol_catalogue();
TStueckliste* stueckliste();
TSymbolinfo* symbolinfo();
TSymbolkonverterdialog* symbol_converter();
TTextureCatalogue* texture_panel();
THatchList* hatch_list();

}  // namespace zk
