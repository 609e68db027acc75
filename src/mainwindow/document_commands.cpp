#include "mainwindow/layer_commands.h"
#include "mainwindow/document_commands.h"

#include <array>
#include <optional>
#include <new>

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

#include "files/document_files.h"
#include "files/drawing_file_hooks.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/command_guard.h"
#include "mainwindow/exchange_formats.h"
#include "mainwindow/fenster.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/load_abort_dialog.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/named_views.h"
#include "mainwindow/open_dialog.h"
#include "mainwindow/property_bars.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/window_calls.h"
#include "model/edits/step_tables.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "model/settings/line_styles.h"
#include "model/settings/message_texts.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/store_check.h"
#include "model/store/object_store.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/diagnostics.h"
#include "platform/folders.h"
#include "platform/large_block.h"
#include "platform/message.h"
#include "render/overlays.h"
#include "render/view.h"

namespace zk {

DocumentState document_state;

namespace {

const char* const msg_not_a_drawing = "Datei enthält keine gültige Zeichnung oder ist defekt!";
const char* const msg_macro_running =
    "Während ein Makro läuft, kann keine Zeichnung angelegt, geöffnet oder gespeichert werden.";
const char* const autosave_title = "Automatisches Speichern...";
constexpr int proj_datum_row = 10, proj_datei_name_row = 11, datei_name_row = 28;

// The "Datei" menu. Items hidden by default are set hidden at installation.
const std::array document_rows = {
    MenuCommand{"Datei1", "Neu1", "&Neue Zeichnung ", "Ctrl+N", &Neu1Click, 10101},
    MenuCommand{"Datei1", "ffnen1", "Zeichnung &öffnen...", "Ctrl+O", &ffnen1Click, 10102},
    MenuCommand{"Datei1", "Zuladen1", "Zuladen...", "", &Zuladen1Click, 10102},
    MenuCommand{"Datei1", "PlanSchlieen1", "Zeichnung sch&ließen", "", &PlanSchlieen1Click, 10103},
    MenuCommand{"Datei1", "Sichern1", "Zeichnung &speichern", "Ctrl+S", &Sichern1Click, 10104, true},
    MenuCommand{"Datei1", "Sichernunter1", "Zeichnung speichern &unter...", "", &Sichernunter1Click, 10105},
    MenuCommand{"Datei1", "Speichern1", "&Speichern...", "", &Speichern1Click, 529, true},
    MenuCommand{"Datei1", "SpeichernbeimBeenden1", "Speichern beim Be&enden", "", &SpeichernbeimBeenden1Click, 529},
    MenuCommand{"Datei1", "Datei11", "Datei1", "", [](TFenster& w) { open_recent_file(w, 1); }, 10106, true},
    MenuCommand{"Datei1", "Datei21", "Datei2", "", [](TFenster& w) { open_recent_file(w, 2); }, 10106},
    MenuCommand{"Datei1", "Datei31", "Datei3", "", [](TFenster& w) { open_recent_file(w, 3); }, 10106},
    MenuCommand{"Datei1", "Datei41", "Datei4", "", [](TFenster& w) { open_recent_file(w, 4); }, 10106},
    MenuCommand{"Datei1", "Datei51", "Datei5", "", [](TFenster& w) { open_recent_file(w, 5); }, 10106},
    MenuCommand{"Datei1", "Datei61", "Datei6", "", [](TFenster& w) { open_recent_file(w, 6); }, 10106},
};

std::string today() { return from_qstring(QDate::currentDate().toString("dd.MM.yyyy")); }

std::string file_name_only(const std::string& path) { return from_qstring(QFileInfo(to_qstring(path)).fileName()); }

void set_action_enabled(TFenster& w, const char* name, bool on) {
    if (QAction* a = w.action(name)) a->setEnabled(on);
}

void set_save_enabled(TFenster& w, bool on) {
    w.save_command_enabled = on;
    set_action_enabled(w, "Sichern1", on && !state.ops.macro_run_active);
}

// The drawing a macro run works in stays on the screen and unwritten until
// the run ends: opened over, the rest of the run would draw into the other
// drawing; a tool started meanwhile would leave its point request unanswered.
bool refused_during_macro_run() {
    if (!state.ops.macro_run_active) return false;
    show_main_status_text(msg_macro_running);
    return true;
}

void set_caption(TFenster& w, const std::string& name) {
    w.setWindowTitle(to_qstring(system_texts.caption_program + " - " + name));
}

void wait_cursor(bool on) { call_hook(services.wait_cursor, on); }

void activate_select_tool() { pfeilaktiv(); }

void integrity_check_now() {
    check_store_integrity();
    state.document.last_integrity_check_tick = tick_ms();
}

// A new or opened drawing starts with line style 1 and the line-type table
// of "Linien.ini" (an older drawing file may then bring a table of its own).
void show_working_surface() {
    init_line_type_table();
    if (dispatch_hooks.render_line_previews)
        dispatch_hooks.render_line_previews();
    else
        refresh_line_style_lists();
    show_current_attributes();
}

// The drawing's own program name: files of that name are scratch files, kept
// in the private temporary folder and never given a backup.
bool is_program_drawing_name(const std::string& name) {
    const std::string scratch = temp_file_path("zelkora.ZKZ");
    return !scratch.empty() && name == scratch;
}

enum class SaveAnswer { saved_or_no, cancel };

// The save question of new, open, close and the recent files. Yes that ends
// without a saved drawing (a failed write, a cancelled dialog) answers as
// Cancel: the command stops and the drawing stays.
SaveAnswer save_question(TFenster& w) {
    if (!state.document.drawing_modified) return SaveAnswer::saved_or_no;
    const MessageResult answer = show_message(system_texts.msg_save_drawing_question, MessageKind::Confirmation,
                                              MessageButtons::YesNoCancel);
    if (answer == MessageResult::No) return SaveAnswer::saved_or_no;
    if (answer != MessageResult::Yes) return SaveAnswer::cancel;
    bool saved = false;
    if (w.save_command_enabled && !w.drawing_file_name.empty())
        saved = save_drawing_file(w);
    else
        saved = save_drawing_as(w);
    return saved ? SaveAnswer::saved_or_no : SaveAnswer::cancel;
}

void delete_autosave_files() {
    if (!state.settings.autosave_delete_on_close) return;
    for (const std::string& f : {state.document.autosave_file_name, state.document.backup_file_name})
        if (!f.empty() && QFileInfo::exists(to_qstring(f))) QFile::remove(to_qstring(f));
}

int64_t live_object_count() {
    int64_t n = 0;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p)) ++n;
    return n;
}

