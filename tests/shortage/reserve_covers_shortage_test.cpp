// One refused allocation at every step of a command on the started window,
// Qt's own allocations counted too (counted::arm_all): the refusal runs the
// program's new handler, which gives back its part of the memory reserve and
// returns, and the allocation is tried again, as the system's operator new
// does. Whatever step it hits, inside the program or inside Qt (a widget
// made, a model deleted, an event posted), the program goes on: the drawing
// stands as before the command or as the command leaves it, the command that
// met the shortage ends with one message, which says which of the two it is,
// the next command works, and the handler's part of the reserve is held
// again. The same with the system's malloc refusing instead (Qt's text and
// array data), the commands chosen from their menus with the keyboard.
//
// The steps tried are spread evenly over each command, so that the program's
// time stays bounded under the sanitizers: up to 60 for the layer commands,
// the DXF import, "Zuladen", "Zeichnungsoptionen" (with OK and with
// "Abbrechen"), the automatic save and a wall drawn with the mouse, every
// step where a command takes no more; up to 8 for each form the form factory
// makes. ZK_EVERY_STEP=1 tries every step.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <map>
#include <string_view>
#include <string>
#include <tuple>
#include <vector>

#include "counted_allocation.h"
#include "exchange/import_scale_dialog.h"
#include "files/document_files.h"
#include "files/drawing_writer.h"
#include "mainwindow/command_guard.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/drawing_options.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/layer_commands.h"
#include "mainwindow/surface.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/settings/message_texts.h"
#include "model/state/tool_numbers.h"
#include "platform/clock.h"
#include "model/selection/selection.h"
#include "model/store/groups.h"
#include "symbols/symbol_file.h"
#include "model/store/object_store.h"
#include "model/store/store_check.h"
#include "platform/diagnostics.h"
#include "model/geometry/view_transform.h"
#include "platform/desktop.h"
#include "platform/large_block.h"
#include "shortage_window_fixture.h"
#include "view_lines.h"

namespace zk {
namespace {

namespace counted = test::counted_allocation;

const std::string out_of_memory =
    "Nicht genügend Arbeitsspeicher! Der Befehl wurde abgebrochen, die Zeichnung ist so geblieben, wie sie vor dem "
    "Befehl war.";
const std::string carried_out =
    "Nicht genügend Arbeitsspeicher! Der Befehl wurde ausgeführt, aber der Arbeitsspeicher ist knapp. Bitte "
    "speichern Sie die Zeichnung.";
const std::string saved_in_full =
    "Nicht genügend Arbeitsspeicher! Die Zeichnung wurde gespeichert, aber der Arbeitsspeicher ist knapp.";
const std::string delete_layer_question = "Wollen Sie die aktuelle Ebene wirklich löschen?";

const char* const dxf_text =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nWand\n10\n10\n20\n20\n11\n60\n21\n20\n"
    "0\nCIRCLE\n8\nWand\n10\n30\n20\n40\n40\n5\n"
    "0\nTEXT\n8\nBeschriftung\n10\n5\n20\n5\n40\n2.5\n1\nRaum 1\n"
    "0\nENDSEC\n0\nEOF\n";

class ReserveCoversShortage;

struct Command {
    const char* name;
    std::function<void(ReserveCoversShortage&)> prepare;  // before the failure is armed
    std::function<void(ReserveCoversShortage&)> run;       // the command as the user starts it
    // Runs at most (each opens the drawing, runs the command and the next
    // one): every step of a small command, an even spread of a larger one.
    long runs = 60;
    // The automatic save: what it finishes is the copy beside the drawing.
    bool autosave = false;
    // A gesture of several events (move, press, release): the shortage is
    // told as the event that met it ends, as the drawing stands then, and
    // the gesture goes on.
    bool several_events = false;
    // What the command makes beside the drawing (a file written whole, the
    // view it shows), as it stands after the run: judged with the drawing.
    std::function<std::string(ReserveCoversShortage&)> made;
};

// Which allocations a run counts and refuses: the program's operator new
// (Qt's own included), or the system's malloc, calloc and realloc beneath
// everything (Qt's text and array data included).
// any_thread: the system's malloc beneath everything, counted over every
// thread (the redraw's bands, the index's helpers, the writer), as the
// system refuses: which allocation a step meets moves from run to run, and
// each run is judged by what the drawing and the sentence say.
enum class Seam { operator_new, system, any_thread };

class ReserveCoversShortage : public test::ShortageWindowTest {
public:
    // What a modal dialog of the command gets once it shows: its button clicked.
    std::function<void(QWidget*)> on_modal;

