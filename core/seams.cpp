#include "core/seams.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "core/errors.h"

namespace tolvar::seam {

static uint32_t platform_tick_ms() { return GetTickCount(); }
static void* platform_global_alloc(uint32_t flags, uint32_t bytes) { return GlobalAlloc(flags, bytes); }
static void* platform_global_realloc(void* block, uint32_t bytes, uint32_t flags) {
    return GlobalReAlloc(static_cast<HGLOBAL>(block), bytes, flags);
}
static uint64_t platform_available_virtual_memory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return status.ullAvailVirtual;
}
static uint32_t platform_file_write(void* file, const void* bytes, uint32_t count) {
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(file), bytes, count, &written, nullptr)) return 0;
    return written;
}
static bool platform_file_set_end(void* file) { return SetEndOfFile(static_cast<HANDLE>(file)) != 0; }
static bool platform_file_flush(void* file) { return FlushFileBuffers(static_cast<HANDLE>(file)) != 0; }
[[noreturn]] static void platform_exit_process(int code) { ExitProcess(static_cast<UINT>(code)); }

static void nothing() {}
static void no_dialog_params(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*) {}
static uint16_t first_button(int, int) { return 1; }
static void no_alert(const char*, ...) {}
static void no_events(int32_t) {}
static void end_process() { exit_process(0); }
[[noreturn]] static void no_window(uint32_t object) { raise_error(ERR_TYPE, object); }
static int32_t no_bar(uint32_t) { return -1; }
static void no_strip(int32_t, int32_t, int32_t, int32_t, const uint16_t*) {}
static void no_bar_end(const uint16_t*) {}

uint32_t (*tick_ms)() = platform_tick_ms;
void* (*global_alloc)(uint32_t, uint32_t) = platform_global_alloc;
void* (*global_realloc)(void*, uint32_t, uint32_t) = platform_global_realloc;
uint64_t (*available_virtual_memory)() = platform_available_virtual_memory;
int (*modal_alert)(int, const char* const[4]) = nullptr;
void (*exit_process)(int) = platform_exit_process;
uint32_t (*file_write)(void*, const void*, uint32_t) = platform_file_write;
bool (*file_set_end)(void*) = platform_file_set_end;
bool (*file_flush)(void*) = platform_file_flush;

void (*show_watch_cursor)() = nothing;
void (*show_arrow_cursor)() = nothing;
void (*release_current_port)() = nothing;
void (*end_mouse_press)() = nothing;
void (*set_dialog_params)(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*) = no_dialog_params;
uint16_t (*modal_dialog)(int, int) = first_button;
void (*internal_error_alert)(const char*, ...) = no_alert;
void (*process_events)(int32_t) = no_events;
void (*check_memory_window)(uint32_t) = no_window;
int32_t (*begin_memory_bar)(uint32_t) = no_bar;
void (*paint_memory_strip)(int32_t, int32_t, int32_t, int32_t, const uint16_t*) = no_strip;
void (*end_memory_bar)(const uint16_t*) = no_bar_end;
void (*quit)() = end_process;
void (*quit_now)() = end_process;

static std::FILE* alert_log = nullptr;
static int alert_answer = 1;

static int log_alert(int dialog_id, const char* const params[4]) {
    std::fprintf(alert_log, "%d|%s|%s|%s|%s\n", dialog_id, params[0], params[1], params[2], params[3]);
    std::fflush(alert_log);
    return alert_answer;
}

void install_seams_from_environment() {
    const char* log = std::getenv("TOLVAR_ALERT_LOG");
    if (!log || !*log) return;
    alert_log = std::fopen(log, "a");
    if (!alert_log) return;
    if (const char* answer = std::getenv("TOLVAR_ALERT_ANSWER")) alert_answer = std::atoi(answer);
    modal_alert = log_alert;
}

}  // namespace tolvar::seam
