#pragma once
// `TLadenabbruch` "Zeichnung öffnen abbrechen?": asked when Esc is pressed
// while a drawing loads. Its buttons answer continue, discard the rest or
// discard everything read.
//
//   TLadenabbruch            the dialog; choice after exec
//   ask_load_abort           the hook the reader calls (scripted headless)
//   script_load_abort_answers

#include <vector>

#include <QDialog>

#include "files/drawing_file_hooks.h"

namespace zk {

class TLadenabbruch : public QDialog {
    Q_OBJECT
public:
    explicit TLadenabbruch(QWidget* parent = nullptr);
    LoadAbortChoice choice = LoadAbortChoice::continue_loading;
};

// Shows the dialog modally; headless the next scripted answer (continue when
// none is left).
LoadAbortChoice ask_load_abort();
void script_load_abort_answers(std::vector<LoadAbortChoice> answers);

}  // namespace zk
