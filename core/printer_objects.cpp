// The printed forms of the instance and class tags, of callables and of
// pointer values.
#include "core/eval.h"
#include "core/handles.h"
#include "core/library_services.h"
#include "core/printer.h"
#include "core/registration.h"
#include "core/streams.h"
#include "core/symbols.h"

namespace tolvar {

bool instance_printing = false;
Value sym_print_self = nil;

// The class word of the top level and the keyword tags that share the
// class tag are no classes of the object system.
void print_class_value(Value klass) {
    if (klass == no_current_object) {
        print_c_string("#<class TOLVAR>");
        return;
    }
    if (header_tag(klass) != H_CLASS) {
        print_c_string("#<keyword>");
        return;
    }
    library_services.print_class(klass);
}

void print_instance_value(Value instance) { library_services.print_instance(instance); }

static void print_name_of(Value name) {
    if (is_symbol(name)) print_name(name);
}

// A function's source is ((head . parameters) . body): the head names it.
void print_function(Value function) {
    print_c_string("#<function ");
    Value source = cdr(function);
    if (is_pair(source) && is_pair(car(source))) print_name_of(car(car(source)));
    output_char('>');
}

// A predicate is a list of clauses (slot-count (name . arguments) . body).
void print_predicate(Value predicate) {
    print_c_string("#<predicate ");
    Value clause = car(predicate);
    if (is_pair(clause) && is_pair(cdr(clause)) && is_pair(car(cdr(clause)))) {
        print_name_of(car(car(cdr(clause))));
    }
    output_char('>');
}

void print_primitive(Value primitive) {
    uint32_t descriptor = primitive_descriptor(primitive);
    print_formatted("#<primitive %ld", static_cast<long>(descriptor & DESC_COUNT_MASK));
    if (descriptor & DESC_VARIADIC) print_c_string(" *");
    output_char('>');
}

void print_generic_pointer(Value pointer, const char* kind_name) {
    print_formatted("<%s %lx>", kind_name, static_cast<unsigned long>(cell_data_word(pointer)));
}

static void print_memory_pointer(Value pointer, const char* kind_name) {
    Ptr p = cell_data_bytes(pointer);
    print_formatted("<%s %lx of size %d>", kind_name, static_cast<unsigned long>(cell_data_word(pointer)),
                    static_cast<int>(GetPtrSize(p)));
}

static void print_handle(Value pointer, const char* kind_name) {
    Handle h = cell_data_word(pointer);
    print_formatted("<%s %lx of size %d>", kind_name, static_cast<unsigned long>(h),
                    static_cast<int>(handle_is_live(h) ? GetHandleSize(h) : 0));
}

PointerPrinter pointer_printers[PK_COUNT] = {
    print_generic_pointer, print_memory_pointer,  print_handle,          print_generic_pointer,
    print_generic_pointer, print_generic_pointer, print_generic_pointer, print_generic_pointer,
    print_generic_pointer, print_generic_pointer, print_generic_pointer, print_generic_pointer,
    print_generic_pointer, print_generic_pointer, print_generic_pointer, print_generic_pointer,
};

void print_pointer(Value pointer) {
    uint32_t kind = pointer_kind(pointer);
    const char* name = pointer_kind_name(kind);
    if (cell_data_word(pointer) == 0) {
        print_formatted("<null %s>", name);
        return;
    }
    (kind < PK_COUNT ? pointer_printers[kind] : print_generic_pointer)(pointer, name);
}

}  // namespace tolvar
