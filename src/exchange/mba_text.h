#pragma once
// The line coding of the MBA text exchange format: one value per line,
// Windows-1252 text (characters it lacks as escapes, platform/codepage.h),
// lines ended by CR LF (a lone LF or CR is taken as well).
//
//   MbaDefect          a value that cannot be read or a file that ends inside a record
//   MbaLines           the lines of a file, one at a time, with one line of look-back
//   MbaText            the file being written: numbers rounded to four decimals
//   mba_record_letters the letters that lead records (mba_object_letters: those making objects)

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zk {

class MbaDefect : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The file ends inside a record (or the header): it was cut off.
class MbaFileEnds : public MbaDefect {
public:
    MbaFileEnds() : MbaDefect("end of file") {}
};

// A number line as it reads: a number, or a number that is none (NaN) or
// infinite ("NaN", "INF", "1.#INF", "1e999" and their kin).
enum class MbaNumber : uint8_t { finite, not_finite };

// Every letter a record may start with.
inline constexpr std::string_view mba_record_letters = "CPSHELRWOFfAaBbKkMTDIGYXVZ";
// The letters of the records that make an object ("V" makes none).
inline constexpr std::string_view mba_object_letters = "LRWOFfAaBbKkMTDI";

class MbaLines {
public:
    // utf8: the text lines are UTF-8 already (the text the DXF export hands
    // its converter in memory, which keeps every character).
    explicit MbaLines(std::string_view bytes, bool utf8 = false) : data_(bytes), utf8_(utf8) {}

    // A last line without its line end counts as cut off and is not given
    // (a file of the format always ends its lines).
    void whole_lines_only() { whole_lines_only_ = true; }

    size_t position() const { return pos_; }
    size_t size() const { return data_.size(); }
    bool at_end() const { return !has_pushed_ && pos_ >= data_.size(); }

    // The next line as the file's bytes (Windows-1252), without its end;
    // false at the end of the file.
    bool next(std::string& line);
    // Puts a line back: the next call of next() gives it again.
    void push_back(std::string line);

    // ---- values; each throws MbaFileEnds at the end of the file and
    // MbaDefect for a value that is no number
    std::string raw();                // the line's bytes
    std::string text();               // the line as a text of the program (UTF-8)
    // A line read with raw() and its style line, as the program keeps them
    // (the style digits one per character).
    std::string styled_text(std::string_view line, std::string& style) const;
    int32_t integer();                // a whole line holding an integer
    bool boolean();                   // any integer, non-zero meaning true
    double number();                  // "." or "," as decimal separator; finite
    // The same, telling a number that is NaN or infinite apart (v is then 0).
    MbaNumber number(double& v);
    // The number at the line's start (blanks before it skipped), the rest of the line ignored.
    int64_t leading_integer();

private:
    std::string_view data_;
    bool utf8_ = false;
    bool whole_lines_only_ = false;
    size_t pos_ = 0;
    bool has_pushed_ = false;
    std::string pushed_;
};

// The text being written, in Windows-1252 with CR LF line ends.
class MbaText {
public:
    std::string bytes;
    // Text lines kept in UTF-8 instead of Windows-1252 (see MbaLines).
    bool keep_utf8 = false;

    void line(std::string_view utf8);  // a text line
    // A line of a flowing text and its style line (one digit per character
    // of the text, one per character of the line as written).
    void styled_line(std::string_view utf8, std::string style);
    void integer(int64_t v);
    void boolean(bool v);              // "-1" or "0"
    // Rounded to four decimals, in the general form with the locale's separator.
    void number(double v);
    // Unrounded (pen widths, the unit factor, the layers' scales).
    void exact(double v);
};

// round(v × 10000) / 10000 with halves to the even neighbour.
double round_four_decimals(double v);
// v − origin to four decimals as a reader, adding the origin back, keeps it:
// inside the drawing's range when v lies inside it. Rounding to the nearest
// would put a value within half a ten-thousandth of the range's bound onto
// the bound (9,999,999.99996 onto 1e7), where readers leave it out; such a
// value goes to the last ten-thousandth inside instead.
double four_decimals_inside(double v, double origin = 0);

}  // namespace zk
