/*
 * Starts every pointer at a function that does nothing, gives a fixed answer or raises an error,
 * so a call made before replacement never meets null.
 */
#include "system/services.h"

#include "core/errors.h"

namespace tolvar::services {

static void no_events(int32_t) {}
static uint16_t no_alert(int) { return 1; }
[[noreturn]] static void* no_window(Value object) { raise_error(ERR_TYPE, object); }
static bool no_dib(const uint8_t*, uint32_t) { return false; }

void (*process_events)(int32_t) = no_events;
uint16_t (*modal_dialog)(int) = no_alert;
void* (*native_window_of)(Value) = no_window;
bool (*is_dib_picture)(const uint8_t*, uint32_t) = no_dib;

}  // namespace tolvar::services
