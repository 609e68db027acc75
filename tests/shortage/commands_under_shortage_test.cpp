// The commands around a save, on the started window, with one allocation
// failing at every step in turn (the counted seam of this program; the first
// use of a thread-local with a destructor counts as one, see
// thread_exit_registration.cpp): the automatic save, the save with its
// records' thread, the save by the dialog with the redraw after it, paste,
// symbol insert and the DXF import. Whatever step fails, the drawing stands
// as before the command or as the command leaves it, nothing but the
// out-of-memory report is said (a save that wrote its file says that the
// drawing was saved, and leaves it unmarked), the program ends only with its
// emergency copy written, no flag stays set, and the next "Zeichnung
// speichern" writes the drawing's own file.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cxxabi.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "counted_allocation.h"
#include "exchange/import_scale_dialog.h"
#include "files/document_files.h"
#include "files/drawing_writer.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/command_guard.h"
#include "mainwindow/property_bars.h"
#include "mainwindow/widget_fills.h"
#include "model/settings/line_styles.h"
#include "mainwindow/document_commands.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/selection/selection.h"
#include "model/settings/message_texts.h"
#include "model/store/groups.h"
#include "model/store/store_check.h"
#include "platform/diagnostics.h"
#include "platform/large_block.h"
#include "symbols/symbol_commands.h"
#include "shortage_window_fixture.h"
#include "view_lines.h"

namespace zk {
namespace {

namespace counted = test::counted_allocation;

// Every step is tried up to here; beyond it, a sample of this many more
// steps evenly spread up to the command's last one.
constexpr long every_step_up_to = 1500;
constexpr long sampled_steps = 300;

const char* const dxf_text =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nWand\n10\n10\n20\n20\n11\n60\n21\n20\n"
    "0\nLINE\n8\nTisch\n62\n1\n10\n10\n20\n80\n11\n60\n21\n80\n"
    "0\nCIRCLE\n8\nWand\n10\n30\n20\n40\n40\n5\n"
    "0\nLWPOLYLINE\n8\nTisch\n90\n3\n70\n1\n10\n0\n20\n0\n10\n20\n20\n0\n10\n20\n20\n15\n"
    "0\nTEXT\n8\nBeschriftung\n10\n5\n20\n5\n40\n2.5\n1\nRaum 1\n"
    "0\nENDSEC\n0\nEOF\n";

class CommandsUnderShortage;

// Works the dialog a command shows while it runs.
QPointer<QTimer> dialog_poll;

struct Command {
    const char* name;
    // Before the failure is armed: what the command needs ready.
    std::function<void(CommandsUnderShortage&)> prepare;
    // The command as the user starts it.
    std::function<void(CommandsUnderShortage&)> run;
    // A save: the drawing's file is written, or kept when the save failed.
    bool saves = false;
    bool autosave = false;
};

void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

class CommandsUnderShortage : public test::ShortageWindowTest, public ::testing::WithParamInterface<Command> {
public:
    void press_escape() {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), &esc);
    }

protected:
    void SetUp() override {
        ShortageWindowTest::SetUp();
        // Not shown: the widgets' painting is Qt's own (see take() in
        // emergency_copy_test.cpp); the program's drawing into the
        // surface's pictures still runs.
        start_window(false);
        // The drawing: a group of lines, an arc and a polygon, two texts, and
        // a second layer.
        state.layers.layer_names[2] = "Möbel";
        EditScope scope(EditKind::new_objects);
        stamp_new_object(insert_group_start());
        for (int i = 0; i < 6; ++i) stamp_new_object(test::add_view_line(0x0000FF, 10 + i, 20, 40 + i, 60 - i));
        stamp_new_object(add_arc_object(current_object_attributes(), 70, 70, 12, 8, 10, 250, 15));
        point_buffer_clear();
        for (int i = 0; i < 5; ++i) point_buffer_append(80 + 3 * i, 30 + (i % 2) * 7);
        stamp_new_object(add_polygon_object(current_object_attributes()));
        stamp_new_object(insert_group_end());
        stamp_new_object(
            add_text_object(current_object_attributes(), "Zelkora", "Arial", 30, 90, 4, 0, 0, TextStyleBytes{}));
        // A text longer than its field: the save places its rest in an
        // addition before the record, which takes memory of its own.
        stamp_new_object(add_text_object(current_object_attributes(), std::string(300, 'Z'), "Arial", 30, 110, 4, 0, 0,
                                         TextStyleBytes{}));
    }

