#include "platform/fonts.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QString>

namespace zk {

// ---- kept widths

void KeptTextWidths::key_of(std::string& key, std::string_view font_key, std::string_view text) {
    // The font key's length leads, so that no font and text run into another's.
    const uint32_t length = uint32_t(font_key.size());
    key.assign(reinterpret_cast<const char*>(&length), sizeof length);
    key.append(font_key);
    key.append(text);
}

std::optional<KeptTextWidths::Kept> KeptTextWidths::find(std::string_view font_key, std::string_view text) {
    thread_local std::string key;
    key_of(key, font_key, text);
    std::shared_lock lock(guard_);
    const auto kept = kept_.find(key);
    if (kept == kept_.end()) return std::nullopt;
    return kept->second;
}

namespace {

// The caches to empty when the application goes. The application may
// outlive main (a program that keeps it in a static) and go after every
// other static of the program: this list and its lock are made once and
// never destroyed, and a cache that goes first takes itself off the list.
struct CleanupList {
    std::mutex guard;
    std::vector<KeptTextWidths*> caches;
};
CleanupList& cleanup_list() {
    static CleanupList* const list = new CleanupList;
    return *list;
}
void empty_caches() {
    CleanupList& list = cleanup_list();
    std::lock_guard lock(list.guard);
    for (KeptTextWidths* c : list.caches) c->forget_application();
    // A later application registers them afresh.
    list.caches.clear();
}

}  // namespace

KeptTextWidths::~KeptTextWidths() {
    if (!cleanup_registered_.load(std::memory_order_acquire)) return;
    CleanupList& list = cleanup_list();
    std::lock_guard lock(list.guard);
    std::erase(list.caches, this);
}

void KeptTextWidths::forget_application() {
    clear();
    cleanup_registered_.store(false, std::memory_order_release);
}

// Never under the cache's own lock: emptying the caches takes that after
// this one.
void KeptTextWidths::register_cleanup() {
    if (cleanup_registered_.load(std::memory_order_acquire) || !QCoreApplication::instance()) return;
    CleanupList& list = cleanup_list();
    std::lock_guard lock(list.guard);
    if (cleanup_registered_.load(std::memory_order_relaxed)) return;
    if (list.caches.empty()) qAddPostRoutine(empty_caches);
    list.caches.push_back(this);
    cleanup_registered_.store(true, std::memory_order_release);
}

void KeptTextWidths::keep(std::string_view font_key, std::string_view text, Kept value) {
    register_cleanup();
    thread_local std::string key;
    key_of(key, font_key, text);
    std::unique_lock lock(guard_);
    if (kept_.size() >= capacity_) kept_.clear();
    kept_.insert_or_assign(key, value);
}

void KeptTextWidths::clear() {
    std::unique_lock lock(guard_);
    kept_.clear();
}

size_t KeptTextWidths::size() {
    std::shared_lock lock(guard_);
    return kept_.size();
}

// ---- measuring at a cell height

namespace {

// Text is measured at one large reference size per face and style and
// scaled, so that measuring costs no font creation per call.
constexpr double reference_em = 1000;

struct ReferenceMetrics {
    QFontMetricsF metrics;
    double cell_height;  // ascent + descent at the reference size
};

// Widths at the reference size by face, style and text, with the face's
// reference cell height.
KeptTextWidths reference_widths(1 << 16);

struct ReferenceFonts {
    std::map<std::tuple<std::string, bool, bool>, std::unique_ptr<ReferenceMetrics>> metrics;
    // Font metrics are not to be shared between threads unguarded.
    std::mutex guard;
};
// Made once and never destroyed: the application's clean-up below may run
// after every other static of the program is gone.
ReferenceFonts& reference_fonts() {
    static ReferenceFonts* const fonts = new ReferenceFonts;
    return *fonts;
}

// The metrics hold font engines, which must go before the application does.
void drop_reference_metrics() {
    ReferenceFonts& fonts = reference_fonts();
    std::lock_guard lock(fonts.guard);
    fonts.metrics.clear();
}

const ReferenceMetrics& reference_metrics(const std::string& face, bool bold, bool italic) {
    ReferenceFonts& fonts = reference_fonts();
    if (fonts.metrics.empty()) qAddPostRoutine(drop_reference_metrics);
    auto& slot = fonts.metrics[{face, bold, italic}];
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
    thread_local std::string font_key;
    font_key.assign(face_name);
    font_key.push_back(char('0' + (bold ? 1 : 0) + (italic ? 2 : 0)));
    if (const auto kept = reference_widths.find(font_key, text))
        return {kept->width * cell_height / kept->extra, cell_height};
    double width = 0, cell = 0;
    {
        std::lock_guard lock(reference_fonts().guard);
        const ReferenceMetrics& ref = reference_metrics(face_name, bold, italic);
        width = ref.metrics.horizontalAdvance(QString::fromStdString(text));
        cell = ref.cell_height;
    }
    reference_widths.keep(font_key, text, {width, cell});
    return {width * cell_height / cell, cell_height};
}

}  // namespace zk
