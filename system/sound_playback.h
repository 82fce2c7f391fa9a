// Sounds played through the wave-output device, one at a time: a sound
// plays exactly while the device is open. A synchronous play pumps events
// until the sound ends; a background one returns at once, and the device's
// end notification to the frame window calls stop_sound_playback.
#pragma once

#include <cstdint>

#include "core/handles.h"

namespace tolvar {

// Results besides 0 (playing, or played) and the platform's error number
// from opening the device (4 when it stayed busy).
constexpr int16_t SOUND_NOT_PLAYABLE = -1;
constexpr int16_t SOUND_PREPARE_FAILED = -2;
constexpr int16_t SOUND_WRITE_FAILED = -3;
constexpr int16_t SOUND_NOT_FOUND = -204;

// How long a busy device is waited for, pumping events, before the open
// answers 4.
constexpr uint32_t BUSY_RETRY_TICKS = 120;

// Plays the handle's WAVE data ('snd ' data is rewritten into WAVE data in
// place first); with no_wait it returns once the sound is started.
int16_t play_wave_data(Handle h, bool no_wait);
// -204 for a null handle; otherwise the handle played synchronously.
int16_t play_sound_handle(Handle h);
// Stops any sound, then plays 'snd ' id synchronously.
int16_t play_snd_resource(int16_t id);

// Ends the sound playing, if any: resets and closes the device, frees the
// file buffer and releases the values of Sound-Queue.
void stop_sound_playback();
bool sound_is_playing();

// The handle that play-sound-file plays, freed when the sound stops.
void set_sound_file_buffer(Handle h);

// The global Sound-Queue: the sound values started in the background, whose
// handles stay locked until the sound stops.
void define_sound_queue();
void push_sound_queue(Value sound);

}  // namespace tolvar
