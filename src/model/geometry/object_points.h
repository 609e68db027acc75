#pragma once
// The points of an object that moving, scaling, turning and mirroring act
// on, walked by kind. A template so that the hot loops of the whole-selection
// edits inline the per-point step.
//
//   for_each_object_point    every point of one object, by kind

#include <algorithm>
#include <cstdint>

#include "model/store/object_store.h"
#include "model/store/records.h"

namespace zk {

// Calls f(x, y) with references to each point of the object at position p:
// line ends, arc centre, outline points 1..count, Bezier points, dimension
// points p1..p3, p4 unless the dimension measures an angle (there p4 is a
// length), its number position when it is placed by hand (not (0, 0)), both
// corners of a group start's stored box, the text anchor, the three corners
// of a picture or metafile. Group ends and empty slots have none.
template <class F>
void for_each_object_point(int32_t p, F&& f) {
    switch (get_object_kind(p)) {
        case kind_line:
        case kind_wall_aux_line:
        case kind_wall_line:
        case kind_hatch_line:
        case kind_line_variant:
            if (TLineData* r = record_at<TLineData>(p)) {
                f(r->x1, r->y1);
                f(r->x2, r->y2);
            }
            return;
        case kind_arc:
            if (tbogendaten* r = record_at<tbogendaten>(p)) f(r->centre_x, r->centre_y);
            return;
        case kind_polygon:
        case kind_spline:
        case kind_gradient:
            if (Tpolygondaten* r = record_at<Tpolygondaten>(p)) {
                const size_t n = std::min({size_t(r->count), r->x.size(), r->y.size()});
                for (size_t i = 0; i < n; ++i) f(r->x[i], r->y[i]);
            }
            return;
        case kind_bezier:
            if (Tbezierdaten* r = record_at<Tbezierdaten>(p))
                for (TPointD& q : r->p) f(q.x, q.y);
            return;
        case kind_dimension:
            if (tmessdaten* r = record_at<tmessdaten>(p)) {
                f(r->p1.x, r->p1.y);
                f(r->p2.x, r->p2.y);
                f(r->p3.x, r->p3.y);
                if (r->dimension_kind != 10) f(r->p4.x, r->p4.y);
                if (r->text_offset.x != 0 || r->text_offset.y != 0) f(r->text_offset.x, r->text_offset.y);
            }
            return;
        case kind_group_start:
            if (tgruppendaten* r = record_at<tgruppendaten>(p)) {
                f(r->min_x, r->min_y);
                f(r->max_x, r->max_y);
            }
            return;
        case kind_text:
            if (Ttextdaten* r = record_at<Ttextdaten>(p)) f(r->x, r->y);
            return;
        case kind_flowing_text:
            if (Tfliestextdaten* r = record_at<Tfliestextdaten>(p)) f(r->x, r->y);
            return;
        case kind_bitmap:
            if (TBitmapData* r = record_at<TBitmapData>(p)) {
                f(r->corner_a.x, r->corner_a.y);
                f(r->corner_b.x, r->corner_b.y);
                f(r->corner_c.x, r->corner_c.y);
            }
            return;
        case kind_metafile:
            if (TMetafileData* r = record_at<TMetafileData>(p)) {
                f(r->corner_a.x, r->corner_a.y);
                f(r->corner_b.x, r->corner_b.y);
                f(r->corner_c.x, r->corner_c.y);
            }
            return;
        default: return;
    }
}

}  // namespace zk
