#pragma once
// A file read through windows of about one megabyte (a ByteSource): a
// drawing of any size is read, checked or copied with little memory.
//
//   FileByteSource

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "files/drawing_format.h"
#include "platform/codepage.h"

namespace zk {

// A window is read from the file only where no window held has the bytes
// asked for: the records a mending tries byte by byte, each from the place
// after the last, read from the window that holds them. A new window starts
// at a multiple of half a piece, so that the tries around one place share
// it, however often they cross a window's edge.
class FileByteSource : public ByteSource {
public:
    explicit FileByteSource(const std::string& path) : file_(to_qstring(path)) {
        // The source keeps its own window: Qt's buffer would only copy it once more.
        open_ = !path.empty() && file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        size_ = open_ ? size_t(std::max<qint64>(file_.size(), 0)) : 0;
    }
    bool is_open() const { return open_; }
    QString absolute_folder() const { return QFileInfo(file_).absolutePath(); }

    size_t size() const override { return size_; }

    std::string_view window(size_t from, size_t need_end) override {
        if (from >= size_ || need_end > size_) return {};
        if (holds(current_, from, need_end)) return view(current_, from);
        // One handed out before the current and not yet released: it becomes
        // the current again (the last one handed out is the current).
        for (Window& w : retired_) {
            if (!holds(w, from, need_end)) continue;
            std::swap(w, current_);
            return view(current_, from);
        }
        const size_t base = std::min(from, from - from % (piece / 2));
        const size_t end = std::max(need_end, std::min(size_, base + piece));
        Window next;
        if (!spare_.empty()) {
            next.bytes = std::move(spare_.back());
            spare_.pop_back();
        }
        next.bytes.resize(end - base);
        next.base = base;
        // What the current window holds of the new one's start is copied, the rest read.
        size_t filled = 0;
        if (base >= current_.base && base < current_.base + current_.bytes.size()) {
            filled = std::min(current_.base + current_.bytes.size(), end) - base;
            std::memcpy(next.bytes.data(), current_.bytes.data() + (base - current_.base), filled);
        }
        if (filled < next.bytes.size() && file_.seek(qint64(base + filled))) {
            while (filled < next.bytes.size()) {
                const qint64 got = file_.read(next.bytes.data() + filled, qint64(next.bytes.size() - filled));
                if (got <= 0) break;
                filled += size_t(got);
            }
        }
        next.bytes.resize(filled);  // the file ended early (it shrank) or could not be read
        retired_.push_back(std::move(current_));
        current_ = std::move(next);
        if (from - current_.base >= current_.bytes.size()) return {};
        return view(current_, from);
    }

    void release() override {
        if (retired_.empty()) return;
        // One old window is kept for the next, the others go.
        if (spare_.empty()) spare_.push_back(std::move(retired_.back().bytes));
        retired_.clear();
    }

public:
    static constexpr size_t piece = size_t(1) << 20;

private:
    struct Window {
        std::vector<char> bytes;  // the bytes from base on
        size_t base = 0;
    };
    static bool holds(const Window& w, size_t from, size_t need_end) {
        return from >= w.base && need_end <= w.base + w.bytes.size() && from < w.base + w.bytes.size();
    }
    static std::string_view view(const Window& w, size_t from) {
        return {w.bytes.data() + (from - w.base), w.bytes.size() - (from - w.base)};
    }

    QFile file_;
    bool open_ = false;
    size_t size_ = 0;
    Window current_;
    std::vector<Window> retired_;
    std::vector<std::vector<char>> spare_;
};

}  // namespace zk