void show_recent_files(TFenster& w) {
    const auto& e = settings.recent_files;
    for (int k = 0; k < recent_file_count; ++k) {
        const std::string name = "Datei" + std::to_string(k + 1) + "1";
        if (QAction* a = w.action(name.c_str())) {
            const bool filled = !e[size_t(k)].empty();
            if (filled) a->setText(to_qstring(e[size_t(k)]));
            a->setVisible(filled);
        }
    }
    for (const char* separator : {"N2", "N14"})
        if (QAction* a = w.action(separator)) a->setVisible(!e[0].empty());
}

// Names the separators around the recent files, as the menu's other items are named.
void name_recent_separators(TFenster& w) {
    if (!w.Datei1) return;
    const QList<QAction*> items = w.Datei1->actions();
    for (qsizetype i = 1; i < items.size(); ++i) {
        if (items[i]->objectName() == "Datei11" && items[i - 1]->isSeparator()) items[i - 1]->setObjectName("N2");
        if (items[i - 1]->objectName() == "Datei61" && items[i]->isSeparator()) items[i]->setObjectName("N14");
    }
}

bool is_native_drawing_suffix(const std::string& ext) {
    return ext == "ZKZ" || ext == "PLA" || ext == "ZEI" || ext == "BAK";
}

// Whether a drawing file's reading can begin (its start is read, not the
// whole file). Otherwise the message, and nothing else happens: the drawing
// on the screen stays as it is.
bool readable_drawing_file(const std::string& name) {
    // A suffix of no drawing format (the foreign formats are read apart).
    if (!is_native_drawing_suffix(upper_suffix(name))) {
        show_message(msg_not_a_drawing, MessageKind::Error, MessageButtons::Ok);
        return false;
    }
    switch (check_drawing_file(name).value_or(DrawingCheck::damaged)) {
        case DrawingCheck::readable: return true;
        case DrawingCheck::not_a_drawing:
            show_message(msg_not_a_drawing, MessageKind::Error, MessageButtons::Ok);
            return false;
        case DrawingCheck::damaged: break;
    }
    show_message(system_texts.msg_file_damaged, MessageKind::Error, MessageButtons::Ok);
    return false;
}

