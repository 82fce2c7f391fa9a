// What the benchmarks share: a clock, evaluation of source text, a class of
// windows for those of the window tree, an answer for every alert so that
// none waits for a click, and the run-time booted as the program boots it.
#pragma once

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "core/boot.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/frames.h"
#include "core/handles.h"
#include "core/memory.h"
#include "core/reader.h"
#include "core/seams.h"
#include "core/symbols.h"
#include "program/master_modules.h"
#include "program/services.h"
#include "ui/events/boot_pictures.h"

namespace tolvar::bench {

inline double now_ms() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

inline void eval_text(const std::string& text) {
    TextInput input(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    for (;;) {
        Value form = read_top_level();
        if (form == TOKEN_END) return;
        if (form != TOKEN_SKIPPED) eval(form);
    }
}

// The creation slots of a window with their defaults, as defslot forms to
// send to a class: "(cls " + window_slots + ")". A class wanting another
// default defines that slot again after them.
inline const char* const window_slots = R"(
     (defslot name :default nil) (defslot title :default "") (defslot effect :default nil)
     (defslot size :default '(16 . 20)) (defslot type :default 0) (defslot position :default '(0 . 0))
     (defslot color :default '(65535 65535 65535)) (defslot color-fore :default '(0 0 0))
     (defslot font :default '("Arial" 12 0)) (defslot floating? :default nil) (defslot close-box? :default t)
     (defslot frame? :default nil) (defslot erase? :default nil) (defslot opaque? :default nil)
     (defslot scroll? :default nil) (defslot hide-on-close? :default nil) (defslot transfer-mode :default nil)
     (defslot can-double-click? :default t) (defslot zoom-factor :default 1) (defslot virtual-rect :default nil)
     (defslot parent :default nil) (defslot color-ref :default nil) (defslot color-fore-ref :default nil)
     (defslot handles-mouse? :default t))";

// What an image gives the window system (its symbolic conversions as
// identities) and win, a class of obj-window with the creation slots.
inline const std::string window_class_prelude = std::string(R"(
(define (resolve-string _s) _s)
(define (symbolic-type _v) _v)
(define (symbolic-position _v _w _h _t) _v)
(define (symbolic-size _v) _v)
(define (symbolic-color _v) _v)
(define (symbolic-font _v) _v)
(define win (new-class 'win obj-window))
(win )") + window_slots + ")\n";

inline int silent_alert(int, const char* const[4]) { return 1; }

// The run-time for the life of the object, booted as the program boots it
// (the twin of the tests' BootedTest): the program's services, every alert
// answered at once, memory zones of the profile, the bottom frame, every
// module with the boot primitives, a catch of the top level. At its end
// the zones and every handle are given back.
class BootedRuntime {
public:
    BootedRuntime(const MemoryProfile& profile, uint32_t total_bytes) : zones_(profile, total_bytes) {
        if (!zones_.made) return;
        boot_init(master_modules, register_boot_primitives);
        top_.emplace();
        top_->tag = sym_toplevel;
        top_->link();
    }
    ~BootedRuntime() { top_.reset(); }
    BootedRuntime(const BootedRuntime&) = delete;
    BootedRuntime& operator=(const BootedRuntime&) = delete;

    // False when the zones could not be made: nothing was booted.
    bool booted() const { return zones_.made; }

    // Runs body at the top level; an error it raises is printed and
    // answers false.
    template <typename F>
    bool run(F body) {
        if (!booted()) return false;
        try {
            body();
            return true;
        } catch (const thrower&) {
            std::printf("error %ld\n", static_cast<long>(last_error.code));
            return false;
        }
    }

private:
    struct Zones {
        Zones(const MemoryProfile& profile, uint32_t total_bytes) {
            install_program_services();
            seam::modal_alert = silent_alert;
            made = setup_memory_zones(profile, total_bytes);
        }
        ~Zones() {
            dispose_memory_zones();
            free_all_handles();
        }
        bool made;
    };
    // In this order: the catch frame lies inside the stack the collector
    // scans, which ends past the bottom frame.
    Zones zones_;
    std::optional<CatchFrame> top_;
    BottomFrame bottom_;
};

// The best of three rounds of count calls of f(i), in calls a second.
template <typename F>
double per_second(int count, F f) {
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        double start = now_ms();
        for (int i = 0; i < count; ++i) f(i);
        double rate = count / ((now_ms() - start) / 1000.0);
        if (rate > best) best = rate;
    }
    return best;
}

}  // namespace tolvar::bench
