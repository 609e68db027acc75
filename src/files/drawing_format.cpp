/*
 * Codes the parts of a drawing file to bytes and back: counted strings, the header, the settings
 * sections and the named views. A string too long for its count goes out in two parts: the writer
 * puts the head in its field and collects the rest as an addition, which end_record places in
 * front of the record. The reader meets the addition first, keeps it by field number and joins it
 * on when that field is read, so both sides must count the string fields alike. Damaged additions
 * are passed over and tallied.
 */
#include "files/drawing_format.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/codepage.h"

namespace zk {

// ---- byte coding ------------------------------------------------------------------

namespace {

// The bytes of an addition's texts: each byte as two of 0x30..0x3F.
void append_halves(std::string& out, std::string_view bytes) {
    // High half first: 0x4B becomes 0x34 0x3B. No half can equal ',', '.' or '/', so these are
    // free to separate and close the parts of an addition.
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += char(0x30 + (b >> 4));
        out += char(0x30 + (b & 0x0F));
    }
}

// Layout: tag, target digit, two decimal numbers each closed by a comma, the text in halves, for a
// styled one '/' and the style digits in halves, then '.'. stream_addition writes the same layout
// and read_addition expects it, so the three change together.
void encode_addition(std::string& out, const Addition& a, bool marker) {
    out += char(tag::addition);
    out += char('0' + uint8_t(a.target));
    out += ',';
    out += std::to_string(a.first);
    out += ',';
    out += std::to_string(a.second);
    out += ',';
    append_halves(out, to_file_text(a.rest));
    if (a.styled) {
        out += '/';
        append_halves(out, a.styles);
    }
    out += '.';
    if (marker) out.append(marker_bytes, 3);
}

// The style digits of a line's first `characters` characters and of the rest.
std::pair<std::string_view, std::string_view> split_styles(std::string_view styles, size_t characters) {
    // Styles shorter than the text are allowed: the head then takes them all and the rest gets
    // none.
    const size_t n = std::min(characters, styles.size());
    return {styles.substr(0, n), styles.substr(n)};
}

}  // namespace

SplitText split_file_text(std::string_view utf8, size_t max_bytes) {
    const size_t n = file_text_prefix(utf8, max_bytes);
    return {utf8.substr(0, n), utf8.substr(n)};
}

// The count is one byte, so bytes past 255 are cut off here; callers that must keep them split the
// text beforehand.
void ByteWriter::short_bytes(std::string_view cp1252) {
    const size_t n = std::min<size_t>(cp1252.size(), 255);
    u8(uint8_t(n));
    raw(cp1252.substr(0, n));
}

void ByteWriter::short_string(std::string_view utf8) {
    // Counted even when the text fits, because the reader counts each string field too and finds a
    // rest by this number.
    ++field_;
    const SplitText t = split_file_text(utf8, 255);
    short_bytes(to_file_text(t.head));
    if (!t.rest.empty()) rest_of_field(t.rest, {}, false);
}

void ByteWriter::long_string(std::string_view utf8) {
    ++field_;
    // The count has two bytes here, so a rest arises only beyond 65535 file bytes.
    const SplitText t = split_file_text(utf8, 65535);
    const std::string b = to_file_text(t.head);
    u16(uint16_t(b.size()));
    raw(b);
    if (!t.rest.empty()) rest_of_field(t.rest, {}, false);
}

void ByteWriter::styled_line(std::string_view utf8, std::string_view styles) {
    ++field_;
    const SplitText t = split_file_text(utf8, 255);
    // There is one style digit per character, not per byte, so the styles are cut by the character
    // count of the head.
    const auto [head_styles, rest_styles] = split_styles(styles, utf8_character_count(t.head));
    std::string file_styles(head_styles);
    short_bytes(to_file_text(t.head, file_styles, 255));
    short_bytes(file_styles);
    if (!t.rest.empty()) rest_of_field(t.rest, rest_styles, true);
}

void ByteWriter::rest_of_field(std::string_view rest, std::string_view styles, bool styled) {
    // Outside a record (the settings sections) the caller addresses the rest.
    if (record_start_ == npos) return;
    // `first` carries the field's number within the record; the reader matches the rest to its
    // field by it.
    additions_.push_back(Addition{AdditionTarget::next_record, field_, 0, std::string(rest), std::string(styles), styled});
}