// Reads a native drawing, streamed from its file; on failure the message
// unless everything was discarded. What an interrupted save of this drawing
// left beside it goes at its open.
bool read_native(const std::string& name, LoadSession& session) {
    const bool ok = read_drawing_file(name, session) && !state.ops.load_failed;
    if (!ok && !state.ops.load_discard_all)
        show_message(system_texts.msg_file_damaged, MessageKind::Error, MessageButtons::Ok);
    return ok;
}

// Drops a drawing that could not be read: an empty new drawing without asking.
void close_without_question(TFenster& w) {
    state.document.drawing_modified = 0;
    PlanSchlieen1Click(w);
}

enum class OpenResult { kept, opened, given_up };

// A drawing of a foreign format (QRX, DVG, MBA). A file that cannot be read
// or is none of them leaves the drawing as it is (kept); a damaged one keeps
// what could be read (its reader has said so); given up when nothing stays.
OpenResult open_foreign(TFenster& w, const ForeignFormat& format, const std::string& name, bool merging) {
    QFile file(to_qstring(name));
    if (!file.open(QIODevice::ReadOnly)) {
        show_message(system_texts.msg_file_damaged, MessageKind::Error, MessageButtons::Ok);
        return OpenResult::kept;
    }
    // An imported format is streamed by its importer: only its start is looked at here.
    constexpr qint64 import_head_bytes = 4096;
    const QByteArray bytes = format.import_file ? file.read(import_head_bytes) : file.readAll();
    file.close();
    const std::string_view data(bytes.constData(), size_t(bytes.size()));
    if (!format.recognises(data)) {
        show_message(msg_not_a_drawing, MessageKind::Error, MessageButtons::Ok);
        return OpenResult::kept;
    }
    if (!merging) {
        // An imported file brings objects only: the drawing around them starts empty.
        if (format.import_file) new_drawing(w);
        clear_named_views();
        w.drawing_file_name = name;
        set_caption(w, name);
        clear_all_objects();
        state.document.drawing_info_values = {};
        state.document.texture_names.clear();
        state.document.texture_pictures.clear();
        state.document.texture_count = 0;
    }
    wait_cursor(true);
    const ForeignReadResult result = format.import_file ? format.import_file(name) : format.read(data, name);
    wait_cursor(false);
    if (result == ForeignReadResult::discarded || result == ForeignReadResult::not_this_format) {
        if (!merging) close_without_question(w);
        return OpenResult::given_up;
    }
    // A foreign file is never overwritten by the plain save: it asks for a name.
    if (!merging) set_save_enabled(w, false);
    if (result == ForeignReadResult::read) ringspeicher(w, name);
    state.view.partial_redraw_pending = 0;
    zoom_to_sheet();
    set_surface_moves_resting(true);
    state.document.drawing_modified = merging ? 1 : 0;
    return OpenResult::opened;
}

}  // namespace

// ---- installation

