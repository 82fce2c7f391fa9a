// The boot window: PICT 501 onward drawn in turn while the image loads,
// each for the ticks of its wait resource.
#pragma once

#include <cstdint>

namespace tolvar {

struct BootPictures {
    void* window = nullptr;   // HWND of the boot window, null when none
    int16_t current = 501;    // the picture on screen
    int16_t next = 0;         // the next picture, 0 when none
    uint32_t wait = 0;        // ticks the current picture stays
    uint32_t shown_at = 0;    // the tick it appeared
};
extern BootPictures boot_pictures;

void open_boot_window();
// Steps to the next picture when the current one has had its time.
void boot_picture_step_if_due();
void close_boot_window();

// The primitives test-wait-dlg and wait-boot-time.
void register_boot_primitives();

}  // namespace tolvar
