#pragma once
// The records of the drawing file, the symbol file and the clipboard read on
// trial, the drawing left as it is: one mending for every carrier of them.
// A record reads whole where its fields come out as a file of the program
// holds them (numbers a drawing holds, counts and lengths the bytes back)
// and, in the drawing file, its marker follows. A carrier without markers
// (the symbol file and the clipboard) is judged by the records after it as
// well: a place whose bytes happen to read as one record, but are none,
// seldom has another whole object after it. A byte of no known kind, which
// the program never writes, ends such a run.
//
//   RecordCarrier        which file's records: their tags and their markers
//   RecordProbe          record_end, reads_whole
//   holds_file_values    a record's values judged, for the probe and the readers

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/drawing_format.h"
#include "files/drawing_records.h"

namespace zk {

enum class RecordCarrier : uint8_t {
    drawing_file,  // every record ends with the marker; 'I' holds a picture file's bytes
    symbol,        // no markers; 'I' and 'Ö' hold raw rows
};

class RecordProbe {
public:
    // `format`: the reader's own, which it may set after this is made.
    RecordProbe(RecordCarrier carrier, const FileFormat& format);

    // The place after the record whose tag stands at `at` (its marker
    // included), when it reads whole; none when it does not. `object`: the
    // record makes an object (no state record, addition or marker).
    // `forced_tag`: read as if that tag stood at `at` (a tag that was hit).
    std::optional<size_t> record_end(const ByteReader& in, size_t at, bool& object, int forced_tag = -1);
    // Whether the records from `at` on read whole: `objects` object records
    // in a row (what stands between them whole too), or every record up to
    // the end tag. Without markers the end tag counts only as the data's last
    // byte. At most `most_records` records are read. `bounded`: their
    // numbers not far beyond the drawing's range either; a search through
    // damaged bytes asks it, a record where one is due need not (what lies
    // beyond the range is told as such). Where one is due, an object followed
    // by a byte of no known kind or by a record the data's end cuts short
    // reads whole (cut_short), and so do `most_records` records without one.
    bool reads_whole(const ByteReader& in, size_t at, int objects, bool bounded, int most_records = 64);
    // Whether the last record_end read a byte the symbol's reader knows no record of.
    bool fieldless() const { return fieldless_; }
    // Where the records the last reads_whole took as whole end.
    size_t reached() const { return reached_; }
    // Where the first object among them ends.
    size_t first_object_end() const { return first_object_end_; }
    // Where the first record ends (`at` when it did not read whole), and
    // whether it makes an object.
    size_t first_end() const { return first_end_; }
    bool first_is_object() const { return first_object_; }
    // Whether its names and texts are such as the program mostly writes:
    // no control character, a font's name not overlong.
    bool first_names_ok() const { return first_names_ok_; }
    // Whether they were taken as whole up to a byte of no known kind or
    // the data's end, short of the objects asked for.
    bool cut_short() const { return cut_short_; }

private:
    std::optional<size_t> record_end_in(ByteReader& p, size_t at, bool& object, int forced_tag);

    RecordCarrier carrier_;
    const FileFormat& format_;
    bool bounded_ = true;
    size_t reached_ = 0, first_object_end_ = 0, first_end_ = 0;
    bool first_object_ = false, first_names_ok_ = true, names_ok_ = true, cut_short_ = false;
    bool ran_out_ = false;    // the last record tried ran past the data's end
    bool fieldless_ = false;  // it was a byte of no known kind (the symbol's reader passes over it)
    // The buffers the point lists and lines read into.
    std::vector<double> x_, y_;
    std::vector<std::string> lines_, styles_;
};

// Whether the values of a record read whole are such as the program writes:
// coordinates neither absurdly small nor beyond any number, sizes and angles
// of a drawing (texts and names may hold any character). Damaged bytes
// seldom read so; a record whose lengths were hit, and which so swallowed
// the record after it, almost never. `bounded`: coordinates not far beyond
// the drawing's range either (a reader that tells every one beyond it says
// false).
bool holds_file_values(const LineRecord& r, bool bounded);
bool holds_file_values(const ArcRecord& r, bool bounded);
bool holds_file_values(const BezierRecord& r, bool bounded);
bool holds_file_values(const TextRecord& r, bool bounded);
bool holds_file_values(const FlowingTextRecord& r, bool bounded);
bool holds_file_values(const GroupRecord& r, bool bounded);
bool holds_file_values(const DimensionRecord& r, bool bounded);
// Corners of a picture or a metafile.
bool holds_file_values(const PictureRecord& r, bool bounded);
// The points of a polygon, spline or gradient, and a shape's extras.
bool holds_file_values(std::span<const double> x, std::span<const double> y, uint16_t n, bool bounded);

}  // namespace zk
