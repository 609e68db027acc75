// The emergency copy under a real shortage of memory: this program's every
// allocation goes through the operator new below, which refuses what would
// take the memory held since the shortage began past its allowance. The
// allowance grows by the memory reserve once the reserve is given back, as
// the system's memory does. (Kept in a program of its own, so that the other
// tests keep the sanitizer's own allocator checks.)

#include <gtest/gtest.h>

#include <malloc.h>
#include <dlfcn.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "counted_allocation.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "model/edits/copy_edits.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/diagnostics.h"
#include "platform/large_block.h"
#include "platform/message.h"
#include "test_support.h"
#include "view_lines.h"

namespace {

struct Shortage {
    std::atomic<bool> on{false};
    std::atomic<long long> held{0};  // bytes taken since it began, less those given back
    long long allowance = 0;
    long long reserve = 0;           // the reserve held when it began
    long long handler_part = 0;      // the new handler's part of it held when it began
};
Shortage shortage;
// A shortage that lasts: every allocation the program makes itself is
// refused, but for the one try again after the new handler gave back its
// part of the reserve (Qt's own cannot pass a failure on; see below).
std::atomic<bool> lasting{false};

long long room() {
    const long long released = zk::memory_reserve_held() ? 0 : shortage.reserve;
    const long long handler_released = zk::shortage_reserve_held() ? 0 : shortage.handler_part;
    return shortage.allowance + released + handler_released;
}

// A refused allocation, as the library's operator new refuses one: the
// program's new handler runs, if one is installed, and when it returns the
// allocation is tried again; without a handler, std::bad_alloc. (A place for
// a debugger to stop, too.)
[[gnu::noinline]] void refuse_allocation() {
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
}

// Qt's own code cannot pass a failure on: an allocation that fails inside
// its painter, its repaint or its image threads leaves Qt's state broken
// (a painter left open, a rasteriser's workers running on freed memory),
// and no code of the program runs there. Only the program's new handler,
// which lets the allocation be tried again on its part of the memory
// reserve, keeps a failure from passing through it. arm() counts the
// allocations the program makes itself (its code and the library templates
// it instantiates, a Qt container's insert among them); arm_all() Qt's too.
bool made_inside_qt(void* caller) {
    Dl_info info;
    return dladdr(caller, &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, "libQt6");
}

// Under AddressSanitizer the memory still comes from its malloc (this
// operator new replaces only the library's): its checks of the heap stay,
// and a refusal is decided here before the sanitizer's allocator is asked,
// which would end the program rather than fail.
void* take(size_t n, void* caller) {
    namespace counted = zk::test::counted_allocation;
    for (bool given_back = false;; given_back = true) {
        const bool armed = counted::countdown.load(std::memory_order_relaxed) >= 0;
        const bool refuse =
            (armed && (counted::qt_too.load(std::memory_order_relaxed) || !made_inside_qt(caller)) &&
             counted::refuse_now()) ||
            (shortage.on.load(std::memory_order_relaxed) &&
             shortage.held.load(std::memory_order_relaxed) + (long long)n > room()) ||
            (lasting.load(std::memory_order_relaxed) && !given_back && !made_inside_qt(caller)) ||
            (counted::short_on_this_thread() && !given_back && !made_inside_qt(caller));
        if (!refuse) {
            if (void* p = std::malloc(n ? n : 1)) {
                if (shortage.on.load(std::memory_order_relaxed))
                    shortage.held += (long long)malloc_usable_size(p);
                return p;
            }
        }
        refuse_allocation();
    }
}

void give(void* p) noexcept {
    if (!p) return;
    if (shortage.on.load(std::memory_order_relaxed)) shortage.held -= (long long)malloc_usable_size(p);
    std::free(p);
}

}  // namespace

