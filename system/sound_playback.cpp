#include "system/sound_playback.h"

namespace tolvar {

// No sound has been started yet.
void stop_sound_playback() {}

}  // namespace tolvar
