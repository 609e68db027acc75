/*
 * Connects four of the model's service hooks to dimension evaluation, layout and reach. Evaluation
 * through its hook also notes the dimension's scale; the extents hook picks a layout by kind. Both
 * functions handle the same four hooks, so one added to the first needs clearing in the second.
 */
#include "annotation/dimension_services.h"

#include "annotation/dimension_evaluation.h"
#include "annotation/dimension_layout.h"
#include "annotation/dimension_reach.h"
#include "model/state/services.h"

namespace zk {

void install_dimension_services() {
    // The hit tests and extents of the model: their numbers are measured at
    // the scale of the dimension's layer, as the renderer draws them.
    services.evaluate_dimension = [](int32_t position, double origin_x, double origin_y, TPointD& p1, TPointD& p2,
                                     TPointD& p3, TPointD& p4, uint8_t& kind) {
        if (!evaluate_dimension(position, origin_x, origin_y, p1, p2, p3, p4, kind)) return false;
        // Noted only after a successful evaluation, and here because the extents hook below
        // receives points but no position to find a layer by.
        remember_dimension_scale(position);
        return true;
    };
    services.dimension_number_box = compute_laid_out_number_box;
    services.dimension_extents = [](const ViewTransform& view, uint8_t kind, TPointD p1, TPointD p2, TPointD p3,
                                    TPointD p4) {
        if (kind == dim_kind_angle)
            compute_laid_out_angle_extents(view, kind, p1, p2, p3, p4);
        else
            compute_laid_out_linear_extents(view, kind, p1, p2, p3, p4);
    };
    services.dimension_index_box = compute_dimension_reach;
}

void uninstall_dimension_services() {
    services.evaluate_dimension = nullptr;
    services.dimension_number_box = nullptr;
    services.dimension_extents = nullptr;
    services.dimension_index_box = nullptr;
}

}  // namespace zk
