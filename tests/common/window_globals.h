#pragma once
// The program's variables beside the program state, as the start of the
// shared window left them (see SharedWindow in tests/mainwindow/
// main_window_fixture.h): the hook tables, the dispatch's and the keyboard's
// own variables, the tools' working variables, the dialogs' remembered
// choices. A test that took the window gets them back as a test of a freshly
// started program finds them. Not among them: the store (the reset makes a
// fresh one), the pointers to canvases (they live with what
// they point to: the overlay targets follow the surface's pictures), the
// per-thread drawing scratch.

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace zk::test {

class WindowGlobals {
public:
    void take();
    void restore() const {
        for (const auto& r : restore_) r();
    }

private:
    template <class T>
    void keep(T& global) {
        static_assert(std::is_copy_assignable_v<T>, "a variable that cannot be copied needs a keeper of its own");
        restore_.push_back([&global, kept = global] { global = kept; });
    }
    // A variable held by a unique pointer, kept as a value.
    template <class T>
    void keep(std::unique_ptr<T>& global) {
        restore_.push_back([&global, kept = global ? std::optional<T>(*global) : std::nullopt] {
            global = kept ? std::make_unique<T>(*kept) : nullptr;
        });
    }

    std::vector<std::function<void()>> restore_;
};

}  // namespace zk::test
