// Activation, focus and modality. A system window that comes to the front
// gives the keyboard focus to its first window that handles keys and
// tells the image (expose); the one that leaves tells it (deexpose). The
// blotter can hold one modal system window; while it is set every other
// MDI child window is disabled and activations tell the image nothing.
#pragma once

#include "core/value.h"

namespace tolvar {

class WindowObject;

// False while a modal resource dialog runs: Windows' activations of the
// MDI children then tell the trees nothing.
extern bool activation_enabled;

// The visible windows of the tree, front to back, are sent activate once
// (active set), and deactivate once (active cleared); a child that its
// handler destroyed leaves the walk, which goes on from the sibling that
// followed it. A tree that loses the window under the mouse has the mouse
// tracked again.
void activate_window_tree(WindowObject* window);
void deactivate_window_tree(WindowObject* window);

// handles-keys? as seen from the window's language object is not nil.
bool window_handles_keys(WindowObject* w);

// The window that should take the keys: null when w is hidden, w when it
// handles keys, else the search over its children, in which the back-most
// sibling that qualifies wins and hidden subtrees are skipped.
WindowObject* first_key_window(WindowObject* w);

// Every MDI child window enabled when there is no modal window or when it
// is the modal window's, disabled otherwise.
void enable_mdi_children(const WindowObject* modal);

// The modal window of the blotter (null clears it): every MDI child window
// is enabled when there is none or when it is the modal window's, disabled
// otherwise; cleared, the focus goes to the blotter's front window.
void window_set_modal(WindowObject* blotter, WindowObject* modal);

void register_activation_methods(Value window_class);

}  // namespace tolvar
