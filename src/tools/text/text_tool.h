#pragma once
// The flowing-text tool (tool states 500 and 501): a press on the surface
// places a flowing text written in the text editor; "Text editieren" opens an
// existing flowing text in the same editor and writes the result back where
// the text stands, with its angle. Cancel in the editor changes nothing:
// neither the drawing nor the current colours nor the current sub-layer.
//
//   TextToolState, text_tool            the tool's own working values
//   TextFamily, text_family             the TToolFamily of 500 and 501
//   handle_text_first_click             place a text at input_point1
//   track_text_before_first_click       the crosshair before the press
//   end_text_tool, clear_text_overlays  end and clear entries
//   edit_flow_text_on_canvas            edit edited_text_object in the editor
//   edit_picked_flowing_text            the same from a pick (selection dropped first)
//   install_text_tool, uninstall_text_tool

#include "mainwindow/tool_families.h"
#include "model/records.h"

namespace zk {

class TFenster;

struct TextToolState {
    TPointD text_anchor;  // anchor of the text being edited, view pixels
};
extern TextToolState text_tool;

class TextFamily : public TToolFamily {
public:
    void press(int phase, double x, double y) override;
    void track(int phase, double x, double y) override;
    void end() override;
    void clear() override;
};
TextFamily& text_family();

void handle_text_first_click(double x, double y);
void track_text_before_first_click(double x, double y);
void end_text_tool();
void clear_text_overlays();
void edit_flow_text_on_canvas();
void edit_picked_flowing_text();

void install_text_tool(TFenster& window);
void uninstall_text_tool();

}  // namespace zk
