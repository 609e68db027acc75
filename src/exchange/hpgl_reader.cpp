/*
 * Turns a plot file's command stream into CAD entities in one forward pass. The run loop finds
 * pairs of letters, and each command then reads its own parameters from the shared read position,
 * so it has to leave that position behind them. Pen moves gather in a path that is handed over as
 * one polyline when the pen lifts or when something else is drawn or changed; the other drawing
 * commands hand over their entity at once. Pen position, pen number and dash class carry over from
 * command to command. The file functions check the size and load the bytes before the same pass
 * runs over them.
 */
#include "exchange/hpgl_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

#include "exchange/dxf_codes.h"
#include "platform/codepage.h"

namespace zk {

namespace {

// Positions stay in plotter units while reading and are scaled only when they go into an entity:
// 400 units become 10 mm.
constexpr double mm_per_unit = 0.025;
constexpr size_t max_file_bytes = size_t(1) << 30;

// Holds a view of the bytes and a reference to the caller's callbacks, so both must outlive the
// reader. The entity callback is called without a check and must be set; progress and left_out may
// be empty.
class HpglReader {
public:
    HpglReader(std::string_view bytes, const CadWalk& walk) : s_(bytes), walk_(walk) {}

    CadLoad run() {
        while (pos_ < s_.size()) {
            skip_separators();
            // A command needs two letters, so a single last byte cannot start one.
            if (pos_ + 1 >= s_.size()) break;
            if (!std::isalpha(static_cast<unsigned char>(s_[pos_])) ||
                !std::isalpha(static_cast<unsigned char>(s_[pos_ + 1]))) {
                ++pos_;  // escape sequences and stray bytes of PCL wrappers
                continue;
            }
            const std::string cmd{char(std::toupper(static_cast<unsigned char>(s_[pos_]))),
                                  char(std::toupper(static_cast<unsigned char>(s_[pos_ + 1])))};
            pos_ += 2;
            any_ = true;
            command(cmd);
            // The callback is asked once in 4096 commands; when it returns false the run ends
            // here, without handing over the path still being gathered.
            if (++commands_ % 4096 == 0 && walk_.progress && !walk_.progress(pos_, s_.size())) return CadLoad::stopped;
        }
        flush();
        if (!any_) return CadLoad::unreadable;
        if (walk_.progress) walk_.progress(s_.size(), s_.size());
        return cut_ ? CadLoad::incomplete : CadLoad::read;
    }

private:
    void skip_separators() {
        while (pos_ < s_.size() && (std::isspace(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == ';')) ++pos_;
    }
    // The numbers after a command, up to the next letter or ";". One beyond
    // what a double holds sets `unreadable_` for the command: what it would
    // draw is left out and told, never drawn from a value taken as 0.
    std::vector<double> numbers() {
        unreadable_ = false;
        std::vector<double> v;
        while (pos_ < s_.size()) {
            while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == ',' || s_[pos_] == '\t' || s_[pos_] == '\r' ||
                                        s_[pos_] == '\n'))
                ++pos_;
            if (pos_ >= s_.size()) break;
            const char c = s_[pos_];
            if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.')) break;
            size_t end = pos_ + 1;
            while (end < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[end])) || s_[end] == '.' ||
                                       s_[end] == 'e' || s_[end] == 'E'))
                ++end;
            const double x = std::strtod(std::string(s_.substr(pos_, end - pos_)).c_str(), nullptr);
            if (std::isfinite(x))
                v.push_back(x);
            else
                unreadable_ = true;
            pos_ = end;
        }
        return v;
    }

    // Takes pen and dash class as they are at this moment, which is why a path must be flushed
    // before either changes. Pen 0 gets colour 7.
    CadEntity make(CadEntityKind kind) const {
        CadEntity e;
        e.kind = kind;
        e.layer = "Stift " + std::to_string(pen_);
        e.colour = aci_colour(pen_ <= 0 ? 7 : pen_);
        e.dash_class = dash_;
        return e;
    }
    void flush() {
        if (path_.size() >= 2) {
            CadEntity e = make(CadEntityKind::polyline);
            e.vertices = std::move(path_);
            walk_.entity(e);
        }
        // The vertices may have been moved out above; clearing makes the path empty again in a
        // defined way, and also drops a lone point.
        path_.clear();
    }
    // Takes an absolute target or, after PR, an offset from the pen. A new path begins with the
    // position before the move: from 0,0 a pen-down move to 400,0 gives the vertices 0,0 and 10,0
    // in mm.
    void move_to(double x, double y) {
        if (relative_) {
            x += x_;
            y += y_;
        }
        x_ = x;
        y_ = y;
        if (down_) {
            if (path_.empty()) path_.push_back({x0_ * mm_per_unit, y0_ * mm_per_unit, 0});
            path_.push_back({x * mm_per_unit, y * mm_per_unit, 0});
        } else {
            flush();
        }
        x0_ = x_;
        y0_ = y_;
    }
    // Shared by PU, PD, PA and PR; the last two pass the present pen state and only switch the
    // coordinate mode. Without parameters only the pen state changes, so "PD;PA400,0" draws just
    // as "PD400,0" does.
    void points(bool down) {
        const std::vector<double> v = numbers();
        if (down != down_) flush();
        down_ = down;
        if (!down_) flush();
        if (unreadable_) {
            // Where the pen goes is not known: what was drawn before stays,
            // the line this command draws is left out, and drawing goes on
            // from where the pen stood.
            flush();
            if (down_) tell(CadLeftOut::unreadable);
            return;
        }
        for (size_t i = 0; i + 1 < v.size(); i += 2) move_to(v[i], v[i + 1]);
        // With "PD100,200,300" the line to 100,200 is kept and the 300 is left over.
        if (v.size() % 2 != 0) {
            // A coordinate without its partner: the point it names is not
            // known. At the file's end the file was cut inside the pair;
            // elsewhere the command is damaged. The line to it is told.
            const bool at_end = pos_ >= s_.size();
            cut_ = cut_ || at_end;
            flush();
            if (down_) tell(at_end ? CadLeftOut::cut_short : CadLeftOut::damaged);
        }
    }
    void tell(CadLeftOut why) const {
        if (walk_.left_out) walk_.left_out(why);
    }
    // Sweeps from the pen position around the centre. With the pen at 100,0, centre 0,0 and sweep
    // 90, the radius is 100, the arc runs from 0 to 90 degrees and the pen ends at 0,100.
    void arc(bool relative) {
        const std::vector<double> v = numbers();
        if (unreadable_) {
            if (down_) tell(CadLeftOut::unreadable);
            return;
        }
        if (v.size() < 3) return;
        const double cx = relative ? x_ + v[0] : v[0], cy = relative ? y_ + v[1] : v[1];
        const double r = std::hypot(x_ - cx, y_ - cy);
        const double a0 = std::atan2(y_ - cy, x_ - cx) * 180 / std::numbers::pi;
        // The pen stops where the sweep ends; a sweep of a turn or more draws the whole circle.
        const double a1 = a0 + std::fmod(v[2], 360.0);
        if (down_ && r > 0) {
            // Hands over the lines before the arc first, which keeps the drawing order and lets
            // the next line start a new path at the arc's end.
            flush();
            CadEntity e = make(CadEntityKind::arc);
            e.centre = {cx * mm_per_unit, cy * mm_per_unit};
            e.radius = r * mm_per_unit;
            const bool full = std::abs(v[2]) >= 360;
            // The entity runs from the smaller to the larger angle, so a sweep of -90 from 0 is
            // stored as -90 to 0. The pen still ends at a1, on the side the sweep went to.
            e.start_angle = full ? a0 : std::min(a0, a1);
            e.end_angle = full ? a0 + 360 : std::max(a0, a1);
            walk_.entity(e);
        }
        // Both position pairs are set, since the next path starts from x0_, y0_.
        x_ = x0_ = cx + r * std::cos(a1 * std::numbers::pi / 180);
        y_ = y0_ = cy + r * std::sin(a1 * std::numbers::pi / 180);
    }
    void command(const std::string& c) {
        if (c == "PU") return points(false);
        if (c == "PD") return points(true);
        if (c == "PA") {
            relative_ = false;
            return points(down_);
        }
        if (c == "PR") {
            relative_ = true;
            return points(down_);
        }
        if (c == "SP") {
            const std::vector<double> v = numbers();
            // The finished path belongs to the old pen, so it goes out before the number changes.
            flush();
            pen_ = v.empty() ? 0 : int(std::clamp(v[0], 0.0, 255.0));
            return;
        }
        if (c == "LT") {
            const std::vector<double> v = numbers();
            flush();
            // 0 and 1 dot patterns, 2..6 dashes, 4 and higher with dots in between
            dash_ = v.empty() ? 0 : (v[0] <= 1 ? 2 : (v[0] >= 4 ? 3 : 1));
            return;
        }
        if (c == "CI") {
            const std::vector<double> v = numbers();
            if (unreadable_) return tell(CadLeftOut::unreadable);
            // A circle is drawn whether the pen is up or down, and the pen stays at its centre.
            if (v.empty() || !(v[0] > 0)) return;
            flush();
            CadEntity e = make(CadEntityKind::circle);
            e.centre = {x_ * mm_per_unit, y_ * mm_per_unit};
            e.radius = v[0] * mm_per_unit;
            walk_.entity(e);
            return;
        }
        if (c == "AA") return arc(false);
        if (c == "AR") return arc(true);
        if (c == "SI") {
            const std::vector<double> v = numbers();
            // The second number is the height; 0.375 cm gives 3.75, the starting value. Labels
            // alone use it, so no flush is needed.
            if (v.size() >= 2 && v[1] > 0) text_height_ = v[1] * 10;  // cm
            return;
        }
        if (c == "DI") {
            const std::vector<double> v = numbers();
            // The two numbers are a direction, run and rise: 0,1 gives 90 degrees. Without them
            // the text is level again.
            text_angle_ = v.size() >= 2 ? std::atan2(v[1], v[0]) * 180 / std::numbers::pi : 0;
            return;
        }
        if (c == "LB") {
            // A label runs to the ETX byte, not to a semicolon, so letters and semicolons inside
            // it are text and must not reach the command loop. Without an ETX it takes the rest of
            // the bytes.
            const size_t end = s_.find('\x03', pos_);
            const std::string_view label = s_.substr(pos_, end == std::string_view::npos ? s_.size() - pos_ : end - pos_);
            pos_ = end == std::string_view::npos ? s_.size() : end + 1;
            flush();
            CadEntity e = make(CadEntityKind::text);
            e.text_lines = {cp1252_to_utf8(label)};
            e.height = text_height_;
            e.rotation = text_angle_;
            e.anchor = {x_ * mm_per_unit, y_ * mm_per_unit};
            e.font_name = "Arial";
            walk_.entity(e);
            return;
        }
        if (c == "IN") {
            flush();
            down_ = relative_ = false;
            x_ = y_ = x0_ = y0_ = 0;
        }
        numbers();  // every other command: its parameters are skipped
    }

    std::string_view s_;
    const CadWalk& walk_;
    size_t pos_ = 0;
    size_t commands_ = 0;
    bool any_ = false;
    bool down_ = false, relative_ = false;
    // x0_, y0_ hold the position before the move in progress and equal x_, y_ between commands.
    double x_ = 0, y_ = 0, x0_ = 0, y0_ = 0;
    int pen_ = 1;
    uint8_t dash_ = 0;
    double text_height_ = 3.75, text_angle_ = 0;
    std::vector<CadVertex> path_;
    bool unreadable_ = false;  // the last command's numbers held one that is none
    bool cut_ = false;         // the file ends inside a coordinate pair
};

}  // namespace

