#include "core/processes.h"

namespace tolvar {

// No process has been queued yet.
void destroy_process_queue() {}

}  // namespace tolvar