    // Saved as plan.ZKZ once; the symbol and DXF files beside it.
    void save_fixture_files() {
        script_file_dialog_answers({path("plan.ZKZ")});
        trigger("Sichernunter1");
        take_file_dialog_requests();
        ASSERT_TRUE(take_shown_messages().empty());
        plan = file_bytes(path("plan.ZKZ"));
        ASSERT_FALSE(plan.isEmpty());
        select_all();
        ASSERT_TRUE(save_symbol_file(path("moebel.ZKS")));
        deselect_all();
        QFile dxf(to_qstring(path("grundriss.dxf")));
        ASSERT_TRUE(dxf.open(QIODevice::WriteOnly));
        dxf.write(dxf_text);
    }

    // The drawing as saved, opened, with one change since: marked as changed.
    void fresh_drawing() {
        for (const QString& leaf : QDir(folder.path()).entryList(QDir::Files))
            if (leaf != "plan.ZKZ" && leaf != "moebel.ZKS" && leaf != "grundriss.dxf") QFile::remove(folder.filePath(leaf));
        write_file(path("plan.ZKZ"), plan);
        state.ops.skip_preview_picture = 0;
        state.ops.abort_requested = 0;
        state.ops.store_defect_reported = 0;
        if (!memory_reserve_held()) {
            ASSERT_TRUE(hold_memory_reserve());
        }
        ASSERT_TRUE(open_drawing_by_name(*window, path("plan.ZKZ")));
        pfeilaktiv();
        add_line(100);
        closed = 0;
        take_shown_messages();
        take_diagnostic_entries();
    }
    static void add_line(double at) {
        EditScope scope(EditKind::new_objects);
        stamp_new_object(test::add_view_line(0, at, at, at + 20, at + 5));
    }
    static void write_file(const std::string& p, const QByteArray& bytes) {
        QFile f(to_qstring(p));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // The timer a command's preparation started.
    static void stop_timers() {
        if (dialog_poll) dialog_poll->stop();
    }

    // What a failure in the middle of this command may say.
    bool allowed(const std::string& message) const {
        if (message == msg_out_of_memory || message == msg_out_of_memory_carried_out) return true;
        const Command& c = GetParam();
        // Only a save may say that it saved the drawing before the rest failed.
        if (message == msg_out_of_memory_after_save) return c.saves && !c.autosave;
        if (c.saves) {
            const std::string target = c.autosave ? "plan_autosave.ZKZ" : "plan.ZKZ";
            const bool old_file = !c.autosave || autosave_existed;
            const std::string f = from_qstring(folder.path());
            return message == save_failed_text(SaveFailure::out_of_memory, f, old_file) ||
                   message == save_failed_text(SaveFailure::unknown, f, old_file);
        }
        return false;
    }

    // The command once without a failure: what it leaves, and how many
    // allocations it takes.
    long clean_run() {
        fresh_drawing();
        const Command& c = GetParam();
        c.prepare(*this);
        constexpr long plenty = long(1) << 40;
        counted::arm(plenty);
        c.run(*this);
        const long taken = plenty - counted::countdown.load();
        counted::disarm();
        stop_timers();
        EXPECT_FALSE(counted::fired());
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
        EXPECT_EQ(take_diagnostic_entries().size(), 0u);
        completed = live_bytes();
        return taken;
    }

    // One run with allocation n failing; false when the command completed
    // without reaching it.
    bool run_failing_at(long n) {
        fresh_drawing();
        const Command& c = GetParam();
        c.prepare(*this);
        autosave_existed = QFileInfo::exists(to_qstring(path("plan_autosave.ZKZ")));
        const std::string before = live_bytes();
        counted::arm(n);
        c.run(*this);
        counted::disarm();
        const std::vector<std::string> shown = take_shown_messages();
        take_diagnostic_entries();
        if (!counted::fired()) return false;

        const std::string emergency = path("Notsicherung.zkz");
        if (closed > 0) {
            // The program ends: only with its emergency copy.
            EXPECT_TRUE(is_good_drawing_file(emergency)) << n;
            for (const std::string& m : shown)
                EXPECT_TRUE(allowed(m) || m.rfind("Schwerwiegender Systemfehler! Der Plan wird unter " + emergency, 0) == 0)
                    << n << ": " << m;
            return true;
        }
        EXPECT_FALSE(QFileInfo::exists(to_qstring(emergency))) << n;
        for (const std::string& m : shown) EXPECT_TRUE(allowed(m)) << n << ": " << m;
        const std::string after = live_bytes();
        EXPECT_TRUE(after == before || after == completed)
            << n << ": " << after.size() << " bytes, before " << before.size() << ", completed " << completed.size();
        if (c.saves) {
            // A save that wrote the file is never told as one that failed:
            // what failed after it says that the drawing was saved.
            const bool failed = std::any_of(shown.begin(), shown.end(),
                                            [](const std::string& m) { return m != msg_out_of_memory_after_save; });
            // A failed save keeps the change mark and the old file; an automatic
            // one leaves the drawing marked as changed whatever happened.
            EXPECT_EQ(state.document.drawing_modified, failed || c.autosave ? 1 : 0) << n;
            if (failed || c.autosave) {
                EXPECT_EQ(file_bytes(path("plan.ZKZ")), plan) << n;
            } else {
                EXPECT_NE(file_bytes(path("plan.ZKZ")), plan) << n;
                EXPECT_TRUE(is_good_drawing_file(path("plan.ZKZ"))) << n;
            }
        }
        EXPECT_EQ(state.ops.operation_busy, 0) << n;
        EXPECT_EQ(state.ops.file_io_active, 0) << n;
        EXPECT_EQ(state.ops.loading_objects, 0) << n;
        EXPECT_EQ(state.ops.file_reading, 0) << n;
        EXPECT_EQ(state.selection.cad_import_pending, 0) << n;
        EXPECT_FALSE(document_state.autosave_in_progress) << n;
        EXPECT_TRUE(window->isEnabled()) << n;
        check_store_integrity();
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{}) << n;
        EXPECT_EQ(state.ops.store_defect_reported, 0) << n;

        // The next save writes the drawing's own file, and only that.
        add_line(300);
        const QByteArray autosave_before = file_bytes(path("plan_autosave.ZKZ"));
        trigger("Sichern1");
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{}) << n;
        EXPECT_EQ(state.document.drawing_modified, 0) << n;
        EXPECT_TRUE(is_good_drawing_file(path("plan.ZKZ"))) << n;
        EXPECT_NE(file_bytes(path("plan.ZKZ")), plan) << n;
        EXPECT_EQ(file_bytes(path("plan_autosave.ZKZ")), autosave_before) << n;
        EXPECT_EQ(take_diagnostic_entries().size(), 0u) << n;
        return true;
    }

    QByteArray plan;
    std::string completed;
    bool autosave_existed = false;
};

