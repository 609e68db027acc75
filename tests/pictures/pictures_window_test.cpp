// The picture commands on the started window: a picture imported through
// the menu, made grey (and stopped half-way), cropped and fitted with the
// picture tools, each one undo step; a scan from SANE's test backend; the
// vectorizer on a drawn rectangle; the overview window's drag of the view.

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <cstdlib>

#include "../mainwindow/surface_input_fixture.h"
#include "annotation/dimension_numbers.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/selection/selection.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "pictures/bitmap_status.h"
#include "pictures/overview_window.h"
#include "pictures/picture_commands.h"
#include "pictures/picture_tools.h"
#include "platform/scanner.h"

using namespace zk;

namespace {

// Fixture for the picture commands. SetUp() fixes sheet and view so that expected places can be
// worked out by hand: the sheet's corner is surface pixel (0, 0) and a pixel is 0.5 mm, so the 390
// by 270 mm sheet covers 780 by 540 pixels. A test writes a picture file, runs it through
// import(), triggers further commands and reads the result back from the object store.
class PicturesTest : public test::SurfaceInputTest {
protected:
    // The view is set after the sheet, since its origin is taken from the sheet's. A fatal failure
    // in a called function ends that function alone, hence the check before any more state is
    // touched.
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        state.display.show_reference_point = 0;
        state.sheet.sheet_width = 390;
        state.sheet.sheet_height = 270;
        // Half a millimetre per pixel, the sheet's corner at the surface's corner.
        set_current_view(0.5, {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)});
        // The fields above were written directly into the state, so the surface is redrawn here to
        // match them.
        window->Figurzeichnen();
        ASSERT_TRUE(folder.isValid());
    }

    // Runs a command the way a menu click does. A disabled QAction ignores trigger() silently, so
    // that case is made a failure here. The ASSERTs leave this helper, not the calling test, which
    // goes on with its own checks.
    void trigger(const char* name) {
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
        settle();
    }

    // A picture file of w by h pixels: white, with a red block in its top-left quarter.
    std::string picture_file(int w, int h, const char* name = "bild.png") {
        // The halves are rounded down: in a 60 by 30 picture the red block is x 0 to 29 and y 0 to
        // 14, so pixel (0, 0) is red and the last pixel white. Tests that read single colours rely
        // on these two.
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w / 2; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
        const QString path = folder.filePath(name);
        // EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal
        // form.
        EXPECT_TRUE(image.save(path));
        return path.toStdString();
    }

    // The dialog's answer has to be queued first, as the dialog is opened and answered inside the
    // trigger. Returns 0 if no live picture is in the store afterwards.
    int32_t import(const std::string& path) {
        script_file_dialog_answers({path});
        trigger("Bitmap2");
        return live_picture();
    }

    // Objects are numbered from 1, so 0 is free to mean "none". With several live pictures the
    // lowest number wins. Tests ask again after a command or an undo instead of relying on the
    // number they had before.
    static int32_t live_picture() {
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (get_object_kind(p) == kind_bitmap && is_object_live(p)) return p;
        return 0;
    }
    // The corners come as A, B and C: top left, top right and bottom left for a picture that is
    // not turned, as the import test checks. Width is B minus A, height C minus A.
    static std::array<TPointD, 3> corners(int32_t p) {
        std::array<TPointD, 3> c{};
        EXPECT_TRUE(get_bitmap_corners(p, c[0], c[1], c[2]));
        return c;
    }
    static QImage image_of(int32_t p) {
        QImage image;
        uint8_t mode = 0;
        EXPECT_TRUE(get_bitmap_image(p, image, mode));
        return image;
    }
    static int live_lines() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (get_object_kind(p) == kind_line && is_object_live(p)) ++n;
        return n;
    }
    TPointD sheet_corner() const { return {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)}; }
    static void expect_near(TPointD got, TPointD want, double tolerance, const char* what) {
        EXPECT_NEAR(got.x, want.x, tolerance) << what;
        EXPECT_NEAR(got.y, want.y, tolerance) << what;
    }

    // Each test gets a fixture of its own and with it an empty folder, which QTemporaryDir deletes
    // together with the files at the end.
    QTemporaryDir folder;
};

