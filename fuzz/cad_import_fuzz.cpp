// libFuzzer target: the CAD import (DXF, HPGL or SVG reader and the
// conversion of their entities) on arbitrary bytes. The first byte picks the
// reader: 'd' DXF, 'h' HPGL, 'p' HPGL drawn into a metafile as the plot
// import does, anything else SVG; the rest is the file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/cad_import.h"
#include "exchange/dxf_reader.h"
#include "exchange/plot_import.h"
#include "exchange_fuzz_support.h"
#include "fuzz_support.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_exchange_reader(argc, argv);
    // Refusing a file of endless block references takes as long as the
    // items it visits first: a lower limit keeps every run within seconds.
    dxf_reference_item_limit = 500'000;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] == 'p') {
        bool empty_plot = false;
        render_plot_metafile(fuzz::as_text(data + 1, size - 1), empty_plot);
        return 0;
    }
    const char* name = data[0] == 'd' ? "in.dxf" : data[0] == 'h' ? "in.plt" : "in.svg";
    const std::string path = fuzz::scratch_file(name);
    fuzz::write_file(path, fuzz::as_text(data + 1, size - 1));
    // The import names a fresh layer each time: an empty drawing with the
    // program's first layers, as every input starts from.
    fuzz::empty_drawing();
    Tdwgdialog importer;
    importer.importieren(path);
    state.selection.cad_import_pending = 0;
    take_shown_messages();
    return 0;
}
