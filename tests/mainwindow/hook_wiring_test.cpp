// The started program leaves no hook empty: every hook table is walked and
// each entry must have been installed by its installer.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "files/drawing_file_hooks.h"
#include "files/drawing_writer.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/context_menus.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/tool_dispatch.h"
#include "main_window_fixture.h"
#include "model/services.h"
#include "render/overlays.h"

namespace zk {
namespace {

using test::MainWindowTest;

// Hooks the started program leaves empty today. The list is exact: a hook
// that becomes installed must leave it, and a new hook cannot join the
// program empty without being named here.
const std::set<std::string> not_yet_installed = {
    // Empty, the caller runs its own built-in behaviour (the program works in
    // full); tests put their probes here.
    "dispatch_hooks.set_surface_cursor",
    "dispatch_hooks.set_pointer_hidden",
    "dispatch_hooks.main_window_cursor",
    "dispatch_hooks.popup_menu",
    "dispatch_hooks.progress_gauge_visible",
    "dispatch_hooks.clipboard_has_text",
    "dispatch_hooks.tick_ms",
    "dispatch_hooks.show_parameter_panel",
    "dispatch_hooks.show_display_switch",
    "keyboard_hooks.scroll_by",
    "keyboard_hooks.next_layer",
    "keyboard_hooks.previous_layer",
    "keyboard_hooks.show_current_layer",
    "keyboard_hooks.zoom_in",
    "keyboard_hooks.zoom_out",
    "command_enabling_hooks.clipboard_pastable",
    // The windows, panels and tools behind these are not built yet; their
    // callers skip them.
    "services.show_first_named_view",        // the named-view tabs
    "dispatch_hooks.has_marked_typed_text",  // the text typed on the surface
    "dispatch_hooks.commit_typed_text",
    "dispatch_hooks.insert_dragged_symbol",  // the symbol list
};

std::vector<std::string> empty_hooks() {
    std::vector<std::string> empty;
    auto collect = [&](const char* table) {
        return [&empty, table](const char* name, bool installed) {
            if (!installed) empty.push_back(std::string(table) + "." + name);
        };
    };
    services.for_each_hook(collect("services"));
    drawing_file_hooks.for_each_hook(collect("drawing_file_hooks"));
    status_line_hooks.for_each_hook(collect("status_line_hooks"));
    overlay_targets.for_each_hook(collect("overlay_targets"));
    dispatch_hooks.for_each_hook(collect("dispatch_hooks"));
    keyboard_hooks.for_each_hook(collect("keyboard_hooks"));
    command_enabling_hooks.for_each_hook(collect("command_enabling_hooks"));
    context_menus.for_each_hook(collect("context_menus"));
    return empty;
}

TEST_F(MainWindowTest, TheStartedProgramLeavesNoHookEmpty) {
    ASSERT_NE(start(), nullptr);
    const std::vector<std::string> empty = empty_hooks();
    for (const std::string& name : empty)
        EXPECT_TRUE(not_yet_installed.count(name)) << name << " is empty after start-up";
    const std::set<std::string> still_empty(empty.begin(), empty.end());
    for (const std::string& name : not_yet_installed)
        EXPECT_TRUE(still_empty.count(name)) << name << " is installed now: take it off the list";
}

// The drawing-information values a file brings are saved with it again and
// a new drawing starts without them.
TEST_F(MainWindowTest, DrawingInformationTravelsWithTheFile) {
    ASSERT_NE(start(), nullptr);
    QTemporaryDir folder;
    const std::string name = folder.path().toStdString() + "/plan.zkz";
    set_drawing_info_value(0, "Projekt Süd");
    set_drawing_info_value(46, "letzte Zeile");
    set_drawing_info_value(47, "jenseits");  // no such row: ignored
    ASSERT_TRUE(write_drawing_file(name));
    stop();
    ASSERT_NE(start({"zelkora", QString::fromStdString(name)}), nullptr);
    EXPECT_EQ(window->drawing_file_name, name);
    EXPECT_EQ(drawing_info_cell(0, 1), "Projekt Süd");
    EXPECT_EQ(drawing_info_cell(46, 1), "letzte Zeile");
    EXPECT_EQ(drawing_info_cell(0, 0), "$BauhName");
    EXPECT_EQ(drawing_info_cell(47, 1), "");
    stop();
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(drawing_info_cell(0, 1), "");
}

TEST(HookTables, TheVisitorsSeeEveryHook) {
    // An installed hook shows as installed, an empty one as empty.
    Services s;
    s.redraw = [] {};
    int seen = 0, installed = 0;
    s.for_each_hook([&](const char*, bool on) {
        ++seen;
        installed += on;
    });
    EXPECT_EQ(seen * sizeof(std::function<void()>), sizeof(Services));
    EXPECT_EQ(installed, 1);
}

}  // namespace
}  // namespace zk
