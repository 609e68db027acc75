#pragma once
// The container of the native drawing file (".ZKZ"): magic and versions, the
// little-endian byte coding, the header with pens and preview picture, the
// four settings sections, the data records and the tag table. Pure bytes: the
// reader and the writer apply these structures to the program's state.
//
//   DrawingVersion, FileFormat       the six magics and what each carries
//   tags                             one constant per record tag byte
//   Addition, split_file_text        the rest of a text its field cannot hold, in a record of its own
//   ByteWriter, ByteReader           little-endian coding; the reader never reads past its end
//   RecordScope                      a record whose texts' rests go in front of it
//   ByteSink, ByteSource             where a writer's pieces go, where a reader's window comes from
//   scan_for_marker                  resynchronisation on "{|}"
//   DrawingHeader                    magic, format word, sheet, pens, preview
//   FreehandSection, LayerTableSection, UnitSection
//   TNamedView block                 encode_named_view, decode_named_view (4320 bytes)
//   data records                     'Q', 'p', 'U', 'c', 'X'/'x', 'n'

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "model/geometry/drawing_range.h"
#include "model/state/state.h"
#include "model/store/records.h"

namespace zk {

// ---- versions ------------------------------------------------------------------

enum class DrawingVersion : uint8_t { Ombrix, oMbrix, oM101, oM102, NB100, ZEI01 };

inline constexpr const char* drawing_magics[] = {"Ombrix", "oMbrix", "oM1.01", "oM1.02", "NB1.00", "ZEI.01"};
inline constexpr uint16_t written_format_word = 4;

// What a file of one magic and format word holds.
struct FileFormat {
    DrawingVersion version = DrawingVersion::ZEI01;
    uint16_t format_word = written_format_word;