// Writes what encode_addition writes, but spills between pieces, so a very long rest is not built
// up a second time in its coded form.
void ByteWriter::stream_addition(const Addition& a) {
    // The pieces: about one of the writer's pieces of file bytes each.
    constexpr size_t text_piece = piece / 2;
    u8(tag::addition);
    u8(uint8_t('0' + uint8_t(a.target)));
    raw(",");
    raw(std::to_string(a.first));
    raw(",");
    raw(std::to_string(a.second));
    raw(",");
    std::string file_text;
    for (size_t pos = 0; pos < a.rest.size();) {
        file_text.clear();
        // Advances by the UTF-8 bytes taken, which can differ from the number of file bytes
        // appended.
        pos += append_file_text_piece(file_text, std::string_view(a.rest).substr(pos), text_piece);
        append_halves(bytes, file_text);
        spill();
    }
    if (a.styled) {
        raw("/");
        for (size_t pos = 0; pos < a.styles.size(); pos += text_piece) {
            append_halves(bytes, std::string_view(a.styles).substr(pos, text_piece));
            spill();
        }
    }
    raw(".");
    if (addition_markers) marker();
}

void ByteWriter::begin_record() {
    // Closes the record before, so that its additions are not carried into the new one. Field
    // numbers restart and the first string field gets number 1.
    end_record();
    record_start_ = bytes.size();
    field_ = 0;
}

void ByteWriter::end_record() {
    // The reader needs the rests before it reads the fields they belong to. The finished record is
    // therefore taken off the buffer, its additions are written, and the record is put back behind
    // them.
    if (record_start_ != npos && !additions_.empty()) {
        // The record waits while its additions go in front of it.
        const size_t start = std::min(record_start_, bytes.size());
        std::string record = bytes.substr(start);
        bytes.resize(start);
        // The additions are not part of a record themselves, so none is open while they are
        // streamed.
        record_start_ = npos;
        for (const Addition& a : additions_) stream_addition(a);
        bytes += record;
    }
    additions_.clear();
    // One record with many long texts should not hold its memory for the remainder of the file.
    if (additions_.capacity() > 16) additions_.shrink_to_fit();
    record_start_ = npos;
}

void ByteWriter::addition(const Addition& a) { encode_addition(bytes, a, addition_markers); }

std::string ByteReader::short_string() {
    ++field_;
    std::string s = from_file_text(short_bytes());
    // Most records have no rests, and the lookup is then spared.
    if (!rests_.empty())
        if (Addition* a = rest_for(field_)) take_rest(s, nullptr, *a);
    return s;
}

std::string ByteReader::long_string() {
    ++field_;
    std::string s = from_file_text(bytes(u16()));
    if (!rests_.empty())
        if (Addition* a = rest_for(field_)) take_rest(s, nullptr, *a);
    return s;
}

void ByteReader::styled_line(std::string& utf8, std::string& styles) {
    ++field_;
    const std::string_view line = short_bytes();
    styles = short_bytes();
    // The styles are handed to the conversion along with the line, so they have to be read first.
    utf8 = from_file_text(line, styles);
    if (rests_.empty()) return;
    if (Addition* a = rest_for(field_)) take_rest(utf8, &styles, *a);
}

void ByteReader::take_rest(std::string& s, std::string* styles, Addition& a) {
    // A rest with style digits belongs to a line of a flowing text, one
    // without to a plain string: the other kind is no rest of this field.
    if (a.styled != (styles != nullptr)) {
        // The rest is left out and counted as lost; the text read from the field itself stays as
        // it is.
        ++tally.lost;
        return;
    }
    // Taken once: the rest moves into the text.
    if (s.empty())
        s = std::move(a.rest);
    else
        s += a.rest;
    if (styles) *styles += a.styles;
    a.rest.clear();
    a.styles.clear();
}

// Looks at one byte away from the current position by moving there and back. `failed` is restored
// too, so looking ahead cannot turn a good read into a failed one. Beyond the end the answer is
// -1, which equals no byte.
int ByteReader::peek_far(size_t at) {
    if (at >= size_) return -1;
    const size_t here = pos_;
    const bool was_failed = failed;
    pos_ = at;
    const uint8_t b = u8();
    pos_ = here;
    failed = was_failed;
    return b;
}

