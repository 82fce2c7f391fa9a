// For tests of the life of native objects: the storage of native objects
// freed while a FreedStorage lives, and a stack left without old words.
#pragma once

#include <algorithm>
#include <vector>

#include "library/native_objects.h"

namespace tolvar::test {

class FreedStorage {
public:
    FreedStorage() : saved_(native_storage_free) {
        freed().clear();
        platform_free() = saved_;
        native_storage_free = record;
    }
    ~FreedStorage() { native_storage_free = saved_; }
    FreedStorage(const FreedStorage&) = delete;
    FreedStorage& operator=(const FreedStorage&) = delete;

    bool has(const void* storage) const {
        return std::find(freed().begin(), freed().end(), storage) != freed().end();
    }
    bool empty() const { return freed().empty(); }
    size_t count() const { return freed().size(); }

private:
    static std::vector<void*>& freed() {
        static std::vector<void*> list;
        return list;
    }
    static void (*&platform_free())(void*) {
        static void (*free)(void*) = nullptr;
        return free;
    }
    static void record(void* storage) {
        freed().push_back(storage);
        platform_free()(storage);
    }
    void (*saved_)(void*);
};

// Old words on the native stack may keep a dead cell alive; this leaves
// none behind the caller.
__attribute__((noinline)) inline void scrub_stack() {
    volatile uint32_t words[4096];
    for (volatile uint32_t& w : words) w = 0;
}

}  // namespace tolvar::test