void install_document_commands(TFenster& window) {
    // The rows go before those already in the menu ("&Beenden" ends it).
    QAction* first = window.Datei1 && !window.Datei1->actions().isEmpty() ? window.Datei1->actions().front() : nullptr;
    add_menu_commands(window, document_rows);
    if (window.Datei1 && first) {
        QMenu* menu = window.Datei1;
        const QList<QAction*> items = menu->actions();
        const qsizetype at = items.indexOf(first);
        // Move what the rows added in front of the old first item, and close
        // the recent files with their separator.
        for (qsizetype i = at + 1; i < items.size(); ++i) {
            menu->removeAction(items[i]);
            menu->insertAction(first, items[i]);
        }
        menu->insertSeparator(first);
        // The two ways out close the menu: "Sch&ließen", then "&Beenden".
        QAction* close = window.action("Schlieen1");
        if (close && close != first && menu->actions().contains(close)) {
            menu->removeAction(close);
            menu->insertAction(first, close);
        }
    }
    name_recent_separators(window);
    for (const char* hidden : {"PlanSchlieen1", "Zuladen1", "SpeichernbeimBeenden1"})
        if (QAction* a = window.action(hidden)) a->setVisible(false);
    set_save_enabled(window, window.save_command_enabled);
    show_recent_files(window);

    TFenster* w = &window;
    services.autosave = [w] { autosave(*w); };
    drawing_file_hooks.ask_load_abort = [] { return ask_load_abort(); };
}

void document_commands_for_macro_run(TFenster& w, bool running) {
    for (const char* name : {"Neu1", "ffnen1", "Sichernunter1", "Datei11", "Datei21", "Datei31", "Datei41", "Datei51",
                             "Datei61"})
        set_action_enabled(w, name, !running);
    set_action_enabled(w, "Sichern1", !running && w.save_command_enabled);
}

void uninstall_document_commands() {
    services.autosave = nullptr;
    drawing_file_hooks.ask_load_abort = nullptr;
    document_state = DocumentState{};
}

// ---- new and close

void new_drawing(TFenster& w) {
    clr();
    show_working_surface();
    reset_undo_history();
    clear_all_objects();
    reset_object_store();
    state.selection.grip_edit_active = 0;
    state.view.partial_redraw_pending = 0;
    state.document.drawing_info_values = {};
    state.document.texture_names.clear();
    state.document.texture_pictures.clear();
    state.document.texture_count = 0;
    reset_autosave_count();
    zoom_to_sheet();

    state.layers.current_layer = 0;
    state.layers.current_sub_layer = 0;
    for (auto& names : state.layers.sub_layer_names) names.fill(std::string());
    for (auto& visible : state.layers.sub_layer_visible) visible.fill(0);
    state.layers.layer_names.fill(std::string());
    for (auto& protect : state.layers.layer_protect) protect.fill(0);
    state.sheet.user_axes_angle = 0;
    state.snap.grid_angle = 0;
    state.sheet.user_origin_x = state.sheet.sheet_origin_x + 20;
    state.sheet.user_origin_y = state.sheet.sheet_origin_y + state.sheet.sheet_height - 20;
    state.snap.grid_origin_x = state.sheet.user_origin_x;
    state.snap.grid_origin_y = state.sheet.user_origin_y;

    state.layers.layer_names[1] = system_texts.text_layer_prefix + "1";
    state.layers.current_layer = 1;
    state.layers.sub_layer_names[1][1] = system_texts.text_sub_layer_prefix + "1";
    state.layers.current_sub_layer = 1;
    state.layers.layer_active_sub_layer[1] = 1;
    state.layers.layer_scales[1] = 0;
    clear_named_views();
    refresh_layer_combo();
    refresh_sublayer_combo();

    w.Figurzeichnen();
    set_save_enabled(w, false);
    state.document.drawing_modified = 0;
    set_surface_moves_resting(true);
    w.setWindowTitle(to_qstring(system_texts.caption_new_drawing));
    w.drawing_file_name.clear();
    undo_commands(false, false);
    set_drawing_info_value(proj_datum_row, today());
}

void Neu1Click(TFenster& w) {
    if (refused_during_macro_run()) return;
    w.save_cancelled = false;
    if (save_question(w) == SaveAnswer::saved_or_no) new_drawing(w);
    restart_autosave_timer();
    integrity_check_now();
    activate_select_tool();
}

