#include "files/drawing_file_hooks.h"

namespace zk {

DrawingFileHooks drawing_file_hooks;

}  // namespace zk
