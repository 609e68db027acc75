#pragma once
// The range of coordinates a drawing holds: every point and length of every
// object lies strictly between -drawing_range and +drawing_range (drawing
// units, millimetres). Whatever brings objects in from outside (the imports,
// the readers, paste and symbol insertion) leaves out what lies beyond and
// says how many it left out; the move and scale commands refuse to push
// objects beyond. So every format the program writes carries the whole
// drawing and reads it back as it was.
//
//   drawing_range                    the bound
//   inside_drawing_range             one value
//   object_inside_drawing_range      every point and length of one object
//   selection_stays_inside_drawing_range   what a move or scale of the selection would leave
//   objects_stay_inside_drawing_range      the same for the objects a predicate picks
//   leave_out_new_objects_beyond_range   objects made in the current step taken out again
//   step_objects_inside_drawing_range    what the current step made or changed, checked
//   leave_out_strays, hold_move_inside_range   placing a drawing brought in whole
//   symbol_value_bound               what a symbol's own values can reach
//   grouped_count                    a count with its thousands set apart
//   objects_left_out_message         the message naming how many were left out
//   LeftOut, left_out_message        what a reading left out, by why, and the message naming it

#include <cstdint>
#include <cstddef>
#include <functional>
#include <string>

namespace zk {

// Why 1e7, and not more: what each format carries.
// - Native drawing file and PLA plan (one format, two magics): points are
//   float64, exact for any value, but the format's readers, the earlier
//   versions' included, create a line only while its y lies strictly inside
//   +-10,000,000 (and its x inside +-100,000,000). A drawing file is passed
//   on; its lines must survive every such reader. This program's reader
//   holds both axes to the range.
// - QRX and symbol files (and the clipboard, which is a symbol file):
//   float64, exact for any value.
// - MBA text (and the DXF export, which converts it): numbers written with
//   four decimals in at most 15 significant digits: exact up to 1e11; the
//   DXF writer then writes sixteen decimals, exact beyond that.
// - What the program takes: typed coordinates go to +-1e7.
// The smallest is the drawing file's y: 1e7, the bound itself outside.
inline constexpr double drawing_range = 1e7;

inline bool inside_drawing_range(double v) { return v > -drawing_range && v < drawing_range; }

// Every stored point of the object (line ends, centre, outline and control
// points, dimension points, text anchors, picture corners) and every length
// (radii, an angle dimension's vector, text heights and box widths) lies
// inside the range. Group markers count as inside: their boxes follow their
// members.
bool object_inside_drawing_range(int32_t p);

// Whether every selected object stays inside the range once its points go
// from (x, y) to (x * kx + dx, y * ky + dy) and its lengths grow by the
// larger of |kx| and |ky|: what a move or a scale may do.
bool selection_stays_inside_drawing_range(double kx, double dx, double ky, double dy);
// The same for every live object `which` picks (the whole drawing of a
// sheet drag, the layers a scale change rescales).
bool objects_stay_inside_drawing_range(const std::function<bool(int32_t)>& which, double kx, double dx, double ky,
                                       double dy);

// The message of a command that would have put objects beyond the range.
inline constexpr const char* msg_beyond_drawing_range =
    "Die Objekte lägen danach außerhalb des Zeichenbereichs. Der Befehl wird nicht ausgeführt.";

// The live objects at positions first..object_count that the current step
// made (and no earlier step knows) and that lie beyond the range (or, with
// a bound, beyond +-bound) are deleted; returns how many.
int32_t leave_out_new_objects_beyond_range(int32_t first, double bound = drawing_range);

// Whether every live object from position first on that carries the current
// step (made or changed by it) lies inside the range.
bool step_objects_inside_drawing_range(int32_t first);

// The placing of a drawing brought in whole (the CAD import): the objects
// the current step made from position `first` on.
// - leave_out_strays: those that cannot lie inside the range together with
//   the rest are deleted, and counted in the result: an object with a length
//   beyond the range, and, when the objects' points span the range's width
//   or more, every object that does not lie inside the range where it stands.
//   So a few far objects never decide where the rest goes.
// - hold_move_inside_range: the move (dx, dy) that the placing asks for,
//   held to the nearest move that keeps every point of them inside the range.
int32_t leave_out_strays(int32_t first);
void hold_move_inside_range(int32_t first, double& dx, double& dy);

// Symbols and the clipboard keep their objects relative to their own
// corner: taken from a drawing they span less than twice the range. A value
// beyond that comes from no drawing, and would only drag the placing of the
// rest far away.
inline constexpr double symbol_value_bound = 2 * drawing_range;

// A count as the messages write it, thousands set apart by '.': "65.535".
std::string grouped_count(int64_t n);

// "1 Objekt außerhalb des Zeichenbereichs wurde nicht <verb>." or
// "n Objekte außerhalb des Zeichenbereichs wurden nicht <verb>.", verb
// "importiert", "geladen", "eingefügt".
std::string objects_left_out_message(int32_t count, const std::string& verb);

// What a reading of a file left out, by why. Each object the file holds
// either comes in or is counted here once (total); the texts that came in
// shorter than the file held them are counted apart.
struct LeftOut {
    int32_t beyond_range = 0;  // lying beyond the drawing's range
    int32_t unreadable = 0;    // a value that is no number, or infinite
    int32_t cut_short = 0;     // cut off where the file ends before its end
    int32_t unshown = 0;       // what the file makes of it no object of the program shows
    int32_t damaged = 0;       // a record that lacks a value it needs, or whose values contradict each other
    // The rest of a long text that reached no text: its record damaged, or
    // for none the file gave; the text holds what its own field held.
    int32_t rests_lost = 0;
    int32_t total() const { return beyond_range + unreadable + cut_short + unshown + damaged; }
    LeftOut& operator+=(const LeftOut& o) {
        beyond_range += o.beyond_range;
        unreadable += o.unreadable;
        cut_short += o.cut_short;
        unshown += o.unshown;
        damaged += o.damaged;
        rests_lost += o.rests_lost;
        return *this;
    }
    bool operator==(const LeftOut&) const = default;
};

// One sentence for each reason that left something out, joined by "\r";
// empty when nothing was left out. The verb as for objects_left_out_message.
std::string left_out_message(const LeftOut& left_out, const std::string& verb);

}  // namespace zk
