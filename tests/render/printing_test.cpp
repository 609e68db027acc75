// Printing: orientation, scale and page counts; the fold-mark table; the
// band height; and whole prints into a PDF file read back with poppler's
// pdfinfo and pdftoppm.

#include <gtest/gtest.h>

#include <cmath>

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include "model/edits/creators.h"
#include "model/settings/message_texts.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/message.h"
#include "render/printing.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

TEST(PrintLayoutTest, OrientationScaleAndPagesFollowTheAreaAndThePaper) {
    // A4 at 600 dpi, printable areas as a printer reports them.
    const PrinterPageSize portrait{4800, 6800, 4961, 7016, 80, 108};
    const PrinterPageSize landscape{6800, 4800, 7016, 4961, 108, 80};
    struct Case {
        const char* what;
        int32_t w, h, sheet_w, sheet_h;
        bool fit;
        double dpi;
        bool landscape;
        int32_t pages_x, pages_y;
    };
    const Case cases[] = {
        // 19866 by 14031 pixels: 3 by 3 landscape pages against 5 by 3 portrait.
        {"A1 at scale", 841, 594, 841, 594, false, 600, true, 3, 3},
        {"A4 portrait fits on its paper", 210, 297, 210, 297, false, 600, false, 1, 1},
        // At 254 dpi a millimetre is 10 pixels: 1360 mm are exactly two
        // landscape pages of 6800 pixels, with no empty third column.
        {"twice the page width", 1360, 200, 1360, 200, false, 254, true, 2, 1},
        {"a little more than twice", 1361, 200, 1361, 200, false, 254, false, 3, 1},
        {"fitted A3", 420, 297, 420, 297, true, 600, true, 1, 1},
        {"fitted portrait area", 200, 900, 200, 900, true, 600, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PrintLayout l = compute_print_layout(c.w, c.h, c.sheet_w, c.sheet_h, c.fit, portrait, landscape, c.dpi, false);
        EXPECT_EQ(l.landscape, c.landscape);
        EXPECT_EQ(l.pages_x, c.pages_x);
        EXPECT_EQ(l.pages_y, c.pages_y);
    }
    const PrintLayout fitted = compute_print_layout(420, 297, 420, 297, true, portrait, landscape, 600, false);
    EXPECT_NEAR(fitted.scale, std::max(299.0 / 4800, 422.0 / 6800), 1e-12);
    EXPECT_EQ(fitted.printer_offset_x, 0);
    // One page at scale is shifted by the unprintable margins unless told not to.
    const PrintLayout a4 = compute_print_layout(210, 297, 210, 297, false, portrait, landscape, 600, false);
    EXPECT_NEAR(a4.printer_offset_x, 80 * 25.4 / 600, 1e-9);
    EXPECT_NEAR(a4.printer_offset_y, 108 * 25.4 / 600, 1e-9);
    const PrintLayout ignored = compute_print_layout(210, 297, 210, 297, false, portrait, landscape, 600, true);
    EXPECT_EQ(ignored.printer_offset_x, 0);
}

TEST(PrintLayoutTest, FoldPositionsAndBandHeights) {
    EXPECT_EQ(fold_positions(594), (std::vector<double>{210, 402}));
    EXPECT_EQ(fold_positions(420), (std::vector<double>{125, 230}));
    EXPECT_EQ(fold_positions(1189), (std::vector<double>{210, 400, 590, 780, 999, 889.5}));
    EXPECT_EQ(fold_positions(841), (std::vector<double>{210, 400, 651, 525.5}));
    for (int32_t none : {297, 319, 430, 1330, 5000}) EXPECT_TRUE(fold_positions(none).empty()) << none;
    EXPECT_EQ(band_height(4800), 4440);
    EXPECT_EQ(band_height(2400), 8888);
}

// ---- whole prints into PDF files

class PdfPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        test::reset_model();
        load_message_texts();
        printing = PrintingState{};
        set_message_headless(true);
        script_message_answers({});
        take_shown_messages();
        store.undo_step_current = 1;
        state.layers.current_layer = 1;
        state.layers.layer_active_sub_layer[1] = 1;
        state.settings.print_mode = 0;
        // A 500 by 350 mm sheet with its two diagonals, 10 mm in from the corners.
        state.sheet.sheet_width = 500;
        state.sheet.sheet_height = 350;
        state.sheet.sheet_origin_x = 1000;
        state.sheet.sheet_origin_y = 1000;
        for (auto [x1, y1, x2, y2] : {std::array<double, 4>{1010, 1010, 1490, 1340}, {1010, 1340, 1490, 1010}}) {
            const int32_t p = test::add_view_line(0, x1, y1, x2, y2);
            stamp_new_object(p);
        }
    }
    void TearDown() override {
        printing = PrintingState{};
        script_message_answers({});
        take_shown_messages();
    }

    // An A4 PDF printer without margins at 300 dpi.
    std::unique_ptr<QPrinter> pdf_printer(const QString& name) {
        auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(300);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setFullPage(true);
        printer->setOutputFileName(path(name));
        return printer;
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    static QString run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000)) return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static int pdf_pages(const QString& file) {
        const QString info = run("pdfinfo", {file});
        for (const QString& line : info.split('\n'))
            if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
        return -1;
    }
    static QString pdf_page_size(const QString& file) {
        for (const QString& line : run("pdfinfo", {file}).split('\n'))
            if (line.startsWith("Page size:")) return line.mid(10).trimmed();
        return {};
    }
    // Page n rendered in grey, without smoothing.
    QImage page_picture(const QString& file, int n, int dpi = 100) const {
        const QString base = path(QString("page%1").arg(n));
        run("pdftoppm", {"-f", QString::number(n), "-l", QString::number(n), "-r", QString::number(dpi), "-gray", "-aa", "no",
                         "-aaVector", "no", "-singlefile", file, base});
        return QImage(base + ".pgm");
    }
    // Dark pixels in the rectangle.
    static int dark(const QImage& img, int l, int t, int r, int b) {
        int n = 0;
        for (int y = std::max(0, t); y <= std::min(img.height() - 1, b); ++y)
            for (int x = std::max(0, l); x <= std::min(img.width() - 1, r); ++x) n += qGray(img.pixel(x, y)) < 128;
        return n;
    }

    QTemporaryDir dir;
};

