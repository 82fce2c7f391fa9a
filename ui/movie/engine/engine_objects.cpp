#include "ui/movie/engine/engine_objects.h"

#include <unordered_set>

namespace tolvar::engine {

namespace {

std::unordered_set<const Object*>& registry() {
    static std::unordered_set<const Object*> objects;
    return objects;
}

}  // namespace

int32_t live_objects = 0;
qt::OSErr last_movies_error = 0;
EnginePort* port_in_use = nullptr;
EnginePort* first_port = nullptr;

void register_object(Object* o, bool counted) {
    registry().insert(o);
    if (counted) ++live_objects;
}

void unregister_object(Object* o, bool counted) {
    if (registry().erase(o) && counted) --live_objects;
}

void count_live(int32_t change) { live_objects += change; }

bool is_registered(const void* reference) {
    return registry().count(static_cast<const Object*>(reference)) != 0;
}

Object* find_object(const void* reference, Kind kind) {
    if (!reference) return nullptr;
    auto it = registry().find(static_cast<const Object*>(reference));
    if (it == registry().end() || (*it)->kind != kind) return nullptr;
    return const_cast<Object*>(*it);
}

std::vector<Object*> objects_of(Kind kind) {
    std::vector<Object*> found;
    for (const Object* o : registry()) {
        if (o->kind == kind) found.push_back(const_cast<Object*>(o));
    }
    return found;
}

}  // namespace tolvar::engine
