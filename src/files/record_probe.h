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
// A place is tried once at full cost: what a record read there is kept
// (by place, and as the run of records a reading goes along), so that the
// records after each place a mending tries, or a reading takes, are not
// read again for every place before them.
//
//   RecordCarrier        which file's records: their tags and their markers
//   RecordProbe          record_end, reads_whole, work
//   holds_file_values    a record's values judged, for the probe and the readers

#include <cstddef>
#include <cstdint>
#include <deque>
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
    // `format`: the reader's own, which it may set after this is made. One
    // probe serves the bytes of one reader.
    RecordProbe(RecordCarrier carrier, const FileFormat& format);

    // The place after the record whose tag stands at `at` (its marker
    // included), when it reads whole; none when it does not. `object`: the
    // record makes an object (no state record, addition or marker).
    // `forced_tag`: read as if that tag stood at `at` (a tag that was hit).
    std::optional<size_t> record_end(const ByteReader& in, size_t at, bool& object, int forced_tag = -1);
    // The same with the numbers judged as a search judges them (`bounded`).
    std::optional<size_t> record_end(const ByteReader& in, size_t at, bool& object, int forced_tag, bool bounded) {
        bounded_ = bounded;
        return record_end(in, at, object, forced_tag);
    }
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
    // The bytes the records tried so far read (skipped ones not counted):
    // what a mending has spent, held against its budget.
    size_t work() const { return work_; }

private:
    // One record tried at a place: where it ends (0: it does not read whole).
    struct Tried {
        size_t end = 0;
        bool object = false, names_ok = true, fieldless = false, ran_out = false;
    };
    Tried tried(const ByteReader& in, size_t at, int forced_tag);
    // The same, kept by place (a record whose tag is none is not worth keeping).
    Tried tried_once(const ByteReader& in, size_t at);
    // tried() at a place whose byte is no record's tag (see no_tag_at).
    Tried no_record_at(size_t at);
    std::optional<size_t> record_end_in(ByteReader& p, size_t at, bool& object, int forced_tag);
    // reads_whole through the records kept by place.
    bool walk(const ByteReader& in, size_t at, int objects, bool bounded, int most_records);
    // reads_whole of a reading that goes on from record to record: the run
    // of records read ahead is kept and grown at its end.
    bool along_the_run(const ByteReader& in, size_t at, int objects, int most_records);
    // What the run answers for a reading from its first record; false when it
    // is too short to tell.
    bool answer_from_run(size_t at, size_t data_size, int objects, int most_records, bool& whole);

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
    size_t work_ = 0;
    // The records tried, by place and whether bounded (place * 2 + bounded):
    // a mending's places, or a few near each other.
    struct Kept {
        size_t key = SIZE_MAX;
        Tried record;
    };
    static constexpr int kept_bits = 14;
    // The reader each place is tried with, set afresh for every try.
    ByteReader probe_reader_;
    std::vector<Kept> kept_;
    // The run of whole records a reading goes along, each after the one
    // before it, and what stands after its last: numbered from the reading's
    // first, so that the objects and the bytes of no known kind among them
    // are found by number.
    struct Link {
        size_t start = 0;
        Tried record;
    };
    std::deque<Link> run_;
    size_t run_first_number_ = 0;
    std::deque<size_t> run_objects_, run_fieldless_;
    enum class RunTail : uint8_t { unknown, past_end, end_tag, no_record };
    RunTail run_tail_ = RunTail::unknown;
    bool run_tail_ran_out_ = false;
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
