// A text turned far beyond one turn in a file (1e6°, −7200.5°, 1e15°) is
// drawn as the same text at its angle within one turn: the glyphs at the
// same place and escapement, a small text's line in the same direction.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creator_attributes.h"
#include "file_test_support.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/store/attributes.h"
#include "platform/recording_canvas.h"
#include "render/render_context.h"
#include "render/renderer.h"

namespace zk {
namespace {

// What the renderer drew, call by call: a text with its place and
// escapement, a line with its ends.
std::vector<std::string> drawn() {
    RecordingCanvas c(800, 600, DrawTarget::export_picture);
    RenderContext rc(c, ViewTransform{1.0, 4700, 4800}, 800, 600, {0, 0, 800, 600}, 100);
    draw_objects(rc, 0, store.object_count);
    std::vector<std::string> out;
    for (const CanvasCall& call : c.calls) {
        const auto at = [](CanvasPoint p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; };
        if (call.op == CanvasOp::text_out)
            out.push_back("Text \"" + call.text + "\" bei " + at(call.points[0]) + ", Winkel " +
                          std::to_string(call.font.escapement));
        else if (call.op == CanvasOp::line_to)
            out.push_back("Linie " + at(call.points[0]) + " bis " + at(call.points[1]));
    }
    return out;
}

enum class Kind { one_line, flowing };

// An empty drawing whose layer 1 and its sub-layer show.
void shown_drawing() {
    test::fresh_drawing();
    state.layers.layer_visible[1] = 1;
    state.layers.sub_layer_visible[1][1] = 1;
    state.layers.layer_active_sub_layer[1] = 1;
}

void add_text(Kind kind, float height, float angle) {
    if (kind == Kind::one_line) {
        stamp_new_object(add_text_object(test::current_in(0), "Schnitt A-A", "Arial", 4800, 4900, height, 0, angle, {}));
        return;
    }
    state.text.text_lines[1] = "Schnitt A-A";
    state.text.text_line_styles[1] = std::string(11, '0');
    stamp_new_object(add_flowing_text_object(test::current_in(0), "Arial", 1, 4800, 4900, 80, height, angle, 0, 0, 0,
                                             0, 0, 100));
}

TEST(TurnedTextFromAFile, IsDrawnAsTheSameTextAtItsAngleWithinOneTurn) {
    const struct {
        float in_file, within_one_turn;
    } angles[] = {{1e6f, 280}, {-7200.5f, -0.5f}, {1e15f, 344}, {-1e15f, -344}, {720, 0}};
    for (const Kind kind : {Kind::one_line, Kind::flowing})
        for (const float height : {10.0f, 1.0f})  // glyphs; a line as long as the text
            for (const auto& a : angles) {
                SCOPED_TRACE(std::string(kind == Kind::one_line ? "text" : "flowing text") + " of height " +
                             std::to_string(height) + " at " + std::to_string(a.in_file));
                shown_drawing();
                begin_undo_step();
                add_text(kind, height, a.within_one_turn);
                end_undo_step(store.undo_step_current);
                const std::vector<std::string> expected = drawn();
                ASSERT_FALSE(expected.empty());

                shown_drawing();
                begin_undo_step();
                add_text(kind, height, a.in_file);
                end_undo_step(store.undo_step_current);
                int failed = 0;
                const std::string file = encode_drawing(failed);
                ASSERT_EQ(failed, 0);
                test::fresh_drawing();
                ASSERT_TRUE(read_drawing_bytes(file));
                EXPECT_EQ(drawn(), expected);
            }
}

}  // namespace
}  // namespace zk