// Decodes pairs until a byte outside 0x30..0x3F stands where a pair would begin; that byte is
// consumed and returned in `end`. A bad byte in the second place of a pair, or the end of the
// data, gives false.
bool ByteReader::read_halves(std::string& out, uint8_t& end) {
    out.clear();
    // One pass over the window's bytes: an addition may be as long as the
    // file.
    while (have(1)) {
        const char* p = window_.data() + (pos_ - base_);
        // The bytes of the window from the current position on; pos_ counts from the start of the
        // source and base_ is where the window begins.
        const size_t n = window_.size() - (pos_ - base_);
        size_t i = 0;
        for (; i + 1 < n; i += 2) {
            const auto h = static_cast<uint8_t>(p[i]);
            if (h < 0x30 || h > 0x3F) {
                pos_ += i + 1;
                end = h;
                return true;
            }
            const auto l = static_cast<uint8_t>(p[i + 1]);
            if (l < 0x30 || l > 0x3F) {
                pos_ += i + 2;
                return false;
            }
            out += char(((h - 0x30) << 4) | (l - 0x30));
        }
        pos_ += i;
        // The window was used up in whole pairs, so the loop asks for more bytes.
        if (i == n) continue;
        // One byte left in the window: its pair is read across the next.
        const uint8_t h = u8();
        if (failed) return false;
        if (h < 0x30 || h > 0x3F) {
            end = h;
            return true;
        }
        const uint8_t l = u8();
        if (failed || l < 0x30 || l > 0x3F) return false;
        out += char(((h - 0x30) << 4) | (l - 0x30));
    }
    return fail<bool>();
}

// Reads an addition whose tag has already been consumed. On false the position is somewhere inside
// it, and `a` has not been changed.
bool ByteReader::read_addition(Addition& a) {
    const auto number = [this](uint32_t& v) {
        v = 0;
        int digits = 0;
        for (;;) {
            const uint8_t c = u8();
            if (failed) return false;
            if (c == ',') return digits > 0;
            // At most nine digits, so the value stays below 1000000000 and cannot overflow 32
            // bits. A number without digits is refused at its comma.
            if (c < '0' || c > '9' || ++digits > 9) return false;
            v = v * 10 + uint32_t(c - '0');
        }
    };
    const uint8_t target = u8();
    if (failed || target < '0' || target > '3' || u8() != ',') return false;
    Addition read;
    read.target = AdditionTarget(target - '0');
    std::string text;
    uint8_t end = 0;
    // Evaluated left to right, which is the order of the parts in the file.
    if (!number(read.first) || !number(read.second) || !read_halves(text, end)) return false;
    if (end == '/') {
        read.styled = true;
        if (!read_halves(read.styles, end)) return false;
        // One style digit per character: any other byte is damage.
        if (read.styles.find_first_not_of("0123456789") != std::string::npos) return false;
    }
    // A '.' that more of an addition's bytes follow is a damaged byte
    // inside it, not its end.
    if (end != '.' || dot_inside()) return false;
    read.rest = from_file_text(text);
    a = std::move(read);
    if (a.target == AdditionTarget::next_record) {
        // The fields of the coming record are counted from 1 again, as the writer did in
        // begin_record.
        field_ = 0;
        // Claimed rests belong to a record already begun. The first addition after it clears them,
        // while several additions in a row gather for the same record.
        if (rests_claimed_) drop_rests(true);
        rests_claimed_ = false;
        // A second rest for the same field takes the place of the first.
        for (size_t k = rests_.size(); k-- > 0;)
            if (rests_[k].first == a.first) {
                ++tally.lost;
                rests_.erase(rests_.begin() + std::ptrdiff_t(k));
                // taken_ runs parallel to rests_: an entry is erased or added in both, or the
                // flags would belong to other rests.
                taken_.erase(taken_.begin() + std::ptrdiff_t(k));
            }
        // Its texts go on to the rests (the caller needs only where it points).
        rests_.push_back(std::move(a));
        taken_.push_back(false);
    }
    return true;
}

