// A straight run of walls that changes its thickness at a joint (24 cm,
// then 11.5 cm at 1:20) keeps its outline closed: the step between the
// faces is drawn on either side. A wall branching off at the joint ends
// each face on the face of the run wall it stands over. The walls are placed
// with the tools on the started window; outlines and surface pixels checked.

#include <QAction>
#include <QToolButton>

#include "architecture/wall_family.h"
#include "mainwindow/document_commands.h"
#include "wall_window_fixture.h"

using namespace zk;
using arch::Segment;
using test::describe;
using test::has_segment;

namespace {

class WallStepTest : public test::WallWindowTest {
protected:
    // Whether the surface pixel is drawn dark (an outline line).
    static bool dark(const QImage& img, int x, int y) {
        const QRgb c = img.pixel(x, y);
        return qRed(c) + qGreen(c) + qBlue(c) < 3 * 128;
    }

    const double thick = 6, thin = 2.875;  // half thicknesses, mm

    // A wall as `wall` places it, on the given side of its clicked line:
    // "Mauerseite wechseln" chosen as often as it takes after the tool was chosen.
    void wall_beside(const char* thickness, arch::WallSide side, QPoint a, QPoint b) {
        auto* box = window->findChild<QComboBox*>("ComboBox14");
        ASSERT_NE(box, nullptr);
        box->setEditText(QString::fromUtf8(thickness));
        auto* button = window->findChild<QToolButton*>("ToolButton135");
        ASSERT_NE(button, nullptr);
        button->click();
        settle();
        for (int i = 0; i < 3 && arch::wall_tool.side != side; ++i) window->action("Mauerseitewechsell1")->trigger();
        ASSERT_EQ(arch::wall_tool.side, side);
        click(a);
        click(b);
        settle();
    }
};

TEST_F(WallStepTest, AStraightRunThatChangesThicknessGetsItsStepAndABranchEndsOnBothFaces) {
    const struct {
        const char* what;
        QPoint a_from, a_to, b_from, b_to;  // a is 24 cm thick, b 11.5 cm
    } cases[] = {
        {"thick then thin, left to right", {100, 200}, {250, 200}, {250, 200}, {400, 200}},
        {"thin then thick, drawn towards the joint", {400, 200}, {250, 200}, {100, 200}, {250, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        new_drawing(*window);
        set_view();
        window->Figurzeichnen();
        settle();
        if (c.a_from.x() < c.b_from.x()) {
            wall("24", c.a_from, c.a_to);
            wall("11.5", c.b_from, c.b_to);
        } else {
            wall("11.5", c.a_from, c.a_to);
            wall("24", c.b_from, c.b_to);
        }
        const TPointD left = world(100, 200), right = world(400, 200), joint = world(250, 200);
        // The run alone: both steps, the faces unbroken, the two caps.
        {
            const std::vector<Segment> all = all_outlines();
            for (double side : {-1.0, 1.0}) {
                EXPECT_TRUE(has_segment(all, {joint.x, joint.y + side * thin}, {joint.x, joint.y + side * thick}))
                    << describe(all);
                EXPECT_TRUE(has_segment(all, {left.x, joint.y + side * thick}, {joint.x, joint.y + side * thick}))
                    << describe(all);
                EXPECT_TRUE(has_segment(all, {joint.x, joint.y + side * thin}, {right.x, joint.y + side * thin}))
                    << describe(all);
            }
            EXPECT_EQ(all.size(), 8u) << describe(all);
            window->Figurzeichnen();
            const QImage img = surface();
            // The step's pixels between the faces on either side, and none
            // across the thin wall.
            for (int y : {190, 192, 208, 210}) EXPECT_TRUE(dark(img, 250, y)) << y;
            EXPECT_FALSE(dark(img, 250, 200));
        }
        // A wall of 11.5 cm branching off upwards, centred on the joint.
        wall("11.5", {250, 200}, {250, 60});
        const std::vector<Segment> all = all_outlines();
        const TPointD end = world(250, 60);
        // Over the thick wall its face ends on the thick face, over the thin one on the thin face.
        EXPECT_TRUE(has_segment(all, {joint.x - thin, joint.y - thick}, {joint.x - thin, end.y})) << describe(all);
        EXPECT_TRUE(has_segment(all, {joint.x + thin, joint.y - thin}, {joint.x + thin, end.y})) << describe(all);
        EXPECT_TRUE(has_segment(all, {joint.x - thin, end.y}, {joint.x + thin, end.y})) << describe(all);
        // The run's upper faces open over the branch's width, the step under it gone.
        EXPECT_TRUE(has_segment(all, {left.x, joint.y - thick}, {joint.x - thin, joint.y - thick})) << describe(all);
        EXPECT_TRUE(has_segment(all, {joint.x + thin, joint.y - thin}, {right.x, joint.y - thin})) << describe(all);
        EXPECT_FALSE(has_segment(all, {joint.x, joint.y - thin}, {joint.x, joint.y - thick})) << describe(all);
        // The lower step and faces stay.
        EXPECT_TRUE(has_segment(all, {joint.x, joint.y + thin}, {joint.x, joint.y + thick})) << describe(all);
        EXPECT_TRUE(has_segment(all, {left.x, joint.y + thick}, {joint.x, joint.y + thick})) << describe(all);
        EXPECT_TRUE(has_segment(all, {joint.x, joint.y + thin}, {right.x, joint.y + thin})) << describe(all);
        EXPECT_EQ(all.size(), 10u) << describe(all);
        window->Figurzeichnen();
        const QImage img = surface();
        // The branch's right face runs down to the thin face; no line
        // crosses the branch where the step and the thick face were.
        for (int y : {186, 190, 193}) EXPECT_TRUE(dark(img, 256, y)) << y;
        for (int y : {189, 191}) EXPECT_FALSE(dark(img, 250, y)) << y;
        EXPECT_FALSE(dark(img, 248, 188));
        for (int y : {208, 210}) EXPECT_TRUE(dark(img, 250, y)) << y;
    }
    expect_no_litter("the walls");
}

// Two walls of different thickness flush on one side (each drawn beside
// its clicked line): the step lies on the other side only; the flush face
// runs on without a line across the joint; the outline is closed.
TEST_F(WallStepTest, AFlushRunThatChangesThicknessGetsItsStepOnTheOtherSide) {
    const struct {
        const char* what;
        arch::WallSide thick_side, thin_side;
        QPoint thick_from, thick_to, thin_from, thin_to;
        int flush;  // the flush face: -1 along the clicked line above the walls, 1 below
    } cases[] = {
        // Drawn rightwards with the wall on the right of its line: below it.
        {"flush above, both drawn rightwards", arch::WallSide::right, arch::WallSide::right, {100, 200}, {250, 200}, {250, 200}, {400, 200}, -1},
        {"flush below, both drawn rightwards", arch::WallSide::left, arch::WallSide::left, {100, 200}, {250, 200}, {250, 200}, {400, 200}, 1},
        {"flush above, the thin wall drawn leftwards", arch::WallSide::right, arch::WallSide::left, {100, 200}, {250, 200}, {400, 200}, {250, 200}, -1},
        {"flush below, both drawn towards the joint", arch::WallSide::left, arch::WallSide::right, {100, 200}, {250, 200}, {400, 200}, {250, 200}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        new_drawing(*window);
        set_view();
        window->Figurzeichnen();
        settle();
        wall_beside("24", c.thick_side, c.thick_from, c.thick_to);
        const std::vector<Segment> thick_alone = all_outlines();
        wall_beside("11.5", c.thin_side, c.thin_from, c.thin_to);
        const TPointD left = world(100, 200), right = world(400, 200), joint = world(250, 200);
        const double away = -c.flush;  // from the flush face into the walls
        const std::vector<Segment> all = all_outlines();
        // The step on the other side, between the far faces.
        EXPECT_TRUE(has_segment(all, {joint.x, joint.y + away * 2 * thin}, {joint.x, joint.y + away * 2 * thick}))
            << describe(all);
        // The flush face, unbroken on either wall, with no line across it at the joint.
        EXPECT_TRUE(has_segment(all, {left.x, joint.y}, {joint.x, joint.y})) << describe(all);
        EXPECT_TRUE(has_segment(all, {joint.x, joint.y}, {right.x, joint.y})) << describe(all);
        EXPECT_TRUE(has_segment(all, {left.x, joint.y + away * 2 * thick}, {joint.x, joint.y + away * 2 * thick}))
            << describe(all);
        EXPECT_TRUE(has_segment(all, {joint.x, joint.y + away * 2 * thin}, {right.x, joint.y + away * 2 * thin}))
            << describe(all);
        for (const Segment& s : all)
            EXPECT_FALSE(std::fabs(s.a.x - joint.x) < 1e-6 && std::fabs(s.b.x - joint.x) < 1e-6 &&
                         std::min(s.a.y, s.b.y) * away < (joint.y + away * 2 * thin) * away - 1e-6)
                << "a line across the flush side at the joint: " << describe(all);
        const std::vector<TPointD> open = test::open_ends(all);
        EXPECT_TRUE(open.empty()) << "open ends " << test::describe(open) << "\n" << describe(all);
        EXPECT_EQ(all.size(), 7u) << describe(all);
        window->Figurzeichnen();
        const QImage img = surface();
        // The step's pixels on the far side, none across the thin wall's body at the joint.
        for (int dy : {13, 17, 21}) EXPECT_TRUE(dark(img, 250, 200 - c.flush * dy)) << dy;
        for (int dy : {3, 6, 9}) EXPECT_FALSE(dark(img, 250, 200 - c.flush * dy)) << dy;
        expect_no_litter("the flush walls");
        // Undo takes the thin wall and gives the thick one its cap back; redo the step.
        window->action("Undo1")->trigger();
        settle();
        EXPECT_EQ(all_outlines().size(), thick_alone.size()) << describe(all_outlines());
        for (const Segment& s : thick_alone) EXPECT_TRUE(has_segment(all_outlines(), s.a, s.b)) << describe(all_outlines());
        window->action("Redo1")->trigger();
        settle();
        EXPECT_TRUE(has_segment(all_outlines(), {joint.x, joint.y + away * 2 * thin}, {joint.x, joint.y + away * 2 * thick}))
            << describe(all_outlines());
        expect_no_litter("undo and redo");
    }
}

}  // namespace
