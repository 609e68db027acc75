// The CAD import of large DXF drawings: entities per second, and a drawing
// of 207,000 entities imported and printed to PDF, with its time and the
// peak memory of the whole run.
//
// The drawing is written here as plain DXF text: lines, polylines, arcs,
// circles and texts on 40 layers, and a block inserted a thousand times.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include "empty_drawing.h"
#include "process_figures.h"
#include "exchange/cad_import.h"
#include "model/settings/message_texts.h"
#include "platform/message.h"
#include "render/printing.h"

using namespace zk;

namespace {

// The static directory is created on the first call, and QTemporaryDir deletes it with its
// contents when the program ends. The DXF inputs and the PDF share it, so each needs a file name
// of its own.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// Writes a DXF file of about `entities` model-space entities (block
// references count with their two entities each); the entities written.
int64_t write_dxf(const std::string& path, int64_t entities) {
    std::ofstream out(path);
    // The fixed seed makes repeated calls with the same count write the same drawing, so runs can
    // be compared.
    std::mt19937 random(4711);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    out << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
    // The names L0 to L39 match the layer numbers drawn below. The colours come out as 1 to 40,
    // since l stays under 200.
    for (int l = 0; l < 40; ++l) out << "0\nLAYER\n2\nL" << l << "\n70\n0\n62\n" << 1 + l % 200 << "\n6\nCONTINUOUS\n";
    out << "0\nENDTAB\n0\nENDSEC\n";
    // MARK is drawn around its base point (0, 0), so each reference shows it centred on the
    // insertion point. Its two entities are why an INSERT counts twice.
    out << "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nMARK\n70\n0\n10\n0\n20\n0\n"
           "0\nLINE\n8\n0\n10\n-1\n20\n0\n11\n1\n21\n0\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n0.5\n0\nENDBLK\n0\nENDSEC\n";
    out << "0\nSECTION\n2\nENTITIES\n";
    int64_t written = 0;
    while (written < entities) {
        // The ranges below set the mix: of 20 values, 12 give a line, 3 a polyline, 2 an arc and
        // one each a circle, a text and a block reference.
        const int kind = int(random() % 20);
        const double x = uniform(0, 400), y = uniform(0, 280);
        const int layer = int(random() % 40);
        out << "0\n";
        if (kind < 12) {
            out << "LINE\n8\nL" << layer << "\n10\n" << x << "\n20\n" << y << "\n11\n" << x + uniform(-20, 20)
                << "\n21\n" << y + uniform(-20, 20) << "\n";
        } else if (kind < 15) {
            out << "LWPOLYLINE\n8\nL" << layer << "\n90\n4\n70\n1\n";
            // The corners run (x, y), (x + 5, y), (x + 5, y + 3), (x, y + 3). Flag 70 = 1 above
            // closes them to a rectangle.
            for (int k = 0; k < 4; ++k) out << "10\n" << x + (k == 1 || k == 2 ? 5 : 0) << "\n20\n" << y + (k >= 2 ? 3 : 0) << "\n";
        } else if (kind < 17) {
            // Drawing the start from 0 to 180 and the end from 180 to 360 keeps the end angle from
            // falling below the start.
            out << "ARC\n8\nL" << layer << "\n10\n" << x << "\n20\n" << y << "\n40\n" << uniform(1, 10) << "\n50\n"
                << uniform(0, 180) << "\n51\n" << uniform(180, 360) << "\n";
        } else if (kind < 18) {
            out << "CIRCLE\n8\nL" << layer << "\n10\n" << x << "\n20\n" << y << "\n40\n" << uniform(1, 10) << "\n";
        } else if (kind < 19) {
            out << "TEXT\n8\nL" << layer << "\n10\n" << x << "\n20\n" << y << "\n40\n2.5\n1\nRaum " << written << "\n";
        } else {
            out << "INSERT\n8\nL" << layer << "\n2\nMARK\n10\n" << x << "\n20\n" << y << "\n";
            // The second count can overshoot the request by one: an INSERT at 19,999 of 20,000
            // returns 20,001. Callers therefore compute with the returned number.
            ++written;
        }
        ++written;
    }
    out << "0\nENDSEC\n0\nEOF\n";
    return written;
}

// Runs before each import, so that every one starts from the same empty drawing and objects of
// earlier runs do not pile up.
void prepare() {
    bench::start_empty_drawing();
    state.layers.layer_names[1] = "Ebene 1";
    bench::place_a3_sheet();
}

void BM_DxfImport(benchmark::State& st) {
    const std::string path = folder().filePath("bench.dxf").toStdString();
    const int64_t n = write_dxf(path, 20000);
    for (auto _ : st) {
        st.PauseTiming();
        prepare();
        st.ResumeTiming();
        // The dialog is built inside the timed part, so its construction counts towards the import
        // here and in the figures below.
        Tdwgdialog importer;
        benchmark::DoNotOptimize(importer.importieren(path));
    }
    st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK(BM_DxfImport)->Unit(benchmark::kMillisecond);

using bench::seconds_since;

// The peak resident memory of the process, MB.
double peak_resident_mb() { return bench::status_mb("VmHWM:"); }

void print_figures() {
    // entities per second
    {
        const std::string path = folder().filePath("rate.dxf").toStdString();
        const int64_t n = write_dxf(path, 100000);
        // Starts above any real time, so the first run replaces it. The fastest of three is kept,
        // being the one least disturbed by other work.
        double best = 1e300;
        for (int i = 0; i < 3; ++i) {
            prepare();
            const auto t0 = std::chrono::steady_clock::now();
            Tdwgdialog importer;
            importer.importieren(path);
            best = std::min(best, seconds_since(t0));
        }
        std::printf("figure: dxf_import_entities_per_s = %.0f 1/s\n", double(n) / best);
    }
    // 207,000 entities imported and printed
    const std::string path = folder().filePath("big.dxf").toStdString();
    const int64_t n = write_dxf(path, 207000);
    std::printf("figure: dxf_import_pdf_entities = %lld\n", static_cast<long long>(n));
    std::printf("figure: dxf_import_pdf_file_mb = %.1f MB\n", double(QFile(QString::fromStdString(path)).size()) / 1e6);
    prepare();
    // One start time serves both figures: import_s is read after the import, total after printing.
    // The PDF figure thus includes the import and the printer's setup.
    const auto t0 = std::chrono::steady_clock::now();
    Tdwgdialog importer;
    importer.importieren(path);
    const double import_s = seconds_since(t0);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A3));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setResolution(600);
    printer.setOutputFileName(folder().filePath("big.pdf"));
    state.settings.print_mode = 0;
    printing.print_fit_to_page = 1;
    print_drawing(printer, "dxf_bench", false);
    const double total = seconds_since(t0);
    std::printf("figure: dxf_import_s_207k = %.2f s\n", import_s);
    std::printf("figure: dxf_import_pdf_s_207k = %.2f s\n", total);
    std::printf("figure: dxf_import_pdf_objects = %d\n", store.object_count);
    // The high-water mark never falls within a run, so it also covers the benchmarks and the rate
    // imports made before this drawing.
    std::printf("figure: dxf_import_pdf_peak_mb = %.0f MB\n", peak_resident_mb());
    // The goals are only printed. Nothing here compares them with the figures, and the exit code
    // stays 0 either way.
    std::printf("goal: dxf_import_pdf_s_207k <= 5\n");
    std::printf("goal: dxf_import_pdf_peak_mb <= 1024\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Qt takes its own options out of argv first, leaving the rest for the benchmark library.
    QGuiApplication app(argc, argv);
    set_message_headless(true);
    load_message_texts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_figures();
    return 0;
}
