#pragma once
// Texts in every place a drawing holds text, and the round trips of the
// formats the program writes: a drawing that names each of its samples in
// every carrier, what a drawing read back holds by carrier, and each format
// written and read into a fresh drawing.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

#include "creator_attributes.h"
#include "exchange/clipboard_commands.h"
#include "exchange/dxf_writer.h"
#include "exchange/mba_reader.h"
#include "exchange/mba_writer.h"
#include "exchange/pla_export.h"
#include "exchange/qrx_file.h"
#include "exchange_test_support.h"
#include "ezdxf_support.h"
#include "files/drawing_format.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "model/selection/selection.h"
#include "symbols/symbol_file.h"

namespace zk::test {

// n characters taken in turn from the characters of `pieces`.
inline std::string characters(std::string_view pieces, size_t n) {
    std::vector<std::string> chars;
    for (size_t i = 0; i < pieces.size();) {
        const size_t k = utf8_sequence_length(static_cast<unsigned char>(pieces[i]));
        chars.emplace_back(pieces.substr(i, k));
        i += k;
    }
    std::string out;
    for (size_t i = 0; i < n; ++i) out += chars[i % chars.size()];
    return out;
}

// Where a drawing holds text.
enum Carrier { text, flowing_text, dimension_text, layer_name, sub_layer_name, font_name, drawing_info, carriers };

// What a drawing read back holds, by carrier: a set where each sample is
// looked for once, a multiset where how often it came back counts.
template <class Set>
struct Found {
    Set in[carriers];
};

class TextCarriersTest : public CadReadingTest {
protected:
    // The font of the one-line texts; flowing texts are always in a font
    // named after their sample.
    enum class OneLineFont { arial, the_sample };

    // Sample i: layer i + 2 and its first sub-layer named after it, a text,
    // a flowing text of two lines in a font named after it, a dimension
    // showing it, drawing-information row i.
    static void make_drawing(const std::vector<std::string>& samples, OneLineFont one_line_font) {
        const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
        begin_undo_step();
        for (size_t i = 0; i < samples.size(); ++i) {
            const std::string& s = samples[i];
            const auto layer = uint8_t(i + 2);
            state.layers.layer_names[layer] = s;
            state.layers.sub_layer_names[layer][1] = s;
            NewObjectAttributes a = test::current_in(0);
            a.layer = layer;
            a.sub_layer = 1;
            const double y = oy + 20 + 30 * double(i);
            const std::string font = one_line_font == OneLineFont::arial ? std::string("Arial") : s;
            stamp_new_object(add_text_object(a, s, font, ox + 10, y, 3.5f, 0, 0, TextStyleBytes{}));
            state.text.text_lines[1] = s;
            state.text.text_line_styles[1] = std::string(utf8_character_count(s), '1');
            state.text.text_lines[2] = "2: " + s;
            state.text.text_line_styles[2] = std::string(utf8_character_count(s) + 3, '2');
            stamp_new_object(add_flowing_text_object(a, s, 2, ox + 150, y, 80, 3.5f, 0, 0, 0, 0, 0, 0, 100));
            stamp_new_object(add_dimension_object(a, state.attributes.dimension_settings, DimensionNumber{s, 40},
                                                  dim_kind_linear, {ox + 300, y}, {ox + 340, y}, {ox + 300, y + 8},
                                                  {ox + 340, y + 8}, {0, 0}));
            set_drawing_info_value(int(i), s);
        }
    }

    template <class Set>
    static Found<Set> found() {
        Found<Set> f;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (!is_object_live(p)) continue;
            switch (get_object_kind(p)) {
                case kind_text: {
                    const Ttextdaten& r = *record_at<Ttextdaten>(p);
                    f.in[text].insert(r.text);
                    f.in[font_name].insert(r.font_name);
                    break;
                }
                case kind_flowing_text: {
                    const Tfliestextdaten& r = *record_at<Tfliestextdaten>(p);
                    for (int k = 1; k <= r.count; ++k) f.in[flowing_text].insert(std::string(r.line(k)));
                    f.in[font_name].insert(r.font_name);
                    break;
                }
                case kind_dimension: f.in[dimension_text].insert(record_at<tmessdaten>(p)->number_text); break;
                default: break;
            }
        }
        for (int l = 1; l <= layer_count; ++l) {
            f.in[layer_name].insert(state.layers.layer_names[size_t(l)]);
            for (int s = 1; s <= sub_layer_count; ++s)
                f.in[sub_layer_name].insert(state.layers.sub_layer_names[size_t(l)][size_t(s)]);
        }
        for (int row = 0; row < 47; ++row) f.in[drawing_info].insert(drawing_info_cell(row, 1));
        return f;
    }

