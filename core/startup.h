// Program entry, the start-up state and the exit clean-up.
#pragma once

#include <cstdint>
#include <string>

namespace tolvar {

// Windows handles kept as opaque pointers so that this header needs no
// windows.h: HINSTANCE, HWND.
extern void* app_instance;
extern void* frame_window;
extern void* mdi_client_window;

// PREF 257 flags.
constexpr uint8_t PREF_MENU_BAR = 0x01;
constexpr uint8_t PREF_FULL_SCREEN = 0x02;
constexpr uint8_t PREF_TOPMOST = 0x04;
constexpr uint8_t PREF_QUICKTIME = 0x10;
constexpr uint8_t PREF_BLACK_CLIENT = 0x20;
constexpr uint8_t PREF_MAXIMIZED = 0x80;

struct Preferences {
    bool has_preferences = false;
    bool has_title = false;
    uint8_t flags = 0;
    uint8_t language = 0;
    int width = 640;
    int height = 480;
    uint8_t second_flags = 0;
    std::string title;
};

struct FrameGeometry {
    int left = 0, top = 0, width = 0, height = 0;
    bool full_screen = false;
    bool maximized = false;
};

struct StartupState {
    uint8_t flags = 0;
    uint8_t second_flags = 0;
    uint32_t start_tick = 0;  // until init-tolvar returns; then the ticks it took
    bool boot_done = false;
};
extern StartupState startup;

// The image beside the program: its path with the text after the last dot
// replaced by RI (".RI" appended when the name has no dot).
std::string image_path_for(const std::string& program_path);
std::string program_path();
Preferences read_preferences();
FrameGeometry frame_geometry(const Preferences& p, int screen_width, int screen_height, int border_x, int border_y,
                             int caption);

// Sizes the memory zones from the current resource file's VPRF 256 and
// SIZE -1.
bool size_memory_from_image();

// The image's code: the symbol index, the Load resources in order, then
// init-tolvar and init-user.
void load_image();

// The whole program, from the image to the end of its main loop.
int run_program(void* instance, const char* command_line);

// Releases what the run-time still owns, before the handles are freed.
void exit_cleanup();
void unregister_frame_class();

void main_module_init();

}  // namespace tolvar
