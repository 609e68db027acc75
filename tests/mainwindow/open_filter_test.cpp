#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "mainwindow/document_commands.h"

using namespace zk;

namespace {

// The file dialog matches patterns case-sensitively here: every extension a
// group of the open dialog lists is offered in capitals and in small letters.
TEST(OpenDialogFilter, EveryGroupListsBothCasesOfItsExtensions) {
    const QStringList groups = QString::fromUtf8(drawing_open_filter).split(QStringLiteral(";;"));
    ASSERT_GE(groups.size(), 2);
    const QRegularExpression brackets(QStringLiteral("\\(([^)]*)\\)"));
    for (const QString& group : groups) {
        const QRegularExpressionMatch m = brackets.match(group);
        ASSERT_TRUE(m.hasMatch()) << group.toStdString();
        const QStringList patterns = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& p : patterns) {
            EXPECT_TRUE(patterns.contains(p.toUpper())) << group.toStdString() << ": " << p.toStdString();
            EXPECT_TRUE(patterns.contains(p.toLower())) << group.toStdString() << ": " << p.toStdString();
        }
    }
    EXPECT_TRUE(groups.first().contains(QStringLiteral("*.ZEI")));
    EXPECT_TRUE(groups.first().contains(QStringLiteral("*.zei")));
}

}  // namespace