    bool has_format_word() const { return version >= DrawingVersion::oM102; }
    bool has_sheet_view_byte() const { return version != DrawingVersion::Ombrix; }
    bool has_markers() const { return version >= DrawingVersion::NB100; }
    bool has_dimension_defaults() const { return version >= DrawingVersion::oM101; }
    bool sheet_relative() const { return version <= DrawingVersion::oM102; }
    bool has_texture_fields() const { return version == DrawingVersion::ZEI01; }
    bool pictures_inline() const { return version >= DrawingVersion::NB100; }
    bool has_transparency() const { return format_word >= 4; }
    bool has_picture_mode() const { return format_word >= 3; }
    bool has_legacy_blocks() const { return format_word == 1 || format_word == 2; }
    bool has_freehand_section() const { return format_word != 0; }
    bool has_line_style_names_section() const { return format_word < 3; }
    int drawing_info_count() const { return version == DrawingVersion::ZEI01 && format_word >= 2 ? 47 : 35; }
};

// ---- tags ----------------------------------------------------------------------

namespace tag {
inline constexpr uint8_t spline = 'A', spline_long = 'a';
inline constexpr uint8_t arc = 'B', arc_long = 'b';
inline constexpr uint8_t colour = 'C', palette = 'c';
inline constexpr uint8_t flowing_text = 'D', flowing_text_attributes = 'd';
inline constexpr uint8_t sub_layer = 'E', dimension = 'e';
inline constexpr uint8_t polygon = 'F', polygon_long = 'f';
inline constexpr uint8_t group_start = 'G', layer = 'H';
inline constexpr uint8_t picture = 'I', picture_free = 0xD6;          // 'Ö'
inline constexpr uint8_t raw_picture = 'i', raw_picture_free = 0xF6;  // 'ö'
inline constexpr uint8_t metafile = 'J', metafile_free = 'j';
inline constexpr uint8_t bezier = 'K', bezier_long = 'k';
inline constexpr uint8_t line = 'L', dimension_pens = 'l';
inline constexpr uint8_t legacy_dimension = 'M', legacy_byte = 'm';
inline constexpr uint8_t fixed = 'N', origins = 'n';
inline constexpr uint8_t wall_aux_line = 'O', pen = 'P', drawing_info = 'p';
inline constexpr uint8_t named_view = 'Q', hatch_line = 'R', line_style = 'S';
inline constexpr uint8_t text = 'T', layer_protection = 'U', gradient = 'V', wall_line = 'W';
inline constexpr uint8_t texture_png = 'X', texture_jpeg = 'x', group_end = 'Y', end = 'Z';
inline constexpr uint8_t dimension_switch_6 = 0xE4;  // 'ä'
inline constexpr uint8_t stray_marker = '{';
// The rest of a text that its field could not hold (see Addition).
inline constexpr uint8_t addition = '~';
}  // namespace tag

inline constexpr char marker_bytes[3] = {'{', '|', '}'};
inline constexpr size_t preview_side = 168;
inline constexpr size_t named_view_block_size = 4320;
inline constexpr int named_view_slots = 12;
inline constexpr int palette_size = 45;
inline constexpr int file_pen_count = 24;
inline constexpr int line_style_table_size = 31;
inline constexpr int drawing_info_rows = 47;
// Without a stored picture size the header ends at the first marker that ends
// beyond this file position.
inline constexpr size_t preview_scan_limit = 84930;

// ---- additions ------------------------------------------------------------------

// A text whose file text passes its field (255 bytes of a short string,
// 65535 of a long one) keeps in the field what fits, cut between
// characters, and the rest goes in an addition record: the tag '~', then
// only bytes from 0x20 to 0x3F, which no reader of these formats takes for
// a record of its own (the drawing file's readers skip it to its marker,
// the symbol file's and QRX's byte by byte):
//   target digit ',' first number ',' second number ','
//   the rest's file text, each byte as two digits 0x30 + its half
//   ['/' the rest's style digits, one per character, in the same coding] '.'
// and, in the drawing file, a marker. An addition for the next record's
// strings stands in front of that record; the fields count from 1 in the
// order the record holds them.
enum class AdditionTarget : uint8_t {
    next_record = 0,     // field `first` of the next record that holds texts
    layer_name = 1,      // layer `first`
    sub_layer_name = 2,  // sub-layer `second` of layer `first`
    dimension_font = 3,  // the dimension font of the unit section
};

struct Addition {
    AdditionTarget target = AdditionTarget::next_record;
    uint32_t first = 0, second = 0;
    std::string rest;    // UTF-8
    std::string styles;  // one digit per character of rest
    bool styled = false;
};

// What became of the additions a reading met: the rests that reached no
// text.
struct RestTally {
    int32_t lost = 0;
};

// The tags of the records an addition for the next record may stand
// before: those that hold texts.
inline constexpr std::string_view drawing_text_record_tags = "TDGeMbfakXxQp";
// Those of a symbol, which has no named views or drawing information.
inline constexpr std::string_view symbol_text_record_tags = "TDGeMbfakXx";
// The tags of the records that make an object.
inline constexpr uint8_t object_record_tags[] = {
    tag::line,     tag::hatch_line,    tag::wall_line,    tag::wall_aux_line,
    tag::arc,      tag::arc_long,      tag::polygon,      tag::polygon_long,
    tag::spline,   tag::spline_long,   tag::bezier,       tag::bezier_long,
    tag::gradient, tag::text,          tag::flowing_text, tag::group_start,
    tag::picture,  tag::picture_free,  tag::raw_picture,  tag::raw_picture_free,
    tag::metafile, tag::metafile_free, tag::dimension,    tag::legacy_dimension};

// The part of the text that fits in max_bytes of file text, and the rest.
struct SplitText {
    std::string_view head, rest;
};
SplitText split_file_text(std::string_view utf8, size_t max_bytes);

// ---- byte coding ------------------------------------------------------------------

// Where a ByteWriter passes its bytes on (the file being written).
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // False when the bytes could not be written.
    virtual bool put(std::string_view bytes) = 0;
};

class ByteWriter {
public:
    // Without a sink: everything written. With one: only what has not been
    // passed on yet (spill and drain pass it on).
    std::string bytes;
    ByteSink* sink = nullptr;
    bool sink_failed = false;  // a piece could not be passed on

