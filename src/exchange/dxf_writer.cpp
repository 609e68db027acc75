#include "exchange/dxf_writer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include <QFile>
#include <QFileInfo>

#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>

#include "exchange/dxf_codes.h"
#include "exchange/mba_text.h"
#include "files/document_files.h"
#include "files/drawing_writer.h"
#include "mainwindow/window_calls.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/message.h"

namespace zk {

namespace {

constexpr double deg = 180.0 / std::numbers::pi;
constexpr double dxf_real_limit = 1e12;

// The line weights DXF allows, hundredths of a millimetre.
constexpr std::array<int, 24> line_weights = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                              53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

int dxf_line_weight(double mm) {
    if (!(mm > 0)) return -3;  // the default
    // A width from a damaged drawing (far beyond the widest weight, or
    // infinite) is taken as the widest before it is rounded.
    const int w = int(std::lround(std::min(mm, 10.0) * 100));
    int best = line_weights[0];
    for (int v : line_weights)
        if (std::abs(v - w) < std::abs(best - w)) best = v;
    return best;
}

// Line styles as the four line types the import tells apart.
const char* line_type_of(int style) {
    style = std::abs(style);
    if (style > 100) style -= 100;
    if (style == 2 || style == 3) return "DASHED";
    if (style == 4 || style == 5) return "DOT";
    if (style >= 6 && style < 50) return "DASHDOT";
    return "CONTINUOUS";
}

// A name as DXF layer names may hold it (UTF-8): no < > / \ " : ; ? * | = `
// (each goes as "_", and `replaced` learns it); a control character goes as
// its "\U+00XX" escape, which DXF readers decode (the name holds no
// backslash of its own).
std::string allowed_layer_name(const std::string& name, bool& replaced) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < name.size();) {
        const size_t n = std::min(utf8_sequence_length(static_cast<unsigned char>(name[i])), name.size() - i);
        const char c = name[i];
        const auto b = static_cast<unsigned char>(c);
        if (n == 1 && b < 32) {
            out += "\\U+00";
            out += hex[b >> 4];
            out += hex[b & 0xF];
        } else if (n == 1 && std::string_view("<>/\\\":;?*|=`").find(c) != std::string_view::npos) {
            out += '_';
            replaced = true;
        } else {
            out.append(name, i, n);
        }
        i += n;
    }
    return out.empty() ? std::string("0") : out;
}

// The longest layer name, in bytes of the file, that DXF readers take.
constexpr size_t max_layer_name_bytes = 255;

// Where a name made by allowed_layer_name is cut to hold at most max_bytes
// in the file: between characters, and never inside the escape of a control
// character (the name's only backslashes), which readers would show as text.
size_t layer_name_cut(const std::string& allowed, size_t max_bytes) {
    size_t end = file_text_prefix(allowed, max_bytes, TextEscapes::doubled_backslashes);
    const size_t escape = end == 0 ? std::string::npos : allowed.rfind('\\', end - 1);
    if (escape != std::string::npos && escape + 7 > end) end = escape;
    return end;
}
// A TEXT holds one line of at most this many bytes; a longer one goes as
// MTEXT, whose text runs on in chunks of at most this size.
constexpr size_t max_text_value_bytes = 250;

