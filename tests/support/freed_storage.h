// For tests of the life of native objects: the storage of native objects
// freed while a FreedStorage lives, and a stack left without old words.
#pragma once

#include <algorithm>
#include <cstring>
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

// One block of native storage watched while one lives: when it is freed
// it is filled with a pattern and kept, to be given back when the watch
// ends; still_poisoned tells whether anything wrote into it after it was
// freed. Every other block is freed as usual.
class PoisonedStorage {
public:
    PoisonedStorage(void* block, size_t bytes) : saved_(native_storage_free) {
        state() = State{block, bytes, false, saved_};
        native_storage_free = poison;
    }
    ~PoisonedStorage() {
        native_storage_free = saved_;
        if (state().freed) saved_(state().block);
        state() = State{};
    }
    PoisonedStorage(const PoisonedStorage&) = delete;
    PoisonedStorage& operator=(const PoisonedStorage&) = delete;

    bool freed() const { return state().freed; }
    bool still_poisoned() const {
        const unsigned char* p = static_cast<const unsigned char*>(state().block);
        for (size_t i = 0; i < state().bytes; ++i) {
            if (p[i] != PATTERN) return false;
        }
        return true;
    }

private:
    static constexpr unsigned char PATTERN = 0xDD;
    struct State {
        void* block = nullptr;
        size_t bytes = 0;
        bool freed = false;
        void (*free)(void*) = nullptr;
    };
    static State& state() {
        static State s;
        return s;
    }
    static void poison(void* storage) {
        if (storage != state().block) {
            state().free(storage);
            return;
        }
        std::memset(storage, PATTERN, state().bytes);
        state().freed = true;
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