// Tells whether the bytes at `at`, just behind a tag, look like the start of an addition, for
// example "0,3,0,": a target from 0 to 3, then two numbers of one to nine digits, each closed by a
// comma. It only peeks, so callers can try several places.
bool ByteReader::addition_opening_at(size_t at) {
    const auto digit = [this](size_t k) {
        const int b = peek(k);
        return b >= '0' && b <= '9';
    };
    const int target = peek(at);
    if (target < '0' || target > '3' || peek(at + 1) != ',') return false;
    size_t k = at + 2;
    for (int n = 0; n < 2; ++n) {
        const size_t first = k;
        while (digit(k) && k - first < 9) ++k;
        // A tenth digit ends up here as well, since it stands where the comma should be.
        if (k == first || peek(k) != ',') return false;
        ++k;
    }
    return true;
}

bool ByteReader::dot_inside() {
    // Digits, ',' and '/' of the numbers, halves of the texts: a run of them
    // that ends in another '.' is the rest of the addition.
    const size_t after = pos_;
    // Starting just behind a '.', the bytes "4;." make this true, while a marker's '{' stops the
    // run at once and makes it false. At least one byte must lie between the two dots.
    pass_over(',', 0x3F, '.');
    const bool inside = pos_ > after && peek(pos_) == '.';
    // Looking ahead must leave no trace: the position and the failure flag are reset whatever was
    // found.
    pos_ = after;
    failed = false;
    return inside;
}

// Recovers when the tag byte of an addition was damaged and something else was read in its place.
// On false the position has not moved, and the caller can treat the byte in another way.
bool ByteReader::skip_addition_of_hit_tag(std::string_view follows) {
    const size_t after_tag = pos_;
    // Two cases: the tag is missing, so the byte just read is already the target digit, or the tag
    // was changed and the opening starts behind it.
    const bool tag_gone = after_tag > 0 && addition_opening_at(after_tag - 1);
    if (!tag_gone && !addition_opening_at(after_tag)) return false;
    seek(tag_gone ? after_tag - 1 : after_tag);
    skip_damaged_addition(follows);
    return true;
}

// Passes over an addition without decoding it, from just behind its tag to just behind its closing
// '.'. After false the position may have moved, so a caller that wants to try again has to
// remember its own.
bool ByteReader::skim_addition() {
    const size_t at = pos_;
    if (!addition_opening_at(at)) return false;
    for (;;) {
        pass_over(0x20, 0x3F, '.');
        if (at_end() || u8() != '.') return false;
        // A '.' that more of the addition follows is a damaged byte, and the search goes on to the
        // next one.
        if (!dot_inside()) return true;
    }
}

// Moves over the bytes from lo to hi, stopping at `except`, at any byte out of range or at the
// end. Each of the two kinds of run has a memo of its own, when runs_ is set.
void ByteReader::pass_over(uint8_t lo, uint8_t hi, uint8_t except) {
    RunMemo::Run* run = runs_ ? &runs_->runs[lo == 0x20 ? 0 : 1] : nullptr;
    // From any place inside a known run the end is the same, so it is reached in one step. Without
    // this, repeated attempts within one long run would each read it again.
    if (run && run->lo == lo && run->hi == hi && run->except == except && pos_ >= run->from && pos_ < run->to) {
        skipped_ += run->to - pos_;  // passed over, not read again
        pos_ = run->to;
        return;
    }
    const size_t from = pos_;
    while (have(1)) {
        const char* p = window_.data() + (pos_ - base_);
        const size_t n = window_.size() - (pos_ - base_);
        size_t i = 0;
        for (; i < n; ++i) {
            const auto c = static_cast<uint8_t>(p[i]);
            if (c < lo || c > hi || c == except) break;
        }
        pos_ += i;
        if (i < n) break;
    }
    // Stored with its limits, since a run is valid only for the same range and the same exception.
    if (run) *run = {from, pos_, lo, hi, except};
}

