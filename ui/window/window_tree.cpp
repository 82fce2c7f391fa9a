#include "ui/window/window_tree.h"

#include <algorithm>
#include <vector>

#include "graphics/current_port.h"
#include "graphics/offscreen_world.h"
#include "ui/window/mouse_state.h"

namespace tolvar {

WindowObject* root_window = nullptr;
WindowObject* blotter_window = nullptr;
WindowObject* focus_window = nullptr;

// Few: an image opens one root, a test a handful.
static std::vector<WindowObject*> opened_roots;

void keep_opened_root(WindowObject* root) {
    if (std::find(opened_roots.begin(), opened_roots.end(), root) == opened_roots.end()) opened_roots.push_back(root);
}

void forget_opened_root(WindowObject* root) {
    opened_roots.erase(std::remove(opened_roots.begin(), opened_roots.end(), root), opened_roots.end());
}

bool window_is_opened_root(const WindowObject* w) {
    return std::find(opened_roots.begin(), opened_roots.end(), w) != opened_roots.end();
}

void mark_window_trees() {
    for (WindowObject* r : opened_roots) r->mark();
    if (root_window) root_window->mark();
    if (blotter_window) blotter_window->mark();
}

static int walk_depth = 0;
static std::vector<WindowObject*> destroyed_during_walks;
static std::vector<OffscreenWorld*> chains_dropped_during_walks;

static void forget_in_port(PortRecord& record, const GraphicObject* w) {
    if (record.port_object == w) record.port_object = nullptr;
    if (record.drawable == w) record.drawable = nullptr;
    if (record.print_port == w) record.print_port = nullptr;
}

static void free_now(WindowObject* w) {
    forget_in_port(current_port, w);
    w->release();
}

TreeWalk::TreeWalk() { ++walk_depth; }

TreeWalk::~TreeWalk() {
    if (--walk_depth > 0) return;
    // Freeing runs no language code: the list cannot grow meanwhile.
    std::vector<WindowObject*> freed;
    freed.swap(destroyed_during_walks);
    for (WindowObject* w : freed) free_now(w);
    std::vector<OffscreenWorld*> chains;
    chains.swap(chains_dropped_during_walks);
    for (OffscreenWorld* chain : chains) {
        forget_in_port(current_port, chain);
        delete_offscreen(chain);
    }
}

void free_dropped_offscreen_chain(OffscreenWorld* chain) {
    if (walk_depth > 0) {
        chains_dropped_during_walks.push_back(chain);
        return;
    }
    forget_in_port(current_port, chain);
    delete_offscreen(chain);
}

void free_destroyed_window(WindowObject* w) {
    forget_in_port(current_port, w);
    if (walk_depth > 0) destroyed_during_walks.push_back(w);
    else free_now(w);
}

static void detach_tree(WindowObject* w) {
    for (WindowObject* c = w->first_child; c; c = c->next_sibling) detach_tree(c);
    // The root's native window is the MDI client: it has no property.
    if (w->hwnd && window_object_of_hwnd(w->hwnd) == w) detach_window_object(w->hwnd);
    w->hwnd = nullptr;
}

void detach_window_trees() {
    for (WindowObject* r : opened_roots) detach_tree(r);
    if (root_window) detach_tree(root_window);
    if (blotter_window) detach_tree(blotter_window);
    opened_roots.clear();
    root_window = blotter_window = nullptr;
    focus_window = mouse.capture_window = mouse.dragged_window = mouse.window_under = mouse.click_window = nullptr;
}

bool window_is_system_level(const WindowObject* w) {
    return w && (w == root_window || w == blotter_window || (w->parent && w->parent == blotter_window));
}

bool window_tree_contains(const WindowObject* w, const WindowObject* x) {
    for (; x; x = x->parent) {
        if (x == w) return true;
    }
    return false;
}

void window_link_front(WindowObject* w, WindowObject* parent) {
    w->parent = parent;
    w->next_sibling = parent->first_child;
    parent->first_child = w;
}

void window_unlink(WindowObject* w) {
    WindowObject* parent = w->parent;
    if (!parent || !parent->first_child) return;
    if (parent->first_child == w) {
        parent->first_child = w->next_sibling;
        return;
    }
    for (WindowObject* c = parent->first_child; c->next_sibling; c = c->next_sibling) {
        if (c->next_sibling == w) {
            c->next_sibling = w->next_sibling;
            return;
        }
    }
}

static WindowObject* child_named(WindowObject* w, Value name) {
    for (WindowObject* c = w->first_child; c; c = c->next_sibling) {
        if (c->name == name) return c;
    }
    return nullptr;
}

WindowObject* window_named(WindowObject* w, Value name) {
    if (name == nil) return w;
    if (is_symbol(name) || is_fixnum(name)) return child_named(w, name);
    if (!is_pair(name)) return nullptr;
    for (; w && is_pair(name); name = cdr(name)) w = window_named(w, car(name));
    return w;
}

}  // namespace tolvar
