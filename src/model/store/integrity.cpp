#include "model/store/integrity.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "model/edits/step_tables.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/diagnostics.h"
#include "platform/folders.h"
#include "platform/large_block.h"
#include "platform/message.h"

namespace zk {

namespace {

const std::string emergency_leaf = "Notsicherung.zkz";

// The writer's failure, thrown or reported, is a failed attempt.
bool try_write(const std::string& path) {
    if (!services.write_emergency_file) return false;
    try {
        return services.write_emergency_file(path);
    } catch (...) {
        record_current_exception("emergency save: writer");
        return false;
    }
}

bool writable_folder(const QString& folder) {
    const QFileInfo info(folder.isEmpty() ? QDir::currentPath() : folder);
    return info.isDir() && info.isWritable();
}

struct Candidate {
    std::string name;
    bool writable = false;
};

// Where the copy may go, first choice first: the drawing's folder (the
// working folder for a drawing never saved), the drawing folder of the
// settings, the home folder. Each of them outlives the program; the private
// temporary folder does not and so is never one of them.
std::vector<Candidate> emergency_candidates() {
    const std::string drawing = services.drawing_file_name ? services.drawing_file_name() : std::string();
    std::vector<QString> folders{drawing.empty() ? QString() : QFileInfo(QString::fromStdString(drawing)).path()};
    if (!settings.paths.path_drawings.empty())
        folders.push_back(QDir::cleanPath(QString::fromStdString(settings.paths.path_drawings)));
    folders.push_back(QDir::homePath());
    std::vector<Candidate> out;
    for (const QString& f : folders) {
        const std::string name = f.isEmpty() ? emergency_leaf : f.toStdString() + "/" + emergency_leaf;
        if (std::none_of(out.begin(), out.end(), [&](const Candidate& c) { return c.name == name; }))
            out.push_back({name, writable_folder(f)});
    }
    return out;
}

// A message of the emergency path: a box that cannot be shown (memory may be
// short) must not stop the copy from being written. Quiet (a signal handler
// writes the copy): stderr only.
void tell(const std::string& text, MessageKind kind, bool quiet) {
    if (quiet) {
        std::fprintf(stderr, "zelkora: %s\n", text.c_str());
        return;
    }
    try {
        show_message(text, kind, MessageButtons::Ok);
    } catch (...) {
        record_current_exception("emergency save: message");
    }
}

void save_and_quit(bool step_under_way, bool quiet = false) {
    if (state.ops.skip_preview_picture) return;  // an emergency save has already run
    // Memory may be what ran out: the reserve held for this moment goes back
    // to the system first, so that the messages and the writer find some.
    release_memory_reserve();
    release_shortage_reserve();
    // Never the step that holds the drawing as it came in: it is all the drawing has.
    // The step goes with what it changed of the layer table and the sheet:
    // its objects keep the layer numbers of the tables before it.
    if (step_under_way && store.undo_step_current > std::max<int8_t>(1, store.undo_step_floor)) {
        const int8_t step = store.undo_step_current;
        roll_back_current_step();
        try {
            tables_step_taken_back(step);
        } catch (...) {
            record_current_exception("emergency save: the tables before the step");
        }
    }
    state.ops.skip_preview_picture = 1;
    state.ops.abort_requested = 1;

    const std::string name = emergency_file_name();
    if (!state.ops.store_defect_reported)
        tell("Schwerwiegender Systemfehler! Der Plan wird unter " + name + " gespeichert und das Programm beendet!",
             MessageKind::Warning, quiet);

    std::string saved;
    state.ops.emergency_save_running = 1;
    if (try_write(name)) {
        saved = name;
    } else {
        for (const Candidate& fallback : emergency_candidates()) {
            if (fallback.writable && fallback.name != name && try_write(fallback.name)) {
                saved = fallback.name;
                break;
            }
        }
    }
    state.ops.emergency_save_running = 0;
    if (saved.empty())
        tell("Die Notsicherung der Zeichnung ist fehlgeschlagen! Die Zeichnung konnte nicht unter " + name +
                 " gespeichert werden.",
             MessageKind::Error, quiet);
    else if (saved != name)
        tell("Die Notsicherung konnte nicht unter " + name + " gespeichert werden. Sie wurde unter " + saved +
                 " gespeichert.",
             MessageKind::Warning, quiet);

    // Closing asks no question only when the drawing is safe in a copy;
    // otherwise the save question is the user's last chance to keep it.
    if (!saved.empty()) state.document.drawing_modified = 0;
    state.ops.abort_requested = 1;
    if (!quiet) call_hook(services.close_program);
}

}  // namespace

std::string emergency_file_name() {
    const std::vector<Candidate> candidates = emergency_candidates();
    for (const Candidate& c : candidates)
        if (c.writable) return c.name;
    return candidates.front().name;
}

void emergency_save_and_quit() { save_and_quit(false); }

void emergency_save() { save_and_quit(current_step_under_way()); }

void emergency_save_at_unexpected_end(bool quiet) { save_and_quit(current_step_under_way(), quiet); }

}  // namespace zk
