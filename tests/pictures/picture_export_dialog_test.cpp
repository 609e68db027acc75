// The picture export on the started window: "&Als Bild oder fürs Web
// speichern..." opens the dialog; OK stores "BitmapSpeichern" and writes the
// picture in the chosen size and format (read back by Qt's reader); Cancel
// writes nothing; the previews show their sizes in KByte, encoded in
// memory; typed sizes are held to the fields' range; an unknown ending
// stays, the chosen format's suffix after it; the surface's zoom never changes.

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "../mainwindow/main_window_fixture.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/spin_edit.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/settings/settings.h"
#include "pictures/picture_export_dialog.h"
#include "platform/ini_file.h"
#include "view_lines.h"

namespace zk {
namespace {

using test::MainWindowTest;

class PictureExportDialog : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        {
            EditScope scope(EditKind::new_objects, false);
            stamp_new_object(test::add_view_line(0xFF0000, 0, 0, 100, 100));
        }
        zoom = state.view.zoom_factor;
    }
    // The menu command with `act` working the dialog once it shows.
    void run_dialog(const std::function<void(TBilddialog&)>& act) {
        bool shown = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = dynamic_cast<TBilddialog*>(current_dialog());
            if (shown || !d || !d->isVisible()) return;
            shown = true;
            poll.stop();
            act(*d);
        });
        poll.start();
        window->action("AlsBildSpeichern1")->trigger();
        poll.stop();
        EXPECT_TRUE(shown);
        EXPECT_EQ(state.view.zoom_factor, zoom);
        EXPECT_EQ(state.ops.operation_busy, 0);
    }
    static void choose_format(TBilddialog& d, int index) {
        d.ComboBox1->setCurrentIndex(index);
        emit d.ComboBox1->activated(index);
    }
    static QRadioButton* size_button(TBilddialog& d, const char* name) { return d.findChild<QRadioButton*>(name); }
    std::string path(const char* name) const { return from_qstring(folder.path()) + "/" + name; }

    QTemporaryDir folder;
    double zoom = 1;
};

TEST_F(PictureExportDialog, OkStoresTheChoicesAndWritesThePicture) {
    const std::string target = path("plan.png");
    script_file_dialog_answers({target});
    run_dialog([](TBilddialog& d) {
        // The stored default at first: "1024*768", BMP Truecolor; the preview rendered.
        EXPECT_TRUE(size_button(d, "RadioButton4")->isChecked());
        EXPECT_EQ(d.export_picture.size(), QSize(1024, 768));
        EXPECT_EQ(d.Label7->text(), "2304 KByte");
        size_button(d, "RadioButton2")->click();
        EXPECT_EQ(d.Label7->text(), "900 KByte");
        choose_format(d, 3);
        EXPECT_EQ(d.ComboBox2->count(), 1);
        EXPECT_EQ(d.ComboBox3->count(), 3);
        EXPECT_EQ(d.GroupBox4->title(), "Kompression");
        d.ComboBox3->setCurrentIndex(2);
        emit d.ComboBox3->activated(2);
        // The "Gespeichert" size is that of the PNG encoded in memory.
        EXPECT_EQ(d.Label8->text(), QString::number(std::llround(double(d.sample_bytes.size()) / 1024)) + " KByte");
        d.Button1->click();
    });
    QImageReader reader(to_qstring(target));
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(640, 480));
    TBitmapExportOpt stored;
    ASSERT_TRUE(read_ini_bitmap_export(stored));
    EXPECT_EQ(stored.resolution, 2);
    EXPECT_EQ(stored.format, 3);
    EXPECT_EQ(stored.quality, 2);
    const std::vector<FileDialogRequest> asked = take_file_dialog_requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Als Bild oder fürs Web speichern");
}

TEST_F(PictureExportDialog, CancelWritesNothing) {
    script_file_dialog_answers({path("nie.bmp")});
    run_dialog([](TBilddialog& d) {
        size_button(d, "RadioButton10")->click();  // "320*200" is 320 by 240
        EXPECT_EQ(d.export_picture.size(), QSize(320, 240));
        EXPECT_EQ(d.Label7->text(), "225 KByte");
        d.Button2->click();
    });
    EXPECT_TRUE(take_file_dialog_requests().empty());
    EXPECT_FALSE(QFile::exists(to_qstring(path("nie.bmp"))));
    IniFile ini(program_ini_path());
    EXPECT_FALSE(ini.section_exists("BitmapSpeichern"));
    EXPECT_EQ(picture_export.width, 640);  // the size fields at the showing ("Breite" 640)
}

TEST_F(PictureExportDialog, TypedSizesAreHeldToTheRangeAndATypedTifNameWritesTiff) {
    const std::string target = path("gross.tif");
    script_file_dialog_answers({target});
    run_dialog([](TBilddialog& d) {
        size_button(d, "RadioButton14")->click();
        EXPECT_TRUE(d.edit2->isEnabled());
        d.edit2->setText("99999");
        d.edit3->setText("7");
        d.edit2->OnExit();
        EXPECT_EQ(picture_export.width, max_export_side);
        EXPECT_EQ(picture_export.height, min_export_side);
        d.Button1->click();
    });
    QImageReader reader(to_qstring(target));
    EXPECT_EQ(reader.format(), "tiff");
    EXPECT_EQ(reader.size(), QSize(max_export_side, min_export_side));
}

TEST_F(PictureExportDialog, AnUnknownEndingStaysAndTheChosenFormatsSuffixFollows) {
    const std::string typed = path("plan.xyz");
    script_file_dialog_answers({typed});
    run_dialog([](TBilddialog& d) {
        size_button(d, "RadioButton2")->click();
        d.Button1->click();
    });
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_FALSE(QFile::exists(to_qstring(typed)));
    QImageReader reader(to_qstring(typed + ".BMP"));
    EXPECT_EQ(reader.format(), "bmp");
}

}  // namespace
}  // namespace zk