    // With a sink, bytes held past one piece go on to it, so that writing a
    // file never holds more than about one piece and one record.
    static constexpr size_t piece = 64 * 1024;
    void spill() {
        if (sink && bytes.size() >= piece) drain();
    }
    void drain() {
        if (!sink || bytes.empty()) return;
        if (!sink_failed && !sink->put(bytes)) sink_failed = true;
        bytes.clear();  // the capacity stays for the next piece
    }

    void u8(uint8_t v) { bytes.push_back(char(v)); }
    void i8(int8_t v) { u8(uint8_t(v)); }
    void u16(uint16_t v) { put(v); }
    void i16(int16_t v) { put(v); }
    void u32(uint32_t v) { put(v); }
    void i32(int32_t v) { put(v); }
    void f32(float v) { put(v); }
    void f64(double v) { put(v); }
    void point(TPointD p) {
        f64(p.x);
        f64(p.y);
    }
    void raw(std::string_view b) { bytes.append(b); }
    void marker() { bytes.append(marker_bytes, 3); }
    // Text of the program (UTF-8) as file text (to_file_text), at most 255
    // bytes; inside a record the rest goes in front of it as an addition.
    void short_string(std::string_view utf8);
    // Bytes already in the file's code page.
    void short_bytes(std::string_view cp1252);
    void long_string(std::string_view utf8);
    // A line of a flowing text and its style digits (one per character) as
    // two short strings: the file text, and one digit per byte of it.
    void styled_line(std::string_view utf8, std::string_view styles);

    // Additions are closed by a marker (the drawing file's records).
    bool addition_markers = true;
    // A record that holds texts: from begin_record on its strings count from
    // 1; end_record puts the additions of those that did not fit in front
    // of it. RecordScope does both.
    void begin_record();
    void end_record();
    // The record given up (an exception leaves it): its additions forgotten.
    void abandon_record() noexcept {
        additions_.clear();
        additions_.shrink_to_fit();
        record_start_ = npos;
    }
    // An addition record as it stands (addressed ones: the caller's place).
    void addition(const Addition& a);
    void blob(std::string_view b) {
        u32(uint32_t(b.size()));
        // Inside a record the bytes stay, so that additions can go in front.
        if (sink && b.size() >= piece && record_start_ == npos) {
            // A large picture goes on as it stands, without a copy.
            drain();
            if (!sink_failed && !sink->put(b)) sink_failed = true;
            return;
        }
        raw(b);
    }

private:
    static constexpr size_t npos = size_t(-1);
    template <class T>
    void put(T v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        bytes.append(b, sizeof(T));
    }
    void rest_of_field(std::string_view rest, std::string_view styles, bool styled);
    // An addition written piece by piece, the pieces passed on to the sink
    // as they fill: a rest of megabytes is never held twice over.
    void stream_addition(const Addition& a);
    size_t record_start_ = npos;
    uint32_t field_ = 0;
    std::vector<Addition> additions_;
};

struct RecordScope {
    explicit RecordScope(ByteWriter& out) : out_(out) { out_.begin_record(); }
    // Placing the record's additions takes memory: where that fails, the
    // failure goes on to the writer's caller like any other (the save
    // fails whole). A record left by an exception is dropped with the
    // write, its additions with it.
    ~RecordScope() noexcept(false) {
        if (std::uncaught_exceptions() > unwinding_)
            out_.abandon_record();
        else
            out_.end_record();
    }
    RecordScope(const RecordScope&) = delete;
    RecordScope& operator=(const RecordScope&) = delete;

private:
    ByteWriter& out_;
    int unwinding_ = std::uncaught_exceptions();
};

// Where a ByteReader streams its bytes from (the file being read).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The size of everything there is to read.
    virtual size_t size() const = 0;
    // A window over the bytes from `from` on (from < size()) that holds at
    // least up to `need_end` where there are that many, or an empty view
    // when they cannot be read. Views of earlier windows stay valid until
    // release().
    virtual std::string_view window(size_t from, size_t need_end) = 0;
    // No view of an earlier window is held any more.
    virtual void release() = 0;
};

