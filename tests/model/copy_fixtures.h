/*
 * Lets a test compare whole drawings as lists of strings and watch what an edit reports while it
 * runs. SetUp() points the service hooks at members of the fixture, so status texts, gauge values,
 * event calls and emergency writes can be read after the edit. describe() is the base of the
 * comparisons: live_objects() and selected_objects() collect its lines in store order, and
 * expect_undo_redo() compares such lists around one undo and one redo. The selection helpers set
 * the marks on the objects together with the global flag.
 */
#pragma once
// Drawings for the tests of the copies, the frame cut-outs and the duplicate
// search: the pick fixture's drawing (zoom 1, layer 1 and sub-layer 1
// current, every object made at step 1), a readable summary of every stored
// field that matters, and hooks that record progress and integrity faults.

#include <sstream>
#include <string>
#include <vector>

#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/settings/message_texts.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/store_check.h"
#include "pick_fixtures.h"
#include "platform/message.h"

namespace zk::test {

class CopyFixture : public PickFixture {
protected:
    void SetUp() override {
        // The base builds the fresh drawing first; the rest then adds to that state.
        PickFixture::SetUp();
        undo_state = UndoState{};
        load_message_texts();
        set_message_headless(true);
        script_message_answers({});
        take_shown_messages();
        status_texts.clear();
        gauge_values.clear();
        gauge_visible = false;
        // Reset here as well as in the member initialisers, because tests call SetUp() again for
        // each case within one fixture object.
        events_run = abort_after = emergency_writes = 0;
        count_at_abort = 0;
        // This hook and the ones below capture the fixture, so they may be called only while it
        // exists.
        services.status_text = [this](const std::string& text) { status_texts.push_back(text); };
        // The percentage is recorded on the call that hides the gauge too, so the last entry
        // belongs to the hiding call and not to the last progress report.
        services.progress_gauge = [this](int percent, bool visible) {
            gauge_values.push_back(percent);
            gauge_visible = visible;
        };
        services.process_events = [this] {
            ++events_run;
            // The request is raised once, at exactly this call; with abort_after at 0 it is never
            // raised. The object count is noted at the same moment so a test can tell how much was
            // still added afterwards.
            if (abort_after > 0 && events_run == abort_after) {
                state.ops.abort_requested = 1;
                count_at_abort = store.object_count;
            }
        };
        // Counts the call and reports success without writing a file.
        services.write_emergency_file = [this](const std::string&) {
            ++emergency_writes;
            return true;
        };
    }
    void TearDown() override {
        // Own clean-up comes before the base's, the reverse of SetUp().
        script_message_answers({});
        PickFixture::TearDown();
    }

