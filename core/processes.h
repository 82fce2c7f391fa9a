// Cooperative language processes, run one step at a time by give-time.
#pragma once

namespace tolvar {

// Deletes the process queue and every process in it.
void destroy_process_queue();

}  // namespace tolvar
