// The printed forms of instances, classes, callables and pointer values.
#include <cstring>

#include "core/eval.h"
#include "core/handles.h"
#include "core/printer.h"
#include "core/registration.h"
#include "core/streams.h"
#include "core/symbols.h"
#include "library/classes.h"
#include "system/resource_manager.h"

namespace tolvar {

bool instance_printing = false;

static Value sym_print_self = nil;

void define_printer_object_symbols() {
    sym_print_self = define_global("print-self", no_value);
}

// The instance prints the string its print-self answers. An instance met
// while another prints itself prints #<instance>.
void print_instance(Value instance) {
    if (instance_printing) {
        print_c_string("#<instance>");
        return;
    }
    struct Printing {
        Printing() { instance_printing = true; }
        ~Printing() { instance_printing = false; }
    } printing;
    Value text = send_to_object(instance, sym_print_self);
    if (is_string(text) || is_symbol(text)) print_name(text);
    else print_value(text, PRINT_HUMAN);
}

// A mixin is a class that does not inherit from obj-root.
void print_class(Value klass) {
    if (klass == no_current_object) {
        print_c_string("#<class TOLVAR>");
        return;
    }
    if (header_tag(klass) != H_CLASS) {
        print_c_string("#<keyword>");
        return;
    }
    print_c_string(is_mixin_class(klass) ? "#<mixin " : "#<class ");
    Value name = instance_class_name(klass);
    if (is_symbol(name)) print_name(name);
    output_char('>');
}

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

// A resource by its id, type and name as the resource manager gives them;
// the name is written apart, whatever its length.
static void print_resource(Value pointer, const char* kind_name) {
    Handle h = cell_data_word(pointer);
    int16_t id = 0;
    ResType type = 0;
    uint8_t name[256] = {0};
    GetResInfo(h, &id, &type, name);
    if (ResError() != 0) {
        print_formatted("<%s disposed>", kind_name);
        return;
    }
    char code[5];
    std::memcpy(code, &type, 4);
    code[4] = 0;
    print_formatted("<%s %s %d \"", kind_name, code, static_cast<int>(id));
    for (uint32_t i = 1; i <= name[0]; ++i) output_char(name[i]);
    print_formatted("\" %lx of size %ld>", static_cast<unsigned long>(h), static_cast<long>(SizeResource(h)));
}

PointerPrinter pointer_printers[PK_COUNT] = {
    print_generic_pointer, print_memory_pointer,  print_handle,          print_resource,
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
