#include "mainwindow/startup.h"

#include <csignal>
#include <cstdio>
#include <new>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "mainwindow/command_enabling.h"
#include "mainwindow/command_guard.h"
#include "mainwindow/fenster.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/surface.h"
#include "mainwindow/tool_palettes.h"
#include "model/settings/line_styles_file.h"
#include "model/settings/message_texts.h"
#include "model/settings/settings.h"
#include "platform/codepage.h"
#include "platform/diagnostics.h"
#include "platform/folders.h"
#include "platform/large_block.h"
#include "platform/message.h"
#include "platform/picture.h"
#include "render/strokes.h"

namespace zk {

std::string hatch_file_path() { return program_folder() + "/Schraffur.ini"; }

bool check_hatch_file() {
    const std::string path = hatch_file_path();
    if (!QFileInfo::exists(to_qstring(path))) {
        show_message("Die Datei \"schraffur.ini\" fehlt im Programmverzeichnis von Zelkora.\r\r"
                     "Das Programm kann deshalb nicht ausgeführt werden.",
                     MessageKind::Error, MessageButtons::Ok);
        return false;
    }
    if (!check_ini_version(path, "Schraffuren", "Version", "2")) {
        show_message(system_texts.msg_hatch_file_incompatible + "\r" + system_texts.msg_replace_file + "\r" +
                         system_texts.msg_program_ends,
                     MessageKind::Error, MessageButtons::Ok);
        return false;
    }
    return true;
}

bool load_qt_translations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    static QPointer<QTranslator> installed;
    if (installed) return true;
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

namespace {

TFenster* start_steps(const StartOptions& options);

}  // namespace

TFenster* start_program(const StartOptions& options) {
    try {
        TFenster* window = start_steps(options);
        // A start that ends the program: no drawing to keep.
        if (!window) note_program_ending();
        return window;
    } catch (const std::bad_alloc&) {
        note_program_ending();
        // Memory short beyond what the reserve covers before there is a
        // window: the program says it cannot start, and ends.
        const char* text = "Der Arbeitsspeicher reicht nicht aus.\rDas Programm wird beendet!";
        // Said on one line where a log is kept too.
        std::fputs("zelkora: told: ", stderr);
        for (const char* c = text; *c; ++c) std::fputc(*c == '\r' ? ' ' : *c, stderr);
        std::fputc('\n', stderr);
        try {
            show_message(text, MessageKind::Error, MessageButtons::Ok);
        } catch (...) {
        }
        return nullptr;
    }
}

namespace {

TFenster* start_steps(const StartOptions& options) {
    // Held for the emergency save, which gives it back when memory runs out.
    hold_memory_reserve();
    // The new handler's own part: a refused allocation is tried again on it.
    hold_shortage_reserve();
    watch_memory_shortages();
    // No unexpected end without the emergency copy of the drawing.
    install_termination_copy();
    // A write past the file size limit the system sets fails with its cause
    // (told as such) instead of ending the program with the drawing unsaved.
    ::signal(SIGXFSZ, SIG_IGN);
    // A shortage met between commands is told as the command's that ended
    // before the event loop turned (see note_command_begun).
    if (auto* loop = QAbstractEventDispatcher::instance()) {
        static QPointer<QAbstractEventDispatcher> watched;
        if (watched != loop) {
            watched = loop;
            QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, [] { note_event_loop_turned(); });
            QObject::connect(loop, &QAbstractEventDispatcher::awake, [] { note_event_loop_turned(); });
        }
    }
    // No picture a file describes is decoded past this size, whoever reads it.
    apply_picture_allocation_limit();
    load_qt_translations();
    load_message_texts();
    if (!options.shipped_data.empty()) {
        // A file not copied for want of memory is missed where it is needed
        // (the hatch file below says so); the start goes on.
        try {
            install_shipped_data(options.shipped_data);
        } catch (const std::bad_alloc&) {
            record_fault("start", "Arbeitsspeicher erschöpft: Dateien des Programms nicht kopiert");
        }
        set_icon_folder(options.shipped_data + "/icons");
    }
    if (!check_hatch_file()) return nullptr;
    // Answered while the window is built; its first redraw shows the margins.
    start_printer_page_query();
    // The user line styles before the window builds its line-style lists.
    init_line_type_table();

    // The new handler's part of the reserve taken again between the steps
    // where a refusal spent it: the start has no command's end to do it.
    if (!shortage_reserve_held()) hold_shortage_reserve();
    auto* window = new TFenster(options.arguments);
    if (!shortage_reserve_held()) hold_shortage_reserve();
    if (window->termination_requested) {
        delete window;
        return nullptr;
    }
    create_startup_windows(window);
    // The freehand settings are the freehand dialog's, made with the windows above.
    read_ini_freehand_settings(line_styles.freehand);
    // The menus and buttons show what the drawing allows from the first
    // frame: the timer's pass comes only after its first interval, and until
    // then every command would stand as the window built it, enabled.
    command_state_pass();
    if (options.show) {
        window->show();
        window->activateWindow();
    }
    if (window->termination_requested) {
        delete window;
        return nullptr;
    }
    return window;
}

}  // namespace

}  // namespace zk