    // An event as the program's application delivers it: through its event
    // net, which ends every outermost event at the shortage's safe point
    // (the test program's application is Qt's own).
    static void deliver(QObject* receiver, QEvent* e) {
        run_guarded("event", [&] { QCoreApplication::sendEvent(receiver, e); });
    }
    // A click on the drawing surface as the window system sends it: moved
    // there, pressed, released, each event through the event net.
    void click_surface(QPoint p) {
        for (const auto& [type, button, buttons] :
             {std::tuple{QEvent::MouseMove, Qt::NoButton, Qt::MouseButtons(Qt::NoButton)},
              std::tuple{QEvent::MouseButtonPress, Qt::LeftButton, Qt::MouseButtons(Qt::LeftButton)},
              std::tuple{QEvent::MouseButtonRelease, Qt::LeftButton, Qt::MouseButtons(Qt::NoButton)}}) {
            state.tool.dialog_just_closed = 0;
            send_mouse(type, p, button, buttons);
        }
    }
    void send_mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QWidget* zf = window->Zeichenflaeche;
        QMouseEvent e(type, QPointF(p), QPointF(zf->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        e.setTimestamp(ulong(mouse_time += 5000));
        deliver(zf, &e);
    }
    static void add_a_line() {
        run_guarded("Linie", [] {
            EditScope scope(EditKind::new_objects);
            stamp_new_object(test::add_view_line(0, 200, 200, 220, 205));
        });
    }
    void press_on_surface(QPoint p) {
        send_mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        send_mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    }
    void move_on_surface(QPoint p, bool held) {
        send_mouse(QEvent::MouseMove, p, Qt::NoButton, held ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton);
    }
    // As a while after the run before: the layer box's popup took the
    // activation, which the offscreen platform does not give back, and the
    // press that closed its message box is long gone.
    void surface_at_rest() {
        state.window.main_window_active = 1;
        window->Timer1Timer();
    }
    void press_escape() {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        deliver(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), &esc);
    }
    // A menu command as the keyboard chooses it: its menu open, the entry
    // marked, Return.
    // The menu opened, the row chosen and Return pressed: taken here as one
    // command, as trigger() takes a menu choice.
    void choose(const char* action) {
        QAction* a = nullptr;
        QMenu* menu = nullptr;
        run_guarded("Menü", [&] {
            a = window->action(action);
            if (!a) return;
            for (QObject* o : a->associatedObjects())
                if ((menu = qobject_cast<QMenu*>(o))) break;
            if (!menu) return;
            const bool enabled = a->isEnabled();
            a->setEnabled(true);
            menu->popup(window->mapToGlobal(QPoint(20, 20)));
            menu->setActiveAction(a);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            deliver(menu, &enter);
            a->setEnabled(enabled);
        });
        ASSERT_NE(a, nullptr) << action;
        ASSERT_NE(menu, nullptr) << action;
    }
    // The menu action run as Qt runs it, the program's slot the outermost
    // of the program's code. Found once (the first, clean run finds it):
    // nothing is asked for between the failure armed and the trigger.
    void trigger_action(const char* name) {
        auto found = actions_found.find(std::string_view(name));
        if (found == actions_found.end()) found = actions_found.emplace(name, window->action(name)).first;
        if (found->second) found->second->trigger();
    }
    std::map<std::string, QAction*, std::less<>> actions_found;
    void press_button(const char* name) {
        auto* b = window->findChild<QToolButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }

protected:
    void SetUp() override {
        ShortageWindowTest::SetUp();
        // Shown: its painting, Qt's own, meets the failures too.
        start_window(true);
        // Two layers, each with lines; a group on the second.
        state.layers.layer_names[2] = "Möbel";
        {
            EditScope scope(EditKind::new_objects);
            for (int i = 0; i < 3; ++i) stamp_new_object(test::add_view_line(0x0000FF, 10 + i, 20, 40 + i, 60 - i));
        }
        PlanteilaktivierenClick(2);
        {
            EditScope scope(EditKind::new_objects);
            stamp_new_object(insert_group_start());
            for (int i = 0; i < 3; ++i) stamp_new_object(test::add_view_line(0xFF0000, 70, 10 + i, 90, 30 + i));
            stamp_new_object(insert_group_end());
        }
        script_file_dialog_answers({path("plan.ZKZ")});
        trigger("Sichernunter1");
        take_file_dialog_requests();
        ASSERT_TRUE(take_shown_messages().empty());
        plan = file_bytes(path("plan.ZKZ"));
        ASSERT_FALSE(plan.isEmpty());
        QFile::copy(folder.filePath("plan.ZKZ"), folder.filePath("zusatz.ZKZ"));
        QFile dxf(folder.filePath("grundriss.dxf"));
        ASSERT_TRUE(dxf.open(QIODevice::WriteOnly));
        dxf.write(dxf_text);
        dxf.close();
        // Closes the command's modal dialog: made before any failure is armed.
        modal_poll = new QTimer(QApplication::instance());
        modal_poll->setInterval(1);
        QObject::connect(modal_poll, &QTimer::timeout, modal_poll, [this] {
            QWidget* d = QApplication::activeModalWidget();
            if (d && on_modal) on_modal(d);
        });
    }
    void TearDown() override {
        counted::disarm();
        delete modal_poll.data();
        ShortageWindowTest::TearDown();
    }

