#include "core/boot.h"

#include "core/current_object.h"
#include "core/memory.h"
#include "core/registration.h"
#include "core/seams.h"
#include "core/strings.h"
#include "core/symbols.h"

namespace tolvar {

void master_init(ModuleTable modules) {
    for (const ModuleEntry& m : modules) {
        if (m.init) m.init();
    }
    define_global("init-tolvar", no_value);
    define_global("init-user", no_value);
}

void boot_init(ModuleTable modules, void (*register_last)()) {
    seam::show_watch_cursor();
    sym_nil = define_global("nil", nil);
    sym_t = define_global("t", no_value);
    t_object = sym_t;
    set_symbol_global_value(sym_t, sym_t);
    master_init(modules);
    define_global("Machine", define_global("ibm", no_value));
    define_global("Development-Stage", define_global("release", no_value));
    define_global("Environment", define_global("standalone", no_value));
    define_global("Quendal?", nil);
    define_global("select", no_value);
    define_global("Load-File", nil);
    define_global("TOLVAR", self);
    define_global("Compare-Vector", nil);
    ensure_string_space(0);
    heap_top[0] = 0;
    shared_empty_string = make_string_from_zone(reinterpret_cast<const char*>(heap_top));
    if (register_last) register_last();
}

}  // namespace tolvar
