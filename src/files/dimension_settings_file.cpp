/*
 * Turns the values of the dimension dialog into lines of text and back, and moves that text to and
 * from disk. The lines carry no names, so a value is known by its position alone: the formatter
 * and the parser have to walk the members in the same order, and a change to one needs the same
 * change in the other. Reading goes from the file's bytes through the line splitter to the parser,
 * which fills a local copy and hands it over once the last line has passed.
 */
#include "files/dimension_settings_file.h"

#include <cmath>
#include <vector>

#include <QFile>

#include "annotation/dimension_numbers.h"
#include "model/settings/list_helpers.h"
#include "platform/codepage.h"
#include "platform/folders.h"

namespace zk {

namespace {

constexpr int32_t largest_colour = 0xFFFFFF;

// Whatever the locale, the file is written with "." so that a machine of the
// other locale reads it too.
std::string number_text(double v) {
    std::string s = float_to_text(v);
    for (char& c : s)
        if (c == ',') c = '.';
    return s;
}

// The views point into `text`, which must outlive them. Splitting stops at 42 lines, so further
// text is ignored, and a last line without a line end still counts.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty() && lines.size() < size_t(dimension_settings_file_lines)) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

std::string format_dimension_settings_file(const DimensionDialogValues& v) {
    std::string out;
    const auto line = [&out](const std::string& s) {
        out += s;
        out += "\r\n";
    };
    for (bool b : v.option_buttons) line(bool_to_text(b));
    for (bool b : v.check_boxes) line(bool_to_text(b));
    for (double d : v.numbers) line(number_text(d));
    line(to_file_text(v.upper_tolerance));
    line(to_file_text(v.lower_tolerance));
    line(std::to_string(v.colour));
    line(std::to_string(v.edit_colour));
    for (int32_t i : v.list_indices) line(std::to_string(i));
    line(bool_to_text(v.check_box_13));
    return out;
}

bool parse_dimension_settings_file(std::string_view text, int font_count, DimensionDialogValues& out) {
    const std::vector<std::string_view> lines = split_lines(text);
    // Guards the unchecked lines[n++] below, which take exactly 13 + 12 + 8 + 2 + 2 + 4 + 1 = 42
    // lines.
    if (lines.size() < size_t(dimension_settings_file_lines)) return false;
    DimensionDialogValues v;
    try {
        size_t n = 0;
        for (bool& b : v.option_buttons) b = text_to_bool(lines[n++]);
        for (bool& b : v.check_boxes) b = text_to_bool(lines[n++]);
        for (double& d : v.numbers) {
            d = parse_float_either_separator(lines[n++]);
            if (!std::isfinite(d)) return false;
        }
        v.upper_tolerance = from_file_text(lines[n++]);
        v.lower_tolerance = from_file_text(lines[n++]);
        for (int32_t* colour : {&v.colour, &v.edit_colour}) {
            *colour = convert_text_to_int(lines[n++]);
            if (*colour < 0 || *colour > largest_colour) return false;
        }
        for (size_t i = 0; i < v.list_indices.size(); ++i) {
            const int32_t index = convert_text_to_int(lines[n++]);
            // The font is kept as its place in the list of the machine that
            // wrote the file: a place this list does not have chooses no font.
            if (i == 1) {
                // With a font_count of 10, place 9 is kept and place 10 becomes -1.
                v.list_indices[i] = index >= 0 && index < font_count ? index : -1;
                continue;
            }
            // Unlike the font, a pen item out of range fails the whole file: 24 is accepted, 25 is
            // not.
            if (index < -1 || index >= dimension_pen_list_items) return false;
            v.list_indices[i] = index;
        }
        v.check_box_13 = text_to_bool(lines[n++]);
    } catch (const ConversionError&) {
        return false;
    }
    out = std::move(v);
    return true;
}

bool write_dimension_settings_file(const std::string& path, const DimensionDialogValues& values, int* error) {
    return write_file_atomically(path, format_dimension_settings_file(values), error);
}

DimensionFileRead read_dimension_settings_file(const std::string& path, int font_count, DimensionDialogValues& out) {
    QFile file(to_qstring(path));
    // Asked before opening, so that an absent file is told from one that exists but cannot be
    // opened.
    if (!file.exists()) return DimensionFileRead::missing;
    if (!file.open(QIODevice::ReadOnly)) return DimensionFileRead::defective;
    // A settings file is a few hundred bytes; anything far larger is no such file.
    const QByteArray bytes = file.read(64 * 1024);
    // A failed read still returns a byte array, so the error has to be asked for separately.
    if (file.error() != QFileDevice::NoError) return DimensionFileRead::defective;
    if (!parse_dimension_settings_file(std::string_view(bytes.constData(), size_t(bytes.size())), font_count, out))
        return DimensionFileRead::defective;
    return DimensionFileRead::read;
}

}  // namespace zk