// Leaves the position where reading can go on after a damaged addition: behind its '.', at the end
// of the data, or where after_first_out decides. `follows` holds the bytes that may begin the next
// record.
void ByteReader::skip_damaged_addition(std::string_view follows) {
    ++tally.lost;
    failed = false;
    // to_dot stops at the first byte an addition cannot contain; only that case needs the closer
    // look below.
    if (to_dot() || at_end()) return;
    const size_t first_out = pos_;
    // Every start whose bytes reach this one ends where the last did.
    if (runs_ && runs_->out_at == first_out && runs_->out_follows == follows.data()) {
        if (runs_->out_end > pos_) skipped_ += runs_->out_end - pos_;  // passed over, not read again
        seek(runs_->out_end);
        return;
    }
    after_first_out(follows);
    failed = false;
    if (runs_) {
        runs_->out_at = first_out;
        runs_->out_end = pos_;
        runs_->out_follows = follows.data();
    }
}

// True with the position behind the closing '.'; false with it at the first byte outside
// 0x20..0x3F or at the end.
bool ByteReader::to_dot() {
    for (;;) {
        pass_over(0x20, 0x3F, '.');
        if (at_end() || peek(pos_) != '.') return false;
        ++pos_;
        if (!dot_inside()) return true;
    }
}

// Decides whether the out-of-range byte is a damaged one inside the addition, the start of the
// next record, or a damaged closing '.'. The cases are tried in this order of code: a clear lead,
// a later '.', then `follows`.
void ByteReader::after_first_out(std::string_view follows) {
    const size_t first_out = pos_;
    // What leads the next record: a marker (a byte of it may be damaged),
    // the opening of another addition.
    const auto leads = [this](size_t at) {
        const int c = peek(at);
        // '{' with either of its two followers right is taken as a marker, so one wrong byte
        // behind it does no harm.
        return (c == '{' && (peek(at + 1) == '|' || peek(at + 2) == '}')) ||
               (c == tag::addition && addition_opening_at(at + 1));
    };
    if (leads(first_out)) return;
    // Out of range: inside the addition only when its bytes go on to the
    // '.', with no two such bytes side by side.
    ++pos_;
    for (;;) {
        const size_t run_start = pos_;
        if (to_dot()) return;
        // An empty run means that two out-of-range bytes stand side by side, which ends the
        // attempt, as does the start of a record.
        if (at_end() || pos_ == run_start || leads(pos_)) break;
        ++pos_;
    }
    failed = false;
    // No closing '.' was found, so everything passed since is given back and judged from the first
    // such byte.
    seek(first_out);
    const int c = peek(first_out);
    if (follows.find(char(c)) != std::string_view::npos) return;
    // The byte stood where the '.' was, when the next record follows it.
    const int next = peek(first_out + 1);
    // In "4;X{|}" the X took the place of the '.': a marker follows it, so reading goes on behind
    // the X. Without such a sign the position stays on the byte itself.
    if (leads(first_out + 1) || (next >= 0 && follows.find(char(next)) != std::string_view::npos)) seek(first_out + 1);
}

// On true the reader stands just behind the marker. On false it is at the end with `failed`
// cleared, so the caller can seek elsewhere and read on.
bool scan_for_marker(ByteReader& in) {
    while (!in.at_end()) {
        if (in.u8() != '{') continue;
        if (in.at_end()) break;
        if (in.u8() != '|') continue;
        if (in.at_end()) break;
        if (in.u8() == '}') return true;
    }
    in.failed = false;
    return false;
}

// ---- header ----------------------------------------------------------------------

void write_header(ByteWriter& out, const DrawingHeader& h) {
    const FileFormat& f = h.format;
    const std::string_view magic = drawing_magics[size_t(f.version)];
    out.u8(uint8_t(magic.size()));
    out.raw(magic);
    // With a six-character magic such as "NB1.00", the length byte, the name and two zeros fill
    // the nine bytes that read_header takes.
    out.u8(0);
    out.u8(0);
    if (f.has_format_word()) out.u16(f.format_word);
    if (f.has_sheet_view_byte()) out.u8(h.sheet_view);
    out.u16(h.sheet_width);
    out.u16(h.sheet_height);
    write_pen_widths(out, h.pen_widths);
    if (!f.has_markers()) return;
    // An empty preview is left out altogether, so the marker directly follows the pen widths;
    // read_header recognises that as a drawing without one.
    if (!h.preview.empty()) out.blob(h.preview);
    out.marker();
}

void write_pen_widths(ByteWriter& out, const std::vector<double>& widths) {
    // The count is a single byte, so widths beyond the first 255 are not written.
    const size_t pens = std::min<size_t>(widths.size(), 255);
    out.u8(uint8_t(pens));
    for (size_t k = 0; k < pens; ++k) out.f64(widths[k]);
}

