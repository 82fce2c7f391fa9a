// The printed forms of instances and classes, installed in the printer by
// the object system's initialisation.
#include "core/eval.h"
#include "core/library_services.h"
#include "core/object_records.h"
#include "core/printer.h"
#include "core/streams.h"
#include "library/classes.h"
#include "library/object_system.h"

namespace tolvar {

// The instance prints the string its print-self answers. An instance met
// while another prints itself prints #<instance>.
static void print_object_instance(Value instance) {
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
static void print_object_class(Value klass) {
    print_c_string(is_mixin_class(klass) ? "#<mixin " : "#<class ");
    Value name = instance_class_name(klass);
    if (is_symbol(name)) print_name(name);
    output_char('>');
}

void install_object_printing() {
    library_services.print_instance = print_object_instance;
    library_services.print_class = print_object_class;
}

}  // namespace tolvar