// Where the chunk from `from` on must end to hold at most max_text_value_bytes:
// between two escapes, never inside one ("\U+XXXX", a surrogate pair of them,
// a backslash and the character it escapes, a caret and its space), since
// readers decode the escapes chunk by chunk.
size_t chunk_end(std::string_view text, size_t from) {
    const auto escape_at = [&](size_t i) {
        if (text.size() - i < 7 || text[i] != '\\' || text[i + 1] != 'U' || text[i + 2] != '+') return false;
        return std::all_of(text.begin() + long(i) + 3, text.begin() + long(i) + 7,
                           [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    };
    size_t i = from;
    while (i < text.size()) {
        size_t unit = 1;
        if (escape_at(i)) {
            unit = 7;
            const char lead = char(std::toupper(static_cast<unsigned char>(text[i + 3])));
            if (lead == 'D' && escape_at(i + 7)) unit = 14;  // a surrogate and its partner
        } else if (text[i] == '\\' && escape_at(i + 1)) {
            unit = 8;  // a backslash of the text, its double written as its escape
        } else if ((text[i] == '\\' || text[i] == '^') && i + 1 < text.size()) {
            unit = 2;  // a code of two: a doubled backslash, "\P", "\{", "\}", a caret's "^ "
        }
        if (i + unit - from > max_text_value_bytes) break;
        i += unit;
    }
    return i == from ? std::min(text.size(), from + max_text_value_bytes) : i;
}

// An MTEXT as libdxflib writes one, with its text cut into chunks that end
// between escapes.
void write_mtext(DL_WriterA& dw, const DL_MTextData& data, const DL_Attributes& attributes) {
    dw.entity("MTEXT");
    dw.dxfString(100, "AcDbEntity");
    dw.entityAttributes(attributes);
    dw.dxfString(100, "AcDbMText");
    dw.dxfReal(10, data.ipx);
    dw.dxfReal(20, data.ipy);
    dw.dxfReal(30, data.ipz);
    dw.dxfReal(40, data.height);
    dw.dxfReal(41, data.width);
    dw.dxfInt(71, data.attachmentPoint);
    dw.dxfInt(72, data.drawingDirection);
    const std::string_view text = data.text;
    size_t at = 0;
    for (size_t end = chunk_end(text, at); end < text.size(); end = chunk_end(text, at)) {
        dw.dxfString(3, std::string(text.substr(at, end - at)));
        at = end;
    }
    dw.dxfString(1, std::string(text.substr(at)));
    dw.dxfString(7, data.style);
    dw.dxfReal(50, data.angle / (2.0 * std::numbers::pi) * 360.0);
    dw.dxfInt(73, data.lineSpacingStyle);
    dw.dxfReal(44, data.lineSpacingFactor);
}

// The content of an MTEXT of these lines: its own backslashes and braces
// escaped, lines apart by "\P", a caret as "^ " (a caret before a letter
// would stand for a control character), and an empty group between two
// percent signs, so that a typed "%%c" is no diameter sign. A backslash
// before "U+" is doubled with the escape of a backslash, "\\U+005C": a
// reader that decodes the "\U+XXXX" escapes of every value before it reads
// the MTEXT codes would otherwise take the doubled backslash's second half
// and a typed "U+0041" for one escape.
std::string mtext_content(const std::vector<std::string>& lines) {
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) joined += "\\P";
        const std::string& line = lines[i];
        for (size_t k = 0; k < line.size(); ++k) {
            const char c = line[k];
            const bool escape_lead = k + 2 < line.size() && (line[k + 1] == 'U' || line[k + 1] == 'u') && line[k + 2] == '+';
            if (c == '\\' && escape_lead) joined += "\\\\U+005C";
            else if (c == '\\') joined += "\\\\";
            else if (c == '{') joined += "\\{";
            else if (c == '}') joined += "\\}";
            else if (c == '^') joined += "^ ";
            else if (c == '%' && k + 1 < line.size() && line[k + 1] == '%') joined += "%{}";
            else joined += c;
        }
    }
    // The escapes of the characters outside the code page come after the
    // text's own backslashes are doubled.
    return dxf_code_page_text(joined);
}

// Whether a line goes as a TEXT: it fits one, and holds nothing a TEXT
// reader takes for a code of its own ("%%" and the caret notation).
bool fits_text_entity(const std::string& line) {
    return dxf_single_line_text(line).size() <= max_text_value_bytes && line.find("%%") == std::string::npos &&
           line.find('^') == std::string::npos;
}

// The file as libdxflib writes it, but for its reals: libdxflib gives each
// sixteen decimals, most of them digits the double does not hold (twenty
// bytes for a coordinate of four decimals), and hands the file to the
// system after each one. Here a real is the shortest decimal that reads
// back as the same double, with one decimal at least, and the file goes out
// in blocks of a megabyte through the replacement of the target, which
// keeps the system's reason when a block is refused (a full disk).
class DxfFileWriter : public DL_WriterA {
public:
    DxfFileWriter(ReplacingFile& file, DL_Codes::version version) : DL_WriterA("", version), file_(file) {}

