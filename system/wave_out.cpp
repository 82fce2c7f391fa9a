#include "system/wave_out.h"

#include <windows.h>
#include <mmsystem.h>

namespace tolvar {

namespace {

HWAVEOUT as_device(void* device) { return static_cast<HWAVEOUT>(device); }
HWAVEOUT device_of_id(uint32_t id) { return reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(id)); }

uint32_t winmm_device_count() { return waveOutGetNumDevs(); }
uint32_t winmm_get_caps(uint32_t id, void* caps, uint32_t size) {
    return waveOutGetDevCapsA(id, static_cast<WAVEOUTCAPSA*>(caps), size);
}
uint32_t winmm_open(void** device, const void* format, void* window) {
    HWAVEOUT opened = nullptr;
    MMRESULT result = waveOutOpen(&opened, WAVE_MAPPER, static_cast<const WAVEFORMATEX*>(format),
                                  reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW);
    *device = opened;
    return result;
}
uint32_t winmm_prepare(void* device, void* header, uint32_t size) {
    return waveOutPrepareHeader(as_device(device), static_cast<WAVEHDR*>(header), size);
}
uint32_t winmm_write(void* device, void* header, uint32_t size) {
    return waveOutWrite(as_device(device), static_cast<WAVEHDR*>(header), size);
}
uint32_t winmm_reset(void* device) { return waveOutReset(as_device(device)); }
uint32_t winmm_unprepare(void* device, void* header, uint32_t size) {
    return waveOutUnprepareHeader(as_device(device), static_cast<WAVEHDR*>(header), size);
}
uint32_t winmm_close(void* device) { return waveOutClose(as_device(device)); }
uint32_t winmm_get_volume(uint32_t id, uint32_t* volume) {
    DWORD v = 0;
    MMRESULT result = waveOutGetVolume(device_of_id(id), &v);
    *volume = v;
    return result;
}
uint32_t winmm_set_volume(uint32_t id, uint32_t volume) { return waveOutSetVolume(device_of_id(id), volume); }

}  // namespace

const WaveOutCalls winmm_wave_out = {winmm_device_count, winmm_get_caps,  winmm_open,
                                     winmm_prepare,      winmm_write,     winmm_reset,
                                     winmm_unprepare,    winmm_close,     winmm_get_volume,
                                     winmm_set_volume};

}  // namespace tolvar
