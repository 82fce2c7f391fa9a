// The engine's movie controller: the standard controller's bar of 16
// pixels (a play/pause button and the movie's position) under the movie,
// which fills the controller's bounds less those 16 pixels whether the bar
// shows or not. Clicks on the bar and update events come as player
// events; idle time draws a changed frame and a moved position into the
// controller's port. Actions 8 (play), 12 (go to a time), 14 and 15 (the
// volume, kept and never heard), 21 and 22 (looping) and 25 (the grow
// box) are done; any other answers -50.
//
// While its movie plays, a controller tasks it by itself, as QuickTime's
// own idling does, bar shown or not: a timer of its port's window
// (TASK_TIMER), which the window's procedure offers back to the
// controller as a null event for that port; idle time then, and the timer
// stopped once the movie no longer plays. Nothing runs while nothing
// plays.
#pragma once

#include "ui/movie/engine/engine_objects.h"

namespace tolvar::engine {

constexpr int16_t BAR_HEIGHT = 16;
constexpr UINT_PTR TASK_TIMER = 0x5154;
// The colours of the bar, as 0x00RRGGBB.
constexpr uint32_t BAR_FACE = 0xC0C0C0;
constexpr uint32_t BAR_TRACK = 0x808080;
constexpr uint32_t BAR_INK = 0x000000;

void fill_controller_entries(qt::Calls& calls);
// Kills the controller's tasking timer, if it runs.
void stop_tasking(EngineController& c);
// Disposes every controller left.
void close_controllers();

}  // namespace tolvar::engine
