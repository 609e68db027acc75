#pragma once
// Rich text files (".rtf") for the text editor: a small reader and writer of
// our own for what the editor makes of a text: paragraphs with their
// alignment, and runs of characters sharing one font, size, colour and
// bold/italic/underline style. Everything else a word processor puts into a
// file (style sheets, pictures, fields' instructions, document information,
// unknown destinations) is skipped.
//
// The reader is bounded whatever the input: it reads at most
// rtf_max_input_bytes, nests groups at most rtf_max_group_depth deep (deeper
// groups are skipped as a whole), reads control words and numbers of bounded
// length and stops after a given number of paragraphs. A damaged file
// (unbalanced braces, a cut-off end, garbage) gives what could be read.
//
//   RtfRun, RtfParagraph, RtfText     the text as the files carry it
//   looks_like_rtf                    the file starts as rich text does
//   read_rtf_text                     the reader
//   write_rtf_text                    the writer

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/store/records.h"

namespace zk {

inline constexpr size_t rtf_max_input_bytes = size_t(16) << 20;
inline constexpr int rtf_max_group_depth = 64;

// Characters of one style. Text is UTF-8; it holds no line ends.
struct RtfRun {
    std::string text;
    uint8_t style = 0;              // 1 bold + 2 italic + 4 underline
    std::string font;               // face name, empty: none given
    int half_points = 0;            // size in half points, 0: none given
    std::optional<TColor> colour;   // none: the automatic colour
    bool operator==(const RtfRun&) const = default;
};

struct RtfParagraph {
    std::vector<RtfRun> runs;
    uint8_t alignment = 0;  // 0 left, 1 centred, 2 right (justified reads as left)
    bool operator==(const RtfParagraph&) const = default;
};

struct RtfText {
    std::vector<RtfParagraph> paragraphs;
    bool operator==(const RtfText&) const = default;
};

// The data starts with "{\rtf" (after blanks and line ends).
bool looks_like_rtf(std::string_view data);

// Reads rich text into out (emptied first), at most max_paragraphs
// paragraphs. True when the data was whole; false for damaged data, with out
// holding what could be read up to the damage.
bool read_rtf_text(std::string_view data, RtfText& out, size_t max_paragraphs = 100000);

// The text as rich text: a font and a colour table, one "\par" after every
// paragraph, characters beyond ASCII as Windows-1252 escapes or Unicode.
std::string write_rtf_text(const RtfText& text);

}  // namespace zk
