// The references behind the slots of self: a link slot with a linker keeps
// a link cell {reference, resolved object} once read; a list slot a list of
// references or objects; any other slot a reference or an object.
#include "core/current_object.h"
#include "core/library_services.h"
#include "core/object_records.h"
#include "core/rooted_value.h"
#include "core/special_forms.h"
#include "library/classes.h"
#include "library/lists.h"
#include "library/slots.h"

namespace tolvar {

static bool has_linker(Value d) { return slot_block(descriptor_block(d))->linker != nil; }
static bool is_list_slot(Value d) { return slot_block(descriptor_block(d))->list != 0; }

// An object stands for its reference by its name; anything else is itself.
static Value object_name_or_value(Value v) { return is_object(v) ? value_in_object_context(v, sym_name) : v; }

static Value get_reference(Value slot) {
    Value d = self_slot(slot);
    RootedValue v(get_native_slot(self, d));
    if (has_linker(d)) return tag_of(v) == T_LINK ? car(v) : Value(v);
    if (!is_list_slot(d)) return object_name_or_value(v);
    ListBuilder names;
    for (Value l = v; is_pair(l); l = cdr(l)) names.add(object_name_or_value(car(l)));
    return names.list();
}

static Value set_reference(Value slot, Value value) {
    set_native_slot(self, self_slot(slot), value);
    return value;
}

static Value reset_link(Value slot) {
    set_reference(slot, get_reference(slot));
    return no_value;
}

static Value linked(Value slot) {
    Value d = self_slot(slot);
    Value v = get_native_slot(self, d);
    if (has_linker(d)) return truth(tag_of(v) == T_LINK);
    if (!is_list_slot(d)) return truth(is_object(v));
    for (; is_pair(v); v = cdr(v)) {
        if (!is_object(car(v))) return nil;
    }
    return t_object;
}

void install_link_primitives() {
    library_services.get_reference = get_reference;
    library_services.set_reference = set_reference;
    library_services.reset_link = reset_link;
    library_services.linked = linked;
}

}  // namespace tolvar