// Reads from the start of the source, wherever the reader stood. fields_read tells that the sheet
// size and pen widths were taken over, which can hold even when the marker is missing.
HeaderStatus read_header(ByteReader& in, DrawingHeader& h, bool& fields_read) {
    fields_read = false;
    in.seek(0);
    const std::string_view magic = in.bytes(9);
    // A length above 8 would lead past the nine bytes just read.
    if (magic.size() != 9 || uint8_t(magic[0]) > 8) return HeaderStatus::bad_magic;
    const std::string_view name = magic.substr(1, uint8_t(magic[0]));
    bool known = false;
    for (size_t v = 0; v < std::size(drawing_magics); ++v) {
        if (name == drawing_magics[v]) {
            h.format.version = DrawingVersion(v);
            known = true;
        }
    }
    if (!known) return HeaderStatus::bad_magic;
    FileFormat& f = h.format;
    // The version has to be known by now, because it decides which of the following fields exist.
    f.format_word = f.has_format_word() ? in.u16() : 0;
    if (f.has_sheet_view_byte()) h.sheet_view = in.u8();
    const uint16_t width = in.u16();
    const uint16_t height = in.u16();
    const uint8_t pens = in.u8();
    std::vector<double> widths(pens);
    for (double& w : widths) w = in.f64();
    // The failure flag stays set after a short read, so one test covers all fields. The size and
    // the widths go into `h` together or not at all.
    const bool fields_ok = !in.failed;
    if (fields_ok) {
        h.sheet_width = width;
        h.sheet_height = height;
        h.pen_widths = std::move(widths);
        fields_read = true;
    }
    if (!f.has_markers()) return fields_ok ? HeaderStatus::ok : HeaderStatus::truncated;

    const size_t after_pens = in.pos();
    if (fields_ok) {
        if (in.marker()) return HeaderStatus::ok;  // saved without preview
        // The stored size leads past the picture to the marker.
        in.seek(after_pens);
        const uint32_t n = in.u32();
        // The size is compared with what remains before it is used, so a damaged one leads to the
        // fallback.
        if (!in.failed && n <= in.remaining()) {
            const size_t picture_at = in.pos();
            in.skip(n);
            // The picture is accepted only when a marker follows it; then the reader goes back to
            // copy it and passes the marker again, so that it stands at the first byte after the
            // header.
            if (in.marker()) {
                in.seek(picture_at);
                h.preview = std::string(in.bytes(n));
                in.marker();
                return HeaderStatus::ok;
            }
        }
        in.failed = false;
    }
    // Fallback: the first marker that ends beyond the usual end of a preview.
    in.failed = false;
    // Starts behind the magic, since a wrong size or pen count makes later positions unreliable.
    // Markers that end at or before the limit are passed over, as such bytes can occur by chance
    // within a picture.
    in.seek(9);
    while (scan_for_marker(in)) {
        if (in.pos() > preview_scan_limit) return fields_ok ? HeaderStatus::ok : HeaderStatus::truncated;
    }
    return HeaderStatus::marker_missing;
}

// ---- settings sections -----------------------------------------------------------

void write_freehand_section(ByteWriter& out, const FreehandSection& s, const FileFormat& f) {
    // The older layout has extra fields in front and the line styles at the end.
    // read_freehand_section has to test the same condition in both places.
    if (f.has_legacy_blocks()) {
        for (uint32_t c : s.colours) out.u32(c);
        out.u8(s.scale_field_shown);
    }
    out.u8(s.overhang_relative);
    out.u32(s.deflection_factor);
    out.u32(s.deflections_per_line);
    out.f64(s.overhang);
    out.u8(s.fast_display);
    if (f.has_legacy_blocks()) {
        for (const TLineTypeEntry& e : s.line_styles) {
            out.f64(e.total_length);
            out.f64(e.element_count);
            for (double l : e.lengths) out.f64(l);
        }
    }
}

