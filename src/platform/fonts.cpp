#include "platform/fonts.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <tuple>
#include <unordered_map>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QString>

namespace zk {

namespace {

// Text is measured at one large reference size per face and style and
// scaled, so that measuring costs no font creation per call.
constexpr double reference_em = 1000;

struct ReferenceMetrics {
    QFontMetricsF metrics;
    double cell_height;  // ascent + descent at the reference size
};

// Shaping a text costs microseconds, and the same texts are measured again
// by every redraw, index build and preview: widths at the reference size
// are kept by face, style and text. Bounded: a full cache starts over.
constexpr size_t max_kept_widths = 1 << 16;

struct FontState {
    std::map<std::tuple<std::string, bool, bool>, std::unique_ptr<ReferenceMetrics>> reference;
    // Width and cell height at the reference size, by face, style and text.
    std::unordered_map<std::string, std::pair<double, double>> widths;
    // The redraw measures on several threads; font metrics are not to be
    // shared between threads unguarded.
    std::shared_mutex guard;
};
FontState font_state;

// The metrics hold font engines, which must go before the application does.
void drop_reference_metrics() {
    std::unique_lock lock(font_state.guard);
    font_state.reference.clear();
    font_state.widths.clear();
}

const ReferenceMetrics& reference_metrics(const std::string& face, bool bold, bool italic) {
    if (font_state.reference.empty()) qAddPostRoutine(drop_reference_metrics);
    auto& slot = font_state.reference[{face, bold, italic}];
    if (!slot) {
        QFontMetricsF fm(make_font(face, reference_em, bold, italic, false));
        const double cell = fm.ascent() + fm.descent();
        slot = std::make_unique<ReferenceMetrics>(ReferenceMetrics{fm, cell > 0 ? cell : reference_em});
    }
    return *slot;
}

}  // namespace

QFont make_font(const std::string& face_name, double em_pixels, bool bold, bool italic, bool underline) {
    QFont font(QString::fromStdString(face_name));
    font.setPixelSize(std::max(1, int(em_pixels + 0.5)));
    font.setHintingPreference(QFont::PreferNoHinting);
    // Windows measures and draws text without kerning pairs.
    font.setKerning(false);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

QSizeF measure_text_at_cell_height(const std::string& face_name, double cell_height, bool bold, bool italic,
                                   const std::string& text) {
    // The face's length leads, so that no face and text run into another's.
    thread_local std::string key;
    const uint32_t face_length = uint32_t(face_name.size());
    key.assign(reinterpret_cast<const char*>(&face_length), sizeof face_length);
    key.append(face_name);
    key.push_back(char('0' + (bold ? 1 : 0) + (italic ? 2 : 0)));
    key.append(text);
    {
        std::shared_lock lock(font_state.guard);
        const auto kept = font_state.widths.find(key);
        if (kept != font_state.widths.end())
            return {kept->second.first * cell_height / kept->second.second, cell_height};
    }
    std::unique_lock lock(font_state.guard);
    const ReferenceMetrics& ref = reference_metrics(face_name, bold, italic);
    const double width = ref.metrics.horizontalAdvance(QString::fromStdString(text));
    if (font_state.widths.size() >= max_kept_widths) font_state.widths.clear();
    font_state.widths.emplace(key, std::pair{width, ref.cell_height});
    return {width * cell_height / ref.cell_height, cell_height};
}

}  // namespace zk
