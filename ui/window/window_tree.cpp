#include "ui/window/window_tree.h"

#include <algorithm>
#include <vector>

namespace tolvar {

WindowObject* root_window = nullptr;
WindowObject* blotter_window = nullptr;
WindowObject* focus_window = nullptr;
WindowObject* capture_window = nullptr;
WindowObject* dragged_window = nullptr;
WindowObject* window_under_mouse = nullptr;
WindowObject* click_window = nullptr;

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
