/*
 * Opens the information dialog that fits an object's kind. The menu command and the pick both go
 * through dispatch, which stores the position in first_picked_pos; the launcher chosen by kind
 * reads it back from there, gets its form, loads it and executes it. Two flags carry the variant,
 * guide line or metafile, to the factory lambdas, which are handed nothing but a parent, so a flag
 * must be set before the form is made. point_from_texts turns edited coordinate texts back into a
 * stored point without disturbing what was not edited.
 */
#include "selection/object_info/object_info.h"

#include <charconv>
#include <memory>

#include "mainwindow/fenster.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/spin_edit.h"
#include "model/geometry/user_coordinates.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "tools/text/info_entries.h"

namespace zk {

namespace {

// The form the factory made last under `name`, as its class.
template <class T>
T* make_form(const char* name) {
    if (!create_dialog_by_name(name)) return nullptr;
    // A current dialog of another class gives null here, so the caller's one null test covers both
    // a failed creation and a wrong class.
    return dynamic_cast<T*>(current_dialog());
}

template <class T>
void run_form(const char* name, bool keep_selection = false) {
    const int32_t p = state.selection.first_picked_pos;
    if (p < 1 || p > store.object_count || !is_object_live(p)) return;
    InfoOpening opening;
    opening.keep_selection = keep_selection;
    T* form = make_form<T>(name);
    if (!form) return;
    form->load(p);
    opening.before_show();
    form->info_object = p;
    form->exec();
}

std::string exact_text(double v) {
    char buffer[64];
    // Without a precision to_chars writes the shortest text that reads back as the same double, so
    // 0.1 becomes "0.1". It adds no terminating zero, hence the length from r.ptr.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// Which of the guide-line or line forms the factory makes next.
bool next_line_form_is_guide = false;

}  // namespace

TPointD point_from_texts(const std::string& x, const std::string& y, const std::string& opened_x,
                         const std::string& opened_y, TPointD stored) {
    const bool cx = text_changed(x, opened_x), cy = text_changed(y, opened_y);
    if (!cx && !cy) return stored;
    double ux = 0, uy = 0;
    // Starts from the stored point, so an unchanged text contributes its full value and not the
    // rounded one on display.
    world_to_user_coords(stored.x, stored.y, ux, uy);
    if (cx) ux = text_value(x, ux);
    if (cy) uy = text_value(y, uy);
    TPointD r = stored;
    parse_user_coords_text(exact_text(ux), exact_text(uy), r.x, r.y);
    // With unturned axes each user coordinate depends on one stored coordinate, so putting the
    // untouched one back removes the rounding of the conversion there and back. With axes turned
    // by 90 degrees a new user x moves the stored y, so both results must stand.
    if (state.sheet.user_axes_angle == 0) {
        if (!cx) r.x = stored.x;
        if (!cy) r.y = stored.y;
    }
    return r;
}

// ---- launchers

void show_line_info_dialog() {
    next_line_form_is_guide = false;
    run_form<TLinieninformation>("linieninformation");
}

void show_guide_line_info_dialog() {
    next_line_form_is_guide = true;
    run_form<TLinieninformation>("linieninformation");
    // Reset only after run_form returns, because the factory reads the flag inside that call.
    next_line_form_is_guide = false;
}

void show_arc_info_dialog() { run_form<TBogeninformation>("bogeninfo"); }
void show_bezier_info_dialog() { run_form<TBezierinformation>("bezierinfo"); }
void show_polygon_info_dialog() { run_form<TPolygoninformation>("polygoninfo"); }
void show_group_info_dialog() { run_form<TGruppeninformation>("gruppeninfo"); }

namespace {
bool next_picture_form_is_metafile = false;
}

void show_bitmap_info_dialog() {
    next_picture_form_is_metafile = false;
    run_form<TBitmapinformation>("bitmapinfo");
}

void show_metafile_info_dialog() {
    next_picture_form_is_metafile = true;
    run_form<TBitmapinformation>("bitmapinfo");
    next_picture_form_is_metafile = false;
}

void show_gradient_info_dialog() {
    const int32_t p = state.selection.first_picked_pos;
    if (p < 1 || p > store.object_count || !is_object_live(p) || !Fenster) return;
    InfoOpening opening;
    // Its own window, not one of the factory's: the dialogs it opens stay.
    auto form = std::make_unique<TVerlaufinformation>(Fenster);
    form->load(p);
    opening.before_show();
    form->info_object = p;
    form->exec();
}

// ---- dispatch

namespace {

void dispatch(int32_t p, bool by_pick) {
    if (p < 1 || p > store.object_count || !is_object_live(p)) return;
    // The launchers take no argument and read the position from here.
    state.selection.first_picked_pos = p;
    switch (get_object_kind(p)) {
        case kind_wall_line:
            // Wall lines open a dialog only by pick; the menu command ends here, with
            // first_picked_pos already set.
            if (!by_pick) return;
            [[fallthrough]];
        case kind_line:
            if (is_guide_line(p))
                show_guide_line_info_dialog();
            else
                show_line_info_dialog();
            break;
        case kind_arc: show_arc_info_dialog(); break;
        case kind_polygon:
        case kind_spline: show_polygon_info_dialog(); break;
        case kind_bezier: show_bezier_info_dialog(); break;
        case kind_gradient: show_gradient_info_dialog(); break;
        case kind_group_start: show_group_info_dialog(); break;
        case kind_bitmap: show_bitmap_info_dialog(); break;
        case kind_metafile: show_metafile_info_dialog(); break;
        // Dimensions and flowing texts have their own editors; single-line
        // texts have none.
        default: show_info_entry(p); break;
    }
}

// The outermost group around p that the pick selected with it, or 0.
int32_t picked_group_around(int32_t p) {
    // Walks backwards and counts group ends, so that closed sibling groups are passed over. With
    // start 1, start 2, end 3 and p at 4, the end raises depth to 1, start 2 lowers it to 0, and
    // start 1 is found to enclose p.
    int32_t outermost = 0, depth = 0;
    for (int32_t q = p - 1; q >= 1; --q) {
        if (!is_object_live(q)) continue;
        const TObjectKind k = get_object_kind(q);
        if (k == kind_group_end) {
            ++depth;
        } else if (k == kind_group_start) {
            if (depth > 0) {
                --depth;
            } else if (is_object_selected(q)) {
                // Later hits lie further out and overwrite earlier ones; an unselected group in
                // between does not stop the search.
                outermost = q;
            }
        }
    }
    return outermost;
}

}  // namespace

void Information1Click() { dispatch(state.selection.first_picked_pos, false); }

void show_object_info_by_pick(int32_t position) {
    // A member picked takes its group along: the group is what was picked.
    const int32_t group = position >= 1 && position <= store.object_count ? picked_group_around(position) : 0;
    dispatch(group != 0 ? group : position, true);
}


void install_object_info() {
    // The lambda reads the flag when the factory calls it, not at registration.
    register_dialog_factory("linieninformation",
                            [](QWidget* parent) { return new TLinieninformation(parent, next_line_form_is_guide); });
    register_dialog_factory("bogeninfo", [](QWidget* parent) { return new TBogeninformation(parent); });
    register_dialog_factory("bezierinfo", [](QWidget* parent) { return new TBezierinformation(parent); });
    register_dialog_factory("polygoninfo", [](QWidget* parent) { return new TPolygoninformation(parent); });
    register_dialog_factory("gruppeninfo", [](QWidget* parent) { return new TGruppeninformation(parent); });
    register_dialog_factory("bitmapinfo",
                            [](QWidget* parent) { return new TBitmapinformation(parent, next_picture_form_is_metafile); });
}

void uninstall_object_info() {}

}  // namespace zk
