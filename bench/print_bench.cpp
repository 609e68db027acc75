// Printing the 100,000-line drawing of the render benchmark to a PDF file at
// its true scale, as vectors, on A3 paper at 600 dpi (and at 1200 dpi).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/message.h"
#include "render/printing.h"
#include "sheet_lines.h"

using namespace zk;

namespace {

// Prints into `file` at scale; the pages printed.
int32_t print_to_pdf(const QString& file, int dpi = 600) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A3));
    printer.setResolution(dpi);
    printer.setOutputFileName(file);
    state.settings.print_mode = 0;
    printing.print_fit_to_page = 0;
    return print_drawing(printer, "print_bench", false);
}

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

void BM_PrintPdf(benchmark::State& st) {
    bench::make_drawing();
    const QString file = folder().filePath("bench.pdf");
    for (auto _ : st) print_to_pdf(file);
    st.SetItemsProcessed(st.iterations() * bench::line_objects);
}
BENCHMARK(BM_PrintPdf)->Unit(benchmark::kMillisecond);

void print_figures() {
    bench::make_drawing();
    const QString file = folder().filePath("figures.pdf");
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        print_to_pdf(file);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::printf("figure: print_pdf_pages = %d\n", print_to_pdf(file));
    std::printf("figure: print_pdf_s = %.2f s\n", best);
    std::printf("figure: print_pdf_mb = %.2f MB\n", double(QFileInfo(file).size()) / 1e6);
    std::printf("goal: print_pdf_s <= 3\n");
    // Qt's PDF writer at its own default of 1200 dpi (most of the time goes
    // into compressing the page's stream).
    best = 1e300;
    for (int i = 0; i < 2; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        print_to_pdf(file, 1200);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::printf("figure: print_pdf_1200dpi_s = %.2f s\n", best);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    set_message_headless(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_figures();
    return 0;
}
