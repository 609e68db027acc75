// libFuzzer target: the program's settings read from an arbitrary INI file
// into its settings records (the values, not only the file's lines), one of
// the sections the program reads per input.

#include <cstddef>
#include <cstdint>
#include <string>

#include <QCoreApplication>

#include "fuzz_support.h"
#include "model/settings/list_helpers.h"
#include "model/settings/settings.h"
#include "platform/folders.h"

using namespace zk;

// Turns one input into an INI file and has a single settings reader, in the last case two, fill
// records local to that case, so no record carries values from one input to the next. The first
// byte chooses separator and reader, and the remaining bytes become the file. No values are
// compared afterwards: what shows up is a reader that crashes or lets an exception escape.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application<QCoreApplication>(argc, argv);
    qputenv("ZELKORA_HOME", QByteArray::fromStdString(fuzz::scratch_folder()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte is read below, so an empty input has to leave here; one byte alone gives an
    // empty file.
    if (size < 1) return 0;
    // The first byte picks the decimal separator of the numbers and the
    // section read (one reader per input: each reads the whole file).
    list_helpers.decimal_separator = (data[0] & 1) ? ',' : '.';
    // Fetched on the first input and then kept, so ZELKORA_HOME has to be set before that, in
    // LLVMFuzzerInitialize; later inputs write to the same path.
    static const std::string file = get_ini_file_name();
    fuzz::write_file(file, fuzz::as_text(data + 1, size - 1));

    // Bit 0 went to the separator, so the upper seven bits give 0 to 127, taken modulo 21. Byte 41
    // gives a comma and 20, the default case; byte 255 gives a comma and 127 % 21 = 1, the pen
    // table.
    switch ((data[0] >> 1) % 21) {
        case 0: {
            TProjektopt project;
            read_ini_project_options(project);
            break;
        }
        case 1: {
            // Both arrays have pen_count entries, and the reader is given pen_count - 1, their
            // last index.
            std::array<int64_t, pen_count> widths{};
            std::array<TColor, pen_count> colours{};
            bool din = false;
            read_ini_pen_table(widths, colours, pen_count - 1, din);
            break;
        }
        case 2: {
            TToolSettingsOpt tools;
            read_ini_tool_settings(tools);
            break;
        }
        case 3: {
            TVermassOpt dimensions;
            read_ini_dimension_settings(dimensions);
            break;
        }
        case 4: {
            std::array<uint8_t, 64> buttons{};
            TTextSettingsOpt text;
            read_ini_snap_buttons_and_text("Fang", buttons, text);
            break;
        }
        case 5: {
            std::array<uint8_t, 64> buttons{};
            read_ini_button_states("Werkzeuge", buttons);
            break;
        }
        case 6: {
            std::array<std::string, 6> recent;
            read_ini_recent_files(recent);
            break;
        }
        case 7: {
            TDrawingAidsOpt aids;
            read_ini_drawing_aids(aids);
            break;
        }
        case 8: {
            TImportUnitOpt import;
            read_ini_import_unit(import);
            break;
        }
        case 9: {
            TDefaultPathsOpt paths;
            read_ini_default_paths(paths);
            break;
        }
        case 10: {
            TSaveOpt saving;
            read_ini_save_options(saving);
            break;
        }
        case 11: {
            TFreehandOpt freehand;
            read_ini_freehand_settings(freehand);
            break;
        }
        case 12: {
            TGuideLineOpt guides;
            read_ini_guide_line_settings(guides);
            break;
        }
        case 13: {
            TBitmapExportOpt bitmap;
            read_ini_bitmap_export(bitmap);
            break;
        }
        case 14: {
            // Starts at 0 so that the variable has a defined value even where the reader leaves it
            // alone.
            uint8_t depth = 0;
            read_ini_undo_steps(depth);
            break;
        }
        case 15: {
            uint8_t grey_layers = 0, grey_sub_layers = 0;
            read_ini_grey_settings(grey_layers, grey_sub_layers);
            break;
        }
        case 16: {
            int32_t clipboard = 0;
            read_ini_clipboard_export(clipboard);
            break;
        }
        case 17: {
            TDisplayOpt display;
            read_ini_display_settings(display);
            break;
        }
        case 18: {
            TMultiLineOpt multi_line;
            read_ini_multi_line_settings(multi_line);
            break;
        }
        case 19: {
            TArchitectureOpt architecture;
            read_ini_architecture(architecture);
            break;
        }
        // Reached by remainder 20 alone. Two readers go over the same file one after the other, so
        // state left behind by the first would meet the second.
        default: {
            TProjektopt project;
            read_ini_project_options(project);
            TSaveOpt saving;
            read_ini_save_options(saving);
        }
    }
    return 0;
}