TEST_P(CommandsUnderShortage, EveryFailedAllocationLeavesTheDrawingSafe) {
    save_fixture_files();
    clean_run();  // the first run makes what every later one finds made
    const long total = clean_run();
    ASSERT_GT(total, 0);
    // Every step while the command reaches the failure (the threads of a
    // save or a redraw make the count vary a little from run to run); past
    // every_step_up_to, an even sample up to the clean run's count.
    std::vector<long> steps;
    for (long n = 0; n < std::min(total, every_step_up_to); ++n) steps.push_back(n);
    if (total > every_step_up_to) {
        const long stride = std::max<long>(1, (total - every_step_up_to) / sampled_steps);
        for (long n = every_step_up_to; n < total; n += stride) steps.push_back(n);
    }
    int met = 0, completed_in_a_row = 0;
    long last_met = -1;
    for (const long n : steps) {
        if (run_failing_at(n)) {
            ++met;
            last_met = n;
            completed_in_a_row = 0;
        } else if (++completed_in_a_row == 20) {
            break;  // the command runs through before this step
        }
        if (HasFailure()) break;
    }
    EXPECT_FALSE(run_failing_at(2 * total + 100));
    EXPECT_GT(met, 0);
    std::printf("%s: %ld allocations in a clean run, %d failures met, the last at %ld\n", GetParam().name, total, met,
                last_met);
}

