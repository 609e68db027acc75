// The started program leaves no hook empty: every hook table is walked and
// each entry must have been installed by its installer.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "files/drawing_file_hooks.h"
#include "files/drawing_writer.h"
#include "main_window_fixture.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/tool_dispatch.h"
#include "model/state/services.h"
#include "render/overlays.h"
#include "selection/select_family.h"
#include "tools/styles/texture_catalogue.h"

namespace zk {
namespace {

using test::MainWindowTest;

// Hooks the started program leaves empty today. The list is exact: a hook
// that becomes installed must leave it, and a new hook cannot join the
// program empty without being named here. Test probes are no hooks: the
// desktop's side (clock, popup menus, clipboard, pointer, common dialogs)
// has its scripted side in the platform layer.
const std::set<std::string> not_yet_installed = {
    // The windows, panels and tools behind these are not built yet; their
    // callers skip them.
    "dispatch_hooks.commit_typed_text",  // the text typed on the surface
};

// Every hook table of the program, by name.
void visit_hook_tables(const std::function<void(const char* table, const char* hook, bool installed)>& visit) {
    const auto table = [&](const char* name) {
        return [&visit, name](const char* hook, bool installed) { visit(name, hook, installed); };
    };
    services.for_each_hook(table("services"));
    drawing_file_hooks.for_each_hook(table("drawing_file_hooks"));
    status_line_hooks.for_each_hook(table("status_line_hooks"));
    overlay_targets.for_each_hook(table("overlay_targets"));
    dispatch_hooks.for_each_hook(table("dispatch_hooks"));
    keyboard_hooks.for_each_hook(table("keyboard_hooks"));
    command_enabling_hooks.for_each_hook(table("command_enabling_hooks"));
    texture_catalogue_hooks.for_each_hook(table("texture_catalogue_hooks"));
}

std::vector<std::string> empty_hooks() {
    std::vector<std::string> empty;
    visit_hook_tables([&](const char* table, const char* hook, bool installed) {
        if (!installed) empty.push_back(std::string(table) + "." + hook);
    });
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

// A visitor sees an installed hook as installed and an empty one as empty,
// and every table names each of its hooks once. Tables of hooks alone also
// name every member: one added without its visitor line shows.
template <class Table, class Hook>
void expect_visitor_sees_every_hook(Table table, Hook Table::*first, bool hooks_only = true) {
    std::set<std::string> names;
    int installed = 0;
    table.for_each_hook([&](const char* name, bool on) {
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
        installed += on;
    });
    EXPECT_EQ(installed, 0);
    if (hooks_only) {
        EXPECT_EQ(names.size() * sizeof(std::function<void()>), sizeof(Table));
    }
    using Result = typename Hook::result_type;
    table.*first = [](auto...) { return Result(); };
    installed = 0;
    table.for_each_hook([&](const char*, bool on) { installed += on; });
    EXPECT_EQ(installed, 1);
}

TEST(HookTables, TheVisitorsSeeEveryHook) {
    expect_visitor_sees_every_hook(Services{}, &Services::redraw);
    expect_visitor_sees_every_hook(DrawingFileHooks{}, &DrawingFileHooks::process_events);
    expect_visitor_sees_every_hook(StatusLineHooks{}, &StatusLineHooks::fill_coord_entry_fields);
    // The overlay targets also hold the surfaces' canvases and ruler images.
    expect_visitor_sees_every_hook(OverlayTargets{}, &OverlayTargets::surface_changed, false);
    expect_visitor_sees_every_hook(DispatchHooks{}, &DispatchHooks::commit_typed_text);
    expect_visitor_sees_every_hook(KeyboardHooks{}, &KeyboardHooks::coord_entry_ok);
    expect_visitor_sees_every_hook(CommandEnablingHooks{}, &CommandEnablingHooks::text_editor_colours_off);
    expect_visitor_sees_every_hook(TextureCatalogueHooks{}, &TextureCatalogueHooks::refreshed);
}

}  // namespace
}  // namespace zk
