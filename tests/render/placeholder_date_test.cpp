#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include "model/state/services.h"
#include "model/state/state.h"
#include "platform/recording_canvas.h"
#include "render/text_rendering.h"
#include "test_support.h"

using namespace zk;

namespace {

// The date of the last change shows as every other date of the drawing
// information does, whatever the system's own date format, on every target.
TEST(PlaceholderDate, LastChangeDateIsWrittenDayMonthYear) {
    test::reset_model();
    services = Services{};
    state.display.resolve_placeholders = 1;
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const DrawTarget target : {DrawTarget::back_buffer, DrawTarget::printer, DrawTarget::export_picture}) {
        RecordingCanvas c(100, 100, target);
        const std::string shown = placeholder_line_shown("$LetzteAenderungDatum", c);
        EXPECT_EQ(shown, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")).toStdString());
        ASSERT_EQ(shown.size(), 10u);
        EXPECT_EQ(shown[2], '.');
        EXPECT_EQ(shown[5], '.');
    }
    QLocale::setDefault(before);
}

}  // namespace
