/*
 * Turns a text style's font file name into a typeface name, and the points, alignment codes and
 * mirror flags of a single-line text into a CadEntity's anchor, alignment and direction.
 */
#include "exchange/dxf_texts.h"

#include "exchange/dxf_block_transforms.h"

#include <cctype>

namespace zk {

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Folder and extension come off before the prefix tests, so "fonts/timesbd.ttf" gives "Times New
// Roman"; "txt.shx" ends as "Arial", since only a TTF keeps its own stem, in capitals.
std::string font_of(const std::string& file) {
    std::string stem = file;
    const size_t slash = stem.find_last_of("/\\");
    if (slash != std::string::npos) stem = stem.substr(slash + 1);
    const size_t dot = stem.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : upper(stem.substr(dot + 1));
    stem = upper(dot == std::string::npos ? stem : stem.substr(0, dot));
    if (stem.rfind("TIMES", 0) == 0) return "Times New Roman";
    if (stem.rfind("COUR", 0) == 0) return "Courier New";
    if (ext == "TTF" && !stem.empty() && stem.rfind("ARIAL", 0) != 0) return stem;
    return "Arial";
}

void single_line_placement(CadEntity& e, const DL_TextData& d, const TextLayoutCodes& codes) {
    const TPointD first{d.ipx, d.ipy};
    const TPointD second =
        std::isfinite(d.apx) && std::isfinite(d.apy) ? TPointD{d.apx, d.apy} : first;
    const int h = codes.horizontal;
    e.width_factor = std::isfinite(d.xScaleFactor) && d.xScaleFactor != 0 ? std::abs(d.xScaleFactor) : 1;
    const double span = std::hypot(second.x - first.x, second.y - first.y);
    // Coinciding points give no direction, so they take the other branch, which leaves e.span and
    // e.rotation as the caller set them.
    if ((h == 3 || h == 5) && span > 0 && std::isfinite(span)) {
        e.anchor = {(first.x + second.x) / 2, (first.y + second.y) / 2};
        e.rotation = std::atan2(second.y - first.y, second.x - first.x) * deg_per_rad;
        e.h_align = 1;
        e.v_align = 0;
        e.span = span;
    } else {
        e.anchor = h != 0 || d.vJustification != 0 ? second : first;
        // 1 centred, 2 right; 4 middle (and aligned or fit without a span) centred too
        e.h_align = h == 2 ? 2 : (h == 0 ? 0 : 1);
        e.v_align = uint8_t(std::clamp(d.vJustification, 0, 3));
        if (h == 4) e.v_align = 2;
    }
    // Rotation is held in degrees; a non-finite one counts as 0 here.
    const double r = std::isfinite(e.rotation) ? e.rotation / deg_per_rad : 0;
    // With r = 0, flags 2 gives the direction (-1, 0) and keeps the up vector (0, 1); flags 6
    // reverses both, a half turn.
    const double along = (codes.flags & 2) ? -1 : 1, across = (codes.flags & 4) ? -1 : 1;
    orient_text(e, {along * std::cos(r), along * std::sin(r)}, {-across * std::sin(r), across * std::cos(r)});
}


}  // namespace zk
