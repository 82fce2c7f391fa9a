// define and defslot inside the object system, installed in core's
// definitions by the object system's initialisation: a defined name takes
// its selector index, a definition made while self is an object goes into
// the class, a persistent class defined again is updated, and defslot
// defines a slot of self's class.
#include "core/current_object.h"
#include "core/definitions.h"
#include "core/eval.h"
#include "core/library_services.h"
#include "core/object_records.h"
#include "core/symbols.h"
#include "library/classes.h"
#include "library/object_system.h"
#include "library/slots.h"

namespace tolvar {

static Value sym_update_classes = nil;
static Value sym_system_question = nil;

static void update_persistent_class(Value name, Value value) {
    if (!is_class(value) || class_record(value)->name != name) return;
    Value persistence = find_symbol("obj-persistence");
    if (persistence == nil || !is_class(symbol_global_value(persistence))) return;
    if (!class_in_genealogy(value, symbol_global_value(persistence))) return;
    if (symbol_value(sym_system_question) != nil) return;
    apply_value(sym_update_classes, value);
}

static void define_in_context(Value name, Value value) {
    ensure_selector_index(self, name, true);
    if (is_object(self)) define_in_class(class_of(self), name, value);
    else set_symbol_value(name, value);
    update_persistent_class(name, value);
}

static void define_slot_of_class(Value name, Value attributes) { define_slot(class_of(self), name, attributes); }

void install_object_definitions() {
    sym_update_classes = define_global("update-classes", no_value);
    sym_system_question = define_global("System?", no_value);
    library_services.define_name = define_in_context;
    library_services.define_slot_of_self = define_slot_of_class;
}

}  // namespace tolvar