// The runs of an addition's bytes a reader and its probes passed over: a
// mending that tries every place inside a long run (each place there reads
// as an addition whose tag was hit) passes the run once, not once a place.
struct RunMemo {
    // The last run passed over in each range: a start inside it ends at its end.
    struct Run {
        size_t from = 0, to = 0;
        uint8_t lo = 0, hi = 0, except = 0;
    };
    Run runs[2];
    // The last damaged addition followed past its first byte out of range:
    // where it ended, for every start that reaches that byte.
    size_t out_at = SIZE_MAX, out_end = 0;
    const char* out_follows = nullptr;
};

// Reads from a byte range, or streams from a source through a window; a read
// past the end delivers zeros and sets `failed`, which stays set until
// cleared. Positions count from the start of all the bytes. Views it gives
// stay valid until release_views() (or for a byte range, as long as it lives).
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::string_view data) : window_(data), size_(data.size()) {}
    explicit ByteReader(ByteSource& source) : size_(source.size()), source_(&source) {}

    size_t pos() const { return pos_; }
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - pos_; }
    bool at_end() const { return pos_ >= size_; }
    void seek(size_t p) { pos_ = p <= size_ ? p : size_; }
    bool failed = false;
    // Where the bytes read so far end: the position, or where the first
    // read that failed began (a failed read moves to the end).
    size_t reached() const { return failed ? stopped_ : pos_; }
    // Bytes passed over unread (skip, or a run of an addition's bytes known
    // already) since the reader was made.
    size_t skipped() const { return skipped_; }
    // Runs of an addition's bytes are remembered there, by this reader and
    // the probes made from it (none: each is passed byte by byte).
    void remember_runs(RunMemo* memo) { runs_ = memo; }
    // Lets a source drop the windows it no longer needs: the caller holds
    // no view any more.
    void release_views() {
        if (source_) source_->release();
    }

    uint8_t u8() {
        if (!have(1)) return fail<uint8_t>();
        return uint8_t(window_[pos_++ - base_]);
    }
    int8_t i8() { return int8_t(u8()); }
    uint16_t u16() { return get<uint16_t>(); }
    int16_t i16() { return get<int16_t>(); }
    uint32_t u32() { return get<uint32_t>(); }
    int32_t i32() { return get<int32_t>(); }
    float f32() { return get<float>(); }
    double f64() { return get<double>(); }
    TPointD point() {
        const double x = f64();
        return {x, f64()};
    }
    // n bytes, or an empty view and `failed` when fewer remain.
    std::string_view bytes(size_t n) {
        if (n > remaining() || !have(n)) {
            if (!failed) stopped_ = pos_;
            pos_ = size_;
            failed = true;
            return {};
        }
        std::string_view v = window_.substr(pos_ - base_, n);
        pos_ += n;
        return v;
    }
    bool skip(size_t n) {
        if (n > remaining()) {
            if (!failed) stopped_ = pos_;
            pos_ = size_;
            failed = true;
            return false;
        }
        pos_ += n;
        skipped_ += n;
        return true;
    }
    // Short string as UTF-8, with its addition's rest when one came.
    std::string short_string();
    std::string_view short_bytes() { return bytes(u8()); }
    std::string long_string();
    // A line and its style digits as styled_line wrote them, as the program
    // keeps them (one digit per character).
    void styled_line(std::string& utf8, std::string& styles);
    std::string_view blob() { return bytes(u32()); }

    // The strings of the record whose tag was just read count from 1 (an
    // addition's tag excepted). The rests of additions read before a record
    // go to its strings, and to no later record's, whether it read strings
    // or not (one damaged or of an unknown kind).
    // A rest the record did not take (a field number it does not have) is
    // counted lost when the next record begins.
    void begin_record() {
        if (rests_claimed_) drop_rests(true);
        rests_claimed_ = !rests_.empty();
        field_ = 0;
    }
    // An addition after its tag, up to its marker (not read); false when
    // its bytes are damaged: they end in no '.', or more of an addition's
    // bytes follow its '.' up to another. One for the next record is
    // kept for it. Its rest is taken whole, however long: what the writer
    // puts in a file, the reader takes (each byte of it stands for two in
    // the file, so what it holds is bounded by the file's size).
    bool read_addition(Addition& a);
    // After a damaged addition's tag: past the bytes that are still the
    // addition's, so that the record after it is read as it stands. Its
    // bytes run from 0x20 to 0x3F up to its '.'; a '.' that more of its
    // bytes follow up to another lies inside it. A byte out of that range
    // lies inside it (damaged) when the addition's bytes go on after it to
    // the '.', with no two such bytes side by side. Else the addition ends
    // at that byte: the byte leads the next record when it is a marker, the
    // opening of another addition or the tag of a record that can follow
    // one (`follows`); otherwise it stood where the '.' was and is passed
    // over when the marker or such a record follows it. Counted lost.
    void skip_damaged_addition(std::string_view follows);
    // Whether the bytes from `at` on open an addition after its tag:
    // target digit, ',', number, ',', number, ','. A record's tag that
    // such bytes follow is that of an addition hit by damage: no record of
    // these formats holds them where its fields begin.
    bool addition_opening_at(size_t at);
    // Just after a record's tag: when it is the tag of an addition hit
    // (changed, or gone so that the addition's first byte stands as the
    // tag), past that addition as a damaged one (skip_damaged_addition),
    // and true.
    bool skip_addition_of_hit_tag(std::string_view follows);
    // Past the bytes of an addition after its tag up to its '.', without
    // decoding them; false when they are not an addition's.
    bool skim_addition();
    // The byte at `at` without moving; -1 past the end.
    int peek(size_t at) {
        const int b = held_byte(at);
        return b >= 0 ? b : peek_far(at);
    }
    // The byte at `at` where the window holds it; -1 where it does not.
    int held_byte(size_t at) const {
        return at >= base_ && at - base_ < window_.size() ? int(uint8_t(window_[at - base_])) : -1;
    }
    // The reader at `at` over the same bytes, without rests and tally: to
    // try whether a record reads whole there. A probe of a streamed source
    // moves its window: this reader takes a fresh one at its next read
    // (after_probe), the views it gave stay valid until release_views().
    ByteReader probe(size_t at) const {
        ByteReader p;
        probe_into(p, at);
        return p;
    }
    // The same into a reader kept for it: a search tries millions of places.
    void probe_into(ByteReader& p, size_t at) const {
        p.failed = false;
        p.tally = {};
        p.field_ = 0;
        p.rests_.clear();
        p.taken_.clear();
        p.rests_claimed_ = false;
        p.window_ = window_;
        p.base_ = base_;
        p.size_ = size_;
        p.stopped_ = 0;
        p.skipped_ = 0;
        p.source_ = source_;
        p.runs_ = runs_;
        p.pos_ = at <= size_ ? at : size_;
    }
    // The bytes from `from` up to the position, when the window still holds
    // them all (it does for a record just read, unless the record crossed
    // into a new window); else none.
    std::string_view bytes_before(size_t from) const {
        if (from < base_ || from > pos_ || pos_ - base_ > window_.size()) return {};
        return window_.substr(from - base_, pos_ - from);
    }
    void after_probe() {
        if (!source_) return;
        window_ = {};
        base_ = pos_;
    }
    // The rests that the records read so far have not taken are lost
    // (the end of the records).
    void end_records() { drop_rests(true); }
    // The rests for the record under way go with it, uncounted: the record
    // itself is told (a damaged object).
    void forget_rests() { drop_rests(false); }
    // What stood where a record was due was none: the rests stay for the
    // record after it.
    void keep_rests_for_next() { rests_claimed_ = false; }
    // An addressed rest that found no name the file gave.
    void lose_rest() { ++tally.lost; }
    // s (a name's field) with the rest appended.
    void append_rest(std::string& s, const Addition& a) { s += a.rest; }
    RestTally tally;
    // The next three bytes are the marker.
    bool marker() {
        std::string_view m = bytes(3);
        return m.size() == 3 && m[0] == '{' && m[1] == '|' && m[2] == '}';
    }

