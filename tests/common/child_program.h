#pragma once
// This test program started again as the program (one child test of its
// own, which runs only when started so): offscreen, its variables set, and
// none of the run's own GoogleTest settings (the shards, the order, the
// filter), which would keep the child test from running.

#include <sys/resource.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace zk::test {

// `variables`: "NAME=value" each; `preload`: a library in front of the C library.
inline void set_up_child(QProcess& child, const QString& child_tests, const QStringList& variables,
                         const QString& preload = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (!preload.isEmpty()) env.insert("LD_PRELOAD", preload);
    for (const QString& v : variables) env.insert(v.section('=', 0, 0), v.section('=', 1));
    for (const char* gtest : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHUFFLE", "GTEST_FILTER"})
        env.remove(gtest);
    child.setProcessEnvironment(env);
    child.setProgram(QFileInfo("/proc/self/exe").symLinkTarget());
    child.setArguments({"--gtest_filter=" + child_tests});
}

// A child ended by a signal (the test's or its own) leaves no core file.
inline void without_core_file(QProcess& child) {
    child.setChildProcessModifier([] {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    });
}

}  // namespace zk::test
