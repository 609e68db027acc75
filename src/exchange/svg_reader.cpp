/*
 * Turns SVG markup into CAD entities in millimetres with y up and hands them one at a time to the
 * caller's walk. The run loop reads the XML as a stream and keeps a stack of frames, so that
 * matrix, style and layer pass from an element to its children. Shapes become painter paths, which
 * are mapped and flattened into polylines or hatches; unfilled circles and ellipses under an even
 * scale, and texts, become entities of their own. Numbers that cannot be read drop their element
 * with a notice instead of becoming 0. Entities go out while reading, so a load that stops or
 * fails later has already delivered some.
 */
#include "exchange/svg_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <QColor>
#include <QFile>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTransform>
#include <QXmlStreamReader>

#include "platform/codepage.h"

namespace zk {

namespace {

// What a child element inherits from its parent. With these defaults a shape that names neither
// stroke nor fill still comes out as an outline. Widths and font sizes are in user units until
// make and the text branch scale them.
struct Style {
    TColor colour = 0;
    bool stroke = true;
    double width = 1;
    // 0 is a solid line, 1 long dashes, 2 dots and 3 a mix of both, as styled works them out.
    uint8_t dash = 0;
    bool fill = false;
    double font_size = 16;
    std::string font = "Arial";
};

// The state in force inside one open element; m maps its user units to the drawing's millimetres.
struct Frame {
    QTransform m;
    Style style;
    std::string layer;
};

// A number of a list as SVG writes it, by a parse that knows no locale;
// beyond what a double holds it is infinite (and 0 when too small), never
// a value read as 0 for being large. NaN for what is no number.
double number_value(QStringView t) {
    const QByteArray latin = t.toLatin1();
    const char* from = latin.constData();
    const char* const end = from + latin.size();
    // The sign is taken off first because from_chars accepts no leading plus, and so that an
    // infinite result still gets its sign at the return.
    const bool negative = from != end && *from == '-';
    if (from != end && (*from == '+' || *from == '-')) ++from;
    double v = 0;
    const auto [stop, error] = std::from_chars(from, end, v);
    if (error == std::errc::result_out_of_range) {
        // from_chars reports too large and too small with the same error and leaves v alone, so
        // the exponent's sign decides: 1e999 gives infinity, 1e-999 gives 0.
        const char* e = std::find_if(from, end, [](char c) { return c == 'e' || c == 'E'; });
        v = e != end && e + 1 != end && e[1] != '-' ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc{} || stop != end || from == end) {
        v = std::numeric_limits<double>::quiet_NaN();
    }
    return negative ? -v : v;
}

// The same, NaN for a number that is not finite.
double token_value(QStringView t) {
    const double v = number_value(t);
    return std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
}

// A lenient reading for style values and the sheet size: text after the number and its unit is
// ignored, and text without a number gives the fallback. Results are in user units of 1/96 inch,
// so "10mm" gives about 37.8; a unit without a factor below leaves the number as it stands.
double length(const QString& s, double fallback) {
    static const QRegularExpression number(R"(^\s*([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\s*([a-z%]*))");
    const QRegularExpressionMatch m = number.match(s);
    if (!m.hasMatch()) return fallback;
    double v = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    if (unit == "mm") v *= 96 / 25.4;
    else if (unit == "cm") v *= 96 / 2.54;
    else if (unit == "in") v *= 96;
    else if (unit == "pt") v *= 96 / 72.0;
    return std::isfinite(v) ? v : fallback;
}

// A coordinate or length an element gives: the attribute's number, or the
// fallback when the attribute is missing; NaN when it is there but reads as
// no finite number ("nan", "inf", "1e999", a word): the element is then left out.
double geometry(const QString& s, double fallback) {
    static const QRegularExpression number(
        R"(^\s*([-+]?(?:[0-9]*\.[0-9]+|[0-9]+\.?)(?:[eE][-+]?[0-9]+)?)\s*([a-z%]*)\s*$)");
    // Blank counts as missing, so only text that is really there can lead to NaN.
    if (s.trimmed().isEmpty()) return fallback;
    const QRegularExpressionMatch m = number.match(s);
    if (!m.hasMatch()) return std::numeric_limits<double>::quiet_NaN();
    // A NaN from here stays NaN through the unit factors, so the caller needs one test for both
    // kinds of failure.
    double v = token_value(m.capturedView(1));
    const QString unit = m.captured(2);
    if (unit == "mm") v *= 96 / 25.4;
    else if (unit == "cm") v *= 96 / 2.54;
    else if (unit == "in") v *= 96;
    else if (unit == "pt") v *= 96 / 72.0;
    return v;
}

// Whether a list of numbers (a polyline's points, a path's data) holds only
// numbers, separators and, with `letters`, the path commands; with `finite`,
// finite numbers only.
bool readable_list(const QString& s, bool letters, bool finite) {
    static const QRegularExpression token(
        R"([-+]?(?:[0-9]*\.[0-9]+|[0-9]+\.?)(?:[eE][-+]?[0-9]+)?|[MmLlHhVvCcSsQqTtAaZz]|[\s,]+)");
    qsizetype at = 0;
    while (at < s.size()) {
        // Anchoring the match at the current offset makes an unknown character fail; a plain
        // search would jump over it and accept "1 ? 2".
        const QRegularExpressionMatch m = token.match(s, at, QRegularExpression::NormalMatch,
                                                      QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch() || m.capturedLength() == 0) return false;
        const QStringView t = m.capturedView();
        if (t.front().isLetter()) {
            if (!letters) return false;
        } else if (finite && !t.front().isSpace() && t.front() != ',' && std::isnan(token_value(t))) {
            return false;
        }
        at += m.capturedLength();
    }
    return true;
}

// Picks the numbers out and skips whatever lies between, so callers that must refuse bad text run
// readable_list first. Separators are optional as in SVG: "10-5" gives 10 and -5, "1.5.5" gives
// 1.5 and 0.5. Too large a number stays in the list as infinity.
std::vector<double> number_list(const QString& s) {
    static const QRegularExpression number(R"([-+]?(?:[0-9]*\.[0-9]+|[0-9]+\.?)(?:[eE][-+]?[0-9]+)?)");
    std::vector<double> v;
    auto it = number.globalMatch(s);
    while (it.hasNext()) v.push_back(number_value(it.next().capturedView(0)));
    return v;
}

// Builds one matrix from a transform list. An item with too few numbers acts as the identity, and
// empty text gives the identity.
QTransform parse_transform(const QString& text) {
    QTransform t;
    static const QRegularExpression item(R"((matrix|translate|scale|rotate|skewX|skewY)\s*\(([^)]*)\))");
    auto it = item.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const std::vector<double> v = number_list(m.captured(2));
        const QString kind = m.captured(1);
        QTransform s;
        if (kind == "matrix" && v.size() >= 6) s = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
        else if (kind == "translate" && !v.empty()) s.translate(v[0], v.size() > 1 ? v[1] : 0);
        else if (kind == "scale" && !v.empty()) s.scale(v[0], v.size() > 1 ? v[1] : v[0]);
        else if (kind == "rotate" && !v.empty()) {
            // QTransform puts each new operation before the earlier ones, so a point is first
            // moved by minus the centre, then rotated, then moved back.
            if (v.size() >= 3) s.translate(v[1], v[2]);
            s.rotate(v[0]);
            if (v.size() >= 3) s.translate(-v[1], -v[2]);
        } else if (kind == "skewX" && !v.empty()) s.shear(std::tan(v[0] * std::numbers::pi / 180), 0);
        else if (kind == "skewY" && !v.empty()) s.shear(0, std::tan(v[0] * std::numbers::pi / 180));
        // Qt multiplies row vectors, so the left factor acts first. For "translate(10) scale(2)"
        // the point x = 1 becomes 2 and then 12.
        t = s * t;  // later items apply first
    }
    return t;
}

// One property from the style attribute or the attribute of that name.
QString property(const QXmlStreamAttributes& a, const QString& name) {
    // The style attribute is searched first and so wins over an attribute of the same name; an
    // empty result means the element gives neither.
    const QString style = a.value("style").toString();
    for (const QString& part : style.split(';')) {
        const qsizetype colon = part.indexOf(':');
        if (colon > 0 && part.left(colon).trimmed() == name) return part.mid(colon + 1).trimmed();
    }
    return a.value(name).toString();
}

// Takes the inherited style by value and overwrites what the element itself gives; everything else
// passes through from the parent.
Style styled(const QXmlStreamAttributes& a, Style s) {
    const QString stroke = property(a, "stroke");
    if (stroke == "none") s.stroke = false;
    else if (!stroke.isEmpty()) {
        const QColor c(stroke);
        // A value QColor cannot parse leaves both the inherited colour and the inherited stroke
        // switch as they were.
        if (c.isValid()) {
            s.colour = rgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
            s.stroke = true;
        }
    }
    const QString fill = property(a, "fill");
    // Just the fact of a fill is kept; the colour of an entity comes from the stroke.
    if (!fill.isEmpty()) s.fill = fill != "none";
    const QString width = property(a, "stroke-width");
    // Must come before the dash pattern, which is judged against this width.
    if (!width.isEmpty()) s.width = length(width, s.width);
    const QString dash = property(a, "stroke-dasharray");
    if (!dash.isEmpty()) {
        const std::vector<double> v = number_list(dash);
        bool dot = false, long_dash = false;
        // Steps by two to look at the dashes and not the gaps. With width 1, "6 2 1 2" has a 6
        // (long) and a 1 (at most 1.5, a dot), which gives class 3; "4 2" gives 1 and "1 2" gives
        // 2.
        for (size_t i = 0; i < v.size(); i += 2) (v[i] <= s.width * 1.5 ? dot : long_dash) = true;
        s.dash = dash == "none" || v.empty() ? 0 : (dot && long_dash ? 3 : (dot ? 2 : 1));
    }
    const QString size = property(a, "font-size");
    if (!size.isEmpty()) s.font_size = length(size, s.font_size);
    const QString family = property(a, "font-family");
    if (!family.isEmpty()) s.font = from_qstring(family.split(',').first().remove('\'').remove('"').trimmed());
    return s;
}

class SvgReader {
public:
    // fromRawData does not copy, and the walk is held by reference, so the bytes and the walk must
    // both outlive the reader.
    SvgReader(std::string_view bytes, const CadWalk& walk)
        : xml_(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()))),
          bytes_(bytes),
          size_(bytes.size()),
          walk_(walk) {}

    // Keeps the stack in step with the XML: a start tag pushes a frame and its end tag pops it.
    // Where a call below has already consumed the end tag, the frame is popped by hand, or later
    // elements would inherit from the wrong parent.
    CadLoad run(std::string& error) {
        std::vector<Frame> stack;
        size_t elements = 0;
        bool root = false;
        while (!xml_.atEnd()) {
            const QXmlStreamReader::TokenType t = xml_.readNext();
            if (t == QXmlStreamReader::EndElement) {
                if (!stack.empty()) stack.pop_back();
                continue;
            }
            if (t != QXmlStreamReader::StartElement) continue;
            const QXmlStreamAttributes a = xml_.attributes();
            const QStringView name = xml_.name();
            Frame f = stack.empty() ? Frame{} : stack.back();
            if (!root) {
                // Leaving with root still false leads to the unreadable result below, even if the
                // XML itself is well formed.
                if (name != u"svg") break;
                root = true;
                // Done for the outermost svg alone; a nested one inherits a matrix that already
                // converts to millimetres.
                f.m = document_transform(a);
            }
            // The element's own transform stands on the left and so acts before its ancestors'
            // matrices.
            f.m = parse_transform(a.value("transform").toString()) * f.m;
            f.style = styled(a, f.style);
            // An inner group's name replaces the outer one's; a group without a name keeps the
            // layer it inherited.
            if (name == u"g") {
                QString label = a.value("inkscape:label").toString();
                if (label.isEmpty()) label = a.value("id").toString();
                if (!label.isEmpty()) f.layer = from_qstring(label);
            }
            stack.push_back(f);
            // The contents of these are definitions and not drawn in place. skipCurrentElement
            // reads through the end tag, which the loop therefore never sees.
            if (name == u"defs" || name == u"symbol" || name == u"clipPath" || name == u"mask" || name == u"pattern") {
                xml_.skipCurrentElement();
                stack.pop_back();
                continue;
            }
            // A text's content is read with its end tag: its frame ends here.
            if (element(name, a, f)) stack.pop_back();
            // Asking once in 1024 elements keeps the callback cheap; a false answer stops the
            // load.
            if (++elements % 1024 == 0 && walk_.progress &&
                !walk_.progress(size_t(std::max<qint64>(0, xml_.characterOffset())), size_))
                return CadLoad::stopped;
        }
        // A document that merely ends too early is no failure once its svg root was seen: it goes
        // on to the incomplete result.
        if (!root || (xml_.hasError() && xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError)) {
            error = "Die Datei enthält keine lesbare SVG-Zeichnung.";
            return CadLoad::unreadable;
        }
        if (walk_.progress) walk_.progress(size_, size_);
        if (!xml_.hasError()) return CadLoad::read;
        // Cut off before the end of the document: a shape whose tag the
        // file ends in is left out and told.
        if (cut_inside_shape_tag() && walk_.left_out) walk_.left_out(CadLeftOut::cut_short);
        return CadLoad::incomplete;
    }

