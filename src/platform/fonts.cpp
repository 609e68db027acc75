#include "platform/fonts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

namespace zk {

// ---- kept widths

void KeptTextWidths::key_of(std::string& key, std::string_view font_key, std::string_view text) {
    // The font key's length leads, so that no font and text run into
    // another's; its top bit says that a digest of a long text follows.
    const bool long_text = text.size() > digested_text_bytes;
    const uint32_t length = uint32_t(font_key.size()) | (long_text ? 0x80000000u : 0);
    key.assign(reinterpret_cast<const char*>(&length), sizeof length);
    key.append(font_key);
    if (long_text)
        key.append(digest_of(text));
    else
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

// ---- side by side

// Characters that a face's glyphs set side by side show as Qt's text layout
// shows them: none that joins, combines, reorders or vanishes (marks,
// scripts that shape their letters, joiners, direction marks, variation
// selectors, soft hyphens, control characters, surrogate pairs).
bool sets_side_by_side(const QString& text) {
    struct Range {
        char16_t first, last;
    };
    static constexpr Range shaped[] = {
        {0x0000, 0x001F}, {0x007F, 0x009F}, {0x00AD, 0x00AD}, {0x0300, 0x036F}, {0x0483, 0x0489},
        {0x0590, 0x10FF}, {0x1100, 0x11FF}, {0x1700, 0x1DFF}, {0x200B, 0x200F}, {0x2028, 0x202F},
        {0x205F, 0x206F}, {0x20D0, 0x20FF}, {0x302A, 0x302F}, {0x3099, 0x309A}, {0xA66F, 0xA69F},
        {0xA6F0, 0xA6F1}, {0xA800, 0xABFF}, {0xD800, 0xDFFF}, {0xFB1D, 0xFDFF}, {0xFE00, 0xFE0F},
        {0xFE20, 0xFE2F}, {0xFE70, 0xFEFF}, {0xFFF0, 0xFFFF},
    };
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F) continue;
        for (const Range& r : shaped)
            if (u >= r.first && u <= r.last) return false;
    }
    return true;
}

std::string KeptTextWidths::digest_of(std::string_view text) {
    // Two lanes of 64 bits over the text's words, each mixed at every
    // word: a key of 24 bytes whatever the text's length.
    uint64_t a = 0x9E3779B97F4A7C15ull ^ text.size(), b = 0xC2B2AE3D27D4EB4Full + text.size();
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t w = 0;
        std::memcpy(&w, text.data() + i, 8);
        a = (a ^ w) * 0xFF51AFD7ED558CCDull;
        a ^= a >> 32;
        b = (b + w) * 0xC4CEB9FE1A85EC53ull;
        b ^= b >> 29;
    }
    uint64_t w = 0;
    std::memcpy(&w, text.data() + i, text.size() - i);
    a = (a ^ w ^ 0xFF) * 0xFF51AFD7ED558CCDull;
    b = (b + w + 0xFF) * 0xC4CEB9FE1A85EC53ull;
    a ^= a >> 33;
    b ^= b >> 31;
    const uint64_t length = text.size();
    std::string d(24, '\0');
    std::memcpy(d.data(), &length, 8);
    std::memcpy(d.data() + 8, &a, 8);
    std::memcpy(d.data() + 16, &b, 8);
    return d;
}

// ---- measuring at a cell height

namespace {

// Text is measured at one large reference size per face and style and
// scaled, so that measuring costs no font creation per call.
constexpr double reference_em = 1000;

struct ReferenceMetrics {
    QFontMetricsF metrics;
    double cell_height;  // ascent + descent at the reference size
    QRawFont raw;        // its glyphs, for long texts
    std::vector<double> advances;  // by glyph index, NaN where not asked yet
};

// A text longer than this is measured in pieces, its glyphs side by side
// (as the renderer sets a long text) where every piece can be: Qt's layout
// of a whole text of megabytes takes seconds and some 40 bytes a character.
constexpr size_t long_text_bytes = 4096;

// The width of a long text at the reference size; the reference fonts' lock is held.
double long_text_width(ReferenceMetrics& ref, const std::string& text) {
    constexpr size_t piece_bytes = 16 * 1024;
    std::vector<quint32> glyphs;
    std::vector<quint32> unknown;
    QList<QPointF> unknown_advances;
    const auto side_by_side = [&](const QString& piece, double& x) {
        if (!ref.raw.isValid() || !sets_side_by_side(piece)) return false;
        int n = int(piece.size());
        glyphs.resize(size_t(n));
        if (!ref.raw.glyphIndexesForChars(piece.constData(), n, glyphs.data(), &n) || n != int(piece.size()))
            return false;
        unknown.clear();
        for (const quint32 g : glyphs) {
            if (g == 0 || g >= (1u << 16)) return false;
            if (g >= ref.advances.size() || std::isnan(ref.advances[g])) unknown.push_back(g);
        }
        if (!unknown.empty()) {
            std::sort(unknown.begin(), unknown.end());
            unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
            unknown_advances.resize(qsizetype(unknown.size()));
            if (!ref.raw.advancesForGlyphIndexes(unknown.data(), unknown_advances.data(), int(unknown.size()),
                                                 QRawFont::SeparateAdvances))
                return false;
            if (ref.advances.size() <= unknown.back()) ref.advances.resize(unknown.back() + 1, NAN);
            for (size_t k = 0; k < unknown.size(); ++k) ref.advances[unknown[k]] = unknown_advances[qsizetype(k)].x();
        }
        for (const quint32 g : glyphs) x += ref.advances[g];
        return true;
    };
    const auto pieces = [&](auto&& measure) {
        for (size_t pos = 0; pos < text.size();) {
            size_t end = std::min(text.size(), pos + piece_bytes);
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
            if (!measure(QString::fromUtf8(text.data() + pos, qsizetype(end - pos)))) return false;
            pos = end;
        }
        return true;
    };
    double x = 0;
    if (pieces([&](const QString& piece) { return side_by_side(piece, x); })) return x;
    // A piece that needs more than its glyphs side by side: each piece in Qt's layout.
    x = 0;
    pieces([&](const QString& piece) {
        x += ref.metrics.horizontalAdvance(piece);
        return true;
    });
    return x;
}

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

ReferenceMetrics& reference_metrics(const std::string& face, bool bold, bool italic) {
    ReferenceFonts& fonts = reference_fonts();
    if (fonts.metrics.empty()) qAddPostRoutine(drop_reference_metrics);
    auto& slot = fonts.metrics[{face, bold, italic}];
    if (!slot) {
        QFontMetricsF fm(make_font(face, reference_em, bold, italic, false));
        const double cell = fm.ascent() + fm.descent();
        slot = std::make_unique<ReferenceMetrics>(ReferenceMetrics{fm, cell > 0 ? cell : reference_em, {}, {}});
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
        ReferenceMetrics& ref = reference_metrics(face_name, bold, italic);
        if (text.size() > long_text_bytes) {
            if (!ref.raw.isValid()) ref.raw = QRawFont::fromFont(make_font(face_name, reference_em, bold, italic, false));
            width = long_text_width(ref, text);
        } else {
            width = ref.metrics.horizontalAdvance(QString::fromStdString(text));
        }
        cell = ref.cell_height;
    }
    reference_widths.keep(font_key, text, {width, cell});
    return {width * cell_height / cell, cell_height};
}

}  // namespace zk