TEST_F(PdfPrintTest, ASheetAtScaleGoesOverSeveralPagesOfOnePdfWithItsMarks) {
    state.display.sheet_border_shown = 1;
    printing.print_join_marks = 1;
    script_message_answers({MessageResult::Yes});
    auto printer = pdf_printer("tiled.pdf");
    const int32_t pages = print_drawing(*printer, "Zelkora - <Neue Zeichnung>", false);
    printer.reset();
    // 500 by 350 mm on A4 without margins: 2 by 2 landscape pages (297 by 210
    // mm) against 3 by 2 portrait ones.
    EXPECT_EQ(pages, 4);
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Zelkora wird jetzt 4 Seiten drucken. Wollen Sie das wirklich?"});
    const QString file = path("tiled.pdf");
    EXPECT_EQ(pdf_pages(file), 4);
    EXPECT_TRUE(pdf_page_size(file).startsWith("842 x 595")) << pdf_page_size(file).toStdString();

    // Page 1 (top left) at 100 dpi: 1169 by 827 pixels, 3.937 pixels per mm.
    const QImage first = page_picture(file, 1);
    ASSERT_NEAR(first.width(), 1169, 1);
    const double mm = 100 / 25.4;
    EXPECT_GT(dark(first, 400, 0, 600, 1), 100) << "sheet edge along the top";
    EXPECT_GT(dark(first, int(20 * mm) - 1, 200, int(20 * mm) + 1, 400), 150) << "filing border 20 mm from the left";
    EXPECT_GT(dark(first, 400, int(5 * mm) - 1, 600, int(5 * mm) + 1), 150) << "border 5 mm from the top";
    EXPECT_GT(dark(first, int(210 * mm) - 1, 2, int(210 * mm) + 1, int(4 * mm)), 10) << "fold mark at 210 mm";
    EXPECT_EQ(dark(first, int(210 * mm) - 1, int(7 * mm), int(210 * mm) + 1, int(15 * mm)), 0) << "5 mm long";
    EXPECT_GT(dark(first, 2, int(53 * mm) - 1, int(4 * mm), int(53 * mm) + 1), 5) << "fold mark 297 mm above the bottom";
    // The joining marks lie on the last pixel of the page: at full resolution.
    const QImage full = page_picture(file, 1, 300);
    const double px = 300 / 25.4;
    const int right = full.width() - 1, bottom = full.height() - 1;
    EXPECT_GT(dark(full, right - 2, 2, right, int(9 * px)), 80) << "joining mark at the right edge";
    EXPECT_EQ(dark(full, right - 2, int(11 * px), right, int(100 * px)), 0) << "10 mm long";
    EXPECT_GT(dark(full, 2, bottom - 2, int(9 * px), bottom), 80) << "joining mark at the bottom edge";
    // Page 4 (bottom right) shows the sheet's far corner: its edge at
    // 500 - 297 = 203 mm from the page's left, 350 - 210 = 140 mm from its top.
    const QImage last = page_picture(file, 4);
    EXPECT_GT(dark(last, int(203 * mm) - 2, 0, int(203 * mm) + 2, int(130 * mm)), 300) << "right sheet edge";
    EXPECT_GT(dark(last, 0, int(140 * mm) - 2, int(190 * mm), int(140 * mm) + 2), 300) << "bottom sheet edge";
    EXPECT_EQ(dark(last, int(210 * mm), int(148 * mm), 1168, 826), 0) << "beyond the sheet";
}