    // The drawing as saved, opened, its second layer current.
    void fresh_drawing() {
        QFile::remove(folder.filePath("Notsicherung.zkz"));
        QFile::remove(folder.filePath("plan_autosave.ZKZ"));
        state.ops.skip_preview_picture = 0;
        state.ops.abort_requested = 0;
        ASSERT_TRUE(hold_memory_reserve());
        ASSERT_TRUE(hold_shortage_reserve());
        ASSERT_TRUE(open_drawing_by_name(*window, path("plan.ZKZ")));
        PlanteilaktivierenClick(2);
        on_modal = nullptr;
        closed = 0;
        take_shown_messages();
        take_diagnostic_entries();
    }
    static std::vector<std::string> told() {
        std::vector<std::string> shown;
        for (std::string& m : take_shown_messages())
            if (m != delete_layer_question && m.rfind("Zelkora wird jetzt ", 0) != 0) shown.push_back(std::move(m));
        return shown;
    }

    // What the command leaves: the drawing, and the automatic save's copy.
    std::string outcome(const Command& c) {
        std::string now = live_bytes();
        if (c.autosave) now += is_good_drawing_file(path("plan_autosave.ZKZ")) ? "|copy written" : "|no copy";
        if (c.made) now += "|" + c.made(*this);
        return now;
    }

    void arm(long n) {
        if (seam == Seam::system)
            refuse_system_allocation_after(n);
        else if (seam == Seam::any_thread)
            refuse_any_thread_allocation_after(n);
        else
            counted::arm_all(n);
    }
    void disarm() {
        counted::disarm();
        refuse_system_allocation_after(-1);
        refuse_any_thread_allocation_after(-1);
    }
    long left() const {
        if (seam == Seam::system) return system_allocations_left();
        if (seam == Seam::any_thread) return any_thread_allocations_left();
        return counted::countdown.load();
    }
    bool fired() const {
        if (seam == Seam::system) return system_allocation_refused();
        if (seam == Seam::any_thread) return any_thread_allocation_refused();
        return counted::fired();
    }
    // Counted over every thread, a refusal may come after the command's own
    // end (Qt's code after the slot, a thread finishing): the event loop
    // turns and its next event begins, as in the program, before what was
    // told is looked at.
    void after_the_command() {
        if (seam != Seam::any_thread) return;
        QCoreApplication::processEvents();
        run_guarded("Zeitgeber", [] {});
    }

