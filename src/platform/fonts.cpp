#include "platform/fonts.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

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

struct FontState {
    std::map<std::tuple<std::string, bool, bool>, std::unique_ptr<ReferenceMetrics>> reference;
};
FontState font_state;

// The metrics hold font engines, which must go before the application does.
void drop_reference_metrics() { font_state.reference.clear(); }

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
    const ReferenceMetrics& ref = reference_metrics(face_name, bold, italic);
    const double width = ref.metrics.horizontalAdvance(QString::fromStdString(text));
    return {width * cell_height / ref.cell_height, cell_height};
}

}  // namespace zk
