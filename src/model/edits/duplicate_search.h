#pragma once
// The search for duplicate lines and for duplicate arcs, circles and
// ellipses, which offers to delete what it finds.
//
//   DuplicateScope            the radio group of the duplicates dialog
//   find_duplicate_lines      "&Doppelten Linien..."
//   find_duplicate_circles    "D&oppelten Kreise && Ellipsen..."
//
// Of a set of equal objects the one highest in the drawing order stays and
// all below it are found. The found objects are reported; on "Ja" they are
// deleted in one undo step, on "Nein" nothing changes and nothing stays
// selected. An empty drawing gives no message.

#include <cstdint>

namespace zk {

enum DuplicateScope : uint8_t {
    duplicate_scope_drawing = 0,    // "in der gesamten Zeichnung"
    duplicate_scope_layer = 1,      // "in der aktuellen Ebene"
    duplicate_scope_sub_layer = 2,  // "in der aktuellen Unterebene"
};

// Plain lines of a line style below 40 whose end points are equal, or equal
// the other way round. Returns the number found.
int32_t find_duplicate_lines(uint8_t scope);

// Arcs, circles and ellipses equal in centre, radii, angles, rotation and
// line style. Returns the number found.
int32_t find_duplicate_circles(uint8_t scope);

}  // namespace zk