// Sets error only when no command was found; in the other cases it stays as the caller passed it.
CadLoad read_hpgl_bytes(std::string_view bytes, const CadWalk& walk, std::string& error) {
    const CadLoad r = HpglReader(bytes, walk).run();
    if (r == CadLoad::unreadable) error = "Die Datei enthält keine HPGL-Zeichnung.";
    return r;
}

bool load_hpgl_file(const std::string& path, std::string& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Die Datei kann nicht geöffnet werden.";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0);
    // A failed tellg gives -1, which has to be caught before the cast to an unsigned size.
    if (size < 0 || size_t(size) > max_file_bytes) {
        error = "Die Plotdatei ist zu groß.";
        return false;
    }
    bytes.assign(size_t(size), '\0');
    in.read(bytes.data(), size);
    // A read that delivers fewer bytes than measured sets the stream's fail state and ends here,
    // so a partly filled buffer is not reported as success.
    if (!in) {
        error = "Die Datei kann nicht geöffnet werden.";
        return false;
    }
    return true;
}

CadLoad read_hpgl_file(const std::string& path, const CadWalk& walk, std::string& error) {
    std::string bytes;
    if (!load_hpgl_file(path, bytes, error)) return CadLoad::unreadable;
    return read_hpgl_bytes(bytes, walk, error);
}

}  // namespace zk
