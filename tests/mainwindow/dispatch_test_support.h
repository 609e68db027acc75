#pragma once
// Fake tool families that record which entry the dispatcher called with which
// point, and a fixture that starts every test from a drawing with one layer,
// a 800 × 600 surface and every family registered.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QMenu>
#include <QWidget>

#include "mainwindow/command_enabling.h"
#include "mainwindow/context_menus.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_families.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/clock.h"
#include "platform/popup_menu.h"
#include "render/overlays.h"
#include "test_support.h"

namespace zk::test {

struct FamilyCall {
    ToolFamilyId family = ToolFamilyId::none;
    std::string entry;  // "press", "track", "release", "end", "clear"
    int phase = 0;
    double x = 0, y = 0;
    uint16_t tool = 0;        // tool_state when called
    uint8_t abort_flag = 0;   // tool_abort_flag when called

    bool operator==(const FamilyCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const FamilyCall& c) {
    return os << tool_family_name(c.family) << "." << c.entry << "(phase " << c.phase << ", " << c.x << ", " << c.y
              << ", tool " << c.tool << ", abort " << int(c.abort_flag) << ")";
}

// A family whose track entry "snaps" the pointer by a fixed offset and returns
// the snapped point, which the next press must receive; the measure tools keep
// their points themselves.
class FakeFamily : public TToolFamily {
public:
    FakeFamily(ToolFamilyId id, std::vector<FamilyCall>& log) : id_(id), log_(log) {}

    static constexpr double snap_dx = 0.25, snap_dy = 0.5;
    bool throw_on_press = false;

    void press(int phase, const ToolInput& in) override {
        record("press", phase, in.pixel.x, in.pixel.y);
        if (throw_on_press) throw std::runtime_error("press failed");
    }
    std::optional<TPointD> track(int phase, const ToolInput& in) override {
        record("track", phase, in.pixel.x, in.pixel.y);
        const TPointD snapped{in.pixel.x + snap_dx, in.pixel.y + snap_dy};
        if (state.tool.tool_state >= 300 && state.tool.tool_state <= 315) {
            measure_phase_points()[size_t(phase)] = snapped;
            return std::nullopt;
        }
        return snapped;
    }
    void release(const ToolInput& in) override { record("release", 2, in.pixel.x, in.pixel.y); }
    void end() override { record("end", 0, 0, 0); }
    void clear() override { record("clear", 0, 0, 0); }

private:
    void record(const char* entry, int phase, double x, double y) {
        log_.push_back({id_, entry, phase, x, y, state.tool.tool_state, state.tool.tool_abort_flag});
    }
    ToolFamilyId id_;
    std::vector<FamilyCall>& log_;
};

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_model();
        settings = SettingsStore{};
        services = Services{};
        overlay_targets = OverlayTargets{};
        dispatch_hooks = DispatchHooks{};
        keyboard_hooks = KeyboardHooks{};
        command_enabling_hooks = CommandEnablingHooks{};
        uninstall_tool_dispatch();
        uninstall_keyboard();
        uninstall_command_enabling();

        services.surface_size = [] { return SurfaceSize{800, 600}; };
        set_scripted_clock(now);
        take_popup_requests();
        for (int i = 1; i < tool_family_count; ++i) {
            families[size_t(i)] = std::make_unique<FakeFamily>(ToolFamilyId(i), calls);
            register_tool_family(ToolFamilyId(i), families[size_t(i)].get());
        }
        // A window of the controls the dispatch looks at: the surface and the
        // progress gauge (a window of its own, so that it shows alone).
        main_window = std::make_unique<QWidget>();
        main_window->setObjectName("Fenster");
        auto* surface = new QWidget(main_window.get());
        surface->setObjectName("Zeichenflaeche");
        surface->resize(800, 600);
        progress_gauge = new QWidget(main_window.get(), Qt::Tool);
        progress_gauge->setObjectName("Fortschrittsanzeige");
        progress_gauge->setAttribute(Qt::WA_ShowWithoutActivating);
        install_tool_dispatch(main_window.get());

        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
        state.layers.layer_names[1] = "Ebene 1";
        state.layers.sub_layer_names[1][1] = "Unterebene 1";
        state.layers.layer_display_mode = 1;
        state.layers.layer_active_sub_layer[1] = 1;
        state.window.main_window_active = 1;
        state.view.zoom_factor = 0.5;
        state.view.view_origin = {100, 40};
    }

    void TearDown() override {
        tool_families = ToolFamilyRegistry{};
        uninstall_tool_dispatch();
        context_menus = ContextMenus{};
        main_window.reset();
        release_clock();
        take_popup_requests();
        dispatch_hooks = DispatchHooks{};
        keyboard_hooks = KeyboardHooks{};
        // A test's answers capture its own locals.
        overlay_targets = OverlayTargets{};
        command_enabling_hooks = CommandEnablingHooks{};
        services = Services{};
        uninstall_command_enabling();
    }

    // Puts the tool in a phase: that flag alone is set.
    static void tool_in_phase(uint16_t tool, int phase) {
        state.tool.tool_state = tool;
        set_only_phase(phase);
    }

    void left_press(int x, int y, int64_t t = 0) {
        ZeichenflaecheMouseDown(MouseButton::left, left_flag, x, y, t == 0 ? next_time() : t);
    }
    void right_press(int x, int y) { ZeichenflaecheMouseDown(MouseButton::right, right_flag, x, y, next_time()); }
    void left_release(int x, int y, int64_t t = 0) {
        ZeichenflaecheMouseUp(MouseButton::left, 0, x, y, t == 0 ? next_time() : t);
    }
    void move(int x, int y, ShiftState shift = 0) { ZeichenflaecheMouseMove(shift, x, y); }

    // Event times far apart, so that no two presses make a double click.
    int64_t next_time() { return event_time += 10000; }

    std::vector<FamilyCall> take_calls() {
        std::vector<FamilyCall> out;
        out.swap(calls);
        return out;
    }
    FakeFamily& fake(ToolFamilyId id) { return *families[size_t(id)]; }

    // The objectNames of the popups opened since the last call (their points
    // in popup_points).
    std::vector<std::string> popups() {
        std::vector<std::string> names;
        for (const PopupRequest& r : take_popup_requests()) {
            names.push_back(r.menu);
            popup_points.push_back({r.x, r.y});
        }
        return names;
    }
    void show_progress_gauge(bool on) { progress_gauge->setVisible(on); }
    // The window's control of that name, made on first use.
    template <class W = QWidget>
    W* window_control(const char* name) {
        if (auto* w = main_window->findChild<W*>(name)) return w;
        auto* w = new W(main_window.get());
        w->setObjectName(name);
        return w;
    }

    std::vector<FamilyCall> calls;
    std::array<std::unique_ptr<FakeFamily>, tool_family_count> families;
    std::unique_ptr<QWidget> main_window;
    QWidget* progress_gauge = nullptr;
    std::vector<std::pair<int, int>> popup_points;
    int64_t now = 1000000;
    int64_t event_time = 0;
};

}  // namespace zk::test
