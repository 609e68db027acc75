#pragma once
// Fonts by Windows face name. Faces such as "Arial" resolve through fontconfig
// to their metric-compatible substitutes, so text measured here matches the
// widths the drawings were made with.
//
//   make_font                     a font of a face and style at an em size
//   measure_text_at_cell_height   a text's width at a cell height
//   KeptTextWidths                widths of texts by font, kept once measured
//   sets_side_by_side             whether a face's glyphs side by side show a text as Qt's layout does

#include <atomic>
#include <cstddef>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <QFont>
#include <QString>
#include <QSizeF>

namespace zk {

// Both need the application object.

// A font of the face and style at a pixel size of one em; unhinted and without
// kerning, so that its widths scale linearly with the size.
QFont make_font(const std::string& face_name, double em_pixels, bool bold, bool italic, bool underline);

// Width and height of a text in a font whose cell height (ascent + descent,
// what a positive Windows font height asks for) is cell_height pixels. The
// height is the cell height.
QSizeF measure_text_at_cell_height(const std::string& face_name, double cell_height, bool bold, bool italic,
                                   const std::string& text);

// Characters that a face's glyphs set side by side show as Qt's text layout
// shows them: none that joins, combines, reorders or vanishes.
bool sets_side_by_side(const QString& text);

// Widths of texts by font, kept once measured: a drawing measures the same
// texts in the same fonts at every redraw, index build and preview, and
// shaping is what a text costs most. The font is a key its owner makes (from
// everything the width depends on); a value carries the width and one more
// figure of the owner's. Safe on several threads at once (the redraw measures
// in bands); bounded: a full cache starts over. Emptied when the application
// object goes, with the fonts the widths were measured in.
class KeptTextWidths {
public:
    struct Kept {
        double width = 0;
        double extra = 0;
    };
    explicit KeptTextWidths(size_t capacity) : capacity_(capacity) {}
    // Takes the cache off the list that the application's end empties.
    ~KeptTextWidths();
    KeptTextWidths(const KeptTextWidths&) = delete;
    KeptTextWidths& operator=(const KeptTextWidths&) = delete;

    std::optional<Kept> find(std::string_view font_key, std::string_view text);
    void keep(std::string_view font_key, std::string_view text, Kept value);
    void clear();
    size_t size();

    // A text longer than this is kept under a digest of 24 bytes (its
    // length and two independent 64-bit hashes), not a copy of itself.
    static constexpr size_t digested_text_bytes = 1024;
    static std::string digest_of(std::string_view text);

private:
    static void key_of(std::string& key, std::string_view font_key, std::string_view text);
    void register_cleanup();

public:
    // The application went: emptied, and registered again with the next one.
    void forget_application();

private:

    const size_t capacity_;
    std::unordered_map<std::string, Kept> kept_;
    std::atomic<bool> cleanup_registered_{false};
    std::shared_mutex guard_;
};

}  // namespace zk