bool read_freehand_section(ByteReader& in, FreehandSection& s, const FileFormat& f) {
    // Twelve colours of four bytes and one flag, 49 bytes, are stepped over; the members for them
    // keep the values they had.
    if (f.has_legacy_blocks()) in.skip(12 * 4 + 1);
    s.overhang_relative = in.u8();
    s.deflection_factor = in.u32();
    s.deflections_per_line = in.u32();
    s.overhang = in.f64();
    s.fast_display = in.u8();
    // Tells the caller whether line_styles came from the file or was left as it was.
    s.has_line_styles = f.has_legacy_blocks();
    if (s.has_line_styles) {
        for (TLineTypeEntry& e : s.line_styles) {
            e.total_length = in.f64();
            e.element_count = in.f64();
            for (double& l : e.lengths) l = in.f64();
        }
    }
    // Checked once at the end, so on false `s` may already hold part of the new values.
    return !in.failed;
}

void write_line_style_names(ByteWriter& out, const std::array<std::string, 20>& names) {
    // Empty names are written too, because a name belongs to its style by position.
    for (const std::string& n : names) out.short_string(n);
}

bool read_line_style_names(ByteReader& in, std::array<std::string, 20>& names) {
    for (std::string& n : names) n = in.short_string();
    return !in.failed;
}

void write_layer_table(ByteWriter& out, const LayerTableSection& s) {
    out.u8(s.display_mode);
    for (const LayerEntry& l : s.layers) {
        // An empty name is the end mark of the list, so an unnamed layer has to be left out or the
        // reader would stop there.
        if (l.name.empty()) continue;
        out.short_string(l.name);
        out.u8(l.visible);
        out.f64(l.scale);
        out.u8(l.sub_layer_display_mode);
        out.u8(l.active_sub_layer);
        for (const SubLayerEntry& sub : l.sub_layers) {
            if (sub.name.empty()) continue;
            out.short_string(sub.name);
            out.u8(sub.visible);
        }
        // A zero byte reads as a short string of length 0 and closes the sub-layers; the one after
        // the loop closes the layers in the same way.
        out.u8(0);
    }
    out.u8(0);
    out.u8(s.current_layer);
    out.u8(s.current_sub_layer);
}

bool read_layer_table(ByteReader& in, LayerTableSection& s) {
    s.display_mode = in.u8();
    s.layers.clear();
    for (;;) {
        std::string name = in.short_string();
        if (in.failed) return false;
        if (name.empty()) break;
        // The list ends with a mark and has no count, so the limit keeps damaged data from growing
        // it without end.
        if (s.layers.size() == size_t(layer_count)) return false;
        LayerEntry& l = s.layers.emplace_back();
        l.name = std::move(name);
        l.visible = in.u8();
        l.scale = in.f64();
        l.sub_layer_display_mode = in.u8();
        l.active_sub_layer = in.u8();
        for (;;) {
            std::string sub = in.short_string();
            if (in.failed) return false;
            if (sub.empty()) break;
            // Tested before adding, so a full list is still accepted when its end mark comes next.
            if (l.sub_layers.size() == size_t(sub_layer_count)) return false;
            l.sub_layers.push_back({std::move(sub), in.u8()});
        }
    }
    s.current_layer = in.u8();
    s.current_sub_layer = in.u8();
    return !in.failed;
}

void write_unit_section(ByteWriter& out, const UnitSection& s, const FileFormat& f) {
    if (f.format_word < 3)
        for (uint32_t c : s.colours) out.u32(c);
    out.u8(s.unit);
    out.f64(s.unit_factor);
    for (uint8_t b : s.tolerance_switches) out.u8(b);
    out.f64(s.drawing_scale);
    for (uint8_t b : s.reserved) out.u8(b);
    for (uint8_t b : s.switches) out.u8(b);
    if (!f.has_dimension_defaults()) return;
    out.u8(s.terminator_pen);
    out.f32(s.line_overshoot);
    out.f32(s.ext_line_length);
    out.f32(s.ext_line_overshoot);
    out.f32(s.terminator_size);
    out.f64(s.symbol_length);
    out.u8(s.line_pen);
    out.f32(s.text_height);
    out.short_string(s.font_name);
}