private:
    // Whether the bytes end inside the start tag of an element that makes a shape.
    bool cut_inside_shape_tag() const {
        // A last "<" without a ">" after it means the bytes stop inside a tag. "<rect x=" yields
        // the name "rect" and counts; "</rect" yields an empty name and does not.
        const size_t open = bytes_.rfind('<');
        if (open == std::string_view::npos || bytes_.find('>', open) != std::string_view::npos) return false;
        std::string_view tag = bytes_.substr(open + 1);
        const size_t end = tag.find_first_of(" \t\r\n/");
        tag = tag.substr(0, end);
        for (const char* shape : {"line", "rect", "circle", "ellipse", "polyline", "polygon", "path", "text"})
            if (tag == shape) return true;
        return false;
    }

    // User units to millimetres with y up.
    static QTransform document_transform(const QXmlStreamAttributes& a) {
        const std::vector<double> box = number_list(a.value("viewBox").toString());
        double sx = 25.4 / 96, sy = 25.4 / 96, ox = 0, oy = 0;
        if (box.size() == 4 && box[2] > 0 && box[3] > 0) {
            // Without a width or height the box's own size is used and the factor is 1. A box 200
            // wide on width="100mm" gives 377.95 / 200 * 25.4 / 96, which is 0.5 mm per unit.
            const double w = length(a.value("width").toString(), box[2]);
            const double h = length(a.value("height").toString(), box[3]);
            sx *= w / box[2];
            sy *= h / box[3];
            ox = box[0];
            oy = box[1];
        }
        QTransform t;
        // Although written second, the translation acts first: the box's corner goes to the
        // origin, then the scale turns y upwards. The page thus lies at y of 0 and below.
        t.scale(sx, -sy);
        t.translate(-ox, -oy);
        return t;
    }

    CadEntity make(CadEntityKind kind, const Frame& f) const {
        CadEntity e;
        e.kind = kind;
        e.layer = f.layer;
        e.colour = f.style.colour;
        e.dash_class = f.style.dash;
        // The root of the determinant is the mean scale: a matrix that scales by 2 and by 8 has
        // determinant 16 and widens the line by 4.
        e.line_weight = f.style.width * std::sqrt(std::abs(f.m.determinant()));
        return e;
    }

    // Sends one entity for each subpath. A shape with a stroke becomes a polyline even if it is
    // also filled; a hatch needs a fill without stroke. With neither, nothing is sent.
    void outline(const QPainterPath& path, const Frame& f) {
        if (!f.style.stroke && !f.style.fill) return;
        for (const QPolygonF& poly : path.toSubpathPolygons(f.m)) {
            if (poly.size() < 2) continue;
            CadEntity e = make(f.style.fill && !f.style.stroke ? CadEntityKind::hatch : CadEntityKind::polyline, f);
            std::vector<CadVertex> v;
            for (const QPointF& p : poly) v.push_back({p.x(), p.y(), 0});
            const bool closed = poly.isClosed() && v.size() > 2;
            // The closing point repeats the first, and the closed flag or the loop already says
            // so; a triangle arrives as four points and leaves as three.
            if (closed) v.pop_back();
            if (e.kind == CadEntityKind::hatch) {
                e.filled = true;
                e.loops = {std::move(v)};
            } else {
                e.vertices = std::move(v);
                e.closed = closed;
            }
            walk_.entity(e);
        }
    }

    // True when the element was read up to and with its end tag.
    bool element(QStringView name, const QXmlStreamAttributes& a, const Frame& f) {
        // A value the element gives that is no finite number leaves the
        // element out (told), rather than being read as 0.
        bool unreadable = false;
        // Notes a bad value in unreadable and returns 0 as a filler, so that flag must be tested
        // before the numbers are used.
        const auto num = [&a, &unreadable](const char* key, double fallback = 0) {
            const double v = geometry(a.value(key).toString(), fallback);
            if (!std::isnan(v)) return v;
            unreadable = true;
            return 0.0;
        };
        // An invisible shape is dropped without a notice, as nothing of it would have been seen.
        const auto left_out = [this, &f]() {
            if ((f.style.stroke || f.style.fill) && walk_.left_out) walk_.left_out(CadLeftOut::unreadable);
        };
        if (name == u"line" || name == u"rect" || name == u"circle" || name == u"ellipse") {
            // Reads the values once just to set the flag before anything is built; missing ones
            // give 0 and pass.
            for (const char* key : {"x1", "y1", "x2", "y2", "x", "y", "width", "height", "cx", "cy", "r", "rx", "ry"})
                num(key);
            if (unreadable) {
                left_out();
                return false;
            }
        } else if ((name == u"polyline" || name == u"polygon") &&
                   !readable_list(a.value("points").toString(), false, true)) {
            left_out();
            return false;
        } else if (name == u"path" && !readable_list(a.value("d").toString(), true, false)) {
            left_out();
            return false;
        }
        QPainterPath path;
        if (name == u"line") {
            path.moveTo(num("x1"), num("y1"));
            path.lineTo(num("x2"), num("y2"));
        } else if (name == u"rect") {
            path.addRect(num("x"), num("y"), num("width"), num("height"));
        } else if (name == u"circle" || name == u"ellipse") {
            const double rx = name == u"circle" ? num("r") : num("rx"), ry = name == u"circle" ? num("r") : num("ry");
            // A radius of zero or less draws nothing, and no notice is given.
            if (!(rx > 0 && ry > 0)) return false;
            // A true circle or ellipse entity needs axes that stay level and one scale for both.
            // The magnitudes are compared because the y flip makes m22 negative. Other cases, and
            // filled ones, are flattened as paths.
            if (f.m.isRotating() || std::abs(std::abs(f.m.m11()) - std::abs(f.m.m22())) > 1e-9 || f.style.fill) {
                path.addEllipse(QPointF(num("cx"), num("cy")), rx, ry);
            } else {
                CadEntity e = make(rx == ry ? CadEntityKind::circle : CadEntityKind::ellipse, f);
                const QPointF c = f.m.map(QPointF(num("cx"), num("cy")));
                e.centre = {c.x(), c.y()};
                const double s = std::abs(f.m.m11());
                e.radius = std::max(rx, ry) * s;
                // The ratio is minor over major and so at most 1; rx 5 and ry 10 give 0.5 with the
                // major axis along y.
                e.ratio = std::min(rx, ry) / std::max(rx, ry);
                e.major_axis = rx >= ry ? TPointD{rx * s, 0} : TPointD{0, ry * s};
                e.start_angle = 0;
                e.end_angle = 360;
                walk_.entity(e);
                return false;
            }
        } else if (name == u"polyline" || name == u"polygon") {
            const std::vector<double> v = number_list(a.value("points").toString());
            // Stops short of a lone last number: "0,0 10,0 10" gives two points.
            for (size_t i = 0; i + 1 < v.size(); i += 2) {
                if (i == 0) path.moveTo(v[i], v[i + 1]);
                else path.lineTo(v[i], v[i + 1]);
            }
            if (name == u"polygon") path.closeSubpath();
        } else if (name == u"path") {
            bool finite = true;
            path = path_data(a.value("d").toString(), finite);
            if (!finite) {
                left_out();
                return false;
            }
        } else if (name == u"text") {
            const QPointF p = f.m.map(QPointF(num("x"), num("y")));
            // Joins the text of child elements and moves the reader to the end tag, which is why
            // each return after this is true. It runs even if x or y was bad, so that the content
            // is consumed; name must not be used after it.
            const QString content = xml_.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
            if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                // The file ends inside the text: what came of it is no text the file holds.
                if (!content.isEmpty() && walk_.left_out) walk_.left_out(CadLeftOut::cut_short);
                return true;
            }
            if (content.isEmpty()) return true;
            if (unreadable) {
                if (walk_.left_out) walk_.left_out(CadLeftOut::unreadable);
                return true;
            }
            CadEntity e = make(CadEntityKind::text, f);
            e.colour = f.style.fill || !f.style.stroke ? f.style.colour : e.colour;
            e.text_lines = {from_qstring(content)};
            // At the default 16 units and 25.4 / 96 mm per unit this is about 2.96 mm.
            e.height = f.style.font_size * std::sqrt(std::abs(f.m.determinant())) * 0.7;  // cap height of the em size
            // The direction its base line takes on the page (y up).
            e.rotation = std::atan2(f.m.m12(), f.m.m11()) * 180 / std::numbers::pi;
            e.anchor = {p.x(), p.y()};
            e.font_name = f.style.font;
            walk_.entity(e);
            return true;
        } else {
            return false;
        }
        outline(path, f);
        return false;
    }

    // finite: cleared when a point of the path is no finite number (arc radii
    // beyond the numbers are none: such an arc is a straight segment).
    static QPainterPath path_data(const QString& d, bool& finite) {
        // Splits the data into commands and numbers and draws them in turn. When numbers run out
        // in the middle of a command, the path drawn up to there is returned and kept.
        QPainterPath p;
        static const QRegularExpression token(R"([MmLlHhVvCcSsQqTtAaZz]|[-+]?(?:[0-9]*\.[0-9]+|[0-9]+\.?)(?:[eE][-+]?[0-9]+)?)");
        std::vector<QString> t;
        auto it = token.globalMatch(d);
        while (it.hasNext()) t.push_back(it.next().captured(0));
        size_t i = 0;
        QChar cmd = 'M';
        QPointF cur, start, ctrl;
        const auto number = [&](double& v) {
            // Refusing a letter stops a command that lacks numbers from swallowing the next
            // command.
            if (i >= t.size() || t[i][0].isLetter()) return false;
            v = number_value(t[i++]);
            return true;
        };
        // A coordinate of the path.
        const auto coordinate = [&](double& v) {
            if (!number(v)) return false;
            if (!std::isfinite(v)) finite = false;
            return true;
        };
        while (i < t.size()) {
            // Without a new letter the last command repeats with the next numbers; data that
            // starts with a number is taken as a move.
            if (t[i][0].isLetter()) cmd = t[i++][0];
            const bool rel = cmd.isLower();
            const QPointF base = rel ? cur : QPointF();
            double a = 0, b = 0, c = 0, e = 0, g = 0, h = 0, k = 0;
            switch (cmd.toUpper().unicode()) {
                case 'M':
                    if (!coordinate(a) || !coordinate(b)) return p;
                    cur = start = base + QPointF(a, b);
                    p.moveTo(cur);
                    // Further pairs after a move are lines: "M0 0 10 0" moves and then draws.
                    cmd = rel ? 'l' : 'L';
                    break;
                case 'L':
                    if (!coordinate(a) || !coordinate(b)) return p;
                    cur = base + QPointF(a, b);
                    p.lineTo(cur);
                    break;
                case 'H':
                    if (!coordinate(a)) return p;
                    cur.setX(rel ? cur.x() + a : a);
                    p.lineTo(cur);
                    break;
                case 'V':
                    if (!coordinate(a)) return p;
                    cur.setY(rel ? cur.y() + a : a);
                    p.lineTo(cur);
                    break;
                case 'C':
                    if (!coordinate(a) || !coordinate(b) || !coordinate(c) || !coordinate(e) || !coordinate(g) ||
                        !coordinate(h))
                        return p;
                    ctrl = base + QPointF(c, e);
                    p.cubicTo(base + QPointF(a, b), ctrl, base + QPointF(g, h));
                    cur = base + QPointF(g, h);
                    break;
                case 'S':
                    if (!coordinate(c) || !coordinate(e) || !coordinate(g) || !coordinate(h)) return p;
                    // The first control point mirrors the last one about the current point: with
                    // cur (10,0) and ctrl (8,3) it is (12,-3).
                    p.cubicTo(2 * cur - ctrl, base + QPointF(c, e), base + QPointF(g, h));
                    ctrl = base + QPointF(c, e);
                    cur = base + QPointF(g, h);
                    break;
                case 'Q':
                    if (!coordinate(a) || !coordinate(b) || !coordinate(g) || !coordinate(h)) return p;
                    ctrl = base + QPointF(a, b);
                    p.quadTo(ctrl, base + QPointF(g, h));
                    cur = base + QPointF(g, h);
                    break;
                case 'T':
                    if (!coordinate(g) || !coordinate(h)) return p;
                    // The mirrored point is stored before use, so that a following T mirrors this
                    // one in turn.
                    ctrl = 2 * cur - ctrl;
                    p.quadTo(ctrl, base + QPointF(g, h));
                    cur = base + QPointF(g, h);
                    break;
                case 'A': {
                    double large = 0, sweep = 0;
                    // Radii are read with number and not coordinate, so an infinite one does not
                    // condemn the whole path; the angle and the end point must be finite.
                    if (!number(a) || !number(b) || !coordinate(k) || !number(large) || !number(sweep) || !coordinate(g) ||
                        !coordinate(h))
                        return p;
                    const QPointF to = base + QPointF(g, h);
                    arc_to(p, cur, to, std::abs(a), std::abs(b), k, large != 0, sweep != 0);
                    cur = to;
                    break;
                }
                case 'Z':
                    p.closeSubpath();
                    cur = start;
                    // Z takes no numbers: one after it is an error, where the path ends.
                    if (i < t.size() && !t[i][0].isLetter()) return p;
                    break;
                default: ++i; break;
            }
        }
        return p;
    }

    // The endpoint form of an elliptic arc (SVG's implementation notes), in steps of 5 degrees.
    static void arc_to(QPainterPath& p, QPointF from, QPointF to, double rx, double ry, double phi_deg, bool large,
                       bool sweep) {
        if (rx == 0 || ry == 0 || from == to) {
            p.lineTo(to);
            return;
        }
        const double phi = phi_deg * std::numbers::pi / 180, cp = std::cos(phi), sp = std::sin(phi);
        const double dx = (from.x() - to.x()) / 2, dy = (from.y() - to.y()) / 2;
        // Half the chord, turned into the ellipse's own axes.
        const double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
        const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        // Above 1 the radii are too small to span the chord and grow until they just do: a chord
        // of 20 with radii of 5 gives lambda 4, so both become 10.
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        // Rounding can push num slightly below 0 when the radii just fit; the clamp keeps the root
        // from becoming NaN.
        double co = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
        // Two ellipses pass through both ends; the sign of co picks the centre that suits the two
        // flags.
        if (large == sweep) co = -co;
        const double cx1 = co * rx * y1 / ry, cy1 = -co * ry * x1 / rx;
        const double cx = cp * cx1 - sp * cy1 + (from.x() + to.x()) / 2, cy = sp * cx1 + cp * cy1 + (from.y() + to.y()) / 2;
        const double t1 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
        double dt = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx) - t1;
        // Brings the angle to the direction sweep asks for: a start at pi and an end at 0 give
        // -pi, which becomes +pi when sweep is set.
        if (sweep && dt < 0) dt += 2 * std::numbers::pi;
        if (!sweep && dt > 0) dt -= 2 * std::numbers::pi;
        // Radii or ends beyond what a double holds leave no arc to follow.
        if (!std::isfinite(dt) || !std::isfinite(cx) || !std::isfinite(cy)) {
            p.lineTo(to);
            return;
        }
        // The cast to int relies on the finite test above. At least two segments keep a short arc
        // from collapsing into its chord.
        const int steps = std::max(2, int(std::abs(dt) / (std::numbers::pi / 36)));
        for (int s = 1; s <= steps; ++s) {
            const double t = t1 + dt * s / steps;
            p.lineTo(cx + rx * std::cos(t) * cp - ry * std::sin(t) * sp, cy + rx * std::cos(t) * sp + ry * std::sin(t) * cp);
        }
    }

    QXmlStreamReader xml_;
    std::string_view bytes_;
    size_t size_;
    const CadWalk& walk_;
};

}  // namespace

CadLoad read_svg_bytes(std::string_view bytes, const CadWalk& walk, std::string& error) {
    return SvgReader(bytes, walk).run(error);
}

CadLoad read_svg_file(const std::string& path, const CadWalk& walk, std::string& error) {
    QFile file(to_qstring(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = "Die Datei kann nicht geöffnet werden.";
        return CadLoad::unreadable;
    }
    // Must stay alive until read_svg_bytes returns, since the reader works on this buffer without
    // copying it.
    const QByteArray bytes = file.readAll();
    return read_svg_bytes(std::string_view(bytes.constData(), size_t(bytes.size())), walk, error);
}

}  // namespace zk