TEST_F(PicturesTest, ImportPlacesThePictureAtTheSheetCornerInOneStep) {
    const int8_t step = store.undo_step_current;
    // 600 by 300 pixels at three pixels per millimetre make 200 by 100 mm, which fits the sheet
    // without shrinking.
    const int32_t p = import(picture_file(600, 300));
    ASSERT_NE(p, 0);
    EXPECT_EQ(store.undo_step_current, step + 1);
    const auto c = corners(p);
    expect_near(c[0], sheet_corner(), 1e-9, "A");
    expect_near(c[1], {sheet_corner().x + 200, sheet_corner().y}, 1e-9, "B");
    expect_near(c[2], {sheet_corner().x, sheet_corner().y + 100}, 1e-9, "C");
    EXPECT_TRUE(is_object_selected(p));
    EXPECT_EQ(state.tool.tool_state, tool_select);
    // The size on the sheet leaves the stored pixels alone: the image keeps its full 600 by 300.
    EXPECT_EQ(image_of(p).size(), QSize(600, 300));
    // The dialog opened in the picture folder, which now is the file's.
    EXPECT_EQ(settings.paths.path_bitmaps, folder.path().toStdString() + "/");
    undo_step();
    EXPECT_EQ(live_picture(), 0);
}

// The grid's dots lie over the picture as soon as it is in, as a full
// redraw (F5) shows them.
TEST_F(PicturesTest, TheGridStandsOverAnImportedPictureAtOnce) {
    state.snap.snap_to_grid = 1;
    state.snap.grid_angle = 0;
    state.snap.grid_spacing_x = state.snap.grid_spacing_y = 10;  // 20 pixels
    // With its origin in the sheet's corner, the grid has its dots at surface pixels that are
    // multiples of 20 both ways. The points tested below depend on that.
    state.snap.grid_origin_x = state.sheet.sheet_origin_x;
    state.snap.grid_origin_y = state.sheet.sheet_origin_y;
    window->Figurzeichnen();
    // Without this check, a dot missing later could also mean that the grid had not been drawn at
    // all.
    ASSERT_EQ(qGray(surface().pixel(40, 40)), 0) << "a grid dot before the import";
    const int32_t p = import(picture_file(600, 300));
    ASSERT_NE(p, 0);
    settle();
    // The picture covers (0, 0) to (400, 200), red in its top-left quarter.
    const QImage now = surface();
    // The first two dots lie over the red block, the third over white. Pure red has a qGray of 87,
    // so a value of 0 can come from neither part of the picture, just from a black dot.
    for (const QPoint dot : {QPoint(40, 40), QPoint(180, 80), QPoint(300, 160)})
        EXPECT_EQ(qGray(now.pixel(dot)), 0) << "the dot at " << dot.x() << ", " << dot.y();
    // 50 is no multiple of 20, so the picture itself must show here.
    EXPECT_EQ(now.pixel(50, 50), qRgb(255, 0, 0)) << "the picture between the dots";
    expect_no_litter("the import");
}

