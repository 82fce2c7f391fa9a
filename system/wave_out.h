// The wave-output calls of the sound module, in one table whose default is
// winmm's (seam::wave_out, system/seams.h). A test puts a stand-in device
// behind it. The types are winmm's:
// a device is an HWAVEOUT, a format a WAVEFORMATEX, a header a WAVEHDR,
// capabilities a WAVEOUTCAPSA; every call answers an MMRESULT (0 success,
// 4 the device is already allocated).
#pragma once

#include <cstdint>

namespace tolvar {

struct WaveOutCalls {
    uint32_t (*device_count)();
    uint32_t (*get_caps)(uint32_t device_id, void* caps, uint32_t size);
    // Any device able to play the format; its notifications (MM_WOM_DONE
    // when the buffer is done) go to the window.
    uint32_t (*open)(void** device, const void* format, void* window);
    uint32_t (*prepare)(void* device, void* header, uint32_t size);
    uint32_t (*write)(void* device, void* header, uint32_t size);
    uint32_t (*reset)(void* device);
    uint32_t (*unprepare)(void* device, void* header, uint32_t size);
    uint32_t (*close)(void* device);
    // The volume word of a device: left in the low 16 bits, right above.
    uint32_t (*get_volume)(uint32_t device_id, uint32_t* volume);
    uint32_t (*set_volume)(uint32_t device_id, uint32_t volume);
};

// The platform's calls; seam::wave_out (system/seams.h) points here unless
// a test has put its stand-in there.
extern const WaveOutCalls winmm_wave_out;

}  // namespace tolvar
