// Start-up from the application image beside the program: its
// preferences, the frame window they shape, the memory, the language, and
// the image's code. The program's handles live in core/host.h.
#pragma once

#include <cstdint>
#include <string>

#include "ui/movie/quicktime.h"

namespace tolvar {

// PREF 257 flags (0x10 asks for QuickTime, ui/movie/quicktime.h).
constexpr uint8_t PREF_MENU_BAR = 0x01;
constexpr uint8_t PREF_FULL_SCREEN = 0x02;
constexpr uint8_t PREF_TOPMOST = 0x04;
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

// The MDI frame window (with its MDI client) shaped by the current
// resource file's preferences, shown; the language and the start-up flags
// taken from them. False when the frame cannot be made.
bool make_frame_window(const std::string& program);

// Sizes the memory zones from the current resource file's VPRF 256 and
// SIZE -1.
bool size_memory_from_image();

// The image's code: the symbol index, the Load resources in order, then
// init-tolvar and init-user.
void load_image();

// The whole program, from the image to the end of its main loop and the
// exit sequence after it.
int run_program(void* instance, const char* command_line);

}  // namespace tolvar