void cancel_scale_dialog_when_shown(CommandsUnderShortage&) {
    // The import lets events through: its scale dialog is closed once it
    // shows. The timer is made and started before the failure is armed.
    if (!dialog_poll) {
        dialog_poll = new QTimer(QApplication::instance());
        dialog_poll->setInterval(2);
        QObject::connect(dialog_poll, &QTimer::timeout, dialog_poll, [] {
            if (importformat && importformat->isVisible()) importformat->BitBtn2->click();
        });
    }
    dialog_poll->start();
}

const Command commands[] = {
    {"autosave",
     [](CommandsUnderShortage&) {
         state.settings.autosave_enabled = 1;
         state.settings.autosave_interval = 1;
         state.document.autosave_start_tick = tick_ms() - 1000;
         state.document.last_integrity_check_tick = tick_ms();
     },
     // Esc ends the tool and starts the next, and the interval is past.
     [](CommandsUnderShortage& t) { t.press_escape(); },
     true, true},
    {"save",
     [](CommandsUnderShortage&) {},
     [](CommandsUnderShortage& t) { t.trigger("Sichern1"); }, true, false},
    // The drawing's own file again by the dialog, then the whole drawing redrawn.
    {"save_as",
     [](CommandsUnderShortage& t) { script_file_dialog_answers({t.path("plan.ZKZ")}); },
     [](CommandsUnderShortage& t) {
         t.trigger("Sichernunter1");
         take_file_dialog_requests();
     },
     true, false},
    {"paste",
     [](CommandsUnderShortage& t) {
         select_all();
         t.trigger("Kopieren1");
         deselect_all();
     },
     [](CommandsUnderShortage& t) { t.trigger("Einfgen1"); }},
    {"symbol_insert",
     [](CommandsUnderShortage& t) { script_file_dialog_answers({t.path("moebel.ZKS")}); },
     [](CommandsUnderShortage& t) {
         t.trigger("Laden1");
         take_file_dialog_requests();
     }},
    {"dxf_import",
     [](CommandsUnderShortage& t) {
         script_file_dialog_answers({t.path("grundriss.dxf")});
         cancel_scale_dialog_when_shown(t);
     },
     [](CommandsUnderShortage& t) {
         t.trigger("DXFDWG1");
         take_file_dialog_requests();
     }},
};

