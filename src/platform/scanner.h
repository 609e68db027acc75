#pragma once
// Scanners through SANE: the sources the system offers, the choice of one,
// and one picture acquired from it. Headless (the switch of message.h) the
// choice answers from a script, so tests choose a source without a dialog;
// the scan itself always talks to SANE (tests point SANE_CONFIG_DIR at a
// folder that enables its "test" backend).
//
//   ScannerSources, list_scanner_sources   the library's state and its devices
//   ask_scanner_source, script_scanner_source_answers
//   ScanOutcome, acquire_scan              one picture from a source

#include <functional>
#include <string>
#include <vector>

#include <QImage>

namespace zk {

struct ScannerSources {
    bool library_loaded = false;     // SANE could be started
    std::vector<std::string> names;  // device names, "test:0"
    std::vector<std::string> labels; // what the choice shows: vendor, model, name
};
ScannerSources list_scanner_sources();

// The source chosen from the list (index into sources.names), -1 when the
// user chose none. current: the index preselected (-1 none).
int ask_scanner_source(const ScannerSources& sources, int current);
// Headless: the answers of the next choices, in order; a used-up script chooses none.
void script_scanner_source_answers(std::vector<int> answers);

struct ScanOutcome {
    enum class Result { picture, cancelled, failed } result = Result::failed;
    QImage picture;
};
// Scans one picture with the source's current settings. `keep_going` is
// asked between reads (the command's progress and abort); false cancels.
ScanOutcome acquire_scan(const std::string& device_name, const std::function<bool()>& keep_going);

}  // namespace zk
