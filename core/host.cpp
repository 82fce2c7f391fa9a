#include "core/host.h"

namespace tolvar {

void* app_instance = nullptr;
void* frame_window = nullptr;
void* mdi_client_window = nullptr;

int16_t language = 0;

bool process_exit_requested = false;

}  // namespace tolvar