    void dxfReal(int gc, double value) const override {
        // The longest shortest decimal without an exponent (the smallest
        // doubles) holds some 330 digits.
        char text[400];
        const std::to_chars_result r = std::to_chars(text, text + sizeof text - 3, value, std::chars_format::fixed);
        char* end = r.ec == std::errc() ? r.ptr : std::to_chars(text, text + sizeof text - 3, value).ptr;
        if (std::find(text, end, '.') == end && std::find(text, end, 'e') == end && std::isfinite(value)) {
            *end++ = '.';
            *end++ = '0';
        }
        *end = 0;
        dxfString(gc, text);
    }
    void dxfInt(int gc, int value) const override {
        code(gc);
        block_ += std::to_string(value);
        block_ += '\n';
        spill();
    }
    void dxfHex(int gc, int value) const override {
        char text[12];
        std::snprintf(text, sizeof text, "%0X", unsigned(value));
        dxfString(gc, text);
    }
    void dxfString(int gc, const char* value) const override { dxfString(gc, std::string(value ? value : "")); }
    void dxfString(int gc, const std::string& value) const override {
        code(gc);
        block_ += value;
        block_ += '\n';
        spill();
    }

    // The last block to the file; false when any block was refused.
    bool finish() const {
        if (!failed_ && !block_.empty() && !file_.write(block_)) failed_ = true;
        block_.clear();
        return !failed_;
    }

private:
    // The group code right-aligned in three places, as libdxflib writes it.
    void code(int gc) const {
        block_ += gc < 10 ? "  " : gc < 100 ? " " : "";
        block_ += std::to_string(gc);
        block_ += '\n';
    }
    void spill() const {
        if (block_.size() >= block_bytes) finish();
    }
    static constexpr size_t block_bytes = size_t(1) << 20;
    ReplacingFile& file_;
    mutable std::string block_;
    mutable bool failed_ = false;
};

// The OBJECTS section as libdxflib writes it, taken down pair by pair and
// then written with the owner handle (330) each object needs: libdxflib
// leaves it out, and strict readers then repair every dictionary, layout and
// style of the section. The owner of an object is the dictionary that lists
// it; the root dictionary has none (0).
class ObjectsSection : public DL_WriterA {
public:
    // Handles continue from those the file has used.
    explicit ObjectsSection(const DL_WriterA& file) : DL_WriterA("", DL_Codes::AC1015) {
        m_handle = file.getNextHandle();
    }

    void dxfReal(int gc, double value) const override { pairs_.push_back({gc, Kind::real, value, 0, {}}); }
    void dxfInt(int gc, int value) const override { pairs_.push_back({gc, Kind::integer, 0, value, {}}); }
    void dxfHex(int gc, int value) const override { pairs_.push_back({gc, Kind::hex, 0, value, {}}); }
    void dxfString(int gc, const char* value) const override { dxfString(gc, std::string(value ? value : "")); }
    void dxfString(int gc, const std::string& value) const override {
        pairs_.push_back({gc, Kind::text, 0, 0, value});
    }

    void write_to(const DL_WriterA& out) const {
        // Who lists whom: the handles after 350 in a dictionary.
        std::map<int, int> owner;
        int current = -1;
        bool dictionary = false, first = true;
        for (size_t i = 0; i < pairs_.size(); ++i) {
            const Pair& p = pairs_[i];
            if (p.code == 0) {
                dictionary = p.text == "DICTIONARY" || p.text == "ACDBDICTIONARYWDFLT";
                current = -1;
            } else if (p.code == 5 && p.kind == Kind::hex) {
                current = p.number;
                if (first) owner[current] = 0;  // the root
                first = false;
            } else if (p.code == 350 && dictionary && current >= 0 && p.kind == Kind::hex) {
                owner.emplace(p.number, current);
            }
        }
        bool after_type = false;
        for (const Pair& p : pairs_) {
            switch (p.kind) {
                case Kind::real: out.dxfReal(p.code, p.real); break;
                case Kind::integer: out.dxfInt(p.code, p.number); break;
                case Kind::hex: out.dxfHex(p.code, p.number); break;
                case Kind::text: out.dxfString(p.code, p.text); break;
            }
            if (after_type && p.code == 5 && p.kind == Kind::hex) {
                const auto it = owner.find(p.number);
                if (it != owner.end()) out.dxfHex(330, it->second);
            }
            after_type = p.code == 0;
        }
    }

private:
    enum class Kind : uint8_t { real, integer, hex, text };
    struct Pair {
        int code;
        Kind kind;
        double real;
        int number;
        std::string text;
    };
    mutable std::vector<Pair> pairs_;
};