private:
    // peek of a byte outside the window.
    int peek_far(size_t at);
    // Whether the n bytes at the position are in the window (brought there
    // from the source when they are not).
    bool have(size_t n) {
        if (pos_ >= base_ && pos_ - base_ + n <= window_.size()) return true;
        return refill(n);
    }
    bool refill(size_t n) {
        if (!source_ || n > remaining()) return false;
        const std::string_view w = source_->window(pos_, pos_ + n);
        if (w.size() < n) return false;
        window_ = w;
        base_ = pos_;
        return true;
    }
    template <class T>
    T fail() {
        if (!failed) stopped_ = pos_;
        pos_ = size_;
        failed = true;
        return T{};
    }
    template <class T>
    T get() {
        if (!have(sizeof(T))) return fail<T>();
        T v;
        std::memcpy(&v, window_.data() + (pos_ - base_), sizeof(T));
        pos_ += sizeof(T);
        return v;
    }

    // The rest that an addition holds for the current record's field,
    // marked taken.
    Addition* rest_for(uint32_t field) {
        for (size_t k = 0; k < rests_.size(); ++k)
            if (rests_[k].first == field) {
                taken_[k] = true;
                return &rests_[k];
            }
        return nullptr;
    }
    void drop_rests(bool count_lost) {
        if (count_lost)
            for (bool t : taken_) tally.lost += t ? 0 : 1;
        rests_.clear();
        taken_.clear();
    }
    // s with the rest appended (styles likewise, when given), or the rest
    // counted lost when it is not of the field's kind (styled or not).
    void take_rest(std::string& s, std::string* styles, Addition& a);
    // Bytes of two halves each up to the byte that ends them, read through
    // the window in one pass.
    bool read_halves(std::string& out, uint8_t& end);
    // After a '.' of an addition: whether more of its bytes follow it up
    // to another '.', so that this one is a damaged byte inside it.
    bool dot_inside();
    // Past the bytes from lo to hi other than `except`.
    void pass_over(uint8_t lo, uint8_t hi, uint8_t except);
    // Past an addition's bytes; true when its '.' ended them (a '.' that
    // more of them follow lies inside).
    bool to_dot();
    // The damaged addition's end from its first byte out of range on (see
    // skip_damaged_addition).
    void after_first_out(std::string_view follows);
    uint32_t field_ = 0;
    std::vector<Addition> rests_;
    std::vector<bool> taken_;
    bool rests_claimed_ = false;  // the rests belong to the record under way

    std::string_view window_;  // the bytes from base_ on
    size_t base_ = 0;
    size_t pos_ = 0;
    size_t size_ = 0;
    size_t stopped_ = 0;
    size_t skipped_ = 0;
    ByteSource* source_ = nullptr;
    RunMemo* runs_ = nullptr;
};