INSTANTIATE_TEST_SUITE_P(Commands, CommandsUnderShortage, ::testing::ValuesIn(commands),
                         [](const ::testing::TestParamInfo<Command>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zk

namespace zk {
namespace {

class TerminationCopy : public test::MainWindowTest {};

// An end the program did not choose (std::terminate) writes the emergency
// copy first, with the memory reserve given back, and only once.
TEST_F(TerminationCopy, AnUnexpectedEndWritesTheEmergencyCopyOnce) {
    ASSERT_NE(start(), nullptr);
    EXPECT_NE(std::get_terminate(), &__gnu_cxx::__verbose_terminate_handler);
    int closed = 0;
    services.close_program = [&closed] { ++closed; };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string plan = from_qstring(folder.path()) + "/plan.ZKZ";
    {
        EditScope scope(EditKind::new_objects);
        stamp_new_object(test::add_view_line(0, 10, 10, 50, 40));
    }
    script_file_dialog_answers({plan});
    window->action("Sichernunter1")->trigger();
    take_file_dialog_requests();
    {
        EditScope scope(EditKind::new_objects);
        stamp_new_object(test::add_view_line(0, 60, 10, 90, 40));
    }
    take_shown_messages();
    ASSERT_TRUE(memory_reserve_held());

    EXPECT_TRUE(write_termination_copy());
    const std::string copy = from_qstring(folder.path()) + "/Notsicherung.zkz";
    EXPECT_FALSE(memory_reserve_held());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(is_good_drawing_file(copy));
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Schwerwiegender Systemfehler! Der Plan wird unter " + copy +
                                       " gespeichert und das Programm beendet!"});
    // A second end on the way (the copy's own writer failing) writes nothing more.
    QFile::remove(to_qstring(copy));
    EXPECT_FALSE(write_termination_copy());
    EXPECT_FALSE(QFileInfo::exists(to_qstring(copy)));
    EXPECT_EQ(closed, 1);
    take_diagnostic_entries();
    state.ops.skip_preview_picture = 0;
    state.ops.abort_requested = 0;
    hold_memory_reserve();
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

class RefreshUnderShortage : public test::MainWindowTest {};

// The command-state refresh after a control came into the window (a panel
// built when first opened), its allocations failing one at a time: the
// program does not end, nothing escapes the refresh, and the next refresh
// reaches the new control.
TEST_F(RefreshUnderShortage, AFailedRefreshEndsNothingAndTheNextReachesNewControls) {
    ASSERT_NE(start({"zelkora"}, false), nullptr);
    long n = 0;
    for (; n < 100000; ++n) {
        auto* added = new QAction(window.get());
        added->setObjectName("AktuelleEbenelschen1");
        command_enabling.current.clear();  // everything decided and applied again
        counted::arm(n);
        command_state_pass();
        counted::disarm();
        take_diagnostic_entries();
        if (!counted::fired()) break;
        EXPECT_FALSE(command_enabling.pass_running) << n;
        if (HasFailure()) break;
    }
    EXPECT_LT(n, 100000);
    EXPECT_GT(n, 0);
    auto* last = new QAction(window.get());
    last->setObjectName("AktuelleEbenelschen1");
    last->setEnabled(!command_enabled("AktuelleEbenelschen1"));
    command_enabling.current.clear();
    command_state_pass();
    EXPECT_EQ(last->isEnabled(), command_enabled("AktuelleEbenelschen1"));
    EXPECT_TRUE(take_diagnostic_entries().empty());
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

class ListFillUnderShortage : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        kept_style_name = line_styles.user_line_style_names[1];
    }
    void TearDown() override {
        counted::disarm();
        line_styles.user_line_style_names[1] = kept_style_name;
        MainWindowTest::TearDown();
    }
    std::string kept_style_name;
};

// The pen, layer and line-style lists refilled with something new, one
// allocation failing at every step in turn: nothing escapes the fill (a
// slot Qt called may have asked for it), the failure is recorded, the boxes
// still take the user's choice, and the next command-state pass fills them
// whole.
TEST_F(ListFillUnderShortage, AFailedFillIsRecordedAndMadeWholeAtTheNextPass) {
    ASSERT_NE(start({"zelkora"}, false), nullptr);
    const auto box = [this](const char* name) { return window->findChild<QComboBox*>(name); };
    for (const char* name : {"ComboBox9", "ComboBox12", "ComboBox5", "ComboBox8", "ComboBox6", "ComboBox13"})
        ASSERT_NE(box(name), nullptr) << name;
    state.layers.layer_names[2] = "Möbel";
    state.layers.sub_layer_names[2][1] = "a";
    state.layers.sub_layer_names[2][2] = "b";
    // Every step of the pen and layer lists; the line-style lists, which
    // draw 31 pictures a box, at every seventh step.
    struct Lists {
        bool line_styles;
        long stride;
    };
    for (const Lists lists : {Lists{false, 1}, Lists{true, 7}}) {
        long n = 0;
        for (; n < 100000; n += lists.stride) {
            // Something the boxes do not show yet.
            state.sheet.pen_widths[1] = 1000 + n;
            state.layers.layer_names[1] = "Ebene " + std::to_string(n);
            state.layers.layer_protect[2][0] = uint8_t(n % 2);
            state.layers.current_layer = uint8_t(1 + n % 2);
            state.layers.current_sub_layer = 1;
            line_styles.user_line_style_names[1] = "Stil " + std::to_string(n);
            counted::arm(n);
            if (lists.line_styles) {
                EXPECT_NO_THROW(refresh_line_style_lists()) << n;
            } else {
                EXPECT_NO_THROW(refresh_pen_lists()) << n;
                EXPECT_NO_THROW(refresh_layer_lists()) << n;
            }
            counted::disarm();
            const std::vector<DiagnosticEntry> faults = take_diagnostic_entries();
            if (!counted::fired()) break;
            // The failure is recorded; when it was the fill's own (not that of
            // the window's index of its controls, which the new lists join),
            // the fill waits for the next pass.
            ASSERT_EQ(faults.size(), 1u) << n;
            const std::pair<WidgetFill, const char*> fills[] = {{WidgetFill::pen_lists, "pen lists"},
                                                                {WidgetFill::layer_lists, "layer lists"},
                                                                {WidgetFill::line_style_lists, "line-style lists"}};
            for (const auto& [fill, where] : fills)
                EXPECT_EQ(widget_fill_pending(fill), faults[0].where == where) << n << ": " << faults[0].where;

            // A pen chosen by the user counts, filled or not.
            box("ComboBox9")->activated(3);
            EXPECT_EQ(state.attributes.current_pen, 3) << n;
            box("ComboBox9")->activated(0);

            command_state_pass();
            EXPECT_FALSE(widget_fill_pending(WidgetFill::pen_lists)) << n;
            EXPECT_FALSE(widget_fill_pending(WidgetFill::layer_lists)) << n;
            EXPECT_FALSE(widget_fill_pending(WidgetFill::line_style_lists)) << n;
            if (lists.line_styles) {
                for (const char* name : {"ComboBox6", "ComboBox13"}) {
                    ASSERT_EQ(box(name)->count(), 31) << n << name;
                    EXPECT_EQ(box(name)->itemText(11).toStdString(), "Stil " + std::to_string(n)) << n << name;
                }
            } else {
                for (const char* name : {"ComboBox9", "ComboBox12"}) {
                    ASSERT_EQ(box(name)->count(), 25) << n << name;
                    EXPECT_EQ(box(name)->itemText(1).toStdString(), pen_item_text(1)) << n << name;
                }
                EXPECT_EQ(box("ComboBox9")->currentIndex(), 0) << n;
                ASSERT_EQ(box("ComboBox5")->count(), 2) << n;
                EXPECT_EQ(box("ComboBox5")->itemText(0).toStdString(), "Ebene " + std::to_string(n)) << n;
                EXPECT_EQ(box("ComboBox5")->itemData(1, Qt::ForegroundRole).isValid(), n % 2 == 1) << n;
                EXPECT_EQ(box("ComboBox5")->currentIndex(), int(n % 2)) << n;
                EXPECT_EQ(box("ComboBox8")->count(), n % 2 == 1 ? 2 : 0) << n;
            }
            EXPECT_TRUE(take_diagnostic_entries().empty()) << n;
            if (HasFailure()) return;
        }
        EXPECT_GT(n, 0);
        EXPECT_LT(n, 100000);
    }
}

}  // namespace
}  // namespace zk
