/*
 * Walks the object store once, counting group nesting and testing that each object's record
 * resolves, then turns the outcome into a message, a panel hint and the emergency save. A missing
 * record outranks a group defect. state.ops.store_defect_reported carries the outcome from one
 * check to the next, so that repeated failing checks show the message box only once.
 */
#include "model/store/store_check.h"

#include <string>

#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/integrity.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"
#include "platform/diagnostics.h"
#include "platform/message.h"

namespace zk {

namespace {

bool spatial_index_check = false;

// The record of a position can be reached: kinds with a record name an
// occupied slot of their table; a group end has none; any other kind is damage.
bool record_reachable(int32_t p) {
    const TObjectKind k = get_object_kind(p);
    if (is_line_kind(k)) return record_at<TLineData>(p) != nullptr;
    if (is_polygon_record_kind(k)) return record_at<Tpolygondaten>(p) != nullptr;
    switch (k) {
        case kind_arc: return record_at<tbogendaten>(p) != nullptr;
        case kind_bezier: return record_at<Tbezierdaten>(p) != nullptr;
        case kind_dimension: return record_at<tmessdaten>(p) != nullptr;
        case kind_group_start: return record_at<tgruppendaten>(p) != nullptr;
        case kind_group_end: return true;
        case kind_text: return record_at<Ttextdaten>(p) != nullptr;
        case kind_flowing_text: return record_at<Tfliestextdaten>(p) != nullptr;
        case kind_bitmap: return record_at<TBitmapData>(p) != nullptr;
        case kind_metafile: return record_at<TMetafileData>(p) != nullptr;
        default: return false;
    }
}

}  // namespace

void set_spatial_index_check(bool on) { spatial_index_check = on; }

void check_store_integrity() {
    // Stays set through the message boxes and the save and is cleared on the last line; an early
    // return in between would leave it set.
    state.ops.integrity_check_running = 1;
    bool damaged = false;
    bool groups_defective = false;
    if (!state.ops.operation_busy && !state.ops.file_io_active && store.object_count > 0) {
        int32_t balance = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            const TObjectKind k = get_object_kind(p);
            if (k == kind_group_start) ++balance;
            // Tested at each end, not just after the walk: an end followed by a start counts -1, 0
            // and would look balanced.
            if (k == kind_group_end && --balance < 0) groups_defective = true;
            if (!record_reachable(p)) {
                // One lost record decides the result, so the walk stops. The balance is then
                // partial and may flag the groups too, which has no effect because damaged is
                // tested first below.
                damaged = true;
                break;
            }
        }
        // Catches groups left open: start, start, end leaves 1.
        if (balance != 0) groups_defective = true;
        // A change of the store that the spatial index missed shows up here.
        if (spatial_index_check)
            if (const std::string why = compare_spatial_index(); !why.empty()) record_fault("spatial index", why);
    }

    if (damaged) {
        // Reads the previous check's outcome, so it must come before the flag is set below.
        if (!state.ops.store_defect_reported)
            show_message("Schwerer Fehler in der Datenstruktur! Der Plan wird unter " + emergency_file_name() +
                             " gespeichert und das Programm beendet",
                         MessageKind::Warning, MessageButtons::Ok);
        call_hook(services.corner_panel_hint, std::string("Störung: schwerer Fehler in der Datenstruktur"));
        state.ops.store_defect_reported = 1;
        // Called on every failing check, even when the message was held back.
        emergency_save_and_quit();
    } else if (groups_defective) {
        if (!state.ops.store_defect_reported)
            show_message("Die Gruppenstruktur der Zeichnung ist defekt! Die Zeichnung wird unter " +
                             emergency_file_name() + " gespeichert und das Programm beendet",
                         MessageKind::Warning, MessageButtons::Ok);
        call_hook(services.corner_panel_hint, std::string("Störung: Gruppenstruktur defekt"));
        state.ops.store_defect_reported = 1;
        emergency_save_and_quit();
    } else {
        state.ops.store_defect_reported = 0;
    }

    // The empty hint is sent only without a defect, so it does not replace the fault text passed
    // above.
    if (state.ops.store_defect_reported)
        call_hook(services.corner_panel_red);
    else
        call_hook(services.corner_panel_hint, std::string());
    state.ops.integrity_check_running = 0;
}

}  // namespace zk
