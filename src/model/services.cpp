#include "model/services.h"

namespace zk {

Services services;

}  // namespace zk
