// obj-static-data, obj-persistence and obj-interface, the language classes
// over the native bases, and their methods. A method that uses self's
// native object checks that the object is of its class's level (error 2
// with self), so no operation is called past an object's table.
#include "library/persistence_classes.h"

#include "core/collector.h"
#include "core/current_object.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/object_records.h"
#include "core/special_forms.h"
#include "library/classes.h"
#include "library/configurations.h"
#include "library/native_links.h"
#include "library/native_objects.h"
#include "library/native_properties.h"

namespace tolvar {

Value obj_static_data_class = nil;
Value obj_persistence_class = nil;
Value obj_interface_class = nil;

static StaticDataObject* static_data_of_self() {
    StaticDataObject* object = as_static_data(object_to_cpp_object(self));
    if (!object) raise_error(ERR_TYPE, self);
    return object;
}


static Value m_get_name() { return symbol_value(sym_name); }

static Value m_set_name(Value name) {
    set_symbol_value(sym_name, name);
    if (object_opened(self)) {
        if (StaticDataObject* object = as_static_data(object_to_cpp_object(self))) object->name = name;
    }
    return no_value;
}

static Value m_setup_name(Value initargs) {
    static_data_of_self()->setup_name(initargs);
    return no_value;
}

// The operations without arguments or answer.
template <void (PersistenceObject::*Operation)()>
static Value m_operation() {
    (self_persistence_object()->*Operation)();
    return no_value;
}

static Value m_enabled_p() { return truth(self_persistence_object()->is_enabled()); }
static Value m_get_title() { return self_persistence_object()->get_title(); }
static Value m_get_title_ref() { return self_persistence_object()->get_title_ref(); }

static Value m_set_title(Value title) {
    self_persistence_object()->set_title(title, 1);
    return no_value;
}

static Value m_get_constructor() { return self_persistence_object()->constructor_list; }

static Value m_set_constructor(Value list) {
    self_persistence_object()->constructor_list = list;
    return no_value;
}

static Value m_link_object() {
    if (!is_object(self)) raise_error(ERR_TYPE, self);
    if (!object_opened(self)) create_cpp_object(self);
    return no_value;
}

static Value m_close_link() {
    ObjectCore* object = object_to_cpp_object(self);
    if (object->is_held()) raise_error(ERR_TYPE, self);
    bind_cpp_object(self, nil);
    object->release();
    return no_value;
}

static Value m_search_property(Value name) { return cpp_object_property(self_persistence_object(), name); }
static Value m_search_constructor(Value key) { return search_constructor_list(self_persistence_object(), key); }

static Value m_setup_constructor(Value initargs) {
    self_persistence_object()->setup_constructor(initargs);
    return no_value;
}

static Value m_find_self_config(Value children) {
    self_persistence_object();
    return find_self_config(children);
}

static void mark_classes() {
    gc_mark(obj_static_data_class);
    gc_mark(obj_persistence_class);
    gc_mark(obj_interface_class);
}

template <typename F>
static Factory factory(F f) {
    return reinterpret_cast<Factory>(f);
}

void persistence_module_init() {
    intern_persistence_symbols();
    obj_static_data_class = make_language_class("obj-static-data", factory(static_data_factory), obj_root_class);
    obj_persistence_class =
        make_language_class("obj-persistence", factory(persistence_factory), obj_static_data_class);
    obj_interface_class = make_language_class("obj-interface", factory(interface_factory), obj_persistence_class);
    add_root_marker(mark_classes);

    Value s = obj_static_data_class;
    register_method0(s, "get-name", m_get_name);
    register_method1(s, "set-name", m_set_name);
    register_method1(s, "setup-name", m_setup_name);

    Value p = obj_persistence_class;
    register_method0(p, "open", m_operation<&PersistenceObject::open>);
    register_method0(p, "show", m_operation<&PersistenceObject::show>);
    register_method0(p, "hide", m_operation<&PersistenceObject::hide>);
    register_method0(p, "enable", m_operation<&PersistenceObject::enable>);
    register_method0(p, "disable", m_operation<&PersistenceObject::disable>);
    register_method0(p, "hilite", m_operation<&PersistenceObject::hilite>);
    register_method0(p, "dehilite", m_operation<&PersistenceObject::dehilite>);
    register_method0(p, "enabled?", m_enabled_p);
    register_method0(p, "get-title", m_get_title);
    register_method0(p, "get-title-ref", m_get_title_ref);
    register_method1(p, "set-title", m_set_title);
    register_method0(p, "get-constructor", m_get_constructor);
    register_method1(p, "set-constructor", m_set_constructor);
    register_method0(p, "link-object", m_link_object);
    register_method0(p, "close-link", m_close_link);
    register_method1(p, "search-property", m_search_property);
    register_method1(p, "search-constructor", m_search_constructor);
    register_method1(p, "setup-constructor", m_setup_constructor);
    register_method1(p, "find-self-config", m_find_self_config);

    register_configuration_primitives();
}

}  // namespace tolvar