struct MbaLayer {
    std::string name;
    std::vector<std::string> sub_layers;
};

class MbaToDxf {
public:
    MbaToDxf(std::string_view mba, bool utf8, DL_Dxf& dxf, DL_WriterA& dw) : in_(mba, utf8), dxf_(dxf), dw_(dw) {}

    int16_t run() {
        try {
            if (in_.raw() != "MB") return dxf_error_no_mba;
            in_.raw();  // version
            header();
            tables();
            blocks();
            dw_.sectionEntities();
            records();
            dw_.sectionEnd();
            ObjectsSection objects(dw_);
            dxf_.writeObjects(objects);
            dxf_.writeObjectsEnd(objects);
            objects.write_to(dw_);
            dw_.dxfEOF();
        } catch (const MbaDefect&) {
            return dxf_error_damaged;
        }
        return dxf_ok;
    }

private:
    void header() {
        if (in_.raw() != "Blattformat") throw MbaDefect("Blattformat");
        sheet_width_ = real();
        sheet_height_ = real();
        if (in_.raw() != "Stifte") throw MbaDefect("Stifte");
        const int32_t n = in_.integer();
        if (n < 0 || n > 255) throw MbaDefect("Stifte");
        pen_widths_.assign(size_t(n) + 1, 0);
        for (int32_t i = 1; i <= n; ++i) pen_widths_[size_t(i)] = real();
        if (in_.raw() != "Planteile") throw MbaDefect("Planteile");
        in_.integer();  // layer display mode
        for (int l = 0; l < 64; ++l) {
            MbaLayer layer;
            layer.name = in_.text();
            if (layer.name.empty()) break;
            in_.boolean();
            real();
            in_.integer();
            in_.integer();
            for (int s = 0; s < 64; ++s) {
                std::string sub = in_.text();
                if (sub.empty()) break;
                in_.boolean();
                layer.sub_layers.push_back(std::move(sub));
            }
            layers_.push_back(std::move(layer));
        }
        std::string line;
        while (in_.next(line) && line != "***Daten***") {
        }
        // The names the layers get in the file, one per (layer, sub-layer).
        for (const MbaLayer& l : layers_) {
            names_.emplace_back();
            for (const std::string& s : l.sub_layers) names_.back().push_back(layer_name(l.name + " - " + s));
            if (l.sub_layers.empty()) names_.back().push_back(layer_name(l.name));
        }
    }

