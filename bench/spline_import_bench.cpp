// The CAD import of DXF splines as the import command runs it: drawings of
// 10,000 and 100,000 splines of five control points, each imported, saved,
// drawn whole and exported to DXF again, with the time of each step, the
// objects made, the saved drawing's bytes and the exported file's bytes (in
// all and per curve); 10,000 Bezier curves drawn by the user, exported to
// DXF with the same figures; and single splines of 100,000 knots (degree 3;
// degree 32 plain, rational and with all knots equal), each imported with
// its time and the objects made.
//
// Run with the names of the cases to run (default: all):
//   splines_10k splines_100k beziers_10k knots_d3 knots_d32 knots_d32_rational knots_d32_equal

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "creator_attributes.h"
#include "empty_drawing.h"
#include "process_figures.h"
#include "exchange/cad_import.h"
#include "exchange/dxf_writer.h"
#include "files/drawing_writer.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/settings/message_texts.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/message.h"
#include "platform/qt_canvas.h"
#include "render/render_context.h"
#include "render/renderer.h"

using namespace zk;
using bench::seconds_since;

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

void header(std::ofstream& out) {
    out << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
    for (int l = 0; l < 8; ++l) out << "0\nLAYER\n2\nL" << l << "\n70\n0\n62\n" << 1 + l << "\n6\nCONTINUOUS\n";
    out << "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
}

// n splines of degree 3 over five control points on clamped uniform knots,
// each a wiggle about 20 units across, spread over 400 × 280 units.
void write_splines(const std::string& path, int n) {
    std::ofstream out(path);
    std::mt19937 random(4711);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    header(out);
    for (int i = 0; i < n; ++i) {
        out << "0\nSPLINE\n8\nL" << i % 8 << "\n70\n8\n71\n3\n72\n9\n73\n5\n74\n0\n";
        for (double k : {0, 0, 0, 0, 1, 2, 2, 2, 2}) out << "40\n" << k << "\n";
        double x = uniform(10, 370), y = uniform(10, 250);
        for (int k = 0; k < 5; ++k) {
            out << "10\n" << x << "\n20\n" << y << "\n30\n0\n";
            x += uniform(0, 6);
            y += uniform(-8, 8);
        }
    }
    out << "0\nENDSEC\n0\nEOF\n";
}

// One spline of the degree over 100,000 knots: control points along a
// slow wave across 400 units with a little noise; weights 1 to 5 when
// rational; all knots 0 when `equal`, else clamped uniform ones.
void write_long_spline(const std::string& path, int degree, bool rational, bool equal) {
    constexpr int knots = 100000;
    const int points = knots - degree - 1;
    std::ofstream out(path);
    std::mt19937 random(4711);
    header(out);
    out << "0\nSPLINE\n8\nL0\n70\n" << (rational ? 12 : 8) << "\n71\n" << degree << "\n72\n" << knots << "\n73\n"
        << points << "\n74\n0\n";
    for (int i = 0; i < knots; ++i) {
        const int k = equal ? 0 : std::clamp(i - degree, 0, points - degree);
        out << "40\n" << k << "\n";
    }
    for (int i = 0; i < points; ++i) {
        const double x = 400.0 * i / points;
        const double y = 140 + 100 * std::sin(i / 5000.0) + std::uniform_real_distribution<double>(-2, 2)(random);
        out << "10\n" << x << "\n20\n" << y << "\n30\n0\n";
        if (rational) out << "41\n" << 1 + i % 5 << "\n";
    }
    out << "0\nENDSEC\n0\nEOF\n";
}

void prepare() {
    bench::start_empty_drawing();
    state.layers.layer_names[1] = "Ebene 1";
    bench::place_a3_sheet();
}

int32_t live_objects() {
    int32_t n = 0;
    for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) ? 1 : 0;
    return n;
}

// The whole sheet drawn into a picture of 1920 × 1080; the best of three, s.
double redraw_seconds() {
    QImage image(1920, 1080, QImage::Format_RGB32);
    const double zoom = (state.sheet.sheet_width + 20) / 1920.0;
    const ViewTransform view{zoom, state.sheet.sheet_origin_x - 10, state.sheet.sheet_origin_y - 10};
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        image.fill(Qt::white);
        const auto t0 = std::chrono::steady_clock::now();
        QtCanvas canvas(image, DrawTarget::back_buffer);
        RenderContext rc(canvas, view, 1920, 1080, {0, 0, 1920, 1080}, 100);
        draw_objects(rc, 0, store.object_count);
        best = std::min(best, seconds_since(t0));
    }
    return best;
}

