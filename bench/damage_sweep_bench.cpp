// Random damage of every kind through each carrier on the started window:
// copies of three drawings (a mixed one of every kind, one with long texts
// and flowing texts, one of groups and curves), each damaged once, opened
// as a drawing file ("Öffnen"), inserted as a symbol ("Laden") and pasted
// (Ctrl+V). The damage: bytes flipped, put in, deleted, 16 to 64 bytes
// zeroed, a block doubled, two files spliced, the preview's pixels among
// the places hit. Every file is under 1 MB; the figures are the slowest
// row of each carrier and the largest rise of the resident memory in any.
//   damage_sweep_bench [rows per drawing and carrier, default 700]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QAction>
#include <QEvent>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include "creator_attributes.h"
#include "empty_drawing.h"
#include "exchange/clipboard_commands.h"
#include "files/drawing_writer.h"
#include "mainwindow/command_guard.h"
#include "mainwindow/fenster.h"
#include "mainwindow/guarded_application.h"
#include "mainwindow/startup.h"
#include "mixed_drawing.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "model/state/state.h"
#include "model/store/fresh_start.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/message.h"
#include "process_figures.h"
#include "started_program.h"
#include "symbols/symbol_file.h"

using namespace zk;

namespace {

// The three drawings, each as the program writes it: its drawing file and
// its symbol (every object selected).
struct Source {
    // The name is only used to label a row in the results; the two others hold raw bytes, zero
    // bytes included, so their lengths must be taken from size().
    std::string name, drawing, symbol;
};

// The symbol is made from the selection, so everything must be selected before it is encoded; the
// braces evaluate left to right, the drawing first and the symbol second. The selection is dropped
// again before returning.
Source source_of(const char* name) {
    select_all();
    int failed = 0;
    Source s{name, encode_drawing(failed), symbol_bytes_of_selection(100)};
    deselect_all();
    return s;
}

// Builds the three drawings one after another in the one global store. Each is turned into byte
// strings by source_of before the next start_empty_drawing, so the results no longer depend on the
// store.
std::vector<Source> sources() {
    std::vector<Source> out;
    bench::start_empty_drawing();
    bench::place_a3_sheet();
    begin_undo_step();
    bench::add_mixed_objects(300, 400, true);
    end_undo_step(store.undo_step_current);
    out.push_back(source_of("mixed"));

    bench::start_empty_drawing();
    bench::place_a3_sheet();
    begin_undo_step();
    // The origin is read after the A3 sheet is placed, so the texts are laid out relative to that
    // sheet.
    const double x = state.sheet.sheet_origin_x + 20, y = state.sheet.sheet_origin_y + 40;
    for (int k = 0; k < 4; ++k) {
        // The length doubles with each text: 20,000, 40,000, 80,000 and 160,000 characters of a,
        // b, c and d, 300,000 in all.
        stamp_new_object(add_text_object(bench::current_in(0), std::string(size_t(20'000) << k, char('a' + k)),
                                         "Arial", x, y + 10 * k, 3.5f, 0, 0, TextStyleBytes{}));
        stamp_new_object(add_line_object(bench::current_in(0), x, y + 10 * k + 5, x + 100, y + 10 * k + 5));
    }
    for (int k = 0; k < 3; ++k) {
        // The flowing text takes its content from these global lines, counted from 1, and the 2
        // passed below matches the two lines filled. Each style string has one digit per
        // character: 300 for the first line, 10 for "Zeile zwei" with its space.
        state.text.text_lines[1] = std::string(300, 'f');
        state.text.text_lines[2] = "Zeile zwei";
        state.text.text_line_styles[1] = std::string(300, '1');
        state.text.text_line_styles[2] = std::string(10, '2');
        stamp_new_object(add_flowing_text_object(bench::current_in(0), "Arial", 2, x, y + 100 + 20 * k, 80, 3.5f, 0, 0,
                                                 0, 0, 0, 0, 100));
    }
    end_undo_step(store.undo_step_current);
    out.push_back(source_of("long texts"));

    bench::start_empty_drawing();
    bench::place_a3_sheet();
    begin_undo_step();
    bench::add_mixed_objects(150, 200, false);
    // Grouping works on the selection, so all objects are selected first, and the group is made
    // within the same undo step as the objects.
    select_all();
    group_selection();
    end_undo_step(store.undo_step_current);
    deselect_all();
    out.push_back(source_of("groups"));
    return out;
}

// One damage of the kinds above, at random places (`other`: the bytes a
// splice takes its second part from).
std::string damaged(const std::string& bytes, const std::string& other, std::mt19937& g, std::string& what) {
    std::string out = bytes;
    // Gives a valid index from 0 to size - 1. The size must be at least 1, since 0 - 1 would wrap
    // round to the largest size_t; hence neither the source nor the splice partner may be empty.
    const auto at = [&](size_t size) { return std::uniform_int_distribution<size_t>(0, size - 1)(g); };
    const auto byte = [&] { return char(std::uniform_int_distribution<int>(0, 255)(g)); };
    const int kind = std::uniform_int_distribution<int>(0, 5)(g);
    // Drawn for every kind, though only zeroing, doubling and splicing use it, so it is part of
    // the fixed sequence of random numbers.
    const size_t k = at(out.size());
    switch (kind) {
        case 0: {
            const int n = std::uniform_int_distribution<int>(1, 8)(g);
            // The exclusive or with a single set bit changes just that bit: 0x41 with bit 1
            // becomes 0x43. The length stays as it was.
            for (int i = 0; i < n; ++i) out[at(out.size())] ^= char(1 << std::uniform_int_distribution<int>(0, 7)(g));
            what = std::to_string(n) + " bits flipped";
            break;
        }
        case 1: {
            const int n = std::uniform_int_distribution<int>(1, 8)(g);
            // The place is drawn anew from the grown string each time and lies before an existing
            // byte, so nothing is appended after the last one.
            for (int i = 0; i < n; ++i) out.insert(out.begin() + std::ptrdiff_t(at(out.size())), byte());
            what = std::to_string(n) + " bytes put in";
            break;
        }
        case 2: {
            const int n = std::uniform_int_distribution<int>(1, 8)(g);
            // Stops at one byte left, which keeps the string non-empty for at() and for the
            // reader.
            for (int i = 0; i < n && out.size() > 1; ++i) out.erase(at(out.size()), 1);
            what = std::to_string(n) + " bytes gone";
            break;
        }
        case 3: {
            // Cut to what is left after k, so the fill stays inside the string: of 1,000 bytes
            // with k = 980, a drawn 50 becomes 20.
            const size_t n = std::min<size_t>(std::uniform_int_distribution<size_t>(16, 64)(g), out.size() - k);
            std::fill_n(out.begin() + std::ptrdiff_t(k), n, '\0');
            what = std::to_string(n) + " bytes zeroed at " + std::to_string(k);
            break;
        }
        case 4: {
            const size_t n = std::min<size_t>(std::uniform_int_distribution<size_t>(16, 4096)(g), out.size() - k);
            // The copy goes directly behind the block. As n is cut to the bytes left, k + n is at
            // most the size, which is still a valid place to insert: with 1,000 bytes and k = 990,
            // ten bytes are added at the end.
            out.insert(k + n, out.substr(k, n));
            what = "a block of " + std::to_string(n) + " doubled at " + std::to_string(k);
            break;
        }
        default: {
            const size_t j = at(other.size());
            // Keeps the k bytes before the cut and takes the other from j to its end, so the
            // length can change greatly: k = 100 and j = 900 of 1,000 give 200 bytes.
            out = out.substr(0, k) + other.substr(j);
            what = "spliced at " + std::to_string(k) + " with another from " + std::to_string(j);
            break;
        }
    }
    return out;
}

// The figures of one carrier over all drawings. The row named is the slowest one; the largest rise
// may come from a different row.
struct Slowest {
    double seconds = 0, peak_mb = 0;
    std::string row;
    int rows = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // An argument that is no number reads as 0 and is raised to 1. The default makes 700 rows for
    // each of three drawings and three carriers, 6,300 in all.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 700;
    bench::ProgramInHome program(argv[0]);
    std::unique_ptr<TFenster>& window = program.window;
    if (!window) return 1;
    const std::vector<Source> all = sources();
    window->action("Neu1")->trigger();
    take_shown_messages();
    const std::string file = QDir(program.home.path()).filePath("zeile.zkz").toStdString();
    const std::string symbol_file = QDir(program.home.path()).filePath("zeile.zks").toStdString();
    // WriteOnly empties an existing file, so a shorter row leaves no tail of the longer one before
    // it. The file is closed when f goes out of scope, before the command reads it.
    const auto write = [](const std::string& path, const std::string& bytes) {
        QFile f(to_qstring(path));
        if (f.open(QIODevice::WriteOnly)) f.write(bytes.data(), qint64(bytes.size()));
    };
    // The flag chooses whether a row is made from the symbol bytes or the drawing bytes; read
    // hands the row to the program through the menu action.
    struct Carrier {
        const char* name;
        bool symbol;
        std::function<void(const std::string&)> read;
    };
    const Carrier carriers[] = {
        {"drawing file", false,
         [&](const std::string& bytes) {
             write(file, bytes);
             // The answer has to be waiting before the action is triggered, because the command
             // asks for its file name while it runs.
             script_file_dialog_answers({file});
             window->action("ffnen1")->trigger();
         }},
        {"symbol file", true,
         [&](const std::string& bytes) {
             write(symbol_file, bytes);
             script_file_dialog_answers({symbol_file});
             window->action("Laden1")->trigger();
         }},
        {"clipboard", true,
         [&](const std::string& bytes) {
             auto* data = new QMimeData;
             // The size is passed along because the bytes contain zeros, at which a plain C string
             // would end.
             data->setData(own_clipboard_mime, QByteArray(bytes.data(), qsizetype(bytes.size())));
             set_clipboard_data(data);
             window->action("Einfgen1")->trigger();
         }},
    };
    // The seed is fixed, so runs with the same sources and row count draw the same damage. One
    // generator runs through all carriers, so another row count also changes the damage from the
    // second drawing on.
    std::mt19937 g(20261218);
    double most_mb = 0, largest_file = 0;
    for (const Carrier& c : carriers) {
        Slowest slowest;
        for (size_t s = 0; s < all.size(); ++s) {
            const std::string& bytes = c.symbol ? all[s].symbol : all[s].drawing;
            // The splice partner is the next drawing in the same format, wrapping round: the third
            // one takes its second part from the first.
            const std::string& other = c.symbol ? all[(s + 1) % all.size()].symbol : all[(s + 1) % all.size()].drawing;
            for (int r = 0; r < rows; ++r) {
                std::string what;
                const std::string row = damaged(bytes, other, g, what);
                largest_file = std::max(largest_file, double(row.size()) / 1e6);
                // An empty drawing for the row, as the event loop would leave it.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                // Objects and undo steps left by the row before would otherwise weigh on this
                // row's time and memory.
                clear_all_objects();
                reset_undo_history();
                script_message_answers({});
                take_shown_messages();
                // On Linux, writing 5 here sets the peak resident size (VmHWM) back to the present
                // one. It must come before the reading, or a peak from an earlier row would be
                // counted as this row's rise.
                if (QFile clear("/proc/self/clear_refs"); clear.open(QIODevice::WriteOnly)) clear.write("5");
                const double before = bench::status_mb("VmRSS:");
                const auto t0 = std::chrono::steady_clock::now();
                // For the two file carriers the time includes writing the row to disk.
                c.read(row);
                const double seconds = bench::seconds_since(t0);
                // Peak less the level before: 180 MB held and a peak of 230 MB give a rise of 50
                // MB, even if the memory has been released again by now.
                const double rise = bench::status_mb("VmHWM:") - before;
                // Emptied after the clock and the peak have been read, so this costs the row
                // nothing and the next one starts with no old messages or requests.
                take_shown_messages();
                take_file_dialog_requests();
                ++slowest.rows;
                most_mb = std::max(most_mb, rise);
                slowest.peak_mb = std::max(slowest.peak_mb, rise);
                // Of equally slow rows the first is kept. The label joins drawing and damage, as
                // in "mixed, 3 bits flipped".
                if (seconds > slowest.seconds) {
                    slowest.seconds = seconds;
                    slowest.row = all[s].name + ", " + what;
                }
            }
        }
        std::printf("%s: %d rows, the slowest %.3f s (%s), the largest rise %.0f MB\n", c.name, slowest.rows,
                    slowest.seconds, slowest.row.c_str(), slowest.peak_mb);
        std::string key = c.name;
        // Figure names carry no blanks: "drawing file" becomes drawing_file, and goal and figure
        // share the same key.
        std::replace(key.begin(), key.end(), ' ', '_');
        std::printf("figure: damage_sweep_%s_slowest_row_s = %.3f s\n", key.c_str(), slowest.seconds);
        std::printf("figure: damage_sweep_%s_largest_rise_mb = %.0f MB\n", key.c_str(), slowest.peak_mb);
        std::printf("goal: damage_sweep_%s_slowest_row_s <= 10\n", key.c_str());
        std::printf("goal: damage_sweep_%s_largest_rise_mb <= 256\n", key.c_str());
    }
    std::printf("the largest file swept: %.2f MB\n", largest_file);
    // Writes the buffered figures out before the window is torn down, so they don't depend on how
    // the ending goes.
    std::fflush(stdout);
    // The end of the sweep is the program's own (it runs no event loop to end).
    note_program_ending();
    // As window is a reference to the program's own pointer, the window is destroyed here, after
    // the ending is noted and while the rest of program and its home folder still exist.
    window.reset();
    return 0;
}
