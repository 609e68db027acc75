// The font caches are emptied when the application object goes, however
// late that is: a program may keep the application in a static, which then
// outlives main and every static made after it. Its end must find the
// caches' clean-up in working order.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>

#include "platform/fonts.h"

// What the application's destructor runs last: the routines added with
// qAddPostRoutine.
void qt_call_post_routines();

using namespace zk;

namespace {

int exit_status = 3;

TEST(FontCacheExitDeathTest, TheApplicationMayGoAfterEveryOtherStatic) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The list of the routines to run at the application's end is
            // made now, before everything below (as the application's own
            // start makes it), and so outlives it.
            qAddPostRoutine(+[] {});
            // The application's end comes at exit, after the statics below
            // are gone (the exit routines run in the reverse order of their
            // making), as with an application kept in a static. The process
            // ends right after: what the test harness keeps beyond that is
            // not what is tested here.
            std::atexit([] {
                qt_call_post_routines();
                std::_Exit(exit_status);
            });
            // A cache made (and so destroyed) after that, and the measuring
            // caches first used now.
            static KeptTextWidths late(16);
            late.keep("Arial0", "Zelkora", {10, 2});
            const QSizeF size = measure_text_at_cell_height("Arial", 20, false, false, "Zelkora");
            exit_status = size.width() > 0 && late.size() == 1 ? 0 : 2;
            std::exit(exit_status);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FontCacheExitTest, ACacheIsEmptiedWithTheApplicationAndRegisteredWithTheNext) {
    KeptTextWidths cache(16);
    cache.keep("Arial0", "a", {1, 2});
    EXPECT_EQ(cache.size(), 1u);
    cache.forget_application();
    EXPECT_EQ(cache.size(), 0u);
    cache.keep("Arial0", "b", {1, 2});
    EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