void PlanSchlieen1Click(TFenster& w) {
    w.save_cancelled = false;
    if (save_question(w) == SaveAnswer::cancel) return;
    if (state.selection.grip_marks_shown) erase_grip_marks();
    state.selection.grip_edit_active = 0;
    delete_autosave_files();
    clr();
    clear_all_objects();
    reset_object_store();
    reset_autosave_count();
    set_running_tool(tool_none);
    new_drawing(w);
    restart_autosave_timer();
}

// ---- open and merge

void ffnen1Click(TFenster& w) {
    if (refused_during_macro_run()) return;
    bool opened = false;
    if (!state.ops.file_io_active) {
        w.save_cancelled = false;
        if (save_question(w) == SaveAnswer::saved_or_no) {
            toolboxcursor();
            deselect_all();
            state.selection.grip_edit_active = 0;
            opened = open_drawing_with_dialog(w, ReadMode::open);
            // The autosave copies belong to the drawing that stays when nothing was opened.
            if (opened) delete_autosave_files();
            if (!document_state.open_dialog_file_name.empty())
                settings.paths.path_drawings = from_qstring(
                    QFileInfo(to_qstring(document_state.open_dialog_file_name)).absolutePath() + "/");
        }
    }
    integrity_check_now();
    activate_select_tool();
}

void Zuladen1Click(TFenster& w) {
    if (!state.ops.file_io_active) {
        toolboxcursor();
        deselect_all();
        state.selection.grip_edit_active = 0;
        open_drawing_with_dialog(w, ReadMode::merge);
    }
    integrity_check_now();
    activate_select_tool();
}

namespace {

enum class ZoomRedraw { at_zoom, left_to_caller };

// Every way a drawing comes in ends here (the open dialog, a name, the
// command line, the recent files, a merge), so that each leaves the same
// history. A drawing opened is the history's base: undo and redo are off,
// and no undo takes it away. A merge is one step on top of the user's
// history: undo takes it back whole, with the layers and the sheet it
// brought, and leaves the drawing as it was before it.
void settle_history(OpenResult result, bool merging) {
    if (result == OpenResult::kept) return;  // nothing came in
    if (merging)
        show_history_command_states();
    else
        make_history_base();
}

// The one open sequence of a named file, native or foreign, into the drawing
// (open: replacing it; merge: adding to it), within the caller's session.
// Ends with the drawing read and zoomed; the caller draws it and does what
// its command adds.
OpenResult read_native_into_drawing(TFenster& w, const std::string& name, LoadSession& session, ZoomRedraw zoom);

// The layer menus, boxes and sub-layer commands show the layers the drawing
// now has: whatever was read (opened, merged, imported, or partly read
// before a failure) named them anew.
OpenResult read_into_drawing(TFenster& w, const std::string& name, LoadSession& session, ZoomRedraw zoom) {
    document_state.open_dialog_file_name = name;
    // A merge brings the file's layer table, sheet and scale with its
    // objects: its step holds them, and its undo takes them back.
    std::optional<TablesKept> merged_tables;
    if (session.merging()) merged_tables.emplace();
    const int8_t step_before = store.undo_step_current;
    const unsigned long shortages_before = memory_shortages();
    OpenResult result = OpenResult::kept;
    if (const ForeignFormat* foreign = foreign_format_for(upper_suffix(name))) {
        if (!session.merging()) show_working_surface();
        result = open_foreign(w, *foreign, name, session.merging());
    } else {
        result = read_native_into_drawing(w, name, session, zoom);
        // Older drawing files bring line styles of their own.
        if (result != OpenResult::kept) refresh_line_style_lists();
    }
    // A merge that memory ran short for (refused, or let through on the
    // memory reserve) is refused whole, as a paste is: what it brought goes
    // again, the layer table and the sheet stand as before, and the user is
    // told. (Once the store could not grow for the merged objects, the
    // emergency copy has been written instead.)
    if (session.merging() && result != OpenResult::kept && memory_shortages() != shortages_before &&
        !state.ops.skip_preview_picture) {
        if (store.undo_step_current != step_before) abandon_current_step();
        if (merged_tables) merged_tables->put_back();
        take_memory_shortage();
        tell_memory_shortage(drawings_saved(), true, true);
        result = OpenResult::given_up;
    }
    if (merged_tables) merged_tables->hold();
    settle_history(result, session.merging());
    if (result != OpenResult::kept) refresh_sublayer_combo();
    return result;
}

OpenResult read_native_into_drawing(TFenster& w, const std::string& name, LoadSession& session, ZoomRedraw zoom) {
    const bool merging = session.merging();
    // A file that cannot be read leaves the drawing as it is, name and all.
    if (!readable_drawing_file(name)) return OpenResult::kept;
    if (!merging) {
        show_working_surface();
        clear_named_views();
        w.drawing_file_name = name;
        set_caption(w, name);
    }
    wait_cursor(true);
    const int8_t step_before = store.undo_step_current;
    const int64_t live_before = merging ? live_object_count() : 0;
    if (!merging) clear_all_objects();
    const bool read = read_native(name, session);
    if (!read) {
        state.ops.load_failed = 1;
        if (merging) {
            // Everything discarded: the objects read so far go again.
            if (state.ops.load_discard_all && live_object_count() > live_before &&
                store.undo_step_current != step_before)
                abandon_current_step();
        } else {
            // Only the user's "discard all" or a lack of memory end here.
            close_without_question(w);
        }
    } else {
        if (!merging) set_save_enabled(w, upper_suffix(name) != "BAK" && !drawing_read_was_incomplete());
        ringspeicher(w, name);
        state.view.partial_redraw_pending = 0;
        if (zoom == ZoomRedraw::at_zoom) {
            zoom_to_sheet();
        } else {
            const OperationFlag quiet(state.view.redraw_suppressed);
            zoom_to_sheet();
        }
        // A merge changes the drawing, which keeps its own name.
        state.document.drawing_modified = merging ? 1 : 0;
    }
    wait_cursor(false);
    return read ? OpenResult::opened : OpenResult::given_up;
}

}  // namespace

