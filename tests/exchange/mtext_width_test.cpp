// An MTEXT's paragraph comes in broken into lines where its reference width
// ends, as a layout of its own measures the words: a word that just fits
// before the width stays on its line (its blank hangs past the width), one
// that passes it by a hair begins the next. Inside a block inserted at twice
// its size (turned or mirrored too), the text breaks at twice its width.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QFont>
#include <QFontMetricsF>

#include "exchange_test_support.h"

using namespace zk;
using namespace zk::test;

namespace {

// The layout of this test: the advances of the face the import names for
// a text without a font file ("Arial"), measured by Qt unhinted and without
// kerning at a large size, for a text whose height h is set in a font of
// an em of 1.38 h (its capitals about h high), as flowing texts are.
class IndependentLayout {
public:
    explicit IndependentLayout(double height) : height_(height) {
        font_.setPixelSize(em_pixels);
        font_.setHintingPreference(QFont::PreferNoHinting);
        font_.setKerning(false);
        font_.setStyleStrategy(QFont::PreferMatch);
        per_pixel_ = 1.38 * height_ / em_pixels;
    }

    double width(const std::string& text) const {
        const QFontMetricsF m(font_);
        double w = 0;
        for (const QChar c : QString::fromStdString(text)) w += m.horizontalAdvance(c);
        return w * per_pixel_;
    }

    // The words filled into lines: a word goes on a line when the line up to
    // it (with the blanks before it) and the word itself end within the
    // width; every line but the last keeps its blank.
    std::vector<std::string> lines(const std::vector<std::string>& words, double w) const {
        std::vector<std::string> out;
        std::string line;
        for (const std::string& word : words) {
            if (!line.empty() && width(line + word) > w) {
                out.push_back(line);
                line.clear();
            }
            line += word + " ";
        }
        line.pop_back();
        out.push_back(line);
        return out;
    }

private:
    static constexpr int em_pixels = 2000;
    double height_;
    QFont font_{"Arial"};
    double per_pixel_ = 0;
};

const std::vector<std::string> words = {"Die",    "Wände",   "werden", "mit",      "Gipskarton",   "verkleidet,",
                                        "Fugen",  "und",     "Ecken",  "werden",   "gespachtelt.", "Der",
                                        "Boden",  "bekommt", "einen",  "Estrich",  "von",          "fünf",
                                        "cm",     "Stärke",  "und",    "Parkett.", "Fenster",      "bleiben."};

std::string joined(size_t first, size_t n) {
    std::string s;
    for (size_t i = first; i < first + n; ++i) s += (s.empty() ? "" : " ") + words[i];
    return s;
}

// How the text stands: in the drawing itself, or in a block inserted at a
// scale along x and y, turned by an angle.
struct Placing {
    const char* what;
    bool in_block;
    double x_scale, y_scale, angle;
};

// One MTEXT of the paragraph at the height and reference width given, as a
// CAD program writes it, placed as given.
std::string mtext_dxf(double height, double width, const Placing& placing) {
    std::string content = joined(0, words.size());
    std::string mtext = "0\nMTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n" + std::to_string(height) + "\n41\n" +
                        std::to_string(width) + "\n71\n1\n";
    size_t at = 0;
    for (; content.size() - at > 250; at += 250) mtext += "3\n" + content.substr(at, 250) + "\n";
    mtext += "1\n" + content.substr(at) + "\n";
    if (!placing.in_block) return "0\nSECTION\n2\nENTITIES\n" + mtext + "0\nENDSEC\n0\nEOF\n";
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nTEXTBLOCK\n70\n0\n10\n0\n20\n0\n30\n0\n3\nTEXTBLOCK\n" + mtext +
           "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nTEXTBLOCK\n10\n50\n20\n50\n30\n0\n41\n" +
           std::to_string(placing.x_scale) + "\n42\n" + std::to_string(placing.y_scale) + "\n43\n1\n50\n" +
           std::to_string(placing.angle) + "\n0\nENDSEC\n0\nEOF\n";
}

class MtextWidth : public CadReadingTest {
protected:
    std::string write(const std::string& text) {
        const std::string file = path("breite.dxf");
        QFile f(to_qstring(file));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), qint64(text.size()));
        return file;
    }
};

TEST_F(MtextWidth, AParagraphBreaksWhereAWordJustFitsOrJustPassesItsWidthAlsoInAScaledBlock) {
    constexpr double height = 2.5;
    const IndependentLayout layout(height);
    // What the words of a line take beside the blank that may hang past
    // the width: far more than the hair the width is moved by.
    ASSERT_GT(layout.width(" "), 0.5);
    struct Case {
        std::string what;
        double width;
        std::string line;  // the line this layout sets at the width, as the case says
    };
    std::vector<Case> cases;
    // The width of the first 3, 4 or 5 words, a hair more or less: the last
    // of them just fits on the first line, or begins the second.
    for (size_t n : {3, 4, 5}) {
        const double w = layout.width(joined(0, n));
        cases.push_back({std::to_string(n) + " words just fit", w + 0.05, joined(0, n) + " "});
        cases.push_back({std::to_string(n) + " words pass by a hair", w - 0.05, joined(0, n - 1) + " "});
    }
    // A word that just fits at the end of a later line: the first run of
    // words that this layout sets as a later line of its own width.
    for (size_t first = 1; first < words.size() && cases.size() == 6; ++first) {
        for (size_t n = 3; n <= 5 && first + n <= words.size(); ++n) {
            const double w = layout.width(joined(first, n)) + 0.05;
            const std::vector<std::string> l = layout.lines(words, w);
            if (std::find(l.begin() + 1, l.end(), joined(first, n) + " ") == l.end()) continue;
            cases.push_back({"a later line's last word just fits", w, joined(first, n) + " "});
            break;
        }
    }
    ASSERT_EQ(cases.size(), 7u);
    for (const Case& c : cases) {
        // Every word fits in a line (none is broken between its characters).
        for (const std::string& w : words) ASSERT_LT(layout.width(w), c.width - 0.5) << c.what << ", " << w;
        const std::vector<std::string> expected = layout.lines(words, c.width);
        ASSERT_GE(expected.size(), 3u) << c.what;
        ASSERT_NE(std::find(expected.begin(), expected.end(), c.line), expected.end()) << c.what;
        // At twice its size the text is twice as high and its width twice as
        // wide: its lines break where they break at its own size.
        const Placing placings[] = {{"in the drawing", false, 1, 1, 0},
                                    {"in a block inserted at 2", true, 2, 2, 0},
                                    {"in a block inserted at 2, turned by 30 degrees", true, 2, 2, 30},
                                    {"in a block inserted at 2, mirrored", true, -2, 2, 0}};
        for (const Placing& placing : placings) {
            const double scale = placing.in_block ? 2 : 1;
            SCOPED_TRACE(c.what + ", " + placing.what);
            fresh_drawing();
            take_shown_messages();
            ASSERT_TRUE(import(write(mtext_dxf(height, c.width, placing))));
            EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
            const std::vector<int32_t> texts = added(kind_flowing_text);
            ASSERT_EQ(texts.size(), 1u);
            const Tfliestextdaten& r = *record_at<Tfliestextdaten>(texts[0]);
            EXPECT_NEAR(r.height, height * scale, 1e-3);
            std::vector<std::string> got;
            for (int k = 1; k <= r.count; ++k) got.emplace_back(r.line(k));
            EXPECT_EQ(got, expected);
        }
    }
}

}  // namespace
