#pragma once
// A colour field of the dialogs: a small button painted in its colour that
// runs the colour dialog (platform/desktop.h) when pressed with any button.
//
//   TColourSwatch          the field: colour, set_colour, choose, OnChange after the user chose another

#include <functional>

#include <QPushButton>

#include "model/store/records.h"

namespace zk {

class TColourSwatch : public QPushButton {
public:
    TColourSwatch(const char* name, QWidget* parent, QSize size = QSize(40, 20));
    TColor colour() const { return colour_; }
    void set_colour(TColor c);
    // The colour dialog, preset to the field's colour.
    void choose();
    // After the user confirmed another colour.
    std::function<void()> OnChange;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TColor colour_ = 0;
};

}  // namespace zk
