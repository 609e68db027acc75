#pragma once
// Printing the drawing (or the selection): fitted to one page or at its true
// scale over as many pages as it needs, as vectors or as banded pictures,
// with the sheet frame, filing border, fold marks and joining marks. All
// pages go out as one print job, so that printing to a file keeps them all.
//
//   PrintingState, printing        settings of the next print and the working values of the running one
//   PrinterPageSize                    what the printer offers in one orientation
//   PrintLayout, compute_print_layout   orientation, scale and page counts
//   fold_positions                 fold marks along the long side of a sheet
//   binding_edge_left              which side of the sheet frame leaves room for binding
//   band_height                    lines of one band of bitmap output
//   print_drawing                  the whole print onto a printer
//   draw_sheet_frame               frame and fold marks of the current page
//   draw_join_marks                joining marks of one page of a tiled print

#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.h"

class QPrinter;

namespace zk {

struct PrintingState {
    // Set by the print commands before each print.
    uint8_t print_fit_to_page = 0;
    uint8_t print_join_marks = 0;
    // Working values of the running print.
    double print_area_shift_x = 0, print_area_shift_y = 0;
    double print_scale = 0;  // drawing units (millimetres) per printer pixel
    double printer_offset_x = 0, printer_offset_y = 0;
    int32_t print_pages_x = 1, print_pages_y = 1;
    int32_t page_offset_px_x = 0, page_offset_px_y = 0;
    int32_t print_area_width = 0, print_area_height = 0;  // W, H in drawing units
    int32_t page_width_px = 0, page_height_px = 0;        // PW, PH
    double physical_height_mm = 0;
};
extern PrintingState printing;

struct PrinterPageSize {
    int32_t width = 0, height = 0;                    // printable area, pixels
    int32_t physical_width = 0, physical_height = 0;  // paper, pixels
    int32_t offset_left = 0, offset_top = 0;          // unprintable margins, pixels
};

struct PrintLayout {
    bool landscape = false;
    double scale = 0;  // s
    int32_t pages_x = 1, pages_y = 1;
    double printer_offset_x = 0, printer_offset_y = 0;
};

// W, H: the print area in drawing units; the sheet's size decides the
// orientation of a print at scale.
PrintLayout compute_print_layout(int32_t w, int32_t h, int32_t sheet_width, int32_t sheet_height, bool fit,
                                 const PrinterPageSize& portrait, const PrinterPageSize& landscape, double dpi,
                                 bool ignore_offsets);

std::vector<double> fold_positions(int32_t long_side);

// The sheet frame keeps 20 mm for binding on the left edge (true) or the top
// edge (false), 5 mm on the other sides: the left edge of a landscape frame,
// the top edge of a portrait one, the other way round on a sheet under
// 300 mm both ways. The frame on the screen is the sheet's own.
bool binding_edge_left(bool landscape, int32_t sheet_width, int32_t sheet_height);
inline bool binding_edge_left(int32_t sheet_width, int32_t sheet_height) {
    return binding_edge_left(sheet_width > sheet_height, sheet_width, sheet_height);
}

// Lines of one band for a page PW pixels wide.
int32_t band_height(int32_t page_width);

// Prints the drawing, or only the selection and only its box, with the
// printer as set up (printer name, output file, copies). Nothing is printed
// for an empty drawing or when the page-count question is declined.
// `document_name`: the job's name. Returns the number of pages.
int32_t print_drawing(QPrinter& printer, const std::string& document_name, bool selection_only);

// On the page of the running print (printing's working values).
void draw_sheet_frame(Canvas& canvas);
void draw_join_marks(Canvas& canvas, int32_t column, int32_t row);

}  // namespace zk
