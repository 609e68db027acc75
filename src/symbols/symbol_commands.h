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
//   symbol_mime_type                     the drag data of the list

#include <string>

#include <QDockWidget>
#include <QPoint>

class QCheckBox;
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
// current layer, turned, its start point in input_point1.
void insert_dragged_symbol();
// What a drop onto the surface brings: a symbol of the list (placed centred
// on the point), or a text whose first line names a symbol file (hung at the
// pointer). False when it brought nothing to insert.
bool handle_surface_drop(TFenster& window, const QMimeData& data, QPoint at);
// A regular, existing symbol file (".ZKS", ".DET", ".SY1"), as a drop may name.
bool is_droppable_symbol_file(const std::string& path);

class TSymbolCatalogue : public QDockWidget {
public:
    explicit TSymbolCatalogue(TFenster& window);
    QListWidget* Symbollistbox = nullptr;
    QCheckBox* CheckBox2 = nullptr;       // "Anpassen"
    QPushButton* Button1 = nullptr;       // "Informationen"
    QToolButton* SpeedButton32 = nullptr;  // "Symbolverzeichnis wählen"
    QToolButton* library_buttons[3] = {nullptr, nullptr, nullptr};  // SpeedButton33..35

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
TTextureCatalogue* texture_catalogue();
THatchList* hatch_list();

}  // namespace zk
