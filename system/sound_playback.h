// Background sound playback through the wave-output device.
#pragma once

namespace tolvar {

// Stops the sound playing in the background, if any, and closes the device.
void stop_sound_playback();

}  // namespace tolvar
