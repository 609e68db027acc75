/*
 * Turns macro source text into the flat item list that the interpreter runs, and reads and writes
 * both forms as Windows-1252 files. Source is split into lines, each line is tokenised on its own,
 * and the tokens are appended to the program with the line they came from. The tokeniser also
 * returns spans marking comments, literals and keywords, which compiling leaves unused. Items are
 * UTF-8 and source is a QString; the code page matters only in the file functions. The sole state
 * kept between calls is the keyword map, filled at first use.
 */
#include "macro/macro_language.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include <QFile>

#include "platform/codepage.h"
#include "platform/folders.h"

namespace zk {

namespace {

// A keyword's position here is its index: "!" is 0 and "ABS" is 4, so inserting a name shifts all
// later ones. Names must be upper case, because lookup upper-cases the token first. A name longer
// than 16 characters would need the length limit in macro_keyword_index raised too.
constexpr std::array<const char*, macro_keyword_count> keyword_list = {
    "!", "%", "{", "}", "ABS", "ACOS", "ADD", "ALERT", "AND", "ANGLE", "ARC", "ARCN", "AREA", "ASIN",
    "ATN", "BEGINDIALOG", "BEGINGROUP", "BOX", "BUTTON", "CALL", "CHECKBOX", "CIRCLE", "CLEAR",
    "CLOSEPATH", "CMYCOLOR", "COMBOBOX", "COS", "CURVETO", "DEC", "DEF", "DISTANCE", "DIV", "DUP",
    "EDIT", "ELLIPSE", "ELSE", "ENDDIALOG", "ENDGROUP", "ENDIF", "EQ", "EQV", "EVEN", "EXCH", "EXIT",
    "FBOX", "FCIRCLE", "FELLIPSE", "FINDPEN", "FSPLINE", "GE", "GETCURSOR", "GETDATE", "GETLINE",
    "GETPINFO", "GETTIME", "GT", "HELPBUTTON", "HIDEHINT", "HLSCOLOR", "IDIV", "IF", "IMAGE", "INC",
    "INPUT", "INT", "LABEL", "LE", "LINETO", "LOG", "LOG10", "LOG2", "LT", "MAX", "MEASURE",
    "MEASURELINE", "MIN", "MOD", "MOVETO", "MUL", "MULTIDUP", "NE", "NEG", "NOT", "ODD", "OR", "PIE",
    "POP", "RADIOBUTTON", "RBOX", "RETURN", "RFBOX", "RGBCOLOR", "RLINETO", "RMOVETO", "RND", "ROUND",
    "SCALEFONT", "SETBORDER", "SETBORDERCOLOR", "SETDASH", "SETDIALOGCOLOR", "SETFONT", "SETGRAY",
    "SETPATTERN", "SETPEN", "SETTEXTSTYLE", "SHOW", "SHOWHINT", "SIN", "SPINEDIT", "SPLINE", "SQR",
    "STRADD", "SUB", "TAN", "TEXTROTATE", "TEXTWIDTH", "TIMER", "XOR",
};

const std::unordered_map<std::string, int>& keyword_indexes() {
    static const std::unordered_map<std::string, int> map = [] {
        std::unordered_map<std::string, int> m;
        for (size_t i = 0; i < keyword_list.size(); ++i) m.emplace(keyword_list[i], int(i));
        return m;
    }();
    return map;
}

std::string utf8(QStringView text) { return from_qstring(text.toString()); }

bool read_file(const std::string& path, std::string& bytes) {
    QFile f(to_qstring(path));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = f.readAll();
    bytes.assign(data.constData(), size_t(data.size()));
    // readAll gives no sign of a read that broke off, so the error state is checked afterwards; on
    // false, bytes may already hold part of the file.
    return f.error() == QFileDevice::NoError;
}

}  // namespace

std::span<const char* const> macro_keywords() { return keyword_list; }

// Changes only a to z, independent of the locale. The bytes of multi-byte UTF-8 characters lie
// outside that range and stay intact.
std::string ascii_upper(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

int macro_keyword_index(std::string_view token) {
    // No keyword is longer than this; longer tokens need no upper-casing.
    if (token.empty() || token.size() > 16) return -1;
    const auto& map = keyword_indexes();
    const auto it = map.find(ascii_upper(token));
    return it == map.end() ? -1 : it->second;
}

bool is_macro_keyword(std::string_view token) { return macro_keyword_index(token) >= 0; }

// Splits at blanks only; a tab stays part of its word. "%" and "(" are special only where a word
// starts, so "a(b c)" gives "a(b" and "c)". "10 (a (b) c)SHOW" gives "10", "a (b) c" and "SHOW".
// Span positions count UTF-16 units of the line, not bytes of the UTF-8 tokens.
TokenisedLine tokenise_macro_line(QStringView line) {
    TokenisedLine out;
    const int n = int(line.size());
    int pos = 0;
    while (pos < n) {
        const int blank = int(line.indexOf(QLatin1Char(' '), pos));
        const int word_end = blank < 0 ? n : blank;
        if (word_end == pos) {  // runs of blanks give empty words, which are dropped
            pos = word_end + 1;
            continue;
        }
        const QChar first = line[pos];
        if (first == QLatin1Char('%')) {
            // A comment: this word and the rest of the line.
            out.spans.push_back({pos, n - pos, MacroSpanKind::comment});
            break;
        }
        if (first == QLatin1Char('(')) {
            // A literal runs over blanks to the ")" that closes its "(".
            int depth = 1, i = pos + 1;
            for (; i < n; ++i) {
                if (line[i] == QLatin1Char('('))
                    ++depth;
                else if (line[i] == QLatin1Char(')') && --depth == 0)
                    break;
            }
            const int text_start = pos + 1, text_end = i;  // i: the closing ")" or the line's end
            // Pushed even when empty: "()" is an empty text value, although it gets no
            // literal_text span. The outer parentheses are not kept in the token.
            out.tokens.push_back(utf8(line.mid(text_start, text_end - text_start)));
            out.spans.push_back({pos, 1, MacroSpanKind::literal_paren});
            if (text_end > text_start)
                out.spans.push_back({text_start, text_end - text_start, MacroSpanKind::literal_text});
            // A literal left open ends with the line and has no closing span; pos then passes n
            // and the loop ends.
            if (i < n) out.spans.push_back({i, 1, MacroSpanKind::literal_paren});
            pos = i + 1;  // tokenising goes on right behind the ")"
            continue;
        }
        const QStringView word = line.mid(pos, word_end - pos);
        std::string token = utf8(word);
        if (is_macro_keyword(token)) out.spans.push_back({pos, word_end - pos, MacroSpanKind::keyword});
        out.tokens.push_back(std::move(token));
        pos = word_end + 1;
    }
    return out;
}

MacroProgram compile_macro_source(const QString& source, const std::function<void(int line)>& progress) {
    MacroProgram program;
    program.items.clear();
    program.source_lines.clear();
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int l = 0; l < lines.size(); ++l) {
        QStringView line(lines[l]);
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.isEmpty()) continue;
        if (progress) progress(l);
        TokenisedLine t = tokenise_macro_line(line);
        for (std::string& token : t.tokens) {
            program.items.push_back(std::move(token));
            program.source_lines.push_back(l);
        }
    }
    // The limit leaves room for the two closing "#" items, so their indexes still fit an int32_t.
    // length does not include them.
    program.length = int32_t(std::min<size_t>(program.items.size(), INT32_MAX - 2));
    program.items.resize(size_t(program.length));
    program.source_lines.resize(size_t(program.length));
    program.items.insert(program.items.end(), {"#", "#"});
    program.source_lines.insert(program.source_lines.end(), {-1, -1});
    return program;
}

