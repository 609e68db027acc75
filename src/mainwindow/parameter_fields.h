#pragma once
// The number fields of the tools on their bars (distance, angle, division,
// chamfer, fillet radius, segment and corner counts, the rotation of the
// coordinate system), the options of new guide lines and the architecture
// bar's boxes. Lengths are typed in the drawing's unit at the real size and
// kept in sheet millimetres.
//
//   length_scale                        S: the current layer's scale, else the drawing's
//   initabstandpanel, initabstandpanel2, initfasenpanel, initabrundenpanel
//   prepare_parameter_panel             the preparing routine of a panel by name
//   install_parameter_fields            builds the fields on the palettes' bars

namespace zk {

class TFenster;

double length_scale();
void initabstandpanel();
void initabstandpanel2();
void initfasenpanel();
void initabrundenpanel();
void prepare_parameter_panel(const char* name);

void install_parameter_fields(TFenster& window);
void uninstall_parameter_fields();

}  // namespace zk
