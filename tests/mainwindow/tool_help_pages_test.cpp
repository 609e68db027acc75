// The help page of every palette tool explains the tool: what its presses,
// moves, keys and fields do, not only that the button chooses it.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include "mainwindow/tool_palettes.h"
#include "model/state/tool_numbers.h"
#include "test_paths.h"

namespace zk::test {
namespace {

QString shipped_page(int32_t topic) {
    QFile f(QString(ZK_DATA_DIR) + "/help/" + QString::number(topic) + ".html");
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

TEST(ToolHelpPagesTest, EveryToolPageSaysWhatItsClicksAndFieldsDo) {
    int tools = 0;
    for (const ToolButtonRow& row : tool_button_rows()) {
        if (row.tool == tool_none) continue;
        ++tools;
        SCOPED_TRACE(row.hint);
        const QString page = shipped_page(row.help);
        ASSERT_FALSE(page.isEmpty()) << "no page " << row.help;
        EXPECT_FALSE(page.contains("Ein Klick wählt das Werkzeug")) << row.help;
        // At least two described actions (a press, a key, a field …).
        EXPECT_GE(page.count(QRegularExpression("<dt>[^<]+</dt><dd>[^<]{10,}")), 2) << row.help;
    }
    EXPECT_GT(tools, 90);
}

}  // namespace
}  // namespace zk::test
