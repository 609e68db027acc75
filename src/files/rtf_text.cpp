/*
 * Turns rich text into paragraphs of runs and back. Reading is one pass over the bytes: braces
 * push and pop a stack of group states, control words change the top state or add characters, and
 * add_text sends text to the font table, the colour table or the current paragraph by the group's
 * destination. Fonts and colours are looked up as a run is built, so the tables must come before
 * the text that uses them. Writing first collects the distinct fonts and colours, then emits both
 * tables and the paragraphs that refer to them by index.
 */
#include "files/rtf_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "platform/codepage.h"

namespace zk {

namespace {

// ---- reading

bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Decides what add_text does with characters: they form runs, they form a font name, or, in the
// colour table, a ';' closes an entry and the rest is dropped.
enum class Destination : uint8_t { text, font_table, colour_table, skip };

// What a group carries and hands to the groups inside it.
struct GroupState {
    Destination destination = Destination::text;
    uint8_t style = 0;
    int font = -1;          // \fN, -1 none
    int half_points = 0;
    int colour = -1;        // \cfN, -1 none
    uint8_t alignment = 0;
    int unicode_skip = 1;   // \ucN: fallback characters after \uN
};

// Destinations whose content is never text of the document.
constexpr std::array<std::string_view, 34> skipped_destinations = {
    "stylesheet", "info",       "pict",         "object",     "header",      "headerl",    "headerr",
    "headerf",    "footer",     "footerl",      "footerr",    "footerf",     "footnote",   "fldinst",
    "themedata",  "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "listtable", "listoverridetable",
    "rsidtbl",    "generator",  "mmathPr",      "filetbl",    "revtbl",      "pgdsctbl",   "annotation",
    "nonshppict", "shp",        "bkmkstart",    "bkmkend",    "userprops",   "template",
};

// Compares the whole word, case included, so a word that merely begins like a listed one does not
// match.
bool is_skipped_destination(std::string_view word) {
    return std::find(skipped_destinations.begin(), skipped_destinations.end(), word) != skipped_destinations.end();
}

struct FontEntry {
    std::string name;
};

// Good for a single run: run() empties the output but not the stack, the tables or the flags, so
// each input needs a new Reader.
class Reader {
public:
    Reader(std::string_view data, RtfText& out, size_t max_paragraphs)
        : data_(data), out_(out), max_paragraphs_(max_paragraphs) {}

    bool run() {
        out_.paragraphs.clear();
        if (data_.size() > rtf_max_input_bytes) {
            // This narrows the view without copying. The cut counts as damage at once, so an
            // oversized input returns false even if its outermost group closes before the limit.
            data_ = data_.substr(0, rtf_max_input_bytes);
            damaged_ = true;
        }
        size_t start = data_.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos || data_.compare(start, 5, "{\\rtf") != 0) {
            damaged_ = true;
            return false;
        }
        // Starting on the '{' makes the first step open a group, so the stack is filled by the
        // time \rtf arrives. That word matches nothing in control_word and changes nothing.
        pos_ = start;
        bool ended = false;
        while (pos_ < data_.size() && !stopped_) {
            const char c = data_[pos_];
            if (c == '{') {
                ++pos_;
                open_group();
            } else if (c == '}') {
                ++pos_;
                if (!close_group()) {
                    // Bytes after the outermost group are not looked at, so trailing line ends are
                    // no damage.
                    ended = true;
                    break;
                }
            } else if (c == '\\') {
                ++pos_;
                control();
            } else if (c == '\r' || c == '\n') {
                // A bare line end is layout of the file, not text. One after a backslash does end
                // a paragraph, through control_symbol.
                ++pos_;
            } else {
                ++pos_;
                pending_ignorable_ = false;
                if (c == '\t')
                    add_text("\t");
                else
                    add_byte(static_cast<unsigned char>(c));
            }
        }
        // Running out of data before the outermost '}' is damage; stopping at the paragraph limit
        // is not.
        if (!ended && !stopped_) damaged_ = true;
        // Text after the last \par still makes a paragraph. Without such text none is added, so
        // "a\par}" gives one paragraph, not two.
        if (!paragraph_.runs.empty() && !stopped_) finish_paragraph();
        return !damaged_;
    }

private:
    GroupState& top() { return stack_.back(); }

