#pragma once
// Three small windows of the command surface: the one-line input dialog and
// the grouping dialog built on it, the about box, and the diagnostics window
// that lists the object store and shows the diagnostics log.
//
//   Tmaseingabe        one-line input: measure_text on OK, emptied on Abbrechen
//   TGruppendialog     "Gruppieren von Objekten": groups the selection under the typed name
//   Tinfo              "Info": product, version, build, legal notice
//   Tsysdebugger       "Systemkern-Debugger": object list, undo steps, group depth, the log,
//                      drawing scale, layer scales and visibility, load abort and timing switches
//   diagnostics_lines  the object list's lines and the final group depth
//   install_small_dialogs

#include <string>
#include <vector>

#include <QDialog>

#include "mainwindow/dialog_binding.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace zk {

class TFenster;

class Tmaseingabe : public QDialog {
    Q_OBJECT
public:
    explicit Tmaseingabe(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;
    void done(int result) override;
    virtual void OKClick();
    virtual void HelpClick();

    // Edit1 <-> measure_text, copied out on OK. The callers set the field
    // before showing (the grouping command empties it), so nothing is
    // copied in.
    DialogBinding binding_{this};
};

class TGruppendialog : public Tmaseingabe {
    Q_OBJECT
public:
    explicit TGruppendialog(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void OKClick() override;
    void HelpClick() override;
};

class Tinfo : public QDialog {
    Q_OBJECT
public:
    explicit Tinfo(QWidget* parent = nullptr);
    QLabel* version_label = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shown only: the version text and the legal notice.
    std::string version_, notice_;
    DialogBinding binding_{this};
};

struct DiagnosticsListing {
    std::vector<std::string> lines;
    int group_depth = 0;
};
DiagnosticsListing diagnostics_lines();

class Tsysdebugger : public QDialog {
    Q_OBJECT
public:
    explicit Tsysdebugger(QWidget* parent = nullptr);

    void refresh();
    void ChangeClick();         // "Ändern"
    void AllLayersAtScaleClick();  // "Alle Ebenen mit Zeichnungsmasstab"
    void AllVisibleClick();     // "Alle Ebenen und Unterebenen sichtbar"

    QListWidget* Objektliste = nullptr;
    QLabel* Label1 = nullptr;  // current undo step
    QLabel* Label2 = nullptr;  // newest undo step
    QLabel* Label3 = nullptr;  // group depth
    QLineEdit* Edit1 = nullptr;  // the scale
    QCheckBox* CheckBox1 = nullptr;  // "Laden im Fehlerfall abbrechen"
    QCheckBox* CheckBox2 = nullptr;  // "Zeitmessung aktiv"
    QCheckBox* CheckBox3 = nullptr;  // "Automatische Aktualisierung"
    QPlainTextEdit* Protokoll = nullptr;  // the diagnostics log

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The scale is applied by "Ändern", the switches when the window
    // closes: two confirmations, so two tables, and a scale field that holds
    // no number never keeps the switches from being taken.
    double scale_ = 1;
    DialogBinding scale_binding_{this};
    DialogBinding switches_{this};
};

extern Tsysdebugger* sysdebugger;

void install_small_dialogs(TFenster& window);
void uninstall_small_dialogs();

}  // namespace zk
