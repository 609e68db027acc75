// The pictures menu in help mode: the colour and resolution items show their
// topic as the other items do, and change nothing; the vectorizer's counter
// label in the status bar says what it does ("Bild optimieren", "Vektoren
// erzeugen", the objects and vectors made); in the overview window a right
// press with Shift, Ctrl or Alt spans a zoom rectangle instead of dragging.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

#include "../mainwindow/surface_input_fixture.h"
#include "mainwindow/help.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "pictures/bitmap_status.h"
#include "pictures/overview_window.h"

using namespace zk;

namespace {

class PicturesHelpMode : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        state.display.show_reference_point = 0;
        state.sheet.sheet_width = 390;
        state.sheet.sheet_height = 270;
        set_current_view(0.5, {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)});
        window->Figurzeichnen();
        ASSERT_TRUE(folder.isValid());
    }

    void trigger(const char* name) {
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
        settle();
    }
    // A picture of w by h pixels, white with the block (x0, y0)-(x1, y1) black.
    int32_t import_picture(int w, int h, QRect block) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int y = block.top(); y <= block.bottom(); ++y)
            for (int x = block.left(); x <= block.right(); ++x) image.setPixel(x, y, qRgb(0, 0, 0));
        const QString path = folder.filePath("bild.png");
        EXPECT_TRUE(image.save(path));
        script_file_dialog_answers({path.toStdString()});
        trigger("Bitmap2");
        return live_picture();
    }
    static int32_t live_picture() {
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (get_object_kind(p) == kind_bitmap && is_object_live(p)) return p;
        return 0;
    }
    static QImage image_of(int32_t p) {
        QImage image;
        uint8_t mode = 0;
        EXPECT_TRUE(get_bitmap_image(p, image, mode));
        return image;
    }
    QLabel* counter() const { return window->findChild<QLabel*>("Label16"); }

    QTemporaryDir folder;
};

TEST_F(PicturesHelpMode, ColourAndResolutionItemsShowTheirTopicAndChangeNothing) {
    import_picture(100, 50, {0, 0, 10, 10});
    take_shown_help_pages();
    const int8_t step = store.undo_step_current;
    const struct {
        const char* item;
        int32_t topic;
    } items[] = {
        {"N1011", 10804},        // "Blauanteil" "-10%"
        {"N501", 10807},         // "50% (1/2)"
        {"Invertieren1", 10803}  // "Farben &invertieren"
    };
    for (const auto& c : items) {
        SCOPED_TRACE(c.item);
        window->ToolButton50->click();
        ASSERT_TRUE(is_help_mode());
        trigger(c.item);
        EXPECT_FALSE(is_help_mode());
        EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(c.topic)});
        EXPECT_EQ(image_of(live_picture()).size(), QSize(100, 50));
        EXPECT_EQ(QColor(image_of(live_picture()).pixel(99, 49)), QColor(255, 255, 255));
        EXPECT_EQ(store.undo_step_current, step);
    }
    EXPECT_TRUE(take_shown_messages().empty());
    // Out of help mode they run: white becomes (255, 255, 230), the picture half as large.
    trigger("N1011");
    EXPECT_EQ(QColor(image_of(live_picture()).pixel(99, 49)), QColor(255, 255, 230));
    trigger("N501");
    EXPECT_EQ(image_of(live_picture()).size(), QSize(50, 25));
    EXPECT_TRUE(take_shown_help_pages().empty());
}

TEST_F(PicturesHelpMode, TheVectorizerSaysWhatItDoesInTheCounterLabel) {
    ASSERT_NE(counter(), nullptr);
    EXPECT_FALSE(counter()->isVisible());
    const struct {
        const char* what;
        QRect block;
        bool area_tracer;
    } cases[] = {
        {"a line drawing", {5, 5, 50, 8}, false},
        {"a full picture", {0, 0, 59, 35}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        import_picture(60, 40, c.block);
        // What the label shows whenever a progress bar moves.
        std::vector<std::string> seen;
        const auto note = [&] {
            const std::string text = counter()->isVisible() ? counter()->text().toStdString() : "<hidden>";
            if (seen.empty() || seen.back() != text) seen.push_back(text);
        };
        QMetaObject::Connection watch = QObject::connect(bitmap_status().anzeige, &QProgressBar::valueChanged, note);
        const auto gauge = services.progress_gauge;
        services.progress_gauge = [&, gauge](int percent, bool visible) {
            note();
            if (gauge) gauge(percent, visible);
        };
        trigger("Vektorisieren1");
        services.progress_gauge = gauge;
        QObject::disconnect(watch);
        ASSERT_GE(seen.size(), 3u);
        EXPECT_EQ(seen.front(), "Bild optimieren");
        const auto has = [&](const std::string& text) { return std::find(seen.begin(), seen.end(), text) != seen.end(); };
        EXPECT_EQ(has("Vektoren erzeugen"), c.area_tracer);
        EXPECT_TRUE(has("0 Objekte"));
        // The count of lines made goes up in " Vektoren" while they are made.
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string& s) {
            return s.size() > 9 && s.compare(s.size() - 9, 9, " Vektoren") == 0;
        }));
        EXPECT_FALSE(counter()->isVisible());
        EXPECT_GT(store.object_count, 0);
        window->action("Undo1")->trigger();
        settle();
    }
}

class OverviewSpan : public PicturesHelpMode {
protected:
    void mouse_on(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers) {
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, modifiers);
        QCoreApplication::sendEvent(w, &e);
    }
};

TEST_F(OverviewSpan, ARightPressWithAModifierSpansInsteadOfDragging) {
    state.view.sheet_view_on = 1;
    trigger("GesamterPlan1");
    TUebersicht* o = uebersicht();
    ASSERT_TRUE(o->isVisible());
    settle();
    QWidget* box = o->PaintBox1;
    const double z = overview.overview_zoom;
    ASSERT_GT(z, 0);
    for (Qt::KeyboardModifier m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        SCOPED_TRACE(int(m));
        set_current_view(0.5, {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)});
        const double zoom = state.view.zoom_factor;
        // (5, 5) lies inside the view rectangle, which starts at the box's corner.
        const QPoint from(5, 5), to(45, 35);
        mouse_on(box, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton, m);
        EXPECT_TRUE(overview.overview_spanning);
        EXPECT_FALSE(overview.overview_dragging_view);
        mouse_on(box, QEvent::MouseMove, to, Qt::NoButton, Qt::RightButton, m);
        mouse_on(box, QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::NoButton, m);
        // A span zooms the main view to the rectangle; a drag would keep the zoom.
        EXPECT_NE(state.view.zoom_factor, zoom);
        EXPECT_FALSE(overview.overview_spanning);
    }
    // The right button alone still drags.
    set_current_view(0.5, {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)});
    mouse_on(box, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    EXPECT_TRUE(overview.overview_dragging_view);
    mouse_on(box, QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(state.view.zoom_factor, 0.5);
    trigger("GesamterPlan1");
}

}  // namespace
