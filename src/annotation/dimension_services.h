#pragma once
// The model's hit tests, extents and spatial index reach the dimension
// evaluation, the layouts and their reach above them through the hooks these
// install; apart from the layout so that the layout and its reach build on
// each other one way only.
//
//   install_dimension_services     the evaluation, number box, extents and index box into the model's services
//   uninstall_dimension_services   clears those hooks again

namespace zk {

void install_dimension_services();
void uninstall_dimension_services();

}  // namespace zk
