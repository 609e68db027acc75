#pragma once
// A file read through a window of about one megabyte (a ByteSource): a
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

// The window of about one piece from a position on; the part of the last
// window that the new one holds is copied, the rest read.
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
        const size_t end = std::max(need_end, std::min(size_, from + piece));
        std::vector<char> next = spare_.empty() ? std::vector<char>() : std::move(spare_.back());
        if (!spare_.empty()) spare_.pop_back();
        next.resize(end - from);
        // What the current window holds of the new one is copied, the rest read.
        size_t filled = 0;
        if (from >= base_ && from < base_ + current_.size()) {
            filled = std::min(base_ + current_.size(), end) - from;
            std::memcpy(next.data(), current_.data() + (from - base_), filled);
        }
        if (filled < next.size() && file_.seek(qint64(from + filled))) {
            while (filled < next.size()) {
                const qint64 got = file_.read(next.data() + filled, qint64(next.size() - filled));
                if (got <= 0) break;
                filled += size_t(got);
            }
        }
        next.resize(filled);  // the file ended early (it shrank) or could not be read
        retired_.push_back(std::move(current_));
        current_ = std::move(next);
        base_ = from;
        return {current_.data(), current_.size()};
    }

    void release() override {
        if (retired_.empty()) return;
        // One old window is kept for the next, the others go.
        if (spare_.empty()) spare_.push_back(std::move(retired_.back()));
        retired_.clear();
    }

public:
    static constexpr size_t piece = size_t(1) << 20;

private:
    QFile file_;
    bool open_ = false;
    size_t size_ = 0;
    std::vector<char> current_;  // the bytes from base_ on
    size_t base_ = 0;
    std::vector<std::vector<char>> retired_, spare_;
};

}  // namespace zk
