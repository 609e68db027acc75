#pragma once
// ezdxf as the tests' independent DXF reader and writer: a Python that has
// it, a script run with it, DXF fixtures written by it. Tests that need it
// skip when python3-ezdxf is not installed (NEED_EZDXF).

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "platform/codepage.h"

namespace zk::test {

// A Python that has ezdxf (Debian's, not another one on the PATH).
inline const std::string& ezdxf_python() {
    static const std::string found = [] {
        for (const char* candidate : {"/usr/bin/python3", "python3"}) {
            QProcess p;
            p.start(candidate, {"-c", "import ezdxf"});
            if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
                return std::string(candidate);
        }
        return std::string();
    }();
    return found;
}

// Runs a Python script with sys and ezdxf imported and the arguments given;
// its standard output, trimmed, or "failed: ..." with its error output.
inline std::string run_ezdxf_script(const std::string& script, const QStringList& arguments = {}) {
    QProcess p;
    p.start(QString::fromStdString(ezdxf_python()),
            QStringList{"-c", QString::fromStdString("import sys, ezdxf\n" + script)} + arguments);
    if (!p.waitForFinished(120000)) return "failed: timeout";
    if (p.exitCode() != 0) return "failed: " + p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().trimmed().toStdString();
}

// Writes DXF files with ezdxf, (path, body) each: the body gets `doc` (a new
// drawing of the version given, set up with ezdxf's standard tables) and
// `msp`; the file is saved to the path.
inline bool write_ezdxf_files(const std::vector<std::pair<std::string, std::string>>& files,
                              const char* version = "R2000") {
    std::string script;
    QStringList paths;
    for (const auto& [target, body] : files) {
        paths << to_qstring(target);
        script += std::string("doc = ezdxf.new('") + version + "', setup=True)\nmsp = doc.modelspace()\n" + body +
                  "\ndoc.saveas(sys.argv[" + std::to_string(paths.size()) + "])\n";
    }
    const std::string answer = run_ezdxf_script(script + "print('ok')\n", paths);
    EXPECT_EQ(answer, "ok");
    return answer == "ok";
}

}  // namespace zk::test

#define NEED_EZDXF()                                                                        \
    do {                                                                                    \
        if (zk::test::ezdxf_python().empty()) GTEST_SKIP() << "python3-ezdxf is not installed"; \
    } while (0)