// The whole drawing exported to DXF as the export command writes it: its
// time, the file's bytes and the bytes per curve.
void export_figures(const char* name, int curves) {
    const std::string out = folder().filePath(QString(name) + "_export.dxf").toStdString();
    const auto t0 = std::chrono::steady_clock::now();
    export_dxf_file(out);
    std::printf("figure: %s_export_s = %.3f s\n", name, seconds_since(t0));
    const double bytes = double(QFile(QString::fromStdString(out)).size());
    std::printf("figure: %s_export_mb = %.2f MB\n", name, bytes / 1e6);
    std::printf("figure: %s_export_bytes_per_curve = %.0f bytes\n", name, bytes / curves);
    QFile::remove(QString::fromStdString(out));
}

void splines(const char* name, int n) {
    const std::string path = folder().filePath(QString(name) + ".dxf").toStdString();
    write_splines(path, n);
    std::printf("figure: %s_dxf_mb = %.1f MB\n", name, double(QFile(QString::fromStdString(path)).size()) / 1e6);
    prepare();
    const auto t0 = std::chrono::steady_clock::now();
    import_cad_file(path);
    std::printf("figure: %s_import_s = %.3f s\n", name, seconds_since(t0));
    std::printf("figure: %s_objects = %d\n", name, live_objects());
    const std::string saved = folder().filePath(QString(name) + ".zkz").toStdString();
    const auto t1 = std::chrono::steady_clock::now();
    write_drawing_file(saved);
    std::printf("figure: %s_save_s = %.3f s\n", name, seconds_since(t1));
    std::printf("figure: %s_saved_mb = %.2f MB\n", name, double(QFile(QString::fromStdString(saved)).size()) / 1e6);
    std::printf("figure: %s_redraw_ms = %.0f ms\n", name, 1000 * redraw_seconds());
    export_figures(name, n);
    std::fflush(stdout);
}

// n Bezier curves as the user draws them, each about 20 units across and
// bent one way or two, spread over the sheet; exported to DXF.
void beziers(const char* name, int n) {
    prepare();
    std::mt19937 random(4711);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    begin_undo_step();
    for (int i = 0; i < n; ++i) {
        const double x = ox + uniform(10, 390), y = oy + uniform(10, 270);
        const TPointD p1{x, y}, p2{x + uniform(0, 8), y + uniform(-10, 10)}, p3{x + uniform(8, 16), y + uniform(-10, 10)},
            p4{x + uniform(16, 22), y + uniform(-4, 4)};
        stamp_new_object(add_bezier_object(bench::current_in(0x000000), p1, p2, p3, p4));
    }
    std::printf("figure: %s_objects = %d\n", name, live_objects());
    export_figures(name, n);
    std::fflush(stdout);
}

void long_spline(const char* name, int degree, bool rational, bool equal) {
    const std::string path = folder().filePath(QString(name) + ".dxf").toStdString();
    write_long_spline(path, degree, rational, equal);
    prepare();
    const auto t0 = std::chrono::steady_clock::now();
    import_cad_file(path);
    std::printf("figure: %s_import_s = %.2f s\n", name, seconds_since(t0));
    std::printf("figure: %s_objects = %d\n", name, live_objects());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    set_message_headless(true);
    load_message_texts();
    std::set<std::string> chosen(argv + 1, argv + argc);
    const auto run = [&](const char* name) { return chosen.empty() || chosen.count(name) > 0; };
    if (run("splines_10k")) splines("splines_10k", 10000);
    if (run("splines_100k")) splines("splines_100k", 100000);
    if (run("beziers_10k")) beziers("beziers_10k", 10000);
    if (run("knots_d3")) long_spline("knots_d3", 3, false, false);
    if (run("knots_d32")) long_spline("knots_d32", 32, false, false);
    if (run("knots_d32_rational")) long_spline("knots_d32_rational", 32, true, false);
    if (run("knots_d32_equal")) long_spline("knots_d32_equal", 32, false, true);
    return 0;
}