bool open_drawing_with_dialog(TFenster& w, ReadMode mode) {
    OpenResult result = OpenResult::kept;
    {
        LoadSession session(mode, LoadSession::Span::command);
        const std::string chosen =
            ask_file_name_with(run_open_pla_dialog, FileDialogKind::Open,
                               session.merging() ? "Zeichnung zuladen" : "Zeichnung öffnen",
                               settings.paths.path_drawings, drawing_open_filter);
        if (!chosen.empty()) {
            result = read_into_drawing(w, chosen, session, ZoomRedraw::at_zoom);
            if (result == OpenResult::opened) set_surface_moves_resting(true);
            if (result != OpenResult::kept) w.Figurzeichnen();
        }
    }
    reset_autosave_count();
    return result != OpenResult::kept && (result == OpenResult::opened || mode == ReadMode::open);
}

namespace {

OpenResult open_by_name(TFenster& w, const std::string& file_name) {
    OpenResult result = OpenResult::kept;
    {
        LoadSession session(ReadMode::open, LoadSession::Span::command);
        // The drawing is drawn once, below, when everything of the open is
        // done: not also at the zoom.
        result = read_into_drawing(w, file_name, session, ZoomRedraw::left_to_caller);
    }
    if (result == OpenResult::kept) return result;
    state.document.drawing_modified = 0;
    reset_autosave_count();
    check_store_integrity();
    w.Figurzeichnen();
    return result;
}

}  // namespace

bool open_drawing_by_name(TFenster& w, const std::string& file_name) {
    if (refused_during_macro_run()) return false;
    return open_by_name(w, file_name) == OpenResult::opened;
}

void open_recent_file(TFenster& w, int entry) {
    if (entry < 1 || entry > recent_file_count) return;
    const std::string name = settings.recent_files[size_t(entry - 1)];
    if (name.empty() || state.ops.file_io_active || refused_during_macro_run()) return;
    w.save_cancelled = false;
    // The autosave goes only with the drawing it belongs to: after a save or a
    // deliberate "Nein", once the file replaced it. After Cancel the drawing
    // stays modified, and a file that could not be read keeps the drawing;
    // either way its autosave may be all there is of its changes.
    const bool replaced =
        save_question(w) == SaveAnswer::saved_or_no && open_by_name(w, name) != OpenResult::kept;
    if (replaced) delete_autosave_files();
    activate_select_tool();
}

