/*
 * Places new flowing texts and edits stored ones, both through the one modal text editor. A press
 * reads font and height from the text bar, fills the editor's fields, runs it and turns the
 * returned lines into an object; an edit loads a stored object into the same fields and writes the
 * result back to that object. The lines travel through the shared buffer in state.text, which
 * counts from 1 while the editor counts from 0. The buffer must be filled before its width is
 * measured, and the width must be known before the object is written.
 */
#include "tools/text/text_tool.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QFontComboBox>
#include <QRadioButton>
#include <QSignalBlocker>

#include "mainwindow/command_enabling.h"
#include "mainwindow/fenster.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/window_calls.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/geometry.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/settings/list_helpers.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/diagnostics.h"
#include "render/overlays.h"
#include "render/text_line_buffer.h"
#include "tools/coordinate_entry/coordinate_replay.h"
#include "tools/element/element_common.h"
#include "tools/snapping/snap_engine.h"
#include "tools/text/text_editor.h"

namespace zk {

TextToolState text_tool;

namespace {

using element::no_point;

constexpr size_t text_group = 7;  // the text group's entry of last_tool_per_group

// no_point stands for "no crosshair on the surface", so a stored position must be tested against
// it before it is drawn.
bool has_crosshair() { return !(state.view.crosshair_pos == no_point); }

using element::erase_crosshair;

// The surface pen is left inverting, one pixel, without fill.
void leave_pen_inverting() {
    // Without a surface there is nothing to set; every way out of handle_text_first_click passes
    // through here, the early ones too.
    if (Canvas* c = overlay_targets.surface) {
        c->set_pen_mode(PenMode::not_dest);
        c->set_pen_width(1);
        c->set_brush_style(BrushStyle::clear);
    }
}

// Looks a control up by its objectName and type. The result is null before the main window exists
// or when no such child is found, so callers test it and fall back on their defaults.
template <class W>
W* window_child(const char* name) {
    return Fenster ? Fenster->findChild<W*>(name) : nullptr;
}

// The height in millimetres at ten pixels per millimetre.
uint16_t height_px_of(double mm) {
    // A height of 3.5 mm gives 3.5 * 1.38 * 10 = 48.3, stored as 48. The clamp comes before the
    // cast, so a negative height becomes 0 instead of wrapping round to a large number.
    return uint16_t(std::clamp<long>(std::lround(mm * 1.38 * 10), 0, 65535));
}

// The editor's lines into lines 1.. of the buffer; their count.
int take_editor_lines(const TfTextEditor& editor) {
    const int n = std::clamp(editor.LineCount(), 0, max_flowing_text_lines);
    for (int k = 1; k < text_buffer_lines; ++k) {
        state.text.text_lines[size_t(k)] = k <= n ? editor.Line(k - 1) : std::string();
        state.text.text_line_styles[size_t(k)] = k <= n ? editor.Style(k - 1) : std::string();
    }
    state.text.text_line_count = uint8_t(n);
    return n;
}

// The widest line of the buffer in pixels at ten per millimetre, measured
// upright: the box width is the text's own, whatever its angle.
int32_t widest_buffer_line(int n) {
    // The measuring takes its angle from the shared state, so the angle is set to 0 for the loop
    // and put back afterwards. Lines of 120, 340 and 95 pixels give 340, which the callers divide
    // by 10 to get 34.0 mm; with n = 0 the width is 0.
    const uint16_t angle = state.text.text_angle_tenths;
    state.text.text_angle_tenths = 0;
    int32_t w = 0;
    for (int k = 1; k <= n; ++k)
        w = std::max(w, measure_styled_text(state.text.text_lines[size_t(k)], state.text.text_line_styles[size_t(k)]));
    state.text.text_angle_tenths = angle;
    return w;
}

// What the editor's closing leaves in the text attributes and the text bar.
void take_editor_font(const TfTextEditor& editor) {
    state.text.text_font_name = editor.TextName;
    state.text.text_font_height_px = height_px_of(editor.TextHoehe());
    state.text.text_alignment = uint8_t(std::clamp(editor.TextFormat(), 0, 2));
    if (auto* heights = window_child<QComboBox>("TexthoeheCL")) {
        // The blocker keeps the box from signalling this change as if the user had typed a height;
        // the font box below is treated the same way.
        const QSignalBlocker block(heights);
        heights->setEditText(to_qstring(float_to_text(editor.TextHoehe())));
    }
    if (auto* fonts = window_child<QFontComboBox>("FontlistCL")) {
        const QSignalBlocker block(fonts);
        fonts->setCurrentFont(QFont(to_qstring(editor.TextName)));
    }
}

}  // namespace

// ---- placing

namespace {

// The values are matched to Look by position, so their order must follow the order of its members.
TfTextEditor::Look current_text_look() {
    return {state.attributes.current_colour, state.attributes.secondary_colour, state.text.text_gradient_mode,
            state.text.text_3d_direction, state.text.text_3d_depth, state.text.text_line_spacing};
}

// The counterpart of current_text_look: a field added to one has to be added to the other, or it
// would be lost on the way through the editor.
void take_text_look(const TfTextEditor::Look& look) {
    state.attributes.current_colour = look.colour;
    state.attributes.secondary_colour = look.second_colour;
    state.text.text_gradient_mode = look.gradient_mode;
    state.text.text_3d_direction = look.direction_3d;
    state.text.text_3d_depth = look.depth_3d;
    state.text.text_line_spacing = look.line_spacing;
}

}  // namespace

// Places one text per press. The editor runs modally inside this call, so the object is created
// before the press handling returns. The point is copied first and becomes the text's anchor,
// whatever happens on screen meanwhile.
void handle_text_first_click(const ToolInput& in) {
    erase_crosshair();
    const TPointD at = in.at;
    TfTextEditor* editor = fTextEditor;
    if (!editor) {
        leave_pen_inverting();
        return;
    }
    // The text bar gives font and height; a height that is no number ends
    // the placing without a word.
    std::string font = settings.text_settings.default_font;
    double height = 0;
    if (auto* fonts = window_child<QFontComboBox>("FontlistCL")) font = from_qstring(fonts->currentText());
    std::string height_text = "3,5";
    if (auto* heights = window_child<QComboBox>("TexthoeheCL")) height_text = from_qstring(heights->currentText());
    // The finite test also turns away infinity and not-a-number, which a successful conversion
    // alone would not exclude. It stands before any change to the editor, which so keeps its
    // fields when the height is refused.
    if (!try_convert_text_to_float(height_text, height) || !std::isfinite(height)) {
        leave_pen_inverting();
        return;
    }
    editor->TextSizeFaktor = 2.76;
    editor->TextName = font;
    editor->setTextHoehe(height);
    editor->TextFarbe = state.attributes.current_colour;
    editor->look = current_text_look();
    // The same editor instance serves every text, so the lines of the one before have to go before
    // it is shown.
    editor->clear();
    editor->exec();

    state.tool.dialog_just_closed = 1;
    // Font, height and alignment are taken over after a cancel too; only the look and the new
    // object depend on "&OK".
    take_editor_font(*editor);
    // "&OK" makes the editor's colours and effects the current ones.
    if (!state.text.text_editor_cancelled) take_text_look(editor->look);
    // "&OK" on an empty editor creates no object, although the look has already become the current
    // one by then.
    if (!state.text.text_editor_cancelled && editor->LineCount() > 0) {
        const int n = take_editor_lines(*editor);
        const int32_t w = widest_buffer_line(n);
        EditScope scope(EditKind::new_objects);
        // The look is read from the current attributes, so take_text_look must have run before
        // this call. The width goes from pixels to millimetres, 437 becoming 43.7, and the angle
        // is 0: a new text is placed upright.
        const int32_t p = add_flowing_text_object(current_object_attributes(), state.text.text_font_name, n, at.x, at.y,
                                                  float(w) / 10.0f, float(editor->TextHoehe()), 0.0f,
                                                  state.text.text_alignment, state.attributes.secondary_colour,
                                                  state.text.text_gradient_mode, state.text.text_3d_direction,
                                                  state.text.text_3d_depth, state.text.text_line_spacing);
        if (p == 0) scope.abandon();
        else stamp_new_object(p);
    }
    state.tool.text_typing_active = 0;
    leave_pen_inverting();
}


// Phase 1 is the one phase in which the family answers presses and moves, so ending the tool
// leaves it ready for the next text.
void end_text_tool() {
    set_only_phase(1);
    state.tool.text_typing_active = 0;
}

void clear_text_overlays() {
    // The crosshair is drawn by inverting, so drawing it again at the same place removes it. Its
    // position is then forgotten; otherwise a later erase would invert the pixels once more and
    // bring it back.
    if (current_phase() == 1 && has_crosshair()) element::xor_crosshair(state.view.crosshair_pos);
    state.view.crosshair_pos = no_point;
    call_hook(overlay_targets.surface_changed);
}

// ---- editing a stored text

void edit_flow_text_on_canvas() {
    // Edits the object named by edited_text_object, which the caller sets beforehand. The tool
    // state is the text tool's while the editor is open and the selection tool's afterwards, on
    // "&OK" and on cancel alike.
    const int32_t p = state.text.edited_text_object;
    TfTextEditor* editor = fTextEditor;
    TFlowingTextAttributes a;
    // The order of the tests counts: the kind is asked for only with a positive position, and the
    // attributes are read only from a flowing text.
    if (p <= 0 || !editor || get_object_kind(p) != kind_flowing_text || !get_flowing_text_attributes(p, a)) return;

    for (int k = 1; k < text_buffer_lines; ++k) {
        state.text.text_lines[size_t(k)].clear();
        state.text.text_line_styles[size_t(k)].clear();
    }
    // The text's colours and effects go to the editor and come back from it
    // into the text; the current ones stay, and so does the current
    // sub-layer: the text keeps its own.
    TfTextEditor::Look look{0, 0, a.gradient_code, a.direction_3d, a.depth_3d, a.line_spacing};
    get_gradient_colours(p, look.colour, look.second_colour);
    state.text.text_alignment = a.alignment;
    double x = 0, y = 0;
    int n = 0;
    get_flowing_text_lines(p, x, y, n);
    state.text.text_line_count = uint8_t(std::clamp(n, 0, max_flowing_text_lines));
    const std::vector<std::string> old_lines(state.text.text_lines.begin() + 1, state.text.text_lines.begin() + 1 + n);
    const std::vector<std::string> old_styles(state.text.text_line_styles.begin() + 1,
                                              state.text.text_line_styles.begin() + 1 + n);
    // The pixel anchor is for the view only; x and y stay as they were read and go back into the
    // object unchanged.
    text_tool.text_anchor = current_view().guarded().pixel({x, y});
    state.text.text_angle_tenths = uint16_t(angle_tenths_in_turn(a.angle) & 0xFFFF);
    state.tool.tool_state = tool_surface_text;
    set_only_phase(1);
    state.tool.last_tool_per_group[text_group] = tool_surface_text;
    state.tool.text_typing_active = 1;
    erase_crosshair();

    editor->TextSizeFaktor = 2.76;
    editor->TextName = a.font_name;
    editor->setTextHoehe(a.height);
    editor->setTextFormat(a.alignment);
    editor->TextFarbe = look.colour;
    editor->look = look;
    editor->clear();
    for (size_t k = 0; k < old_lines.size(); ++k) {
        editor->SetLine(int(k), old_lines[k]);
        editor->SetStyle(int(k), old_styles[k]);
    }
    editor->exec();

    state.tool.dialog_just_closed = 1;
    set_only_phase(1);
    state.tool.tool_state = tool_select;
    state.tool.text_typing_active = 0;

    // After a cancel the object is not touched at all; only the tool state is reset and the window
    // redrawn.
    if (!state.text.text_editor_cancelled) {
        set_object_selected(p, 1);
        compute_selection_extents();
        {
            // The object is selected before the scope opens, and the inner braces close the scope
            // before the selection is dropped again.
            EditScope scope(EditKind::in_place);
            state.text.text_font_name = editor->TextName;
            state.text.text_font_height_px = height_px_of(editor->TextHoehe());
            state.text.text_alignment = uint8_t(std::clamp(editor->TextFormat(), 0, 2));
            int count = int(old_lines.size());
            if (editor->LineCount() > 0) {
                count = take_editor_lines(*editor);
            } else {
                // An emptied editor does not empty the text: the old lines and styles go back into
                // the buffer and are written again, while the new font, height, alignment and look
                // still apply.
                for (size_t k = 0; k < old_lines.size(); ++k) {
                    state.text.text_lines[k + 1] = old_lines[k];
                    state.text.text_line_styles[k + 1] = old_styles[k];
                }
            }
            state.text.text_line_count = uint8_t(count);
            // Measured afresh even when the lines are the old ones, since a changed font or height
            // alters the width.
            const int32_t w = widest_buffer_line(count);
            update_flowing_text_object(p, state.text.text_font_name, count, x, y, float(w) / 10.0f,
                                       float(editor->TextHoehe()), a.angle, state.text.text_alignment,
                                       editor->look.colour, editor->look.second_colour, editor->look.gradient_mode,
                                       editor->look.direction_3d, editor->look.depth_3d, editor->look.line_spacing);
        }
        deselect_all_quiet();
        compute_selection_extents();
    }
    redraw_main_window();
    wartecursor(false);
}

void edit_picked_flowing_text() {
    // The frame is erased while the selection it surrounds still exists; after the deselection its
    // extents would no longer match what is on screen.
    if (state.selection.something_selected) erase_main_selection_frame();
    deselect_all_quiet();
    const int32_t p = state.text.edited_text_object;
    if (p > 0 && p <= store.object_positions_used) {
        // Selected and dropped again: the next edit takes a fresh undo snapshot.
        set_object_selected(p, 1);
        set_object_selected(p, 0);
    }
    compute_selection_extents();
    cursorclip(false);
    state.tool.tool_state = tool_surface_text;
    edit_flow_text_on_canvas();
}

// ---- the family

void TextFamily::press(int phase, const ToolInput& in) {
    // One press completes a text, so there is no second phase to handle.
    if (phase == 1) handle_text_first_click(in);
}

// Before the press the crosshair follows the pointer; in another phase the empty result reports no
// point.
std::optional<TPointD> TextFamily::track(int phase, const ToolInput& in) {
    if (phase != 1) return std::nullopt;
    return element::track_crosshair_before_click(in, true);
}

void TextFamily::end() { end_text_tool(); }

void TextFamily::clear() { clear_text_overlays(); }

// Made on the first call and the same object ever after, which lets the uninstalling recognise it
// by its address.
TextFamily& text_family() {
    static TextFamily family;
    return family;
}

void install_text_tool(TFenster& window) {
    (void)window;
    register_tool_family(ToolFamilyId::text, &text_family());
    // The second colour serves a flowing text only with a gradient or a 3D effect.
    command_enabling_hooks.text_editor_colours_off = [] {
        // True only when both "no gradient" and "no 3D effect" are checked. With a horizontal
        // gradient and no 3D effect it is false, and the colours stay available. Before the editor
        // exists it is false as well.
        return fTextEditor && fTextEditor->VerlaufOhne->isChecked() && fTextEditor->Richtung3D[0]->isChecked();
    };
    // An entry already registered for the tool is kept, so a second installation adds no
    // duplicate.
    if (const CoordEntryRow* row = find_coord_entry(tool_flowing_text); !row)
        register_standard_coord_entries(tool_flowing_text, tool_surface_text);
}

void uninstall_text_tool() {
    // Removes the family only while it is still the registered one; another family under this id
    // is left in place.
    if (tool_family(ToolFamilyId::text) == &text_family()) register_tool_family(ToolFamilyId::text, nullptr);
    command_enabling_hooks.text_editor_colours_off = nullptr;
}

}  // namespace zk
