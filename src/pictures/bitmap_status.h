#pragma once
// The progress window of the raster commands and the vectorizer: a bar, the
// vector count, and the way to stop: "A&bbrechen" asks "Soll die Funktion
// wirklich abgebrochen werden?", "&Ja" stops the command, "&Nein" lets it go
// on. While it stands the main window takes no input (the window is modal)
// and its file, edit and picture menus and bars are disabled.
//
//   TBitmapstatus          the window (one, made on first use)
//   bitmap_status          that window
//   RasterProgress         one command's use of it: shown, stepped, closed

#include <string>

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zk {

class TBitmapstatus : public QDialog {
public:
    explicit TBitmapstatus(QWidget* parent);

    QProgressBar* anzeige = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "A&bbrechen"
    QPushButton* BitBtn2 = nullptr;  // "&Ja"
    QPushButton* BitBtn3 = nullptr;  // "&Nein"

    // The running height and the asking height: the question and its two
    // buttons show only while asking.
    static constexpr int running_height = 71;
    static constexpr int asking_height = 135;

    // Caption, bar at 0, shown; the main window's menus and bars disabled.
    void start(const std::string& caption);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Esc asks, as "A&bbrechen" does

private:
    void lock_main_window(bool lock);
    bool locked_ = false;
};

TBitmapstatus& bitmap_status();
// The window goes with the main window.
void free_bitmap_status();

// One command's progress: the window shown with its caption on opening,
// closed on closing (unless "&Ja" closed it). step() shows the rounded
// percentage when it changes, lets the window messages run then, and tells
// whether to go on.
class RasterProgress {
public:
    explicit RasterProgress(const std::string& caption);
    ~RasterProgress();
    RasterProgress(const RasterProgress&) = delete;
    RasterProgress& operator=(const RasterProgress&) = delete;

    bool step(double done, double total);
    void set_caption(const std::string& caption);
    bool aborted() const;
    void close();

private:
    int shown_ = -1;
    bool open_ = true;
    uint8_t busy_before_;
};

}  // namespace zk
