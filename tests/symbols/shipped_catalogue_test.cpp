// The small catalogue of symbols that ships in data/Symbole: each file is
// drawn here, and the shipped file must read back as that drawing. With
// ZK_WRITE_CATALOGUE set the files are written anew into the source tree.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include <QFile>

#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/store/accessors.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/picture.h"
#include "symbol_test_support.h"
#include "symbols/symbol_file.h"
#include "view_lines.h"
#include "test_paths.h"

namespace zk {
namespace {

// Finishes a new object and adds it to the selection. The shape helpers below pass their objects
// through here, because grouping and writing the symbol both work on the selection.
void stamp_select(int32_t p) {
    stamp_new_object(p);
    set_object_selected(p, 1);
}
void line(double x1, double y1, double x2, double y2) { stamp_select(test::add_view_line(0, x1, y1, x2, y2)); }
void rect(double x, double y, double w, double h) {
    // The point buffer is shared, so it is emptied first; otherwise the points of an earlier shape
    // would join this outline.
    store.point_count = 0;
    point_buffer_append(x, y);
    point_buffer_append(x + w, y);
    point_buffer_append(x + w, y + h);
    point_buffer_append(x, y + h);
    // The first corner again closes the outline, which makes five points for four sides.
    point_buffer_append(x, y);
    stamp_select(test::add_view_polygon());
}
// Centre and radii, with angles in degrees; the defaults give the full ellipse.
void ellipse(double cx, double cy, double rx, double ry, float a = 0, float b = 360) {
    stamp_select(test::add_view_arc(0, cx, cy, rx, ry, a, b, 0));
}

struct Shipped {
    const char* file;
    std::function<void()> draw;  // millimetres on paper at 1:50
};

// Sizes are paper millimetres at 1:50, so a length times 50 is the real one: the table's 32 by 18
// stands for 160 by 90 cm.
std::vector<Shipped> catalogue() {
    return {
        {"Tuer.zks", [] {
             // An opening of 88.5 cm: the leaf and its swing.
             line(0, 0, 17.7, 0);
             line(0, 0, 0, -17.7);
             // The radius is the leaf's length, 17.7 * 50 = 885 mm, and the quarter turn is its
             // swing.
             ellipse(0, 0, 17.7, 17.7, 0, 90);
         }},
        {"Fenster.zks", [] {
             rect(0, 0, 20, 6);
             line(0, 2.5, 20, 2.5);
             line(0, 3.5, 20, 3.5);
             line(10, 2.5, 10, 3.5);
         }},
        {"Tisch.zks", [] { rect(0, 0, 32, 18); }},
        {"Stuhl.zks", [] {
             rect(0, 1.5, 9, 8);
             rect(0, 0, 9, 1.5);
         }},
        {"Bett.zks", [] {
             rect(0, 0, 18, 40);
             rect(2, 1.5, 14, 6);
             line(0, 12, 18, 12);
             line(0, 12, 6, 18);
         }},
        {"WC.zks", [] {
             rect(0, 0, 8, 3.5);
             // Reaches from 9 - 5.4 = 3.6 to 14.4, so it starts just clear of the rectangle that
             // ends at 3.5.
             ellipse(4, 9, 3.6, 5.4);
         }},
        {"Waschbecken.zks", [] {
             rect(0, 0, 12, 9);
             ellipse(6, 5, 4.5, 3.2);
             ellipse(6, 1.2, 0.4, 0.4);
         }},
        {"Badewanne.zks", [] {
             rect(0, 0, 34, 15);
             // Inset by 1.5 on each side: 1.5 + 31 = 32.5 = 34 - 1.5, and 1.5 + 12 = 13.5 = 15 -
             // 1.5.
             rect(1.5, 1.5, 31, 12);
             ellipse(29, 7.5, 0.8, 0.8);
         }},
    };
}

// Changes a to z and leaves other bytes as they are: "Tuer.zks" becomes "TUER.ZKS".
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// Every shipped symbol is a group named after its file, with a preview.
TEST(ShippedCatalogue, EveryFileIsTheDrawingItShows) {
    // Being set is enough; the variable's value is not looked at.
    const bool write = std::getenv("ZK_WRITE_CATALOGUE") != nullptr;
    for (const Shipped& s : catalogue()) {
        SCOPED_TRACE(s.file);
        test::symbol_drawing();
        begin_undo_step();
        s.draw();
        // Counted before grouping, which adds a start and an end object of its own.
        const int32_t drawn = store.object_count;
        compute_selection_extents();
        // Must be set before group_selection, which gives the new group this name.
        state.attributes.next_group_name = upper(s.file);
        ASSERT_TRUE(group_selection());
        const std::string bytes = symbol_bytes_of_selection(50);
        const QString path = QString(ZK_DATA_DIR) + "/Symbole/" + s.file;
        if (write) {
            // This file object ends with the block, which closes it and writes out its buffer
            // before the same path is opened for reading below.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes.data(), qsizetype(bytes.size()));
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray shipped = f.readAll();
        // A view into shipped, without a copy, so shipped has to live until the insert below is
        // done.
        const std::string_view data(shipped.constData(), size_t(shipped.size()));
        EXPECT_EQ(symbol_preview_of(data, ".ZKS").size(), QSize(64, 64));

        // A fresh drawing, so that the objects counted and looked at below come from the file
        // alone.
        test::symbol_drawing();
        begin_undo_step();
        const SymbolReadResult r = insert_symbol_bytes(data, ".ZKS");
        EXPECT_EQ(r.status, SymbolReadStatus::ok);
        EXPECT_EQ(r.scale, 50);
        // The shapes plus the group's start and end: the door has two lines and an arc, so 3 + 2 =
        // 5.
        EXPECT_EQ(r.objects_created, drawn + 2);
        // The group's start comes first, and its name is read from object 1, so another kind there
        // ends the test.
        ASSERT_EQ(get_object_kind(1), kind_group_start);
        EXPECT_EQ(get_group_name(1), upper(s.file));
    }
}

}  // namespace
}  // namespace zk
