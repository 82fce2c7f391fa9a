// The offscreen chain of a window: a window may draw through a chain of
// offscreens the size of its window rect instead of straight to the
// screen, and every window below it then draws into one offscreen of that
// chain, chosen by its level. The painting renders the chain from its
// first offscreen to its last and copies the last to the screen.
//
// Invariants, for every window w of the tree:
// - offscreen_owner is w itself when w owns a chain, else its parent's
//   offscreen_owner (null when no ancestor owns one);
// - an owner's own_offscreen is the first of its chain and last_offscreen
//   the last; a window drawing into an ancestor's chain has its parent's
//   last_offscreen;
// - drawing_offscreen is the owner's first offscreen, or the parent's
//   drawing_offscreen, advanced by offscreen_level - 1 steps and stopping
//   at the last: levels add up down the tree;
// - without a chain, drawing_offscreen and last_offscreen are null.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {

class WindowObject;

bool window_owns_offscreen(const WindowObject* w);
// The number of offscreens of the window's own chain; 0 without one.
int16_t window_offscreen_level(const WindowObject* w);

// Levels not 0 and no chain owned: a chain of that many offscreens over
// the window rect, of the depth and colour table that offscreen-depth and
// offscreen-palette give as seen from the window's object; the window and
// every window that drew into the previous owner's chain then draw into
// it, and the window is invalidated. Levels 0 and a chain owned: the chain
// is deleted, the subtree draws into the parent's chain again (a system
// window's into none), and the window is invalidated. Anything else does
// nothing. A chain that cannot be made raises its error and leaves the
// window as it was.
void window_set_offscreen(WindowObject* w, int16_t levels);
// The level stored; when that changes the offscreen the window draws
// into, the window is invalidated before and after the subtree follows.
void window_set_offscreen_level(WindowObject* w, int16_t level);

// get-offscreen?, set-offscreen?, get-offscreen-level, set-offscreen-level,
// get-offscreen.
void register_offscreen_chain_methods(Value window_class);

}  // namespace tolvar