bool read_unit_section(ByteReader& in, UnitSection& s, const FileFormat& f) {
    // Older format words carry 18 colours here, 72 bytes, which are passed over without being
    // stored.
    if (f.format_word < 3) in.skip(18 * 4);
    s.unit = in.u8();
    s.unit_factor = in.f64();
    for (uint8_t& b : s.tolerance_switches) b = in.u8();
    s.drawing_scale = in.f64();
    for (uint8_t& b : s.reserved) b = in.u8();
    for (uint8_t& b : s.switches) b = in.u8();
    s.has_dimension_defaults = f.has_dimension_defaults();
    // When the format has no defaults, these members are not touched; has_dimension_defaults says
    // so.
    if (s.has_dimension_defaults) {
        s.terminator_pen = in.u8();
        s.line_overshoot = in.f32();
        s.ext_line_length = in.f32();
        s.ext_line_overshoot = in.f32();
        s.terminator_size = in.f32();
        s.symbol_length = in.f64();
        s.line_pen = in.u8();
        s.text_height = in.f32();
        s.font_name = in.short_string();
    }
    return !in.failed;
}

std::string unit_name_of(uint8_t code) {
    static const char* const names[] = {"mm", "cm", "m", "km", "in", "ft", "yd", "mls"};
    // Codes count from 1, so 3 gives "m"; 0 and anything above 8 give an empty name.
    return code >= 1 && code <= 8 ? names[code - 1] : "";
}

// ---- data records -------------------------------------------------------------------

std::string encode_named_view(const TNamedView& v) {
    ByteWriter out;
    // The order and widths of the fields below have to stay in step with decode_named_view, which
    // accepts only a block of exactly this size.
    out.bytes.reserve(named_view_block_size);
    out.i32(v.origin.x);
    out.i32(v.origin.y);
    out.f64(v.zoom);
    for (uint8_t b : v.switches) out.u8(b);
    // Layers and sub-layers are numbered from 1, so index 0 of these arrays is not stored.
    for (int l = 1; l <= layer_count; ++l) out.u8(v.layer_visible[size_t(l)]);
    for (int l = 1; l <= layer_count; ++l)
        for (int s = 1; s <= sub_layer_count; ++s) out.u8(v.sub_layer_visible[size_t(l)][size_t(s)]);
    out.u8(v.layer_display_mode);
    for (int l = 1; l <= layer_count; ++l) out.u8(v.sub_layer_display_modes[size_t(l)]);
    for (int l = 1; l <= layer_count; ++l) out.u8(v.layer_active_sub_layer[size_t(l)]);
    out.u8(v.current_sub_layer);
    out.u8(v.current_layer);
    // Two zero bytes close the block; the decoder counts them in the size but does not read them.
    out.u8(0);
    out.u8(0);
    return std::move(out.bytes);
}

bool decode_named_view(std::string_view block, TNamedView& v) {
    if (block.size() != named_view_block_size) return false;
    ByteReader in(block);
    // Filled apart from `v`, so that a refused block leaves the caller's view unchanged.
    TNamedView r;
    r.origin.x = in.i32();
    r.origin.y = in.i32();
    r.zoom = in.f64();
    // Infinity, NaN, zero and negative zooms are refused before the switches are read.
    if (!std::isfinite(r.zoom) || r.zoom <= 0) return false;
    for (uint8_t& b : r.switches) b = in.u8();
    for (int l = 1; l <= layer_count; ++l) r.layer_visible[size_t(l)] = in.u8();
    for (int l = 1; l <= layer_count; ++l)
        for (int s = 1; s <= sub_layer_count; ++s) r.sub_layer_visible[size_t(l)][size_t(s)] = in.u8();
    r.layer_display_mode = in.u8();
    for (int l = 1; l <= layer_count; ++l) r.sub_layer_display_modes[size_t(l)] = in.u8();
    for (int l = 1; l <= layer_count; ++l) r.layer_active_sub_layer[size_t(l)] = in.u8();
    r.current_sub_layer = in.u8();
    r.current_layer = in.u8();
    if (in.failed) return false;
    v = r;
    return true;
}

uint8_t texture_tag_for(std::string_view name) {
    if (name.size() >= 4) {
        // Compares the last four characters without regard to case: "wood.jpg" gives ".JPG". Names
        // shorter than that get the PNG tag.
        std::string ext(name.substr(name.size() - 4));
        for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (ext == ".JPG") return tag::texture_jpeg;
    }
    return tag::texture_png;
}

}  // namespace zk