// ---- save

namespace {

// Writes the drawing to target: the backup of a good old file first, then
// the atomic replace. The drawing's name and flags are left to the caller.
bool write_with_backup(const std::string& target) {
    if (state.settings.make_backup && !is_program_drawing_name(target) && QFileInfo::exists(to_qstring(target))) {
        try {
            const std::string backup = backup_name_for(target);
            if (make_backup_copy(target, backup)) state.document.backup_file_name = backup;
        } catch (const std::bad_alloc&) {
            // No memory for the copy: the save itself still replaces the file whole.
            record_current_exception("save: backup copy");
        }
    }
    return write_drawing_file(target);
}

enum class SaveTarget { drawing, autosave };

// Writes the drawing to `target`: the drawing's own file `name` (already
// brought to ".ZKZ"), or the autosave copy beside it. The target is chosen
// by the caller and passed here: no flag left set by an earlier command can
// turn an ordinary save into a write of the autosave copy.
bool save_to(TFenster& w, const std::string& name, SaveTarget kind) {
    if (state.ops.file_io_active) return false;
    const OperationFlag busy(state.ops.operation_busy);
    wait_cursor(true);
    struct CursorBack {
        ~CursorBack() {
            try {
                wait_cursor(false);
            } catch (...) {
                note_current_exception("save: cursor");
            }
        }
    } cursor_back;
    const bool automatic = kind == SaveTarget::autosave;
    const std::string target = automatic ? autosave_name_for(name) : name;
    // What killed writes left of the drawing's file and of its copies.
    remove_scratch_copies_of_drawing(name);
    if (automatic) state.document.autosave_file_name = target;
    // The drawing's new name is made before the write: once the file is
    // written, nothing may fail before the drawing carries its name.
    std::string drawing_name = automatic ? w.drawing_file_name : name;
    std::string dialog_name = automatic ? document_state.open_dialog_file_name : name;
    const bool ok = write_with_backup(target);
    if (!ok) return false;
    w.drawing_file_name.swap(drawing_name);
    document_state.open_dialog_file_name.swap(dialog_name);
    if (!automatic) {
        // Only the drawing's own file takes the change mark: an automatic
        // copy leaves the drawing marked as changed.
        state.document.drawing_modified = 0;
        note_drawing_saved();
    } else {
        ++state.document.autosave_count;
    }
    // The file is written: what memory keeps from the caption and the recent
    // files does not make the save a failed one.
    try {
        set_save_enabled(w, true);
        if (!automatic && !is_program_drawing_name(name)) set_caption(w, name);
        ringspeicher(w, w.drawing_file_name);
    } catch (...) {
        note_current_exception("save: caption and recent files");
    }
    return true;
}

// The save under name (already brought to ".ZKZ").
bool save_under(TFenster& w, const std::string& name) { return save_to(w, name, SaveTarget::drawing); }

}  // namespace

bool save_drawing_file(TFenster& w) {
    if (w.drawing_file_name.empty()) return save_drawing_as(w);
    const std::string target = drawing_save_name(w.drawing_file_name);
    // A drawing read from a file of an older format is saved as ".ZKZ" beside
    // it: another drawing of that name is replaced only when the user says so.
    if (!may_replace_file(w.drawing_file_name, target)) {
        w.save_cancelled = true;
        return false;
    }
    return save_under(w, target);
}

