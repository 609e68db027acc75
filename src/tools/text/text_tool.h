#pragma once
// The flowing-text tool (tool states 500 and 501): a press on the surface
// places a flowing text written in the text editor; "Text editieren" opens an
// existing flowing text in the same editor and writes the result back where
// the text stands, with its angle. Cancel in the editor changes nothing:
// neither the drawing nor the current colours nor the current sub-layer.
//
//   TextToolState, text_tool            the tool's own working values
//   TextFamily, text_family             the TToolFamily of 500 and 501
//   handle_text_first_click             place a text at the pressed point
//   end_text_tool, clear_text_overlays  end and clear entries
//   edit_flow_text_on_canvas            edit edited_text_object in the editor
//   edit_picked_flowing_text            the same from a pick (selection dropped first)
//   install_text_tool, uninstall_text_tool

#include "mainwindow/tool_families.h"
#include "model/store/records.h"

namespace zk {

class TFenster;

struct TextToolState {
    TPointD text_anchor;  // anchor of the text being edited, view pixels
};
extern TextToolState text_tool;

class TextFamily : public TToolFamily {
public:
    void press(int phase, const ToolInput& in) override;
    std::optional<TPointD> track(int phase, const ToolInput& in) override;
    void end() override;
    void clear() override;
};
TextFamily& text_family();

void handle_text_first_click(const ToolInput& in);
void end_text_tool();
void clear_text_overlays();
void edit_flow_text_on_canvas();
void edit_picked_flowing_text();

void install_text_tool(TFenster& window);
void uninstall_text_tool();

}  // namespace zk
