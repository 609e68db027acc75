#pragma once
// The macro language's words and how a source becomes a program list: the
// keyword list, the line tokeniser that also tells the editor how to colour a
// line, the compiler, and the source (".PSQ") and compiled (".MAK") files.
//
// A source is plain text; the compiler only splits lines into tokens, drops
// comments and unwraps string literals. A "blank" is the space character only.
//   - a word beginning with "%" starts a comment to the end of the line;
//   - a word beginning with "(" starts a literal that runs to the matching
//     ")" (nesting counted, a missing ")" takes the rest of the line) and
//     becomes one token without its outer parentheses;
//   - every other word is a token; keywords are recognised case-insensitively
//     and only as whole tokens.
// The program list ends with the two end markers "#", "#".
//
//   macro_keywords, is_macro_keyword, macro_keyword_index   the 119 keywords in list order
//   ascii_upper                                             the upper case of a token
//   MacroSpanKind, MacroSpan, TokenisedLine, tokenise_macro_line
//   MacroProgram, compile_macro_source
//   split_lines                                             a file's lines
//   read_macro_program_file, write_macro_program_file       ".MAK"
//   read_macro_source_file, write_macro_source_file         ".PSQ"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringView>

namespace zk {

inline constexpr int macro_keyword_count = 119;

// The keywords in the order of the editor's sorted list ("!" first); the
// help topic of keyword i is 20000 + i.
std::span<const char* const> macro_keywords();
// Whether the token, in upper case, is one of the keywords (whole token only).
bool is_macro_keyword(std::string_view token);
// Index in macro_keywords(), -1 for none.
int macro_keyword_index(std::string_view token);
// a..z to A..Z; every other byte as it is.
std::string ascii_upper(std::string_view text);

enum class MacroSpanKind : uint8_t {
    keyword,        // bold
    literal_paren,  // the "(" and ")" of a literal: bold
    literal_text,   // the text between them: blue
    comment,        // silver
};
// Characters of a QString line (UTF-16 units).
struct MacroSpan {
    int start = 0;
    int length = 0;
    MacroSpanKind kind = MacroSpanKind::keyword;
    bool operator==(const MacroSpan&) const = default;
};

struct TokenisedLine {
    std::vector<std::string> tokens;  // UTF-8, in order
    std::vector<MacroSpan> spans;     // in order of their start
};
TokenisedLine tokenise_macro_line(QStringView line);

// A compiled program: the items with the two end markers, how many of them
// the searches look at (the compiled tokens, or every line of a loaded
// file), and for each item its 0-based source line (-1 where it has none).
struct MacroProgram {
    std::vector<std::string> items{"#", "#"};
    int32_t length = 0;
    std::vector<int32_t> source_lines{-1, -1};
};

// Lines end with "\n" (a "\r" before it is dropped). progress, when set,
// is told the 0-based number of each line that is not empty before it is read.
MacroProgram compile_macro_source(const QString& source, const std::function<void(int line)>& progress = {});

// The lines of a text that ends its lines with "\n" or "\r\n"; a last line
// without an end counts, an empty rest after the last end does not.
std::vector<std::string> split_lines(const std::string& text);

// ".MAK": one item per line, CR LF, Windows-1252. Reading sets length to the
// number of lines read. False when the file cannot be read or written.
bool read_macro_program_file(const std::string& path, MacroProgram& program);
bool write_macro_program_file(const std::string& path, const MacroProgram& program, int* error = nullptr);

// ".PSQ": the source's lines, CR LF, Windows-1252.
bool read_macro_source_file(const std::string& path, QString& source);
bool write_macro_source_file(const std::string& path, const QString& source, int* error = nullptr);

}  // namespace zk
