/*
 * Moves one object by adding an offset to its points in place; positions outside the used range
 * are ignored.
 */
#include "model/transform_edits.h"

#include "model/object_points.h"
#include "model/object_store.h"

namespace zk {

void move_object(int32_t p, double dx, double dy) {
    if (p < 1 || p > store.object_positions_used) return;
    for_each_object_point(p, [dx, dy](double& x, double& y) {
        x += dx;
        y += dy;
    });
}

}  // namespace zk
