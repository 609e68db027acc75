#pragma once
// The texture catalogue ("Texturpanel") and the hatch list ("Schraffurpanel"):
// their entries are dragged onto a closed shape of the drawing and become its fill.
//
//   TTextureCatalogue   refreshtexturen, the list of the texture catalogue, item click, factor field,
//                       the three texture libraries
//   THatchList          the hatch names of "Schraffur.ini"; a click makes one the standard
//   drop_fill_on_shape  a texture or hatch dropped at a surface point

#include <string>

#include <QDockWidget>
#include <QPoint>

class QListWidget;
class QSpinBox;
class QToolButton;

namespace zk {

class TFenster;

inline constexpr const char* texture_mime_type = "application/x-zelkora-texture";
inline constexpr const char* hatch_mime_type = "application/x-zelkora-hatch";

class TTextureCatalogue : public QDockWidget {
public:
    explicit TTextureCatalogue(TFenster& window);
    QListWidget* texturListBox = nullptr;
    QSpinBox* SpinEdit2 = nullptr;          // "Faktor:" 1..250 %
    QToolButton* SpeedButton4 = nullptr;    // "Pfad für Texturen auswählen"
    QToolButton* library_buttons[3] = {nullptr, nullptr, nullptr};  // SpeedButton36..38
    // Reads the texture folder again; the list follows through fill_list.
    void refreshtexturen();
    // The list from the texture catalogue as it stands; the first item chosen.
    void fill_list();
    void texturListBoxClick();
    // Library k (0..2): shown when its folder is set; the right button
    // stores the shown folder in it.
    void library_click(int k, bool right_button);
};

class THatchList : public QDockWidget {
public:
    explicit THatchList(TFenster& window);
    QListWidget* schraffurlistbox = nullptr;
    void refill();
    void schraffurlistboxClick();
};

// The texture chosen on the panel (kind 0) or the named hatch (kind 1) given
// to the closed shape at surface pixel `at`, one undo step. False when no
// arc, polygon, Bezier curve or spline lies there.
bool drop_texture_on_shape(TFenster& window, QPoint at);
bool drop_hatch_on_shape(TFenster& window, const std::string& hatch, QPoint at);

}  // namespace zk
