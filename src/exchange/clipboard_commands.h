#pragma once
// Cut, copy and paste of drawing content through the system clipboard. A
// copy puts the selection on it in the form the clipboard setting chooses:
// the program's own format (the selection as symbol file bytes), an
// enhanced metafile, or a bitmap; a paste takes a bitmap, a metafile, or
// the own format (also the older "QRX-Format"), so that objects travel
// between running instances of the program. The data travels inside the
// clipboard under the formats' names as MIME types; no file in a shared
// folder is written or read.
//
//   own_clipboard_mime, qrx_clipboard_mime, emf_clipboard_mime   the formats on the clipboard
//   ClipboardExportMode
//   copy_selection_to_clipboard       the selection on the clipboard in a mode
//   clipboard_bitmap_of_selection     the selection's bitmap (view of its own, bounded size)
//   clipboard_metafile_of_selection   the selection's EMF bytes
//   Kopieren1Click, Ausschneiden1Click, Einfgen1Click
//   install_clipboard_commands        the three commands of "&Bearbeiten"

#include <cstdint>
#include <string>

#include <QImage>

namespace zk {

class TFenster;

inline constexpr const char* own_clipboard_mime = "application/x-qt-windows-mime;value=\"ZKC-Format\"";
inline constexpr const char* qrx_clipboard_mime = "application/x-qt-windows-mime;value=\"QRX-Format\"";
inline constexpr const char* emf_clipboard_mime = "image/x-emf";

enum ClipboardExportMode : int32_t { clipboard_own_format = 0, clipboard_metafile = 1, clipboard_bitmap = 2 };

// False (with the user told) when nothing went on the clipboard.
bool copy_selection_to_clipboard(int32_t mode);
// The selected objects at the surface's zoom with two pixels around them;
// null when the size is not allowed. The objects and the view stay where they are.
QImage clipboard_bitmap_of_selection();
std::string clipboard_metafile_of_selection();

void Kopieren1Click(TFenster& window);
void Ausschneiden1Click(TFenster& window);
void Einfgen1Click(TFenster& window);

void install_clipboard_commands(TFenster& window);

}  // namespace zk