    // The command once with nothing refused: what it leaves, and how many
    // allocations it makes.
    long clean_run(const Command& c) {
        fresh_drawing();
        c.prepare(*this);
        modal_poll->start();
        constexpr long plenty = long(1) << 40;
        arm(plenty);
        c.run(*this);
        const long taken = plenty - left();
        disarm();
        modal_poll->stop();
        EXPECT_FALSE(fired());
        EXPECT_EQ(told(), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(take_diagnostic_entries().size(), 0u) << c.name;
        completed = outcome(c);
        return taken;
    }

    // One run with allocation n refused; false when the command ran
    // through without reaching it.
    bool run_failing_at(const Command& c, long n) {
        fresh_drawing();
        c.prepare(*this);
        const std::string before = outcome(c);
        const unsigned long refused_before = memory_shortages();
        modal_poll->start();
        arm(n);
        c.run(*this);
        disarm();
        after_the_command();
        modal_poll->stop();
        if (!fired()) {
            told();
            take_diagnostic_entries();
            return false;
        }
        if (closed > 0) {
            ++ends;
            ADD_FAILURE() << c.name << " " << n << ": the program ended";
            return true;
        }
        // The shortage was met, and told once where the command stopped.
        EXPECT_GT(memory_shortages(), refused_before) << c.name << " " << n;
        const std::vector<std::string> shown = told();
        EXPECT_FALSE(memory_shortage_marked()) << c.name << " " << n;
        take_diagnostic_entries();
        EXPECT_FALSE(QFileInfo::exists(folder.filePath("Notsicherung.zkz"))) << c.name << " " << n;
        // The drawing as before the command, or as the command leaves it,
        // and the one message says which.
        const std::string after = outcome(c);
        if ((after == before && after == completed) || c.several_events) {
            EXPECT_TRUE(shown == std::vector<std::string>{out_of_memory} ||
                        shown == std::vector<std::string>{carried_out})
                << c.name << " " << n << ": " << testing::PrintToString(shown);
        } else if (after == before) {
            ++taken_back;
            EXPECT_EQ(shown, std::vector<std::string>{out_of_memory}) << c.name << " " << n << ": as before";
        } else if (after == completed) {
            ++carried;
            EXPECT_EQ(shown, std::vector<std::string>{carried_out}) << c.name << " " << n << ": carried out";
        } else {
            ADD_FAILURE() << c.name << " " << n << ": " << after.size() << " bytes, before " << before.size()
                          << ", completed " << completed.size();
        }
        // Both parts of the reserve are held again.
        EXPECT_TRUE(shortage_reserve_held()) << c.name << " " << n;
        EXPECT_TRUE(memory_reserve_held()) << c.name << " " << n;
        EXPECT_EQ(state.ops.operation_busy, 0) << c.name << " " << n;
        EXPECT_EQ(state.ops.file_io_active, 0) << c.name << " " << n;
        EXPECT_TRUE(window->isEnabled()) << c.name << " " << n;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.name << " " << n;
        check_store_integrity();
        EXPECT_EQ(told(), std::vector<std::string>{}) << c.name << " " << n;

        // The next command works: a line drawn, the layer box opened.
        const int32_t objects = store.object_count;
        run_guarded("Linie", [] {
            EditScope scope(EditKind::new_objects);
            stamp_new_object(test::add_view_line(0, 300, 300, 320, 305));
        });
        EXPECT_EQ(store.object_count, objects + 1) << c.name << " " << n;
        auto* layers = window->findChild<QComboBox*>("ComboBox5");
        layers->showPopup();
        EXPECT_TRUE(layers->view()->isVisible()) << c.name << " " << n;
        int named = 0;
        for (int k = 1; k <= layer_count && !state.layers.layer_names[size_t(k)].empty(); ++k) ++named;
        EXPECT_EQ(layers->count(), named) << c.name << " " << n;
        layers->hidePopup();
        EXPECT_EQ(told(), std::vector<std::string>{}) << c.name << " " << n;
        EXPECT_EQ(take_diagnostic_entries().size(), 0u) << c.name << " " << n;
        return true;
    }

    // Steps spread evenly over the command until it runs through.
    // ZK_EVERY_STEP=1 in the environment tries every step (minutes per
    // command in a Debug build).
    void sweep(const Command& c) {
        clean_run(c);  // the first run makes what every later one finds made
        const long total = clean_run(c);
        ASSERT_GT(total, 0) << c.name;
        int met = 0, through_in_a_row = 0;
        taken_back = carried = 0;
        // Spread over the command's steps, so that the program's time stays
        // bounded under the sanitizers.
        const bool every_step = qEnvironmentVariableIntValue("ZK_EVERY_STEP") == 1;
        const long stride = every_step ? 1 : std::max(1L, (total + c.runs - 1) / c.runs);
        for (long n = 0; n < total + 20 * stride; n += stride) {
            if (run_failing_at(c, n)) {
                ++met;
                through_in_a_row = 0;
            } else if (++through_in_a_row == 20) {
                break;
            }
            if (HasFailure()) break;
        }
        EXPECT_GT(met, 0) << c.name;
        std::printf(
            "%s: %ld allocations in a clean run, %d refusals met (stride %ld): %d as before, %d carried out; %d "
            "program ends\n",
            c.name, total, met, stride, taken_back, carried, ends);
        steps_met += met;
    }

    QByteArray plan;
    std::string completed;
    QPointer<QTimer> modal_poll;
    int ends = 0, steps_met = 0, taken_back = 0, carried = 0;
    Seam seam = Seam::operator_new;
    long mouse_time = 0;
};

void answer_yes(ReserveCoversShortage&) { script_message_answers({MessageResult::Yes}); }

void delete_layer(ReserveCoversShortage& t) {
    answer_yes(t);
    t.trigger("AktuelleEbenelschen1");
}

void click_in_options(ReserveCoversShortage& t, const char* button, const char* scale) {
    t.on_modal = [button, scale](QWidget* d) {
        if (d->objectName() != "projektoptionen") return;
        if (scale)
            if (auto* r = d->findChild<QRadioButton*>(scale)) r->click();
        if (auto* b = d->findChild<QPushButton*>(button)) b->click();
    };
}

void import_dxf_closing_its_dialog(ReserveCoversShortage& t) {
    script_file_dialog_answers({t.path("grundriss.dxf")});
    t.on_modal = [](QWidget*) {
        if (importformat && importformat->isVisible()) importformat->BitBtn2->click();
    };
}

TEST_F(ReserveCoversShortage, LayerCommandsGoOnAtEveryStep) {
    const Command commands[] = {
        {"layer delete", answer_yes, [](ReserveCoversShortage& t) { t.trigger("AktuelleEbenelschen1"); }},
        {"its undo", delete_layer, [](ReserveCoversShortage& t) { t.trigger("Undo1"); }},
        {"its redo",
         [](ReserveCoversShortage& t) {
             delete_layer(t);
             t.trigger("Undo1");
         },
         [](ReserveCoversShortage& t) { t.trigger("Redo1"); }},
    };
    for (const Command& c : commands) sweep(c);
    EXPECT_EQ(ends, 0);
}

TEST_F(ReserveCoversShortage, ImportAndMergeGoOnAtEveryStep) {
    const Command commands[] = {
        {"DXF import", import_dxf_closing_its_dialog,
         [](ReserveCoversShortage& t) {
             t.trigger("DXFDWG1");
             take_file_dialog_requests();
         }},
        {"Zuladen", [](ReserveCoversShortage& t) { script_file_dialog_answers({t.path("zusatz.ZKZ")}); },
         [](ReserveCoversShortage& t) {
             t.trigger("Zuladen1");
             take_file_dialog_requests();
         }},
    };
    for (const Command& c : commands) sweep(c);
    EXPECT_EQ(ends, 0);
}

TEST_F(ReserveCoversShortage, DrawingOptionsGoOnAtEveryStep) {
    const Command commands[] = {
        {"Zeichnungsoptionen OK", [](ReserveCoversShortage& t) { click_in_options(t, "Button1", "RadioButton18"); },
         [](ReserveCoversShortage& t) { t.trigger("Projektoptionen1"); }},
        {"Zeichnungsoptionen Abbrechen",
         [](ReserveCoversShortage& t) { click_in_options(t, "Button2", "RadioButton18"); },
         [](ReserveCoversShortage& t) { t.trigger("Projektoptionen1"); }},
    };
    for (const Command& c : commands) sweep(c);
    EXPECT_EQ(ends, 0);
}

// A command's shortage is told as that command leaves the drawing, not as
// the one before it left it: a line drawn, then "Alles" meeting a refusal
// says that the drawing is as it was before "Alles".
TEST_F(ReserveCoversShortage, ACommandsShortageIsJudgedByThatCommandsOwnStart) {
    int met = 0;
    for (long n = 0; n < 200 && met < 5; n += 7) {
        fresh_drawing();
        surface_at_rest();
        add_a_line();
        told();
        take_diagnostic_entries();
        arm(n);
        trigger("Alles1");
        disarm();
        if (!fired()) continue;
        ++met;
        EXPECT_EQ(told(), std::vector<std::string>{out_of_memory}) << n;
        take_diagnostic_entries();
    }
    EXPECT_GT(met, 0);
}

// A file the command writes: whole (its end as written), or none.
std::string file_end(const std::string& path, const char* end) {
    QFile f(to_qstring(path));
    if (!f.open(QIODevice::ReadOnly)) return "none";
    const QByteArray bytes = f.readAll();
    return bytes.trimmed().endsWith(end) ? "whole" : "torn";
}

// Commands whose product is no change of the drawing: the print into a PDF
// file, the DXF export and a zoom. At every step the sentence is true to
// what the command made: the file written whole or the view changed is
// told as carried out, none as taken back.
TEST_F(ReserveCoversShortage, PrintExportAndZoomSayWhatTheyMade) {
    const Command commands[] = {
        {"Drucken in eine PDF-Datei",
         [](ReserveCoversShortage& t) {
             QFile::remove(to_qstring(t.path("druck.pdf")));
             script_print_answers({{true, false, t.path("druck.pdf"), 50}});
             answer_yes(t);  // the pages it takes
         },
         [](ReserveCoversShortage& t) { t.trigger("Drucken1"); }, 60, false, false,
         [](ReserveCoversShortage& t) { return file_end(t.path("druck.pdf"), "%%EOF"); }},
        {"DXF-Export",
         [](ReserveCoversShortage& t) {
             QFile::remove(to_qstring(t.path("export.DXF")));
             script_file_dialog_answers({t.path("export.DXF")});
         },
         [](ReserveCoversShortage& t) {
             t.trigger("DXF2");
             take_file_dialog_requests();
         },
         60, false, false, [](ReserveCoversShortage& t) { return file_end(t.path("export.DXF"), "EOF"); }},
        {"Vergrößern", [](ReserveCoversShortage&) {}, [](ReserveCoversShortage& t) { t.trigger("Vergrern1"); }, 60,
         false, false,
         [](ReserveCoversShortage&) {
             const ViewTransform v = current_view();
             return std::to_string(v.zoom) + " " + std::to_string(v.origin_pixels_x()) + " " +
                    std::to_string(v.origin_pixels_y());
         }},
    };
    for (const Command& c : commands) sweep(c);
    EXPECT_EQ(ends, 0);
}

// The automatic save, started by Esc as a user starts it: its copy is
// written or not, and the message says which.
TEST_F(ReserveCoversShortage, TheAutomaticSaveGoesOnAtEveryStep) {
    const Command c{"automatische Sicherung",
                    [](ReserveCoversShortage&) {
                        run_guarded("Linie", [] {
                            EditScope scope(EditKind::new_objects);
                            stamp_new_object(test::add_view_line(0, 200, 200, 220, 205));
                        });
                        state.settings.autosave_enabled = 1;
                        state.settings.autosave_interval = 1;
                        state.document.autosave_start_tick = tick_ms() - 1000;
                        state.document.last_integrity_check_tick = tick_ms();
                    },
                    [](ReserveCoversShortage& t) { t.press_escape(); },
                    60,
                    true};
    sweep(c);
    EXPECT_EQ(ends, 0);
}

// "Zeichnung speichern" that meets a shortage the reserve covers, a quarter,
// half and three quarters of the way, runs to its end: the file is written
// as without the shortage, the drawing is no longer marked as changed, and
// the one message says that it was saved.
TEST_F(ReserveCoversShortage, ASaveThatRunsToItsEndSaysTheDrawingWasSaved) {
    // The allocations let through.
    const auto save = [this](long refused_at) {
        fresh_drawing();
        add_a_line();
        EXPECT_EQ(state.document.drawing_modified, 1);
        arm(refused_at);
        trigger("Sichern1");
        const long taken = refused_at - left();
        disarm();
        return taken;
    };
    constexpr long plenty = long(1) << 40;
    const long total = save(plenty);
    EXPECT_EQ(told(), std::vector<std::string>{});
    const QByteArray written = file_bytes(path("plan.ZKZ"));
    ASSERT_NE(written, plan);
    for (const long n : {total / 4, total / 2, total * 3 / 4}) {
        SCOPED_TRACE(n);
        {
            QFile f(folder.filePath("plan.ZKZ"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(plan);
        }
        save(n);
        ASSERT_TRUE(fired());
        EXPECT_EQ(told(), std::vector<std::string>{saved_in_full});
        EXPECT_EQ(file_bytes(path("plan.ZKZ")), written);
        EXPECT_EQ(state.document.drawing_modified, 0);
        EXPECT_TRUE(shortage_reserve_held());
        EXPECT_EQ(closed, 0);
        take_diagnostic_entries();
    }
}

// A refused malloc (Qt's text and array data among them) ends as a refused
// operator new does, on the way a user starts the command: its menu chosen
// with the keyboard.
TEST_F(ReserveCoversShortage, ARefusedMallocEndsLikeARefusedNewOnTheEventPath) {
    if (!system_allocations_watched()) GTEST_SKIP() << "the sanitizer's allocator stands in front of the system's";
    seam = Seam::system;
    const Command commands[] = {
        {"layer delete (malloc)", [](ReserveCoversShortage&) { script_message_answers({MessageResult::Yes}); },
         [](ReserveCoversShortage& t) { t.choose("AktuelleEbenelschen1"); }},
        {"DXF import (malloc)", import_dxf_closing_its_dialog,
         [](ReserveCoversShortage& t) {
             t.choose("DXFDWG1");
             take_file_dialog_requests();
         }},
        {"Zeichnungsoptionen OK (malloc)",
         [](ReserveCoversShortage& t) { click_in_options(t, "Button1", "RadioButton18"); },
         [](ReserveCoversShortage& t) { t.choose("Projektoptionen1"); }},
    };
    for (const Command& c : commands) sweep(c);
    EXPECT_EQ(ends, 0);
}

// A shortage that lasts ten seconds, every allocation of the program refused
// but the one the reserve gave back for, while the mouse drags a frame or
// while the automatic save runs, the window's timers ticking: it is told
// once, whatever the events in between met, whether the system gives the
// reserve again at every safe point or not (then even the message finds no
// memory, and it is told as soon as it does); once memory is back the
// reserve is held again and a line can be drawn.
// Begins the lasting shortage once the automatic save has held the window off.
class ShortageOnceSaving : public QObject {
public:
    bool reserve_refused = false;
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (e->type() == QEvent::EnabledChange && w && !w->isEnabled() && document_state.autosave_in_progress)
            counted::begin_lasting_shortage(reserve_refused);
        return false;
    }
};

TEST_F(ReserveCoversShortage, ALastingShortageIsToldOnce) {
    struct Case {
        const char* name;
        std::function<void(ReserveCoversShortage&)> prepare;  // before the shortage
        std::function<void(ReserveCoversShortage&)> start;    // as it begins
        bool drag = false;
        // The system gives the reserve again at every safe point, or keeps
        // it (then even the message finds no memory while it lasts).
        bool reserve_refused = false;
    };
    const auto press = [](ReserveCoversShortage& t) { t.press_on_surface({100, 100}); };
    const auto nothing = [](ReserveCoversShortage&) {};
    const auto autosave_due = [](ReserveCoversShortage&) {
        // Due once: the next one is a minute away.
        state.settings.autosave_enabled = 1;
        state.settings.autosave_interval = 60000;
        state.document.autosave_start_tick = tick_ms() - 61000;
    };
    const auto escape = [](ReserveCoversShortage& t) { t.press_escape(); };
    const Case cases[] = {
        {"drag", press, nothing, true, false},
        {"automatic save", autosave_due, escape, false, false},
        {"drag, no reserve", press, nothing, true, true},
        {"automatic save, no reserve", autosave_due, escape, false, true},
    };
    for (const Case& c : cases) {
        fresh_drawing();
        surface_at_rest();
        add_a_line();
        c.prepare(*this);
        const int autosaves = state.document.autosave_count;
        const unsigned long refused_before = memory_shortages();
        // The automatic save holds the window off while it writes: the
        // shortage begins there.
        ShortageOnceSaving during_save;
        during_save.reserve_refused = c.reserve_refused;
        if (c.drag)
            counted::begin_lasting_shortage(c.reserve_refused);
        else
            window->installEventFilter(&during_save);
        c.start(*this);
        QElapsedTimer lasting;
        lasting.start();
        for (int i = 0; lasting.elapsed() < 10000; ++i) {
            move_on_surface({100 + i % 300, 100 + i % 170}, c.drag);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
        window->removeEventFilter(&during_save);
        counted::end_lasting_shortage();
        EXPECT_GT(memory_shortages(), refused_before) << c.name;
        std::printf("%s: %lu allocations refused in 10 s, %d automatic copies written\n", c.name,
                    memory_shortages() - refused_before, state.document.autosave_count - autosaves);
        // Memory is back: the next event ends with the reserve held again.
        if (c.drag)
            send_mouse(QEvent::MouseButtonRelease, {120, 130}, Qt::LeftButton, Qt::NoButton);
        else
            move_on_surface({50, 50}, false);
        // Told once: at the latest here, where there is memory for the message.
        const std::vector<std::string> shown = told();
        EXPECT_EQ(shown.size(), 1u) << c.name << ": " << testing::PrintToString(shown);
        for (const std::string& m : shown) EXPECT_TRUE(m == out_of_memory || m == carried_out) << c.name << ": " << m;
        EXPECT_TRUE(shortage_reserve_held()) << c.name;
        EXPECT_TRUE(memory_reserve_held()) << c.name;
        EXPECT_EQ(closed, 0) << c.name;
        EXPECT_FALSE(document_state.autosave_in_progress) << c.name;
        EXPECT_EQ(state.ops.operation_busy, 0) << c.name;
        EXPECT_TRUE(window->isEnabled()) << c.name;
        take_diagnostic_entries();
        // A line drawn with the mouse.
        surface_at_rest();
        press_button("ToolButton119");
        const int32_t objects = store.object_count;
        click_surface({300, 300});
        click_surface({400, 340});
        press_escape();
        EXPECT_EQ(store.object_count, objects + 1) << c.name;
        EXPECT_EQ(told(), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(take_diagnostic_entries().size(), 0u) << c.name;
    }
}

// A gesture on the surface ends as a menu command does: the shortage its
// click met is told when the click ends, not at some later tick.
TEST_F(ReserveCoversShortage, AWallDrawnWithTheMouseGoesOnAtEveryStep) {
    const Command c{"Wand mit der Maus",
                    [](ReserveCoversShortage& t) {
                        state.snap.snap_to_grid = 0;
                        t.surface_at_rest();
                        t.press_button("ToolButton135");
                        ASSERT_EQ(state.tool.tool_state, tool_single_wall);
                        t.click_surface({60, 200});
                    },
                    [](ReserveCoversShortage& t) { t.click_surface({560, 200}); },
                    60,
                    false,
                    true};
    sweep(c);
    EXPECT_EQ(ends, 0);
}

// Every form the form factory makes, opened at an even spread of its steps.
TEST_F(ReserveCoversShortage, EveryFormIsMadeOrRefusedAndTheProgramGoesOn) {
    int forms = 0;
    for (const char* name : dialog_names) {
        // Only the forms the factory makes by name (a few are windows of
        // their own, made at start).
        const bool made = create_dialog_by_name(name);
        free_current_dialog();
        if (!made) continue;
        ++forms;
        const Command c{name, [](ReserveCoversShortage&) {},
                        [name](ReserveCoversShortage&) {
                            run_guarded(name, [name] { create_dialog_by_name(name); });
                        },
                        8};
        sweep(c);
        counted::disarm();
        free_current_dialog();
        if (HasFailure()) break;
    }
    EXPECT_GE(forms, 20);
    EXPECT_EQ(ends, 0);
}

// One refused allocation at every step, counted over every thread, as the
// system refuses: the symbol insertion, the help's contents and the layer
// delete's undo, each as its menu action runs it and as an event of the
// event loop runs it, and a line drawn with the mouse. At every step the
// command that met the shortage says so once, true to what it left of the
// drawing (also where the refusal came after the command's own code, in
// Qt's or on another thread), the next command says nothing of it, and the
// reserve is held again.
TEST_F(ReserveCoversShortage, ARefusalOnAnyThreadIsToldOnceForTheCommandThatMetIt) {
    if (!system_allocations_watched()) GTEST_SKIP() << "the sanitizer's allocator stands in front of the system's";
    seam = Seam::any_thread;
    // A symbol of the drawing's lines, to be inserted.
    fresh_drawing();
    run_guarded("Auswahl", [] { select_all(); });
    ASSERT_TRUE(write_symbol_file(path("teil.ZKS"), 100));
    run_guarded("Auswahl", [] { deselect_all(); });
    const auto symbol_file = [](ReserveCoversShortage& t) { script_file_dialog_answers({t.path("teil.ZKS")}); };
    const auto nothing = [](ReserveCoversShortage&) {};
    // As its menu action runs it (QAction::trigger, the program's slot the
    // outermost), and as the event that chooses it does.
    const auto as_action = [](const char* name) {
        return [name](ReserveCoversShortage& t) { t.trigger_action(name); };
    };
    const auto as_event = [](const char* name) {
        return [name](ReserveCoversShortage& t) { run_guarded("event", [&] { t.trigger_action(name); }); };
    };
    const auto line_tool = [](ReserveCoversShortage& t) {
        state.snap.snap_to_grid = 0;
        t.surface_at_rest();
        t.press_button("ToolButton119");
        ASSERT_EQ(state.tool.tool_state, tool_line);
    };
    const Command commands[] = {
        {"Symbol laden, Menübefehl", symbol_file, as_action("Laden1"), 40},
        {"Symbol laden, Ereignis", symbol_file, as_event("Laden1"), 40},
        {"Hilfethemen, Menübefehl", nothing, as_action("Hilfethemen1"), 30},
        {"Hilfethemen, Ereignis", nothing, as_event("Hilfethemen1"), 30},
        {"Ebene löschen rückgängig, Menübefehl", delete_layer, as_action("Undo1"), 30},
        {"Ebene löschen rückgängig, Ereignis", delete_layer, as_event("Undo1"), 30},
        {"Linie mit der Maus", line_tool,
         [](ReserveCoversShortage& t) {
             t.click_surface({300, 300});
             t.click_surface({420, 340});
         },
         40, false, true},
    };
    for (const Command& c : commands) {
        sweep(c);
        if (HasFailure()) break;
    }
    EXPECT_EQ(ends, 0);
}

// A group dragged while memory stays short for ten seconds (every
// allocation the program makes refused but the one the reserve gives back
// for), five times: the drag says so once, at its release, true to where
// the group ends.
// Every other run the shortage reaches every other thread too, beneath the
// program's malloc (the redraw's bands, Qt's own): it waits for the release
// all the same. (Refused beneath malloc on the interface thread as well, Qt
// itself ends the program: the started program's test takes that.)
TEST_F(ReserveCoversShortage, ADragUnderALastingShortageIsToldOnceAsTheGroupEnds) {
    const int runs = qEnvironmentVariableIntValue("ZK_DRAG_RUNS") > 0 ? qEnvironmentVariableIntValue("ZK_DRAG_RUNS") : 10;
    for (int run = 0; run < runs; ++run) {
        const bool every_thread = run % 2 == 0 && system_allocations_watched();
        SCOPED_TRACE("run " + std::to_string(run + 1) + (every_thread ? ", every thread" : ""));
        fresh_drawing();
        surface_at_rest();
        // The group of the second layer, selected with a click on a line of it.
        press_button("ToolButton18");
        ASSERT_EQ(state.tool.tool_state, tool_select);
        const std::string before = live_bytes();
        const QPoint on_group(80, 20);
        click_surface(on_group);
        ASSERT_TRUE(anything_selected());
        told();
        take_diagnostic_entries();
        press_on_surface(on_group);
        // The shortage lasts while the program handles the moves and the
        // event loop turns; the window system makes each move's event.
        const bool reserve_refused = run % 4 == 1;  // now and then: the reserve not given again meanwhile
        QElapsedTimer lasting;
        lasting.start();
        for (int i = 0; lasting.elapsed() < 3000; ++i) {
            QWidget* zf = window->Zeichenflaeche;
            const QPoint p = on_group + QPoint(5 + i % 60, 3 + i % 40);
            QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(zf->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            move.setTimestamp(ulong(mouse_time += 5000));
            counted::begin_lasting_shortage(reserve_refused);
            if (every_thread) refuse_every_allocation(true, true);
            deliver(zf, &move);
            // The event loop's own turning may find no memory either (Qt's
            // code between the events): the loop goes on.
            try {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            } catch (const std::bad_alloc&) {
            }
            refuse_every_allocation(false);
            counted::end_lasting_shortage();
            QThread::msleep(20);
        }
        // Nothing is said while the button is held.
        EXPECT_EQ(told(), std::vector<std::string>{}) << "while the button was held";
        send_mouse(QEvent::MouseButtonRelease, on_group + QPoint(60, 40), Qt::LeftButton, Qt::NoButton);
        QCoreApplication::processEvents();
        run_guarded("Zeitgeber", [] {});
        const bool moved = live_bytes() != before;
        const std::vector<std::string> shown = told();
        EXPECT_EQ(shown, std::vector<std::string>{moved ? carried_out : out_of_memory})
            << (moved ? "moved" : "where it was");
        std::printf("drag %d: the group %s, told %zu time(s)\n", run + 1, moved ? "moved" : "stayed", shown.size());
        EXPECT_TRUE(shortage_reserve_held());
        take_diagnostic_entries();
        // The next command says nothing of it.
        add_a_line();
        EXPECT_EQ(told(), std::vector<std::string>{});
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace zk
