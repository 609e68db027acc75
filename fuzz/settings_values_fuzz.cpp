// libFuzzer target: the program's settings read from an arbitrary INI file,
// every section the program reads, into its settings records (the values,
// not only the file's lines).

#include <cstddef>
#include <cstdint>
#include <string>

#include <QCoreApplication>

#include "fuzz_support.h"
#include "model/list_helpers.h"
#include "model/settings.h"
#include "platform/folders.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application<QCoreApplication>(argc, argv);
    qputenv("ZELKORA_HOME", QByteArray::fromStdString(fuzz::scratch_folder()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the decimal separator of the numbers.
    list_helpers.decimal_separator = (data[0] & 1) ? ',' : '.';
    static const std::string file = get_ini_file_name();
    fuzz::write_file(file, fuzz::as_text(data + 1, size - 1));

    TProjektopt project;
    read_ini_project_options(project);
    std::array<int64_t, pen_count> widths{};
    std::array<TColor, pen_count> colours{};
    bool din = false;
    read_ini_pen_table(widths, colours, pen_count - 1, din);
    TToolSettingsOpt tools;
    read_ini_tool_settings(tools);
    TVermassOpt dimensions;
    read_ini_dimension_settings(dimensions);
    std::array<uint8_t, 64> buttons{};
    TTextSettingsOpt text;
    read_ini_snap_buttons_and_text("Fang", buttons, text);
    read_ini_button_states("Werkzeuge", buttons);
    std::array<std::string, 6> recent;
    read_ini_recent_files(recent);
    TDrawingAidsOpt aids;
    read_ini_drawing_aids(aids);
    TImportUnitOpt import;
    read_ini_import_unit(import);
    TDefaultPathsOpt paths;
    read_ini_default_paths(paths);
    TSaveOpt saving;
    read_ini_save_options(saving);
    TFreehandOpt freehand;
    read_ini_freehand_settings(freehand);
    TGuideLineOpt guides;
    read_ini_guide_line_settings(guides);
    TBitmapExportOpt bitmap;
    read_ini_bitmap_export(bitmap);
    uint8_t depth = 0, grey_layers = 0, grey_sub_layers = 0;
    read_ini_undo_steps(depth);
    read_ini_grey_settings(grey_layers, grey_sub_layers);
    int32_t clipboard = 0;
    read_ini_clipboard_export(clipboard);
    TDisplayOpt display;
    read_ini_display_settings(display);
    TMultiLineOpt multi_line;
    read_ini_multi_line_settings(multi_line);
    TArchitectureOpt architecture;
    read_ini_architecture(architecture);
    return 0;
}
