#pragma once
// The settings dialogs of the menu "&Optionen" and of "&Speichern...": each
// shows the program-wide values on show, writes them back on OK and leaves
// them alone on "A&bbrechen".
//
//   TSettingsDialog        the frame they share: the buttons "&OK", "A&bbrechen", "&Hilfe",
//                          FormShow (values into the controls), OKClick (controls into the values)
//   Tzwischenablage        "Einstellungen der Zwischenablage": clipboard export ("Clipboard")
//   TDarstellung           "Bildschirmdarstellung": mark colours ("Darstellung")
//   TSpeicherung           "Speichern": automatic saving, backup, at program end ("Speichern")
//   TFangendialog          "Fangen": snapping and its scopes ("Zeichenhilfen" at program end)
//   TRasterdialog          "Rastereinstellungen": grid, angle grid, length grid ("Zeichenhilfen")
//   TAuswahldialog         "Auswahl": selection scopes ("Zeichenhilfen")
//   run_modal              shows a dialog modally; true on OK
//   install_settings_dialogs   the menu rows, the start-up windows, the factory names and
//                              the right clicks of the grid and snap buttons

#include <cstdint>

#include <QDialog>

#include "mainwindow/dialog_binding.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace zk {

class TFenster;
class TFSpinEdit;

// Shows the dialog modally; true when it closed with OK.
bool run_modal(QDialog* dialog);

class TSettingsDialog : public QDialog {
    Q_OBJECT
public:
    TSettingsDialog(const char* name, const char* caption, int32_t help_topic, QWidget* parent);

    // The values into the controls.
    virtual void FormShow();
    // The controls into the values; false keeps the dialog open.
    virtual bool OKClick();

    QPushButton* Button1 = nullptr;  // "&OK"
    QPushButton* Button2 = nullptr;  // "A&bbrechen"
    QPushButton* Button3 = nullptr;  // "&Hilfe"

protected:
    void showEvent(QShowEvent* event) override;
    // A group of radio buttons named group_0, group_1, ...
    QGroupBox* radio_group(const char* name, const char* caption, std::initializer_list<const char*> items);
    QRadioButton* radio(const char* group, int index) const;
    QCheckBox* check_box(QWidget* parent, const char* name, const char* caption);
    TFSpinEdit* spin_edit(QWidget* parent, const char* name, double min, double max, int precision,
                          double increment = 1);

    QVBoxLayout* body_ = nullptr;
    DialogBinding binding_{this};

private:
    int32_t help_topic_;
};

class Tzwischenablage : public TSettingsDialog {
    Q_OBJECT
public:
    explicit Tzwischenablage(QWidget* parent = nullptr);
    void FormShow() override;
    bool OKClick() override;

private:
    int mode_ = 0;
};

class TDarstellung : public TSettingsDialog {
    Q_OBJECT
public:
    explicit TDarstellung(QWidget* parent = nullptr);
    void FormShow() override;
    bool OKClick() override;

    QRadioButton* RadioButton1 = nullptr;  // "&blinkend"
    QRadioButton* RadioButton2 = nullptr;  // "&farbig"
    QFrame* Shape1 = nullptr;              // colour of the picked object

private:
    void set_square(uint32_t colour);
    int crosshair_ = 0, ref_point_ = 0, drawing_ = 0, marked_ = 0, outline_ = 0;
    bool blink_ = false;
    uint32_t square_colour_ = 0;
};

class TSpeicherung : public TSettingsDialog {
    Q_OBJECT
public:
    explicit TSpeicherung(QWidget* parent = nullptr);
    void FormShow() override;
    bool OKClick() override;

    QCheckBox* CheckBox1 = nullptr;  // "Automatisch speichern"
    TFSpinEdit* edit1 = nullptr;     // minutes

private:
    void follow_autosave_box();
    int at_exit_ = 1;
    bool autosave_ = true, backup_ = true, delete_autosave_ = false;
};

class TFangendialog : public TSettingsDialog {
    Q_OBJECT
public:
    explicit TFangendialog(QWidget* parent = nullptr);
    void FormShow() override;
    bool OKClick() override;

    QRadioButton* RadioButton1 = nullptr;  // "ausgeschaltet"
    QRadioButton* RadioButton2 = nullptr;  // "eingeschaltet"
    TFSpinEdit* edit1 = nullptr;           // snap radius

private:
    void follow_switch();
    bool scope_sublayer_ = true, scope_layer_ = true, scope_all_ = true;
};

class TRasterdialog : public TSettingsDialog {
    Q_OBJECT
public:
    explicit TRasterdialog(QWidget* parent = nullptr);
    void FormShow() override;
    bool OKClick() override;

    QCheckBox* CheckBox1 = nullptr;  // "Maßstabsabhängig"
    QCheckBox* CheckBox2 = nullptr;  // "Drehen"
    QCheckBox* CheckBox3 = nullptr;  // angle grid "benutzen"
    QCheckBox* CheckBox4 = nullptr;  // "&auch bei gefangenen Punkten benutzen"
    QCheckBox* CheckBox6 = nullptr;  // "&Längenraster verwenden "
    QCheckBox* CheckBox7 = nullptr;  // "Quadratisches Raster"
    TFSpinEdit* edit1 = nullptr;     // angle
    TFSpinEdit* edit2 = nullptr;     // X spacing
    TFSpinEdit* edit3 = nullptr;     // angle-grid step
    TFSpinEdit* edit4 = nullptr;     // Y spacing
    QLabel* Label5 = nullptr;        // unit beside X
    QLabel* Label1 = nullptr;        // unit beside Y

private:
    void follow_angle_grid();
    void scale_box_clicked();
    bool filling_ = false;
};

class TAuswahldialog : public TSettingsDialog {
    Q_OBJECT
public:
    explicit TAuswahldialog(QWidget* parent = nullptr);
    void FormShow() override;
    bool OKClick() override;

    QCheckBox* CheckBox3 = nullptr;  // "allen sichtbaren Ebenen"
    QCheckBox* CheckBox4 = nullptr;  // pick activates the layer

private:
    bool scope_[3] = {false, true, true};
    bool pick_activates_ = true;
};

// The dialogs that exist from program start.
extern Tzwischenablage* zwischenablage;
extern TDarstellung* darstellung;
extern TAuswahldialog* auswahldialog;

void install_settings_dialogs(TFenster& window);
void uninstall_settings_dialogs();

}  // namespace zk
