// The methods over the language objects linked into a text.
#include "library/classes.h"
#include "text/linked_objects.h"
#include "text/text_methods.h"

namespace tolvar {

namespace {

Value m_add_linked_object(Value object, Value start, Value end) {
    TextObject& t = self_text();
    text_add_linked_object(t, object, value_to_long(start), value_to_long(end));
    return no_value;
}

Value m_update_linked_object(Value object) {
    text_update_linked_object(self_text(), object);
    return no_value;
}

Value m_set_text_visible(Value object, Value flag) {
    text_set_linked_object_visible(self_text(), object, is_true_value(flag));
    return no_value;
}

Value m_get_linked_object_position(Value object) { return text_linked_object_position(self_text(), object); }

Value m_get_all_linked_objects() { return text_linked_objects(self_text()); }

}  // namespace

void register_linked_object_methods(Value c) {
    register_method3(c, "add-linked-object", m_add_linked_object);
    register_method1(c, "update-linked-object", m_update_linked_object);
    register_method2(c, "set-linked-object-text-visible?", m_set_text_visible);
    register_method1(c, "get-linked-object-position", m_get_linked_object_position);
    register_method0(c, "get-all-linked-objects", m_get_all_linked_objects);
}

}  // namespace tolvar
