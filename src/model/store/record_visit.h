#pragma once
// Calls a function with the record of the object at a position, whatever its
// record type: for the edits that treat the fields several record types share
// (layer, sub-layer, colour) alike.
//
//   visit_record(p, f)   f(record&) for the kind's record type; false for a
//                        position out of range, a kind without a record
//                        (group end) or an empty slot

#include <cstdint>

#include "model/store/object_store.h"

namespace zk {

template <class F>
bool visit_record(int32_t p, F&& f) {
    if (p < 1 || p > store.object_positions_used) return false;
    auto call = [&](auto* rec) {
        if (!rec) return false;
        f(*rec);
        return true;
    };
    switch (get_object_kind(p)) {
        case kind_line:
        case kind_wall_aux_line:
        case kind_wall_line:
        case kind_hatch_line:
        case kind_line_variant: return call(record_at<TLineData>(p));
        case kind_arc: return call(record_at<tbogendaten>(p));
        case kind_polygon:
        case kind_spline:
        case kind_gradient: return call(record_at<Tpolygondaten>(p));
        case kind_bezier: return call(record_at<Tbezierdaten>(p));
        case kind_dimension: return call(record_at<tmessdaten>(p));
        case kind_group_start: return call(record_at<tgruppendaten>(p));
        case kind_text: return call(record_at<Ttextdaten>(p));
        case kind_flowing_text: return call(record_at<Tfliestextdaten>(p));
        case kind_bitmap: return call(record_at<TBitmapData>(p));
        case kind_metafile: return call(record_at<TMetafileData>(p));
        default: return false;
    }
}

}  // namespace zk