// A final line break adds no extra line, but blank lines within the text are kept:
// "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool read_macro_program_file(const std::string& path, MacroProgram& program) {
    std::string bytes;
    if (!read_file(path, bytes)) return false;
    MacroProgram p;
    p.items.clear();
    p.source_lines.clear();
    // One line is one item, taken whole without tokenising, so blanks inside it survive and a
    // blank line is an empty item.
    for (std::string& line : split_lines(bytes)) p.items.push_back(cp1252_to_utf8(line));
    p.length = int32_t(std::min<size_t>(p.items.size(), INT32_MAX));
    p.source_lines.assign(p.items.size(), -1);
    // Assigned only once everything is read, so a failed read leaves the caller's program as it
    // was.
    program = std::move(p);
    return true;
}

bool write_macro_program_file(const std::string& path, const MacroProgram& program, int* error) {
    std::string bytes;
    for (const std::string& item : program.items) bytes += utf8_to_cp1252(item) + "\r\n";
    return write_file_atomically(path, bytes, error);
}

bool read_macro_source_file(const std::string& path, QString& source) {
    std::string bytes;
    if (!read_file(path, bytes)) return false;
    const std::vector<std::string> lines = split_lines(bytes);
    QStringList text;
    for (const std::string& line : lines) text << to_qstring(cp1252_to_utf8(line));
    source = text.join(QLatin1Char('\n'));
    return true;
}

// Every line gets a line break, the last one too. Since split_lines drops just the final break, a
// source ending in "\n" comes back with it: "a\n" is written as "a" and an empty line, and joins
// to "a\n" again.
bool write_macro_source_file(const std::string& path, const QString& source, int* error) {
    std::string bytes;
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        bytes += utf8_to_cp1252(from_qstring(line)) + "\r\n";
    }
    return write_file_atomically(path, bytes, error);
}

}  // namespace zk