// Reads byte by byte up to and including the next "{|}"; a byte that does not
// continue the marker is consumed and the scan goes on after it. False when
// the end came first.
bool scan_for_marker(ByteReader& in);

// ---- header ----------------------------------------------------------------------

struct DrawingHeader {
    FileFormat format;
    uint8_t sheet_view = 0;
    uint16_t sheet_width = 0, sheet_height = 0;
    std::vector<double> pen_widths;  // pens 1..n, mm
    std::string preview;             // BMP file bytes; empty: none
};

// Magic, header fields, preview and the closing marker (with markers).
void write_header(ByteWriter& out, const DrawingHeader& header);
// The pen table of the header: the count (at most 255), then each width.
void write_pen_widths(ByteWriter& out, const std::vector<double>& widths);

enum class HeaderStatus : uint8_t {
    ok,
    bad_magic,       // none of the six magics
    truncated,       // the file ends inside the fields
    marker_missing,  // no marker closes the header
};
// Reads what write_header writes. The header's end is found by the stored
// preview size; only when that does not lead to a marker is the file scanned
// from offset 9. `fields_read` tells whether sheet and pens were read.
HeaderStatus read_header(ByteReader& in, DrawingHeader& header, bool& fields_read);

// ---- settings sections -----------------------------------------------------------

