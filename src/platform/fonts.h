#pragma once
// Fonts by Windows face name. Faces such as "Arial" resolve through fontconfig
// to their metric-compatible substitutes, so text measured here matches the
// widths the drawings were made with.

#include <string>

#include <QFont>
#include <QSizeF>

namespace zk {

// Both need the application object.

// A font of the face and style at a pixel size of one em; unhinted and without
// kerning, so that its widths scale linearly with the size.
QFont make_font(const std::string& face_name, double em_pixels, bool bold, bool italic, bool underline);

// Width and height of a text in a font whose cell height (ascent + descent,
// what a positive Windows font height asks for) is cell_height pixels. The
// height is the cell height.
QSizeF measure_text_at_cell_height(const std::string& face_name, double cell_height, bool bold, bool italic,
                                   const std::string& text);

}  // namespace zk
