/*
 * Calls two service hooks in order: write the emergency file, then close.
 */
#include "model/integrity.h"

#include "model/services.h"

namespace zk {

void emergency_save() {
    call_hook(services.write_emergency_file, std::string("Notsicherung"));
    call_hook(services.close_program);
}

}  // namespace zk