void* operator new(size_t n) { return take(n, __builtin_return_address(0)); }
void* operator new[](size_t n) { return take(n, __builtin_return_address(0)); }
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, size_t) noexcept { give(p); }
void operator delete[](void* p, size_t) noexcept { give(p); }
// The library's temporary buffers (std::stable_sort) ask without throwing
// and give back through the plain delete: the same allocator serves both.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    try {
        return take(n, __builtin_return_address(0));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    try {
        return take(n, __builtin_return_address(0));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }

void zk::test::counted_allocation::begin_lasting_shortage(bool reserve_refused) {
    zk::set_reserve_refused(reserve_refused);
    lasting = true;
}

void zk::test::counted_allocation::end_lasting_shortage() {
    lasting = false;
    zk::set_reserve_refused(false);
}

using namespace zk;

namespace {

class EmergencyCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        services = Services{};
        reset_undo_history();
        take_shown_messages();
        ASSERT_TRUE(folder.isValid());
        drawing = folder.path().toStdString() + "/plan.zkz";
        services.drawing_file_name = [this] { return drawing; };
        services.close_program = [this] { ++closed; };
        install_drawing_file_services();
    }
    void TearDown() override {
        end_shortage();
        release_memory_reserve();
        services = Services{};
        test::reset_model();
    }

    void begin_shortage(long long allowance) {
        shortage.held = 0;
        shortage.allowance = allowance;
        shortage.reserve = (long long)memory_reserve_bytes();
        shortage.handler_part = (long long)shortage_reserve_bytes();
        shortage.on = true;
    }
    void end_shortage() { shortage.on = false; }

    QTemporaryDir folder;
    std::string drawing;
    int closed = 0;
};

// Ctrl+A, Ctrl+D on a drawing of 60,000 lines when memory is nearly gone
// and the new handler's part of the reserve was spent by an earlier
// shortage: the store cannot grow for the copies, and the drawing as it was
// before the command must reach the disk. Buffered whole, the file alone
// would take about three megabytes; the shortage leaves a quarter of one,
// and the reserve given back one more.
TEST_F(EmergencyCopyTest, TheCopyIsWrittenUnderShortageAndLoads) {
    constexpr int lines = 60000;
    begin_undo_step();
    for (int i = 0; i < lines; ++i) stamp_new_object(test::add_view_line(0, i, 2 * i, i + 7, 3 * i));
    select_all();
    ASSERT_TRUE(hold_memory_reserve(size_t(1) << 20));
    watch_memory_shortages();
    release_shortage_reserve();  // spent
    take_memory_shortage();
    const unsigned long refused_before = memory_shortages();
    const std::string copy = folder.path().toStdString() + "/Notsicherung.zkz";

    begin_shortage(256 * 1024);
    bool ran_out = false;
    try {
        duplicate_selection();
    } catch (const std::bad_alloc&) {
        ran_out = true;
    }
    end_shortage();

    EXPECT_TRUE(ran_out);
    EXPECT_GT(memory_shortages(), refused_before);
    EXPECT_FALSE(memory_shortage_marked());  // nothing let through: the failure went on
    EXPECT_FALSE(memory_reserve_held());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Schwerwiegender Systemfehler! Der Plan wird unter " +
                                                              copy + " gespeichert und das Programm beendet!"});
    EXPECT_EQ(state.document.drawing_modified, 0);  // safe in the copy: closing asks nothing
    take_diagnostic_entries();
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(copy)));

    // The copy holds the drawing as it was before the command.
    test::reset_model();
    reset_undo_history();
    ASSERT_TRUE(read_drawing_file(copy));
    EXPECT_TRUE(take_shown_messages().empty());
    int read = 0;
    bool same = true;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p) || get_object_kind(p) != kind_line) continue;
        const TLineData* l = record_at<TLineData>(p);
        same = same && l->x1 == read && l->y1 == 2.0 * read && l->x2 == read + 7 && l->y2 == 3.0 * read;
        ++read;
    }
    EXPECT_EQ(read, lines);
    EXPECT_TRUE(same);
}

}  // namespace