    void open_group() {
        if (skip_depth_ > 0 || stack_.size() >= size_t(rtf_max_group_depth)) {
            // Too deep to follow: the whole group is left out.
            if (skip_depth_ == 0) damaged_ = true;
            // While skipping, groups are just counted, so that the '}' which brings the count back
            // to 0 is the one matching the skipped group's '{'.
            ++skip_depth_;
            return;
        }
        // Working on a copy keeps formatting local: in "{\b x} y" the bold bit is set in the inner
        // state, and popping it leaves y plain.
        GroupState inner = stack_.empty() ? GroupState{} : top();
        stack_.push_back(inner);
        group_start_ = true;
        pending_ignorable_ = false;
    }

    // False once the outermost group has closed.
    bool close_group() {
        if (skip_depth_ > 0) {
            --skip_depth_;
            return true;
        }
        if (stack_.empty()) {
            damaged_ = true;
            return false;
        }
        // A font entry ends with its own group (or with the table's), not with
        // a group nested inside it.
        if (top().destination == Destination::font_table && font_number_ >= 0 &&
            stack_.size() <= font_entry_depth_)
            finish_font_entry();
        stack_.pop_back();
        group_start_ = false;
        return !stack_.empty();
    }

    bool in_skipped_group() const { return skip_depth_ > 0; }

