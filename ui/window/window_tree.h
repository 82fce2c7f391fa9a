// The window tree: one root (whose native window is the MDI client), one
// blotter under it (the desktop), the system windows under the blotter and
// the views under them. A child list runs front to back from first_child
// through next_sibling.
#pragma once

#include "core/value.h"
#include "ui/window/window_object.h"

namespace tolvar {

class OffscreenWorld;

// Null until opened; each names the latest window opened in that role.
extern WindowObject* root_window;
extern WindowObject* blotter_window;
// The keyboard focus (changed only by set_focus_window). Destruction
// clears it, as it clears the windows of the mouse state (mouse_state.h).
extern WindowObject* focus_window;

// Every root opened and not yet destroyed, with its whole tree, and the
// current root and blotter globals are roots of the collector: a second
// root keeps the first tree alive while its native windows live.
void keep_opened_root(WindowObject* root);
void forget_opened_root(WindowObject* root);
void mark_window_trees();
bool window_is_opened_root(const WindowObject* w);

// A walk of the tree that runs language code (the window procedure, a
// paint, a hit test, showing, hiding, destruction) holds a TreeWalk for its
// life. A window destroyed meanwhile leaves the tree at once, but its
// storage is freed only when the outermost walk ends, so every walk still
// holding it may read it: it then has no system window (window_alive).
class TreeWalk {
public:
    TreeWalk();
    ~TreeWalk();
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;
};
// Opened and not destroyed.
inline bool window_alive(const WindowObject* w) { return w && w->system_window; }
// The storage of a destroyed window given back: now, or when the
// outermost walk ends. Any record of the current port still naming it
// forgets it.
void free_destroyed_window(WindowObject* w);
// The same for a window's offscreen chain that a walk's language code
// turned off or replaced (set-offscreen?, a resize, destruction): the
// walks still drawing into it may go on doing so.
void free_dropped_offscreen_chain(OffscreenWorld* chain);

// Every window of every tree detached from its native window (its window
// property removed, its native window forgotten) and the tree's globals
// cleared: the way out does it before the native objects' storage is
// freed, so that no late message reaches a window.
void detach_window_trees();

// Opening: error 2 for a window already in the tree (opened and not
// destroyed); error 9, the window left out of the tree as before, when its
// native window cannot be made.
void window_open(WindowObject* w);
bool window_in_tree(const WindowObject* w);

// The root, the blotter and the system windows.
bool window_is_system_level(const WindowObject* w);
// A child of the blotter.
inline bool window_is_system_window(const WindowObject* w) { return w->parent && w->parent == blotter_window; }
// Neither the root, a blotter nor a system window.
inline bool window_is_view(const WindowObject* w) {
    return w->parent && w->parent != root_window && w->parent != blotter_window;
}
// x is w or lies in the subtree of one of w's children.
bool window_tree_contains(const WindowObject* w, const WindowObject* x);
// Pushes w at the front of the parent's child list.
void window_link_front(WindowObject* w, WindowObject* parent);
// Removes w from its parent's child list; w's own next_sibling stays.
void window_unlink(WindowObject* w);
// nil: w itself; a symbol or an integer: the first child of that very
// name; a list: a path of names; anything else, or a step that fails:
// null.
WindowObject* window_named(WindowObject* w, Value name);

}  // namespace tolvar
