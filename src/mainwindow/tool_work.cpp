#include "mainwindow/tool_work.h"

namespace zk {

ToolWorkState tool_work;

}  // namespace zk
