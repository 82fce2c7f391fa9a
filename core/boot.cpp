#include "core/boot.h"

#include "core/collector.h"
#include "core/errors.h"
#include "core/form_compiler.h"
#include "core/memory.h"
#include "core/special_forms.h"
#include "core/current_object.h"
#include "core/registration.h"
#include "core/startup.h"
#include "core/symbols.h"
#include "graphics/cursors.h"
#include "library/bind_forms.h"
#include "library/equality.h"
#include "library/format.h"
#include "library/hash_tables.h"
#include "library/lists.h"
#include "library/numbers.h"
#include "library/sets.h"
#include "library/strings.h"
#include "library/text_buffer.h"
#include "library/vectors.h"
#include "system/databases.h"
#include "system/pathnames.h"
#include "system/resource_manager.h"
#include "system/time_date.h"
#include "ui/boot_pictures.h"

namespace tolvar {

void memory_module_init();
void symbols_module_init();
void definitions_module_init();
void system_module_init();
void files_module_init();
void resource_files_module_init();
void events_module_init();
void object_system_module_init();
void streams_module_init();
void printer_module_init();
void reader_module_init();

// The master order. The first module to define a name wins, so entries are
// filled in as modules exist and are never reordered.
const ModuleEntry master_modules[] = {
    {"arrays", arrays_module_init},
    {"bind forms", bind_forms_module_init},
    {"buffer comparison", nullptr},
    {"(empty)", nullptr},
    {"record databases", database_module_init},
    {"definitions", definitions_module_init},
    {"character streams", streams_module_init},
    {"errors", errors_module_init},
    {"evaluator", eval_module_init},
    {"format", format_module_init},
    {"(empty)", nullptr},
    {"hash tables", hash_tables_module_init},
    {"lists", lists_module_init},
    {"equality", equality_module_init},
    {"memory zones", nullptr},
    {"numbers", numbers_module_init},
    {"object system", object_system_module_init},
    {"printer", printer_module_init},
    {"processes", nullptr},
    {"profiler", nullptr},
    {"prolog", nullptr},
    {"reader", reader_module_init},
    {"collector", collector_module_init},
    {"buffer search", nullptr},
    {"position", position_module_init},
    {"sets", sets_module_init},
    {"(empty)", nullptr},
    {"strings", strings_module_init},
    {"symbols", symbols_module_init},
    {"types", nullptr},
    {"vectors", vectors_module_init},
    {"form compiler", compiler_module_init},
    {"(empty)", nullptr},
    {"configurations", nullptr},
    {"windows", nullptr},
    {"menus", nullptr},
    {"buttons", nullptr},
    {"captions", nullptr},
    {"check boxes", nullptr},
    {"choices", nullptr},
    {"movies", nullptr},
    {"scrolling", nullptr},
    {"tables", nullptr},
    {"text objects", nullptr},
    {"styled text", nullptr},
    {"transition effects", nullptr},
    {"clipping", nullptr},
    {"colours", nullptr},
    {"cursors", nullptr},
    {"drawing", nullptr},
    {"events", events_module_init},
    {"text-buffer utilities", text_buffer_module_init},
    {"files", files_module_init},
    {"fonts", nullptr},
    {"offscreens", nullptr},
    {"handles and memory", memory_module_init},
    {"intercode", nullptr},
    {"mail and URLs", nullptr},
    {"decimal mark", nullptr},
    {"modifier keys", nullptr},
    {"main", main_module_init},
    {"pathnames", pathname_module_init},
    {"pens and patterns", nullptr},
    {"picture objects", nullptr},
    {"points", nullptr},
    {"polygons", nullptr},
    {"printing", nullptr},
    {"blotter", nullptr},
    {"rectangles", nullptr},
    {"regions", nullptr},
    {"resource files", resource_files_module_init},
    {"clipboard", nullptr},
    {"sound", nullptr},
    {"system primitives", system_module_init},
    {"time and date", time_module_init},
};
const int master_module_count = sizeof master_modules / sizeof master_modules[0];
static_assert(sizeof master_modules / sizeof master_modules[0] == 75);

void master_init() {
    format_resources = {GetString, GetIndString};
    for (const ModuleEntry& m : master_modules) {
        if (m.init) m.init();
    }
    define_global("init-tolvar", no_value);
    define_global("init-user", no_value);
}

void boot_init() {
    show_watch_cursor();
    sym_nil = define_global("nil", nil);
    sym_t = define_global("t", no_value);
    t_object = sym_t;
    set_symbol_global_value(sym_t, sym_t);
    master_init();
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
    register_boot_primitives();
}

}  // namespace tolvar
