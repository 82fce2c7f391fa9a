#include "system/sound_playback.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstring>

#include "core/memory.h"
#include "core/host.h"
#include "core/seams.h"
#include "core/symbols.h"
#include "system/resource_manager.h"
#include "system/seams.h"
#include "system/sound_data.h"
#include "system/time_date.h"
#include "system/wave_out.h"

namespace tolvar {

namespace {

// The one sound: the open device and the header block of its buffer (a
// WAVEHDR in a NewPtr block); none while nothing plays.
void* device = nullptr;
Ptr header_block = nullptr;
// Counts the sounds started, so that a synchronous wait knows its own.
uint32_t sounds_started = 0;
Handle file_buffer = 0;
Value sound_queue_symbol = 0;

// A synchronous sound whose device never reports its end is stopped this
// long after it should have ended.
constexpr uint32_t SILENCE_TICKS = 120;
constexpr DWORD PUMP_WAIT_MS = 10;

// Sleeps until a message arrives or a moment has passed.
void wait_a_moment() { MsgWaitForMultipleObjects(0, nullptr, FALSE, PUMP_WAIT_MS, QS_ALLINPUT); }

void release_sound_queue() {
    if (!memory_block || !sound_queue_symbol) return;
    Value queue = symbol_global_value(sound_queue_symbol);
    set_symbol_global_value(sound_queue_symbol, nil);
    for (; is_pair(queue); queue = cdr(queue)) {
        Value sound = car(queue);
        if (tag_of(sound) != T_POINTER) continue;
        Handle h = cell_data_word(sound);
        HUnlock(h);
        if (pointer_kind(sound) == PK_RESOURCE) HPurge(h);
    }
}

// Opens the device for the format; while it is busy (this module's own
// sound still holding it counts so) events are pumped and the open tried
// again, for up to 120 ticks.
uint32_t open_device(const WAVEFORMATEX& format, void*& opened) {
    uint32_t start = TickCount();
    for (;;) {
        uint32_t result = device ? MMSYSERR_ALLOCATED : seam::wave_out->open(&opened, &format, frame_window);
        if (result != MMSYSERR_ALLOCATED || TickCount() - start >= BUSY_RETRY_TICKS) return result;
        seam::process_events(0);
        wait_a_moment();
    }
}

// Pumps events until the sound started as number `sound` has stopped, or
// until it has been silent well past its length.
void wait_for_end(uint32_t sound, uint32_t length_ticks) {
    uint32_t start = TickCount();
    auto playing = [sound] { return device && sounds_started == sound; };
    while (playing()) {
        seam::process_events(0);
        if (!playing()) break;
        if (TickCount() - start > length_ticks + SILENCE_TICKS) {
            stop_sound_playback();
            break;
        }
        wait_a_moment();
    }
}

}  // namespace

int16_t play_wave_data(Handle h, bool no_wait) {
    uint32_t size = static_cast<uint32_t>(GetHandleSize(h));
    if (size <= WAVE_HEADER_BYTES) return SOUND_NOT_PLAYABLE;
    HandleLock lock(h);
    uint8_t* d = lock.bytes();
    if (std::memcmp(d, "RIFF", 4) != 0 && !rewrite_snd_as_wave(d, size)) return SOUND_NOT_PLAYABLE;
    if (!is_canonical_wave(d, size)) return SOUND_NOT_PLAYABLE;
    uint32_t length = std::min(read_le32(d + 40), size - WAVE_HEADER_BYTES);
    WAVEFORMATEX format{};
    std::memcpy(&format, d + WAVE_FORMAT_OFFSET, WAVE_FORMAT_BYTES);
    format.cbSize = 0;
    Ptr header = new_ptr_or_fail(sizeof(WAVEHDR));
    void* opened = nullptr;
    uint32_t result = open_device(format, opened);
    if (result != MMSYSERR_NOERROR) {
        DisposePtr(header);
        return static_cast<int16_t>(result);
    }
    WAVEHDR* wave = reinterpret_cast<WAVEHDR*>(header);
    std::memset(wave, 0, sizeof *wave);
    wave->lpData = reinterpret_cast<LPSTR>(d + WAVE_HEADER_BYTES);
    wave->dwBufferLength = length;
    int16_t answer = 0;
    if (seam::wave_out->prepare(opened, wave, sizeof *wave) != MMSYSERR_NOERROR) {
        answer = SOUND_PREPARE_FAILED;
    } else if (seam::wave_out->write(opened, wave, sizeof *wave) != MMSYSERR_NOERROR) {
        seam::wave_out->unprepare(opened, wave, sizeof *wave);
        answer = SOUND_WRITE_FAILED;
    }
    if (answer != 0) {
        seam::wave_out->close(opened);
        DisposePtr(header);
        return answer;
    }
    device = opened;
    header_block = header;
    uint32_t sound = ++sounds_started;
    if (!no_wait) {
        uint32_t bytes_per_second = format.nAvgBytesPerSec;
        uint64_t ticks = bytes_per_second ? uint64_t(length) * 60 / bytes_per_second : 0;
        wait_for_end(sound, static_cast<uint32_t>(std::min<uint64_t>(ticks, 0x7FFFFFFF)));
    }
    return 0;
}

int16_t play_sound_handle(Handle h) {
    if (!h) return SOUND_NOT_FOUND;
    return play_wave_data(h, false);
}

int16_t play_snd_resource(int16_t id) {
    stop_sound_playback();
    return play_sound_handle(GetResource(make_res_type("snd "), id));
}

void stop_sound_playback() {
    if (device) {
        // Cleared first: the pump below may bring the device's end
        // notification, which stops again.
        void* closing = device;
        Ptr header = header_block;
        device = nullptr;
        header_block = nullptr;
        seam::wave_out->reset(closing);
        if (header) {
            seam::wave_out->unprepare(closing, header, sizeof(WAVEHDR));
            DisposePtr(header);
        }
        seam::wave_out->close(closing);
        seam::process_events(0);
    }
    if (file_buffer) {
        Handle buffer = file_buffer;
        file_buffer = 0;
        DisposeHandle(buffer);
    }
    release_sound_queue();
}

bool sound_is_playing() { return device != nullptr; }

void set_sound_file_buffer(Handle h) { file_buffer = h; }

void define_sound_queue() { sound_queue_symbol = define_global("Sound-Queue", nil); }

void push_sound_queue(Value sound) {
    set_symbol_global_value(sound_queue_symbol, cons(sound, symbol_global_value(sound_queue_symbol)));
}

}  // namespace tolvar