struct TLineTypeEntry {
    double total_length = 0;
    double element_count = 0;
    std::array<double, 6> lengths{};
    bool operator==(const TLineTypeEntry&) const = default;
};

struct FreehandSection {
    // Only in files with format word 1 or 2: palette colours 1..12 and
    // whether the status line shows the scale field.
    std::array<uint32_t, 12> colours{};
    uint8_t scale_field_shown = 0;
    uint8_t overhang_relative = 0;
    uint32_t deflection_factor = 0;
    uint32_t deflections_per_line = 0;
    double overhang = 0;
    uint8_t fast_display = 0;
    // Only in files with format word 1 or 2.
    bool has_line_styles = false;
    std::array<TLineTypeEntry, line_style_table_size> line_styles{};
};
void write_freehand_section(ByteWriter& out, const FreehandSection& s, const FileFormat& f);
// Fields only (the marker is the caller's).
bool read_freehand_section(ByteReader& in, FreehandSection& s, const FileFormat& f);

// Names of the user line styles 12..31 (format word 1 or 2).
void write_line_style_names(ByteWriter& out, const std::array<std::string, 20>& names);
bool read_line_style_names(ByteReader& in, std::array<std::string, 20>& names);

struct SubLayerEntry {
    std::string name;
    uint8_t visible = 0;
};
struct LayerEntry {
    std::string name;
    uint8_t visible = 0;
    double scale = 0;
    uint8_t sub_layer_display_mode = 0;
    uint8_t active_sub_layer = 0;
    std::vector<SubLayerEntry> sub_layers;
};
struct LayerTableSection {
    uint8_t display_mode = 0;
    std::vector<LayerEntry> layers;  // at most 64
    uint8_t current_layer = 0, current_sub_layer = 0;
};
void write_layer_table(ByteWriter& out, const LayerTableSection& s);
// False also for a 65th entry without terminator.
bool read_layer_table(ByteReader& in, LayerTableSection& s);

struct UnitSection {
    // Only in files with a format word below 3: palette colours 13..30.
    std::array<uint32_t, 18> colours{};
    uint8_t unit = 1;
    double unit_factor = 1;
    std::array<uint8_t, 3> tolerance_switches{};
    double drawing_scale = 100;
    std::array<uint8_t, 2> reserved{};
    std::array<uint8_t, 6> switches{};  // dimension switches 0..5
    bool has_dimension_defaults = true;
    uint8_t terminator_pen = 0;
    float line_overshoot = 0, ext_line_length = 0, ext_line_overshoot = 0, terminator_size = 0;
    double symbol_length = 0;
    uint8_t line_pen = 0;
    float text_height = 0;
    std::string font_name;
};
void write_unit_section(ByteWriter& out, const UnitSection& s, const FileFormat& f);
bool read_unit_section(ByteReader& in, UnitSection& s, const FileFormat& f);

// The unit names of codes 1..8, empty for others.
std::string unit_name_of(uint8_t code);

// ---- data records -------------------------------------------------------------------

std::string encode_named_view(const TNamedView& view);
// False when the block has not 4320 bytes or its zoom is no usable number.
bool decode_named_view(std::string_view block, TNamedView& view);

struct OriginsRecord {
    double user_origin_x = 0, user_origin_y = 0, grid_origin_x = 0, grid_origin_y = 0;
    float grid_angle = 0, user_axes_angle = 0;
};

// The tag a texture of this name is written with: 'x' for ".JPG", else 'X'.
uint8_t texture_tag_for(std::string_view name);

}  // namespace zk
