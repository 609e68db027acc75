#include "exchange/cad_text_lines.h"

#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "annotation/layout_measures.h"
#include "platform/codepage.h"
#include "render/text_rendering.h"

namespace zk {

namespace {

// The font size the advances are measured at: large, so that the whole
// pixels a canvas measures in come close to the font's own advances.
constexpr int32_t measure_size = 4000;

// What one character takes of a line: its advance in drawing units and its
// bytes in the files.
class CharacterMeasure {
public:
    CharacterMeasure(const std::string& font, double height)
        : font_(font), scale_(text_font_factor * height / measure_size) {}

    double advance(std::string_view ch) {
        if (ch.size() == 1) {
            double& known = ascii_[static_cast<unsigned char>(ch[0]) & 0x7F];
            if (known < 0) known = measured(ch);
            return known;
        }
        const auto [at, fresh] = advances_.try_emplace(std::string(ch), 0.0);
        if (fresh) at->second = measured(ch);
        return at->second;
    }
    static size_t file_bytes(std::string_view ch) {
        if (ch == "\\") return 7;  // it may need the escape of a backslash
        if (ch.size() == 1 || fits_cp1252(ch)) return 1;
        return ch.size() == 4 ? 14 : 7;  // "\U+XXXX", a character beyond U+FFFF as two
    }

private:
    double measured(std::string_view ch) const {
        return double(styled_text_width(measuring_canvas(), ch, "0", 1, font_, measure_size, 0)) * scale_;
    }
    std::string font_;
    double scale_;
    std::array<double, 128> ascii_ = filled_with_minus_one();
    static std::array<double, 128> filled_with_minus_one() {
        std::array<double, 128> a;
        a.fill(-1);
        return a;
    }
    std::unordered_map<std::string, double> advances_;
};

// One paragraph into lines. A line is filled word by word, each word with
// the blanks after it, which hang past the width at a line's end; a word
// that does not fit begins the next line, and one wider than a whole line
// is broken between characters.
class ParagraphWrap {
public:
    ParagraphWrap(double width, CharacterMeasure& measure, std::vector<std::string>& out)
        : by_width_(width > 0 && std::isfinite(width)),
          width_(width),
          // The width alone breaks a paragraph that has one: a line as long
          // as it holds comes in as one line, however many bytes it has.
          max_bytes_(by_width_ ? std::numeric_limits<size_t>::max() : max_cad_text_line_bytes),
          measure_(measure),
          out_(out) {}

    void wrap(const std::string& text) {
        for (size_t i = 0; i < text.size();) {
            const size_t n = std::min(utf8_sequence_length(static_cast<unsigned char>(text[i])), text.size() - i);
            const std::string_view ch(text.data() + i, n);
            i += n;
            const double a = measure_.advance(ch);
            const size_t b = CharacterMeasure::file_bytes(ch);
            if (ch == " ") {
                if (word_bytes_ + blank_bytes_ + b > max_bytes_) place_word(true);
                blanks_ += ch;
                blanks_width_ += a;
                blank_bytes_ += b;
                continue;
            }
            if (!blanks_.empty()) place_word(false);
            if (!word_.empty() && ((by_width_ && word_width_ + a > width_) || word_bytes_ + b > max_bytes_)) {
                // The word fills a line of its own and goes on in the next.
                if (!line_.empty()) end_line();
                place_word(true);
            }
            word_ += ch;
            word_width_ += a;
            word_bytes_ += b;
        }
        place_word(false);
        end_line();
    }

private:
    void place_word(bool line_ends) {
        if (!line_.empty() && ((by_width_ && line_width_ + word_width_ > width_) ||
                               line_bytes_ + word_bytes_ + blank_bytes_ > max_bytes_))
            end_line();
        line_ += word_;
        line_ += blanks_;
        line_width_ += word_width_ + blanks_width_;
        line_bytes_ += word_bytes_ + blank_bytes_;
        word_.clear();
        blanks_.clear();
        word_width_ = blanks_width_ = 0;
        word_bytes_ = blank_bytes_ = 0;
        if (line_ends) end_line();
    }
    void end_line() {
        if (line_.empty() && !out_empty_paragraph_) return;
        out_.push_back(std::move(line_));
        line_.clear();
        line_width_ = 0;
        line_bytes_ = 0;
        out_empty_paragraph_ = false;
    }

    const bool by_width_;
    const double width_;
    const size_t max_bytes_;
    CharacterMeasure& measure_;
    std::vector<std::string>& out_;
    std::string line_, word_, blanks_;
    double line_width_ = 0, word_width_ = 0, blanks_width_ = 0;
    size_t line_bytes_ = 0, word_bytes_ = 0, blank_bytes_ = 0;
    bool out_empty_paragraph_ = true;  // an empty paragraph still gives its (empty) line
};

}  // namespace

std::vector<std::string> cad_text_lines(const std::vector<std::string>& paragraphs, double width, double height,
                                        const std::string& font_name) {
    CharacterMeasure measure(font_name, height);
    std::vector<std::string> out;
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        ParagraphWrap(width, measure, out).wrap(paragraphs[p]);
        if (p + 1 < paragraphs.size()) out.back() += '\r';
    }
    return out;
}

}  // namespace zk