    // Every stored field a copy must keep, in one line per object.
    static std::string describe(int32_t p) {
        std::ostringstream o;
        // 17 significant digits tell any two different doubles apart, so equal strings mean equal
        // coordinates and not merely equal rounded ones.
        o.precision(17);
        // Small integer fields are cast to int throughout, as a stream would print an 8-bit value
        // as a character.
        o << int(get_object_kind(p)) << ':';
        // Shared by the arc, polygon and Bézier records, which name these fields alike. Being
        // generic, it fits any record with the same field names.
        auto shape = [&o](const auto& r) {
            o << " st" << int(r.line_style) << " pen" << int(r.pen) << " c" << r.colour << " L" << int(r.layer) << '/'
              << int(r.sub_layer) << " h'" << r.hatch_name << "' b" << int(r.border) << '/' << r.border_colour << " tx"
              << r.texture << '/' << int(r.texture_percent) << " tr" << int(r.transparency);
        };
        switch (get_object_kind(p)) {
            case kind_line: {
                const TLineData& r = *record_at<TLineData>(p);
                o << ' ' << r.x1 << ',' << r.y1 << ' ' << r.x2 << ',' << r.y2 << " st" << int(r.line_style) << " pen"
                  << int(r.pen) << " c" << r.colour << " L" << int(r.layer) << '/' << int(r.sub_layer);
                break;
            }
            case kind_arc: {
                const tbogendaten& r = *record_at<tbogendaten>(p);
                o << ' ' << r.centre_x << ',' << r.centre_y << " r" << r.radius_x << ',' << r.radius_y << " a"
                  << r.start_angle << ',' << r.end_angle << ',' << r.rotation;
                shape(r);
                break;
            }
            case kind_polygon:
            case kind_spline:
            case kind_gradient: {
                const Tpolygondaten& r = *record_at<Tpolygondaten>(p);
                // Only the first count points are in use, counted from 0.
                for (int i = 0; i < r.count; ++i) o << ' ' << r.x[size_t(i)] << ',' << r.y[size_t(i)];
                o << " g" << int(r.gradient_code) << '/' << r.second_colour;
                shape(r);
                break;
            }
            case kind_bezier: {
                const Tbezierdaten& r = *record_at<Tbezierdaten>(p);
                for (const TPointD& q : r.p) o << ' ' << q.x << ',' << q.y;
                shape(r);
                break;
            }
            case kind_dimension: {
                const tmessdaten& r = *record_at<tmessdaten>(p);
                o << ' ' << r.p1.x << ',' << r.p1.y << ' ' << r.p2.x << ',' << r.p2.y << ' ' << r.p3.x << ','
                  << r.p3.y << ' ' << r.p4.x << ',' << r.p4.y << " t" << r.text_offset.x << ',' << r.text_offset.y
                  << " k" << int(r.dimension_kind) << " L" << int(r.layer);
                break;
            }
            case kind_group_start: {
                const tgruppendaten& r = *record_at<tgruppendaten>(p);
                o << ' ' << r.min_x << ',' << r.min_y << ' ' << r.max_x << ',' << r.max_y << " '" << r.name << "'";
                break;
            }
            case kind_text: {
                const Ttextdaten& r = *record_at<Ttextdaten>(p);
                o << ' ' << r.x << ',' << r.y << " '" << r.text << "' " << r.height << " L" << int(r.layer) << '/'
                  << int(r.sub_layer);
                break;
            }
            case kind_flowing_text: {
                const Tfliestextdaten& r = *record_at<Tfliestextdaten>(p);
                // Text lines are counted from 1, so the first is lines[1]; with a count of 0 it is
                // not read. Further lines appear only through the count.
                o << ' ' << r.x << ',' << r.y << " n" << int(r.count) << " '" << (r.count ? r.lines[1] : "") << "'";
                break;
            }
            case kind_bitmap: {
                const TBitmapData& r = *record_at<TBitmapData>(p);
                // The picture data goes in as its length, so a test that cares about the content
                // has to compare png_data itself.
                o << ' ' << r.corner_a.x << ',' << r.corner_a.y << ' ' << r.corner_b.x << ',' << r.corner_b.y << ' '
                  << r.corner_c.x << ',' << r.corner_c.y << " bytes" << r.png_data.size() << " m" << int(r.mode)
                  << " L" << int(r.layer) << '/' << int(r.sub_layer);
                break;
            }
            case kind_metafile: {
                const TMetafileData& r = *record_at<TMetafileData>(p);
                o << ' ' << r.corner_a.x << ',' << r.corner_a.y << ' ' << r.corner_c.x << ',' << r.corner_c.y << " '"
                  << r.metafile_data << "' L" << int(r.layer) << '/' << int(r.sub_layer);
                break;
            }
            // Other kinds are described by their number alone; a group end gives just "9:".
            default: break;
        }
        return o.str();
    }

    static std::vector<std::string> live_objects() {
        std::vector<std::string> v;
        // Positions run from 1 to object_count inclusive. Objects that are not live keep their
        // position and are skipped, so an index in this list need not match a position in the
        // store.
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p)) v.push_back(describe(p));
        return v;
    }
    static std::vector<std::string> selected_objects() {
        std::vector<std::string> v;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_selected(p)) v.push_back(describe(p));
        return v;
    }
    static int32_t live_count() {
        int32_t n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) ? 1 : 0;
        return n;
    }
    static void select(std::initializer_list<int32_t> positions) {
        // Adds to whatever is already selected; nothing is deselected first. The flag below has to
        // be set by hand along with the marks.
        for (int32_t p : positions) set_object_selected(p, 1);
        state.selection.something_selected = 1;
    }
    static void select_all_live() {
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p)) set_object_selected(p, 1);
        state.selection.something_selected = 1;
    }

    // The integrity check over the store as it stands: no fault reported.
    void expect_store_sound() {
        check_store_integrity();
        // The count runs from SetUp() onwards, so a fault reported earlier in the test fails here
        // too.
        EXPECT_EQ(emergency_writes, 0);
        EXPECT_EQ(state.ops.store_defect_reported, 0);
    }

    // Undo gives back `before`, redo `after`, each whole.
    static void expect_undo_redo(const std::vector<std::string>& before, const std::vector<std::string>& after) {
        // Called just once, so an edit spread over several steps would fail the comparison. The
        // drawing is left in its redone state.
        undo_step();
        EXPECT_EQ(live_objects(), before);
        redo_step();
        EXPECT_EQ(live_objects(), after);
    }

    std::vector<std::string> status_texts;
    std::vector<int> gauge_values;
    bool gauge_visible = false;
    int events_run = 0;
    int abort_after = 0;  // process_events sets abort_requested at this call
    // The value of store.object_count when the abort request was raised.
    int32_t count_at_abort = 0;
    int emergency_writes = 0;
};

}  // namespace zk::test