TEST_F(PicturesTest, ImportSizesFitTheSheet) {
    struct Case {
        int w, h;
        double mm_w, mm_h;
    };
    // One case for each limit. 600 by 300 keeps a third of a millimetre per pixel. 3000 by 600
    // would be 1000 mm wide, so the width is held to 390 and the height follows: 600 * 390 / 3000
    // = 78. 1200 by 2400 is held by the height: 1200 * 270 / 2400 = 135.
    for (const Case& c : {Case{600, 300, 200, 100}, Case{3000, 600, 390, 78}, Case{1200, 2400, 135, 270}}) {
        const TPointD s = pictures::imported_picture_size(c.w, c.h, 390, 270);
        EXPECT_NEAR(s.x, c.mm_w, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(s.y, c.mm_h, 1e-9) << c.w << "x" << c.h;
    }
}

TEST_F(PicturesTest, AnUnreadableFileIsRefusedWithAMessage) {
    QFile f(folder.filePath("kaputt.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no picture at all");
    f.close();
    const int32_t count = store.object_count;
    script_file_dialog_answers({f.fileName().toStdString()});
    trigger("Bitmap2");
    // The count covers dead objects too, so this shows that the refused file did not even use up
    // an object number.
    EXPECT_EQ(store.object_count, count);
    const auto shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("kann nicht gelesen werden"), std::string::npos);
}

TEST_F(PicturesTest, RasterCommandsWaitForASelectedPicture) {
    // No picture exists yet, so the command must be off. The import then turns it on without a
    // further click, because it leaves the new picture selected.
    EXPECT_FALSE(window->action("UmwandelninGraustufen1")->isEnabled());
    import(picture_file(60, 30));
    EXPECT_TRUE(window->action("UmwandelninGraustufen1")->isEnabled());
    deselect_all();
    settle();
    EXPECT_FALSE(window->action("UmwandelninGraustufen1")->isEnabled());
}

TEST_F(PicturesTest, GreyIsOneUndoStep) {
    const int32_t p = import(picture_file(60, 30));
    ASSERT_NE(p, 0);
    const int8_t step = store.undo_step_current;
    trigger("UmwandelninGraustufen1");
    EXPECT_EQ(store.undo_step_current, step + 1);
    const int32_t now = live_picture();
    // The grey is the weighted one, 0.299 * 255 = 76.2 for pure red, and not qGray's 87. White has
    // to stay exactly white.
    EXPECT_EQ(QColor(image_of(now).pixel(0, 0)), QColor(76, 76, 76));
    EXPECT_EQ(QColor(image_of(now).pixel(59, 29)), QColor(255, 255, 255));
    // The progress window and the busy flag belong to the running command; both must be back at
    // rest when it returns.
    EXPECT_FALSE(bitmap_status().isVisible());
    EXPECT_EQ(state.ops.operation_busy, 0);
    undo_step();
    EXPECT_EQ(QColor(image_of(live_picture()).pixel(0, 0)), QColor(255, 0, 0));
}

TEST_F(PicturesTest, AbortingWithJaLeavesThePictureAndNeinLetsItFinish) {
    const int32_t p = import(picture_file(40, 400));
    ASSERT_NE(p, 0);
    const int8_t step = store.undo_step_current;
    TBitmapstatus& status = bitmap_status();
    // "A&bbrechen", then the answer, as soon as the window shows.
    const auto answer_with = [&](QPushButton* answer) {
        // The command runs inside trigger(), so the click has to be queued before it. A zero timer
        // fires once the command lets events through. The button is captured by value because the
        // lambda's parameter is gone by then.
        QTimer::singleShot(0, &status, [&status, answer] {
            ASSERT_TRUE(status.isVisible());
            // The first click does not stop the work yet: the window changes to its asking height
            // and locks this button until the question is answered.
            status.BitBtn1->click();
            EXPECT_EQ(status.height(), TBitmapstatus::asking_height);
            EXPECT_FALSE(status.BitBtn1->isEnabled());
            answer->click();
        });
    };
    // BitBtn2 is the "Ja" answer: the half-done result is dropped, no undo step is used and the
    // picture stays red.
    answer_with(status.BitBtn2);
    trigger("Invertieren1");
    EXPECT_EQ(store.undo_step_current, step);
    EXPECT_EQ(QColor(image_of(live_picture()).pixel(0, 0)), QColor(255, 0, 0));
    EXPECT_FALSE(status.isVisible());
    // The menus must be usable again after an abort as well as after a normal end.
    EXPECT_TRUE(window->findChild<QMenu*>("Datei1")->menuAction()->isEnabled());

    // BitBtn3 is "Nein": the same command now runs to its end and inverts red (255, 0, 0) to (0,
    // 255, 255).
    answer_with(status.BitBtn3);
    trigger("Invertieren1");
    EXPECT_EQ(store.undo_step_current, step + 1);
    EXPECT_EQ(QColor(image_of(live_picture()).pixel(0, 0)), QColor(0, 255, 255));
}

TEST_F(PicturesTest, ColourAndResolutionItems) {
    import(picture_file(100, 50));
    // The last pixel is white, so its red is already 255 and ten per cent more must stop there
    // instead of running over.
    trigger("N109");  // "Rotanteil" "+10%"
    EXPECT_EQ(QColor(image_of(live_picture()).pixel(99, 49)), QColor(255, 255, 255));
    trigger("N1011");  // "Blauanteil" "-10%": 229.5 rounds to even
    EXPECT_EQ(QColor(image_of(live_picture()).pixel(99, 49)), QColor(255, 255, 230));
    const auto before = corners(live_picture());
    trigger("N331");  // "33% (1/3)"
    const int32_t p = live_picture();
    // A third of 100 by 50 is 33.3 by 16.7, and both are cut down to whole pixels. The corners in
    // millimetres stay, so the remaining pixels get larger.
    EXPECT_EQ(image_of(p).size(), QSize(33, 16));
    expect_near(corners(p)[1], before[1], 1e-9, "the place stays");
}

TEST_F(PicturesTest, CropKeepsThePixelsBetweenTwoCornersInOneStep) {
    // 600 by 300 pixels on 200 by 100 mm: 3 pixels per millimetre, 1.5 per view pixel.
    const int32_t p = import(picture_file(600, 300));
    ASSERT_NE(p, 0);
    // With nothing selected, the crop has to find the picture by the place of the click.
    deselect_all();
    press_button("ToolButton155");
    ASSERT_EQ(state.tool.tool_state, tool_picture_crop);
    const int8_t step = store.undo_step_current;
    // The second corner first: the corners are taken in either order.
    click({240, 120});
    move({140, 80});
    move({40, 20});
    click({40, 20});
    EXPECT_EQ(store.undo_step_current, step + 1);
    const int32_t now = live_picture();
    EXPECT_EQ(image_of(now).size(), QSize(300, 150));
    const auto c = corners(now);
    const TPointD o = sheet_corner();
    // The kept part must not shift on the sheet: view pixel (40, 20) is 20 and 10 mm from the
    // sheet's corner, and the new corner A lies there.
    expect_near(c[0], {o.x + 20, o.y + 10}, 1e-6, "A");
    expect_near(c[1], {o.x + 120, o.y + 10}, 1e-6, "B");
    expect_near(c[2], {o.x + 20, o.y + 60}, 1e-6, "C");
    // The red quarter's corner is now 240 pixels in and 120 down.
    EXPECT_EQ(QColor(image_of(now).pixel(239, 119)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image_of(now).pixel(240, 120)), QColor(255, 255, 255));
    EXPECT_EQ(current_phase(), 1);
    expect_no_litter("the crop");
    undo_step();
    EXPECT_EQ(image_of(live_picture()).size(), QSize(600, 300));
}

TEST_F(PicturesTest, CropOutsideEveryPictureStaysInTheFirstPhase) {
    import(picture_file(600, 300));
    deselect_all();
    press_button("ToolButton155");
    // The picture covers the surface up to (400, 200), so this click hits the sheet but no
    // picture, and the tool must go on waiting for a first corner.
    click({600, 400});
    EXPECT_EQ(current_phase(), 1);
    // A span of less than a pixel changes nothing.
    const int8_t step = store.undo_step_current;
    click({40, 20});
    click({40, 20});
    EXPECT_EQ(store.undo_step_current, step);
}

TEST_F(PicturesTest, FitMovesTheFirstPointOntoTheThirdAndScalesInOneStep) {
    const int32_t p = import(picture_file(600, 300));
    ASSERT_NE(p, 0);
    deselect_all();
    press_button("ToolButton154");
    ASSERT_EQ(state.tool.tool_state, tool_picture_fit);
    const int8_t step = store.undo_step_current;
    // Four clicks make one fit: the first two mark a span on the picture, (100, 100) to (200,
    // 100), and the last two where it is to lie, (300, 300) to (500, 300). The moves between them
    // run the tool's preview.
    click({100, 100});
    move({150, 100});
    click({200, 100});
    move({400, 300});
    click({300, 300});
    move({450, 300});
    click({500, 300});
    EXPECT_EQ(store.undo_step_current, step + 1);
    const auto c = corners(live_picture());
    const TPointD o = sheet_corner();
    // The reference span of 100 pixels became 200: twice the size both ways
    // (the second pair lies on one row, so the x factor serves for y too);
    // view pixel (100, 100), 50 mm in, now lies at (300, 300).
    expect_near(c[1], {c[0].x + 400, c[0].y}, 1e-6, "B");
    expect_near(c[2], {c[0].x, c[0].y + 200}, 1e-6, "C");
    // The first point was 50 mm from corner A both ways, which doubles to 100 mm. It must land on
    // view pixel 300, 150 mm from the sheet's corner.
    expect_near({c[0].x + 2 * 50, c[0].y + 2 * 50}, {o.x + 150, o.y + 150}, 1e-6, "P1 on P3");
    EXPECT_EQ(current_phase(), 1);
    expect_no_litter("the fit");
    undo_step();
    expect_near(corners(live_picture())[1], {o.x + 200, o.y}, 1e-9, "undone");
}

TEST_F(PicturesTest, FitFactorsTakeTheOtherDirectionWhenOneIsMissing) {
    // A factor is the old span divided by the new one, 100 / 200 = 0.5, so a value below 1
    // enlarges the picture. Both pairs have no height, so y has nothing of its own to divide and
    // takes the factor of x.
    const TPointD f = pictures::fit_factors({100, 100}, {200, 100}, {300, 300}, {500, 300});
    EXPECT_DOUBLE_EQ(f.x, 0.5);
    EXPECT_DOUBLE_EQ(f.y, 0.5);
    // Both spans are 10 by 20, only moved, so each direction has its own factor of 1.
    const TPointD same = pictures::fit_factors({0, 0}, {10, 20}, {5, 5}, {15, 25});
    EXPECT_DOUBLE_EQ(same.x, 1);
    EXPECT_DOUBLE_EQ(same.y, 1);
}

TEST_F(PicturesTest, TheVectorizerTurnsARectangleIntoFourLines) {
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A closed outline one pixel thick, with columns 10 and 50 and rows 5 and 30. The four loops
    // overlap in the corners, which leaves no gaps there.
    for (int x = 10; x <= 50; ++x) {
        image.setPixel(x, 5, qRgb(0, 0, 0));
        image.setPixel(x, 30, qRgb(0, 0, 0));
    }
    for (int y = 5; y <= 30; ++y) {
        image.setPixel(10, y, qRgb(0, 0, 0));
        image.setPixel(50, y, qRgb(0, 0, 0));
    }
    const QString path = folder.filePath("rechteck.png");
    ASSERT_TRUE(image.save(path));
    const int32_t p = import(path.toStdString());
    ASSERT_NE(p, 0);
    const int8_t step = store.undo_step_current;
    trigger("Vektorisieren1");
    // All four lines together are one step, so the single undo at the end has to remove them all.
    EXPECT_EQ(store.undo_step_current, step + 1);
    ASSERT_EQ(live_lines(), 4);
    // 60 pixels on 20 mm: a pixel is a third of a millimetre.
    const double px = 1.0 / 3 + 1e-9;
    const TPointD o = sheet_corner();
    const double left = o.x + 10 * px, right = o.x + 50 * px, top = o.y + 5 * px, bottom = o.y + 30 * px;
    for (int32_t q = 1; q <= store.object_count; ++q) {
        if (get_object_kind(q) != kind_line || !is_object_live(q)) continue;
        double x1, y1, x2, y2;
        get_line_points(q, x1, y1, x2, y2);
        // The order of the lines and the direction each one runs in are left open, so each is
        // sorted by its slope here and its ends are compared by minimum and maximum.
        const bool horizontal = std::fabs(y1 - y2) < 1e-9;
        if (horizontal) {
            EXPECT_TRUE(std::fabs(y1 - top) <= px || std::fabs(y1 - bottom) <= px) << y1;
            EXPECT_NEAR(std::min(x1, x2), left, px);
            EXPECT_NEAR(std::max(x1, x2), right, px);
        } else {
            EXPECT_NEAR(x1, x2, 1e-9);
            EXPECT_TRUE(std::fabs(x1 - left) <= px || std::fabs(x1 - right) <= px) << x1;
            EXPECT_NEAR(std::min(y1, y2), top, px);
            EXPECT_NEAR(std::max(y1, y2), bottom, px);
        }
    }
    // The picture stays below the lines.
    EXPECT_NE(live_picture(), 0);
    undo_step();
    EXPECT_EQ(live_lines(), 0);
}

// SANE's test backend, enabled in a configuration folder of the test's own.
TEST_F(PicturesTest, AScanFromTheTestBackendLandsAsAPicture) {
    QDir(folder.path()).mkdir("sane");
    const QString config = folder.filePath("sane");
    {
        // dll.conf names the backends SANE may load, so just the test backend is offered, whatever
        // scanners the machine has. The block closes both files, and so writes them out, before
        // SANE reads them.
        QFile dll(config + "/dll.conf");
        ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
        dll.write("test\n");
        QFile conf(config + "/test.conf");
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("resolution 50.0\nmode Color\nbr_x 20.0\nbr_y 10.0\n");
    }
    const QByteArray before = qgetenv("SANE_CONFIG_DIR");
    // The folder has to be set before the sources are listed, because SANE reads its configuration
    // when it starts up.
    qputenv("SANE_CONFIG_DIR", config.toUtf8());
    const ScannerSources sources = list_scanner_sources();
    if (!sources.library_loaded || sources.names.empty()) {
        // GTEST_SKIP leaves the test at once, so the environment is put back first; later tests in
        // this process share it.
        qputenv("SANE_CONFIG_DIR", before);
        GTEST_SKIP() << "no SANE test backend on this machine";
    }
    // SANE closes its backend after the scan; kept loaded, the leak check at
    // exit can still name what the backend itself holds on to.
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/sane", "/usr/lib/aarch64-linux-gnu/sane", "/usr/lib/sane"})
        if (dlopen((std::string(dir) + "/libsane-test.so.1").c_str(), RTLD_NOW | RTLD_NODELETE)) break;
    // With no source chosen, the scan has to ask for one. The scripted answer picks the first, and
    // its index 0 must be remembered afterwards.
    state.settings.scanner_source = -1;
    script_scanner_source_answers({0});
    const int8_t step = store.undo_step_current;
    trigger("Scannen1");
    qputenv("SANE_CONFIG_DIR", before);
    EXPECT_EQ(state.settings.scanner_source, 0);
    EXPECT_EQ(store.undo_step_current, step + 1);
    const int32_t p = live_picture();
    ASSERT_NE(p, 0);
    const QImage scanned = image_of(p);
    // 20 by 10 mm at 50 dpi.
    EXPECT_EQ(scanned.size(), QSize(39, 19));
    const auto c = corners(p);
    // The scan is sized by the view, not by its resolution: 39 pixels at 0.5 mm per view pixel are
    // 19.5 mm.
    expect_near(c[1], {c[0].x + 39 * 0.5, c[0].y}, 1e-9, "one pixel per screen pixel");
    // Unlike an imported picture, a scanned one is not left selected.
    EXPECT_FALSE(is_object_selected(p));
}

TEST_F(PicturesTest, ChoosingNoSourceSaysSo) {
    // An empty list of answers plays a dialog closed without a choice.
    script_scanner_source_answers({});
    trigger("Scannerauswhlen1");
    EXPECT_EQ(state.settings.scanner_source, -1);
    const auto shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Kein Gerät ausgewählt");
}

// Adds mouse input for the overview window, whose paint box is a widget apart from the drawing
// surface.
class OverviewTest : public PicturesTest {
protected:
    // Qt tells the button that caused the event from those held down during it: a move has no
    // causing button, and a release no longer lists the released one. Callers pass both
    // accordingly. sendEvent delivers at once, so results can be checked on the next line.
    void mouse_on(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
};

TEST_F(OverviewTest, F11ShowsTheOverviewAndTheRectangleDragMovesTheView) {
    state.view.sheet_view_on = 1;
    trigger("GesamterPlan1");
    TUebersicht* o = uebersicht();
    ASSERT_TRUE(o->isVisible());
    EXPECT_TRUE(window->action("GesamterPlan1")->isChecked());
    EXPECT_EQ(window->action("GesamterPlan1")->shortcut(), QKeySequence(Qt::Key_F11));
    settle();
    // Millimetres per overview pixel; a drag of n pixels there stands for n * z on the sheet.
    const double z = overview.overview_zoom;
    ASSERT_GT(z, 0);
    // The view rectangle's top-left corner is the sheet's: the paint box's corner.
    const OverviewRect r = overview_view_rectangle(z, overview.overview_origin);
    EXPECT_NEAR(r.left, 0, 1e-9);
    EXPECT_NEAR(r.top, 0, 1e-9);
    // The view rectangle is drawn in red, and its left edge runs down the first column of the
    // picture.
    EXPECT_EQ(QColor(o->picture().pixel(0, 20)), QColor(255, 0, 0));

    const TPointD origin = state.view.view_origin;
    const double zoom = state.view.zoom_factor;
    QWidget* box = o->PaintBox1;
    const QImage before = o->picture();
    const QPoint from(5, 5), to(25, 15);
    mouse_on(box, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    mouse_on(box, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::RightButton);
    mouse_on(box, QEvent::MouseMove, to, Qt::NoButton, Qt::RightButton);
    EXPECT_NE(o->picture(), before);  // the rubber band
    mouse_on(box, QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::NoButton);
    // The drag went 20 pixels right and 10 down. Each distance is turned into millimetres and
    // rounded to a whole one before it moves the view; the zoom stays as it was.
    EXPECT_EQ(state.view.view_origin.x, origin.x + std::lround(20 * z));
    EXPECT_EQ(state.view.view_origin.y, origin.y + std::lround(10 * z));
    EXPECT_EQ(state.view.zoom_factor, zoom);
    // The band is gone with the release; the rectangle follows at the next paint.
    EXPECT_EQ(o->picture(), before);
    // A drag released where it began leaves the view.
    const TPointD moved = state.view.view_origin;
    mouse_on(box, QEvent::MouseButtonPress, to, Qt::RightButton, Qt::RightButton);
    mouse_on(box, QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(state.view.view_origin.x, moved.x);
    EXPECT_EQ(state.view.view_origin.y, moved.y);
    trigger("GesamterPlan1");
    EXPECT_FALSE(o->isVisible());
    EXPECT_FALSE(window->action("GesamterPlan1")->isChecked());
}

TEST_F(OverviewTest, ASpanZoomsTheMainViewAndATinyOneDoesNot) {
    state.view.sheet_view_on = 1;
    trigger("GesamterPlan1");
    TUebersicht* o = uebersicht();
    settle();
    QWidget* box = o->PaintBox1;
    const double zoom = state.view.zoom_factor;
    // The left button spans an area to zoom to, where the right one moves the view. One pixel each
    // way is too little and counts as a plain click; the 40 by 20 pixels below are enough.
    mouse_on(box, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    mouse_on(box, QEvent::MouseButtonRelease, {101, 101}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(state.view.zoom_factor, zoom);
    mouse_on(box, QEvent::MouseButtonPress, {60, 60}, Qt::LeftButton, Qt::LeftButton);
    mouse_on(box, QEvent::MouseMove, {80, 70}, Qt::NoButton, Qt::LeftButton);
    mouse_on(box, QEvent::MouseButtonRelease, {100, 80}, Qt::LeftButton, Qt::NoButton);
    EXPECT_NE(state.view.zoom_factor, zoom);
}

// The overview shows where a column of the drawing lies: dark pixels in
// the overview's picture between its rows y0 and y1 at drawing x.
int dark_in_overview_column(const TUebersicht& o, double drawing_x, int y0, int y1) {
    const QImage& picture = o.picture();
    // From drawing units to an overview pixel: the distance from the overview's origin divided by
    // its units per pixel. A place outside the picture adds nothing to the count instead of
    // reading past its edge.
    const int x = int(std::lround((drawing_x - overview.overview_origin.x) / overview.overview_zoom));
    // Red has a qGray of 87 and so counts as dark too; a column to be tested must keep clear of
    // the view rectangle's edges.
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        if (x >= 0 && x < picture.width() && y >= 0 && y < picture.height()) n += qGray(picture.pixel(x, y)) < 128;
    return n;
}

TEST_F(OverviewTest, ALineDrawnOnTheSurfaceIsMirroredAtOnceAndErasedWithIt) {
    state.view.sheet_view_on = 1;
    trigger("GesamterPlan1");
    TUebersicht* o = uebersicht();
    ASSERT_TRUE(o->isVisible());
    // A vertical line 150 mm into the sheet, drawn with the line tool from 10 to 140 mm down.
    const double x = state.sheet.sheet_origin_x + 150;
    const int column = int(std::lround((x - state.view.view_origin.x) / state.view.zoom_factor));
    // The rows span 20 to 130 mm, inside the line's 10 to 140 mm, so rounding at its ends cannot
    // disturb the count.
    const int y0 = int(std::lround(20 / overview.overview_zoom)), y1 = int(std::lround(130 / overview.overview_zoom));
    EXPECT_EQ(dark_in_overview_column(*o, x, y0, y1), 0);
    window->action("Werkzeug_Linie")->trigger();
    settle();
    // The clicks that bring the main window back and the focus from the overview came before these.
    state.window.main_window_active = 1;
    state.tool.ignore_next_surface_press = 0;
    click({column, 20});
    move({column, 150});
    click({column, 280});
    ASSERT_EQ(store.object_count, 1);
    ASSERT_EQ(get_object_kind(1), kind_line);
    // Without a repaint of the overview: the object came through the surface's paint.
    EXPECT_GT(dark_in_overview_column(*o, x, y0, y1), (y1 - y0) / 2);

    // Painting the object in erase mode changes the pictures but not the store. The overview must
    // lose the line through the same path that brought it.
    ObjectPaint erase;
    erase.options.erase = true;
    window->objektzeichnen(store.object_count, true, erase);
    EXPECT_EQ(dark_in_overview_column(*o, x, y0, y1), 0);
}

TEST_F(OverviewTest, ActivationRepaintsOnlyAfterALossOfFocusAndKeysSetTheModifierFlags) {
    state.view.sheet_view_on = 1;
    trigger("GesamterPlan1");
    TUebersicht* o = uebersicht();
    // Showing the window also activates it. The flag keeps that activation from painting a second
    // time what the show has just painted.
    ASSERT_TRUE(overview.overview_skip_activation_paint) << "shown, and painted by the show";
    // A line the overview has not been told of, 100 mm into the sheet.
    const double x = state.sheet.sheet_origin_x + 100;
    const int column = int(std::lround((x - state.view.view_origin.x) / state.view.zoom_factor));
    line(column, 20, column, 280);
    // The events are sent by hand, so the test does not depend on a window manager that hands out
    // the focus.
    const auto activate = [o](QEvent::Type type) {
        QEvent e(type);
        QCoreApplication::sendEvent(o, &e);
    };
    activate(QEvent::WindowActivate);
    EXPECT_EQ(dark_in_overview_column(*o, x, 20, 80), 0) << "the activation right after the show paints nothing";
    state.tool.ignore_next_surface_press = 0;
    activate(QEvent::WindowDeactivate);
    EXPECT_EQ(state.tool.ignore_next_surface_press, 1);
    // Losing the focus clears the flag, so the next activation paints and picks up whatever was
    // drawn meanwhile.
    EXPECT_FALSE(overview.overview_skip_activation_paint);
    activate(QEvent::WindowActivate);
    EXPECT_GT(dark_in_overview_column(*o, x, 20, 80), 40) << "painted anew";

    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        uint8_t shift, ctrl, alt;
    };
    // A flag follows the key pressed, not the modifiers reported with it: the letter A with Shift
    // and Ctrl held must set none of the three.
    const Key keys[] = {
        {Qt::Key_Shift, Qt::ShiftModifier, 1, 0, 0},
        {Qt::Key_Control, Qt::ControlModifier, 0, 1, 0},
        {Qt::Key_Alt, Qt::AltModifier, 0, 0, 1},
        {Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier, 0, 0, 0},
        {Qt::Key_A, Qt::NoModifier, 0, 0, 0},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(int(k.key));
        // No key releases are sent, so the flags of the row before are cleared here.
        state.tool.shift_held = state.tool.ctrl_held = state.tool.alt_held = 0;
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers);
        QCoreApplication::sendEvent(o, &press);
        EXPECT_EQ(state.tool.shift_held, k.shift);
        EXPECT_EQ(state.tool.ctrl_held, k.ctrl);
        EXPECT_EQ(state.tool.alt_held, k.alt);
    }
    state.tool.dialog_just_closed = 0;
    o->move(o->pos() + QPoint(10, 10));
    // The move may reach the window as a queued event, so the queue is worked off before the flag
    // is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(state.tool.dialog_just_closed, 1) << "moved over the surface";
    trigger("GesamterPlan1");
    EXPECT_EQ(state.tool.ignore_next_surface_press, 0) << "closed";
}

// These tests need no window, just the global model, so they reset it before and after to leave
// nothing behind for other tests.
TEST(OverviewFitTest, RulerSpacingsOfTheImperialUnits) {
    test::reset_model();
    state.sheet.drawing_scale = 1;
    struct Case {
        uint8_t unit;
        uint8_t decimal;
        double zoom;
        double label, value_step;
        int per_label, per_middle;
    };
    // In the first case 2048 steps give 25.4 pixels, under 36, and 4096 give 50.8, which is a
    // label every 4096 / 2048 = 2 inches. At zoom 0.1, 256 steps give 31.75 and 512 give 63.5, a
    // label every quarter inch. For miles one unit is 16.09 pixels, so the step goes to ten and
    // the label to 160.9.
    const Case cases[] = {
        // Inches in binary fractions: 25.4 / 2048 pixels doubled to 36 or more.
        {5, 0, 1, 25.4 / 2048 * 4096, 2, 16, 8},
        {5, 0, 0.1, 254.0 / 2048 * 512, 0.25, 16, 8},
        // Miles: steps of ten once a whole mile is reached.
        {8, 0, 100000, 1609000.0 / 100000 * 10, 10, 16, 8},
        // Inches in decimals.
        {5, 1, 1, 25.4, 1, 10, 5},
    };
    for (const Case& c : cases) {
        // Shows unit and decimal flag as one number in a failure message: 50, 80 or 51.
        SCOPED_TRACE(int(c.unit) * 10 + c.decimal);
        state.sheet.display_unit = c.unit;
        state.dimension.current_dimension_settings.decimal_imperial = c.decimal;
        const RulerSpacings r = ruler_spacings(c.zoom);
        EXPECT_NEAR(r.label, c.label, 1e-6);
        EXPECT_NEAR(r.value_step, c.value_step, 1e-12);
        EXPECT_EQ(r.minors_per_label, c.per_label);
        EXPECT_EQ(r.minors_per_middle, c.per_middle);
        // The smallest marks must add up to exactly one label distance, or they would drift away
        // from the labels.
        EXPECT_NEAR(r.minor * c.per_label, r.label, 1e-9);
    }
    // Labels as binary fractions of the unit.
    state.sheet.display_unit = 5;
    state.dimension.current_dimension_settings.decimal_imperial = 0;
    // The fraction formatter takes ten-thousandths of the unit: 0.125 becomes 1250 and -2.5
    // becomes -25000.
    EXPECT_EQ(overview_ruler_label(0.125), format_imperial_fraction(1250));
    EXPECT_NE(overview_ruler_label(0.125).find("1/8"), std::string::npos);
    EXPECT_EQ(overview_ruler_label(-2.5), format_imperial_fraction(-25000));
    EXPECT_EQ(overview_ruler_label(0), "0");
    state.dimension.current_dimension_settings.decimal_imperial = 1;
    // In decimal mode the label is rounded to three places before it is turned into text.
    EXPECT_EQ(overview_ruler_label(1.23456), float_to_text(1.235));
    test::reset_model();
}

TEST(OverviewFitTest, SheetAndDrawingSpace) {
    test::reset_model();
    state.view.sheet_view_on = 1;
    state.sheet.sheet_width = 420;
    state.sheet.sheet_height = 297;
    OverviewFit f = fit_overview(288, 229, 311, 252, 23);
    // The height decides: 297 / 229 = 1.297 is finer than 420 / 288 = 1.458. At that zoom the
    // sheet needs 420 / 1.297 = 324 pixels across, and with the 23 of the last argument the window
    // grows to 347.
    EXPECT_DOUBLE_EQ(f.zoom, 297.0 / 229);
    EXPECT_EQ(f.client_width, 347);
    state.view.sheet_view_on = 0;
    f = fit_overview(288, 229, 311, 252, 23);
    // Without the sheet view the sheet's size plays no part and the width decides. The height
    // follows from the zoom: 285 pixels and the same 23 make 308.
    EXPECT_NEAR(f.zoom, 10100.0 / 288, 1e-9);
    EXPECT_EQ(f.client_height, 308);
    test::reset_model();
}

TEST(OverviewFitTest, MetricRulerSpacing) {
    test::reset_model();
    state.sheet.drawing_scale = 100;
    const RulerSpacings r = ruler_spacings(1.3);
    // 10 / 1.3 = 7.69 pixels between the small marks and 100 / 1.3 = 76.9 between labels, which is
    // ten marks to a label.
    EXPECT_NEAR(r.minor, 7.6923, 1e-3);
    EXPECT_NEAR(r.label, 76.923, 1e-2);
    test::reset_model();
}

}  // namespace