bool save_drawing_as(TFenster& w) {
    if (state.ops.file_io_active) return false;
    const QFileInfo current(to_qstring(w.drawing_file_name));
    const std::string proposal =
        w.drawing_file_name.empty() ? std::string() : drawing_save_name(w.drawing_file_name);
    const OperationFlag busy(state.ops.operation_busy);
    const std::string title = document_state.autosave_in_progress ? autosave_title : "Zeichnung speichern";
    const FileDialogChoice chosen = ask_file_choice(FileDialogKind::Save, title, proposal, drawing_save_filter);
    // "Nein" to replacing another file is a cancel as well: nothing was saved.
    const std::string name = confirmed_save_name(chosen, drawing_save_filter);
    bool saved = false;
    if (name.empty()) {
        w.save_cancelled = true;
    } else {
        // A save through this dialog is an ordinary one.
        document_state.autosave_in_progress = false;
        const auto saved_info = state.document.drawing_info_values;
        const int row = drawing_info_cell(proj_datei_name_row, 1).empty() ? proj_datei_name_row : datei_name_row;
        set_drawing_info_value(row, file_name_only(name));
        saved = save_under(w, name);
        if (!saved) state.document.drawing_info_values = saved_info;
    }
    return saved;
}

void Sichern1Click(TFenster& w) {
    if (state.ops.file_io_active || !w.save_command_enabled || refused_during_macro_run()) return;
    save_drawing_file(w);
}

void Sichernunter1Click(TFenster& w) {
    if (state.ops.file_io_active || refused_during_macro_run()) return;
    w.save_cancelled = false;
    save_drawing_as(w);
    state.view.partial_redraw_pending = 0;
    w.Figurzeichnen();
}

void Speichern1Click(TFenster& w) {
    if (!create_dialog_by_name("speicherung")) return;
    if (QWidget* dialog = current_dialog()) {
        if (auto* d = qobject_cast<QDialog*>(dialog)) d->exec();
    }
    (void)w;
}

void SpeichernbeimBeenden1Click(TFenster&) {}

// ---- recent files

void ringspeicher(TFenster& w, const std::string& file_name) {
    if (w.opening_template) return;
    push_recent_file(settings.recent_files, file_name);
    show_recent_files(w);
}

// ---- automatic save

void autosave(TFenster& w) {
    if (!state.settings.autosave_enabled || !state.document.drawing_modified || current_phase() != 1 || state.tool.drag_in_progress ||
        state.ops.file_io_active || document_state.autosave_in_progress)
        return;
    const int64_t now = tick_ms();
    if (now <= state.document.autosave_start_tick + state.settings.autosave_interval) return;
    // Released however the save ends: the running mark, the window held off
    // while the copy is written, and the interval's new start.
    struct Running {
        TFenster& w;
        bool disabled = false;
        explicit Running(TFenster& window) : w(window) { document_state.autosave_in_progress = true; }
        ~Running() {
            document_state.autosave_in_progress = false;
            try {
                state.document.autosave_start_tick = tick_ms();
            } catch (...) {
                note_current_exception("autosave: interval");
            }
            // Enabling walks every control and may find no memory half-way:
            // then it is done again from the start.
            for (int attempt = 0; disabled && attempt < 2; ++attempt) {
                try {
                    if (attempt > 0) w.setEnabled(false);
                    w.setEnabled(true);
                    disabled = false;
                } catch (...) {
                    note_current_exception("autosave: enabling the window");
                }
            }
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(w);
    const OperationFlag busy(state.ops.operation_busy);
    if (w.save_command_enabled && !w.drawing_file_name.empty()) {
        // Marked first: a window left half disabled is enabled again too.
        running.disabled = true;
        w.setEnabled(false);
        save_to(w, drawing_save_name(w.drawing_file_name), SaveTarget::autosave);
    } else {
        // A drawing never saved asks for its name; the drawing stays marked
        // as changed, as after every automatic save.
        const uint8_t modified = state.document.drawing_modified;
        toolboxcursor();
        w.save_cancelled = false;
        save_drawing_as(w);
        state.document.drawing_modified = modified;
    }
}

void restart_autosave_timer() {
    TSaveOpt saving;
    if (!read_ini_save_options(saving)) {
        show_message("Ein interner Fehler ist aufgetreten: INI-Datei-Name nicht gesetzt!", MessageKind::Error,
                     MessageButtons::Ok);
        return;
    }
    state.settings.autosave_enabled = saving.autosave_on;
    state.settings.autosave_interval = saving.autosave_interval_ms;
    state.document.autosave_start_tick = tick_ms();
}

void delete_temp_files_at_exit() { delete_exit_scratch_files(); }

}  // namespace zk