TEST_F(PdfPrintTest, FittedPrintingGivesOnePageAndDecliningPrintsNothing) {
    printing.print_fit_to_page = 1;
    auto printer = pdf_printer("fitted.pdf");
    EXPECT_EQ(print_drawing(*printer, "fitted", false), 1);
    printer.reset();
    EXPECT_TRUE(take_shown_messages().empty()) << "no question for one page";
    EXPECT_EQ(pdf_pages(path("fitted.pdf")), 1);
    EXPECT_TRUE(pdf_page_size(path("fitted.pdf")).startsWith("842 x 595"));
    // The sheet's diagonal runs from corner to corner of the page.
    const QImage page = page_picture(path("fitted.pdf"), 1);
    EXPECT_GT(dark(page, 560, 380, 610, 440), 0);

    printing.print_fit_to_page = 0;
    script_message_answers({MessageResult::No});
    auto declined = pdf_printer("declined.pdf");
    EXPECT_EQ(print_drawing(*declined, "declined", false), 0);
    EXPECT_EQ(take_shown_messages().size(), 1u);
    EXPECT_EQ(state.view.drawing_space_width, 10000) << "put back";
    EXPECT_EQ(state.sheet.drawing_scale, 100);
}

TEST_F(PdfPrintTest, BitmapOutputPrintsTheSamePagesAsPictures) {
    state.settings.print_mode = 1;
    script_message_answers({MessageResult::Yes});
    auto printer = pdf_printer("bitmap.pdf");
    EXPECT_EQ(print_drawing(*printer, "bitmap", false), 4);
    printer.reset();
    EXPECT_EQ(pdf_pages(path("bitmap.pdf")), 4);
    const QImage first = page_picture(path("bitmap.pdf"), 1, 300);
    const double mm = 300 / 25.4;
    // The line from (10, 10) towards (490, 340) passes (110, 78.75) mm.
    EXPECT_GT(dark(first, int(110 * mm) - 3, int(78.75 * mm) - 3, int(110 * mm) + 3, int(78.75 * mm) + 3), 0);
    EXPECT_EQ(dark(first, int(110 * mm) - 3, int(90 * mm) - 3, int(110 * mm) + 3, int(90 * mm) + 3), 0);
}

TEST_F(PdfPrintTest, PrintingTheSelectionDrawsOnlySelectedObjectsInTheirBox) {
    // The first diagonal selected; both share one box. As vectors and as
    // banded pictures alike, the other diagonal stays off the page.
    store.object_selected[1] = 1;
    state.selection.something_selected = 1;
    printing.print_fit_to_page = 1;
    for (uint8_t mode : {0, 1}) {
        SCOPED_TRACE(int(mode));
        state.settings.print_mode = mode;
        const QString name = QString("selection%1.pdf").arg(mode);
        auto printer = pdf_printer(name);
        EXPECT_EQ(print_drawing(*printer, "selection", true), 1);
        printer.reset();
        // At 300 dpi: the banded pictures' one-pixel lines would turn grey
        // when the page is read at less than their resolution.
        const QImage page = page_picture(path(name), 1, 300);
        // At x = 1450 the selected diagonal is at y = 1312.5, the other at 1037.5;
        // the box (1010, 1010) widened by a unit at its low corner is scaled by
        // max(333 / 2479, 483 / 3508) pixels per unit at 300 dpi.
        const double s = std::max(333.0 / 2479, 483.0 / 3508);  // units per pixel at 300 dpi
        const int x = int(441 / s), y_selected = int(303.5 / s), y_other = int(28.5 / s);
        EXPECT_GT(dark(page, x - 6, y_selected - 6, x + 6, y_selected + 6), 0);
        EXPECT_EQ(dark(page, x - 6, y_other - 6, x + 6, y_other + 6), 0);
    }
}

TEST_F(PdfPrintTest, AnEmptyDrawingPrintsNothing) {
    test::reset_model();
    auto printer = pdf_printer("empty.pdf");
    EXPECT_EQ(print_drawing(*printer, "empty", false), 0);
    printer.reset();
    EXPECT_FALSE(QFile::exists(path("empty.pdf")));
}

}  // namespace
