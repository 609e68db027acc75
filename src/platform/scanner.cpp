/*
 * Lists SANE devices, lets the user or a script choose one, and turns one scan into a 32-bit
 * QImage. Both the listing and the scan open a SaneSession of their own, so SANE runs only during
 * the call and no handle outlives it. The choice returns an index into the names of a listing, and
 * the scan then opens its device by name. The scan reads frame after frame, gathers bytes into
 * whole lines and writes those into the picture. The queue of scripted answers is the only state
 * kept between calls.
 */
#include "platform/scanner.h"

#include <algorithm>
#include <deque>

#include <QInputDialog>
#include <QStringList>

#include <sane/sane.h>

#include "platform/message.h"
#include "platform/picture.h"

namespace zk {

namespace {

// Built on first use and shared by the choice, which takes from the front, and the scripting
// function, which refills it.
std::deque<int>& scripted_sources() {
    static std::deque<int> answers;
    return answers;
}

// SANE started for the lifetime of one use.
class SaneSession {
public:
    SaneSession() {
        SANE_Int version = 0;
        ok_ = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    ~SaneSession() {
        // sane_exit must only answer a sane_init that succeeded, hence the flag.
        if (ok_) sane_exit();
    }
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

// Holds one open device; a null handle means that opening failed. It must be destroyed before its
// SaneSession, because sane_close needs SANE still running.
class SaneDevice {
public:
    explicit SaneDevice(const std::string& name) {
        if (sane_open(name.c_str(), &handle_) != SANE_STATUS_GOOD) handle_ = nullptr;
    }
    ~SaneDevice() {
        if (handle_) {
            // Ends a scan that an early return left running. SANE also wants this call after the
            // last frame of a finished scan.
            sane_cancel(handle_);
            sane_close(handle_);
        }
    }
    SaneDevice(const SaneDevice&) = delete;
    SaneDevice& operator=(const SaneDevice&) = delete;
    SANE_Handle handle() const { return handle_; }

private:
    SANE_Handle handle_ = nullptr;
};

constexpr int max_scan_side = 32767;

// One sample of a line as 8 bits.
int sample(const std::vector<uint8_t>& line, int depth, int index) {
    // The index counts samples, not pixels: in an RGB line, pixel x starts at sample 3 * x. At
    // depth 1 the leftmost sample is the top bit, so index 10 reads byte 1 shifted right by 5.
    switch (depth) {
        case 1: return (line[size_t(index / 8)] >> (7 - index % 8)) & 1 ? 0 : 255;  // 1 is black
        case 16: {
            const size_t i = size_t(index) * 2;
            return (line[i] | (line[i + 1] << 8)) >> 8;  // SANE's 16-bit samples are in host order
        }
        default: return line[size_t(index)];
    }
}

}  // namespace

ScannerSources list_scanner_sources() {
    ScannerSources sources;
    const SaneSession session;
    if (!session.ok()) return sources;
    // Set before the devices are asked for, so a caller can tell a SANE that did not start from
    // one that lists no device.
    sources.library_loaded = true;
    const SANE_Device** devices = nullptr;
    if (sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices) return sources;
    // The array ends with a null pointer. The strings are copied because SANE's own do not outlast
    // the session, and both lists grow together so that one index serves for names and labels.
    for (const SANE_Device** d = devices; *d; ++d) {
        const SANE_Device& dev = **d;
        sources.names.emplace_back(dev.name ? dev.name : "");
        sources.labels.push_back(std::string(dev.vendor ? dev.vendor : "") + " " + (dev.model ? dev.model : "") + " (" +
                                 (dev.name ? dev.name : "") + ")");
    }
    return sources;
}

int ask_scanner_source(const ScannerSources& sources, int current) {
    if (message_headless()) {
        if (scripted_sources().empty()) return -1;
        // An answer is used up even when it lies outside the list; the choice then counts as none.
        const int answer = scripted_sources().front();
        scripted_sources().pop_front();
        return answer >= 0 && answer < int(sources.names.size()) ? answer : -1;
    }
    if (sources.labels.empty()) return -1;
    QStringList items;
    for (const std::string& l : sources.labels) items << QString::fromStdString(l);
    bool ok = false;
    // With no preselection (-1) the first entry is offered. The dialog gives back text, not an
    // index, so the label is looked up again; the device name at its end tells two scanners of one
    // model apart.
    const QString chosen = QInputDialog::getItem(nullptr, QStringLiteral("Quelle auswählen"), QStringLiteral("Quellen:"),
                                                 items, std::max(current, 0), false, &ok);
    if (!ok) return -1;
    return int(items.indexOf(chosen));
}

void script_scanner_source_answers(std::vector<int> answers) {
    // Replaces answers left over from an earlier script instead of adding to them.
    scripted_sources().assign(answers.begin(), answers.end());
}

ScanOutcome acquire_scan(const std::string& device_name, const std::function<bool()>& keep_going) {
    // The result starts as failed, so each plain return below reports a failure; cancelling and
    // success set theirs explicitly.
    ScanOutcome outcome;
    const SaneSession session;
    if (!session.ok()) return outcome;
    // Declared after the session and therefore destroyed first: the device is closed before
    // sane_exit on every return.
    const SaneDevice device(device_name);
    if (!device.handle()) return outcome;
    SANE_Handle h = device.handle();

    // Three-pass scanners send red, green and blue as frames of their own.
    QImage picture;
    bool last_frame = false;
    while (!last_frame) {
        const SANE_Status started = sane_start(h);
        if (started == SANE_STATUS_CANCELLED) {
            outcome.result = ScanOutcome::Result::cancelled;
            return outcome;
        }
        if (started != SANE_STATUS_GOOD) return outcome;
        SANE_Parameters p{};
        // Asked after sane_start, since SANE only promises exact values for a frame that has been
        // started.
        if (sane_get_parameters(h, &p) != SANE_STATUS_GOOD) return outcome;
        last_frame = p.last_frame != SANE_FALSE;
        const bool rgb = p.format == SANE_FRAME_RGB;
        const bool single_channel = p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE;
        if (!rgb && !single_channel && p.format != SANE_FRAME_GRAY) return outcome;
        if (p.depth != 1 && p.depth != 8 && p.depth != 16) return outcome;
        if (rgb && p.depth == 1) return outcome;
        const int width = p.pixels_per_line;
        const int channels = rgb ? 3 : 1;
        // A hand scanner tells no height: the lines come until the end.
        if (width < 1 || width > max_scan_side || p.lines > max_scan_side || p.bytes_per_line <= 0) return outcome;
        // A line may be padded but not shorter than its samples, or sample() would read past its
        // end. 100 RGB pixels at depth 8 need 2400 bits, so at least 300 bytes.
        const int64_t needed_bits = int64_t(width) * channels * p.depth;
        if (int64_t(p.bytes_per_line) * 8 < needed_bits) return outcome;
        const int known_lines = p.lines > 0 ? p.lines : 0;
        // The first frame creates the picture; later frames of the same width write their channel
        // into it.
        if (picture.isNull() || picture.width() != width) {
            // Tested before allocating, at 4 bytes a pixel. The product is 64 bits wide because
            // 32767 x 32767 x 4 would overflow an int.
            if (int64_t(width) * std::max(known_lines, 1) * 4 > int64_t(picture_allocation_limit_mb()) << 20) return outcome;
            picture = QImage(width, std::max(known_lines, 1), QImage::Format_RGB32);
            if (picture.isNull()) return outcome;
            // A new QImage holds undefined pixels, and a single-channel frame keeps the two
            // channels it does not bring, so they need a defined start.
            picture.fill(Qt::white);
        }
        std::vector<uint8_t> line(size_t(p.bytes_per_line));
        // Lives across reads, since a chunk may end in the middle of a line; the next chunk
        // continues there.
        size_t filled = 0;
        int row = 0;
        std::vector<uint8_t> chunk(32768);
        for (;;) {
            // Asked before each read; an empty function lets the scan run to its end.
            if (keep_going && !keep_going()) {
                outcome.result = ScanOutcome::Result::cancelled;
                return outcome;
            }
            SANE_Int got = 0;
            const SANE_Status s = sane_read(h, chunk.data(), SANE_Int(chunk.size()), &got);
            // Ends this frame, not necessarily the scan. Bytes of an unfinished line are dropped.
            if (s == SANE_STATUS_EOF) break;
            if (s == SANE_STATUS_CANCELLED) {
                outcome.result = ScanOutcome::Result::cancelled;
                return outcome;
            }
            if (s != SANE_STATUS_GOOD) return outcome;
            for (SANE_Int i = 0; i < got; ++i) {
                line[filled++] = chunk[size_t(i)];
                if (filled < line.size()) continue;
                filled = 0;
                if (row >= max_scan_side) return outcome;
                // Without a known height the picture starts with one row and doubles: 1, 2, 4, 8
                // and so on, up to max_scan_side. Doubling keeps the copying of earlier rows small
                // over a long scan.
                if (row >= picture.height()) {
                    if (int64_t(width) * (row + 1) * 4 > int64_t(picture_allocation_limit_mb()) << 20) return outcome;
                    QImage taller(width, std::min(max_scan_side, std::max(row + 1, picture.height() * 2)), QImage::Format_RGB32);
                    if (taller.isNull()) return outcome;
                    taller.fill(Qt::white);
                    for (int y = 0; y < picture.height(); ++y)
                        std::copy_n(picture.constScanLine(y), picture.bytesPerLine(), taller.scanLine(y));
                    picture = taller;
                }
                auto* out = reinterpret_cast<QRgb*>(picture.scanLine(row));
                for (int x = 0; x < width; ++x) {
                    QRgb& px = out[x];
                    if (rgb) {
                        px = qRgb(sample(line, p.depth, 3 * x), sample(line, p.depth, 3 * x + 1),
                                  sample(line, p.depth, 3 * x + 2));
                    } else {
                        const int v = sample(line, p.depth, x);
                        if (p.format == SANE_FRAME_GRAY) px = qRgb(v, v, v);
                        else if (p.format == SANE_FRAME_RED) px = qRgb(v, qGreen(px), qBlue(px));
                        else if (p.format == SANE_FRAME_GREEN) px = qRgb(qRed(px), v, qBlue(px));
                        else px = qRgb(qRed(px), qGreen(px), v);
                    }
                }
                ++row;
            }
        }
        if (row < 1) return outcome;
        // Cuts off rows that were announced or added by doubling but never filled.
        if (row < picture.height()) picture = picture.copy(0, 0, width, row);
    }
    outcome.picture = picture;
    outcome.result = ScanOutcome::Result::picture;
    return outcome;
}

}  // namespace zk