    // Reads what follows a backslash: either one symbol, or a word with an optional signed number
    // and one optional blank. The word is fully consumed even in a skipped group, where it then
    // has no effect except for \bin.
    void control() {
        if (pos_ >= data_.size()) {
            damaged_ = true;
            return;
        }
        const char c = data_[pos_];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter) {
            // Consuming the symbol here, before any test for skipping, keeps \{ and \} in a
            // skipped group from being counted as braces.
            ++pos_;
            control_symbol(c);
            group_start_ = false;
            return;
        }
        std::string word;
        while (pos_ < data_.size() && word.size() < 32) {
            const char d = data_[pos_];
            if (!((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z'))) break;
            word.push_back(d);
            ++pos_;
        }
        // A longer word is no control word of ours: the rest is passed over.
        while (pos_ < data_.size() && ((data_[pos_] >= 'a' && data_[pos_] <= 'z') || (data_[pos_] >= 'A' && data_[pos_] <= 'Z')))
            ++pos_;
        bool has_number = false;
        bool negative = false;
        long long number = 0;
        if (pos_ < data_.size() && data_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
            // Ten digits at most enter the value, so it can't overflow: 99999999999 is held as
            // 9999999999 and clamped to 2147483647 below. Further digits are still consumed, or
            // they would show up as text.
            if (digits < 10) number = number * 10 + (data_[pos_] - '0');
            ++digits;
            ++pos_;
        }
        has_number = digits > 0;
        if (negative) number = -number;
        number = std::clamp<long long>(number, -2147483647LL, 2147483647LL);
        // One blank ends the control word and belongs to it. A second one is text: "\b  x" yields
        // " x".
        if (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
        const bool first_in_group = group_start_;
        group_start_ = false;
        if (word == "bin") {
            // Binary data of n bytes follows, also inside a group left out.
            const size_t skip = has_number && number > 0 ? size_t(number) : 0;
            // The bytes may contain braces and backslashes, so they must be jumped before the skip
            // test below, or the group count would go wrong. A length past the end stops at the
            // end.
            pos_ = std::min(data_.size(), pos_ + skip);
            return;
        }
        if (in_skipped_group()) return;
        control_word(word, has_number, int(number), first_in_group);
    }

    void control_symbol(char c) {
        if (in_skipped_group()) {
            if (c == '\'') skip_hex();
            return;
        }
        switch (c) {
            case '\\':
            case '{':
            case '}': add_byte(static_cast<unsigned char>(c)); break;
            case '\'': {
                int value = 0;
                // Bad digits add no text and mark the data as damaged; reading goes on at the
                // character that was no digit.
                if (read_hex(value)) add_byte(static_cast<unsigned char>(value));
                else damaged_ = true;
                break;
            }
            case '~': add_text("\xC2\xA0"); break;
            case '_': add_text("-"); break;
            case '*':
                // An optional destination we do not know: left out, in the
                // font table ({\*\panose ...}, {\*\falt ...}) as in the text.
                if (!stack_.empty() && top().destination != Destination::colour_table) pending_ignorable_ = true;
                break;
            case '\r':
            case '\n': new_paragraph(); break;
            default: break;  // \- \| \: and the rest carry no text
        }
    }

    void skip_hex() {
        int value = 0;
        read_hex(value);
    }

    // Takes two hex digits, high one first: "e9" gives 14 * 16 + 9 = 233. It stops in front of a
    // character that is no digit, with a digit before it already consumed.
    bool read_hex(int& value) {
        value = 0;
        for (int i = 0; i < 2; ++i) {
            if (pos_ >= data_.size()) return false;
            const char h = data_[pos_];
            int v = -1;
            if (h >= '0' && h <= '9') v = h - '0';
            else if (h >= 'a' && h <= 'f') v = h - 'a' + 10;
            else if (h >= 'A' && h <= 'F') v = h - 'A' + 10;
            if (v < 0) return false;
            value = value * 16 + v;
            ++pos_;
        }
        return true;
    }

    void skip_group_rest() {
        // The group just opened is dropped from the stack and skipped to its end.
        if (!stack_.empty()) stack_.pop_back();
        skip_depth_ = 1;
    }

    void control_word(const std::string& w, bool has_number, int n, bool first_in_group) {
        if (stack_.empty()) return;
        if (pending_ignorable_) {
            pending_ignorable_ = false;
            // These two tables are understood by the reader, so \* in front of them does not make
            // it leave them out.
            if (w != "fonttbl" && w != "colortbl") {
                skip_group_rest();
                return;
            }
        }
        // A destination is named by the first word of its group; the same word later in a group
        // doesn't cause the skip here.
        if (first_in_group && is_skipped_destination(w)) {
            skip_group_rest();
            return;
        }
        GroupState& g = top();
        if (w == "fonttbl") {
            g.destination = Destination::font_table;
            return;
        }
        if (w == "colortbl") {
            g.destination = Destination::colour_table;
            colour_ = Colour{};
            return;
        }
        if (g.destination == Destination::font_table) {
            if (w == "f" && has_number) {
                // An entry that lacks its ';' is closed by the next \f, so its name is kept and
                // does not run into the following one.
                if (font_number_ >= 0) finish_font_entry();
                font_number_ = n;
                // In "{\rtf1{\fonttbl{\f0 Arial;}}}" the \f0 stands at depth 3. A group nested in
                // the entry closes at depth 4 and so leaves the entry open.
                font_entry_depth_ = stack_.size();
                font_name_.clear();
            }
            return;
        }
        if (g.destination == Destination::colour_table) {
            const int v = std::clamp(n, 0, 255);
            // Naming any component marks the entry as given: "\red0\green0\blue0;" is black, while
            // a lone ';' means the automatic colour.
            if (w == "red") colour_.r = v, colour_.set = true;
            else if (w == "green") colour_.g = v, colour_.set = true;
            else if (w == "blue") colour_.b = v, colour_.set = true;
            return;
        }
        if (g.destination != Destination::text) return;

        // \b and \b1 set the bit, \b0 clears it; the other style bits stay as they are.
        const auto flag = [&](uint8_t bit) {
            if (!has_number || n != 0) g.style |= bit;
            else g.style &= uint8_t(~bit);
        };
        if (w == "b") flag(1);
        else if (w == "i") flag(2);
        else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth" || w == "ulwave")
            flag(4);
        else if (w == "ulnone") g.style &= uint8_t(~4);
        else if (w == "plain") {
            g.style = 0;
            g.font = -1;
            g.half_points = 0;
            g.colour = -1;
        } else if (w == "f" && has_number) g.font = n;
        else if (w == "fs" && has_number) g.half_points = std::clamp(n, 0, 32767);
        else if (w == "cf" && has_number) g.colour = n;
        else if (w == "pard") g.alignment = 0;
        else if (w == "ql" || w == "qj" || w == "qd") g.alignment = 0;
        else if (w == "qc") g.alignment = 1;
        else if (w == "qr") g.alignment = 2;
        else if (w == "par" || w == "line" || w == "sect") new_paragraph();
        else if (w == "tab") add_text("\t");
        else if (w == "uc" && has_number) g.unicode_skip = std::clamp(n, 0, 16);
        else if (w == "u" && has_number) unicode_char(n);
        else if (w == "emdash") add_text("\xE2\x80\x94");
        else if (w == "endash") add_text("\xE2\x80\x93");
        else if (w == "bullet") add_text("\xE2\x80\xA2");
        else if (w == "lquote") add_text("\xE2\x80\x98");
        else if (w == "rquote") add_text("\xE2\x80\x99");
        else if (w == "ldblquote") add_text("\xE2\x80\x9C");
        else if (w == "rdblquote") add_text("\xE2\x80\x9D");
        else if (w == "emspace" || w == "enspace" || w == "qmspace") add_text(" ");
        else if (w == "fldinst") skip_group_rest();
    }

    void unicode_char(int n) {
        // \uN is a signed 16-bit number; larger ones keep their low 16 bits.
        uint32_t cp = uint32_t(n) & 0xFFFF;
        if (high_surrogate_ != 0 && cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (cp - 0xDC00);
            high_surrogate_ = 0;
        } else if (cp >= 0xD800 && cp <= 0xDBFF) {
            high_surrogate_ = cp;
            skip_fallback();
            return;
        } else {
            high_surrogate_ = 0;
        }
        // A combined pair is at least 0x10000 and a high half has returned above, so this catches
        // a low half without a partner, which UTF-8 can't carry.
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
        add_text(utf8_of(cp));
        skip_fallback();
    }

    // The \ucN characters after \uN stand in for readers without Unicode.
    void skip_fallback() {
        int left = top().unicode_skip;
        while (left > 0 && pos_ < data_.size()) {
            const char c = data_[pos_];
            // A brace ends the fallback even if the count is not used up; swallowing it would
            // unbalance the groups.
            if (c == '{' || c == '}') break;
            if (c == '\\') {
                if (pos_ + 1 < data_.size() && data_[pos_ + 1] == '\'') {
                    pos_ += 2;
                    skip_hex();
                } else {
                    break;  // a control word ends the fallback
                }
            } else if (c != '\r' && c != '\n') {
                ++pos_;
            } else {
                // Line ends are passed over without using up the count.
                ++pos_;
                continue;
            }
            --left;
        }
    }

    static std::string utf8_of(uint32_t cp) {
        if (cp > 0x10FFFF) cp = 0xFFFD;
        std::string s;
        if (cp < 0x80) {
            s.push_back(char(cp));
        } else if (cp < 0x800) {
            s.push_back(char(0xC0 | (cp >> 6)));
            s.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // U+2014 becomes E2 80 94: the top 4 bits go into the lead byte, then twice 6 bits
            // into continuation bytes.
            s.push_back(char(0xE0 | (cp >> 12)));
            s.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            s.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            s.push_back(char(0xF0 | (cp >> 18)));
            s.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            s.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            s.push_back(char(0x80 | (cp & 0x3F)));
        }
        return s;
    }

    void add_byte(unsigned char c) {
        if (c < 0x80) {
            // The view made from this array ends at the first zero, so a NUL byte becomes empty
            // text and add_text drops it.
            const char s[2] = {char(c), 0};
            add_text(s);
        } else {
            // Bytes from 0x80 up are read as Windows-1252, whatever code page or font character
            // set the file states.
            add_text(cp1252_to_utf8(std::string_view(reinterpret_cast<const char*>(&c), 1)));
        }
    }

    void add_text(std::string_view text) {
        if (stack_.empty() || in_skipped_group() || stopped_) return;
        GroupState& g = top();
        if (g.destination == Destination::font_table) {
            for (char c : text) {
                // The ';' stores the name and clears the entry number, so the group's closing
                // brace then finds no open entry and does not store it twice.
                if (c == ';') finish_font_entry();
                else if (font_name_.size() < 256 && !is_control(c) && c != '{' && c != '}' && c != '\\')
                    font_name_.push_back(c);
            }
            return;
        }
        if (g.destination == Destination::colour_table) {
            for (char c : text) {
                if (c != ';') continue;
                colour_table_.push_back(colour_.set ? std::optional<TColor>(rgb(uint8_t(colour_.r), uint8_t(colour_.g),
                                                                                uint8_t(colour_.b)))
                                                    : std::nullopt);
                colour_ = Colour{};
                // Entries beyond 4096 are dropped at the end, so the numbers of the earlier ones,
                // which \cf uses, stay right.
                if (colour_table_.size() > 4096) colour_table_.pop_back();
            }
            return;
        }
        if (g.destination != Destination::text) return;
        // Runs hold no line ends or other control characters; a tab stays.
        std::string kept;
        // Bytes of multi-byte characters are 0x80 or above and so pass the filter, which can't cut
        // a character apart.
        for (char c : text)
            if (!is_control(c) || c == '\t') kept.push_back(c);
        if (kept.empty()) return;
        text = kept;
        RtfRun props;
        props.style = g.style;
        // A number missing from the table, like the -1 for none, leaves the font name empty.
        if (const auto it = fonts_.find(g.font); it != fonts_.end()) props.font = it->second;
        props.half_points = g.half_points;
        if (g.colour >= 0 && size_t(g.colour) < colour_table_.size()) props.colour = colour_table_[size_t(g.colour)];
        // Setting this with the text matters for a last paragraph without \par; otherwise
        // new_paragraph overwrites it with the alignment in force at the \par.
        paragraph_.alignment = g.alignment;
        if (!paragraph_.runs.empty()) {
            RtfRun& last = paragraph_.runs.back();
            // Neighbouring text with equal properties joins one run, even across groups: "{\b
            // a}{\b b}" gives a single bold "ab".
            if (last.style == props.style && last.font == props.font && last.half_points == props.half_points &&
                last.colour == props.colour) {
                last.text.append(text);
                return;
            }
        }
        props.text = std::string(text);
        paragraph_.runs.push_back(std::move(props));
    }

    // A name cut at its byte limit ends on a whole character: the bytes of
    // a character the limit split are dropped.
    static void drop_split_character(std::string& s) {
        // Counts the continuation bytes at the end and compares them with what the lead byte asks
        // for. A name ending in E2 80 has one where E2 needs two, so both bytes go.
        size_t i = s.size(), continuation = 0;
        while (i > 0 && continuation < 3 && (uint8_t(s[i - 1]) & 0xC0) == 0x80) {
            --i;
            ++continuation;
        }
        if (i == 0) return;
        const uint8_t lead = uint8_t(s[i - 1]);
        if (lead < 0xC0) return;
        const size_t needed = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        if (continuation < needed) s.erase(i - 1);
    }

    void finish_font_entry() {
        // Without an open entry this merely clears the name, which discards stray text between
        // entries.
        if (font_number_ >= 0) {
            std::string name = font_name_;
            drop_split_character(name);
            while (!name.empty() && name.back() == ' ') name.pop_back();
            while (!name.empty() && name.front() == ' ') name.erase(name.begin());
            if (fonts_.size() < 4096) fonts_[font_number_] = name;
        }
        font_number_ = -1;
        font_name_.clear();
    }

    void new_paragraph() {
        if (stack_.empty() || in_skipped_group() || stopped_) return;
        if (top().destination != Destination::text) return;
        paragraph_.alignment = top().alignment;
        finish_paragraph();
    }

    void finish_paragraph() {
        out_.paragraphs.push_back(std::move(paragraph_));
        paragraph_ = RtfParagraph{};
        // The limit is tested after the paragraph is stored. The flag ends the loop in run() and
        // makes add_text and new_paragraph do nothing.
        if (out_.paragraphs.size() >= max_paragraphs_) stopped_ = true;
    }

    struct Colour {
        int r = 0, g = 0, b = 0;
        bool set = false;
    };

    // Neither the data nor the output belongs to the reader; both must outlive it.
    std::string_view data_;
    RtfText& out_;
    size_t max_paragraphs_;
    size_t pos_ = 0;
    std::vector<GroupState> stack_;
    // Open groups inside the part being skipped, its outermost included; 0 means reading normally.
    int skip_depth_ = 0;
    // True from a '{' until the first control word or symbol, or until a group closes.
    bool group_start_ = false;
    // Set by \*, and settled by the next control word, which decides whether the group is left
    // out.
    bool pending_ignorable_ = false;
    bool damaged_ = false;
    bool stopped_ = false;
    uint32_t high_surrogate_ = 0;
    std::map<int, std::string> fonts_;
    int font_number_ = -1;
    size_t font_entry_depth_ = 0;  // the group depth at which the entry's \f stood
    std::string font_name_;
    // Indexed by the N of \cfN; an empty entry stands for the automatic colour.
    std::vector<std::optional<TColor>> colour_table_;
    Colour colour_;
    RtfParagraph paragraph_;
};

// ---- writing

// One code point of UTF-8 at i; i moves past it. A broken sequence gives U+FFFD.
uint32_t next_code_point(std::string_view s, size_t& i) {
    // For C3 A9 the lead byte gives 3 and the second 0x29, so the result is (3 << 6) | 0x29 =
    // 0xE9. The index i must be below s.size().
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = utf8_sequence_length(c);
    if (n <= 1 || i + n > s.size()) {
        ++i;
        return c < 0x80 ? c : 0xFFFD;
    }
    uint32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) {
            // Just the lead byte is passed over: the byte that broke the sequence may itself start
            // a character and is looked at next.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += n;
    return cp;
}

void append_escaped_text(std::string& out, std::string_view text) {
    size_t i = 0;
    char buffer[24];
    while (i < text.size()) {
        const size_t start = i;
        const uint32_t cp = next_code_point(text, i);
        if (cp == '\\' || cp == '{' || cp == '}') {
            out.push_back('\\');
            out.push_back(char(cp));
        } else if (cp == '\t') {
            out += "\\tab ";
        } else if (cp == '\r' || cp == '\n') {
            // Runs hold no line ends.
        } else if (cp < 0x80) {
            out.push_back(char(cp));
        } else {
            const std::string one = utf8_to_cp1252(text.substr(start, i - start));
            if (one.size() == 1 && one[0] != '?') {
                std::snprintf(buffer, sizeof buffer, "\\'%02x", unsigned(static_cast<unsigned char>(one[0])));
                out += buffer;
            } else if (cp < 0x10000) {
                std::snprintf(buffer, sizeof buffer, "\\u%d?", int(int16_t(uint16_t(cp))));
                out += buffer;
            } else {
                const uint32_t v = cp - 0x10000;
                std::snprintf(buffer, sizeof buffer, "\\u%d?\\u%d?", int(int16_t(uint16_t(0xD800 + (v >> 10)))),
                              int(int16_t(uint16_t(0xDC00 + (v & 0x3FF)))));
                out += buffer;
            }
        }
    }
}

}  // namespace

bool looks_like_rtf(std::string_view data) {
    const size_t start = data.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && data.compare(start, 5, "{\\rtf") == 0;
}

bool read_rtf_text(std::string_view data, RtfText& out, size_t max_paragraphs) {
    Reader reader(data, out, std::max<size_t>(max_paragraphs, 1));
    return reader.run();
}

std::string write_rtf_text(const RtfText& text) {
    // Position in these lists is the number used in the tables and in the runs, so the order of
    // first appearance must not change between the two passes.
    std::vector<std::string> fonts;
    std::vector<TColor> colours;
    for (const RtfParagraph& p : text.paragraphs)
        for (const RtfRun& r : p.runs) {
            if (!r.font.empty() && std::find(fonts.begin(), fonts.end(), r.font) == fonts.end()) fonts.push_back(r.font);
            if (r.colour && std::find(colours.begin(), colours.end(), *r.colour) == colours.end())
                colours.push_back(*r.colour);
        }
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1";
    out += "{\\fonttbl";
    for (size_t k = 0; k < fonts.size(); ++k) {
        out += "{\\f" + std::to_string(k) + "\\fnil ";
        // A face name holds no braces or semicolons in a font table.
        std::string name;
        for (char c : fonts[k])
            if (c != '{' && c != '}' && c != ';' && c != '\\') name.push_back(c);
        append_escaped_text(out, name);
        out += ";}";
    }
    // The lone ';' fills entry 0 with the automatic colour, so the listed colours are numbered
    // from 1.
    out += "}\r\n{\\colortbl ;";
    for (TColor c : colours)
        out += "\\red" + std::to_string(colour_red(c)) + "\\green" + std::to_string(colour_green(c)) + "\\blue" +
               std::to_string(colour_blue(c)) + ";";
    out += "}\r\n";
    for (const RtfParagraph& p : text.paragraphs) {
        // \pard clears the alignment of the paragraph before; values other than 1 and 2 are
        // written as left.
        out += "\\pard";
        out += p.alignment == 1 ? "\\qc" : p.alignment == 2 ? "\\qr" : "\\ql";
        for (const RtfRun& r : p.runs) {
            // Every run states all its properties: a run reads back as written
            // whatever came before it.
            out += "\\plain";
            if (!r.font.empty()) {
                const size_t f = size_t(std::find(fonts.begin(), fonts.end(), r.font) - fonts.begin());
                out += "\\f" + std::to_string(f);
            }
            if (r.half_points > 0) out += "\\fs" + std::to_string(r.half_points);
            if (r.colour) {
                const size_t c = size_t(std::find(colours.begin(), colours.end(), *r.colour) - colours.begin());
                // The first colour in the list is \cf1, because entry 0 is the automatic one.
                out += "\\cf" + std::to_string(c + 1);
            }
            if (r.style & 1) out += "\\b";
            if (r.style & 2) out += "\\i";
            if (r.style & 4) out += "\\ul";
            // This blank ends the last control word and is swallowed on reading. Without it, text
            // beginning with a digit or letter would become part of that word, and a leading blank
            // would be lost.
            out += ' ';
            append_escaped_text(out, r.text);
        }
        // An empty paragraph gets its \par too, and the reader stores a paragraph for it, so blank
        // lines survive.
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

}  // namespace zk