    void tables() {
        dxf_.writeHeader(dw_);
        dw_.sectionEnd();
        dw_.sectionTables();
        dxf_.writeVPort(dw_);

        dw_.tableLinetypes(6);
        dxf_.writeLinetype(dw_, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
        dxf_.writeLinetype(dw_, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
        dxf_.writeLinetype(dw_, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
        double dashed[2] = {2.5, -1.25};
        dxf_.writeLinetype(dw_, DL_LinetypeData("DASHED", "Dashed __ __ __", 0, 2, 3.75, dashed));
        double dot[2] = {0.0, -1.25};
        dxf_.writeLinetype(dw_, DL_LinetypeData("DOT", "Dot . . . .", 0, 2, 1.25, dot));
        double dashdot[4] = {2.5, -1.25, 0.0, -1.25};
        dxf_.writeLinetype(dw_, DL_LinetypeData("DASHDOT", "Dash dot __ . __ .", 0, 4, 5.0, dashdot));
        dw_.tableEnd();

        const bool zero_named = std::find(all_names_.begin(), all_names_.end(), "0") != all_names_.end();
        dw_.tableLayers(int(all_names_.size()) + (zero_named ? 0 : 1));
        if (!zero_named)
            dxf_.writeLayer(dw_, DL_LayerData("0", 0), DL_Attributes("", DL_Codes::black, 100, "CONTINUOUS", 1.0));
        for (const std::string& n : all_names_)
            dxf_.writeLayer(dw_, DL_LayerData(n, 0), DL_Attributes("", DL_Codes::black, 100, "CONTINUOUS", 1.0));
        dw_.tableEnd();

        dw_.tableStyle(1);
        DL_StyleData style("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "arial.ttf", "");
        style.bold = false;
        style.italic = false;
        dxf_.writeStyle(dw_, style);
        dw_.tableEnd();
        dxf_.writeView(dw_);
        dxf_.writeUcs(dw_);
        dw_.tableAppid(1);
        dxf_.writeAppid(dw_, "ACAD");
        dw_.tableEnd();
        dxf_.writeDimStyle(dw_, 1, 1, 1, 1, 1);
        dxf_.writeBlockRecord(dw_);
        dw_.tableEnd();
        dw_.sectionEnd();
    }

    void blocks() {
        dw_.sectionBlocks();
        dxf_.writeBlock(dw_, DL_BlockData("*Model_Space", 0, 0.0, 0.0, 0.0));
        dxf_.writeEndBlock(dw_, "*Model_Space");
        dxf_.writeBlock(dw_, DL_BlockData("*Paper_Space", 0, 0.0, 0.0, 0.0));
        dxf_.writeEndBlock(dw_, "*Paper_Space");
        dxf_.writeBlock(dw_, DL_BlockData("*Paper_Space0", 0, 0.0, 0.0, 0.0));
        dxf_.writeEndBlock(dw_, "*Paper_Space0");
        dw_.sectionEnd();
    }

    DL_Attributes attributes() const {
        std::string layer = "0";
        if (layer_ >= 1 && size_t(layer_) <= names_.size()) {
            const std::vector<std::string>& subs = names_[size_t(layer_ - 1)];
            const size_t s = size_t(std::max(sub_layer_, 1) - 1);
            layer = subs.empty() ? std::string("0") : subs[std::min(s, subs.size() - 1)];
        }
        const int aci = nearest_aci(colour_);
        const bool exact = aci_colour(aci) == colour_;
        const double width = pen_ >= 1 && size_t(pen_) < pen_widths_.size() ? pen_widths_[size_t(pen_)] : 0;
        const int c24 = exact ? -1 : int(((colour_ & 0xFF) << 16) | (colour_ & 0xFF00) | ((colour_ >> 16) & 0xFF));
        return DL_Attributes(layer, aci, c24, dxf_line_weight(width), line_type_of(style_));
    }

    // A number of the text as libdxflib can write it: the library formats
    // reals with sixteen decimals into a fixed buffer, which a value such as
    // 1e300 overruns; none that large belongs to a drawing.
    double real() { return std::clamp(in_.number(), -dxf_real_limit, dxf_real_limit); }

    // MBA coordinates run down from the sheet's top edge; DXF's up from its bottom edge.
    double y(double v) const { return sheet_height_ - v; }
    // The same for a coordinate of the records, four decimals as the
    // writer gives them: the plain difference may lie a last digit beside
    // the four decimals it stands for, whose shortest decimal is short.
    double file_y(double v) const {
        const double d = sheet_height_ - v, r = round_four_decimals(d);
        return std::abs(r - d) <= 1e-12 * (1 + std::abs(d)) ? r : d;
    }

    void records() {
        std::string letter;
        while (in_.next(letter)) {
            if (letter.empty()) continue;
            switch (letter[0]) {
                case 'Z': return;
                case 'C': colour_ = TColor(in_.integer()); break;
                case 'P': pen_ = in_.integer(); break;
                case 'S': style_ = in_.integer(); break;
                case 'E': sub_layer_ = in_.integer(); break;
                case 'H': layer_ = in_.integer(); break;
                case 'L': line(); break;
                case 'F': polyline(); break;
                case 'B': circle(); break;
                case 'D': text_block(); break;
                case 'T': single_text(); break;
                default: throw MbaDefect("record");
            }
        }
    }

    void line() {
        const double x1 = real(), y1 = real(), x2 = real(), y2 = real();
        dxf_.writeLine(dw_, DL_LineData(x1, file_y(y1), 0, x2, file_y(y2), 0), attributes());
    }

    void polyline() {
        const int32_t n = in_.integer();
        if (n < 0 || n > (1 << 24)) throw MbaDefect("F");
        std::vector<TPointD> p(static_cast<size_t>(n));
        for (TPointD& q : p) {
            q.x = real();
            q.y = file_y(real());
        }
        // An outline whose last point returns to the first is closed.
        bool closed = false;
        if (p.size() > 2 && p.front().x == p.back().x && p.front().y == p.back().y) {
            p.pop_back();
            closed = true;
        }
        if (p.size() < 2) return;
        dxf_.writePolyline(dw_, DL_PolylineData(int(p.size()), 0, 0, closed ? 1 : 0), attributes());
        for (const TPointD& q : p) dxf_.writeVertex(dw_, DL_VertexData(q.x, q.y, 0, 0));
        dxf_.writePolylineEnd(dw_);
    }

    void circle() {
        const double cx = real(), cy = real(), rx = real();
        real();  // radius y, start, end, rotation: a full circle
        real();
        real();
        real();
        dxf_.writeCircle(dw_, DL_CircleData(cx, file_y(cy), 0, rx), attributes());
    }

    void write_text(const std::vector<std::string>& lines, double x, double yy, double h, double angle, double width) {
        if (lines.empty() || !(h > 0)) return;
        const double a = angle / deg;
        if (lines.size() == 1 && fits_text_entity(lines[0])) {
            // the base line lies 1.38 heights below the top of the text box
            const double bx = x + 1.38 * h * std::sin(a), by = yy + 1.38 * h * std::cos(a);
            dxf_.writeText(dw_,
                           DL_TextData(bx, y(by), 0, bx, y(by), 0, h, 1.0, 0, 0, 0, dxf_single_line_text(lines[0]), "Standard", a),
                           attributes());
            return;
        }
        write_mtext(dw_,
                    DL_MTextData(x, y(yy), 0, std::cos(a), std::sin(a), 0, h, reach(lines, h, width), 1, 1, 1, 1.0,
                                 mtext_content(lines), "Standard", a),
                    attributes());
    }

    // The lines are the program's own, each ended by hand: an MTEXT's
    // reference width reaches past the longest of them (a glyph's em is
    // 1.38 heights, and none is wider than 1.4 em, "@", "W" and "%" among the
    // widest; a line has no more characters than bytes), so that a reader
    // that wraps at the width sets the same lines, however long one is.
    static double reach(const std::vector<std::string>& lines, double h, double width) {
        size_t longest = 0;
        for (const std::string& line : lines) longest = std::max(longest, line.size());
        return std::max(width, 2.0 * h * double(longest));
    }

    void text_block() {
        const double x1 = real(), y1 = real(), h = real(), width = real(),
                     angle = real();
        in_.text();     // font
        in_.integer();  // alignment
        const int32_t n = in_.integer();
        if (n < 0 || n > 255) throw MbaDefect("D");
        std::vector<std::string> lines;
        for (int32_t i = 0; i < n; ++i) {
            // A line break in a line came as its escape: it is the text's own.
            std::string line = in_.text();
            in_.text();  // style string
            lines.push_back(line == "G " ? std::string("G") : line);
        }
        // The writer moved the anchor by the angle; this is the text's own corner.
        const double a = angle / deg;
        const double x = x1 - h * std::sin(a);
        const double yy = y1 + (std::sin(a / 2) + 1) * h * std::sin(a / 2);
        write_text(lines, x, yy, h, angle, width);
    }

    void single_text() {
        const double x = real(), yy = real(), h = real();
        real();  // second size
        const double angle = real();
        for (int k = 0; k < 6; ++k) in_.boolean();
        const std::string text = in_.text();
        in_.text();  // font
        if (!fits_text_entity(text)) {
            // As an MTEXT standing on the text's base line (its lower left corner there).
            const double a = angle / deg;
            write_mtext(dw_,
                        DL_MTextData(x, y(yy), 0, std::cos(a), std::sin(a), 0, h, reach({text}, h, 0), 7, 1, 1, 1.0,
                                     mtext_content({text}), "Standard", a),
                        attributes());
            return;
        }
        dxf_.writeText(dw_,
                       DL_TextData(x, y(yy), 0, x, y(yy), 0, h, 1.0, 0, 0, 0, dxf_single_line_text(text), "Standard",
                                   angle / deg),
                       attributes());
    }

    // The DXF layer of a name: layers of the same name share it; names
    // that DXF would take for one (forbidden characters made "_", letters
    // of another case) are told apart by a number.
    std::string layer_name(const std::string& source) {
        bool replaced = false;
        const std::string whole = allowed_layer_name(source, replaced);
        std::string allowed = whole;
        for (int k = 1;; ++k) {
            const std::string number = k == 1 ? std::string() : " (" + std::to_string(k) + ")";
            // A name longer than readers take is cut between characters
            // (and the cut told), room left for the number.
            const bool cut = dxf_code_page_text(whole + number).size() > max_layer_name_bytes;
            allowed = cut ? whole.substr(0, layer_name_cut(whole, max_layer_name_bytes - number.size())) : whole;
            const std::string candidate = allowed + number;
            const auto [it, added] = layer_sources_.try_emplace(dxf_layer_key(candidate), source);
            if (!added && it->second != source) continue;
            // Characters outside the code page as the escapes readers of the format decode.
            const std::string written = dxf_code_page_text(candidate);
            if (added) all_names_.push_back(written);
            if (added && cut) cut_names.push_back(source);
            if (added && replaced) replaced_names.push_back(source);
            if (added && k > 1) numbered_names.emplace_back(source, candidate);
            return written;
        }
    }

public:
    // The layer names cut to what DXF readers take, and those whose
    // forbidden characters went as "_", as the drawing has them.
    std::vector<std::string> cut_names, replaced_names;
    // Those given a number, with the name they have in the file.
    std::vector<std::pair<std::string, std::string>> numbered_names;

private:
    MbaLines in_;
    DL_Dxf& dxf_;
    DL_WriterA& dw_;
    std::map<std::string, std::string> layer_sources_;  // by dxf_layer_key of the name written: its source name
    double sheet_width_ = 0, sheet_height_ = 0;
    std::vector<double> pen_widths_;
    std::vector<MbaLayer> layers_;
    std::vector<std::vector<std::string>> names_;
    std::vector<std::string> all_names_;
    TColor colour_ = 0;
    int pen_ = 0, style_ = 1, layer_ = 1, sub_layer_ = 1;
};

}  // namespace

int16_t AscToDxf(std::string_view mba, const std::string& target, bool utf8, DxfExportNotes* notes) {
    // Written beside the target and renamed over it once complete.
    ReplacingFile file(target);
    const auto failed = [&] {
        if (notes) notes->write_error = file.error();
        return dxf_error_write;
    };
    if (!file.is_open()) return failed();
    int16_t code = dxf_ok;
    {
        DL_Dxf dxf;
        auto dw = std::make_unique<DxfFileWriter>(file, DL_Codes::AC1015);
        MbaToDxf converter(mba, utf8, dxf, *dw);
        code = converter.run();
        if (notes) {
            notes->cut_names = std::move(converter.cut_names);
            notes->replaced_names = std::move(converter.replaced_names);
            notes->numbered_names = std::move(converter.numbered_names);
        }
        if (code == dxf_ok && !dw->finish()) code = dxf_error_write;
    }
    if (code == dxf_error_write) return failed();
    if (code != dxf_ok) return code;
    // A block the file system refused (a full disk) leaves the file there as it was.
    if (!file.commit()) return failed();
    return dxf_ok;
}

namespace {

// A name as a message shows it: its first 60 bytes, up to the next whole character.
std::string shown_name(const std::string& n) {
    size_t shown = std::min<size_t>(n.size(), 60);
    while (shown < n.size() && (static_cast<unsigned char>(n[shown]) & 0xC0) == 0x80) ++shown;
    return n.substr(0, shown) + (shown < n.size() ? "..." : "");
}

// The sentence, then each name on a line of its own, in quotes.
std::string names_text(std::string text, const std::vector<std::string>& names) {
    for (const std::string& n : names) text += "\r\"" + shown_name(n) + "\"";
    return text;
}

}  // namespace

std::string dxf_cut_names_text(const std::vector<std::string>& names) {
    return names_text("Beim DXF-Export gekürzt, da DXF-Ebenennamen höchstens 255 Byte fassen:", names);
}

std::string dxf_replaced_names_text(const std::vector<std::string>& names) {
    return names_text("Beim DXF-Export geändert, da DXF-Ebenennamen die Zeichen < > / \\ \" : ; ? * | = ` nicht "
                      "enthalten dürfen (an ihrer Stelle steht \"_\"):",
                      names);
}

std::string dxf_numbered_names_text(const std::vector<std::pair<std::string, std::string>>& names) {
    std::string text = "Beim DXF-Export umbenannt, da eine andere Ebene in der DXF-Datei schon so heißt "
                       "(DXF unterscheidet Groß- und Kleinbuchstaben nicht):";
    for (const auto& [drawing, file] : names) {
        // The number stays in view however long the name before it.
        const size_t number = file.rfind(" (");
        const std::string shown = number == std::string::npos ? shown_name(file)
                                                              : shown_name(file.substr(0, number)) + file.substr(number);
        text += "\r\"" + shown_name(drawing) + "\" als \"" + shown + "\"";
    }
    return text;
}

bool convert_mba_to_dxf(std::string_view mba, const std::string& target, bool utf8) {
    int16_t code = dxf_error_write;
    DxfExportNotes notes;
    try {
        code = AscToDxf(mba, target, utf8, &notes);
    } catch (const std::exception&) {
        code = dxf_error_write;  // a failure inside the converter is a failure, never a silent success
    }
    if (code == dxf_ok) {
        // One message for every name the file holds otherwise than the drawing.
        std::vector<std::string> told;
        if (!notes.cut_names.empty()) told.push_back(dxf_cut_names_text(notes.cut_names));
        if (!notes.replaced_names.empty()) told.push_back(dxf_replaced_names_text(notes.replaced_names));
        if (!notes.numbered_names.empty()) told.push_back(dxf_numbered_names_text(notes.numbered_names));
        std::string text;
        for (const std::string& t : told) text += (text.empty() ? "" : "\r") + t;
        if (!text.empty()) show_message(text, MessageKind::Warning);
        return true;
    }
    std::string text = "DXF-Export-Error " + std::to_string(code);
    // What the code cannot tell: why the target could not be written.
    if (code == dxf_error_write) {
        if (QFileInfo(to_qstring(target)).isDir())
            text += "\r" + folder_at_target_text(target);
        else
            text = with_write_cause(text, target, notes.write_error);
    }
    show_message(text, MessageKind::Warning);
    return false;
}

bool export_dxf_file(const std::string& target, MbaExportScope scope) {
    int failed = 0;
    // In memory only: the text keeps the characters Windows-1252 lacks, which
    // the DXF file then carries as escapes.
    const std::string mba = encode_mba(scope, failed, true);
    show_main_status_text(std::string("Konverter aktiv, bitte warten."));
    const bool ok = convert_mba_to_dxf(mba, target, true);
    show_main_status_text(std::string());
    return ok;
}

std::string dxf_export_file_name(const std::string& chosen) {
    return with_added_suffix(chosen, "DXF");
}

}  // namespace zk
