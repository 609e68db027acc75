#pragma once
// Figures of this process that the benchmarks print: the time since a
// moment, and a memory figure of /proc/self/status.

#include <QByteArray>
#include <QFile>

#include <chrono>

namespace zk::bench {

inline double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A line of /proc/self/status in MB: "VmRSS:" the resident memory now,
// "VmHWM:" its peak. 0 where the file or the line is missing.
inline double status_mb(const char* key) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

}  // namespace zk::bench
