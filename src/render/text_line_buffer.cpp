#include "render/text_line_buffer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "model/state/services.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "render/text_rendering.h"

namespace zk {

namespace {

constexpr int max_lines = text_buffer_lines - 1;  // entries 1..255

// Sum of the styled runs with 2 % added, as the text tools measure lines.
int32_t widened_width(std::string_view text, std::string_view styles, size_t count, const std::string& face) {
    if (text.empty() || count == 0) return 0;
    const int32_t sum = styled_text_width(measuring_canvas(), text, styles, count, face, state.text.text_font_height_px,
                                          state.text.text_angle_tenths);
    return int32_t(std::nearbyint(sum * 1.02));
}

// The buffer's lines joined into one text, one style digit per character
// (a missing digit becomes "0", so that every later line keeps its styles),
// and the paragraphs found on the way as character ranges.
struct JoinedText {
    std::string text;
    std::vector<size_t> offsets;  // byte offset of each character, and of the end
    std::string styles;
    struct Range {
        size_t begin = 0, end = 0;
    };
    std::vector<Range> paragraphs;

    size_t chars() const { return styles.size(); }
    std::string_view bytes(size_t b, size_t e) const {
        return std::string_view(text).substr(offsets[b], offsets[e] - offsets[b]);
    }
};

JoinedText join_buffer_lines(int count) {
    JoinedText j;
    size_t start = 0;
    for (int i = 1; i <= count; ++i) {
        const std::string& line = state.text.text_lines[size_t(i)];
        const std::string& style = state.text.text_line_styles[size_t(i)];
        size_t pos = 0, k = 0;
        char last = 0;
        while (pos < line.size()) {
            size_t len = std::min(utf8_sequence_length(static_cast<unsigned char>(line[pos])), line.size() - pos);
            j.offsets.push_back(j.text.size());
            j.text.append(line, pos, len);
            j.styles.push_back(k < style.size() ? style[k] : '0');
            last = line[pos];
            pos += len;
            ++k;
            if (last == '\r') {
                j.paragraphs.push_back({start, j.chars()});
                start = j.chars();
            }
        }
        // A line end the re-wrap made follows a blank; any other stored line
        // end (the editor's, a file's) ends its paragraph, so that its words
        // are not glued to the next line's.
        if (i < count && last != '\r' && last != ' ') {
            j.paragraphs.push_back({start, j.chars()});
            start = j.chars();
        }
    }
    j.offsets.push_back(j.text.size());
    if (start < j.chars()) j.paragraphs.push_back({start, j.chars()});
    return j;
}

}  // namespace

int32_t measure_buffer_line(int line, int count) {
    if (line < 1 || line > max_lines || count <= 0) return 0;
    return widened_width(state.text.text_lines[size_t(line)], state.text.text_line_styles[size_t(line)], size_t(count),
                         state.text.text_face_name);
}

int32_t measure_styled_text(const std::string& text, const std::string& styles) {
    return widened_width(text, styles, std::numeric_limits<size_t>::max(), state.text.text_font_name);
}

bool set_text_font_and_rewrap(int16_t height_px, const std::string& face) {
    state.text.text_font_height_px = uint16_t(std::max<int16_t>(height_px, 0));
    state.text.text_face_name = face;
    const int old_count = std::min<int>(state.text.text_line_count, max_lines);
    const JoinedText joined = join_buffer_lines(old_count);

    // Flow into character ranges first; the buffer is only written when the
    // result fits its 255 lines.
    std::vector<JoinedText::Range> lines(1);
    auto new_line = [&lines](size_t at) {
        if (lines.size() >= size_t(max_lines)) return false;
        lines.push_back({at, at});
        return true;
    };
    for (size_t p = 0; p < joined.paragraphs.size(); ++p) {
        const JoinedText::Range para = joined.paragraphs[p];
        if (para.end > para.begin) {
            lines.back() = {para.begin, para.begin};
            size_t word = para.begin;
            while (word < para.end) {
                size_t word_end = word;
                while (word_end < para.end && joined.text[joined.offsets[word_end]] != ' ') ++word_end;
                if (word_end < para.end) ++word_end;  // the blank stays with its word
                JoinedText::Range& line = lines.back();
                const size_t n = word_end - line.begin;
                if (line.end == line.begin ||
                    widened_width(joined.bytes(line.begin, word_end),
                                  std::string_view(joined.styles).substr(line.begin, n), n,
                                  face) < state.text.text_wrap_width) {
                    line.end = word_end;
                } else {
                    if (!new_line(word)) return false;
                    lines.back().end = word_end;
                }
                word = word_end;
            }
        }
        if (p + 1 < joined.paragraphs.size() && !new_line(para.end)) return false;
    }

    for (int i = 1; i <= old_count; ++i) {
        state.text.text_lines[size_t(i)].clear();
        state.text.text_line_styles[size_t(i)].clear();
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const JoinedText::Range r = lines[i];
        state.text.text_lines[i + 1] = std::string(joined.bytes(r.begin, r.end));
        state.text.text_line_styles[i + 1] = joined.styles.substr(r.begin, r.end - r.begin);
    }
    state.text.text_line_count = uint8_t(lines.size());
    return true;
}

std::string get_text_style_digit() {
    const int digit = (state.text.text_style_bold == 1 ? 1 : 0) + (state.text.text_style_italic == 1 ? 2 : 0) +
                      (state.text.text_style_underline == 1 ? 4 : 0);
    return std::string(1, char('0' + digit));
}

void install_text_services() {
    services.rewrap_text_buffer = [](int16_t height_px, const std::string& face) {
        return set_text_font_and_rewrap(height_px, face);
    };
}

}  // namespace zk
