// What a redraw costs where no text shows: 100,000 flowing texts (as an
// import of TEXT entities leaves them) and 100,000 one-line texts scattered
// over an A3 sheet, the view zoomed in on the empty space beside the sheet;
// the flowing texts with the index keeping them under the box their layout
// draws, and as they were kept before, everywhere (without the renderer's
// hook). And what the index takes once to find the flowing texts' boxes.
// And one one-line text of 10 MB drawn once where its start shows.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include "creator_attributes.h"
#include "empty_drawing.h"
#include "model/edits/creators.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"
#include "platform/qt_canvas.h"
#include "process_figures.h"
#include "render/flowing_text_reach.h"
#include "render/renderer.h"

using namespace zk;

namespace {

constexpr int32_t text_count = 100'000;
constexpr int32_t image_width = 1920, image_height = 1080;

double milliseconds_of(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Point numbers P1 .. P100000 over the sheet, 2.5 units high.
void make_texts(bool flowing) {
    bench::start_empty_drawing();
    bench::place_a3_sheet();
    std::mt19937 random(4711);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    for (int32_t i = 0; i < text_count; ++i) {
        const std::string text = "P" + std::to_string(i + 1);
        const double x = state.sheet.sheet_origin_x + uniform(0, 420), y = state.sheet.sheet_origin_y + uniform(0, 297);
        int32_t p = 0;
        if (flowing) {
            state.text.text_lines[1] = text;
            state.text.text_line_styles[1] = std::string(text.size(), '0');
            p = add_flowing_text_object(bench::current_in(rgb(0, 0, 0)), "Arial", 1, x, y, float(1.5 * text.size()),
                                        2.5f, 0, 0, 0, 0, 0, 0, 100);
        } else {
            p = add_text_object(bench::current_in(rgb(0, 0, 0)), text, "Arial", x, y, 2.5f, 0, 0, TextStyleBytes{});
        }
        stamp_new_object(p);
    }
}

// A view of 1920 x 1080 pixels at 20 pixels to the unit on the space left
// of the sheet: no text shows.
double best_redraw_ms(int frames) {
    QImage image(image_width, image_height, QImage::Format_RGB32);
    const ViewTransform view{0.05, state.sheet.sheet_origin_x - 200, state.sheet.sheet_origin_y + 50};
    double best = 1e300;
    for (int i = 0; i < frames; ++i)
        best = std::min(best, milliseconds_of([&] {
                            image.fill(Qt::white);
                            QtCanvas canvas(image, DrawTarget::back_buffer);
                            RenderContext rc(canvas, view, image_width, image_height,
                                             {0, 0, image_width, image_height}, 100);
                            draw_objects(rc, 0, store.object_count);
                        }));
    return best;
}

// One text of `bytes` ("Wand 12 " over and over) 5 units high, drawn once
// in 1920 x 1080 at 4 pixels to the unit, its start `along` units left of
// the view's left edge: the time and the memory the drawing took.
struct LongTextDraw {
    double ms = 0, peak_mb = 0;
};
LongTextDraw draw_long_text_once(size_t bytes, double along) {
    bench::start_empty_drawing();
    bench::place_a3_sheet();
    std::string text;
    text.reserve(bytes + 8);
    while (text.size() < bytes) text += "Wand 12 ";
    text.resize(bytes);
    const double x = state.sheet.sheet_origin_x + 20, y = state.sheet.sheet_origin_y + 20;
    stamp_new_object(add_text_object(bench::current_in(rgb(0, 0, 0)), text, "Arial", x, y, 5.0f, 0, 0, TextStyleBytes{}));
    text = std::string();
    refresh_spatial_index();
    QImage image(image_width, image_height, QImage::Format_RGB32);
    image.fill(Qt::white);
    const ViewTransform view{0.25, x + along - 20, y - 20};
    // The process's peak set back to what it holds now (Linux: "5" to clear_refs).
    {
        QFile clear("/proc/self/clear_refs");
        if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    }
    const double before_mb = bench::status_mb("VmRSS:");
    LongTextDraw d;
    d.ms = milliseconds_of([&] {
        QtCanvas canvas(image, DrawTarget::back_buffer);
        RenderContext rc(canvas, view, image_width, image_height, {0, 0, image_width, image_height}, 100);
        draw_objects(rc, 0, store.object_count);
    });
    d.peak_mb = bench::status_mb("VmHWM:") - before_mb;
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // First, while the process's peak is still that of its start.
    const LongTextDraw long_start = draw_long_text_once(size_t(10) << 20, 0);
    std::printf("figure: texts_draw_10mb_one_line_text_start_shown_ms = %.1f ms\n", long_start.ms);
    std::printf("figure: texts_draw_10mb_one_line_text_start_shown_peak_mb = %.1f MB\n", long_start.peak_mb);
    bench::start_empty_drawing();
    bench::place_a3_sheet();
    refresh_spatial_index();
    const double empty = best_redraw_ms(10);

    make_texts(false);
    refresh_spatial_index();
    const double one_line = best_redraw_ms(10);

    make_texts(true);
    uninstall_flowing_text_services();
    refresh_spatial_index();
    const double everywhere = best_redraw_ms(3);
    install_flowing_text_services();
    const double build = milliseconds_of([] { refresh_spatial_index(); });
    const double boxed = best_redraw_ms(10);

    std::printf("figure: texts_redraw_empty_ms = %.2f ms\n", empty);
    std::printf("figure: texts_redraw_one_line_texts_none_shown_ms = %.2f ms\n", one_line);
    std::printf("figure: texts_redraw_flowing_texts_none_shown_everywhere_ms = %.2f ms\n", everywhere);
    std::printf("figure: texts_redraw_flowing_texts_none_shown_ms = %.2f ms\n", boxed);
    std::printf("figure: texts_index_build_flowing_texts_ms = %.1f ms\n", build);
    std::printf("goal: texts_redraw_flowing_texts_none_shown_ms <= %.2f\n", std::max(3 * one_line, 5.0));
    return 0;
}
