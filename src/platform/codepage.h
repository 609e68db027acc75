#pragma once
// Text conversions of the whole program: inside it every text is UTF-8, the
// program's own files and settings hold Windows-1252, Qt wants QString.
//
//   to_file_text, from_file_text      the one pair for the program's files: Windows-1252
//                                     with every character the code page lacks as an escape
//   cp1252_to_utf8, utf8_to_cp1252    the bare code page, for formats with escapes of their own
//   fits_cp1252, to_qstring, from_qstring, utf8_sequence_length, utf8_character_count

#include <cstddef>
#include <string>
#include <string_view>

class QString;

namespace zk {

// ---- the program's files

// The files the program writes stay in Windows-1252 for the other programs
// that read them. A character the code page lacks is written as "\U+XXXX",
// the four hex digits of its UTF-16 code unit, and a character beyond U+FFFF
// as the escapes of its two surrogates, as DXF readers take them; a line
// break (CR, LF) goes as its escape too, so that a file of one value per
// line keeps it inside its value; a backslash
// that would be read as the start of an escape is written as "\U+005C", so
// that a typed "\U+0041" reads back as typed.
//
// doubled_backslashes: the text writes its own backslashes doubled (a DXF
// MTEXT's content): a doubled backslash is kept as it stands, and no
// backslash needs the escape; one whose second half is written as the
// escape of a backslash ("\\U+005C") reads as the same doubled backslash.
enum class TextEscapes : unsigned char { plain, doubled_backslashes };

// UTF-8 as file text; at most max_bytes bytes, cut between characters (an
// escape is never cut).
std::string to_file_text(std::string_view utf8, TextEscapes escapes = TextEscapes::plain,
                         size_t max_bytes = std::string::npos);
// The file text of the UTF-8 text's first characters appended to `out`, as
// to_file_text writes them within the whole text (a backslash judged by
// what follows it), as many whole characters as fit in max_bytes (at least
// one); how many bytes of the UTF-8 text they took. A long text goes out
// piece by piece so.
size_t append_file_text_piece(std::string& out, std::string_view utf8, size_t max_bytes,
                              TextEscapes escapes = TextEscapes::plain);
// How many bytes of the UTF-8 text lead it up to the last whole character
// whose file text (as to_file_text writes it) fits in max_bytes: the text
// splits there into a part that fits and the rest.
size_t file_text_prefix(std::string_view utf8, size_t max_bytes, TextEscapes escapes = TextEscapes::plain);
// The same for a line with its style digits, one per character (as the
// program keeps them): `styles` becomes one digit per byte of the file text,
// the bytes of an escape taking its character's digit; as short as it was.
std::string to_file_text(std::string_view utf8, std::string& styles, size_t max_bytes = std::string::npos);

// File text back as UTF-8: its bytes as Windows-1252 (as UTF-8 when
// `utf8`, a file that holds UTF-8), the escapes turned back into their
// characters. An escape of a lone surrogate stays as it stands.
std::string from_file_text(std::string_view bytes, TextEscapes escapes = TextEscapes::plain, bool utf8 = false);
// The same for a line with its style digits, one per byte of the file
// text: `styles` becomes one digit per character.
std::string from_file_text(std::string_view bytes, std::string& styles);

// ---- the bare code page

// Windows-1252 bytes to UTF-8; every one of the 256 bytes has a character.
std::string cp1252_to_utf8(std::string_view cp1252);

// UTF-8 to Windows-1252; characters outside the code page and bytes that are
// not valid UTF-8 become '?'. For formats that write such characters in
// escapes of their own (rich text, metafiles).
std::string utf8_to_cp1252(std::string_view utf8);

// Whether the UTF-8 text comes back unchanged through Windows-1252 (every
// character has a byte there), as cp1252_to_utf8(utf8_to_cp1252(text)) == text.
bool fits_cp1252(std::string_view utf8);

// The one pair of conversions at the Qt boundary.
QString to_qstring(const std::string& utf8);
std::string from_qstring(const QString& text);

// Bytes of the UTF-8 sequence led by c; a stray byte counts as one character.
inline size_t utf8_sequence_length(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;
}

// Characters (UTF-8 sequences, a stray byte counting as one) in text[0, end).
inline size_t utf8_character_count(std::string_view text, size_t end = std::string_view::npos) {
    end = end < text.size() ? end : text.size();
    size_t n = 0;
    for (size_t i = 0; i < end; i += utf8_sequence_length(static_cast<unsigned char>(text[i]))) ++n;
    return n;
}

}  // namespace zk