    // Each round trip writes the drawing and reads it into a fresh one; it
    // gives the file's bytes.

    static std::string read_as_drawing(std::string bytes) {
        fresh_drawing();
        EXPECT_TRUE(read_drawing_bytes(bytes));
        return bytes;
    }

    // What the drawing file's encoder could not write is left in `failed`,
    // for the tests that hold it to nothing.
    static std::string through_native(int& failed) { return read_as_drawing(encode_drawing(failed)); }

    static std::string through_pla() { return read_as_drawing(encode_pla()); }

    static std::string through_qrx() {
        const std::string bytes = encode_qrx();
        fresh_drawing();
        EXPECT_EQ(read_qrx_bytes(bytes, ""), ImportOutcome::read);
        return bytes;
    }

    static std::string through_mba() {
        int failed = 0;
        const std::string bytes = encode_mba(MbaExportScope::whole_drawing, failed);
        EXPECT_EQ(failed, 0);
        fresh_drawing();
        EXPECT_EQ(read_mba_bytes(bytes, ""), ImportOutcome::read);
        return bytes;
    }

    // Through the DXF export and the CAD import (the command, with the
    // messages it gives), by way of `file`.
    static std::string through_dxf(const std::string& file) {
        EXPECT_TRUE(export_dxf_file(file));
        fresh_drawing();
        EXPECT_TRUE(import_cad_file(file));
        return file_bytes(file);
    }

    // Symbol bytes (a symbol file's or the clipboard's) inserted into a
    // fresh drawing.
    static void insert_into_fresh_drawing(const std::string& symbol_bytes) {
        fresh_drawing();
        begin_undo_step();
        EXPECT_EQ(insert_symbol_bytes(symbol_bytes, ".ZKS").status, SymbolReadStatus::ok);
    }

    // The whole drawing as symbol bytes, which is also what the clipboard
    // carries.
    static std::string through_symbol_bytes() {
        select_all();
        const std::string bytes = symbol_bytes_of_selection(100);
        insert_into_fresh_drawing(bytes);
        return bytes;
    }

    // The whole drawing as a symbol file, by way of `file`, inserted.
    static std::string through_symbol_file(const std::string& file) {
        select_all();
        EXPECT_TRUE(write_symbol_file(file, 100));
        const std::string bytes = file_bytes(file);
        insert_into_fresh_drawing(bytes);
        return bytes;
    }

    // The whole drawing copied to the clipboard in the program's own format
    // and inserted from there.
    static std::string through_clipboard() {
        select_all();
        EXPECT_TRUE(copy_selection_to_clipboard(clipboard_own_format));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        EXPECT_TRUE(data && data->hasFormat(own_clipboard_mime));
        if (!data || !data->hasFormat(own_clipboard_mime)) return {};
        const QByteArray bytes = data->data(own_clipboard_mime);
        std::string own(bytes.constData(), size_t(bytes.size()));
        insert_into_fresh_drawing(own);
        return own;
    }

    // The texts of a DXF file as ezdxf reads them (its recovering reader
    // with its escape decoding): TEXT values as text, MTEXT plain texts
    // (paragraphs joined by "\n") as flowing text, layer names.
    static Found<std::multiset<std::string>> ezdxf_found(const std::string& file) {
        const std::string answer = run_ezdxf_script(
            "import json\n"
            "from ezdxf import recover\n"
            "doc, auditor = recover.readfile(sys.argv[1])\n"
            "whole = lambda t: t.encode('utf-16', 'surrogatepass').decode('utf-16')\n"
            "out = {'text': [], 'mtext': [], 'layer': [whole(l.dxf.name) for l in doc.layers]}\n"
            "for e in doc.modelspace():\n"
            "    if e.dxftype() == 'TEXT': out['text'].append(whole(e.dxf.text))\n"
            "    if e.dxftype() == 'MTEXT': out['mtext'].append(whole(e.plain_text()))\n"
            "print(json.dumps(out))\n",
            {to_qstring(file)});
        Found<std::multiset<std::string>> f;
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(answer)).object();
        EXPECT_FALSE(o.isEmpty()) << answer;
        for (const auto& v : o["text"].toArray()) f.in[text].insert(from_qstring(v.toString()));
        for (const auto& v : o["mtext"].toArray()) f.in[flowing_text].insert(from_qstring(v.toString()));
        for (const auto& v : o["layer"].toArray()) f.in[layer_name].insert(from_qstring(v.toString()));
        return f;
    }
};

}  // namespace zk::test
